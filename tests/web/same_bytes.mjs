// The web edition's cupolith-cli, run by node, writes the bytes the native
// one writes, for a table of command lines; a 3MF is compared by its parts
// inflated, since its deflated streams may differ.
//
// The formats that write every bit of a coordinate (OBJ's exact decimals,
// STL's and 3MF's floats) can differ in a coordinate's last bits: the
// native program's sine and cosine are glibc's, which on x86-64 picks its
// code by the processor (with or without FMA), and the web edition's are
// musl's. Those files must match token for token, each number within a
// few units in its last place; every other file byte for byte.
// Usage: node same_bytes.mjs NATIVE_CLI WEB_CLI_JS
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { difference } from "./compare_files.mjs";

const [nativeCli, webCli] = process.argv.slice(2);
const fixtures = path.dirname(new URL(import.meta.url).pathname);
if (!nativeCli || !webCli) {
  console.error("usage: node same_bytes.mjs NATIVE_CLI WEB_CLI_JS");
  process.exit(2);
}

// Each case: a name, and the options given to both programs in a fresh
// folder of their own (files given to --load are copied in first).
const wireOff = "wire_off.DOM";
const cases = [
  ["default union", []],
  ["mesh2", ["--format", "mesh2"]],
  ["obj", ["--format", "obj"]],
  ["gltf", ["--format", "gltf"]],
  ["stl", ["--format", "stl"]],
  ["3mf", ["--format", "3mf"]],
  ["smooth", ["--smooth", "--format", "mesh2"]],
  ["smooth obj", ["--smooth", "--format", "obj", "--base", "2", "--sides", "7"]],
  ["smooth gltf", ["--smooth", "--format", "gltf", "--slope", "3"]],
  ["wire only", ["--no-face", "--main-diagonal", "--secondary-diagonal"]],
  ["wire 3mf lattice", ["--no-face", "--format", "3mf", "--main-diagonal"]],
  ["faces only stl", ["--no-wire", "--format", "stl", "--thickness", "0.05", "--size-mm", "80"]],
  ["twisted", ["--twist", "37.5", "--sides", "9", "--format", "obj"]],
  ["inverse windows", ["--window", "2", "--inverse", "--height", "0.7", "--per-side", "2"]],
  ["inverse 3mf", ["--window", "3", "--inverse", "--format", "3mf", "--smooth"]],
  ["identifier rule", ["--name", "2 Dômes à l'Ouest!", "--format", "mesh2"]],
  ["save", ["--name", "Saved", "--sides", "11", "--save", "Saved.DOM"]],
  ["load wire off", ["--load", wireOff, "--format", "mesh2"]],
  ["load wire off 3mf", ["--load", wireOff, "--format", "3mf"]],
  ["left out", ["--base", "Napperon", "--parameter", "-1", "--sides", "3", "--meridian", "2", "--parallel", "2"]],
  ["left out gltf", ["--base", "Napperon", "--parameter", "-1", "--sides", "5", "--format", "gltf"]],
  ["left out 3mf", ["--base", "Napperon", "--parameter", "-1", "--sides", "5", "--format", "3mf"]],
  ["fine grid", ["--main-meridian", "12", "--main-parallel", "30", "--smooth", "--format", "stl"]],
  ["fine 3mf", ["--main-meridian", "12", "--main-parallel", "30", "--format", "3mf"]],
];

function run(program, args, folder) {
  const command = program.endsWith(".js") ? process.execPath : program;
  const argv = program.endsWith(".js") ? [program, ...args] : args;
  return spawnSync(command, argv, { cwd: folder, encoding: "latin1", env: { ...process.env, LANG: "" } });
}

function filesOf(folder) {
  const files = new Map();
  for (const name of fs.readdirSync(folder).sort()) files.set(name, fs.readFileSync(path.join(folder, name)));
  return files;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), "cupolith-same-bytes-"));
let passed = 0;
let failed = 0;
try {
  cases.forEach(([name, args], index) => {
    const folders = ["native", "web"].map((side) => path.join(work, `${index}-${side}`));
    for (const folder of folders) {
      fs.mkdirSync(folder);
      const load = args.indexOf("--load");
      if (load >= 0) fs.copyFileSync(path.join(fixtures, args[load + 1]), path.join(folder, args[load + 1]));
    }
    const native = run(nativeCli, args, folders[0]);
    const web = run(webCli, args, folders[1]);
    const problems = [];
    if (native.status !== web.status) problems.push(`exit ${native.status} against ${web.status}: ${web.stderr}`);
    // The printed paths name each side's own folder.
    const printed = (result, folder) => result.stdout.split(folder).join("FOLDER");
    if (printed(native, folders[0]) !== printed(web, folders[1])) problems.push("other standard output");
    if (native.stderr !== web.stderr) problems.push(`other messages: ${JSON.stringify(native.stderr)} against ${JSON.stringify(web.stderr)}`);
    const nativeFiles = filesOf(folders[0]);
    const webFiles = filesOf(folders[1]);
    if ([...nativeFiles.keys()].join("|") !== [...webFiles.keys()].join("|"))
      problems.push(`files ${[...nativeFiles.keys()]} against ${[...webFiles.keys()]}`);
    const near = new Set();
    if (problems.length === 0)
      for (const [file, bytes] of nativeFiles) {
        const why = difference(file, bytes, webFiles.get(file), near);
        if (why) problems.push(`${file}: ${why}`);
      }
    if (nativeFiles.size === 0) problems.push("nothing written");
    if (problems.length === 0) {
      ++passed;
      const notes = [...nativeFiles.keys()].map((file) => (near.has(file) ? `${file} (last bits)` : file));
      console.log(`ok ${name}: ${notes.join(", ")}`);
    } else {
      ++failed;
      console.log(`FAILED ${name} (${args.join(" ")}):\n  ${problems.join("\n  ")}`);
    }
  });
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
