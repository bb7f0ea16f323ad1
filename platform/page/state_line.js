// The state line: what the run is doing (loading, waiting for Enter or the
// denominator, working, how it ended), and with it which of the run's keys
// and buttons are offered, the key the program waits for marked on the
// keypad (ΕΝΤΕΡ, as the screen names it), and at the end a way to the
// files. A screen reader hears it change (a status), and at each wait and
// at the end what the screen shows (pageAnnouncer). pageStateLine.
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
    pageFocus.settleRow(elements.keypad);
    pageDelete.enable(context);
    elements.again.hidden = state !== 'ended';
    offerFiles(context);
    document.body.dataset.state = state;
    if (active) {
      showRun(context);
    } else {
      elements.keypad.dataset.awaits = '';
      if (state === 'ended' && run.ending) say(context, endings[run.ending]);
    }
    pageProgress.show(context);
    pageAnnouncer.follow(context);
    if (state === 'waiting') pageFit.showPrompt(context);
  }

  /**
   * While the program runs: what it waits for, as its own note says (the
   * screen shows that prompt already while the page stores what came
   * before it), else that it works.
   * @param {PageContext} context
   */
  function showRun(context) {
    const entry = context.host.entry();
    context.elements.keypad.dataset.awaits = entry;
    const text =
      entry === 'line'
        ? 'Περιμένει το ΕΝΤΕΡ σου / Waiting for your Enter'
        : entry === 'number'
          ? 'Περιμένει τον παρονομαστή / Waiting for the denominator'
          : 'Υπολογίζει / Working';
    say(context, text);
  }

  /**
   * At the end, with files finished: the way to them offered.
   * @param {PageContext} context
   */
  function offerFiles(context) {
    const { elements, host } = context;
    elements.toFiles.hidden = !(host.state === 'ended' && elements.files.querySelector('button.download'));
  }

  /**
   * The way to the files at the end: their list brought into sight, its
   * heading given the focus (Tab then goes on to its buttons).
   * @param {PageContext} context
   */
  function wire(context) {
    const { toFiles, filesHeading } = context.elements;
    toFiles.onclick = () => {
      filesHeading.scrollIntoView({ block: 'start' });
      filesHeading.focus({ preventScroll: true });
    };
  }

  return Object.freeze({ texts, say, show, showRun, offerFiles, wire });
})();
