// The page's globals that no script of platform/page/ that the type check
// reads declares: the program's module factory (emscripten's).

/** Makes an instance of the program (emscripten's MODULARIZE factory). */
declare function createKlasmata(settings: object): Promise<any>;
