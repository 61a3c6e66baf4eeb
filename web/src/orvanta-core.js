// The project's reader and update sequence, in WebAssembly, as the page and its tests call them.
import createOrvanta from './orvanta.js';
import { createHidBridge } from './hid-bridge.js';

// Fills "%1" ... "%9" with `args`, and "%n" with `count`, as the C++ layers do.
export function fillIn(text, args = [], count = -1) {
  return text.replace(/%([1-9n])/g, (whole, which) => {
    if (which === 'n') return count >= 0 ? String(count) : whole;
    const index = Number(which) - 1;
    return index < args.length ? args[index] : whole;
  });
}

// SHA-256 by the browser's own (faster than any in WebAssembly), as sha256sum prints it.
async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

export async function loadOrvanta(options = {}) {
  const module = await createOrvanta(options.moduleOptions ?? {});
  module.hid = createHidBridge(module);
  const json = (pointer) => JSON.parse(module.UTF8ToString(pointer));
  const texts = json(module._orvanta_texts());
  let translations = options.translations ?? {};
  let listener = { status() {}, progress() {} };
  module.onStatus = (status) => listener.status(status);
  module.onProgress = (sent, total) => listener.progress(sent, total);

  // A sentence of the C++ layers ({context, text, one, args, count}) in the page's language;
  // English, as those layers write it, where no translation has it.
  const translate = (sentence, args = sentence.args ?? [], count = sentence.count ?? -1) => {
    const known = translations[sentence.context]?.[sentence.text];
    let form = count === 1 && sentence.one ? sentence.one : sentence.text;
    if (Array.isArray(known)) form = known[count === 1 ? 0 : known.length - 1] ?? form;
    else if (typeof known === 'string' && known !== '') form = known;
    return fillIn(form, args, count);
  };

  return {
    module,
    hid: module.hid,
    texts,
    setTranslations(table) { translations = table ?? {}; },
    translate,
    // One of the page's sentences by its name.
    t(key, args = [], count = -1) { return translate(texts[key], args, count); },

    // Reads a file's bytes (a Uint8Array) into the image; with the SHA-256 of the file and of the
    // bytes an update sends, as sha256sum prints them, when it reads.
    async read(bytes, withDetails = true) {
      const pointer = module._malloc(Math.max(bytes.length, 1));
      module.HEAPU8.set(bytes, pointer);
      let reading;
      try {
        reading = json(module._orvanta_read(pointer, bytes.length, withDetails ? 1 : 0));
      } finally {
        module._free(pointer);
      }
      if (reading.read) {
        const image = module._orvanta_image();
        reading.fileSha256 = await sha256(bytes);
        reading.imageSha256 = await sha256(module.HEAPU8.slice(image, image + reading.sentBytes));
      }
      return reading;
    },
    takeDetails() { return module.UTF8ToString(module._orvanta_take_details()); },

    async lookup() {
      return JSON.parse(await module.ccall('orvanta_lookup', 'string', [], [], { async: true }));
    },
    async update(path, onStatus = () => {}, onProgress = () => {}) {
      listener = { status: onStatus, progress: onProgress };
      try {
        return JSON.parse(await module.ccall('orvanta_update', 'string', ['string'], [path], { async: true }));
      } finally {
        listener = { status() {}, progress() {} };
      }
    },
    stop() { module._orvanta_stop(); },
  };
}
