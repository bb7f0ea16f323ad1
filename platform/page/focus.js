// The focus: where the keys go. The screen (its hidden typing field) holds
// it unless the keyboard (Tab) put it on one of the page's controls; a
// pointer never moves it (a tap on Download leaves the keys going to the
// program), so a control holds it only when the keyboard put it there. A
// list made again keeps the focus on the same control of the new one; a
// row of keys is one stop of Tab, its arrows going from key to key.
// pageFocus.
'use strict';

const pageFocus = (() => {
  /**
   * Whether `element` could hold the focus now.
   * @param {Element | null} element
   * @returns {element is HTMLElement}
   */
  function focusable(element) {
    return (
      element instanceof HTMLElement &&
      element.isConnected &&
      !(/** @type {HTMLButtonElement} */ (element).disabled) &&
      !element.closest('[hidden], [inert]')
    );
  }

  /**
   * Whether one of the page's controls holds the focus, other than the
   * screen: then the keys are that control's.
   * @param {HTMLElement} typing the screen's typing field
   */
  function onControl(typing) {
    const held = document.activeElement;
    return focusable(held) && held !== document.body && held !== typing;
  }

  /**
   * A pointer pressed on a control of `root` leaves the focus where it is,
   * except in a dialog, whose controls take it as in any page (the keys
   * there are the dialog's, never the program's).
   * @param {HTMLElement} root
   */
  function keepFromPointer(root) {
    for (const type of ['pointerdown', 'mousedown']) {
      root.addEventListener(type, (event) => {
        const target = event.target instanceof Element ? event.target : null;
        if (target && target.closest('button, summary') && !target.closest('dialog, [role="dialog"]')) {
          event.preventDefault();
        }
      });
    }
  }

  /**
   * The screen given the focus, unless the keyboard holds it at another
   * control that is still there.
   * @param {HTMLElement} typing
   */
  function toScreen(typing) {
    if (onControl(typing)) return;
    typing.focus({ preventScroll: true });
  }

  /**
   * Before `container`'s content is made again: the control of it that holds
   * the focus, if one does, named by `key` (what it does); the call
   * returned gives the focus to its like in the new content.
   * @param {HTMLElement} container
   * @param {(control: HTMLElement) => string} key
   * @returns {() => void}
   */
  function held(container, key) {
    const holder = document.activeElement;
    if (!(holder instanceof HTMLElement) || !container.contains(holder)) return () => {};
    const was = key(holder);
    return () => {
      if (container.contains(holder)) return;
      for (const control of container.querySelectorAll('button')) {
        if (key(/** @type {HTMLElement} */ (control)) === was && focusable(control)) {
          /** @type {HTMLElement} */ (control).focus({ preventScroll: true });
          return;
        }
      }
    };
  }

  /**
   * Makes `container`'s content again with `rebuild`, the focus kept (held).
   * @param {HTMLElement} container
   * @param {() => void} rebuild
   * @param {(control: HTMLElement) => string} key
   */
  function keep(container, rebuild, key) {
    const back = held(container, key);
    rebuild();
    back();
  }

  /**
   * A file list's control named by its file and what it does.
   * @param {HTMLElement} control
   */
  function byFile(control) {
    return `${control.closest('[data-name]')?.getAttribute('data-name')} ${control.className}`;
  }

  /**
   * The keys of `group` that could hold the focus now.
   * @param {HTMLElement} group
   */
  function keysOf(group) {
    return /** @type {HTMLButtonElement[]} */ ([...group.querySelectorAll('button')]).filter(focusable);
  }

  /**
   * The one key of `group` that Tab stops at: `chosen`, else the one that
   * held it while it still can, else the first.
   * @param {HTMLElement} group
   * @param {Element | null} [chosen]
   */
  function settleRow(group, chosen = null) {
    const shown = keysOf(group);
    const held = group.querySelector('button[tabindex="0"]');
    const holder = [chosen, held].find((key) => shown.includes(/** @type {HTMLButtonElement} */ (key))) || shown[0];
    for (const key of group.querySelectorAll('button'))
      /** @type {HTMLElement} */ (key).tabIndex = key === holder ? 0 : -1;
  }

  /**
   * `group`'s buttons as one stop of Tab (role toolbar): the last one used
   * holds it; the arrows, Home and End go from key to key.
   * @param {HTMLElement} group
   */
  function rove(group) {
    group.addEventListener('focusin', (event) => settleRow(group, /** @type {Element} */ (event.target)));
    group.addEventListener('keydown', (event) => {
      const shown = keysOf(group);
      const at = shown.indexOf(/** @type {HTMLButtonElement} */ (event.target));
      if (at < 0 || event.ctrlKey || event.altKey || event.metaKey) return;
      const to = /** @type {Record<string, number>} */ ({
        ArrowLeft: at - 1,
        ArrowRight: at + 1,
        Home: 0,
        End: shown.length - 1,
      })[event.key];
      if (to === undefined) return;
      event.preventDefault();
      shown[(to + shown.length) % shown.length].focus();
    });
    settleRow(group);
  }

  return Object.freeze({ focusable, onControl, keepFromPointer, toScreen, held, keep, byFile, rove, settleRow });
})();
