// The page in a real Chromium, its real code end to end, with a stand-in WebHID in place of the
// browser's (Chromium has no HID emulation, and shows no device chooser when headless).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { chromium } from 'playwright-core';
import { demo, kFlashSize, nativeSimTool, pageFolder, root } from './harness.mjs';

const kStatusTimeout = 30000;
let server;
let address;
let browser;

// The page as a static folder, on a port of this test's own.
function serve(folder) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
    '.json': 'application/json' };
  return http.createServer((request, response) => {
    const file = path.join(folder, path.normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)));
    const name = file.endsWith(path.sep) ? path.join(file, 'index.html') : file;
    if (!name.startsWith(folder) || !fs.existsSync(name) || fs.statSync(name).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(name)] ?? 'application/octet-stream' });
    fs.createReadStream(name).pipe(response);
  });
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

before(async () => {
  server = serve(path.resolve(pageFolder));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  address = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A page with `hid` as the browser's WebHID: 'fake' (one bootloader attached and granted, of
// `device` options), or 'none' (a browser without WebHID).
async function openPage({ hid = 'fake', device = {}, locale = 'en-US' } = {}) {
  const context = await browser.newContext({ locale });
  if (hid === 'fake') {
    await context.addInitScript({ path: path.join(root, 'tests/web/fake-hid.js') });
    await context.addInitScript((options) => {
      const fake = new globalThis.OrvantaFake.FakeHid();
      window.fakeBootloader = fake.attach(options, { granted: true });
      Object.defineProperty(Navigator.prototype, 'hid', { get: () => fake, configurable: true });
    }, device);
  } else {
    await context.addInitScript(() => {
      delete Navigator.prototype.hid;
    });
  }
  const page = await context.newPage();
  await page.goto(address);
  await page.waitForSelector('body[data-ready="true"]');
  return { context, page };
}

const status = (page) => page.locator('#status');
async function waitForStatus(page, text) {
  await page.waitForFunction((expected) => document.getElementById('status').textContent === expected, text,
    { timeout: kStatusTimeout });
}

// What the simulated bootloader of the native tools holds after orvanta-flash wrote FILE to it.
function nativeFlash(file) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orvanta-page-test-'));
  try {
    fs.writeFileSync(path.join(folder, 'flash'), Buffer.alloc(kFlashSize, 0xa5));
    fs.writeFileSync(path.join(folder, 'hidraw0'), '');
    execFileSync(nativeSimTool, [file], { env: { ...process.env, ORVANTA_SIM_SHARED: folder }, stdio: 'ignore' });
    return fs.readFileSync(path.join(folder, 'flash'));
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

test('a file chosen, then "Update done ...": the board holds what orvanta-flash writes, byte for byte', async () => {
  const { context, page } = await openPage();
  await page.setInputFiles('#file', demo);
  await waitForStatus(page, 'Firmware opened successfully ...');
  assert.match(await page.locator('#summary').textContent(),
    /^66 records, 1024 data bytes from 0x002800 to 0x002BFF\. An update sends 19 blocks and takes about 0:06\.$/);
  assert.match(await page.locator('#sha256').textContent(), /^SHA-256 of the file: [0-9a-f]{64}$/);
  assert.equal(await page.locator('#board-state').textContent(), 'Bootloader present');
  // The keyboard alone: Tab to Update Orvanta, and Enter.
  await page.locator('#update').focus();
  await page.keyboard.press('Enter');
  await waitForStatus(page, 'Erasing old Firmware ...');
  assert.equal(await page.locator('#stop').isEnabled(), true);
  assert.equal(await page.locator('#file').isEnabled(), false);  // no new file while it runs
  await waitForStatus(page, 'Update done ...');
  assert.match(await page.locator('#time').textContent(), /^Done in 0:0\d$/);
  const flash = Buffer.from(await page.evaluate(() => Array.from(window.fakeBootloader.flash)));
  assert.ok(flash.equals(nativeFlash(demo)), 'the flash differs from what orvanta-flash writes');
  // The status is in a live region, where screen readers hear it.
  const tree = await page.locator('main').ariaSnapshot();
  assert.match(tree, /- status: Update done \.\.\./);
  await context.close();
});

test('a failure and a stop say where they ended', async () => {
  let { context, page } = await openPage({ device: { answersStatus: false } });
  await page.setInputFiles('#file', demo);
  await waitForStatus(page, 'Firmware opened successfully ...');
  await page.click('#update');
  await waitForStatus(page, 'Update failed ... the bootloader did not answer');
  assert.equal(await page.locator('#details').evaluate((details) => details.open), true);
  assert.match(await page.locator('#detail-lines').textContent(), /Sending status request\.\.\./);
  await context.close();

  ({ context, page } = await openPage());
  await page.setInputFiles('#file', demo);
  await waitForStatus(page, 'Firmware opened successfully ...');
  await page.click('#update');
  await waitForStatus(page, 'Erasing old Firmware ...');
  await page.click('#stop');
  await waitForStatus(page, 'Stopped ... stopped after the erase');
  assert.equal(await page.evaluate(() => window.fakeBootloader.reports.filter((r) => r[0] === 5).length), 0);
  await context.close();
});

test('a corrupt file says why and on which line', async () => {
  const { context, page } = await openPage();
  const corrupt = path.join(os.tmpdir(), `orvanta-page-test-${process.pid}.hex`);
  fs.writeFileSync(corrupt, ':0228100005060B\n:00000001FF\n');
  try {
    await page.setInputFiles('#file', corrupt);
    await waitForStatus(page, 'Firmware file corrupt ... line 1: checksum mismatch');
    assert.equal(await page.locator('#update').isEnabled(), false);
  } finally {
    fs.rmSync(corrupt);
  }
  await context.close();
});

test('in German where the browser prefers it', async () => {
  const { context, page } = await openPage({ locale: 'de-DE' });
  assert.equal(await page.locator('#connect').textContent(), 'Bootloader verbinden');
  assert.equal(await page.locator('#update').textContent(), 'Orvanta aktualisieren');
  await page.setInputFiles('#file', demo);
  await waitForStatus(page, 'Firmware erfolgreich geöffnet ...');
  assert.match(await page.locator('#summary').textContent(), /^66 Datensätze, 1024 Datenbytes von 0x002800 bis 0x002BFF\./);
  await context.close();
});

test('without WebHID the page says so, and still reads a file', async () => {
  const { context, page } = await openPage({ hid: 'none' });
  const note = page.locator('#no-webhid');
  assert.equal(await note.isVisible(), true);
  assert.match(await note.textContent(), /no WebHID\. Chrome, Edge and Opera/);
  assert.equal(await page.locator('#connect').isEnabled(), false);
  await page.setInputFiles('#file', demo);
  await waitForStatus(page, 'Firmware opened successfully ...');
  await context.close();
});
