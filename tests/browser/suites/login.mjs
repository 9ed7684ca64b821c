// The login form with a password set: the page a browser gets first, a wrong password,
// the right one typed as a person types it, and a second browser that has not logged in.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { useQuaverly, follow, open } from '../support/suite.mjs';
import { assertShowsNowPlaying } from '../support/controls.mjs';
import { newPage } from '../support/browser.mjs';

// Holds characters that a browser encodes in form data.
const PASSWORD = 'Open sesame & 100%+1';

const LOGIN_PAGE = [
  '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 3.2 Final//EN">',
  '<html><head>',
  '<title>Quaverly</title>',
  '<style type=text/css>',
  'body,td,th {font-size:smaller;font-family: "Trebuchet MS",Verdana,Arial;}',
  'a {color:#7405E3;}',
  'a.button {padding:2px; color:#7405E3; text-decoration:none; border-style:solid; border-color: #7405E3; border-width:1px;}',
  'a.gbutton {font-size:smaller;padding:2px; color:#333333; text-decoration:none; border-style:solid; border-color: #333333; border-width:1px;}',
  '.hilite {text-decoration:none;background-color:#7405E3;color:#FFFFFF;}',
  '</style></head>',
  '<body><table><tr><td><img width="100" height="84" src="/ilogo.gif" /></td><td><h3>Quaverly</h3>Version 0.2.2 Beta</td></tr></table><p align=left></p>',
  '<p>You must enter a password<form name="qv" action="/login" method="post"><input name="password" type="password">',
  '<input type="submit" value="Login"></form>',
  '</body></html>',
].join('\r\n');

async function logIn(page, password) {
  await page.locator('input[name="password"]').fill(password);
  return follow(page, () => page.getByRole('button', { name: 'Login' }).click());
}

describe('login form', () => {
  const suite = useQuaverly({ style: 'normal', password: PASSWORD });
  const page = () => suite.page;

  it('is all a browser gets before it logs in', async () => {
    const response = await page().goto(`${suite.server.url}/show`);
    assert.equal((await response.body()).toString('latin1'), LOGIN_PAGE);
    assert.equal(await page().locator('img[src="/ilogo.gif"]').evaluate((img) => img.naturalWidth), 100);
  });

  it('comes back after a wrong password', async () => {
    assert.equal(await logIn(page(), 'open sesame'), '/login');
    assert.equal(await page().locator('input[name="password"]').count(), 1);
    await open(page(), suite.server, '/show');
    assert.equal(await page().locator('input[name="password"]').count(), 1);
  });

  it('admits the password typed in other letter case, and the pages then work', async () => {
    assert.equal(await logIn(page(), PASSWORD.toUpperCase()), '/login');
    assert.match(await page().locator('body').innerText(), /Hello music fan from 127\.0\.0\.1, it's /);
    await open(page(), suite.server, '/show');
    await assertShowsNowPlaying(page(), await suite.server.playerState());
  });

  it('still asks another browser for the password', async () => {
    const other = await newPage();
    try {
      const response = await other.goto(`${suite.server.url}/show`);
      assert.equal((await response.body()).toString('latin1'), LOGIN_PAGE);
    } finally {
      await other.context().close();
    }
  });
});
