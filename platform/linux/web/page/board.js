// Draws the board from /board.json and keeps it in step with every frame sent on /events.
"use strict";

const SVG = "http://www.w3.org/2000/svg";
const DIGIT = { width: 62, height: 100, gap: 10 };
const LABEL_HEIGHT = 34;
const GROUP_GAP = 70;
const ROW_GAP = 36;
const MARGIN = 30;
const COLON_WIDTH = 26;  // the clock's separator between its two pairs of digits
const LAMP_RADIUS = 28;
const LABEL_ROOM = 10;   // the least room kept between two labels of a row

// One seven-segment position: bars a..g and the point, in a 62 x 100 box.
function bar(x0, y0, x1, y1) {
  const t = 4;
  if (y0 === y1) {
    return `${x0},${y0} ${x0 + t},${y0 - t} ${x1 - t},${y0 - t} ${x1},${y0} ${x1 - t},${y0 + t} ${x0 + t},${y0 + t}`;
  }
  return `${x0},${y0} ${x0 + t},${y0 + t} ${x0 + t},${y1 - t} ${x0},${y1} ${x0 - t},${y1 - t} ${x0 - t},${y0 + t}`;
}
const SEGMENTS = {
  a: bar(8, 5, 44, 5),
  b: bar(47, 8, 47, 48),
  c: bar(47, 52, 47, 92),
  d: bar(8, 95, 44, 95),
  e: bar(5, 52, 5, 92),
  f: bar(5, 8, 5, 48),
  g: bar(8, 50, 44, 50),
};

// The segments of each digit, as the board's glyph table lights them.
const DIGIT_SEGMENTS = ["abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc",
                        "abcdefg", "abcdfg"];

// Match fields the board has no position for, drawn by the page as digits of their own; each
// sits in its row after the group named.
const PAGE_GROUPS = {
  attack_seconds: { name: "attack", label: "TAMADAS", row: 1, digits: 2, after: "period" },
};

function element(name, attributes) {
  const node = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  return node;
}

// One seven-segment digit; `data` names it for readers of the page (its position, or a field).
function drawDigit(parent, data, x, y) {
  const group = element("g", { transform: `translate(${x},${y})`, ...data });
  const parts = {};
  for (const [letter, points] of Object.entries(SEGMENTS)) {
    parts[letter] = element("polygon", { points, class: "segment", "data-segment": letter });
    group.appendChild(parts[letter]);
  }
  parts["."] = element("circle", { cx: 57, cy: 95, r: 4.5, class: "segment", "data-segment": "." });
  group.appendChild(parts["."]);
  parent.appendChild(group);
  return { group, parts };
}

// A signal lamp: one light, lit while any of its position's segments is.
function drawLamp(parent, position, x, y) {
  const group = element("g", { transform: `translate(${x},${y})`, "data-position": position });
  const light = element("circle", { cx: DIGIT.width / 2, cy: DIGIT.height / 2, r: LAMP_RADIUS,
                                    class: "segment lamp" });
  group.appendChild(light);
  parent.appendChild(group);
  return { group, light };
}

function digitCount(group) {
  return group.lamp ? 1 : (group.digits ?? group.positions.length);
}

function hasColon(group) {
  return group.name === "clock" && group.positions.length === 4;
}

function groupWidth(group) {
  return digitCount(group) * (DIGIT.width + DIGIT.gap) - DIGIT.gap +
         (hasColon(group) ? COLON_WIDTH : 0);
}

// The layout of the board with the page's own groups for the fields the program has, and the
// teams' names, where the host was given them, in place of the points' labels.
function pageLayout(board) {
  const layout = board.layout.map((group) => ({ ...group }));
  for (const group of layout) {
    const name = { home_points: board.teams?.home, guest_points: board.teams?.guest }[group.name];
    if (name) Object.assign(group, { label: name, team: true });
  }
  for (const field of Object.keys(board.page_fields ?? {})) {
    const extra = PAGE_GROUPS[field];
    if (!extra) continue;
    const after = layout.findIndex((group) => group.name === extra.after);
    layout.splice(after + 1, 0, { ...extra, field, positions: [] });
  }
  return layout;
}

// A label too wide for its room is narrowed to fit, never cut.
function fitLabel(label, room) {
  if (label.getComputedTextLength() > room) {
    label.setAttribute("textLength", room);
    label.setAttribute("lengthAdjust", "spacingAndGlyphs");
  }
}

// Lays the groups out in their rows, each row centred, and returns the drawn positions and
// fields.
function drawBoard(svg, layout) {
  svg.replaceChildren();
  const rows = [0, 1].map((row) => layout.filter((group) => group.row === row));
  const rowWidths = rows.map((groups) =>
    groups.reduce((sum, group, i) => sum + groupWidth(group) + (i ? GROUP_GAP : 0), 0));
  const width = Math.max(...rowWidths) + 2 * MARGIN;
  const rowHeight = LABEL_HEIGHT + DIGIT.height;
  const drawn = { positions: {}, fields: {} };
  rows.forEach((groups, row) => {
    let x = MARGIN + (width - 2 * MARGIN - rowWidths[row]) / 2;
    const y = MARGIN + row * (rowHeight + ROW_GAP);
    for (const group of groups) {
      const node = element("g", { "data-group": group.name });
      const label = element("text", { x: x + groupWidth(group) / 2, y: y + 22,
                                      class: group.team ? "label team" : "label" });
      label.textContent = group.label;
      node.appendChild(label);
      const digitY = y + LABEL_HEIGHT;
      let digitX = x;
      const nextDigit = () => {
        const at = digitX;
        digitX += DIGIT.width + DIGIT.gap;
        return at;
      };
      if (group.lamp) {
        drawn.positions[group.positions[0]] = drawLamp(node, group.positions[0], nextDigit(),
                                                       digitY);
      } else if (group.field) {
        drawn.fields[group.field] = Array.from({ length: group.digits }, (_, i) =>
          drawDigit(node, { "data-field": group.field, "data-digit": i }, nextDigit(), digitY));
      } else {
        group.positions.forEach((position, i) => {
          if (hasColon(group) && i === 2) {
            const cx = digitX - DIGIT.gap / 2 + (COLON_WIDTH - DIGIT.gap) / 2;
            for (const cy of [32, 68]) {
              node.appendChild(element("circle", { cx, cy: digitY + cy, r: 5,
                                                   class: "segment lit colon" }));
            }
            digitX += COLON_WIDTH;
          }
          drawn.positions[position] = drawDigit(node, { "data-position": position }, nextDigit(),
                                                digitY);
        });
      }
      svg.appendChild(node);
      // Room up to the middle of the gaps on either side, and never past the board's edges.
      const middle = x + groupWidth(group) / 2;
      fitLabel(label, Math.min(groupWidth(group) + GROUP_GAP - LABEL_ROOM,
                               2 * (middle - LABEL_ROOM), 2 * (width - middle - LABEL_ROOM)));
      x += groupWidth(group) + GROUP_GAP;
    }
  });
  const height = 2 * MARGIN + rows.length * rowHeight + (rows.length - 1) * ROW_GAP;
  svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
  return drawn;
}

// A field's value in its digits, right-aligned, blank in front as the console writes numbers.
function showField(digits, value) {
  const text = value === null || value === undefined ? "" : String(value);
  const shown = text.length > digits.length ? text.slice(-digits.length)
                                            : text.padStart(digits.length, " ");
  digits.forEach((digit, i) => {
    const character = shown[i];
    const lit = /[0-9]/.test(character) ? DIGIT_SEGMENTS[Number(character)] : "";
    for (const [letter, part] of Object.entries(digit.parts)) {
      part.classList.toggle("lit", lit.includes(letter));
    }
    digit.group.dataset.shows = character;
  });
}

function showFrame(svg, drawn, frame) {
  frame.lit.forEach((lit, i) => {
    const position = drawn.positions[i + 1];
    if (!position) return;
    if (position.light) {
      position.light.classList.toggle("lit", lit.length > 0);
    } else {
      for (const [letter, part] of Object.entries(position.parts)) {
        part.classList.toggle("lit", lit.includes(letter));
      }
    }
    position.group.dataset.shows = frame.shows[i];
    position.group.dataset.segments = frame.displayed[i];
  });
  for (const [field, digits] of Object.entries(drawn.fields)) {
    showField(digits, frame.page_fields?.[field]);
  }
  svg.dataset.version = frame.version;
  svg.classList.toggle("stale", frame.ended);
}

// Each browser keeps showing whatever program serves this address: when the stream ends or is
// refused it asks again, and a program of another board shape gets its own drawing.
const RECONNECT_MS = 3000;

async function fetchBoard() {
  const response = await fetch("/board.json", { cache: "no-store" });
  if (!response.ok) throw new Error(`board.json: ${response.status}`);
  return response.json();
}

function start() {
  const params = new URLSearchParams(location.search);
  // On the root element, whose background the browser paints under everything.
  if (params.get("transparent") === "1") document.documentElement.classList.add("transparent");
  const svg = document.getElementById("board");
  svg.addEventListener("dblclick", () => document.documentElement.requestFullscreen?.());

  let drawnFor = null;    // "program/positions" of the drawing on screen
  let namesDrawn = null;  // and the teams' names in it
  let drawn = { positions: {}, fields: {} };
  const draw = (board) => {
    const shape = `${board.program}/${board.positions}`;
    const names = JSON.stringify(board.teams ?? {});
    if (shape !== drawnFor || names !== namesDrawn) {
      document.title = board.teams?.home && board.teams?.guest
        ? `${board.teams.home} - ${board.teams.guest}` : board.program;
      drawn = drawBoard(svg, pageLayout(board));
      drawnFor = shape;
      namesDrawn = names;
    }
    showFrame(svg, drawn, board);
  };

  const connect = async () => {
    let board;
    try {
      board = await fetchBoard();
    } catch {
      svg.classList.add("stale");
      setTimeout(connect, RECONNECT_MS);
      return;
    }
    draw(board);
    const events = new EventSource("/events");
    events.onmessage = (message) => {
      const frame = JSON.parse(message.data);
      if (`${frame.program}/${frame.positions}` !== drawnFor) {
        events.close();  // another program now: its layout first
        connect();
        return;
      }
      showFrame(svg, drawn, frame);
    };
    events.onerror = () => {
      svg.classList.add("stale");
      // A refused stream (too many viewers, a program stopping) is not retried by the browser.
      if (events.readyState === EventSource.CLOSED) setTimeout(connect, RECONNECT_MS);
    };
  };
  connect();
}

start();
