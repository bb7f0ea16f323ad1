// One page at a time keeps the folder: a second tab waits for the first,
// through navigator.locks where the page has it, else through the store's
// lease (store_worker.js). pageTabLock.
'use strict';

const pageTabLock = (() => {
  /**
   * Calls `open(lease)` once this page holds the folder: `lease` true when
   * the store's lease must hold it.
   * @param {PageContext} context
   * @param {(lease: boolean) => void} open
   */
  function hold(context, open) {
    if (!navigator.locks) {
      open(true);
      return;
    }
    const held = () => {
      open(false);
      // Held as long as the page lives.
      return new Promise(() => {});
    };
    navigator.locks.request('klasmata-folder', { ifAvailable: true }, (lock) => {
      if (lock) return held();
      pageStateLine.say(context, pageStateLine.texts.otherTab);
      navigator.locks.request('klasmata-folder', held);
      return undefined;
    });
  }

  return Object.freeze({ hold });
})();
