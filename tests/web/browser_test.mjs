// The page in a real browser: Debian's chromium, headless, driven by
// puppeteer-core against a server of the test's own on 127.0.0.1, both
// stopped at the end. Prints "N passed, N failed".
// Usage: node browser_test.mjs SITE NATIVE_CLI NPM_MODULES [--screenshots DIR] [--measure]
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { difference } from "./compare_files.mjs";

const [site, nativeCliGiven, modules, ...rest] = process.argv.slice(2);
const nativeCli = nativeCliGiven && path.resolve(nativeCliGiven);
if (!site || !nativeCli || !modules) {
  console.error("usage: node browser_test.mjs SITE NATIVE_CLI NPM_MODULES [--screenshots DIR] [--measure]");
  process.exit(2);
}
const screenshots = rest.includes("--screenshots") ? rest[rest.indexOf("--screenshots") + 1] : null;
const measure = rest.includes("--measure");
const puppeteer = createRequire(path.resolve(modules, "x.js"))("puppeteer-core");
const chromium = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find((p) => fs.existsSync(p));
const here = path.dirname(new URL(import.meta.url).pathname);
const work = fs.mkdtempSync(path.join(os.tmpdir(), "cupolith-browser-"));

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", site], {
      stdio: ["ignore", "pipe", "pipe"],
    });
    server.stdout.on("data", (data) => {
      const port = /port (\d+)/.exec(String(data));
      if (port) resolve({ server, url: `http://127.0.0.1:${port[1]}/` });
    });
    server.on("exit", (code) => reject(new Error(`the server ended (${code})`)));
  });
}

let passed = 0;
let failed = 0;
async function check(name, body) {
  try {
    await body();
    ++passed;
    console.log(`ok ${name}`);
  } catch (error) {
    ++failed;
    console.log(`FAILED ${name}: ${error.message}`);
  }
}
function expect(condition, message) {
  if (!condition) throw new Error(message);
}

const { server, url } = await startServer();
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--window-size=1280,900"],
  userDataDir: path.join(work, "profile"),
});
const page = await browser.newPage();
await page.setViewport({ width: 1280, height: 900 });
const errors = [];
page.on("pageerror", (error) => errors.push(String(error)));
const downloads = path.join(work, "downloads");
fs.mkdirSync(downloads);
const cdp = await page.createCDPSession();
await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });

const drawn = () => page.evaluate(() => window.cupolithPage?.drawn ?? null);
async function waitDrawnAfter(time) {
  await page.waitForFunction((t) => window.cupolithPage?.drawn && window.cupolithPage.drawn.at > t, { timeout: 20000 }, time);
  return drawn();
}
const now = () => page.evaluate(() => performance.now());
// Pixels of the preview that are not its background.
const paintedPixels = () =>
  page.evaluate(() => {
    const canvas = document.getElementById("preview");
    const copy = document.createElement("canvas");
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext("2d");
    context.drawImage(canvas, 0, 0);
    const data = context.getImageData(0, 0, copy.width, copy.height).data;
    let painted = 0;
    for (let k = 0; k < data.length; k += 4)
      if (Math.abs(data[k] - data[0]) + Math.abs(data[k + 1] - data[1]) + Math.abs(data[k + 2] - data[2]) > 30) ++painted;
    return painted;
  });
async function typeInto(key, text) {
  await page.$eval(`#field-${key}`, (input) => {
    input.focus();
    input.select();
  });
  await page.keyboard.press("Backspace");
  await page.keyboard.type(text);
}
async function waitForDownload(fileName) {
  const file = path.join(downloads, fileName);
  for (let k = 0; k < 200; ++k) {
    if (fs.existsSync(file)) return fs.readFileSync(file);
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`${fileName} was not downloaded`);
}
function nativeRun(args, fileName) {
  const folder = fs.mkdtempSync(path.join(work, "native-"));
  const result = spawnSync(nativeCli, args, { cwd: folder, encoding: "utf8" });
  if (result.status !== 0) throw new Error(`native cupolith-cli ${args.join(" ")}: ${result.stderr}`);
  const warnings = result.stderr.split("\n").filter((line) => line.startsWith("cupolith-cli: warning: "));
  return { bytes: fs.readFileSync(path.join(folder, fileName)), warnings: warnings.map((line) => line.slice(23)) };
}
const nativeFile = (args, fileName) => nativeRun(args, fileName).bytes;

// What a user waits for, timed by the page itself in a fresh tab (with
// window.cupolithMeasure set, every frame ends by reading a pixel back, so
// that its end is when the picture is there): from a keystroke's input
// event (event.timeStamp) to the end of the frame that draws the new dome,
// in its steps, and to the start of the next frame (by then the new dome is
// on screen). Puppeteer's own round trips are not in it. Prints medians.
const STEPS = [
  ["checked", "input", "checked"],  // the handler: values checked, messages, link, undo
  ["to the frame", "checked", "frame"],  // waiting for the next animation frame
  ["sampled", "frame", "sampled"],  // the module's preview(): the core's sampled mesh
  ["arrays", "sampled", "built"],  // ... and its arrays for the page
  ["buffers", "built", "buffers"],  // three.js's geometry from the mesh
  ["to the draw", "buffers", "drawStart"],
  ["drawn", "drawStart", "drawn"],  // renderer.render and the pixel read back
];
const median = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// One keystroke: the field's last character replaced by `last`, one input
// event; the timing of the frame that draws it.
async function keystroke(tab, key, last) {
  const t = await tab.evaluate((id) => {
    const input = document.getElementById(id);
    input.focus();
    input.setSelectionRange(input.value.length - 1, input.value.length);
    return performance.now();
  }, `field-${key}`);
  await tab.keyboard.type(last);
  await tab.waitForFunction((t) => window.cupolithPage.drawn?.timing.input > t, { timeout: 20000 }, t);
  await new Promise((r) => setTimeout(r, 100));  // a typist's pause
  return tab.evaluate(() => window.cupolithPage.drawn);
}

async function measureKeystrokes(tab, what, key, lasts, count = 10) {
  const samples = [];
  for (let k = 0; k < count; ++k) samples.push(await keystroke(tab, key, lasts[k % lasts.length]));
  const totals = samples.map((d) => d.timing.drawn - d.timing.input);
  const onScreen = median(samples.map((d) => d.timing.nextFrame - d.timing.input));
  const parts = STEPS.map(([name, from, to]) => `${name} ${median(samples.map((d) => d.timing[to] - d.timing[from])).toFixed(1)}`);
  const sorted = [...totals].sort((a, b) => a - b);
  const triangles = [...new Set(samples.map((d) => d.triangles))].join(" and ");
  console.log(
    `measure: keystroke to drawn preview, ${what} (${triangles} triangles${samples[0].coarse ? ", coarse" : ""}): ` +
      `median ${median(totals).toFixed(1)} ms (${sorted[0].toFixed(1)} to ${sorted[sorted.length - 1].toFixed(1)}, ${count} keystrokes), ` +
      `to the next frame ${onScreen.toFixed(1)} ms; ` +
      `medians of the steps: ${parts.join(", ")} ms`,
  );
}

async function measuredTab(deviceScaleFactor) {
  const fresh = await browser.createBrowserContext();
  const tab = await fresh.newPage();
  await tab.setViewport({ width: 1280, height: 900, deviceScaleFactor });
  await tab.evaluateOnNewDocument(() => (window.cupolithMeasure = true));
  await tab.goto(url, { waitUntil: "load" });
  await tab.waitForFunction(() => window.cupolithPage?.firstDrawn);
  return { fresh, tab };
}

async function measureThePage() {
  const { fresh, tab } = await measuredTab(1);
  const opened = await tab.evaluate(() => {
    const { started, coreReady, firstDrawn, drawn } = window.cupolithPage;
    return { started, coreReady, firstDrawn, timing: drawn.timing };
  });
  const at = (time) => time.toFixed(0);
  const { timing } = opened;
  console.log(
    `measure: first drawn dome ${at(opened.firstDrawn)} ms after the page was opened ` +
      `(its script ran at ${at(opened.started)} ms, the core was ready at ${at(opened.coreReady)}, ` +
      `the form made and checked at ${at(timing.checked)}, its frame began at ${at(timing.frame)}, ` +
      `the mesh built at ${at(timing.built)}, its buffers at ${at(timing.buffers)}, its draw began at ${at(timing.drawStart)})`,
  );
  await measureKeystrokes(tab, "default dome, Sides 5 and 6", "sides", ["6", "5"]);
  await measureKeystrokes(tab, "default dome, Height 0.6 and 0.5", "height", ["6", "5"]);
  await tab.evaluate(() => {
    for (const [key, value] of [["main-meridian", "200"], ["main-parallel", "250"], ["secondary-parallel", "5"]]) {
      const input = document.getElementById(`field-${key}`);
      input.value = value;
      input.dispatchEvent(new Event("input"));
    }
  });
  await measureKeystrokes(tab, "10^6-cell dome, Secondary parallels 4 and 5", "secondary-parallel", ["4", "5"]);
  await fresh.close();
  // A screen of two device pixels to a CSS pixel (phones, most laptops).
  const sharp = await measuredTab(2);
  await measureKeystrokes(sharp.tab, "default dome, Sides 5 and 6, two device pixels a pixel", "sides", ["6", "5"]);
  await sharp.fresh.close();
}

try {
  await check("the page loads and draws the default dome", async () => {
    await page.goto(url, { waitUntil: "load" });
    const first = await (await page.waitForFunction(() => window.cupolithPage?.drawn, { timeout: 30000 })).jsonValue();
    expect(first.triangles > 0, "no triangles drawn");
    await new Promise((r) => setTimeout(r, 300));
    expect((await paintedPixels()) > 1000, "the preview shows nothing");
    expect(errors.length === 0, errors.join("; "));
  });

  await check("a changed field changes the preview", async () => {
    const before = await drawn();
    const t = await now();
    await typeInto("sides", "12");
    const after = await waitDrawnAfter(t);
    expect(after.triangles !== before.triangles, `still ${after.triangles} triangles`);
  });

  await check("a refused value shows its message and disables Generate", async () => {
    await typeInto("sides", "2");
    const message = await page.$eval("#field-sides-message", (e) => e.textContent);
    expect(message === "Please enter an integer between 3 and 150.", `message "${message}"`);
    expect(await page.$eval("#generate", (e) => e.disabled), "Generate is enabled");
    await typeInto("sides", "12");
    expect(!(await page.$eval("#generate", (e) => e.disabled)), "Generate stays disabled");
    expect((await page.$eval("#field-sides-message", (e) => e.textContent)) === "", "the message stays");
  });

  for (const [format, fileName] of [
    ["inc", "Dome.INC"],
    ["mesh2", "Dome.INC"],
    ["obj", "Dome.obj"],
    ["gltf", "Dome.glb"],
    ["stl", "Dome.stl"],
    ["3mf", "Dome.3mf"],
  ]) {
    await check(`${format} downloads with the native bytes`, async () => {
      for (const old of fs.readdirSync(downloads)) fs.rmSync(path.join(downloads, old));
      await page.click(`input[name=format][value="${format}"]`);
      await page.click("#generate");
      const bytes = await waitForDownload(fileName);
      const native = nativeFile(["--sides", "12", "--format", format], fileName);
      const why = difference(fileName, native, bytes);
      expect(!why, why);
    });
  }

  await check("a print's foot and its warnings, from a link, as the command line has them", async () => {
    for (const old of fs.readdirSync(downloads)) fs.rmSync(path.join(downloads, old));
    await page.goto("about:blank");
    await page.goto(`${url}#foot=1&slope=3&thickness=0.3`, { waitUntil: "load" });
    await page.waitForFunction(() => window.cupolithPage?.drawn, { timeout: 30000 });
    await page.click('input[name=format][value="stl"]');
    await page.click("#generate");
    const bytes = await waitForDownload("Dome.stl");
    const native = nativeRun(["--foot", "--slope", "3", "--thickness", "0.3", "--format", "stl"], "Dome.stl");
    const why = difference("Dome.stl", native.bytes, bytes);
    expect(!why, why);
    expect(native.warnings.length > 0, "the native program gave no warning to compare with");
    const status = await page.$eval("#status", (e) => e.textContent);
    for (const warning of native.warnings) {
      const sentence = warning[0].toUpperCase() + warning.slice(1) + ".";
      expect(status.includes(sentence), `the status "${status}" lacks "${sentence}"`);
    }
  });

  await check("a .DOM loads by the file chooser", async () => {
    const input = await page.$("#load-file");
    await input.uploadFile(path.join(here, "wire_off.DOM"));
    await page.waitForFunction(() => document.getElementById("field-name").value === "Wire off");
    expect((await page.$eval("#field-sides", (e) => e.value)) === "6", "sides not loaded");
    expect(!(await page.$eval("#field-meridian", (e) => e.disabled)), "the typed totals are not editable with Wire off");
    expect((await page.$eval("#field-meridian", (e) => e.value)) === "7", "the file's total is not shown");
  });

  await check("a .DOM loads by dropping it, its Windows-1252 name and short-file warning too", async () => {
    // A name line in Windows-1252 ("Dôme") and a block cut after 20 bytes.
    const bytes = [...Buffer.from("D\xf4me\n", "latin1"), ...fs.readFileSync(path.join(here, "wire_off.DOM")).subarray(9, 29)];
    await page.evaluate((data) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(data)], "short.DOM"));
      document.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, bytes);
    await page.waitForFunction(() => document.getElementById("field-name").value === "Dôme");
    const notice = await page.$eval("#notice-text", (e) => e.textContent);
    expect(notice.startsWith('The file "short.DOM" ended early.'), `notice "${notice}"`);
    await page.click("#notice-close");
  });

  await check("a foreign file gets a message, and the page goes on", async () => {
    const big = "x".repeat(5000);
    await page.evaluate((text) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([text], "photo.DOM"));
      document.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, big);
    await page.waitForFunction(() => !document.getElementById("notice").hidden);
    const notice = await page.$eval("#notice-text", (e) => e.textContent);
    expect(notice.includes("could not be loaded"), `notice "${notice}"`);
    await page.click("#notice-close");
    expect(errors.length === 0, errors.join("; "));
  });

  await check("a link opens the same dome, and refuses a value out of range", async () => {
    await page.goto("about:blank");
    await page.goto(`${url}#base=Fleche&sides=12&smooth=1&height=9`, { waitUntil: "load" });
    await page.waitForFunction(() => window.cupolithPage?.drawn, { timeout: 30000 });
    const base = await page.$eval("#field-base", (e) => e.options[e.selectedIndex].text);
    expect(base === "Fleche", `base ${base}`);
    expect((await page.$eval("#field-sides", (e) => e.value)) === "12", "sides");
    expect(await page.$eval("#field-smooth", (e) => e.checked), "smooth");
    expect((await page.$eval("#field-height", (e) => e.value)) === "0.5", "the refused height is not the default");
    const notice = await page.$eval("#notice-text", (e) => e.textContent);
    expect(notice.includes("Please enter a number between -5 and 5."), `notice "${notice}"`);
    const fragment = await page.evaluate(() => location.hash);
    expect(fragment.includes("base=Fleche") && fragment.includes("sides=12"), `fragment ${fragment}`);
  });

  await check("undo and redo", async () => {
    await typeInto("sides", "9");
    await page.keyboard.down("Control");
    await page.keyboard.press("z");
    await page.keyboard.up("Control");
    const undone = await page.$eval("#field-sides", (e) => e.value);
    expect(undone !== "9", "Ctrl+Z left sides at 9");
    await page.keyboard.down("Control");
    await page.keyboard.down("Shift");
    await page.keyboard.press("z");
    await page.keyboard.up("Shift");
    await page.keyboard.up("Control");
    expect((await page.$eval("#field-sides", (e) => e.value)) !== undone, "Ctrl+Shift+Z did not redo");
  });

  await check("the page opens offline after the first visit", async () => {
    await page.waitForFunction(() => window.cupolithPage?.offlineReady, { timeout: 20000 });
    await page.reload({ waitUntil: "load" });  // now under the service worker
    await page.waitForFunction(() => window.cupolithPage?.drawn, { timeout: 30000 });
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => window.cupolithPage?.drawn, { timeout: 30000 });
    expect((await drawn()).triangles > 0, "nothing drawn offline");
    await page.setOfflineMode(false);
  });

  if (measure) await measureThePage();

  if (screenshots) {
    for (const [name, width, height] of [["web-desktop.png", 1280, 900], ["web-phone.png", 390, 844]]) {
      await page.setViewport({ width, height, deviceScaleFactor: 1 });
      await page.goto("about:blank");
      await page.goto(`${url}#base=Etoile&sides=8&slope=Sinus-Mongole&smooth=1`, { waitUntil: "load" });
      await page.waitForFunction(() => window.cupolithPage?.drawn);
      await new Promise((r) => setTimeout(r, 500));
      await page.screenshot({ path: path.join(screenshots, name) });
    }
  }
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
