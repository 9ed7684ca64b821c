// Playlists as a person uses them: play one from the list, open one, play a song from it.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { useQuaverly, follow, open, shownField, linkTexts } from '../support/suite.mjs';
import { assertShowsNowPlaying } from '../support/controls.mjs';
import { library, playlistNamed, track, listing } from '../support/library.mjs';

describe('playlists', () => {
  const suite = useQuaverly({ style: 'normal' });
  const page = () => suite.page;
  before(() => open(page(), suite.server, '/listpl'));

  it('"[>]" beside a playlist plays it from its first track', async () => {
    const evening = playlistNamed('Evening Quiet');
    await open(page(), suite.server, '/listpl');
    const row = page().locator(`a[href^="/showplaylist.qv"]`, { hasText: evening.name });
    const play = row.locator('xpath=following-sibling::a[1]');
    assert.equal(await play.textContent(), '[>]');
    assert.equal(await follow(page(), () => play.click()), `/playplaylist.qv?plid=${evening.id}&startp=1`);
    const state = await suite.server.playerState();
    assert.deepEqual([state.playlist, state.track, state.transport], [evening.id, evening.trackIds[0], 'playing']);
    await assertShowsNowPlaying(page(), state);
    assert.equal(await shownField(page(), 'Current Playlist'), evening.name);
  });

  for (const playlist of library.playlists) {
    it(`"${playlist.name}" opens to its tracks and a "Play all" link`, async () => {
      await open(page(), suite.server, '/listpl');
      const name = page().locator('a[href^="/showplaylist.qv"]').getByText(playlist.name, { exact: true });
      assert.equal(await follow(page(), () => name.click()), `/showplaylist.qv?plid=${playlist.id}&startp=1`);
      assert.deepEqual(
        (await linkTexts(page(), '/playsong.qv')).sort(),
        playlist.trackIds.map((id) => listing(track(id))).sort(),
      );
      assert.deepEqual(await linkTexts(page(), '/playplaylist.qv'), [`Play all: ${playlist.name}`]);
    });
  }

  it('a song clicked in an open playlist plays, and the list then marks it', async () => {
    const jazz = playlistNamed('Jazz & Coffee');
    const chosen = track(jazz.trackIds[2]);
    await open(page(), suite.server, `/showplaylist.qv?plid=${jazz.id}&startp=1`);
    const song = page().locator('a[href^="/playsong.qv"]').getByText(listing(chosen), { exact: true });
    assert.equal(await follow(page(), () => song.click()), `/playsong.qv?plid=${jazz.id}&tid=${chosen.id}`);
    const state = await suite.server.playerState();
    assert.deepEqual([state.playlist, state.track], [jazz.id, chosen.id]);
    await assertShowsNowPlaying(page(), state);

    await follow(page(), () => page().getByRole('link', { name: jazz.name, exact: true }).click());
    assert.equal(page().url(), `${suite.server.url}/showplaylist.qv?plid=${jazz.id}`);
    const marked = await page().locator('a.hilite').evaluateAll((all) => all.map((a) => a.textContent));
    assert.deepEqual(marked, [listing(chosen)]);
  });

  it('"Play all" plays the open playlist from its first track', async () => {
    const best = playlistNamed('The "Best" of Everything');
    await open(page(), suite.server, `/showplaylist.qv?plid=${best.id}&startp=1`);
    const playAll = page().getByRole('link', { name: `Play all: ${best.name}`, exact: true });
    assert.equal(await follow(page(), () => playAll.click()), `/playplaylist.qv?plid=${best.id}`);
    const state = await suite.server.playerState();
    assert.deepEqual([state.playlist, state.track], [best.id, best.trackIds[0]]);
    assert.equal(await shownField(page(), 'Current Playlist'), best.name);
  });
});
