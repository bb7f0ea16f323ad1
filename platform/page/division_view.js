// The long division of n/B in one radix, step by step, as a pupil writes it
// on paper: the quotient's digits growing above the bracket, each step's
// product, what is taken away (the digit times B) and the remainder below,
// one step further right each time; beside it the remainders round a circle
// in order, the current step highlighted and, at the end, the remainder that
// comes back marked. The pre-period and the period are told apart by words,
// a dashed or a solid line, and the period's digits overlined.
//
// The steps come from the program alone (klasmataDivision,
// dialogue/page_division.cpp), from an instance of the program of the view's
// own (which gives the summary its rows too), made while the page is idle as
// it opens and never started: it has no dialogue, so it is never in the
// middle of a call, and a division can be asked whether the run waits, works
// or has ended. Only the steps near the current one are
// drawn, and a long circle's ticks are one path, so a division of 9 998
// steps moves as fast as one of 6. pageDivisionView.
'use strict';

const pageDivisionView = (() => {
  /**
   * A division, as the program gives it (klasmataDivision's JSON): each step
   * [remainder, product, digit, next remainder].
   * @typedef {object} Division
   * @property {number} numerator
   * @property {number} denominator
   * @property {number} radix
   * @property {[number, number, number, number][]} steps
   * @property {number} repeatsStep the step whose remainder the last step's next remainder is
   * @property {number} terminates 1 or 0
   * @property {number} preperiod
   * @property {number} period
   * @property {string} expansion
   */

  /**
   * What the view keeps: the program that divides, the division shown and
   * the step it shows.
   * @typedef {object} DivisionState
   * @property {Promise<ProgramModule> | null} program
   * @property {Division | null} division
   * @property {number} at the step shown, 1 … the division's steps
   * @property {number} asked counts the divisions asked, so that only the last one asked is shown
   */

  /// The steps drawn on the paper: the current one and those just before it.
  const stepsInSight = 6;
  /// With more steps than this the circle shows ticks, not each remainder.
  const remaindersDrawn = 60;
  const svgSpace = 'http://www.w3.org/2000/svg';

  /** @returns {DivisionState} */
  function fresh() {
    return { program: null, division: null, at: 0, asked: 0 };
  }

  /**
   * An element, its properties set and its children added.
   * @param {string} tag
   * @param {object} [properties]
   * @param {...(Node | string)} children
   */
  function make(tag, properties = {}, ...children) {
    const element = document.createElement(tag);
    Object.assign(element, properties);
    element.append(...children);
    return element;
  }

  /**
   * A text in Greek and, marked as English, its English: "greek / english".
   * @param {string} greek
   * @param {string} english
   * @returns {(Node | string)[]}
   */
  function both(greek, english) {
    return [greek, ' / ', make('span', { lang: 'en', textContent: english })];
  }

  /**
   * An SVG element with its attributes.
   * @param {string} tag
   * @param {Record<string, string | number>} [attributes]
   * @param {string | null} [text]
   */
  function svgElement(tag, attributes = {}, text = null) {
    const element = document.createElementNS(svgSpace, tag);
    for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, String(value));
    if (text !== null) element.textContent = text;
    return element;
  }

  /**
   * The view's parts, inside its section.
   * @param {PageContext} context
   */
  function parts(context) {
    const section = context.elements.division;
    /** @param {string} selector */
    const find = (selector) => {
      const found = section.querySelector(selector);
      if (!(found instanceof HTMLElement || found instanceof SVGElement)) throw new Error(`no ${selector}`);
      return /** @type {any} */ (found);
    };
    return {
      open: /** @type {HTMLButtonElement} */ (find('#division-open')),
      dialog: /** @type {HTMLDialogElement} */ (find('#division-view')),
      close: /** @type {HTMLButtonElement} */ (find('#division-close')),
      choice: /** @type {HTMLFormElement} */ (find('#division-choice')),
      numerator: /** @type {HTMLInputElement} */ (find('#division-n')),
      denominator: /** @type {HTMLInputElement} */ (find('#division-b')),
      radix: /** @type {HTMLInputElement} */ (find('#division-radix')),
      back: /** @type {HTMLButtonElement} */ (find('#division-back')),
      next: /** @type {HTMLButtonElement} */ (find('#division-next')),
      end: /** @type {HTMLButtonElement} */ (find('#division-end')),
      place: /** @type {HTMLElement} */ (find('#division-place')),
      paper: /** @type {HTMLElement} */ (find('#division-paper')),
      cycle: /** @type {SVGSVGElement} */ (find('#division-cycle')),
      result: /** @type {HTMLElement} */ (find('#division-result')),
    };
  }

  /**
   * The instance of the program that divides and gives the summary's rows,
   * made once; it never runs, so it may be asked at any time.
   * @param {PageContext} context
   * @returns {Promise<ProgramModule>}
   */
  function program(context) {
    if (!context.division.program) {
      context.division.program = createKlasmata({
        noInitialRun: true,
        print: () => {},
        printErr: (/** @type {string} */ text) => console.warn(text),
      });
    }
    return context.division.program;
  }

  /**
   * Opens the view on n/B in `radix`, and divides.
   * @param {PageContext} context
   * @param {number} numerator
   * @param {number} denominator
   * @param {number} radix
   */
  function open(context, numerator, denominator, radix) {
    const view = parts(context);
    view.numerator.value = String(numerator);
    view.denominator.value = String(denominator);
    view.radix.value = String(radix);
    if (!view.dialog.open) view.dialog.showModal();
    return divide(context);
  }

  /**
   * Divides the n/B and radix chosen, and shows its first step; a choice out
   * of range is said in words.
   * @param {PageContext} context
   */
  async function divide(context) {
    const view = parts(context);
    const state = context.division;
    const asked = ++state.asked;
    const chosen = [view.numerator, view.denominator, view.radix].map((input) => Number(input.value));
    let json = '';
    if (chosen.every((value) => Number.isInteger(value))) {
      try {
        const module = await program(context);
        json = module.ccall('klasmataDivision', 'string', ['number', 'number', 'number'], chosen);
      } catch (error) {
        // A program that could not be made is made again at the next division.
        state.program = null;
        pageReporter.report(context, 'Η διαίρεση δεν έγινε', 'The division failed', error);
        view.result.replaceChildren(...both('Η διαίρεση δεν έγινε.', 'The division failed.'));
        return;
      }
    }
    if (asked !== state.asked) return;
    if (!json) {
      state.division = null;
      view.paper.textContent = '';
      view.cycle.replaceChildren();
      view.place.textContent = '';
      view.result.replaceChildren(
        ...both(
          `Δεν γίνεται: ν από 1 ως Β − 1, Β από ${pageLayout.lowestDenominator} ως ${pageLayout.highestDenominator}, βάση από ${pageLayout.lowestRadix} ως ` +
            `${pageLayout.highestRadix}.`,
          `Not possible: n from 1 to B − 1, B from ${pageLayout.lowestDenominator} to ${pageLayout.highestDenominator}, radix from ${pageLayout.lowestRadix} ` +
            `to ${pageLayout.highestRadix}.`,
        ),
      );
      view.result.dataset.refused = '';
      view.dialog.dataset.shown = '';
      for (const button of [view.back, view.next, view.end]) button.disabled = true;
      return;
    }
    delete view.result.dataset.refused;
    const division = /** @type {Division} */ (JSON.parse(json));
    state.division = division;
    state.at = 1;
    // What the dialog shows, named on it: n/B:R.
    view.dialog.dataset.shown = `${division.numerator}/${division.denominator}:${division.radix}`;
    drawCircle(view.cycle, division);
    draw(context);
  }

  /**
   * Moves to step `at` (kept within the division).
   * @param {PageContext} context
   * @param {number} at
   */
  function moveTo(context, at) {
    const state = context.division;
    if (!state.division) return;
    const last = state.division.steps.length;
    const to = Math.min(last, Math.max(1, at));
    if (to === state.at) return;
    state.at = to;
    draw(context);
  }

  /**
   * What step `step` of `division` is: before the period, of the period, or
   * the last step of a division that terminates (from remainder 0).
   * @param {Division} division
   * @param {number} step
   * @returns {'preperiod' | 'period' | 'zero'}
   */
  function part(division, step) {
    if (step < division.repeatsStep) return 'preperiod';
    return division.terminates ? 'zero' : 'period';
  }

  /** The words for each part, on the paper's margin. */
  const partWords = Object.freeze({
    preperiod: ['προπερίοδος', 'pre-period'],
    period: ['περίοδος', 'period'],
    zero: ['τέλος', 'end'],
  });

  /**
   * A line of the paper, as the three cells of a row of its grid: its
   * margin, its text in the paper's columns, and a note beside it.
   * @param {string} kind
   * @param {(Node | string)[]} margin
   * @param {(Node | string)[]} text
   * @param {(Node | string)[]} note
   */
  function line(kind, margin, text, note) {
    return [
      make('span', { className: 'margin' }, ...margin),
      make('span', { className: `text ${kind}-line` }, ...text),
      make('span', { className: 'note' }, ...note),
    ];
  }

  /**
   * `value` ending at column `column` (0-based) of a line that has `used`
   * columns before it.
   * @param {string} value
   * @param {number} column
   * @param {number} used
   */
  function padTo(value, column, used = 0) {
    return ' '.repeat(Math.max(0, column + 1 - value.length - used));
  }

  /**
   * The paper: the quotient above the bracket, the divisor and what is
   * divided, and the steps in sight below, each one column further right.
   * @param {Division} division
   * @param {number} at
   */
  function paper(division, at) {
    const { steps, denominator } = division;
    const first = Math.max(1, at - stepsInSight + 1);
    const divisor = String(denominator);
    const bracket = divisor.length + 1;
    let width = String(steps[first - 1][0]).length;
    for (let step = first; step <= at; ++step) {
      const [, product, digit] = steps[step - 1];
      width = Math.max(width, String(product).length, String(digit * denominator).length + 1);
    }
    const column = (/** @type {number} */ step) => bracket + 1 + width + (step - first);
    const last = column(at);
    const head = make('div', { className: 'head' });

    // The quotient: "0," (or "…" where earlier digits are out of sight), then
    // each step's digit above its column.
    const lead = first === 1 ? '0,' : '…';
    const digits = [];
    for (let step = first; step <= at; ++step) {
      const kind = part(division, step);
      const digit = make('span', { className: `digit ${kind}`, textContent: String(steps[step - 1][2]) });
      digit.dataset.step = String(step);
      digits.push(digit);
    }
    head.append(
      ...line('quotient', both('πηλίκο', 'quotient'), [padTo(lead, column(first) - 1), lead, ...digits], []),
      ...line('bar', [], [' '.repeat(bracket), `┌${'─'.repeat(last - bracket + 1)}`], []),
    );
    for (const cell of [...head.children].slice(3, 6)) cell.setAttribute('aria-hidden', 'true');
    const start = String(steps[first - 1][0]);
    head.append(
      ...line(
        'dividend',
        first === 1 ? both('διαιρετέος', 'dividend') : both(`από το βήμα ${first - 1}`, `from step ${first - 1}`),
        [`${divisor} │`, padTo(start, column(first) - 1, bracket + 1), start],
        [],
      ),
    );
    const lines = [head];
    for (let step = first; step <= at; ++step) {
      lines.push(stepLines(division, step, column(step), step === at));
    }
    for (const group of lines) group.style.setProperty('--columns', String(last + 2));
    return lines;
  }

  /**
   * One step on the paper: the product, what is taken away, the remainder.
   * @param {Division} division
   * @param {number} step
   * @param {number} column where its numbers end
   * @param {boolean} current
   */
  function stepLines(division, step, column, current) {
    const { steps, denominator, radix } = division;
    const [remainder, product, digit, next] = steps[step - 1];
    const kind = part(division, step);
    const taken = `−${digit * denominator}`;
    const last = step === steps.length;
    const group = make('div', { className: `step ${kind}${current ? ' current' : ''}` });
    group.dataset.step = String(step);
    if (current) group.setAttribute('aria-current', 'step');
    const [greek, english] = partWords[kind];
    const spoken = `${remainder} × ${radix} = ${product} = ${digit} × ${denominator} + ${next}.`;
    const art = [
      ...line(
        'product',
        [`βήμα ${step} / `, make('span', { lang: 'en' }, `step ${step}`)],
        [padTo(String(product), column), make('span', { className: 'product' }, String(product))],
        [`= ${remainder} × ${radix}`],
      ),
      ...line(
        'taken',
        both(greek, english),
        [padTo(taken, column), make('span', { className: 'taken' }, taken)],
        [`= ${digit} × ${denominator}`],
      ),
      ...line(
        'remainder',
        [],
        [padTo(String(next), column), make('span', { className: 'remainder' }, String(next))],
        last ? returnNote(division) : both('υπόλοιπο', 'remainder'),
      ),
    ];
    for (const cell of art) cell.setAttribute('aria-hidden', 'true');
    group.append(
      make(
        'span',
        { className: 'spoken' },
        `Βήμα ${step}, ${greek}: ${spoken} `,
        make('span', { lang: 'en' }, `Step ${step}, ${english}: ${spoken}`),
        ...(last ? [' ', ...returnNote(division)] : []),
      ),
      ...art,
    );
    return group;
  }

  /**
   * The note on the last remainder: the step it came from before.
   * @param {Division} division
   */
  function returnNote(division) {
    const step = division.repeatsStep;
    return [make('span', { className: 'returns' }, '↺ ', ...both(`όπως στο βήμα ${step}`, `as in step ${step}`))];
  }

  /**
   * The angle's point of position `position` of `count` round the circle,
   * clockwise from the top, at `distance` from the middle.
   * @param {number} position
   * @param {number} count
   * @param {number} distance
   */
  function pointAt(position, count, distance) {
    const angle = (2 * Math.PI * position) / count - Math.PI / 2;
    return [200 + distance * Math.cos(angle), 200 + distance * Math.sin(angle)];
  }

  const ring = 150;
  const fixed = (/** @type {number} */ value) => value.toFixed(2);

  /**
   * A path along the ring from position `from` to `to` of `count`.
   * @param {number} from
   * @param {number} to
   * @param {number} count
   */
  function arc(from, to, count) {
    const [x1, y1] = pointAt(from, count, ring);
    const [x2, y2] = pointAt(to, count, ring);
    const large = (to - from) / count > 0.5 ? 1 : 0;
    return `M ${fixed(x1)} ${fixed(y1)} A ${ring} ${ring} 0 ${large} 1 ${fixed(x2)} ${fixed(y2)}`;
  }

  /**
   * What the circle keeps while the division is shown: the ring, dashed
   * before the period and solid along it, a tick at each step's remainder
   * (one path), and each remainder's number where there are few; what
   * follows the step shown is drawn by drawNow.
   * @param {SVGSVGElement} svg
   * @param {Division} division
   */
  function drawCircle(svg, division) {
    const count = division.steps.length;
    const { numerator, denominator, radix, repeatsStep } = division;
    svg.replaceChildren();
    svg.setAttribute(
      'aria-label',
      `Τα υπόλοιπα του ${numerator}/${denominator} στη βάση ${radix} σε κύκλο / ` +
        `The remainders of ${numerator}/${denominator} in radix ${radix} round a circle`,
    );
    if (repeatsStep > 1) svg.append(svgElement('path', { class: 'ring preperiod', d: arc(0, repeatsStep - 1, count) }));
    if (repeatsStep === 1) {
      svg.append(svgElement('circle', { class: 'ring period', cx: 200, cy: 200, r: ring }));
    } else {
      const kind = division.terminates ? 'zero' : 'period';
      svg.append(svgElement('path', { class: `ring ${kind}`, d: arc(repeatsStep - 1, count, count) }));
    }
    const ticks = [];
    for (let position = 0; position < count; ++position) {
      // Outside the ring, which stays in sight under thousands of them.
      const [x1, y1] = pointAt(position, count, ring + 4);
      const [x2, y2] = pointAt(position, count, ring + 11);
      ticks.push(`M ${fixed(x1)} ${fixed(y1)} L ${fixed(x2)} ${fixed(y2)}`);
    }
    svg.append(svgElement('path', { class: 'tick', d: ticks.join(' ') }));
    if (count <= remaindersDrawn) {
      const longest = Math.max(...division.steps.map((step) => String(step[0]).length));
      const size = Math.min(20, (0.8 * 2 * Math.PI * (ring - 26)) / count / (0.62 * longest));
      for (let position = 0; position < count; ++position) {
        const [x, y] = pointAt(position, count, ring - 26);
        const label = svgElement(
          'text',
          { class: `remainder ${part(division, position + 1)}`, x: fixed(x), y: fixed(y), 'font-size': fixed(size) },
          String(division.steps[position][0]),
        );
        label.dataset.step = String(position + 1);
        svg.append(label);
      }
    }
    svg.append(svgElement('g', { class: 'now' }));
  }

  /**
   * The circle at step `at`: the remainders so far, the current one
   * highlighted, and at the last step the way back to the remainder that
   * comes back, marked.
   * @param {SVGSVGElement} svg
   * @param {Division} division
   * @param {number} at
   */
  function drawNow(svg, division, at) {
    const count = division.steps.length;
    for (const label of svg.querySelectorAll('text.remainder')) {
      const step = Number(/** @type {SVGElement} */ (label).dataset.step);
      label.classList.toggle('unseen', step > at);
      label.classList.toggle('current', step === at);
    }
    const now = /** @type {SVGGElement} */ (svg.querySelector('g.now'));
    now.replaceChildren();
    if (at > 1) now.append(svgElement('path', { class: 'done', d: arc(0, at - 1, count) }));
    const [x, y] = pointAt(at - 1, count, ring);
    now.append(svgElement('circle', { class: 'here', cx: fixed(x), cy: fixed(y), r: 7 }));
    const remainder = division.steps[at - 1][0];
    now.append(
      svgElement('text', { class: 'centre', x: 200, y: 192 }, String(remainder)),
      svgElement('text', { class: 'centre-note', x: 200, y: 222 }, `υπόλοιπο βήματος ${at}`),
      svgElement('text', { class: 'centre-note', x: 200, y: 240, lang: 'en' }, `remainder of step ${at}`),
    );
    if (at !== count) return;
    // The way back: from the last step to the step whose remainder comes back.
    const back = division.repeatsStep - 1;
    const [x2, y2] = pointAt(back, count, ring);
    let way;
    if (back === count - 1) {
      const [ox, oy] = pointAt(back, count, ring + 34);
      way = `M ${fixed(x)} ${fixed(y)} Q ${fixed(ox - (oy - y))} ${fixed(oy + (ox - x))} ${fixed(ox)} ${fixed(oy)} Q ${fixed(ox + (oy - y))} ${fixed(oy - (ox - x))} ${fixed(x2)} ${fixed(y2)}`;
    } else {
      const [cx, cy] = pointAt((count - 1 + back) / 2, count, ring * 0.35);
      way = `M ${fixed(x)} ${fixed(y)} Q ${fixed(cx)} ${fixed(cy)} ${fixed(x2)} ${fixed(y2)}`;
    }
    const [mx, my] = pointAt(back, count, ring + 22);
    const mark = svgElement('g', { class: 'returns' });
    mark.dataset.step = String(division.repeatsStep);
    mark.append(
      svgElement('path', { class: 'way', d: way }),
      svgElement('circle', { class: 'again', cx: fixed(x2), cy: fixed(y2), r: 11 }),
      svgElement('text', { class: 'again-mark', x: fixed(mx), y: fixed(my) }, '↺'),
    );
    now.append(mark);
  }

  /**
   * The view at the step shown.
   * @param {PageContext} context
   */
  function draw(context) {
    const view = parts(context);
    const { division, at } = context.division;
    if (!division) return;
    const count = division.steps.length;
    view.paper.replaceChildren(...paper(division, at));
    drawNow(view.cycle, division, at);
    const focused = document.activeElement;
    view.back.disabled = at <= 1;
    view.next.disabled = view.end.disabled = at >= count;
    // A move button that has just been turned off hands the focus on, so
    // that it stays in the view.
    if (focused instanceof HTMLButtonElement && focused.disabled) (at >= count ? view.back : view.next).focus();
    view.place.replaceChildren(
      ...both(`βήμα ${pageText.grouped(at, '.')} από ${pageText.grouped(count, '.')}`, `step ${at} of ${count}`),
    );
    view.place.dataset.at = String(at);
    view.result.replaceChildren(...(at === count ? ending(division) : []));
  }

  /**
   * What the division comes to, once its last step is shown.
   * @param {Division} division
   * @returns {(Node | string)[]}
   */
  function ending(division) {
    const { numerator, denominator, radix, steps, repeatsStep } = division;
    const back = steps[repeatsStep - 1][0];
    const why = division.terminates
      ? both('Το υπόλοιπο 0: η διαίρεση τελειώνει.', 'Remainder 0: the division ends.')
      : both(
          `Το υπόλοιπο ${back} ξαναβγαίνει: από το βήμα ${repeatsStep} τα ψηφία επαναλαμβάνονται.`,
          `Remainder ${back} comes back: from step ${repeatsStep} on, the digits repeat.`,
        );
    return [
      make('span', { className: 'why' }, ...why),
      make('span', { className: 'expansion' }, `${numerator}/${denominator} = ${division.expansion}`),
      make(
        'span',
        { className: 'lengths' },
        ...both(
          `Στη βάση ${radix}: προπερίοδος ${digits(division.preperiod, 'ψηφίο', 'ψηφία')}, περίοδος ` +
            `${digits(division.period, 'ψηφίο', 'ψηφία')}.`,
          `In radix ${radix}: pre-period ${digits(division.preperiod, 'digit', 'digits')}, period ` +
            `${digits(division.period, 'digit', 'digits')}.`,
        ),
      ),
    ];
  }

  /**
   * A count of digits in words.
   * @param {number} count
   * @param {string} one
   * @param {string} many
   */
  function digits(count, one, many) {
    return `${count} ${count === 1 ? one : many}`;
  }

  /**
   * The keys while the view is open: Right or Page Down the next step, Left
   * or Page Up the one before, Home the first, End the last; Esc closes it
   * (the dialog's own). They stay in the view, wherever the focus is, and
   * only the break goes on to the program.
   * @param {PageContext} context
   * @param {KeyboardEvent} event
   */
  function keyDown(context, event) {
    if (!parts(context).dialog.open) return;
    if (event.ctrlKey && (event.key === '\\' || event.code === 'Backslash')) return;
    event.stopPropagation();
    if (event.target instanceof HTMLInputElement || event.altKey || event.ctrlKey || event.metaKey) return;
    const at = context.division.at;
    /** @type {Record<string, number>} */
    const moves = {
      ArrowRight: at + 1,
      PageDown: at + 1,
      ArrowLeft: at - 1,
      PageUp: at - 1,
      Home: 1,
      End: Infinity,
    };
    if (!(event.key in moves)) return;
    event.preventDefault();
    moveTo(context, moves[event.key]);
  }

  /**
   * The view wired: its opener (any n/B), the summary's (1/B in the radix
   * its cycle shows), its choice, its moves and its keys.
   * @param {PageContext} context
   */
  function wire(context) {
    const view = parts(context);
    view.radix.min = String(pageLayout.lowestRadix);
    view.radix.max = String(pageLayout.highestRadix);
    view.denominator.min = String(pageLayout.lowestDenominator);
    view.denominator.max = String(pageLayout.highestDenominator);
    view.numerator.max = String(pageLayout.highestDenominator - 1);
    view.open.onclick = () => {
      const summary = context.summary;
      const denominator = summary.denominator || Number(view.denominator.value) || 7;
      const radix = summary.denominator ? summary.shownRadix() : Number(view.radix.value) || pageLayout.highestRadix;
      open(context, 1, denominator, radix);
    };
    context.summary.onDivide = (/** @type {number} */ denominator, /** @type {number} */ radix) =>
      open(context, 1, denominator, radix);
    view.choice.onsubmit = (event) => {
      event.preventDefault();
      divide(context);
    };
    view.back.onclick = () => moveTo(context, context.division.at - 1);
    view.next.onclick = () => moveTo(context, context.division.at + 1);
    view.end.onclick = () => moveTo(context, Infinity);
    view.close.onclick = () => view.dialog.close();
    // Before the program's own keys (keys.js), which would take them.
    window.addEventListener('keydown', (event) => keyDown(context, event), true);
  }

  return Object.freeze({ fresh, wire, open, program });
})();
