// The venue of docs/venue.md, end to end, with the dashboard in Debian's Chromium: a Mosquitto
// with the page's config (password file, ACLs, the WebSocket listener serving the dashboard by
// http_dir), two courts running countup-console --feed in tmux, each signed in with its
// account from a credentials file, and the page opened at the address the page gives. F1 on
// one court must reach its tile; a court must not write another's topics, nor a browser any
// court's, whatever name it gives; a client without an account is refused; the league's account
// reads every court; killing one program (kill -9) must mark its court offline through the
// will. Keeps a screenshot in the output folder.
//
//   node dashboard_test.mjs --program PATH/countup-console --page DIR --venue-page FILE.md
//                           --modules DIR --out DIR

import { execFileSync, spawn, spawnSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { accessSync, constants, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { delimiter, join } from "node:path";
import { parseArgs } from "node:util";

import { dashboardPathOfPage, writeVenueBroker } from "./venue_broker.mjs";

const SKIP = 77;
const { values: args } = parseArgs({
  options: {
    program: { type: "string" }, page: { type: "string" }, "venue-page": { type: "string" },
    modules: { type: "string" }, out: { type: "string" },
  },
});
if (!args.program || !args.page || !args["venue-page"] || !args.modules || !args.out) {
  console.error("usage: dashboard_test.mjs --program PATH --page DIR --venue-page FILE --modules DIR --out DIR");
  process.exit(2);
}

function onPath(name) {
  for (const folder of [...(process.env.PATH ?? "").split(delimiter), "/usr/sbin"]) {
    const candidate = join(folder, name);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {}
  }
  return null;
}

let chromiumLib;
try {
  chromiumLib = createRequire(join(args.modules, "index.js"))("playwright-core").chromium;
} catch {
  console.log("SKIP: playwright-core is not installed (scripts/install-web-test-deps)");
  process.exit(SKIP);
}
const chromiumPath = onPath("chromium");
const mosquittoPath = onPath("mosquitto");
if (!chromiumPath || !onPath("tmux") || !mosquittoPath ||
    !["mosquitto_passwd", "mosquitto_pub", "mosquitto_sub"].every(onPath)) {
  console.log("SKIP: chromium, tmux, mosquitto or its clients (mosquitto-clients) are not on PATH");
  process.exit(SKIP);
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const socket = `sb-dashboard-test-${process.pid}`;
const tmux = (...words) => execFileSync("tmux", ["-L", socket, ...words], { encoding: "utf8" });

const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures.push(what);
}

mkdirSync(args.out, { recursive: true });
const folder = mkdtempSync(join(tmpdir(), "sb-dashboard-"));
const mqttPort = await freePort();
const webPort = await freePort();
const venuePage = readFileSync(args["venue-page"], "utf8");
const courts = ["court1", "court2"];
const accounts = Object.fromEntries(
  [...courts, "league"].map((name) => [name, randomBytes(12).toString("hex")]));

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

let broker;
let browser;
try {
  const config = writeVenueBroker({
    page: venuePage, folder, dashboard: args.page, ports: { 1883: mqttPort, 9001: webPort }, accounts,
  });
  broker = spawn(mosquittoPath, ["-c", config], { stdio: "ignore" });
  await sleep(300);
  for (const court of courts) {
    const credentials = join(folder, `${court}.credentials`);
    writeFileSync(credentials, `username ${court}\npassword ${accounts[court]}\n`, { mode: 0o600 });
    tmux("new-session", "-d", "-s", court, "-x", "100", "-y", "40",
         `exec '${args.program}' --speaker none --feed mqtt://127.0.0.1:${mqttPort}/hall/${court} ` +
         `--feed-credentials '${credentials}'`);
  }
  browser = await chromiumLib.launch({
    executablePath: chromiumPath,
    args: process.getuid() === 0 ? ["--no-sandbox"] : [],
  });
  const page = await browser.newPage({ viewport: { width: 1200, height: 500 } });
  await page.goto(`http://127.0.0.1:${webPort}${dashboardPathOfPage(venuePage)}`);
  const tile = (court) => `[data-court="${court}"]`;
  const bothLive = await page.waitForFunction(
    () => document.querySelectorAll('[data-court][data-online="true"]').length === 2,
    null, { timeout: 10000 }).then(() => true, () => false);
  check(bothLive, "the page, served by the broker, shows both courts live, each signed in with its account");

  // The program tests its first key only for "x" and drops any other, so one key goes first.
  tmux("send-keys", "-t", "court1", "a");
  await sleep(300);
  const sent = Date.now();
  tmux("send-keys", "-t", "court1", "F1");
  const shown = await page.waitForFunction(
    (selector) => document.querySelector(`${selector} .home`)?.textContent === "1",
    tile("court1"), { timeout: 2000, polling: 10 }).then(() => Date.now() - sent, () => null);
  check(shown !== null, `F1 on court1 reaches its tile within 2 s${shown !== null ? ` (${shown} ms)` : ""}`);
  check(await page.textContent(`${tile("court2")} .home`) === "0", "court2 keeps its own score");

  const anonymous = client("mosquitto_sub", null, "-t", "hall/#", "-C", "1", "-W", "3");
  check(anonymous.status !== 0 && /not authori[sz]ed/i.test(anonymous.stderr),
        `the courts' listener refuses a client without an account (${anonymous.stderr.trim()})`);
  const courtForges = client("mosquitto_pub", "court1", "-q", "1", "-r", "-t", "hall/court2/state", "-m", forged);
  // From the browser: anonymous, and under a court's name with a guessed password.
  const browserPublished = await page.evaluate(async ({ address, message }) => {
    const attempt = (options) => new Promise((resolve) => {
      const forger = mqtt.connect(address, { ...options, protocolVersion: 4, reconnectPeriod: 0 });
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
  check(await page.textContent(`${tile("court1")} .home`) === "1" &&
        await page.textContent(`${tile("court2")} .home`) === "0", "the tiles show no forged state");

  const pid = Number(tmux("display-message", "-p", "-t", "court2", "#{pane_pid}").trim());
  process.kill(pid, "SIGKILL");
  const offline = await page.waitForFunction(
    (selector) => document.querySelector(selector)?.dataset.online === "false",
    tile("court2"), { timeout: 5000 }).then(() => true, () => false);
  check(offline, "killing court2's program marks it offline (the will)");
  check(await page.getAttribute(tile("court1"), "data-online") === "true", "court1 stays live");
  await page.screenshot({ path: join(args.out, "dashboard.png") });
  console.log(`screenshot: ${join(args.out, "dashboard.png")}`);
  tmux("send-keys", "-t", "court1", "x");
  await sleep(500);
} catch (error) {
  failures.push(String(error));
  console.log(`FAILED: ${error}`);
} finally {
  await browser?.close();
  spawnSync("tmux", ["-L", socket, "kill-server"]);
  broker?.kill("SIGKILL");
  if (failures.length) {
    try {
      console.log(`broker log:\n${readFileSync(join(folder, "broker.log"), "utf8").split("\n").slice(-40).join("\n")}`);
    } catch {}
  }
  rmSync(folder, { recursive: true, force: true });
}
console.log(`${failures.length ? 0 : 1} passed, ${failures.length ? 1 : 0} failed`);
process.exit(failures.length ? 1 : 0);
