// What every browser test shares: where the build is, starting and stopping vynhost on a port the
// system picks, rendering a one-off page of tags before it serves, where screenshots go, and how
// Chromium is launched on this machine (Debian's, headless, no background networking: the machine
// has no network beyond loopback).
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const build = path.resolve(root, process.env.VYN_BUILD_DIR || 'build');
export const annexModule = path.join(build, 'module/libannex.so');
export const artifacts = path.join(root, 'tests/browser/artifacts');

export const chromiumOptions = {
  executablePath: process.env.VYN_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
};

// Starts `vynhost serve` on 127.0.0.1:0 and resolves to { server, baseUrl } once it listens.
export function startVynhost({ site, data, module = annexModule, config }) {
  const args = ['serve', '--site', site, '--data', data, '--listen', '127.0.0.1:0',
    '--module', module, '--quiet'];
  if (config) args.push('--config', config);
  const server = spawn(path.join(build, 'host/vynhost'), args,
    { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('vynhost did not start')), 20000);
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/at (http:\/\/127\.0\.0\.1:\d+)\//);
      if (m) {
        clearTimeout(timer);
        resolve({ server, baseUrl: m[1] });
      }
    });
    server.on('exit', (code) => reject(new Error(`vynhost exited with ${code}`)));
  });
}

// Stops a vynhost started above (SIGTERM: in-flight requests finish) and waits for it.
export async function stopVynhost(server) {
  if (!server || server.exitCode !== null) return;
  const exited = new Promise((resolve) => server.on('exit', resolve));
  server.kill('SIGTERM');
  await exited;
}

// Writes html as page in the folder site and renders it once with `vynhost render` against the
// data folder, the way a site owner runs a one-off page of tags (making the owner's account, say)
// before the site is served. Fails the test unless the page answers 200.
export function renderOnce({ site, data, page, html }) {
  mkdirSync(site, { recursive: true });
  writeFileSync(path.join(site, page), html);
  const out = execFileSync(path.join(build, 'host/vynhost'),
    ['render', `/${page}`, '--site', site, '--data', data, '--module', annexModule],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 24 });
  assert.match(out, /^HTTP\/1\.1 200 /, `${page} renders`);
}

// The tag that adds a user to the group "admin", the group the demo consoles' gates admit.
export const addAdminTag = ({ username, password }) =>
  `<vynAuthenticateDB mode="addUser" username="${username}" password="${password}" group="admin">`;

// Saves a full-page screenshot under tests/browser/artifacts/ and names the file in the test's
// output.
export async function screenshot(t, page, name) {
  mkdirSync(artifacts, { recursive: true });
  const file = path.join(artifacts, name);
  await page.screenshot({ path: file, fullPage: true });
  t.diagnostic(`screenshot: ${file}`);
}

// Console pages: every form posts back to the page itself. press clicks a submit button and
// waits for the page it leads to; row finds the table row with a cell reading exactly text.
export async function press(page, button) {
  const label = await button.getAttribute('value');
  const [response] = await Promise.all([page.waitForNavigation(), button.click()]);
  assert.equal(response.status(), 200, `after pressing ${label}`);
}
export const button = (scope, label) =>
  scope.locator(`input[type="submit"][value="${label}"]`).first();
export const pressNamed = (page, label) => press(page, button(page, label));
const exactly = (text) => new RegExp(`^\\s*${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\\s*$`);
export const row = (page, text) => page.locator('tr')
  .filter({ has: page.locator('td', { hasText: exactly(text) }) }).last();
export const pressInRow = (page, text, label) => press(page, button(row(page, text), label));
