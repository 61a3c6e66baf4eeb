// The page's reader in WebAssembly, on the full 1 MiB image as orvanta's bench makes it, both
// hashes included (the browser's own, as the page takes them): the median of 30 readings, beside the native hex_reader_bench's
// BM_ReadFullImage_InMemoryAsThePage (scripts/run-benchmarks prints both).
//   node bench/wasm-reader.mjs PAGE_FOLDER FULL_IMAGE.hex
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const [page, file] = process.argv.slice(2);
globalThis.__dirname = path.resolve(page);
globalThis.require = createRequire(import.meta.url);
const { loadOrvanta } = await import(path.resolve(page, 'orvanta-core.js'));
const core = await loadOrvanta({ moduleOptions: { wasmBinary: fs.readFileSync(path.join(page, 'orvanta.wasm')) } });
const bytes = new Uint8Array(fs.readFileSync(file));
const times = [];
for (let run = 0; run < 35; ++run) {
  const start = performance.now();
  const reading = await core.read(bytes, false);
  const took = performance.now() - start;
  if (!reading.ok || !reading.imageSha256) throw new Error('the full image did not read');
  if (run >= 5) times.push(took);  // the first readings compile and warm up
}
times.sort((a, b) => a - b);
console.log(`page's WebAssembly reader, full image with both hashes: median ${times[15].toFixed(1)} ms ` +
  `(min ${times[0].toFixed(1)}, max ${times[times.length - 1].toFixed(1)})`);
