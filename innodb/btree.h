// B-tree access: the descent from a root page to the leftmost leaf, and the
// walk over the records of the leaf level, page after page.
#ifndef QUARRIMEND_INNODB_BTREE_H_
#define QUARRIMEND_INNODB_BTREE_H_

#include <atomic>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "innodb/page.h"
#include "innodb/record.h"

namespace qm {

// The child page named by a node-pointer record: in the redundant format the
// last field, when it is 4 bytes long; in the compact format the 4 bytes
// after the key fields of layout. 0 when the record is damaged.
uint32_t ReadNodePointerChild(ByteView page, uint16_t origin, InnoRecordFormat format,
                              const CompactIndexLayout* layout);

// Follows the leftmost node pointer from root down to level 0. Every page
// must be a B-tree page, every child a page of the file other than 0, and
// every level below its parent's. Returns the leaf page number, or 0 when no
// leaf is reached. *root_header receives the root's INDEX header. Compact
// node pointers need layout (its key fields); without it only redundant trees
// are followed.
uint32_t FindLeftmostLeaf(const Tablespace& space, uint32_t root, const CompactIndexLayout* layout,
                          FilHeader* last_header = nullptr);

// One user record of a leaf page.
struct LeafRecord {
  uint32_t page = 0;
  uint16_t origin = 0;
  InnoRecordFormat format = InnoRecordFormat::kNone;
  RecordHeader header;
  std::vector<FieldSlice> fields;
  ByteView pageBytes;  // valid until the walk moves to another page
};

// Walks the records of a leaf chain. Delete-marked records, the metadata
// record of an instantly altered table and damaged records are passed over;
// pages of another type are passed over and their next link is followed.
// The walk ends at FIL_NULL, at page 0, at a page number beyond the file, at
// a page already visited, or when *stop is set.
class LeafWalk {
 public:
  LeafWalk(const Tablespace& space, const CompactIndexLayout* layout,
           const std::atomic<bool>* stop = nullptr)
      : space_(space), layout_(layout), stop_(stop) {}

  // Starts at page, at the record whose origin is start (0: the first
  // record). A start that is no record of the page's list (the supremum
  // included) starts with the page's next page.
  void Start(uint32_t page, uint16_t start = 0);
  // The next live record; false at the end of the chain.
  bool Next(LeafRecord* record);
  // Passes over the metadata record too (false: it is delivered).
  void DeliverMetadata(bool deliver) { deliverMetadata_ = deliver; }
  // The FIL header of the page read last.
  const FilHeader& lastHeader() const { return header_; }

 private:
  bool LoadPage(uint32_t page, uint16_t start);

  const Tablespace& space_;
  const CompactIndexLayout* layout_;
  const std::atomic<bool>* stop_;
  bool deliverMetadata_ = false;
  std::vector<uint8_t> buffer_;
  FilHeader header_;
  InnoRecordFormat format_ = InnoRecordFormat::kNone;
  std::vector<uint16_t> origins_;
  size_t index_ = 0;
  uint32_t page_ = kFilNull;
  uint32_t nextPage_ = kFilNull;
  bool ended_ = true;
  uint64_t pagesVisited_ = 0;
  std::unordered_set<uint32_t> visited_;
};

}  // namespace qm

#endif  // QUARRIMEND_INNODB_BTREE_H_
