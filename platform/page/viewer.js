// The viewer: a finished file shown as text over the page (a long one in
// part: the whole of it is for Download), closed by its button or Esc.
// pageViewer.
'use strict';

const pageViewer = (() => {
  const viewLimit = 2 * 1024 * 1024;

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
    elements.viewer.hidden = false;
    elements.viewerText.focus();
  }

  /**
   * Closes the viewer.
   * @param {PageContext} context
   */
  function close(context) {
    context.elements.viewer.hidden = true;
    context.focusScreen();
  }

  /**
   * The viewer's close button.
   * @param {PageContext} context
   */
  function wire(context) {
    context.elements.viewerClose.onclick = () => close(context);
  }

  return Object.freeze({ view, close, wire });
})();
