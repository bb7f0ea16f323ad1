// A zip archive of whole files for the web page's "Download all": each file
// stored as it is (the store method, no compression), so its bytes come out
// of any unzip unchanged, and writing the archive costs one CRC-32 pass over
// the bytes and nothing else. Names are ASCII, sizes and offsets below 4 GiB
// (no zip64); a folder of results stays far below that.
'use strict';

const KLASMATA_CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let byte = 0; byte < 256; ++byte) {
    let value = byte;
    for (let bit = 0; bit < 8; ++bit) value = value & 1 ? 0xedb88320 ^ (value >>> 1) : value >>> 1;
    table[byte] = value;
  }
  return table;
})();

/// The CRC-32 (ISO 3309, as zip uses it) of `bytes`, a Uint8Array.
function klasmataCrc32(bytes) {
  const table = KLASMATA_CRC_TABLE;
  let crc = 0xffffffff;
  for (let at = 0; at < bytes.length; ++at) crc = table[(crc ^ bytes[at]) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

/// A zip archive, as a Blob, of `files`: [{ name, blob, time }], `time` a
/// Date (kept to the two seconds that zip's MS-DOS time has).
async function klasmataZip(files) {
  const parts = [];
  const directory = [];
  let offset = 0;
  for (const file of files) {
    if (!/^[\x20-\x7e]+$/.test(file.name)) throw new Error(`zip: the name ${file.name} is not ASCII`);
    const bytes = new Uint8Array(await file.blob.arrayBuffer());
    if (bytes.length >= 0xffffffff || offset >= 0xffffffff) throw new Error('zip: over 4 GiB');
    const time = file.time;
    const year = Math.min(Math.max(time.getFullYear(), 1980), 2107);
    const fields = {
      time: (time.getHours() << 11) | (time.getMinutes() << 5) | (time.getSeconds() >> 1),
      date: ((year - 1980) << 9) | ((time.getMonth() + 1) << 5) | time.getDate(),
      crc: klasmataCrc32(bytes),
      size: bytes.length,
      name: new TextEncoder().encode(file.name),
    };
    const local = klasmataZipRecord(0x04034b50, fields, false, 0);
    parts.push(local, file.blob);
    directory.push(klasmataZipRecord(0x02014b50, fields, true, offset));
    offset += local.length + bytes.length;
  }
  const directorySize = directory.reduce((sum, record) => sum + record.length, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true);
  end.setUint16(8, files.length, true);
  end.setUint16(10, files.length, true);
  end.setUint32(12, directorySize, true);
  end.setUint32(16, offset, true);
  return new Blob([...parts, ...directory, end.buffer], { type: 'application/zip' });
}

/// A local file header (`central` false) or a central directory record.
function klasmataZipRecord(signature, fields, central, offset) {
  const head = central ? 46 : 30;
  const record = new Uint8Array(head + fields.name.length);
  const view = new DataView(record.buffer);
  let at = 0;
  const put16 = (value) => {
    view.setUint16(at, value, true);
    at += 2;
  };
  const put32 = (value) => {
    view.setUint32(at, value, true);
    at += 4;
  };
  put32(signature);
  if (central) put16(20);  // made by: MS-DOS attributes, version 2.0
  put16(10);  // needed to extract: 1.0, stored
  put16(0);  // flags
  put16(0);  // method: stored
  put16(fields.time);
  put16(fields.date);
  put32(fields.crc);
  put32(fields.size);  // compressed
  put32(fields.size);
  put16(fields.name.length);
  put16(0);  // extra field
  if (central) {
    put16(0);  // comment
    put16(0);  // disk
    put16(0);  // internal attributes
    put32(0);  // external attributes
    put32(offset);
  }
  record.set(fields.name, at);
  return record;
}
