// The phone app's Albums view in front of a real MPD: covers from the songs' own
// pictures, and albums played and queued as MPD's own queue shows.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { useQuaverly } from '../support/suite.mjs';
import { newPhonePage } from '../support/browser.mjs';
import { buildDir } from '../support/paths.mjs';
import { eventually, showTab } from '../support/phone.mjs';
import { coverPixels } from '../support/touch.mjs';
import { startMpd, missingTools, MPD_ALBUMS, uriOf } from '../support/mpd.mjs';

const missing = await missingTools();

describe('phone app: albums with a real MPD', { skip: missing ?? false }, () => {
  let mpd;
  const options = { style: 'normal', player: path.join(buildDir, 'players', 'mpd') };
  before(async () => {
    mpd = await startMpd();
    options.playerEnv = { MPD_HOST: '127.0.0.1', MPD_PORT: String(mpd.port) };
  });
  const suite = useQuaverly(options, newPhonePage);
  after(() => mpd?.stop());
  const page = () => suite.page;
  const [seasons, summer] = MPD_ALBUMS;
  const grid = () => page().locator('#album-grid');
  const tile = (album) => grid().locator('li').filter({ has: page().locator('.line').getByText(album.name, { exact: true }) });

  before(async () => {
    await page().goto(suite.server.url + '/app/');
    await showTab(page(), 'Albums');
    await eventually(async () => {
      assert.deepEqual((await grid().locator('.line').allTextContents()).sort(), MPD_ALBUMS.map((a) => a.name).sort());
      return true;
    });
  });

  it('the grid shows the cover of an album as its song\'s embedded picture', async () => {
    const cover = tile(seasons).locator('img');
    await eventually(async () => (await cover.evaluate((img) => img.complete && img.naturalWidth > 0)) || undefined,
      { what: 'the cover loaded' });
    const shown = await coverPixels(page(), cover);
    const embedded = await coverPixels(page(), `data:image/jpeg;base64,${(await mpd.picture()).toString('base64')}`);
    // Never enlarged: the picture's own size, its colours as they were (within JPEG's
    // rounding, as it is encoded again).
    assert.deepEqual([shown.width, shown.height], [embedded.width, embedded.height]);
    for (let c = 0; c < 3; c++) {
      assert.ok(Math.abs(shown.mean[c] - embedded.mean[c]) <= 6, `colour ${c}: ${shown.mean} against ${embedded.mean}`);
    }
  });

  it('an album plays from its third track in track order, in MPD\'s queue', async () => {
    await tile(seasons).getByRole('button').first().tap();
    const rows = page().locator('#album-tracks li');
    await eventually(async () => {
      assert.deepEqual(await rows.locator('.line').allTextContents(), seasons.tracks.map((t) => t.title));
      return true;
    });
    assert.deepEqual(await rows.locator('.no').allTextContents(), ['1', '2', '3', '4']);
    await rows.nth(2).locator('> button').first().tap();
    await eventually(async () => {
      assert.deepEqual(await mpd.queue(), seasons.tracks.map((t) => uriOf(seasons, t)));
      assert.equal(await mpd.currentSong(), uriOf(seasons, seasons.tracks[2]));
      assert.equal((await mpd.status()).state, 'play');
      return true;
    });
    await page().goBack();
    await page().locator('#albums-index').waitFor();
  });

  it('"Play next" on an album puts its tracks after the playing one in MPD\'s queue', async () => {
    assert.equal(await mpd.currentSong(), uriOf(seasons, seasons.tracks[2]));
    await tile(summer).getByRole('button', { name: `Play next: ${summer.name}`, exact: true }).tap();
    await page().getByRole('status').filter({ hasText: `Plays next: ${summer.name}` }).waitFor();
    const [first, second, third, fourth] = seasons.tracks.map((t) => uriOf(seasons, t));
    assert.deepEqual(await mpd.queue(), [first, second, third, ...summer.tracks.map((t) => uriOf(summer, t)), fourth]);
    assert.equal(await mpd.currentSong(), third);
  });
});
