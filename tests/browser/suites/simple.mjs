// The simple page has no controls of its own: a person (or a script) types the addresses.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { useQuaverly, follow, open } from '../support/suite.mjs';
import { checkControl } from '../support/controls.mjs';
import { saveScreenshot } from '../support/browser.mjs';
import { track } from '../support/library.mjs';

const ADDRESSES = [
  ['/next', 'next'],
  ['/prev', 'previous'],
  ['/playpause', 'playPause'],
  ['/volup', 'volumeUp'],
  ['/mute', 'mute'],
  ['/show', 'nowPlaying'],
];

describe('simple page', () => {
  const suite = useQuaverly({ style: 'simple' });
  before(async () => {
    await open(suite.page, suite.server, '/show');
    await saveScreenshot(suite.page, 'simple');
  });

  for (const [address, control] of ADDRESSES) {
    it(`${address} does what it says`, () =>
      checkControl(suite, {
        control,
        expectedRequest: address,
        act: () => follow(suite.page, () => suite.page.goto(suite.server.url + address)),
      }));
  }

  it('labels its now-playing cells for scripts that read them', async () => {
    await open(suite.page, suite.server, '/show');
    const state = await suite.server.playerState();
    assert.equal(await suite.page.locator('#txtTitle').textContent(), track(state.track).name);
    assert.equal(await suite.page.locator('#txtPlaylist').textContent(), 'Library');
  });

  it('asks for the show command when given none', async () => {
    await open(suite.page, suite.server, '/');
    assert.equal(await suite.page.locator('body').innerText(), 'Use the show command');
  });
});
