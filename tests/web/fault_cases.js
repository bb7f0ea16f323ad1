// The page's cases of the faults its store, panel and keys could slip into:
// each told by what a user would meet, each made to show by the storage
// worker's switch (window.pageTest.worker: a request held until released,
// or failed as a full store fails; the lease tried often) rather than by
// luck of timing. A file shown finished only once the worker keeps it; a full
// store stopping the next open and write; leaving the page asked first while
// a request is on its way; Delete all and a reload; the room check against
// what is left; IndexedDB's chunks in flight and a sync that waits for them;
// the lease of two tabs; the incomplete radix, the zip's name, the note of
// files moved in, Enter on a button, and input taken during a listing.
'use strict';

const fs = require('fs');
const path = require('path');
const {
  reference,
  radixes,
  launch,
  rows,
  exitStatus,
  folder,
  stateText,
  waitForPrompt,
  waitForRow,
  waitForEnd,
  expect,
  lastRows,
  downloadedZip,
  shownFinished,
  typeAhead,
  spaces,
  test,
} = require('./harness.js');

const titlePrompt = 'Πατήστε <ΕΝΤΕΡ> για συνέχιση';

/// Waits until the storage worker holds a request of type `request` (the
/// `count`th one held of that type).
/**
 * @param {Page} page
 * @param {string} request
 */
async function waitHeld(page, request, count = 1) {
  await page.waitForFunction(
    (wanted, times) =>
      window.pageTest.worker.held().filter((/** @type {string} */ held) => held === wanted).length >= times,
    { timeout: 30000, polling: 20 },
    request,
    count,
  );
}

/**
 * The page's worker switch, by name: hold, release, fail, probe.
 * @param {Page} page
 * @param {'hold' | 'release' | 'fail' | 'probe'} what
 * @param {string | number} argument
 */
const worker = (page, what, argument) =>
  page.evaluate((call, value) => window.pageTest.worker[call](value), what, argument);

const note = (/** @type {Page} */ page) => page.$eval('#store-note', (element) => element.textContent);

/// Each time the page hears of the screen's changes (every few changes),
/// 8 ms more: a radix's listing of B = 9907 then lasts about ten seconds,
/// far longer than a case's clicks take to be sent, on a loaded machine too.
/** @param {Page} page */
async function slowListing(page) {
  await page.evaluate(() => {
    const host = window.pageTest.host;
    const changed = host.changed.bind(host);
    host.changed = () => {
      const until = performance.now() + 8;
      while (performance.now() < until);
      return changed();
    };
  });
}

/// Presses Stop twice with the mouse, where it is (not page.click, whose
/// several steps each wait for the page).
/** @param {Page} page */
async function pressStopTwice(page) {
  const box = await (await page.$('#stop'))?.boundingBox();
  if (!box) throw new Error('no Stop button to press');
  for (let press = 0; press < 2; ++press) await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

test(
  'a results file is shown finished only once the store has said it keeps it: not while its rename is held',
  async ({ page }) => {
    await waitForPrompt(page, titlePrompt);
    await worker(page, 'hold', 'rename');
    await typeAhead(page, '7');
    await waitHeld(page, 'rename');
    // The program has written radix 2's file and named it; the store has not
    // carried that out yet.
    const named = (await folder(page)).find((file) => file.name === '0007_02.TXT');
    expect(named && named.size > 0, `while the rename is held the folder holds ${JSON.stringify(await folder(page))}`);
    await page.evaluate(() => window.pageTest.showFiles());
    const finished = await shownFinished(page);
    expect(!finished.includes('0007_02.TXT'), `while its rename is held, 0007_02.TXT is shown finished: ${finished}`);
    const entry = await page.$eval('#files li[data-name="0007_02.TXT"]', (item) => item.textContent);
    expect(!entry.includes('Download'), `while its rename is held, 0007_02.TXT reads "${entry}"`);
    await worker(page, 'release', 'rename');
    await page.waitForFunction(() => document.querySelector('#files li[data-name="0007_02.TXT"] button.download'), {
      timeout: 10000,
    });
    expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
    expect((await shownFinished(page)).length === 9, `finished at the end: ${await shownFinished(page)}`);
  },
  true,
);

test('after the store has failed (full), a new file does not open and a write fails at once: error 61', async ({
  page,
}) => {
  await waitForPrompt(page, titlePrompt);
  // A full buffer of a file goes to the worker, which fails it as a full store.
  await page.evaluate(() => {
    const { store, worker: storeWorker } = window.pageTest;
    storeWorker.fail('write');
    window.fullFile = store.open('0005_02.TXT', pageLayout.openWriteOrCreate);
    store.write(window.fullFile, new Uint8Array(store.bufferBytes));
  });
  await page.waitForFunction(
    () => document.getElementById('store-note').textContent.includes("The browser's storage is full"),
    { timeout: 10000, polling: 20 },
  );
  const after = await page.evaluate(() => {
    const store = window.pageTest.store;
    return {
      full: -pageLayout.storeFull,
      opened: store.open('0005_03.TXT', pageLayout.openCreateNew),
      written: store.write(window.fullFile, new Uint8Array(10)),
    };
  });
  expect(after.opened === after.full, `a new file opened after the store was full: ${after.opened}`);
  expect(after.written === after.full, `a write after the store was full gave ${after.written}`);
  // The program's first file of B = 7 does not open: error 61 at once, and
  // no file of B = 7 in the folder.
  await typeAhead(page, '7');
  expect((await waitForEnd(page)) === '1', `exit status ${await exitStatus(page)}`);
  const tail = lastRows(await rows(page), 1)[0];
  expect(/^Error 61 {2}at pgm-ctr: \d+$/.test(tail), `the screen ends with "${tail}"`);
  const made = (await folder(page)).filter((file) => file.name.startsWith('0007_'));
  expect(made.length === 0, `after the store was full the program made ${JSON.stringify(made)}`);
});

test(
  'leaving the page asks first while a request is on its way to the store, with no results file open',
  async ({ page }) => {
    await waitForPrompt(page, titlePrompt);
    // A click first: a browser asks before leaving only a page the user has
    // touched.
    await page.click('#screen');
    await worker(page, 'hold', 'create');
    await page.evaluate(() => {
      const store = window.pageTest.store;
      store.close(store.open('0005_02.TXT', pageLayout.openWriteOrCreate));
    });
    await waitHeld(page, 'create');
    /** @type {string[]} */
    const asked = [];
    page.on('dialog', (dialog) => asked.push(dialog.type()));
    await page.reload();
    await waitForPrompt(page, titlePrompt);
    expect(asked.includes('beforeunload'), `leaving the page asked ${JSON.stringify(asked)}`);
  },
  true,
);

test(
  'Delete all ends only once the removals are stored: not while one is held, and a reload right after brings nothing back',
  async ({ page }) => {
    await waitForPrompt(page, titlePrompt);
    await typeAhead(page, '7');
    expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
    await worker(page, 'hold', 'remove');
    await page.click('#delete');
    await waitHeld(page, 'remove');
    const during = await page.evaluate(() => document.body.dataset.action);
    expect(during !== 'delete done', 'Delete all ended while a removal was held');
    await worker(page, 'release', 'remove');
    await page.waitForFunction(() => document.body.dataset.action === 'delete done', { timeout: 10000, polling: 20 });
    await page.reload();
    await waitForPrompt(page, titlePrompt);
    const left = await folder(page);
    expect(left.length === 0, `after Delete all and a reload: ${JSON.stringify(left)}`);
  },
  true,
);

test(
  'the room check compares with what the browser leaves after what is stored already, not with the whole quota',
  async ({ page }) => {
    const total = radixes.reduce((sum, radix) => sum + fs.statSync(path.join(reference, `0941_${radix}.TXT`)).size, 0);
    await waitForPrompt(page, titlePrompt);
    // The browser's report, as it would be with other things of the page's
    // place taking as much as B = 941's files, and a quota 1 MiB above
    // them: B = 941 would fit in the quota, but not in what is left of it.
    await page.evaluate((size) => {
      navigator.storage.estimate = async () => ({ quota: size + (1 << 20), usage: size });
    }, total);
    await page.evaluate(() => {
      window.notesSeen = [];
      const shown = document.getElementById('store-note');
      new MutationObserver(() => window.notesSeen.push(shown.textContent)).observe(shown, {
        childList: true,
        characterData: true,
        subtree: true,
      });
    });
    await typeAhead(page, '941');
    expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
    /** @type {string[]} */
    const notes = await page.evaluate(() => window.notesSeen);
    const pattern = /The files of B = 941 need at least (\d+) MB and the browser leaves about (\d+) MB/;
    const room = notes.map((text) => pattern.exec(text)).find(Boolean);
    expect(room && Number(room[1]) > Number(room[2]), `the store's notes read ${JSON.stringify(notes)}`);
  },
  true,
);

test("IndexedDB: while a chunk's transaction is held, the worker takes no more writes than three chunks ahead and the program waits", async ({
  page,
}) => {
  await waitForPrompt(page, titlePrompt);
  expect((await page.evaluate(() => window.pageTest.store.kind)) === 'idb', 'the page of the disk keeps no IndexedDB');
  await worker(page, 'hold', 'chunk');
  await typeAhead(page, '9907');
  await waitHeld(page, 'chunk');
  // Either the program comes to wait for the store, its buffers out, and
  // its listing stands still for 30 frames; or radix 2's listing (100 MB)
  // runs on to its end.
  const seen = await page.evaluate(async () => {
    const { host, store } = window.pageTest;
    const frame = () => new Promise((drawn) => requestAnimationFrame(() => drawn(undefined)));
    let frames = 0;
    let notes = -1;
    for (;;) {
      const listed = host.progress();
      if (listed.radix !== 2 || listed.fraction === listed.fractions) return { listed, frames, out: store.out };
      frames = store.out > 0 && listed.notes === notes ? frames + 1 : 0;
      if (frames === 30) return { listed, frames, out: store.out };
      notes = listed.notes;
      await frame();
    }
  });
  expect(
    seen.frames === 30 && seen.listed.radix === 2 && seen.listed.fraction < seen.listed.fractions,
    `with a chunk held the worker went on taking writes: ${JSON.stringify(seen)}`,
  );
  await worker(page, 'release', 'chunk');
  await page.waitForFunction(
    () => {
      const listed = window.pageTest.host.progress();
      return listed.radix > 2;
    },
    { timeout: 60000, polling: 50 },
  );
});

test("IndexedDB: a file's sync waits for its chunks' writes: a failed chunk fails that sync", async ({ page }) => {
  await waitForPrompt(page, titlePrompt);
  expect((await page.evaluate(() => window.pageTest.store.kind)) === 'idb', 'the page of the disk keeps no IndexedDB');
  const result = await page.evaluate(async () => {
    const { store, worker: storeWorker } = window.pageTest;
    storeWorker.fail('chunk');
    const file = store.open('0005_02.TXT', pageLayout.openWriteOrCreate);
    // One chunk of 8 MiB, and part of the next: the last chunk put before the sync.
    store.write(file, new Uint8Array(9 << 20));
    return { synced: await store.sync(file), full: -pageLayout.storeFull };
  });
  expect(result.synced === result.full, `the sync after a failed chunk gave ${result.synced}`);
});

test("IndexedDB: a full store met by a chunk's thread of its own fails that file's sync as a full store", async ({
  page,
}) => {
  await waitForPrompt(page, titlePrompt);
  expect((await page.evaluate(() => window.pageTest.store.kind)) === 'idb', 'the page of the disk keeps no IndexedDB');
  // In every worker of the page (the storage worker and the threads that put
  // its chunks), a whole chunk's put ends its transaction as a full store does.
  const workers = page.workers();
  for (const thread of workers) {
    await thread.evaluate(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (value, key) {
        const request = put.call(this, value, key);
        if ((value.byteLength ?? 0) >= 8 << 20) {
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
    });
  }
  const result = await page.evaluate(async () => {
    const { store } = window.pageTest;
    const file = store.open('0005_02.TXT', pageLayout.openWriteOrCreate);
    // Two whole chunks, one for each thread, and part of a third.
    store.write(file, new Uint8Array(17 << 20));
    return { synced: await store.sync(file), full: -pageLayout.storeFull, stored: store.listFolder() };
  });
  expect(workers.length > 1, `the page has ${workers.length} worker(s), none to put chunks`);
  expect(result.synced === result.full, `the sync after a full store gave ${result.synced}`);
  const [written] = result.stored;
  expect(written && written.stored === 0, `the file is stored as ${JSON.stringify(written)}`);
});

/// Two tabs of the page over plain http, where there is no navigator.locks
/// and the store's lease keeps the folder for one: the browser, and the
/// page's address there.
/** @param {number} port */
async function plainHttp(port) {
  const url = `http://klasmata.test:${port}/${path.basename(process.env.PAGE)}?test`;
  const session = await launch(null, url, undefined, ['--host-resolver-rules=MAP klasmata.test 127.0.0.1'], {
    'network.dns.localDomains': 'klasmata.test',
  });
  return { ...session, url };
}

/// The page at `url` opened in the tab `second`, trying the lease every
/// 20 ms for two leases' 5 s and more: it never takes the folder.
/**
 * @param {Page} second
 * @param {string} url
 */
async function neverTakesTheFolder(second, url) {
  await second.goto(url);
  await worker(second, 'probe', 20);
  await second.waitForFunction(() => window.pageTest.worker.tries() >= 500 || window.pageTest.host.module, {
    timeout: 60000,
    polling: 50,
  });
  expect(
    !(await second.evaluate(() => !!window.pageTest.host.module)),
    `the second tab took the folder after ${await second.evaluate(() => window.pageTest.worker.tries())} tries`,
  );
}

test(
  'the lease over plain http: a second tab, trying it every 20 ms, never takes the folder while the first renews it mid-run',
  async ({ port }) => {
    const { browser, page, errors, url } = await plainHttp(port);
    try {
      await waitForPrompt(page, titlePrompt);
      expect(!(await page.evaluate(() => 'locks' in navigator)), 'the page over plain http has navigator.locks');
      // B = 9907, the pauses of radixes 2 and 3 answered: it writes three radixes, then waits.
      await page.keyboard.type('\n\n9907\n\n\n');
      const second = await browser.newPage();
      second.on('dialog', (dialog) => dialog.accept());
      await neverTakesTheFolder(second, url);
      expect(
        (await exitStatus(page)) === undefined,
        `the first tab ended (${await exitStatus(page)}, ${lastRows(await rows(page), 1)}) before the second stopped trying`,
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
  'the lease over plain http after the site data is cleared mid-run: renewed in a database made anew, so a second tab never takes the folder',
  async ({ port }) => {
    const { browser, page, errors, url } = await plainHttp(port);
    try {
      await waitForPrompt(page, titlePrompt);
      // B = 97: it writes radix 2, then waits at the pause after it.
      await page.keyboard.type('\n\n97\n');
      await waitForPrompt(page, 'στο αρχείο με όνομα 0097_02.txt');
      const session = await page.createCDPSession();
      await session.send('Storage.clearDataForOrigin', { origin: new URL(url).origin, storageTypes: 'all' });
      // The first tab's next renewal, at most a second later, finds its
      // database gone and takes the lease in one made anew: seen from a page
      // of the same origin, the database there again with its writer.
      const second = await browser.newPage();
      second.on('dialog', (dialog) => dialog.accept());
      await second.goto(new URL('/seed.html', url).href);
      await second.waitForFunction(
        async () => {
          if (!(await indexedDB.databases()).some((found) => found.name === 'klasmata-lease')) return false;
          const db = await new Promise((opened, failed) => {
            const request = indexedDB.open('klasmata-lease');
            request.onsuccess = () => opened(request.result);
            request.onerror = () => failed(request.error);
          });
          try {
            if (!db.objectStoreNames.contains('lease')) return false;
            const writer = await new Promise((read, failed) => {
              const request = db.transaction('lease').objectStore('lease').get('writer');
              request.onsuccess = () => read(request.result);
              request.onerror = () => failed(request.error);
            });
            return Boolean(writer);
          } finally {
            db.close();
          }
        },
        { timeout: 10000, polling: 100 },
      );
      await neverTakesTheFolder(second, url);
      expect(errors.length === 0, errors.join('; '));
    } finally {
      await browser.close();
    }
  },
  false,
  120,
);

test(
  'the lease over plain http: a tab that has lost the folder carries out nothing more in it',
  async ({ port }) => {
    const { browser, page, url } = await plainHttp(port);
    try {
      await waitForPrompt(page, titlePrompt);
      await worker(page, 'hold', 'rename');
      await typeAhead(page, '7');
      await waitHeld(page, 'rename');
      // The first tab's renewals stop: its lease runs out, the second tab takes it.
      await worker(page, 'hold', 'renew');
      await waitHeld(page, 'renew');
      const second = await browser.newPage();
      second.on('dialog', (dialog) => dialog.accept());
      await second.goto(url);
      await worker(second, 'probe', 20);
      await waitForPrompt(second, titlePrompt);
      // The first tab renews again, finds the folder taken; then its held
      // rename goes on.
      await worker(page, 'release', 'renew');
      await page.waitForFunction(() => document.getElementById('state').textContent.includes('Another tab took'), {
        timeout: 10000,
        polling: 20,
      });
      await worker(page, 'release', 'rename');
      expect((await waitForEnd(page)) !== '0', 'the tab that lost the folder ended its run as if whole');
      await second.reload();
      await waitForPrompt(second, titlePrompt);
      const files = await folder(second);
      const final = files.find((file) => file.name === '0007_02.TXT');
      const part = files.find((file) => file.name === '0007_02.TXT.PART');
      expect(
        (!final || final.size === 0) && part && part.size > 0,
        `after the first tab lost the folder, it holds ${JSON.stringify(files)}`,
      );
    } finally {
      await browser.close();
    }
  },
  true,
  120,
);

test(
  'a radix cut off by Stop reads incomplete at the title of the next run and after a reload, not being written',
  async ({ page }) => {
    await waitForPrompt(page, titlePrompt);
    await slowListing(page);
    await typeAhead(page, '9907');
    await page.waitForFunction(
      () => {
        const listed = window.pageTest.host.progress();
        return listed.radix === 2 && listed.fraction > 100;
      },
      { timeout: 60000, polling: 20 },
    );
    await pressStopTwice(page);
    expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
    const part = (await folder(page)).find((file) => file.partial);
    expect(part, `after Stop the folder holds ${JSON.stringify(await folder(page))}`);
    const name = (part?.name || '').replace(/\.PART$/, '');
    const radix = Number(name.slice(5, 7));
    const incomplete = `${name}βάση ${radix}: ατελές, δεν ολοκληρώθηκε / radix ${radix}: incomplete, not finished`;
    const shown = () => page.$eval(`#files li[data-name="${name}"]`, (item) => item.textContent);
    await page.click('#again');
    await waitForPrompt(page, titlePrompt);
    expect((await shown()) === incomplete, `at the title of the next run ${name} reads "${await shown()}"`);
    await page.reload();
    await waitForPrompt(page, titlePrompt);
    expect((await shown()) === incomplete, `at the title after a reload ${name} reads "${await shown()}"`);
  },
  true,
);

test('Download all of two denominators (B = 7 and B = 3) gives klasmata.zip', async ({ page, downloads }) => {
  await waitForPrompt(page, titlePrompt);
  await typeAhead(page, '7');
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
  await page.click('#again');
  await waitForPrompt(page, titlePrompt);
  await typeAhead(page, '3');
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
  await page.click('#download-all');
  await page.waitForFunction(() => document.body.dataset.action === 'download-all done', { timeout: 10000 });
  const offered = await page.evaluate(() => document.body.dataset.offered);
  expect(offered === 'klasmata.zip', `Download all of two denominators offered ${offered}`);
  const listed = await downloadedZip(downloads, path.join(downloads, 'klasmata.zip'));
  const names = ['0003', '0007'].flatMap((prefix) => radixes.map((radix) => `${prefix}_${radix}.TXT`));
  expect(listed.join(' ') === names.join(' '), `klasmata.zip holds ${listed}`);
});

test(
  'no note of files of the earlier page moved in when none were',
  async ({ page }) => {
    for (let opening = 0; opening < 2; ++opening) {
      if (opening) await page.reload();
      await waitForPrompt(page, titlePrompt);
      // The note is set as the run begins, before the title is shown.
      const said = await note(page);
      expect(!said.includes('moved in'), `at opening ${opening + 1} the store's note reads "${said}"`);
    }
  },
  true,
);

test(
  'Enter on a focused button of the page presses the button, and the program does not take it',
  async ({ page }) => {
    await waitForPrompt(page, titlePrompt);
    await page.focus('#more-keys');
    await page.keyboard.press('Enter');
    expect(
      await page.$eval('#more-keys', (button) => button.getAttribute('aria-expanded') === 'true'),
      'Enter on the focused button … did not press it',
    );
    // A key typed on the screen then stands after the title's prompt: the
    // program was still there, not at the next screen.
    await page.click('#screen');
    await page.keyboard.type('1');
    await waitForRow(page, 21, `${spaces(24)}${titlePrompt} 1`, '21 55');
  },
  true,
);

test(
  'during a long listing the page takes presses at once: each within 250 ms of being sent, Stop too',
  async ({ page }) => {
    await waitForPrompt(page, titlePrompt);
    await slowListing(page);
    await page.evaluate(() => {
      // When each press reached the page (the machine's clock, which the
      // test reads too as it sends the press).
      window.pressesTaken = [];
      window.addEventListener('pointerdown', () => window.pressesTaken.push(Date.now()), true);
    });
    await typeAhead(page, '9907');
    await page.waitForFunction(
      () => {
        const listed = window.pageTest.host.progress();
        return listed.radix === 2 && listed.fraction > 100;
      },
      { timeout: 60000, polling: 20 },
    );
    // Six presses on the state line, which does nothing, one after another;
    // then two on Stop. Each waits, from the moment it is sent, until the
    // page takes it.
    const boxes = await Promise.all(['#state', '#stop'].map(async (button) => (await page.$(button))?.boundingBox()));
    const [state, stop] = boxes;
    if (!state || !stop) throw new Error('no state line or Stop button to press');
    /** @type {number[]} */
    const sent = [];
    for (const box of [...Array(6).fill(state), stop, stop]) {
      sent.push(Date.now());
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    }
    expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
    const listed = await page.evaluate(() => window.pageTest.host.progress());
    expect(listed.fraction < listed.fractions, `Stop came at ${JSON.stringify(listed)}, not inside a listing`);
    /** @type {number[]} */
    const taken = await page.evaluate(() => window.pressesTaken);
    const waits = taken.map((at, index) => at - sent[index]);
    expect(waits.length === 8 && Math.max(...waits) < 250, `the presses waited ${waits} ms`);
    expect((await stateText(page)) === 'Σταμάτησε / Stopped', `after Stop the state reads ${await stateText(page)}`);
  },
  true,
);
