// The page's keys: what a keydown (from the keyboard, the page's keypad or
// the device's own keyboard) is to the program. Enter, Backspace, the Left
// arrow, Esc, Ctrl with a letter (the control characters 1-26, Ctrl+I the
// tab character 9), every character that code page 737 has (Greek letters
// too) as its byte; any other key is a key without a character. Tab and
// Shift+Tab are the page's own: they move the focus between the screen and
// the page's controls, as in any page. Ctrl+\ (and Ctrl+Break) is the break
// request and goes no further. pageKeys: keyCode, wire, disarmStop.
'use strict';

const pageKeys = (() => {
  /// The keys that are no key of the program's: a modifier alone, a dead key,
  /// Tab (the page's, for the focus).
  const ignoredKeys = new Set([
    'Tab',
    'Shift',
    'Control',
    'Alt',
    'AltGraph',
    'Meta',
    'CapsLock',
    'NumLock',
    'ScrollLock',
    'Dead',
    'Process',
    'Compose',
    'Unidentified',
    'OS',
    'Fn',
  ]);

  /// The program's code for a keydown event (or an object with its fields:
  /// key, code, ctrlKey, ...): a character 0 .. 255, leftArrowKey,
  /// noCharacterKey, 'break', or null for a key that is no key of the
  /// program's. `glyphs`: code page 737's 256 glyphs.
  /**
   * @param {{ key: string, code?: string, ctrlKey?: boolean, altKey?: boolean, metaKey?: boolean, shiftKey?: boolean }} event
   * @param {string[]} glyphs
   * @returns {number | 'break' | null}
   */
  function keyCode(event, glyphs) {
    const { leftArrowKey, noCharacterKey } = pageLayout;
    const key = event.key;
    const plainCtrl = event.ctrlKey && !event.altKey && !event.metaKey;
    if (key === 'Cancel' || (plainCtrl && (key === '\\' || event.code === 'Backslash'))) return 'break';
    if (ignoredKeys.has(key)) return null;
    if (event.metaKey) return noCharacterKey;
    if (key === 'Enter') return 13;
    if (key === 'Backspace') return 8;
    if (key === 'Escape') return 27;
    if (key === 'ArrowLeft') return event.shiftKey || event.altKey || event.ctrlKey ? noCharacterKey : leftArrowKey;
    const code = event.code || '';
    if (plainCtrl && /^Key[A-Z]$/.test(code)) return code.charCodeAt(3) - 64;
    if ([...key].length === 1 && !(event.altKey && !event.ctrlKey) && !plainCtrl) {
      const at = glyphs ? glyphs.indexOf(key, 32) : -1;
      if ((key.codePointAt(0) || 0) >= 32 && at >= 32 && at !== 127) return at;
    }
    return noCharacterKey;
  }

  /// Sends the keys of the keyboard, the page's keypad and the device's own
  /// keyboard to `host`. Keys typed go to the hidden field `typing` over the
  /// screen, and reach the program while the screen holds the focus (or
  /// nothing does); while one of the page's controls holds it, the keys are
  /// that control's (Enter presses it, and goes no further), the break alone
  /// still reaching the program. On a touch device, touching the screen
  /// opens the device's keyboard there. `announce` says a text to a screen
  /// reader (Stop's question).
  /**
   * @param {any} host the pageHost.Host
   * @param {{ screen: HTMLElement, typing: HTMLInputElement, keypad: HTMLElement, announce: (text: string) => void }} elements
   * @returns {() => void} gives the screen (its typing field) the focus
   */
  function wire(host, { screen, typing, keypad, announce }) {
    const focusScreen = () => pageFocus.toScreen(typing);
    screen.addEventListener('click', () => typing.focus({ preventScroll: true }));
    pageFocus.keepFromPointer(document.body);

    window.addEventListener('keydown', (event) => {
      if (pageFocus.onControl(typing)) {
        if (keyCode(event, host.screen.glyphs) !== 'break') return;
      }
      if (host.pressKey(event) && !/^F\d+$/.test(event.key)) event.preventDefault();
    });
    window.addEventListener('pointerdown', () => host.allowSound());

    // What a device's keyboard types without a key of its own (a keydown of
    // an unidentified key) arrives as input to the field.
    typing.addEventListener('input', (/** @type {any} */ event) => {
      if (event.isComposing) return;
      if (event.inputType === 'deleteContentBackward') {
        host.pressKey({ key: 'Backspace' });
      } else if (event.inputType === 'insertLineBreak') {
        host.pressKey({ key: 'Enter' });
      } else {
        for (const character of typing.value) host.pressKey({ key: character });
      }
      typing.value = '';
    });
    typing.addEventListener('compositionend', () => {
      for (const character of typing.value) host.pressKey({ key: character });
      typing.value = '';
    });

    // The keypad's keys go the keyboard's way; a tap keeps the focus where it
    // was, so no device keyboard opens for it. The keypad is one stop of
    // Tab, its arrows going from key to key. Stop asks for a second press
    // within stopArmedMilliseconds, by a tap or by the keyboard alike: one
    // tap beside Enter stops nothing.
    pageFocus.rove(keypad);
    for (const key of keypad.querySelectorAll('button')) {
      if (key.id === 'more-keys') {
        // The keys pupils seldom need (. - + E), shown at one key's asking.
        key.addEventListener('click', () => {
          const rare = /** @type {HTMLElement} */ (keypad.querySelector('#rare-keys'));
          rare.hidden = !rare.hidden;
          key.setAttribute('aria-expanded', String(!rare.hidden));
          pageFocus.settleRow(keypad);
        });
      } else if (key.dataset.key === 'Cancel') {
        key.addEventListener('click', () => stopTapped(host, key, announce));
      } else {
        key.addEventListener('click', () => host.pressKey({ key: key.dataset.key }));
      }
    }
    return focusScreen;
  }

  const stopArmedMilliseconds = 3000;

  /// A tap on the keypad's Stop button `button`: the first arms it (it then
  /// asks for a second tap), a second within stopArmedMilliseconds stops.
  /**
   * @param {any} host
   * @param {HTMLButtonElement} button
   * @param {(text: string) => void} announce
   */
  function stopTapped(host, button, announce) {
    if (button.dataset.armed) {
      clearTimeout(Number(button.dataset.armed));
      disarmStop(button);
      host.pressKey({ key: 'Cancel' });
      return;
    }
    button.dataset.label = button.textContent;
    // The same place and size, so that the second tap finds it where the first
    // did; its question shorter than its name.
    button.style.minWidth = `${button.offsetWidth}px`;
    button.textContent = 'Ξανά; / Again?';
    announce('Πατήστε ξανά «Διακοπή» για να σταματήσει / Press Stop again to stop');
    button.dataset.armed = String(setTimeout(() => disarmStop(button), stopArmedMilliseconds));
  }

  /** @param {HTMLElement} button */
  function disarmStop(button) {
    if (!button.dataset.armed) return;
    delete button.dataset.armed;
    button.textContent = button.dataset.label || '';
    button.style.minWidth = '';
  }

  return Object.freeze({ keyCode, wire, disarmStop });
})();
