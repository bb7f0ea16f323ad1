// One timed run of the web page in a headless browser, printed as one line:
//   SETTING MODE B=DENOMINATOR: SECONDS s, peak MB above idle, ...
// SETTING: chromium-file (the page from the disk: IndexedDB chunks),
// chromium-http (from a web server here: the Origin Private File System) or
// firefox-file (from the disk: the Origin Private File System).
// MODE:
//   page     the whole run of B, every key handed to the page at once when the
//            title screen shows, timed in the page from then until the exit
//            status shows (every file stored);
//   nostore  the same with the store switched off (the bytes written are
//            dropped in the page, the names still made);
//   floor    the storage floor: files of the nine sizes of B's files (from
//            `sizes`, as the page run left them) written by a worker of
//            their own the fastest way the page's store allows (`floor`
//            below), timed in that worker; no program runs then. For
//            IndexedDB they are B's files themselves, made first by the
//            program with its store switched off (`capture`).
// The memory is the resident size of the browser's processes, summed,
// sampled every 20 ms during the run, less the same before the first key.
// Usage: node web_full_run.js SETTING MODE DENOMINATOR   with PAGE, MODULES
// and WORK set as for tests/web/page_test.js.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require(path.join(process.env.MODULES, 'puppeteer-core'));

/// The resident bytes of process `pid` and of every process below it.
function treeBytes(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch (error) {
      // gone meanwhile
    }
  }
  let bytes = 0;
  const stack = [pid];
  while (stack.length) {
    const at = stack.pop();
    try {
      const rss = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${at}/status`, 'utf8'));
      if (rss) bytes += Number(rss[1]) * 1024;
    } catch (error) {
      // gone meanwhile
    }
    stack.push(...(children.get(at) || []));
  }
  return bytes;
}

function serve(file) {
  const server = http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

/// The storage floor, run in the page: a worker of its own writes files of
/// `sizes` the fastest way the page's store (`kind`) allows, with nothing
/// else on its way, and gives [seconds, bytes]. Each file is made as the
/// page's are: written under a temporary name, made durable, then given its
/// name. The Origin Private File System: one sync access handle a file,
/// writes from one buffer, a flush, the handle closed, the file moved.
/// Where the browser lets two sync access handles share a file, a second
/// worker flushes it every 8 MiB as it is written, as the page's store does.
/// IndexedDB: the page's own files (`files`, each its bytes in 8 MiB
/// chunks): IndexedDB compresses what it stores, and the time it takes
/// depends on the bytes, so no others would do. Each chunk put in a
/// transaction of its own, every other one by a thread of its own beside
/// the worker (with its own connection: a value is copied and compressed on
/// the thread that puts it), three on their way; a file's record put once its
/// chunks are complete, in a strict transaction. For the Origin
/// Private File System the bytes are made before the clock starts.
/// The page's own worker holds its folder meanwhile: the floor writes into a
/// folder and a database of its own.
async function floor(sizes, kind) {
  const files = kind === 'opfs' ? [] : window.floorFiles;
  const putChunks = () => {
    /** @type {Promise<IDBDatabase>} */
    const opened = new Promise((resolve, reject) => {
      const request = indexedDB.open('floor', 1);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    opened.then(() => postMessage({ seq: 0 }));
    onmessage = async (event) => {
      const { seq, key, buffer } = event.data;
      const transaction = (await opened).transaction('chunks', 'readwrite');
      transaction.objectStore('chunks').put(buffer, key);
      transaction.oncomplete = () => postMessage({ seq, error: '' });
      transaction.onerror = transaction.onabort = () => postMessage({ seq, error: String(transaction.error) });
    };
  };
  const work = async () => {
    const piece = 8 << 20;
    const block = new Uint8Array(piece);
    // Lines of 78 digits, CR LF, running round one period of 9906 random
    // digits: a results file's digits are periods of B.
    const period = Array.from({ length: 9906 }, () => 48 + Math.floor(Math.random() * 10));
    for (let at = 0, digit = 0; at < block.length; ++at) {
      const column = at % 80;
      block[at] = column === 78 ? 13 : column === 79 ? 10 : period[digit++ % period.length];
    }
    const complete = (transaction) =>
      new Promise((resolve, reject) => {
        transaction.oncomplete = () => resolve();
        transaction.onerror = transaction.onabort = () => reject(transaction.error);
      });
    const { kind, sizes, files, putterSource } = await new Promise((resolve) => { onmessage = (event) => resolve(event.data); });
    let total = 0;
    let started;
    if (kind === 'opfs') {
      const root = await navigator.storage.getDirectory();
      const folder = await root.getDirectoryHandle('floor', { create: true });
      // The fastest writes measured here: 1 MiB in Chromium (its larger
      // writes through a sync access handle take up to four times as long),
      // 4 MiB in Firefox.
      const write = block.subarray(0, (navigator.userAgent.includes('Firefox') ? 4 : 1) << 20);
      // Where two sync access handles may hold one file ('readwrite-unsafe'),
      // a worker of its own flushes every 8 MiB while this one writes on, so
      // the disk takes the bytes as they come and the last flush has little
      // to wait for.
      const probe = await (await folder.getFileHandle('FLOOR_PROBE', { create: true })).createSyncAccessHandle({ mode: 'readwrite-unsafe' });
      const shared = probe.mode === 'readwrite-unsafe';
      probe.close();
      await folder.removeEntry('FLOOR_PROBE');
      let flusher = null;
      let pending = 0;
      let wake = null;
      if (shared) {
        const source = `let open = null, done = Promise.resolve();
          onmessage = (event) => { done = done.then(async () => {
            if (event.data === '') { open?.close(); open = null; }
            else {
              if (!open) open = await (await (await (await navigator.storage.getDirectory()).getDirectoryHandle('floor')).getFileHandle(event.data)).createSyncAccessHandle({ mode: 'readwrite-unsafe' });
              open.flush();
            }
            postMessage(0);
          }); };`;
        flusher = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
        flusher.onmessage = () => { pending -= 1; if (pending === 0 && wake) wake(); };
      }
      const ask = (what) => { pending += 1; flusher.postMessage(what); };
      const settled = () => new Promise((resolve) => { if (pending === 0) resolve(); else wake = resolve; });
      started = performance.now();
      for (const [index, size] of sizes.entries()) {
        const name = `FLOOR_${index}.PART`;
        const handle = await folder.getFileHandle(name, { create: true });
        const access = await (shared ? handle.createSyncAccessHandle({ mode: 'readwrite-unsafe' }) : handle.createSyncAccessHandle());
        let unsent = 0;
        for (let at = 0; at < size; at += write.length) {
          const part = write.subarray(0, Math.min(write.length, size - at));
          if (access.write(part, { at }) !== part.length) throw new Error('a short write');
          unsent += part.length;
          if (flusher && unsent >= 8 << 20 && pending < 2) {
            unsent = 0;
            ask(name);
          }
        }
        if (flusher) {
          ask('');
          await settled();
        }
        access.flush();
        access.close();
        await handle.move(`FLOOR_${index}.TXT`);
        total += size;
      }
      if (flusher) flusher.terminate();
    } else {
      const db = await new Promise((resolve, reject) => {
        const request = indexedDB.open('floor', 1);
        request.onupgradeneeded = () => {
          request.result.createObjectStore('files', { keyPath: 'name' });
          request.result.createObjectStore('chunks');
        };
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      // One thread of its own beside this one, as the page's store has.
      const thread = new Worker(URL.createObjectURL(new Blob([`(${putterSource})()`], { type: 'text/javascript' })));
      await new Promise((resolve) => { thread.onmessage = resolve; });
      const waiting = new Map();
      thread.onmessage = (event) => {
        const { resolve, reject } = waiting.get(event.data.seq);
        waiting.delete(event.data.seq);
        if (event.data.error) reject(new Error(event.data.error));
        else resolve();
      };
      let seq = 0;
      const put = (key, buffer) => {
        seq += 1;
        if (seq % 2 === 0) {
          const transaction = db.transaction('chunks', 'readwrite');
          transaction.objectStore('chunks').put(buffer, key);
          return complete(transaction);
        }
        thread.postMessage({ seq, key, buffer }, [buffer]);
        return new Promise((resolve, reject) => waiting.set(seq, { resolve, reject }));
      };
      started = performance.now();
      for (const [index, { chunks, size }] of files.entries()) {
        const puts = [];
        for (const [chunk, buffer] of chunks.entries()) {
          puts.push(put([index, chunk], buffer));
          if (puts.length > 3) await puts.shift();
        }
        await Promise.all(puts);
        const transaction = db.transaction('files', 'readwrite', { durability: 'strict' });
        transaction.objectStore('files').put({ name: `FLOOR_${index}.TXT`, id: index, size });
        await complete(transaction);
        total += size;
      }
    }
    postMessage([(performance.now() - started) / 1000, total]);
  };
  const worker = new Worker(URL.createObjectURL(new Blob([`(${work})()`], { type: 'text/javascript' })));
  const answer = new Promise((resolve, reject) => {
    worker.onmessage = (event) => resolve(event.data);
    worker.onerror = (event) => reject(new Error(event.message));
  });
  const transfer = files.flatMap((file) => file.chunks);
  worker.postMessage({ kind, sizes, files, putterSource: String(putChunks) }, transfer);
  const result = await answer;
  worker.terminate();
  return result;
}

/// A whole run, timed in the page as the floor is timed in its worker: every
/// key of `keys` handed to the page at once, and the clock stopped when the
/// exit status shows (every file stored). Its seconds.
async function timedRun(keys) {
  const screen = document.getElementById('screen');
  const ended = new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      if (screen.dataset.exitStatus === undefined) return;
      observer.disconnect();
      resolve(performance.now());
    });
    observer.observe(screen, { attributes: true, attributeFilter: ['data-exit-status'] });
  });
  const started = performance.now();
  for (const key of keys) window.pageTest.host.pressKey({ key });
  return ((await ended) - started) / 1000;
}

/// The keys of a whole run of B, typed ahead: the title's Enter and the
/// next, B, Enter, and one Enter a radix.
/** @param {string} denominator */
const keysOf = (denominator) => [...`\n\n${denominator}\n${'\n'.repeat(9)}`].map((key) => (key === '\n' ? 'Enter' : key));

/// The page's own files of B, for the IndexedDB floor: the program run with
/// every key typed ahead and its store switched off, each file's bytes kept
/// in the page as they are written, in 8 MiB chunks, and left in
/// window.floorFiles by name ({ size, chunks }).
async function capture(tab, denominator) {
  await tab.evaluate((piece) => {
    const { store } = window.pageTest;
    const written = new Map();
    window.floorWritten = written;
    store.write = (descriptor, bytes) => {
      const open = store.descriptors.get(descriptor);
      if (!open) return -pageLayout.badDescriptor;
      if (!written.has(open.node)) written.set(open.node, { size: 0, chunks: [] });
      const file = written.get(open.node);
      for (let from = 0; from < bytes.length; ) {
        const at = file.size % piece;
        if (at === 0) file.chunks.push(new Uint8Array(piece));
        const count = Math.min(piece - at, bytes.length - from);
        file.chunks[file.chunks.length - 1].set(bytes.subarray(from, from + count), at);
        file.size += count;
        from += count;
      }
      open.node.size += bytes.length;
      return bytes.length;
    };
  }, 8 << 20);
  await tab.evaluate(timedRun, keysOf(denominator));
  await tab.evaluate((piece) => {
    const files = [...window.floorWritten].filter(([, file]) => file.size > 0).sort(([a], [b]) => (a.name < b.name ? -1 : 1));
    window.floorFiles = files.map(([, { size, chunks }]) => ({
      size,
      chunks: chunks.map((chunk, index) => (size - index * piece >= piece ? chunk : chunk.slice(0, size - index * piece)).buffer),
    }));
    window.floorWritten = null;
  }, 8 << 20);
}

async function main() {
  const [setting, mode, denominator = '9907'] = process.argv.slice(2);
  const page = path.resolve(process.env.PAGE);
  const profile = path.join(process.env.WORK, `profile-${Date.now()}-${process.pid}`);
  let browser;
  if (setting.startsWith('firefox')) {
    browser = await puppeteer.launch({ browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr', headless: true, userDataDir: profile });
  } else {
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
  }
  const server = setting.endsWith('http') ? await serve(page) : null;
  // (?test: the page's test object, window.pageTest.)
  const url = server ? `http://127.0.0.1:${server.address().port}/klasmata.html?test` : `file://${page}?test`;
  try {
    const tab = await browser.newPage();
    tab.on('dialog', (dialog) => dialog.accept());
    await tab.goto(url);
    await tab.waitForFunction(() => document.getElementById('screen').dataset.cursor, { timeout: 60000 });
    const store = await tab.evaluate(() => document.body.dataset.store);
    if (mode === 'floor' && store === 'idb') await capture(tab, denominator);
    const pid = browser.process().pid;
    await new Promise((wake) => setTimeout(wake, 500));
    const idle = treeBytes(pid);
    let peak = idle;
    const sampler = setInterval(() => {
      peak = Math.max(peak, treeBytes(pid));
    }, 20);
    let seconds;
    let bytes;
    if (mode === 'floor') {
      const sizes = fs.readFileSync(path.join(process.env.WORK, `sizes-${denominator}`), 'utf8').trim().split(/\s+/).map(Number);
      [seconds, bytes] = await tab.evaluate(floor, sizes, store);
        } else {
      if (mode === 'nostore') await tab.evaluate(() => { window.pageTest.dropWrites(); });
      seconds = await tab.evaluate(timedRun, keysOf(denominator));
      const status = await tab.evaluate(() => document.getElementById('screen').dataset.exitStatus);
      if (status !== '0') throw new Error(`exit status ${status}`);
      const files = await tab.evaluate(() => window.pageTest.store.listFolder());
      bytes = files.reduce((sum, file) => sum + file.size, 0);
      if (mode === 'page') {
        const short = files.filter((file) => file.stored !== file.size);
        if (short.length) throw new Error(`not stored whole: ${JSON.stringify(short)}`);
        fs.writeFileSync(path.join(process.env.WORK, `sizes-${denominator}`), files.map((file) => file.size).join(' '));
      }
    }
    clearInterval(sampler);
    console.log(`${setting} ${mode} B=${denominator}: ${seconds.toFixed(3)} s, peak ${((peak - idle) / 1e6).toFixed(0)} MB ` +
      `above idle (${(idle / 1e6).toFixed(0)} MB), ${bytes} bytes, store ${store}`);
  } finally {
    await browser.close();
    if (server) server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
