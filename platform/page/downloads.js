// Downloads: a finished file as stored, its UTF-8 copy, and Download all,
// the finished files in one zip (with their UTF-8 copies, at the second
// button's asking). Each says in words when it fails. pageDownloads.
'use strict';

const pageDownloads = (() => {
  /// The most bytes a zip may hold in the page's memory: Chromium fails, now
  /// and then, to read back Blobs held in memory past about 500 MiB in all
  /// (measured: B = 9907's 636 MB, from IndexedDB or as UTF-8 copies).
  const zipMemoryBytes = 256 << 20;

  /**
   * The name of a file's UTF-8 copy: 0007_02.TXT gives 0007_02-utf8.txt.
   * @param {string} name
   */
  function readableName(name) {
    return name.replace(/\.TXT$/i, '') + '-utf8.txt';
  }

  /**
   * `action` run as the user's, named `name`; its failure for the file
   * `file` said in words.
   * @param {PageContext} context
   * @param {string} name
   * @param {string} file
   * @param {() => Promise<void>} action
   */
  function guarded(context, name, file, action) {
    const greek = `Δεν κατέβηκε το αρχείο ${file}`;
    const english = `The file ${file} could not be downloaded`;
    return pageReporter.guard(context, name, greek, english, async () => {
      try {
        await action();
      } finally {
        context.focusScreen();
      }
    })();
  }

  /**
   * Downloads the file `name` as stored.
   * @param {PageContext} context
   * @param {string} name
   */
  function file(context, name) {
    return guarded(context, 'download', name, async () => {
      const blob = await context.store.fileBlob(name);
      pageText.offer(new Blob([blob], { type: 'application/octet-stream' }), name);
    });
  }

  /**
   * Downloads the UTF-8 copy of the file `name`.
   * @param {PageContext} context
   * @param {string} name
   */
  function readable(context, name) {
    return guarded(context, 'readable', readableName(name), async () => {
      const bytes = new Uint8Array(await (await context.store.fileBlob(name)).arrayBuffer());
      pageText.offer(context.screen.readableBlob(bytes), readableName(name));
    });
  }

  /**
   * Why a zip of `total` bytes cannot be made in this browser, or ''.
   * @param {PageContext} context
   * @param {number} total
   * @param {boolean} withCopies
   */
  function tooLarge(context, total, withCopies) {
    // What the zip holds in memory: the UTF-8 copies, and the originals too
    // where the store gives them back in memory (IndexedDB; the private
    // file system gives them from its disk).
    const fromDisk = context.store.kind === 'opfs';
    const inMemory = (withCopies ? total : 0) + (fromDisk ? 0 : total);
    if (inMemory <= zipMemoryBytes) return '';
    const megabytes = Math.round(total / 1e6);
    return withCopies && fromDisk
      ? `Τα αρχεία είναι ${megabytes} MB, πολλά για ένα zip με αντίγραφα UTF-8: κατεβάστε τα με ` +
          '«Κατέβασμα όλων» και το αντίγραφο UTF-8 του καθενός χωριστά. / ' +
          `The files are ${megabytes} MB, too many for one zip with UTF-8 copies: download them ` +
          "with Download all, and each one's UTF-8 copy on its own."
      : `Τα αρχεία είναι ${megabytes} MB, πολλά για ένα zip σε αυτόν τον φυλλομετρητή: ` +
          'κατεβάστε το καθένα χωριστά. / ' +
          `The files are ${megabytes} MB, too many for one zip in this browser: download each one ` +
          'on its own.';
  }

  /**
   * The zip of the finished files `complete`, with their copies or not.
   * @param {PageContext} context
   * @param {{ name: string }[]} complete
   * @param {boolean} withCopies
   */
  async function zipOf(context, complete, withCopies) {
    const files = [];
    const copies = [];
    for (const entry of complete) {
      const blob = await context.store.fileBlob(entry.name);
      const time = new Date(blob.lastModified);
      files.push({ name: entry.name, blob, time });
      if (withCopies) {
        const copy = context.screen.readableBlob(new Uint8Array(await blob.arrayBuffer()));
        copies.push({ name: `utf8/${readableName(entry.name)}`, blob: copy, time });
      }
    }
    // Named after B when it holds one B's files.
    const denominators = new Set(files.map((made) => pageNames.denominatorOf(made.name)));
    const [only] = denominators;
    const name = denominators.size === 1 && only ? `klasmata-${only}` : 'klasmata';
    return { zip: await klasmataZip([...files, ...copies]), name: `${name}${withCopies ? '-utf8' : ''}.zip` };
  }

  /**
   * Download all: the finished files in one zip, byte for byte as stored;
   * `withCopies`, beside them a folder utf8/ of their UTF-8 copies.
   * @param {PageContext} context
   * @param {boolean} withCopies
   */
  async function all(context, withCopies) {
    const complete = pageFileList.entries(context).filter((entry) => entry.complete);
    const total = complete.reduce((sum, entry) => sum + entry.size, 0);
    const refused = tooLarge(context, total, withCopies);
    if (refused) {
      context.elements.storeNote.textContent = refused;
      return;
    }
    const buttons = [context.elements.downloadAll, context.elements.downloadCopies];
    for (const button of buttons) button.disabled = true;
    try {
      const { zip, name } = await zipOf(context, complete, withCopies);
      pageText.offer(zip, name);
    } catch (error) {
      context.elements.storeNote.textContent =
        'Ο φυλλομετρητής δεν έφτιαξε το zip: κατεβάστε τα αρχεία χωριστά. / ' +
        `The browser could not make the zip (${error instanceof Error ? error.name : error}): ` +
        'download the files one by one.';
    } finally {
      for (const button of buttons) button.disabled = false;
      context.focusScreen();
    }
  }

  /**
   * The two buttons of Download all.
   * @param {PageContext} context
   */
  function wire(context) {
    const { downloadAll, downloadCopies } = context.elements;
    const each = (/** @type {boolean} */ withCopies) =>
      pageReporter.guard(context, 'download-all', 'Δεν έγινε το zip', 'The zip was not made', () =>
        all(context, withCopies),
      );
    downloadAll.onclick = each(false);
    downloadCopies.onclick = each(true);
  }

  return Object.freeze({ file, readable, wire });
})();
