// Starts a real Quaverly with the built-in player and the demo library on a free loopback
// port, in a private temporary profile, and stops it by its process id.
import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, chmod, writeFile, readFile, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { buildDir, demoLibraryPath } from './paths.mjs';

// Start-up reads the demo library into a fresh database; on a loaded machine that can
// take a few seconds. Without the database, Quaverly is ready once it listens.
const START_TIMEOUT_MS = 30_000;
const READY_LINE = 'DBLoad: Database searches are available';
const READY_LINE_WITHOUT_DATABASE = 'Auto-Start. Listening on';

export const STYLES = {
  normal: 'PlainStyle',
  fancy: 'FancyStyle',
  handheld: 'PDAStyle',
  simple: 'SimpleHTMLStyle',
};
const ALL_STYLE_KEYS = ['FancyStyle', 'PlainStyle', 'TextOnlyStyle', 'SimpleHTMLStyle', 'PDAStyle', 'XMLStyle'];

export function freeLoopbackPort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// Values are written unescaped, as Quaverly's own preferences writer does and its reader
// expects.
function preferencesFile({ port, style, password, resultsPerPage, browseMode, database, trustedProxies, player, tls }) {
  const styleKey = STYLES[style];
  if (!styleKey) throw new Error(`unknown page style "${style}"`);
  const entries = [
    ['ListenIPAddress', `<string>127.0.0.1</string>`],
    ['ListenPort', `<integer>${port}</integer>`],
    ...ALL_STYLE_KEYS.map((key) => [key, key === styleKey ? '<true/>' : '<false/>']),
    ['AutoStart', '<true/>'],
    ['AutoPlay', '<true/>'],
    ['Password', `<string>${password}</string>`],
    ['DisplayArt', '<true/>'],
    ['UseDB', database ? '<true/>' : '<false/>'],
    ['AutoLoadDB', database ? '<true/>' : '<false/>'],
    ['AutoLoadPL', '<false/>'],
    ['PageResults', '<true/>'],
    ['ResultsPerPage', `<integer>${resultsPerPage}</integer>`],
    ['AutoIPUpdate', '<false/>'],
    ['NoQVSR', '<false/>'],
    ['Polling', '<false/>'],
    ['iTunesFile', `<string>${demoLibraryPath}</string>`],
    ['BrowseMode', `<string>${browseMode}</string>`],
    ['TrustedProxies', `<string>${trustedProxies}</string>`],
    ...(player ? [['Player', `<string>${player}</string>`]] : []),
    ...(tls ? [['CertificateFile', `<string>${tls.certificate}</string>`], ['KeyFile', `<string>${tls.key}</string>`]]
      : []),
  ];
  return [
    '<?xml version="1.0" encoding="UTF-8"?>',
    '<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
    '<plist version="1.0">',
    '<dict>',
    ...entries.map(([key, value]) => `\t<key>${key}</key>\n\t${value}`),
    '</dict>',
    '</plist>',
    '',
  ].join('\n');
}

// Parses the built-in player's state file ("key=value" lines after a header line).
function parsePlayerState(text) {
  const state = {};
  for (const line of text.split('\n').slice(1)) {
    const at = line.indexOf('=');
    if (at > 0) state[line.slice(0, at)] = line.slice(at + 1);
  }
  return state;
}

// Asks a process the test started to end, and ends it for good when it has not within
// graceMs; returns once it is gone. exited: a promise of its exit.
export async function endProcess(child, exited, graceMs = 5000) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  process.kill(child.pid, 'SIGTERM');
  const timer = setTimeout(() => process.kill(child.pid, 'SIGKILL'), graceMs);
  await exited;
  clearTimeout(timer);
}

export async function startQuaverly({
  style = 'normal',
  password = '',
  resultsPerPage = 20,
  browseMode = 'genre',
  database = true,
  trustedProxies = '',
  player = null, // a player's folder (the built-in player when null), and its environment
  playerEnv = {},
  // { certificate, key }: PEM files for Quaverly's own HTTPS.
  tls = undefined,
  // Another copy of the program, with its resources beside it.
  program = path.join(buildDir, 'quaverly'),
} = {}) {
  const root = await mkdtemp(path.join(tmpdir(), 'quaverly-browser-'));
  const folders = {
    home: path.join(root, 'home'),
    config: path.join(root, 'config'),
    data: path.join(root, 'data'),
    runtime: path.join(root, 'runtime'),
    tmp: path.join(root, 'tmp'),
  };
  for (const folder of Object.values(folders)) await mkdir(folder, { recursive: true });
  await chmod(folders.runtime, 0o700);
  await mkdir(path.join(folders.config, 'Quaverly'));
  const preferencesPath = path.join(folders.config, 'Quaverly', 'Quaverly.plist');
  const port = await freeLoopbackPort();
  await writeFile(preferencesPath,
    preferencesFile({ port, style, password, resultsPerPage, browseMode, database, trustedProxies, player, tls }));

  const env = { ...process.env };
  for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'DBUS_SESSION_BUS_ADDRESS']) delete env[name];
  Object.assign(env, {
    HOME: folders.home,
    XDG_CONFIG_HOME: folders.config,
    XDG_DATA_HOME: folders.data,
    XDG_RUNTIME_DIR: folders.runtime,
    TMPDIR: folders.tmp,
    QT_QPA_PLATFORM: 'offscreen',
    ...playerEnv,
  });
  // One run of Quaverly in these folders; a halted server runs again in the same ones.
  let child;
  let exited;
  let log = '';
  const launch = () => {
    child = spawn(program, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    child.stdout.on('data', (chunk) => { log += chunk; });
    child.stderr.on('data', (chunk) => { log += chunk; });
    exited = new Promise((resolve) => child.once('exit', resolve));
  };
  const end = () => endProcess(child, exited);

  const server = {
    url: `${tls ? 'https' : 'http'}://127.0.0.1:${port}`,
    port,
    preferencesFolder: path.dirname(preferencesPath),
    log: () => log,
    async playerState() {
      return parsePlayerState(await readFile(path.join(folders.data, 'Quaverly', 'player-state'), 'utf8'));
    },
    async stop() {
      await end();
      await rm(root, { recursive: true, force: true });
    },
    // Ends Quaverly but keeps its folders; resume() starts it again on the same port.
    halt: end,
    async resume() {
      const from = log.length;
      launch();
      await ready(from);
    },
  };

  const readyLine = database ? READY_LINE : READY_LINE_WITHOUT_DATABASE;
  const playerState = path.join(folders.data, 'Quaverly', 'player-state');
  const ready = async (from) => {
    const deadline = Date.now() + START_TIMEOUT_MS;
    // Automatic play starts the built-in player as Quaverly gets ready.
    while (!log.slice(from).includes(readyLine) || (!database && !player && !existsSync(playerState))) {
      if (child.exitCode !== null || child.signalCode !== null) {
        await server.stop();
        throw new Error(`Quaverly ended before it was ready:\n${log}`);
      }
      if (Date.now() > deadline) {
        await server.stop();
        throw new Error(`Quaverly was not ready within ${START_TIMEOUT_MS} ms:\n${log}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  };
  launch();
  await ready(0);
  if (!player && !existsSync(playerState)) {
    await server.stop();
    throw new Error(`the built-in player did not start playing:\n${log}`);
  }
  return server;
}
