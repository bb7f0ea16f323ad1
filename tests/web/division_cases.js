// The page's cases of the long division: n/B stepped to the end as the
// native program's --divide --csv gives its steps, the remainder that comes
// back marked at the same step; the view reached from the summary in the
// radix its cycle shows; a division of 9 966 steps drawn in part; the view
// on a laptop, a tablet and a phone.
'use strict';

const { execFileSync } = require('child_process');
const path = require('path');
const {
  pageUrl,
  work,
  firefox,
  denominatorPrompt,
  launch,
  rows,
  waitForPrompt,
  waitForEnd,
  press,
  padded,
  expect,
  test,
} = require('./harness.js');

const csvHeader = 'numerator,denominator,radix,step,remainder,product,digit,next_remainder,repeats_step';

/// The native program's division of n/B in `radix`: its CSV rows, each
/// { remainder, product, digit, next, repeats } as text, and its closing
/// line "n/B = …" of the text form.
/**
 * @param {number} numerator
 * @param {number} denominator
 * @param {number} radix
 */
function nativeDivision(numerator, denominator, radix) {
  const divide = ['--divide', `${numerator}/${denominator}`, '--radix', String(radix)];
  const options = /** @type {const} */ ({ encoding: 'utf8', timeout: 10000, maxBuffer: 1 << 24 });
  const [header, ...lines] = execFileSync(process.env.PROGRAM, [...divide, '--csv'], options)
    .trim()
    .split('\n');
  expect(header === csvHeader, `--divide --csv begins "${header}"`);
  const steps = lines.map((line) => {
    const [, , , , remainder, product, digit, next, repeats] = line.split(',');
    return { remainder, product, digit, next, repeats };
  });
  const text = execFileSync(process.env.PROGRAM, divide, options);
  const closing = text.split('\n').find((line) => line.startsWith(`${numerator}/${denominator} = `));
  expect(closing, `--divide ${numerator}/${denominator} has no closing line:\n${text}`);
  return { steps, closing };
}

/// The step the view shows as current: its number, the remainder it starts
/// from (its note, and the circle's highlighted number where it draws them),
/// the product, what is taken away, the remainder after, and its digit in
/// the quotient.
/** @param {Page} page */
const shownStep = (page) =>
  page.evaluate(() => {
    const dialog = document.getElementById('division-view');
    const current = dialog.querySelector('#division-paper .step.current');
    const step = current.dataset.step;
    const text = (/** @type {any} */ element) => (element ? element.textContent : null);
    return {
      at: document.getElementById('division-place').dataset.at,
      step,
      from: text(current.querySelector('.product-line + .note')),
      circled: text(dialog.querySelector('#division-cycle text.remainder.current')),
      product: text(current.querySelector('.product')),
      taken: text(current.querySelector('.taken')),
      next: text(current.querySelector('.remainder')),
      digit: text(dialog.querySelector(`#division-paper .digit[data-step="${step}"]`)),
      sighted: dialog.querySelectorAll('#division-paper .step').length,
    };
  });

/// Waits until the view shows n/B in `radix` at its step `at`.
/**
 * @param {Page} page
 * @param {string} shown n/B:radix
 * @param {number} at
 */
async function waitForStep(page, shown, at) {
  await page.waitForFunction(
    (/** @type {string} */ wanted, /** @type {number} */ step) =>
      document.getElementById('division-view').dataset.shown === wanted &&
      document.getElementById('division-place').dataset.at === String(step),
    { timeout: 10000, polling: 20 },
    shown,
    at,
  );
}

/// The view at its step `at` is step `at` of the native division `steps`
/// of n/B in `radix`.
/**
 * @param {Page} page
 * @param {ReturnType<typeof nativeDivision>['steps']} steps
 * @param {number} denominator
 * @param {number} radix
 * @param {number} at
 */
async function expectStep(page, steps, denominator, radix, at) {
  const shown = await shownStep(page);
  const row = steps[at - 1];
  const expected = {
    at: String(at),
    step: String(at),
    from: `= ${row.remainder} × ${radix}`,
    circled: steps.length <= 60 ? row.remainder : null,
    product: row.product,
    taken: `−${Number(row.digit) * denominator}`,
    next: row.next,
    digit: row.digit,
    sighted: Math.min(at, 6),
  };
  expect(
    JSON.stringify(shown) === JSON.stringify(expected),
    `step ${at}: shown ${JSON.stringify(shown)}\n  expected ${JSON.stringify(expected)}`,
  );
}

/// The mark of the remainder that comes back, on the paper and on the
/// circle, and the view's closing line.
/** @param {Page} page */
const shownEnd = (page) =>
  page.evaluate(() => ({
    paper: document.querySelector('#division-paper .step.current .returns')?.textContent,
    circle: document.querySelector('#division-cycle g.returns')?.dataset.step,
    expansion: document.querySelector('#division-result .expansion')?.textContent,
    unseen: document.querySelectorAll('#division-cycle text.remainder.unseen').length,
  }));

/// Sets a number field of the view by the keyboard: its text selected and
/// typed over.
/**
 * @param {Page} page
 * @param {string} selector
 * @param {number} value
 */
async function typeInto(page, selector, value) {
  await page.focus(selector);
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.type(String(value));
}

test(
  'the long division of 1/7 and 1/12 in radix 10 and 1/7 in radix 2, stepped to the end, as the native --divide',
  async ({ page }) => {
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    await press(page, 'Enter', 2);
    await waitForPrompt(page, denominatorPrompt);
    // Nothing is running: the program waits for the denominator.
    await page.click('#division-open');
    expect(await page.$eval('#division-view', (dialog) => dialog.matches('[open]')), 'the view did not open');
    for (const [numerator, denominator, radix] of [
      [1, 7, 10],
      [1, 12, 10],
      [1, 7, 2],
    ]) {
      const { steps, closing } = nativeDivision(numerator, denominator, radix);
      const shown = `${numerator}/${denominator}:${radix}`;
      await typeInto(page, '#division-n', numerator);
      await typeInto(page, '#division-b', denominator);
      await typeInto(page, '#division-radix', radix);
      await press(page, 'Enter');
      await waitForStep(page, shown, 1);
      await expectStep(page, steps, denominator, radix, 1);
      // Next by a click, then by the Right key, to the end.
      await page.click('#division-next');
      for (let at = 2; at <= steps.length; ++at) {
        if (at > 2) await press(page, 'ArrowRight');
        await waitForStep(page, shown, at);
        await expectStep(page, steps, denominator, radix, at);
      }
      const repeats = steps[steps.length - 1].repeats;
      const end = await shownEnd(page);
      const expected = {
        paper: `↺ όπως στο βήμα ${repeats} / as in step ${repeats}`,
        circle: repeats,
        expansion: closing,
        unseen: 0,
      };
      expect(
        JSON.stringify(end) === JSON.stringify(expected),
        `${shown} at its end: ${JSON.stringify(end)}\n  expected ${JSON.stringify(expected)}`,
      );
      expect(await page.$eval('#division-next', (button) => button.disabled), `${shown}: Next offered past the end`);
      // Back, Home, To the end and End.
      await press(page, 'ArrowLeft');
      await waitForStep(page, shown, steps.length - 1);
      await expectStep(page, steps, denominator, radix, steps.length - 1);
      await press(page, 'Home');
      await waitForStep(page, shown, 1);
      await page.click('#division-end');
      await waitForStep(page, shown, steps.length);
      await page.click('#division-back');
      await press(page, 'End');
      await waitForStep(page, shown, steps.length);
    }
    // A numerator out of range is refused in words, and nothing is shown.
    await typeInto(page, '#division-n', 7);
    await press(page, 'Enter');
    await page.waitForSelector('#division-result[data-refused]', { timeout: 10000 });
    expect(await page.$eval('#division-next', (button) => button.disabled), 'Next offered after a refusal');
    // Esc closes the view; the program's keys reach it again, and none of
    // those typed in the view did: the next digit is the first on its line.
    await press(page, 'Escape');
    expect(!(await page.$eval('#division-view', (dialog) => dialog.matches('[open]'))), 'Esc left the view open');
    await page.keyboard.type('9');
    const prompt = padded(`${denominatorPrompt}9`);
    await page.waitForFunction(() => window.pageTest.rows().some((/** @type {string} */ row) => /\? \S/.test(row)), {
      timeout: 10000,
      polling: 20,
    });
    const line = (await rows(page)).find((row) => row.startsWith(denominatorPrompt));
    expect(line === prompt, `the denominator's line reads "${line}"`);
  },
  true,
  120,
);

test(
  'the long division from the summary: 1/B in the radix its cycle shows, n at 1; another radix chosen there, that radix',
  async ({ page }) => {
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    await page.keyboard.type(`\n\n7\n${'\n'.repeat(9)}`);
    expect((await waitForEnd(page)) === '0', 'the run of B = 7 did not end with status 0');
    await page.waitForFunction(() => !window.pageTest.summary.showAsked && document.querySelector('.summary-divide'), {
      timeout: 10000,
    });
    for (const radix of [10, 2]) {
      if (radix !== 10) {
        const buttons = await page.$$('#summary .summary-radixes button');
        await buttons[radix - 2].click();
        await page.waitForFunction(
          (/** @type {string} */ wanted) =>
            document.querySelector('#summary .summary-radixes button[aria-pressed="true"]')?.textContent === wanted,
          { timeout: 10000 },
          String(radix),
        );
      }
      await page.click('#summary .summary-divide');
      await waitForStep(page, `1/7:${radix}`, 1);
      const chosen = await page.$$eval('#division-choice input', (inputs) => inputs.map((input) => input.value));
      expect(JSON.stringify(chosen) === JSON.stringify(['1', '7', String(radix)]), `the view chose ${chosen}`);
      const { steps } = nativeDivision(1, 7, radix);
      await page.click('#division-end');
      await waitForStep(page, `1/7:${radix}`, steps.length);
      await expectStep(page, steps, 7, radix, steps.length);
      await page.click('#division-close');
    }
  },
  true,
);

test('the long division of 1/9967: 9 966 steps, to the end and back, only the steps in sight drawn, the ticks one path', async ({
  page,
}) => {
  await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
  await page.click('#division-open');
  await typeInto(page, '#division-b', 9967);
  await typeInto(page, '#division-n', 1);
  await typeInto(page, '#division-radix', 10);
  await press(page, 'Enter');
  await waitForStep(page, '1/9967:10', 1);
  const { steps } = nativeDivision(1, 9967, 10);
  expect(steps.length === 9966, `--divide 1/9967 gives ${steps.length} steps`);
  await page.click('#division-end');
  await waitForStep(page, '1/9967:10', steps.length);
  await expectStep(page, steps, 9967, 10, steps.length);
  expect((await shownEnd(page)).circle === '1', 'the remainder 1 of step 1 is not marked as coming back');
  for (const at of [steps.length - 1, steps.length - 2]) {
    await press(page, 'ArrowLeft');
    await waitForStep(page, '1/9967:10', at);
    await expectStep(page, steps, 9967, 10, at);
  }
  const drawn = await page.evaluate(() => ({
    elements: document.querySelectorAll('#division-view *').length,
    ticks: document.querySelectorAll('#division-cycle path.tick').length,
  }));
  expect(drawn.elements < 200 && drawn.ticks === 1, `the view draws ${JSON.stringify(drawn)}`);
});

for (const size of [
  { width: 1280, height: 800 },
  { width: 820, height: 1180, touch: true },
  { width: 390, height: 844, touch: true },
]) {
  test(
    `${size.width} × ${size.height}: the long division fits, its text large enough, the focus seen`,
    async () => {
      const { browser, page, errors } = await launch(null, pageUrl, {
        width: size.width,
        height: size.height,
        isMobile: Boolean(size.touch && !firefox),
        hasTouch: Boolean(size.touch && !firefox),
      });
      try {
        await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
        await page.click('#division-open');
        await waitForStep(page, '1/7:10', 1);
        await page.click('#division-end');
        await waitForStep(page, '1/7:10', 6);
        // The focus moved by the keyboard shows.
        await press(page, 'Tab');
        const seen = await page.evaluate(() => {
          const focused = document.activeElement;
          const style = getComputedStyle(/** @type {any} */ (focused));
          return { id: focused.id, outline: parseFloat(style.outlineWidth), style: style.outlineStyle };
        });
        expect(seen.outline >= 2 && seen.style !== 'none', `the focus on #${seen.id}: ${JSON.stringify(seen)}`);
        const fit = await page.evaluate(() => {
          const dialog = document.getElementById('division-view');
          const box = dialog.getBoundingClientRect();
          const paper = document.getElementById('division-paper');
          let smallest = Infinity;
          for (const element of dialog.querySelectorAll('*')) {
            const texts = [...element.childNodes].some(
              (node) => node.nodeType === 3 && (node.textContent || '').trim(),
            );
            const box = element.getBoundingClientRect();
            if (texts && box.width && !element.closest('svg') && !element.classList.contains('spoken')) {
              smallest = Math.min(smallest, parseFloat(getComputedStyle(/** @type {any} */ (element)).fontSize));
            }
          }
          return {
            inside: box.left >= 0 && box.right <= window.innerWidth && box.top >= 0,
            paperFits: paper.scrollWidth <= paper.clientWidth,
            smallest,
          };
        });
        expect(fit.inside && fit.paperFits, `the view does not fit: ${JSON.stringify(fit)}`);
        if (size.width === 1280) expect(fit.smallest >= 16, `the view's smallest text is ${fit.smallest} px`);
        await page.screenshot({ path: path.join(work, `division-${size.width}x${size.height}.png`) });
        if (errors.length) throw new Error(`page errors: ${errors.join('; ')}`);
      } finally {
        await browser.close();
      }
    },
    true,
  );
}
