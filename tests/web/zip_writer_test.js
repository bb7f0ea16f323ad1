// The page's zip writer (platform/page/zip_writer.js) under Node: each
// archive's pieces streamed to a file in SCRATCH (a run of zero bytes left as
// a hole, so that an archive past 4 GiB takes little disk), then read back
// by `unzip -t` and by Python's zipfile (zip_read_back.py), and its end
// records read here.
// Usage: node zip_writer_test.js WRITER SCRATCH [CASE]
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const [writer, scratch, only] = process.argv.slice(2);
vm.runInThisContext(fs.readFileSync(writer, 'utf8'), { filename: writer });
/** @type {(files: {name: string, blob: Blob, time: Date}[]) => Promise<(Uint8Array | Blob)[]>} */
const zipParts = globalThis.klasmataZipParts;
const zip = globalThis.klasmataZip;

let failures = 0;
function expect(condition, message) {
  if (!condition) {
    console.log(`FAIL: ${message}`);
    ++failures;
  }
}

const time = new Date(2027, 0, 3, 22, 30, 15);
const bytes = (...values) => new Uint8Array(values);
const text = (value) => new TextEncoder().encode(value);

/// Writes `parts` to `file`, leaving zero chunks as holes; the file's size.
async function writeSparse(parts, file) {
  const descriptor = fs.openSync(file, 'w');
  const zeros = Buffer.alloc(1 << 20);
  let at = 0;
  const put = (chunk) => {
    const buffer = Buffer.from(chunk.buffer, chunk.byteOffset, chunk.byteLength);
    for (let from = 0; from < buffer.length; from += zeros.length) {
      const piece = buffer.subarray(from, from + zeros.length);
      if (!piece.equals(zeros.subarray(0, piece.length))) fs.writeSync(descriptor, piece, 0, piece.length, at);
      at += piece.length;
    }
  };
  for (const part of parts) {
    if (part instanceof Blob) for await (const chunk of part.stream()) put(chunk);
    else put(part);
  }
  fs.ftruncateSync(descriptor, at);
  fs.closeSync(descriptor);
  return at;
}

/// The end records of the zip `file`: the classic one's fields, and the
/// zip64 one's where its locator stands before it.
function endRecords(file, size) {
  const descriptor = fs.openSync(file, 'r');
  const tail = Buffer.alloc(Math.min(size, 22 + 20 + 56));
  fs.readSync(descriptor, tail, 0, tail.length, size - tail.length);
  fs.closeSync(descriptor);
  const end = tail.length - 22;
  const records = {
    signature: tail.readUInt32LE(end),
    count: tail.readUInt16LE(end + 10),
    size: tail.readUInt32LE(end + 12),
    offset: tail.readUInt32LE(end + 16),
  };
  if (end >= 76 && tail.readUInt32LE(end - 20) === 0x07064b50) {
    const at = end - 76;
    records.zip64 = {
      signature: tail.readUInt32LE(at),
      at: Number(tail.readBigUInt64LE(end - 12)),
      count: Number(tail.readBigUInt64LE(at + 32)),
      size: Number(tail.readBigUInt64LE(at + 40)),
      offset: Number(tail.readBigUInt64LE(at + 48)),
    };
  }
  return records;
}

const hex = (value) => Buffer.from(value).toString('hex');

// The three files' archive as the page has always written it.
const classic =
  '504b03040a0000000000c7b3235edbf49b0f08000000080000000b000000303030375f30322e545854808120312f37' +
  '0d0a504b03040a0000000000000021000000000000000000000000000b000000303030375f30332e545854504b0304' +
  '0a00000000007dbf9fffbb4437970a0000000a00000015000000757466382f303030375f30322d757466382e747874' +
  'ce91ceb220312f370d0a504b010214000a0000000000c7b3235edbf49b0f08000000080000000b0000000000000000' +
  '000000000000000000303030375f30322e545854504b010214000a0000000000000021000000000000000000000000' +
  '000b0000000000000000000000000031000000303030375f30332e545854504b010214000a00000000007dbf9fffbb' +
  '4437970a0000000a00000015000000000000000000000000005a000000757466382f303030375f30322d757466382e' +
  '747874504b05060000000003000300b5000000970000000000';

/// The cases: each its files, and what the end records must say.
function cases() {
  const piece = new Blob([new Uint8Array(64 << 20)]); // 64 MiB of zeros, handed many times
  const head = text('BIG.TXT begins');
  const foot = text('and ends here');
  const zeros = 0xffffffff - head.length - foot.length; // the largest size a classic field cannot hold
  const middle = [];
  for (let left = zeros; left > 0; left -= piece.size) middle.push(left >= piece.size ? piece : piece.slice(0, left));
  return [
    {
      name: 'three files, as before',
      files: [
        { name: '0007_02.TXT', blob: new Blob([bytes(0x80, 0x81, 0x20, 0x31, 0x2f, 0x37, 0x0d, 0x0a)]), time },
        { name: '0007_03.TXT', blob: new Blob([]), time: new Date(1980, 0, 1, 0, 0, 0) },
        { name: 'utf8/0007_02-utf8.txt', blob: new Blob(['Αβ 1/7\r\n']), time: new Date(2107, 11, 31, 23, 59, 58) },
      ],
      check: (archive, records) => {
        expect(hex(archive) === classic, `the three files' zip differs from before: ${hex(archive)}`);
        expect(!records.zip64, "the three files' zip has zip64 records");
      },
    },
    {
      // Zip's MS-DOS dates hold the years 1980 to 2107: a time before them
      // is written as the first moment, one after them as the last.
      name: "times outside zip's years",
      files: [
        { name: 'EARLY.TXT', blob: new Blob([]), time: new Date(1979, 5, 15, 12, 30, 10) },
        { name: 'LATE.TXT', blob: new Blob([]), time: new Date(2108, 2, 4, 5, 6, 8) },
      ],
      check: (archive) => {
        const view = Buffer.from(archive);
        const second = 30 + 'EARLY.TXT'.length;
        const central = view.readUInt32LE(view.length - 22 + 16);
        const found = [
          [view.readUInt16LE(10), view.readUInt16LE(12)],
          [view.readUInt16LE(second + 10), view.readUInt16LE(second + 12)],
          [view.readUInt16LE(central + 12), view.readUInt16LE(central + 14)],
        ];
        const first = [0, (0 << 9) | (1 << 5) | 1]; // 1980-01-01 00:00:00
        const last = [(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31]; // 2107-12-31 23:59:58
        expect(
          JSON.stringify(found) === JSON.stringify([first, last, first]),
          `the times and dates written are ${JSON.stringify(found)}, not ${JSON.stringify([first, last, first])}`,
        );
      },
    },
    {
      name: '65 536 files',
      files: Array.from({ length: 65536 }, (_, at) => ({
        name: `many/${String(at).padStart(5, '0')}.TXT`,
        blob: new Blob([String(at % 10)]),
        time,
      })),
      check: (archive, records) => {
        expect(records.count === 0xffff, `the end record counts ${records.count}`);
        expect(records.zip64?.count === 65536, `the zip64 end record counts ${records.zip64?.count}`);
        expect(records.zip64?.offset === records.offset, 'the two end records give different offsets');
      },
    },
    {
      name: 'past 4 GiB',
      files: [
        { name: '0007_02.TXT', blob: new Blob(['before']), time },
        { name: 'BIG.TXT', blob: new Blob([head, ...middle, foot]), time, head, tail: foot },
        { name: 'after/1.TXT', blob: piece, time, far: true },
        { name: 'after/2.TXT', blob: piece, time, far: true },
        { name: '0007_03.TXT', blob: new Blob(['after']), time, far: true },
      ],
      check: (archive, records, size) => {
        expect(size > 2 ** 32 + (128 << 20), `the zip is ${size} bytes`);
        expect(
          records.offset === 0xffffffff && records.size === 5 * 46 + 4 * 11 + 7 + 4 * (4 + 24),
          `the end record gives the directory at ${records.offset}, ${records.size} bytes`,
        );
        expect(records.count === 5 && records.zip64?.count === 5, 'the zip64 end record does not count 5');
        expect(
          records.zip64?.signature === 0x06064b50 && records.zip64.at === records.zip64.offset + records.zip64.size,
          'the locator does not find the zip64 end record',
        );
      },
    },
  ];
}

(async () => {
  for (const testCase of cases()) {
    if (only && !testCase.name.includes(only)) continue;
    const started = Date.now();
    const file = path.join(scratch, 'case.zip');
    const size = await writeSparse(await zipParts(testCase.files), file);
    const blob = size < 1 << 20 ? await zip(testCase.files) : null;
    const archive = blob ? new Uint8Array(await blob.arrayBuffer()) : null;
    if (archive)
      expect(hex(archive) === hex(fs.readFileSync(file)), `${testCase.name}: the Blob and the pieces differ`);
    testCase.check(archive, endRecords(file, size), size);
    try {
      const tested = execFileSync('unzip', ['-tq', file], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
      expect(/^No errors detected/.test(tested), `${testCase.name}: unzip -t says ${tested}`);
    } catch (error) {
      expect(false, `${testCase.name}: unzip -t fails: ${error.stdout}${error.stderr}`);
    }
    const expected = path.join(scratch, 'expected.json');
    const wanted = [];
    for (const entry of testCase.files) {
      const small = entry.blob.size < 1 << 20;
      wanted.push({
        name: entry.name,
        size: entry.blob.size,
        ...(small ? { bytes: hex(new Uint8Array(await entry.blob.arrayBuffer())) } : {}),
        ...(entry.head ? { head: hex(entry.head), tail: hex(entry.tail) } : {}),
        ...(entry.far ? { far: true } : {}),
      });
    }
    fs.writeFileSync(expected, JSON.stringify(wanted));
    try {
      execFileSync('python3', [path.join(__dirname, 'zip_read_back.py'), file, expected], { encoding: 'utf8' });
    } catch (error) {
      expect(false, `${testCase.name}: ${error.stdout}${error.stderr}`);
    }
    const used = fs.statSync(file).blocks * 512;
    fs.rmSync(file);
    console.log(`${testCase.name}: ${size} bytes (${used} on disk), ${((Date.now() - started) / 1000).toFixed(1)} s`);
  }
  process.exit(failures ? 1 : 0);
})().catch((error) => {
  console.log(`FAIL: ${error.stack}`);
  process.exit(1);
});
