// The page's cases of results that last: the site's data cleared while the
// page is open, a file removed and one cut short outside the page, the
// browser's answer to keeping the files, the words of a window whose
// storage may not last, and Download all's bound in memory with its figure.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  pageUrl,
  reference,
  radixes,
  firefox,
  launch,
  exitStatus,
  folder,
  waitForPrompt,
  waitForEnd,
  expect,
  downloaded,
  downloadedZip,
  shownFinished,
  typeAhead,
  test,
} = require('./harness.js');

const titlePrompt = 'Πατήστε <ΕΝΤΕΡ> για συνέχιση';
const names7 = radixes.map((radix) => `0007_${radix}.TXT`);

/** @type {(page: Page) => Promise<string>} */
const storeNote = (page) => page.$eval('#store-note', (element) => element.textContent || '');

/// B = 7 run to its end, every key typed ahead.
/** @param {Page} page */
async function run7(page) {
  await waitForPrompt(page, titlePrompt);
  await typeAhead(page, '7');
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
  expect(JSON.stringify(await shownFinished(page)) === JSON.stringify(names7), 'B = 7 did not finish');
}

/// What is done to the page's files outside its own store's calls: `remove`
/// taken out, `shorten` cut to 10 bytes (each when not ''), in the store the
/// page uses (the private file system's folder, or IndexedDB's records and
/// chunks).
/**
 * @param {Page} page
 * @param {string} remove
 * @param {string} shorten
 */
function behindThePage(page, remove, shorten) {
  return page.evaluate(
    async (/** @type {string} */ removed, /** @type {string} */ shortened) => {
      if (window.pageTest.store.kind === 'opfs') {
        const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle('klasmata');
        if (removed) await folder.removeEntry(removed);
        if (!shortened) return;
        const writable = await (await folder.getFileHandle(shortened)).createWritable({ keepExistingData: true });
        await writable.truncate(10);
        await writable.close();
        return;
      }
      /** @type {(request: IDBRequest) => Promise<any>} */
      const done = (request) =>
        new Promise((resolve, reject) => {
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        });
      const db = await done(indexedDB.open('klasmata-files'));
      if (removed) await done(db.transaction('files', 'readwrite').objectStore('files').delete(removed));
      if (!shortened) return db.close();
      const record = await done(db.transaction('files').objectStore('files').get(shortened));
      const chunks = db.transaction('chunks', 'readwrite').objectStore('chunks');
      const chunk = await done(chunks.get([record.id, 0]));
      await done(chunks.put(chunk.slice(0, 10), [record.id, 0]));
      db.close();
    },
    remove,
    shorten,
  );
}

/// The page's body's last action's marker cleared, so that the next one is
/// waited for.
/** @param {Page} page */
const clearMarks = (page) =>
  page.evaluate(() => {
    document.body.dataset.action = '';
    delete document.body.dataset.offered;
  });

/**
 * @param {Page} page
 * @param {string} name
 */
const waitForAction = (page, name) =>
  page.waitForFunction(
    (/** @type {string} */ wanted) => (document.body.dataset.action || '').startsWith(wanted),
    { timeout: 20000 },
    name,
  );

// The store the page uses, by where it is opened: from the disk, Chromium's
// IndexedDB and Firefox's private file system; over http, Chromium's
// private file system.
for (const over of ['disk', 'http']) {
  test(
    `files removed and cut short outside the page (${over}): said by name, never downloaded short; the others download, Download all zips those whole`,
    async ({ page, server, downloads }) => {
      if (over === 'http') await page.goto(server);
      await run7(page);
      const [removed, shortened, kept] = ['0007_03.TXT', '0007_04.TXT', '0007_05.TXT'];
      // A file removed while the list still shows it: View (and each
      // other action) reads the folder again first.
      await behindThePage(page, removed, '');
      await clearMarks(page);
      await page.click(`#files li[data-name="${removed}"] button.view`);
      await waitForAction(page, 'view done');
      expect(
        !(await page.$(`#files li[data-name="${removed}"]`)) &&
          (await storeNote(page)).includes(`No longer in the browser (removed outside the page): ${removed}`),
        `after View of ${removed} the store's note reads "${await storeNote(page)}"`,
      );
      expect(await page.$eval('#viewer', (viewer) => viewer.hidden), `the viewer shows ${removed}`);
      // A file cut short, and the page comes back into view: the folder is
      // read again.
      await behindThePage(page, '', shortened);
      await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
      const size = fs.statSync(path.join(reference, shortened)).size;
      // The private file system's size tells at once; IndexedDB's record
      // does not, its chunk cut short is found as the file is read back.
      const opfs = (await page.evaluate(() => window.pageTest.store.kind)) === 'opfs';
      if (opfs) {
        await page.waitForFunction(
          (/** @type {string} */ name) => !document.querySelector(`#files li[data-name="${name}"] button.download`),
          { timeout: 10000 },
          shortened,
        );
      }
      if (!opfs) {
        await clearMarks(page);
        await page.click(`#files li[data-name="${shortened}"] button.download`);
        await waitForAction(page, 'download');
        expect(
          (await storeNote(page)).includes(
            `${shortened} was changed outside the page, not offered: 10 of ${size.toLocaleString('en')} bytes`,
          ),
          `after the Download of ${shortened} the store's note reads "${await storeNote(page)}"`,
        );
      } else {
        expect(
          (await storeNote(page)).includes(
            `Changed outside the page, not offered: ${shortened} (10 of ${size.toLocaleString('en')} bytes)`,
          ),
          `the store's note reads "${await storeNote(page)}"`,
        );
      }
      const line = await page.$eval(`#files li[data-name="${shortened}"]`, (item) => item.textContent || '');
      expect(
        line.includes(`changed outside the page: 10 of ${size.toLocaleString('en')} bytes, not offered`),
        `${shortened} is shown as "${line}"`,
      );
      expect(!(await shownFinished(page)).includes(shortened), `${shortened} is still offered`);
      expect(
        (await page.evaluate(() => document.body.dataset.offered)) === undefined,
        `the page offered ${await page.evaluate(() => document.body.dataset.offered)}`,
      );
      // The others stay usable.
      await page.click(`#files li[data-name="${kept}"] button.download`);
      const expected = fs.readFileSync(path.join(reference, kept));
      expect((await downloaded(downloads, kept, expected.length)).equals(expected), `${kept} differs`);
      await page.click('#download-all');
      const zip = path.join(downloads, 'klasmata-0007.zip');
      const whole = names7.filter((name) => name !== removed && name !== shortened);
      const listed = await downloadedZip(downloads, zip);
      expect(JSON.stringify(listed) === JSON.stringify(whole), `the zip holds ${listed}`);
      const unpacked = path.join(downloads, 'unpacked');
      execFileSync('unzip', ['-q', zip, '-d', unpacked]);
      for (const name of whole) {
        expect(
          fs.readFileSync(path.join(unpacked, name)).equals(fs.readFileSync(path.join(reference, name))),
          `${name} in the zip differs from the native program's`,
        );
      }
      // Delete of B's files, the changed one among them.
      await clearMarks(page);
      await page.click('#delete-one button[data-denominator="0007"]');
      await waitForAction(page, 'delete done');
      await page.waitForFunction(() => document.querySelectorAll('#files li').length === 0, { timeout: 10000 });
    },
    over === 'disk',
    90,
  );
}

for (const over of ['disk', 'http']) {
  test(
    `the site's data cleared while the page is open (${over}): the files said gone, the next run in a fresh folder`,
    async ({ page, server, downloads }) => {
      // Chromium clears an origin's data through DevTools: over http its
      // private file system, from the disk its IndexedDB; Firefox's page of
      // the disk has its folder taken out of the private file system, as
      // clearing it leaves it.
      if (over === 'http') await page.goto(server);
      await run7(page);
      if (firefox) {
        await page.evaluate(async () =>
          (await navigator.storage.getDirectory()).removeEntry('klasmata', { recursive: true }),
        );
      } else {
        const session = await page.createCDPSession();
        const origin = over === 'http' ? new URL(server).origin : 'file://';
        await session.send('Storage.clearDataForOrigin', { origin, storageTypes: 'all' });
      }
      await page.click('#again');
      await waitForPrompt(page, titlePrompt);
      await typeAhead(page, '97');
      expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)} of B = 97 after the clearing`);
      const note = await storeNote(page);
      expect(
        note.includes("The page's data was cleared in the browser: the next run starts in a fresh folder") &&
          note.includes(`No longer in the browser (removed outside the page): ${names7.join(', ')}`),
        `the store's note reads "${note}"`,
      );
      const names97 = radixes.map((radix) => `0097_${radix}.TXT`);
      expect(
        JSON.stringify(await shownFinished(page)) === JSON.stringify(names97),
        `finished: ${await shownFinished(page)}`,
      );
      for (const file of await folder(page)) {
        expect(
          file.stored === fs.statSync(path.join(reference, file.name)).size,
          `after the run ${JSON.stringify(file)}`,
        );
      }
      const name = names97[0];
      await page.click(`#files li[data-name="${name}"] button.download`);
      const expected = fs.readFileSync(path.join(reference, name));
      expect((await downloaded(downloads, name, expected.length)).equals(expected), `${name} differs`);
    },
    over === 'disk',
    90,
  );
}

/// The line on keeping the files, once it is in `state`.
/**
 * @param {Page} page
 * @param {string} state
 */
async function keeping(page, state) {
  await page.waitForFunction(
    (/** @type {string} */ wanted) => document.getElementById('keeping')?.dataset.keeping === wanted,
    { timeout: 20000 },
    state,
  );
  return page.$eval('#keeping', (element) => element.textContent || '');
}

const mayGo = 'in a private window or a guest session they go when the window closes';

test(
  "the browser's answer to keeping the files: refused, then granted",
  async ({ page, browser }) => {
    // Before any file is stored, the browser has said nothing yet.
    await waitForPrompt(page, titlePrompt);
    const before = await keeping(page, 'unknown');
    expect(before.includes(mayGo), `before the run the line reads "${before}"`);
    // The test browsers refuse at first (Firefox by its preference, which
    // stands for a person's answer).
    await run7(page);
    const refused = await keeping(page, 'refused');
    expect(refused.includes('The browser may clear these files: download them.'), `refused: "${refused}"`);
    if (firefox) {
      const granting = await launch(null, pageUrl, undefined, [], {
        'dom.storageManager.prompt.testing.allow': true,
      });
      try {
        await run7(granting.page);
        const kept = await keeping(granting.page, 'kept');
        expect(kept.includes('These files are kept for good'), `granted: "${kept}"`);
        if (granting.errors.length) throw new Error(`page errors: ${granting.errors.join('; ')}`);
      } finally {
        await granting.browser.close();
      }
      return;
    }
    const session = await browser.target().createCDPSession();
    await session.send('Browser.grantPermissions', { permissions: ['durableStorage'] });
    await page.reload();
    const kept = await keeping(page, 'kept');
    expect(kept.includes('These files are kept for good'), `granted: "${kept}"`);
  },
  true,
  90,
);

test(
  'a private window: before the run, the words say the files go when it closes',
  async ({ browser }) => {
    // Chromium's browser context of its own is such a window; Firefox runs
    // the whole browser as one.
    const session = firefox
      ? await launch(null, pageUrl, undefined, [], { 'browser.privatebrowsing.autostart': true })
      : null;
    const page = session ? session.page : await (await browser.createBrowserContext()).newPage();
    try {
      if (!session) await page.goto(pageUrl);
      await waitForPrompt(page, titlePrompt);
      const line = await keeping(page, 'unknown');
      expect(line.includes(mayGo), `before the run the line reads "${line}"`);
      expect((await folder(page)).length === 0, 'the private window holds files before the run');
      if (session && session.errors.length) throw new Error(`page errors: ${session.errors.join('; ')}`);
    } finally {
      if (session) await session.browser.close();
    }
  },
  true,
  60,
);

test(
  "Download all past the bound of a zip in memory: refused before any work, in words with the bound's figure",
  async ({ page }) => {
    await waitForPrompt(page, titlePrompt);
    // A file of 300 MB put into the page's store, as if a run had left it:
    // a record without its chunks in IndexedDB (never read: the bound comes
    // first), a file of zeros in the private file system.
    const kind = await page.evaluate(async () => {
      const { kind } = window.pageTest.store;
      const size = 300e6;
      if (kind === 'opfs') {
        const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle('klasmata');
        const writable = await (await folder.getFileHandle('0999_02.TXT', { create: true })).createWritable();
        await writable.truncate(size);
        await writable.close();
        return kind;
      }
      await new Promise((resolve, reject) => {
        const request = indexedDB.open('klasmata-files');
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          const transaction = request.result.transaction('files', 'readwrite');
          transaction.objectStore('files').put({ name: '0999_02.TXT', id: 900, size, time: Date.now() });
          transaction.oncomplete = () => resolve(request.result.close());
          transaction.onerror = () => reject(transaction.error);
        };
      });
      return kind;
    });
    await page.reload();
    await waitForPrompt(page, titlePrompt);
    expect(
      JSON.stringify(await shownFinished(page)) === JSON.stringify(['0999_02.TXT']),
      `finished: ${await shownFinished(page)}`,
    );
    // From IndexedDB either zip is held in memory; from the private file
    // system, the one with the UTF-8 copies.
    const sentence =
      kind === 'opfs'
        ? "The files are 300 MB; with their UTF-8 copies, a zip held in this browser's memory holds at most " +
          "256 MiB: download them with Download all, and each one's UTF-8 copy on its own."
        : "The files are 300 MB; a zip held in this browser's memory holds at most 256 MiB: download each one " +
          'on its own.';
    const greek =
      kind === 'opfs'
        ? 'Τα αρχεία είναι 300 MB· με τα αντίγραφά τους σε UTF-8, ένα zip στη μνήμη του φυλλομετρητή χωράει έως 256 MiB'
        : 'Τα αρχεία είναι 300 MB· ένα zip στη μνήμη του φυλλομετρητή χωράει έως 256 MiB: κατεβάστε το καθένα χωριστά.';
    for (const button of kind === 'opfs' ? ['#download-all-utf8'] : ['#download-all', '#download-all-utf8']) {
      await page.$eval('#store-note', (element) => {
        element.textContent = '';
      });
      await clearMarks(page);
      await page.click(button);
      await waitForAction(page, 'download-all done');
      const note = await storeNote(page);
      expect(note.includes(sentence) && note.includes(greek), `after ${button} the store's note reads "${note}"`);
      const offered = await page.evaluate(() => document.body.dataset.offered);
      expect(offered === undefined, `past the bound the page offered ${offered}`);
    }
  },
  true,
  90,
);
