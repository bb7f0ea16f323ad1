// One timed run of the web page in a headless browser, printed as one line:
//   SETTING MODE B=DENOMINATOR: SECONDS s, peak MB above idle, ...
// SETTING: chromium-file (the page from the disk: IndexedDB chunks),
// chromium-http (from a web server here: the Origin Private File System) or
// firefox-file (from the disk: the Origin Private File System).
// MODE:
//   page     the whole run of B, every key typed ahead once the title screen
//            shows, from the first key until the exit status shows (every
//            file stored);
//   nostore  the same with the store switched off (the bytes written are
//            dropped in the page, the names still made);
//   floor    the storage floor: the page's own store writes files of the
//            nine sizes of B's files (from `sizes`, as the page run left
//            them) in the same buffers, through the same worker, as fast as
//            it takes them: made, written, synced, renamed, the folder
//            synced; no program runs.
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

async function main() {
  const [setting, mode, denominator = '9907'] = process.argv.slice(2);
  const page = path.resolve(process.env.PAGE);
  const profile = path.join(process.env.WORK, `profile-${Date.now()}-${process.pid}`);
  let browser;
  if (setting.startsWith('firefox')) {
    browser = await puppeteer.launch({ browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr', headless: true });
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
      [seconds, bytes] = await tab.evaluate(async (fileSizes) => {
        const store = window.pageTest.store;
        // Lines of digits, as the results files mostly are: IndexedDB
        // compresses what it stores, so not one line repeated.
        const block = new Uint8Array(1 << 20);
        for (let at = 0; at < block.length; ++at) block[at] = at % 80 === 79 ? 10 : 48 + Math.floor(Math.random() * 10);
        const started = performance.now();
        let total = 0;
        for (const [index, size] of fileSizes.entries()) {
          const name = `FLOOR_${index}.TXT`;
          const descriptor = store.open(`${name}.PART`, 2);
          for (let at = 0; at < size; at += block.length) {
            store.write(descriptor, block.subarray(0, Math.min(block.length, size - at)));
            if (store.tooManyOut()) await store.waitForBuffers();
          }
          if (await store.sync(descriptor)) throw new Error('the floor\'s sync failed');
          store.rename(`${name}.PART`, name, true);
          if (await store.syncFolder()) throw new Error('the floor\'s folder sync failed');
          store.close(descriptor);
          total += size;
        }
        await store.settle();
        return [(performance.now() - started) / 1000, total];
      }, sizes);
    } else {
      if (mode === 'nostore') await tab.evaluate(() => { window.pageTest.dropWrites(); });
      const started = Date.now();
      await tab.keyboard.type(`\n\n${denominator}\n${'\n'.repeat(9)}`);
      await tab.waitForFunction(() => document.getElementById('screen').dataset.exitStatus !== undefined,
        { timeout: 900000, polling: 50 });
      seconds = (Date.now() - started) / 1000;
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
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
