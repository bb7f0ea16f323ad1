// The page test's harness: the expected screens, the browser launched with
// a fresh profile, the page's rows, cursor, state and files read back, keys
// typed, downloads waited for and compared with the native program's, the
// cases' table and their runner (page_test.js loads the cases, by concern,
// from *_cases.js). A case fails on any uncaught error, unhandled rejection
// or console error of the page's, and past its own time limit.
//
// In the environment:
//   BROWSER     chromium (every case) or firefox (the cases marked for both)
//   PAGE        the page, build/web/klasmata.html
//   REFERENCE   a folder with the native program's files of B = 7, 97, 941
//   CREDIT, CONTACT   the title screen's two build-time lines
//   WORK        a scratch folder (profiles, downloads)
//   MODULES     the node_modules folder that holds puppeteer-core
//   PROGRAM     the native program (its --divide for the long division's cases)
'use strict';

const { execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');
/** @type {typeof import('puppeteer-core').default} */
const puppeteer = require(path.join(process.env.MODULES, 'puppeteer-core'));

// The page's address with its test object turned on (?test).
const pageUrl = `file://${path.resolve(process.env.PAGE)}?test`;
const reference = process.env.REFERENCE;
const work = process.env.WORK;
const radixes = ['02', '03', '04', '05', '06', '07', '08', '09', '10'];
const firefox = process.env.BROWSER === 'firefox';

// ---- The expected screens ----------------------------------------------------

const spaces = (/** @type {number} */ count) => ' '.repeat(count);
const padded = (/** @type {string} */ row) => row + spaces(80 - [...row].length);

function titleScreen() {
  const rows = Array(25).fill('');
  const wide = spaces(48);
  rows[5] = '        ΜΕΤΑΤΡΟΠΗ ΚΛΑΣΜΑΤΟΣ ΜΕ ΟΡΟΥΣ ΦΥΣΙΚΟΥΣ ΣΕ';
  rows[6] = `${wide}ΔΥΑΔΙΚΗ,`;
  rows[7] = `${wide}ΤΡΙΑΔΙΚΗ,`;
  rows[8] = `${wide}ΤΕΤΡΑΔΙΚΗ,`;
  rows[9] = rows[10] = rows[11] = `${wide}...`;
  rows[12] = `${wide}ΔΕΚΑΔΙΚΗ ΣΕΙΡΑ`;
  rows[17] = spaces(24) + process.env.CREDIT;
  rows[18] = spaces(25) + process.env.CONTACT;
  rows[20] = `${spaces(24)}Πατήστε <ΕΝΤΕΡ> για συνέχιση `;
  return rows;
}

const theoryScreen = () => [
  'Κάθε κλάσμα μετατρέπεται μονοσήμαντα σε σειρά (περιοδικό αριθμό).',
  '',
  'Λίγα λόγια από τη θεωρία...',
  '',
  '1. ΔΕΚΑΔΙΚΟ ΣΥΣΤΗΜΑ ΑΡΙΘΜΗΣΗΣ:',
  'Το κλάσμα 1/2 ισούται με 5/10.',
  'Το κλάσμα, λοιπόν, 1/2 το παριστάνουμε με 0,5 (τερματιζόμενος αριθμός).',
  'Το κλάσμα 1/3 ισούται με το άθροισμα 3/10 + 3/100 + 3/1000 + ...',
  "Γι' αυτό το κλάσμα 1/3 το γράφουμε 0,3333... (περιοδικός αριθμός με περίοδο 3).",
  'Το κλάσμα 1/11 ισούται με 0/10 + 9/100 + 0/1000 + 9/10000 + ...',
  'Επομένως 1/11 = 0,090909... (περιοδικός αριθμός με περίοδο 09).',
  'Κάθε τερματιζόμενος αριθμός μπορεί να θεωρηθεί περιοδικός με περίοδο 0',
  '',
  '2. ΕΞΑΔΙΚΟ ΣΥΣΤΗΜΑ ΑΡΙΘΜΗΣΗΣ:',
  'Το κλάσμα 1/2 ισούται με 3/6.',
  'Το κλάσμα, λοιπόν, 1/2 το παριστάνουμε με 0,3 (τερματιζόμενος αριθμός).',
  'Το κλάσμα 1/3 ισούται με 2/6',
  "Γι' αυτό το κλάσμα 1/3 το γράφουμε 0,2",
  'Το κλάσμα 1/5 ισούται με το άθροισμα 1/6 + 1/36 + 1/216 + ...',
  'Επομένως 1/5 = 0,111... (περιοδικός αριθμός με περίοδο 1).',
  '',
  '',
  'Πάτησε ΕΝΤΕΡ για συνέχιση ? ',
  '',
  '',
];

const informationScreen = () => [
  'ΤΡΟΠΗ ΤΩΝ ΚΛΑΣΜΑΤΩΝ ν/Β, όπου ν=1,2,3,... ΣΕ ΠΕΡΙΟΔΙΚΟ ΑΡΙΘΜΟ.',
  '',
  'ΤΟ ΠΡΟΓΡΑΜΜΑ ΔΟΥΛΕΥΕΙ ΣΕ ΟΛΑ ΤΑ ΣΥΣΤΗΜΑΤΑ ΑΡΙΘΜΗΣΗΣ ΜΕ ΒΑΣΗ 2,3,...,9,10',
  '',
  'ΟΛΟΙ ΟΙ ΑΡΙΘΜΟΙ ΕΙΣΑΓΟΝΤΑΙ ΜΕ ΤΗ ΔΕΚΑΔΙΚΗ ΤΟΥΣ ΜΟΡΦΗ.',
  '',
  'ΑΝ ΔΩΣΟΥΜΕ ΓΙΑ ΠΑΡΑΔΕΙΓΜΑ Β=941 ΚΑΙ ΒΑΣΗ=7 ΤΑ ΕΞΑΓΟΜΕΝΑ ΘΑ ΒΡΙΣΚΟΝΤΑΙ',
  'ΣΤΟ ΑΡΧΕΙΟ ΜΕ ΟΝΟΜΑ 0941_07.txt',
  '',
  'ΑΝ ΔΩΣΟΥΜΕ Β=941 ΚΑΙ ΒΑΣΗ=10 ΤΑ ΕΞΑΓΟΜΕΝΑ ΘΑ ΒΡΙΣΚΟΝΤΑΙ',
  'ΣΤΟ ΑΡΧΕΙΟ ΜΕ ΟΝΟΜΑ 0941_10.txt',
  '',
  'Επειδή το πρόγραμμα δεν έχει ελεγχθεί πλήρως ίσως να βγάζει κάποια',
  'εσφαλμένα αποτελέσματα σε μερικές περιπτώσεις.',
  'Αν με κάποιους αριθμούς που θα δώσετε διαπιστώσετε εσφαλμένα αποτελέσματα',
  'παρακαλώ να μου στείλετε με email το αρχείο αποτελεσμάτων.',
  `${spaces(59)}Ευχαριστώ`,
  '',
  '',
  'Δώσε τον παρονομαστή (από 3 μέχρι 9999) ? ',
  '',
  '',
  '',
  '',
  '',
];

const denominatorPrompt = 'Δώσε τον παρονομαστή (από 3 μέχρι 9999) ? ';
const outOfRange = 'Ο αριθμός είναι έξω από τα επιτρεπτά όρια';

// ---- The browser -------------------------------------------------------------

let profiles = 0;

/// A fresh browser with an empty profile (so an empty IndexedDB), downloads
/// going to `downloads`; `viewport` the page's size and whether it is a
/// touch screen.
/**
 * @param {string | null} downloads
 * @param {string} [url]
 * @param {import('puppeteer-core').Viewport} [viewport]
 * @param {string[]} [extraArgs]
 * @param {Record<string, unknown>} [prefs]
 */
async function launch(downloads, url = pageUrl, viewport = { width: 1280, height: 720 }, extraArgs = [], prefs = {}) {
  if (downloads) fs.mkdirSync(downloads, { recursive: true });
  let browser;
  if (firefox) {
    // Asked to keep the page's storage for good, the browser answers at
    // once, no (a case asks otherwise), as Chromium does here; a person is
    // asked in a prompt.
    prefs = { 'dom.storageManager.prompt.testing': true, 'dom.storageManager.prompt.testing.allow': false, ...prefs };
    browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
      headless: true,
      extraPrefsFirefox: downloads
        ? {
            'browser.download.folderList': 2,
            'browser.download.dir': downloads,
            'browser.download.useDownloadDir': true,
            'browser.download.always_ask_before_handling_new_types': false,
            'browser.helperApps.neverAsk.saveToDisk': 'application/octet-stream,application/zip',
            // (The downloads panel would take the focus from the page.)
            'browser.download.alwaysOpenPanel': false,
            ...prefs,
          }
        : prefs,
    });
  } else {
    const profile = path.join(work, `profile-${++profiles}`);
    const args = [
      '--headless',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      `--user-data-dir=${profile}`,
      ...extraArgs,
    ];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
      headless: true,
      args,
    });
    if (downloads) {
      const session = await browser.target().createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    }
  }
  const page = await browser.newPage();
  await page.setViewport(viewport);
  // Any uncaught error, unhandled rejection or console error of the page's
  // fails the case.
  /** @type {string[]} */
  const errors = [];
  page.on('pageerror', (error) => errors.push(error instanceof Error ? error.message : String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console: ${message.text()}`);
  });
  page.on('dialog', (dialog) => dialog.accept());
  // The page asks for nothing beyond itself.
  page.on('request', (request) => {
    const asked = request.url();
    // (The page itself, where a case opens it from the test's web server.)
    const { pathname } = new URL(asked);
    const opened = pathname.endsWith(`/${path.basename(process.env.PAGE)}`) || pathname.endsWith('/seed.html');
    if (asked !== url && !/^(data|blob):/.test(asked) && !opened) {
      errors.push(`the page asked for ${asked}`);
    }
  });
  await page.goto(url);
  return { browser, page, errors };
}

/** @type {(page: Page) => Promise<string[]>} */
const rows = (page) => page.evaluate(() => window.pageTest.rows());
const cursor = (/** @type {Page} */ page) => page.evaluate(() => document.getElementById('screen').dataset.cursor);
const exitStatus = (/** @type {Page} */ page) =>
  page.evaluate(() => document.getElementById('screen').dataset.exitStatus);
/** @type {(page: Page) => Promise<FolderFile[]>} */
const folder = (page) => page.evaluate(() => window.pageTest.store.listFolder());
const stateText = (/** @type {Page} */ page) => page.$eval('#state', (element) => element.textContent);

/// Waits until the program waits for a key at an entry (its cursor shown)
/// and some row holds `text` (up to 60 s).
/**
 * @param {Page} page
 * @param {string} text
 */
async function waitForPrompt(page, text) {
  await page.waitForFunction(
    (/** @type {string} */ wanted) =>
      document.getElementById('screen').dataset.cursor &&
      window.pageTest.rows().some((/** @type {string} */ row) => row.includes(wanted)),
    { timeout: 60000, polling: 20 },
    text,
  );
}

/// Waits until row `row` shows exactly `text` and the cursor stands at
/// `cursorAt` ("row column") at an entry (up to 10 s).
/**
 * @param {Page} page
 * @param {number} row
 * @param {string} text
 * @param {string} cursorAt
 */
async function waitForRow(page, row, text, cursorAt) {
  try {
    await page.waitForFunction(
      (number, wanted, place) =>
        document.getElementById('screen').dataset.cursor === place && window.pageTest.rows()[number - 1] === wanted,
      { timeout: 10000, polling: 20 },
      row,
      padded(text),
      cursorAt,
    );
  } catch (error) {
    throw new Error(
      `row ${row} shows "${(await rows(page))[row - 1]}", cursor at ${await cursor(page)}; ` +
        `expected "${padded(text)}", cursor at ${cursorAt}`,
      { cause: error },
    );
  }
}

/** @param {Page} page */
async function waitForEnd(page) {
  await page.waitForFunction(() => document.getElementById('screen').dataset.exitStatus !== undefined, {
    timeout: 120000,
    polling: 50,
  });
  // A run typed ahead shows its summary once it has ended, above the files
  // (it moves them down): the page is still once it is shown.
  await page.waitForFunction(() => !window.pageTest.summary.showAsked, { timeout: 10000 });
  return exitStatus(page);
}

/**
 * Clicks a Delete button and waits for the deletion's own end, once its
 * removals are stored (the list may empty before that, and is drawn again
 * at the end).
 * @param {Page} page
 * @param {string} selector
 */
async function deleteAndWait(page, selector, timeout = 10000) {
  await page.evaluate(() => (document.body.dataset.action = ''));
  await page.click(selector);
  await page.waitForFunction(() => document.body.dataset.action === 'delete done', { timeout });
}

/**
 * @param {Page} page
 * @param {import('puppeteer-core').KeyInput} key
 */
async function press(page, key, times = 1) {
  for (let i = 0; i < times; ++i) await page.keyboard.press(key);
}

/// Keys of a Greek keyboard layout: each character its own key down and up,
/// as the browser reports them (the key's value is the letter).
/**
 * @param {Page} page
 * @param {string} text
 */
async function typeLayoutKeys(page, text) {
  const session = await page.createCDPSession();
  for (const character of text) {
    const key = { key: character, text: character, unmodifiedText: character };
    await session.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: character });
  }
  await session.detach();
}

/**
 * @param {Page} page
 * @param {string} text
 */
async function answer(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

/**
 * @param {string[]} actual
 * @param {string[]} expected
 * @param {number} first
 * @param {string} name
 */
function expectRows(actual, expected, first, name) {
  for (let i = 0; i < expected.length; ++i) {
    const row = first + i;
    if (actual[row - 1] !== padded(expected[i])) {
      throw new Error(`${name}, row ${row}:\n  expected "${padded(expected[i])}"\n  shown    "${actual[row - 1]}"`);
    }
  }
}

/**
 * @param {unknown} condition
 * @param {string} message
 */
function expect(condition, message) {
  if (!condition) throw new Error(message);
}

/// The last `count` rows that are not blank, trailing spaces cut.
/**
 * @param {string[]} shown
 * @param {number} count
 */
function lastRows(shown, count) {
  const cut = shown.map((row) => row.replace(/ +$/, ''));
  while (cut.length && cut[cut.length - 1] === '') cut.pop();
  return cut.slice(-count);
}

/// Waits until `name` is downloaded whole into `downloads` (`size` bytes,
/// no partial download beside it) and gives its bytes.
/**
 * @param {string} downloads
 * @param {string} name
 * @param {number} size
 */
async function downloaded(downloads, name, size) {
  const file = path.join(downloads, name);
  const deadline = Date.now() + 60000;
  for (;;) {
    const whole =
      fs.existsSync(file) &&
      fs.statSync(file).size === size &&
      !fs.readdirSync(downloads).some((entry) => /\.(part|crdownload)$/.test(entry));
    if (whole) return fs.readFileSync(file);
    if (Date.now() > deadline) throw new Error(`${name} was not downloaded`);
    await new Promise((wake) => setTimeout(wake, 50));
  }
}

/// Clicks (or taps) the Download button of each of the nine files of B and
/// compares each downloaded file with the native program's.
/**
 * @param {Page} page
 * @param {string} downloads
 * @param {number} denominator
 */
async function downloadAndCompare(page, downloads, denominator, tap = false) {
  const prefix = String(denominator).padStart(4, '0');
  // The summary shown, where it comes, above the files (it moves them down);
  // each button then scrolled clear of the bar fixed to a phone's bottom.
  await page.waitForFunction(() => !window.pageTest.summary.showAsked, { timeout: 10000 });
  for (const radix of radixes) {
    const name = `${prefix}_${radix}.TXT`;
    const button = `#files li[data-name="${name}"] button.download`;
    await page.$eval(button, (/** @type {Element} */ element) => element.scrollIntoView({ block: 'center' }));
    await (tap ? page.tap(button) : page.click(button));
    const expected = fs.readFileSync(path.join(reference, name));
    const bytes = await downloaded(downloads, name, expected.length);
    expect(bytes.equals(expected), `${name} differs from the native program's`);
  }
}

/// Waits until the zip `zip` is downloaded whole into `downloads`; the names
/// it holds, as unzip lists them.
/**
 * @param {string} downloads
 * @param {string} zip
 */
async function downloadedZip(downloads, zip) {
  const deadline = Date.now() + 60000;
  for (;;) {
    try {
      if (!fs.readdirSync(downloads).some((entry) => /\.(part|crdownload)$/.test(entry))) {
        return execFileSync('unzip', ['-Z1', zip], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] })
          .trim()
          .split('\n');
      }
    } catch (error) {
      // not there, or not whole yet
    }
    if (Date.now() > deadline) throw new Error(`${path.basename(zip)} was not downloaded`);
    await new Promise((wake) => setTimeout(wake, 50));
  }
}

/// Clicks "Download all" and checks the zip with unzip (which checks each
/// file's CRC-32): exactly the nine files of B, each as the native one. Then
/// the choice with the UTF-8 copies: the same nine, byte for byte, and a
/// folder utf8/ of their copies, each as iconv makes it.
/**
 * @param {Page} page
 * @param {string} downloads
 * @param {number} denominator
 */
async function downloadAllAndCompare(page, downloads, denominator) {
  await page.click('#download-all');
  const prefix = String(denominator).padStart(4, '0');
  const names = radixes.map((radix) => `${prefix}_${radix}.TXT`);
  const zip = path.join(downloads, `klasmata-${prefix}.zip`);
  const listed = (await downloadedZip(downloads, zip)).join(' ');
  expect(listed === names.join(' '), `the zip holds ${listed}`);
  // The archive's own records read back: each file's MS-DOS time and date
  // those of the file as the store keeps it, in the local header and in the
  // central directory alike, and the end record's counts of entries.
  const archive = fs.readFileSync(zip);
  const end = archive.length - 22;
  expect(archive.readUInt32LE(end) === 0x06054b50, 'the zip has no end record where it should');
  expect(
    archive.readUInt16LE(end + 8) === names.length && archive.readUInt16LE(end + 10) === names.length,
    `the zip's end record counts ${archive.readUInt16LE(end + 8)} and ${archive.readUInt16LE(end + 10)} entries`,
  );
  let central = archive.readUInt32LE(end + 16);
  for (const name of names) {
    const modified = new Date(
      await page.evaluate(
        async (/** @type {string} */ wanted) => (await window.pageTest.store.fileBlob(wanted)).lastModified,
        name,
      ),
    );
    const time = (modified.getHours() << 11) | (modified.getMinutes() << 5) | (modified.getSeconds() >> 1);
    const date = ((modified.getFullYear() - 1980) << 9) | ((modified.getMonth() + 1) << 5) | modified.getDate();
    expect(archive.readUInt32LE(central) === 0x02014b50, `no central record for ${name}`);
    const local = archive.readUInt32LE(central + 42);
    const recorded = [
      archive.readUInt16LE(central + 12),
      archive.readUInt16LE(central + 14),
      archive.readUInt16LE(local + 10),
      archive.readUInt16LE(local + 12),
    ];
    expect(
      JSON.stringify(recorded) === JSON.stringify([time, date, time, date]),
      `${name}: the zip's times and dates ${recorded}, the file's ${modified.toString()} (${time}, ${date})`,
    );
    central +=
      46 + archive.readUInt16LE(central + 28) + archive.readUInt16LE(central + 30) + archive.readUInt16LE(central + 32);
  }
  const unpacked = path.join(downloads, 'unpacked');
  execFileSync('unzip', ['-q', zip, '-d', unpacked]);
  for (const name of names) {
    const expected = fs.readFileSync(path.join(reference, name));
    expect(
      fs.readFileSync(path.join(unpacked, name)).equals(expected),
      `${name} in the zip differs from the native program's`,
    );
  }

  await page.click('#download-all-utf8');
  const withCopies = path.join(downloads, `klasmata-${prefix}-utf8.zip`);
  const copies = names.map((name) => `utf8/${name.replace('.TXT', '-utf8.txt')}`);
  const held = (await downloadedZip(downloads, withCopies)).join(' ');
  expect(held === [...names, ...copies].join(' '), `the zip with the UTF-8 copies holds ${held}`);
  const both = path.join(downloads, 'unpacked-utf8');
  execFileSync('unzip', ['-q', withCopies, '-d', both]);
  for (const [at, name] of names.entries()) {
    const original = path.join(reference, name);
    expect(
      fs.readFileSync(path.join(both, name)).equals(fs.readFileSync(original)),
      `${name} beside the UTF-8 copies differs from the native program's`,
    );
    const utf8 = execFileSync('iconv', ['-f', 'CP737', '-t', 'UTF-8', original], { maxBuffer: 1 << 26 });
    expect(fs.readFileSync(path.join(both, copies[at])).equals(utf8), `${copies[at]} differs from iconv's copy`);
  }
}

// ---- The store's files -----------------------------------------------------------

/// The names the panel shows as finished (with their Download button).
/** @type {(page: Page) => Promise<string[]>} */
const shownFinished = (page) =>
  page.$$eval('#files li', (items) =>
    items.filter((item) => item.querySelector('button.download')).map((item) => item.dataset.name || ''),
  );

/// The SHA-256 of a stored file, as the store gives it back.
const storedSha = (/** @type {Page} */ page, /** @type {string} */ name) =>
  page.evaluate(async (/** @type {string} */ wanted) => {
    const blob = await window.pageTest.store.fileBlob(wanted);
    const digest = await crypto.subtle.digest('SHA-256', await blob.arrayBuffer());
    return [...new Uint8Array(digest)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
  }, name);

/// The SHA-256 of `bytes`, in hex, as sha256sum prints it.
const sha256 = (/** @type {Buffer} */ bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

/// The native program's files of B = 9907: name → { size, sha } (the files
/// themselves are too large to keep).
function sums9907() {
  const sums = new Map();
  for (const line of fs.readFileSync(path.join(work, 'sums-9907'), 'utf8').trim().split('\n')) {
    const [sha, size, name] = line.split(' ');
    sums.set(name, { sha, size: Number(size) });
  }
  return sums;
}

/// From the title prompt: B typed ahead, every pause answered.
/**
 * @param {Page} page
 * @param {string} denominator
 */
async function typeAhead(page, denominator) {
  await page.keyboard.type(`\n\n${denominator}\n${'\n'.repeat(9)}`);
}

/// B = 941 typed ahead into a store of 3 MiB, which fills in its radix 3 or 4:
/// error 61, a sentence, nothing short under a final name, the finished
// ---- The cases -----------------------------------------------------------------

/** @type {{ name: string, run: (args: CaseArguments) => Promise<void>, both: boolean, limit: number }[]} */
const cases = [];
/// A case; `both` when Firefox runs it too; `limit` its time limit in
/// seconds, past which it fails.
/**
 * @param {string} name
 * @param {(args: CaseArguments) => Promise<void>} run
 */
const test = (name, run, both = false, limit = 90) => cases.push({ name, run, both, limit });

// ---- Running them --------------------------------------------------------------

/// A static web server of the page's folder; its address of the page.
function serve() {
  const server = http.createServer((request, response) => {
    const asked = new URL(request.url || '/', 'http://localhost').pathname;
    if (asked === '/seed.html') {
      // A page of the same origin with nothing in it, where a test makes
      // what an earlier page left in the browser's storage.
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end('<!doctype html><title>seed</title>');
      return;
    }
    const file = path.join(path.dirname(path.resolve(process.env.PAGE)), path.basename(asked));
    if (asked !== `/${path.basename(process.env.PAGE)}` || !fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const port = /** @type {import('net').AddressInfo} */ (server.address()).port;
      resolve({ server, port, url: `http://127.0.0.1:${port}/${path.basename(process.env.PAGE)}?test` });
    });
  });
}

async function main() {
  const only = process.argv[2];
  const web = await serve();
  let failures = 0;
  const table = [];
  for (const [index, testCase] of cases.entries()) {
    if (only && !testCase.name.includes(only)) continue;
    if (firefox && !testCase.both) continue;
    const downloads = path.join(work, `downloads-${index}`);
    const started = Date.now();
    let session;
    let outcome = 'pass';
    let detail = '';
    try {
      session = await launch(downloads);
      let timer;
      const limit = new Promise((_, reject) => {
        timer = setTimeout(
          () => reject(new Error(`over its time limit of ${testCase.limit} s`)),
          testCase.limit * 1000,
        );
      });
      try {
        await Promise.race([
          limit,
          testCase.run({ page: session.page, browser: session.browser, downloads, server: web.url, port: web.port }),
        ]);
      } finally {
        clearTimeout(timer);
      }
      if (session.errors.length) throw new Error(`page errors: ${session.errors.join('; ')}`);
    } catch (error) {
      outcome = 'FAIL';
      detail = error instanceof Error ? error.message : String(error);
      failures += 1;
    } finally {
      if (session) await session.browser.close();
    }
    const seconds = ((Date.now() - started) / 1000).toFixed(1);
    table.push(`${outcome.padEnd(4)} ${seconds.padStart(5)} s  ${testCase.name}`);
    if (detail) table.push(`           ${detail.replace(/\n/g, '\n           ')}`);
  }
  web.server.close();
  console.log(table.join('\n'));
  if (failures) {
    console.log(`${failures} failure(s)`);
    process.exit(1);
  }
  console.log(`the web page in ${firefox ? 'Firefox' : 'Chromium'}: all checks passed`);
}

module.exports = {
  pageUrl,
  reference,
  work,
  radixes,
  firefox,
  spaces,
  padded,
  titleScreen,
  theoryScreen,
  informationScreen,
  denominatorPrompt,
  outOfRange,
  launch,
  rows,
  cursor,
  exitStatus,
  folder,
  stateText,
  waitForPrompt,
  waitForRow,
  waitForEnd,
  deleteAndWait,
  press,
  typeLayoutKeys,
  answer,
  expectRows,
  expect,
  lastRows,
  downloaded,
  downloadAndCompare,
  downloadedZip,
  downloadAllAndCompare,
  shownFinished,
  storedSha,
  sha256,
  sums9907,
  typeAhead,
  test,
  main,
};
