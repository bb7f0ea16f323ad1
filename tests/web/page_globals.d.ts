// The page's globals that no script of platform/page/ that the type check
// reads declares: the program's module factory (emscripten's), and the zip
// writer's call.

/** Makes an instance of the program (emscripten's MODULARIZE factory). */
declare function createKlasmata(settings: object): Promise<any>;

/** A zip archive, as a Blob, of whole files, each stored as it is. */
declare function klasmataZip(files: { name: string; blob: Blob; time: Date }[]): Promise<Blob>;
