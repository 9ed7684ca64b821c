// The search form in each of its types, paging through long results, and "Play all".
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { useQuaverly, follow, open, shownField, linkTexts, waitForLogLine } from '../support/suite.mjs';
import { listing, searchFold, track, tracksWhere } from '../support/library.mjs';

const RESULTS_PER_PAGE = 20;
const RESULTS_BUILT = /Added (\d+) results to Quaverly Search Results playlist/;
const RESULTS_CREATED = /Quaverly Search Results playlist created with ID:(\S+)/;

const matching = (field, term) => tracksWhere((t) => searchFold(t[field]).includes(searchFold(term)));
// Album results name the album too.
const listed = (tracks, field) =>
  tracks.map((t) => (field === 'album' ? `${listing(t)} [${t.album}]` : listing(t))).sort();

// Types the term, picks the type and presses Search, as a person does.
async function search(page, term, type) {
  await page.locator('input[name="search"]').fill(term);
  await page.locator(`input[name="type"][value="${type}"]`).check();
  return follow(page, () => page.getByRole('button', { name: 'Search' }).click());
}

describe('search', () => {
  const suite = useQuaverly({ style: 'normal', resultsPerPage: RESULTS_PER_PAGE });
  const page = () => suite.page;

  const CASES = [
    // term typed, type, request the browser sends, library field searched
    ['song', 'name', '/search.qv?search=song&type=name&startp=1', 'name'],
    ['Island Song', 'name', '/search.qv?search=Island+Song&type=name&startp=1', 'name'],
    ['ossandon', 'artist', '/search.qv?search=ossandon&type=artist&startp=1', 'artist'],
    ['Peña', 'artist', '/search.qv?search=Pe%F1a&type=artist&startp=1', 'artist'],
    ['Kettle & Crow', 'artist', '/search.qv?search=Kettle+%26+Crow&type=artist&startp=1', 'artist'],
    ['automne', 'album', '/search.qv?search=automne&type=album&startp=1', 'album'],
    ['jazz', 'genre', '/search.qv?search=jazz&type=genre&startp=1', 'genre'],
  ];
  for (const [term, type, expectedRequest, field] of CASES) {
    it(`by ${type} for "${term}" lists every match and builds the results playlist`, async () => {
      const expected = matching(field, term);
      assert.ok(expected.length > 0 && expected.length <= RESULTS_PER_PAGE, 'the case needs one page of results');
      await open(page(), suite.server, '/show');
      const logBefore = suite.server.log().length;
      assert.equal(await search(page(), term, type), expectedRequest);
      assert.deepEqual((await linkTexts(page(), '/playsong.qv')).sort(), listed(expected, field));
      const [, built] = await waitForLogLine(suite.server, RESULTS_BUILT, { after: logBefore });
      assert.equal(Number(built), expected.length);
    });
  }

  it('answers an empty search with a message', async () => {
    await open(page(), suite.server, '/show');
    assert.equal(await search(page(), '', 'name'), '/search.qv?search=&type=name&startp=1');
    assert.match(await page().locator('p').first().innerText(), /\nEmpty search term\.\n/);
  });

  it('pages forward through long results and back to the first page', async () => {
    const expected = matching('name', 'a');
    assert.ok(expected.length > RESULTS_PER_PAGE, 'the case needs more than one page');
    await open(page(), suite.server, '/show');
    const logAtSearch = suite.server.log().length;
    await search(page(), 'a', 'name');
    await waitForLogLine(suite.server, RESULTS_BUILT, { after: logAtSearch });
    const firstPage = await linkTexts(page(), '/playsong.qv');
    assert.equal(firstPage.length, RESULTS_PER_PAGE);

    const seen = [...firstPage];
    for (let pageNumber = 2; seen.length < expected.length; pageNumber++) {
      const next = page().getByRole('link', { name: 'Next Page', exact: true });
      assert.equal(await follow(page(), () => next.click()), `/search.qv?search=a&type=name&startp=${pageNumber}`);
      const start = (pageNumber - 1) * RESULTS_PER_PAGE + 1;
      assert.match(await page().locator('p').first().innerText(),
        new RegExp(`Displaying ${RESULTS_PER_PAGE} records, starting at ${start} `));
      const shown = await linkTexts(page(), '/playsong.qv');
      assert.ok(shown.length > 0, `page ${pageNumber} is empty`);
      seen.push(...shown);
    }
    assert.deepEqual(seen.sort(), listed(expected));

    const logBefore = suite.server.log().length;
    const previous = page().getByRole('link', { name: 'Previous Page', exact: true });
    const lastPage = Math.ceil(expected.length / RESULTS_PER_PAGE);
    const expectedBack = lastPage === 2
      ? '/search.qv?search=a&type=name&startp=1&done=true'
      : `/search.qv?search=a&type=name&startp=${lastPage - 1}`;
    assert.equal(await follow(page(), () => previous.click()), expectedBack);
    if (lastPage === 2) assert.deepEqual(await linkTexts(page(), '/playsong.qv'), firstPage);
    // Back on the first page the results playlist is not built again.
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.doesNotMatch(suite.server.log().slice(logBefore), RESULTS_BUILT);
  });

  it('"Play all" plays the search results', async () => {
    const expected = matching('artist', 'brøndsted');
    await open(page(), suite.server, '/show');
    const logBefore = suite.server.log().length;
    await search(page(), 'brøndsted', 'artist');
    const [, resultsId] = await waitForLogLine(suite.server, RESULTS_CREATED, { after: logBefore });
    await waitForLogLine(suite.server, RESULTS_BUILT, { after: logBefore });

    const playAll = page().getByRole('link', { name: 'Play all', exact: true });
    assert.equal(await follow(page(), () => playAll.click()), '/playresults');
    const state = await suite.server.playerState();
    assert.equal(state.playlist, resultsId);
    assert.ok(expected.some((t) => t.id === state.track), `track ${state.track} is not among the results`);
    assert.equal(await shownField(page(), 'Title'), track(state.track).name);
    assert.equal(await shownField(page(), 'Current Playlist'), 'Quaverly Search Results');
  });
});
