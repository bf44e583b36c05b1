// The demo guest book in headless Chromium, as a visitor uses it: signing, paging through the
// entries, and hostile text that must stay text.
//
// Each test gets its own vynhost with the Annex Module on the demo site and a fresh data folder,
// on 127.0.0.1 with a port the system picks. VYN_BUILD_DIR names the build (default: build).
// Screenshots go to tests/browser/artifacts/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { artifacts, chromiumOptions, root, startVynhost, stopVynhost } from './harness.mjs';

let work, context;

before(async () => {
  work = mkdtempSync(path.join(tmpdir(), 'vynhost-guestbook-'));
  mkdirSync(artifacts, { recursive: true });
  context = await chromium.launchPersistentContext(path.join(work, 'profile'), chromiumOptions);
});

after(async () => {
  if (context) await context.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// Starts vynhost on the demo site with an empty data folder; it stops when the test ends.
async function startHost(t) {
  const data = mkdtempSync(path.join(work, 'data-'));
  const { server, baseUrl } = await startVynhost({ site: path.join(root, 'examples/site'), data });
  t.after(() => stopVynhost(server));
  return `${baseUrl}/guestbook`;
}

// Signs the book through the form on the display page, as a visitor does.
async function sign(page, book, name, message) {
  await page.goto(`${book}/index.html`);
  await page.fill('#sign input[name="name"]', name);
  await page.fill('#sign textarea[name="message"]', message);
  await Promise.all([page.waitForURL(/\/sign\.html$/), page.click('#sign [type="submit"]')]);
}

const names = (page) => page.locator('#entries .entry b').allTextContents();
const figures = (page) => page.locator('.figures').textContent();

test('a visitor signs the book and sees the entry at the top', async (t) => {
  const book = await startHost(t);
  const page = await context.newPage();
  await page.goto(`${book}/index.html`);
  assert.equal(await page.locator('.empty').isVisible(), true);
  assert.equal(await page.locator('.figures').isVisible(), false);

  await sign(page, book, 'Ada', 'First!');
  await sign(page, book, 'Grace', 'Hello from\nthe second visitor');
  // The thank-you page shows the new entry on top.
  assert.deepEqual(await names(page), ['Grace', 'Ada']);
  assert.equal(await page.locator('.entry .message').first().textContent(),
    'Hello from\nthe second visitor');

  await page.click('text=Back to the guest book');
  assert.deepEqual(await names(page), ['Grace', 'Ada']);
  assert.equal(await figures(page), 'Entries 1–2 of 2');
  assert.equal(await page.locator('.empty').isVisible(), false);
  assert.equal(await page.locator('#prev').isVisible(), false);
  assert.equal(await page.locator('#next').isVisible(), false);

  // Reading the book adds nothing to it, on either page.
  await page.reload();
  await page.goto(`${book}/index.html?page=1`);
  await page.goto(`${book}/sign.html`);
  assert.deepEqual(await names(page), ['Grace', 'Ada']);
  await page.goto(`${book}/index.html`);
  assert.deepEqual(await names(page), ['Grace', 'Ada']);
  await page.close();
});

test('25 entries are paged 10 at a time, newest first', async (t) => {
  const book = await startHost(t);
  for (let i = 1; i <= 25; i++) {
    const r = await context.request.post(`${book}/sign.html`,
      { form: { name: `Visitor ${i}`, message: `Message ${i}`, mode: 'submitAndDisplay' } });
    assert.equal(r.status(), 200);
  }
  const visitors = (from, to) => {
    const out = [];
    for (let i = from; i >= to; i--) out.push(`Visitor ${i}`);
    return out;
  };
  const page = await context.newPage();
  await page.goto(`${book}/index.html`);
  const pages = [
    { url: /index\.html$/, names: visitors(25, 16), figures: 'Entries 1–10 of 25', prev: false, next: true },
    { url: /\?page=2$/, names: visitors(15, 6), figures: 'Entries 11–20 of 25', prev: true, next: true },
    { url: /\?page=3$/, names: visitors(5, 1), figures: 'Entries 21–25 of 25', prev: true, next: false },
  ];
  for (const [i, want] of pages.entries()) {
    const row = `page ${i + 1}`;
    assert.match(page.url(), want.url, row);
    assert.deepEqual(await names(page), want.names, row);
    assert.equal(await figures(page), want.figures, row);
    assert.equal(await page.locator('#prev').isVisible(), want.prev, row);
    assert.equal(await page.locator('#next').isVisible(), want.next, row);
    if (i === 0) await page.screenshot({ path: path.join(artifacts, 'guestbook-page1.png'), fullPage: true });
    if (want.next) await Promise.all([page.waitForURL(/\?page=/), page.click('#next')]);
  }
  // And back again.
  await Promise.all([page.waitForURL(/\?page=2$/), page.click('#prev')]);
  assert.deepEqual(await names(page), visitors(15, 6));
  await Promise.all([page.waitForURL(/\?page=1$/), page.click('#prev')]);
  assert.deepEqual(await names(page), visitors(25, 16));
  assert.equal(await page.locator('#prev').isVisible(), false);
  await page.close();
});

test('markup a visitor types is shown as text and never runs', async (t) => {
  const book = await startHost(t);
  const page = await context.newPage();
  const dialogs = [];
  page.on('dialog', (d) => {
    dialogs.push(d.message());
    d.dismiss();
  });
  const name = '<img src=x onerror="window.pwned=1">';
  const message = '<script>window.pwned=2; alert("xss")</script> {vynInclude file="sign.html"}';
  await sign(page, book, name, message);
  for (const url of [null, `${book}/index.html`]) {
    if (url) await page.goto(url);
    const row = url || 'sign.html';
    assert.deepEqual(await names(page), [name], row);
    assert.equal(await page.locator('#entries .message').textContent(), message, row);
    assert.equal(await page.locator('#entries script, #entries img').count(), 0, row);
    assert.equal(await page.evaluate(() => window.pwned), undefined, row);
  }
  await page.screenshot({ path: path.join(artifacts, 'guestbook-markup-as-text.png'), fullPage: true });
  assert.deepEqual(dialogs, []);
  await page.close();
});
