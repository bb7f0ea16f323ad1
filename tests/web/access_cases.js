// The page's cases for every pupil: the accessibility audit (axe-core, WCAG
// 2.2 A and AA and its best practice) at each moment of a run and each
// size, reflow and zoom; a whole run and every control of the panel with
// the keyboard alone; what a screen reader hears (the log, the tree); a
// phone held sideways; Delete of one B after a reload. Screenshots of the
// focus at each control and of the phone go to SHOTS (else WORK). Each
// case's name begins "for every pupil", so they run alone by that name.
'use strict';

const fs = require('fs');
const path = require('path');
const {
  pageUrl,
  reference,
  work,
  radixes,
  firefox,
  denominatorPrompt,
  launch,
  rows,
  exitStatus,
  folder,
  waitForPrompt,
  waitForEnd,
  press,
  answer,
  expect,
  lastRows,
  downloaded,
  test,
} = require('./harness.js');
const { execFileSync } = require('child_process');

const shots = process.env.SHOTS || work;
const browserName = firefox ? 'firefox' : 'chromium';
const axeSource = fs.readFileSync(path.join(process.env.MODULES, 'axe-core', 'axe.min.js'), 'utf8');
const axeTags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'];

/// axe-core's audit of the page now: its violations, each as "rule
/// (impact): nodes", the count of rules passed, and the rules it could not
/// decide (for a person to look at).
/** @param {Page} page */
async function audit(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axeSource);
  return page.evaluate(async (/** @type {string[]} */ tags) => {
    // @ts-ignore: axe is the audit's global, put into the page above
    const result = await window.axe.run(document, { runOnly: { type: 'tag', values: tags } });
    /** @typedef {{ id: string, impact: string, nodes: { target: string[] }[] }} Rule */
    return {
      violations: /** @type {Rule[]} */ (result.violations).map(
        (violation) =>
          `${violation.id} (${violation.impact}): ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`,
      ),
      passed: result.passes.length,
      undecided: /** @type {Rule[]} */ (result.incomplete).map((rule) => rule.id),
    };
  }, axeTags);
}

/// The screen reader's log, an entry a string.
const logEntries = (/** @type {Page} */ page) =>
  page.$$eval('#announce p', (entries) => entries.map((entry) => entry.textContent || ''));

/// Where `selector`'s element is, and the bar's top: whether the bar covers
/// any of it, and whether it is in the window at all.
const clearOfBar = (/** @type {Page} */ page, /** @type {string | null} */ selector) =>
  page.evaluate((/** @type {string | null} */ wanted) => {
    const element = wanted ? document.querySelector(wanted) : document.activeElement;
    if (!element) return { ok: false, what: `no ${wanted}` };
    const box = element.getBoundingClientRect();
    const bar = document.getElementById('bar').getBoundingClientRect();
    const stacked = document.documentElement.dataset.layout === 'stacked';
    const ok = box.top >= 0 && box.bottom <= (stacked ? bar.top : window.innerHeight) && box.height > 0;
    return {
      ok,
      what: `${element.id || element.className || element.tagName} ${box.top}-${box.bottom}, bar at ${bar.top}`,
    };
  }, selector);

/// Tab (or Shift+Tab) pressed until the focus is at `selector`, at most
/// `most` times; the focus there must be seen (an outline, or the screen's
/// ring).
/**
 * @param {Page} page
 * @param {string} selector
 */
async function tabTo(page, selector, back = false, most = 80) {
  for (let count = 0; count < most; ++count) {
    if (await page.evaluate((/** @type {string} */ wanted) => document.activeElement?.matches(wanted), selector)) {
      const seen = await page.evaluate(() => {
        const held = /** @type {HTMLElement} */ (document.activeElement);
        const ringed = held.id === 'typing' ? document.getElementById('screen-frame') : held;
        const style = getComputedStyle(/** @type {Element} */ (ringed));
        return style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
      });
      expect(seen, `the focus at ${selector} is not seen`);
      return;
    }
    if (back) {
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
    } else {
      await page.keyboard.press('Tab');
    }
  }
  const held = await page.evaluate(() => document.activeElement?.outerHTML.slice(0, 120));
  throw new Error(`${most} presses of Tab never reached ${selector}; the focus is at ${held}`);
}

/// A screenshot of the window, named.
/**
 * @param {Page} page
 * @param {string} name
 */
async function shot(page, name) {
  fs.mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, `${browserName}-${name}.png`) });
}

// ---- The audit ---------------------------------------------------------------

for (const size of [
  { width: 1280, height: 800 },
  { width: 820, height: 1180, touch: true },
  { width: 390, height: 844, touch: true },
]) {
  test(
    `for every pupil: the audit at ${size.width} × ${size.height}: 0 violations at the title, a pause, the end, the summary and picture, the viewer, a full store's sentence, the long division`,
    async ({ downloads }) => {
      const touch = Boolean(size.touch && !firefox);
      const { browser, page, errors } = await launch(downloads, pageUrl, {
        width: size.width,
        height: size.height,
        isMobile: touch,
        hasTouch: touch,
      });
      try {
        /** @type {Record<string, { violations: string[], passed: number, undecided: string[] }>} */
        const found = {};
        const at = async (/** @type {string} */ moment) => {
          found[moment] = await audit(page);
        };
        await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
        await at('title');
        await press(page, 'Enter', 2);
        await answer(page, '97');
        await waitForPrompt(page, 'στο αρχείο με όνομα 0097_02.txt');
        await at('the pause after radix 2 of B = 97');
        await press(page, 'Enter', 9);
        expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
        await page.waitForFunction(
          () => !window.pageTest.summary.showAsked && !document.getElementById('summary').hidden,
          {
            timeout: 10000,
          },
        );
        await page.waitForSelector('#summary-cycle', { timeout: 10000 });
        await at('the end of B = 97, the summary and picture shown');
        await page.$eval('#files li[data-name="0097_10.TXT"] button.view', (button) => button.scrollIntoView());
        await page.click('#files li[data-name="0097_10.TXT"] button.view');
        await page.waitForFunction(() => !document.getElementById('viewer').hidden, { timeout: 10000 });
        await at('the viewer open');
        await press(page, 'Escape');
        await page.waitForFunction(() => document.getElementById('viewer').hidden, { timeout: 10000 });
        // The full store's sentence, as the store's failure brings it.
        await page.evaluate(() => window.pageTest.store.events.onFailure(pageLayout.storeFull, ''));
        await page.waitForFunction(
          () => document.getElementById('store-note').textContent.includes('storage is full'),
          {
            timeout: 10000,
          },
        );
        await at("a full store's sentence shown");
        // The long division of 1/97, opened from the summary, at its last step.
        await page.$eval('#summary .summary-divide', (button) => button.scrollIntoView());
        await page.click('#summary .summary-divide');
        await page.waitForFunction(() => document.getElementById('division-view').matches('[open]'), {
          timeout: 10000,
        });
        await page.click('#division-end');
        await page.waitForFunction(() => document.querySelector('#division-end')?.hasAttribute('disabled'), {
          timeout: 10000,
        });
        await at('the long division of 1/97 at its end');
        await press(page, 'Escape');
        fs.mkdirSync(shots, { recursive: true });
        fs.writeFileSync(
          path.join(shots, `audit-${browserName}-${size.width}x${size.height}.json`),
          `${JSON.stringify(found, null, 1)}\n`,
        );
        const failed = Object.entries(found).filter(([, outcome]) => outcome.violations.length);
        expect(
          !failed.length,
          failed.map(([moment, outcome]) => `${moment}: ${outcome.violations.join('; ')}`).join('\n'),
        );
        const idle = Object.entries(found).filter(([, outcome]) => outcome.passed < 20);
        expect(!idle.length, `the audit checked next to nothing: ${JSON.stringify(idle)}`);
        if (errors.length) throw new Error(`page errors: ${errors.join('; ')}`);
      } finally {
        await browser.close();
      }
    },
    true,
    120,
  );
}

test(
  'for every pupil: reflow and zoom: no sideways scroll at 320 px; at 200 % (640 × 400) all 80 × 25 cells and every control reachable; reduced motion stops the cursor',
  async ({ page }) => {
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    await press(page, 'Enter', 2);
    await answer(page, '7');
    await waitForPrompt(page, 'στο αρχείο με όνομα 0007_02.txt');
    await press(page, 'Enter', 9);
    expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
    await page.setViewport({ width: 320, height: 640 });
    await page.waitForFunction(() => document.documentElement.dataset.layout === 'stacked', { timeout: 10000 });
    const wide = await page.evaluate(() => [
      document.documentElement.scrollWidth,
      document.documentElement.clientWidth,
    ]);
    expect(wide[0] <= wide[1], `at 320 px the page is ${wide[0]} px wide in ${wide[1]}`);
    await page.setViewport({ width: 640, height: 400 });
    await page.waitForFunction(() => window.innerWidth === 640, { timeout: 10000 });
    // Every cell inside the screen, the screen inside the window's width.
    const cells = await page.evaluate(() => {
      const screen = document.getElementById('screen').getBoundingClientRect();
      const rowsShown = [...document.querySelectorAll('#screen .row')];
      const last = rowsShown[rowsShown.length - 1].getBoundingClientRect();
      const probe = document.createElement('span');
      probe.textContent = '0'.repeat(80);
      rowsShown[0].append(probe);
      const width = probe.getBoundingClientRect().width;
      probe.remove();
      return {
        rows: rowsShown.length,
        width,
        screen: screen.width,
        left: screen.left,
        right: screen.right,
        last: last.bottom - screen.top,
        height: screen.height,
      };
    });
    expect(
      cells.rows === 25 &&
        cells.width <= cells.screen + 0.5 &&
        cells.left >= 0 &&
        cells.right <= 640 &&
        cells.last <= cells.height + 0.5,
      `at 200 %: ${JSON.stringify(cells)}`,
    );
    // Each control scrolled into sight stands clear of the bar.
    const controls = await page.$$eval('#page button:not([disabled]):not([hidden]), #help summary', (found) =>
      found.filter((control) => !control.closest('#bar, [hidden], dialog:not([open])')).map((_, index) => index),
    );
    expect(controls.length > 20, `only ${controls.length} controls at 200 %`);
    for (const index of controls) {
      const selector = `[data-probe="${index}"]`;
      await page.evaluate((/** @type {number} */ at) => {
        const found = [
          ...document.querySelectorAll('#page button:not([disabled]):not([hidden]), #help summary'),
        ].filter((control) => !control.closest('#bar, [hidden], dialog:not([open])'));
        found[at].setAttribute('data-probe', String(at));
        found[at].scrollIntoView({ block: 'nearest' });
      }, index);
      const placed = await clearOfBar(page, selector);
      expect(placed.ok, `at 200 %, scrolled into sight: ${placed.what}`);
    }
    if (!firefox) {
      await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
      const animation = await page.$eval('#screen .cursor', (element) => getComputedStyle(element).animationName);
      expect(animation === 'none', `with reduced motion the cursor's animation is ${animation}`);
    }
  },
  true,
  120,
);

// ---- The keyboard alone --------------------------------------------------------

test(
  'for every pupil: the keyboard alone: B = 7 to the end; Enter on a control types nothing; Stop asks again; Download, UTF-8, View and close, Delete 0007_*',
  async ({ page, downloads }) => {
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    await press(page, 'Enter', 2);
    await waitForPrompt(page, denominatorPrompt);
    await answer(page, '7');
    await waitForPrompt(page, 'στο αρχείο με όνομα 0007_02.txt');
    await shot(page, 'focus-screen');
    // Tab leaves the screen: to the keypad (one stop), its arrows to Stop.
    await tabTo(page, '#keypad button');
    await shot(page, 'focus-keypad');
    await press(page, 'End');
    await tabTo(page, '#stop');
    await press(page, 'Enter');
    await page.waitForFunction(() => document.getElementById('stop').dataset.armed, { timeout: 10000 });
    const armed = await page.evaluate(() => ({
      keys: window.pageTest.host.keys.length,
      state: window.pageTest.host.state,
    }));
    expect(armed.keys === 0 && armed.state === 'waiting', `one press of Stop: ${JSON.stringify(armed)}`);
    await shot(page, 'focus-stop-armed');
    // The Help opened by Enter: once it is open, the program has had no key.
    await tabTo(page, '#help summary');
    await shot(page, 'focus-help');
    await press(page, 'Enter');
    await page.waitForFunction(() => document.querySelector('details#help[open]') !== null, { timeout: 10000 });
    const still = await page.evaluate(() => ({
      keys: window.pageTest.host.keys.length,
      state: window.pageTest.host.state,
    }));
    expect(
      still.keys === 0 && still.state === 'waiting',
      `Enter on the Help reached the program: ${JSON.stringify(still)}`,
    );
    expect(
      lastRows(await rows(page), 1)[0] === 'Πάτησε ΕΝΤΕΡ για συνέχιση ?',
      `after Enter on the Help the screen ends ${lastRows(await rows(page), 1)}`,
    );
    await tabTo(page, '#typing', true);
    await shot(page, 'focus-screen-again');
    for (const radix of radixes) {
      await waitForPrompt(page, `στο αρχείο με όνομα 0007_${radix}.txt`);
      await press(page, 'Enter');
    }
    expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
    // The end points to the files.
    await tabTo(page, '#to-files');
    await shot(page, 'focus-to-files');
    await press(page, 'Enter');
    await page.waitForFunction(() => document.activeElement?.id === 'files-heading', { timeout: 10000 });
    const name = '0007_10.TXT';
    const item = `#files li[data-name="${name}"]`;
    // Each button's focus seen; the viewer first, then the UTF-8 copy and
    // the file itself, going back with Shift+Tab.
    await tabTo(page, `${item} button.download`);
    await shot(page, 'focus-download');
    await tabTo(page, `${item} button.readable`);
    await shot(page, 'focus-utf8');
    await tabTo(page, `${item} button.view`);
    await shot(page, 'focus-view');
    await press(page, 'Enter');
    await page.waitForFunction(() => !document.getElementById('viewer').hidden, { timeout: 10000 });
    // The viewer, a dialog: the focus inside it, Tab going round within it.
    for (let count = 0; count < 4; ++count) {
      expect(
        await page.evaluate(() => document.getElementById('viewer').contains(document.activeElement)),
        `Tab ${count} left the viewer for ${await page.evaluate(() => document.activeElement?.id)}`,
      );
      await press(page, 'Tab');
    }
    await shot(page, 'focus-viewer');
    await press(page, 'Escape');
    await page.waitForFunction(() => document.getElementById('viewer').hidden, { timeout: 10000 });
    expect(
      await page.evaluate(
        (/** @type {string} */ wanted) => document.activeElement?.matches(wanted),
        `${item} button.view`,
      ),
      `after the viewer the focus is at ${await page.evaluate(() => document.activeElement?.outerHTML.slice(0, 80))}`,
    );
    await tabTo(page, `${item} button.readable`, true);
    await press(page, 'Enter');
    const utf8 = execFileSync('iconv', ['-f', 'CP737', '-t', 'UTF-8', path.join(reference, name)]);
    expect((await downloaded(downloads, '0007_10-utf8.txt', utf8.length)).equals(utf8), 'the UTF-8 copy differs');
    await tabTo(page, `${item} button.download`, true);
    await press(page, 'Enter');
    const expected = fs.readFileSync(path.join(reference, name));
    expect(
      (await downloaded(downloads, name, expected.length)).equals(expected),
      `${name} differs from the native one`,
    );
    await tabTo(page, '#delete-one button[data-denominator="0007"]');
    await shot(page, 'focus-delete-one');
    await press(page, 'Enter');
    await page.waitForFunction(() => document.querySelectorAll('#files li').length === 0, { timeout: 10000 });
    expect((await folder(page)).length === 0, 'Delete 0007_* left files');
  },
  true,
  120,
);

// ---- A screen reader -----------------------------------------------------------

test(
  "for every pupil: a screen reader: the log holds the screen's last line at a pause, the report after an error, the end; English marked",
  async ({ page }) => {
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    await page.evaluate(() => window.pageTest.plantOther('0007_03.TXT'));
    await press(page, 'Enter', 2);
    await answer(page, '7');
    await waitForPrompt(page, 'στο αρχείο με όνομα 0007_02.txt');
    const last = lastRows(await rows(page), 1)[0].trim();
    const atPause = (await logEntries(page)).pop() || '';
    expect(atPause.split('\n').pop() === last, `at the pause the log's last entry is ${JSON.stringify(atPause)}`);
    expect(atPause.includes('0007_02.txt'), `the file's name is not heard: ${JSON.stringify(atPause)}`);
    await press(page, 'Enter');
    expect((await waitForEnd(page)) === '1', `exit status ${await exitStatus(page)}`);
    const report = lastRows(await rows(page), 1)[0];
    expect(/^Error 75 {2}at pgm-ctr: \d+$/.test(report), `the screen ends with ${report}`);
    await page.waitForFunction(
      (/** @type {string} */ wanted) =>
        [...document.querySelectorAll('#announce p')].some((entry) => (entry.textContent || '').includes(wanted)),
      { timeout: 10000 },
      report.trim(),
    );
    const atEnd = (await logEntries(page)).pop() || '';
    expect(
      atEnd.includes(report.trim()) && atEnd.includes('Σταμάτησε από σφάλμα / Stopped by an error'),
      `at the end the log's last entry is ${JSON.stringify(atEnd)}`,
    );
    const english = await page.$$eval('#announce [lang="en"], #state [lang="en"]', (found) =>
      found.map((element) => element.textContent),
    );
    expect(
      english.some((text) => text === 'Stopped by an error'),
      `the English parts marked: ${JSON.stringify(english)}`,
    );
  },
  true,
);

test("for every pupil: the accessibility tree: the screen's region and the log", async () => {
  const { browser, page, errors } = await launch(null, pageUrl, undefined, ['--force-renderer-accessibility']);
  try {
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    await page.waitForFunction(() => document.querySelectorAll('#announce p').length > 0, { timeout: 10000 });
    const tree = await page.accessibility.snapshot({ interestingOnly: false });
    /** @type {{ role: string, name?: string }[]} */
    const nodes = [];
    const walk = (/** @type {any} */ node) => {
      nodes.push({ role: node.role, name: node.name });
      for (const child of node.children || []) walk(child);
    };
    walk(tree);
    const named = (/** @type {string} */ role, /** @type {string} */ name) =>
      nodes.some((node) => node.role === role && (node.name || '').includes(name));
    expect(named('region', "The program's screen"), `no region of the screen in ${JSON.stringify(nodes.slice(0, 40))}`);
    expect(named('log', 'What the program shows'), 'no log of what the program shows');
    expect(named('main', '') && named('heading', 'Periodic fractions'), 'no main landmark or heading');
    expect(named('status', ''), 'no status for the state line');
    if (errors.length) throw new Error(`page errors: ${errors.join('; ')}`);
  } finally {
    await browser.close();
  }
});

test(
  'for every pupil: a listing of B = 941: at each pause the log gains a few lines, the last the prompt',
  async ({ page }) => {
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    await press(page, 'Enter', 2);
    await waitForPrompt(page, denominatorPrompt);
    const count = async () => (await logEntries(page)).join('\n').split('\n').length;
    let before = await count();
    await answer(page, '941');
    for (const radix of radixes) {
      await waitForPrompt(page, `στο αρχείο με όνομα 0941_${radix}.txt`);
      await page.waitForFunction(
        (/** @type {string} */ wanted) =>
          (document.querySelector('#announce p:last-child')?.textContent || '').includes(wanted),
        { timeout: 10000 },
        `0941_${radix}.txt`,
      );
      const now = await count();
      const entry = (await logEntries(page)).pop() || '';
      expect(now - before <= 6, `radix ${radix}: the log gained ${now - before} lines: ${JSON.stringify(entry)}`);
      expect(entry.endsWith('Πάτησε ΕΝΤΕΡ για συνέχιση ?'), `radix ${radix}: the log's entry ${JSON.stringify(entry)}`);
      before = now;
      await press(page, 'Enter');
    }
    expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
  },
  true,
  120,
);

// ---- A phone held sideways -----------------------------------------------------

test(
  "for every pupil: 844 × 390: the prompt's row clear of the bar at every pause; each file's button clear of it when focused",
  async ({ downloads }) => {
    const touch = !firefox;
    const { browser, page, errors } = await launch(downloads, pageUrl, {
      width: 844,
      height: 390,
      isMobile: touch,
      hasTouch: touch,
    });
    try {
      const promptInSight = async (/** @type {string} */ name) => {
        const placed = await clearOfBar(page, '#screen .cursor');
        expect(placed.ok, `${name}: the prompt's row is hidden: ${placed.what}`);
      };
      await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
      await promptInSight('title');
      await shot(page, 'sideways-title');
      await press(page, 'Enter');
      await waitForPrompt(page, 'Πάτησε ΕΝΤΕΡ για συνέχιση ?');
      await promptInSight('theory');
      await press(page, 'Enter');
      await waitForPrompt(page, denominatorPrompt);
      await promptInSight('denominator');
      await answer(page, '7');
      for (const radix of radixes) {
        await waitForPrompt(page, `στο αρχείο με όνομα 0007_${radix}.txt`);
        await promptInSight(`radix ${radix}`);
        if (radix === '02') await shot(page, 'sideways-pause');
        await press(page, 'Enter');
      }
      expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
      await page.waitForFunction(() => !window.pageTest.summary.showAsked, { timeout: 10000 });
      for (const radix of radixes) {
        for (const kind of ['download', 'readable', 'view']) {
          const selector = `#files li[data-name="0007_${radix}.TXT"] button.${kind}`;
          await tabTo(page, selector);
          const placed = await clearOfBar(page, null);
          expect(placed.ok, `${selector} focused: ${placed.what}`);
        }
      }
      await shot(page, 'sideways-file-focused');
      if (errors.length) throw new Error(`page errors: ${errors.join('; ')}`);
    } finally {
      await browser.close();
    }
  },
  true,
  120,
);

// ---- Delete one B after a reload -------------------------------------------------

test(
  'for every pupil: after a reload mid-run, Delete 0097_* is offered at every prompt and deletes B = 97 alone',
  async ({ page }) => {
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    await press(page, 'Enter', 2);
    await answer(page, '7');
    await press(page, 'Enter', 9);
    expect((await waitForEnd(page)) === '0', `exit status ${await exitStatus(page)}`);
    const seven = (await folder(page)).filter((file) => file.name.startsWith('0007_'));
    await page.click('#again');
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    await press(page, 'Enter', 2);
    await answer(page, '97');
    await waitForPrompt(page, 'στο αρχείο με όνομα 0097_02.txt');
    await press(page, 'Enter');
    await waitForPrompt(page, 'στο αρχείο με όνομα 0097_03.txt');
    await page.reload();
    const offered = () =>
      page.$eval(
        '#delete-one button[data-denominator="0097"]',
        (button) => !(/** @type {HTMLButtonElement} */ (button).disabled),
      );
    await waitForPrompt(page, 'Πατήστε <ΕΝΤΕΡ> για συνέχιση');
    expect(await page.evaluate(() => window.scrollY === 0), 'after the reload the page is not at its top');
    expect(await offered(), 'Delete 0097_* is not offered at the title after the reload');
    await press(page, 'Enter');
    await waitForPrompt(page, 'Πάτησε ΕΝΤΕΡ για συνέχιση ?');
    expect(await offered(), 'Delete 0097_* is not offered at the theory screen');
    await press(page, 'Enter');
    await waitForPrompt(page, denominatorPrompt);
    expect(await offered(), 'Delete 0097_* is not offered at the denominator prompt');
    await page.click('#delete-one button[data-denominator="0097"]');
    await page.waitForFunction(() => !document.querySelector('#delete-one button[data-denominator="0097"]'), {
      timeout: 10000,
    });
    const left = await folder(page);
    expect(
      JSON.stringify(left) === JSON.stringify(seven),
      `after Delete 0097_* the folder holds ${JSON.stringify(left)}`,
    );
    // B = 97 runs again from its start.
    await answer(page, '97');
    await waitForPrompt(page, 'στο αρχείο με όνομα 0097_02.txt');
  },
  true,
  120,
);
