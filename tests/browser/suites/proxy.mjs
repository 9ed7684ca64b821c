// The phone app behind a real nginx that serves Quaverly under /music/, as a phone on the
// home network reaches it: it loads, logs in, plays, searches and hears live updates
// through the proxy; the login throttle counts each forwarded client by itself; and a
// forwarded address sent by a client that is no trusted proxy changes nothing.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { useQuaverly, eventually } from '../support/suite.mjs';
import { newPhonePage } from '../support/browser.mjs';
import { trackBeside } from '../support/controls.mjs';
import { track, tracksWhere, searchFold } from '../support/library.mjs';
import { nginxMissing, startNginx } from '../support/nginx.mjs';

// nginx reaches Quaverly from this loopback address, the one Quaverly trusts; phones are
// other loopback addresses, so that each is a client of its own.
const PROXY_ADDRESS = '127.0.0.5';
const PASSWORD = 'Secret';

// The app shows the track the player plays: the player's state.
const showsPlayerTrack = (page, server) => eventually(async () => {
  const state = await server.playerState();
  assert.equal(await page.locator('#title').textContent(), track(state.track).name);
  return state;
}, { what: 'the app showing the playing track' });

// A JSON POST to the API from a chosen loopback address, with the Origin a browser on the
// address's own page would send: its status and cookie.
function postFrom(url, { localAddress, body, headers = {} }) {
  const bytes = JSON.stringify(body);
  return new Promise((resolve, reject) => {
    const request = http.request(url, {
      method: 'POST',
      localAddress,
      headers: {
        'Content-Type': 'application/json',
        'Content-Length': Buffer.byteLength(bytes),
        Origin: new URL(url).origin,
        ...headers,
      },
      agent: false,
    }, (response) => {
      response.resume();
      response.on('end', () => resolve({ status: response.statusCode, cookie: response.headers['set-cookie'] }));
    });
    request.on('error', reject);
    request.end(bytes);
  });
}

// The throttle's lines in the log written after the given length, without their time.
const throttleLines = (server, from) => server.log().slice(from).split('\n')
  .filter((line) => line.includes('failed logins'))
  .map((line) => line.replace(/^\[[^\]]*\] /, ''));

const pauseLine = (address) =>
  `5 failed logins from ${address}: its logins are not checked for the next 60 seconds`;

function proxySuite() {
  const suite = useQuaverly({ style: 'normal', password: PASSWORD, trustedProxies: PROXY_ADDRESS }, newPhonePage);
  const page = () => suite.page;
  let proxy;
  const paths = []; // of every request the page sent
  before(async () => {
    proxy = await startNginx({ upstreamPort: suite.server.port, prefix: '/music', proxyAddress: PROXY_ADDRESS });
    page().on('request', (r) => paths.push(new URL(r.url()).pathname));
  });
  after(() => proxy?.stop());

  it('loads under /music/app/, logs in and plays, asking for nothing outside /music/', async () => {
    await page().goto(proxy.url + '/app/');
    await page().getByLabel('Password').fill(PASSWORD);
    await page().getByRole('button', { name: 'Log in' }).tap();
    const before = await showsPlayerTrack(page(), suite.server);
    await page().getByRole('button', { name: 'Next track' }).tap();
    await eventually(async () => {
      assert.equal((await suite.server.playerState()).track, trackBeside(before, +1));
      return true;
    }, { what: 'the next track playing' });
    await showsPlayerTrack(page(), suite.server);
    assert.ok(paths.includes('/music/api/v1/login'), `the login went through the proxy: ${paths}`);
    assert.deepEqual(paths.filter((p) => !p.startsWith('/music/')), [], 'every request under /music/');
  });

  it('searches through the proxy and plays a found track', async () => {
    await page().getByRole('navigation').getByRole('link', { name: 'Search', exact: true }).tap();
    await page().locator('#search').waitFor({ state: 'visible' });
    await page().getByRole('searchbox').fill('rain');
    const expected = tracksWhere((t) => searchFold(t.name).includes('rain'));
    assert.ok(expected.length > 1);
    // Every track found, by its id, and nothing else.
    const shownIds = () => page().locator('#search-tracks li[data-track]')
      .evaluateAll((rows) => rows.map((row) => row.dataset.track).sort());
    const expectedIds = expected.map((t) => t.id).sort();
    await eventually(async () => (JSON.stringify(await shownIds()) === JSON.stringify(expectedIds) || undefined),
      { what: 'the search results' });
    const playing = (await suite.server.playerState()).track;
    const chosen = expected.find((t) => t.id !== playing);
    await page().locator(`#search-tracks li[data-track="${chosen.id}"]`).getByRole('button').first().tap();
    await eventually(async () => {
      const state = await suite.server.playerState();
      assert.equal(state.track, chosen.id);
      assert.equal(state.transport, 'playing');
      return true;
    }, { what: 'the chosen track playing' });
    assert.ok(paths.some((p) => p === '/music/api/v1/search'), `searched through the proxy: ${paths}`);
  });

  it('hears a change made elsewhere through the proxy\'s event stream, without polling', async () => {
    await page().getByRole('navigation').getByRole('link', { name: 'Playing', exact: true }).tap();
    await page().locator('#now').waitFor({ state: 'visible' });
    const before = await showsPlayerTrack(page(), suite.server);
    const expected = track(trackBeside(before, +1));
    // Listening instead of polling: the stream through the proxy is open and no state
    // poll goes out any more.
    await eventually(async () => {
      assert.ok(paths.includes('/music/api/v1/events'), 'the stream was asked for through the proxy');
      const seen = paths.length;
      await page().waitForTimeout(1200);
      assert.deepEqual(paths.slice(seen).filter((p) => p.includes('/api/')), [], 'the app still polls');
      return true;
    }, { timeoutMs: 15_000, what: 'the app listening instead of polling' });

    const login = await postFrom(`${suite.server.url}/api/v1/login`, { body: { password: PASSWORD } });
    assert.equal(login.status, 200);
    const seen = paths.length;
    const moved = await postFrom(`${suite.server.url}/api/v1/next`, {
      body: {},
      headers: { Cookie: login.cookie[0].split(';')[0] },
    });
    assert.equal(moved.status, 200);
    await page().locator('#title').getByText(expected.name, { exact: true }).waitFor({ timeout: 10_000 });
    assert.deepEqual(paths.slice(seen).filter((p) => p.includes('/api/')), [], 'no request from the app');
  });

  it('counts failed logins per forwarded client; a forwarded address from anyone else changes nothing', async () => {
    const from = suite.server.log().length;
    const login = (url, localAddress, password, headers) =>
      postFrom(`${url}/api/v1/login`, { localAddress, body: { password }, headers });
    const statuses = async (count, ...args) => {
      const found = [];
      for (let i = 0; i < count; i++) found.push((await login(...args)).status);
      return found;
    };
    // Two phones behind the proxy, and a client beside it that claims to be the second.
    assert.deepEqual(await statuses(5, proxy.url, '127.0.0.2', 'wrong'), [401, 401, 401, 401, 401]);
    assert.deepEqual(await statuses(4, proxy.url, '127.0.0.3', 'wrong'), [401, 401, 401, 401]);
    const spoofed = { 'X-Forwarded-For': '127.0.0.3' };
    assert.deepEqual(await statuses(5, suite.server.url, '127.0.0.4', 'wrong', spoofed), [401, 401, 401, 401, 401]);

    // The lines are written before the answers; standard output may bring them a moment later.
    await eventually(() => (throttleLines(suite.server, from).length >= 2 ? true : undefined),
      { what: 'two pause lines' });
    assert.deepEqual(throttleLines(suite.server, from), [pauseLine('127.0.0.2'), pauseLine('127.0.0.4')]);
    assert.equal((await login(proxy.url, '127.0.0.2', PASSWORD)).status, 429, 'the first phone waits');
    assert.equal((await login(proxy.url, '127.0.0.3', PASSWORD)).status, 200,
      'the second phone was not counted with the first, nor with the client that claimed to be it');
    assert.equal((await login(suite.server.url, '127.0.0.4', PASSWORD, { 'X-Forwarded-For': '127.0.0.9' })).status,
      429, 'another forwarded address does not lift the sender\'s own pause');
  });
}

const missing = nginxMissing();
describe('phone app behind nginx under /music/', { skip: missing }, missing ? () => {} : proxySuite);
