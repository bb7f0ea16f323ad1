// The viewer: a finished file shown as text over the page (a long one in
// part: the whole of it is for Download), a dialog: the focus goes into
// it and stays there (Tab goes round its text and its button), the page
// behind it inert; its button or Esc closes it, and the focus comes back
// to where it was, the View button that opened it. pageViewer.
'use strict';

const pageViewer = (() => {
  const viewLimit = 2 * 1024 * 1024;
  /** @type {WeakMap<HTMLElement, HTMLElement | null>} where the focus was when the viewer opened, to come back to */
  const openedFrom = new WeakMap();

  /**
   * Shows the file `name`; a failure to read it said in words.
   * @param {PageContext} context
   * @param {string} name
   */
  function view(context, name) {
    const greek = `Δεν διαβάστηκε το αρχείο ${name}`;
    const english = `The file ${name} could not be read`;
    return pageReporter.guard(context, 'view', greek, english, () => show(context, name))();
  }

  /**
   * Shows the file `name`.
   * @param {PageContext} context
   * @param {string} name
   */
  async function show(context, name) {
    const { elements, screen } = context;
    const blob = await pageFileList.wholeBlob(context, name);
    if (!blob) return;
    const bytes = new Uint8Array(await blob.slice(0, viewLimit).arrayBuffer());
    const { grouped } = pageText;
    elements.viewerName.textContent =
      blob.size > viewLimit
        ? `${name} — τα πρώτα ${grouped(viewLimit, '.')} από ${grouped(blob.size, '.')} byte / ` +
          `the first ${grouped(viewLimit, ',')} of ${grouped(blob.size, ',')} bytes`
        : name;
    elements.viewerText.textContent = screen.textOf(bytes);
    const opener = document.activeElement;
    openedFrom.set(elements.viewer, opener instanceof HTMLElement ? opener : null);
    elements.viewer.hidden = false;
    elements.page.inert = true;
    elements.viewerText.scrollTop = 0;
    elements.viewerText.focus();
  }

  /**
   * Closes the viewer.
   * @param {PageContext} context
   */
  function close(context) {
    const { viewer, page } = context.elements;
    if (viewer.hidden) return;
    viewer.hidden = true;
    page.inert = false;
    const opener = openedFrom.get(viewer) || null;
    if (pageFocus.focusable(opener)) {
      opener.focus({ preventScroll: true });
    } else {
      context.focusScreen();
    }
  }

  /**
   * The viewer's close button, Esc, and Tab kept inside.
   * @param {PageContext} context
   */
  function wire(context) {
    const { viewer, viewerClose, viewerText } = context.elements;
    viewerClose.onclick = () => close(context);
    viewer.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') {
        // (Esc goes no further: the screen, given the focus again, would
        // take it as the program's key.)
        event.preventDefault();
        event.stopPropagation();
        close(context);
      } else if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) {
        event.preventDefault();
        const stops = [viewerText, viewerClose];
        const at = stops.indexOf(/** @type {HTMLElement} */ (document.activeElement));
        stops[(at + (event.shiftKey ? -1 : 1) + stops.length) % stops.length].focus();
      }
    });
  }

  return Object.freeze({ view, close, wire });
})();
