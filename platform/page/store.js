// The page's results folder, for the program's file calls (page_files.cpp)
// and for the files panel: pageStore.Store. The folder as the program sees it is a model
// here, which answers each call at once; every change goes on, in order, to
// the storage worker (store_worker.js), which keeps the folder in the
// browser's storage. A file's bytes leave the program's memory in buffers
// (buffersOf: their size and how many may be out, by the store's kind),
// each sent on, moved and not copied, as soon as it is full, and handed
// back; once more than that many are out the program waits at its next
// turn (tooManyOut) until half of them are back, so it and the worker each
// work on while the other does. (IndexedDB takes the bytes more slowly than
// the program makes them, so more buffers out would only hold more memory.)
// In the private file system a buffer is 4 MiB: each costs a message and
// its answer on both threads, about 0.05 ms in the worker, which a run of
// 636 MB in 1 MiB buffers paid some 600 times.
//
// Stored: what the worker has said is kept for good, name and size, after
// each sync of a file or of the folder. The panel shows a file as finished
// only from there.
//
// A failure of the worker (the quota used up) is kept: from then on the
// program's writes and syncs fail with it, until the next run begins. A
// sync answers with the first failure, not with its own: a file the full
// store could not make is then missing, but the program is told why.
//
// The worker's messages are those of pageProtocol (protocol.js); an answer
// that is no type of it, or malformed, is a failure of the store.
'use strict';

const pageStore = (() => {
  /** @type {Readonly<Record<string, { bytes: number, out: number }>>} */
  const buffersOf = Object.freeze({ opfs: { bytes: 4 << 20, out: 8 }, idb: { bytes: 1 << 20, out: 8 } });

  /**
   * A file of the folder's model.
   * @typedef {{ id: number, name: string, size: number, lockedBy: number, buffer: Buffer | null }} Node
   * @typedef {{ bytes: Uint8Array<ArrayBuffer>, start: number, used: number }} Buffer
   * @typedef {{ name: string, id: number, size: number }} StoredFile
   * @typedef {{ onStored: () => void, onFailure: (code: number, message: string) => void, onBusy: () => void, onLost: () => void }} Events
   * @typedef {Record<string, any>} Message
   */

  class Store {
    /// `events`: onStored() when the stored files change, onFailure(code,
    /// message) at the first failure of a run, onBusy() when another page
    /// holds the folder and this one waits, onLost() when it has lost it.
    /**
     * @param {string} workerSource
     * @param {Events} events
     */
    constructor(workerSource, events) {
      this.events = events;
      const url = URL.createObjectURL(
        new Blob([`'use strict';\nconst pageLayout = ${JSON.stringify(pageLayout)};\n`, workerSource], {
          type: 'text/javascript',
        }),
      );
      this.worker = new Worker(url);
      this.worker.onmessage = (event) => this.answer(event.data);
      this.worker.onerror = (event) => this.events.onFailure(pageLayout.storeFailed, String(event.message));
      /** @type {ProgramModule | null} */
      this.module = null;
      this.kind = '';
      /** How many buffers may be out before the program waits: for its store's kind, once the folder is open. */
      this.buffersOut = buffersOf.idb.out;
      /** The bytes of a buffer: for its store's kind, once the folder is open. */
      this.bufferBytes = buffersOf.idb.bytes;
      /** @type {Map<string, Node>} */
      this.names = new Map();
      /** @type {Map<number, { node: Node }>} */
      this.descriptors = new Map();
      this.nextDescriptor = 3;
      this.nextId = 1;
      this.seq = 0;
      /** @type {Map<number, (answer: Message) => void>} */
      this.waiting = new Map();
      this.outstanding = 0;
      /** @type {ArrayBuffer[]} */
      this.pool = [];
      this.out = 0;
      /** @type {(() => void)[]} */
      this.outWaiters = [];
      /** @type {(() => void)[]} */
      this.settleWaiters = [];
      /** When the program last came back from a sync: a wait in which the page had its turn. */
      this.waitedAt = 0;
      /** @type {Map<string, number>} name → size */
      this.stored = new Map();
      this.failure = 0;
      this.failureText = '';
      /** @type {{ resolve: (opened: { kind: string, moved: number, fallback: string }) => void, reject: (error: Error) => void } | null} */
      this.opened = null;
      /** @type {((to: string) => void) | null} called with the new name at each rename the program makes */
      this.onRenamed = null;
      /** @type {Map<number, { was: number, size: number }>} identity → the files found changed outside the page: the size stored here, and the size found */
      this.changed = new Map();
      /** @type {Set<number>} the requests whose failure is their caller's alone (reading back, scanning), not the run's */
      this.ownFailures = new Set();
      /** @type {((answer: Message) => void) | null} the tests' (test_hooks.js): the worker's answers to their switch */
      this.onTestAnswer = null;
    }

    /// Opens the folder: `lease` when the page has no navigator.locks. Gives
    /// the store's kind ('opfs' or 'idb'), how many earlier files moved in,
    /// and why the private file system was not used ('' when it was).
    /**
     * @param {boolean} lease
     * @returns {Promise<{ kind: string, moved: number, fallback: string }>}
     */
    openFolder(lease) {
      const tab = `${Date.now()}-${Math.random()}`;
      return new Promise((resolve, reject) => {
        this.opened = { resolve, reject };
        this.worker.postMessage({ op: 'open', lease, tab });
      });
    }

    /// An answer of the worker's, of its protocol's types; any other is a
    /// failure of the store, and finishes no request.
    /** @param {Message} message */
    answer(message) {
      let type;
      try {
        type = pageProtocol.answerType(message);
      } catch (error) {
        this.fail(pageLayout.storeFailed, `the storage worker's answer: ${pageReporter.describe(error)}`);
        return;
      }
      switch (type) {
        case 'opened':
          return this.takeFolder(message);
        case 'failed':
          return this.opened?.reject(new Error(message.message));
        case 'busy':
          return this.events.onBusy();
        case 'lost':
          this.fail(pageLayout.storeFailed, 'another page took the folder');
          return this.events.onLost();
        case 'note':
          return console.warn(message.text);
        case 'testHeld':
        case 'testTried':
          return this.onTestAnswer?.(message);
        default:
          return this.done(message);
      }
    }

    /// The folder opened: its files, as the worker found them.
    /** @param {Message} message */
    takeFolder(message) {
      this.kind = message.store;
      const buffers = buffersOf[message.store] || buffersOf.idb;
      this.buffersOut = buffers.out;
      this.bufferBytes = buffers.bytes;
      for (const file of message.files) {
        const node = { id: file.id, name: file.name, size: file.size, lockedBy: 0, buffer: null };
        this.names.set(file.name, node);
        this.nextId = Math.max(this.nextId, file.id + 1);
      }
      this.setStored(message.files);
      this.opened?.resolve({ kind: message.store, moved: message.moved, fallback: message.fallback });
    }

    /// A request done.
    /** @param {Message} message */
    done(message) {
      this.outstanding -= 1;
      if (message.buffer) {
        this.out -= 1;
        // Buffers kept for the next ones: as many as may be out, and a few.
        if (this.pool.length < this.buffersOut + 4 && message.buffer.byteLength === this.bufferBytes) {
          this.pool.push(message.buffer);
        }
        if (this.out <= this.buffersOut / 2) this.wakeAll('outWaiters');
      }
      const own = this.ownFailures.delete(message.seq);
      if (message.error && !own) this.fail(message.error, message.message);
      // A scan that found nothing changed outside the page changes nothing.
      const quiet = message.gone && !message.gone.length && !message.changed.length && !message.fresh;
      if (message.gone) this.takeScan(message);
      if (message.files && !quiet) this.setStored(message.files);
      const resolve = this.waiting.get(message.seq);
      if (resolve) {
        this.waiting.delete(message.seq);
        resolve(message);
      }
      if (this.outstanding === 0) this.wakeAll('settleWaiters');
    }

    /** @param {'outWaiters' | 'settleWaiters'} list */
    wakeAll(list) {
      const waiters = this[list];
      this[list] = [];
      for (const wake of waiters) wake();
    }

    /**
     * @param {number} code
     * @param {string} text
     */
    fail(code, text) {
      if (this.failure) return;
      this.failure = code;
      this.failureText = text;
      this.events.onFailure(code, text);
    }

    /// A scan's answer, taken before the files stored are: the files gone
    /// from the browser's storage leave the folder's model, those changed
    /// take the size found; a file the program holds open is its own.
    /** @param {Message} message */
    takeScan(message) {
      const open = new Set([...this.descriptors.values()].map(({ node }) => node));
      /** @param {{ name: string, id: number }} found */
      const closed = (found) => {
        const node = this.names.get(found.name);
        return node && node.id === found.id && !open.has(node) ? node : null;
      };
      for (const found of message.gone) {
        if (closed(found)) this.names.delete(found.name);
        this.changed.delete(found.id);
      }
      for (const found of message.changed) {
        const node = closed(found);
        if (!node) continue;
        node.size = found.size;
        this.changed.set(found.id, { was: this.changed.get(found.id)?.was ?? found.was, size: found.size });
      }
    }

    /** @param {StoredFile[]} files */
    setStored(files) {
      this.stored = new Map(files.map((file) => [file.name, file.size]));
      this.events.onStored();
    }

    /// Sends a request on; with `answered`, a promise of its answer.
    /**
     * @param {Message} request
     * @param {Transferable[]} [transfer]
     * @param {boolean} [answered]
     * @returns {Promise<Message> | null}
     */
    send(request, transfer = [], answered = false) {
      request.seq = ++this.seq;
      if (request.op === 'read' || request.op === 'scan') this.ownFailures.add(request.seq);
      this.outstanding += 1;
      this.worker.postMessage(request, transfer);
      if (!answered) return null;
      return new Promise((resolve) => this.waiting.set(request.seq, resolve));
    }

    // ---- Runs ------------------------------------------------------------------

    /// A new run of the program, in `module`: earlier failures are forgotten.
    /** @param {ProgramModule} module */
    beginRun(module) {
      this.module = module;
      this.forgetFailure();
    }

    /// Earlier failures are forgotten: before a run, and before files are
    /// deleted to make room.
    forgetFailure() {
      this.failure = 0;
      this.failureText = '';
    }

    /// True while more buffers are out than the program may leave out.
    tooManyOut() {
      return this.out > this.buffersOut;
    }

    /// Waits until no more than half of the buffers that may be out are.
    async waitForBuffers() {
      this.sendAllBuffers();
      while (this.out > this.buffersOut / 2) await new Promise((wake) => this.outWaiters.push(() => wake(undefined)));
    }

    /// Waits until the worker has carried out every request sent.
    async settle() {
      this.sendAllBuffers();
      while (this.outstanding > 0) await new Promise((wake) => this.settleWaiters.push(() => wake(undefined)));
    }

    /// True while something is on its way to the store, or a file is open for
    /// writing: leaving the page now would lose it.
    busy() {
      if (this.outstanding > 0) return true;
      for (const { node } of this.descriptors.values()) {
        if (node.name.endsWith(pageLayout.partSuffix)) return true;
      }
      return false;
    }

    // ---- The program's file calls (page_files.cpp) -------------------------------

    /// `mode`: files::OpenMode, as pageLayout's open modes.
    /**
     * @param {string} name
     * @param {number} mode
     */
    open(name, mode) {
      let node = this.names.get(name);
      if (mode === pageLayout.openReadWrite && !node) return -pageLayout.noSuchFile;
      if (mode === pageLayout.openCreateNew && node) return -pageLayout.nameTaken;
      if (!node) {
        if (this.failure) return -this.failure;
        node = { id: this.nextId++, name, size: 0, lockedBy: 0, buffer: null };
        this.names.set(name, node);
        this.send({ op: 'create', id: node.id, name });
      }
      const descriptor = this.nextDescriptor++;
      this.descriptors.set(descriptor, { node });
      return descriptor;
    }

    /** @param {number} descriptor */
    close(descriptor) {
      const open = this.descriptors.get(descriptor);
      if (!open) return -pageLayout.badDescriptor;
      this.descriptors.delete(descriptor);
      const node = open.node;
      if (node.lockedBy === descriptor) node.lockedBy = 0;
      this.sendBuffer(node);
      if (![...this.descriptors.values()].some((other) => other.node === node)) {
        this.send({ op: 'close', id: node.id });
      }
      return 0;
    }

    /// Fills the status record of pageLayout at `at` in the program's memory:
    /// every file of the store is a regular one.
    /**
     * @param {Node} node
     * @param {number} at
     */
    statusInto(node, at) {
      if (!this.module) return -pageLayout.storeFailed;
      const heap = this.module.HEAPF64;
      const record = at >> 3;
      heap[record + pageLayout.statusRegular] = 1;
      heap[record + pageLayout.statusIdentity] = node.id;
      heap[record + pageLayout.statusSize] = node.size;
      return 0;
    }

    /**
     * @param {number} descriptor
     * @param {number} at
     */
    status(descriptor, at) {
      const open = this.descriptors.get(descriptor);
      if (!open) return -pageLayout.badDescriptor;
      return this.statusInto(open.node, at);
    }

    /**
     * @param {string} name
     * @param {number} at
     */
    statusOfName(name, at) {
      const node = this.names.get(name);
      if (!node) return -pageLayout.noSuchFile;
      return this.statusInto(node, at);
    }

    /** @param {number} descriptor */
    lock(descriptor) {
      const open = this.descriptors.get(descriptor);
      if (!open) return -pageLayout.badDescriptor;
      const node = open.node;
      if (node.lockedBy && node.lockedBy !== descriptor && this.descriptors.has(node.lockedBy)) {
        return -pageLayout.heldByAnother;
      }
      node.lockedBy = descriptor;
      return 0;
    }

    /// Appends `bytes` (a view of the program's memory) at the end of the
    /// file: the program writes only at a file's end. The count taken.
    /**
     * @param {number} descriptor
     * @param {Uint8Array} bytes
     */
    write(descriptor, bytes) {
      const open = this.descriptors.get(descriptor);
      if (!open) return -pageLayout.badDescriptor;
      if (this.failure) return -this.failure;
      const node = open.node;
      const bufferBytes = this.bufferBytes;
      let from = 0;
      while (from < bytes.length) {
        let buffer = node.buffer;
        if (!buffer || buffer.used === bufferBytes || buffer.start + buffer.used !== node.size) {
          this.sendBuffer(node);
          buffer = node.buffer = {
            bytes: new Uint8Array(this.pool.pop() || new ArrayBuffer(bufferBytes)),
            start: node.size,
            used: 0,
          };
        }
        const count = Math.min(bufferBytes - buffer.used, bytes.length - from);
        buffer.bytes.set(bytes.subarray(from, from + count), buffer.used);
        buffer.used += count;
        node.size += count;
        from += count;
        if (buffer.used === bufferBytes) this.sendBuffer(node);
      }
      return bytes.length;
    }

    /// Sends the file's buffer being filled on to the worker.
    /** @param {Node} node */
    sendBuffer(node) {
      const buffer = node.buffer;
      if (!buffer) return;
      node.buffer = null;
      if (buffer.used === 0) {
        this.pool.push(buffer.bytes.buffer);
        return;
      }
      this.out += 1;
      this.send({ op: 'write', id: node.id, offset: buffer.start, buffer: buffer.bytes.buffer, length: buffer.used }, [
        buffer.bytes.buffer,
      ]);
    }

    /// Sends every buffer being filled: at the program's turns, so the worker
    /// keeps up with it.
    sendAllBuffers() {
      for (const node of this.names.values()) this.sendBuffer(node);
      for (const { node } of this.descriptors.values()) this.sendBuffer(node);
    }

    /**
     * @param {number} descriptor
     * @param {number} length
     */
    truncate(descriptor, length) {
      const open = this.descriptors.get(descriptor);
      if (!open) return -pageLayout.badDescriptor;
      const node = open.node;
      this.sendBuffer(node);
      if (node.size === length) return 0;
      node.size = length;
      this.send({ op: 'truncate', id: node.id, length });
      return 0;
    }

    /** @param {number} descriptor */
    async sync(descriptor) {
      const open = this.descriptors.get(descriptor);
      if (!open) return -pageLayout.badDescriptor;
      if (this.failure) return -this.failure;
      this.sendBuffer(open.node);
      await this.send({ op: 'flush', id: open.node.id }, [], true);
      this.waitedAt = performance.now();
      return this.failure ? -this.failure : 0;
    }

    /**
     * @param {string} from
     * @param {string} to
     * @param {boolean} replace
     */
    rename(from, to, replace) {
      const node = this.names.get(from);
      if (!node) return -pageLayout.noSuchFile;
      const taken = this.names.get(to);
      if (taken === node) return 0;
      if (taken && !replace) return -pageLayout.nameTaken;
      this.sendBuffer(node);
      this.names.delete(from);
      this.names.set(to, node);
      node.name = to;
      this.send({ op: 'rename', id: node.id, to });
      if (this.onRenamed) this.onRenamed(to);
      return 0;
    }

    async syncFolder() {
      await this.send({ op: 'syncFolder' }, [], true);
      this.waitedAt = performance.now();
      return this.failure ? -this.failure : 0;
    }

    /** @param {string} name */
    remove(name) {
      const node = this.names.get(name);
      if (!node) return -pageLayout.noSuchFile;
      this.names.delete(name);
      node.buffer = null;
      this.send({ op: 'remove', id: node.id });
      return 0;
    }

    // ---- For the panel ---------------------------------------------------------------

    /// The folder's files by name: size, whether it is a results file being
    /// written (its temporary name), the size the store holds for good
    /// (-1 when it holds none under that name yet), and, for a file found
    /// changed outside the page (and not written since), the size it had
    /// here (else -1).
    listFolder() {
      return [...this.names.values()]
        .map((node) => {
          const changed = this.changed.get(node.id);
          return {
            name: node.name,
            size: node.size,
            partial: node.name.endsWith(pageLayout.partSuffix),
            stored: this.stored.has(node.name) ? this.stored.get(node.name) : -1,
            changedFrom: changed && changed.size === node.size ? changed.was : -1,
          };
        })
        .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    }

    /// A file's bytes as the store holds them, as a Blob (a File of the
    /// browser's storage, or made of the stored chunks).
    /**
     * @param {string} name
     * @returns {Promise<File>}
     */
    async fileBlob(name) {
      const answer = /** @type {Message} */ (await this.send({ op: 'read', name }, [], true));
      if (answer.error) throw new Error(answer.message);
      // Never a file cut short without a word: one whose bytes are not all
      // there (a chunk gone outside the page) is marked changed, and refused.
      const node = this.names.get(name);
      const stored = this.stored.get(name);
      if (node && stored !== undefined && answer.blob.size !== stored) {
        this.changed.set(node.id, { was: stored, size: answer.blob.size });
        node.size = answer.blob.size;
        this.stored.set(name, answer.blob.size);
        this.events.onStored();
        const error = new Error(`the browser's storage holds ${answer.blob.size} of its ${stored} bytes`);
        error.name = 'FileChangedError';
        throw error;
      }
      return answer.blob;
    }

    /// Reads the folder again from the browser's storage (the worker's scan):
    /// the files gone or changed outside the page, as takeScan takes them,
    /// and whether the folder was gone itself and is made again, empty.
    /// Nothing to read before the folder is open.
    /** @returns {Promise<{ gone: { name: string, id: number }[], changed: { name: string, id: number, was: number, size: number }[], fresh: boolean }>} */
    async rescan() {
      if (!this.kind) return { gone: [], changed: [], fresh: false };
      const answer = /** @type {Message} */ (await this.send({ op: 'scan' }, [], true));
      if (answer.error) throw new Error(answer.message);
      return { gone: answer.gone, changed: answer.changed, fresh: answer.fresh };
    }

    /// Removes every file of the folder and waits until that is stored.
    async removeAll() {
      for (const name of [...this.names.keys()]) this.remove(name);
      await this.syncFolder();
    }

    /// Lets the folder go for another page: the lease, where there is one.
    release() {
      this.send({ op: 'release' });
    }
  }

  /// The bytes the browser would still let this page store, or null where it
  /// cannot tell.
  async function room() {
    try {
      const { quota, usage } = await navigator.storage.estimate();
      return typeof quota === 'number' ? quota - (usage || 0) : null;
    } catch (error) {
      return null;
    }
  }

  return Object.freeze({ Store, room });
})();
