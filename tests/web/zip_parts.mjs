// The parts of a ZIP archive, inflated, by name in the order of its central
// directory: enough of the format for the 3MF packages the program writes
// (deflated or stored entries, ZIP64 sizes and offsets).
import zlib from "node:zlib";

function findEnd(bytes) {
  for (let k = bytes.length - 22; k >= 0; --k) if (bytes.readUInt32LE(k) === 0x06054b50) return k;
  throw new Error("no end of central directory");
}

function zip64Extra(bytes, at, length, wanted) {
  const values = {};
  for (let p = at; p + 4 <= at + length; ) {
    const id = bytes.readUInt16LE(p);
    const size = bytes.readUInt16LE(p + 2);
    if (id === 1) {
      let q = p + 4;
      for (const field of wanted) {
        values[field] = Number(bytes.readBigUInt64LE(q));
        q += 8;
      }
    }
    p += 4 + size;
  }
  return values;
}

export function zipParts(bytes) {
  const end = findEnd(bytes);
  let entries = bytes.readUInt16LE(end + 10);
  let offset = bytes.readUInt32LE(end + 16);
  if (offset === 0xffffffff || entries === 0xffff) {
    const locator = end - 20;
    const zip64End = Number(bytes.readBigUInt64LE(locator + 8));
    entries = Number(bytes.readBigUInt64LE(zip64End + 32));
    offset = Number(bytes.readBigUInt64LE(zip64End + 48));
  }
  const parts = new Map();
  for (let k = 0; k < entries; ++k) {
    if (bytes.readUInt32LE(offset) !== 0x02014b50) throw new Error("a broken central directory");
    const method = bytes.readUInt16LE(offset + 10);
    let compressed = bytes.readUInt32LE(offset + 20);
    let raw = bytes.readUInt32LE(offset + 24);
    const nameLength = bytes.readUInt16LE(offset + 28);
    const extraLength = bytes.readUInt16LE(offset + 30);
    const commentLength = bytes.readUInt16LE(offset + 32);
    let header = bytes.readUInt32LE(offset + 42);
    const name = bytes.toString("latin1", offset + 46, offset + 46 + nameLength);
    const wanted = [];
    if (raw === 0xffffffff) wanted.push("raw");
    if (compressed === 0xffffffff) wanted.push("compressed");
    if (header === 0xffffffff) wanted.push("header");
    const extra = zip64Extra(bytes, offset + 46 + nameLength, extraLength, wanted);
    raw = extra.raw ?? raw;
    compressed = extra.compressed ?? compressed;
    header = extra.header ?? header;
    const dataAt = header + 30 + bytes.readUInt16LE(header + 26) + bytes.readUInt16LE(header + 28);
    const data = bytes.subarray(dataAt, dataAt + compressed);
    const content = method === 8 ? zlib.inflateRawSync(data) : Buffer.from(data);
    if (content.length !== raw) throw new Error(`part ${name} inflates to ${content.length} bytes, not ${raw}`);
    parts.set(name, content);
    offset += 46 + nameLength + extraLength + commentLength;
  }
  return parts;
}
