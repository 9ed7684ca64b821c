// The control bar of the normal and handheld pages: every button, clicked in order.
import { describe, it, before } from 'node:test';
import { useQuaverly, follow, open } from '../support/suite.mjs';
import { checkControl } from '../support/controls.mjs';
import { saveScreenshot } from '../support/browser.mjs';

const buttonRows = (browse) => [
  // link title, control, request the browser sends
  ['Next Song', 'next', '/next'],
  ['Previous Song', 'previous', '/prev'],
  ['Play/Pause', 'playPause', '/playpause'],
  ['Play/Pause', 'playPause', '/playpause'],
  ['Now Playing', 'nowPlaying', '/show'],
  ['Playlists', 'playlists', '/listpl'],
  browse,
  ['Vol+', 'volumeUp', '/volup'],
  ['Vol-', 'volumeDown', '/voldown'],
  ['Mute', 'mute', '/mute'],
  ['Mute', 'mute', '/mute'],
];

const styles = [
  { style: 'normal', browseMode: 'genre', browse: ['Browse Genres', 'browseGenres', '/dobrowse'] },
  { style: 'handheld', browseMode: 'artist', browse: ['Browse Artists', 'browseArtists', '/artistbrowse.qv?startp=1'] },
];

for (const { style, browseMode, browse } of styles) {
  describe(`control bar of the ${style} page`, () => {
    const suite = useQuaverly({ style, browseMode });
    before(async () => {
      await open(suite.page, suite.server, '/show');
      await saveScreenshot(suite.page, style);
    });

    for (const [title, control, expectedRequest] of buttonRows(browse)) {
      it(`"${title}" leads to ${expectedRequest}`, () =>
        checkControl(suite, {
          control,
          expectedRequest,
          act: () => follow(suite.page, () => suite.page.locator(`a[title="${title}"]`).click()),
        }));
    }

    it('"Preferences" leads to the preferences form', () =>
      checkControl(suite, {
        control: 'preferences',
        expectedRequest: '/preferences/',
        act: () => follow(suite.page, () => suite.page.getByRole('link', { name: 'Preferences', exact: true }).click()),
      }));
  });
}
