// Whether the browser keeps the results files: said before the run, from
// what the browser tells (its storage granted as lasting, or not yet); once
// the first file is stored, the browser asked to keep them for good
// (navigator.storage.persist) and its answer said. A browser does not tell
// a page that its window is private (its storage then lasts only until the
// window closes): the words say so rather than guess. The line stands above
// the files, its state on it (data-keeping: unknown, asking, kept,
// refused). pageKeeping.
'use strict';

const pageKeeping = (() => {
  const texts = Object.freeze({
    unknown: [
      'Ο φυλλομετρητής δεν έχει πει ακόμη ότι θα κρατήσει αυτά τα αρχεία: σε ιδιωτικό παράθυρο ' +
        'ή σε λογαριασμό επισκέπτη χάνονται μόλις κλείσει το παράθυρο, και μια σελίδα δεν μπορεί ' +
        'να ξέρει αν το παράθυρό της είναι τέτοιο.',
      ' / The browser has not said yet that it keeps these files: in a private window or a guest ' +
        'session they go when the window closes, and a page cannot tell whether its window is one.',
    ],
    asking: [
      'Ο φυλλομετρητής ρωτά αν θα κρατήσει αυτά τα αρχεία για πάντα.',
      ' / The browser asks whether to keep these files for good.',
    ],
    kept: [
      'Ο φυλλομετρητής κρατά αυτά τα αρχεία για πάντα, μέχρι να τα σβήσετε.',
      ' / These files are kept for good: the browser keeps them until you delete them.',
    ],
    refused: [
      'Ο φυλλομετρητής μπορεί να σβήσει αυτά τα αρχεία: κατεβάστε τα. Σε ιδιωτικό παράθυρο ή σε ' +
        'λογαριασμό επισκέπτη χάνονται μόλις κλείσει το παράθυρο.',
      ' / The browser may clear these files: download them. In a private window or a guest session ' +
        'they go when the window closes.',
    ],
  });

  /**
   * The line above the files, made the first time.
   * @param {PageContext} context
   */
  function line(context) {
    const found = document.getElementById('keeping');
    if (found) return found;
    const made = document.createElement('p');
    made.id = 'keeping';
    made.className = 'note';
    made.setAttribute('aria-live', 'polite');
    // As the store's note reads, beside it.
    Object.assign(made.style, { fontSize: '0.85rem', margin: '0.4rem 0' });
    context.elements.files.before(made);
    return made;
  }

  /**
   * The line says `state`.
   * @param {PageContext} context
   * @param {'unknown' | 'asking' | 'kept' | 'refused'} state
   */
  function say(context, state) {
    const element = line(context);
    element.dataset.keeping = state;
    const [greek, english] = texts[state];
    pageText.showBoth(element, greek, english);
  }

  /**
   * Before the run: what the browser tells already.
   * @param {PageContext} context
   */
  async function atOpen(context) {
    let kept = false;
    try {
      kept = Boolean(navigator.storage && (await navigator.storage.persisted()));
    } catch (error) {
      // A browser that does not tell.
    }
    const state = line(context).dataset.keeping;
    if (state === 'asking' || state === 'refused') return;
    say(context, kept ? 'kept' : 'unknown');
    // Files stored already (after a reload): the browser asked now.
    await atStored(context);
  }

  /**
   * As the files stored change: once the first results file is stored, the
   * browser is asked to keep them for good, once, and its answer said.
   * @param {PageContext} context
   */
  async function atStored(context) {
    const state = line(context).dataset.keeping;
    if (state !== 'unknown' || !pageFileList.entries(context).some((entry) => entry.complete)) return;
    if (!navigator.storage || typeof navigator.storage.persist !== 'function') {
      say(context, 'refused');
      return;
    }
    say(context, 'asking');
    let kept = false;
    try {
      kept = await navigator.storage.persist();
    } catch (error) {
      // Refused by throwing.
    }
    say(context, kept ? 'kept' : 'refused');
  }

  return Object.freeze({ atOpen, atStored });
})();
