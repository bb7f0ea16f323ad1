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
// kept in IndexedDB (see openFolder): loaded
// before each run, saved after every rename (a results file that has just
// got its final name) and at the end of the run; the program waits for a key
// only once the saves begun are done.
// Progress: the run driver's last note (radix, fraction, fractions) sits in
// the program's memory, where the page reads it when it draws.
'use strict';

const KLASMATA_FOLDER = '/klasmata';
// The screen's layout and the key codes: pageLayout, made by the build from
// platform/page_layout.h.
/// The most bytes of a file gathered in the page's memory (see openFolder).
const KLASMATA_BLOCK = 8 << 20;

class KlasmataHost {
  /// `screenElement`: where the cells are drawn; `events`: onState(state) when
  /// the run's state changes (idle, running, waiting, ended), onDraw() after
  /// the screen is drawn, onFiles() after each save of the folder,
  /// onSaveError(error).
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
    this.queuedSave = null;  // the save asked for that has not begun
    this.savingPartial = true;
    this.audio = null;
    this.tones = [];
    this.pitchHz = 0;
    this.oddGlyphs = new Set();
    this.blockPool = [];
    this.changes = 0;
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

  /// The addresses of the screen's stored rows (rows 1-24 a ring starting
  /// at the int at `windowStart`, then row 25) and of its cursor.
  attach(cells, windowStart, row, column, visible) {
    this.cells = cells;
    this.windowStartAt = windowStart;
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
    // The clock is read at every 16th change only: a listing changes the
    // screen hundreds of times a frame.
    this.changes = (this.changes + 1) & 15;
    return this.changes === 0 && performance.now() - this.lastTurn >= 16;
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
    const windowStart = module.HEAP32[this.windowStartAt >> 2];
    for (let row = 0; row < pageLayout.screenRows; ++row) {
      // The window's rows are kept as a ring; row 25 after them.
      const stored = row < pageLayout.windowRows ? (windowStart + row) % pageLayout.windowRows : row;
      const start = this.cells + stored * pageLayout.screenColumns * pageLayout.cellBytes;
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
    this.events.onDraw();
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

  /// The row the cursor stands in while the program waits at an entry, as
  /// shown; '' at any other time.
  entryRow() {
    const at = this.screen.dataset.cursor;
    return at ? this.rowElements[Number(at.split(' ')[0]) - 1].textContent : '';
  }

  /// The program's last progress note: { radix, fraction, fractions }, all 0
  /// before the first.
  progress() {
    const module = this.module;
    if (!module || this.progressAt === undefined) return { radix: 0, fraction: 0, fractions: 0 };
    const at = this.progressAt >> 2;
    return { radix: module.HEAP32[at], fraction: module.HEAP32[at + 1], fractions: module.HEAP32[at + 2] };
  }

  // ---- The program's turns and waits ---------------------------------------

  /// `glyphs`: the 256 glyphs of code page 737; `pitchHz`: the beep's pitch;
  /// `progress`: where the run driver's last progress note sits.
  start(module, glyphs, pitchHz, progress) {
    this.pitchHz = pitchHz;
    this.progressAt = progress;
    this.glyphs = [];
    for (let code = 0; code < 256; ++code) {
      this.glyphs.push(String.fromCodePoint(module.HEAPU32[(glyphs >> 2) + code]));
    }
    this.findOddGlyphs();
    this.makeAudio();
    this.setState('running');
  }

  async stop() {
    this.setState('ended');
    await this.saveFolder();
  }

  /// The run's state, and the cursor as it shows in that state.
  setState(state) {
    if (this.state === state) return;
    this.state = state;
    this.placeCursor();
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
    await new Promise((wake) => {
      this.wakeKey = wake;
    });
    this.setState('running');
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

  /// The one way in for a key, whether from the keyboard, the page's keypad
  /// or the device's own keyboard: `key` a keydown event, or an object with
  /// its fields (key, code, ctrlKey, ...). True when it was a key of the
  /// program's.
  pressKey(key) {
    this.allowSound();
    const code = KlasmataHost.codeOf(key, this.glyphs);
    if (code === null) return false;
    if (code === 'break') {
      this.requestBreak();
    } else {
      this.typeKey(code);
    }
    return true;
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
    this.makeAudio();
    if (this.audio && this.audio.state === 'suspended') this.audio.resume();
  }

  /// The audio context, made before the first key (it starts suspended,
  /// since the page may not sound yet), so that key does not wait for it.
  makeAudio() {
    if (!this.audio && typeof AudioContext !== 'undefined') this.audio = new AudioContext();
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
  //
  // A file of the folder keeps the bytes that IndexedDB holds already as the
  // Blob read back from there (`node.parts`, its first `node.partsBytes`
  // bytes): the browser keeps that on its disk, not in the page's memory.
  // The bytes written after them stand in blocks of the page's memory
  // (`node.blocks`, KLASMATA_BLOCK bytes each, the last one filled in part),
  // which go back to a pool for the next file once a save has stored them.
  // So a file grows without being copied, and a file that is saved takes no
  // room in the page. The program only writes its files and asks their
  // lengths; reading bytes that are in a Blob already fails (EIO): the page
  // reads a file whole, as a Blob.

  /// Sets the folder up in a new instance and loads it from IndexedDB.
  async openFolder(module) {
    const FS = module.FS;
    const MEMFS = FS.filesystems.MEMFS;
    const IDBFS = FS.filesystems.IDBFS;
    const failure = () => new FS.ErrnoError(29);  // EIO
    const write = (node, bytes, position) => {
      if (position > node.usedBytes) write(node, new Uint8Array(position - node.usedBytes), node.usedBytes);
      const base = node.partsBytes || 0;
      if (position < base) throw failure();
      const blocks = node.blocks || (node.blocks = []);
      let from = 0;
      while (from < bytes.length) {
        const at = position + from - base;
        const index = Math.floor(at / KLASMATA_BLOCK);
        while (blocks.length <= index) blocks.push(this.takeBlock());
        const offset = at - index * KLASMATA_BLOCK;
        const count = Math.min(KLASMATA_BLOCK - offset, bytes.length - from);
        blocks[index].set(bytes.subarray(from, from + count), offset);
        from += count;
      }
      node.usedBytes = Math.max(node.usedBytes, position + bytes.length);
    };
    const stream = MEMFS.ops_table.file.stream;
    stream.write = (file, buffer, offset, length, position) => {
      if (!length) return 0;
      file.node.timestamp = Date.now();
      write(file.node, buffer.subarray(offset, offset + length), position);
      return length;
    };
    stream.read = (file, buffer, offset, length, position) => {
      const node = file.node;
      const end = Math.min(node.usedBytes, position + length);
      const base = node.partsBytes || 0;
      if (end <= position) return 0;
      if (position < base) throw failure();
      for (let at = position; at < end;) {
        const index = Math.floor((at - base) / KLASMATA_BLOCK);
        const offset = at - base - index * KLASMATA_BLOCK;
        const count = Math.min(KLASMATA_BLOCK - offset, end - at);
        buffer.set(node.blocks[index].subarray(offset, offset + count), offset + at - position);
        at += count;
      }
      return end - position;
    };
    MEMFS.getFileDataAsTypedArray = () => {
      throw failure();
    };
    MEMFS.resizeFileStorage = (node, size) => {
      const base = node.partsBytes || 0;
      if (size >= node.usedBytes) {
        write(node, new Uint8Array(0), size);
        return;
      }
      if (size < base) {
        node.parts = size ? [new Blob(node.parts).slice(0, size)] : [];
        node.partsBytes = size;
      }
      node.usedBytes = size;
      // Blocks past the new end go back; a later write past the end writes
      // its zeros itself.
      const kept = Math.ceil((size - (node.partsBytes || 0)) / KLASMATA_BLOCK);
      for (const block of (node.blocks || []).splice(kept)) this.giveBlock(block);
    };
    const unlink = MEMFS.node_ops.unlink;
    MEMFS.node_ops.unlink = (parent, name) => {
      const node = FS.lookupNode(parent, name);
      unlink(parent, name);
      for (const block of node.blocks || []) this.giveBlock(block);
      node.blocks = [];
    };
    const rename = FS.rename;
    FS.rename = (from, to) => {
      rename(from, to);
      this.saveFolder(false);
    };

    // IndexedDB: each file one entry, its bytes one Blob.
    IDBFS.loadLocalEntry = (path, callback) => {
      let node;
      let stat;
      try {
        node = FS.lookupPath(path).node;
        stat = FS.stat(path);
      } catch (error) {
        return callback(error);
      }
      const entry = { timestamp: stat.mtime, mode: stat.mode };
      if (FS.isFile(stat.mode)) entry.contents = KlasmataHost.blobOf(node);
      return callback(null, entry);
    };
    const storeLocal = IDBFS.storeLocalEntry;
    IDBFS.storeLocalEntry = (path, entry, callback) => {
      if (!(entry.contents instanceof Blob)) return storeLocal(path, entry, callback);
      try {
        FS.writeFile(path, new Uint8Array(0));
        FS.chmod(path, entry.mode);
        KlasmataHost.adopt(FS.lookupPath(path).node, entry.contents, true);
        FS.utime(path, entry.timestamp, entry.timestamp);
      } catch (error) {
        return callback(error);
      }
      return callback(null);
    };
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

    FS.mkdir(KLASMATA_FOLDER);
    FS.mount(IDBFS, {}, KLASMATA_FOLDER);
    await new Promise((resolve, reject) => {
      FS.syncfs(true, (error) => (error ? reject(error) : resolve()));
    });
    // fsync of the folder, which would save the whole folder and wait for
    // it, starts a save and goes on.
    const folder = FS.lookupPath(KLASMATA_FOLDER).node.mount;
    folder.type = Object.assign(Object.create(IDBFS), {
      syncfs: (mount, populate, callback) => {
        this.saveFolder(false);
        callback(null);
      },
    });
    FS.chdir(KLASMATA_FOLDER);
  }

  /// A block for a file's bytes, from the pool or new.
  takeBlock() {
    return this.blockPool.pop() || new Uint8Array(KLASMATA_BLOCK);
  }

  /// A block back to the pool; its old bytes stay, since a file's bytes are
  /// read only as far as they have been written.
  giveBlock(block) {
    if (this.blockPool.length < 64) this.blockPool.push(block);
  }

  /// The bytes of a file's node, as one Blob.
  static blobOf(node) {
    const parts = node.parts ? [...node.parts] : [];
    let left = node.usedBytes - (node.partsBytes || 0);
    for (const block of node.blocks || []) {
      if (left <= 0) break;
      parts.push(left >= block.length ? block : block.subarray(0, left));
      left -= block.length;
    }
    return new Blob(parts);
  }

  /// `node` holds `blob`, all its bytes, and nothing else; `stored` when
  /// the Blob is the one IndexedDB gave back. Returns its blocks.
  static adopt(node, blob, stored = false) {
    node.stored = stored;
    node.parts = [blob];
    node.partsBytes = node.usedBytes = blob.size;
    const blocks = node.blocks || [];
    node.blocks = [];
    return blocks;
  }

  /// Saves the folder to IndexedDB, one save after another; the program goes
  /// on meanwhile and waits for the saves only before it waits for a key and
  /// at its end. A save asked for while another waits to begin is that one
  /// (it will find this one's changes too). A file saved whole and unchanged
  /// since then takes its bytes back from IndexedDB, and its blocks go back
  /// to the pool.
  saveFolder(withPartial = true) {
    const module = this.module;
    if (this.queuedSave && this.queuedSave.module === module) {
      this.queuedSave.withPartial ||= withPartial;
      return this.queuedSave.done;
    }
    const queued = { module, withPartial };
    this.queuedSave = queued;
    this.syncing = this.syncing.then(
      () =>
        new Promise((resolve) => {
          if (this.queuedSave === queued) this.queuedSave = null;
          if (!module) return resolve();
          this.savingPartial = queued.withPartial;
          const FS = module.FS;
          const IDBFS = FS.filesystems.IDBFS;
          const folder = FS.lookupPath(KLASMATA_FOLDER).node.mount;
          IDBFS.syncfs(folder, false, (error) => {
            if (error) {
              this.events.onSaveError(error);
              return resolve();
            }
            IDBFS.getDB(folder.mountpoint, (dbError, db) => {
              if (dbError) return resolve();
              const store = db.transaction([IDBFS.DB_STORE_NAME], 'readonly').objectStore(IDBFS.DB_STORE_NAME);
              const held = this.listFolder().filter((file) => file.held > 0);
              if (!held.length) return resolve();
              let left = held.length;
              for (const file of held) {
                const path = `${KLASMATA_FOLDER}/${file.name}`;
                const request = store.get(path);
                request.onsuccess = () => {
                  const entry = request.result;
                  let node = null;
                  try {
                    node = FS.lookupPath(path).node;
                  } catch (gone) {
                    // deleted meanwhile
                  }
                  if (node && entry && entry.contents instanceof Blob &&
                      entry.contents.size === node.usedBytes &&
                      entry.timestamp.getTime() === node.timestamp) {
                    for (const block of KlasmataHost.adopt(node, entry.contents, true)) this.giveBlock(block);
                  }
                  if (--left === 0) resolve();
                };
                request.onerror = () => {
                  if (--left === 0) resolve();
                };
              }
            });
          });
        }),
    );
    queued.done = this.syncing.then(() => this.events.onFiles());
    return queued.done;
  }

  /// The files of the folder, by name: size, whether it is complete, and the
  /// bytes the page holds for it in memory (blocks, and a Blob that IndexedDB
  /// has not stored yet).
  listFolder() {
    const module = this.module;
    if (!module) return [];
    const FS = module.FS;
    const names = FS.readdir(KLASMATA_FOLDER).filter((name) => name !== '.' && name !== '..');
    const files = [];
    for (const name of names.sort()) {
      const path = `${KLASMATA_FOLDER}/${name}`;
      const stat = FS.stat(path);
      if (!FS.isFile(stat.mode)) continue;
      const node = FS.lookupPath(path).node;
      const held = (node.blocks || []).reduce((sum, block) => sum + block.length, 0) +
        (node.stored ? 0 : node.partsBytes || 0);
      files.push({ name, size: stat.size, partial: name.endsWith('.PART'), held });
    }
    return files;
  }

  /// A file's bytes, as a Blob.
  fileBlob(name) {
    return KlasmataHost.blobOf(this.module.FS.lookupPath(`${KLASMATA_FOLDER}/${name}`).node);
  }

  /// When a file was last written.
  fileTime(name) {
    return this.module.FS.stat(`${KLASMATA_FOLDER}/${name}`).mtime;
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
