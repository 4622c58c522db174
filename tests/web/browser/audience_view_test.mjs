// Opens the audience view in headless Chromium while countup-console runs in tmux with --web,
// presses F1 on the console and expects the page to show the new home points within a second.
// Then starts lamp-test on the same address and expects the open page to follow. Keeps
// screenshots of the page (plain, transparent, lamp test) in the output folder.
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

const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures.push(what);
}

const port = await freePort();
const base = `http://127.0.0.1:${port}`;
mkdirSync(args.out, { recursive: true });
const exitFile = join(args.out, "program_exit.txt");
const stderrFile = join(args.out, "program_stderr.txt");
rmSync(exitFile, { force: true });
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
  const background = await overlay.evaluate(() => getComputedStyle(document.body).backgroundColor);
  check(background === "rgba(0, 0, 0, 0)", `?transparent=1 gives a transparent page (${background})`);
  await overlay.screenshot({ path: join(args.out, "audience_view_transparent.png"), omitBackground: true });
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
} catch (error) {
  failures.push(String(error));
  console.log(`FAILED: ${error}`);
} finally {
  await browser?.close();
  spawnSync("tmux", ["-L", socket, "kill-server"]);
}
console.log(`${failures.length ? 0 : 1} passed, ${failures.length ? 1 : 0} failed`);
process.exit(failures.length ? 1 : 0);
