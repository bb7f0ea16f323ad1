// The room check: says in words when B's files will not fit in what the
// browser lets the page keep. The fewest bytes B's files take come from
// the program (klasmataLeastBytes, dialogue/page_room.cpp), asked in the
// program's own call (at its turn), never while it waits. pageRoom.
'use strict';

const pageRoom = (() => {
  /**
   * At the program's turn: once a listing of a new B has begun, its room
   * checked.
   * @param {PageContext} context
   */
  function atTurn(context) {
    const { host, run } = context;
    const note = host.progress();
    if (!note.radix || !note.fractions || run.checkedRoom === note.fractions + 1) return;
    run.checkedRoom = note.fractions + 1;
    const least = host.module.ccall('klasmataLeastBytes', 'number', ['number'], [run.checkedRoom]);
    check(context, run.checkedRoom, least);
  }

  /**
   * Says so when `least` bytes, those of B = `denominator`, will not fit.
   * @param {PageContext} context
   * @param {number} denominator
   * @param {number} least
   */
  async function check(context, denominator, least) {
    const room = await pageStore.room();
    if (room === null || least <= room) return;
    const [need, left] = [pageText.megabytes(least), pageText.megabytes(room)];
    context.elements.storeNote.textContent =
      `Τα αρχεία του Β = ${denominator} χρειάζονται τουλάχιστον ${need} MB, ` +
      `ο φυλλομετρητής αφήνει περίπου ${left} MB: δεν θα χωρέσουν. / The files of ` +
      `B = ${denominator} need at least ${need} MB and the browser leaves about ` +
      `${left} MB: they will not fit.`;
  }

  return Object.freeze({ atTurn });
})();
