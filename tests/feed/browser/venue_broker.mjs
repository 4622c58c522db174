// The broker set-up of docs/venue.md, made runnable in a folder of a test's own: the files the
// page gives (each an indented block after a line that ends in "`/etc/mosquitto/NAME`:"), with
// the page's folders moved into the test's, its listeners on free loopback ports and its
// http_dir the dashboard's folder; the accounts made with mosquitto_passwd, as the page has them
// made; and a main config like Debian's, which includes conf.d.

import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { userInfo } from "node:os";
import { dirname, join } from "node:path";

export const brokerFolder = "/etc/mosquitto/";

// Every "`PATH`:" line of the page followed by an indented block: PATH -> the block's text.
export function filesOfPage(text) {
  const files = new Map();
  const lines = text.split("\n");
  for (let at = 0; at < lines.length; ++at) {
    const named = /`(\/[^`]+)`:\s*$/.exec(lines[at]);
    if (!named) continue;
    let line = at + 1;
    while (line < lines.length && lines[line].trim() === "") ++line;
    const block = [];
    for (; line < lines.length; ++line) {
      if (lines[line].trim() !== "" && !lines[line].startsWith("    ")) break;
      block.push(lines[line].slice(4));
    }
    files.set(named[1], `${block.join("\n").trim()}\n`);
  }
  return files;
}

// The page's address for the dashboard: its path and query, as "/index.html?venue=hall".
export function dashboardPathOfPage(text) {
  const address = /http:\/\/[\d.]+:\d+(\/index\.html\?[^\s`]*)/.exec(text);
  if (!address) throw new Error("the page gives no address for the dashboard");
  return address[1];
}

// A broker file as it runs in `folder`: the broker's folder moved into it, its http_dir the
// dashboard's folder and its listeners on loopback ports of the test's.
// ports: { 1883: port, 9001: port } (the file's listener -> the test's).
export function localConfig(text, { folder, dashboard, ports }) {
  return text
    .replaceAll(brokerFolder, `${folder}/`)
    .replace(/^http_dir .*$/m, `http_dir ${dashboard}`)
    .replace(/^listener (\d+)$/gm, (line, port) => {
      if (!ports[port]) throw new Error(`the listener ${port} has no port in the test`);
      return `listener ${ports[port]} 127.0.0.1`;
    });
}

// The broker's own config in `folder`, like Debian's, which includes conf.d; returns its path.
export function writeMainConfig(folder) {
  const main = join(folder, "mosquitto.conf");
  writeFileSync(main, [
    // Run as root, the broker would drop to its own user, who cannot read this folder.
    `user ${userInfo().username}`, "persistence false", `log_dest file ${join(folder, "broker.log")}`,
    "log_type all", `include_dir ${join(folder, "conf.d")}`, "",
  ].join("\n"));
  return main;
}

// The accounts (name -> password) in the password file `path`, made with mosquitto_passwd.
export function writeAccounts(path, accounts) {
  let create = true;
  for (const [name, password] of Object.entries(accounts)) {
    execFileSync("mosquitto_passwd", [...(create ? ["-c"] : []), "-b", path, name, password]);
    create = false;
  }
}

// Writes the page's broker files into `folder` and returns the main config's path.
// ports: as localConfig's; accounts: name -> password.
export function writeVenueBroker({ page, folder, dashboard, ports, accounts }) {
  const files = filesOfPage(page);
  const config = `${brokerFolder}conf.d/venue.conf`;
  if (!files.has(config)) throw new Error(`the page gives no ${config}`);
  const moved = (path) => join(folder, path.slice(brokerFolder.length));
  for (const [path, text] of files) {
    if (!path.startsWith(brokerFolder)) throw new Error(`the page gives ${path}, outside ${brokerFolder}`);
    mkdirSync(dirname(moved(path)), { recursive: true });
    writeFileSync(moved(path), localConfig(text, { folder, dashboard, ports }), { mode: 0o600 });
  }
  const passwords = /password_file (\S+)/.exec(files.get(config))?.[1];
  if (!passwords) throw new Error("the page's config names no password file");
  writeAccounts(moved(passwords), accounts);
  return writeMainConfig(folder);
}
