// Opens the audience view in headless Chromium while countup-console runs in tmux with --web,
// presses F1 on the console and expects the page to show the new home points within a second.
// Checks that ?transparent=1 leaves the page's own background and a screenshot's pixels clear.
// Then starts lamp-test on the same address and expects the open page to follow. Last,
// countdown-console with the teams' names, on a page of 1920 x 1080: the clock's separator, the
// labelled signal lamp, the attack clock (changed on the console) and the names, which the console
// never shows. Keeps screenshots of the page (plain, transparent, lamp test, the countdown at
// 1920 x 1080) in the output folder.
//
//   node audience_view_test.mjs --program PATH/countup-console --out DIR

import { execFileSync, spawnSync } from "node:child_process";
import { accessSync, constants, existsSync, mkdirSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { delimiter, dirname, join } from "node:path";
import { parseArgs } from "node:util";

const SKIP = 77;
const { values: args } = parseArgs({
  options: { program: { type: "string" }, out: { type: "string" } },
});
if (!args.program || !args.out) {
  console.error("usage: audience_view_test.mjs --program PATH --out DIR");
  process.exit(2);
}

function onPath(name) {
  for (const folder of (process.env.PATH ?? "").split(delimiter)) {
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
  chromiumLib = (await import("playwright-core")).chromium;
} catch {
  console.log("SKIP: playwright-core is not installed (scripts/install-web-test-deps)");
  process.exit(SKIP);
}
const chromiumPath = onPath("chromium");
if (!chromiumPath || !onPath("tmux")) {
  console.log("SKIP: chromium or tmux is not on PATH");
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
const socket = `sb-web-test-${process.pid}`;
const session = "audience";
const tmux = (...words) => execFileSync("tmux", ["-L", socket, ...words], { encoding: "utf8" });

async function fetchJson(base, path) {
  const response = await fetch(base + path, { cache: "no-store" });
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  return response.json();
}

async function waitForServer(base) {
  const giveUp = Date.now() + 10000;
  while (Date.now() < giveUp) {
    try {
      const board = await fetchJson(base, "/board.json");
      if (board.version > 0) return board;  // the program has ticked at least once
    } catch {}
    await sleep(100);
  }
  throw new Error("the web view never answered; console:\n" + tmux("capture-pane", "-p", "-t", session));
}

// The points as the page draws them: the group's positions left to right, blanks and points
// dropped, as a reader would say the number.
function pointsOnPage(positions) {
  const text = positions
    .map((p) => document.querySelector(`[data-position="${p}"]`)?.dataset.shows ?? "?")
    .join("");
  return text.replaceAll(".", "").trim();
}

// Whether a PNG screenshot has an alpha channel (colour type 6, RGBA, in its header), and how
// many of its pixels are wholly clear and wholly opaque, as the browser decodes it.
async function alphaOf(page, png) {
  const hasAlpha = png.readUInt32BE(12) === 0x49484452 && png[25] === 6;  // IHDR, RGBA
  const counts = await page.evaluate(async (base64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let clear = 0;
    let opaque = 0;
    for (let i = 3; i < pixels.length; i += 4) {
      if (pixels[i] === 0) clear += 1;
      if (pixels[i] === 255) opaque += 1;
    }
    return { clear, opaque, total: pixels.length / 4 };
  }, png.toString("base64"));
  return { hasAlpha, ...counts };
}

const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures.push(what);
}

// Waits until the program of a tmux session has ended, and its session with it.
async function sessionEnded(name) {
  const giveUp = Date.now() + 10000;
  while (Date.now() < giveUp) {
    if (spawnSync("tmux", ["-L", socket, "has-session", "-t", name]).status !== 0) return;
    await sleep(50);
  }
  throw new Error(`the program in tmux session ${name} did not end`);
}

// countdown-console with the teams' names, on a hall's screen of 1920 x 1080.
async function checkCountdownPage(browser, folder, port) {
  const base = `http://127.0.0.1:${port}`;
  const home = "Kecskeméti TE";
  const guest = "Újpesti Torna Egylet II";
  tmux("new-session", "-d", "-s", "countdown", "-x", "100", "-y", "40",
       `'${join(folder, "countdown-console")}' --web 127.0.0.1:${port} ` +
       `--home-name '${home}' --guest-name '${guest}'`);
  await waitForServer(base);
  const match = await fetchJson(base, "/match.json");
  check(match.teams?.home === home && match.teams?.guest === guest,
        `match.json names the teams (${JSON.stringify(match.teams)})`);
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
  await page.goto(base + "/");
  await page.waitForFunction(() => Number(document.getElementById("board").dataset.version) > 0);
  const text = (selector) => page.evaluate(
      (s) => [...document.querySelectorAll(s)].map((node) => node.textContent), selector);
  check((await page.locator("[data-group=clock] .colon.lit").count()) === 2,
        "the clock has its separator between minutes and seconds");
  const signal = await text("[data-group=signal] .label");
  check(signal.length === 1 && signal[0] === "JELZES" &&
        (await page.locator("[data-group=signal] circle.lamp").count()) === 1 &&
        (await page.locator("[data-group=signal] polygon").count()) === 0,
        `the signal position is a lamp with its label (${signal})`);
  check((await text("[data-group=home_points] .label"))[0] === home &&
        (await text("[data-group=guest_points] .label"))[0] === guest,
        "the points are labelled with the teams' names");
  const attackOnPage = () => page.evaluate(() =>
    [...document.querySelectorAll("[data-field=attack_seconds]")]
      .map((digit) => digit.dataset.shows).join("").trim());
  const attack = String(match.fields.attack_seconds);
  check((await text("[data-group=attack] .label"))[0] === "TAMADAS" &&
        (await attackOnPage()) === attack, `the page shows the attack clock, ${attack}`);

  // The first key is only tested for "x"; then "t" and two digits set the attack clock.
  tmux("send-keys", "-t", "countdown", "a");
  await sleep(300);
  for (const key of ["t", "1", "7"]) {
    tmux("send-keys", "-t", "countdown", key);
    await sleep(250);
  }
  const followed = await page.waitForFunction(
      () => [...document.querySelectorAll("[data-field=attack_seconds]")]
        .map((digit) => digit.dataset.shows).join("").trim() === "17",
      null, { timeout: 2000, polling: 20 }).then(() => true, () => false);
  check(followed, `the page follows the attack clock set on the console (${await attackOnPage()})`);

  const console_ = tmux("capture-pane", "-p", "-t", "countdown");
  check(!console_.includes("Kecskem") && !console_.includes("Egylet"),
        "the console and the board drawn below it never show the names");

  // Enter sounds the horn: the signal lamp lights while it sounds.
  tmux("send-keys", "-t", "countdown", "Enter");
  const lit = await page.waitForFunction(
      () => document.querySelector("[data-group=signal] circle.lamp.lit") !== null,
      null, { timeout: 1000, polling: 10 }).then(() => true, () => false);
  check(lit, "the signal lamp lights while the horn sounds");
  const shot = join(args.out, "audience_view_countdown_1920x1080.png");
  await page.screenshot({ path: shot });
  console.log(`screenshot: ${shot}`);
  tmux("send-keys", "-t", "countdown", "x");
  await page.close();
}

const port = await freePort();
const base = `http://127.0.0.1:${port}`;
mkdirSync(args.out, { recursive: true });
const exitFile = join(args.out, "program_exit.txt");
const stderrFile = join(args.out, "program_stderr.txt");
rmSync(exitFile, { force: true });
// A session that lasts the whole test, so that the tmux server stays up while one program has
// ended and the next one starts: a new session asked of a server that is just exiting fails with
// "server exited unexpectedly".
tmux("-f", "/dev/null", "new-session", "-d", "-s", "keep", "sleep 3600");
tmux("new-session", "-d", "-s", session, "-x", "100", "-y", "40",
     `'${args.program}' --web 127.0.0.1:${port} 2>'${stderrFile}'; echo $? >'${exitFile}'`);
let browser;
try {
  const board = await waitForServer(base);
  const home = board.layout.find((group) => group.name === "home_points");
  check(home !== undefined, "the board has a home points group");
  const before = (await fetchJson(base, "/match.json")).fields.home_score;

  browser = await chromiumLib.launch({
    executablePath: chromiumPath,
    args: process.getuid() === 0 ? ["--no-sandbox"] : [],
  });
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  await page.goto(base + "/");
  await page.waitForFunction(() => Number(document.getElementById("board").dataset.version) > 0);
  check((await page.evaluate(pointsOnPage, home.positions)) === String(before),
        `the page shows the home points ${before} before F1`);

  // The program tests its first key only for "x" and drops any other, so one key goes first.
  tmux("send-keys", "-t", session, "a");
  await sleep(300);
  const sent = Date.now();
  tmux("send-keys", "-t", session, "F1");
  const expected = String((before + 1) % 100);
  let shownAfter = null;
  try {
    await page.waitForFunction(
      ([positions, want]) => {
        const text = positions
          .map((p) => document.querySelector(`[data-position="${p}"]`)?.dataset.shows ?? "?")
          .join("");
        return text.replaceAll(".", "").trim() === want;
      },
      [home.positions, expected],
      { timeout: 1000, polling: 10 });
    shownAfter = Date.now() - sent;
  } catch {}
  check(shownAfter !== null, `the page shows the home points ${expected} within 1 s of F1` +
        (shownAfter !== null ? ` (${shownAfter} ms)` : ""));
  check((await fetchJson(base, "/match.json")).fields.home_score === before + 1,
        "match.json has the new home points");
  await page.screenshot({ path: join(args.out, "audience_view.png") });

  const overlay = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  await overlay.goto(base + "/?transparent=1");
  await overlay.waitForFunction(() => Number(document.getElementById("board").dataset.version) > 0);
  const backgrounds = await overlay.evaluate(() => [document.documentElement, document.body]
    .map((node) => getComputedStyle(node).backgroundColor));
  check(backgrounds.every((colour) => colour === "rgba(0, 0, 0, 0)"),
        `?transparent=1 leaves the root and the body without a background (${backgrounds})`);
  const overlayShot = await overlay.screenshot({
    path: join(args.out, "audience_view_transparent.png"), omitBackground: true });
  const alpha = await alphaOf(overlay, overlayShot);
  check(alpha.hasAlpha && alpha.clear > alpha.total / 2 && alpha.opaque > 0,
        `the transparent page's screenshot has an alpha channel, clear where nothing is lit ` +
        `(${alpha.clear} of ${alpha.total} pixels clear, ${alpha.opaque} opaque)`);
  console.log(`screenshots: ${join(args.out, "audience_view.png")}, audience_view_transparent.png`);

  const quitAt = Date.now();
  tmux("send-keys", "-t", session, "x");
  await page.waitForFunction(() => document.getElementById("board").classList.contains("stale"),
                             null, { timeout: 5000 }).then(
      () => check(true, "the page dims when the program ends"),
      () => check(false, "the page dims when the program ends"));
  const giveUp = Date.now() + 10000;
  while (!existsSync(exitFile) && Date.now() < giveUp) await sleep(50);
  const status = existsSync(exitFile) ? readFileSync(exitFile, "utf8").trim() : "none";
  check(status === "0", `the program ends with status 0 after "x", in ${Date.now() - quitAt} ms ` +
        `(${status}; stderr in ${stderrFile})`);

  // The page stays open, as on a TV, while another program takes the same address: it draws
  // that program's board, here the lamp test's eleven positions with every segment lit.
  const lampPath = join(dirname(args.program), "lamp-test");
  tmux("new-session", "-d", "-s", "lamp", "-x", "100", "-y", "40",
       `'${lampPath}' --web 127.0.0.1:${port}`);
  const lampShown = await page.waitForFunction(() => {
    const positions = [...document.querySelectorAll("[data-position]")];
    return positions.length === 11 && positions.every((p) => p.dataset.shows === "8");
  }, null, { timeout: 15000 }).then(() => true, () => false);
  check(lampShown, "the open page follows to lamp-test on the same address and shows its board");
  await sleep(500);  // the dimmed board's fade back
  await page.screenshot({ path: join(args.out, "audience_view_lamp_test.png") });
  tmux("send-keys", "-t", "lamp", "x");
  await sessionEnded("lamp");

  await checkCountdownPage(browser, dirname(args.program), port);
} catch (error) {
  failures.push(String(error));
  console.log(`FAILED: ${error}`);
} finally {
  await browser?.close();
  spawnSync("tmux", ["-L", socket, "kill-server"]);
}
console.log(`${failures.length ? 0 : 1} passed, ${failures.length ? 1 : 0} failed`);
process.exit(failures.length ? 1 : 0);
