// The fancy frame's image map: every area clicked by its place on the control-bar picture.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { useQuaverly, follow, open } from '../support/suite.mjs';
import { checkControl } from '../support/controls.mjs';
import { saveScreenshot } from '../support/browser.mjs';

// title, rectangle on the picture, control, request the browser sends
const AREAS = [
  ['Next Song', [178, 6, 218, 24], 'next', '/next'],
  ['Previous Song', [58, 6, 98, 24], 'previous', '/prev'],
  ['Pause', [98, 6, 138, 24], 'playPause', '/playpause/'],
  ['Play', [138, 6, 178, 24], 'playPause', '/playpause/'],
  ['Now Playing', [218, 6, 260, 24], 'nowPlaying', '/show'],
  ['Playlists', [260, 6, 300, 24], 'playlists', '/listpl/'],
  ['Vol-', [300, 6, 334, 24], 'volumeDown', '/voldown/'],
  ['Vol+', [334, 6, 368, 24], 'volumeUp', '/volup/'],
  ['Browse Genres', [380, 6, 416, 24], 'browseGenres', '/dobrowse/'],
  ['Preferences', [420, 6, 460, 24], 'preferences', '/preferences/'],
];

describe('image map of the fancy page', () => {
  const suite = useQuaverly({ style: 'fancy' });
  const controlBarPicture = () => suite.page.locator('img[usemap="#MapMap"]');
  before(async () => {
    await open(suite.page, suite.server, '/show');
    await saveScreenshot(suite.page, 'fancy');
  });

  it('has exactly the areas clicked below', async () => {
    const areas = await suite.page
      .locator('map[name="MapMap"] area')
      .evaluateAll((all) => all.map((a) => [a.title, a.coords, a.getAttribute('href')]));
    assert.deepEqual(
      areas.sort(),
      AREAS.map(([title, rect, , href]) => [title, rect.join(','), href]).sort(),
    );
  });

  it('shows the control-bar picture at its full size', async () => {
    const box = await controlBarPicture().boundingBox();
    assert.deepEqual([box.width, box.height], [512, 64]);
  });

  for (const [title, [left, top, right, bottom], control, expectedRequest] of AREAS) {
    it(`"${title}" at ${left},${top}-${right},${bottom} leads to ${expectedRequest}`, () =>
      checkControl(suite, {
        control,
        expectedRequest,
        act: () =>
          follow(suite.page, () =>
            controlBarPicture().click({ position: { x: (left + right) / 2, y: (top + bottom) / 2 } })),
      }));
  }
});
