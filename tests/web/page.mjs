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

// Read here, not in the page: an integer of a record of a save file's text; null when it is
// not there.
export function savedInt(xml, record, key) {
  const at = (xml || "").indexOf("<key>data_" + record + "</key>");
  if (at < 0) return null;
  const body = xml.slice(at, xml.indexOf("</dict>", at));
  const m = body.match(new RegExp("<key>" + key + "</key>\\s*<integer>(-?\\d+)</integer>"));
  return m ? Number(m[1]) : null;
}
