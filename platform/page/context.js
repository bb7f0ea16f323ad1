// What the panel's modules share, passed to each of them: the page's
// elements, the host, the store, the screen, the summary, the focus, and the
// state of the run being followed. Made once by start.js. pageContext.
'use strict';

/**
 * The state of the run the panel follows, from one run to the next.
 * @typedef {object} RunState
 * @property {string} output what the program printed
 * @property {boolean} writing results files are being written: from the first fraction listed until the program is back at its start (its progress note at radix 0) or has ended
 * @property {string} lastNote the last progress note followed
 * @property {string} noteAtResume the progress note when the program last took a key after a wait
 * @property {'' | 'finished' | 'stopped' | 'error' | 'page'} ending how the run ended
 * @property {number} shownRadix the radix of the last progress shown
 * @property {number} checkedRoom the denominator whose room was checked
 * @property {Announced} announced the screen as a screen reader last heard it (pageAnnouncer)
 * @property {boolean} scanAsked the program asks for a denominator, and the folder was read again for it
 */

/**
 * An instance of the program, as emscripten makes it: its memory, and the
 * calls into it.
 * @typedef {object} ProgramModule
 * @property {Int32Array} HEAP32
 * @property {Uint8Array} HEAPU8
 * @property {Uint32Array} HEAPU32
 * @property {Float64Array} HEAPF64
 * @property {(name: string, returns: string | null, types: string[], args: unknown[], options?: object) => any} ccall
 */

/**
 * The page's elements the panel uses.
 * @typedef {ReturnType<typeof pageContext.elements>} Elements
 */

/**
 * @typedef {object} PageContext
 * @property {Elements} elements
 * @property {RunState} run
 * @property {any} host the pageHost.Host
 * @property {any} store the pageStore.Store
 * @property {any} screen the pageScreen.Screen
 * @property {any} summary the pageSummary.Summary
 * @property {any} division the long division's view (pageDivisionView's DivisionState)
 * @property {() => void} focusScreen gives the screen (its typing field) the focus
 */

const pageContext = (() => {
  /**
   * The element of `id`.
   * @param {string} id
   * @returns {HTMLElement}
   */
  function byId(id) {
    const element = document.getElementById(id);
    if (!element) throw new Error(`the page has no #${id}`);
    return element;
  }

  /** The page's elements the panel uses. */
  function elements() {
    return {
      page: byId('page'),
      screen: byId('screen'),
      screenArea: byId('screen-area'),
      screenFrame: byId('screen-frame'),
      typing: /** @type {HTMLInputElement} */ (byId('typing')),
      bar: byId('bar'),
      panel: byId('panel'),
      keypad: byId('keypad'),
      stop: /** @type {HTMLButtonElement} */ (byId('stop')),
      again: /** @type {HTMLButtonElement} */ (byId('again')),
      toFiles: /** @type {HTMLButtonElement} */ (byId('to-files')),
      filesHeading: byId('files-heading'),
      announce: byId('announce'),
      deleteAll: /** @type {HTMLButtonElement} */ (byId('delete')),
      deleteOne: byId('delete-one'),
      downloadAll: /** @type {HTMLButtonElement} */ (byId('download-all')),
      downloadCopies: /** @type {HTMLButtonElement} */ (byId('download-all-utf8')),
      state: byId('state'),
      detail: byId('detail'),
      storeNote: byId('store-note'),
      progressRow: byId('progress-row'),
      progressText: byId('progress-text'),
      progressBar: /** @type {HTMLProgressElement} */ (byId('progress-bar')),
      files: byId('files'),
      summary: byId('summary'),
      division: byId('division'),
      summaryDownload: byId('summary-download'),
      viewer: byId('viewer'),
      viewerName: byId('viewer-name'),
      viewerText: byId('viewer-text'),
      viewerClose: byId('viewer-close'),
      turnHint: byId('turn-hint'),
      storeWorker: byId('store-worker'),
    };
  }

  /**
   * The state of a run before it begins.
   * @returns {RunState}
   */
  function freshRun() {
    return {
      output: '',
      writing: false,
      lastNote: '',
      noteAtResume: '',
      ending: '',
      shownRadix: 0,
      checkedRoom: 0,
      announced: pageAnnouncer.fresh(),
      scanAsked: false,
    };
  }

  return Object.freeze({ elements, freshRun });
})();
