// The page's cases of its store: a second tab, a full store, two tabs
// without navigator.locks, reloads and Download all and Stop during
// B = 9907, the earlier page's folder moved in.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  pageUrl,
  reference,
  radixes,
  firefox,
  titleScreen,
  launch,
  rows,
  exitStatus,
  folder,
  stateText,
  waitForPrompt,
  waitForEnd,
  deleteAndWait,
  press,
  answer,
  expectRows,
  expect,
  lastRows,
  downloaded,
  downloadAndCompare,
  downloadedZip,
  shownFinished,
  storedSha,
  sha256,
  sums9907,
  typeAhead,
  test,
} = require('./harness.js');

test('a second tab waits until the first has closed, then runs', async ({ page, browser }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  const second = await browser.newPage();
  await second.goto(pageUrl);
  await second.waitForFunction(() => document.getElementById('state').textContent.includes('another tab'), {
    timeout: 10000,
  });
  expect(!(await second.evaluate(() => !!window.pageTest.host.module)), 'the second tab started the program');
  await page.close();
  await waitForPrompt(second, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  expectRows(await rows(second), titleScreen(), 1, 'title screen in the second tab');
});

/// files as the native program's; Stop and Run again still work.
/**
 * @param {Page} page
 * @param {string} downloads
 */
async function fillTheStore(page, downloads) {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await typeAhead(page, '941');
  expect((await waitForEnd(page)) === '1', `exit status ${await exitStatus(page)}`);
  const tail = lastRows(await rows(page), 1)[0];
  expect(/^Error 61 {2}at pgm-ctr: \d+$/.test(tail), `the screen ends with "${tail}"`);
  const note = await page.$eval('#store-note', (/** @type {Element} */ element) => element.textContent);
  expect(note.includes("The browser's storage is full"), `the store's sentence reads "${note}"`);
  expect(
    (await stateText(page)) === 'Σταμάτησε από σφάλμα / Stopped by an error',
    `the state reads ${await stateText(page)}`,
  );
  // Nothing short under a final name: each file there is empty or whole.
  const files = await folder(page);
  for (const file of files.filter((entry) => !entry.partial && entry.size > 0)) {
    expect(file.size === fs.statSync(path.join(reference, file.name)).size, `${file.name} stands short: ${file.size}`);
    expect(
      file.stored === file.size,
      `${file.name} is shown whole but ${file.stored} of its ${file.size} bytes are stored`,
    );
  }
  const finished = await shownFinished(page);
  expect(finished.length >= 1 && finished.length < 9, `finished: ${finished}`);
  for (const name of finished) {
    await page.click(`#files li[data-name="${name}"] button.download`);
    const expected = fs.readFileSync(path.join(reference, name));
    expect(
      (await downloaded(downloads, name, expected.length)).equals(expected),
      `${name} differs from the native program's`,
    );
  }
  await page.click('#again');
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await page.click('#stop');
  await page.click('#stop');
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)} after Stop`);
}

// Each store the page uses, filled: Chromium keeps the files in the Origin
// Private File System over http (its quota set through DevTools) and in
// IndexedDB from the disk; Firefox keeps them in the Origin Private File
// System from the disk too (its quota set by a preference, in KiB).
test(
  'a full store (3 MiB) during B = 941 over http: error 61, a sentence, the finished files whole; Stop and Run again work',
  async ({ page, downloads, server }) => {
    const session = await page.createCDPSession();
    await session.send('Storage.overrideQuotaForOrigin', { origin: new URL(server).origin, quotaSize: 3 << 20 });
    await page.goto(server);
    await fillTheStore(page, downloads);
  },
  false,
  120,
);

test(
  'a full store (3 MiB) during B = 941 from the disk: error 61, a sentence, the finished files whole; Stop and Run again work',
  async ({ page, downloads }) => {
    if (!firefox) {
      // Chromium sets no quota for a page of the disk, whose files are in
      // IndexedDB: the storage worker's IndexedDB fails as the browser's does
      // when the quota is met, its transaction ended with QuotaExceededError.
      await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
      expect(
        (await page.evaluate(() => window.pageTest.store.kind)) === 'idb',
        'the page of the disk keeps no IndexedDB',
      );
      const [worker] = page.workers();
      await worker.evaluate((quota) => {
        let room = quota;
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function (value, key) {
          const request = put.call(this, value, key);
          room -= value.byteLength ?? 0;
          if (room < 0) {
            // As the browser ends it: after the put, before the commit.
            const { transaction } = this;
            request.addEventListener('success', () => {
              Object.defineProperty(transaction, 'error', {
                value: new DOMException('The quota has been exceeded.', 'QuotaExceededError'),
              });
              transaction.abort();
            });
          }
          return request;
        };
      }, 3 << 20);
      await fillTheStore(page, downloads);
      return;
    }
    const small = await launch(`${downloads}-small`, pageUrl, undefined, [], {
      'dom.quotaManager.temporaryStorage.fixedLimit': 3 << 10,
    });
    try {
      await waitForPrompt(small.page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
      // Every sentence of the store's note, kept: the room check's, as the
      // listing begins, comes before the full store's.
      await small.page.evaluate(() => {
        window.notesSeen = [];
        const note = document.getElementById('store-note');
        new MutationObserver(() => window.notesSeen.push(note.textContent)).observe(note, {
          childList: true,
          characterData: true,
          subtree: true,
        });
      });
      expect(
        (await small.page.evaluate(() => window.pageTest.store.kind)) === 'opfs',
        'the page keeps no private file system',
      );
      await fillTheStore(small.page, `${downloads}-small`);
      /** @type {string[]} */
      const notes = await small.page.evaluate(() => window.notesSeen);
      const pattern = /The files of B = 941 need at least (\d+) MB and the browser leaves about (\d+) MB/;
      const room = notes.map((text) => pattern.exec(text)).find(Boolean);
      expect(room && Number(room[1]) > Number(room[2]), `the store's notes read ${JSON.stringify(notes)}`);
      if (small.errors.length) throw new Error(`page errors: ${small.errors.join('; ')}`);
    } finally {
      await small.browser.close();
    }
  },
  true,
  120,
);

test(
  "two tabs over plain http (no navigator.locks): the second waits and leaves the first one's files alone",
  async ({ port }) => {
    const url = `http://klasmata.test:${port}/${path.basename(process.env.PAGE)}?test`;
    const { browser, page, errors } = await launch(
      null,
      url,
      undefined,
      ['--host-resolver-rules=MAP klasmata.test 127.0.0.1'],
      { 'network.dns.localDomains': 'klasmata.test' },
    );
    try {
      await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
      expect(
        !(await page.evaluate(() => window.isSecureContext || 'locks' in navigator)),
        'the page over plain http is a secure context',
      );
      await typeAhead(page, '7');
      const second = await browser.newPage();
      second.on('dialog', (dialog) => dialog.accept());
      await second.goto(url);
      await second.waitForFunction(() => document.getElementById('state').textContent.includes('another tab'), {
        timeout: 20000,
      });
      expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)} in the first tab`);
      expect(!(await second.evaluate(() => !!window.pageTest.host.module)), 'the second tab started the program');
      await page.close();
      // The first tab's lease runs out a few seconds after it closed.
      await waitForPrompt(second, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
      const files = await folder(second);
      expect(
        files.length === 9 && files.every((file) => file.stored === fs.statSync(path.join(reference, file.name)).size),
        `the second tab finds ${JSON.stringify(files)}`,
      );
      await press(second, 'Enter', 2);
      await answer(second, '7');
      await waitForPrompt(second, 'Πάτησε ΕΝΤΕΡ για τρέξιμο από την αρχή ?');
      const kept = await folder(second);
      expect(
        JSON.stringify(kept) === JSON.stringify(files),
        `after the second tab's run of 7: ${JSON.stringify(kept)}`,
      );
      expect(errors.length === 0, errors.join('; '));
    } finally {
      await browser.close();
    }
  },
  true,
  120,
);

test(
  'reloads at several moments of B = 9907: every file shown as finished is still there, byte for byte',
  async ({ page }) => {
    const sums = sums9907();
    // After the keys, with 0, 1 and 4 files finished.
    for (const finishedBefore of [0, 1, 4]) {
      await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
      await typeAhead(page, '9907');
      await page.waitForFunction(
        (count) =>
          document.querySelectorAll('#files button.download').length >= count &&
          window.pageTest.host.progress().fraction > 0,
        { timeout: 120000, polling: 20 },
        finishedBefore,
      );
      const shown = await shownFinished(page);
      await page.reload();
      await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
      const files = await folder(page);
      for (const name of shown) {
        const file = files.find((entry) => entry.name === name);
        expect(
          file && file.stored === sums.get(name).size,
          `after a reload with ${shown} shown, ${name} is ${JSON.stringify(file)}`,
        );
        expect(
          (await storedSha(page, name)) === sums.get(name).sha,
          `${name} differs from the native program's after a reload`,
        );
      }
      for (const file of files.filter((entry) => !entry.partial && entry.size > 0)) {
        expect(file.size === sums.get(file.name).size, `${file.name} stands short after a reload: ${file.size}`);
      }
      await deleteAndWait(page, '#delete', 30000);
      expect((await page.$$('#files li')).length === 0, 'Delete results left files listed');
    }
  },
  true,
  240,
);

// A zip held in the page's memory has a bound: from the private file system
// (Firefox here) the 636 MB of B = 9907 come from its disk and are zipped,
// with their UTF-8 copies too many; from IndexedDB (Chromium from the disk)
// they would all be in memory, and the page says so for either choice.
test(
  'Download all of B = 9907: from the private file system one zip of its 636 MB, each file as the native one; too large for memory said in words',
  async ({ page, downloads }) => {
    const sums = sums9907();
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    const kind = await page.evaluate(() => window.pageTest.store.kind);
    await typeAhead(page, '9907');
    expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
    const note = () => page.$eval('#store-note', (element) => element.textContent);
    if (kind === 'opfs') {
      await page.click('#download-all');
      const zip = path.join(downloads, 'klasmata-9907.zip');
      const listed = await downloadedZip(downloads, zip);
      expect(listed.join(' ') === [...sums.keys()].join(' '), `the zip holds ${listed}`);
      for (const [name, { sha, size }] of sums) {
        const bytes = execFileSync('unzip', ['-p', zip, name], { maxBuffer: 2 * size });
        expect(bytes.length === size && sha256(bytes) === sha, `${name} in the zip differs from the native program's`);
      }
      fs.rmSync(zip);
      await page.evaluate(() => {
        document.body.dataset.action = '';
      });
      await page.click('#download-all-utf8');
      // The refusal comes once the folder is read again: at the action's end.
      await page.waitForFunction(() => document.body.dataset.action === 'download-all done', { timeout: 10000 });
      expect(
        (await note()).includes(
          "The files are 636 MB; with their UTF-8 copies, a zip held in this browser's memory holds at most 256 MiB",
        ),
        `the store's note reads "${await note()}"`,
      );
    } else {
      for (const button of ['#download-all', '#download-all-utf8']) {
        await page.$eval('#store-note', (element) => {
          element.textContent = '';
        });
        await page.evaluate(() => {
          document.body.dataset.action = '';
        });
        await page.click(button);
        await page.waitForFunction(() => document.body.dataset.action === 'download-all done', { timeout: 10000 });
        expect(
          (await note()).includes("The files are 636 MB; a zip held in this browser's memory holds at most 256 MiB"),
          `after ${button} the store's note reads "${await note()}"`,
        );
      }
    }
    // The last click's action ended (its marker), having offered no zip (the
    // page marks each file it offers); only then is the folder looked at.
    await page.waitForFunction(() => document.body.dataset.action === 'download-all done', { timeout: 10000 });
    const offered = await page.evaluate(() => document.body.dataset.offered);
    expect(
      kind === 'opfs' ? offered === 'klasmata-9907.zip' : offered === undefined,
      `past the bound the page offered ${offered}`,
    );
    expect(!fs.readdirSync(downloads).some((entry) => entry.endsWith('.zip')), 'a zip was made past the bound');
  },
  true,
  180,
);

test(
  'Stop clicked during a listing of B = 9907: it stops inside the radix, which is left incomplete',
  async ({ page }) => {
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    await page.evaluate(() => {
      document.getElementById('stop').addEventListener('click', () => {
        window.noteAtClick = window.pageTest.host.progress();
      });
      // Each screen change made half a millisecond longer: a radix's listing
      // then lasts seconds, far longer than a click takes to arrive on a busy
      // machine, unless the page takes no input until the radix's pause.
      const host = window.pageTest.host;
      const changed = host.changed.bind(host);
      host.changed = () => {
        const until = performance.now() + 0.5;
        while (performance.now() < until);
        return changed();
      };
    });
    await typeAhead(page, '9907');
    await page.waitForFunction(
      () => {
        const note = window.pageTest.host.progress();
        return note.radix === 2 && note.fraction >= 200;
      },
      { timeout: 120000, polling: 20 },
    );
    // One click of the mouse where the button is now (not page.click, whose
    // several steps each wait for the page); the progress when it arrives.
    const box = await (await page.$('#stop'))?.boundingBox();
    if (!box) throw new Error('no Stop button to click');
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { count: 1 });
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { count: 1 });
    expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
    const clicked = await page.evaluate(() => window.noteAtClick);
    const note = await page.evaluate(() => window.pageTest.host.progress());
    // Inside the radix listed when the click arrived (radix 2 unless the
    // machine is so busy that the click takes seconds to arrive).
    expect(
      clicked && note.radix === clicked.radix && note.fraction < note.fractions,
      `clicked at ${JSON.stringify(clicked)}, stopped at ${JSON.stringify(note)}`,
    );
    const name = `9907_${String(note.radix).padStart(2, '0')}.TXT`;
    const files = await folder(page);
    const part = files.find((file) => file.name === `${name}.PART`);
    const final = files.find((file) => file.name === name);
    expect(part && part.size > 0 && final && final.size === 0, `radix ${note.radix}'s files: ${JSON.stringify(files)}`);
    const shown = await page.$eval(`#files li[data-name="${name}"]`, (item) => item.textContent);
    expect(shown.includes('incomplete, not finished'), `radix ${note.radix} is shown as "${shown}"`);
  },
  true,
  120,
);

test(
  'a folder saved by the earlier page (IndexedDB /klasmata, one Blob a file) is moved in whole',
  async ({ browser, server, downloads }) => {
    const page = await browser.newPage();
    page.on('dialog', (dialog) => dialog.accept());
    await page.goto(new URL('/seed.html', server).href);
    const names = radixes.map((radix) => `0007_${radix}.TXT`);
    const contents = names.map((name) => [...fs.readFileSync(path.join(reference, name))]);
    // As the earlier page kept it: emscripten's IDBFS database, a folder
    // entry and one entry a file, its bytes a Blob.
    await page.evaluate(
      (fileNames, fileBytes) =>
        new Promise((resolve, reject) => {
          const request = indexedDB.open('/klasmata', 21);
          request.onupgradeneeded = () => {
            request.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', { unique: false });
          };
          request.onerror = () => reject(request.error);
          request.onsuccess = () => {
            const transaction = request.result.transaction('FILE_DATA', 'readwrite');
            const store = transaction.objectStore('FILE_DATA');
            store.put({ timestamp: new Date(), mode: 16895 }, '/klasmata');
            fileNames.forEach((name, index) => {
              store.put(
                { timestamp: new Date(), mode: 33206, contents: new Blob([new Uint8Array(fileBytes[index])]) },
                `/klasmata/${name}`,
              );
            });
            transaction.oncomplete = () => {
              request.result.close();
              resolve(undefined);
            };
            transaction.onerror = () => reject(transaction.error);
          };
        }),
      names,
      contents,
    );
    await page.goto(server);
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    const note = await page.$eval('#store-note', (element) => element.textContent);
    expect(note.includes('9 files of the earlier page moved in'), `the store's note reads "${note}"`);
    expect(
      JSON.stringify(await shownFinished(page)) === JSON.stringify(names),
      `finished: ${await shownFinished(page)}`,
    );
    const left = await page.evaluate(() => indexedDB.databases().then((all) => all.map((db) => db.name)));
    expect(!left.includes('/klasmata'), `the earlier database is still there: ${left}`);
    await page.reload();
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    const session = await page.createCDPSession?.().catch(() => null);
    if (session && !firefox) {
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    }
    if (!firefox) await downloadAndCompare(page, downloads, 7);
    for (const name of names) {
      const sha = sha256(fs.readFileSync(path.join(reference, name)));
      expect((await storedSha(page, name)) === sha, `${name} moved in differs from the native program's`);
    }
  },
  true,
  90,
);
