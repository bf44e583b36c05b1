// The demo site in headless Chromium: the index page links every tag's demo page, and the
// preferences page switches a tag off and on again for a region.
//
// vynhost runs with the host's probe module (its tags are on a copy of the demo site), on
// 127.0.0.1 with a port the system picks. VYN_BUILD_DIR names the build (default: build).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { build, chromiumOptions, root, startVynhost, stopVynhost } from './harness.mjs';

const password = 'browser-test-secret';
let work, server, baseUrl, context;

before(async () => {
  work = mkdtempSync(path.join(tmpdir(), 'vynhost-browser-'));
  const site = path.join(work, 'site');
  cpSync(path.join(root, 'examples/site'), site, { recursive: true });
  writeFileSync(path.join(site, 'probe.html'), '<p id="probe">[<probeTag p="on">]</p>');
  const config = path.join(work, 'vynhost.toml');
  writeFileSync(config, `admin_password = "${password}"\n`);
  ({ server, baseUrl } = await startVynhost({
    site, data: path.join(work, 'data'), config,
    module: path.join(build, 'host/libvyn_probe_module.so'),
  }));
  context = await chromium.launchPersistentContext(path.join(work, 'profile'), {
    ...chromiumOptions,
    httpCredentials: { username: 'admin', password },
  });
});

after(async () => {
  if (context) await context.close();
  await stopVynhost(server);
  if (work) rmSync(work, { recursive: true, force: true });
});

test('the index page links every tag demo page', async () => {
  const page = await context.newPage();
  const response = await page.goto(`${baseUrl}/`);
  assert.equal(response.status(), 200);
  assert.equal(await page.title(), 'Annex Module demo site');
  const links = await page.locator('#demos a').evaluateAll((as) => as.map((a) => a.textContent));
  assert.deepEqual(links, ['vynAuthenticateDB', 'vynGuestbookDB', 'vynPoll', 'vynQuiz']);
  for (const href of await page.locator('#demos a').evaluateAll((as) => as.map((a) => a.href))) {
    const r = await page.request.get(href);
    assert.equal(r.status(), 200, href);
  }
  // Host tags were expanded: no braces or vyn date tags are left in the text.
  assert.doesNotMatch(await page.content(), /vynDate|vynTime/);
  await page.close();
});

test('the preferences page switches a tag off and on again', async () => {
  const page = await context.newPage();
  await page.goto(`${baseUrl}/probe.html`);
  assert.equal(await page.locator('#probe').textContent(), '[[p=on]]');

  await page.goto(`${baseUrl}/_vyn/preferences?region=site`);
  const box = page.locator('input[name="probeTag"]');
  assert.equal(await box.isChecked(), true);
  await box.uncheck();
  await Promise.all([page.waitForLoadState('load'), page.click('input[name="vynApply"]')]);
  assert.match(await page.content(), /Saved\./);
  assert.equal(await page.locator('input[name="probeTag"]').isChecked(), false);

  await page.goto(`${baseUrl}/probe.html`);
  assert.equal(await page.locator('#probe').textContent(), '[]');

  await page.goto(`${baseUrl}/_vyn/preferences?region=site`);
  await page.locator('input[name="probeTag"]').check();
  await Promise.all([page.waitForLoadState('load'), page.click('input[name="vynApply"]')]);
  await page.goto(`${baseUrl}/probe.html`);
  assert.equal(await page.locator('#probe').textContent(), '[[p=on]]');
  await page.close();
});
