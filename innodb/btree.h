// B-tree access: the descent from a root page to the leftmost leaf, the list
// of all leaves the levels above name, and the walk over the records of the
// leaf level, page after page.
#ifndef QUARRIMEND_INNODB_BTREE_H_
#define QUARRIMEND_INNODB_BTREE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/damage.h"
#include "innodb/page.h"
#include "innodb/record.h"

namespace qm {

// The child page named by a node-pointer record: in the redundant format the
// last field, when it is 4 bytes long; in the compact format the 4 bytes
// after the key fields of layout. 0 when the record is damaged.
uint32_t ReadNodePointerChild(ByteView page, uint16_t origin, InnoRecordFormat format,
                              const CompactIndexLayout* layout);
// The same, splitting the record into *scratch (reused between calls).
uint32_t ReadNodePointerChild(ByteView page, uint16_t origin, InnoRecordFormat format,
                              const CompactIndexLayout* layout, std::vector<FieldSlice>* scratch);

// Follows the leftmost node pointer from root down to level 0. Every page
// must be a B-tree page, every child a page of the file other than 0, and
// every level below its parent's. Returns the leaf page number, or 0 when no
// leaf is reached. Compact node pointers need layout (its key fields);
// without it only redundant trees are followed.
uint32_t FindLeftmostLeaf(const Tablespace& space, uint32_t root, const CompactIndexLayout* layout);

// The leaf pages of one index in key order, as the node pointers of the
// levels above name them.
class LeafOrder {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  LeafOrder() = default;
  // first: where a walk of the whole index starts (0: the first of pages).
  LeafOrder(std::vector<uint32_t> pages, uint64_t indexId, bool complete, uint32_t first = 0);

  const std::vector<uint32_t>& pages() const { return pages_; }
  // The index id of the root's INDEX header (every leaf carries it).
  uint64_t indexId() const { return indexId_; }
  // False when a page above the leaves could not be read: leaves below it
  // are missing from the list (the leaf chain may still lead to them).
  bool complete() const { return complete_; }
  // The leftmost leaf: the first listed one, or, when the list is not
  // complete, the leaf that the previous links of the first listed one lead
  // back to. 0 when no leaf is known.
  uint32_t first() const { return first_; }
  // The place of page in pages(); npos when it is not listed.
  size_t Find(uint32_t page) const;

 private:
  friend LeafOrder ListLeafPages(const Tablespace&, uint32_t, const CompactIndexLayout*, DamageSink*,
                                 const std::string&, const std::atomic<bool>*);

  std::vector<uint32_t> pages_;
  // Where pages lie close together (a table's own file): the place of each
  // page from placeBase_ on, kUnlisted for none, four bytes per page of the
  // span from the lowest to the highest listed page. Where they are spread
  // thin (a small table in a large ibdata1): (page, place) pairs by page.
  static constexpr uint32_t kUnlisted = ~uint32_t{0};
  uint32_t placeBase_ = 0;
  std::vector<uint32_t> places_;
  std::vector<std::pair<uint32_t, uint32_t>> sparsePlaces_;
  uint64_t indexId_ = 0;
  bool complete_ = true;
  uint32_t first_ = 0;
};

// Descends depth first from root through the node pointers of every level
// and lists the leaves in key order. Every child must be a page of the file
// other than 0, named once, of the root's index and of a level below its
// parent's. Leaves are named, not read: the leaf walk checks each. An
// internal page that cannot be read (not an index page, another index, a
// level not below its parent's, a record list that ends before the
// supremum) is reported to sink (when given) as page damage and its subtree
// is left out; so is a node pointer that names no usable page. A root that
// is a leaf gives {root}; a damaged root gives no leaves. Compact node
// pointers need layout (its key fields). fileName names the file in the
// reports. The descent ends early, incomplete, when *stop is set.
LeafOrder ListLeafPages(const Tablespace& space, uint32_t root, const CompactIndexLayout* layout,
                        DamageSink* sink, const std::string& fileName,
                        const std::atomic<bool>* stop = nullptr);

// One user record of a leaf page.
struct LeafRecord {
  uint32_t page = 0;
  uint16_t origin = 0;
  InnoRecordFormat format = InnoRecordFormat::kNone;
  RecordHeader header;
  std::vector<FieldSlice> fields;
  ByteView pageBytes;  // valid until the walk moves to another page
  bool onFreeList = false;  // a record of the page's free space
  bool pastHeapTop = false;  // ... found past the heap top, not on the free list
};

// Walks the records of the leaf level, page after page, visiting each page
// once. Delete-marked records and the metadata record of an instantly
// altered table are passed over.
//
// The walk follows the next links of the leaves while they lead to an
// unvisited leaf of the same index. Without a leaf order it ends where they
// do not (FIL_NULL, page 0, a page beyond the file, a page already visited,
// a leaf of another index); a page of another type or level on the way is
// passed over and its own next link followed.
//
// With a leaf order (ListLeafPages) it goes on past damage: where the next
// link of a leaf is broken it goes to the first unvisited page listed after
// the last listed page of the walk, and a listed page that is no readable
// leaf is passed over in favour of the page listed after it. A link to a
// listed page other than the next one counts as broken, and so does a link
// to an unlisted page when the order is complete (a freed page, another
// index's page); when the order is not complete an unlisted leaf of the
// index is followed (it may lie below a damaged internal page).
//
// With a damage sink, what is passed over is reported: a listed or start
// page that is no readable leaf, a page whose record list ends before the
// supremum (its records before the break are read), a record that cannot
// be split, and, without a leaf order, a next link that ends the walk
// before FIL_NULL. The walk ends when *stop is set.
class LeafWalk {
 public:
  LeafWalk(const Tablespace& space, const CompactIndexLayout* layout,
           const std::atomic<bool>* stop = nullptr)
      : space_(space), layout_(layout), stop_(stop) {}

  // Reports go to sink (null: none), naming fileName.
  void SetDamageSink(DamageSink* sink, std::string fileName);
  // The leaves in key order (null: none). Must outlive the walk.
  void SetLeafOrder(const LeafOrder* order);

  // Starts at page, at the record whose origin is start (0: the first
  // record). A start that is no record of the page's list (the supremum
  // included), or a page that is no readable leaf, starts with the page
  // after it: its next link, or the page after it in the leaf order.
  void Start(uint32_t page, uint16_t start = 0);
  // The next live record; false at the end of the walk.
  bool Next(LeafRecord* record);
  // Passes over the metadata record too (false: it is delivered).
  void DeliverMetadata(bool deliver) { deliverMetadata_ = deliver; }
  // Delivers the deleted records instead of the live ones: the
  // delete-marked records of each leaf's list, then the records of its free
  // list that split by the layout as leaf records, then the records whose
  // bytes remain past the page's heap top (see CarvePastHeapTop). They are
  // not checked further, and bytes that do not split are no damage.
  void DeliverDeleted(bool deliver) { deliverDeleted_ = deliver; }
  // Which records found past the heap top may stand for one: the walks
  // that must find the same records need the same check.
  void SetCarvedRecordCheck(std::function<bool(const LeafRecord&)> check) { carvedCheck_ = std::move(check); }
  // Reads the start page alone: the walk ends with its last record.
  void StayOnStartPage(bool stay) { stayOnStartPage_ = stay; }

 private:
  enum class Route : uint8_t { kStart, kLink, kOrder };
  enum class Visit : uint8_t { kEntered, kPassedOver, kRefused, kEnd };

  Visit VisitPage(uint32_t page, Route route, uint16_t start);
  // The records in the space past the page's heap top. The server no
  // longer counts that space as used, but some servers leave old records'
  // bytes there when they empty or reorganize a page. A record may stand
  // where its header reads as a leaf record's (no minimum-record flag, at
  // most 8 owned, a heap number of 2 or more, a next link of 0 or into the
  // record area), where it splits by the layout with its extra bytes and
  // data inside the space, where its transaction id is not zero, and where
  // the check accepts it. Of those that do not overlap, the set covering
  // the most bytes is taken. Sorted by origin.
  std::vector<uint16_t> CarvePastHeapTop(ByteView page);
  // Records page (at place in the order, or npos) as the walk's current one.
  void MarkVisited(uint32_t page, size_t place, const FilHeader& fil);
  bool MoveOn();
  // The place in the leaf order of the next page to go to there; npos when
  // none is left or the walk does not know where it stands in the order.
  size_t NextPlace();
  void Report(uint64_t offset, DamageUnit unit, std::string problem);

  const Tablespace& space_;
  const CompactIndexLayout* layout_;
  const std::atomic<bool>* stop_;
  DamageSink* sink_ = nullptr;
  std::string fileName_;
  const LeafOrder* order_ = nullptr;
  bool deliverMetadata_ = false;
  bool deliverDeleted_ = false;
  bool stayOnStartPage_ = false;
  std::function<bool(const LeafRecord&)> carvedCheck_;
  std::vector<uint8_t> buffer_;
  FilHeader header_;
  InnoRecordFormat format_ = InnoRecordFormat::kNone;
  std::vector<uint16_t> origins_;
  size_t freeStart_ = 0;  // origins_ from here on are of the free list
  size_t carvedStart_ = 0;  // ... and from here on past the heap top
  size_t index_ = 0;
  uint32_t page_ = kFilNull;
  uint32_t startPage_ = kFilNull;
  // The current page's next link, and whether the walk may take it (false
  // after a page that was passed over while a leaf order is known).
  uint32_t nextPage_ = kFilNull;
  bool linkUsable_ = false;
  bool linkFromLeaf_ = false;  // the link is a readable leaf's
  // The index of the walk's leaves (0 until known).
  uint64_t indexId_ = 0;
  // Where the walk stands in the leaf order: the first place it may still
  // go to. Unknown while no listed page was visited.
  size_t orderPlace_ = 0;
  bool orderPlaceKnown_ = false;
  bool orderPlaceSought_ = false;
  bool ended_ = true;
  uint64_t pagesVisited_ = 0;
  std::unordered_set<uint32_t> visited_;
};

}  // namespace qm

#endif  // QUARRIMEND_INNODB_BTREE_H_
