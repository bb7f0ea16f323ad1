// What the page tests and the benchmark read inside the page: its test
// object (platform/page/test_hooks.js, made at ?test), its constants, and
// what the cases leave on its window. The page's elements a case names are
// there: a case fails when one is not.
interface Window {
  pageTest: any;
  [name: string]: any;
}
declare const pageLayout: Record<string, any>;
interface Document {
  getElementById(id: string): HTMLInputElement;
  readonly activeElement: HTMLElement;
}
/** The page's elements that the cases read: its buttons, fields and sections. */
interface Element {
  hidden: boolean;
  disabled: boolean;
  value: string;
  dataset: DOMStringMap;
}
/** A file of the page's folder, as its store lists it. */
type FolderFile = { name: string; size: number; partial: boolean; stored: number };
interface ParentNode {
  querySelector(selectors: string): HTMLInputElement;
  querySelectorAll(selectors: string): NodeListOf<HTMLInputElement>;
}
/** The environment of harness.js. */
declare namespace NodeJS {
  interface ProcessEnv {
    PAGE: string;
    REFERENCE: string;
    WORK: string;
    MODULES: string;
    CREDIT: string;
    CONTACT: string;
    PROGRAM: string;
  }
}
type Page = import('puppeteer-core').Page;
type Browser = import('puppeteer-core').Browser;
/** What a case is given: a fresh browser's page, its downloads folder, the test's web server. */
type CaseArguments = { page: Page; browser: Browser; downloads: string; server: string; port: number };
