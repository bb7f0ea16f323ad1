// The results files' names, as pageLayout gives them: BBBB_RR.TXT, B in
// denominatorDigits digits and the radix in radixDigits (0941_07.TXT).
// pageNames: parse, denominatorOf.
'use strict';

const pageNames = (() => {
  const pattern = new RegExp(
    `^([0-9]{${pageLayout.denominatorDigits}})_([0-9]{${pageLayout.radixDigits}})` +
      `${pageLayout.resultsSuffix.replace('.', '[.]')}$`,
  );

  /**
   * A results file's denominator (its digits, as in the name) and radix, or
   * null for any other name.
   * @param {string} name
   * @returns {{ denominator: string, radix: number } | null}
   */
  function parse(name) {
    const match = pattern.exec(name);
    return match ? { denominator: match[1], radix: Number(match[2]) } : null;
  }

  /**
   * The denominator's digits of a results file's name, or '' for another.
   * @param {string} name
   */
  function denominatorOf(name) {
    const parsed = parse(name);
    return parsed ? parsed.denominator : '';
  }

  return Object.freeze({ parse, denominatorOf });
})();
