// SPDX-License-Identifier: MIT
// What both browser tests know of the game's page. The first functions run inside the page,
// handed as they are to whichever driver runs it (puppeteer's evaluate, WebDriver's script):
// each takes only its arguments and the page's own globals.

// A point of the game (points, y up, as in scripts) in CSS pixels of the page: the inverse of
// the mapping the game's input uses, taken from two corners of the canvas.
export function cssPoint(x, y) {
  const c = Module.canvas, w = c.clientWidth, h = c.clientHeight;
  const x0 = Module._mk_web_point_x(0, 0), y0 = Module._mk_web_point_y(0, 0);
  const x1 = Module._mk_web_point_x(w, h), y1 = Module._mk_web_point_y(w, h);
  const r = c.getBoundingClientRect();
  return [r.left + (x - x0) / (x1 - x0) * w, r.top + (y - y0) / (y1 - y0) * h];
}

// The centre of the first node of that name or class, in the game's points; null if none.
export function findNode(name) {
  const at = Module._malloc(8 + name.length * 3 + 1);
  stringToUTF8(name, at + 8, name.length * 3 + 1);
  const found = Module._mk_web_find(at + 8, at, at + 4);
  const p = found ? [HEAPF32[at >> 2], HEAPF32[(at >> 2) + 1]] : null;
  Module._free(at);
  return p;
}

// Whether a node of that name or class is there and nothing in it moves any more (its entrance
// has ended, so its buttons take a tap).
export function nodeSettled(name) {
  if (!window.Module || !Module._mk_web_settled) return false;
  const at = Module._malloc(name.length * 3 + 1);
  stringToUTF8(name, at, name.length * 3 + 1);
  const settled = Module._mk_web_settled(at);
  Module._free(at);
  return settled === 1;
}

// Read here, not in the page: an integer of a record of a save file's text; null when it is
// not there.
export function savedInt(xml, record, key) {
  const at = (xml || "").indexOf("<key>data_" + record + "</key>");
  if (at < 0) return null;
  const body = xml.slice(at, xml.indexOf("</dict>", at));
  const m = body.match(new RegExp("<key>" + key + "</key>\\s*<integer>(-?\\d+)</integer>"));
  return m ? Number(m[1]) : null;
}

// A save file's text with an integer of a record set to `value`; the text as it was when the
// record is not there.
export function withSavedInt(xml, record, key, value) {
  const at = xml.indexOf("<key>data_" + record + "</key>");
  if (at < 0) return xml;
  const end = xml.indexOf("</dict>", at);
  const body = xml.slice(at, end).replace(
    new RegExp("(<key>" + key + "</key>\\s*<integer>)-?\\d+(</integer>)"), "$1" + value + "$2");
  return xml.slice(0, at) + body + xml.slice(end);
}

// The source of a script that calls `fn` in the page with the page functions above as its
// arguments: a function handed to the page takes nothing of this module along with it.
export function pageScript(fn, ...helpers) {
  return "(" + fn + ")(" + helpers.join(", ") + ")";
}
