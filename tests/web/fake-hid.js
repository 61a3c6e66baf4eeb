// A stand-in for WebHID, as tests/sim stands in for hidapi: bootloaders that take the command
// reports, keep a flash, reply to the status request, and fail as a test asks. A classic script,
// so that a browser can run it before the page loads (the page test); Node imports it too. It
// sets globalThis.OrvantaFake.
(() => {
  const kFlashSize = 0x100000;
  const kOldFirmware = 0xa5;
  const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  class FakeBootloader extends EventTarget {
    constructor(options = {}, hid = null) {
      super();
      this.vendorId = options.vendorId ?? 0x1cd7;
      this.productId = options.productId ?? 0x4000;
      this.productName = options.productName ?? 'Orvanta Bootloader';
      this.collections = [{ usagePage: 0xff00, usage: 1 }];
      this.options = {
        statusByte: 1, answersStatus: true, goneAfterReports: -1, reportDelayMs: 0, refusesOpen: false, ...options,
      };
      this.opened = false;
      this.gone = false;
      this.flash = new Uint8Array(kFlashSize).fill(kOldFirmware);
      this.reports = [];
      this.erases = 0;
      this.resets = 0;
      this.hid = hid;
    }

    async open() {
      if (this.gone) throw new DOMException('The device was disconnected.', 'NotFoundError');
      if (this.options.refusesOpen) throw new DOMException('Failed to open the device.', 'NotAllowedError');
      this.opened = true;
    }

    async close() { this.opened = false; }

    async sendReport(reportId, data) {
      if (this.gone || !this.opened) throw new DOMException('The device was disconnected.', 'NotFoundError');
      if (reportId !== 0) throw new DOMException('Failed to write the report.', 'NotAllowedError');
      if (this.options.reportDelayMs > 0) await wait(this.options.reportDelayMs);
      const report = new Uint8Array(64);
      report.set(new Uint8Array(data.buffer ?? data, data.byteOffset ?? 0, Math.min(64, data.byteLength ?? data.length)));
      this.take(report);
      if (this.options.goneAfterReports >= 0 && this.reports.length >= this.options.goneAfterReports) this.unplug();
    }

    take(report) {
      this.reports.push(report);
      switch (report[0]) {
        case 0x02:
          if (this.options.answersStatus) {
            const reply = new Uint8Array(64);
            reply[0] = 0x02;
            reply[1] = this.options.statusByte;
            // As WebHID delivers it: after the send has resolved.
            setTimeout(() => {
              if (this.gone) return;
              const event = new Event('inputreport');
              event.data = new DataView(reply.buffer);
              event.device = this;
              event.reportId = 0;
              this.dispatchEvent(event);
            }, 0);
          }
          break;
        case 0x04:
          this.flash.fill(0xff);
          ++this.erases;
          break;
        case 0x05: {
          // Addressed in 16-bit units; 56 data bytes from report byte 8.
          const at = 2 * (report[1] | (report[2] << 8) | (report[3] << 16));
          const count = Math.min(report[5], 56);
          for (let i = 0; i < count && at + i < kFlashSize; ++i) this.flash[at + i] = report[8 + i];
          break;
        }
        case 0x08:
          ++this.resets;
          break;
        default:
          break;
      }
    }

    unplug() {
      if (this.gone) return;
      this.gone = true;
      this.opened = false;
      this.hid?.removeDevice(this);
    }
  }

  class FakeHid extends EventTarget {
    constructor() {
      super();
      this.attached = [];
      this.granted = new Set();
      this.chooses = null;  // what the device chooser picks; null: the first that matches
    }

    attach(options = {}, { granted = false } = {}) {
      const device = new FakeBootloader(options, this);
      this.attached.push(device);
      if (granted) this.granted.add(device);
      const event = new Event('connect');
      event.device = device;
      this.dispatchEvent(event);
      return device;
    }

    removeDevice(device) {
      this.attached = this.attached.filter((other) => other !== device);
      const event = new Event('disconnect');
      event.device = device;
      this.dispatchEvent(event);
    }

    async getDevices() { return this.attached.filter((device) => this.granted.has(device)); }

    async requestDevice({ filters }) {
      const matches = this.attached.filter((device) =>
        filters.some((filter) => device.vendorId === filter.vendorId && device.productId === filter.productId));
      const chosen = this.chooses ? matches.filter(this.chooses) : matches.slice(0, 1);
      for (const device of chosen) this.granted.add(device);
      return chosen;
    }
  }

  globalThis.OrvantaFake = { FakeHid, FakeBootloader, kFlashSize, kOldFirmware };
})();
