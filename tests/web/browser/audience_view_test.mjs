// Opens the audience view in headless Chromium while countup-console runs in tmux with --web,
// presses F1 on the console and expects the page to show the new home points within a second.
// Checks that ?transparent=1 leaves the page's own background and a screenshot's pixels clear,
// and that the time of day ("i") is captioned as such, without the points. Then starts lamp-test
// on the same address and expects the open page to follow, with no separator in its clock. Last,
// countdown-console with the teams' names, on a page of 1920 x 1080: the clock's separator, the
// labelled signal lamp, the attack clock (changed on the console) and the names, which the
// console never shows; the indicator dots under their digits, not beside them as decimal
// points; 199 points with their hundred; the last minute's seconds and hundredths with a point
// between them. Keeps screenshots of the page in the output folder.
//
//   node audience_view_test.mjs --program PATH/countup-console --out DIR

import { existsSync, mkdirSync, readFileSync, rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { parseArgs } from "node:util";

import {
  Checks, Tmux, alphaOf, becomes, fetchJson, freePort, launchChromium, needTools, sleep,
  waitForBoard,
} from "./harness.mjs";

const { values: args } = parseArgs({
  options: { program: { type: "string" }, out: { type: "string" } },
});
if (!args.program || !args.out) {
  console.error("usage: audience_view_test.mjs --program PATH --out DIR");
  process.exit(2);
}
needTools(["tmux"]);
const browser = await launchChromium();
const tmux = new Tmux("sb-web-test");
const checks = new Checks();
const check = checks.check.bind(checks);
const session = "audience";

// The points as the page draws them: the group's positions left to right, blanks and points
// dropped, as a reader would say the number.
function pointsOnPage(positions) {
  const text = positions
    .map((p) => document.querySelector(`[data-position="${p}"]`)?.dataset.shows ?? "?")
    .join("");
  return text.replaceAll(".", "").trim();
}

// Whether the element is drawn at all (not inside a node with display: none).
function shown(selector) {
  const node = document.querySelector(selector);
  return node !== null && node.getBoundingClientRect().width > 0;
}

const version = () => Number(document.getElementById("board").dataset.version) > 0;

// The time of day on countup-console: the caption instead of the names over 00 - 00.
async function checkTimeOfDay(page) {
  await tmux.keys(session, ["i"]);
  const captioned = await becomes(page, () => {
    const caption = document.querySelector("[data-group=clock] .caption");
    return document.getElementById("board").dataset.clockShows === "time_of_day" &&
           caption?.getBoundingClientRect().width > 0;
  });
  const words = await page.evaluate(() =>
    document.querySelector("[data-group=clock] .caption")?.textContent);
  check(captioned && words === "PONTOS IDO",
        `after "i" the clock is captioned as the time of day (${words})`);
  check(!(await page.evaluate(shown, "[data-group=home_points] polygon")) &&
        !(await page.evaluate(shown, "[data-group=home_points] .label")) &&
        !(await page.evaluate(shown, "[data-group=clock] .label:not(.caption)")),
        "the time of day hides the points and their labels, and the clock's own label");
  await page.screenshot({ path: join(args.out, "audience_view_time_of_day.png") });
  await tmux.keys(session, ["i"]);
  check(await becomes(page, (s) => document.querySelector(s)?.getBoundingClientRect().width > 0,
                      "[data-group=home_points] polygon"),
        "the second \"i\" brings the points back");
}

// countdown-console with the teams' names, on a hall's screen of 1920 x 1080.
async function checkCountdownPage(folder, port) {
  const base = `http://127.0.0.1:${port}`;
  const home = "Kecskeméti TE";
  const guest = "Újpesti Torna Egylet II";
  tmux.start("countdown", `'${join(folder, "countdown-console")}' --web 127.0.0.1:${port} ` +
                          `--home-name '${home}' --guest-name '${guest}'`);
  await waitForBoard(base, () => tmux.screen("countdown"));
  const match = await fetchJson(base, "/match.json");
  check(match.teams?.home === home && match.teams?.guest === guest,
        `match.json names the teams (${JSON.stringify(match.teams)})`);
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
  await page.goto(base + "/");
  await page.waitForFunction(version);
  const text = (selector) => page.evaluate(
      (s) => [...document.querySelectorAll(s)].map((node) => node.textContent), selector);
  check((await page.locator("[data-group=clock] .colon.lit").count()) === 2 &&
        (await page.getAttribute("[data-group=clock]", "data-separator")) === ":",
        "the clock has a colon between minutes and seconds");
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

  // The clock stands at 20:00: the board lights the dot of its last position (stopped). The
  // page draws it under that digit, where it cannot be read as a decimal point.
  const dot = await page.evaluate(() => {
    const digit = document.querySelector('[data-position="2"]');
    const lit = digit.querySelector('[data-segment="."].lit');
    const bars = [...digit.querySelectorAll("polygon")].map((bar) => bar.getBoundingClientRect());
    if (!lit) return null;
    const box = lit.getBoundingClientRect();
    return { top: box.top, middle: (box.left + box.right) / 2,
             left: Math.min(...bars.map((b) => b.left)), right: Math.max(...bars.map((b) => b.right)),
             bottom: Math.max(...bars.map((b) => b.bottom)) };
  });
  check(dot !== null && dot.top > dot.bottom && dot.middle > dot.left && dot.middle < dot.right,
        `the stopped clock's indicator dot is under its digit, not beside it (${JSON.stringify(dot)})`);

  // The first key is only tested for "x"; then "t" and two digits set the attack clock.
  await tmux.keys("countdown", ["a"], 300);
  await tmux.keys("countdown", ["t", "1", "7"], 250);
  const followed = await becomes(page, () => [...document.querySelectorAll("[data-field=attack_seconds]")]
    .map((digit) => digit.dataset.shows).join("").trim() === "17");
  check(followed, `the page follows the attack clock set on the console (${await attackOnPage()})`);

  // F3 at 0 points gives 199: the board shows 99 with the tens' dot for the hundred.
  await tmux.keys("countdown", ["F3"]);
  const hundred = await becomes(page, () => {
    const one = document.querySelector("[data-group=home_points] .hundred.lit");
    const tens = document.querySelector("[data-group=home_points] [data-position] polygon.lit");
    return one !== null && tens !== null &&
           one.getBoundingClientRect().right < tens.getBoundingClientRect().left;
  });
  check(hundred, "199 points: the tens' dot is drawn as the hundred before the tens, not as a point");
  await tmux.keys("countdown", ["F1"]);  // 199 + 1 is 0 again

  const screen = tmux.screen("countdown");
  check(!screen.includes("Kecskem") && !screen.includes("Egylet"),
        "the console and the board drawn below it never show the names");

  // Enter sounds the horn: the signal lamp lights while it sounds.
  tmux.run("send-keys", "-t", "countdown", "Enter");
  check(await becomes(page, () => document.querySelector("[data-group=signal] circle.lamp.lit") !== null,
                      null, 1000),
        "the signal lamp lights while the horn sounds");
  const shot = join(args.out, "audience_view_countdown_1920x1080.png");
  await page.screenshot({ path: shot });
  console.log(`screenshot: ${shot}`);

  // The last minute: 0 minutes and 43 seconds; the board shows seconds and hundredths.
  await tmux.keys("countdown", ["p", "0", "0", "m", "4", "3"], 250);
  const lastMinute = await becomes(page, () =>
    document.querySelector("[data-group=clock]").dataset.separator === "." &&
    document.querySelector('[data-position="5"]').dataset.shows.startsWith("4") &&
    document.querySelector('[data-position="4"]').dataset.shows.startsWith("3"));
  const separators = await page.evaluate(() => ({
    colon: document.querySelectorAll("[data-group=clock] .colon.lit").length,
    point: document.querySelectorAll("[data-group=clock] .point.lit").length,
    means: document.getElementById("board").dataset.clockShows,
  }));
  check(lastMinute && separators.colon === 0 && separators.point === 1 &&
        separators.means === "seconds_hundredths",
        `43 seconds in the last minute read as seconds and hundredths, 43.xx, not 43:xx ` +
        `(${JSON.stringify(separators)})`);
  await page.screenshot({ path: join(args.out, "audience_view_countdown_last_minute.png") });
  tmux.run("send-keys", "-t", "countdown", "x");
  await page.close();
}

const port = await freePort();
const base = `http://127.0.0.1:${port}`;
mkdirSync(args.out, { recursive: true });
const exitFile = join(args.out, "program_exit.txt");
const stderrFile = join(args.out, "program_stderr.txt");
rmSync(exitFile, { force: true });
tmux.start(session, `'${args.program}' --web 127.0.0.1:${port} 2>'${stderrFile}'; echo $? >'${exitFile}'`);
try {
  const board = await waitForBoard(base, () => tmux.screen(session));
  const home = board.layout.find((group) => group.name === "home_points");
  check(home !== undefined, "the board has a home points group");
  const before = (await fetchJson(base, "/match.json")).fields.home_score;

  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  await page.goto(base + "/");
  await page.waitForFunction(version);
  check((await page.evaluate(pointsOnPage, home.positions)) === String(before),
        `the page shows the home points ${before} before F1`);

  // The program tests its first key only for "x" and drops any other, so one key goes first.
  await tmux.keys(session, ["a"], 300);
  const sent = Date.now();
  tmux.run("send-keys", "-t", session, "F1");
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
  await overlay.waitForFunction(version);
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
  await overlay.close();

  await checkTimeOfDay(page);

  const quitAt = Date.now();
  tmux.run("send-keys", "-t", session, "x");
  check(await becomes(page, () => document.getElementById("board").classList.contains("stale"),
                      null, 5000),
        "the page dims when the program ends");
  const giveUp = Date.now() + 10000;
  while (!existsSync(exitFile) && Date.now() < giveUp) await sleep(50);
  const status = existsSync(exitFile) ? readFileSync(exitFile, "utf8").trim() : "none";
  check(status === "0", `the program ends with status 0 after "x", in ${Date.now() - quitAt} ms ` +
        `(${status}; stderr in ${stderrFile})`);

  // The page stays open, as on a TV, while another program takes the same address: it draws
  // that program's board, here the lamp test's eleven positions with every segment lit; its
  // positions are no clock, so nothing is drawn between their pairs.
  tmux.start("lamp", `'${join(dirname(args.program), "lamp-test")}' --web 127.0.0.1:${port}`);
  const lampShown = await becomes(page, () => {
    const positions = [...document.querySelectorAll("[data-position]")];
    return positions.length === 11 && positions.every((p) => p.dataset.shows === "8");
  }, null, 15000);
  check(lampShown, "the open page follows to lamp-test on the same address and shows its board");
  check((await page.locator(".separator.lit").count()) === 0 &&
        (await page.getAttribute("[data-group=clock]", "data-separator")) === "",
        "the lamp test lights no separator between the clock's pairs");
  await sleep(500);  // the dimmed board's fade back
  await page.screenshot({ path: join(args.out, "audience_view_lamp_test.png") });
  tmux.run("send-keys", "-t", "lamp", "x");
  await tmux.ended("lamp");

  await checkCountdownPage(dirname(args.program), port);
} catch (error) {
  checks.fail(error);
} finally {
  await browser.close();
  tmux.close();
}
checks.exit();
