// What the page's tests share: where things are, and the page's WebAssembly loaded in Node over
// the stand-in WebHID (fake-hid.js).
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import './fake-hid.js';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
// The built page (scripts/build-web), and the native tools of a test build.
export const pageFolder = process.env.ORVANTA_PAGE ?? path.join(root, 'build/web');
export const nativeTool = process.env.ORVANTA_FLASH ?? path.join(root, 'build/test/cli/orvanta-flash');
export const nativeSimTool = process.env.ORVANTA_FLASH_SIM ?? path.join(root, 'build/test/tests/orvanta-flash-sim');
export const demo = path.join(root, 'examples/orvanta-demo.hex');
export const { FakeHid, FakeBootloader, kFlashSize } = globalThis.OrvantaFake;

// The generated loader expects CommonJS's names under Node, and fetches nothing there: it is
// handed the WebAssembly's bytes.
globalThis.__dirname = pageFolder;
globalThis.require = createRequire(import.meta.url);

export async function loadCore() {
  const { loadOrvanta } = await import(path.join(pageFolder, 'orvanta-core.js'));
  return loadOrvanta({ moduleOptions: { wasmBinary: fs.readFileSync(path.join(pageFolder, 'orvanta.wasm')) } });
}

// Every .hex file under `folder`.
export function hexFiles(folder) {
  const files = [];
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) files.push(...hexFiles(full));
    else if (/\.hex$/i.test(entry.name)) files.push(full);
  }
  return files.sort();
}
