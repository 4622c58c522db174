// What the browser tests share: finding the tools (a test is skipped, 77, where one is missing),
// Debian's Chromium through playwright-core, free loopback ports, programs in a tmux server of
// the test's own, and the checks with their report.

import { execFileSync, spawnSync } from "node:child_process";
import { accessSync, constants } from "node:fs";
import { createServer } from "node:net";
import { delimiter, join } from "node:path";

export const SKIP = 77;

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function onPath(name) {
  for (const folder of [...(process.env.PATH ?? "").split(delimiter), "/usr/sbin"]) {
    const candidate = join(folder, name);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {}
  }
  return null;
}

// Skips the test unless every tool named is on PATH.
export function needTools(names) {
  const missing = names.filter((name) => !onPath(name));
  if (missing.length) {
    console.log(`SKIP: not on PATH: ${missing.join(", ")}`);
    process.exit(SKIP);
  }
}

// Debian's Chromium, headless; as root only without its sandbox, which root cannot use.
export async function launchChromium() {
  let chromium;
  try {
    chromium = (await import("playwright-core")).chromium;
  } catch {
    console.log("SKIP: playwright-core is not installed (scripts/install-web-test-deps)");
    process.exit(SKIP);
  }
  needTools(["chromium"]);
  return chromium.launch({
    executablePath: onPath("chromium"),
    args: process.getuid() === 0 ? ["--no-sandbox"] : [],
  });
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A tmux server of the test's own. A session that lasts the whole test keeps the server up
// while one program has ended and the next one starts: a new session asked of a server that is
// just exiting fails with "server exited unexpectedly".
export class Tmux {
  constructor(name) {
    this.socket = `${name}-${process.pid}`;
    this.run("-f", "/dev/null", "new-session", "-d", "-s", "keep", "sleep 3600");
  }

  run(...words) {
    return execFileSync("tmux", ["-L", this.socket, ...words], { encoding: "utf8" });
  }

  start(session, command) {
    this.run("new-session", "-d", "-s", session, "-x", "100", "-y", "40", command);
  }

  // Keys one by one, each given time to reach the program.
  async keys(session, keys, gap = 120) {
    for (const key of keys) {
      this.run("send-keys", "-t", session, key);
      await sleep(gap);
    }
  }

  screen(session) {
    return this.run("capture-pane", "-p", "-t", session);
  }

  async ended(session) {
    const giveUp = Date.now() + 10000;
    while (Date.now() < giveUp) {
      if (spawnSync("tmux", ["-L", this.socket, "has-session", "-t", session]).status !== 0) return;
      await sleep(50);
    }
    throw new Error(`the program in tmux session ${session} did not end`);
  }

  close() {
    spawnSync("tmux", ["-L", this.socket, "kill-server"]);
  }
}

export class Checks {
  constructor() {
    this.failures = [];
  }

  check(ok, what) {
    console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
    if (!ok) this.failures.push(what);
    return ok;
  }

  fail(error) {
    this.failures.push(String(error));
    console.log(`FAILED: ${error?.stack ?? error}`);
  }

  exit() {
    const failed = this.failures.length;
    console.log(`${failed ? 0 : 1} passed, ${failed ? 1 : 0} failed`);
    process.exit(failed ? 1 : 0);
  }
}

export async function fetchJson(base, path) {
  const response = await fetch(base + path, { cache: "no-store" });
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  return response.json();
}

// Waits until the program's web view answers with a board that has ticked at least once.
export async function waitForBoard(base, describe) {
  const giveUp = Date.now() + 10000;
  while (Date.now() < giveUp) {
    try {
      const board = await fetchJson(base, "/board.json");
      if (board.version > 0) return board;
    } catch {}
    await sleep(100);
  }
  let why = "";
  try {
    why = describe ? `; ${describe()}` : "";
  } catch (error) {
    why = `; ${error.message}`;
  }
  throw new Error(`the web view never answered${why}`);
}

// Resolves to true once fn (run in the page) is true, false after the timeout.
export function becomes(page, fn, arg, timeout = 2000) {
  return page.waitForFunction(fn, arg, { timeout, polling: 20 }).then(() => true, () => false);
}

// Whether a PNG screenshot has an alpha channel (colour type 6, RGBA, in its header), and how
// many of its pixels are wholly clear and wholly opaque, as the browser decodes it.
export async function alphaOf(page, png) {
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
