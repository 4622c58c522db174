// The pieces the page draws the board with, in SVG: a seven-segment digit in a box of 62 x 100
// units, a signal lamp, and the separator between the clock's pairs. Each piece hands back its
// parts by the segment letter a frame lights ("a".."g", "." for the position's dot).
"use strict";

export const SVG = "http://www.w3.org/2000/svg";
export const DIGIT = { width: 62, height: 100, gap: 10 };
export const SEPARATOR_WIDTH = 26;  // room for the separator between the clock's two pairs
export const HUNDRED_WIDTH = 26;    // room for the points' hundred, a narrow 1 before the tens
const LAMP_RADIUS = 28;

export function element(name, attributes) {
  const node = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  return node;
}

// A bar of half thickness t from (x0, y0) to (x1, y1), pointed at both ends.
function bar(x0, y0, x1, y1, t) {
  if (y0 === y1) {
    return `${x0},${y0} ${x0 + t},${y0 - t} ${x1 - t},${y0 - t} ${x1},${y0} ${x1 - t},${y0 + t} ${x0 + t},${y0 + t}`;
  }
  return `${x0},${y0} ${x0 + t},${y0 + t} ${x0 + t},${y1 - t} ${x0},${y1} ${x0 - t},${y1 - t} ${x0 - t},${y0 + t}`;
}

// The seven bars of a digit whose bars are 2 t thick, inside x 1..51 and y 1..99.
function segmentsOf(t) {
  const left = 1 + t;
  const right = 51 - t;
  const top = 1 + t;
  const bottom = 99 - t;
  return {
    a: bar(left + 3, top, right - 3, top, t),
    b: bar(right, top + 3, right, 48, t),
    c: bar(right, 52, right, bottom - 3, t),
    d: bar(left + 3, bottom, right - 3, bottom, t),
    e: bar(left, 52, left, bottom - 3, t),
    f: bar(left, top + 3, left, 48, t),
    g: bar(left + 3, 50, right - 3, 50, t),
  };
}

// The weights of the digits: the board's slim bars, and bold ones for a broadcast's overlays.
export const WEIGHT = { board: 4, bold: 7 };
const SEGMENTS = { [WEIGHT.board]: segmentsOf(WEIGHT.board), [WEIGHT.bold]: segmentsOf(WEIGHT.bold) };

// The segments of each digit, as the board's glyph table lights them.
export const DIGIT_SEGMENTS = ["abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc",
                               "abcdefg", "abcdfg"];

// What a position's dot means, and so where the page draws it:
//   "indicator": a small lamp under the digit (the clock's running, stopped and blinking dots
//                are signals, not decimal points);
//   "hundred":   a narrow 1 before the digit (the countdown's points above 99 light the tens'
//                dot for the hundred).
export const DOT = { indicator: "indicator", hundred: "hundred" };

// One seven-segment digit at (x, y), of the weight given; `data` names it for readers of the
// page (its position or a field).
export function drawDigit(parent, data, x, y, dot = DOT.indicator, weight = WEIGHT.board) {
  const group = element("g", { transform: `translate(${x},${y})`, ...data });
  const parts = {};
  const segments = SEGMENTS[weight];
  for (const [letter, points] of Object.entries(segments)) {
    parts[letter] = element("polygon", { points, class: "segment", "data-segment": letter });
    group.appendChild(parts[letter]);
  }
  if (dot === DOT.hundred) {
    const one = element("g", { class: "hundred", "data-segment": ".",
                               transform: `translate(${-HUNDRED_WIDTH / 2 - 47},0)` });
    for (const letter of ["b", "c"]) {
      one.appendChild(element("polygon", { points: segments[letter], class: "segment" }));
    }
    parts["."] = one;
  } else {
    parts["."] = element("circle", { cx: DIGIT.width / 2 - 2, cy: DIGIT.height + 12, r: 5,
                                     class: "segment indicator", "data-segment": "." });
  }
  group.appendChild(parts["."]);
  parent.appendChild(group);
  return { group, parts };
}

// A signal lamp: one light, lit while any of its position's segments is.
export function drawLamp(parent, position, x, y) {
  const group = element("g", { transform: `translate(${x},${y})`, "data-position": position });
  const light = element("circle", { cx: DIGIT.width / 2, cy: DIGIT.height / 2, r: LAMP_RADIUS,
                                    class: "segment lamp" });
  group.appendChild(light);
  parent.appendChild(group);
  return { group, light };
}

// The separator between the clock's pairs, centred on x: a colon for minutes and seconds or the
// time of day, a point for seconds and hundredths; neither while the positions are no clock.
export function drawSeparator(parent, x, y) {
  const colon = [32, 68].map((cy) => element("circle", { cx: x, cy: y + cy, r: 5,
                                                          class: "separator colon" }));
  const point = element("circle", { cx: x, cy: y + 92, r: 5.5, class: "separator point" });
  for (const node of [...colon, point]) parent.appendChild(node);
  return { colon, point };
}

// What the separator shows for each meaning of the clock's digits.
export const SEPARATOR_OF = {
  minutes_seconds: ":",
  time_of_day: ":",
  seconds_hundredths: ".",
};

export function showSeparator(separator, clockShows) {
  const shown = SEPARATOR_OF[clockShows] ?? "";
  for (const dot of separator.colon) dot.classList.toggle("lit", shown === ":");
  separator.point.classList.toggle("lit", shown === ".");
  return shown;
}
