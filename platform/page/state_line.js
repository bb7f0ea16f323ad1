// The state line: what the run is doing (loading, waiting for Enter or the
// denominator, working, how it ended), and with it which of the run's keys
// and buttons are offered. pageStateLine.
'use strict';

const pageStateLine = (() => {
  const endings = Object.freeze({
    finished: 'Τελείωσε / Finished',
    stopped: 'Σταμάτησε / Stopped',
    error: 'Σταμάτησε από σφάλμα / Stopped by an error',
    page: 'Σφάλμα της σελίδας / Page error',
  });

  /** What the state line says at other moments. */
  const texts = Object.freeze({
    loading: 'Φόρτωση / Loading',
    pageError: endings.page,
    busy:
      'Η σελίδα τρέχει σε άλλη καρτέλα: περιμένει να κλείσει εκείνη / ' +
      'The page is running in another tab: waiting for it to close',
    lost: 'Άλλη καρτέλα πήρε τα αρχεία / Another tab took the files',
    otherTab: 'Η σελίδα είναι ανοιχτή και σε άλλη καρτέλα / The page is open in another tab',
  });

  /**
   * The state line says `text`.
   * @param {PageContext} context
   * @param {string} text
   */
  function say(context, text) {
    if (context.elements.state.textContent !== text) context.elements.state.textContent = text;
  }

  /**
   * The run's state shown: the state line, the keys and buttons offered,
   * the progress.
   * @param {PageContext} context
   */
  function show(context) {
    pageProgress.follow(context);
    const { host, elements, run } = context;
    const state = host.state;
    const active = state === 'running' || state === 'waiting';
    if (state === 'running' && document.body.dataset.state === 'waiting') run.noteAtResume = run.lastNote;
    elements.stop.disabled = !active;
    if (!active) pageKeys.disarmStop(elements.stop);
    for (const key of elements.keypad.querySelectorAll('button')) key.disabled = !active;
    elements.deleteAll.disabled = !pageDelete.offered(context);
    elements.again.hidden = state !== 'ended';
    document.body.dataset.state = state;
    if (active) {
      showRun(context);
    } else if (state === 'ended' && run.ending) {
      say(context, endings[run.ending]);
    }
    pageProgress.show(context);
  }

  /**
   * While the program runs: what it waits for, as its own note says (the
   * screen shows that prompt already while the page stores what came
   * before it), else that it works.
   * @param {PageContext} context
   */
  function showRun(context) {
    const entry = context.host.entry();
    const text =
      entry === 'line'
        ? 'Περιμένει το ΕΝΤΕΡ σου / Waiting for your Enter'
        : entry === 'number'
          ? 'Περιμένει τον παρονομαστή / Waiting for the denominator'
          : 'Υπολογίζει / Working';
    say(context, text);
  }

  return Object.freeze({ texts, say, show, showRun });
})();
