// Browsing the library by genre (normal page) and by artist (handheld page), down to a
// track that then plays.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { useQuaverly, follow, open, linkTexts } from '../support/suite.mjs';
import { assertShowsNowPlaying } from '../support/controls.mjs';
import { listing, tracksWhere } from '../support/library.mjs';

const listed = (tracks) => tracks.map(listing).sort();

// Clicks the link with exactly this text and checks the request it sent.
async function clickThrough(page, text, expectedRequest) {
  const link = page.getByRole('link', { name: text, exact: true });
  const requested = await follow(page, () => link.click());
  if (expectedRequest instanceof RegExp) assert.match(requested, expectedRequest);
  else assert.equal(requested, expectedRequest);
}

async function playFirstListed(suite) {
  const first = suite.page.locator('a[href^="/playsong.qv"]').first();
  const href = await first.getAttribute('href');
  assert.equal(await follow(suite.page, () => first.click()), href);
  const state = await suite.server.playerState();
  assert.equal(state.track, new URLSearchParams(href.split('?')[1]).get('tid'));
  await assertShowsNowPlaying(suite.page, state);
}

describe('browse by genre', () => {
  const suite = useQuaverly({ style: 'normal', browseMode: 'genre' });
  const GENRES = [
    ['Jazz', '/browsegenre.qv?gid=Jazz&startp=1'],
    ['Folk', '/browsegenre.qv?gid=Folk&startp=1'],
    ['J-Pop', '/browsegenre.qv?gid=J-Pop&startp=1'],
  ];
  for (const [genre, expectedRequest] of GENRES) {
    it(`"${genre}" lists its artists, each its tracks of the genre, and one of them plays`, async () => {
      const inGenre = tracksWhere((t) => t.genre === genre);
      const [artist] = [...new Set(inGenre.map((t) => t.artist))];
      await open(suite.page, suite.server, '/show');
      await clickThrough(suite.page, 'Browse', '/dobrowse');
      await clickThrough(suite.page, genre, expectedRequest);
      assert.deepEqual(await linkTexts(suite.page, '/browseartist.qv'), [artist]);
      await clickThrough(suite.page, artist, /^\/browseartist\.qv\?bygenre=true&aid=\d+&startp=1$/);
      assert.deepEqual((await linkTexts(suite.page, '/playsong.qv')).sort(), listed(inGenre));
      await playFirstListed(suite);
    });
  }
});

describe('browse by artist', () => {
  const suite = useQuaverly({ style: 'handheld', browseMode: 'artist' });
  for (const artist of ['Håkon Brøndsted Trio', 'The Kettle & Crow', '夜明けの合唱団']) {
    it(`"${artist}" lists the artist's tracks, and one of them plays`, async () => {
      await open(suite.page, suite.server, '/show');
      await clickThrough(suite.page, 'Browse', '/artistbrowse.qv?startp=1');
      await clickThrough(suite.page, artist, /^\/browseartist\.qv\?bygenre=false&aid=\d+&startp=1$/);
      assert.deepEqual((await linkTexts(suite.page, '/playsong.qv')).sort(), listed(tracksWhere((t) => t.artist === artist)));
      await playFirstListed(suite);
    });
  }
});
