// The page's update is the project's update sequence, over WebHID: the cases of tests/sim, over
// a stand-in bootloader of the same behaviour.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import test from 'node:test';
import { demo, FakeHid, loadCore, pageFolder } from './harness.mjs';

const core = await loadCore();
const reading = await core.read(new Uint8Array(fs.readFileSync(demo)));

async function update(options, during = () => {}) {
  const hid = new FakeHid();
  const device = hid.attach(options);
  core.hid.setDevices([device]);
  hid.addEventListener('disconnect', () => core.hid.setDevices(hid.attached));
  const statuses = [];
  const look = await core.lookup();
  const result = look.found
    ? await core.update(look.path, (status) => {
      statuses.push(core.translate(status));
      during(status, device);
    })
    : null;
  return { device, look, result, statuses };
}

test('an update writes the image and says "Update done ..."', async () => {
  assert.equal(reading.ok, true);
  const { device, result, statuses } = await update({});
  assert.equal(result.outcome, 'done');
  assert.deepEqual(statuses, ['Erasing old Firmware ...', 'Writing new Firmware to Orvanta ...', 'Update done ...']);
  assert.equal(result.blocksSent, reading.blocks);
  assert.equal(device.erases, 1);
  assert.equal(device.flash[0x2800], 0x0b);  // the demo's first byte
  assert.equal(device.flash[0x2bff], (1023 * 37 + 11) & 0xff);
  assert.equal(device.reports[0][0], 0x02);  // the status request first
});

test('failures say where and why, and a device that is not an Orvanta bootloader is never written', async () => {
  const cases = [
    { name: 'no reply', options: { answersStatus: false }, step: 'status', why: 'the bootloader did not answer' },
    { name: 'status 0', options: { statusByte: 0 }, step: 'status', why: 'the bootloader is not ready (status 0)' },
    {
      name: 'unplugged mid-transfer', options: { goneAfterReports: 6 }, step: 'write',
      why: /^the block at 0x28e0 could not be sent/, erased: true,
    },
  ];
  for (const c of cases) {
    const { device, result } = await update(c.options);
    assert.equal(result.outcome, 'failed', c.name);
    assert.equal(result.step, c.step, c.name);
    if (typeof c.why === 'string') assert.equal(core.translate(result.why), c.why, c.name);
    else assert.match(core.translate(result.why), c.why, c.name);
    assert.equal(result.erased, c.erased ?? false, c.name);
    if (!c.erased) assert.equal(device.erases, 0, c.name);
  }
  const other = await update({ productName: 'Orvanta Sensor' });
  assert.equal(other.look.found, false);
  assert.equal(core.translate(other.look.why), "the device with the bootloader's USB IDs is not an Orvanta bootloader");
  assert.deepEqual(other.device.reports, []);
});

test('Stop ends an update in its pause, and says where', async () => {
  const { device, result } = await update({}, (status) => {
    if (status.text === 'Erasing old Firmware ...') setTimeout(() => core.stop(), 100);
  });
  assert.equal(result.outcome, 'stopped');
  assert.equal(result.step, 'erase');
  assert.equal(core.translate(result.why), 'stopped after the erase');
  assert.equal(device.reports.filter((report) => report[0] === 0x05).length, 0);
});

test('German comes from the translations, counts and all', async () => {
  core.setTranslations(JSON.parse(fs.readFileSync(`${pageFolder}/de.json`, 'utf8')));
  assert.equal(core.t('connect'), 'Bootloader verbinden');
  assert.equal(core.t('records', [], 1), '1 Datensatz');
  assert.equal(core.t('records', [], 3), '3 Datensätze');
  core.setTranslations({});
  assert.equal(core.t('connect'), 'Connect bootloader');
});
