// How two files of the same dome differ: byte for byte, but for the
// formats that write every bit of a coordinate, where the last bits may
// differ between the native program and the web edition (same_bytes.mjs
// says why): those match token for token, each number within a few units in
// its last place. A 3MF is compared by its parts inflated.
import path from "node:path";
import { zipParts } from "./zip_parts.mjs";

function close(x, y) {
  return x === y || Math.abs(x - y) <= 1e-12 * Math.max(1, Math.abs(x), Math.abs(y));
}

// Why two texts differ beyond their numbers' last bits, or null.
function textDifference(a, b) {
  const pattern = /-?\d+(?:\.\d+)?(?:e[-+]?\d+)?/g;
  const wordsA = a.split(pattern);
  const wordsB = b.split(pattern);
  const numbersA = a.match(pattern) ?? [];
  const numbersB = b.match(pattern) ?? [];
  if (wordsA.length !== wordsB.length || wordsA.some((w, k) => w !== wordsB[k])) return "other text between the numbers";
  const k = numbersA.findIndex((n, i) => !close(Number(n), Number(numbersB[i])));
  return k < 0 ? null : `number ${k}: ${numbersA[k]} against ${numbersB[k]}`;
}

// The same for binary STL: header and counts byte for byte, the floats
// within a float's rounding of the doubles behind them.
function stlDifference(a, b) {
  if (a.length !== b.length || !a.subarray(0, 84).equals(b.subarray(0, 84))) return "other header or size";
  for (let at = 84; at + 50 <= a.length; at += 50) {
    for (let k = 0; k < 12; ++k) {
      const x = a.readFloatLE(at + 4 * k);
      const y = b.readFloatLE(at + 4 * k);
      if (x !== y && Math.abs(x - y) > 1e-5 * Math.max(1, Math.abs(x))) return `triangle ${(at - 84) / 50}: ${x} against ${y}`;
    }
    if (a.readUInt16LE(at + 48) !== b.readUInt16LE(at + 48)) return "other attribute bytes";
  }
  return null;
}

function byteDifference(a, b) {
  if (a.equals(b)) return null;
  let k = 0;
  while (k < a.length && k < b.length && a[k] === b[k]) ++k;
  return `${a.length} against ${b.length} bytes, first difference at byte ${k}`;
}

// Why two files differ, or null; `near` is set when they differ in the
// last bits of coordinates only.
export function difference(name, a, b, near = new Set()) {
  const extension = path.extname(name).toLowerCase();
  const compare = (x, y, text) => {
    if (x.equals(y)) return null;
    near.add(name);
    return text ? textDifference(x.toString("latin1"), y.toString("latin1")) : stlDifference(x, y);
  };
  if (extension === ".3mf") {
    const partsA = zipParts(a);
    const partsB = zipParts(b);
    const names = [...partsA.keys()].join(",");
    if (names !== [...partsB.keys()].join(",")) return `parts ${names} against ${[...partsB.keys()].join(",")}`;
    for (const [part, bytes] of partsA) {
      const why = part.endsWith(".model") ? compare(bytes, partsB.get(part), true) : byteDifference(bytes, partsB.get(part));
      if (why) return `part ${part}: ${why}`;
    }
    return null;
  }
  if (extension === ".obj") return compare(a, b, true);
  if (extension === ".stl") return compare(a, b, false);
  return byteDifference(a, b);
}

