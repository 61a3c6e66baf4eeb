// The page's reader is the project's: over every file of the tests, it finds what orvanta-flash
// --check --json finds.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { demo, hexFiles, loadCore, nativeTool, root } from './harness.mjs';

const core = await loadCore();

function native(file) {
  try {
    return JSON.parse(execFileSync(nativeTool, ['--check', '--json', file], { encoding: 'utf8' }));
  } catch (failed) {
    return JSON.parse(failed.stdout);
  }
}

test('the page reads every test file as orvanta-flash --check does', async () => {
  const files = [...hexFiles(path.join(root, 'tests/data')), ...hexFiles(path.join(root, 'tests/fuzz/corpus')), demo];
  assert.ok(files.length >= 5);
  for (const file of files) {
    const expected = native(file);
    const reading = await core.read(new Uint8Array(fs.readFileSync(file)), false);
    const name = path.relative(root, file);
    if (expected.error === undefined) {
      assert.equal(reading.ok, true, name);
      assert.deepEqual(
        {
          records: reading.records, data_bytes: reading.dataBytes, first_address: reading.firstAddress,
          last_address: reading.lastAddress, blocks: reading.blocks, file_sha256: reading.fileSha256,
          image_sha256: reading.imageSha256, warnings: reading.warnings.map((warning) => core.translate(warning)),
        },
        {
          records: expected.records, data_bytes: expected.data_bytes, first_address: expected.first_address,
          last_address: expected.last_address, blocks: expected.blocks, file_sha256: expected.file_sha256,
          image_sha256: expected.image_sha256, warnings: expected.warnings,
        },
        name);
    } else if (reading.read) {
      assert.equal(expected.error, 'nothing to write: no data at or above 0x2800', name);
    } else {
      assert.equal(reading.ok, false, name);
      assert.equal(core.translate(reading.reason), expected.error, name);
      assert.equal(reading.line || null, expected.line, name);
    }
  }
});

test('a corrupt file says why, and on which line', async () => {
  const reading = await core.read(new TextEncoder().encode(':0228100005060B\n:00000001FF\n'));
  assert.equal(reading.ok, false);
  assert.equal(reading.line, 1);
  assert.equal(core.t('failureOnLine', [String(reading.line), core.translate(reading.reason)]),
    'line 1: checksum mismatch');
  assert.match(core.takeDetails(), /line 1: checksum mismatch/);
});
