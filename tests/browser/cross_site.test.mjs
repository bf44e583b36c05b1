// Forms on other sites must not post to the demo: the browser sends the visitor's credentials
// and cookies along, so vynhost refuses a post that another origin started, while the site's own
// forms go on working.
//
// vynhost runs the demo site on 127.0.0.1; the other site is a page served from
// http://localhost on a second port (another host name: another site to the browser). Both pick
// their ports. VYN_BUILD_DIR names the build.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { chromiumOptions, root, startVynhost, stopVynhost } from './harness.mjs';

let work, server, baseUrl, browser, other, otherUrl;

// The other site: one page whose form posts to the demo's guest book.
function startOtherSite(action) {
  const page = `<!DOCTYPE html><html><body>
<form id="attack" method="post" action="${action}">
<input name="name" value="Mallory"><textarea name="message">Posted from elsewhere</textarea>
<button type="submit" name="mode" value="submitAndDisplay">Win a prize</button>
</form></body></html>`;
  return new Promise((resolve) => {
    const s = http.createServer((req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end(page);
    });
    s.listen(0, '127.0.0.1', () => resolve(s));
  });
}

before(async () => {
  work = mkdtempSync(path.join(tmpdir(), 'vynhost-cross-site-'));
  ({ server, baseUrl } = await startVynhost({ site: path.join(root, 'examples/site'), data: work }));
  other = await startOtherSite(`${baseUrl}/guestbook/sign.html`);
  otherUrl = `http://localhost:${other.address().port}/`;
  browser = await chromium.launch(chromiumOptions);
});

after(async () => {
  if (browser) await browser.close();
  if (other) await new Promise((resolve) => other.close(resolve));
  await stopVynhost(server);
  if (work) rmSync(work, { recursive: true, force: true });
});

test('a form on another site cannot post; the demo\'s own form can', async () => {
  const page = await browser.newPage();
  await page.goto(otherUrl);
  const [refused] = await Promise.all([
    page.waitForNavigation(),
    page.click('#attack [type="submit"]'),
  ]);
  assert.equal(refused.status(), 403);
  assert.match(await page.textContent('body'), /does not accept forms sent from other sites/);

  await page.goto(`${baseUrl}/guestbook/index.html`);
  assert.equal(await page.locator('.empty').isVisible(), true, 'nothing was signed');

  await page.fill('#sign input[name="name"]', 'Ada');
  await page.fill('#sign textarea[name="message"]', 'Signed here');
  const [signed] = await Promise.all([
    page.waitForNavigation(),
    page.click('#sign [type="submit"]'),
  ]);
  assert.equal(signed.status(), 200);
  assert.deepEqual(await page.locator('#entries .entry b').allTextContents(), ['Ada']);
  await page.close();
});
