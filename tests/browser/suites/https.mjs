// The phone app over Quaverly's own HTTPS, in a Chromium that trusts the server's key:
// the app installs its service worker and works, and with Quaverly stopped the installed
// app still opens from the worker and says "Reconnecting…".
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { appendFile, copyFile, cp, mkdtemp, readdir, rm, symlink } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import { startQuaverly } from '../support/quaverly.mjs';
import { launchBrowser } from '../support/browser.mjs';
import { buildDir } from '../support/paths.mjs';
import { track } from '../support/library.mjs';
import { eventually } from '../support/suite.mjs';

const run = promisify(execFile);
const devCert = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../tools/dev-cert.sh');

// The base64 SHA-256 of the certificate's public key, as Chromium's
// --ignore-certificate-errors-spki-list takes it: the browser then accepts that key.
async function publicKeyHash(certificate) {
  const { stdout } = await run('sh', ['-c',
    'openssl x509 -in "$1" -pubkey -noout | openssl pkey -pubin -outform der | openssl dgst -sha256 -binary | base64',
    'sh', certificate]);
  return stdout.trim();
}

// A copy of the built program whose app files the test may change: the program and the
// app folder copied, everything else beside it linked to the build.
async function programCopy(folder) {
  const copy = path.join(folder, 'program');
  await cp(path.join(buildDir, 'app'), path.join(copy, 'app'), { recursive: true });
  await copyFile(path.join(buildDir, 'quaverly'), path.join(copy, 'quaverly'));
  for (const name of await readdir(buildDir)) {
    if (name !== 'app' && name !== 'quaverly') await symlink(path.join(buildDir, name), path.join(copy, name));
  }
  return copy;
}

// The names of the caches and the paths of what the worker's cache holds.
const keptFiles = (page) => page.evaluate(async () => {
  const names = await caches.keys();
  const cache = await caches.open(names[0]);
  return { names, files: (await cache.keys()).map((request) => new URL(request.url).pathname).sort() };
});

describe('the app over Quaverly\'s own HTTPS', () => {
  let folder;
  let program;
  let server;
  let chromium;
  let page;

  before(async () => {
    folder = await mkdtemp(path.join(tmpdir(), 'quaverly-https-'));
    await run(devCert, [folder]);
    program = await programCopy(folder);
    const certificate = path.join(folder, 'server.crt');
    server = await startQuaverly({ database: false, tls: { certificate, key: path.join(folder, 'server.key') },
      program: path.join(program, 'quaverly') });
    chromium = await launchBrowser([`--ignore-certificate-errors-spki-list=${await publicKeyHash(certificate)}`]);
    const context = await chromium.newContext(
      { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
    context.setDefaultTimeout(30_000);
    page = await context.newPage();
  });

  // Waits until the app shows the track the built-in player plays.
  const showsPlayingTrack = () => eventually(async () => {
    const state = await server.playerState();
    assert.equal(await page.locator('#title').textContent(), track(state.track).name);
    return true;
  }, { what: 'the playing track shown' });

  after(async () => {
    await chromium?.close();
    await server?.stop();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  it('loads over https, installs its service worker and shows what plays', async () => {
    assert.match(server.url, /^https:\/\/127\.0\.0\.1:\d+$/);
    const response = await page.goto(server.url + '/app/');
    assert.equal(response.status(), 200);
    assert.equal(await page.evaluate(() => window.isSecureContext), true);
    const scope = await page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
    assert.equal(scope, server.url + '/app/');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const kept = await keptFiles(page);
    assert.equal(kept.names.length, 1);
    assert.match(kept.names[0], /^quaverly-app-[0-9a-f]{16}$/);
    assert.deepEqual(kept.files, ['/app/', '/app/albums.js', '/app/app.css', '/app/app.js', '/app/gestures.js',
      '/app/icon-192.png', '/app/icon-512.png', '/app/icon.svg', '/app/manifest.webmanifest']);
    await showsPlayingTrack();
  });

  it('opens from the worker with Quaverly stopped, says "Reconnecting…", and recovers', async () => {
    await server.halt();
    const response = await page.reload();
    assert.equal(response.fromServiceWorker(), true);
    assert.equal(await page.locator('link[rel="manifest"]').getAttribute('href'), 'manifest.webmanifest');
    await page.getByRole('status').filter({ hasText: 'Reconnecting\u2026' }).waitFor({ state: 'visible' });
    await server.resume();
    await page.getByRole('status').filter({ hasText: 'Reconnecting\u2026' }).waitFor({ state: 'hidden' });
    await showsPlayingTrack();
  });

  it('takes changed app files at the next start: a new worker, the old cache dropped', async () => {
    const before = (await keptFiles(page)).names;
    await server.halt();
    await appendFile(path.join(program, 'app', 'app.js'), '// a new version\n');
    await server.resume();
    // The next start asks Quaverly for the worker again and finds other bytes.
    await page.reload();
    const after = await eventually(async () => {
      const { names } = await keptFiles(page);
      return names.length === 1 && names[0] !== before[0] ? names : undefined;
    }, { what: 'the new worker\'s cache alone' });
    assert.match(after[0], /^quaverly-app-[0-9a-f]{16}$/);
    const script = await page.evaluate(async () => (await caches.match('app.js')).text());
    assert.ok(script.endsWith('// a new version\n'), 'the kept app.js is the changed one');
    await page.reload();
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller.state), 'activated');
    const served = await page.evaluate(async () => (await fetch('app.js')).text());
    assert.ok(served.endsWith('// a new version\n'));
  });
});
