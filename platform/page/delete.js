// Delete: all the results files, once the run has ended or while it waits
// with no results file being written; or one denominator's, once the run
// has ended or while it waits, unless that B's files are being written (so
// after a reload too, at any prompt); each after the user's yes.
// pageDelete.
'use strict';

const pageDelete = (() => {
  /**
   * Whether Delete is offered now: all the files (`denominator` ''), or
   * those of `denominator` ("0097"); only when there is something to
   * delete, and no run is writing it.
   * @param {PageContext} context
   * @param {string} [denominator]
   */
  function offered(context, denominator = '') {
    const { host, run, store } = context;
    if (host.state !== 'ended' && host.state !== 'waiting') return false;
    /** @type {{ name: string }[]} */
    const files = store.listFolder();
    if (!denominator) return !run.writing && files.length > 0;
    if (run.writing && written(context) === denominator) return false;
    return files.some((file) => file.name.startsWith(`${denominator}_`));
  }

  /**
   * The denominator whose files the run writes now, as its files name it.
   * @param {PageContext} context
   */
  function written(context) {
    const note = context.host.progress();
    return String(note.fractions + 1).padStart(pageLayout.denominatorDigits, '0');
  }

  /**
   * Each Delete button offered or not, as offered() says now.
   * @param {PageContext} context
   */
  function enable(context) {
    const { deleteAll, deleteOne } = context.elements;
    deleteAll.disabled = !offered(context);
    for (const button of deleteOne.querySelectorAll('button')) {
      button.disabled = !offered(context, button.dataset.denominator);
    }
  }

  /**
   * A button for each denominator whose files are stored: deletes those
   * alone, so that B can be run again while the others stay.
   * @param {PageContext} context
   * @param {{ name: string }[]} entries
   */
  function showOne(context, entries) {
    const box = context.elements.deleteOne;
    const denominators = new Set(entries.map((entry) => pageNames.denominatorOf(entry.name)));
    denominators.delete('');
    const shown = [...denominators].join(' ');
    if (box.dataset.shown === shown) return;
    box.dataset.shown = shown;
    const rebuild = () => {
      box.textContent = '';
      for (const denominator of denominators) {
        const button = document.createElement('button');
        button.type = 'button';
        button.dataset.denominator = denominator;
        button.textContent = `Σβήσιμο ${denominator}_* / Delete ${denominator}_*`;
        button.disabled = !offered(context, denominator);
        button.onclick = guarded(context, () => one(context, denominator));
        box.append(button);
      }
    };
    pageFocus.keep(box, rebuild, (button) => button.dataset.denominator || '');
  }

  /**
   * `action` as the user's, its failure said in words.
   * @param {PageContext} context
   * @param {() => Promise<void>} action
   */
  function guarded(context, action) {
    return pageReporter.guard(context, 'delete', 'Δεν σβήστηκαν τα αρχεία', 'The files were not deleted', action);
  }

  /**
   * Deletes the files of `denominator`, once the user says yes.
   * @param {PageContext} context
   * @param {string} denominator
   */
  async function one(context, denominator) {
    if (!offered(context, denominator)) return;
    await pageFileList.refresh(context);
    const names = context.store
      .listFolder()
      .map((/** @type {{name: string}} */ file) => file.name)
      .filter((/** @type {string} */ name) => name.startsWith(`${denominator}_`));
    const listed = names.join(', ');
    if (!confirm(`Να σβηστούν τα αρχεία ${listed}; / Delete the files ${listed}?`)) return;
    if (!offered(context, denominator)) return;
    forget(context);
    for (const name of names) context.store.remove(name);
    await context.store.syncFolder();
    done(context);
  }

  /**
   * Deletes every results file, once the user says yes.
   * @param {PageContext} context
   */
  async function all(context) {
    const button = context.elements.deleteAll;
    if (button.disabled) return;
    await pageFileList.refresh(context);
    if (!confirm('Να σβηστούν όλα τα αρχεία αποτελεσμάτων; / Delete all results files?')) return;
    if (button.disabled) return;
    forget(context);
    await context.store.removeAll();
    done(context);
  }

  /**
   * Before files are deleted to make room: the store's failure forgotten.
   * @param {PageContext} context
   */
  function forget(context) {
    context.store.forgetFailure();
    context.elements.storeNote.textContent = '';
  }

  /**
   * After the deletion: the list again, the focus on the screen.
   * @param {PageContext} context
   */
  function done(context) {
    pageFileList.show(context);
    context.focusScreen();
  }

  /**
   * The Delete button.
   * @param {PageContext} context
   */
  function wire(context) {
    context.elements.deleteAll.onclick = guarded(context, () => all(context));
  }

  return Object.freeze({ offered, enable, showOne, wire });
})();
