// The hidapi-shaped layer over WebHID that the WebAssembly calls (web/WebHid.cpp): the devices
// the user granted, opened by path, each report sent with sendReport and each reply awaited as an
// input report. `hid` is navigator.hid, or a stand-in with the same shape.

// WebHID names no device: each HIDDevice object gets a path of its own for as long as it lives.
const paths = new WeakMap();
let nextPath = 0;
export function pathOf(device) {
  if (!paths.has(device)) paths.set(device, `webhid:${nextPath++}`);
  return paths.get(device);
}

export function createHidBridge(module) {
  let granted = [];  // the attached devices the user granted, in the order they came
  const handles = new Map();
  let nextHandle = 1;

  const gone = (entry, why) => {
    entry.gone = true;
    entry.error = why;
    for (const waiter of entry.waiters.splice(0)) waiter(undefined);
  };

  return {
    // The page keeps this list up to date as devices are granted, plugged in and unplugged.
    setDevices(devices) {
      granted = [...devices];
      for (const entry of handles.values()) {
        if (!granted.includes(entry.device)) gone(entry, 'the device was unplugged');
      }
    },
    devices() { return granted; },

    list() {
      return granted.map((device) => ({ path: pathOf(device), product: device.productName ?? '', serial: '' }));
    },

    async open(path) {
      const device = granted.find((candidate) => pathOf(candidate) === path);
      if (!device) return -1;
      try {
        if (!device.opened) await device.open();
      } catch {
        return -1;
      }
      const entry = { device, reports: [], waiters: [], gone: false, error: '' };
      entry.listen = (event) => {
        const report = new Uint8Array(event.data.buffer, event.data.byteOffset, event.data.byteLength).slice();
        const waiter = entry.waiters.shift();
        if (waiter) waiter(report);
        else entry.reports.push(report);
      };
      device.addEventListener('inputreport', entry.listen);
      const handle = nextHandle++;
      handles.set(handle, entry);
      return handle;
    },

    close(handle) {
      const entry = handles.get(handle);
      if (!entry) return;
      entry.device.removeEventListener('inputreport', entry.listen);
      handles.delete(handle);
    },

    // `bytes`: the report ID, then the report. Resolves to the count sent, or -1.
    async write(handle, bytes) {
      const entry = handles.get(handle);
      if (!entry || entry.gone || !entry.device.opened) {
        if (entry && !entry.error) entry.error = 'the device was unplugged';
        return -1;
      }
      try {
        await entry.device.sendReport(bytes[0], bytes.subarray(1));
        return bytes.length;
      } catch (error) {
        entry.error = error?.message ?? String(error);
        return -1;
      }
    },

    // The next input report; null when none came within `milliseconds` (negative: no limit);
    // undefined when the device is gone.
    read(handle, milliseconds) {
      const entry = handles.get(handle);
      if (!entry || entry.gone || !entry.device.opened) return Promise.resolve(undefined);
      if (entry.reports.length > 0) return Promise.resolve(entry.reports.shift());
      if (milliseconds === 0) return Promise.resolve(null);
      return new Promise((resolve) => {
        let timer;
        const waiter = (report) => {
          clearTimeout(timer);
          resolve(report);
        };
        entry.waiters.push(waiter);
        if (milliseconds > 0) {
          timer = setTimeout(() => {
            entry.waiters.splice(entry.waiters.indexOf(waiter), 1);
            resolve(null);
          }, milliseconds);
        }
      });
    },

    product(handle) { return handles.get(handle)?.device.productName ?? ''; },
    error(handle) { return handles.get(handle)?.error ?? ''; },

    // A string as the WebAssembly takes it: UTF-8 in memory it frees.
    toC(text) {
      const size = module.lengthBytesUTF8(text) + 1;
      const pointer = module._malloc(size);
      module.stringToUTF8(text, pointer, size);
      return pointer;
    },
  };
}
