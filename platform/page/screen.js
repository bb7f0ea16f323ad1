// The page's screen: 25 rows of 80 cells drawn from the program's memory,
// each row a line of text in a monospace font; a glyph that the font draws
// wider or narrower than the others sits in a box one cell wide. The rows
// are read where the program keeps them (page_layout.h): rows 1-24 a ring
// starting at the window's first stored row, then row 25. The cursor is
// shown only while the program waits for a key at an entry: pageScreen.Screen.
'use strict';

const pageScreen = (() => {
  class Screen {
    /** @param {HTMLElement} element */
    constructor(element) {
      this.element = element;
      /** @type {string[]} the 256 glyphs of code page 737, once the program gives them */
      this.glyphs = [];
      /** @type {Uint8Array[]} each byte's UTF-8 bytes, for the readable copies */
      this.utf8Of = [];
      /** @type {Set<string>} */
      this.oddGlyphs = new Set();
      /** @type {(string | null)[]} */
      this.shownRows = [];
      /** @type {HTMLElement[]} */
      this.rowElements = [];
      /** @type {ProgramModule | null} */
      this.module = null;
      /** @type {number | undefined} */
      this.cells = undefined;
      this.windowStartAt = 0;
      this.cursorRowAt = 0;
      this.cursorColumnAt = 0;
      this.cursorVisibleAt = 0;
      element.textContent = '';
      for (let row = 0; row < pageLayout.screenRows; ++row) {
        const line = document.createElement('div');
        line.className = 'row';
        line.textContent = ' '.repeat(pageLayout.screenColumns);
        element.appendChild(line);
        this.rowElements.push(line);
        this.shownRows.push(null);
      }
      this.cursor = document.createElement('div');
      this.cursor.className = 'cursor';
      this.cursor.hidden = true;
      element.appendChild(this.cursor);
    }

    /// The program's 256 glyphs of code page 737, at `glyphs` in its memory.
    /**
     * @param {ProgramModule} module
     * @param {number} glyphs
     */
    takeGlyphs(module, glyphs) {
      this.glyphs = [];
      for (let code = 0; code < 256; ++code) {
        this.glyphs.push(String.fromCodePoint(module.HEAPU32[(glyphs >> 2) + code]));
      }
      const encoder = new TextEncoder();
      this.utf8Of = this.glyphs.map((glyph, byte) =>
        encoder.encode(byte < 32 || byte === 127 ? String.fromCharCode(byte) : glyph),
      );
      this.findOddGlyphs();
    }

    /// The glyphs that the page's font does not draw one cell wide.
    findOddGlyphs() {
      const style = getComputedStyle(this.element);
      const context = document.createElement('canvas').getContext('2d');
      if (!context) return;
      context.font = `100px ${style.fontFamily}`;
      const cell = context.measureText('0').width;
      this.oddGlyphs.clear();
      for (const glyph of this.glyphs) {
        if (Math.abs(context.measureText(glyph).width - cell) > 0.5) this.oddGlyphs.add(glyph);
      }
    }

    /// The addresses, in `module`'s memory, of the screen's stored rows, of
    /// the int where the window starts, and of the cursor's row, column and
    /// whether it is shown.
    /**
     * @param {ProgramModule} module
     * @param {number} cells
     * @param {number} windowStart
     * @param {number} row
     * @param {number} column
     * @param {number} visible
     */
    attach(module, cells, windowStart, row, column, visible) {
      this.module = module;
      this.cells = cells;
      this.windowStartAt = windowStart;
      this.cursorRowAt = row;
      this.cursorColumnAt = column;
      this.cursorVisibleAt = visible;
      this.shownRows.fill(null);
    }

    /** @param {string} text */
    static escape(text) {
      return text.replace(/[&<>]/g, (c) => (c === '&' ? '&amp;' : c === '<' ? '&lt;' : '&gt;'));
    }

    /// Draws the rows that changed since they were last drawn; `waiting` when
    /// the program waits for a key (the cursor shows only then).
    /** @param {boolean} waiting */
    draw(waiting) {
      const module = this.module;
      if (!module || this.cells === undefined) return;
      const heap = module.HEAPU8;
      const cells = this.cells;
      const windowStart = module.HEAP32[this.windowStartAt >> 2];
      for (let row = 0; row < pageLayout.screenRows; ++row) {
        const stored = row < pageLayout.windowRows ? (windowStart + row) % pageLayout.windowRows : row;
        const start = cells + stored * pageLayout.screenColumns * pageLayout.cellBytes;
        let key = '';
        let plain = true;
        for (let column = 0; column < pageLayout.screenColumns; ++column) {
          const cell = start + column * pageLayout.cellBytes;
          const code = heap[cell + pageLayout.characterOffset];
          const attribute = heap[cell + pageLayout.attributeOffset];
          key += String.fromCharCode(code, attribute);
          if (attribute !== 7 || this.oddGlyphs.has(this.glyphs[code])) plain = false;
        }
        if (key === this.shownRows[row]) continue;
        this.shownRows[row] = key;
        const line = this.rowElements[row];
        if (plain) {
          let text = '';
          for (let column = 0; column < pageLayout.screenColumns; ++column) {
            text += this.glyphs[key.charCodeAt(column * 2)];
          }
          line.textContent = text;
          continue;
        }
        let html = '';
        for (let column = 0; column < pageLayout.screenColumns; ++column) {
          const glyph = this.glyphs[key.charCodeAt(column * 2)];
          const attribute = key.charCodeAt(column * 2 + 1);
          const classes = [];
          if (attribute !== 7) classes.push(`f${attribute & 15}`, `b${(attribute >> 4) & 7}`);
          if (this.oddGlyphs.has(glyph)) classes.push('cell');
          const text = Screen.escape(glyph);
          html += classes.length ? `<span class="${classes.join(' ')}">${text}</span>` : text;
        }
        line.innerHTML = html;
      }
      this.placeCursor(waiting);
    }

    /** @param {boolean} waiting */
    placeCursor(waiting) {
      const module = this.module;
      if (!module || this.cells === undefined) return;
      const visible = module.HEAPU8[this.cursorVisibleAt] !== 0 && waiting;
      const row = Math.min(Math.max(module.HEAP32[this.cursorRowAt >> 2], 1), pageLayout.screenRows);
      const column = Math.min(Math.max(module.HEAP32[this.cursorColumnAt >> 2], 1), pageLayout.screenColumns);
      this.cursor.hidden = !visible;
      this.cursor.style.left = `${column - 1}ch`;
      this.cursor.style.top = `calc(${row - 1} * var(--row-height))`;
      this.element.dataset.cursor = visible ? `${row} ${column}` : '';
    }

    /// The rows as the page shows them (the tests read them).
    rowTexts() {
      return this.rowElements.map((line) => line.textContent);
    }

    /// The UTF-8 copy of code-page-737 bytes, as a Blob, as any reader shows
    /// them: each byte its character, the control bytes (line ends among
    /// them) kept as they are. Made a slice at a time, straight into UTF-8
    /// bytes: a file of B = 9907 is 100 MB, too long to build as one string.
    /** @param {Uint8Array} bytes */
    readableBlob(bytes) {
      const slice = 1 << 20;
      const parts = [];
      for (let from = 0; from < bytes.length; from += slice) {
        const input = bytes.subarray(from, from + slice);
        const output = new Uint8Array(input.length * 4);
        let used = 0;
        for (const byte of input) {
          const encoded = this.utf8Of[byte];
          for (let at = 0; at < encoded.length; ++at) output[used++] = encoded[at];
        }
        parts.push(output.slice(0, used));
      }
      return new Blob(parts, { type: 'text/plain;charset=utf-8' });
    }

    /// The UTF-8 text of code-page-737 bytes, CR LF as a line break.
    /** @param {Uint8Array} bytes */
    textOf(bytes) {
      let text = '';
      for (let at = 0; at < bytes.length; ++at) {
        const byte = bytes[at];
        if (byte === 13 && bytes[at + 1] === 10) {
          text += '\n';
          ++at;
        } else {
          text += this.glyphs[byte];
        }
      }
      return text;
    }
  }

  return Object.freeze({ Screen });
})();
