// The page's two languages, each marked as its own: the page is Greek
// (lang="el"), and in every text of the page's "Greek / English" (a
// button, the state line, the progress, a sentence of the store's, the
// screen reader's log) the English part is put in <span lang="en">, so
// that a screen reader reads each in its own voice. A text is cut at each
// " / " and into sentences; a sentence with Latin letters and no Greek one
// is English. Done over the page once, and again where it changes; the
// text itself stays as it was, letter for letter. pageLanguages.
'use strict';

const pageLanguages = (() => {
  const greekLetter = /[\u0370-\u03ff\u1f00-\u1fff]/;
  const latinLetter = /[A-Za-z]/;

  /**
   * `text` in pieces, each English or not.
   * @param {string} text
   * @returns {{ text: string, english: boolean }[]}
   */
  function pieces(text) {
    /** @type {{ text: string, english: boolean }[]} */
    const found = [];
    const add = (/** @type {string} */ piece, /** @type {boolean} */ english) => {
      const last = found[found.length - 1];
      if (last && last.english === english) last.text += piece;
      else found.push({ text: piece, english });
    };
    text.split(' / ').forEach((part, index) => {
      if (index) add(' / ', false);
      for (const sentence of part.split(/(?<=[.:;!?]\s+)(?=\S)/)) {
        const letters = greekLetter.test(sentence) || latinLetter.test(sentence);
        const english = letters
          ? !greekLetter.test(sentence)
          : Boolean(found.length && found[found.length - 1].english && index);
        add(sentence, english);
      }
    });
    return found;
  }

  /**
   * The text node `node` with its English put in <span lang="en">.
   * @param {Text} node
   */
  function mark(node) {
    const text = node.data;
    if (!text.includes(' / ') || !latinLetter.test(text)) return;
    const parent = node.parentElement;
    if (!parent || parent.closest('svg, pre, #screen, [lang="en"]')) return;
    const cut = pieces(text);
    if (!cut.some((piece) => piece.english)) return;
    const fragment = document.createDocumentFragment();
    for (const piece of cut) {
      fragment.append(
        piece.english
          ? Object.assign(document.createElement('span'), { lang: 'en', textContent: piece.text })
          : piece.text,
      );
    }
    node.replaceWith(fragment);
  }

  /**
   * Every text under `root` marked.
   * @param {Node} root
   */
  function markAll(root) {
    if (root.nodeType === Node.TEXT_NODE) {
      mark(/** @type {Text} */ (root));
      return;
    }
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    /** @type {Text[]} */
    const texts = [];
    while (walker.nextNode()) texts.push(/** @type {Text} */ (walker.currentNode));
    for (const text of texts) mark(text);
  }

  /**
   * `roots` marked now and whenever what they hold changes.
   * @param {HTMLElement[]} roots
   */
  function watch(roots) {
    const observer = new MutationObserver((changes) => {
      for (const change of changes) {
        if (change.type === 'characterData') markAll(change.target);
        for (const added of change.addedNodes) if (added.isConnected) markAll(added);
      }
    });
    for (const root of roots) {
      markAll(root);
      observer.observe(root, { subtree: true, childList: true, characterData: true });
    }
  }

  return Object.freeze({ pieces, watch });
})();
