// The user console in headless Chromium: the site owner (group "admin") signs in through the
// gate in front of the console, searches 250 users, pages through them 25 at a time, edits one
// user's dates and times, deletes one after the question, exports every user and imports two new
// ones. Screenshots of the search, list and record pages go to tests/browser/artifacts/.
//
// The users are made the way a site owner makes them: a one-off page of addUser tags rendered by
// `vynhost render` against the test's data folder, before vynhost serves the demo site.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import {
  addAdminTag, chromiumOptions, renderOnce, root, screenshot, startVynhost, stopVynhost,
} from './harness.mjs';

const owner = { username: 'keeper', password: 'Key-Ring-42' };
const crowd = 250;
let work, data, server, baseUrl, browser;

before(async () => {
  work = mkdtempSync(path.join(tmpdir(), 'vynhost-console-'));
  data = path.join(work, 'data');
  let tags = addAdminTag(owner);
  for (let i = 0; i < crowd; ++i) {
    const n = String(i).padStart(3, '0');
    tags += `<vynAuthenticateDB mode="addUser" username="user${n}" password="pw${n}" ` +
      `group="crowd" emailAddress="user${n}@example.test">`;
  }
  renderOnce({ site: path.join(work, 'setup-site'), data, page: 'add-users.html',
    html: tags + '<p>added</p>' });
  ({ server, baseUrl } = await startVynhost({ site: path.join(root, 'examples/site'), data }));
  browser = await chromium.launch(chromiumOptions);
});

after(async () => {
  if (browser) await browser.close();
  await stopVynhost(server);
  if (work) rmSync(work, { recursive: true, force: true });
});

async function press(page, caption) {
  const [response] = await Promise.all([
    page.waitForNavigation(),
    page.locator(`input[type="submit"][value="${caption}"]`).first().click(),
  ]);
  assert.equal(response.status(), 200, `after pressing ${caption}`);
}

const listedNames = (page) => page.locator('input[name="vynAuthenticateDB_RecordID"][type="radio"]')
  .evaluateAll((radios) => radios.map((r) => r.closest('tr').cells[1].textContent.trim()));
const available = (page) => page.locator('td[align="right"]').first().textContent();

test('the owner manages users in the console', async (t) => {
  const stranger = await browser.newContext();
  assert.equal((await stranger.request.get(`${baseUrl}/members/admin.html`)).status(), 401,
    'the console is behind the gate');
  await stranger.close();

  const context = await browser.newContext({ httpCredentials: owner });
  const page = await context.newPage();
  assert.equal((await page.goto(`${baseUrl}/members/admin.html`)).status(), 200);
  assert.equal(await available(page), `${crowd + 1} Records Available`);
  await screenshot(t, page, 'console-search.png');

  // Search the crowd, ordered by name, and page through it 25 at a time.
  await page.fill('input[name="Groups"]', 'crowd');
  await page.check('input[name="vynAuthenticateDB_OrderField1"][value="Username"]');
  await press(page, 'Search Now');
  let names = await listedNames(page);
  assert.equal(names.length, 25);
  assert.equal(names[0], 'user000');
  await screenshot(t, page, 'console-list.png');
  for (let p = 2; p <= 10; ++p) {
    await press(page, 'Next');
    names = await listedNames(page);
    assert.equal(names.length, 25, `page ${p}`);
    assert.equal(names[0], `user${String((p - 1) * 25).padStart(3, '0')}`);
  }
  assert.equal(names[24], 'user249');
  assert.equal(await page.locator('input[value="Next"]').count(), 0, 'page 10 is the last');
  await press(page, 'Prev');
  assert.equal((await listedNames(page))[0], 'user200');

  // Edit one user: dates and times.
  const row = (await listedNames(page)).indexOf('user210');
  await page.locator('input[name="vynAuthenticateDB_RecordID"][type="radio"]').nth(row).check();
  await press(page, 'View');
  assert.equal(await page.inputValue('input[name="Username"]'), 'user210');
  assert.equal(await page.inputValue('input[name="Password"]'), 'pw210');
  await page.fill('input[name="vynAuthenticateDB_StartMonth"]', '2');
  await page.fill('input[name="vynAuthenticateDB_StartDay"]', '29');
  await page.fill('input[name="vynAuthenticateDB_StartYear"]', '2024');
  await page.fill('input[name="vynAuthenticateDB_EndHour"]', '5');
  await page.fill('input[name="vynAuthenticateDB_EndMinute"]', '30');
  await page.check('input[name="vynAuthenticateDB_EndMeridian"][value="PM"]');
  await press(page, 'Save');
  assert.equal(await page.inputValue('input[name="vynAuthenticateDB_StartMonth"]'), '02');
  assert.equal(await page.inputValue('input[name="vynAuthenticateDB_StartDay"]'), '29');
  assert.equal(await page.inputValue('input[name="vynAuthenticateDB_StartYear"]'), '2024');
  assert.equal(await page.inputValue('input[name="vynAuthenticateDB_EndHour"]'), '05');
  assert.ok(await page.isChecked('input[name="vynAuthenticateDB_EndMeridian"][value="PM"]'));
  await screenshot(t, page, 'console-record.png');

  // Move on and delete that user after the question.
  await press(page, '>>');
  assert.equal(await page.inputValue('input[name="Username"]'), 'user211');
  await press(page, 'Delete');
  assert.match(await page.content(), /Are you sure you want to delete this record\?/);
  await press(page, 'Yes');
  assert.equal(await page.inputValue('input[name="Username"]'), 'user212');
  assert.equal(await available(page), `${crowd} Records Available`);

  // Export every user, then import two new ones from a file of the files folder.
  await press(page, 'Export');
  await page.fill('input[name="vynAuthenticateDB_ExportFilename"]', 'users.txt');
  await press(page, 'Export Now');
  const exported = readFileSync(path.join(data, 'files', 'users.txt'), 'utf8').split('\r\n');
  assert.equal(exported[0], '!Generated by VYN!');
  assert.equal(exported.length, 2 + crowd + 1, 'two header lines, every user, the last CR LF');
  assert.ok(exported.some((l) => /^user210\tpw210\tuser210@example\.test\tcrowd\t\d+\t0\t0\t1730$/.test(l)));
  assert.ok(!exported.some((l) => l.startsWith('user211\t')));

  writeFileSync(path.join(data, 'files', 'new.txt'),
    exported.slice(0, 2).join('\r\n') + '\r\nnewbie\tfresh\t\tcrowd\t0\t0\t0\t0\r\n' +
    'user000\tagain\t\tcrowd\t0\t0\t0\t0\r\n' + 'another\tfresh2\t\tcrowd\t0\t0\t0\t0\r\n');
  await press(page, 'Import');
  await page.fill('input[name="vynAuthenticateDB_ImportFilename"]', 'new.txt');
  await press(page, 'Import Now');
  assert.equal(await available(page), `${crowd + 2} Records Available`);
  await context.close();
});
