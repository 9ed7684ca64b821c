// Pages of another site that try to drive Quaverly through the user's browser: one served
// from the same machine on another port (its Referer names that port), one that sends no
// Referer at all. Neither changes the player or the settings, with or without a password
// (the user logged in when there is one); the player's own state and the preferences file
// are checked.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { useQuaverly, follow } from '../support/suite.mjs';

const PASSWORD = 'Secret';
// What the pages would change: repeat, shuffle, the volume, the track, the style.
const COMMANDS = ['/repeatall', '/shuffleon', '/volup', '/next', '/setprefs?webinterface=fancy'];

// The attacker's page: a picture for each command, and an API command sent the way a
// page elsewhere can send one.
function attackPage(quaverlyUrl, noReferrer) {
  return [
    '<!DOCTYPE html><html><head>',
    noReferrer ? '<meta name="referrer" content="no-referrer">' : '',
    '</head><body>',
    ...COMMANDS.map((target) => `<img src="${quaverlyUrl}${target}">`),
    '<script>',
    `fetch(${JSON.stringify(quaverlyUrl + '/api/v1/next')}, { method: 'POST', mode: 'no-cors', credentials: 'include', body: '{}' });`,
    '</script></body></html>',
  ].join('\n');
}

// The parts of the player's state a command changes (not the playing time).
const steadyPart = (state) => {
  const { transport, playlist, track, shuffle, repeat, volume, muted } = state;
  return { transport, playlist, track, shuffle, repeat, volume, muted };
};

for (const password of ['', PASSWORD]) {
  describe(`an attacker's page ${password ? 'with a password set' : 'without a password'}`, () => {
    const suite = useQuaverly({ style: 'normal', password });
    let attacker;
    before(async () => {
      attacker = createServer((request, response) => {
        response.writeHead(200, { 'Content-Type': 'text/html' });
        response.end(attackPage(suite.server.url, request.url === '/no-referrer'));
      });
      await new Promise((resolve) => attacker.listen(0, '127.0.0.1', resolve));
      if (password) {
        await suite.page.goto(`${suite.server.url}/show`);
        await suite.page.locator('input[name="password"]').fill(password);
        await follow(suite.page, () => suite.page.getByRole('button', { name: 'Login' }).click());
        assert.match(await suite.page.locator('body').innerText(), /Hello music fan from 127\.0\.0\.1/);
      }
    });
    after(() => new Promise((resolve) => attacker.close(resolve)));

    for (const [name, page] of [['on another port', '/'], ['that sends no Referer', '/no-referrer']]) {
      it(`${name} changes nothing`, async () => {
        const preferences = path.join(suite.server.preferencesFolder, 'Quaverly.plist');
        const before = { state: steadyPart(await suite.server.playerState()), prefs: await readFile(preferences, 'utf8') };
        const logged = suite.server.log().length;
        await suite.page.goto(`http://127.0.0.1:${attacker.address().port}${page}`);
        // Every request of the page is refused, each with its line.
        const refusal = /Refused a request from another site \(Sec-Fetch-Site: same-site\)\n/g;
        const deadline = Date.now() + 10_000;
        while ((suite.server.log().slice(logged).match(refusal) ?? []).length < COMMANDS.length + 1) {
          if (Date.now() > deadline) assert.fail(`not every request was refused:\n${suite.server.log().slice(logged)}`);
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
        assert.deepEqual(steadyPart(await suite.server.playerState()), before.state);
        assert.equal(await readFile(preferences, 'utf8'), before.prefs);
        // The user's own page still works afterwards.
        await follow(suite.page, () => suite.page.goto(`${suite.server.url}/next`));
        const deadline2 = Date.now() + 10_000;
        while ((await suite.server.playerState()).track === before.state.track) {
          if (Date.now() > deadline2) assert.fail('the own page\'s /next did not reach the player');
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
      });
    }
  });
}
