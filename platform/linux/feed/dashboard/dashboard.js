// The venue dashboard: every court of the venue, live, from the broker. Each court's program
// publishes its match as the retained message VENUE/COURT/state and whether it is online as
// VENUE/COURT/status (the broker sends "offline" itself when a court vanishes).
//
// Query parameters: venue (the topic level above the courts, default "venue"), broker (a
// ws:// or wss:// address, default the WebSocket listener that serves this page).

"use strict";

const query = new URLSearchParams(location.search);
const venue = query.get("venue") || "venue";
const defaultBroker = `${location.protocol === "https:" ? "wss" : "ws"}://${location.host}/`;
const broker = query.get("broker") || defaultBroker;

document.getElementById("venue").textContent = venue;
document.title = venue;

const courts = new Map();  // court name -> { element, state, status }

function courtOf(name) {
  let court = courts.get(name);
  if (court) return court;
  const element = document.createElement("section");
  element.className = "court";
  element.dataset.court = name;
  element.innerHTML = `
    <h2><span class="name"></span><span class="status"></span></h2>
    <div class="board">
      <div><div class="label">Home</div><div class="score home"></div></div>
      <div><div class="clock"></div><div class="label period"></div></div>
      <div><div class="label">Guest</div><div class="score guest"></div></div>
    </div>
    <div class="details"><span class="home-fouls"></span><span class="program"></span>
      <span class="guest-fouls"></span></div>`;
  element.querySelector(".name").textContent = name;
  court = { element, state: null, status: null };
  courts.set(name, court);
  const container = document.getElementById("courts");
  const after = [...container.children].find((other) => other.dataset.court > name);
  container.insertBefore(element, after ?? null);
  document.getElementById("empty").hidden = true;
  return court;
}

const two = (n) => String(n ?? 0).padStart(2, "0");

function draw(court) {
  const { element, state, status } = court;
  const fields = state?.fields ?? {};
  const online = status ? status.online === true : state !== null;
  const ended = state?.ended === true || status?.ended === true;
  element.classList.toggle("offline", !online);
  element.classList.toggle("ended", ended);
  element.dataset.online = String(online);
  element.querySelector(".status").textContent = ended ? "ended" : online ? "live" : "offline";
  element.querySelector(".home").textContent = fields.home_score ?? "–";
  element.querySelector(".guest").textContent = fields.guest_score ?? "–";
  const clock = element.querySelector(".clock");
  clock.textContent = `${two(fields.minutes)}:${two(fields.seconds)}`;
  clock.classList.toggle("running", fields.running === 1);
  element.querySelector(".period").textContent = fields.period ? `period ${fields.period}` : "";
  element.querySelector(".home-fouls").textContent =
    fields.home_fouls !== undefined ? `fouls ${fields.home_fouls}` : "";
  element.querySelector(".guest-fouls").textContent =
    fields.guest_fouls !== undefined ? `fouls ${fields.guest_fouls}` : "";
  element.querySelector(".program").textContent = state?.program ?? status?.program ?? "";
}

const connection = document.getElementById("connection");
const client = mqtt.connect(broker, { reconnectPeriod: 2000, protocolVersion: 4 });
client.on("connect", () => {
  connection.textContent = "live";
  connection.className = "up";
  client.subscribe([`${venue}/+/state`, `${venue}/+/status`], { qos: 1 });
});
client.on("close", () => {
  connection.textContent = "broker not reachable, trying again";
  connection.className = "down";
});
client.on("message", (topic, payload) => {
  const levels = topic.split("/");
  const kind = levels.pop();
  const name = levels.slice(venue.split("/").length).join("/");
  let message;
  try {
    message = JSON.parse(new TextDecoder().decode(payload));
  } catch {
    return;  // not one of ours
  }
  const court = courtOf(name);
  if (kind === "state") court.state = message;
  if (kind === "status") court.status = message;
  draw(court);
});
