// The host in a web page: the page's half of platform/page/page.cpp,
// pageHost.Host. One lives as long as the page; each run of the program is a fresh
// instance of the program (Module) that it serves.
//
// The screen is drawn (screen.js) at most once a frame, and at once
// before the program waits. Keys (keys.js) are typed ahead into a
// queue; the break request sets a flag the program reads. Tones: a square
// wave of the program's pitch, in Web Audio, once the page may sound (after
// the first key or click). Files: the program's calls go to the page's
// store (store.js); the program's turns and waits let the store's
// worker keep up, and a key is waited for only once every change sent is
// stored. Progress: the run driver's last note (radix, fraction, fractions)
// sits in the program's memory, as pageLayout's progress record, where the
// page reads it when it draws.
'use strict';

const pageHost = (() => {
  class Host {
    /// `screen`: a pageScreen.Screen; `store`: the pageStore.Store; `events`:
    /// onState(state) when the run's state changes (idle, running, waiting,
    /// ended), onDraw() after the screen is drawn, onTurn() at each of the
    /// program's turns and waits, in the program's own call (the one moment
    /// the page may call into it).
    /**
     * @param {any} screen
     * @param {any} store
     * @param {{ onState: (state: string) => void, onDraw: () => void, onTurn: () => void }} events
     */
    constructor(screen, store, events) {
      this.screen = screen;
      this.store = store;
      this.events = events;
      /** @type {ProgramModule | null} */
      this.module = null;
      this.state = 'idle';
      /** @type {number[]} */
      this.keys = [];
      this.breakFlag = false;
      /** @type {(() => void) | null} */
      this.wakeKey = null;
      this.dirty = false;
      this.frameAsked = false;
      this.lastFrame = 0;
      this.lastTurn = 0;
      this.lastYield = 0;
      /** @type {AudioContext | null} */
      this.audio = null;
      /** @type {OscillatorNode[]} */
      this.tones = [];
      this.pitchHz = 0;
      /** @type {number | undefined} */
      this.progressAt = undefined;
      this.channel = new MessageChannel();
      /** @type {(() => void)[]} */
      this.turnWaiters = [];
      this.channel.port1.onmessage = () => {
        const waiters = this.turnWaiters;
        this.turnWaiters = [];
        for (const wake of waiters) wake();
      };
    }

    /// Before a new run in `module`: no keys, no break, the state idle.
    /** @param {ProgramModule} module */
    reset(module) {
      this.module = module;
      this.keys = [];
      this.breakFlag = false;
      this.progressAt = undefined;
      this.setState('idle');
    }

    // ---- The screen ----------------------------------------------------------

    /**
     * The addresses of the screen in the program's memory (page.cpp).
     * @param {number} rows
     * @param {number} windowStart
     * @param {number} row
     * @param {number} column
     * @param {number} visible
     */
    attach(rows, windowStart, row, column, visible) {
      this.screen.attach(this.module, rows, windowStart, row, column, visible);
      this.changed();
    }

    /// The screen has changed: a frame is asked for; true when the program
    /// should give the page its turn now. (The program tells of a listing's
    /// changes a few at a time, page.cpp.)
    changed() {
      this.dirty = true;
      if (!this.frameAsked) {
        this.frameAsked = true;
        requestAnimationFrame(() => this.frame());
      }
      return performance.now() - this.lastTurn >= 16 || this.store.tooManyOut();
    }

    frame() {
      this.frameAsked = false;
      if (!this.dirty) return;
      if (performance.now() - this.lastFrame < 16) {
        this.frameAsked = true;
        requestAnimationFrame(() => this.frame());
        return;
      }
      this.draw();
    }

    showNow() {
      if (this.dirty) this.draw();
      this.screen.placeCursor(this.state === 'waiting');
    }

    draw() {
      this.dirty = false;
      this.lastFrame = performance.now();
      this.screen.draw(this.state === 'waiting');
      this.events.onDraw();
    }

    /// The program's last progress note: { radix, fraction, fractions }, all 0
    /// before the first, and `notes`, the count of notes so far (a listing
    /// that ends where an earlier one ended is still a new one).
    progress() {
      const module = this.module;
      if (!module || this.progressAt === undefined) return { radix: 0, fraction: 0, fractions: 0, notes: 0 };
      const at = this.progressAt >> 2;
      const slot = (/** @type {number} */ index) => module.HEAP32[at + index];
      return {
        radix: slot(pageLayout.progressRadix),
        fraction: slot(pageLayout.progressFraction),
        fractions: slot(pageLayout.progressFractions),
        notes: slot(pageLayout.progressNotes),
      };
    }

    /// What the program's last note says it waits for: 'line' (Enter),
    /// 'number' (the denominator), or '' while it works.
    entry() {
      const module = this.module;
      if (!module || this.progressAt === undefined) return '';
      const entry = module.HEAP32[(this.progressAt >> 2) + pageLayout.progressEntry];
      if (entry === pageLayout.entryLine) return 'line';
      if (entry === pageLayout.entryNumber) return 'number';
      return '';
    }

    // ---- The program's turns and waits ---------------------------------------

    /// `glyphs`: the 256 glyphs of code page 737; `pitchHz`: the beep's pitch;
    /// `progress`: where the progress record sits.
    /**
     * @param {ProgramModule} module
     * @param {number} glyphs
     * @param {number} pitchHz
     * @param {number} progress
     */
    start(module, glyphs, pitchHz, progress) {
      this.pitchHz = pitchHz;
      this.progressAt = progress;
      this.screen.takeGlyphs(module, glyphs);
      this.makeAudio();
      this.setState('running');
    }

    /// The program's end: once everything it wrote is stored.
    async stop() {
      await this.store.settle();
      this.setState('ended');
    }

    /// The run's state, and the cursor as it shows in that state.
    /** @param {string} state */
    setState(state) {
      if (this.state === state) return;
      this.state = state;
      this.screen.placeCursor(state === 'waiting');
      this.events.onState(state);
    }

    /// Gives the page its turn: its events and a frame; the store's worker
    /// takes the buffers filled, and the program waits while too many are out.
    async turn() {
      this.events.onTurn();
      this.store.sendAllBuffers();
      const now = performance.now();
      if (now - this.lastYield >= 50) {
        // A task of the timer's now and then: Firefox takes input events
        // only between such tasks, not between messages.
        this.lastYield = now;
        await new Promise((wake) => setTimeout(wake, 0));
      } else if (!this.store.tooManyOut() && this.store.waitedAt <= this.lastTurn) {
        // (Unless a sync since the last turn gave the page its turn already:
        // at a radix's end that yield held its next bytes from the worker.)
        await new Promise((wake) => {
          this.turnWaiters.push(() => wake(undefined));
          this.channel.port2.postMessage(0);
        });
      }
      // (Waiting for the worker gives the page its turn as well.)
      if (this.store.tooManyOut()) await this.store.waitForBuffers();
      this.lastTurn = performance.now();
    }

    takeKey() {
      if (this.keys.length === 0) return -1;
      return this.keys.shift();
    }

    async awaitKey() {
      this.events.onTurn();
      await this.store.settle();
      if (this.keys.length || this.breakFlag) return;
      this.setState('waiting');
      await new Promise((wake) => {
        this.wakeKey = () => wake(undefined);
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
    /** @param {number} code */
    typeKey(code) {
      if (this.state !== 'running' && this.state !== 'waiting') return;
      this.keys.push(code);
      this.wake();
    }

    /// The one way in for a key, whether from the keyboard, the page's keypad
    /// or the device's own keyboard: `key` a keydown event, or an object with
    /// its fields (key, code, ctrlKey, ...). True when it was a key of the
    /// program's.
    /** @param {KeyboardEvent | { key: string }} key */
    pressKey(key) {
      this.allowSound();
      const code = pageKeys.keyCode(key, this.screen.glyphs);
      if (code === null) return false;
      if (code === 'break') {
        this.requestBreak();
      } else {
        this.typeKey(code);
      }
      return true;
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

    /**
     * @param {number} delayMs
     * @param {number} lengthMs
     */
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
  }

  return Object.freeze({ Host });
})();
