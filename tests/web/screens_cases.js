// The page's cases of its screens and keys: the three opening screens, the
// page served by a web server, keys of a Greek layout, refused
// denominators, the device's own keyboard, a phone's keypad, and the layout
// on a laptop, a tablet and a phone.
'use strict';

const {
  pageUrl,
  radixes,
  firefox,
  spaces,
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
  waitForPrompt,
  waitForRow,
  waitForEnd,
  press,
  typeLayoutKeys,
  answer,
  expectRows,
  expect,
  lastRows,
  downloadAndCompare,
  test,
} = require('./harness.js');

test(
  'the three opening screens, row for row',
  async ({ page }) => {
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
  },
  true,
);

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
    host.tone = (/** @type {number} */ delay, /** @type {number} */ length) => {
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
    await page.waitForFunction(
      (/** @type {string} */ text) => window.pageTest.rows().some((/** @type {string} */ row) => row.startsWith(text)),
      { timeout: 10000, polling: 20 },
      outOfRange,
    );
    expect(!(await cursor(page)), 'the cursor is shown during the pause');
    await page.waitForFunction(
      (count) =>
        document.getElementById('screen').dataset.cursor &&
        window.pageTest.rows().filter((/** @type {string} */ row) => row.startsWith('Δώσε τον')).length === count,
      { timeout: 10000, polling: 20 },
      index + 2,
    );
    const waited = Date.now() - started;
    expect(waited >= 1800, `the prompt came again after ${waited} ms, not after the 2 s pause`);
    const tail = lastRows(await rows(page), 5);
    const expected = [`${denominatorPrompt}${entry}`, '', '', outOfRange, '', '', denominatorPrompt.trimEnd()];
    expect(
      JSON.stringify(tail) === JSON.stringify(expected.slice(-5)),
      `after ${entry} the screen ends with ${JSON.stringify(tail)}`,
    );
    expect((await page.evaluate(() => window.tonesAsked)) === index + 1, `no beep for ${entry}`);
  }
  expect((await folder(page)).length === 0, 'a refused denominator wrote files');
});

test("the device's own keyboard, through the hidden field: text, Backspace, a composition, an unidentified key; Ctrl+C", async ({
  page,
}) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  const title = `${spaces(24)}Πατήστε <ΕΝΤΕΡ> για συνέχιση `;
  await page.evaluate(() => {
    const typing = document.getElementById('typing');
    const input = (/** @type {string} */ inputType, /** @type {string | null} */ data, isComposing = false) => {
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
    typing.dispatchEvent(
      new InputEvent('input', { inputType: 'insertCompositionText', data: 'αβ', isComposing: true }),
    );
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

test('touch only, on a phone: B = 7 tapped on the keypad, nine downloads as the native ones', async ({ downloads }) => {
  const { browser, page, errors } = await launch(downloads, pageUrl, {
    width: 390,
    height: 844,
    isMobile: true,
    hasTouch: true,
    deviceScaleFactor: 2,
  });
  try {
    const tap = async (/** @type {string} */ key, times = 1) => {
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

// ---- The layout: a laptop, a tablet, a phone ------------------------------------

/// Where the screen is, how large its text, where the state line is and
/// whether the page suggests turning the device.
const layoutNow = (/** @type {Page} */ page) =>
  page.evaluate(() => {
    const screen = document.getElementById('screen').getBoundingClientRect();
    const state = document.getElementById('state');
    const line = state.getBoundingClientRect();
    return {
      screen: [screen.left, screen.top, screen.width, screen.height].map((value) => Math.round(value)).join(' '),
      text: parseFloat(getComputedStyle(/** @type {Element} */ (document.getElementById('screen'))).fontSize),
      stateInSight: line.height > 0 && line.top >= 0 && line.bottom <= window.innerHeight,
      state: state.textContent,
      turnHint: !document.getElementById('turn-hint').hidden,
    };
  });

for (const size of [
  { width: 1280, height: 800 },
  { width: 820, height: 1180, touch: true },
  { width: 390, height: 844, touch: true },
]) {
  test(
    `${size.width} × ${size.height}: the screen keeps its size when the summary comes; the state in sight at each pause`,
    async () => {
      const { browser, page, errors } = await launch(null, pageUrl, {
        width: size.width,
        height: size.height,
        isMobile: Boolean(size.touch && !firefox),
        hasTouch: Boolean(size.touch && !firefox),
      });
      try {
        /** @type {{ name: string, screen: string, text: number, stateInSight: boolean, state: string | null, turnHint: boolean }[]} */
        const pauses = [];
        const pause = async (/** @type {string} */ name) => {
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
        expect(
          !moved.length,
          `the screen at the title is ${pauses[0].screen}, then ` +
            moved.map((shown) => `${shown.name} ${shown.screen}`).join(', '),
        );
        if (size.width === 1280)
          expect(pauses[pauses.length - 1].text >= 16, `screen text ${pauses[0].text} px with the summary`);
        const hinted = size.height > size.width && pauses[0].text < 9;
        expect(
          pauses.every((shown) => shown.turnHint === hinted),
          `text ${pauses[0].text} px: the hint to turn the device ${hinted ? 'missing' : 'shown'}`,
        );
        if (errors.length) throw new Error(`page errors: ${errors.join('; ')}`);
      } finally {
        await browser.close();
      }
    },
    true,
    120,
  );
}
