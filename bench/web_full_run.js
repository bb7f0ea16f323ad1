// One whole run of the web page in headless Chromium, every key typed ahead
// once the title screen shows: prints the seconds from the first key to the
// end (the exit status shown, the files saved), the frames the page drew, the
// files' bytes, and the bytes IndexedDB holds for them; fails when those
// differ.
// Usage: node web_full_run.js DENOMINATOR   with PAGE, MODULES and WORK set
// as for tests/web/page_test.js.
'use strict';

const path = require('path');
const puppeteer = require(path.join(process.env.MODULES, 'puppeteer-core'));

async function main() {
  const denominator = process.argv[2] || '9907';
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${path.join(process.env.WORK, `profile-${Date.now()}`)}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
  try {
    const page = await browser.newPage();
    await page.goto(`file://${path.resolve(process.env.PAGE)}`);
    await page.waitForFunction(() => document.getElementById('screen').dataset.cursor);
    await page.evaluate(() => {
      const host = window.klasmataHost;
      const draw = host.draw.bind(host);
      window.framesDrawn = 0;
      host.draw = () => {
        window.framesDrawn += 1;
        draw();
      };
    });
    const started = Date.now();
    for (const key of ['Enter', 'Enter', ...denominator, 'Enter', ...Array(9).fill('Enter')]) {
      await page.keyboard.press(key);
    }
    await page.waitForFunction(() => document.getElementById('screen').dataset.exitStatus !== undefined,
      { timeout: 900000, polling: 50 });
    const seconds = (Date.now() - started) / 1000;
    const status = await page.evaluate(() => document.getElementById('screen').dataset.exitStatus);
    const frames = await page.evaluate(() => window.framesDrawn);
    const bytes = await page.evaluate(() => window.klasmataHost.listFolder().reduce((sum, file) => sum + file.size, 0));
    // The folder as IndexedDB holds it: each file an entry, its bytes a Blob.
    const stored = await page.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open('/klasmata');
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        const all = request.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAll();
        all.onerror = () => reject(all.error);
        all.onsuccess = () => resolve(all.result.reduce((sum, entry) => sum + (entry.contents ? entry.contents.size : 0), 0));
      };
    }));
    console.log(`page B=${denominator}: ${seconds.toFixed(3)} s, exit status ${status}, ${frames} frames (${(frames / seconds).toFixed(0)} a second), ${bytes} bytes, ${stored} in IndexedDB`);
    if (stored !== bytes) throw new Error(`IndexedDB holds ${stored} bytes of the folder's ${bytes}`);
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
