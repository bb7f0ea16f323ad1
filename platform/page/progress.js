// The progress row: the radix being listed and its fraction last shown,
// while a listing goes on, at the pause after it and after the end; and
// following the program's notes, whether it writes results files now.
// pageProgress.
'use strict';

const pageProgress = (() => {
  /**
   * A note as a key that tells notes apart.
   * @param {{ radix: number, fraction: number, fractions: number, notes: number }} note
   */
  function noteKey(note) {
    return `${note.radix} ${note.fraction} ${note.fractions} ${note.notes}`;
  }

  /**
   * Follows the program: whether it writes results files now.
   * @param {PageContext} context
   */
  function follow(context) {
    const { host, run } = context;
    const note = noteKey(host.progress());
    if (note !== run.lastNote) {
      run.lastNote = note;
      run.writing = host.progress().radix > 0;
    }
    if (host.state === 'ended') run.writing = false;
  }

  /**
   * The progress row shown, or hidden.
   * @param {PageContext} context
   */
  function show(context) {
    follow(context);
    const { host, run, elements } = context;
    if (host.state === 'running' || host.state === 'waiting') pageStateLine.showRun(context);
    const note = host.progress();
    // A new radix has begun: its file shows in the list as being written.
    if (note.radix !== run.shownRadix) {
      run.shownRadix = note.radix;
      pageFileList.show(context);
    }
    const shown = note.radix > 0 && !(host.state === 'waiting' && run.lastNote === run.noteAtResume);
    elements.progressRow.hidden = !shown;
    if (!shown) return;
    const place = note.radix - pageLayout.lowestRadix + 1;
    const count = pageLayout.radixCount;
    const [fraction, fractions] = [note.fraction, note.fractions];
    const greek =
      `Βάση ${note.radix} (${place} από ${count}) · κλάσμα ${pageText.grouped(fraction, '.')} από ` +
      `${pageText.grouped(fractions, '.')}`;
    const english =
      ` / Radix ${note.radix} (${place} of ${count}) · fraction ${pageText.grouped(fraction, ',')} of ` +
      `${pageText.grouped(fractions, ',')}`;
    pageText.showBoth(elements.progressText, greek, english);
    elements.progressBar.value = (place - 1 + fraction / fractions) / count;
  }

  return Object.freeze({ follow, show });
})();
