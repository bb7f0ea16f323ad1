// ESLint's recommended rules over the page's scripts, its storage worker,
// the page tests and the page's benchmark. The page's scripts share one
// global scope in the build's order (doc/page.md), so each module's one
// global is known to the others.
import js from '@eslint/js';
import globals from 'globals';

const pageGlobals = Object.fromEntries(
  [
    'pageLayout',
    'pageProtocol',
    'pageText',
    'pageLanguages',
    'pageNames',
    'pageContext',
    'pageReporter',
    'pageScreen',
    'pageFocus',
    'pageKeys',
    'pageStore',
    'pageHost',
    'pageSummary',
    'pageStateLine',
    'pageProgress',
    'pageAnnouncer',
    'pageRoom',
    'pageFileList',
    'pageKeeping',
    'pageDownloads',
    'pageViewer',
    'pageDelete',
    'pageFit',
    'pageRun',
    'pageTabLock',
    'pageTestHooks',
    'pageDivisionView',
    'createKlasmata',
    'klasmataZip',
  ].map((name) => [name, 'readonly']),
);

export default [
  js.configs.recommended,
  {
    files: ['platform/page/**/*.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser, ...pageGlobals } },
    rules: {
      // Each module defines its one global here and uses the others'.
      'no-redeclare': ['error', { builtinGlobals: false }],
      'no-unused-vars': ['error', { varsIgnorePattern: '^(page[A-Z]|klasmata)', caughtErrors: 'none' }],
    },
  },
  {
    files: ['platform/page/store_worker.js'],
    languageOptions: { globals: { ...globals.worker, pageLayout: 'readonly', pageProtocol: 'readonly' } },
  },
  {
    files: ['tests/web/**/*.js', 'bench/web_full_run.js'],
    languageOptions: { sourceType: 'commonjs', globals: { ...globals.node, ...globals.browser, ...pageGlobals } },
    rules: { 'no-unused-vars': ['error', { caughtErrors: 'none' }] },
  },
];
