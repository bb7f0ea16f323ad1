// A run: the folder opened (moving in an earlier page's files), a fresh
// instance of the program made and started, and its end shown with its exit
// status; Run again starts another. pageRun.
'use strict';

const pageRun = (() => {
  /**
   * The summary of the files stored before this run (after a reload), when
   * they are one denominator's: a row for each radix finished, in order.
   * @param {PageContext} context
   */
  function showStoredSummary(context) {
    const finished = pageFileList
      .entries(context)
      .filter((entry) => entry.complete)
      .map((entry) => pageNames.parse(entry.name))
      .filter((parsed) => parsed !== null);
    if (!finished.length || new Set(finished.map((parsed) => parsed.denominator)).size !== 1) return;
    for (const { denominator, radix } of finished) context.summary.radixFinished(Number(denominator), radix);
    context.summary.showSoon();
  }

  /**
   * The page as a run begins.
   * @param {PageContext} context
   */
  function begin(context) {
    const { elements } = context;
    elements.again.hidden = true;
    context.run = pageContext.freshRun();
    delete elements.screen.dataset.exitStatus;
    pageStateLine.say(context, pageStateLine.texts.loading);
    elements.detail.textContent = '';
    elements.storeNote.textContent = '';
  }

  /**
   * One run of the program, to its end.
   * @param {PageContext} context
   */
  async function run(context) {
    begin(context);
    const { host, store, elements } = context;
    let status;
    try {
      const module = await createKlasmata({
        host,
        noInitialRun: true,
        print: (/** @type {string} */ text) => {
          context.run.output += text;
        },
        printErr: (/** @type {string} */ text) => console.warn(text),
      });
      host.reset(module);
      store.beginRun(module);
      context.summary.watch(store);
      showStoredSummary(context);
      pageFileList.show(context);
      context.focusScreen();
      status = await module.ccall('main', 'number', ['number', 'number'], [0, 0], { async: true });
    } catch (error) {
      end(context, 'page');
      elements.detail.textContent = String(error);
      elements.screen.dataset.exitStatus = 'error';
      return;
    }
    await store.settle();
    end(context, status !== 0 ? 'error' : host.breakRequested() ? 'stopped' : 'finished');
    pageFileList.show(context);
    elements.screen.dataset.exitStatus = String(status);
    const output = context.run.output;
    elements.detail.textContent = (output ? `${output}\n` : '') + `κατάσταση εξόδου ${status} / exit status ${status}`;
  }

  /**
   * The run has ended, as `ending` says.
   * @param {PageContext} context
   * @param {RunState['ending']} ending
   */
  function end(context, ending) {
    context.run.ending = ending;
    context.host.setState('ended');
    pageStateLine.show(context);
  }

  /**
   * Opens the folder (moving in an earlier page's files), then runs.
   * @param {PageContext} context
   * @param {boolean} lease
   */
  async function openAndRun(context, lease) {
    const { elements, store } = context;
    pageStateLine.say(context, pageStateLine.texts.loading);
    let opened;
    try {
      opened = await store.openFolder(lease);
      document.body.dataset.store = opened.kind;
    } catch (error) {
      pageStateLine.say(context, pageStateLine.texts.pageError);
      elements.detail.textContent = `Δεν ανοίγει ο χώρος αποθήκευσης / The storage does not open: ${error}`;
      elements.screen.dataset.exitStatus = 'error';
      return;
    }
    pageFileList.show(context);
    pageKeeping.atOpen(context);
    run(context);
    elements.storeNote.textContent = openedNote(opened);
  }

  /**
   * What the store's note says once the folder is open: the files moved in,
   * and why the private file system was not used.
   * @param {{ moved: number, fallback: string }} opened
   */
  function openedNote(opened) {
    const notes = [];
    if (opened.moved) {
      notes.push(
        `Μεταφέρθηκαν ${opened.moved} αρχεία της προηγούμενης σελίδας / ` +
          `${opened.moved} files of the earlier page moved in`,
      );
    }
    if (opened.fallback) {
      notes.push(
        `Τα αρχεία μένουν στο IndexedDB του φυλλομετρητή / The files are kept in the browser's ` +
          `IndexedDB: the private file system was refused (${opened.fallback})`,
      );
    }
    return notes.join('. ');
  }

  /**
   * Run again.
   * @param {PageContext} context
   */
  function wire(context) {
    context.elements.again.onclick = () => run(context);
  }

  return Object.freeze({ openAndRun, wire });
})();
