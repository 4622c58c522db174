// One court's tile on the dashboard: its name and state, the teams, the points, the clock with
// the period and the attack clock, the fouls, and what its board shows; drawn from the court's
// retained state and status. A classic script, as dashboard.js: a broker serving the page by
// its http_dir sends no content type, which module scripts need.
"use strict";

const two = (n) => String(n ?? 0).padStart(2, "0");

const PERIOD_NAMES = { 1: "period 1", 2: "period 2", 3: "extra period" };

// The match clock as the board means it: minutes and seconds, or in the countdown's last minute
// seconds and hundredths. While the board shows the time of day the tile keeps the match clock
// (which goes on) and says what the board shows.
function clockText(state) {
  const fields = state?.fields ?? {};
  if (fields.minutes === undefined || fields.minutes === null) return "--:--";
  if (state.clock_shows === "seconds_hundredths") {
    return `${two(fields.seconds)}.${two(Math.min(fields.hundredths ?? 0, 99))}`;
  }
  return `${two(fields.minutes)}:${two(fields.seconds)}`;
}

function showsTimeOfDay(state) {
  return state?.clock_shows === "time_of_day" || state?.fields?.clock_mode === 1;
}

const STATE_WORDS = {
  live: "live", offline: "offline", ended: "ended", unreachable: "venue unreachable",
};

function createTile(key, title) {
  const element = document.createElement("section");
  element.className = "court";
  element.dataset.court = key;
  element.innerHTML = `
    <h2><span class="name"></span><span class="chip mode" hidden>time of day</span>
      <span class="chip status"></span></h2>
    <div class="team home"></div><div class="team guest"></div>
    <div class="score home"></div><div class="score guest"></div>
    <div class="clockline"><span class="clock"></span><span class="period"></span>
      <span class="attack"></span></div>
    <div class="fouls home"></div><div class="fouls guest"></div>
    <div class="program"></div>`;
  element.querySelector(".name").textContent = title;
  return element;
}

const setText = (element, selector, text) => {
  element.querySelector(selector).textContent = text;
};

// Draws the tile for the court's state ("live", "offline", "ended" or "unreachable").
function drawTile(element, court, shownState) {
  const { state, status } = court;
  const fields = state?.fields ?? {};
  element.dataset.state = shownState;
  element.dataset.online = String(shownState === "live");
  const chip = element.querySelector(".status");
  chip.textContent = STATE_WORDS[shownState];
  chip.className = `chip status ${shownState}`;
  element.querySelector(".mode").hidden = !showsTimeOfDay(state);
  // A name the host was not given is null: nothing is shown for it.
  setText(element, ".team.home", state?.teams?.home ?? "");
  setText(element, ".team.guest", state?.teams?.guest ?? "");
  setText(element, ".score.home", fields.home_score ?? "–");
  setText(element, ".score.guest", fields.guest_score ?? "–");
  const clock = element.querySelector(".clock");
  clock.textContent = clockText(state);
  clock.classList.toggle("running", fields.running === 1);
  setText(element, ".period", PERIOD_NAMES[fields.period] ?? "");
  setText(element, ".attack",
          fields.attack_seconds !== undefined ? `attack ${fields.attack_seconds}` : "");
  setText(element, ".fouls.home",
          fields.home_fouls !== undefined ? `fouls ${fields.home_fouls}` : "");
  setText(element, ".fouls.guest",
          fields.guest_fouls !== undefined ? `fouls ${fields.guest_fouls}` : "");
  setText(element, ".program", state?.program ?? status?.program ?? "");
}
