// The venue dashboard: every court of a venue, or of every venue of a league, live, from the
// broker. Each court's program publishes its match as the retained message VENUE/COURT/state and
// whether it is online as VENUE/COURT/status (the broker sends "offline" itself when a court
// vanishes). A league's broker gets each venue's topics through the venue broker's bridge, as
// LEAGUE/VENUE/COURT/..., and the bridge's own notice LEAGUE/VENUE/link: "1" while the venue's
// link is up, "0" (its will) when it is down.
//
// Query parameters:
//   venue       the topic level above the courts (default "venue"); topic names are case-sensitive
//   league      instead of venue: the league's topic level above the venues
//   broker      a ws:// or wss:// address (default the WebSocket listener that serves this page)
//   hide-ended  minutes after which a court that ended is left out (default 10; "off" keeps it)
//
// A court is cleared for good by emptying its retained messages, for example:
//   mosquitto_pub -h BROKER -u ACCOUNT -P PASSWORD -r -n -t hall/court1/state
//   mosquitto_pub -h BROKER -u ACCOUNT -P PASSWORD -r -n -t hall/court1/status

"use strict";

// createTile and drawTile are court_tile.js's.

const query = new URLSearchParams(location.search);
const league = query.get("league");
const venue = league ? null : query.get("venue") || "venue";
const root = league ?? venue;
const defaultBroker = `${location.protocol === "https:" ? "wss" : "ws"}://${location.host}/`;
const broker = query.get("broker") || defaultBroker;

// Minutes from the address: a number of at least 0, or "off" for never.
function minutes(text, fallback) {
  if (text === "off") return Infinity;
  const value = Number(text);
  return text !== null && text !== "" && Number.isFinite(value) && value >= 0 ? value : fallback;
}
const hideEnded = 60000 * minutes(query.get("hide-ended"), 10);
// How long after subscribing an empty venue is said to be empty.
const QUIET_MS = 3000;

document.getElementById("venue").textContent = league ? `${league}: every venue` : venue;
document.title = league ?? venue;
document.body.classList.toggle("league", league !== null);
if (hideEnded !== Infinity) {
  const after = hideEnded >= 60000 ? `${hideEnded / 60000} min` : `${Math.round(hideEnded / 1000)} s`;
  document.getElementById("ended-note").textContent = `ended with x (dimmed, left out after ${after})`;
}

const courts = new Map();  // key -> { key, venue, name, state, status, endedAt, element }
const venues = new Map();  // venue -> { link: true, false or null, since }
const seenElsewhere = new Set();  // venue names other than ours that courts report under
let subscribedAt = null;

// What a court's tile says: an ended match stays ended; a court of a venue whose link is down
// is unreachable, whatever its last retained status said; otherwise live or offline.
function shownStateOf(court) {
  if (court.state?.ended === true || court.status?.ended === true) return "ended";
  if (league && venues.get(court.venue)?.link === false) return "unreachable";
  const online = court.status ? court.status.online === true : court.state !== null;
  return online ? "live" : "offline";
}

function hidden(court, now) {
  return shownStateOf(court) === "ended" && now - court.endedAt >= hideEnded;
}

function courtOf(venueName, name) {
  const key = league ? `${venueName}/${name}` : name;
  let court = courts.get(key);
  if (!court) {
    const title = league ? `${venueName} · ${name}` : name;
    court = { key, venue: venueName, name, state: null, status: null, endedAt: null,
              element: createTile(key, title) };
    courts.set(key, court);
  }
  return court;
}

// The tiles in the order of their keys, as many as the screen shows, each as large as the grid
// lets it be: the columns are chosen so that a tile of 16 x 10.5 units gets the largest unit.
function arrange() {
  const container = document.getElementById("courts");
  const now = Date.now();
  const shown = [...courts.values()].filter((court) => !hidden(court, now))
    .sort((a, b) => (a.key < b.key ? -1 : 1));
  container.replaceChildren(...shown.map((court) => court.element));
  const count = Math.max(shown.length, 1);
  const width = container.clientWidth;
  const height = container.clientHeight;
  const gap = Math.round(Math.min(width, height) * 0.012);
  let best = { unit: 0, columns: 1, rows: 1 };
  for (let columns = 1; columns <= count; ++columns) {
    const rows = Math.ceil(count / columns);
    const unit = Math.min((width - (columns - 1) * gap) / columns / 16,
                          (height - (rows - 1) * gap) / rows / 10.5);
    if (unit > best.unit) best = { unit, columns, rows };
  }
  Object.assign(container.style, {
    gridTemplateColumns: `repeat(${best.columns}, 1fr)`,
    gridTemplateRows: `repeat(${best.rows}, 1fr)`,
    gap: `${gap}px`,
  });
  container.style.setProperty("--u", `${best.unit.toFixed(2)}px`);
  sayWhyEmpty(shown.length, courts.size - shown.length);
  leaveOutWhenDue(now);
}

// Arranges the tiles again when the next court that ended is due to be left out.
let hidingTimer = null;
function leaveOutWhenDue(now) {
  clearTimeout(hidingTimer);
  const due = [...courts.values()].filter((court) => shownStateOf(court) === "ended")
    .map((court) => court.endedAt + hideEnded).filter((at) => at > now && at !== Infinity);
  if (due.length) hidingTimer = setTimeout(arrange, Math.min(...due) - now + 10);
}

function sayWhyEmpty(shownCount, hiddenCount) {
  const empty = document.getElementById("empty");
  empty.hidden = shownCount > 0;
  if (shownCount > 0) return;
  if (hiddenCount > 0) {
    empty.textContent = `No court is playing: ${hiddenCount} that ended ` +
                        `${hiddenCount === 1 ? "is" : "are"} left out.`;
    return;
  }
  if (subscribedAt === null || Date.now() - subscribedAt < QUIET_MS) {
    empty.textContent = "Waiting for the courts...";
    return;
  }
  const since = new Date(subscribedAt).toLocaleTimeString();
  empty.textContent = league
    ? `No venue of the league "${league}" has reported since ${since}.`
    : `No court has reported under "${venue}/" since ${since}. Topic names are case-sensitive: ` +
      `the venue is the first level of the courts' --feed address (mqtt://BROKER/hall/court1: ` +
      `?venue=hall).`;
  if (seenElsewhere.size > 0) {
    const others = [...seenElsewhere].sort();
    empty.append(" Courts report under: ");
    others.forEach((other, i) => {
      const link = document.createElement("a");
      link.href = `?${new URLSearchParams({ ...Object.fromEntries(query), venue: other })}`;
      link.textContent = other;
      empty.append(...(i ? [", ", link] : [link]));
    });
    empty.append(".");
  }
}

function drawLinks() {
  const links = document.getElementById("links");
  links.replaceChildren(...[...venues.entries()].sort().map(([name, { link, since }]) => {
    const chip = document.createElement("span");
    chip.className = `chip link ${link === false ? "unreachable" : "live"}`;
    chip.dataset.venue = name;
    chip.dataset.link = link === false ? "down" : "up";
    chip.textContent = link === false
      ? `${name}: unreachable since ${new Date(since).toLocaleTimeString()}`
      : `${name}: link up`;
    return chip;
  }));
}

function redraw(court) {
  const shownState = shownStateOf(court);
  if (shownState === "ended") {
    // When the status says, else since this page saw it end.
    const stamped = Date.parse(court.status?.ended_at ?? "");
    if (!Number.isNaN(stamped)) {
      court.endedAt = stamped;
    } else if (court.endedAt === null) {
      court.endedAt = Date.now();
    }
  } else {
    court.endedAt = null;
  }
  drawTile(court.element, court, shownState);
}

function onLink(venueName, text) {
  const link = text === "1" ? true : text === "0" ? false : null;
  venues.set(venueName, { link, since: Date.now() });
  for (const court of courts.values()) {
    if (court.venue === venueName) redraw(court);
  }
  drawLinks();
  arrange();
}

function onCourt(venueName, name, kind, text) {
  const court = courtOf(venueName, name);
  // An empty retained message clears what the broker kept: the court is gone once both are.
  let message = null;
  if (text !== "") {
    try {
      message = JSON.parse(text);
    } catch {
      return;  // not one of ours
    }
  }
  court[kind] = message;
  if (court.state === null && court.status === null) {
    courts.delete(court.key);
  } else {
    redraw(court);
  }
  arrange();
}

function onMessage(topic, payload) {
  const text = new TextDecoder().decode(payload);
  const levels = topic.split("/");
  const rootLevels = root.split("/");
  const ours = rootLevels.every((level, i) => levels[i] === level);
  if (!ours) {
    // Only the discovery subscription brings these: VENUE/COURT/status of another venue.
    if (!league && levels.length === 3 && text !== "") seenElsewhere.add(levels[0]);
    arrange();
    return;
  }
  const rest = levels.slice(rootLevels.length);
  const kind = rest.pop();
  if (league) {
    if (rest.length === 1 && kind === "link") onLink(rest[0], text);
    if (rest.length === 2 && (kind === "state" || kind === "status")) {
      onCourt(rest[0], rest[1], kind, text);
    }
    return;
  }
  if (rest.length > 0 && (kind === "state" || kind === "status")) {
    onCourt(null, rest.join("/"), kind, text);
  }
}

const connection = document.getElementById("connection");
const client = mqtt.connect(broker, { reconnectPeriod: 2000, protocolVersion: 4 });
client.on("connect", () => {
  connection.textContent = "broker connected";
  connection.className = "up";
  const topics = league
    ? [`${league}/+/+/state`, `${league}/+/+/status`, `${league}/+/link`]
    : [`${venue}/+/state`, `${venue}/+/status`, "+/+/status"];
  client.subscribe(topics, { qos: 1 }, () => {
    subscribedAt = Date.now();
    setTimeout(arrange, QUIET_MS + 50);
  });
});
client.on("close", () => {
  connection.textContent = "broker not reachable, trying again";
  connection.className = "down";
});
client.on("message", onMessage);
addEventListener("resize", arrange);
arrange();
