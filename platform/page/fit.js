// The layout and the screen's size, from the window's size alone: chosen
// when the page opens and again when the window changes (a resize, a device
// turned), never when the panel fills (the summary, the files), so the
// screen never jumps. Beside: the side column (the bar and the panel) right
// of the screen, where the window is wide; stacked: the panel below the
// screen and the bar fixed to the window's bottom; short (a phone held
// sideways), the bar one line of state and one row of keys. Stacked, the
// page keeps what is scrolled into sight or focused clear of the bar, and
// at each of the program's waits brings the prompt's row into sight above
// it. A reload starts at the top, at the screen. pageFit.
'use strict';

const pageFit = (() => {
  const leastSideBySide = 1000; // px of window width
  const leastReadable = 9; // px of screen text, below which a phone upright suggests turning
  const shortest = 500; // px of window height, below which a wide window is short

  /**
   * The layout chosen and the screen's text sized to the window.
   * @param {Elements} elements
   */
  function fit(elements) {
    const root = document.documentElement;
    const stacked = root.clientWidth < leastSideBySide || root.clientWidth <= (5 / 4) * root.clientHeight;
    root.dataset.layout = stacked ? 'stacked' : 'beside';
    root.toggleAttribute('data-short', stacked && root.clientHeight < shortest && root.clientWidth > root.clientHeight);
    const area = getComputedStyle(elements.screenArea);
    const frame = getComputedStyle(elements.screenFrame);
    const side = stacked ? 0 : elements.bar.getBoundingClientRect().width;
    const width =
      root.clientWidth -
      side -
      parseFloat(area.paddingLeft) -
      parseFloat(area.paddingRight) -
      2 * parseFloat(frame.paddingLeft);
    const height = stacked
      ? Infinity
      : root.clientHeight -
        parseFloat(area.paddingTop) -
        parseFloat(area.paddingBottom) -
        2 * parseFloat(frame.paddingTop);
    const cell = cellWidth(elements.screen);
    const columns = pageLayout.screenColumns;
    const rows = pageLayout.screenRows;
    const size = Math.max(4, Math.floor(Math.min(width / (columns * cell), height / (rows * 1.25)) * 100) / 100);
    elements.screen.style.fontSize = `${size}px`;
    elements.turnHint.hidden = !(stacked && root.clientHeight > root.clientWidth && size < leastReadable);
  }

  /**
   * A cell's width in the screen's font, per pixel of its size.
   * @param {HTMLElement} screen
   */
  function cellWidth(screen) {
    const context = document.createElement('canvas').getContext('2d');
    if (!context) return 0.6;
    context.font = `100px ${getComputedStyle(screen).fontFamily}`;
    return context.measureText('0').width / 100;
  }

  /**
   * Fits now and whenever the window changes; stacked, the page ends below
   * the fixed bar, so that all of it can be scrolled into sight.
   * @param {Elements} elements
   */
  function watch(elements) {
    if ('scrollRestoration' in history) history.scrollRestoration = 'manual';
    window.scrollTo(0, 0);
    window.addEventListener('resize', () => fit(elements));
    fit(elements);
    new ResizeObserver(() => {
      const height = `${elements.bar.getBoundingClientRect().height}px`;
      document.documentElement.style.setProperty('--bar-height', height);
    }).observe(elements.bar);
  }

  /**
   * At a wait of the program's, stacked: the prompt's row (the cursor's)
   * brought into sight above the bar, unless the keyboard holds the focus
   * elsewhere on the page.
   * @param {PageContext} context
   */
  function showPrompt(context) {
    const { elements, screen } = context;
    if (document.documentElement.dataset.layout !== 'stacked' || pageFocus.onControl(elements.typing)) return;
    const cursor = screen.element.dataset.cursor;
    if (!cursor) return;
    const row = screen.rowElements[Number(cursor.split(' ')[0]) - 1];
    if (!row) return;
    // The bar as it is now (the progress may just have come into it).
    const bar = elements.bar.getBoundingClientRect();
    document.documentElement.style.setProperty('--bar-height', `${bar.height}px`);
    const box = row.getBoundingClientRect();
    const margin = 4;
    if (box.bottom > bar.top - margin) window.scrollBy(0, box.bottom - bar.top + margin);
    else if (box.top < margin) window.scrollBy(0, box.top - margin);
  }

  return Object.freeze({ watch, showPrompt });
})();
