// Arbitrary bytes as a compressed .MYD data file: byte 0 is the number of
// fields n (1 to 64), then n 2-byte little-endian field lengths, then a byte
// whose bit 0 says the table has BLOBs, then the file. The header is read
// and every record the headers lead to is unpacked: the walk must end, and
// an unpacked record must have its fields' length with BLOB data inside the
// record's BLOB bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/byte_view.h"
#include "myisam/packed_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qm::ByteView input(data, size);
  const size_t n = input.u8(0);
  if (n == 0 || n > 64 || !input.has(1, 2 * n + 1)) return 0;
  std::vector<qm::MyiFieldDef> fields(n);
  size_t total = 0;
  for (size_t i = 0; i < n; ++i) {
    fields[i].length = input.u16le(1 + 2 * i);
    total += fields[i].length;
  }
  const bool hasBlobs = input.u8(1 + 2 * n) & 1;
  const qm::ByteView file = input.sub(2 + 2 * n);

  qm::PackedFileHeader header;
  std::string problem;
  if (!qm::ParsePackedHeader(file, n, &header, &problem)) {
    if (problem.empty()) __builtin_trap();
    return 0;
  }
  if (header.fields.size() != n || header.headerLength > file.size()) __builtin_trap();
  std::vector<uint8_t> record, blobBytes;
  std::vector<qm::BlobData> blobs;
  // Each round moves on by at least the record header's one byte.
  for (uint64_t o = header.headerLength; o < file.size();) {
    qm::PackedRecordHeader h = qm::ReadPackedRecordHeader(file.sub(o), header.version, hasBlobs);
    if (h.headerBytes == 0 || h.recordLength > file.size() - o - h.headerBytes) break;
    qm::ByteView bits = file.sub(o + h.headerBytes, h.recordLength);
    if (qm::UnpackPackedRecord(bits, h.blobLength, header, fields, &record, &blobBytes, &blobs, &problem)) {
      if (record.size() != total) __builtin_trap();
      for (const qm::BlobData& b : blobs) {
        const uint8_t* start = blobBytes.data();
        if (b.data.size() > blobBytes.size() || b.offset >= total) __builtin_trap();
        std::string_view v = b.data.chars();
        if (reinterpret_cast<const uint8_t*>(v.data()) < start ||
            reinterpret_cast<const uint8_t*>(v.data()) + v.size() > start + blobBytes.size())
          __builtin_trap();
      }
    } else if (problem.empty()) {
      __builtin_trap();
    }
    o += h.headerBytes + h.recordLength;
  }
  return 0;
}
