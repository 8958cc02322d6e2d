/*
 * Decodes data files packed by the MyISAM compression tool. ParsePackedHeader checks the fixed 32
 * bytes, then reads from the header's bit stream one coding per field and the Huffman trees, and
 * cross-checks the trees against the header's totals; the resulting PackedFileHeader must be built
 * before any record is read. For each record, ReadPackedRecordHeader gives its length and BLOB
 * total, and UnpackPackedRecord runs a BitReader over its bytes, unpacking each field through
 * UnpackField and DecodeSymbol into a zeroed unpacked record while BLOB bytes go to a separate
 * buffer. The reader's overrun flag stays set, so one check after many reads catches any read past
 * the end.
 */
#include "myisam/packed_records.h"

#include <cstring>

namespace qm {
namespace {

// A record is at most a few MiB unpacked (its fields' lengths from the
// .MYI); anything longer is not a record.
constexpr size_t kMaxUnpackedRecord = 4u << 20;

// Bits read most significant first. Reading past the end gives zeros and
// marks the reader as overrun.
class BitReader {
 public:
  explicit BitReader(ByteView bytes) : bytes_(bytes) {}

  uint32_t Bit() {
    if (bit_ >= 8 * uint64_t{bytes_.size()}) {
      overrun_ = true;
      return 0;
    }
    // Bit 0 is the top bit of byte 0: bit 10 is byte 1 shifted right by 5, the third bit from its
    // top.
    uint32_t b = (bytes_.u8(static_cast<size_t>(bit_ / 8)) >> (7 - bit_ % 8)) & 1;
    ++bit_;
    return b;
  }
  // count is at most 32.
  uint32_t Bits(uint32_t count) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < count; ++i) v = (v << 1) | Bit();
    return v;
  }
  // Rounds up: bit 13 becomes 16, bit 16 stays 16.
  void ToByteBoundary() { bit_ = (bit_ + 7) / 8 * 8; }
  // Bytes begun so far.
  size_t BytePosition() const { return static_cast<size_t>((bit_ + 7) / 8); }
  void SkipBytes(size_t n) { bit_ += 8 * uint64_t{n}; }
  // Overrun comes either from a read past the end, which stays set, or from SkipBytes having moved
  // past the last bit; ending exactly on the last bit is not overrun.
  bool overrun() const { return overrun_ || bit_ > 8 * uint64_t{bytes_.size()}; }

 private:
  ByteView bytes_;
  uint64_t bit_ = 0;
  bool overrun_ = false;
};

// Bits needed to write value (at least 1).
uint32_t BitWidth(uint32_t value) {
  // For example 0 and 1 give 1, 4 (binary 100) gives 3, 255 gives 8.
  uint32_t bits = 1;
  while (value >>= 1) ++bits;
  return bits;
}

// Reads one tree from the current bit: the distinct-values bit, the element count (with a minimum
// value for byte trees, or a value byte count for distinct trees), two 5-bit widths, then one
// coded slot per node; its counts are added to the running totals for the caller to compare with
// the file header.
bool ReadTree(BitReader& in, ByteView file, PackedTree* tree, uint64_t* elementsRead, uint64_t* valueBytes,
              std::string* problem) {
  tree->distinctValues = in.Bit() != 0;
  uint32_t minValue = 0, elements = 0, valueLength = 0;
  if (!tree->distinctValues) {
    minValue = in.Bits(8);
    elements = in.Bits(9);
    // Nine bits allow up to 511, but a byte tree has at most 256 leaves.
    if (elements > 256) {
      *problem = "a byte tree of " + std::to_string(elements) + " elements";
      return false;
    }
  } else {
    elements = in.Bits(15);
    valueLength = in.Bits(16);
  }
  const uint32_t valueBits = in.Bits(5);
  const uint32_t offsetBits = in.Bits(5);
  *elementsRead += elements;
  *valueBytes += valueLength;
  // A tree of n leaves has n - 1 pairs of slots: 3 elements give 4 slots; one element gives none,
  // and DecodeSymbol then decodes nothing from it.
  const size_t size = elements >= 2 ? size_t{elements} * 2 - 2 : 0;
  tree->nodes.assign(size, 0);
  // size is at most 2 * 32767: one round per node.
  for (size_t i = 0; i < size; ++i) {
    if (in.Bit()) {
      uint32_t distance = in.Bits(offsetBits);
      // A distance counts from the node's own slot to the pair it leads to, so it must be positive
      // and land inside the slots: at slot 1 of 6, distances 1 to 4 are accepted.
      if (distance == 0 || distance >= size - i) {
        *problem = "a tree node points outside its tree";
        return false;
      }
      tree->nodes[i] = static_cast<uint16_t>(distance);
    } else {
      // Byte leaves are stored relative to minValue: minValue 32 and a coded 1 give byte 33.
      uint64_t value = uint64_t{in.Bits(valueBits)} + minValue;
      if (value >= (tree->distinctValues ? PackedTree::kLeaf : 256u)) {
        *problem = "a tree leaf holds " + std::to_string(value);
        return false;
      }
      tree->nodes[i] = static_cast<uint16_t>(value | PackedTree::kLeaf);
    }
    // Reads past the end return zeros, which can pass the checks above; stopping here lets the
    // overrun check below fail the tree.
    if (in.overrun()) break;
  }
  in.ToByteBoundary();
  if (tree->distinctValues) {
    // The distinct values start on the byte after the nodes, located in the same view the bits
    // come from.
    ByteView values = file.sub(in.BytePosition(), valueLength);
    tree->values.assign(values.chars().begin(), values.chars().end());
    // Moves the reader to where the next tree starts; values running past the view show up as
    // overrun below.
    in.SkipBytes(valueLength);
  }
  if (in.overrun()) {
    *problem = "the trees run past the end of the header";
    return false;
  }
  return true;
}

// The next value coded with tree. False when the bits lead nowhere.
bool DecodeSymbol(BitReader& in, const PackedTree& tree, uint32_t* value) {
  const std::vector<uint16_t>& nodes = tree.nodes;
  // pair is the slot of the current pair's left child; each bit adds 0 or 1 to pick a child.
  size_t pair = 0;
  // Every step goes forward in the tree (distances are positive): at most
  // one step per node.
  for (size_t steps = 0; steps <= nodes.size(); ++steps) {
    size_t i = pair + in.Bit();
    // Also stops at a pair whose right child would lie past the last slot, which the distance
    // check in ReadTree still lets through.
    if (in.overrun() || i >= nodes.size()) return false;
    uint16_t node = nodes[i];
    if (node & PackedTree::kLeaf) {
      *value = node & ~PackedTree::kLeaf;
      return true;
    }
    pair = i + node;
  }
  return false;
}

bool DecodeBytes(BitReader& in, const PackedTree& tree, uint8_t* to, size_t count) {
  // Leaves of a distinct-values tree are value numbers, not bytes; a count of zero needs no tree
  // at all.
  if (tree.distinctValues && count) return false;
  for (size_t i = 0; i < count; ++i) {
    uint32_t v = 0;
    if (!DecodeSymbol(in, tree, &v)) return false;
    to[i] = static_cast<uint8_t>(v);
  }
  return true;
}

// n bytes of c at to; nothing for none (a record of fields of no length
// has no storage: to is then null).
void Fill(uint8_t* to, int c, size_t n) {
  if (n) std::memset(to, c, n);
}

// Unpacks one field into to[0, length). Blob data goes to blobBytes from
// *blobUsed on.
bool UnpackField(BitReader& in, const PackedField& f, const PackedTree& tree, uint8_t* to, size_t length,
                 std::vector<uint8_t>& blobBytes, size_t* blobUsed, ByteView* blobData, std::string* problem) {
  // Reads a count of lengthBits bits and rejects one longer than the field.
  auto spaceCount = [&](size_t* spaces) {
    *spaces = in.Bits(f.lengthBits);
    if (*spaces > length) {
      *problem = "more spaces than the field holds";
      return false;
    }
    return true;
  };
  switch (f.type) {
    case kPackedSkipZero:
    case kPackedNormal: {
      // With kPackedSpaceFields a normal field spends one bit on all spaces; otherwise every byte
      // is coded and zero fill is not applied.
      if ((f.flags & kPackedSpaceFields) && f.type == kPackedNormal) {
        if (in.Bit()) {
          Fill(to, ' ', length);
          return true;
        }
        return DecodeBytes(in, tree, to, length);
      }
      if (f.type == kPackedSkipZero && in.Bit()) {
        Fill(to, 0, length);
        return true;
      }
      // With kPackedZeroFill lengthBits is a byte count: length 8 and lengthBits 3 put zeros in
      // bytes 5 to 7 and decode bytes 0 to 4.
      size_t zeros = (f.flags & kPackedZeroFill) ? f.lengthBits : 0;
      if (zeros > length) {
        *problem = "more zero bytes than the field holds";
        return false;
      }
      Fill(to + length - zeros, 0, zeros);
      return DecodeBytes(in, tree, to, length - zeros);
    }
    case kPackedSkipEndSpace:
    case kPackedSkipPreSpace: {
      if ((f.flags & kPackedSpaceFields) && in.Bit()) {
        Fill(to, ' ', length);
        return true;
      }
      size_t spaces = 0;
      // Without kPackedSelected a space count always follows; with it one bit first says whether
      // it does (0: no spaces).
      if ((!(f.flags & kPackedSelected) || in.Bit()) && !spaceCount(&spaces)) return false;
      const bool atEnd = f.type == kPackedSkipEndSpace;
      // Length 10 with 4 spaces: at the end the spaces fill bytes 6 to 9 and bytes 0 to 5 are
      // decoded; at the start they fill 0 to 3 and bytes 4 to 9 are decoded.
      Fill(atEnd ? to + length - spaces : to, ' ', spaces);
      return DecodeBytes(in, tree, atEnd ? to : to + spaces, length - spaces);
    }
    case kPackedConstant:
      // A constant field reads no bits: its value is the start of its tree's values.
      if (tree.values.size() < length) {
        *problem = "the constant is shorter than its field";
        return false;
      }
      if (length) std::memcpy(to, tree.values.data(), length);
      return true;
    case kPackedDistinct: {
      uint32_t index = 0;
      if (!tree.distinctValues || !DecodeSymbol(in, tree, &index)) return false;
      // Values lie end to end, one field length each: length 4 and index 2 take bytes 8 to 11, so
      // the tree must hold at least 12.
      if ((uint64_t{index} + 1) * length > tree.values.size()) {
        *problem = "a value number past the tree's values";
        return false;
      }
      if (length) std::memcpy(to, tree.values.data() + size_t{index} * length, length);
      return true;
    }
    case kPackedZero:
    case kPackedCheck:
      Fill(to, 0, length);
      return true;
    case kPackedBlob: {
      // The whole field is zeroed first, so an empty BLOB keeps length 0, and the 8 pointer bytes
      // stay zero even when data follows.
      Fill(to, 0, length);
      if (in.Bit()) return true;  // empty
      // The field is a length prefix then the 8-byte pointer: length 10 gives a 2-byte prefix, so
      // n must be below 65536; n must also fit in what is left of blobBytes, which is sized from
      // the record header.
      const size_t prefix = length >= 8 ? length - 8 : 0;
      const uint32_t n = in.Bits(f.lengthBits);
      if (prefix < 1 || prefix > 4 || (prefix < 4 && n >> (8 * prefix)) || n > blobBytes.size() - *blobUsed) {
        *problem = "BLOB data longer than the record header says";
        return false;
      }
      // Writes n little-endian into the prefix bytes.
      for (size_t i = 0; i < prefix; ++i) to[i] = static_cast<uint8_t>(n >> (8 * i));
      uint8_t* data = blobBytes.data() + *blobUsed;
      if (!DecodeBytes(in, tree, data, n)) return false;
      *blobData = ByteView(data, n);
      *blobUsed += n;
      return true;
    }
    case kPackedVarchar: {
      // The prefix counts in the field's length: a 256-byte field has a 1-byte prefix and room for
      // 255 bytes.
      const size_t prefix = length <= 256 ? 1 : 2;
      Fill(to, 0, length < prefix ? length : prefix);
      // A field too short for its prefix fails with no problem text, so the caller's message
      // carries no detail.
      if (length < prefix) return false;
      if (in.Bit()) return true;  // empty
      const uint32_t n = in.Bits(f.lengthBits);
      if (n > length - prefix) {
        *problem = "a VARCHAR longer than its field";
        return false;
      }
      to[0] = static_cast<uint8_t>(n);
      if (prefix == 2) to[1] = static_cast<uint8_t>(n >> 8);
      // Bytes after the n decoded ones keep the zeros UnpackPackedRecord put there.
      return DecodeBytes(in, tree, to + prefix, n);
    }
    default:
      *problem = "field type " + std::to_string(f.type);
      return false;
  }
}

}  // namespace

// Validates the fixed 32 bytes, then reads the field codings and the trees from the bit stream
// that fills the rest of the header; *out is written only when all of it checks out.
bool ParsePackedHeader(ByteView file, size_t fieldCount, PackedFileHeader* out, std::string* problem) {
  if (file.size() < kPackedFileHeaderSize || file.u8(0) != 0xFE || file.u8(1) != 0xFE || file.u8(2) != 0x08) {
    *problem = "no header of a compressed data file";
    return false;
  }
  PackedFileHeader h;
  h.version = file.u8(3);
  h.headerLength = file.u32le(4);
  h.minPackLength = file.u32le(8);
  h.maxPackLength = file.u32le(12);
  const uint64_t elements = file.u32le(16);
  const uint64_t valueBytes = file.u32le(20);
  const uint32_t trees = file.u16le(24);
  // The header length marks both the end of the bit stream and the first record's offset, so it
  // must lie within the bytes given.
  if (h.headerLength < kPackedFileHeaderSize || h.headerLength > file.size()) {
    *problem = "header length " + std::to_string(h.headerLength) + " outside the file";
    return false;
  }
  if (trees == 0 && fieldCount) {
    *problem = "no trees";
    return false;
  }
  ByteView bits = file.sub(kPackedFileHeaderSize, h.headerLength - kPackedFileHeaderSize);
  BitReader in(bits);
  // Tree numbers take just enough bits for the highest one: 5 trees give BitWidth(4) = 3 bits, 1
  // tree gives 1 bit.
  const uint32_t treeBits = BitWidth(trees ? trees - 1 : 0);
  // fieldCount comes from the .MYI (at most its 64 KiB of field
  // definitions); each round reads bits and stops when they run out.
  for (size_t i = 0; i < fieldCount && !in.overrun(); ++i) {
    PackedField f;
    f.type = static_cast<uint8_t>(in.Bits(5));
    f.flags = static_cast<uint8_t>(in.Bits(6));
    f.lengthBits = static_cast<uint8_t>(in.Bits(5));
    f.tree = static_cast<uint16_t>(in.Bits(treeBits));
    // This keeps every field's tree number a valid index into trees when its records are unpacked.
    if (f.type > kPackedCheck || f.tree >= trees) {
      *problem = "field " + std::to_string(i + 1) + " has type " + std::to_string(f.type) + " and tree " +
                 std::to_string(f.tree) + " of " + std::to_string(trees);
      return false;
    }
    h.fields.push_back(f);
  }
  in.ToByteBoundary();
  uint64_t elementsRead = 0, valueBytesRead = 0;
  h.trees.resize(trees);
  // trees is a 2-byte count; each tree takes at least one bit of the header.
  for (uint32_t t = 0; t < trees; ++t) {
    // Trees read from the bits view, so their distinct values are located from the byte after the
    // fixed 32.
    if (!ReadTree(in, bits, &h.trees[t], &elementsRead, &valueBytesRead, problem)) {
      *problem = "tree " + std::to_string(t + 1) + ": " + *problem;
      return false;
    }
  }
  if (in.overrun()) {
    *problem = "the field codings and trees run past the end of the header";
    return false;
  }
  // The totals at offsets 16 and 20 must equal what the trees added up, a check on the whole bit
  // stream and not just on single values.
  if (elementsRead != elements || valueBytesRead != valueBytes) {
    *problem = "the trees hold " + std::to_string(elementsRead) + " elements and " +
               std::to_string(valueBytesRead) + " value bytes; the header says " + std::to_string(elements) +
               " and " + std::to_string(valueBytes);
    return false;
  }
  *out = std::move(h);
  return true;
}

// headerBytes stays 0 when a length does not fit in at, while recordLength may already be set, so
// headerBytes is the value to test.
PackedRecordHeader ReadPackedRecordHeader(ByteView at, uint8_t version, bool hasBlobs) {
  PackedRecordHeader r;
  auto length = [&](size_t o, uint64_t* value) -> size_t {
    if (!at.has(o, 1)) return 0;
    const uint8_t first = at.u8(o);
    // A first byte below 254 is the length itself; 254 takes 2 more bytes; 255 takes 3 more in
    // pack version 1 and 4 otherwise; FE 10 27 gives 3 bytes and length 0x2710 = 10000.
    size_t bytes = first < 254 ? 1 : first == 254 ? 3 : version == 1 ? 4 : 5;
    if (!at.has(o, bytes)) return 0;
    *value = first < 254 ? first : at.uint_le(o + 1, bytes - 1);
    return bytes;
  };
  size_t n = length(0, &r.recordLength);
  if (n == 0) return r;
  if (hasBlobs) {
    size_t b = length(n, &r.blobLength);
    if (b == 0) return r;
    n += b;
  }
  r.headerBytes = n;
  return r;
}

bool UnpackPackedRecord(ByteView bits, uint64_t blobLength, const PackedFileHeader& header,
                        const std::vector<MyiFieldDef>& fields, std::vector<uint8_t>* record,
                        std::vector<uint8_t>* blobBytes, std::vector<BlobData>* blobs, std::string* problem) {
  blobs->clear();
  size_t total = 0;
  for (const MyiFieldDef& f : fields) total += f.length;
  // The unpacked length is capped before anything is allocated, and each field definition needs
  // its own coding from the header.
  if (total > kMaxUnpackedRecord || fields.size() != header.fields.size()) {
    *problem = "the field definitions do not match the data file's header";
    return false;
  }
  // Every byte takes at least one bit: the BLOB data of a record is at most
  // eight times its length.
  if (blobLength > 8 * uint64_t{bits.size()}) {
    *problem = "BLOB length " + std::to_string(blobLength) + " for a record of " + std::to_string(bits.size()) +
               " bytes";
    return false;
  }
  // Both buffers are zeroed for every record; VARCHAR tails and BLOB pointers rely on it, since
  // the buffers are reused from record to record.
  record->assign(total, 0);
  blobBytes->assign(static_cast<size_t>(blobLength), 0);
  size_t blobUsed = 0, at = 0;
  BitReader in(bits);
  // One round per field definition.
  for (size_t i = 0; i < fields.size(); ++i) {
    const size_t length = fields[i].length;
    const PackedField& f = header.fields[i];
    ByteView blob;
    std::string why;
    if (!UnpackField(in, f, header.trees[f.tree], record->data() + at, length, *blobBytes, &blobUsed, &blob, &why) ||
        in.overrun()) {
      *problem = "field " + std::to_string(i + 1) + " does not unpack" + (why.empty() ? "" : ": " + why);
      return false;
    }
    // Only non-empty BLOBs are listed, by their offset in the record; for an empty one no data is
    // found at its offset.
    if (f.type == kPackedBlob && !blob.empty()) blobs->push_back(BlobData{static_cast<uint32_t>(at), blob});
    at += length;
  }
  // The fields must use every byte, leaving less than one byte of padding, and the BLOB bytes must
  // add up to the header's total; otherwise the bits and the trees disagree.
  if (in.BytePosition() != bits.size() || blobUsed != blobLength) {
    *problem = "the fields end at byte " + std::to_string(in.BytePosition()) + " of " + std::to_string(bits.size());
    if (blobUsed != blobLength)
      *problem += ", BLOB data " + std::to_string(blobUsed) + " of " + std::to_string(blobLength) + " bytes";
    return false;
  }
  return true;
}

}  // namespace qm
