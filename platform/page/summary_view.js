// The summary beside the screen: after each radix of a run, that radix's row
// of the summary of B (the period and pre-period of 1/B, whether it
// terminates, how many later n/B are rotations of its period, how many
// cycles the periodic n/B run through), and below the table the picture of
// the cycle of 1/B in the radix chosen (at first the last one finished): the
// digits of its period in order round a circle, and each later n/B whose
// digits are a rotation of it marked with its n where it starts. The rows
// come from the program itself (klasmataSummaryRow, dialogue/page_summary.cpp),
// asked of an instance of the program that never runs (the long division's)
// once the page has nothing else to do after a results file gets its final
// name, which is when its radix is done: never in the running program's own
// time. The table downloads as CSV, the same as `klasmata --summary B --csv`.
// pageSummary.Summary.
'use strict';

const pageSummary = (() => {
  /**
   * One of the summary's columns, as the program names it: its key in a row,
   * its headings, and whether its value (1 or 0) reads yes or no.
   * @typedef {object} SummaryColumn
   * @property {string} key
   * @property {string} greek
   * @property {string} english
   * @property {number} yesOrNo 1 or 0
   */

  /**
   * A radix's row, as the program gives it (klasmataSummaryRow's JSON): the
   * value of each column under its key, and the columns themselves, in the
   * order the table shows them.
   * @typedef {object} SummaryRow
   * @property {number} radix
   * @property {number} period
   * @property {number} preperiod
   * @property {number} terminates 1 or 0
   * @property {number} rotations
   * @property {string} digits the period of 1/B
   * @property {[number, number][]} marks [n, position] of each later n/B that is a rotation of it
   * @property {string} csvHeader
   * @property {string} csv
   * @property {SummaryColumn[]} columns
   */

  /**
   * A row's cell in `column`, the one place that reads a column's value.
   * @param {SummaryRow} row
   * @param {SummaryColumn} column
   */
  function cell(row, column) {
    const value = /** @type {Record<string, unknown>} */ (/** @type {unknown} */ (row))[column.key];
    if (column.yesOrNo) return value ? 'ναι/yes' : 'όχι/no';
    return String(value);
  }

  /**
   * An element of `document`, its properties set and its children added.
   * @param {Document} document
   * @param {string} tag
   * @param {object} [properties]
   * @param {...(Node | string)} children
   */
  function make(document, tag, properties = {}, ...children) {
    const element = document.createElement(tag);
    Object.assign(element, properties);
    element.append(...children);
    return element;
  }

  class Summary {
    /// `section`: the element the table and the picture fill (hidden while
    /// there is nothing to show); `downloads`: where its CSV button goes;
    /// `done()`: called after each click of the summary's own buttons;
    /// `program()`: the instance of the program that gives the rows, one that
    /// never runs; `quiet()`: true while the running program waits for a key,
    /// has ended, or has not begun (its state not 'running'), when atQuiet()
    /// is to be called as well.
    /**
     * @param {HTMLElement} section
     * @param {HTMLElement} downloads
     * @param {() => void} done
     * @param {() => Promise<ProgramModule>} program
     * @param {() => boolean} quiet
     */
    constructor(section, downloads, done, program, quiet) {
      this.section = section;
      this.downloads = downloads;
      this.done = done;
      this.program = program;
      this.quiet = quiet;
      this.showPlanned = false;
      this.denominator = 0;
      /** @type {SummaryRow[]} */
      this.rows = [];
      /// The radixes of this.denominator finished whose rows are still to be asked.
      /** @type {number[]} */
      this.pending = [];
      this.chosen = 0;
      this.showAsked = false;
      /// Opens the long division of 1/B in a radix (set by division_view.js).
      /** @type {((denominator: number, radix: number) => void) | null} */
      this.onDivide = null;
      Summary.addStyle(section.ownerDocument);
      this.reset();
    }

    /// With a period longer than this the picture leaves the digits out and
    /// shows its marks alone; the caption gives the first digits and "…".
    static get digitsDrawn() {
      return 60;
    }

    /// Follows the files `store` keeps: a rename that gives a results file
    /// BBBB_RR.TXT its final name adds the row of radix RR of B.
    /** @param {any} store */
    watch(store) {
      store.onRenamed = (/** @type {string} */ to) => {
        const name = pageNames.parse(to);
        if (name) {
          this.radixFinished(Number(name.denominator), name.radix);
          this.showSoon();
        }
      };
    }

    /// Radix `radix` of `denominator` is finished: its row is to be asked.
    /**
     * @param {number} denominator
     * @param {number} radix
     */
    radixFinished(denominator, radix) {
      // A new denominator, or the same one run again, starts a new table.
      const last = this.pending.length ? this.pending[this.pending.length - 1] : this.rows[this.rows.length - 1]?.radix;
      if (denominator !== this.denominator || (last !== undefined && radix <= last)) this.reset();
      this.denominator = denominator;
      this.pending.push(radix);
    }

    /// The rows still to be asked, asked of `module`.
    /** @param {ProgramModule} module */
    askRows(module) {
      for (const radix of this.pending.splice(0)) {
        try {
          const json = module.ccall('klasmataSummaryRow', 'string', ['number', 'number'], [this.denominator, radix]);
          if (json) this.rows.push(JSON.parse(json));
        } catch (error) {
          console.warn(`the summary of ${this.denominator} in radix ${radix}: ${error}`);
        }
      }
    }

    /// Asks the rows and shows them once the page has nothing else to do:
    /// while the program waits for a key, after its end, or before it runs
    /// (`quiet()`). The picture of a long period has many elements, and a
    /// run typed ahead would otherwise draw it after every radix, in the
    /// program's time, each time to be replaced at once.
    showSoon() {
      this.showAsked = true;
      if (this.quiet()) this.atQuiet();
    }

    /// The program has come to a wait or its end: the rows asked for are
    /// shown, in a task of their own (a tab in the background runs it too).
    atQuiet() {
      if (!this.showAsked || this.showPlanned) return;
      this.showPlanned = true;
      setTimeout(async () => {
        try {
          this.askRows(await this.program());
        } catch (error) {
          console.warn(`the summary's program: ${error}`);
        }
        this.showPlanned = false;
        // Rows finished meanwhile are asked at the next quiet moment.
        if (this.pending.length) return this.quiet() ? this.atQuiet() : undefined;
        this.showAsked = false;
        if (this.rows.length) this.show();
      }, 0);
    }

    reset() {
      this.denominator = 0;
      this.rows = [];
      this.pending = [];
      this.chosen = 0;
      this.section.textContent = '';
      this.section.hidden = true;
      this.downloads.textContent = '';
    }

    /// The radix the cycle's picture shows: the one chosen, else the last one
    /// finished.
    shownRadix() {
      const shown = this.rows.find((row) => row.radix === this.chosen) || this.rows[this.rows.length - 1];
      return shown ? shown.radix : 0;
    }

    csvText() {
      if (!this.rows.length) return '';
      return this.rows[0].csvHeader + this.rows.map((row) => row.csv).join('');
    }

    fileName() {
      return `${String(this.denominator).padStart(pageLayout.denominatorDigits, '0')}_summary.csv`;
    }

    /**
     * The table of the rows, the row of `shown` marked.
     * @param {SummaryRow} shown
     */
    table(shown) {
      const document = this.section.ownerDocument;
      const { columns } = shown;
      const heading = (/** @type {SummaryColumn} */ column) =>
        make(
          document,
          'th',
          { scope: 'col' },
          column.greek,
          make(document, 'br'),
          make(document, 'span', { lang: 'en' }, column.english),
        );
      const head = make(document, 'tr', {}, ...columns.map(heading));
      const body = make(document, 'tbody');
      for (const row of this.rows) {
        const cells = columns.map((column) => make(document, 'td', {}, cell(row, column)));
        const line = make(document, 'tr', {}, ...cells);
        line.dataset.radix = String(row.radix);
        if (row === shown) {
          // Marked in words as well as by its colour: the row the picture shows.
          line.classList.add('shown');
          line.setAttribute('aria-current', 'true');
        }
        body.append(line);
      }
      return make(document, 'table', { className: 'summary-table' }, make(document, 'thead', {}, head), body);
    }

    show() {
      const document = this.section.ownerDocument;
      // A radix's button pressed by the keyboard keeps the focus.
      const refocus = pageFocus.held(this.section, (button) => button.dataset.radix || '');
      this.section.textContent = '';
      this.section.append(make(document, 'h2', {}, `Σύνοψη / Summary: 1/${this.denominator}`));
      // The picture's radix: the one chosen, else the last one finished.
      const shown = this.rows.find((row) => row.radix === this.chosen) || this.rows[this.rows.length - 1];
      this.section.append(this.table(shown));
      const choices = make(document, 'p', { className: 'summary-radixes' }, 'Κύκλος στη βάση / Cycle in radix ');
      for (const row of this.rows) {
        const button = make(document, 'button', { type: 'button', textContent: String(row.radix) });
        button.dataset.radix = String(row.radix);
        button.setAttribute('aria-pressed', String(row === shown));
        button.onclick = () => {
          this.chosen = row.radix;
          this.show();
          this.done();
        };
        choices.append(button, ' ');
      }
      this.section.append(choices);
      this.section.append(
        Summary.picture(document, this.denominator, shown),
        make(document, 'p', { className: 'summary-caption' }, ...Summary.caption(this.denominator, shown)),
      );
      if (this.onDivide) {
        const fraction = `1/${this.denominator}`;
        const divide = make(
          document,
          'button',
          { type: 'button', className: 'summary-divide' },
          `Η διαίρεση ${fraction} στη βάση ${shown.radix} βήμα βήμα / `,
          make(document, 'span', { lang: 'en' }, `Long division of ${fraction} in radix ${shown.radix}, step by step`),
        );
        divide.onclick = () => this.onDivide && this.onDivide(this.denominator, shown.radix);
        this.section.append(divide);
      }

      this.downloads.textContent = '';
      const download = make(document, 'button', {
        type: 'button',
        className: 'summary-download',
        textContent: `Σύνοψη / Summary ${this.fileName()}: Λήψη / Download`,
      });
      download.onclick = () => {
        this.download();
        this.done();
      };
      this.downloads.append(download);
      this.section.hidden = false;
      refocus();
    }

    download() {
      pageText.offer(new Blob([this.csvText()], { type: 'text/csv' }), this.fileName());
    }

    /**
     * @param {number} denominator
     * @param {SummaryRow} row
     */
    static caption(denominator, row) {
      const fraction = `1/${denominator}`;
      if (row.terminates) {
        return [
          `Το ${fraction} τερματίζεται στη βάση ${row.radix}· δεν έχει περίοδο. / ` +
            `${fraction} terminates in radix ${row.radix}: it has no period.`,
        ];
      }
      const digits =
        row.digits.length > Summary.digitsDrawn ? `${row.digits.slice(0, Summary.digitsDrawn)}…` : row.digits;
      return [
        `Περίοδος του ${fraction} στη βάση ${row.radix} / Period of ${fraction} in radix ` +
          `${row.radix} (${row.period}): `,
        Object.assign(document.createElement('span'), { className: 'summary-digits', textContent: digits }),
        `. Γύρω από τον κύκλο τα ν/${denominator} που είναι κυκλικές μεταθέσεις της, εκεί όπου ` +
          `αρχίζουν (${row.rotations}). / Round the circle the n/${denominator} that are ` +
          `rotations of it, where they start (${row.rotations}).`,
      ];
    }

    /// The SVG of the cycle: the period's digits clockwise from the top, each
    /// its own <text class="digit">; 1/B's start marked at the top; each
    /// later n/B that is a rotation marked at its start by a tick (all in one
    /// <path class="tick">) and <text class="mark"> with its n (a period of
    /// more than digitsDrawn digits: the ticks alone).
    /**
     * @param {Document} document
     * @param {number} denominator
     * @param {SummaryRow} row
     */
    static picture(document, denominator, row) {
      const svgSpace = 'http://www.w3.org/2000/svg';
      /**
       * @param {string} tag
       * @param {Record<string, string | number>} [attributes]
       * @param {string | null} [text]
       */
      const make = (tag, attributes = {}, text = null) => {
        const element = document.createElementNS(svgSpace, tag);
        for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, String(value));
        if (text !== null) element.textContent = text;
        return element;
      };
      const size = 400;
      const middle = size / 2;
      const radius = 140;
      const svg = make('svg', {
        id: 'summary-cycle',
        viewBox: `0 0 ${size} ${size}`,
        role: 'img',
        'aria-label':
          `Ο κύκλος του 1/${denominator} στη βάση ${row.radix} / ` +
          `The cycle of 1/${denominator} in radix ${row.radix}`,
      });
      const length = row.digits.length;
      const at = (/** @type {number} */ position, /** @type {number} */ distance) => {
        const angle = (2 * Math.PI * position) / length - Math.PI / 2;
        return [middle + distance * Math.cos(angle), middle + distance * Math.sin(angle)];
      };
      const fixed = (/** @type {number} */ value) => value.toFixed(2);
      svg.append(
        make('text', { class: 'centre', x: middle, y: middle - 6 }, `1/${denominator}`),
        make('text', { class: 'centre-note', x: middle, y: middle + 18 }, `βάση / radix ${row.radix}`),
      );
      if (!length) return svg;
      svg.append(make('circle', { class: 'ring', cx: middle, cy: middle, r: radius }));

      const drawn = length <= Summary.digitsDrawn;
      const digitSize = Math.min(22, (0.8 * 2 * Math.PI * (radius - 22)) / length);
      if (drawn) {
        for (let position = 0; position < length; ++position) {
          const [x, y] = at(position, radius - 22);
          svg.append(
            make(
              'text',
              { class: 'digit', x: fixed(x), y: fixed(y), 'font-size': fixed(digitSize) },
              row.digits[position],
            ),
          );
        }
      }
      // 1/B itself starts at the top.
      svg.append(
        make('path', { class: 'start', d: `M ${middle} ${middle - radius - 2} l -6 -10 h 12 z` }),
        make('text', { class: 'start-label', x: middle, y: middle - radius - 22 }, '1'),
      );
      const markSize = Math.min(16, Math.max(7, (0.8 * 2 * Math.PI * (radius + 24)) / length / 2.4));
      // The ticks in tenths of the picture's unit, whole numbers: thousands of
      // them are written out, and a whole number is quick to write.
      const tenths = (/** @type {number} */ value) => Math.round(value * 10);
      const ticks = [];
      for (const [n, position] of row.marks) {
        const [x1, y1] = at(position - 1, radius);
        const [x2, y2] = at(position - 1, radius + 8);
        ticks.push(`M${tenths(x1)} ${tenths(y1)}L${tenths(x2)} ${tenths(y2)}`);
        if (drawn) {
          const [x, y] = at(position - 1, radius + 24);
          svg.append(
            make('text', { class: 'mark', x: fixed(x), y: fixed(y), 'font-size': fixed(markSize) }, String(n)),
          );
        }
      }
      // The ticks in one path: a long period has thousands, each narrower
      // than a pixel, and an element each would cost the page a second's
      // layout in a run of B = 9907.
      if (ticks.length) svg.append(make('path', { class: 'tick', d: ticks.join(''), transform: 'scale(0.1)' }));
      return svg;
    }

    /** @param {Document} document */
    static addStyle(document) {
      if (document.getElementById('summary-style')) return;
      const style = document.createElement('style');
      style.id = 'summary-style';
      style.textContent = `
      #summary { padding-bottom: 0.5rem; border-bottom: 1px solid #444; font-size: 0.85rem; }
      #summary h2 { margin-top: 0; }
      .summary-table { border-collapse: collapse; width: 100%; font-size: 0.78rem; }
      .summary-table th, .summary-table td { padding: 0.12rem 0.2rem; text-align: right;
        border-bottom: 1px solid #333; white-space: nowrap; }
      .summary-table th { font-weight: normal; color: #aaa; font-size: 0.68rem; vertical-align: bottom;
        white-space: normal; overflow-wrap: anywhere; }
      .summary-table tr.shown td { background: #2a2a40; font-weight: 700; }
      .summary-table tr.shown td:first-child::before { content: "▸ "; }
      .summary-radixes button { font: inherit; min-width: 2rem; }
      .summary-divide { font: inherit; display: block; width: 100%; padding: 0.4rem; }
      .summary-radixes button[aria-pressed="true"] { background: #557; color: #fff; font-weight: 700;
        text-decoration: underline; }
      #summary-cycle { display: block; width: 100%; max-width: 26rem; height: auto; margin: auto; }
      #summary-cycle text { text-anchor: middle; dominant-baseline: central;
        font-family: "DejaVu Sans Mono", "Liberation Mono", Consolas, monospace; }
      #summary-cycle .digit { fill: #eee; }
      #summary-cycle .mark { fill: #fc6; }
      #summary-cycle .centre { fill: #ddd; font-size: 28px; }
      #summary-cycle .centre-note { fill: #999; font-size: 13px; }
      #summary-cycle .ring { fill: none; stroke: #667; stroke-width: 1.5; }
      #summary-cycle .tick { fill: none; stroke: #fc6; stroke-width: 15; }
      #summary-cycle .start { fill: #8cf; }
      #summary-cycle .start-label { fill: #8cf; font-size: 14px; }
      .summary-caption { color: #bbb; overflow-wrap: anywhere; }
      .summary-digits { font-family: "DejaVu Sans Mono", Consolas, monospace; color: #eee; }
`;
      document.head.append(style);
    }
  }

  return Object.freeze({ Summary });
})();
