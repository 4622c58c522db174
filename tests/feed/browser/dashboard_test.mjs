// The venue of docs/venue.md, end to end, with the dashboard in Debian's Chromium: a Mosquitto
// with the page's config (password file, ACLs, the WebSocket listener serving the dashboard by
// http_dir), two courts in tmux (countup-console and countdown-console with --feed), each signed
// in with its account from a credentials file, and the page opened at the address the page gives.
// F1 on one court must reach its tile; a court must not write another's topics, nor a browser
// any court's, whatever name it gives; a client without an account is refused; the league's
// account reads every court. The page must fill a screen of 1920 x 1080 and of 1280 x 720 with
// one to four courts, the points at least a tenth of the screen's height; show the teams' names
// where the state has them (court2's program is given them), the attack clock, the last minute's seconds and hundredths and the
// board's time of day; explain its colours; mark a killed court offline (the will); drop a
// court whose retained messages are emptied (the documented way to clear one); leave a court
// that ended out after the time of ?hide-ended, also when opened later; and for a venue named in
// the wrong case say so, not "live". Keeps the screenshot of four courts at 1920 x 1080.
//
//   node dashboard_test.mjs --program PATH/countup-console --page DIR --venue-page FILE.md
//                           --out DIR [--docs DIR]

import { spawn, spawnSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { parseArgs } from "node:util";

import {
  Checks, Tmux, becomes, freePort, launchChromium, needTools, onPath, sleep,
} from "../../web/browser/harness.mjs";
import { dashboardPathOfPage, writeVenueBroker } from "./venue_broker.mjs";

const { values: args } = parseArgs({
  options: {
    program: { type: "string" }, page: { type: "string" }, "venue-page": { type: "string" },
    out: { type: "string" }, docs: { type: "string" },
  },
});
if (!args.program || !args.page || !args["venue-page"] || !args.out) {
  console.error("usage: dashboard_test.mjs --program PATH --page DIR --venue-page FILE --out DIR [--docs DIR]");
  process.exit(2);
}
needTools(["tmux", "mosquitto", "mosquitto_passwd", "mosquitto_pub", "mosquitto_sub"]);
const browser = await launchChromium();
const tmux = new Tmux("sb-dashboard-test");
const checks = new Checks();
const check = checks.check.bind(checks);

mkdirSync(args.out, { recursive: true });
const folder = mkdtempSync(join(tmpdir(), "sb-dashboard-"));
const mqttPort = await freePort();
const webPort = await freePort();
const venuePage = readFileSync(args["venue-page"], "utf8");
const courts = ["court1", "court2"];
const accounts = Object.fromEntries(
  [...courts, "court3", "court4", "league"].map((name) => [name, randomBytes(12).toString("hex")]));
const programs = { court1: args.program, court2: join(dirname(args.program), "countdown-console") };

// A client on the courts' listener, as mosquitto_sub or mosquitto_pub run by hand.
const client = (tool, account, ...words) => spawnSync(tool, [
  "-h", "127.0.0.1", "-p", String(mqttPort),
  ...(account ? ["-u", account, "-P", accounts[account]] : []), ...words,
], { encoding: "utf8", timeout: 10000 });
// The retained states the league's account reads: court -> home points.
function leagueReadsHomePoints() {
  const read = client("mosquitto_sub", "league", "-t", "hall/+/state", "-v", "-C", String(courts.length), "-W", "3");
  const points = {};
  for (const line of read.stdout.split("\n").filter(Boolean)) {
    const [topic, ...payload] = line.split(" ");
    points[topic.split("/")[1]] = JSON.parse(payload.join(" ")).fields?.home_score;
  }
  // The broker hands the retained states over in an order of its own: the courts in name order,
  // so that the result compares as one text.
  return Object.fromEntries(Object.entries(points).sort(([a], [b]) => a.localeCompare(b)));
}
const forged = JSON.stringify({ program: "forged", fields: { home_score: 77 } });
const tile = (court) => `[data-court="${court}"]`;
// An element's text or attribute, null where the page has no such element.
const textOf = (page, selector) =>
  page.evaluate((s) => document.querySelector(s)?.textContent ?? null, selector);
const attributeOf = (page, selector, name) =>
  page.evaluate(([s, n]) => document.querySelector(s)?.getAttribute(n) ?? null, [selector, name]);

// A court of another program as its feed would publish it, from its own account.
function publishCourt(court, state, status) {
  client("mosquitto_pub", court, "-q", "1", "-r", "-t", `hall/${court}/state`, "-m", JSON.stringify(state));
  client("mosquitto_pub", court, "-q", "1", "-r", "-t", `hall/${court}/status`, "-m", JSON.stringify(status));
}

// How the page fills the window: the points' glyphs' height (canvas metrics of the font drawn),
// whether every tile's content fits, and how much of the grid's area the tiles span.
function filling() {
  const scores = [...document.querySelectorAll("[data-court] .score")];
  const context = document.createElement("canvas").getContext("2d");
  const heights = scores.map((score) => {
    const style = getComputedStyle(score);
    context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const metrics = context.measureText("0123456789");
    return metrics.actualBoundingBoxAscent + metrics.actualBoundingBoxDescent;
  });
  const tiles = [...document.querySelectorAll("#courts [data-court]")];
  // Every tile's content inside it, and the clock's line on one line.
  const fits = tiles.every((t) => t.scrollHeight <= t.clientHeight + 1 && t.scrollWidth <= t.clientWidth + 1) &&
    [...document.querySelectorAll("[data-court] .clockline")].every((line) =>
      line.scrollWidth <= line.clientWidth + 1 &&
      [...line.children].every((part) => part.getClientRects().length <= 1));
  const boxes = tiles.map((t) => t.getBoundingClientRect());
  const grid = document.getElementById("courts").getBoundingClientRect();
  const spanX = (Math.max(...boxes.map((b) => b.right)) - Math.min(...boxes.map((b) => b.left))) / grid.width;
  const spanY = (Math.max(...boxes.map((b) => b.bottom)) - Math.min(...boxes.map((b) => b.top))) / grid.height;
  const legend = document.getElementById("legend")?.getBoundingClientRect();
  return { courts: tiles.length, least: Math.min(...heights), fits, spanX, spanY,
           screen: innerHeight, legendShown: legend !== undefined && legend.bottom <= innerHeight &&
                                             legend.height > 0 };
}

async function checkFilling(page, count) {
  for (const viewport of [{ width: 1920, height: 1080 }, { width: 1280, height: 720 }]) {
    await page.setViewportSize(viewport);
    await sleep(100);
    const seen = await page.evaluate(filling);
    check(seen.courts === count && seen.least >= 0.1 * viewport.height && seen.fits &&
          seen.spanX > 0.9 && seen.spanY > 0.9 && seen.legendShown,
          `${count} court(s) at ${viewport.width} x ${viewport.height}: points ${seen.least.toFixed(0)} px ` +
          `high (${(100 * seen.least / viewport.height).toFixed(1)} % of the screen), the tiles span ` +
          `${(100 * seen.spanX).toFixed(0)} % x ${(100 * seen.spanY).toFixed(0)} % of the grid, ` +
          `content fits: ${seen.fits}, legend shown: ${seen.legendShown}`);
  }
  await page.setViewportSize({ width: 1920, height: 1080 });
}

// The teams' names of a court's program, which its feed's state carries.
const names = { court2: ["Kecskeméti TE", "Újpesti TE"] };

function startCourt(court) {
  const credentials = join(folder, `${court}.credentials`);
  writeFileSync(credentials, `username ${court}\npassword ${accounts[court]}\n`, { mode: 0o600 });
  const teams = names[court] ? ` --home-name '${names[court][0]}' --guest-name '${names[court][1]}'` : "";
  tmux.start(court, `exec '${programs[court]}' --speaker none${teams} ` +
                    `--feed mqtt://127.0.0.1:${mqttPort}/hall/${court} --feed-credentials '${credentials}'`);
}

const liveCount = (n) => document.querySelectorAll('[data-court][data-online="true"]').length === n;

let broker;
try {
  const config = writeVenueBroker({
    page: venuePage, folder, dashboard: args.page, ports: { 1883: mqttPort, 9001: webPort }, accounts,
  });
  broker = spawn(onPath("mosquitto"), ["-c", config], { stdio: "ignore" });
  await sleep(300);
  const address = `http://127.0.0.1:${webPort}${dashboardPathOfPage(venuePage)}`;
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
  // A court that ended is left out after 3 s.
  await page.goto(`${address}&hide-ended=0.05`);

  startCourt("court1");
  check(await becomes(page, liveCount, 1, 10000), "the page, served by the broker, shows court1 live");
  await checkFilling(page, 1);
  startCourt("court2");
  check(await becomes(page, liveCount, 2, 10000),
        "and court2 live (countdown-console), each signed in with its account");

  // The programs test their first key only for "x" and drop any other, so one key goes first.
  await tmux.keys("court1", ["a"], 300);
  await tmux.keys("court2", ["a"], 300);
  const sent = Date.now();
  tmux.run("send-keys", "-t", "court1", "F1");
  const shown = await becomes(page, (selector) => document.querySelector(`${selector} .score.home`)?.textContent === "1",
                              tile("court1")).then((ok) => (ok ? Date.now() - sent : null));
  check(shown !== null, `F1 on court1 reaches its tile within 2 s${shown !== null ? ` (${shown} ms)` : ""}`);
  check(await textOf(page, `${tile("court2")} .score.home`) === "0", "court2 keeps its own score");
  check(await textOf(page, `${tile("court2")} .attack`) === "attack 30",
        "the countdown's tile shows its attack clock");
  await checkFilling(page, 2);

  const anonymous = client("mosquitto_sub", null, "-t", "hall/#", "-C", "1", "-W", "3");
  check(anonymous.status !== 0 && /not authori[sz]ed/i.test(anonymous.stderr),
        `the courts' listener refuses a client without an account (${anonymous.stderr.trim()})`);
  const courtForges = client("mosquitto_pub", "court1", "-q", "1", "-r", "-t", "hall/court2/state", "-m", forged);
  // From the browser: anonymous, and under a court's name with a guessed password.
  const browserPublished = await page.evaluate(async ({ address: ws, message }) => {
    const attempt = (options) => new Promise((resolve) => {
      const forger = mqtt.connect(ws, { ...options, protocolVersion: 4, reconnectPeriod: 0 });
      forger.on("connect", () => forger.publish("hall/court1/state", message, { qos: 1, retain: true },
        (error) => forger.end(true, () => resolve(!error))));
      forger.on("error", () => forger.end(true, () => resolve(false)));
    });
    return [await attempt({}), await attempt({ username: "court1", password: "guessed" })];
  }, { address: `ws://127.0.0.1:${webPort}/`, message: forged });
  // Each attempt reached the broker (acknowledged, as MQTT 3.1.1 acknowledges a refused one).
  check(courtForges.status === 0 && browserPublished.every(Boolean),
        "the forged states were sent: court1's account to court2, a browser anonymous and as court1");
  const points = leagueReadsHomePoints();
  check(JSON.stringify(points) === JSON.stringify({ court1: 1, court2: 0 }),
        "the league's account reads every court's home points, none forged: " +
        `${JSON.stringify(points)}, not court1's account writing court2's nor a browser court1's`);
  check(await textOf(page, `${tile("court1")} .score.home`) === "1" &&
        await textOf(page, `${tile("court2")} .score.home`) === "0", "the tiles show no forged state");

  // Two more courts as their feeds publish them: one with the teams' names, one that vanished.
  const fields = { minutes: 7, seconds: 5, period: 2, home_score: 88, guest_score: 79,
                   home_fouls: 4, guest_fouls: 2, running: 1, clock_mode: 0 };
  publishCourt("court3", { program: "countup-console", ended: false, fields, clock_shows: "minutes_seconds",
                           teams: { home: "Szolnoki Olaj", guest: "Falco Szombathely" } },
               { online: true, program: "countup-console" });
  publishCourt("court4", { program: "countup-console", ended: false,
                           fields: { ...fields, running: 0, home_score: 12, guest_score: 30 },
                           clock_shows: "minutes_seconds", teams: { home: null, guest: null } },
               { online: false, program: "countup-console" });
  check(await becomes(page, () => document.querySelectorAll("[data-court]").length === 4),
        "courts 3 and 4 join the grid");
  check(await textOf(page, `${tile("court2")} .team.home`) === names.court2[0] &&
        await textOf(page, `${tile("court2")} .team.guest`) === names.court2[1] &&
        await textOf(page, `${tile("court3")} .team.home`) === "Szolnoki Olaj" &&
        await textOf(page, `${tile("court1")} .team.home`) === "" &&
        await textOf(page, `${tile("court4")} .team.guest`) === "",
        "the teams' names where the state has them (court2's program given them, court3's state), " +
        "nothing where they are null");
  check(await attributeOf(page, tile("court4"), "data-state") === "offline", "court4 is offline");
  await checkFilling(page, 4);

  // The board's time of day on court1, then back; the countdown's last minute on court2; the
  // clock started on court1.
  await tmux.keys("court1", ["i"]);
  check(await becomes(page, (s) => document.querySelector(`${s} .mode`)?.hidden === false, tile("court1")),
        "\"i\" on court1: its tile says that the board shows the time of day");
  await tmux.keys("court1", ["i", "Space"]);
  await tmux.keys("court2", ["p", "0", "0", "m", "4", "3"], 250);
  const lastMinute = await becomes(page, (s) => /^\d\d\.\d\d$/.test(document.querySelector(`${s} .clock`)?.textContent),
                                   tile("court2"));
  check(lastMinute, `the countdown's last minute reads as seconds and hundredths (` +
        `${await textOf(page, `${tile("court2")} .clock`)})`);
  check(await becomes(page, (s) => document.querySelector(`${s} .clock`)?.classList.contains("running") &&
                                   document.querySelector(`${s} .mode`)?.hidden === true, tile("court1")),
        "court1's clock runs (green) and its board shows the match again");
  const legend = (await textOf(page, "#legend")) ?? "";
  check(["clock running", "clock stopped", "live", "offline", "ended", "time of day"]
          .every((words) => legend.includes(words)),
        "the legend explains the colours and the marks");
  const shot = join(args.out, "dashboard_1920x1080.png");
  await page.screenshot({ path: shot });
  if (args.docs) {
    mkdirSync(args.docs, { recursive: true });
    copyFileSync(shot, join(args.docs, "dashboard_1920x1080.png"));
  }
  console.log(`screenshot: ${shot}`);

  const pid = Number(tmux.run("display-message", "-p", "-t", "court2", "#{pane_pid}").trim());
  process.kill(pid, "SIGKILL");
  check(await becomes(page, (s) => document.querySelector(s)?.dataset.state === "offline", tile("court2"), 5000),
        "killing court2's program marks it offline (the will)");
  check(await attributeOf(page, tile("court1"), "data-online") === "true", "court1 stays live");
  // The documented way to clear a court: empty its retained messages.
  for (const kind of ["state", "status"]) {
    client("mosquitto_pub", "court2", "-r", "-n", "-t", `hall/court2/${kind}`);
  }
  check(await becomes(page, (s) => document.querySelector(s) === null, tile("court2")),
        "emptying court2's retained state and status clears its tile");

  tmux.run("send-keys", "-t", "court1", "x");
  check(await becomes(page, (s) => document.querySelector(s)?.dataset.state === "ended", tile("court1"), 5000),
        "\"x\" on court1: its tile says it ended");
  const endedAt = Date.now();
  check(await becomes(page, (s) => document.querySelector(s) === null, tile("court1"), 6000),
        `with hide-ended=0.05 the ended court is left out 3 s after it ended (seen ended ` +
        `${((Date.now() - endedAt) / 1000).toFixed(1)} s; the status's time has whole seconds)`);
  const later = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  await later.goto(`${address}&hide-ended=0.05`);
  await becomes(later, (s) => document.querySelector(s) !== null, tile("court3"), 5000);
  check(await later.$(tile("court1")) === null,
        "a dashboard opened later leaves the long-ended court out at once (its status says when it ended)");
  await later.goto(`${address}&hide-ended=off`);
  check(await becomes(later, (s) => document.querySelector(s)?.dataset.state === "ended", tile("court1"), 5000),
        "with hide-ended=off it is shown, as ended");

  // The venue's name in the wrong case.
  await later.goto(address.replace("venue=hall", "venue=Hall"));
  const hint = await becomes(later, () => document.getElementById("empty")?.hidden === false &&
                                          /case-sensitive/.test(document.getElementById("empty").textContent) &&
                                          document.querySelector("#empty a")?.textContent === "hall", null, 6000);
  const header = (await textOf(later, "header")) ?? "";
  check(hint && !/\blive\b/.test(header) && (await later.$$("[data-court]")).length === 0,
        `?venue=Hall: "${await textOf(later, "#empty")}" under "${header.replace(/\s+/g, " ").trim()}"`);
  await later.close();
} catch (error) {
  checks.fail(error);
} finally {
  await browser.close();
  tmux.close();
  broker?.kill("SIGKILL");
  if (checks.failures.length) {
    try {
      console.log(`broker log:\n${readFileSync(join(folder, "broker.log"), "utf8").split("\n").slice(-40).join("\n")}`);
    } catch {}
  }
  rmSync(folder, { recursive: true, force: true });
}
checks.exit();
