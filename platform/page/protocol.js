// The storage worker's protocol: every request the page (store.js) sends
// the worker (store_worker.js) and every answer the worker sends back, each
// a named type with its fields. The page runs this script, and the build
// puts its text before the worker's too, so both sides read the one table.
// Every message carries its type as `op`; a request its `seq`, which its
// `done` answer repeats. A message that is no type of the table, or lacks a
// field, or has one of another kind, is refused as malformed.
'use strict';

const pageProtocol = (() => {
  /** @typedef {'number' | 'string' | 'boolean' | 'array' | 'buffer' | 'blob'} FieldKind */
  /** @typedef {Record<string, FieldKind>} Fields */

  /** The requests, page to worker: the fields each must have. @type {Readonly<Record<string, Fields>>} */
  const requests = Object.freeze({
    open: { lease: 'boolean', tab: 'string' },
    create: { id: 'number', name: 'string' },
    write: { id: 'number', offset: 'number', buffer: 'buffer', length: 'number' },
    truncate: { id: 'number', length: 'number' },
    flush: { id: 'number' },
    close: { id: 'number' },
    rename: { id: 'number', to: 'string' },
    remove: { id: 'number' },
    syncFolder: {},
    read: { name: 'string' },
    scan: {},
    release: {},
    // The tests' switch (test_hooks.js, at ?test only): the next request of a
    // type (or the lease's renewal, 'renew', or a chunk's transaction,
    // 'chunk') held until released, or failed as a full store fails; while
    // the worker waits for the lease, a try every `every` ms.
    testHold: { request: 'string' },
    testRelease: { request: 'string' },
    testFail: { request: 'string' },
    testProbe: { every: 'number' },
  });

  /** The answers, worker to page: the fields each must have. @type {Readonly<Record<string, Fields>>} */
  const answers = Object.freeze({
    /** The folder is open: the store's kind, its files, how many moved in, and why the private file system was not used ('' when it was). */
    opened: { store: 'string', files: 'array', moved: 'number', fallback: 'string' },
    /** The folder did not open. */
    failed: { message: 'string' },
    /** Another page holds the folder; this one waits. */
    busy: {},
    /** Another page took the folder. */
    lost: {},
    /** Something the worker met and went on past. */
    note: { text: 'string' },
    /** A request carried out (or failed: `error` non-zero, with `message`). */
    done: { seq: 'number', error: 'number', message: 'string' },
    /** For the tests' switch: a request (or renewal, or chunk) held now. */
    testHeld: { request: 'string' },
    /** For the tests' switch: the lease tried, and refused, `tries` times. */
    testTried: { tries: 'number' },
  });

  /** The fields a done answer may carry besides its own: the buffer given back, the files stored for good, the bytes read; a scan's files gone and changed outside the page, and whether the folder was made again. */
  /** @type {Readonly<Fields>} */
  const doneExtras = Object.freeze({
    buffer: 'buffer',
    files: 'array',
    blob: 'blob',
    gone: 'array',
    changed: 'array',
    fresh: 'boolean',
  });

  /**
   * Whether `value` is of `kind`.
   * @param {unknown} value
   * @param {FieldKind} kind
   */
  function isKind(value, kind) {
    switch (kind) {
      case 'array':
        return Array.isArray(value);
      case 'buffer':
        return value instanceof ArrayBuffer;
      case 'blob':
        return value instanceof Blob;
      default:
        return typeof value === kind;
    }
  }

  /**
   * The type of `message` in `table`, or throws an Error that names what is wrong.
   * @param {Readonly<Record<string, Fields>>} table
   * @param {unknown} message
   * @param {Readonly<Fields>} [extras] fields the type may carry besides its own
   * @returns {string}
   */
  function typeOf(table, message, extras) {
    if (typeof message !== 'object' || message === null) throw new Error(`malformed message ${String(message)}`);
    const fields = /** @type {Record<string, unknown>} */ (message);
    const op = fields.op;
    if (typeof op !== 'string' || !Object.hasOwn(table, op)) throw new Error(`unknown message ${String(op)}`);
    for (const [name, kind] of Object.entries(table[op])) {
      if (!isKind(fields[name], kind)) throw new Error(`${op}: ${name} is not a ${kind}`);
    }
    for (const [name, kind] of Object.entries(extras || {})) {
      if (fields[name] !== undefined && !isKind(fields[name], kind)) throw new Error(`${op}: ${name} is not a ${kind}`);
    }
    return op;
  }

  return Object.freeze({
    requests,
    answers,
    /**
     * The request's type, or throws.
     * @param {unknown} message
     */
    requestType: (message) => typeOf(requests, message),
    /**
     * The answer's type, or throws.
     * @param {unknown} message
     */
    answerType: (message) =>
      typeOf(answers, message, /** @type {{op?: unknown}} */ (message)?.op === 'done' ? doneExtras : undefined),
  });
})();
