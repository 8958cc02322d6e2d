// The compressed data file reader on small handmade files: one valid header
// and record, then each field of them changed so that one check must fire.
// (Whole tables packed by the server's tool are read in
// packed_server_test.cc.)
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "myisam/packed_records.h"

namespace qm {
namespace {

// Bits written most significant first, as the compression tool writes them.
class BitWriter {
 public:
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (used_ % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
  }
  void Align() { used_ = (used_ + 7) / 8 * 8; }
  std::vector<uint8_t> bytes;

 private:
  int used_ = 0;
};

void PutLe(std::vector<uint8_t>* out, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) (*out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A table of four fields: CHAR(3) coded byte by byte, VARCHAR(4) (1 length
// byte), a 2-byte field of two distinct values ("xy", "zw") and a TINYBLOB
// (1 length byte + pointer). Tree 1 codes the bytes 'a' (0) and 'b' (1),
// tree 2 the two values.
struct Table {
  // Header parts the cases change.
  uint32_t minChr = 'a';
  uint32_t firstNode = 0;  // the left child of the byte tree: leaf 0 ('a')
  bool firstNodeIsDistance = false;
  uint32_t varcharType = kPackedVarchar;
  uint32_t distinctTree = 1;
  uint32_t treeCount = 2;
  int elementsInHeader = 4;
  std::string values = "xyzw";
  uint32_t headerLengthExtra = 0;

  std::vector<MyiFieldDef> fields = {{0, 3, 0, 0}, {0, 5, 0, 0}, {0, 2, 0, 0}, {0, 9, 0, 0}};

  std::vector<uint8_t> File() const {
    BitWriter w;
    // The fixed part first; its numbers are filled in at the end.
    for (size_t i = 0; i < kPackedFileHeaderSize; ++i) w.Put(0, 8);
    const int treeBits = 1;
    auto field = [&](uint32_t type, uint32_t flags, uint32_t lengthBits, uint32_t tree) {
      w.Put(type, 5);
      w.Put(flags, 6);
      w.Put(lengthBits, 5);
      w.Put(tree, treeBits);
    };
    field(kPackedNormal, 0, 0, 0);
    field(varcharType, 0, 3, 0);
    field(kPackedDistinct, 0, 0, distinctTree);
    field(kPackedBlob, 0, 4, 0);
    w.Align();
    // The byte tree: two leaves.
    w.Put(0, 1);
    w.Put(minChr, 8);
    w.Put(2, 9);
    w.Put(1, 5);  // bits of a leaf value
    w.Put(2, 5);  // bits of a distance
    w.Put(firstNodeIsDistance ? 1 : 0, 1);
    w.Put(firstNode, firstNodeIsDistance ? 2 : 1);
    w.Put(0, 1);
    w.Put(1, 1);
    w.Align();
    // The tree of distinct values: two leaves, then the values.
    w.Put(1, 1);
    w.Put(2, 15);
    w.Put(static_cast<uint32_t>(values.size()), 16);
    w.Put(1, 5);
    w.Put(1, 5);
    w.Put(0, 1);
    w.Put(0, 1);
    w.Put(0, 1);
    w.Put(1, 1);
    w.Align();
    for (char c : values) w.Put(static_cast<uint8_t>(c), 8);

    std::vector<uint8_t> file = w.bytes;
    file[0] = 0xFE;
    file[1] = 0xFE;
    file[2] = 0x08;
    file[3] = 0x02;
    PutLe(&file, 4, static_cast<uint32_t>(file.size()) + headerLengthExtra, 4);
    PutLe(&file, 8, 3, 4);
    PutLe(&file, 12, 3, 4);
    PutLe(&file, 16, static_cast<uint32_t>(elementsInHeader), 4);
    PutLe(&file, 20, static_cast<uint32_t>(values.size()), 4);
    PutLe(&file, 24, treeCount, 2);
    return file;
  }
};

// The bits of a record of "aba", "bb", "zw" and a BLOB "aab": returns the
// bits, the BLOB bytes and the varchar length to write.
struct Record {
  uint32_t varcharLength = 2;
  uint32_t blobLength = 3;
  uint32_t distinctIndex = 1;
  int extraBytes = 0;
  int cutBytes = 0;

  std::vector<uint8_t> Bits() const {
    BitWriter w;
    w.Put(0b010, 3);  // "aba"
    w.Put(0, 1);      // not empty
    w.Put(varcharLength, 3);
    for (uint32_t i = 0; i < varcharLength; ++i) w.Put(1, 1);  // "b..."
    w.Put(distinctIndex, 1);
    w.Put(0, 1);  // not empty
    w.Put(blobLength, 4);
    for (uint32_t i = 0; i < blobLength; ++i) w.Put(i + 1 == blobLength ? 1 : 0, 1);  // "a...ab"
    std::vector<uint8_t> bits = w.bytes;
    bits.resize(bits.size() + extraBytes);
    bits.resize(bits.size() - cutBytes);
    return bits;
  }
};

TEST(PackedRecordsTest, AValidRecordUnpacksIntoTheUnpackedLayout) {
  Table t;
  std::vector<uint8_t> file = t.File();
  PackedFileHeader header;
  std::string problem;
  ASSERT_TRUE(ParsePackedHeader(ByteView(file), t.fields.size(), &header, &problem)) << problem;
  ASSERT_EQ(header.trees.size(), 2u);
  EXPECT_EQ(header.headerLength, file.size());
  EXPECT_EQ(header.maxPackLength, 3u);
  EXPECT_EQ(header.fields[1].type, kPackedVarchar);
  EXPECT_EQ(header.fields[3].lengthBits, 4u);

  std::vector<uint8_t> bits = Record().Bits(), record, blobBytes;
  std::vector<BlobData> blobs;
  ASSERT_TRUE(UnpackPackedRecord(ByteView(bits), 3, header, t.fields, &record, &blobBytes, &blobs, &problem))
      << problem;
  // CHAR(3), VARCHAR(4) with its length byte, the second value, the BLOB's
  // length byte and 8 bytes where its pointer would be.
  const std::string expected = std::string("aba") + '\x02' + std::string("bb\0\0", 4) + "zw" + '\x03' + std::string(8, '\0');
  EXPECT_EQ(std::string(record.begin(), record.end()), expected);
  ASSERT_EQ(blobs.size(), 1u);
  EXPECT_EQ(blobs[0].offset, 10u);
  EXPECT_EQ(blobs[0].data.chars(), "aab");
}

TEST(PackedRecordsTest, RecordHeadersOfEveryLengthForm) {
  struct {
    std::vector<uint8_t> bytes;
    uint8_t version;
    bool blobs;
    uint64_t length, blobLength;
    size_t headerBytes;
  } cases[] = {
      {{253}, 2, false, 253, 0, 1},
      {{254, 0x34, 0x12}, 2, false, 0x1234, 0, 3},
      {{255, 1, 2, 3, 4}, 2, false, 0x04030201, 0, 5},
      {{255, 1, 2, 3}, 1, false, 0x030201, 0, 4},
      {{7, 254, 0, 1}, 2, true, 7, 256, 4},
      {{255, 1, 2, 3}, 2, false, 0, 0, 0},  // cut short
      {{9}, 2, true, 0, 0, 0},              // the BLOB length missing
      {{}, 2, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    PackedRecordHeader h = ReadPackedRecordHeader(ByteView(c.bytes), c.version, c.blobs);
    EXPECT_EQ(h.headerBytes, c.headerBytes);
    if (c.headerBytes == 0) continue;
    EXPECT_EQ(h.recordLength, c.length);
    EXPECT_EQ(h.blobLength, c.blobLength);
  }
}

TEST(PackedRecordsTest, DamagedHeadersSayWhatIsWrong) {
  struct {
    const char* name;
    std::function<void(Table&, std::vector<uint8_t>&)> damage;
    const char* problem;
  } cases[] = {
      {"no magic number", [](Table&, std::vector<uint8_t>& f) { f[2] = 0x07; },
       "no header of a compressed data file"},
      {"cut inside the fixed part", [](Table&, std::vector<uint8_t>& f) { f.resize(20); },
       "no header of a compressed data file"},
      {"a header longer than the file", [](Table& t, std::vector<uint8_t>& f) {
         t.headerLengthExtra = 1;
         f = t.File();
       },
       "outside the file"},
      {"no trees", [](Table& t, std::vector<uint8_t>& f) {
         t.treeCount = 0;
         f = t.File();
       },
       "no trees"},
      {"a field type past the last", [](Table& t, std::vector<uint8_t>& f) {
         t.varcharType = 10;
         f = t.File();
       },
       "field 2 has type 10"},
      {"a tree number past the trees", [](Table& t, std::vector<uint8_t>& f) {
         t.treeCount = 1;
         f = t.File();
       },
       "field 3 has type 6 and tree 1 of 1"},
      {"a byte leaf past 255", [](Table& t, std::vector<uint8_t>& f) {
         t.minChr = 255;
         t.firstNode = 1;
         f = t.File();
       },
       "tree 1: a tree leaf holds 256"},
      {"a node pointing past its tree", [](Table& t, std::vector<uint8_t>& f) {
         t.firstNodeIsDistance = true;
         t.firstNode = 2;
         f = t.File();
       },
       "tree 1: a tree node points outside its tree"},
      {"a node pointing at itself", [](Table& t, std::vector<uint8_t>& f) {
         t.firstNodeIsDistance = true;
         t.firstNode = 0;
         f = t.File();
       },
       "tree 1: a tree node points outside its tree"},
      {"more elements in the header than in the trees", [](Table& t, std::vector<uint8_t>& f) {
         t.elementsInHeader = 5;
         f = t.File();
       },
       "the trees hold 4 elements and 4 value bytes; the header says 5 and 4"},
      {"the values cut off", [](Table&, std::vector<uint8_t>& f) {
         f.resize(f.size() - 2);
         PutLe(&f, 4, static_cast<uint32_t>(f.size()), 4);
       },
       "tree 2: the trees run past the end of the header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Table t;
    std::vector<uint8_t> file = t.File();
    c.damage(t, file);
    PackedFileHeader header;
    std::string problem;
    EXPECT_FALSE(ParsePackedHeader(ByteView(file), t.fields.size(), &header, &problem));
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

TEST(PackedRecordsTest, DamagedRecordsSayWhatIsWrong) {
  struct {
    const char* name;
    Record record;
    uint64_t blobLength;  // of the record header
    std::vector<MyiFieldDef> fields;
    const char* problem;
  } cases[] = {
      {"a VARCHAR longer than its field", Record{5, 3, 1, 0, 0}, 3, {}, "field 2 does not unpack: a VARCHAR longer"},
      {"bits cut short", Record{2, 3, 1, 0, 1}, 3, {}, "does not unpack"},
      {"a byte after the fields", Record{2, 3, 1, 1, 0}, 3, {}, "the fields end at byte 3 of 4"},
      {"less BLOB data than the header says", Record(), 4, {}, "BLOB data 3 of 4 bytes"},
      {"more BLOB data than the header says", Record(), 2, {}, "field 4 does not unpack: BLOB data longer"},
      {"BLOB data no record could code", Record(), 1000, {}, "BLOB length 1000 for a record of 3 bytes"},
      {"fields the header does not describe", Record(), 3, {{0, 3, 0, 0}}, "do not match the data file's header"},
      {"a value number past the values", Record{2, 3, 1, 0, 0}, 3, {{0, 3, 0, 0}, {0, 5, 0, 0}, {0, 3, 0, 0}, {0, 9, 0, 0}},
       "field 3 does not unpack: a value number past"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Table t;
    if (!c.fields.empty()) t.fields = c.fields;
    std::vector<uint8_t> file = t.File();
    PackedFileHeader header;
    std::string problem;
    // The header is read with the table's field count: the fields the
    // record is unpacked with may differ.
    ASSERT_TRUE(ParsePackedHeader(ByteView(file), 4, &header, &problem)) << problem;
    std::vector<uint8_t> bits = c.record.Bits(), record, blobBytes;
    std::vector<BlobData> blobs;
    EXPECT_FALSE(
        UnpackPackedRecord(ByteView(bits), c.blobLength, header, t.fields, &record, &blobBytes, &blobs, &problem));
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

}  // namespace
}  // namespace qm
