// What the page's tests and its benchmark reach inside the page, and only
// they: the object `window.pageTest`, made only when the page's address
// asks for it (?test). It holds the host, the store and the summary, the
// rows as shown, the file list drawn again, and the few changes a test makes
// to the store: its bytes dropped (the benchmark's page without storage), a
// name that is no regular file, and the storage worker's switch (a request
// held until released, or failed as a full store fails; the lease tried
// often). pageTestHooks.
'use strict';

const pageTestHooks = (() => {
  /**
   * Whether the page's address turns the test object on.
   * @param {Location} where
   */
  function asked(where) {
    return new URLSearchParams(where.search).has('test');
  }

  /**
   * The store's writes made to drop their bytes, counting them alone.
   * @param {any} store
   */
  function dropWrites(store) {
    store.write = (/** @type {number} */ descriptor, /** @type {Uint8Array} */ bytes) => {
      const open = store.descriptors.get(descriptor);
      if (!open) return -pageLayout.badDescriptor;
      if (store.failure) return -store.failure;
      open.node.size += bytes.length;
      return bytes.length;
    };
  }

  /**
   * Something at `name` that is no regular file, as a folder would be.
   * @param {any} store
   * @param {string} name
   */
  function plantOther(store, name) {
    const node = { id: 9999, name, size: 0, lockedBy: 0, buffer: null };
    store.names.set(name, node);
    const statusInto = store.statusInto.bind(store);
    store.statusInto = (/** @type {any} */ found, /** @type {number} */ at) => {
      const result = statusInto(found, at);
      if (found === node) store.module.HEAPF64[(at >> 3) + pageLayout.statusRegular] = 0;
      return result;
    };
  }

  /**
   * The storage worker's switch, and what it has answered: the requests held
   * so far, by type, in order, and how often the lease was tried in vain.
   * @param {any} store
   */
  function workerSwitch(store) {
    /** @type {string[]} */
    const held = [];
    let tries = 0;
    store.onTestAnswer = (/** @type {Record<string, any>} */ answer) => {
      if (answer.op === 'testHeld') held.push(answer.request);
      if (answer.op === 'testTried') tries = answer.tries;
    };
    const send = (/** @type {Record<string, unknown>} */ message) => {
      pageProtocol.requestType(message);
      store.worker.postMessage(message);
    };
    return Object.freeze({
      /** The next request of type `request` ('renew', 'chunk' too) held until released. */
      hold: (/** @type {string} */ request) => send({ op: 'testHold', request }),
      release: (/** @type {string} */ request) => send({ op: 'testRelease', request }),
      /** The next request of type `request` ('chunk' too) fails as a full store fails. */
      fail: (/** @type {string} */ request) => send({ op: 'testFail', request }),
      /** While the worker waits for the lease, it tries every `every` ms. */
      probe: (/** @type {number} */ every) => send({ op: 'testProbe', every }),
      held: () => [...held],
      tries: () => tries,
    });
  }

  /**
   * Makes `window.pageTest` when the address asks for it.
   * @param {PageContext} context
   */
  function install(context) {
    if (!asked(window.location)) return;
    const { host, store, summary, screen } = context;
    Object.assign(window, {
      pageTest: Object.freeze({
        host,
        store,
        summary,
        rows: () => screen.rowTexts(),
        dropWrites: () => dropWrites(store),
        plantOther: (/** @type {string} */ name) => plantOther(store, name),
        showFiles: () => pageFileList.show(context),
        worker: workerSwitch(store),
      }),
    });
  }

  return Object.freeze({ install });
})();
