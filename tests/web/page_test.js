// The web page in headless Chromium: keys typed as a person types them, the
// 80 x 25 cells read back from the page, the results files downloaded and
// compared with the native program's.
//
// Usage: node page_test.js   with, in the environment:
//   PAGE        the page, build/web/klasmata.html
//   REFERENCE   a folder with the native program's files of B = 7 and 97
//   CREDIT, CONTACT   the title screen's two build-time lines
//   WORK        a scratch folder (profiles, downloads)
//   MODULES     the node_modules folder that holds puppeteer-core
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require(path.join(process.env.MODULES, 'puppeteer-core'));

const pageUrl = `file://${path.resolve(process.env.PAGE)}`;
const reference = process.env.REFERENCE;
const work = process.env.WORK;
const radixes = ['02', '03', '04', '05', '06', '07', '08', '09', '10'];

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

/// A fresh Chromium with an empty profile (so an empty IndexedDB), downloads
/// going to `downloads`.
async function launch(downloads, url = pageUrl) {
  const profile = path.join(work, `profile-${++profiles}`);
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('dialog', (dialog) => dialog.accept());
  // The page asks for nothing beyond itself.
  page.on('request', (request) => {
    const asked = request.url();
    if (asked !== url && !/^(data|blob):/.test(asked)) errors.push(`the page asked for ${asked}`);
  });
  if (downloads) {
    fs.mkdirSync(downloads, { recursive: true });
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  }
  await page.goto(url);
  return { browser, page, errors };
}

const rows = (page) => page.evaluate(() => window.klasmataHost.rowTexts());
const cursor = (page) => page.evaluate(() => document.getElementById('screen').dataset.cursor);
const exitStatus = (page) => page.evaluate(() => document.getElementById('screen').dataset.exitStatus);
const folder = (page) => page.evaluate(() => window.klasmataHost.listFolder());

/// Waits until the program waits for a key at an entry (its cursor shown)
/// and some row holds `text` (up to 60 s).
async function waitForPrompt(page, text) {
  await page.waitForFunction(
    (wanted) =>
      document.getElementById('screen').dataset.cursor &&
      window.klasmataHost.rowTexts().some((row) => row.includes(wanted)),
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
        window.klasmataHost.rowTexts()[number - 1] === wanted,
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

/// Clicks the Download button of each of the nine files of B and compares
/// each downloaded file with the native program's.
async function downloadAndCompare(page, downloads, denominator) {
  const prefix = String(denominator).padStart(4, '0');
  for (const radix of radixes) {
    const name = `${prefix}_${radix}.TXT`;
    await page.click(`#files li[data-name="${name}"] button.download`);
    const file = path.join(downloads, name);
    const expected = fs.readFileSync(path.join(reference, name));
    const deadline = Date.now() + 30000;
    while (!(fs.existsSync(file) && fs.statSync(file).size === expected.length)) {
      if (Date.now() > deadline) throw new Error(`${name} was not downloaded`);
      await new Promise((wake) => setTimeout(wake, 50));
    }
    await new Promise((wake) => setTimeout(wake, 100));
    expect(fs.readFileSync(file).equals(expected), `${name} differs from the native program's`);
  }
}

// ---- The cases -----------------------------------------------------------------

const cases = [];
const test = (name, run) => cases.push({ name, run });

test('the three opening screens, row for row', async ({ page }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  expectRows(await rows(page), titleScreen(), 1, 'title screen');
  expect((await cursor(page)) === '21 54', `title prompt: cursor at ${await cursor(page)}`);
  await press(page, 'Enter');
  await waitForPrompt(page, 'Πάτησε ΕΝΤΕΡ για συνέχιση ?');
  expectRows(await rows(page), theoryScreen(), 1, 'theory screen');
  expect((await cursor(page)) === '23 29', `theory prompt: cursor at ${await cursor(page)}`);
  await press(page, 'Enter');
  await waitForPrompt(page, 'Δώσε τον παρονομαστή');
  expectRows(await rows(page), informationScreen(), 1, 'information screen');
  expect((await cursor(page)) === '20 43', `denominator prompt: cursor at ${await cursor(page)}`);
});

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
    const host = window.klasmataHost;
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
    await page.waitForFunction((text) => window.klasmataHost.rowTexts().some((row) => row.startsWith(text)),
      { timeout: 10000, polling: 20 }, outOfRange);
    expect(!(await cursor(page)), 'the cursor is shown during the pause');
    await page.waitForFunction((count) => document.getElementById('screen').dataset.cursor &&
      window.klasmataHost.rowTexts().filter((row) => row.startsWith('Δώσε τον')).length === count,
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

  await page.click('#files li[data-name="0007_10.TXT"] button.view');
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
  // Kept in the browser: after a reload the same nine files, byte for byte.
  const before = await folder(page);
  await page.reload();
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  const after = await folder(page);
  expect(JSON.stringify(after) === JSON.stringify(before), `after a reload: ${JSON.stringify(after)}`);
  fs.rmSync(downloads, { recursive: true, force: true });
  fs.mkdirSync(downloads);
  await downloadAndCompare(page, downloads, 97);
});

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

test('a results file that cannot be opened: the error report, exit status 1', async ({ page }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await page.evaluate(() => window.klasmataHost.module.FS.mkdir('0007_02.TXT'));
  await press(page, 'Enter', 2);
  await answer(page, '7');
  expect((await waitForEnd(page)) === '1', `exit status ${await exitStatus(page)}`);
  const tail = lastRows(await rows(page), 3);
  expect(tail[0] === `${denominatorPrompt}7` && tail[1] === '' && /^Error 75  at pgm-ctr: \d+$/.test(tail[2]),
    `the screen ends with ${JSON.stringify(tail)}`);
});

test('Stop at a prompt: no message, exit status 0; Ctrl+\\ too; Run again starts anew', async ({ page }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await page.keyboard.type('12');
  await waitForRow(page, 21, `${spaces(24)}Πατήστε <ΕΝΤΕΡ> για συνέχιση 12`, '21 56');
  await page.click('#stop');
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)} after Stop`);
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
});

test('Stop during a listing: the radix being written keeps its part under .PART, its final name empty', async ({ page }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await press(page, 'Enter', 2);
  await answer(page, '9907');
  await press(page, 'Enter', 9);
  // Stop is clicked while a radix's file is being written and its listing is
  // far from its end: the check and the click in one turn of the page, so
  // the program cannot move on between them.
  await page.waitForFunction(() => {
    const host = window.klasmataHost;
    const lines = host.rowTexts().map((row) => /^ *(\d+) \/ 9907 =\.\.\./.exec(row)).filter(Boolean);
    const last = lines.length ? Number(lines[lines.length - 1][1]) : 0;
    const writing = host.listFolder().some((file) => file.partial && file.size > 0);
    if (!writing || last < 100 || last > 9000 || document.getElementById('screen').dataset.cursor) {
      return false;
    }
    document.getElementById('stop').click();
    return true;
  }, { timeout: 30000, polling: 10 });
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
  const files = await folder(page);
  const partial = files.filter((file) => file.partial);
  expect(partial.length === 1 && partial[0].size > 0, `the partial files: ${JSON.stringify(files)}`);
  const finalName = partial[0].name.replace(/\.PART$/, '');
  const stopped = files.find((file) => file.name === finalName);
  expect(stopped && stopped.size === 0, `the final name ${finalName}: ${JSON.stringify(stopped)}`);
  expect(files.every((file) => file === stopped || file.partial || file.size > 0),
    `a radix before the stopped one is empty: ${JSON.stringify(files)}`);
  const shownPartial = await page.$eval(`#files li[data-name="${partial[0].name}"]`, (item) => item.textContent);
  expect(!shownPartial.includes('Λήψη'), 'the partial file is offered for download');
  // The folder as it was left is in the browser's storage.
  await page.reload();
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  const reloaded = await folder(page);
  expect(JSON.stringify(reloaded) === JSON.stringify(files), `after a reload: ${JSON.stringify(reloaded)}`);
});

test('a second tab waits until the first has closed, then runs', async ({ page, browser }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  const second = await browser.newPage();
  await second.goto(pageUrl);
  await second.waitForFunction(() => document.getElementById('status').textContent.includes('another tab'),
    { timeout: 10000 });
  expect(!(await second.evaluate(() => window.klasmataHost.module)), 'the second tab started the program');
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
    const shown = await page.$$eval('#summary tbody tr', (lines) => lines.map((line) => line.dataset.radix));
    const finished = radixes.slice(0, index + 1).map((done) => String(Number(done)));
    expect(JSON.stringify(shown) === JSON.stringify(finished), `after radix ${radix} the rows are ${shown}`);
    await press(page, 'Enter');
  }
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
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
  expect((await page.evaluate(() => document.activeElement.id)) === 'screen', 'the screen lost the focus');

  await page.click('#summary-download button');
  const file = path.join(downloads, '0007_summary.csv');
  const expected = fs.readFileSync(path.join(work, 'summary-7.csv'));
  const deadline = Date.now() + 30000;
  while (!(fs.existsSync(file) && fs.statSync(file).size === expected.length)) {
    if (Date.now() > deadline) throw new Error('the summary was not downloaded');
    await new Promise((wake) => setTimeout(wake, 50));
  }
  expect(fs.readFileSync(file).equals(expected), `the summary's CSV: ${fs.readFileSync(file)}`);
});

// ---- Running them --------------------------------------------------------------

/// A static web server of the page's folder; its address of the page.
function serve() {
  const server = http.createServer((request, response) => {
    const file = path.join(path.dirname(path.resolve(process.env.PAGE)), path.basename(request.url));
    if (request.url !== `/${path.basename(process.env.PAGE)}` || !fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/${path.basename(process.env.PAGE)}` });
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
    const downloads = path.join(work, `downloads-${index}`);
    const started = Date.now();
    let session;
    let outcome = 'pass';
    let detail = '';
    try {
      session = await launch(downloads);
      await testCase.run({ page: session.page, browser: session.browser, downloads, server: web.url });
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
  console.log('the web page in Chromium: all checks passed');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
