// The page: the form made from the core's field table, the live preview,
// the downloads, the .DOM files, the gallery, the link and undo.
import CupolithModule from "cupolith-module";
import { History } from "./history.js";
import { fromFragment, toFragment } from "./link.js";
import { Preview } from "./preview.js";

const PREVIEW_CELLS = 40000;  // the window's budget: larger grids are drawn coarser
const $ = (id) => document.getElementById(id);
const started = performance.now();
// Set by the measurements before the page loads: each drawn frame then
// waits until its picture is there, and page.drawn.timing has the times of
// its steps.
const measuring = Boolean(window.cupolithMeasure);

const core = await CupolithModule();
const coreReady = performance.now();
const fields = core.fields();
const formats = core.formats();
const defaults = Object.fromEntries(fields.map((field) => [field.key, field.value]));
const undo = new History();
const preview = new Preview($("preview"), { measuring, onDrawn: drawnFrame });

let values = structuredClone(defaults);
let loadedName = null;  // {text, bytes}: a loaded name's own bytes while it is not edited
let format = formats[0].name;
let refused = false;

// What the core is given: the values, and a loaded name's bytes as they came.
function coreValues() {
  const given = { ...values };
  if (loadedName && loadedName.text === values.name) given.nameBytes = loadedName.bytes;
  return given;
}

// ---- the form, from the table ----
const controls = new Map();

function makeField(field) {
  const row = document.createElement("div");
  row.className = "field" + (field.kind === "switch" ? " switch" : "");
  const id = `field-${field.key}`;
  const label = document.createElement("label");
  label.htmlFor = id;
  label.textContent = field.label;
  let input;
  if (field.kind === "entry") {
    input = document.createElement("select");
    field.entries.forEach((entry, index) => input.add(new Option(entry, String(index))));
  } else {
    input = document.createElement("input");
    input.type = field.kind === "switch" ? "checkbox" : "text";
    if (field.kind !== "switch") {
      input.inputMode = field.kind === "number" ? "decimal" : field.kind === "name" ? "text" : "numeric";
      input.autocomplete = "off";
      input.spellcheck = false;
    }
  }
  input.id = id;
  input.name = field.key;
  if (field.help) input.title = field.help;
  const message = document.createElement("p");
  message.className = "message";
  message.id = `${id}-message`;
  input.setAttribute("aria-describedby", message.id);
  row.append(label, input, message);
  controls.set(field.key, { field, row, input, message });
  input.addEventListener(field.kind === "switch" || field.kind === "entry" ? "change" : "input", (event) => edited(field, event));
  return row;
}

function buildForm() {
  const group = document.createElement("fieldset");
  const legend = document.createElement("legend");
  legend.textContent = "Dome";
  group.append(legend, ...fields.map(makeField));
  $("fields").append(group);
  for (const entry of formats) {
    const label = document.createElement("label");
    const radio = document.createElement("input");
    radio.type = "radio";
    radio.name = "format";
    radio.value = entry.name;
    radio.checked = entry.name === format;
    radio.addEventListener("change", () => {
      format = entry.name;
      $("generate").textContent = `Generate ${entry.extension}`;
    });
    label.append(radio, ` ${entry.label}`);
    $("formats").append(label);
  }
  $("generate").textContent = `Generate ${formats[0].extension}`;
}

function showValues() {
  for (const { field, input } of controls.values()) {
    const value = values[field.key];
    if (field.kind === "switch") input.checked = Boolean(value);
    else input.value = String(value);
  }
}

function readControl(field) {
  const { input } = controls.get(field.key);
  if (field.kind === "switch") return input.checked;
  if (field.kind === "entry") return Number(input.value);
  return input.value;
}

// ---- checks, totals, preview ----
let previewQueued = false;
// The times (performance.now()) of the steps from the latest edit to its
// preview on screen: the input event, its checks done, the frame that
// builds the mesh, the mesh from the core; the frame drawn adds the
// buffers made, its start and end.
const steps = { input: null, checked: null };
let shown = null;  // the preview waiting for its frame to be drawn

// Only what changes is written: the browser restyles and repaints what is
// written even when it is the same, in the frame that draws the preview.
function setText(element, text) {
  if (element.textContent !== text) element.textContent = text;
}
function setProperty(element, name, value) {
  if (element[name] !== value) element[name] = value;
}
function setAttribute(element, name, value) {
  if (element.getAttribute(name) !== value) element.setAttribute(name, value);
}

function refresh({ link = true } = {}) {
  const checked = core.check(coreValues());
  const messages = checked.messages;
  refused = !checked.ok;
  for (const { field, row, message } of controls.values()) {
    const text = messages[field.key] ?? "";
    setText(message, text);
    setAttribute(row, "aria-invalid", text ? "true" : "false");
  }
  // With the wire frame on the totals follow the factors, as in the window.
  for (const key of ["meridian", "parallel"]) {
    const control = controls.get(key);
    if (!control) continue;
    setProperty(control.input, "disabled", Boolean(values.wire));
    if (values.wire) setProperty(control.input, "value", String(checked[key]));
  }
  setProperty($("generate"), "disabled", refused);
  setProperty($("save-dom"), "disabled", refused);
  setText($("status"), checked.refused ?? (refused ? "A value is refused: see the message beside it." : ""));
  if (link) history.replaceState(null, "", toFragment(fields, values));
  if (!refused) queuePreview();
  steps.checked = performance.now();
}

function queuePreview() {
  if (previewQueued) return;
  previewQueued = true;
  requestAnimationFrame(() => {
    previewQueued = false;
    const frame = performance.now();
    const mesh = core.preview(coreValues(), PREVIEW_CELLS);
    shown = {
      triangles: mesh.indices.length / 3,
      lines: mesh.lineRanks.length,
      coarse: mesh.coarse,
      timing: { ...steps, frame, sampled: mesh.sampled, built: performance.now() },
    };
    preview.show(mesh);
    const notes = [];
    if (mesh.tooLarge) notes.push("The grid is too large to write: nothing to draw.");
    else if (mesh.coarse) notes.push(`Large grid: drawn from a coarser sample (every ${Math.max(mesh.columnStride, mesh.rowStride)}th line).`);
    if (mesh.skipped > 0) notes.push(`${mesh.skipped} points are not finite and left out.`);
    setText($("preview-note"), notes.join(" "));
  });
}

function drawnFrame({ start, end }) {
  if (!shown) return;
  page.drawn = { ...shown, at: end };
  Object.assign(page.drawn.timing, { buffers: preview.buffersMade ?? start, drawStart: start, drawn: end });
  shown = null;
  steps.input = null;
  page.firstDrawn ??= end;
  // The frame after: the one that drew the dome is on screen by then.
  const { timing } = page.drawn;
  if (measuring) requestAnimationFrame(() => (timing.nextFrame = performance.now()));
}

// ---- editing and undo ----
function edited(field, event) {
  steps.input = event.timeStamp;
  undo.record(values);
  values[field.key] = readControl(field);
  // At least one of Face and Wire stays on.
  const offKey = field.key === "face" ? "wire" : field.key === "wire" ? "face" : null;
  if (offKey && !values.face && !values.wire) {
    values[offKey] = true;
    controls.get(offKey).input.checked = true;
  }
  refresh();
}

function restore(snapshot) {
  if (!snapshot) return;
  values = snapshot;
  showValues();
  refresh();
}

$("undo").addEventListener("click", () => restore(undo.undo(values)));
$("redo").addEventListener("click", () => restore(undo.redo(values)));
document.addEventListener("keydown", (event) => {
  if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== "z") return;
  event.preventDefault();
  restore(event.shiftKey ? undo.redo(values) : undo.undo(values));
});

// ---- notices ----
function notify(text) {
  $("notice-text").textContent = text;
  $("notice").hidden = false;
  $("notice-close").focus();
}
$("notice-close").addEventListener("click", () => ($("notice").hidden = true));

// ---- downloads ----
function download(bytes, fileName, type = "application/octet-stream") {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const anchor = document.createElement("a");
  anchor.href = url;
  anchor.download = fileName;
  document.body.append(anchor);
  anchor.click();
  anchor.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

$("design").addEventListener("submit", (event) => {
  event.preventDefault();
  if (refused) return;
  $("status").textContent = "Writing…";
  setTimeout(() => {
    const written = core.write(coreValues(), format);
    if (written.error) {
      $("status").textContent = "";
      return notify(written.error);
    }
    download(written.bytes, written.fileName);
    const notes = [`${written.fileName}: ${written.bytes.length.toLocaleString("en")} bytes.`, ...written.notes];
    $("status").textContent = notes.join(" ");
    page.written = { fileName: written.fileName, bytes: written.bytes.length };
  });
});

$("save-dom").addEventListener("click", () => {
  const saved = core.encodeDom(coreValues());
  if (saved.error) return notify(saved.error);
  download(saved.bytes, saved.fileName);
});

// ---- .DOM files: chooser and drop ----
// The name line: UTF-8 where it is valid UTF-8, else Windows-1252, the code
// page of files written on Windows.
function nameText(bytes) {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder("windows-1252").decode(bytes);
  }
}

async function loadFile(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const loaded = core.decodeDom(bytes, coreValues(), file.name);
  if (loaded.error) return notify(loaded.error);
  undo.record(values);
  values = { ...values, ...loaded.values, name: nameText(loaded.nameBytes) };
  loadedName = { text: values.name, bytes: loaded.nameBytes };
  showValues();
  refresh();
  if (loaded.warning) notify(loaded.warning);
  page.loaded = file.name;
}

$("load-file").addEventListener("change", (event) => {
  const [file] = event.target.files;
  if (file) loadFile(file);
  event.target.value = "";
});
let dragDepth = 0;
document.addEventListener("dragenter", (event) => {
  event.preventDefault();
  ++dragDepth;
  $("drop-hint").hidden = false;
});
document.addEventListener("dragleave", () => {
  if (--dragDepth <= 0) $("drop-hint").hidden = true;
});
document.addEventListener("dragover", (event) => event.preventDefault());
document.addEventListener("drop", (event) => {
  event.preventDefault();
  dragDepth = 0;
  $("drop-hint").hidden = true;
  const [file] = event.dataTransfer.files;
  if (file) loadFile(file);
});

// ---- gallery ----
function buildGallery() {
  for (const name of PRESETS) {
    const item = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    const picture = new Image(160, 118);
    picture.src = `gallery/${name}.png`;
    picture.alt = "";
    picture.loading = "lazy";
    button.append(picture, name);
    button.setAttribute("aria-label", `Load the ${name} dome`);
    button.addEventListener("click", async () => {
      const response = await fetch(`presets/${name}.DOM`);
      await loadFile(new File([await response.arrayBuffer()], `${name}.DOM`));
      $("preview").scrollIntoView({ block: "nearest" });
    });
    item.append(button);
    $("gallery").append(item);
  }
}

// ---- the link ----
function openLink() {
  if (location.hash.length <= 1) return;
  const { values: linked, unknown } = fromFragment(fields, location.hash);
  const taken = { ...defaults, ...linked };
  // A value the checks refuse keeps its default, and is told.
  const checked = core.check(taken);
  const told = [];
  for (const [key, message] of Object.entries(checked.messages)) {
    const field = fields.find((f) => f.key === key);
    told.push(`${field.label} "${taken[key]}": ${message}`);
    taken[key] = defaults[key];
  }
  for (const name of unknown) told.push(`"${name}" is not a value of a dome.`);
  values = taken;
  if (told.length > 0) notify("The link's values that could not be taken kept their defaults:\n" + told.join("\n"));
}

// A link opened on the page: its values over the current ones, undoable.
window.addEventListener("hashchange", () => {
  undo.record(values);
  openLink();
  showValues();
  refresh();
});

// ---- view and about ----
$("reset-view").addEventListener("click", () => preview.reset());
$("flat").addEventListener("change", (event) => preview.setFlat(event.target.checked));
$("show-wire").addEventListener("change", (event) => preview.setWire(event.target.checked));
$("about-version").textContent = `Cupolith Version ${core.version()}`;
$("about-open").addEventListener("click", () => $("about").showModal());

// For the browser tests and the measurements.
const page = { started, coreReady, core, fields, preview, values: () => values };
window.cupolithPage = page;

buildForm();
openLink();
showValues();
buildGallery();
refresh();

if ("serviceWorker" in navigator && location.protocol !== "file:")
  navigator.serviceWorker.register("sw.js").then(() => navigator.serviceWorker.ready).then(() => (page.offlineReady = true));
