// The audience page as a broadcast's graphics, in headless Chromium at 1920 x 1080, while
// countdown-console runs in tmux with --web and the teams' names: the score bug in a corner
// (?layout=bug, ?corner=...), the lower third (?layout=lower-third), both transparent with
// outlined digits, laid out by the address's parameters, and the clean picture without the
// indicator dots (?dots=0); in the time of day the bug shows its caption, not the points.
// Keeps the screenshots in the output folder: each overlay as the page draws it (transparent),
// and over a backdrop of light, dark and busy stripes, as a viewer would see it on a picture;
// with --docs FOLDER the latter also go there (scripts/update-screenshots).
//
//   node broadcast_test.mjs --program PATH/countdown-console --out DIR [--docs DIR]

import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { parseArgs } from "node:util";

import {
  Checks, Tmux, alphaOf, becomes, freePort, launchChromium, needTools, waitForBoard,
} from "./harness.mjs";

const { values: args } = parseArgs({
  options: { program: { type: "string" }, out: { type: "string" }, docs: { type: "string" } },
});
if (!args.program || !args.out) {
  console.error("usage: broadcast_test.mjs --program PATH/countdown-console --out DIR [--docs DIR]");
  process.exit(2);
}
needTools(["tmux"]);
const browser = await launchChromium();
const tmux = new Tmux("sb-broadcast-test");
const checks = new Checks();
const check = checks.check.bind(checks);
const screen = { width: 1920, height: 1080 };
const home = "Kecskeméti TE";
const guest = "Újpesti Torna Egylet";

// Where the overlay sits on the window, and what it shows, read off the page.
function overlayOnPage() {
  const svg = document.getElementById("board");
  const box = svg.getBoundingClientRect();
  const reads = (group) => [...document.querySelectorAll(`[data-group=${group}] [data-position]`)]
    .map((digit) => digit.dataset.shows.replace(".", "")).join("");
  const visible = (node) => node.getBoundingClientRect().width > 0;
  const lit = document.querySelector("[data-group=home_points] polygon.lit");
  const style = lit ? getComputedStyle(lit) : {};
  return {
    box: { left: box.left, top: box.top, right: box.right, bottom: box.bottom,
           height: box.height, width: box.width },
    background: getComputedStyle(document.body).backgroundColor,
    names: ["home_points", "guest_points"].map((group) =>
      document.querySelector(`[data-group=${group}] .label`)?.textContent),
    namesShown: [...document.querySelectorAll("[data-group$=_points] .label")].every(visible),
    home: reads("home_points"),
    guest: reads("guest_points"),
    fouls: reads("home_fouls") + reads("guest_fouls"),
    attack: [...document.querySelectorAll("[data-field=attack_seconds]")]
      .map((digit) => digit.dataset.shows).join("").trim(),
    separator: document.querySelector("[data-group=clock]")?.dataset.separator,
    outline: { stroke: style.stroke, width: parseFloat(style.strokeWidth), order: style.paintOrder },
    indicators: [...document.querySelectorAll(".indicator.lit")].filter(visible).length,
    caption: [...document.querySelectorAll(".caption")].filter(visible).map((n) => n.textContent),
    pointsShown: [...document.querySelectorAll("[data-group=home_points] polygon")].some(visible),
  };
}

async function open(port, query) {
  const page = await browser.newPage({ viewport: screen });
  await page.goto(`http://127.0.0.1:${port}/${query}`);
  await page.waitForFunction(() => Number(document.getElementById("board").dataset.version) > 0);
  return page;
}

const near = (a, b, within = 2) => Math.abs(a - b) <= within;

// The overlay's transparent screenshot, and the same over slanted bands of white, sky, grass, a
// crowd's noise, black and yellow, drawn in the page's own canvas.
async function screenshots(page, name) {
  const png = await page.screenshot({ path: join(args.out, `${name}_transparent.png`),
                                      omitBackground: true });
  const alpha = await alphaOf(page, png);
  const backdrop = await page.evaluate(async ({ base64, width, height }) => {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext("2d");
    // Slanted bands, so that the overlay crosses several of them.
    const bands = ["#ffffff", "#8ecae6", "#2d6a4f", null, "#000000", "#f4d35e"];
    const band = 110;
    for (let y = 0; y < height; y += 10) {
      for (let x = 0; x < width; x += 10) {
        const colour = bands[Math.floor((x + y * 0.6) / band) % bands.length];
        context.fillStyle = colour ??
          `hsl(${(x * 7 + y * 13) % 360}, 70%, ${30 + ((x + y) % 50)}%)`;
        context.fillRect(x, y, 10, 10);
      }
    }
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    context.drawImage(image, 0, 0);
    return canvas.toDataURL("image/png").split(",")[1];
  }, { base64: png.toString("base64"), ...screen });
  const path = join(args.out, `${name}_1920x1080.png`);
  writeFileSync(path, Buffer.from(backdrop, "base64"));
  if (args.docs) copyFileSync(path, join(args.docs, `${name}_1920x1080.png`));
  console.log(`screenshots: ${path}, ${name}_transparent.png`);
  return alpha;
}

mkdirSync(args.out, { recursive: true });
if (args.docs) mkdirSync(args.docs, { recursive: true });
const port = await freePort();
tmux.start("countdown", `'${args.program}' --web 127.0.0.1:${port} ` +
                        `--home-name '${home}' --guest-name '${guest}'`);
try {
  await waitForBoard(`http://127.0.0.1:${port}`, () => tmux.screen("countdown"));
  // 12 - 9, fouls 2 and 3, 12:34 with 24 on the attack clock, stopped. The first key is only
  // tested for "x".
  await tmux.keys("countdown", ["a"], 300);
  await tmux.keys("countdown", [
    "F2", "F2", "F2", "F2", "F2", "F2", "F6", "F6", "F6", "F6", "F5", "F4", "F4", "F8", "F8", "F8",
    "p", "1", "2", "m", "3", "4", "t", "2", "4"], 60);
  const margin = 0.04 * screen.height;

  const bug = await open(port, "?layout=bug");
  const settled = await becomes(bug, () =>
    document.querySelector("[data-field=attack_seconds][data-digit='1']")?.dataset.shows === "4");
  let seen = await bug.evaluate(overlayOnPage);
  check(settled && seen.home === "12" && seen.guest === "09" && seen.fouls === "23" &&
        seen.attack === "24" && seen.separator === ":",
        `the score bug shows the points, fouls, attack clock and the clock's colon ` +
        `(${seen.home} - ${seen.guest}, fouls ${seen.fouls}, attack ${seen.attack}, "${seen.separator}")`);
  check(JSON.stringify(seen.names) === JSON.stringify([home, guest]) && seen.namesShown,
        `the score bug names the teams (${seen.names})`);
  check(near(seen.box.left, margin) && near(seen.box.top, margin) &&
        near(seen.box.height, 0.12 * screen.height) && seen.box.width < screen.width / 2,
        `the score bug sits in the top left corner, 12 % of the height, less than half the width ` +
        `(${JSON.stringify(seen.box)})`);
  check(seen.background === "rgba(0, 0, 0, 0)", `the score bug has no background (${seen.background})`);
  check(seen.outline.stroke === "rgb(0, 0, 0)" && seen.outline.width >= 4 &&
        seen.outline.order.startsWith("stroke"),
        `its digits are outlined in black under their fill (${JSON.stringify(seen.outline)})`);
  check(seen.indicators === 1, `the stopped clock's indicator dot is shown (${seen.indicators})`);
  const bugAlpha = await screenshots(bug, "score_bug");
  check(bugAlpha.hasAlpha && bugAlpha.clear > 0.85 * bugAlpha.total && bugAlpha.opaque > 0,
        `the score bug's screenshot is clear outside the bug (${bugAlpha.clear} of ${bugAlpha.total} pixels)`);

  // The time of day: the caption, without the points.
  await tmux.keys("countdown", ["i"]);
  const captioned = await becomes(bug, () =>
    document.getElementById("board").dataset.clockShows === "time_of_day");
  seen = await bug.evaluate(overlayOnPage);
  check(captioned && JSON.stringify(seen.caption) === '["PONTOS IDO"]' && !seen.pointsShown &&
        !seen.namesShown, `in the time of day the score bug shows its caption, not the points (${seen.caption})`);
  await tmux.keys("countdown", ["i"]);
  await becomes(bug, () => document.getElementById("board").dataset.clockShows === "minutes_seconds");
  await bug.close();

  const clean = await open(port, "?layout=bug&corner=bottom-right&size=10&margin=2&dots=0");
  seen = await clean.evaluate(overlayOnPage);
  const small = 0.02 * screen.height;
  check(near(seen.box.right, screen.width - small) && near(seen.box.bottom, screen.height - small) &&
        near(seen.box.height, 0.10 * screen.height),
        `corner=bottom-right&size=10&margin=2 moves and sizes the bug (${JSON.stringify(seen.box)})`);
  check(seen.indicators === 0 && seen.home === "12", `dots=0 leaves the indicator dots out (${seen.indicators})`);
  await clean.close();

  const lower = await open(port, "?layout=lower-third");
  seen = await lower.evaluate(overlayOnPage);
  check(near(seen.box.bottom, screen.height - margin) &&
        near((seen.box.left + seen.box.right) / 2, screen.width / 2) &&
        near(seen.box.height, 0.16 * screen.height) && seen.box.width <= 0.96 * screen.width,
        `the lower third sits centred at the bottom, 16 % of the height (${JSON.stringify(seen.box)})`);
  check(seen.home === "12" && seen.guest === "09" && seen.attack === "24" &&
        JSON.stringify(seen.names) === JSON.stringify([home, guest]),
        `the lower third shows the names, the points and the attack clock (${seen.names})`);
  const lowerAlpha = await screenshots(lower, "lower_third");
  check(lowerAlpha.hasAlpha && lowerAlpha.clear > 0.7 * lowerAlpha.total,
        `the lower third's screenshot is clear above it (${lowerAlpha.clear} of ${lowerAlpha.total} pixels)`);
  await lower.close();
  tmux.run("send-keys", "-t", "countdown", "x");
  await tmux.ended("countdown");
} catch (error) {
  checks.fail(error);
} finally {
  await browser.close();
  tmux.close();
}
checks.exit();
