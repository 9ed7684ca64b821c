// The web preferences form: change the style and the results per page, save, and see the
// new style and page size at once.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { useQuaverly, follow, open, linkTexts } from '../support/suite.mjs';
import { saveScreenshot } from '../support/browser.mjs';

const SAVED_REQUEST =
  '/setprefs?webinterface=fancy&displayart=displayart&usedb=usedb&pageresults=pageresults&pages=10&browsemode=artist&Submit=Save';

describe('web preferences form', () => {
  const suite = useQuaverly({ style: 'normal', resultsPerPage: 20, browseMode: 'genre' });
  const page = () => suite.page;

  it('shows the settings in force', async () => {
    await open(page(), suite.server, '/show');
    const link = page().getByRole('link', { name: 'Preferences', exact: true });
    assert.equal(await follow(page(), () => link.click()), '/preferences/');
    await saveScreenshot(page(), 'preferences');
    const checked = await page()
      .locator('form[name="formprefs"] input:checked')
      .evaluateAll((all) => all.map((input) => `${input.name}=${input.value}`));
    assert.deepEqual(checked, [
      'webinterface=normal', 'displayart=displayart', 'usedb=usedb', 'pageresults=pageresults', 'browsemode=genre',
    ]);
    assert.equal(await page().locator('select[name="pages"]').inputValue(), '20');
  });

  it('saves a new style, page size and browse mode, and answers in the new style', async () => {
    await page().locator('input[name="webinterface"][value="fancy"]').check();
    await page().locator('select[name="pages"]').selectOption('10');
    await page().locator('input[name="browsemode"][value="artist"]').check();
    const save = page().getByRole('button', { name: 'Save' });
    assert.equal(await follow(page(), () => save.click()), SAVED_REQUEST);

    assert.equal(await page().locator('img[usemap="#MapMap"]').count(), 1, 'the answer is not a fancy page');
    assert.match(await page().locator('body').innerText(), /\nPreferences have been saved\n/);
    // Settings saved from the web go into the legacy-named file, which start-up reads first.
    const saved = await readFile(path.join(suite.server.preferencesFolder, 'Lanternfold.plist'), 'utf8');
    for (const entry of [
      '<key>FancyStyle</key>\n\t<true/>',
      '<key>PlainStyle</key>\n\t<false/>',
      '<key>ResultsPerPage</key>\n\t<integer>10</integer>',
      '<key>BrowseMode</key>\n\t<string>artist</string>',
    ]) assert.ok(saved.includes(entry), `the preferences file lacks ${JSON.stringify(entry)}:\n${saved}`);
  });

  it('pages results by the new size', async () => {
    await page().locator('input[name="search"]').fill('a');
    await follow(page(), () => page().getByRole('button', { name: 'Search' }).click());
    assert.match(await page().locator('body').innerText(), /Displaying 10 records, starting at 1 /);
    assert.equal((await linkTexts(page(), '/playsong.qv')).length, 10);
  });

  it('shows the saved values when opened again', async () => {
    await open(page(), suite.server, '/preferences/');
    const checked = await page()
      .locator('form[name="formprefs"] input:checked')
      .evaluateAll((all) => all.map((input) => `${input.name}=${input.value}`));
    assert.deepEqual(checked, [
      'webinterface=fancy', 'displayart=displayart', 'usedb=usedb', 'pageresults=pageresults', 'browsemode=artist',
    ]);
    assert.equal(await page().locator('select[name="pages"]').inputValue(), '10');
  });
});
