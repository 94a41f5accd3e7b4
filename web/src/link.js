// The design as the page's link: every value in the fragment, named as the
// command line names its options ("#base=Fleche&sides=12&smooth=1"),
// catalogue entries by their labels.

export function toFragment(fields, values) {
  const parts = [];
  for (const field of fields) {
    if (!(field.key in values)) continue;
    let text = values[field.key];
    if (field.kind === "entry") text = field.entries[text];
    else if (field.kind === "switch") text = text ? "1" : "0";
    parts.push(`${encodeURIComponent(field.key)}=${encodeURIComponent(text)}`);
  }
  return "#" + parts.join("&");
}

// The values a fragment names, and what it names that the page cannot
// take (an unknown field, an entry no catalogue has).
export function fromFragment(fields, fragment) {
  const values = {};
  const unknown = [];
  const byKey = new Map(fields.map((field) => [field.key, field]));
  for (const part of fragment.replace(/^#/, "").split("&")) {
    if (!part) continue;
    const at = part.indexOf("=");
    let key;
    let text;
    try {
      key = decodeURIComponent(at < 0 ? part : part.slice(0, at));
      text = at < 0 ? "" : decodeURIComponent(part.slice(at + 1));
    } catch {
      unknown.push(part);
      continue;
    }
    const field = byKey.get(key);
    if (!field) {
      unknown.push(key);
      continue;
    }
    if (field.kind === "entry") {
      const index = /^\d+$/.test(text) ? Number(text) : field.entries.indexOf(text);
      if (index < 0 || index >= field.entries.length) unknown.push(`${key}=${text}`);
      else values[key] = index;
    } else if (field.kind === "switch") {
      values[key] = text === "1" || text === "true" || text === "";
    } else {
      values[key] = text;
    }
  }
  return { values, unknown };
}
