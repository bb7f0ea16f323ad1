// The page's cases of whole runs and the panel beside them: each pause
// answered or every key typed ahead, reloads and results met, an error
// report, Stop, the state line, the progress, Delete, the summary.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  reference,
  work,
  radixes,
  spaces,
  padded,
  titleScreen,
  denominatorPrompt,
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
  answer,
  expectRows,
  expect,
  lastRows,
  downloaded,
  downloadAndCompare,
  downloadAllAndCompare,
  shownFinished,
  typeAhead,
  test,
} = require('./harness.js');

test('B = 7, each pause answered: the end, exit status 0, nine files as the native ones, View, Delete', async ({
  page,
  downloads,
}) => {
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
  const expected = [
    ' 6 / 7 =...  Πλήθος ψηφίων περιόδου 6',
    '',
    '',
    'Τα αποτελέσματα έχουν βρεθεί και βρίσκονται',
    'στο αρχείο με όνομα 0007_10.txt',
    '',
    '',
    'Πάτησε ΕΝΤΕΡ για συνέχιση ?',
    'Τέλος',
  ];
  expect(JSON.stringify(tail) === JSON.stringify(expected), `the end of the run: ${JSON.stringify(tail)}`);
  expect(!(await cursor(page)), 'the cursor is shown after the end');
  const names = (await folder(page)).map((file) => file.name);
  expect(
    JSON.stringify(names) === JSON.stringify(radixes.map((radix) => `0007_${radix}.TXT`)),
    `the folder holds ${names}`,
  );
  await downloadAndCompare(page, downloads, 7);

  // The readable copy: the same text in UTF-8, its line ends kept.
  await page.click('#files li[data-name="0007_10.TXT"] button.readable');
  const utf8 = execFileSync('iconv', ['-f', 'CP737', '-t', 'UTF-8', path.join(reference, '0007_10.TXT')]);
  const copy = await downloaded(downloads, '0007_10-utf8.txt', utf8.length);
  expect(copy.equals(utf8), `the UTF-8 copy of 0007_10.TXT differs from iconv's: ${copy.slice(0, 80)}`);

  await page.click('#files li[data-name="0007_10.TXT"] button.view');
  await page.waitForFunction(() => !document.getElementById('viewer').hidden, { timeout: 10000 });
  const text = await page.$eval('#viewer-text', (element) => element.textContent);
  expect(
    text.startsWith(
      'ΒΑΣΗ ΑΡΙΘΜΗΣΗΣ: 10 \n\nΚΛΑΣΜΑ =    1/   7\nΠλήθος ψηφίων περιόδου    6\n' +
        'ΑΚΟΛΟΥΘΟΥΝ ΤΑ ΜΕΤΑ ΤΗΝ ΥΠΟΔΙΑΣΤΟΛΗ ΨΗΦΙΑ :\n142857\n',
    ),
    `the file shown: ${text.slice(0, 120)}`,
  );
  await page.click('#viewer-close');

  await deleteAndWait(page, '#delete');
  expect((await page.$$('#files li')).length === 0, 'Delete results left files listed');
  expect((await folder(page)).length === 0, 'Delete results left files');
  await page.reload();
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  expect((await folder(page)).length === 0, 'deleted files came back after a reload');
});

test(
  'B = 97 with every key typed ahead: nine files as the native ones, the same after a reload',
  async ({ page, downloads }) => {
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    await press(page, 'Enter', 2);
    await answer(page, '97');
    await press(page, 'Enter', 9);
    expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
    expect(lastRows(await rows(page), 1)[0] === 'Τέλος', 'no "Τέλος" at the end');
    await downloadAndCompare(page, downloads, 97);
    // Every file stored whole, and no buffer of the page's left out.
    const before = await folder(page);
    expect(
      before.length === 9 && before.every((file) => file.stored === file.size && file.size > 0),
      `after the run the store holds ${JSON.stringify(before)}`,
    );
    expect((await page.evaluate(() => window.pageTest.store.out)) === 0, 'buffers are still out after the end');
    // Kept in the browser: after a reload the same nine files, byte for byte.
    await page.reload();
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    const after = await folder(page);
    expect(JSON.stringify(after) === JSON.stringify(before), `after a reload: ${JSON.stringify(after)}`);
    fs.rmSync(downloads, { recursive: true, force: true });
    fs.mkdirSync(downloads);
    await downloadAndCompare(page, downloads, 97);
  },
  true,
);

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
  expect(
    JSON.stringify(kept) === JSON.stringify(['0097_02.TXT', '0097_03.TXT']),
    `after the reload the folder holds ${JSON.stringify(await folder(page))}`,
  );
  await press(page, 'Enter', 2);
  await answer(page, '97');
  await waitForPrompt(page, 'Πάτησε ΕΝΤΕΡ για τρέξιμο από την αρχή ?');
  const tail = lastRows(await rows(page), 8);
  const expected = [
    `${denominatorPrompt}97`,
    '',
    '',
    'Τα αποτελέσματα αυτά έχουν βρεθεί και βρίσκονται',
    'σε αρχεία',
    '',
    '',
    'Πάτησε ΕΝΤΕΡ για τρέξιμο από την αρχή ?',
  ];
  expect(JSON.stringify(tail) === JSON.stringify(expected), `the results-exist message: ${JSON.stringify(tail)}`);
  await press(page, 'Enter');
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  expectRows(await rows(page), titleScreen(), 1, 'title screen after the start-over');
});

test(
  "a listing of B = 97 that meets radix 3's results: no progress at the prompts after it, Delete offered at the title",
  async ({ page }) => {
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
    expect(
      after2.startsWith('Βάση 2 (1 από 9) · κλάσμα 96 από 96'),
      `at the pause after radix 2 the progress reads "${after2}"`,
    );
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
    await deleteAndWait(page, '#delete');
    await answer(page, '97');
    await waitForPrompt(page, 'στο αρχείο με όνομα 0097_02.txt');
    const again = await progressShown();
    expect(
      again.startsWith('Βάση 2 (1 από 9) · κλάσμα 96 από 96'),
      `at the pause after radix 2 once more the progress reads "${again}"`,
    );
  },
  true,
);

test('a results file that cannot be opened: the error report, exit status 1', async ({ page }) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  // Something that is no regular file at the name (as a folder would be).
  await page.evaluate(() => window.pageTest.plantOther('0007_02.TXT'));
  await press(page, 'Enter', 2);
  await answer(page, '7');
  expect((await waitForEnd(page)) === '1', `exit status ${await exitStatus(page)}`);
  const tail = lastRows(await rows(page), 3);
  expect(
    tail[0] === `${denominatorPrompt}7` && tail[1] === '' && /^Error 75 {2}at pgm-ctr: \d+$/.test(tail[2]),
    `the screen ends with ${JSON.stringify(tail)}`,
  );
});

test(
  'Stop at a prompt: one tap stops nothing, a second does; no message, exit status 0; Ctrl+\\ too; Run again starts anew',
  async ({ page }) => {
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
  },
  true,
);

test(
  'Stop during a listing: the radix being written is told incomplete in words, its part kept, Delete waits till the end',
  async ({ page }) => {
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
        if (
          !window.stopSeen &&
          note.fraction >= 100 &&
          note.fraction <= 9000 &&
          files.includes(`βάση ${note.radix}: γράφεται`) &&
          !document.getElementById('screen').dataset.cursor
        ) {
          window.stopSeen = {
            state: document.getElementById('state').textContent,
            deleteDisabled: document.getElementById('delete').disabled,
            files,
          };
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
    expect(
      /βάση \d+: γράφεται \/ radix \d+: being written/.test(seen.files) && !seen.files.includes('.PART'),
      `during the listing the files read ${seen.files}`,
    );
    expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
    expect((await stateText(page)) === 'Σταμάτησε / Stopped', `after Stop the state reads ${await stateText(page)}`);
    expect(!(await page.$eval('#delete', (button) => button.disabled)), 'Delete is not offered after the end');
    const files = await folder(page);
    const partial = files.filter((file) => file.partial);
    expect(partial.length === 1 && partial[0].size > 0, `the partial files: ${JSON.stringify(files)}`);
    const finalName = partial[0].name.replace(/\.PART$/, '');
    const stopped = files.find((file) => file.name === finalName);
    expect(stopped && stopped.size === 0, `the final name ${finalName}: ${JSON.stringify(stopped)}`);
    expect(
      files.every((file) => file === stopped || file.partial || file.size > 0),
      `a radix before the stopped one is empty: ${JSON.stringify(files)}`,
    );
    const radix = Number(finalName.slice(5, 7));
    const shown = await page.$eval(`#files li[data-name="${finalName}"]`, (item) => item.textContent);
    expect(
      shown === `${finalName}βάση ${radix}: ατελές, δεν ολοκληρώθηκε / radix ${radix}: incomplete, not finished`,
      `the stopped radix is shown as "${shown}"`,
    );
    const panel = await page.$eval('#files', (list) => list.textContent);
    expect(!panel.includes('.PART') && !panel.includes('Λήψη / Download' + finalName), `the panel reads ${panel}`);
    // The folder as it was left is in the browser's storage.
    await page.reload();
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    const reloaded = await folder(page);
    expect(JSON.stringify(reloaded) === JSON.stringify(files), `after a reload: ${JSON.stringify(reloaded)}`);
  },
  true,
);

test(
  'the state line says what the screen asks while the store is slow to settle: the denominator, then Enter',
  async ({ page }) => {
    // The store held back the way a large radix's last bytes hold it: the
    // program's prompt is on the screen while the page still waits for the
    // store before it takes keys.
    const holdStore = () =>
      page.evaluate(() => {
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
    expect(
      (await rows(page)).some((row) => row.includes(denominatorPrompt)),
      'the denominator prompt is not shown',
    );
    expect(
      !shown.cursor && shown.state === 'Περιμένει τον παρονομαστή / Waiting for the denominator',
      `at the denominator prompt, the store held: the state line reads "${shown.state}", cursor ${shown.cursor}`,
    );
    await waitForPrompt(page, denominatorPrompt);
    await answer(page, '7');
    await waitForPrompt(page, 'στο αρχείο με όνομα 0007_02.txt');
    await holdStore();
    await press(page, 'Enter');
    shown = await heldState();
    expect(
      lastRows(await rows(page), 1)[0] === 'Πάτησε ΕΝΤΕΡ για συνέχιση ?',
      `the screen ends ${lastRows(await rows(page), 1)}`,
    );
    expect(
      !shown.cursor && shown.state === 'Περιμένει το ΕΝΤΕΡ σου / Waiting for your Enter',
      `at radix 3's pause, the store held: the state line reads "${shown.state}", cursor ${shown.cursor}`,
    );
    await waitForPrompt(page, 'στο αρχείο με όνομα 0007_03.txt');
    await press(page, 'Enter');
    await waitForPrompt(page, 'στο αρχείο με όνομα 0007_04.txt');
    expect(
      (await stateText(page)) === 'Περιμένει το ΕΝΤΕΡ σου / Waiting for your Enter',
      `at radix 4's pause: ${await stateText(page)}`,
    );
  },
  true,
);

test(
  'B = 941 a pause at a time: the states, the progress rising, Delete only at the end, Download all',
  async ({ page, downloads }) => {
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    const enter = 'Περιμένει το ΕΝΤΕΡ σου / Waiting for your Enter';
    expect((await stateText(page)) === enter, `at the title the state reads ${await stateText(page)}`);
    await press(page, 'Enter', 2);
    await waitForPrompt(page, denominatorPrompt);
    expect(
      (await stateText(page)) === 'Περιμένει τον παρονομαστή / Waiting for the denominator',
      `at the denominator prompt the state reads ${await stateText(page)}`,
    );
    // Every progress row the page shows from now on, with Delete's state then.
    await page.evaluate(() => {
      window.progressSeen = [];
      const text = document.getElementById('progress-text');
      new MutationObserver(() => {
        window.progressSeen.push({
          text: text.textContent,
          deleteDisabled: document.getElementById('delete').disabled,
        });
      }).observe(text, { childList: true, characterData: true, subtree: true });
    });
    await answer(page, '941');
    for (const [index, radix] of radixes.entries()) {
      await waitForPrompt(page, `στο αρχείο με όνομα 0941_${radix}.txt`);
      expect(
        (await stateText(page)) === enter,
        `at the pause after radix ${radix} the state reads ${await stateText(page)}`,
      );
      expect(
        await page.$eval('#delete', (button) => button.disabled),
        `Delete is offered at the pause after radix ${radix}`,
      );
      const progress = await page.$eval('#progress-row', (row) => (row.hidden ? '' : row.textContent.trim()));
      const number = Number(radix);
      expect(
        progress.startsWith(
          `Βάση ${number} (${index + 1} από 9) · κλάσμα 940 από 940 / Radix ${number} (${index + 1} of 9) · fraction 940 of 940`,
        ),
        `at the pause after radix ${radix} the progress reads "${progress}"`,
      );
      const bar = await page.$eval('#progress-bar', (element) => element.value);
      expect(
        Math.abs(Number(bar) - (index + 1) / 9) < 1e-9,
        `at the pause after radix ${radix} the progress bar stands at ${bar}`,
      );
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
      const match =
        /^Βάση (\d+) \((\d) από 9\) · κλάσμα (\d+) από 940 \/ Radix \1 \(\2 of 9\) · fraction \3 of 940$/.exec(text);
      expect(match && Number(match[2]) === Number(match[1]) - 1, `a progress row reads "${text}"`);
      const now = match ? [Number(match[1]), Number(match[3])] : [0, 0];
      expect(
        now[0] > before[0] || (now[0] === before[0] && now[1] >= before[1]),
        `the progress went back from ${before} to ${now}`,
      );
      expect(now[1] >= 1 && now[1] <= 940, `fraction ${now[1]} of 940`);
      expect(deleteDisabled, `Delete was offered at "${text}"`);
      before = now;
    }
    expect(seen.length >= 9 && before[0] === 10 && before[1] === 940, `the progress rows: ${JSON.stringify(seen)}`);
    // Sizes of seven digits, their thousands grouped in each language.
    const size = await page.$eval('#files li[data-name="0941_02.TXT"] .note', (note) => note.textContent);
    expect(size === '1.058.265 byte / 1,058,265 bytes', `0941_02.TXT's size reads "${size}"`);
    await downloadAllAndCompare(page, downloads, 941);
  },
  true,
);

test('results met at radix 4 of B = 97: back at the title, no progress row left over, Delete offered there', async ({
  page,
}) => {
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

test('one B deleted (B = 7) while another (B = 97) stays byte for byte; B = 7 can then run again', async ({
  page,
  downloads,
}) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await typeAhead(page, '7');
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
  await page.click('#again');
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await typeAhead(page, '97');
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
  /** @type {string[]} */
  const asked = [];
  page.on('dialog', (dialog) => asked.push(dialog.message()));
  await deleteAndWait(page, '#delete-one button[data-denominator="0007"]');
  expect(!(await page.$('#files li[data-name^="0007_"]')), 'B = 7 is still listed after its Delete');
  expect(
    asked.some(
      (message) => radixes.every((radix) => message.includes(`0007_${radix}.TXT`)) && !message.includes('0097'),
    ),
    `the confirmation read ${JSON.stringify(asked)}`,
  );
  const names = (await folder(page)).map((file) => file.name);
  expect(
    JSON.stringify(names) === JSON.stringify(radixes.map((radix) => `0097_${radix}.TXT`)),
    `the folder holds ${names}`,
  );
  await downloadAndCompare(page, downloads, 97);
  await page.click('#again');
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await typeAhead(page, '7');
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)} of B = 7 run again`);
  expect(
    (await shownFinished(page)).filter((name) => name.startsWith('0007_')).length === 9,
    'B = 7 did not run again',
  );
});

test('B = 7: the summary grows a row a radix; the cycle of 1/7 round a circle; its CSV as the native', async ({
  page,
  downloads,
}) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await press(page, 'Enter', 2);
  await waitForPrompt(page, denominatorPrompt);
  await answer(page, '7');
  for (const [index, radix] of radixes.entries()) {
    await waitForPrompt(page, `στο αρχείο με όνομα 0007_${radix}.txt`);
    // The rows are drawn once the program waits.
    const finished = radixes.slice(0, index + 1).map((done) => String(Number(done)));
    try {
      await page.waitForFunction(
        (wanted) =>
          JSON.stringify([...document.querySelectorAll('#summary tbody tr')].map((line) => line.dataset.radix)) ===
          wanted,
        { timeout: 10000, polling: 20 },
        JSON.stringify(finished),
      );
    } catch (error) {
      const shown = await page.$$eval('#summary tbody tr', (lines) => lines.map((line) => line.dataset.radix));
      throw new Error(`after radix ${radix} the rows are ${shown}`, { cause: error });
    }
    await press(page, 'Enter');
  }
  expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
  await page.waitForSelector('#summary tr[data-radix="10"]', { timeout: 10000 });
  const row10 = await page.$eval('#summary tr[data-radix="10"]', (line) => line.textContent);
  expect(row10 === '1060όχι/no51', `the row of radix 10: ${row10}`);

  // The digits in order round the circle, each later fraction's n beside the
  // digit where its digits start.
  const picture = () =>
    page.evaluate(() => {
      const svg = document.getElementById('summary-cycle');
      const angle = (/** @type {{ getAttribute(name: string): string | null }} */ text) =>
        Math.atan2(Number(text.getAttribute('y')) - 200, Number(text.getAttribute('x')) - 200);
      const digits = [...svg.querySelectorAll('text.digit')];
      const nearest = (/** @type {{ getAttribute(name: string): string | null }} */ mark) => {
        const distance = (/** @type {{ getAttribute(name: string): string | null }} */ digit) =>
          Math.abs(Math.sin((angle(digit) - angle(mark)) / 2));
        return digits.reduce((best, digit, at) => (distance(digit) < distance(digits[best]) ? at : best), 0);
      };
      return {
        digits: digits.map((digit) => digit.textContent).join(' '),
        marks: [...svg.querySelectorAll('text.mark')].map((mark) => [Number(mark.textContent), nearest(mark) + 1]),
      };
    });
  /** @type {(shown: { digits: string, marks: number[][] }, digits: string, starts: number[][], radix: number) => void} */
  const checkPicture = (shown, digits, starts, radix) => {
    expect(shown.digits === digits, `radix ${radix}: the digits round the circle are ${shown.digits}`);
    const marks = shown.marks.sort((a, b) => a[0] - b[0]);
    expect(
      JSON.stringify(marks) === JSON.stringify(starts),
      `radix ${radix}: the marks [n, position] are ${JSON.stringify(marks)}`,
    );
  };
  checkPicture(
    await picture(),
    '1 4 2 8 5 7',
    [
      [2, 3],
      [3, 2],
      [4, 5],
      [5, 6],
      [6, 4],
    ],
    10,
  );
  await page.click('#summary .summary-radixes button');
  checkPicture(
    await picture(),
    '0 0 1',
    [
      [2, 2],
      [4, 3],
    ],
    2,
  );
  expect(
    (await page.evaluate(() => document.activeElement.id)) === 'typing',
    'the screen (its typing field) lost the focus',
  );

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
