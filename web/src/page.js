// The page: a firmware file read by the project's reader, and the project's update sequence sent
// to the bootloader over WebHID, both in WebAssembly (orvanta-core.js). Its texts are the
// window's and the layers', in English or, where the browser prefers it, in German.
import { loadOrvanta } from './orvanta-core.js';

const kMaxDetailLines = 10000;
const $ = (id) => document.getElementById(id);

// The language the browser prefers among those the page has.
function preferredLanguage() {
  for (const language of navigator.languages ?? [navigator.language ?? 'en']) {
    const base = language.toLowerCase().split('-')[0];
    if (base === 'en' || base === 'de') return base;
  }
  return 'en';
}

// "1:05", or "0:09".
function clockText(milliseconds) {
  const seconds = Math.round(milliseconds / 1000);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

function hex(value) {
  return `0x${value.toString(16).toUpperCase().padStart(6, '0')}`;
}

async function start() {
  const core = await loadOrvanta();
  const language = preferredLanguage();
  if (language !== 'en') {
    const response = await fetch(`${language}.json`);
    if (response.ok) core.setTranslations(await response.json());
    document.documentElement.lang = language;
  }
  const t = core.t;
  for (const element of document.querySelectorAll('[data-text]')) element.textContent = t(element.dataset.text);
  document.title = t('title');
  $('progress').setAttribute('aria-label', t('progress'));

  const state = {
    file: null,        // what the last reading found
    board: null,       // the bootloader found: {path}
    busy: false,       // an update runs
    detailLines: [],
  };

  const say = (text) => {
    $('status').textContent = text;
  };
  const addDetails = (text) => {
    if (!text) return;
    const lines = text.replace(/\r/g, '').split('\n');
    if (lines[lines.length - 1] === '') lines.pop();
    state.detailLines.push(...lines);
    if (state.detailLines.length > kMaxDetailLines) state.detailLines.splice(0, state.detailLines.length - kMaxDetailLines);
    const pane = $('detail-lines');
    const following = pane.scrollTop + pane.clientHeight >= pane.scrollHeight - 2;
    pane.textContent = state.detailLines.join('\n');
    if (following) pane.scrollTop = pane.scrollHeight;
  };
  const setMark = (mark, ok) => {
    mark.textContent = ok ? '✓' : '✗';
    mark.classList.toggle('ok', ok);
  };
  const refresh = () => {
    const fileOk = state.file?.ok === true;
    setMark($('file-mark'), fileOk);
    $('file-state').textContent = fileOk ? t('valid') : t('noValidFile');
    setMark($('board-mark'), state.board !== null);
    $('board-state').textContent = state.board !== null ? t('present') : t('absent');
    $('update').disabled = state.busy || !fileOk || state.board === null;
    $('stop').disabled = !state.busy;
    $('connect').disabled = state.busy || !navigator.hid;
    $('file').disabled = state.busy;
  };

  // --- The firmware file ---

  // The reason a reading failed, with its line: "line 126: checksum mismatch".
  const failureOf = (reading) => {
    if (reading.read) return t('nothingToWrite', [`0x${core.texts.firstSentOffset.toString(16)}`]);
    const reason = core.translate(reading.reason);
    return reading.line > 0 ? t('failureOnLine', [String(reading.line), reason]) : reason;
  };
  const showSummary = (reading) => {
    const summary = $('summary');
    const warnings = $('warnings');
    const hash = $('sha256');
    summary.hidden = warnings.hidden = hash.hidden = !reading.ok;
    warnings.replaceChildren();
    if (!reading.ok) return;
    summary.textContent = `${t('range', [
      t('records', [], reading.records), t('dataBytes', [], reading.dataBytes), hex(reading.firstAddress),
      hex(reading.lastAddress)])} ${t('updateSends', [clockText(reading.estimateMs)], reading.blocks)}`;
    const shown = reading.warnings.slice(0, core.texts.warningsShown);
    for (const warning of shown) {
      const item = document.createElement('li');
      item.textContent = t('warning', [core.translate(warning)]);
      warnings.append(item);
    }
    if (reading.warnings.length > shown.length) {
      const item = document.createElement('li');
      item.textContent = t('moreWarnings', [], reading.warnings.length - shown.length);
      warnings.append(item);
    }
    warnings.hidden = reading.warnings.length === 0;
    hash.textContent = t('sha256', [reading.fileSha256]);
  };
  const readFile = async (file) => {
    if (state.busy) return say(t('waitForUpdate'));
    if (!/\.(hex|HEX)$/.test(file.name)) return say(t('notHex', [file.name]));
    say(t('reading'));
    const bytes = new Uint8Array(await file.arrayBuffer());
    const reading = await core.read(bytes);
    addDetails(core.takeDetails());
    state.file = reading;
    showSummary(reading);
    say(reading.ok ? t('opened') : t('corrupt', [failureOf(reading)]));
    if (!reading.ok) $('details').open = true;  // at the failing line, the last one
    refresh();
  };
  $('file').addEventListener('change', () => {
    if ($('file').files.length > 0) readFile($('file').files[0]);
  });
  const drop = $('drop');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    if (event.dataTransfer.files.length === 1) readFile(event.dataTransfer.files[0]);
  });

  // --- The bootloader ---

  const lookForBoard = async () => {
    if (state.busy) return;
    core.hid.setDevices((await navigator.hid.getDevices()).filter(
      (device) => device.vendorId === core.texts.vendorId && device.productId === core.texts.productId));
    const look = await core.lookup();
    addDetails(core.takeDetails());
    state.board = look.found ? { path: look.path } : null;
    refresh();
  };
  if (!navigator.hid || !window.isSecureContext) {
    $('no-webhid').textContent = window.isSecureContext ? t('noWebHid') : t('insecure');
    $('no-webhid').hidden = false;
  } else {
    navigator.hid.addEventListener('connect', lookForBoard);
    navigator.hid.addEventListener('disconnect', (event) => {
      // During an update the bridge hears of it at once; the outcome says the rest.
      if (state.busy) {
        core.hid.setDevices(core.hid.devices().filter((device) => device !== event.device));
        return;
      }
      lookForBoard();
    });
    $('connect').addEventListener('click', async () => {
      try {
        const granted = await navigator.hid.requestDevice({
          filters: [{ vendorId: core.texts.vendorId, productId: core.texts.productId }],
        });
        if (granted.length === 0) say(t('noneChosen'));
      } catch {
        say(t('noneChosen'));
      }
      await lookForBoard();
    });
    await lookForBoard();  // a device granted on an earlier visit
  }

  // --- The update ---

  const progress = $('progress');
  const time = $('time');
  let clock = null;
  const showTime = () => {
    if (!clock) return;
    const elapsed = performance.now() - clock.started;
    let left = 0;
    const pause = 3000;
    if (clock.sent === 0) {
      left = Math.max(0, pause - elapsed) + clock.guess * clock.total + pause;
    } else if (clock.sent < clock.total) {
      // The rate so far, weighed against the summary's guess while it rests on little.
      const sending = performance.now() - clock.firstBlock;
      const trust = Math.min(1, sending / 2000);
      const perBlock = (sending / clock.sent) * trust + clock.guess * (1 - trust);
      left = perBlock * (clock.total - clock.sent) + pause;
    } else {
      left = Math.max(0, pause - (performance.now() - clock.lastBlock));
    }
    time.textContent = t('time', [clockText(elapsed), clockText(left)]);
  };
  const onProgress = (sent, total) => {
    const now = performance.now();
    if (clock.sent === 0) clock.firstBlock = now;
    if (sent === total) clock.lastBlock = now;
    clock.sent = sent;
    clock.total = total;
    progress.max = total;
    progress.value = sent;
  };
  const sayOutcome = (result) => {
    const why = result.why ? core.translate(result.why) : '';
    switch (result.outcome) {
      case 'done':
        return;  // "Update done ..." came as the last status
      case 'stopped':
        return say(t('stopped', [why]));
      case 'no bootloader':
        return say(t('noBootloader', [why]));
      default:
        return say(t(result.erased ? 'failedHalfWritten' : 'failed', [why]));
    }
  };
  const runUpdate = async () => {
    state.busy = true;
    refresh();
    const blocks = state.file.blocks;
    clock = { started: performance.now(), sent: 0, total: blocks, guess: 1, firstBlock: 0, lastBlock: 0 };
    progress.max = blocks;
    progress.value = 0;
    showTime();
    const ticking = setInterval(showTime, 1000);
    const detailsTaken = setInterval(() => addDetails(core.takeDetails()), 250);
    const warn = (event) => {
      event.preventDefault();
      event.returnValue = t('leave');
      return t('leave');
    };
    window.addEventListener('beforeunload', warn);
    try {
      const result = await core.update(state.board.path, (status) => say(core.translate(status)), onProgress);
      sayOutcome(result);
      if (result.outcome === 'done') {
        progress.value = progress.max;
        time.textContent = t('took', [clockText(performance.now() - clock.started)]);
      } else {
        progress.value = 0;
        time.textContent = '';
        $('details').open = true;
      }
    } finally {
      clearInterval(ticking);
      clearInterval(detailsTaken);
      addDetails(core.takeDetails());
      window.removeEventListener('beforeunload', warn);
      clock = null;
      state.busy = false;
      await lookForBoard();
      refresh();
    }
  };
  $('update').addEventListener('click', async () => {
    if (state.busy || !state.file?.ok || !state.board) return;
    // One update per bootloader, whichever tab runs it.
    const name = `orvanta-update ${core.texts.vendorId}:${core.texts.productId}`;
    if (!navigator.locks) return runUpdate();
    await navigator.locks.request(name, { ifAvailable: true }, async (lock) => {
      if (!lock) return say(t('otherTab'));
      return runUpdate();
    });
  });
  $('stop').addEventListener('click', () => core.stop());

  // --- Details ---

  $('save').addEventListener('click', () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([`${state.detailLines.join('\n')}\n`], { type: 'text/plain' }));
    link.download = 'orvanta-details.txt';
    link.click();
    URL.revokeObjectURL(link.href);
  });

  refresh();
  document.body.dataset.ready = 'true';  // for the page's tests
}

start();
