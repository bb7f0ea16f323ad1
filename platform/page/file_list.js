// The file list: the folder's results files, one entry a radix file, each
// finished one with its size and its Download, UTF-8 and View buttons, each
// other one told as being written or incomplete. pageFileList.
'use strict';

const pageFileList = (() => {
  /** @typedef {{ name: string, size: number, complete: boolean }} Entry */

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
        if (!byName.has(name)) found.push({ name, size: 0, complete: false });
        continue;
      }
      const complete = file.size > 0 && file.stored === file.size && !byName.has(`${file.name}${suffix}`);
      found.push({ name: file.name, size: file.size, complete });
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
    note.textContent =
      context.host.state === 'ended' || !context.run.writing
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

  return Object.freeze({ entries, show });
})();
