// The members' pages of the demo site in headless Chromium, with the real module: the protected
// page answers 401 without credentials; after registering, Basic credentials open it and the
// login cookie is set; a later visit with only the cookie opens it; after the user is deleted the
// cookie no longer does. The forgotten-password page mails through an SMTP server of the test's
// own on loopback; the password change takes effect at once.
//
// vynhost runs on 127.0.0.1 with a port the system picks. VYN_BUILD_DIR names the build.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { chromiumOptions, root, startVynhost, stopVynhost } from './harness.mjs';

const user = 'margo';
const password = 'Tulip-42';
const email = 'margo@example.test';
let work, server, baseUrl, browser, smtp;
const mails = [];

// Just enough SMTP for one client at a time: every command is accepted, DATA is collected.
function startSmtp() {
  return new Promise((resolve) => {
    const s = net.createServer((socket) => {
      let buffer = '';
      let inData = false;
      let message = '';
      socket.write('220 test SMTP\r\n');
      socket.on('data', (chunk) => {
        buffer += chunk.toString('utf8');
        let i;
        while ((i = buffer.indexOf('\r\n')) >= 0) {
          const line = buffer.slice(0, i);
          buffer = buffer.slice(i + 2);
          if (inData) {
            if (line === '.') {
              inData = false;
              mails.push(message);
              message = '';
              socket.write('250 OK\r\n');
            } else {
              message += line + '\n';
            }
          } else if (/^DATA/i.test(line)) {
            inData = true;
            socket.write('354 go on\r\n');
          } else if (/^QUIT/i.test(line)) {
            socket.end('221 bye\r\n');
          } else if (/^EHLO/i.test(line)) {
            socket.write('250 test\r\n');
          } else {
            socket.write('250 OK\r\n');
          }
        }
      });
      socket.on('error', () => {});
    });
    s.listen(0, '127.0.0.1', () => resolve(s));
  });
}

before(async () => {
  smtp = await startSmtp();
  work = mkdtempSync(path.join(tmpdir(), 'vynhost-members-'));
  const site = path.join(work, 'site');
  cpSync(path.join(root, 'examples/site'), site, { recursive: true });
  writeFileSync(path.join(site, 'members/mail-server.txt'), `127.0.0.1:${smtp.address().port}`);
  // Deleting users is the console's work; the test has a page of its own for it.
  writeFileSync(path.join(site, 'members/delete-for-test.html'),
    '<vynAuthenticateDB mode="deleteUser" username="{vynArg name="username"}"><p id="deleted">gone</p>');
  ({ server, baseUrl } = await startVynhost({ site, data: path.join(work, 'data') }));
  browser = await chromium.launch(chromiumOptions);
});

after(async () => {
  if (browser) await browser.close();
  await stopVynhost(server);
  if (smtp) smtp.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

async function submit(page, url, fields) {
  await page.goto(`${baseUrl}${url}`);
  for (const [name, value] of Object.entries(fields)) await page.fill(`input[name="${name}"]`, value);
  const [response] = await Promise.all([page.waitForNavigation(), page.click('button[type="submit"]')]);
  return response;
}

test('register, log in with Basic credentials, come back with the cookie, lose it on deletion', async () => {
  const visitor = await browser.newContext();
  const anonymous = await visitor.newPage();
  // A browser page without credentials would open its login prompt; the context's own request
  // client shows the answer as it is.
  const refused = await visitor.request.get(`${baseUrl}/members/private.html`);
  assert.equal(refused.status(), 401);
  assert.equal(refused.headers()['www-authenticate'], 'Basic realm="/members/private.html"');
  assert.doesNotMatch(await refused.text(), /signed-in members/);

  const registered = await submit(anonymous, '/members/register.html',
    { username: user, password, email });
  assert.equal(registered.status(), 200);
  assert.match(await anonymous.locator('#registered').textContent(), /account is ready/);
  await visitor.close();

  const member = await browser.newContext({ httpCredentials: { username: user, password } });
  const page = await member.newPage();
  const opened = await page.goto(`${baseUrl}/members/private.html`);
  assert.equal(opened.status(), 200);
  assert.match(await page.locator('#welcome').textContent(), /signed-in members/);
  const cookies = (await member.cookies()).filter((c) => c.name === '/members/private.html');
  assert.equal(cookies.length, 1, 'the login cookie is set');
  await member.close();

  // A later visit with the cookie alone.
  const returning = await browser.newContext();
  await returning.addCookies(cookies);
  const again = await returning.newPage();
  assert.equal((await again.goto(`${baseUrl}/members/private.html`)).status(), 200);

  const deleter = await browser.newContext();
  const del = await deleter.newPage();
  const gone = await del.goto(`${baseUrl}/members/delete-for-test.html?username=${user}`);
  assert.equal(gone.status(), 200);
  await deleter.close();

  const refusedNow = await returning.request.get(`${baseUrl}/members/private.html`);
  assert.equal(refusedNow.status(), 401);
  await returning.close();
});

test('the forgotten password is mailed and a changed password takes effect', async () => {
  const ctx = await browser.newContext();
  const page = await ctx.newPage();
  await submit(page, '/members/register.html', { username: 'lee', password: 'first-pw', email: 'lee@example.test' });

  const sent = await submit(page, '/members/forgot.html', { email: 'lee@example.test' });
  assert.equal(sent.status(), 200);
  assert.match(await page.locator('#sent').textContent(), /lee@example\.test/);
  const mail = mails.find((m) => m.includes('lee@example.test'));
  assert.ok(mail, 'a mail reached the SMTP server');
  assert.match(mail, /your user name is lee and your password is first-pw\./);

  const changed = await submit(page, '/members/password.html',
    { username: 'lee', password: 'first-pw', newPassword: 'second-pw' });
  assert.equal(changed.status(), 200);
  await ctx.close();

  const oldPw = await browser.newContext({ httpCredentials: { username: 'lee', password: 'first-pw' } });
  const p1 = await oldPw.newPage();
  assert.equal((await p1.goto(`${baseUrl}/members/private.html`)).status(), 401);
  await oldPw.close();
  const newPw = await browser.newContext({ httpCredentials: { username: 'lee', password: 'second-pw' } });
  const p2 = await newPw.newPage();
  assert.equal((await p2.goto(`${baseUrl}/members/private.html`)).status(), 200);
  await newPw.close();
});

test('the members\' area links its pages, and each open one answers', async () => {
  const ctx = await browser.newContext();
  const page = await ctx.newPage();
  assert.equal((await page.goto(`${baseUrl}/members/index.html`)).status(), 200);
  const hrefs = await page.locator('#members a').evaluateAll((as) => as.map((a) => a.href));
  assert.deepEqual(hrefs.map((h) => new URL(h).pathname), ['/members/private.html',
    '/members/register.html', '/members/password.html', '/members/forgot.html',
    '/members/admin.html']);
  for (const href of hrefs.slice(1, 4)) assert.equal((await ctx.request.get(href)).status(), 200, href);
  await ctx.close();
});
