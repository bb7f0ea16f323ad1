// The file list: the folder's results files, one entry a radix file, each
// finished one with its size and its Download, UTF-8 and View buttons, each
// other one told as being written or incomplete, or as changed outside the
// page. The list is the store: read again from the browser's storage when
// the page comes back into view, before each action on the files, and as
// the program asks for a denominator; a file gone or changed outside the
// page is said in words by name. pageFileList.
'use strict';

const pageFileList = (() => {
  /** @typedef {{ name: string, size: number, complete: boolean, changedFrom: number }} Entry */
  /** @typedef {{ gone: { name: string }[], changed: { name: string, was: number, size: number }[], fresh: boolean }} Scan */

  /**
   * The folder's results files, one entry per radix file: a complete file
   * (stored for good under its final name, whole), or one whose radix did
   * not finish (its final name empty, the part written kept under the
   * temporary name, being written now, or not yet stored).
   * @param {PageContext} context
   * @returns {Entry[]}
   */
  function entries(context) {
    const files = context.store.listFolder();
    const byName = new Map(files.map((/** @type {{name: string}} */ file) => [file.name, file]));
    /** @type {Entry[]} */
    const found = [];
    const suffix = pageLayout.partSuffix;
    for (const file of files) {
      if (file.partial) {
        const name = file.name.slice(0, -suffix.length);
        if (!byName.has(name)) found.push({ name, size: 0, complete: false, changedFrom: -1 });
        continue;
      }
      const complete =
        file.size > 0 && file.stored === file.size && file.changedFrom < 0 && !byName.has(`${file.name}${suffix}`);
      found.push({ name: file.name, size: file.size, complete, changedFrom: file.changedFrom });
    }
    return found;
  }

  /**
   * A button of the list.
   * @param {string} className
   * @param {string} text
   * @param {() => void} action
   */
  function button(className, text, action) {
    const made = document.createElement('button');
    made.type = 'button';
    made.className = className;
    made.textContent = text;
    made.onclick = action;
    return made;
  }

  /**
   * The list's line of a finished file: its name, its size beside it, its
   * buttons together below them.
   * @param {PageContext} context
   * @param {Entry} entry
   * @param {HTMLElement} line
   */
  function finishedLine(context, entry, line) {
    const note = document.createElement('span');
    note.className = 'note';
    note.textContent = pageText.sizeText(entry.size);
    const name = entry.name;
    const readable = button('readable', 'UTF-8', () => pageDownloads.readable(context, name));
    readable.title = 'Αντίγραφο σε UTF-8, για tablet και κινητό / A UTF-8 copy, for tablets and phones';
    const buttons = document.createElement('span');
    buttons.className = 'buttons';
    buttons.append(
      button('download', 'Λήψη / Download', () => pageDownloads.file(context, name)),
      readable,
      button('view', 'Προβολή / View', () => pageViewer.view(context, name)),
    );
    line.append(note, buttons);
  }

  /**
   * The note of a file whose radix did not finish.
   * @param {PageContext} context
   * @param {Entry} entry
   */
  function unfinishedNote(context, entry) {
    const note = document.createElement('div');
    note.className = 'note';
    const parsed = pageNames.parse(entry.name);
    const radix = parsed ? String(parsed.radix) : '';
    const { grouped } = pageText;
    note.textContent =
      entry.changedFrom >= 0
        ? `άλλαξε έξω από τη σελίδα: ${grouped(entry.size, '.')} από ${grouped(entry.changedFrom, '.')} byte, ` +
          `δεν δίνεται / changed outside the page: ${grouped(entry.size, ',')} of ` +
          `${grouped(entry.changedFrom, ',')} bytes, not offered`
        : context.host.state === 'ended' || !context.run.writing
          ? `βάση ${radix}: ατελές, δεν ολοκληρώθηκε / radix ${radix}: incomplete, not finished`
          : `βάση ${radix}: γράφεται / radix ${radix}: being written`;
    return note;
  }

  /**
   * The list shown again, with the buttons that depend on it.
   * @param {PageContext} context
   */
  function show(context) {
    const { elements } = context;
    const found = entries(context);
    // Made again only when it changes: a button in use (focused, or being
    // pressed) stays the same element.
    const writing = context.host.state !== 'ended' && context.run.writing;
    const shown = JSON.stringify([found, writing]);
    if (elements.files.dataset.shown !== shown) list(context, found);
    elements.files.dataset.shown = shown;
    elements.downloadAll.disabled = elements.downloadCopies.disabled = !found.some((entry) => entry.complete);
    pageDelete.showOne(context, found);
    pageDelete.enable(context);
    pageStateLine.offerFiles(context);
  }

  /**
   * The list made again of `found`.
   * @param {PageContext} context
   * @param {Entry[]} found
   */
  function list(context, found) {
    const { elements } = context;
    const refocus = pageFocus.held(elements.files, pageFocus.byFile);
    elements.files.textContent = '';
    for (const entry of found) {
      const item = document.createElement('li');
      item.dataset.name = entry.name;
      const line = document.createElement('div');
      line.className = 'line';
      const name = document.createElement('span');
      name.className = 'name';
      name.textContent = entry.name;
      line.append(name);
      if (entry.complete) {
        finishedLine(context, entry, line);
        item.append(line);
      } else {
        item.className = 'unfinished';
        item.append(line, unfinishedNote(context, entry));
      }
      elements.files.append(item);
    }
    refocus();
  }

  /**
   * A list of names with their sizes found and stored, in one language.
   * @param {Scan['changed']} changed
   * @param {string} separator
   * @param {string} of
   * @param {string} bytes
   */
  function sizesFound(changed, separator, of, bytes) {
    const { grouped } = pageText;
    return changed
      .map((file) => `${file.name} (${grouped(file.size, separator)} ${of} ${grouped(file.was, separator)} ${bytes})`)
      .join(', ');
  }

  /**
   * Says in words, in the store's note, what a scan found changed outside
   * the page: the folder cleared, the files gone, the files changed. Gives
   * whether it found anything.
   * @param {PageContext} context
   * @param {Scan} scan
   */
  function sayScan(context, scan) {
    const gone = scan.gone.map((file) => file.name).filter((name) => !name.endsWith(pageLayout.partSuffix));
    const notes = [];
    if (scan.fresh) {
      notes.push(
        'Τα δεδομένα της σελίδας σβήστηκαν από τον φυλλομετρητή: η επόμενη εκτέλεση αρχίζει σε νέο φάκελο / ' +
          "The page's data was cleared in the browser: the next run starts in a fresh folder",
      );
    }
    if (gone.length) {
      const names = gone.join(', ');
      notes.push(
        `Δεν είναι πια στον φυλλομετρητή (σβήστηκαν έξω από τη σελίδα): ${names} / ` +
          `No longer in the browser (removed outside the page): ${names}`,
      );
    }
    if (scan.changed.length) {
      notes.push(
        `Άλλαξαν έξω από τη σελίδα και δεν δίνονται: ${sizesFound(scan.changed, '.', 'από', 'byte')} / ` +
          `Changed outside the page, not offered: ${sizesFound(scan.changed, ',', 'of', 'bytes')}`,
      );
    }
    if (!notes.length) return false;
    context.elements.storeNote.textContent = `${notes.join('. ')}.`;
    return true;
  }

  /**
   * The folder read again from the browser's storage, what changed outside
   * the page said, and the list shown again when it changed.
   * @param {PageContext} context
   */
  async function refresh(context) {
    const scan = await context.store.rescan();
    const found = sayScan(context, scan);
    // (The list is drawn again only when it changed.)
    if (found) show(context);
    return found;
  }

  /**
   * Whether the file `name` is still whole in the browser's storage, after
   * the folder is read again; when it is not, said in words.
   * @param {PageContext} context
   * @param {string} name
   */
  async function whole(context, name) {
    const found = await refresh(context);
    const entry = entries(context).find((listed) => listed.name === name);
    if (entry && entry.complete) return true;
    if (!found) sayNotWhole(context, name);
    return false;
  }

  /**
   * Says in words that the file `name` is not whole: changed outside the
   * page (its size found and its size here), or gone.
   * @param {PageContext} context
   * @param {string} name
   */
  function sayNotWhole(context, name) {
    const entry = entries(context).find((listed) => listed.name === name);
    const { grouped } = pageText;
    context.elements.storeNote.textContent =
      entry && entry.changedFrom >= 0
        ? `Το ${name} άλλαξε έξω από τη σελίδα και δεν δίνεται: ${grouped(entry.size, '.')} από ` +
          `${grouped(entry.changedFrom, '.')} byte / ${name} was changed outside the page, not offered: ` +
          `${grouped(entry.size, ',')} of ${grouped(entry.changedFrom, ',')} bytes`
        : `Το ${name} δεν είναι πια στον φυλλομετρητή / ${name} is no longer in the browser`;
  }

  /**
   * The file `name` as the store holds it, or null, said in words, when its
   * bytes are not all there (found as it is read back).
   * @param {PageContext} context
   * @param {string} name
   * @returns {Promise<File | null>}
   */
  async function blobIfWhole(context, name) {
    try {
      return await context.store.fileBlob(name);
    } catch (error) {
      if (!(error instanceof Error) || error.name !== 'FileChangedError') throw error;
      sayNotWhole(context, name);
      return null;
    }
  }

  /**
   * The file `name`, once the folder is read again, if it is whole; else
   * null, said in words.
   * @param {PageContext} context
   * @param {string} name
   */
  async function wholeBlob(context, name) {
    return (await whole(context, name)) ? blobIfWhole(context, name) : null;
  }

  /**
   * At the program's turn: as it asks for a denominator, before a new
   * listing's first file call, the folder is read again (the program's wait
   * for the key waits for the scan too), once per question.
   * @param {PageContext} context
   */
  function atTurn(context) {
    const { host, run } = context;
    const asking = host.entry() === 'number';
    if (asking === run.scanAsked) return;
    run.scanAsked = asking;
    if (asking) refreshReported(context);
  }

  /**
   * refresh, its failure reported in words.
   * @param {PageContext} context
   */
  function refreshReported(context) {
    return refresh(context).catch((error) =>
      pageReporter.report(context, 'Δεν διαβάστηκε ξανά ο φάκελος', 'The folder was not read again', error),
    );
  }

  /**
   * The folder read again whenever the page comes back into view.
   * @param {PageContext} context
   */
  function watch(context) {
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'visible') refreshReported(context);
    });
  }

  return Object.freeze({ entries, show, refresh, blobIfWhole, wholeBlob, atTurn, watch });
})();
