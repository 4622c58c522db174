// A league of venues with two real Mosquitto brokers: the venue's of docs/venue.md, with two
// courts in tmux (countup-console and countdown-console, --feed), and the league's, set up from
// the package's examples (docs/examples/league: league.conf, its ACLs, and venue-bridge.conf on
// the venue's broker, TLS to the league with a certificate made by openssl). The bridge goes
// through a relay of the test's, which cuts the link and mends it. Checks that every event and
// every retained state and status of both courts reaches the league, in order; that the league
// cannot write back into the venue, nor the venue's account into another venue; that the
// league's dashboard (?league=) shows the courts live with the venue's link up, shows them as
// unreachable, not live, while the link is cut, and live again by itself once it is back, with
// what the courts did meanwhile. Prints the figures: events, delays, the times to notice.
//
//   node league_test.mjs --program PATH/countup-console --page DIR --venue-page FILE.md
//                        --league DIR --out DIR [--docs DIR]

import { execFileSync, spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import {
  copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync,
} from "node:fs";
import { createServer, connect } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { parseArgs } from "node:util";

import {
  Checks, Tmux, becomes, freePort, launchChromium, needTools, onPath, sleep,
} from "../../web/browser/harness.mjs";
import {
  brokerFolder, localConfig, writeAccounts, writeMainConfig, writeVenueBroker,
} from "./venue_broker.mjs";

const { values: args } = parseArgs({
  options: {
    program: { type: "string" }, page: { type: "string" }, "venue-page": { type: "string" },
    league: { type: "string" }, out: { type: "string" }, docs: { type: "string" },
  },
});
if (!args.program || !args.page || !args["venue-page"] || !args.league || !args.out) {
  console.error("usage: league_test.mjs --program PATH --page DIR --venue-page FILE --league DIR --out DIR [--docs DIR]");
  process.exit(2);
}
needTools(["tmux", "mosquitto", "mosquitto_passwd", "mosquitto_pub", "mosquitto_sub", "openssl"]);
const browser = await launchChromium();
const tmux = new Tmux("sb-league-test");
const checks = new Checks();
const check = checks.check.bind(checks);
mkdirSync(args.out, { recursive: true });
if (args.docs) mkdirSync(args.docs, { recursive: true });

const venueFolder = mkdtempSync(join(tmpdir(), "sb-venue-"));
const leagueFolder = mkdtempSync(join(tmpdir(), "sb-league-"));
const ports = {
  venue: await freePort(), venueWeb: await freePort(), league: await freePort(),
  leagueWeb: await freePort(), relay: await freePort(),
};
const courts = { court1: args.program, court2: join(dirname(args.program), "countdown-console") };
const venueAccounts = Object.fromEntries(
  ["court1", "court2", "league"].map((name) => [name, randomBytes(12).toString("hex")]));
const leagueAccounts = Object.fromEntries(
  ["north", "league"].map((name) => [name, randomBytes(12).toString("hex")]));
const example = (name) => readFileSync(join(args.league, name), "utf8");

// Replaces one line of an example, which must be there: a changed example fails here, not later.
function replaceLine(text, pattern, line) {
  if (!pattern.test(text)) throw new Error(`the example has no line ${pattern}`);
  return text.replace(pattern, line);
}

// The league's broker from league.conf and its ACLs, with a certificate of a CA of the test's.
function writeLeagueBroker() {
  const certificates = join(leagueFolder, "certs");
  mkdirSync(certificates, { recursive: true });
  const at = (name) => join(certificates, name);
  writeFileSync(at("league.ext"), "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
  const openssl = (...words) => execFileSync("openssl", words, { stdio: "ignore" });
  const ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"];
  openssl("req", "-x509", ...ec, "-keyout", at("ca.key"), "-out", at("ca.pem"), "-days", "2",
          "-subj", "/CN=scoreboard league test CA");
  openssl("req", ...ec, "-keyout", at("league.key"), "-out", at("league.csr"), "-subj", "/CN=localhost");
  openssl("x509", "-req", "-in", at("league.csr"), "-CA", at("ca.pem"), "-CAkey", at("ca.key"),
          "-CAcreateserial", "-out", at("league.crt"), "-days", "2", "-extfile", at("league.ext"));
  const config = localConfig(example("league.conf"), {
    folder: leagueFolder, dashboard: args.page, ports: { 8883: ports.league, 9001: ports.leagueWeb } });
  for (const file of ["league.crt", "league.key", "league.passwd", "league.acl", "league-dashboard.acl"]) {
    if (!config.includes(join(leagueFolder, file)) && !config.includes(at(file))) {
      throw new Error(`league.conf does not use ${brokerFolder}...${file}`);
    }
  }
  mkdirSync(join(leagueFolder, "conf.d"));
  writeFileSync(join(leagueFolder, "conf.d", "league.conf"), config);
  for (const acl of ["league.acl", "league-dashboard.acl"]) {
    writeFileSync(join(leagueFolder, acl), example(acl));
  }
  writeAccounts(join(leagueFolder, "league.passwd"), leagueAccounts);
  return writeMainConfig(leagueFolder);
}

// The venue's broker of docs/venue.md, with venue-bridge.conf to the league through the relay.
function writeVenueBrokerWithBridge() {
  const main = writeVenueBroker({
    page: readFileSync(args["venue-page"], "utf8"), folder: venueFolder, dashboard: args.page,
    ports: { 1883: ports.venue, 9001: ports.venueWeb }, accounts: venueAccounts });
  let bridge = localConfig(example("venue-bridge.conf"), { folder: venueFolder, ports: {} });
  bridge = replaceLine(bridge, /^address .*$/m, `address 127.0.0.1:${ports.relay}`);
  bridge = replaceLine(bridge, /^remote_password .*$/m, `remote_password ${leagueAccounts.north}`);
  // The example waits up to 30 s between attempts; the test's cut is short.
  bridge = replaceLine(bridge, /^restart_timeout .*$/m, "restart_timeout 1 2");
  copyFileSync(join(leagueFolder, "certs", "ca.pem"), join(venueFolder, "league-ca.pem"));
  if (!bridge.includes(`bridge_cafile ${join(venueFolder, "league-ca.pem")}`)) {
    throw new Error(`venue-bridge.conf takes the league's CA from elsewhere than ${brokerFolder}league-ca.pem`);
  }
  writeFileSync(join(venueFolder, "conf.d", "league-bridge.conf"), bridge, { mode: 0o600 });
  return main;
}

// The network between the venue and the league: a relay that can cut every connection at once
// (both ends see it closed) and refuse new ones, and mend.
function startRelay() {
  const open = new Set();
  let up = true;
  const server = createServer((venue) => {
    if (!up) {
      venue.destroy();
      return;
    }
    const league = connect(ports.league, "127.0.0.1");
    const pair = [venue, league];
    for (const socket of pair) {
      open.add(socket);
      socket.on("error", () => {});
      socket.on("close", () => pair.forEach((each) => { each.destroy(); open.delete(each); }));
    }
    venue.pipe(league);
    league.pipe(venue);
  });
  server.listen(ports.relay, "127.0.0.1");
  return {
    cut() {
      up = false;
      for (const socket of open) socket.destroy();
    },
    mend() {
      up = true;
    },
    close() {
      this.cut();
      server.close();
    },
  };
}

// Every message a subscriber receives, with the time it came: [{ at, retained, topic, payload }].
function record(words) {
  const messages = [];
  const child = spawn(onPath("mosquitto_sub"), [...words, "-v", "-F", "%U %r %t %p"],
                      { stdio: ["ignore", "pipe", "ignore"] });
  let rest = "";
  child.stdout.on("data", (chunk) => {
    const lines = (rest + chunk).split("\n");
    rest = lines.pop();
    for (const line of lines) {
      const [stamp, retained, topic, ...payload] = line.split(" ");
      messages.push({ at: Number(stamp) * 1000, retained: retained === "1", topic, payload: payload.join(" ") });
    }
  });
  return { messages, child };
}
const venueSide = ["-h", "127.0.0.1", "-p", String(ports.venue), "-u", "league", "-P", venueAccounts.league];
const leagueSide = (account) => ["-h", "127.0.0.1", "-p", String(ports.league), "--cafile",
                                 join(leagueFolder, "certs", "ca.pem"), "-u", account, "-P", leagueAccounts[account]];

// The events of a court as one side saw them, with their sequence numbers; the test's own
// forged message left out.
const forged = JSON.stringify({ seq: 999, kind: "forged" });
function eventsOf(messages, topic) {
  return messages.filter((m) => m.topic === topic && !m.retained && m.payload !== forged)
    .map((m) => ({ ...m, seq: JSON.parse(m.payload).seq }));
}

// Every event of both courts on the league, in order, each once or more; with the delays.
function compareEvents(venue, league, what) {
  const delays = [];
  let duplicates = 0;
  let all = true;
  for (const court of Object.keys(courts)) {
    const sent = eventsOf(venue, `hall/${court}/events`);
    const got = eventsOf(league, `league/north/${court}/events`);
    const firsts = new Map();
    for (const event of got) {
      if (firsts.has(event.seq)) ++duplicates;
      else firsts.set(event.seq, event);
    }
    const inOrder = [...firsts.keys()].every((seq, i, seqs) => i === 0 || seq > seqs[i - 1]);
    const same = sent.every((event) => firsts.get(event.seq)?.payload === event.payload);
    all &&= sent.length > 0 && same && inOrder && firsts.size === sent.length;
    for (const event of sent) {
      if (firsts.has(event.seq)) delays.push(firsts.get(event.seq).at - event.at);
    }
    console.log(`  ${court}: ${sent.length} events at the venue, ${firsts.size} distinct at the league`);
  }
  delays.sort((a, b) => a - b);
  const median = delays[Math.floor(delays.length / 2)] ?? NaN;
  check(all, `${what}: every event of both courts reached the league, in order ` +
        `(${delays.length} events, delay median ${median.toFixed(1)} ms, most ${delays.at(-1)?.toFixed(1)} ms, ` +
        `${duplicates} sent twice)`);
}

// The retained state and status of every court, as a new reader of each side gets them:
// name ("court1/state") -> message.
function retainedMessages(side, prefix) {
  let text = "";
  try {
    text = execFileSync("mosquitto_sub", [...side, "-t", `${prefix}/+/+`, "--retained-only", "-v",
                                          "-C", "4", "-W", "2"],
                        { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
  } catch (error) {
    text = error.stdout ?? "";  // fewer than four: -W ends it with status 27
  }
  return Object.fromEntries(text.split("\n").filter(Boolean).map((line) => {
    const [topic, ...payload] = line.split(" ");
    return [topic.slice(prefix.length + 1), payload.join(" ")];
  }));
}
function compareRetained(what) {
  const venue = retainedMessages(venueSide, "hall");
  const league = retainedMessages(leagueSide("league"), "league/north");
  const names = Object.keys(venue).sort();
  check(names.length === 4 && JSON.stringify(names) === JSON.stringify(Object.keys(league).sort()) &&
        names.every((name) => venue[name] === league[name]),
        `${what}: the league keeps every court's retained state and status as the venue does (${names.join(", ")})`);
}

function startCourt(court) {
  const credentials = join(venueFolder, `${court}.credentials`);
  writeFileSync(credentials, `username ${court}\npassword ${venueAccounts[court]}\n`, { mode: 0o600 });
  tmux.start(court, `exec '${courts[court]}' --speaker none ` +
                    `--feed mqtt://127.0.0.1:${ports.venue}/hall/${court} --feed-credentials '${credentials}'`);
}

const processes = [];
let relay;
try {
  const leagueConfig = writeLeagueBroker();
  const venueConfig = writeVenueBrokerWithBridge();
  processes.push(spawn(onPath("mosquitto"), ["-c", leagueConfig], { stdio: "ignore" }));
  relay = startRelay();
  await sleep(300);
  processes.push(spawn(onPath("mosquitto"), ["-c", venueConfig], { stdio: "ignore" }));
  await sleep(300);
  const venueRecord = record([...venueSide, "-t", "hall/#"]);
  const leagueRecord = record([...leagueSide("league"), "-t", "league/#"]);
  processes.push(venueRecord.child, leagueRecord.child);
  await sleep(300);
  for (const court of Object.keys(courts)) startCourt(court);

  const address = /http:\/\/[\w.]+:9001(\/index\.html\?\S*league=\w+)/.exec(example("league.conf"))?.[1];
  if (!address) throw new Error("league.conf gives no address of the league's dashboard");
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
  await page.goto(`http://127.0.0.1:${ports.leagueWeb}${address}`);
  const state = (court) => page.evaluate((c) => document.querySelector(`[data-court="north/${c}"]`)?.dataset.state ?? null, court);
  const linkOnPage = () => page.evaluate(() => document.querySelector('[data-venue="north"]')?.dataset.link ?? null);
  const bothLive = () => ["court1", "court2"].every((c) => document.querySelector(`[data-court="north/${c}"]`)?.dataset.state === "live") &&
                         document.querySelector('[data-venue="north"]')?.dataset.link === "up";
  check(await becomes(page, bothLive, null, 15000),
        "the league's dashboard, served by the league's broker, shows both courts of north live, its link up");

  // Points, fouls and the clock on both courts; the first key is only tested for "x".
  await tmux.keys("court1", ["a"], 300);
  await tmux.keys("court2", ["a"], 300);
  await tmux.keys("court1", ["F1", "F2", "F5", "F4", "Space"]);
  await tmux.keys("court2", ["F6", "F8", "t", "2", "2"]);
  check(await becomes(page, () => document.querySelector('[data-court="north/court1"] .score.home')?.textContent === "3" &&
                                  document.querySelector('[data-court="north/court2"] .attack')?.textContent === "attack 22"),
        "what the courts do reaches the league's tiles");
  await sleep(500);
  compareEvents(venueRecord.messages, leagueRecord.messages, "link up");
  compareRetained("link up");

  // The league reads and cannot write back: north's own account publishes under its venue on
  // the league, which the out-only bridge never carries to the venue; and it cannot publish
  // under another venue at all.
  execFileSync("mosquitto_pub", [...leagueSide("north"), "-q", "1", "-t", "league/north/court1/events", "-m", forged]);
  execFileSync("mosquitto_pub", [...leagueSide("north"), "-q", "1", "-t", "league/south/court1/events", "-m", forged]);
  await sleep(500);
  check(!venueRecord.messages.some((m) => m.payload === forged),
        "a message published on the league under north never reaches the venue (the bridge is out only)");
  check(leagueRecord.messages.filter((m) => m.payload === forged).map((m) => m.topic).join() === "league/north/court1/events",
        "north's account writes only under league/north/ (league/south/ refused)");

  // The link is cut: the league marks the venue unreachable, not its courts live.
  const cutAt = Date.now();
  relay.cut();
  const unreachable = await becomes(page, () =>
    document.querySelector('[data-venue="north"]')?.dataset.link === "down" &&
    [...document.querySelectorAll("[data-court]")].every((t) => t.dataset.state === "unreachable" && t.dataset.online === "false") &&
    ![...document.querySelectorAll("[data-court] .status")].some((s) => s.textContent === "live"), null, 10000);
  const noticed = Date.now() - cutAt;
  check(unreachable, `the cut link shows north unreachable within ${noticed} ms, ` +
        `both courts as unreachable, none live (${await state("court1")}, ${await state("court2")})`);
  const shot = join(args.out, "league_unreachable_1920x1080.png");
  await page.screenshot({ path: shot });
  if (args.docs) copyFileSync(shot, join(args.docs, "league_unreachable_1920x1080.png"));
  console.log(`screenshot: ${shot}`);
  // Meanwhile the courts play on.
  await tmux.keys("court1", ["F1", "F8"]);
  await tmux.keys("court2", ["F1", "F1"]);
  await sleep(1500);
  check((await linkOnPage()) === "down" && (await state("court1")) === "unreachable",
        "while the link stays cut the venue stays unreachable");

  const mendedAt = Date.now();
  relay.mend();
  const back = await becomes(page, () =>
    document.querySelector('[data-venue="north"]')?.dataset.link === "up" &&
    document.querySelector('[data-court="north/court1"]')?.dataset.state === "live" &&
    document.querySelector('[data-court="north/court2"]')?.dataset.state === "live" &&
    document.querySelector('[data-court="north/court1"] .score.home')?.textContent === "4" &&
    document.querySelector('[data-court="north/court2"] .score.home')?.textContent === "2", null, 15000);
  check(back, `the link comes back by itself: north live again ${Date.now() - mendedAt} ms after the ` +
        "network is mended, with what the courts did while it was cut");
  await sleep(500);
  compareEvents(venueRecord.messages, leagueRecord.messages, "after the cut");
  compareRetained("after the cut");

  // court1 ends with "x": its ended status reaches the league too.
  tmux.run("send-keys", "-t", "court1", "x");
  check(await becomes(page, () => document.querySelector('[data-court="north/court1"]')?.dataset.state === "ended", null, 5000),
        "court1 ended with \"x\": the league's tile says so");
  await sleep(500);
  compareRetained("after court1 ended");

  // court2 ends, and is cleared on the venue's broker with its own account: the bridge carries
  // the empty messages on, and the league's dashboard drops the court.
  tmux.run("send-keys", "-t", "court2", "x");
  await tmux.ended("court2");
  for (const kind of ["state", "status"]) {
    execFileSync("mosquitto_pub", ["-h", "127.0.0.1", "-p", String(ports.venue), "-u", "court2",
                                   "-P", venueAccounts.court2, "-r", "-n", "-t", `hall/court2/${kind}`]);
  }
  check(await becomes(page, () => document.querySelector('[data-court="north/court2"]') === null &&
                                  document.querySelector('[data-court="north/court1"]') !== null, null, 5000),
        "court2 cleared on the venue's broker is cleared on the league's dashboard too");
} catch (error) {
  checks.fail(error);
} finally {
  await browser.close();
  tmux.close();
  relay?.close();
  for (const child of processes) child.kill("SIGKILL");
  if (checks.failures.length) {
    for (const folder of [venueFolder, leagueFolder]) {
      try {
        console.log(`${folder}/broker.log:\n${readFileSync(join(folder, "broker.log"), "utf8").split("\n").slice(-30).join("\n")}`);
      } catch {}
    }
  }
  rmSync(venueFolder, { recursive: true, force: true });
  rmSync(leagueFolder, { recursive: true, force: true });
}
checks.exit();
