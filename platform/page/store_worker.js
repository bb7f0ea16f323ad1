// The page's storage worker: keeps the results folder in the browser's own
// storage, apart from the page's thread. The page (store.js) makes it from a
// blob: URL of this text, with `pageLayout` and the protocol's table
// (protocol.js, `pageProtocol`) put before it, and sends it the folder's
// changes in the order the program made them; the worker carries them out
// one after another and answers each.
//
// The store: the Origin Private File System's folder "klasmata", each file a
// plain file under its own name written through a sync access handle,
// wherever the browser grants that; elsewhere (Chromium on file://) the
// IndexedDB database "klasmata-files": a record per file (name, identity,
// size) and its bytes in chunks of chunkBytes, the record written after the
// chunks it counts. A file's bytes arrive in the page's buffers (about
// 1 MiB), which go back to the page once written or copied.
//
// Before it opens the store the worker holds the folder for its page alone
// (when the page has no navigator.locks: a lease in IndexedDB, renewed while
// the page lives), and moves in the files an earlier page kept (the
// IndexedDB database "/klasmata", store FILE_DATA, one Blob per file keyed
// "/klasmata/NAME"): each copied, checked by size, then removed there.
'use strict';

/**
 * @typedef {Record<string, any>} Message a request of the page's, or an answer (pageProtocol)
 * @typedef {{ name: string, id: number, size: number }} StoredFile
 * @typedef {{ name: string, handle: FileSystemFileHandle, access: FileSystemSyncAccessHandle | null, size: number, unflushed: boolean, unsent: number }} OpfsFile
 * @typedef {{ name: string, size: number, stored: number, tail: Uint8Array<ArrayBuffer> | null, tailIndex: number, tailUsed: number, time: number }} ChunkFile
 */

const chunkBytes = 8 << 20;
const leaseMilliseconds = 5000;
const renewMilliseconds = 1000;

/// A failure of the store, with the page's code for it (page_layout.h).
class StoreFailure extends Error {
  /**
   * @param {number} code
   * @param {string} message
   */
  constructor(code, message) {
    super(message);
    this.code = code;
  }
}

/// The page's code for an error of the browser's storage, by the error's
/// name: the quota's in either browser.
/** @param {any} error */
function codeOf(error) {
  if (error instanceof StoreFailure) return error.code;
  const name = error && error.name;
  if (name === 'QuotaExceededError' || name === 'NS_ERROR_DOM_QUOTA_REACHED') return pageLayout.storeFull;
  if (name === 'NotFoundError') return pageLayout.noSuchFile;
  return pageLayout.storeFailed;
}

/**
 * The file of identity `id` among `files`, or the failure that it is not there.
 * @template T
 * @param {Map<number, T>} files
 * @param {number} id
 * @returns {T}
 */
function fileOf(files, id) {
  const file = files.get(id);
  if (!file) throw new StoreFailure(pageLayout.noSuchFile, `no file ${id}`);
  return file;
}

/** @param {IDBRequest} request */
function requested(request) {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

/** @param {IDBTransaction} transaction */
function finished(transaction) {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve(undefined);
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error || new DOMException('aborted', 'AbortError'));
  });
}

/**
 * @param {string} name
 * @param {number} version
 * @param {(db: IDBDatabase, request: IDBOpenDBRequest) => void} upgrade
 */
function openDatabase(name, version, upgrade) {
  const request = indexedDB.open(name, version);
  request.onupgradeneeded = () => upgrade(request.result, request);
  return requested(request);
}

/// Whether `error` says that the store's folder or file is no longer there
/// (the site's data cleared, a file removed outside the page).
/** @param {any} error */
function isGone(error) {
  const name = error && error.name;
  return name === 'NotFoundError' || name === 'InvalidStateError';
}

/**
 * A store's files against what the browser's storage holds now: those no
 * longer there are dropped (`release` first), those whose size is not the
 * one written take the size found. `fresh`: the folder itself was gone and
 * is made again, empty. `sizeOf` gives a file's size found, -1 when it is
 * not there. The names gone and changed, each with its identity.
 * @template {{ name: string, size: number, stored?: number }} T
 * @param {Map<number, T>} files
 * @param {(file: T) => void} release
 * @param {boolean} fresh
 * @param {(file: T, id: number) => Promise<number>} [sizeOf]
 */
async function scanned(files, release, fresh, sizeOf) {
  /** @type {{ name: string, id: number }[]} */
  const gone = [];
  /** @type {{ name: string, id: number, was: number, size: number }[]} */
  const changed = [];
  for (const [id, file] of [...files]) {
    const was = file.stored ?? file.size;
    const size = sizeOf ? await sizeOf(file, id) : -1;
    if (size < 0) {
      try {
        release(file);
      } catch (error) {
        // A handle of a file no longer there.
      }
      files.delete(id);
      gone.push({ name: file.name, id });
    } else if (size !== was) {
      file.size = size;
      if (file.stored !== undefined) file.stored = size;
      changed.push({ name: file.name, id, was, size });
    }
  }
  return { gone, changed, fresh };
}

// ---- The tests' switch ----------------------------------------------------------

/// What the page's tests ask of the worker, through the page's test object
/// alone (test_hooks.js, at ?test): the next request of a type held before
/// it is carried out, until released (or the lease's next renewal,
/// 'renew', or the next chunk's transaction held from being seen complete,
/// 'chunk'); the next one failed as a full store fails; and, while the
/// worker waits for the lease, a try every `probe` ms. Nothing is asked of
/// it otherwise, and then it does nothing.
const testing = {
  /** @type {Set<string>} */
  hold: new Set(),
  /** @type {Map<string, () => void>} the held ones, each with its release */
  held: new Map(),
  /** @type {Set<string>} */
  fail: new Set(),
  probe: 0,
};

/// Waits while the tests hold `what`: the next one of it, once asked.
/** @param {string} what */
async function testGate(what) {
  if (!testing.hold.delete(what)) return;
  await new Promise((resume) => {
    testing.held.set(what, () => resume(undefined));
    postMessage({ op: 'testHeld', request: what });
  });
}

/// True, once, when the tests asked for the next `what` to fail.
/** @param {string} what */
function testFails(what) {
  return testing.fail.delete(what);
}

/** @param {Message} request one of pageProtocol's test requests */
function takeTest(request) {
  switch (pageProtocol.requestType(request)) {
    case 'testHold':
      testing.hold.add(request.request);
      return;
    case 'testRelease': {
      const resume = testing.held.get(request.request);
      testing.held.delete(request.request);
      if (resume) resume();
      return;
    }
    case 'testFail':
      testing.fail.add(request.request);
      return;
    case 'testProbe':
      testing.probe = request.every;
      return;
  }
}

// ---- The Origin Private File System ------------------------------------------

/// A worker of its own that flushes a file of the folder while this one
/// writes on: a flush waits for the disk to take every byte written so far,
/// and one thread cannot write while it waits. So every few MiB a file's
/// bytes are sent on to the disk from there, and the flush that makes the
/// file durable, still made here once its last byte is written, finds
/// little left to wait for. Only where the browser lets two sync access
/// handles hold one file ('readwrite-unsafe'); the folder itself is still
/// this page's alone (the lock or the lease). A flush there that fails is
/// no failure: the one made here says.
class EarlyFlusher {
  /// The bytes a file takes between two flushes from the other worker.
  static get every() {
    return 8 << 20;
  }

  static source() {
    return `'use strict';
let folder = null;
const open = new Map();
let done = Promise.resolve();
// One request after another, in the order sent.
onmessage = (event) => {
  done = done.then(() => carryOut(event.data));
};
async function carryOut(name) {
  if (name === '') {
    for (const access of open.values()) access.close();
    open.clear();
  } else {
    try {
      if (!folder) folder = await (await navigator.storage.getDirectory()).getDirectoryHandle('klasmata');
      if (!open.has(name)) {
        const handle = await folder.getFileHandle(name);
        open.set(name, await handle.createSyncAccessHandle({ mode: 'readwrite-unsafe' }));
      }
      open.get(name).flush();
    } catch (error) {
      // (The folder made again since, say: found afresh next time.)
      open.get(name)?.close();
      open.delete(name);
      folder = null;
    }
  }
  postMessage(0);
}`;
  }

  /// A sync access handle of `handle` that others of its mode may share.
  /**
   * @param {FileSystemFileHandle} handle
   * @returns {Promise<FileSystemSyncAccessHandle>}
   */
  static access(handle) {
    return /** @type {any} */ (handle).createSyncAccessHandle({ mode: 'readwrite-unsafe' });
  }

  constructor() {
    this.worker = new Worker(URL.createObjectURL(new Blob([EarlyFlusher.source()], { type: 'text/javascript' })));
    /// Requests sent and not yet answered; whether the other worker may hold a file.
    this.pending = 0;
    this.holding = false;
    /** @type {(() => void)[]} */
    this.waiters = [];
    this.worker.onmessage = () => {
      this.pending -= 1;
      if (this.pending === 0) for (const wake of this.waiters.splice(0)) wake();
    };
    this.worker.onerror = () => {
      this.pending = 0;
      for (const wake of this.waiters.splice(0)) wake();
    };
  }

  /// The file `name` flushed from the other worker, unless two flushes are
  /// on their way there already.
  /** @param {string} name */
  flush(name) {
    if (this.pending > 1) return;
    this.pending += 1;
    this.holding = true;
    this.worker.postMessage(name);
  }

  /// Waits until the other worker holds no file: before a file is flushed
  /// here, closed, moved, removed or read.
  async idle() {
    if (this.holding) {
      this.holding = false;
      this.pending += 1;
      this.worker.postMessage('');
    }
    while (this.pending > 0) await new Promise((wake) => this.waiters.push(() => wake(undefined)));
  }
}

/// The most bytes of one write through a sync access handle: in Chromium
/// 1 MiB (its larger writes take up to four times as long), in Firefox a
/// buffer's whole (4 MiB, its fastest).
const folderWriteBytes = navigator.userAgent.includes('Firefox/') ? Infinity : 1 << 20;

class FolderStore {
  /// The folder "klasmata" of the private file system, made when it is not there.
  static async folderOf() {
    const root = await navigator.storage.getDirectory();
    return root.getDirectoryHandle('klasmata', { create: true });
  }

  static async open() {
    const folder = await FolderStore.folderOf();
    // A sync access handle is what this store writes with: try one.
    const probe = await folder.getFileHandle('.klasmata-probe', { create: true });
    // Where the browser knows the mode 'readwrite-unsafe', a second handle
    // may flush a file while this one writes it (EarlyFlusher).
    const access = await EarlyFlusher.access(probe);
    const shared = /** @type {any} */ (access).mode === 'readwrite-unsafe';
    access.close();
    await folder.removeEntry('.klasmata-probe');
    const store = new FolderStore(folder, shared ? new EarlyFlusher() : null);
    for await (const [name, handle] of folder.entries()) {
      if (handle.kind !== 'file' || name === '.klasmata-probe') continue;
      store.add(name, handle, (await handle.getFile()).size);
    }
    return store;
  }

  /**
   * @param {FileSystemDirectoryHandle} folder
   * @param {EarlyFlusher | null} early
   */
  constructor(folder, early) {
    this.kind = 'opfs';
    this.folder = folder;
    this.early = early;
    this.files = new Map(); // identity → { name, handle, access, size }
    this.nextId = 1;
    /// An empty file renamed here but not yet in the folder: `id` has its
    /// new name, while the folder holds it still under `entry`, or no longer
    /// at all (null) once a file moved over `entry` took its place.
    /** @type {{ id: number, entry: string | null } | null} */
    this.aside = null;
  }

  /// The empty file renamed aside, renamed in the folder too: every request
  /// but a rename and a remove finds the folder as the page's requests made it.
  async settleAside() {
    const aside = this.aside;
    if (!aside) return;
    this.aside = null;
    const file = this.files.get(aside.id);
    if (!file) return;
    if (aside.entry === null) file.handle = await this.folder.getFileHandle(file.name, { create: true });
    else await file.handle.move(file.name);
  }

  /**
   * @param {string} name
   * @param {FileSystemFileHandle} handle
   * @param {number} size
   */
  add(name, handle, size) {
    const id = this.nextId++;
    this.files.set(id, { name, handle, access: null, size, unflushed: false, unsent: 0 });
    return id;
  }

  list() {
    return [...this.files].map(([id, file]) => ({ name: file.name, id, size: file.size }));
  }

  /** @param {number} id */
  file(id) {
    return fileOf(this.files, id);
  }

  /** @param {number} id */
  async access(id) {
    await this.settleAside();
    const file = this.file(id);
    if (!file.handle) file.handle = await this.folder.getFileHandle(file.name, { create: true });
    if (!file.access) {
      file.access = await (this.early ? EarlyFlusher.access(file.handle) : file.handle.createSyncAccessHandle());
    }
    return file.access;
  }

  /// The file's sync access handle closed, flushed first when it wrote
  /// since its last flush.
  /** @param {OpfsFile} file */
  release(file) {
    if (file.access) {
      if (file.unflushed) file.access.flush();
      file.access.close();
      file.access = null;
      file.unflushed = false;
    }
  }

  /**
   * @param {number} id
   * @param {string} name
   */
  async create(id, name) {
    await this.settleAside();
    // Every file of the folder is known here (listed at the open, or made
    // since): only one of a name already known may hold bytes to cut.
    const known = [...this.files.values()].some((file) => file.name === name);
    if (known) await this.early?.idle();
    const handle = await this.folder.getFileHandle(name, { create: true });
    this.files.set(id, { name, handle, access: null, size: 0, unflushed: false, unsent: 0 });
    this.nextId = Math.max(this.nextId, id + 1);
    const file = this.files.get(id);
    if (known && (await handle.getFile()).size !== 0) {
      (await this.access(id)).truncate(0);
      file.unflushed = true;
    }
    return file;
  }

  /**
   * @param {number} id
   * @param {number} offset
   * @param {Uint8Array} bytes
   */
  async write(id, offset, bytes) {
    const access = await this.access(id);
    const file = this.file(id);
    for (let at = 0; at < bytes.length; at += folderWriteBytes) {
      const part = bytes.subarray(at, at + folderWriteBytes);
      // Firefox takes nothing, and says so only in the count, when the quota
      // is used up.
      const count = access.write(part, { at: offset + at });
      file.unflushed = true;
      if (count !== part.length) {
        throw new StoreFailure(pageLayout.storeFull, `${at + count} of ${bytes.length} bytes taken`);
      }
      file.unsent += count;
      if (this.early && file.unsent >= EarlyFlusher.every) {
        file.unsent = 0;
        this.early.flush(file.name);
      }
    }
  }

  /**
   * @param {number} id
   * @param {number} length
   */
  async truncate(id, length) {
    await this.early?.idle();
    const access = await this.access(id);
    access.truncate(length);
    const file = this.file(id);
    file.size = access.getSize();
    file.unflushed = true;
  }

  /** @param {number} id */
  async flush(id) {
    await this.settleAside();
    const file = this.file(id);
    await this.early?.idle();
    if (file.access) {
      file.access.flush();
      file.unflushed = false;
      file.size = file.access.getSize();
    }
  }

  /** @param {number} id */
  async close(id) {
    await this.settleAside();
    const file = this.files.get(id);
    if (!file) return;
    await this.early?.idle();
    if (file.access) file.size = file.access.getSize();
    this.release(file);
  }

  /**
   * @param {number} id
   * @param {string} to
   */
  async rename(id, to) {
    const file = this.file(id);
    await this.early?.idle();
    if (file.access) file.size = file.access.getSize();
    this.release(file);
    // A results file takes its name over the probe's empty file in three
    // requests: the empty file renamed aside, the results renamed to the
    // name, the empty file removed. In the folder that is one move, which
    // takes the empty file's place at once (a move over a file replaces
    // it): an empty file's rename waits here until the next request shows
    // what becomes of it, and is made then if it is still needed.
    const aside = this.aside;
    if (aside && aside.id === id && to === aside.entry) {
      this.aside = null;
      file.name = to;
      return;
    }
    if (aside && aside.id !== id && to === aside.entry) {
      await file.handle.move(to);
      file.name = to;
      aside.entry = null;
      return;
    }
    await this.settleAside();
    const empty = file.size === 0 && !file.unflushed;
    if (empty && to !== file.name && ![...this.files.values()].some((held) => held.name === to)) {
      this.aside = { id, entry: file.name };
      file.name = to;
      return;
    }
    // A name no known file has needs no removal first.
    let taken = false;
    for (const [other, held] of this.files) {
      if (other !== id && held.name === to) {
        this.release(held);
        this.files.delete(other);
        taken = true;
      }
    }
    if (taken) await this.removeEntry(to);
    await file.handle.move(to);
    file.name = to;
  }

  /** @param {number} id */
  async remove(id) {
    const aside = this.aside;
    if (aside && aside.id === id) {
      this.aside = null;
      this.files.delete(id);
      // (Gone already when a file took its place.)
      if (aside.entry !== null) await this.removeEntry(aside.entry);
      return;
    }
    await this.settleAside();
    const file = this.files.get(id);
    if (!file) return;
    await this.early?.idle();
    this.release(file);
    this.files.delete(id);
    await this.removeEntry(file.name);
  }

  /// The folder's entry `name` removed; one not there is no failure.
  /** @param {string} name */
  async removeEntry(name) {
    try {
      await this.folder.removeEntry(name);
    } catch (error) {
      if (/** @type {Error} */ (error).name !== 'NotFoundError') throw error;
    }
  }

  async syncFolder() {
    // The folder's changes are made for good by the calls that make them.
    await this.settleAside();
  }

  /// The folder as the browser's storage holds it now, against this store's
  /// files (see scanned).
  async scan() {
    await this.early?.idle();
    await this.settleAside();
    /** @type {Map<string, FileSystemFileHandle>} */
    const found = new Map();
    try {
      for await (const [name, handle] of this.folder.entries()) {
        if (handle.kind === 'file') found.set(name, /** @type {FileSystemFileHandle} */ (handle));
      }
    } catch (error) {
      if (!isGone(error)) throw error;
      this.folder = await FolderStore.folderOf();
      return scanned(this.files, (file) => this.release(file), true);
    }
    return scanned(
      this.files,
      (file) => this.release(file),
      false,
      async (file) => {
        const handle = found.get(file.name);
        if (!handle) return -1;
        // A file open here for writing is this page's alone: no one else can
        // change it.
        if (file.access) return file.size;
        file.handle = handle;
        try {
          return (await handle.getFile()).size;
        } catch (error) {
          if (isGone(error)) return -1;
          throw error;
        }
      },
    );
  }

  /** @param {string} name */
  async read(name) {
    await this.early?.idle();
    await this.settleAside();
    for (const file of this.files.values()) {
      if (file.name === name) {
        this.release(file);
        return file.handle.getFile();
      }
    }
    throw new StoreFailure(pageLayout.noSuchFile, name);
  }
}

// ---- IndexedDB in chunks -------------------------------------------------------

/// How many full chunks may be on their way to the database at once: while
/// the two threads put two (ChunkPutters), it takes in the third. (Measured
/// against two: B = 9907 a few per cent sooner, the storage floor about 15%;
/// four no sooner.)
const chunksOnTheirWay = 3;

/// The database of the chunks, made with its two stores when it is not there.
function chunkDatabase() {
  return openDatabase('klasmata-files', 1, (/** @type {IDBDatabase} */ made) => {
    made.createObjectStore('files', { keyPath: 'name' });
    made.createObjectStore('chunks');
  });
}

/// A thread that puts chunks (its text run in a worker of its own, with
/// `requested`, `finished`, `openDatabase` and `chunkDatabase` before it):
/// each chunk that comes, `{ seq, key, buffer }`, put in a transaction of
/// its own on this thread's connection; its bytes sent back at once (put()
/// has copied them), then `{ seq, error, message }` once the transaction is
/// complete (`error` '' then) or has failed (the error's name). A
/// connection the browser closed (the site's data cleared) is opened again.
function putChunks() {
  /** @type {Promise<IDBDatabase> | null} */
  let opened = null;
  const transaction = async () => {
    try {
      return (await (opened ??= chunkDatabase())).transaction('chunks', 'readwrite');
    } catch (error) {
      opened = null;
      if (!(error instanceof DOMException) || error.name !== 'InvalidStateError') throw error;
      opened = chunkDatabase();
      return (await opened).transaction('chunks', 'readwrite');
    }
  };
  onmessage = async (event) => {
    const { seq, key, buffer } = event.data;
    /** @type {Promise<unknown>} */
    let complete;
    try {
      const putting = await transaction();
      putting.objectStore('chunks').put(buffer, key);
      complete = finished(putting);
    } catch (error) {
      complete = Promise.reject(error);
    }
    postMessage({ seq, buffer }, [buffer]);
    try {
      await complete;
      postMessage({ seq, error: '', message: '' });
    } catch (error) {
      const failure = /** @type {Error} */ (error);
      postMessage({ seq, error: (failure && failure.name) || 'Error', message: String(failure && failure.message) });
    }
  };
}

/// The full chunks put from two threads side by side: IndexedDB copies a
/// value, and Chromium compresses it, on the thread that puts it, before it
/// goes on; about a millisecond a MiB, most of what keeping it takes. So
/// every other full chunk goes, moved and not copied, to a thread of its
/// own, which puts it on a connection of its own and sends its bytes back at
/// once, to be filled again; this worker puts the others, and each last
/// chunk, itself. (More threads store faster still, but a chunk being put
/// holds about 20 MB of the browser's memory while it is copied and
/// compressed: two threads of their own beside this one, measured, about
/// 30 MB more than one.) Where a worker cannot make workers, and in
/// Firefox, this one puts them all.
class ChunkPutters {
  constructor() {
    /** @type {Worker | null} */
    this.thread = null;
    // Not in Firefox: there a store worker with a thread of its own now and
    // then outlived its closed tab, still renewing its lease, and a second
    // tab waited for the folder for good (2 runs of 16; none without it).
    if (typeof Worker === 'function' && !navigator.userAgent.includes('Firefox/')) {
      const source = [requested, finished, openDatabase, chunkDatabase, putChunks].join('\n');
      const url = URL.createObjectURL(
        new Blob([`'use strict';\n${source}\nputChunks();\n`], { type: 'text/javascript' }),
      );
      this.thread = new Worker(url);
      this.thread.onmessage = (event) => this.answer(event.data);
      this.thread.onerror = (event) =>
        this.failAll(new StoreFailure(pageLayout.storeFailed, `the chunks' thread: ${event.message}`));
    }
    /** whether the last full chunk went to the thread */
    this.theirs = false;
    this.seq = 0;
    /** @type {Map<number, { resolve: (value: undefined) => void, reject: (error: Error) => void }>} */
    this.waiting = new Map();
    /** @type {ArrayBuffer[]} the chunks' bytes back, to be filled again */
    this.free = [];
  }

  /// A chunk's bytes to be filled: one come back, or a new one.
  /** @returns {Uint8Array<ArrayBuffer>} */
  buffer() {
    return new Uint8Array(this.free.pop() || new ArrayBuffer(chunkBytes));
  }

  /// Puts the chunk `bytes` (moved) at `key`: complete once its transaction
  /// is. `db`: this worker's connection, where it puts the chunk itself:
  /// every other full one, or one `here`.
  /**
   * @param {IDBDatabase} db
   * @param {[number, number]} key
   * @param {ArrayBuffer} bytes
   * @param {boolean} here
   * @returns {Promise<unknown>}
   */
  put(db, key, bytes, here) {
    if (here || !this.thread || this.theirs) {
      if (!here) this.theirs = false;
      const transaction = db.transaction('chunks', 'readwrite');
      transaction.objectStore('chunks').put(bytes, key);
      this.keep(bytes);
      return finished(transaction);
    }
    this.theirs = true;
    const seq = ++this.seq;
    this.thread.postMessage({ seq, key, buffer: bytes }, [bytes]);
    return new Promise((resolve, reject) => this.waiting.set(seq, { resolve, reject }));
  }

  /// A chunk's bytes back: kept for the next chunk if it is a whole one,
  /// and no more than two (one filled while the other is put).
  /** @param {ArrayBuffer} buffer */
  keep(buffer) {
    if (buffer.byteLength === chunkBytes && this.free.length < 2) this.free.push(buffer);
  }

  /** @param {Message} message */
  answer(message) {
    if (message.buffer) {
      this.keep(message.buffer);
      return;
    }
    const waiter = this.waiting.get(message.seq);
    if (!waiter) return;
    this.waiting.delete(message.seq);
    if (message.error) waiter.reject(new DOMException(message.message, message.error));
    else waiter.resolve(undefined);
  }

  /** @param {Error} error */
  failAll(error) {
    for (const waiter of this.waiting.values()) waiter.reject(error);
    this.waiting.clear();
  }
}

class ChunkStore {
  /// The database "klasmata-files", made when it is not there.
  static database() {
    return chunkDatabase();
  }

  static async open() {
    const db = await ChunkStore.database();
    const store = new ChunkStore(db);
    const records = await requested(db.transaction('files').objectStore('files').getAll());
    for (const record of records) {
      store.files.set(record.id, {
        name: record.name,
        size: record.size,
        stored: record.size,
        tail: null,
        time: record.time || Date.now(),
      });
      store.nextId = Math.max(store.nextId, record.id + 1);
    }
    return store;
  }

  /** @param {IDBDatabase} db */
  constructor(db) {
    this.kind = 'idb';
    this.db = db;
    this.files = new Map(); // identity → { name, size, stored, tail, tailIndex, tailUsed }
    this.nextId = 1;
    /** @type {Promise<void>[]} the chunk transactions not yet complete */
    this.puts = [];
    this.putters = new ChunkPutters();
  }

  list() {
    return [...this.files].map(([id, file]) => ({ name: file.name, id, size: file.stored }));
  }

  /** @param {number} id */
  file(id) {
    return fileOf(this.files, id);
  }

  /** @param {number} id */
  static range(id) {
    return IDBKeyRange.bound([id, 0], [id, Infinity]);
  }

  /// Waits for the chunk transactions begun.
  async settle() {
    const puts = this.puts;
    this.puts = [];
    await Promise.all(puts);
  }

  /**
   * @param {number} id
   * @param {string} name
   */
  async create(id, name) {
    await this.settle();
    this.nextId = Math.max(this.nextId, id + 1);
    const transaction = this.db.transaction(['files', 'chunks'], 'readwrite');
    transaction.objectStore('chunks').delete(ChunkStore.range(id));
    const time = Date.now();
    transaction.objectStore('files').put({ name, id, size: 0, time });
    await finished(transaction);
    this.files.set(id, { name, size: 0, stored: 0, tail: null, time });
  }

  /// The file's last chunk, held to be filled: loaded from the store when
  /// it holds part of it already.
  /**
   * @param {ChunkFile} file
   * @param {number} id
   */
  async tailOf(file, id) {
    if (file.tail) return;
    file.tail = this.putters.buffer();
    file.tailIndex = Math.floor(file.size / chunkBytes);
    file.tailUsed = file.size - file.tailIndex * chunkBytes;
    if (file.tailUsed > 0) {
      await this.settle();
      const stored = await requested(this.db.transaction('chunks').objectStore('chunks').get([id, file.tailIndex]));
      file.tail.set(new Uint8Array(stored).subarray(0, file.tailUsed));
    }
  }

  /**
   * @param {number} id
   * @param {number} index
   * @param {ArrayBuffer} bytes
   * @param {boolean} [here] put on this thread
   */
  putChunk(id, index, bytes, here = false) {
    const complete = this.putters.put(this.db, [id, index], bytes, here);
    if (testFails('chunk')) {
      this.puts.push(
        complete.then(() => {
          throw new StoreFailure(pageLayout.storeFull, `chunk ${index} of file ${id}: the store is full`);
        }),
      );
      return;
    }
    this.puts.push(Promise.all([complete, testGate('chunk')]).then(() => undefined));
  }

  /**
   * @param {number} id
   * @param {number} offset
   * @param {Uint8Array} bytes
   */
  async write(id, offset, bytes) {
    const file = this.file(id);
    if (offset !== file.size) {
      if (offset < file.size) throw new StoreFailure(pageLayout.storeFailed, 'a write before the end of a file');
      await this.write(id, file.size, new Uint8Array(offset - file.size));
    }
    await this.tailOf(file, id);
    let from = 0;
    while (from < bytes.length) {
      const count = Math.min(chunkBytes - file.tailUsed, bytes.length - from);
      file.tail.set(bytes.subarray(from, from + count), file.tailUsed);
      file.tailUsed += count;
      file.size += count;
      from += count;
      if (file.tailUsed === chunkBytes) {
        this.putChunk(id, file.tailIndex, file.tail.buffer);
        file.tail = this.putters.buffer();
        file.tailIndex += 1;
        file.tailUsed = 0;
      }
    }
    // No more chunks on their way than there are threads to put them.
    while (this.puts.length > chunksOnTheirWay) await this.puts.shift();
  }

  /** @param {number} id */
  async flush(id) {
    const file = this.file(id);
    // The last chunk as far as it is filled, put here while the full ones
    // go on; the record only once the chunks it counts are complete (the
    // full ones are put on connections of their own, which keep no order
    // with this one), in a strict transaction of its own.
    if (file.tail && file.tailUsed > 0 && file.stored !== file.size) {
      this.putChunk(id, file.tailIndex, file.tail.slice(0, file.tailUsed).buffer, true);
    }
    await this.settle();
    const transaction = this.db.transaction('files', 'readwrite', { durability: 'strict' });
    file.time = Date.now();
    transaction.objectStore('files').put({ name: file.name, id, size: file.size, time: file.time });
    await finished(transaction);
    file.stored = file.size;
  }

  /** @param {number} id */
  async close(id) {
    const file = this.files.get(id);
    if (!file) return;
    // (A flush leaves the record and the chunks as the file is: once
    // nothing is written after it, there is nothing more to put.)
    if (file.stored !== file.size) await this.flush(id);
    if (file.tail) this.putters.keep(file.tail.buffer);
    file.tail = null;
  }

  /**
   * @param {number} id
   * @param {number} length
   */
  async truncate(id, length) {
    const file = this.file(id);
    if (length === file.size) return;
    if (length > file.size) {
      await this.write(id, file.size, new Uint8Array(length - file.size));
      return;
    }
    await this.settle();
    const last = Math.floor(length / chunkBytes);
    const kept = length - last * chunkBytes;
    let tail = null;
    if (kept > 0) {
      tail = new Uint8Array(chunkBytes);
      if (file.tail && file.tailIndex === last) {
        tail.set(file.tail.subarray(0, kept));
      } else {
        const stored = await requested(this.db.transaction('chunks').objectStore('chunks').get([id, last]));
        tail.set(new Uint8Array(stored).subarray(0, kept));
      }
    }
    const transaction = this.db.transaction(['files', 'chunks'], 'readwrite');
    const chunks = transaction.objectStore('chunks');
    chunks.delete(IDBKeyRange.bound([id, kept > 0 ? last + 1 : last], [id, Infinity]));
    if (kept > 0) chunks.put(/** @type {Uint8Array} */ (tail).slice(0, kept).buffer, [id, last]);
    file.time = Date.now();
    transaction.objectStore('files').put({ name: file.name, id, size: length, time: file.time });
    await finished(transaction);
    Object.assign(file, { size: length, stored: length, tail, tailIndex: last, tailUsed: kept });
    if (!tail) file.tail = null;
  }

  /**
   * @param {number} id
   * @param {string} to
   */
  async rename(id, to) {
    const file = this.file(id);
    // One durable transaction: the bytes not yet put, if any, and the
    // record under its new name, which a strict transaction of its own for
    // the bytes would only make durable a moment sooner.
    await this.settle();
    const transaction = this.db.transaction(['files', 'chunks'], 'readwrite', { durability: 'strict' });
    const records = transaction.objectStore('files');
    if (file.stored !== file.size) {
      if (file.tail && file.tailUsed > 0) {
        transaction.objectStore('chunks').put(file.tail.slice(0, file.tailUsed).buffer, [id, file.tailIndex]);
      }
      file.time = Date.now();
    }
    for (const [other, held] of this.files) {
      if (other !== id && held.name === to) {
        transaction.objectStore('chunks').delete(ChunkStore.range(other));
        this.files.delete(other);
      }
    }
    records.delete(file.name);
    records.put({ name: to, id, size: file.size, time: file.time });
    await finished(transaction);
    file.name = to;
    file.stored = file.size;
  }

  /** @param {number} id */
  async remove(id) {
    const file = this.files.get(id);
    if (!file) return;
    await this.settle();
    const transaction = this.db.transaction(['files', 'chunks'], 'readwrite', { durability: 'strict' });
    transaction.objectStore('files').delete(file.name);
    transaction.objectStore('chunks').delete(ChunkStore.range(id));
    await finished(transaction);
    this.files.delete(id);
  }

  async syncFolder() {
    await this.settle();
  }

  /// The records as the database holds them now, against this store's files
  /// (see scanned): a file's size is its record's (a chunk gone is found
  /// when the file is read back, shorter than its record).
  async scan() {
    await this.settle();
    let records;
    try {
      records = await requested(this.db.transaction('files').objectStore('files').getAll());
    } catch (error) {
      if (!isGone(error)) throw error;
      this.db = await ChunkStore.database();
      return scanned(this.files, () => {}, true);
    }
    const byName = new Map(records.map((/** @type {StoredFile} */ record) => [record.name, record]));
    return scanned(
      this.files,
      () => {},
      false,
      async (file, id) => {
        const record = byName.get(file.name);
        if (!record || record.id !== id) return -1;
        if (record.size !== file.stored) Object.assign(file, { size: record.size, tail: null });
        return record.size;
      },
    );
  }

  /** @param {string} name */
  async read(name) {
    for (const [id, file] of this.files) {
      if (file.name !== name) continue;
      if (file.tail && file.tailUsed > 0 && file.stored !== file.size) await this.flush(id);
      const chunks = await requested(this.db.transaction('chunks').objectStore('chunks').getAll(ChunkStore.range(id)));
      // A File, so that it carries when it was last written.
      return new File([new Blob(chunks).slice(0, file.stored)], name, { lastModified: file.time });
    }
    throw new StoreFailure(pageLayout.noSuchFile, name);
  }
}

// ---- One writer per folder -----------------------------------------------------

/// The folder's lease in IndexedDB, for a page without navigator.locks: a
/// record naming the page that holds it and until when. A page takes it in
/// a read-write transaction, which IndexedDB runs one at a time, when it is
/// free or has run out; the holder renews it every second. A page that is
/// closed or killed lets it run out.
class Lease {
  /** @param {string} tab */
  static async open(tab) {
    return new Lease(await Lease.database(), tab);
  }

  /// The lease's database, made when it is missing.
  static database() {
    return openDatabase('klasmata-lease', 1, (/** @type {IDBDatabase} */ made) => made.createObjectStore('lease'));
  }

  /**
   * @param {IDBDatabase} db
   * @param {string} tab
   */
  constructor(db, tab) {
    this.db = db;
    this.tab = tab;
    /** @type {ReturnType<typeof setInterval> | null} */
    this.timer = null;
  }

  /// True when this page holds the lease now, taken or renewed. When the
  /// browser closed the database under the page (its site data cleared),
  /// it is opened again, made anew, and the lease taken there: a renewal
  /// that only failed would let the lease run out while this page writes.
  async take() {
    try {
      return await this.takeOnce();
    } catch (error) {
      if (!(error instanceof DOMException) || error.name !== 'InvalidStateError') throw error;
      this.db = await Lease.database();
      return this.takeOnce();
    }
  }

  async takeOnce() {
    const transaction = this.db.transaction('lease', 'readwrite', { durability: 'strict' });
    const store = transaction.objectStore('lease');
    const held = await requested(store.get('writer'));
    const now = Date.now();
    const ours = !held || held.tab === this.tab || held.until < now;
    if (ours) store.put({ tab: this.tab, until: now + leaseMilliseconds }, 'writer');
    await finished(transaction);
    return ours;
  }

  /// Waits until this page holds the lease; `onWait` once if it must wait.
  /** @param {() => void} onWait */
  async hold(onWait) {
    let tries = 0;
    while (!(await this.take())) {
      if (!tries) onWait();
      tries += 1;
      if (testing.probe) postMessage({ op: 'testTried', tries });
      await new Promise((wake) => setTimeout(wake, testing.probe || renewMilliseconds));
    }
    let renewing = false;
    this.timer = setInterval(async () => {
      // One renewal at a time: one that waits (for the tests) is not doubled.
      if (renewing) return;
      renewing = true;
      try {
        await testGate('renew');
        if (!(await this.take())) this.lost();
      } catch (error) {
        // A renewal that failed is tried again a second later.
      } finally {
        renewing = false;
      }
    }, renewMilliseconds);
  }

  lost() {
    clearInterval(this.timer ?? undefined);
    lost = true;
    postMessage({ op: 'lost' });
  }

  async release() {
    clearInterval(this.timer ?? undefined);
    const transaction = this.db.transaction('lease', 'readwrite');
    const store = transaction.objectStore('lease');
    const held = await requested(store.get('writer'));
    if (held && held.tab === this.tab) store.delete('writer');
    await finished(transaction);
  }
}

// ---- The earlier page's files ------------------------------------------------------

const oldFolder = '/klasmata/';

/// Moves the files of the earlier page's database into `store`: each copied,
/// its size checked, and only then removed from the old database; the old
/// database goes once it holds no file. A file found already moved whole (a
/// move cut off by a reload) is only removed there. Gives the count moved.
/** @param {FolderStore | ChunkStore} store */
async function moveOldFiles(store) {
  let db;
  try {
    db = await new Promise((resolve, reject) => {
      const request = indexedDB.open('/klasmata');
      // No such database: it is not made here.
      request.onupgradeneeded = () => request.transaction?.abort();
      request.onsuccess = () => resolve(request.result);
      request.onerror = () =>
        request.error && request.error.name === 'AbortError' ? resolve(null) : reject(request.error);
    });
  } catch (error) {
    return 0;
  }
  if (!db) return 0;
  if (!db.objectStoreNames.contains('FILE_DATA')) {
    db.close();
    return 0;
  }
  const keys = await requested(db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys());
  let moved = 0;
  let left = 0;
  for (const key of keys) {
    if (typeof key !== 'string' || !key.startsWith(oldFolder)) continue;
    const entry = await requested(db.transaction('FILE_DATA').objectStore('FILE_DATA').get(key));
    const contents = entry && entry.contents;
    if (contents === undefined) continue; // a folder
    const name = key.slice(oldFolder.length);
    if (!name || name.includes('/')) {
      left += 1;
      continue;
    }
    const blob = contents instanceof Blob ? contents : new Blob([contents]);
    let found = store.list().find((/** @type {StoredFile} */ file) => file.name === name);
    if (!found || found.size !== blob.size) {
      const id = found ? found.id : store.nextId++;
      await store.create(id, name);
      for (let at = 0; at < blob.size; at += 1 << 20) {
        const part = new Uint8Array(await blob.slice(at, at + (1 << 20)).arrayBuffer());
        await store.write(id, at, part);
      }
      await store.flush(id);
      await store.close(id);
      await store.syncFolder();
      found = store.list().find((/** @type {StoredFile} */ file) => file.name === name);
    }
    if (!found || found.size !== blob.size) {
      left += 1;
      continue;
    }
    const transaction = db.transaction('FILE_DATA', 'readwrite');
    transaction.objectStore('FILE_DATA').delete(key);
    await finished(transaction);
    moved += 1;
  }
  db.close();
  if (left === 0) {
    await new Promise((resolve) => {
      const request = indexedDB.deleteDatabase('/klasmata');
      request.onsuccess = request.onerror = request.onblocked = () => resolve(undefined);
    });
  }
  return moved;
}

// ---- The page's requests -------------------------------------------------------------

/** @type {FolderStore | ChunkStore | null} */
let store = null;
/** @type {Lease | null} */
let lease = null;
let lost = false;
/** @type {Message[]} */
const queue = [];
let working = false;

/** @param {Message} request */
async function openStore(request) {
  if (request.lease) {
    lease = await Lease.open(request.tab);
    await lease.hold(() => postMessage({ op: 'busy' }));
  }
  let fallback = '';
  try {
    store = await FolderStore.open();
  } catch (error) {
    // The reason the private file system was refused goes to the page: the
    // error's name, which fits the state bar of a phone held sideways (the
    // browser's message runs to three lines there).
    fallback = error instanceof Error ? error.name : String(error);
    store = await ChunkStore.open();
  }
  let moved = 0;
  try {
    moved = await moveOldFiles(store);
  } catch (error) {
    postMessage({ op: 'note', text: `old files: ${describe(error)}` });
  }
  postMessage({ op: 'opened', store: store.kind, files: store.list(), moved, fallback });
}

/// An error in words: its name and message.
/** @param {any} error */
function describe(error) {
  return String(error && error.message ? `${error.name}: ${error.message}` : error);
}

/** @param {Message} request */
async function carryOut(request) {
  if (lost) throw new StoreFailure(pageLayout.storeFailed, 'another page holds the folder');
  if (!store) throw new StoreFailure(pageLayout.storeFailed, 'the folder is not open');
  switch (request.op) {
    case 'create':
      return store.create(request.id, request.name);
    case 'write':
      return store.write(request.id, request.offset, new Uint8Array(request.buffer, 0, request.length));
    case 'truncate':
      return store.truncate(request.id, request.length);
    case 'flush':
      return store.flush(request.id);
    case 'close':
      return store.close(request.id);
    case 'rename':
      return store.rename(request.id, request.to);
    case 'remove':
      return store.remove(request.id);
    case 'syncFolder':
      return store.syncFolder();
    case 'read':
      return store.read(request.name);
    case 'scan':
      return store.scan();
    case 'release':
      return lease ? lease.release() : undefined;
    default:
      throw new StoreFailure(pageLayout.storeFailed, `no request ${request.op}`);
  }
}

/// The page's requests, one after another in the order sent.
async function work() {
  if (working) return;
  working = true;
  while (queue.length) {
    const request = /** @type {Message} */ (queue.shift());
    const answer = /** @type {Message} */ ({ op: 'done', seq: request.seq, error: 0, message: '' });
    const transfer = [];
    try {
      pageProtocol.requestType(request);
      await testGate(request.op);
      if (testFails(request.op)) throw new StoreFailure(pageLayout.storeFull, `${request.op}: the store is full`);
      const result = await carryOut(request);
      if (request.op === 'read') answer.blob = result;
      if (request.op === 'scan') Object.assign(answer, result);
    } catch (error) {
      answer.error = codeOf(error);
      answer.message = describe(error);
    }
    if (request.buffer) {
      answer.buffer = request.buffer;
      transfer.push(request.buffer);
    }
    // What the store holds for good now, after any request but a write.
    if (request.op !== 'write' && request.op !== 'read' && store) answer.files = store.list();
    postMessage(answer, transfer);
  }
  working = false;
}

onmessage = (event) => {
  const request = event.data;
  if (request && request.op === 'open') {
    openStore(request).catch((error) => postMessage({ op: 'failed', message: String(error) }));
    return;
  }
  if (request && typeof request.op === 'string' && request.op.startsWith('test')) {
    takeTest(request);
    return;
  }
  queue.push(request);
  work();
};
