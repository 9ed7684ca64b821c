// The phone app over Quaverly's own HTTPS, in a Chromium that trusts the server's key:
// the app installs its service worker and works, and with Quaverly stopped the installed
// app still opens from the worker and says "Reconnecting…".
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import { startQuaverly } from '../support/quaverly.mjs';
import { launchBrowser } from '../support/browser.mjs';
import { track } from '../support/library.mjs';
import { eventually } from '../support/eventually.mjs';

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

describe('the app over Quaverly\'s own HTTPS', () => {
  let folder;
  let server;
  let chromium;
  let page;

  before(async () => {
    folder = await mkdtemp(path.join(tmpdir(), 'quaverly-https-'));
    await run(devCert, [folder]);
    const certificate = path.join(folder, 'server.crt');
    server = await startQuaverly({ database: false, tls: { certificate, key: path.join(folder, 'server.key') } });
    chromium = await launchBrowser([`--ignore-certificate-errors-spki-list=${await publicKeyHash(certificate)}`]);
    const context = await chromium.newContext(
      { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
    context.setDefaultTimeout(30_000);
    page = await context.newPage();
  });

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
    const kept = await page.evaluate(async () => {
      const names = await caches.keys();
      const cache = await caches.open(names[0]);
      return { names, files: (await cache.keys()).map((request) => new URL(request.url).pathname).sort() };
    });
    assert.equal(kept.names.length, 1);
    assert.match(kept.names[0], /^quaverly-app-[0-9a-f]{16}$/);
    assert.deepEqual(kept.files, ['/app/', '/app/app.css', '/app/app.js', '/app/icon-192.png', '/app/icon-512.png',
      '/app/icon.svg', '/app/manifest.webmanifest']);
    await eventually(async () => {
      const state = await server.playerState();
      assert.equal(await page.locator('#title').textContent(), track(state.track).name);
      return true;
    }, { what: 'the playing track shown' });
  });

  it('opens from the worker with Quaverly stopped, says "Reconnecting…", and recovers', async () => {
    await server.halt();
    const response = await page.reload();
    assert.equal(response.fromServiceWorker(), true);
    assert.equal(await page.locator('link[rel="manifest"]').getAttribute('href'), 'manifest.webmanifest');
    await page.getByRole('status').filter({ hasText: 'Reconnecting\u2026' }).waitFor({ state: 'visible' });
    await server.resume();
    await page.getByRole('status').filter({ hasText: 'Reconnecting\u2026' }).waitFor({ state: 'hidden' });
    await eventually(async () => {
      const state = await server.playerState();
      assert.equal(await page.locator('#title').textContent(), track(state.track).name);
      return true;
    }, { what: 'the playing track shown again' });
  });
});
