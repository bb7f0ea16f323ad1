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
   * Downloads the file `name` as stored, once the store is read again and
   * holds it whole.
   * @param {PageContext} context
   * @param {string} name
   */
  function file(context, name) {
    return guarded(context, 'download', name, async () => {
      const blob = await pageFileList.wholeBlob(context, name);
      if (!blob) return;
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
      const blob = await pageFileList.wholeBlob(context, name);
      if (!blob) return;
      const bytes = new Uint8Array(await blob.arrayBuffer());
      pageText.offer(context.screen.readableBlob(bytes), readableName(name));
    });
  }

  /**
   * The bytes a zip of `total` bytes of files holds in the page's memory:
   * the UTF-8 copies, and the files too where the store gives them back in
   * memory (IndexedDB; the private file system gives them from its disk).
   * @param {PageContext} context
   * @param {number} total
   * @param {boolean} withCopies
   */
  function inMemory(context, total, withCopies) {
    const fromDisk = context.store.kind === 'opfs';
    return (withCopies ? total : 0) + (fromDisk ? 0 : total);
  }

  /**
   * Why a zip of `total` bytes cannot be made in this browser, or '': the
   * bound, with its figure.
   * @param {PageContext} context
   * @param {number} total
   * @param {boolean} withCopies
   */
  function tooLarge(context, total, withCopies) {
    if (inMemory(context, total, withCopies) <= zipMemoryBytes) return '';
    const megabytes = pageText.megabytes(total);
    const bound = `${zipMemoryBytes >> 20} MiB`;
    return withCopies && context.store.kind === 'opfs'
      ? `Τα αρχεία είναι ${megabytes} MB· με τα αντίγραφά τους σε UTF-8, ένα zip στη μνήμη του ` +
          `φυλλομετρητή χωράει έως ${bound}: κατεβάστε τα με «Κατέβασμα όλων» και το αντίγραφο UTF-8 ` +
          `του καθενός χωριστά. / The files are ${megabytes} MB; with their UTF-8 copies, a zip held ` +
          `in this browser's memory holds at most ${bound}: download them with Download all, and ` +
          "each one's UTF-8 copy on its own."
      : `Τα αρχεία είναι ${megabytes} MB· ένα zip στη μνήμη του φυλλομετρητή χωράει έως ${bound}: ` +
          `κατεβάστε το καθένα χωριστά. / The files are ${megabytes} MB; a zip held in this ` +
          `browser's memory holds at most ${bound}: download each one on its own.`;
  }

  /**
   * The words when the browser could not make the zip: the error's name and
   * message, and the memory the zip held, where it held any, beside the
   * bound.
   * @param {unknown} error
   * @param {number} held
   */
  function zipFailed(error, held) {
    const why = pageReporter.describe(error);
    const bound = `${zipMemoryBytes >> 20} MiB`;
    const megabytes = pageText.megabytes(held);
    return held > 0
      ? `Ο φυλλομετρητής δεν έφτιαξε το zip (${why}): κρατούσε ${megabytes} MB στη μνήμη του, ` +
          `με όριο εδώ τα ${bound}· κατεβάστε τα αρχεία χωριστά. / The browser could not make the ` +
          `zip (${why}): it held ${megabytes} MB in its memory, against a bound here of ${bound}; ` +
          'download the files one by one.'
      : `Ο φυλλομετρητής δεν έφτιαξε το zip (${why}): κατεβάστε τα αρχεία χωριστά. / ` +
          `The browser could not make the zip (${why}): download the files one by one.`;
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
      // One found cut short as it is read is left out, and said.
      const blob = await pageFileList.blobIfWhole(context, entry.name);
      if (!blob) continue;
      const time = new Date(blob.lastModified);
      files.push({ name: entry.name, blob, time });
      if (withCopies) {
        const copy = context.screen.readableBlob(new Uint8Array(await blob.arrayBuffer()));
        copies.push({ name: `utf8/${readableName(entry.name)}`, blob: copy, time });
      }
    }
    if (!files.length) return null;
    // Named after B when it holds one B's files.
    const denominators = new Set(files.map((made) => pageNames.denominatorOf(made.name)));
    const [only] = denominators;
    const name = denominators.size === 1 && only ? `klasmata-${only}` : 'klasmata';
    return { zip: await klasmataZip([...files, ...copies]), name: `${name}${withCopies ? '-utf8' : ''}.zip` };
  }

  /**
   * Download all: the finished files in one zip, byte for byte as stored;
   * `withCopies`, beside them a folder utf8/ of their UTF-8 copies. The
   * folder is read again first: the zip holds the files still whole (those
   * gone or changed outside the page said in words), and its bound is
   * checked before any of them is read.
   * @param {PageContext} context
   * @param {boolean} withCopies
   */
  async function all(context, withCopies) {
    await pageFileList.refresh(context);
    const complete = pageFileList.entries(context).filter((entry) => entry.complete);
    if (!complete.length) return;
    const total = complete.reduce((sum, entry) => sum + entry.size, 0);
    const refused = tooLarge(context, total, withCopies);
    if (refused) {
      context.elements.storeNote.textContent = refused;
      return;
    }
    const buttons = [context.elements.downloadAll, context.elements.downloadCopies];
    for (const button of buttons) button.disabled = true;
    try {
      const made = await zipOf(context, complete, withCopies);
      if (made) pageText.offer(made.zip, made.name);
    } catch (error) {
      context.elements.storeNote.textContent = zipFailed(error, inMemory(context, total, withCopies));
    } finally {
      pageFileList.show(context);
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
