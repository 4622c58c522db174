// The venue dashboard in Debian's Chromium: a Mosquitto of the test's own serves the page from
// its WebSocket listener (http_dir), two courts run countup-console --feed in tmux; F1 on one
// court must reach its tile, and killing the other program (kill -9) must mark its court
// offline through the will. Keeps a screenshot in the output folder.
//
//   node dashboard_test.mjs --program PATH/countup-console --page DIR --modules DIR --out DIR

import { execFileSync, spawn, spawnSync } from "node:child_process";
import { accessSync, constants, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { createServer } from "node:net";
import { tmpdir, userInfo } from "node:os";
import { delimiter, join } from "node:path";
import { parseArgs } from "node:util";

const SKIP = 77;
const { values: args } = parseArgs({
  options: {
    program: { type: "string" }, page: { type: "string" }, modules: { type: "string" },
    out: { type: "string" },
  },
});
if (!args.program || !args.page || !args.modules || !args.out) {
  console.error("usage: dashboard_test.mjs --program PATH --page DIR --modules DIR --out DIR");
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
if (!chromiumPath || !onPath("tmux") || !mosquittoPath) {
  console.log("SKIP: chromium, tmux or mosquitto is not on PATH");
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
writeFileSync(join(folder, "mosquitto.conf"), [
  `user ${userInfo().username}`, "persistence false", "per_listener_settings true",
  `listener ${mqttPort} 127.0.0.1`, "allow_anonymous true",
  `listener ${webPort} 127.0.0.1`, "protocol websockets", "allow_anonymous true",
  `http_dir ${args.page}`, "",
].join("\n"));
const broker = spawn(mosquittoPath, ["-c", join(folder, "mosquitto.conf")], { stdio: "ignore" });

const courts = ["court1", "court2"];
let browser;
try {
  await sleep(300);
  for (const court of courts) {
    tmux("new-session", "-d", "-s", court, "-x", "100", "-y", "40",
         `exec '${args.program}' --speaker none --feed mqtt://127.0.0.1:${mqttPort}/hall/${court}`);
  }
  browser = await chromiumLib.launch({
    executablePath: chromiumPath,
    args: process.getuid() === 0 ? ["--no-sandbox"] : [],
  });
  const page = await browser.newPage({ viewport: { width: 1200, height: 500 } });
  await page.goto(`http://127.0.0.1:${webPort}/index.html?venue=hall`);
  const tile = (court) => `[data-court="${court}"]`;
  const bothLive = await page.waitForFunction(
    () => document.querySelectorAll('[data-court][data-online="true"]').length === 2,
    null, { timeout: 10000 }).then(() => true, () => false);
  check(bothLive, "the page shows both courts live");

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
  broker.kill("SIGKILL");
  rmSync(folder, { recursive: true, force: true });
}
console.log(`${failures.length ? 0 : 1} passed, ${failures.length ? 1 : 0} failed`);
process.exit(failures.length ? 1 : 0);
