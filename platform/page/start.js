// The page's start: its modules made and wired together, the layout fitted,
// then the folder held for this page alone, opened, and the program
// started. The last of the page's scripts; see doc/page.md for their order.
'use strict';

(() => {
  const elements = pageContext.elements();
  /** @type {PageContext} */
  const context = {
    elements,
    run: pageContext.freshRun(),
    host: null,
    store: null,
    screen: new pageScreen.Screen(elements.screen),
    summary: null,
    division: pageDivisionView.fresh(),
    focusScreen: () => {},
  };
  pageReporter.watch(context);
  context.store = new pageStore.Store(elements.storeWorker.textContent, {
    onStored: () => {
      pageFileList.show(context);
      pageKeeping.atStored(context);
    },
    onFailure: (/** @type {number} */ code, /** @type {string} */ message) => {
      elements.storeNote.textContent =
        code === pageLayout.storeFull
          ? 'Ο χώρος αποθήκευσης του φυλλομετρητή γέμισε: τα αρχεία που τελείωσαν μένουν ακέραια. ' +
            "Σβήστε αποτελέσματα για να συνεχίσετε. / The browser's storage is full: the files " +
            'finished are kept whole. Delete results to go on.'
          : `Δεν σώθηκαν τα αρχεία / Files not saved: ${message}`;
    },
    onBusy: () => pageStateLine.say(context, pageStateLine.texts.busy),
    onLost: () => pageStateLine.say(context, pageStateLine.texts.lost),
  });
  context.host = new pageHost.Host(context.screen, context.store, {
    onState: () => {
      pageStateLine.show(context);
      if (context.host.state !== 'running') context.summary.atQuiet();
    },
    onDraw: () => pageProgress.show(context),
    onTurn: () => {
      pageRoom.atTurn(context);
      pageFileList.atTurn(context);
    },
  });
  context.focusScreen = pageKeys.wire(context.host, {
    screen: elements.screen,
    typing: elements.typing,
    keypad: elements.keypad,
    announce: (/** @type {string} */ text) => pageAnnouncer.say(context, text),
  });
  pageLanguages.watch([elements.bar, elements.panel, elements.announce, elements.viewer]);
  context.summary = new pageSummary.Summary(
    elements.summary,
    elements.summaryDownload,
    () => context.focusScreen(),
    () => pageDivisionView.program(context),
    () => context.host.state !== 'running',
  );
  pageDivisionView.wire(context);
  pageTestHooks.install(context);
  // Until a run begins (or while another tab holds the folder), no key or
  // button of the run's is offered.
  pageStateLine.show(context);
  pageDownloads.wire(context);
  pageViewer.wire(context);
  pageStateLine.wire(context);
  pageDelete.wire(context);
  pageRun.wire(context);
  pageFileList.watch(context);
  // Leaving the page while a file is on its way to the store asks first.
  window.addEventListener('beforeunload', (event) => {
    if (!context.store.busy()) return;
    event.preventDefault();
    event.returnValue = '';
  });
  window.addEventListener('pagehide', () => context.store.release());
  pageFit.watch(elements);
  // The instance of the program that gives the summary's rows and the long
  // division's steps, made while the page has nothing else to do.
  (window.requestIdleCallback || setTimeout)(() => pageDivisionView.program(context));
  pageTabLock.hold(context, (lease) => pageRun.openAndRun(context, lease));
})();
