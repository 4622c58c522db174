// Draws the board from /board.json and keeps it in step with every frame sent on /events.
//
// Parameters of the page's address (all optional):
//   layout=board|bug|lower-third  the whole board (the default), a score bug, or a lower third
//   corner=top-left|top-right|bottom-left|bottom-right  where the score bug sits (top-left)
//   size=N       the bug's or the lower third's height, in percent of the window's (12 and 16)
//   margin=N     their distance from the window's edges, in percent of its height (4)
//   transparent=1  no background (the bug and the lower third have none unless transparent=0)
//   dots=0       the clean picture: without the board's indicator dots
"use strict";

import { DIGIT_SEGMENTS, showSeparator } from "./digits.js";
import { FACES } from "./faces.js";

// Match fields the board has no position for, drawn by the page as digits of their own; each
// sits in its row after the group named.
const PAGE_GROUPS = {
  attack_seconds: { name: "attack", label: "TAMADAS", row: 1, digits: 2, after: "period" },
};

const CORNERS = ["top-left", "top-right", "bottom-left", "bottom-right"];
const OVERLAY_SIZE = { bug: 12, "lower-third": 16 };

function number(text, fallback, lowest, highest) {
  const value = Number(text);
  return text !== null && Number.isFinite(value) ? Math.min(Math.max(value, lowest), highest)
                                                 : fallback;
}

// The page's settings from its address; anything it does not know is the default.
function settingsOf(params) {
  const face = FACES[params.get("layout")] ? params.get("layout") : "board";
  const overlay = face !== "board";
  const transparent = params.get("transparent") === "1" ||
                      (overlay && params.get("transparent") !== "0");
  return {
    face,
    overlay,
    transparent,
    corner: CORNERS.includes(params.get("corner")) ? params.get("corner") : "top-left",
    size: number(params.get("size"), OVERLAY_SIZE[face], 5, 100),
    margin: number(params.get("margin"), 4, 0, 40),
    clean: params.get("dots") === "0",
  };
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

// Where the score bug or the lower third sits on the window.
function placeOverlay(svg, settings) {
  Object.assign(svg.style, { height: `${settings.size}vh`, width: "auto", position: "fixed" });
  const edge = `${settings.margin}vh`;
  if (settings.face === "bug") {
    const [vertical, horizontal] = settings.corner.split("-");
    Object.assign(svg.style, { [vertical]: edge, [horizontal]: edge });
  } else {
    Object.assign(svg.style, { bottom: edge, left: "50%", transform: "translateX(-50%)",
                               maxWidth: "96vw" });
  }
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
  for (const separator of drawn.separators) {
    const shown = showSeparator(separator, frame.clock_shows);
    if (drawn.clock) drawn.clock.dataset.separator = shown;
  }
  svg.dataset.clockShows = frame.clock_shows ?? "";
  svg.classList.toggle("time-of-day", frame.clock_shows === "time_of_day");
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
  const settings = settingsOf(new URLSearchParams(location.search));
  // On the root element, whose background the browser paints under everything.
  const root = document.documentElement.classList;
  root.toggle("transparent", settings.transparent);
  root.toggle("overlay", settings.overlay);
  root.toggle("clean", settings.clean);
  const svg = document.getElementById("board");
  svg.dataset.face = settings.face;
  if (settings.overlay) placeOverlay(svg, settings);
  svg.addEventListener("dblclick", () => document.documentElement.requestFullscreen?.());

  let drawnFor = null;    // "program/positions" of the drawing on screen
  let namesDrawn = null;  // and the teams' names in it
  let drawn = null;
  const draw = (board) => {
    const shape = `${board.program}/${board.positions}`;
    const names = JSON.stringify(board.teams ?? {});
    if (shape !== drawnFor || names !== namesDrawn) {
      document.title = board.teams?.home && board.teams?.guest
        ? `${board.teams.home} - ${board.teams.guest}` : board.program;
      svg.replaceChildren();
      drawn = FACES[settings.face](svg, pageLayout(board));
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
