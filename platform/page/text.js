// What the page's words share: numbers with their thousands grouped in each
// language, a text in Greek with its English below, a file's size, and a
// file offered for download. pageText.
'use strict';

const pageText = (() => {
  /**
   * `count` with its thousands grouped: 1.073 in Greek, 1,073 in English.
   * @param {number} count
   * @param {string} separator
   */
  function grouped(count, separator) {
    return String(count).replace(/\B(?=(\d{3})+$)/g, separator);
  }

  /**
   * A size in bytes, in Greek and in English.
   * @param {number} size
   */
  function sizeText(size) {
    return `${grouped(size, '.')} byte / ${grouped(size, ',')} ${size === 1 ? 'byte' : 'bytes'}`;
  }

  /**
   * Bytes as whole megabytes, at least 1.
   * @param {number} bytes
   */
  function megabytes(bytes) {
    return Math.max(1, Math.round(bytes / 1e6));
  }

  /**
   * `element` shows `greek` and, on a line of its own, `english` (which
   * begins with " / ", so that the text reads "greek / english").
   * @param {HTMLElement} element
   * @param {string} greek
   * @param {string} english
   */
  function showBoth(element, greek, english) {
    if (element.textContent === greek + english) return;
    const second = document.createElement('span');
    second.className = 'second';
    second.textContent = english;
    element.replaceChildren(greek, second);
  }

  /**
   * Offers `blob` as a download named `name`; the page's body names the
   * last file offered (data-offered).
   * @param {Blob} blob
   * @param {string} name
   */
  function offer(blob, name) {
    document.body.dataset.offered = name;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  return Object.freeze({ grouped, sizeText, megabytes, showBoth, offer });
})();
