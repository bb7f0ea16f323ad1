// What a screen reader hears of the screen: at each of the program's waits
// and at its end, the rows it wrote since the last one, into a live region
// (a log). A listing of thousands of lines is not read line by line: of a
// wait that a listing came before, each block of rows (between empty rows)
// gives only its last lines, so the fraction last listed, the file's name
// and the prompt are read, and an error report in full. The end adds how
// the run ended and where its files are. pageAnnouncer.
'use strict';

const pageAnnouncer = (() => {
  /** The entries the log keeps (older ones go, unread again). */
  const kept = 40;
  /** Of a block of rows that a listing wrote, the lines read. */
  const listingLines = 2;

  /**
   * The screen as it was when last read: nothing yet.
   * @returns {Announced}
   */
  function fresh() {
    return { rows: [], cursorRow: 0, notes: -1 };
  }

  /**
   * Says `text` to a screen reader: an entry of the log.
   * @param {PageContext} context
   * @param {string} text
   */
  function say(context, text) {
    const log = context.elements.announce;
    const entry = document.createElement('p');
    entry.textContent = text;
    log.append(entry);
    while (log.childElementCount > kept) log.firstElementChild?.remove();
  }

  /**
   * The rows of `now` that are new since `before` was read with its cursor
   * at `cursorRow` (1-based; 0: none): those after the row of that prompt,
   * where the screen has scrolled it to, with the rows above it as they
   * were; all of them when it is gone (a new screen, or a long listing).
   * @param {string[]} before
   * @param {number} cursorRow
   * @param {string[]} now
   */
  function newRows(before, cursorRow, now) {
    if (!cursorRow || !before.length) return now;
    const prompt = before[cursorRow - 1];
    for (let shift = 0; shift < cursorRow; ++shift) {
      const at = cursorRow - 1 - shift;
      if (!now[at].startsWith(prompt)) continue;
      let same = true;
      for (let row = shift; row < cursorRow - 1 && same; ++row) same = now[row - shift] === before[row];
      if (same) return now.slice(at + 1, pageLayout.windowRows).concat(now.slice(pageLayout.windowRows));
    }
    return now;
  }

  /**
   * The lines to read of `rows`: every one that is not empty; when a
   * listing wrote them, of each block only its last listingLines.
   * @param {string[]} rows
   * @param {boolean} listed
   */
  function lines(rows, listed) {
    /** @type {string[][]} */
    const blocks = [[]];
    for (const row of rows) {
      if (row.trim()) blocks[blocks.length - 1].push(row.trim());
      else if (blocks[blocks.length - 1].length) blocks.push([]);
    }
    return blocks.flatMap((block) => (listed ? block.slice(-listingLines) : block));
  }

  /**
   * At a wait of the program's, or its end: what it wrote since the last
   * one said; at the end, how the run ended and where the files are.
   * @param {PageContext} context
   */
  function follow(context) {
    const { host, run, screen } = context;
    const state = host.state;
    // (The end is read once it is known how the run ended.)
    if (state !== 'waiting' && !(state === 'ended' && run.ending)) return;
    host.showNow();
    const rows = screen.rowTexts().map((/** @type {string} */ row) => row.trimEnd());
    const cursor = screen.element.dataset.cursor || '';
    const cursorRow = cursor ? Number(cursor.split(' ')[0]) : 0;
    const notes = host.progress().notes;
    const last = run.announced;
    const ending = state === 'ended' ? run.ending : '';
    if (rows.join('\n') === last.rows.join('\n') && !(ending && !last.ended)) return;
    const said = lines(newRows(last.rows, last.cursorRow, rows), last.notes >= 0 && notes !== last.notes);
    run.announced = { rows, cursorRow, notes, ended: Boolean(ending) };
    if (ending) {
      said.push(context.elements.state.textContent || '');
      if (context.elements.files.querySelector('button.download')) {
        said.push(
          'Τα αρχεία αποτελεσμάτων είναι στη λίστα «Αρχεία αποτελεσμάτων»: «Τα αρχεία ↓» οδηγεί εκεί / ' +
            'The results files are in the list "Results files": "The files ↓" leads there',
        );
      }
    }
    if (said.length) say(context, said.join('\n'));
  }

  return Object.freeze({ fresh, say, follow, newRows, lines });
})();

/**
 * The screen as the announcer last read it: its rows (trailing spaces cut),
 * the cursor's row then (0: none), the program's count of progress notes
 * then (-1: before the first reading), and whether the end was said.
 * @typedef {{ rows: string[], cursorRow: number, notes: number, ended?: boolean }} Announced
 */
