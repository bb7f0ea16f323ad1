// The host in a web page: the page's half of platform/browser.cpp. One
// KlasmataHost lives as long as the page; each run of the program is a fresh
// instance of the program (Module) that it serves.
//
// Screen: 25 rows of 80 cells, each row a line of text in a monospace font;
// a glyph that the font draws wider or narrower than the others sits in a
// box one cell wide. Drawn at most once a frame, and at once before the
// program waits. The cursor is shown only while the program waits for a key
// at an entry.
// Keys: Enter, Backspace, the Left arrow, Esc, Tab, Ctrl with a letter (the
// control characters 1-26), every character that code page 737 has (Greek
// letters too) as its byte; any other key is a key without a character.
// Ctrl+\ (and Ctrl+Break) is the break request and goes no further.
// Tone: square wave of the pitch the program gives, in Web Audio, once the page may
// play sound (after the first key or click).
// Files: the program's current folder is FOLDER in emscripten's file system,
// kept in IndexedDB: loaded before each run, saved after every rename (a
// results file that has just got its final name) and at the end of the run;
// the program waits for a key only once the saves begun are done.
'use strict';

const KLASMATA_FOLDER = '/klasmata';
// The screen's layout and the key codes: pageLayout, made by the build from
// platform/page_layout.h.

class KlasmataHost {
  /// `screenElement`: where the cells are drawn; `events`: onState(state) when
  /// the run's state changes (idle, running, waiting, ended), onFiles() after
  /// each save of the folder, onSaveError(error).
  constructor(screenElement, events) {
    this.screen = screenElement;
    this.events = events;
    this.module = null;
    this.state = 'idle';  // idle, running, waiting, ended
    this.keys = [];
    this.breakFlag = false;
    this.wakeKey = null;
    this.glyphs = null;
    this.shownRows = [];
    this.rowElements = [];
    this.cursor = null;
    this.dirty = false;
    this.frameAsked = false;
    this.lastFrame = 0;
    this.lastTurn = 0;
    this.syncing = Promise.resolve();
    this.savingPartial = true;
    this.audio = null;
    this.tones = [];
    this.pitchHz = 0;
    this.oddGlyphs = new Set();
    this.channel = new MessageChannel();
    this.turnWaiters = [];
    this.channel.port1.onmessage = () => {
      const waiters = this.turnWaiters;
      this.turnWaiters = [];
      for (const wake of waiters) wake();
    };
    this.buildScreen();
  }

  // ---- The screen ----------------------------------------------------------

  buildScreen() {
    this.screen.textContent = '';
    for (let row = 0; row < pageLayout.screenRows; ++row) {
      const line = document.createElement('div');
      line.className = 'row';
      line.textContent = ' '.repeat(pageLayout.screenColumns);
      this.screen.appendChild(line);
      this.rowElements.push(line);
      this.shownRows.push(null);
    }
    this.cursor = document.createElement('div');
    this.cursor.className = 'cursor';
    this.cursor.hidden = true;
    this.screen.appendChild(this.cursor);
  }

  /// The glyphs that the page's font does not draw one cell wide.
  findOddGlyphs() {
    const style = getComputedStyle(this.screen);
    const context = document.createElement('canvas').getContext('2d');
    context.font = `100px ${style.fontFamily}`;
    const cell = context.measureText('0').width;
    this.oddGlyphs.clear();
    for (const glyph of this.glyphs) {
      if (Math.abs(context.measureText(glyph).width - cell) > 0.5) this.oddGlyphs.add(glyph);
    }
  }

  attach(cells, row, column, visible) {
    this.cells = cells;
    this.cursorRowAt = row;
    this.cursorColumnAt = column;
    this.cursorVisibleAt = visible;
    this.shownRows.fill(null);
    this.changed();
  }

  /// The screen has changed: a frame is asked for; true when the program
  /// should give the page its turn now.
  changed() {
    this.dirty = true;
    if (!this.frameAsked) {
      this.frameAsked = true;
      requestAnimationFrame(() => this.frame());
    }
    return performance.now() - this.lastTurn >= 16;
  }

  frame() {
    this.frameAsked = false;
    if (!this.dirty) return;
    const now = performance.now();
    if (now - this.lastFrame < 16) {
      this.frameAsked = true;
      requestAnimationFrame(() => this.frame());
      return;
    }
    this.draw();
  }

  showNow() {
    if (this.dirty) this.draw();
    this.placeCursor();
  }

  escape(text) {
    return text.replace(/[&<>]/g, (c) => (c === '&' ? '&amp;' : c === '<' ? '&lt;' : '&gt;'));
  }

  draw() {
    this.dirty = false;
    this.lastFrame = performance.now();
    const module = this.module;
    if (!module || this.cells === undefined) return;
    const heap = module.HEAPU8;
    for (let row = 0; row < pageLayout.screenRows; ++row) {
      const start = this.cells + row * pageLayout.screenColumns * pageLayout.cellBytes;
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
        const text = this.escape(glyph);
        html += classes.length ? `<span class="${classes.join(' ')}">${text}</span>` : text;
      }
      line.innerHTML = html;
    }
    this.placeCursor();
  }

  placeCursor() {
    const module = this.module;
    if (!module || this.cells === undefined) return;
    const visible = module.HEAPU8[this.cursorVisibleAt] !== 0 && this.state === 'waiting';
    const row = Math.min(Math.max(module.HEAP32[this.cursorRowAt >> 2], 1), pageLayout.screenRows);
    const column = Math.min(Math.max(module.HEAP32[this.cursorColumnAt >> 2], 1), pageLayout.screenColumns);
    this.cursor.hidden = !visible;
    this.cursor.style.left = `${column - 1}ch`;
    this.cursor.style.top = `calc(${row - 1} * var(--row-height))`;
    this.screen.dataset.cursor = visible ? `${row} ${column}` : '';
  }

  /// The rows as the page shows them, for tests and for copying.
  rowTexts() {
    return this.rowElements.map((line) => line.textContent);
  }

  // ---- The program's turns and waits ---------------------------------------

  /// `glyphs`: the 256 glyphs of code page 737; `pitchHz`: the beep's pitch.
  start(module, glyphs, pitchHz) {
    this.pitchHz = pitchHz;
    this.glyphs = [];
    for (let code = 0; code < 256; ++code) {
      this.glyphs.push(String.fromCodePoint(module.HEAPU32[(glyphs >> 2) + code]));
    }
    this.findOddGlyphs();
    this.setState('running');
  }

  async stop() {
    this.setState('ended');
    this.placeCursor();
    await this.saveFolder();
  }

  setState(state) {
    if (this.state === state) return;
    this.state = state;
    this.events.onState(state);
  }

  /// Gives the page its turn: its events, a frame, the saving of the folder.
  async turn() {
    await new Promise((wake) => {
      this.turnWaiters.push(wake);
      this.channel.port2.postMessage(0);
    });
    this.lastTurn = performance.now();
  }

  takeKey() {
    if (this.keys.length === 0) return -1;
    return this.keys.shift();
  }

  async awaitKey() {
    await this.syncing;
    if (this.keys.length || this.breakFlag) return;
    this.setState('waiting');
    this.placeCursor();
    await new Promise((wake) => {
      this.wakeKey = wake;
    });
    this.setState('running');
    this.placeCursor();
    this.lastTurn = performance.now();
  }

  wake() {
    if (this.wakeKey) {
      const wake = this.wakeKey;
      this.wakeKey = null;
      wake();
    }
  }

  discardKeys() {
    this.keys = [];
  }

  breakRequested() {
    return this.breakFlag;
  }

  /// The break request, from Ctrl+\ or the Stop button.
  requestBreak() {
    if (this.state !== 'running' && this.state !== 'waiting') return;
    this.breakFlag = true;
    this.wake();
  }

  /// A key from the keyboard, already made into the program's code.
  typeKey(code) {
    if (this.state !== 'running' && this.state !== 'waiting') return;
    this.keys.push(code);
    this.wake();
  }

  // ---- Keys ----------------------------------------------------------------

  /// The program's code for a keydown event: a character 0 .. 255,
  /// leftArrowKey, noCharacterKey, 'break', or null
  /// for a key that is no key of the program's (a modifier alone, a dead key).
  static codeOf(event, glyphs) {
    const { leftArrowKey, noCharacterKey } = pageLayout;
    const key = event.key;
    const plainCtrl = event.ctrlKey && !event.altKey && !event.metaKey;
    if (key === 'Cancel' || (plainCtrl && (key === '\\' || event.code === 'Backslash'))) {
      return 'break';
    }
    if (['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock', 'ScrollLock',
         'Dead', 'Process', 'Compose', 'Unidentified', 'OS', 'Fn'].includes(key)) {
      return null;
    }
    if (event.metaKey) return noCharacterKey;
    if (key === 'Enter') return 13;
    if (key === 'Backspace') return 8;
    if (key === 'Escape') return 27;
    if (key === 'Tab') return event.shiftKey || event.altKey || event.ctrlKey ? noCharacterKey : 9;
    if (key === 'ArrowLeft') {
      return event.shiftKey || event.altKey || event.ctrlKey ? noCharacterKey : leftArrowKey;
    }
    if (plainCtrl && /^Key[A-Z]$/.test(event.code)) return event.code.charCodeAt(3) - 64;
    if ([...key].length === 1 && !(event.altKey && !event.ctrlKey) && !plainCtrl) {
      const at = glyphs ? glyphs.indexOf(key, 32) : -1;
      if (key.codePointAt(0) >= 32 && at >= 32 && at !== 127) return at;
      return noCharacterKey;
    }
    return noCharacterKey;
  }

  // ---- Tones ---------------------------------------------------------------

  /// Called at a user's key or click: from then on the page may sound.
  allowSound() {
    if (!this.audio && typeof AudioContext !== 'undefined') this.audio = new AudioContext();
    if (this.audio && this.audio.state === 'suspended') this.audio.resume();
  }

  tone(delayMs, lengthMs) {
    const audio = this.audio;
    if (!audio || audio.state !== 'running') return;
    const start = audio.currentTime + delayMs / 1000;
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = this.pitchHz;
    gain.gain.value = 0.05;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start(start);
    oscillator.stop(start + lengthMs / 1000);
    this.tones.push(oscillator);
    oscillator.onended = () => {
      this.tones = this.tones.filter((playing) => playing !== oscillator);
    };
  }

  silence() {
    for (const oscillator of this.tones) {
      try {
        oscillator.stop();
      } catch (error) {
        // not started yet, or already stopped
      }
    }
    this.tones = [];
  }

  // ---- The folder ----------------------------------------------------------

  /// Mounts the folder for a new instance and loads it from IndexedDB. A
  /// file's bytes are kept there as a Blob, which the browser stores without
  /// the page's own work; they are read back once the folder is loaded.
  static async loadFolder(module) {
    const FS = module.FS;
    const IDBFS = FS.filesystems.IDBFS;
    const storeRemote = IDBFS.storeRemoteEntry;
    IDBFS.storeRemoteEntry = (store, path, entry, callback) => {
      if (entry.contents instanceof Uint8Array) {
        entry = { timestamp: entry.timestamp, mode: entry.mode, contents: new Blob([entry.contents]) };
      }
      storeRemote(store, path, entry, callback);
    };
    const stored = [];
    const storeLocal = IDBFS.storeLocalEntry;
    IDBFS.storeLocalEntry = (path, entry, callback) => {
      if (entry.contents instanceof Blob) {
        stored.push({ path, entry });
        entry = { timestamp: entry.timestamp, mode: entry.mode, contents: new Uint8Array(0) };
      }
      storeLocal(path, entry, callback);
    };
    FS.mkdir(KLASMATA_FOLDER);
    FS.mount(IDBFS, {}, KLASMATA_FOLDER);
    await new Promise((resolve, reject) => {
      FS.syncfs(true, (error) => (error ? reject(error) : resolve()));
    });
    for (const { path, entry } of stored) {
      FS.writeFile(path, new Uint8Array(await entry.contents.arrayBuffer()), { canOwn: true });
      FS.utime(path, entry.timestamp, entry.timestamp);
    }
    FS.chdir(KLASMATA_FOLDER);
  }

  /// Serves the folder of a new instance: a file that grows takes twice its
  /// room each time (so a long file is copied a few times, not dozens), and a
  /// rename, which gives a results file its final name, leaves that file at
  /// its exact size and starts saving the folder.
  watchFolder(module) {
    const FS = module.FS;
    FS.filesystems.MEMFS.expandFileStorage = (node, wanted) => {
      const room = node.contents ? node.contents.length : 0;
      if (room >= wanted) return;
      const contents = new Uint8Array(Math.max(wanted, room * 2, 256));
      if (node.usedBytes > 0) contents.set(node.contents.subarray(0, node.usedBytes));
      node.contents = contents;
    };
    const rename = FS.rename;
    FS.rename = (from, to) => {
      rename(from, to);
      const node = FS.lookupPath(to).node;
      if (node.contents && node.contents.length > node.usedBytes) {
        node.contents = node.contents.slice(0, node.usedBytes);
      }
      this.saveFolder(false);
    };
    // fsync of a file or of the folder, which would save the whole folder
    // and wait for it, starts a save and goes on.
    const IDBFS = FS.filesystems.IDBFS;
    const folder = FS.lookupPath(KLASMATA_FOLDER).node.mount;
    folder.type = Object.assign(Object.create(IDBFS), {
      syncfs: (mount, populate, callback) => {
        this.saveFolder(false);
        callback(null);
      },
    });
    // A save while the run goes on leaves out the file being written, which
    // would be out of date at once.
    const localSet = IDBFS.getLocalSet;
    IDBFS.getLocalSet = (mount, callback) =>
      localSet(mount, (error, set) => {
        if (!error && !this.savingPartial) {
          for (const path of Object.keys(set.entries)) {
            if (path.endsWith('.PART')) delete set.entries[path];
          }
        }
        callback(error, set);
      });
  }

  /// Saves the folder to IndexedDB, one save after another; the program goes
  /// on meanwhile and waits for the saves only before it waits for a key and
  /// at its end.
  saveFolder(withPartial = true) {
    const module = this.module;
    this.syncing = this.syncing.then(
      () =>
        new Promise((resolve) => {
          if (!module) return resolve();
          this.savingPartial = withPartial;
          const folder = module.FS.lookupPath(KLASMATA_FOLDER).node.mount;
          module.FS.filesystems.IDBFS.syncfs(folder, false, (error) => {
            if (error) this.events.onSaveError(error);
            resolve();
          });
        }),
    );
    return this.syncing.then(() => this.events.onFiles());
  }

  /// The files of the folder, by name: size and whether it is complete.
  listFolder() {
    const module = this.module;
    if (!module) return [];
    const FS = module.FS;
    const names = FS.readdir(KLASMATA_FOLDER).filter((name) => name !== '.' && name !== '..');
    const files = [];
    for (const name of names.sort()) {
      const stat = FS.stat(`${KLASMATA_FOLDER}/${name}`);
      if (!FS.isFile(stat.mode)) continue;
      files.push({ name, size: stat.size, partial: name.endsWith('.PART') });
    }
    return files;
  }

  readFile(name) {
    return this.module.FS.readFile(`${KLASMATA_FOLDER}/${name}`);
  }

  /// Empties the folder and saves it so.
  deleteFolder() {
    const FS = this.module.FS;
    for (const file of this.listFolder()) FS.unlink(`${KLASMATA_FOLDER}/${file.name}`);
    return this.saveFolder();
  }

  /// The UTF-8 text of code-page-737 bytes, CR LF as a line break.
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
