// Draws the board from /board.json and keeps it in step with every frame sent on /events.
"use strict";

const SVG = "http://www.w3.org/2000/svg";
const DIGIT = { width: 62, height: 100, gap: 10 };
const LABEL_HEIGHT = 34;
const GROUP_GAP = 70;
const ROW_GAP = 36;
const MARGIN = 30;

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

function element(name, attributes) {
  const node = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  return node;
}

function drawPosition(parent, position, x, y) {
  const group = element("g", { transform: `translate(${x},${y})`, "data-position": position });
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

function groupWidth(group) {
  return group.positions.length * (DIGIT.width + DIGIT.gap) - DIGIT.gap;
}

// Lays the groups out in their rows, each row centred, and returns the drawn positions.
function drawBoard(svg, layout) {
  svg.replaceChildren();
  const rows = [0, 1].map((row) => layout.filter((group) => group.row === row));
  const rowWidths = rows.map((groups) =>
    groups.reduce((sum, group, i) => sum + groupWidth(group) + (i ? GROUP_GAP : 0), 0));
  const width = Math.max(...rowWidths) + 2 * MARGIN;
  const rowHeight = LABEL_HEIGHT + DIGIT.height;
  const drawn = {};
  rows.forEach((groups, row) => {
    let x = MARGIN + (width - 2 * MARGIN - rowWidths[row]) / 2;
    const y = MARGIN + row * (rowHeight + ROW_GAP);
    for (const group of groups) {
      const node = element("g", { "data-group": group.name });
      const label = element("text", { x: x + groupWidth(group) / 2, y: y + 22, class: "label" });
      label.textContent = group.label;
      node.appendChild(label);
      group.positions.forEach((position, i) => {
        drawn[position] = drawPosition(node, position, x + i * (DIGIT.width + DIGIT.gap),
                                       y + LABEL_HEIGHT);
      });
      svg.appendChild(node);
      x += groupWidth(group) + GROUP_GAP;
    }
  });
  const height = 2 * MARGIN + rows.length * rowHeight + (rows.length - 1) * ROW_GAP;
  svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
  return drawn;
}

function showFrame(svg, drawn, frame) {
  frame.lit.forEach((lit, i) => {
    const position = drawn[i + 1];
    if (!position) return;
    for (const [letter, part] of Object.entries(position.parts)) {
      part.classList.toggle("lit", lit.includes(letter));
    }
    position.group.dataset.shows = frame.shows[i];
    position.group.dataset.segments = frame.displayed[i];
  });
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
  if (params.get("transparent") === "1") document.body.classList.add("transparent");
  const svg = document.getElementById("board");
  svg.addEventListener("dblclick", () => document.documentElement.requestFullscreen?.());

  let drawnFor = null;  // "program/positions" of the drawing on screen
  let drawn = {};
  const draw = (board) => {
    const shape = `${board.program}/${board.positions}`;
    if (shape !== drawnFor) {
      document.title = board.program;
      drawn = drawBoard(svg, board.layout);
      drawnFor = shape;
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
