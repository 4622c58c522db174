// The ways the page lays the board's groups out: the whole board as the hall sees it, a compact
// score bug for a corner of a broadcast picture, and a lower third. Every face draws the same
// positions and fields, so one frame lights them all alike; each returns what it drew:
// { positions: {number: digit or lamp}, fields: {name: [digits]}, separators: [...],
//   clock: the clock group's node }.
"use strict";

import {
  DIGIT, DOT, HUNDRED_WIDTH, SEPARATOR_WIDTH, WEIGHT, drawDigit, drawLamp, drawSeparator, element,
} from "./digits.js";

// The caption that says the clock shows the time of day (the board shows zeros or blanks for the
// points then, which a viewer would read as a reset score).
export const TIME_OF_DAY_CAPTION = "PONTOS IDO";

function isClock(group) {
  return group.name === "clock" && group.positions.length === 4;
}

function isPoints(group) {
  return group.name === "home_points" || group.name === "guest_points";
}

function digitCount(group) {
  return group.lamp ? 1 : (group.digits ?? group.positions.length);
}

export function groupWidth(group) {
  return digitCount(group) * (DIGIT.width + DIGIT.gap) - DIGIT.gap +
         (isClock(group) ? SEPARATOR_WIDTH : 0) + (isPoints(group) ? HUNDRED_WIDTH : 0);
}

function emptyDrawing(weight) {
  return { positions: {}, fields: {}, separators: [], clock: null, weight };
}

// A group's digits (or its lamp) with their left edge at x and their top at y, in `node`.
function drawDigits(node, group, x, y, drawn) {
  let digitX = x + (isPoints(group) ? HUNDRED_WIDTH : 0);
  const nextDigit = () => {
    const at = digitX;
    digitX += DIGIT.width + DIGIT.gap;
    return at;
  };
  if (group.lamp) {
    drawn.positions[group.positions[0]] = drawLamp(node, group.positions[0], nextDigit(), y);
    return;
  }
  if (group.field) {
    drawn.fields[group.field] = Array.from({ length: group.digits }, (_, i) =>
      drawDigit(node, { "data-field": group.field, "data-digit": i }, nextDigit(), y,
                DOT.indicator, drawn.weight));
    return;
  }
  group.positions.forEach((position, i) => {
    if (isClock(group) && i === 2) {
      const middle = digitX - DIGIT.gap + (DIGIT.gap + SEPARATOR_WIDTH) / 2;
      drawn.separators.push(drawSeparator(node, middle, y));
      digitX += SEPARATOR_WIDTH;
    }
    const dot = isPoints(group) && i === 0 ? DOT.hundred : DOT.indicator;
    drawn.positions[position] = drawDigit(node, { "data-position": position }, nextDigit(), y,
                                          dot, drawn.weight);
  });
}

// A group's digits drawn at (x, y), `scale` times their natural size, in a node named by the
// group, which its labels then join; all but the clock's are hidden while it shows the time of
// day.
function placeGroup(parent, group, x, y, scale, drawn) {
  const node = element("g", { "data-group": group.name });
  if (!isClock(group)) node.classList.add("match-only");
  const digits = element("g", { transform: `translate(${x},${y}) scale(${scale})` });
  node.appendChild(digits);
  parent.appendChild(node);
  drawDigits(digits, group, 0, 0, drawn);
  if (group.name === "clock") drawn.clock = node;
  return node;
}

function text(parent, content, attributes) {
  const node = element("text", attributes);
  node.textContent = content;
  parent.appendChild(node);
  return node;
}

// A text too wide for its room is narrowed to fit, never cut.
function fitText(node, room) {
  if (node.getComputedTextLength() > room) {
    node.setAttribute("textLength", room);
    node.setAttribute("lengthAdjust", "spacingAndGlyphs");
  }
}

function byName(layout) {
  return Object.fromEntries(layout.map((group) => [group.name, group]));
}

function finish(svg, width, height) {
  svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
  svg.style.aspectRatio = `${width} / ${height}`;
}

// The whole board: the groups in the board's two rows, each row centred, each group under its
// label.
const BOARD = { labelHeight: 34, groupGap: 70, rowGap: 36, margin: 30, labelRoom: 10 };

function drawBoardFace(svg, layout) {
  const drawn = emptyDrawing(WEIGHT.board);
  const rows = [0, 1].map((row) => layout.filter((group) => group.row === row));
  const rowWidths = rows.map((groups) =>
    groups.reduce((sum, group, i) => sum + groupWidth(group) + (i ? BOARD.groupGap : 0), 0));
  const width = Math.max(...rowWidths) + 2 * BOARD.margin;
  const rowHeight = BOARD.labelHeight + DIGIT.height;
  rows.forEach((groups, row) => {
    let x = BOARD.margin + (width - 2 * BOARD.margin - rowWidths[row]) / 2;
    const y = BOARD.margin + row * (rowHeight + BOARD.rowGap);
    for (const group of groups) {
      const node = placeGroup(svg, group, x, y + BOARD.labelHeight, 1, drawn);
      const middle = x + groupWidth(group) / 2;
      // Room up to the middle of the gaps on either side, and never past the board's edges.
      const room = Math.min(groupWidth(group) + BOARD.groupGap - BOARD.labelRoom,
                            2 * (middle - BOARD.labelRoom), 2 * (width - middle - BOARD.labelRoom));
      const labels = [[group.label, group.team ? "label team" : "label", "match-only"]];
      if (group.name === "clock") labels.push([TIME_OF_DAY_CAPTION, "label caption", "tod-only"]);
      for (const [content, className, shownIn] of labels) {
        const label = text(node, content, { x: middle, y: y + 22, class: className });
        label.classList.add(shownIn);
        fitText(label, room);
      }
      x += groupWidth(group) + BOARD.groupGap;
    }
  });
  finish(svg, width, 2 * BOARD.margin + rows.length * rowHeight + (rows.length - 1) * BOARD.rowGap);
  return drawn;
}

// The name of a team beside its points, or the board's own label where the host was given none.
function teamName(group) {
  return group?.label ?? "";
}

// Small digits (fouls, period, attack) are drawn at this scale, each after its label.
const SMALL = 0.6;
const OVERLAY = { margin: 14, gap: 24, nameWidth: 380, nameSize: 58, rowGap: 18 };

// A small group with its label to its left, its left edge at x and its digits' bottom on
// `bottom`, in `parent`; returns its width.
function placeSmall(parent, group, x, bottom, drawn) {
  const label = text(parent, group.label, { x, y: bottom - 4, class: "label small" });
  const labelWidth = label.getComputedTextLength() + 10;
  const placed = placeGroup(parent, group, x + labelWidth, bottom - SMALL * DIGIT.height, SMALL,
                            drawn);
  placed.appendChild(label);
  return labelWidth + SMALL * groupWidth(group);
}

// The small groups the program has, side by side, starting, ending or centred on x as `align`
// says; returns the row's width.
function placeSmallRow(svg, groups, x, bottom, drawn, align = "start") {
  const row = element("g", {});
  svg.appendChild(row);
  let width = 0;
  for (const group of groups.filter(Boolean)) {
    if (width) width += OVERLAY.gap;
    width += placeSmall(row, group, width, bottom, drawn);
  }
  const left = { start: x, end: x - width, middle: x - width / 2 }[align];
  row.setAttribute("transform", `translate(${left},0)`);
  return width;
}

// A team's name (or the caption) beside a row of digits that starts at y, in the group's node.
function placeName(node, content, x, y, anchor) {
  const name = text(node, content, { x, y: y + DIGIT.height / 2 + OVERLAY.nameSize * 0.36,
                                     class: "label name" });
  name.style.textAnchor = anchor;
  fitText(name, OVERLAY.nameWidth);
  return name;
}

// The score bug: a row for each team (name, points, fouls), the clock beside the home row, the
// period and the attack clock beside the guest row.
function drawBugFace(svg, layout) {
  const drawn = emptyDrawing(WEIGHT.bold);
  const groups = byName(layout);
  const { margin, gap, nameWidth, rowGap } = OVERLAY;
  const pointsX = margin + nameWidth + 2 * gap;
  const foulsX = pointsX + groupWidth(groups.home_points) + gap;
  const rows = [margin, margin + DIGIT.height + rowGap];
  let right = foulsX;
  [["home_points", "home_fouls"], ["guest_points", "guest_fouls"]].forEach(([points, fouls], i) => {
    const node = placeGroup(svg, groups[points], pointsX, rows[i], 1, drawn);
    placeName(node, teamName(groups[points]), margin, rows[i], "start");
    right = Math.max(right, foulsX + placeSmallRow(svg, [groups[fouls]], foulsX,
                                                   rows[i] + DIGIT.height, drawn));
  });
  const clockX = right + 2 * gap;
  const clock = placeGroup(svg, groups.clock, clockX, rows[0], 1, drawn);
  placeName(clock, TIME_OF_DAY_CAPTION, margin, rows[0], "start").classList.add("caption",
                                                                               "tod-only");
  const under = placeSmallRow(svg, [groups.period, groups.attack], clockX, rows[1] + DIGIT.height,
                              drawn);
  right = clockX + Math.max(groupWidth(groups.clock), under);
  finish(svg, right + margin, rows[1] + DIGIT.height + margin);
  return drawn;
}

// The lower third: the home name and points, the clock, the guest points and name in one row;
// under it each team's fouls under its name, the period and the attack clock under the clock.
function drawLowerThirdFace(svg, layout) {
  const drawn = emptyDrawing(WEIGHT.bold);
  const groups = byName(layout);
  const { margin, gap, nameWidth, rowGap } = OVERLAY;
  const top = margin;
  const homeX = margin + nameWidth + gap;
  const clockX = homeX + groupWidth(groups.home_points) + 2 * gap;
  const clockMiddle = clockX + groupWidth(groups.clock) / 2;
  const guestX = clockX + groupWidth(groups.clock) + 2 * gap;
  const guestEnd = guestX + groupWidth(groups.guest_points);
  const home = placeGroup(svg, groups.home_points, homeX, top, 1, drawn);
  placeName(home, teamName(groups.home_points), homeX - gap, top, "end");
  const clock = placeGroup(svg, groups.clock, clockX, top, 1, drawn);
  const guest = placeGroup(svg, groups.guest_points, guestX, top, 1, drawn);
  placeName(guest, teamName(groups.guest_points), guestEnd + gap, top, "start");
  const caption = text(clock, TIME_OF_DAY_CAPTION, {
    x: clockMiddle, y: top + DIGIT.height + rowGap + 40, class: "label caption tod-only" });
  fitText(caption, groupWidth(groups.clock) + 2 * gap);
  const bottom = top + DIGIT.height + rowGap + SMALL * DIGIT.height;
  placeSmallRow(svg, [groups.home_fouls], homeX - gap, bottom, drawn, "end");
  placeSmallRow(svg, [groups.period, groups.attack], clockMiddle, bottom, drawn, "middle");
  placeSmallRow(svg, [groups.guest_fouls], guestEnd + gap, bottom, drawn, "start");
  finish(svg, guestEnd + gap + nameWidth + margin, bottom + margin);
  return drawn;
}

export const FACES = {
  board: drawBoardFace,
  bug: drawBugFace,
  "lower-third": drawLowerThirdFace,
};
