// The web page in headless Chromium or Firefox: keys typed as a person types
// them (or tapped, on a touch screen), the 80 x 25 cells read back from the
// page, the results files downloaded and compared with the native program's.
//
// Usage: node page_test.js [CASE]   with, in the environment:
//   BROWSER     chromium (every case) or firefox (the cases marked for both)
//   PAGE        the page, build/web/klasmata.html
//   REFERENCE   a folder with the native program's files of B = 7, 97, 941
//   CREDIT, CONTACT   the title screen's two build-time lines
//   WORK        a scratch folder (profiles, downloads)
//   MODULES     the node_modules folder that holds puppeteer-core
'use strict';

const { execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require(path.join(process.env.MODULES, 'puppeteer-core'));

// The page's address with its test object turned on (?test).
const pageUrl = `file://${path.resolve(process.env.PAGE)}?test`;
const reference = process.env.REFERENCE;
const work = process.env.WORK;
const radixes = ['02', '03', '04', '05', '06', '07', '08', '09', '10'];
const firefox = process.env.BROWSER === 'firefox';

// ---- The expected screens ----------------------------------------------------

const spaces = (count) => ' '.repeat(count);
const padded = (row) => row + spaces(80 - [...row].length);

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
async function launch(downloads, url = pageUrl, viewport = { width: 1280, height: 720 }, extraArgs = [], prefs = {}) {
  if (downloads) fs.mkdirSync(downloads, { recursive: true });
  let browser;
  if (firefox) {
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr', headless: true,
      extraPrefsFirefox: downloads ? {
        'browser.download.folderList': 2, 'browser.download.dir': downloads,
        'browser.download.useDownloadDir': true, 'browser.download.always_ask_before_handling_new_types': false,
        'browser.helperApps.neverAsk.saveToDisk': 'application/octet-stream,application/zip',
        ...prefs,
      } : prefs,
    });
  } else {
    const profile = path.join(work, `profile-${++profiles}`);
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--user-data-dir=${profile}`, ...extraArgs];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
    if (downloads) {
      const session = await browser.target().createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    }
  }
  const page = await browser.newPage();
  await page.setViewport(viewport);
  // Any uncaught error, unhandled rejection or console error of the page's
  // fails the case.
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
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

const rows = (page) => page.evaluate(() => window.pageTest.rows());
const cursor = (page) => page.evaluate(() => document.getElementById('screen').dataset.cursor);
const exitStatus = (page) => page.evaluate(() => document.getElementById('screen').dataset.exitStatus);
const folder = (page) => page.evaluate(() => window.pageTest.store.listFolder());
const stateText = (page) => page.$eval('#state', (element) => element.textContent);

/// Waits until the program waits for a key at an entry (its cursor shown)
/// and some row holds `text` (up to 60 s).
async function waitForPrompt(page, text) {
  await page.waitForFunction(
    (wanted) =>
      document.getElementById('screen').dataset.cursor &&
      window.pageTest.rows().some((row) => row.includes(wanted)),
    { timeout: 60000, polling: 20 },
    text,
  );
}

/// Waits until row `row` shows exactly `text` and the cursor stands at
/// `cursorAt` ("row column") at an entry (up to 10 s).
async function waitForRow(page, row, text, cursorAt) {
  try {
    await page.waitForFunction(
      (number, wanted, place) =>
        document.getElementById('screen').dataset.cursor === place &&
        window.pageTest.rows()[number - 1] === wanted,
      { timeout: 10000, polling: 20 },
      row, padded(text), cursorAt,
    );
  } catch (error) {
    throw new Error(`row ${row} shows "${(await rows(page))[row - 1]}", cursor at ${await cursor(page)}; ` +
      `expected "${padded(text)}", cursor at ${cursorAt}`);
  }
}

async function waitForEnd(page) {
  await page.waitForFunction(() => document.getElementById('screen').dataset.exitStatus !== undefined,
    { timeout: 120000, polling: 50 });
  return exitStatus(page);
}

async function press(page, key, times = 1) {
  for (let i = 0; i < times; ++i) await page.keyboard.press(key);
}

/// Keys of a Greek keyboard layout: each character its own key down and up,
/// as the browser reports them (the key's value is the letter).
async function typeLayoutKeys(page, text) {
  const session = await page.createCDPSession();
  for (const character of text) {
    const key = { key: character, text: character, unmodifiedText: character };
    await session.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: character });
  }
  await session.detach();
}

async function answer(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

function expectRows(actual, expected, first, name) {
  for (let i = 0; i < expected.length; ++i) {
    const row = first + i;
    if (actual[row - 1] !== padded(expected[i])) {
      throw new Error(`${name}, row ${row}:\n  expected "${padded(expected[i])}"\n  shown    "${actual[row - 1]}"`);
    }
  }
}

function expect(condition, message) {
  if (!condition) throw new Error(message);
}

/// The last `count` rows that are not blank, trailing spaces cut.
function lastRows(shown, count) {
  const cut = shown.map((row) => row.replace(/ +$/, ''));
  while (cut.length && cut[cut.length - 1] === '') cut.pop();
  return cut.slice(-count);
}

/// Waits until `name` is downloaded whole into `downloads` (`size` bytes,
/// no partial download beside it) and gives its bytes.
async function downloaded(downloads, name, size) {
  const file = path.join(downloads, name);
  const deadline = Date.now() + 60000;
  for (;;) {
    const whole = fs.existsSync(file) && fs.statSync(file).size === size &&
      !fs.readdirSync(downloads).some((entry) => /\.(part|crdownload)$/.test(entry));
    if (whole) return fs.readFileSync(file);
    if (Date.now() > deadline) throw new Error(`${name} was not downloaded`);
    await new Promise((wake) => setTimeout(wake, 50));
  }
}

/// Clicks (or taps) the Download button of each of the nine files of B and
/// compares each downloaded file with the native program's.
async function downloadAndCompare(page, downloads, denominator, tap = false) {
  const prefix = String(denominator).padStart(4, '0');
  // The summary shown, where it comes, above the files (it moves them down);
  // each button then scrolled clear of the bar fixed to a phone's bottom.
  await page.waitForFunction(() => !window.pageTest.summary.showAsked, { timeout: 10000 });
  for (const radix of radixes) {
    const name = `${prefix}_${radix}.TXT`;
    const button = `#files li[data-name="${name}"] button.download`;
    await page.$eval(button, (element) => element.scrollIntoView({ block: 'center' }));
    await (tap ? page.tap(button) : page.click(button));
    const expected = fs.readFileSync(path.join(reference, name));
    const bytes = await downloaded(downloads, name, expected.length);
    expect(bytes.equals(expected), `${name} differs from the native program's`);
  }
}

/// Waits until the zip `zip` is downloaded whole into `downloads`; the names
/// it holds, as unzip lists them.
async function downloadedZip(downloads, zip) {
  const deadline = Date.now() + 60000;
  for (;;) {
    try {
      if (!fs.readdirSync(downloads).some((entry) => /\.(part|crdownload)$/.test(entry))) {
        return execFileSync('unzip', ['-Z1', zip], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] })
          .trim().split('\n');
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
  expect(archive.readUInt16LE(end + 8) === names.length && archive.readUInt16LE(end + 10) === names.length,
    `the zip's end record counts ${archive.readUInt16LE(end + 8)} and ${archive.readUInt16LE(end + 10)} entries`);
  let central = archive.readUInt32LE(end + 16);
  for (const name of names) {
    const modified = new Date(await page.evaluate(async (wanted) => (await window.pageTest.store.fileBlob(wanted)).lastModified, name));
    const time = (modified.getHours() << 11) | (modified.getMinutes() << 5) | (modified.getSeconds() >> 1);
    const date = ((modified.getFullYear() - 1980) << 9) | ((modified.getMonth() + 1) << 5) | modified.getDate();
    expect(archive.readUInt32LE(central) === 0x02014b50, `no central record for ${name}`);
    const local = archive.readUInt32LE(central + 42);
    const recorded = [archive.readUInt16LE(central + 12), archive.readUInt16LE(central + 14),
      archive.readUInt16LE(local + 10), archive.readUInt16LE(local + 12)];
    expect(JSON.stringify(recorded) === JSON.stringify([time, date, time, date]),
      `${name}: the zip's times and dates ${recorded}, the file's ${modified.toString()} (${time}, ${date})`);
    central += 46 + archive.readUInt16LE(central + 28) + archive.readUInt16LE(central + 30) + archive.readUInt16LE(central + 32);
  }
  const unpacked = path.join(downloads, 'unpacked');
  execFileSync('unzip', ['-q', zip, '-d', unpacked]);
  for (const name of names) {
    const expected = fs.readFileSync(path.join(reference, name));
    expect(fs.readFileSync(path.join(unpacked, name)).equals(expected), `${name} in the zip differs from the native program's`);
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
    expect(fs.readFileSync(path.join(both, name)).equals(fs.readFileSync(original)),
      `${name} beside the UTF-8 copies differs from the native program's`);
    const utf8 = execFileSync('iconv', ['-f', 'CP737', '-t', 'UTF-8', original], { maxBuffer: 1 << 26 });
    expect(fs.readFileSync(path.join(both, copies[at])).equals(utf8), `${copies[at]} differs from iconv's copy`);
  }
}

// ---- The cases -----------------------------------------------------------------

const cases = [];
/// A case; `both` when Firefox runs it too; `limit` its time limit in
/// seconds, past which it fails.
const test = (name, run, both = false, limit = 90) => cases.push({ name, run, both, limit });

test('the three opening screens, row for row', async ({ page }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  expectRows(await rows(page), titleScreen(), 1, 'title screen');
  expect((await cursor(page)) === '21 54', `title prompt: cursor at ${await cursor(page)}`);
  expect(await page.$eval('#delete', (button) => button.disabled), 'Delete is offered with nothing stored');
  await press(page, 'Enter');
  await waitForPrompt(page, 'Πάτησε ΕΝΤΕΡ για συνέχιση ?');
  expectRows(await rows(page), theoryScreen(), 1, 'theory screen');
  expect((await cursor(page)) === '23 29', `theory prompt: cursor at ${await cursor(page)}`);
  await press(page, 'Enter');
  await waitForPrompt(page, 'Δώσε τον παρονομαστή');
  expectRows(await rows(page), informationScreen(), 1, 'information screen');
  expect((await cursor(page)) === '20 43', `denominator prompt: cursor at ${await cursor(page)}`);
}, true);

test('served by a web server, the page runs as from the disk', async ({ server }) => {
  const { browser, page, errors } = await launch(null, server);
  try {
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    expectRows(await rows(page), titleScreen(), 1, 'title screen');
    await press(page, 'Enter', 2);
    await answer(page, '7');
    await waitForPrompt(page, 'στο αρχείο με όνομα 0007_02.txt');
    expect(errors.length === 0, errors.join('; '));
  } finally {
    await browser.close();
  }
});

test('Greek letters typed arrive as code-page-737 characters; Backspace and Left erase', async ({ page }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await typeLayoutKeys(page, 'αβγΩά;');
  await press(page, 'Backspace');
  await press(page, 'ArrowLeft');
  await press(page, 'F2');
  // F2 is a key without a character: a blank cell in the line.
  await waitForRow(page, 21, `${spaces(24)}Πατήστε <ΕΝΤΕΡ> για συνέχιση αβγΩ `, '21 59');
});

test('2 and 40000 are refused: a beep, the message, a pause, the prompt again', async ({ page }) => {
  await page.evaluate(() => {
    const host = window.pageTest.host;
    const tone = host.tone.bind(host);
    window.tonesAsked = 0;
    host.tone = (delay, length) => {
      window.tonesAsked += 1;
      tone(delay, length);
    };
  });
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await press(page, 'Enter', 2);
  await waitForPrompt(page, denominatorPrompt);
  for (const [index, entry] of ['2', '40000'].entries()) {
    const started = Date.now();
    await answer(page, entry);
    await page.waitForFunction((text) => window.pageTest.rows().some((row) => row.startsWith(text)),
      { timeout: 10000, polling: 20 }, outOfRange);
    expect(!(await cursor(page)), 'the cursor is shown during the pause');
    await page.waitForFunction((count) => document.getElementById('screen').dataset.cursor &&
      window.pageTest.rows().filter((row) => row.startsWith('Δώσε τον')).length === count,
    { timeout: 10000, polling: 20 }, index + 2);
    const waited = Date.now() - started;
    expect(waited >= 1800, `the prompt came again after ${waited} ms, not after the 2 s pause`);
    const tail = lastRows(await rows(page), 5);
    const expected = [`${denominatorPrompt}${entry}`, '', '', outOfRange, '', '', denominatorPrompt.trimEnd()];
    expect(JSON.stringify(tail) === JSON.stringify(expected.slice(-5)),
      `after ${entry} the screen ends with ${JSON.stringify(tail)}`);
    expect((await page.evaluate(() => window.tonesAsked)) === index + 1, `no beep for ${entry}`);
  }
  expect((await folder(page)).length === 0, 'a refused denominator wrote files');
});

test('B = 7, each pause answered: the end, exit status 0, nine files as the native ones, View, Delete', async ({ page, downloads }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await press(page, 'Enter', 2);
  await waitForPrompt(page, denominatorPrompt);
  await answer(page, '7');
  for (const radix of radixes) {
    await waitForPrompt(page, `στο αρχείο με όνομα 0007_${radix}.txt`);
    await press(page, 'Enter');
  }
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
  const tail = lastRows(await rows(page), 9);
  const expected = [' 6 / 7 =...  Πλήθος ψηφίων περιόδου 6', '', '',
    'Τα αποτελέσματα έχουν βρεθεί και βρίσκονται', 'στο αρχείο με όνομα 0007_10.txt', '', '',
    'Πάτησε ΕΝΤΕΡ για συνέχιση ?', 'Τέλος'];
  expect(JSON.stringify(tail) === JSON.stringify(expected), `the end of the run: ${JSON.stringify(tail)}`);
  expect(!(await cursor(page)), 'the cursor is shown after the end');
  const names = (await folder(page)).map((file) => file.name);
  expect(JSON.stringify(names) === JSON.stringify(radixes.map((radix) => `0007_${radix}.TXT`)),
    `the folder holds ${names}`);
  await downloadAndCompare(page, downloads, 7);

  // The readable copy: the same text in UTF-8, its line ends kept.
  await page.click('#files li[data-name="0007_10.TXT"] button.readable');
  const utf8 = execFileSync('iconv', ['-f', 'CP737', '-t', 'UTF-8', path.join(reference, '0007_10.TXT')]);
  const copy = await downloaded(downloads, '0007_10-utf8.txt', utf8.length);
  expect(copy.equals(utf8), `the UTF-8 copy of 0007_10.TXT differs from iconv's: ${copy.slice(0, 80)}`);

  await page.click('#files li[data-name="0007_10.TXT"] button.view');
  await page.waitForFunction(() => !document.getElementById('viewer').hidden, { timeout: 10000 });
  const text = await page.$eval('#viewer-text', (element) => element.textContent);
  expect(text.startsWith('ΒΑΣΗ ΑΡΙΘΜΗΣΗΣ: 10 \n\nΚΛΑΣΜΑ =    1/   7\nΠλήθος ψηφίων περιόδου    6\n' +
    'ΑΚΟΛΟΥΘΟΥΝ ΤΑ ΜΕΤΑ ΤΗΝ ΥΠΟΔΙΑΣΤΟΛΗ ΨΗΦΙΑ :\n142857\n'), `the file shown: ${text.slice(0, 120)}`);
  await page.click('#viewer-close');

  await page.click('#delete');
  await page.waitForFunction(() => document.querySelectorAll('#files li').length === 0, { timeout: 10000 });
  expect((await folder(page)).length === 0, 'Delete results left files');
  await page.reload();
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  expect((await folder(page)).length === 0, 'deleted files came back after a reload');
});

test('B = 97 with every key typed ahead: nine files as the native ones, the same after a reload', async ({ page, downloads }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await press(page, 'Enter', 2);
  await answer(page, '97');
  await press(page, 'Enter', 9);
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
  expect(lastRows(await rows(page), 1)[0] === 'Τέλος', 'no "Τέλος" at the end');
  await downloadAndCompare(page, downloads, 97);
  // Every file stored whole, and no buffer of the page's left out.
  const before = await folder(page);
  expect(before.length === 9 && before.every((file) => file.stored === file.size && file.size > 0),
    `after the run the store holds ${JSON.stringify(before)}`);
  expect((await page.evaluate(() => window.pageTest.store.out)) === 0, 'buffers are still out after the end');
  // Kept in the browser: after a reload the same nine files, byte for byte.
  await page.reload();
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  const after = await folder(page);
  expect(JSON.stringify(after) === JSON.stringify(before), `after a reload: ${JSON.stringify(after)}`);
  fs.rmSync(downloads, { recursive: true, force: true });
  fs.mkdirSync(downloads);
  await downloadAndCompare(page, downloads, 97);
}, true);

test('a reload after radix 3 of B = 97, then B = 97 again: results exist, the title again', async ({ page }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await press(page, 'Enter', 2);
  await answer(page, '97');
  await waitForPrompt(page, 'στο αρχείο με όνομα 0097_02.txt');
  await press(page, 'Enter');
  await waitForPrompt(page, 'στο αρχείο με όνομα 0097_03.txt');
  await page.reload();
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  const kept = (await folder(page)).filter((file) => file.size > 0).map((file) => file.name);
  expect(JSON.stringify(kept) === JSON.stringify(['0097_02.TXT', '0097_03.TXT']),
    `after the reload the folder holds ${JSON.stringify(await folder(page))}`);
  await press(page, 'Enter', 2);
  await answer(page, '97');
  await waitForPrompt(page, 'Πάτησε ΕΝΤΕΡ για τρέξιμο από την αρχή ?');
  const tail = lastRows(await rows(page), 8);
  const expected = [`${denominatorPrompt}97`, '', '', 'Τα αποτελέσματα αυτά έχουν βρεθεί και βρίσκονται',
    'σε αρχεία', '', '', 'Πάτησε ΕΝΤΕΡ για τρέξιμο από την αρχή ?'];
  expect(JSON.stringify(tail) === JSON.stringify(expected),
    `the results-exist message: ${JSON.stringify(tail)}`);
  await press(page, 'Enter');
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  expectRows(await rows(page), titleScreen(), 1, 'title screen after the start-over');
});

test('a listing of B = 97 that meets radix 3\'s results: no progress at the prompts after it, Delete offered at the title', async ({ page }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  // Radix 3's results are there already (a line of them), radix 2's not.
  await page.evaluate(() => {
    const store = window.pageTest.store;
    const file = store.open('0097_03.TXT', pageLayout.openWriteOrCreate);
    store.write(file, new TextEncoder().encode('ΒΑΣΗ\r\n'));
    store.close(file);
  });
  const progressShown = () => page.$eval('#progress-row', (row) => (row.hidden ? '' : row.textContent.trim()));
  const deleteOffered = () => page.$eval('#delete', (button) => !button.disabled);
  await press(page, 'Enter', 2);
  await answer(page, '97');
  await waitForPrompt(page, 'στο αρχείο με όνομα 0097_02.txt');
  const after2 = await progressShown();
  expect(after2.startsWith('Βάση 2 (1 από 9) · κλάσμα 96 από 96'), `at the pause after radix 2 the progress reads "${after2}"`);
  await press(page, 'Enter');
  await waitForPrompt(page, 'Πάτησε ΕΝΤΕΡ για τρέξιμο από την αρχή ?');
  const atRestart = await progressShown();
  expect(atRestart === '', `at the results-exist prompt the progress reads "${atRestart}"`);
  await press(page, 'Enter');
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  expectRows(await rows(page), titleScreen(), 1, 'title screen after the start-over');
  const atTitle = await progressShown();
  expect(atTitle === '', `at the title prompt the progress reads "${atTitle}"`);
  expect(await deleteOffered(), 'Delete is not offered at the title prompt after the start-over');
  await press(page, 'Enter', 2);
  await waitForPrompt(page, denominatorPrompt);
  expect(await deleteOffered(), 'Delete is not offered at the denominator prompt after the start-over');
  expect((await progressShown()) === '', 'the progress is shown at the denominator prompt after the start-over');
  // Deleted, B = 97 again: the same listing of radix 2, to the same last
  // fraction, and its progress at its pause.
  await page.click('#delete');
  await page.waitForFunction(() => document.querySelectorAll('#files li').length === 0, { timeout: 10000 });
  await answer(page, '97');
  await waitForPrompt(page, 'στο αρχείο με όνομα 0097_02.txt');
  const again = await progressShown();
  expect(again.startsWith('Βάση 2 (1 από 9) · κλάσμα 96 από 96'), `at the pause after radix 2 once more the progress reads "${again}"`);
}, true);

test('a results file that cannot be opened: the error report, exit status 1', async ({ page }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  // Something that is no regular file at the name (as a folder would be).
  await page.evaluate(() => window.pageTest.plantOther('0007_02.TXT'));
  await press(page, 'Enter', 2);
  await answer(page, '7');
  expect((await waitForEnd(page)) === '1', `exit status ${await exitStatus(page)}`);
  const tail = lastRows(await rows(page), 3);
  expect(tail[0] === `${denominatorPrompt}7` && tail[1] === '' && /^Error 75  at pgm-ctr: \d+$/.test(tail[2]),
    `the screen ends with ${JSON.stringify(tail)}`);
});

test('Stop at a prompt: one tap stops nothing, a second does; no message, exit status 0; Ctrl+\\ too; Run again starts anew', async ({ page }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await page.keyboard.type('1');
  await waitForRow(page, 21, `${spaces(24)}Πατήστε <ΕΝΤΕΡ> για συνέχιση 1`, '21 55');
  // One tap: the button asks for another, and the program goes on taking keys.
  await page.click('#stop');
  const asked = await page.$eval('#stop', (button) => button.textContent);
  expect(asked === 'Ξανά; / Again?', `after one tap Stop reads "${asked}"`);
  await page.keyboard.type('2');
  await waitForRow(page, 21, `${spaces(24)}Πατήστε <ΕΝΤΕΡ> για συνέχιση 12`, '21 56');
  expect((await exitStatus(page)) === undefined, 'one tap on Stop stopped the run');
  await page.click('#stop');
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)} after Stop`);
  expect((await stateText(page)) === 'Σταμάτησε / Stopped', `after Stop the state reads ${await stateText(page)}`);
  const shown = (await rows(page))[20];
  expect(shown === padded(`${spaces(24)}Πατήστε <ΕΝΤΕΡ> για συνέχιση 12`), `after Stop the row shows "${shown}"`);
  expect(await page.$eval('#again', (button) => !button.hidden), 'no Run again button');
  await page.click('#again');
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  expectRows(await rows(page), titleScreen(), 1, 'title screen of the new run');
  await page.keyboard.down('Control');
  await page.keyboard.press('Backslash');
  await page.keyboard.up('Control');
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)} after Ctrl+\\`);
  expectRows(await rows(page), titleScreen(), 1, 'title screen after Ctrl+\\');
}, true);

test('Stop during a listing: the radix being written is told incomplete in words, its part kept, Delete waits till the end', async ({ page }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await press(page, 'Enter', 2);
  // Stop is clicked while a radix's file is being written and its listing is
  // far from its end, once the panel has shown that radix: the check and the
  // click happen in the program's own call that tells the page the screen
  // has changed, so the program cannot move on between them. What the panel
  // says then is kept for the checks below.
  await page.evaluate(() => {
    const host = window.pageTest.host;
    const changed = host.changed.bind(host);
    host.changed = () => {
      const note = host.progress();
      const files = document.getElementById('files').textContent;
      if (!window.stopSeen && note.fraction >= 100 && note.fraction <= 9000 &&
          files.includes(`βάση ${note.radix}: γράφεται`) && !document.getElementById('screen').dataset.cursor) {
        window.stopSeen = { state: document.getElementById('state').textContent,
          deleteDisabled: document.getElementById('delete').disabled, files };
        document.getElementById('stop').click();
        document.getElementById('stop').click();
      }
      return changed();
    };
  });
  await answer(page, '9907');
  await press(page, 'Enter', 9);
  await page.waitForFunction(() => window.stopSeen, { timeout: 60000, polling: 50 });
  const seen = await page.evaluate(() => window.stopSeen);
  expect(seen.state === 'Υπολογίζει / Working', `during the listing the state reads ${seen.state}`);
  expect(seen.deleteDisabled, 'Delete is offered during the listing');
  expect(/βάση \d+: γράφεται \/ radix \d+: being written/.test(seen.files) && !seen.files.includes('.PART'),
    `during the listing the files read ${seen.files}`);
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
  expect((await stateText(page)) === 'Σταμάτησε / Stopped', `after Stop the state reads ${await stateText(page)}`);
  expect(!(await page.$eval('#delete', (button) => button.disabled)), 'Delete is not offered after the end');
  const files = await folder(page);
  const partial = files.filter((file) => file.partial);
  expect(partial.length === 1 && partial[0].size > 0, `the partial files: ${JSON.stringify(files)}`);
  const finalName = partial[0].name.replace(/\.PART$/, '');
  const stopped = files.find((file) => file.name === finalName);
  expect(stopped && stopped.size === 0, `the final name ${finalName}: ${JSON.stringify(stopped)}`);
  expect(files.every((file) => file === stopped || file.partial || file.size > 0),
    `a radix before the stopped one is empty: ${JSON.stringify(files)}`);
  const radix = Number(finalName.slice(5, 7));
  const shown = await page.$eval(`#files li[data-name="${finalName}"]`, (item) => item.textContent);
  expect(shown === `${finalName}βάση ${radix}: ατελές, δεν ολοκληρώθηκε / radix ${radix}: incomplete, not finished`,
    `the stopped radix is shown as "${shown}"`);
  const panel = await page.$eval('#files', (list) => list.textContent);
  expect(!panel.includes('.PART') && !panel.includes('Λήψη / Download' + finalName), `the panel reads ${panel}`);
  // The folder as it was left is in the browser's storage.
  await page.reload();
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  const reloaded = await folder(page);
  expect(JSON.stringify(reloaded) === JSON.stringify(files), `after a reload: ${JSON.stringify(reloaded)}`);
}, true);

test('the state line says what the screen asks while the store is slow to settle: the denominator, then Enter', async ({ page }) => {
  // The store held back the way a large radix's last bytes hold it: the
  // program's prompt is on the screen while the page still waits for the
  // store before it takes keys.
  const holdStore = () => page.evaluate(() => {
    const store = window.pageTest.store;
    const settle = store.settle.bind(store);
    window.releaseStore = null;
    store.settle = async () => {
      await settle();
      await new Promise((release) => {
        window.releaseStore = release;
      });
      store.settle = settle;
    };
  });
  const heldState = async () => {
    await page.waitForFunction(() => window.releaseStore, { timeout: 10000, polling: 20 });
    const shown = { state: await stateText(page), cursor: await cursor(page) };
    await page.evaluate(() => window.releaseStore());
    return shown;
  };
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await press(page, 'Enter');
  await waitForPrompt(page, 'Πάτησε ΕΝΤΕΡ για συνέχιση ?');
  await holdStore();
  await press(page, 'Enter');
  let shown = await heldState();
  expect((await rows(page)).some((row) => row.includes(denominatorPrompt)), 'the denominator prompt is not shown');
  expect(!shown.cursor && shown.state === 'Περιμένει τον παρονομαστή / Waiting for the denominator',
    `at the denominator prompt, the store held: the state line reads "${shown.state}", cursor ${shown.cursor}`);
  await waitForPrompt(page, denominatorPrompt);
  await answer(page, '7');
  await waitForPrompt(page, 'στο αρχείο με όνομα 0007_02.txt');
  await holdStore();
  await press(page, 'Enter');
  shown = await heldState();
  expect(lastRows(await rows(page), 1)[0] === 'Πάτησε ΕΝΤΕΡ για συνέχιση ?', `the screen ends ${lastRows(await rows(page), 1)}`);
  expect(!shown.cursor && shown.state === 'Περιμένει το ΕΝΤΕΡ σου / Waiting for your Enter',
    `at radix 3's pause, the store held: the state line reads "${shown.state}", cursor ${shown.cursor}`);
  await waitForPrompt(page, 'στο αρχείο με όνομα 0007_03.txt');
  await press(page, 'Enter');
  await waitForPrompt(page, 'στο αρχείο με όνομα 0007_04.txt');
  expect((await stateText(page)) === 'Περιμένει το ΕΝΤΕΡ σου / Waiting for your Enter', `at radix 4's pause: ${await stateText(page)}`);
}, true);

test('B = 941 a pause at a time: the states, the progress rising, Delete only at the end, Download all', async ({ page, downloads }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  const enter = 'Περιμένει το ΕΝΤΕΡ σου / Waiting for your Enter';
  expect((await stateText(page)) === enter, `at the title the state reads ${await stateText(page)}`);
  await press(page, 'Enter', 2);
  await waitForPrompt(page, denominatorPrompt);
  expect((await stateText(page)) === 'Περιμένει τον παρονομαστή / Waiting for the denominator',
    `at the denominator prompt the state reads ${await stateText(page)}`);
  // Every progress row the page shows from now on, with Delete's state then.
  await page.evaluate(() => {
    window.progressSeen = [];
    const text = document.getElementById('progress-text');
    new MutationObserver(() => {
      window.progressSeen.push({ text: text.textContent, deleteDisabled: document.getElementById('delete').disabled });
    }).observe(text, { childList: true, characterData: true, subtree: true });
  });
  await answer(page, '941');
  for (const [index, radix] of radixes.entries()) {
    await waitForPrompt(page, `στο αρχείο με όνομα 0941_${radix}.txt`);
    expect((await stateText(page)) === enter, `at the pause after radix ${radix} the state reads ${await stateText(page)}`);
    expect(await page.$eval('#delete', (button) => button.disabled), `Delete is offered at the pause after radix ${radix}`);
    const progress = await page.$eval('#progress-row', (row) => (row.hidden ? '' : row.textContent.trim()));
    const number = Number(radix);
    expect(progress.startsWith(`Βάση ${number} (${index + 1} από 9) · κλάσμα 940 από 940 / Radix ${number} (${index + 1} of 9) · fraction 940 of 940`),
      `at the pause after radix ${radix} the progress reads "${progress}"`);
    const bar = await page.$eval('#progress-bar', (element) => element.value);
    expect(Math.abs(bar - (index + 1) / 9) < 1e-9, `at the pause after radix ${radix} the progress bar stands at ${bar}`);
    await press(page, 'Enter');
  }
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
  expect((await stateText(page)) === 'Τελείωσε / Finished', `at the end the state reads ${await stateText(page)}`);
  const detail = await page.$eval('#detail', (line) => line.textContent);
  expect(detail.endsWith('κατάσταση εξόδου 0 / exit status 0'), `the detail line reads ${detail}`);
  expect(!(await page.$eval('#delete', (button) => button.disabled)), 'Delete is not offered after the end');
  const seen = await page.evaluate(() => window.progressSeen);
  let before = [0, 0];
  for (const { text, deleteDisabled } of seen) {
    const match = /^Βάση (\d+) \((\d) από 9\) · κλάσμα (\d+) από 940 \/ Radix \1 \(\2 of 9\) · fraction \3 of 940$/.exec(text);
    expect(match && Number(match[2]) === Number(match[1]) - 1, `a progress row reads "${text}"`);
    const now = [Number(match[1]), Number(match[3])];
    expect(now[0] > before[0] || (now[0] === before[0] && now[1] >= before[1]),
      `the progress went back from ${before} to ${now}`);
    expect(now[1] >= 1 && now[1] <= 940, `fraction ${now[1]} of 940`);
    expect(deleteDisabled, `Delete was offered at "${text}"`);
    before = now;
  }
  expect(seen.length >= 9 && before[0] === 10 && before[1] === 940, `the progress rows: ${JSON.stringify(seen)}`);
  // Sizes of seven digits, their thousands grouped in each language.
  const size = await page.$eval('#files li[data-name="0941_02.TXT"] .note', (note) => note.textContent);
  expect(size === '1.058.265 byte / 1,058,265 bytes', `0941_02.TXT's size reads "${size}"`);
  await downloadAllAndCompare(page, downloads, 941);
}, true);

test('results met at radix 4 of B = 97: back at the title, no progress row left over, Delete offered there', async ({ page }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  // A file with data where radix 4's results go, saved before the run.
  await page.evaluate(async () => {
    const store = window.pageTest.store;
    const descriptor = store.open('0097_04.TXT', pageLayout.openCreateNew);
    store.write(descriptor, new TextEncoder().encode('kept\r\n'));
    await store.sync(descriptor);
    store.close(descriptor);
    await store.syncFolder();
  });
  await press(page, 'Enter', 2);
  await answer(page, '97');
  for (const radix of ['02', '03']) {
    await waitForPrompt(page, `στο αρχείο με όνομα 0097_${radix}.txt`);
    await press(page, 'Enter');
  }
  await waitForPrompt(page, 'Πάτησε ΕΝΤΕΡ για τρέξιμο από την αρχή ?');
  expect(await page.$eval('#progress-row', (row) => row.hidden), 'a progress row shows at the results-exist prompt');
  await press(page, 'Enter');
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  expect(await page.$eval('#progress-row', (row) => row.hidden), 'a progress row shows at the title');
  expect(!(await page.$eval('#delete', (button) => button.disabled)), 'Delete is not offered at the title');
});

test('the device\'s own keyboard, through the hidden field: text, Backspace, a composition, an unidentified key; Ctrl+C', async ({ page }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  const title = `${spaces(24)}Πατήστε <ΕΝΤΕΡ> για συνέχιση `;
  await page.evaluate(() => {
    const typing = document.getElementById('typing');
    const input = (inputType, data, isComposing = false) => {
      typing.value = data === null ? '' : typing.value + data;
      typing.dispatchEvent(new InputEvent('input', { inputType, data, isComposing, bubbles: true }));
    };
    input('insertText', '12');
    input('insertText', '3');
    input('deleteContentBackward', null);
    // An input method composing "α", then "αβ": each a step of the
    // composition, the text arriving once, when it ends.
    typing.dispatchEvent(new CompositionEvent('compositionstart', { data: '' }));
    input('insertCompositionText', 'α', true);
    typing.value = 'αβ';
    typing.dispatchEvent(new InputEvent('input', { inputType: 'insertCompositionText', data: 'αβ', isComposing: true }));
    typing.dispatchEvent(new CompositionEvent('compositionend', { data: 'αβ' }));
    // The field is empty again after it: a key typed next arrives alone.
    input('insertText', '4');
    // A keydown the device cannot name types nothing.
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Unidentified', bubbles: true }));
  });
  await waitForRow(page, 21, `${title}12αβ4`, '21 59');
  // Ctrl+C is the program's code 3, drawn as code page 737's glyph for it.
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyC');
  await page.keyboard.up('Control');
  const glyph = await page.evaluate(() => window.pageTest.host.screen.glyphs[3]);
  await waitForRow(page, 21, `${title}12αβ4${glyph}`, '21 60');
});

test('one B deleted (B = 7) while another (B = 97) stays byte for byte; B = 7 can then run again', async ({ page, downloads }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await typeAhead(page, '7');
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
  await page.click('#again');
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await typeAhead(page, '97');
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
  const asked = [];
  page.on('dialog', (dialog) => asked.push(dialog.message()));
  await page.click('#delete-one button[data-denominator="0007"]');
  await page.waitForFunction(() => !document.querySelector('#files li[data-name^="0007_"]'), { timeout: 10000 });
  expect(asked.some((message) => radixes.every((radix) => message.includes(`0007_${radix}.TXT`)) && !message.includes('0097')),
    `the confirmation read ${JSON.stringify(asked)}`);
  const names = (await folder(page)).map((file) => file.name);
  expect(JSON.stringify(names) === JSON.stringify(radixes.map((radix) => `0097_${radix}.TXT`)), `the folder holds ${names}`);
  await downloadAndCompare(page, downloads, 97);
  await page.click('#again');
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await typeAhead(page, '7');
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)} of B = 7 run again`);
  expect((await shownFinished(page)).filter((name) => name.startsWith('0007_')).length === 9, 'B = 7 did not run again');
});

test('touch only, on a phone: B = 7 tapped on the keypad, nine downloads as the native ones', async ({ downloads }) => {
  const { browser, page, errors } = await launch(downloads, pageUrl,
    { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
  try {
    const tap = async (key, times = 1) => {
      for (let i = 0; i < times; ++i) await page.tap(`#keypad button[data-key="${key}"]`);
    };
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    // Touching the screen gives the hidden field the focus, where the
    // device's own keyboard types.
    await page.tap('#screen');
    expect((await page.evaluate(() => document.activeElement.id)) === 'typing', 'the screen gives no field the focus');
    await tap('Enter');
    await waitForPrompt(page, 'Πάτησε ΕΝΤΕΡ για συνέχιση ?');
    await tap('Enter');
    await waitForPrompt(page, denominatorPrompt);
    // 7.4E → Backspace → 7.4 → Esc → (empty) → 7; the keys . and E are
    // behind the keypad's "…".
    expect(await page.$eval('#rare-keys', (keys) => keys.hidden), 'the keys . - + E show before they are asked for');
    await page.tap('#more-keys');
    await tap('7');
    await tap('.');
    await tap('4');
    await tap('E');
    await tap('Backspace');
    await waitForRow(page, 20, `${denominatorPrompt}7.4`, '20 46');
    await tap('Escape');
    await waitForRow(page, 20, denominatorPrompt, '20 43');
    await tap('7');
    await tap('Enter');
    for (const radix of radixes) {
      await waitForPrompt(page, `στο αρχείο με όνομα 0007_${radix}.txt`);
      await tap('Enter');
    }
    expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
    await downloadAndCompare(page, downloads, 7, true);
    expect(errors.length === 0, errors.join('; '));
  } finally {
    await browser.close();
  }
});

test('a second tab waits until the first has closed, then runs', async ({ page, browser }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  const second = await browser.newPage();
  await second.goto(pageUrl);
  await second.waitForFunction(() => document.getElementById('state').textContent.includes('another tab'),
    { timeout: 10000 });
  expect(!(await second.evaluate(() => window.pageTest.host.module)), 'the second tab started the program');
  await page.close();
  await waitForPrompt(second, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  expectRows(await rows(second), titleScreen(), 1, 'title screen in the second tab');
});

test('B = 7: the summary grows a row a radix; the cycle of 1/7 round a circle; its CSV as the native', async ({ page, downloads }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await press(page, 'Enter', 2);
  await waitForPrompt(page, denominatorPrompt);
  await answer(page, '7');
  for (const [index, radix] of radixes.entries()) {
    await waitForPrompt(page, `στο αρχείο με όνομα 0007_${radix}.txt`);
    // The rows are drawn once the program waits.
    const finished = radixes.slice(0, index + 1).map((done) => String(Number(done)));
    try {
      await page.waitForFunction((wanted) => JSON.stringify([...document.querySelectorAll('#summary tbody tr')]
        .map((line) => line.dataset.radix)) === wanted, { timeout: 10000, polling: 20 }, JSON.stringify(finished));
    } catch (error) {
      const shown = await page.$$eval('#summary tbody tr', (lines) => lines.map((line) => line.dataset.radix));
      throw new Error(`after radix ${radix} the rows are ${shown}`);
    }
    await press(page, 'Enter');
  }
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
  await page.waitForSelector('#summary tr[data-radix="10"]', { timeout: 10000 });
  const row10 = await page.$eval('#summary tr[data-radix="10"]', (line) => line.textContent);
  expect(row10 === '1060όχι/no51', `the row of radix 10: ${row10}`);

  // The digits in order round the circle, each later fraction's n beside the
  // digit where its digits start.
  const picture = () => page.evaluate(() => {
    const svg = document.getElementById('summary-cycle');
    const angle = (text) => Math.atan2(Number(text.getAttribute('y')) - 200, Number(text.getAttribute('x')) - 200);
    const digits = [...svg.querySelectorAll('text.digit')];
    const nearest = (mark) => {
      const distance = (digit) => Math.abs(Math.sin((angle(digit) - angle(mark)) / 2));
      return digits.reduce((best, digit, at) => (distance(digit) < distance(digits[best]) ? at : best), 0);
    };
    return {
      digits: digits.map((digit) => digit.textContent).join(' '),
      marks: [...svg.querySelectorAll('text.mark')].map((mark) => [Number(mark.textContent), nearest(mark) + 1]),
    };
  });
  const checkPicture = (shown, digits, starts, radix) => {
    expect(shown.digits === digits, `radix ${radix}: the digits round the circle are ${shown.digits}`);
    const marks = shown.marks.sort((a, b) => a[0] - b[0]);
    expect(JSON.stringify(marks) === JSON.stringify(starts),
      `radix ${radix}: the marks [n, position] are ${JSON.stringify(marks)}`);
  };
  checkPicture(await picture(), '1 4 2 8 5 7', [[2, 3], [3, 2], [4, 5], [5, 6], [6, 4]], 10);
  await page.click('#summary .summary-radixes button');
  checkPicture(await picture(), '0 0 1', [[2, 2], [4, 3]], 2);
  expect((await page.evaluate(() => document.activeElement.id)) === 'typing', 'the screen (its typing field) lost the focus');

  await page.click('#summary-download button');
  const file = path.join(downloads, '0007_summary.csv');
  const expected = fs.readFileSync(path.join(work, 'summary-7.csv'));
  const deadline = Date.now() + 30000;
  while (!(fs.existsSync(file) && fs.statSync(file).size === expected.length)) {
    if (Date.now() > deadline) throw new Error('the summary was not downloaded');
    await new Promise((wake) => setTimeout(wake, 50));
  }
  expect(fs.readFileSync(file).equals(expected), `the summary's CSV: ${fs.readFileSync(file)}`);

  // After a reload the table is made again from the files stored.
  const table = () => page.$$eval('#summary tbody tr', (lines) => lines.map((line) => line.textContent));
  const before = await table();
  await page.reload();
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await page.waitForSelector('#summary tr[data-radix="10"]', { timeout: 10000 });
  const after = await table();
  expect(JSON.stringify(after) === JSON.stringify(before), `after a reload the summary reads ${JSON.stringify(after)}`);
});

// ---- The layout: a laptop, a tablet, a phone ------------------------------------

/// Where the screen is, how large its text, where the state line is and
/// whether the page suggests turning the device.
const layoutNow = (page) => page.evaluate(() => {
  const screen = document.getElementById('screen').getBoundingClientRect();
  const state = document.getElementById('state');
  const line = state.getBoundingClientRect();
  return {
    screen: [screen.left, screen.top, screen.width, screen.height].map((value) => Math.round(value)).join(' '),
    text: parseFloat(getComputedStyle(document.getElementById('screen')).fontSize),
    stateInSight: line.height > 0 && line.top >= 0 && line.bottom <= window.innerHeight,
    state: state.textContent,
    turnHint: !document.getElementById('turn-hint').hidden,
  };
});

for (const size of [{ width: 1280, height: 800 }, { width: 820, height: 1180, touch: true },
  { width: 390, height: 844, touch: true }]) {
  test(`${size.width} × ${size.height}: the screen keeps its size when the summary comes; the state in sight at each pause`, async () => {
    const { browser, page, errors } = await launch(null, pageUrl, { width: size.width, height: size.height,
      isMobile: Boolean(size.touch && !firefox), hasTouch: Boolean(size.touch && !firefox) });
    try {
      const pauses = [];
      const pause = async (name) => {
        const now = await layoutNow(page);
        pauses.push({ name, ...now });
        expect(now.stateInSight, `${name}: the state line "${now.state}" is out of sight`);
      };
      await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
      await pause('title');
      await press(page, 'Enter');
      await waitForPrompt(page, 'Πάτησε ΕΝΤΕΡ για συνέχιση ?');
      await pause('theory');
      await press(page, 'Enter');
      await waitForPrompt(page, denominatorPrompt);
      await pause('denominator');
      await answer(page, '7');
      for (const radix of radixes) {
        await waitForPrompt(page, `στο αρχείο με όνομα 0007_${radix}.txt`);
        await page.waitForSelector(`#summary tr[data-radix="${Number(radix)}"]`, { timeout: 10000 });
        await pause(`radix ${radix}`);
        await press(page, 'Enter');
      }
      expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
      await pause('end');
      const moved = pauses.filter((shown) => shown.screen !== pauses[0].screen);
      expect(!moved.length, `the screen at the title is ${pauses[0].screen}, then ` +
        moved.map((shown) => `${shown.name} ${shown.screen}`).join(', '));
      if (size.width === 1280) expect(pauses[pauses.length - 1].text >= 16, `screen text ${pauses[0].text} px with the summary`);
      const hinted = size.height > size.width && pauses[0].text < 9;
      expect(pauses.every((shown) => shown.turnHint === hinted),
        `text ${pauses[0].text} px: the hint to turn the device ${hinted ? 'missing' : 'shown'}`);
      if (errors.length) throw new Error(`page errors: ${errors.join('; ')}`);
    } finally {
      await browser.close();
    }
  }, true, 120);
}

// ---- The store: full, shared, reloaded, stopped, moved in ------------------------

/// The names the panel shows as finished (with their Download button).
const shownFinished = (page) => page.$$eval('#files li', (items) =>
  items.filter((item) => item.querySelector('button.download')).map((item) => item.dataset.name));

/// The SHA-256 of a stored file, as the store gives it back.
const storedSha = (page, name) => page.evaluate(async (wanted) => {
  const blob = await window.pageTest.store.fileBlob(wanted);
  const digest = await crypto.subtle.digest('SHA-256', await blob.arrayBuffer());
  return [...new Uint8Array(digest)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}, name);

/// The SHA-256 of `bytes`, in hex, as sha256sum prints it.
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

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
async function typeAhead(page, denominator) {
  await page.keyboard.type(`\n\n${denominator}\n${'\n'.repeat(9)}`);
}

/// B = 941 typed ahead into a store of 3 MiB, which fills in its radix 3 or 4:
/// error 61, a sentence, nothing short under a final name, the finished
/// files as the native program's; Stop and Run again still work.
async function fillTheStore(page, downloads) {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await typeAhead(page, '941');
  expect((await waitForEnd(page)) === '1', `exit status ${await exitStatus(page)}`);
  const tail = lastRows(await rows(page), 1)[0];
  expect(/^Error 61  at pgm-ctr: \d+$/.test(tail), `the screen ends with "${tail}"`);
  const note = await page.$eval('#store-note', (element) => element.textContent);
  expect(note.includes('The browser\'s storage is full'), `the store's sentence reads "${note}"`);
  expect((await stateText(page)) === 'Σταμάτησε από σφάλμα / Stopped by an error', `the state reads ${await stateText(page)}`);
  // Nothing short under a final name: each file there is empty or whole.
  const files = await folder(page);
  for (const file of files.filter((entry) => !entry.partial && entry.size > 0)) {
    expect(file.size === fs.statSync(path.join(reference, file.name)).size, `${file.name} stands short: ${file.size}`);
    expect(file.stored === file.size, `${file.name} is shown whole but ${file.stored} of its ${file.size} bytes are stored`);
  }
  const finished = await shownFinished(page);
  expect(finished.length >= 1 && finished.length < 9, `finished: ${finished}`);
  for (const name of finished) {
    await page.click(`#files li[data-name="${name}"] button.download`);
    const expected = fs.readFileSync(path.join(reference, name));
    expect((await downloaded(downloads, name, expected.length)).equals(expected), `${name} differs from the native program's`);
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
test('a full store (3 MiB) during B = 941 over http: error 61, a sentence, the finished files whole; Stop and Run again work', async ({ page, downloads, server }) => {
  const session = await page.createCDPSession();
  await session.send('Storage.overrideQuotaForOrigin', { origin: new URL(server).origin, quotaSize: 3 << 20 });
  await page.goto(server);
  await fillTheStore(page, downloads);
}, false, 120);

test('a full store (3 MiB) during B = 941 from the disk: error 61, a sentence, the finished files whole; Stop and Run again work', async ({ page, downloads }) => {
  if (!firefox) {
    // Chromium sets no quota for a page of the disk, whose files are in
    // IndexedDB: the storage worker's IndexedDB fails as the browser's does
    // when the quota is met, its transaction ended with QuotaExceededError.
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    expect((await page.evaluate(() => window.pageTest.store.kind)) === 'idb', 'the page of the disk keeps no IndexedDB');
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
            Object.defineProperty(transaction, 'error',
              { value: new DOMException('The quota has been exceeded.', 'QuotaExceededError') });
            transaction.abort();
          });
        }
        return request;
      };
    }, 3 << 20);
    await fillTheStore(page, downloads);
    return;
  }
  const small = await launch(`${downloads}-small`, pageUrl, undefined, [],
    { 'dom.quotaManager.temporaryStorage.fixedLimit': 3 << 10 });
  try {
    await waitForPrompt(small.page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    expect((await small.page.evaluate(() => window.pageTest.store.kind)) === 'opfs', 'the page keeps no private file system');
    await fillTheStore(small.page, `${downloads}-small`);
    if (small.errors.length) throw new Error(`page errors: ${small.errors.join('; ')}`);
  } finally {
    await small.browser.close();
  }
}, true, 120);

test('two tabs over plain http (no navigator.locks): the second waits and leaves the first one\'s files alone', async ({ port }) => {
  const url = `http://klasmata.test:${port}/${path.basename(process.env.PAGE)}?test`;
  const { browser, page, errors } = await launch(null, url, undefined,
    ['--host-resolver-rules=MAP klasmata.test 127.0.0.1'], { 'network.dns.localDomains': 'klasmata.test' });
  try {
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    expect(!(await page.evaluate(() => window.isSecureContext || 'locks' in navigator)),
      'the page over plain http is a secure context');
    await typeAhead(page, '7');
    const second = await browser.newPage();
    second.on('dialog', (dialog) => dialog.accept());
    await second.goto(url);
    await second.waitForFunction(() => document.getElementById('state').textContent.includes('another tab'),
      { timeout: 20000 });
    expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)} in the first tab`);
    expect(!(await second.evaluate(() => window.pageTest.host.module)), 'the second tab started the program');
    await page.close();
    // The first tab's lease runs out a few seconds after it closed.
    await waitForPrompt(second, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    const files = await folder(second);
    expect(files.length === 9 && files.every((file) => file.stored === fs.statSync(path.join(reference, file.name)).size),
      `the second tab finds ${JSON.stringify(files)}`);
    await press(second, 'Enter', 2);
    await answer(second, '7');
    await waitForPrompt(second, 'Πάτησε ΕΝΤΕΡ για τρέξιμο από την αρχή ?');
    const kept = await folder(second);
    expect(JSON.stringify(kept) === JSON.stringify(files), `after the second tab's run of 7: ${JSON.stringify(kept)}`);
    expect(errors.length === 0, errors.join('; '));
  } finally {
    await browser.close();
  }
}, true, 120);

test('reloads at several moments of B = 9907: every file shown as finished is still there, byte for byte', async ({ page }) => {
  const sums = sums9907();
  // After the keys, with 0, 1 and 4 files finished.
  for (const finishedBefore of [0, 1, 4]) {
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    await typeAhead(page, '9907');
    await page.waitForFunction((count) => document.querySelectorAll('#files button.download').length >= count &&
      window.pageTest.host.progress().fraction > 0, { timeout: 120000, polling: 20 }, finishedBefore);
    const shown = await shownFinished(page);
    await page.reload();
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    const files = await folder(page);
    for (const name of shown) {
      const file = files.find((entry) => entry.name === name);
      expect(file && file.stored === sums.get(name).size, `after a reload with ${shown} shown, ${name} is ${JSON.stringify(file)}`);
      expect((await storedSha(page, name)) === sums.get(name).sha, `${name} differs from the native program's after a reload`);
    }
    for (const file of files.filter((entry) => !entry.partial && entry.size > 0)) {
      expect(file.size === sums.get(file.name).size, `${file.name} stands short after a reload: ${file.size}`);
    }
    await page.click('#delete');
    await page.waitForFunction(() => document.querySelectorAll('#files li').length === 0, { timeout: 30000 });
  }
}, true, 240);

// A zip held in the page's memory has a bound: from the private file system
// (Firefox here) the 636 MB of B = 9907 come from its disk and are zipped,
// with their UTF-8 copies too many; from IndexedDB (Chromium from the disk)
// they would all be in memory, and the page says so for either choice.
test('Download all of B = 9907: from the private file system one zip of its 636 MB, each file as the native one; too large for memory said in words', async ({ page, downloads }) => {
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
    await page.click('#download-all-utf8');
    expect((await note()).includes('The files are 636 MB, too many for one zip with UTF-8 copies'),
      `the store's note reads "${await note()}"`);
  } else {
    for (const button of ['#download-all', '#download-all-utf8']) {
      await page.$eval('#store-note', (element) => { element.textContent = ''; });
      await page.click(button);
      expect((await note()).includes('The files are 636 MB, too many for one zip in this browser'),
        `after ${button} the store's note reads "${await note()}"`);
    }
  }
  await new Promise((wake) => setTimeout(wake, 500));
  expect(!fs.readdirSync(downloads).some((entry) => entry.endsWith('.zip')), 'a zip was made past the bound');
}, true, 180);

test('Stop clicked during a listing of B = 9907: it stops inside the radix, which is left incomplete', async ({ page }) => {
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
  await page.waitForFunction(() => {
    const note = window.pageTest.host.progress();
    return note.radix === 2 && note.fraction >= 200;
  }, { timeout: 120000, polling: 20 });
  // One click of the mouse where the button is now (not page.click, whose
  // several steps each wait for the page); the progress when it arrives.
  const box = await (await page.$('#stop')).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { count: 1 });
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { count: 1 });
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
  const clicked = await page.evaluate(() => window.noteAtClick);
  const note = await page.evaluate(() => window.pageTest.host.progress());
  // Inside the radix listed when the click arrived (radix 2 unless the
  // machine is so busy that the click takes seconds to arrive).
  expect(clicked && note.radix === clicked.radix && note.fraction < note.fractions,
    `clicked at ${JSON.stringify(clicked)}, stopped at ${JSON.stringify(note)}`);
  const name = `9907_${String(note.radix).padStart(2, '0')}.TXT`;
  const files = await folder(page);
  const part = files.find((file) => file.name === `${name}.PART`);
  const final = files.find((file) => file.name === name);
  expect(part && part.size > 0 && final && final.size === 0, `radix ${note.radix}'s files: ${JSON.stringify(files)}`);
  const shown = await page.$eval(`#files li[data-name="${name}"]`, (item) => item.textContent);
  expect(shown.includes('incomplete, not finished'), `radix ${note.radix} is shown as "${shown}"`);
}, true, 120);

test('a folder saved by the earlier page (IndexedDB /klasmata, one Blob a file) is moved in whole', async ({ browser, server, downloads }) => {
  const page = await browser.newPage();
  page.on('dialog', (dialog) => dialog.accept());
  await page.goto(new URL('/seed.html', server).href);
  const names = radixes.map((radix) => `0007_${radix}.TXT`);
  const contents = names.map((name) => [...fs.readFileSync(path.join(reference, name))]);
  // As the earlier page kept it: emscripten's IDBFS database, a folder
  // entry and one entry a file, its bytes a Blob.
  await page.evaluate((fileNames, fileBytes) => new Promise((resolve, reject) => {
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
        store.put({ timestamp: new Date(), mode: 33206, contents: new Blob([new Uint8Array(fileBytes[index])]) },
          `/klasmata/${name}`);
      });
      transaction.oncomplete = () => {
        request.result.close();
        resolve();
      };
      transaction.onerror = () => reject(transaction.error);
    };
  }), names, contents);
  await page.goto(server);
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  const note = await page.$eval('#store-note', (element) => element.textContent);
  expect(note.includes('9 files of the earlier page moved in'), `the store's note reads "${note}"`);
  expect(JSON.stringify(await shownFinished(page)) === JSON.stringify(names), `finished: ${await shownFinished(page)}`);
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
}, true, 90);

// ---- Running them --------------------------------------------------------------

/// A static web server of the page's folder; its address of the page.
function serve() {
  const server = http.createServer((request, response) => {
    const asked = new URL(request.url, 'http://localhost').pathname;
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
      const port = server.address().port;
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
        timer = setTimeout(() => reject(new Error(`over its time limit of ${testCase.limit} s`)), testCase.limit * 1000);
      });
      try {
        await Promise.race([limit,
          testCase.run({ page: session.page, browser: session.browser, downloads, server: web.url, port: web.port })]);
      } finally {
        clearTimeout(timer);
      }
      if (session.errors.length) throw new Error(`page errors: ${session.errors.join('; ')}`);
    } catch (error) {
      outcome = 'FAIL';
      detail = error.message;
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

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
