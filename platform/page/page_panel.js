// The page beside the screen: the run's state and progress, the results
// files with Download and View, Download all, Delete, Run again; and the
// run itself: the folder held for this page alone, opened, then the program
// started. Numbers and states show in Greek and in English.
'use strict';

/// `count` with its thousands grouped: 1.073 in Greek, 1,073 in English.
function pageGrouped(count, separator) {
  return String(count).replace(/\B(?=(\d{3})+$)/g, separator);
}

/// The bytes of B's nine results files at the least: one byte for each digit
/// of each fraction's period, in each radix (the fractions' lines hold more).
function pageLeastBytes(denominator) {
  const gcd = (a, b) => (b === 0 ? a : gcd(b, a % b));
  let bytes = 0;
  for (let radix = 2; radix <= 10; ++radix) {
    const periods = new Map();
    for (let n = 1; n < denominator; ++n) {
      let d = denominator / gcd(n, denominator);
      for (let common = gcd(d, radix); common > 1; common = gcd(d, radix)) d /= common;
      if (!periods.has(d)) {
        let length = 0;
        if (d > 1) {
          let power = radix % d;
          length = 1;
          while (power !== 1) {
            power = (power * radix) % d;
            length += 1;
          }
        }
        periods.set(d, length);
      }
      bytes += periods.get(d);
    }
  }
  return bytes;
}

(() => {
  const $ = (id) => document.getElementById(id);
  const screenElement = $('screen');
  const stopButton = $('stop');
  const againButton = $('again');
  const deleteButton = $('delete');
  const downloadAllButton = $('download-all');
  const downloadCopiesButton = $('download-all-utf8');
  const stateLine = $('state');
  const detailLine = $('detail');
  const storeLine = $('store-note');
  const progressRow = $('progress-row');
  const fileList = $('files');
  const viewer = $('viewer');
  let output = '';
  // Set from the first fraction listed until the program is back at its
  // start (its progress note at radix 0) or has ended: the results files
  // are being written, so Delete waits.
  let writing = false;
  let lastNote = '';
  // The progress note when the program last took a key after a wait.
  let noteAtResume = '';
  let ending = null;  // how the run ended: finished, stopped, error, page
  let shownRadix = 0;  // the radix of the last progress shown
  let checkedRoom = 0;  // the denominator whose room was checked

  const store = new PageStore($('store-worker').textContent, {
    onStored: () => showFiles(),
    onFailure: (code, message) => {
      storeLine.textContent = code === pageLayout.storeFull
        ? 'Ο χώρος αποθήκευσης του φυλλομετρητή γέμισε: τα αρχεία που τελείωσαν μένουν ακέραια. ' +
          'Σβήστε αποτελέσματα για να συνεχίσετε. / The browser\'s storage is full: the files ' +
          'finished are kept whole. Delete results to go on.'
        : `Δεν σώθηκαν τα αρχεία / Files not saved: ${message}`;
    },
    onBusy: () => {
      stateLine.textContent = 'Η σελίδα τρέχει σε άλλη καρτέλα: περιμένει να κλείσει εκείνη / ' +
        'The page is running in another tab: waiting for it to close';
    },
    onLost: () => {
      stateLine.textContent = 'Άλλη καρτέλα πήρε τα αρχεία / Another tab took the files';
    },
  });
  const screen = new PageScreen(screenElement);
  const host = new KlasmataHost(screen, store, {
    onState: () => showState(),
    onDraw: () => showProgress(),
  });
  window.klasmataHost = host;
  window.klasmataStore = store;
  const focusScreen = pageWireKeys(host, {
    screen: screenElement, typing: $('typing'), keypad: $('keypad'), viewer, closeViewer,
  });
  const summary = new KlasmataSummary($('summary'), $('summary-download'), () => focusScreen());
  window.klasmataSummary = summary;
  // Until a run begins (or while another tab holds the folder), no key or
  // button of the run's is offered.
  showState();

  function sizeText(size) {
    return `${pageGrouped(size, '.')} byte / ${pageGrouped(size, ',')} ${size === 1 ? 'byte' : 'bytes'}`;
  }

  /// `element` shows `greek` and, on a line of its own, `english` (which
  /// begins with " / ", so that the text reads "greek / english").
  function showBoth(element, greek, english) {
    if (element.textContent === greek + english) return;
    const second = document.createElement('span');
    second.className = 'second';
    second.textContent = english;
    element.replaceChildren(greek, second);
  }

  function noteKey(note) {
    return `${note.radix} ${note.fraction} ${note.fractions} ${note.notes}`;
  }

  /// Follows the program: whether it writes results files now.
  function follow() {
    const progress = host.progress();
    const note = noteKey(progress);
    if (note !== lastNote) {
      lastNote = note;
      writing = progress.radix > 0;
      if (progress.radix && progress.fractions && checkedRoom !== progress.fractions + 1) {
        checkedRoom = progress.fractions + 1;
        checkRoom(checkedRoom);
      }
    }
    if (host.state === 'ended') writing = false;
  }

  /// Says in words when B's files will not fit in what the browser lets the
  /// page keep.
  async function checkRoom(denominator) {
    const room = await PageStore.room();
    const least = pageLeastBytes(denominator);
    if (room === null || least <= room) return;
    const megabytes = (bytes) => Math.max(1, Math.round(bytes / 1e6));
    storeLine.textContent = `Τα αρχεία του Β = ${denominator} χρειάζονται τουλάχιστον ${megabytes(least)} MB, ` +
      `ο φυλλομετρητής αφήνει περίπου ${megabytes(room)} MB: δεν θα χωρέσουν. / The files of ` +
      `B = ${denominator} need at least ${megabytes(least)} MB and the browser leaves about ` +
      `${megabytes(room)} MB: they will not fit.`;
  }

  /// Delete is offered once the run has ended, or while it waits with no
  /// results file being written, and only when there is something to delete.
  function deleteOffered() {
    const state = host.state;
    return (state === 'ended' || (state === 'waiting' && !writing)) && store.listFolder().length > 0;
  }

  function showState() {
    follow();
    const state = host.state;
    const active = state === 'running' || state === 'waiting';
    if (state === 'running' && document.body.dataset.state === 'waiting') noteAtResume = lastNote;
    stopButton.disabled = !active;
    if (!active) pageDisarmStop(stopButton);
    for (const key of document.querySelectorAll('#keypad button')) key.disabled = !active;
    deleteButton.disabled = !deleteOffered();
    againButton.hidden = state !== 'ended';
    document.body.dataset.state = state;
    if (active) {
      showRunState();
    } else if (state === 'ended' && ending) {
      stateLine.textContent = {
        finished: 'Τελείωσε / Finished',
        stopped: 'Σταμάτησε / Stopped',
        error: 'Σταμάτησε από σφάλμα / Stopped by an error',
        page: 'Σφάλμα της σελίδας / Page error',
      }[ending];
    }
    showProgress();
  }

  /// While the program runs: what it waits for, as its own note says (the
  /// screen shows that prompt already while the page stores what came
  /// before it), else that it works.
  function showRunState() {
    const text = {
      line: 'Περιμένει το ΕΝΤΕΡ σου / Waiting for your Enter',
      number: 'Περιμένει τον παρονομαστή / Waiting for the denominator',
    }[host.entry()] || 'Υπολογίζει / Working';
    if (stateLine.textContent !== text) stateLine.textContent = text;
  }

  /// The progress row: the radix being listed and its fraction last shown,
  /// while a listing goes on, at the pause after it and after the end.
  function showProgress() {
    follow();
    if (host.state === 'running' || host.state === 'waiting') showRunState();
    const note = host.progress();
    // A new radix has begun: its file shows in the list as being written.
    if (note.radix !== shownRadix) {
      shownRadix = note.radix;
      showFiles();
    }
    const shown = note.radix > 0 && !(host.state === 'waiting' && lastNote === noteAtResume);
    progressRow.hidden = !shown;
    if (!shown) return;
    const place = note.radix - 1;
    const greek = `Βάση ${note.radix} (${place} από 9) · κλάσμα ${pageGrouped(note.fraction, '.')} από ` +
      `${pageGrouped(note.fractions, '.')}`;
    const english = ` / Radix ${note.radix} (${place} of 9) · fraction ${pageGrouped(note.fraction, ',')} of ` +
      `${pageGrouped(note.fractions, ',')}`;
    showBoth($('progress-text'), greek, english);
    $('progress-bar').value = (place - 1 + note.fraction / note.fractions) / 9;
  }

  // ---- The files -------------------------------------------------------------

  /// The folder's results files, one entry per radix file: a complete file
  /// (stored for good under its final name, whole), or one whose radix did
  /// not finish (its final name empty, the part written kept under the
  /// temporary name, being written now, or not yet stored).
  function resultsEntries() {
    const files = store.listFolder();
    const byName = new Map(files.map((file) => [file.name, file]));
    const entries = [];
    const suffix = pageLayout.partSuffix;
    for (const file of files) {
      if (file.partial) {
        const name = file.name.slice(0, -suffix.length);
        if (!byName.has(name)) entries.push({ name, complete: false });
        continue;
      }
      const complete = file.size > 0 && file.stored === file.size && !byName.has(`${file.name}${suffix}`);
      entries.push({ name: file.name, size: file.size, complete });
    }
    return entries;
  }

  function radixOf(name) {
    const match = /^\d{4}_(\d{2})\.TXT$/.exec(name);
    return match ? String(Number(match[1])) : '';
  }

  function showFiles() {
    fileList.textContent = '';
    const entries = resultsEntries();
    for (const entry of entries) {
      const item = document.createElement('li');
      item.dataset.name = entry.name;
      const line = document.createElement('div');
      line.className = 'line';
      const name = document.createElement('span');
      name.className = 'name';
      name.textContent = entry.name;
      line.append(name);
      const note = document.createElement(entry.complete ? 'span' : 'div');
      note.className = 'note';
      if (entry.complete) {
        note.textContent = sizeText(entry.size);
        const download = document.createElement('button');
        download.type = 'button';
        download.className = 'download';
        download.textContent = 'Λήψη / Download';
        download.onclick = () => downloadFile(entry.name);
        const view = document.createElement('button');
        view.type = 'button';
        view.className = 'view';
        view.textContent = 'Προβολή / View';
        view.onclick = () => viewFile(entry.name);
        const readable = document.createElement('button');
        readable.type = 'button';
        readable.className = 'readable';
        readable.textContent = 'UTF-8';
        readable.title = 'Αντίγραφο σε UTF-8, για tablet και κινητό / A UTF-8 copy, for tablets and phones';
        readable.onclick = () => downloadReadable(entry.name);
        const buttons = document.createElement('span');
        buttons.className = 'buttons';
        buttons.append(download, readable, view);
        // The size beside the name, the buttons together below them.
        line.append(note, buttons);
        item.append(line);
        fileList.append(item);
        continue;
      }
      item.className = 'unfinished';
      const radix = radixOf(entry.name);
      note.textContent = host.state === 'ended' || !writing
        ? `βάση ${radix}: ατελές, δεν ολοκληρώθηκε / radix ${radix}: incomplete, not finished`
        : `βάση ${radix}: γράφεται / radix ${radix}: being written`;
      item.append(line, note);
      fileList.append(item);
    }
    downloadAllButton.disabled = downloadCopiesButton.disabled = !entries.some((entry) => entry.complete);
    deleteButton.disabled = !deleteOffered();
    showDeleteOne(entries);
  }

  function offer(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  async function downloadFile(name) {
    const blob = await store.fileBlob(name);
    offer(new Blob([blob], { type: 'application/octet-stream' }), name);
    focusScreen();
  }

  /// The most bytes a zip may hold in the page's memory: Chromium fails, now
  /// and then, to read back Blobs held in memory past about 500 MiB in all
  /// (measured: B = 9907's 636 MB, from IndexedDB or as UTF-8 copies).
  const zipMemoryBytes = 256 << 20;

  /// The name of a file's UTF-8 copy: 0007_02.TXT gives 0007_02-utf8.txt.
  function readableName(name) {
    return name.replace(/\.TXT$/i, '') + '-utf8.txt';
  }

  async function downloadReadable(name) {
    const bytes = new Uint8Array(await (await store.fileBlob(name)).arrayBuffer());
    offer(screen.readableBlob(bytes), readableName(name));
    focusScreen();
  }

  /// Download all: the finished files in one zip, byte for byte as stored;
  /// `withCopies`, beside them a folder utf8/ of their UTF-8 copies. Named
  /// after B when it holds one B's files.
  async function downloadAll(withCopies) {
    const complete = resultsEntries().filter((entry) => entry.complete);
    const total = complete.reduce((sum, entry) => sum + entry.size, 0);
    // What the zip holds in memory: the UTF-8 copies, and the originals too
    // where the store gives them back in memory (IndexedDB; the private
    // file system gives them from its disk).
    const inMemory = (withCopies ? total : 0) + (store.kind === 'opfs' ? 0 : total);
    const megabytes = Math.round(total / 1e6);
    if (inMemory > zipMemoryBytes) {
      storeLine.textContent = withCopies && store.kind === 'opfs'
        ? `Τα αρχεία είναι ${megabytes} MB, πολλά για ένα zip με αντίγραφα UTF-8: κατεβάστε τα με ` +
          '«Κατέβασμα όλων» και το αντίγραφο UTF-8 του καθενός χωριστά. / ' +
          `The files are ${megabytes} MB, too many for one zip with UTF-8 copies: download them ` +
          'with Download all, and each one\'s UTF-8 copy on its own.'
        : `Τα αρχεία είναι ${megabytes} MB, πολλά για ένα zip σε αυτόν τον φυλλομετρητή: ` +
          'κατεβάστε το καθένα χωριστά. / ' +
          `The files are ${megabytes} MB, too many for one zip in this browser: download each one ` +
          'on its own.';
      return;
    }
    const buttons = [downloadAllButton, downloadCopiesButton];
    for (const button of buttons) button.disabled = true;
    try {
      const files = [];
      const copies = [];
      for (const entry of complete) {
        const blob = await store.fileBlob(entry.name);
        const time = new Date(blob.lastModified);
        files.push({ name: entry.name, blob, time });
        if (withCopies) {
          const copy = screen.readableBlob(new Uint8Array(await blob.arrayBuffer()));
          copies.push({ name: `utf8/${readableName(entry.name)}`, blob: copy, time });
        }
      }
      const denominators = new Set(files.map((file) => file.name.slice(0, 4)));
      const single = denominators.size === 1 && /^\d{4}$/.test([...denominators][0]);
      const name = single ? `klasmata-${[...denominators][0]}` : 'klasmata';
      offer(await klasmataZip([...files, ...copies]), `${name}${withCopies ? '-utf8' : ''}.zip`);
    } catch (error) {
      storeLine.textContent = 'Ο φυλλομετρητής δεν έφτιαξε το zip: κατεβάστε τα αρχεία χωριστά. / ' +
        `The browser could not make the zip (${error.name || error}): download the files one by one.`;
    } finally {
      for (const button of buttons) button.disabled = false;
      focusScreen();
    }
  }
  downloadAllButton.onclick = () => downloadAll(false);
  downloadCopiesButton.onclick = () => downloadAll(true);

  // A long file is shown in part: the whole of it is for Download.
  const viewLimit = 2 * 1024 * 1024;

  async function viewFile(name) {
    const blob = await store.fileBlob(name);
    const bytes = new Uint8Array(await blob.slice(0, viewLimit).arrayBuffer());
    $('viewer-name').textContent = blob.size > viewLimit
      ? `${name} — τα πρώτα ${pageGrouped(viewLimit, '.')} από ${pageGrouped(blob.size, '.')} byte / ` +
        `the first ${pageGrouped(viewLimit, ',')} of ${pageGrouped(blob.size, ',')} bytes`
      : name;
    $('viewer-text').textContent = screen.textOf(bytes);
    viewer.hidden = false;
    $('viewer-text').focus();
  }

  function closeViewer() {
    viewer.hidden = true;
    focusScreen();
  }

  $('viewer-close').onclick = closeViewer;

  /// A button for each denominator whose files are stored: deletes those
  /// alone, so that B can be run again while the others stay.
  function showDeleteOne(entries) {
    const box = $('delete-one');
    box.textContent = '';
    const denominators = [...new Set(entries.map((entry) => entry.name.slice(0, 4)).filter((b) => /^\d{4}$/.test(b)))];
    for (const denominator of denominators) {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.denominator = denominator;
      button.textContent = `Σβήσιμο ${denominator}_* / Delete ${denominator}_*`;
      button.disabled = !deleteOffered();
      button.onclick = () => deleteDenominator(denominator);
      box.append(button);
    }
  }

  async function deleteDenominator(denominator) {
    if (!deleteOffered()) return;
    const names = store.listFolder().map((file) => file.name).filter((name) => name.startsWith(`${denominator}_`));
    if (!confirm(`Να σβηστούν τα αρχεία ${names.join(', ')}; / Delete the files ${names.join(', ')}?`)) return;
    if (!deleteOffered()) return;
    store.forgetFailure();
    storeLine.textContent = '';
    for (const name of names) store.remove(name);
    await store.syncFolder();
    showFiles();
    focusScreen();
  }

  deleteButton.onclick = async () => {
    if (deleteButton.disabled) return;
    if (!confirm('Να σβηστούν όλα τα αρχεία αποτελεσμάτων; / Delete all results files?')) return;
    if (deleteButton.disabled) return;
    store.forgetFailure();
    storeLine.textContent = '';
    await store.removeAll();
    showFiles();
    focusScreen();
  };

  againButton.onclick = () => {
    run();
  };

  // Leaving the page while a file is on its way to the store asks first.
  window.addEventListener('beforeunload', (event) => {
    if (!store.busy()) return;
    event.preventDefault();
    event.returnValue = '';
  });
  window.addEventListener('pagehide', () => store.release());

  // The layout and the screen's size, from the window's size alone: chosen
  // when the page opens and again when the window changes (a resize, a
  // device turned), never when the panel fills (the summary, the files), so
  // the screen never jumps. Beside: the side column (the bar and the panel)
  // right of the screen, where the window is wide; stacked: the panel below
  // the screen and the bar fixed to the window's bottom.
  const leastSideBySide = 1000;  // px of window width
  const leastReadable = 9;  // px of screen text, below which a phone upright suggests turning
  function fit() {
    const root = document.documentElement;
    const stacked = root.clientWidth < leastSideBySide || root.clientWidth <= (5 / 4) * root.clientHeight;
    root.dataset.layout = stacked ? 'stacked' : 'beside';
    const area = getComputedStyle($('screen-area'));
    const frame = getComputedStyle($('screen-frame'));
    const side = stacked ? 0 : $('bar').getBoundingClientRect().width;
    const width = root.clientWidth - side - parseFloat(area.paddingLeft) - parseFloat(area.paddingRight) -
      2 * parseFloat(frame.paddingLeft);
    const height = stacked ? Infinity : root.clientHeight - parseFloat(area.paddingTop) -
      parseFloat(area.paddingBottom) - 2 * parseFloat(frame.paddingTop);
    const context = document.createElement('canvas').getContext('2d');
    context.font = `100px ${getComputedStyle(screenElement).fontFamily}`;
    const cell = context.measureText('0').width / 100;
    const size = Math.max(4, Math.floor(Math.min(width / (80 * cell), height / (25 * 1.25)) * 100) / 100);
    screenElement.style.fontSize = `${size}px`;
    $('turn-hint').hidden = !(stacked && root.clientHeight > root.clientWidth && size < leastReadable);
  }
  window.addEventListener('resize', fit);
  fit();
  // Stacked, the page ends below the fixed bar, so that all of it can be
  // scrolled into sight.
  new ResizeObserver(() => {
    $('page').style.setProperty('--bar-height', `${$('bar').getBoundingClientRect().height}px`);
  }).observe($('bar'));

  // ---- A run -------------------------------------------------------------------

  /// The summary of the files stored before this run (after a reload), when
  /// they are one denominator's: a row for each radix finished, in order.
  function showStoredSummary(module) {
    const finished = resultsEntries().filter((entry) => entry.complete)
      .map((entry) => /^(\d{4})_(\d{2})\.TXT$/.exec(entry.name)).filter(Boolean);
    if (!finished.length || new Set(finished.map((match) => match[1])).size !== 1) return;
    for (const match of finished) summary.radixFinished(module, Number(match[1]), Number(match[2]));
    summary.showSoon();
  }

  async function run() {
    againButton.hidden = true;
    ending = null;
    writing = false;
    lastNote = noteAtResume = '';
    shownRadix = 0;
    checkedRoom = 0;
    output = '';
    delete screenElement.dataset.exitStatus;
    stateLine.textContent = 'Φόρτωση / Loading';
    detailLine.textContent = '';
    storeLine.textContent = '';
    let status;
    try {
      const module = await createKlasmata({
        host,
        noInitialRun: true,
        print: (text) => {
          output += text;
        },
        printErr: (text) => console.warn(text),
      });
      host.reset(module);
      store.beginRun(module);
      summary.watch(module, store);
      showStoredSummary(module);
      showFiles();
      focusScreen();
      status = await module.ccall('main', 'number', ['number', 'number'], [0, 0], { async: true });
    } catch (error) {
      ending = 'page';
      host.setState('ended');
      showState();
      detailLine.textContent = String(error);
      screenElement.dataset.exitStatus = 'error';
      return;
    }
    await store.settle();
    ending = status !== 0 ? 'error' : host.breakRequested() ? 'stopped' : 'finished';
    host.setState('ended');
    showState();
    showFiles();
    screenElement.dataset.exitStatus = String(status);
    detailLine.textContent = (output ? `${output}\n` : '') +
      `κατάσταση εξόδου ${status} / exit status ${status}`;
  }

  /// Opens the folder (moving in an earlier page's files), then runs.
  async function openAndRun(lease) {
    stateLine.textContent = 'Φόρτωση / Loading';
    let opened;
    try {
      opened = await store.openFolder(lease);
      document.body.dataset.store = opened.kind;
    } catch (error) {
      stateLine.textContent = 'Σφάλμα της σελίδας / Page error';
      detailLine.textContent = `Δεν ανοίγει ο χώρος αποθήκευσης / The storage does not open: ${error}`;
      screenElement.dataset.exitStatus = 'error';
      return;
    }
    showFiles();
    run();
    if (opened.moved) {
      storeLine.textContent = `Μεταφέρθηκαν ${opened.moved} αρχεία της προηγούμενης σελίδας / ` +
        `${opened.moved} files of the earlier page moved in`;
    }
  }

  // One page at a time keeps the folder: a second tab waits for the first,
  // through navigator.locks where the page has it, else through the store's
  // lease.
  if (navigator.locks) {
    navigator.locks.request('klasmata-folder', { ifAvailable: true }, (lock) => {
      if (lock) {
        openAndRun(false);
        return new Promise(() => {});
      }
      stateLine.textContent =
        'Η σελίδα είναι ανοιχτή και σε άλλη καρτέλα / The page is open in another tab';
      navigator.locks.request('klasmata-folder', () => {
        openAndRun(false);
        return new Promise(() => {});
      });
      return undefined;
    });
  } else {
    openAndRun(true);
  }
})();
