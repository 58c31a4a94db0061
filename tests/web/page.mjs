// SPDX-License-Identifier: MIT
// Functions that run inside the game's page, handed as they are to whichever driver runs the
// page (puppeteer's evaluate, WebDriver's script): each takes only its arguments and the page's
// own globals.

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
