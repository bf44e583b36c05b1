// The demo poll in headless Chromium, from an empty data folder: the site owner signs in to the
// poll console (behind the "admin" gate), defines the poll the demo pages use, activates it and
// sets its options; visitors vote through the demo voting page, a second vote from the same
// browser is turned away by the protection cookie, and the results page draws the bars.
//
// The owner's account is made the way a site owner makes one: a one-off addUser page rendered by
// `vynhost render` against the test's data folder. vynhost then serves the demo site on
// 127.0.0.1 with a port the system picks. VYN_BUILD_DIR names the build (default: build).
// Screenshots of the console and of the graphs go to tests/browser/artifacts/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import {
  addAdminTag, chromiumOptions, renderOnce, root, screenshot, startVynhost, stopVynhost,
} from './harness.mjs';

const owner = { username: 'pollster', password: 'Ballot-Box-7' };
const pollCookie = 'Colours_VYN_Admin';  // poll name, "_VYN_", the poll's owner in the module
let work, server, baseUrl, browser;

before(async () => {
  work = mkdtempSync(path.join(tmpdir(), 'vynhost-poll-'));
  const data = path.join(work, 'data');
  // The console's user, in the group "admin", added through the module before vynhost starts.
  renderOnce({ site: path.join(work, 'owner-site'), data, page: 'add-owner.html',
    html: addAdminTag(owner) + '<p>added</p>' });
  ({ server, baseUrl } = await startVynhost({ site: path.join(root, 'examples/site'), data }));
  browser = await chromium.launch(chromiumOptions);
});

after(async () => {
  if (browser) await browser.close();
  await stopVynhost(server);
  if (work) rmSync(work, { recursive: true, force: true });
});

// Every console form posts back to the console page itself.
async function submitWith(page, button) {
  const label = await button.getAttribute('value');
  const [response] = await Promise.all([page.waitForNavigation(), button.click()]);
  assert.equal(response.status(), 200, `after pressing ${label}`);
}

// The console's list rows: a name cell, then a form of buttons.
const rowNames = (page) => page.locator('tr[bgcolor="#cccccc"] > td:first-child, ' +
  'tr[bgcolor="#aaaaaa"] > td:first-child').allTextContents();
const rowButton = (page, name, label) => page.locator('tr')
  .filter({ has: page.getByRole('cell', { name, exact: true }) })
  .locator(`input[type="submit"][value="${label}"]`);

// Types a name into the row at the top of a console page and presses its button.
async function addNamed(page, field, name, label) {
  await page.fill(`input[type="text"][name="${field}"]`, name);
  await submitWith(page, page.locator(`input[type="submit"][value="${label}"]`));
}

// Votes through the demo voting page; resolves to the thank-you page's status.
async function vote(context, colour, patterns) {
  const page = await context.newPage();
  await page.goto(`${baseUrl}/poll/index.html`);
  await page.check(`input[name="colour"][value="${colour}"]`);
  for (const p of patterns) await page.check(`input[name="pattern"][value="${p}"]`);
  const [response] = await Promise.all([page.waitForNavigation(), page.click('#vote button')]);
  const text = await page.locator('body').textContent();
  await page.close();
  return { status: response.status(), text };
}

// The bars under a selector as drawn: the response name (whole-poll rows), the number shown next
// to the bar, the bar cell's width attribute and colour, and its size on screen.
const bars = (page, selector) => page.$eval(selector, (root) =>
  [...root.querySelectorAll('td[bgcolor]')].map((cell) => {
    const holder = cell.closest('table').closest('td');
    const entry = holder.closest('table').closest('tr');
    const box = cell.getBoundingClientRect();
    return {
      name: entry && root.contains(entry) ? entry.cells[0].textContent.trim() : '',
      number: holder.nextElementSibling.textContent.trim(),
      width: cell.getAttribute('width'),
      color: cell.getAttribute('bgcolor'),
      px: Math.round(box.width),
      height: Math.round(box.height),
    };
  }));

test('the owner defines the poll, visitors vote once each, the results show the bars', async (t) => {
  const stranger = await browser.newContext();
  assert.equal((await stranger.request.get(`${baseUrl}/poll/admin.html`)).status(), 401,
    'the console is closed to visitors');
  await stranger.close();

  const ownerBrowser = await browser.newContext({ httpCredentials: owner });
  const admin = await ownerBrowser.newPage();
  assert.equal((await admin.goto(`${baseUrl}/poll/admin.html`)).status(), 200);
  assert.deepEqual(await rowNames(admin), []);

  await addNamed(admin, 'vynPoll_PollName', 'Colours', 'Create');
  assert.deepEqual(await rowNames(admin), ['Colours']);
  await submitWith(admin, rowButton(admin, 'Colours', 'Edit'));
  for (const name of ['colour', 'pattern']) {
    await addNamed(admin, 'vynPoll_PostArgumentName', name, 'Add');
  }
  assert.deepEqual(await rowNames(admin), ['colour', 'pattern']);
  const responses = { colour: ['Red', 'Green', 'Blue'], pattern: ['Stripes', 'Spots', 'Checks'] };
  for (const [argument, names] of Object.entries(responses)) {
    await submitWith(admin, rowButton(admin, argument, 'Edit Responses'));
    for (const name of names) await addNamed(admin, 'vynPoll_ResponseName', name, 'Add');
    assert.deepEqual(await rowNames(admin), names, argument);
    if (argument === 'pattern') await screenshot(t, admin, 'poll-console-responses.png');
    await submitWith(admin, admin.locator('input[type="submit"][value="Back"]'));
    assert.deepEqual(await rowNames(admin), ['colour', 'pattern']);
  }
  await submitWith(admin, admin.locator('input[type="submit"][value="Back"]'));

  // Until it is activated the poll takes no votes.
  const early = await browser.newContext();
  const refused = await vote(early, 'Red', []);
  assert.notEqual(refused.status, 200);
  assert.match(refused.text, /This poll has not been activated\./);
  assert.deepEqual((await early.cookies()).map((c) => c.name), []);
  await early.close();

  await submitWith(admin, rowButton(admin, 'Colours', 'Activate'));
  assert.equal(await rowButton(admin, 'Colours', 'Deactivate').count(), 1);

  // Options: total votes on 300 x 18 bars, one colour per response (Red, Green, Blue for the
  // colours, then Orange, Purple, Black and a grey of the owner's for the patterns), one vote per
  // browser for 30 days.
  await submitWith(admin, rowButton(admin, 'Colours', 'Options'));
  await admin.check('input[name="vynPoll_TallyMethod"][value="0"]');
  await admin.fill('input[name="vynPoll_MaxBarGraphLength"]', '300');
  await admin.fill('input[name="vynPoll_BarGraphWidth"]', '18');
  await admin.check('input[name="vynPoll_CookieProtection"]');
  await admin.fill('input[name="vynPoll_CookieExpiration"]', '30');
  await admin.check('input[name="vynPoll_ColorCycleMethod"][value="1"]');
  await admin.fill('input[name="vynPoll_Color8"]', '#888888');
  const steps = [1, 3, 2, 5, 6, 7, 8];
  for (const [i, colour] of steps.entries()) {
    await admin.check(`input[name="vynPoll_ColorCycle${i + 1}"][value="${colour}"]`);
  }
  await screenshot(t, admin, 'poll-console-options.png');
  await submitWith(admin, admin.locator('input[type="submit"][value="Save"]'));
  assert.deepEqual(await rowNames(admin), ['Colours']);
  await screenshot(t, admin, 'poll-console-list.png');
  // The options come back as saved.
  await submitWith(admin, rowButton(admin, 'Colours', 'Options'));
  assert.equal(await admin.inputValue('input[name="vynPoll_MaxBarGraphLength"]'), '300');
  assert.equal(await admin.isChecked('input[name="vynPoll_CookieProtection"]'), true);
  assert.equal(await admin.isChecked('input[name="vynPoll_IPProtection"]'), false);
  assert.equal(await admin.inputValue('input[name="vynPoll_CookieExpiration"]'), '30');
  assert.equal(await admin.isChecked('input[name="vynPoll_ColorCycle3"][value="2"]'), true);
  assert.equal(await admin.inputValue('input[name="vynPoll_Color8"]'), '#888888');
  await ownerBrowser.close();

  // Four visitors, each in a browser of their own; all come from 127.0.0.1, and the poll
  // protects by cookie only, so every first vote counts.
  const voters = [];
  const ballots = [['Red', ['Stripes', 'Spots']], ['Blue', ['Spots']], ['Blue', []], ['Blue', []]];
  for (const [colour, patterns] of ballots) {
    const voter = await browser.newContext();
    voters.push(voter);
    const { status, text } = await vote(voter, colour, patterns);
    assert.equal(status, 200, colour);
    assert.match(text, /Thank you for voting/);
  }
  const [cookie] = (await voters[0].cookies()).filter((c) => c.name === pollCookie);
  assert.ok(cookie, 'the protection cookie is set');
  const days = (cookie.expires * 1000 - Date.now()) / 86400000;
  assert.ok(days > 29.9 && days <= 30.01, `the cookie lasts 30 days (${days})`);
  // The first visitor again: the page thanks them, and the counts stay as they were (Green and
  // Checks are still 0 in the results below).
  const again = await vote(voters[0], 'Green', ['Checks']);
  assert.equal(again.status, 200);
  for (const voter of voters) await voter.close();

  const viewer = await browser.newContext();
  const results = await viewer.newPage();
  assert.equal((await results.goto(`${baseUrl}/poll/results.html`)).status(), 200);
  await screenshot(t, results, 'poll-results.png');
  // Total votes: the highest count (3) gets the full 300 pixels. Four submissions named a colour
  // each; "No Response" is the submissions less the pattern counts (4 - 3). Lengths are worked
  // out in decimals, so a third of 300 is written 99.999999.
  const want = [
    ['Red', '1', 100, 'Red'], ['Green', '0', 0, 'Green'], ['Blue', '3', 300, 'Blue'],
    ['Stripes', '1', 100, 'Orange'], ['Spots', '2', 200, 'Purple'],
    ['Checks', '0', 0, 'Black'], ['No Response', '1', 100, '#888888'],
  ];
  const whole = await bars(results, '#whole');
  assert.deepEqual(whole.map((b) => [b.name, b.number, b.color]),
    want.map(([name, number, , color]) => [name, number, color]));
  for (const [i, b] of whole.entries()) {
    const length = want[i][2];
    assert.ok(Math.abs(Number(b.width) - length) < 0.001, `${b.name}: width="${b.width}"`);
    // Drawn as long as stated, 18 pixels high; the empty table inside a bar keeps a count of 0
    // a few pixels wide.
    assert.ok(Math.abs(b.px - Math.max(length, 8)) <= 4, `${b.name}: ${b.px} px wide`);
    assert.ok(Math.abs(b.height - 18) <= 4, `${b.name}: ${b.height} px high`);
  }
  const blue = await bars(results, '#blue');
  assert.deepEqual(blue.map((b) => [b.number, b.width, b.color]), [['3', '300', '#3355cc']]);
  assert.ok(Math.abs(blue[0].px - 300) <= 4, `the single bar: ${blue[0].px} px wide`);
  await viewer.close();
});
