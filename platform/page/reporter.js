// The page's one failure reporter: a user's action that fails says so in
// words, in the store's note, and on the console as an error; so does any
// promise of the page's that fails with nobody to hear it. Each action run
// through here marks its end on the page (data-action on the body, "NAME
// done" or "NAME failed"), which the tests wait for. pageReporter.
'use strict';

const pageReporter = (() => {
  /**
   * Says in words that `what` failed, and why.
   * @param {PageContext} context
   * @param {string} greek
   * @param {string} english
   * @param {unknown} error
   */
  function report(context, greek, english, error) {
    context.elements.storeNote.textContent = `${greek} / ${english}: ${describe(error)}`;
    console.error(`${english}: ${describe(error)}`);
  }

  /**
   * An error in words: its name and message, or itself.
   * @param {unknown} error
   */
  function describe(error) {
    if (error instanceof Error) return `${error.name}: ${error.message}`;
    return String(error);
  }

  /**
   * The user's action `action`, named `name`, as a handler: run, its
   * failure reported in words (`greek`, `english`: what could not be done).
   * @param {PageContext} context
   * @param {string} name
   * @param {string} greek
   * @param {string} english
   * @param {(...args: any[]) => unknown} action
   * @returns {(...args: any[]) => Promise<void>}
   */
  function guard(context, name, greek, english, action) {
    return async (...args) => {
      try {
        await action(...args);
        document.body.dataset.action = `${name} done`;
      } catch (error) {
        report(context, greek, english, error);
        document.body.dataset.action = `${name} failed`;
      }
    };
  }

  /**
   * Reports the page's promises that fail unheard.
   * @param {PageContext} context
   */
  function watch(context) {
    window.addEventListener('unhandledrejection', (event) => {
      report(context, 'Σφάλμα της σελίδας', 'Page error', event.reason);
    });
  }

  return Object.freeze({ report, describe, guard, watch });
})();
