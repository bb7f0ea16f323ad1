// A zip archive of whole files for the web page's "Download all": each file
// stored as it is (the store method, no compression), so its bytes come out
// of any unzip unchanged, and writing the archive costs one CRC-32 pass over
// the bytes and nothing else. The archive is pieces: a header before each
// file, the files' own Blobs (never copied), the central directory and its
// end. Names are ASCII. An archive within the classic fields is written as
// classic zip; where a size, an offset or the count of entries passes its
// field (4 GiB, or 65 535 entries), the zip64 records hold the value.
'use strict';

/**
 * One file of the archive: its name in the archive, its bytes, and its time
 * (kept to the two seconds that zip's MS-DOS time has, in local time).
 * @typedef {{ name: string, blob: Blob, time: Date }} KlasmataZipFile
 */

/** The CRC-32's tables, eight bytes at a time: table k is a byte followed by k zero bytes. */
const KLASMATA_CRC_TABLES = (() => {
  const tables = Array.from({ length: 8 }, () => new Uint32Array(256));
  for (let byte = 0; byte < 256; ++byte) {
    let value = byte;
    for (let bit = 0; bit < 8; ++bit) value = value & 1 ? 0xedb88320 ^ (value >>> 1) : value >>> 1;
    tables[0][byte] = value;
  }
  for (let k = 1; k < 8; ++k) {
    for (let byte = 0; byte < 256; ++byte) {
      const before = tables[k - 1][byte];
      tables[k][byte] = tables[0][before & 0xff] ^ (before >>> 8);
    }
  }
  return tables;
})();

/**
 * The CRC-32 register after `bytes`, from the register `crc` (0xffffffff at
 * the start of the data; the CRC is the register's complement at its end).
 * @param {number} crc
 * @param {Uint8Array} bytes
 * @returns {number}
 */
function klasmataCrc32Step(crc, bytes) {
  const [t0, t1, t2, t3, t4, t5, t6, t7] = KLASMATA_CRC_TABLES;
  const end = bytes.length;
  let at = 0;
  for (; at + 8 <= end; at += 8) {
    const low = (crc ^ (bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24))) >>> 0;
    crc =
      t7[low & 0xff] ^
      t6[(low >>> 8) & 0xff] ^
      t5[(low >>> 16) & 0xff] ^
      t4[low >>> 24] ^
      t3[bytes[at + 4]] ^
      t2[bytes[at + 5]] ^
      t1[bytes[at + 6]] ^
      t0[bytes[at + 7]];
  }
  for (; at < end; ++at) crc = t0[(crc ^ bytes[at]) & 0xff] ^ (crc >>> 8);
  return crc >>> 0;
}

/**
 * The CRC-32 (ISO 3309, as zip uses it) of `bytes`.
 * @param {Uint8Array} bytes
 * @returns {number}
 */
function klasmataCrc32(bytes) {
  return (klasmataCrc32Step(0xffffffff, bytes) ^ 0xffffffff) >>> 0;
}

/** How much of a file is read at a time for its CRC-32. */
const KLASMATA_ZIP_READ_BYTES = 8 << 20;

/**
 * The CRC-32 of `blob`, read a slice at a time, so that a file in the
 * browser's store is never all in memory at once.
 * @param {Blob} blob
 * @param {string} name  the file's name, for the error
 * @returns {Promise<number>}
 */
async function klasmataBlobCrc32(blob, name) {
  let crc = 0xffffffff;
  let read = 0;
  while (read < blob.size) {
    const bytes = new Uint8Array(await blob.slice(read, read + KLASMATA_ZIP_READ_BYTES).arrayBuffer());
    if (bytes.length === 0) break;
    crc = klasmataCrc32Step(crc, bytes);
    read += bytes.length;
  }
  if (read !== blob.size) throw new Error(`zip: ${name} gave ${read} of its ${blob.size} bytes`);
  return (crc ^ 0xffffffff) >>> 0;
}

/** The largest value of a 16-bit and of a 32-bit field; the value itself says "in the zip64 record". */
const KLASMATA_ZIP_MAX16 = 0xffff;
const KLASMATA_ZIP_MAX32 = 0xffffffff;

/**
 * A little-endian writer over a new record of `length` bytes.
 * @param {number} length
 */
function klasmataZipBytes(length) {
  const bytes = new Uint8Array(length);
  const view = new DataView(bytes.buffer);
  let at = 0;
  return {
    bytes,
    /** @param {number} value */
    put16(value) {
      view.setUint16(at, value, true);
      at += 2;
    },
    /** @param {number} value */
    put32(value) {
      view.setUint32(at, value, true);
      at += 4;
    },
    /** @param {number} value  a whole number below 2^53 */
    put64(value) {
      view.setBigUint64(at, BigInt(value), true);
      at += 8;
    },
    /** @param {Uint8Array} value */
    putBytes(value) {
      bytes.set(value, at);
      at += value.length;
    },
  };
}

/**
 * A record's bytes, as a new Uint8Array of its own (a Blob's part).
 * @typedef {ReturnType<typeof klasmataZipBytes>['bytes']} KlasmataZipRecord
 */

/**
 * What the two headers of one entry hold.
 * @typedef {{ name: Uint8Array, time: number, date: number, crc: number, size: number,
 *             offset: number }} KlasmataZipEntry
 */

/**
 * A local file header (`central` false) or a central directory record.
 * An entry with a size or its offset from 4 GiB up needs version 4.5 to be
 * extracted. Its central record gives both sizes and the offset in the
 * zip64 extra field, all three, as readers find the fields by the classic
 * ones that say "in the zip64 field", and some judge by a size before this
 * record's own; its local header gives the sizes there where they pass.
 * @param {KlasmataZipEntry} entry
 * @param {boolean} central
 * @returns {KlasmataZipRecord}
 */
function klasmataZipHeader(entry, central) {
  const zip64 = entry.size >= KLASMATA_ZIP_MAX32 || entry.offset >= KLASMATA_ZIP_MAX32;
  const sizesThere = central ? zip64 : entry.size >= KLASMATA_ZIP_MAX32;
  const offsetThere = central && zip64;
  const extraData = (sizesThere ? 16 : 0) + (offsetThere ? 8 : 0);
  const extra = extraData ? 4 + extraData : 0;
  const record = klasmataZipBytes((central ? 46 : 30) + entry.name.length + extra);
  const version = zip64 ? 45 : 10; // needed to extract: 4.5 zip64, or 1.0 stored
  record.put32(central ? 0x02014b50 : 0x04034b50);
  if (central) record.put16(Math.max(version, 20)); // made by: MS-DOS attributes, version 2.0 or 4.5
  record.put16(version);
  record.put16(0); // flags
  record.put16(0); // method: stored
  record.put16(entry.time);
  record.put16(entry.date);
  record.put32(entry.crc);
  record.put32(sizesThere ? KLASMATA_ZIP_MAX32 : entry.size); // compressed
  record.put32(sizesThere ? KLASMATA_ZIP_MAX32 : entry.size);
  record.put16(entry.name.length);
  record.put16(extra);
  if (central) {
    record.put16(0); // comment
    record.put16(0); // disk
    record.put16(0); // internal attributes
    record.put32(0); // external attributes
    record.put32(offsetThere ? KLASMATA_ZIP_MAX32 : entry.offset);
  }
  record.putBytes(entry.name);
  if (extra) {
    record.put16(0x0001); // zip64 extended information
    record.put16(extraData);
    if (sizesThere) {
      record.put64(entry.size);
      record.put64(entry.size); // compressed
    }
    if (offsetThere) record.put64(entry.offset);
  }
  return record.bytes;
}

/**
 * The end of the archive after its central directory of `count` records,
 * `size` bytes from `offset`: the end record, and before it, where a value
 * passes its field there, the zip64 end record and its locator.
 * @param {number} count
 * @param {number} size
 * @param {number} offset
 * @returns {KlasmataZipRecord}
 */
function klasmataZipEnd(count, size, offset) {
  const zip64 = count >= KLASMATA_ZIP_MAX16 || size >= KLASMATA_ZIP_MAX32 || offset >= KLASMATA_ZIP_MAX32;
  const end = klasmataZipBytes((zip64 ? 56 + 20 : 0) + 22);
  if (zip64) {
    end.put32(0x06064b50);
    end.put64(44); // the record's size after this field
    end.put16(45); // made by: version 4.5
    end.put16(45); // needed to extract
    end.put32(0); // this disk
    end.put32(0); // the directory's disk
    end.put64(count); // on this disk
    end.put64(count);
    end.put64(size);
    end.put64(offset);
    end.put32(0x07064b50); // the locator
    end.put32(0); // the zip64 end record's disk
    end.put64(offset + size); // the zip64 end record's offset
    end.put32(1); // disks
  }
  end.put32(0x06054b50);
  end.put16(0); // this disk
  end.put16(0); // the directory's disk
  end.put16(Math.min(count, KLASMATA_ZIP_MAX16)); // on this disk
  end.put16(Math.min(count, KLASMATA_ZIP_MAX16));
  end.put32(Math.min(size, KLASMATA_ZIP_MAX32));
  end.put32(Math.min(offset, KLASMATA_ZIP_MAX32));
  end.put16(0); // comment
  return end.bytes;
}

/** The first and the last moment zip's MS-DOS time and date can hold, in local time. */
const KLASMATA_ZIP_FIRST = new Date(1980, 0, 1, 0, 0, 0);
const KLASMATA_ZIP_LAST = new Date(2107, 11, 31, 23, 59, 58);

/**
 * `time` as zip's MS-DOS time and date (local time, to two seconds); a time
 * before 1980 as the first moment of 1980, one after 2107 as its last.
 * @param {Date} time
 * @returns {{ time: number, date: number }}
 */
function klasmataZipTime(time) {
  const held = time < KLASMATA_ZIP_FIRST ? KLASMATA_ZIP_FIRST : time > KLASMATA_ZIP_LAST ? KLASMATA_ZIP_LAST : time;
  return {
    time: (held.getHours() << 11) | (held.getMinutes() << 5) | (held.getSeconds() >> 1),
    date: ((held.getFullYear() - 1980) << 9) | ((held.getMonth() + 1) << 5) | held.getDate(),
  };
}

/**
 * The pieces of a zip archive of `files`, in order, to be joined (a Blob of
 * them) or written out one after the other: each file's Blob is one piece.
 * @param {readonly KlasmataZipFile[]} files
 * @returns {Promise<Array<KlasmataZipRecord | Blob>>}
 */
async function klasmataZipParts(files) {
  /** @type {Array<KlasmataZipRecord | Blob>} */
  const parts = [];
  /** @type {KlasmataZipRecord[]} */
  const directory = [];
  let offset = 0;
  for (const file of files) {
    if (!/^[\x20-\x7e]+$/.test(file.name)) throw new Error(`zip: the name ${file.name} is not ASCII`);
    if (file.name.length > KLASMATA_ZIP_MAX16) throw new Error(`zip: the name ${file.name} is too long`);
    const entry = {
      name: new TextEncoder().encode(file.name),
      ...klasmataZipTime(file.time),
      crc: await klasmataBlobCrc32(file.blob, file.name),
      size: file.blob.size,
      offset,
    };
    const local = klasmataZipHeader(entry, false);
    parts.push(local, file.blob);
    directory.push(klasmataZipHeader(entry, true));
    offset += local.length + entry.size;
  }
  const directorySize = directory.reduce((sum, record) => sum + record.length, 0);
  if (offset + directorySize > Number.MAX_SAFE_INTEGER) throw new Error('zip: over 8 PiB');
  for (const record of directory) parts.push(record);
  parts.push(klasmataZipEnd(files.length, directorySize, offset));
  return parts;
}

/**
 * A zip archive, as a Blob, of `files`.
 * @param {readonly KlasmataZipFile[]} files
 * @returns {Promise<Blob>}
 */
async function klasmataZip(files) {
  return new Blob(await klasmataZipParts(files), { type: 'application/zip' });
}
