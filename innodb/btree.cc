#include "innodb/btree.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "innodb/page_records.h"

namespace qm {
namespace {

// A parent level above any 16-bit level (the root has no parent).
constexpr uint32_t kAboveAnyLevel = 0x10000;

void ReportTo(DamageSink* sink, const std::string& file, uint64_t offset, DamageUnit unit,
              std::string problem) {
  if (!sink) return;
  DamageEvent event;
  event.file = file;
  event.offset = offset;
  event.unit = unit;
  event.problem = std::move(problem);
  sink->Report(event);
}

// Why the page at number is not the page its header says (a page copied
// over another, or written to the wrong place); empty when it is.
std::string MisplacedProblem(ByteView page, uint32_t number) {
  const uint32_t stored = ReadFilHeader(page).pageNumber;
  if (stored == number) return std::string();
  return "the page says it is page " + std::to_string(stored) + " (written over or misplaced)";
}

// Why page number is no leaf of index indexId (0: of any index); empty when
// it is one.
std::string LeafProblem(ByteView page, uint32_t number, uint64_t indexId) {
  const uint16_t type = ReadFilHeader(page).pageType;
  if (!IsIndexPageType(type)) return "not an index leaf page (type " + std::to_string(type) + ")";
  std::string misplaced = MisplacedProblem(page, number);
  if (!misplaced.empty()) return misplaced;
  IndexPageHeader index = ReadIndexPageHeader(page);
  if (index.level != 0) return "not an index leaf page (level " + std::to_string(index.level) + ")";
  if (indexId != 0 && index.indexId != indexId)
    return "leaf page of another index (id " + std::to_string(index.indexId) + ")";
  return std::string();
}

// Why page number is no internal page of index indexId below parentLevel;
// empty when it is one (or a leaf: level 0).
std::string NodeProblem(ByteView page, uint32_t number, uint64_t indexId, uint32_t parentLevel) {
  const uint16_t type = ReadFilHeader(page).pageType;
  if (!IsIndexPageType(type)) return "not an index page (type " + std::to_string(type) + ")";
  std::string misplaced = MisplacedProblem(page, number);
  if (!misplaced.empty()) return misplaced;
  IndexPageHeader index = ReadIndexPageHeader(page);
  if (index.indexId != indexId) return "page of another index (id " + std::to_string(index.indexId) + ")";
  if (index.level >= parentLevel)
    return "level " + std::to_string(index.level) + " not below its parent's " + std::to_string(parentLevel);
  return std::string();
}

std::string BrokenList(size_t records) {
  return "record list broken after " + std::to_string(records) + (records == 1 ? " record" : " records");
}

// Follows the previous links back from page through leaves of index
// indexId that order does not list. Returns the last of them reached (page
// itself when there is none). *listed receives the place in order of the
// listed page the links reach (npos when they end elsewhere), *atStart
// whether they end at FIL_NULL (the start of the leaf level).
uint32_t BackThroughUnlisted(const Tablespace& space, uint32_t page, uint64_t indexId,
                             const LeafOrder& order, size_t* listed, bool* atStart) {
  *listed = LeafOrder::npos;
  *atStart = false;
  std::vector<uint8_t> buffer;
  if (!space.ReadPage(page, &buffer)) return page;
  uint32_t last = page;
  uint32_t previous = ReadFilHeader(ByteView(buffer)).previousPage;
  std::unordered_set<uint32_t> seen{page};
  // Each step reaches a page not seen before: at most one per page of the file.
  while (seen.size() <= space.pageCount()) {
    if (previous == kFilNull) {
      *atStart = true;
      break;
    }
    if (previous == 0 || !space.HasPage(previous) || !seen.insert(previous).second) break;
    size_t place = order.Find(previous);
    if (place != LeafOrder::npos) {
      *listed = place;
      break;
    }
    space.ReadPage(previous, &buffer);
    ByteView view(buffer);
    if (!LeafProblem(view, previous, indexId).empty()) break;
    last = previous;
    previous = ReadFilHeader(view).previousPage;
  }
  return last;
}

// The most records one directory slot owns (a header's n_owned).
constexpr uint8_t kMostOwned = 8;

}  // namespace

uint32_t ReadNodePointerChild(ByteView page, uint16_t origin, InnoRecordFormat format,
                              const CompactIndexLayout* layout) {
  std::vector<FieldSlice> fields;
  return ReadNodePointerChild(page, origin, format, layout, &fields);
}

uint32_t ReadNodePointerChild(ByteView page, uint16_t origin, InnoRecordFormat format,
                              const CompactIndexLayout* layout, std::vector<FieldSlice>* scratch) {
  std::vector<FieldSlice>& fields = *scratch;
  RecordHeader header;
  if (format == InnoRecordFormat::kRedundant) {
    if (!SplitRedundantRecord(page, origin, &fields, &header) || fields.empty()) return 0;
  } else if (format == InnoRecordFormat::kCompact && layout) {
    if (!SplitCompactRecord(page, origin, *layout, &fields, &header)) return 0;
    if (header.status != kStatusNodePointer) return 0;
  } else {
    return 0;
  }
  const FieldSlice& child = fields.back();
  if (child.length != 4 || child.null) return 0;
  return page.u32be(child.start);
}

uint32_t FindLeftmostLeaf(const Tablespace& space, uint32_t root, const CompactIndexLayout* layout) {
  std::vector<uint8_t> buffer;
  uint32_t p = root;
  uint32_t parent_level = 0x10000;  // above any 16-bit level
  // Each step goes one level lower than the last (checked below), so the
  // descent takes at most 65536 steps; real trees have a handful of levels.
  for (;;) {
    if (p == 0 || !space.ReadPage(p, &buffer)) return 0;
    ByteView page(buffer);
    FilHeader fil = ReadFilHeader(page);
    if (!IsIndexPageType(fil.pageType)) return 0;
    IndexPageHeader index = ReadIndexPageHeader(page);
    if (index.level >= parent_level) return 0;
    if (index.level == 0) return p;
    parent_level = index.level;
    InnoRecordFormat format = DetectRecordFormat(page);
    std::vector<uint16_t> origins = ListRecordOrigins(page, format);
    if (origins.empty()) return 0;
    p = ReadNodePointerChild(page, origins.front(), format, layout);
  }
}

LeafOrder::LeafOrder(std::vector<uint32_t> pages, uint64_t indexId, bool complete, uint32_t first)
    : pages_(std::move(pages)), indexId_(indexId), complete_(complete) {
  first_ = first != 0 ? first : (pages_.empty() ? 0 : pages_.front());
  if (pages_.empty()) return;
  const auto [low, high] = std::minmax_element(pages_.begin(), pages_.end());
  const size_t span = size_t{*high} - *low + 1;
  // Places fit 32 bits: a tablespace has fewer pages than that. A page
  // listed twice keeps its first place.
  if (span <= 4 * pages_.size() + 4096) {
    placeBase_ = *low;
    places_.assign(span, kUnlisted);
    for (size_t i = pages_.size(); i-- > 0;) places_[pages_[i] - placeBase_] = static_cast<uint32_t>(i);
    return;
  }
  sparsePlaces_.reserve(pages_.size());
  for (size_t i = 0; i < pages_.size(); ++i) sparsePlaces_.emplace_back(pages_[i], static_cast<uint32_t>(i));
  std::sort(sparsePlaces_.begin(), sparsePlaces_.end());
}

size_t LeafOrder::Find(uint32_t page) const {
  if (!places_.empty()) {
    if (page < placeBase_ || page - placeBase_ >= places_.size()) return npos;
    const uint32_t place = places_[page - placeBase_];
    return place == kUnlisted ? npos : place;
  }
  auto it = std::lower_bound(sparsePlaces_.begin(), sparsePlaces_.end(), std::make_pair(page, uint32_t{0}));
  return it != sparsePlaces_.end() && it->first == page ? it->second : npos;
}

LeafOrder ListLeafPages(const Tablespace& space, uint32_t root, const CompactIndexLayout* layout,
                        DamageSink* sink, const std::string& fileName, const std::atomic<bool>* stop) {
  std::vector<uint8_t> buffer;
  if (!space.ReadPage(root, &buffer)) {
    ReportTo(sink, fileName, space.PageOffset(root), DamageUnit::kPage,
             "index root page " + std::to_string(root) + " outside the file");
    return LeafOrder({}, 0, false);
  }
  const uint64_t indexId = ReadIndexPageHeader(ByteView(buffer)).indexId;

  std::vector<uint32_t> leaves;
  bool complete = true;
  // Pages named so far (the root included): each page enters the list or
  // the stack once.
  std::vector<bool> named(space.pageCount(), false);
  named[root] = true;
  struct Pending {
    uint32_t page;
    uint32_t parentLevel;
  };
  std::vector<Pending> stack{{root, kAboveAnyLevel}};
  std::vector<uint32_t> children;
  std::vector<FieldSlice> fields;
  // Every page is pushed at most once (named), so the loop takes at most one
  // turn per page of the file.
  while (!stack.empty()) {
    if (stop && stop->load()) {
      complete = false;
      break;
    }
    const Pending pending = stack.back();
    stack.pop_back();
    std::string problem;
    space.ReadPage(pending.page, &buffer, &problem);
    ByteView view(buffer);
    const uint64_t at = space.PageOffset(pending.page);
    if (problem.empty()) problem = NodeProblem(view, pending.page, indexId, pending.parentLevel);
    if (!problem.empty()) {
      ReportTo(sink, fileName, at, DamageUnit::kPage, std::move(problem));
      complete = false;
      continue;
    }
    const uint16_t level = ReadIndexPageHeader(view).level;
    if (level == 0) {  // the root, or a leaf named from two or more levels up
      leaves.push_back(pending.page);
      continue;
    }
    const InnoRecordFormat format = DetectRecordFormat(view);
    if (format == InnoRecordFormat::kNone) {
      ReportTo(sink, fileName, at, DamageUnit::kPage, "no infimum record");
      complete = false;
      continue;
    }
    if (format == InnoRecordFormat::kCompact && !layout) {  // node pointers not readable here
      complete = false;
      continue;
    }
    bool whole = false;
    std::vector<uint16_t> origins = ListRecordOrigins(view, format, &whole);
    if (!whole) {
      ReportTo(sink, fileName, at, DamageUnit::kPage, BrokenList(origins.size()));
      complete = false;
      continue;
    }
    children.clear();
    // One turn per record of the page's list (bounded by the page size).
    for (uint16_t origin : origins) {
      const uint32_t child = ReadNodePointerChild(view, origin, format, layout, &fields);
      std::string bad;
      if (child == 0)
        bad = "node pointer names no page";
      else if (!space.HasPage(child))
        bad = "node pointer to page " + std::to_string(child) + " outside the file";
      else if (named[child])
        bad = "node pointer to page " + std::to_string(child) + " named before";
      if (!bad.empty()) {
        ReportTo(sink, fileName, space.RecordOffset(pending.page, origin), DamageUnit::kPage, std::move(bad));
        complete = false;
        continue;
      }
      named[child] = true;
      children.push_back(child);
    }
    if (level == 1) {
      leaves.insert(leaves.end(), children.begin(), children.end());
    } else {
      // Reversed, so that the leftmost child comes off the stack first.
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, level});
    }
  }

  LeafOrder listed(std::move(leaves), indexId, complete);
  if (complete || listed.pages().empty() || (stop && stop->load())) return listed;
  // Leaves below a damaged page at the left edge are not listed: start
  // where the previous links of the first listed leaf lead back to.
  size_t place = 0;
  bool atStart = false;
  listed.first_ = BackThroughUnlisted(space, listed.pages().front(), indexId, listed, &place, &atStart);
  return listed;
}

void LeafWalk::SetDamageSink(DamageSink* sink, std::string fileName) {
  sink_ = sink;
  fileName_ = std::move(fileName);
}

void LeafWalk::SetLeafOrder(const LeafOrder* order) { order_ = order; }

void LeafWalk::Report(uint64_t offset, DamageUnit unit, std::string problem) {
  ReportTo(sink_, fileName_, offset, unit, std::move(problem));
}

void LeafWalk::Start(uint32_t page, uint16_t start) {
  visited_.clear();
  pagesVisited_ = 0;
  origins_.clear();
  index_ = 0;
  startPage_ = page;
  nextPage_ = kFilNull;
  linkUsable_ = false;
  linkFromLeaf_ = false;
  indexId_ = order_ ? order_->indexId() : 0;
  orderPlace_ = 0;
  orderPlaceKnown_ = false;
  orderPlaceSought_ = false;
  ended_ = false;
  Visit visit = VisitPage(page, Route::kStart, start);
  // A page passed over leaves no records: Next moves on from it.
  if (visit == Visit::kRefused || visit == Visit::kEnd) ended_ = true;
}

size_t LeafWalk::NextPlace() {
  if (!order_) return LeafOrder::npos;
  if (!orderPlaceKnown_) {
    // The walk began at an unlisted page (below a damaged internal page)
    // and has met no listed one: find where it stands by the previous links.
    if (orderPlaceSought_) return LeafOrder::npos;
    orderPlaceSought_ = true;
    size_t listed = LeafOrder::npos;
    bool atStart = false;
    BackThroughUnlisted(space_, startPage_, indexId_, *order_, &listed, &atStart);
    if (listed == LeafOrder::npos && !atStart) return LeafOrder::npos;
    orderPlace_ = listed == LeafOrder::npos ? 0 : listed + 1;
    orderPlaceKnown_ = true;
  }
  const std::vector<uint32_t>& pages = order_->pages();
  // Pages passed here are visited and never gone to again: the place only
  // grows, up to the order's length.
  while (orderPlace_ < pages.size() && visited_.count(pages[orderPlace_])) ++orderPlace_;
  return orderPlace_ < pages.size() ? orderPlace_ : LeafOrder::npos;
}

void LeafWalk::MarkVisited(uint32_t page, size_t place, const FilHeader& fil) {
  header_ = fil;
  visited_.insert(page);
  ++pagesVisited_;
  page_ = page;
  if (place != LeafOrder::npos) {
    orderPlace_ = place + 1;
    orderPlaceKnown_ = true;
  }
}

LeafWalk::Visit LeafWalk::VisitPage(uint32_t page, Route route, uint16_t start) {
  if (stop_ && stop_->load()) return Visit::kEnd;
  // The visited set already keeps this; a bound that needs no proof.
  if (pagesVisited_ >= space_.pageCount()) return Visit::kEnd;
  if (page == kFilNull || page == 0 || !space_.HasPage(page) || visited_.count(page)) return Visit::kRefused;
  const size_t place = order_ ? order_->Find(page) : LeafOrder::npos;
  if (route == Route::kLink && order_) {
    if (place != LeafOrder::npos) {
      // A link to a listed page must lead to the next listed one.
      if (orderPlaceKnown_ && place != NextPlace()) return Visit::kRefused;
    } else if (order_->complete()) {
      return Visit::kRefused;  // every leaf is listed: this is no leaf of the index
    }
  }
  std::string readProblem;
  PageChecksum checksum = PageChecksum::kUnchecked;
  space_.ReadPage(page, &buffer_, &readProblem, sink_ ? &checksum : nullptr);
  ByteView view(buffer_);
  const FilHeader fil = ReadFilHeader(view);
  std::string problem = readProblem.empty() ? LeafProblem(view, page, indexId_) : readProblem;
  if (!problem.empty()) {
    // A page that no list names and a link leads to is not taken for a
    // damaged leaf: the link is broken. So is, without a list, a link to
    // a leaf of another index (its chain is that index's).
    if (route == Route::kLink &&
        (order_ ? place == LeafOrder::npos
                : IsIndexPageType(fil.pageType) && ReadIndexPageHeader(view).level == 0))
      return Visit::kRefused;
    MarkVisited(page, place, fil);
    Report(space_.PageOffset(page), DamageUnit::kPage, std::move(problem));
    origins_.clear();
    index_ = 0;
    nextPage_ = header_.nextPage;
    // With a leaf order the walk goes on with the page listed next; without
    // one the page's own link is all it has.
    linkUsable_ = !order_;
    linkFromLeaf_ = false;
    return Visit::kPassedOver;
  }

  MarkVisited(page, place, fil);
  if (checksum == PageChecksum::kMismatch)
    Report(space_.PageOffset(page), DamageUnit::kNote,
           "a page whose checksum does not match its bytes was read (its values may be wrong)");
  if (indexId_ == 0) indexId_ = ReadIndexPageHeader(view).indexId;
  nextPage_ = header_.nextPage;
  linkUsable_ = true;
  linkFromLeaf_ = true;
  format_ = DetectRecordFormat(view);
  if (format_ == InnoRecordFormat::kNone) Report(space_.PageOffset(page), DamageUnit::kPage, "no infimum record");
  // Compact records cannot be split without the layout: the page is read as empty.
  if (format_ == InnoRecordFormat::kCompact && !layout_) format_ = InnoRecordFormat::kNone;
  bool whole = false;
  origins_ = ListRecordOrigins(view, format_, &whole);
  if (format_ != InnoRecordFormat::kNone && !whole)
    Report(space_.PageOffset(page), DamageUnit::kPage, BrokenList(origins_.size()));
  freeStart_ = origins_.size();
  carvedStart_ = origins_.size();
  if (deliverDeleted_) {
    const std::vector<uint16_t> free = ListFreeOrigins(view, format_);
    origins_.insert(origins_.end(), free.begin(), free.end());
    carvedStart_ = origins_.size();
    const std::vector<uint16_t> carved = CarvePastHeapTop(view);
    origins_.insert(origins_.end(), carved.begin(), carved.end());
  }
  index_ = 0;
  if (start != 0) {
    size_t i = 0;
    while (i < origins_.size() && origins_[i] != start) ++i;
    index_ = i;  // past the end when start names no record: the page is done
  }
  return Visit::kEntered;
}

bool LeafWalk::MoveOn() {
  origins_.clear();
  index_ = 0;
  if (stayOnStartPage_) return false;
  // Every turn visits a page (once each, at most the page count), finds a
  // link broken (the next turn then takes the order, not a link), or
  // moves the place in the order on (at most the order's length).
  for (;;) {
    if (linkUsable_) {
      linkUsable_ = false;
      const uint32_t link = nextPage_;
      const Visit visit = VisitPage(link, Route::kLink, 0);
      if (visit == Visit::kEntered) return true;
      if (visit == Visit::kEnd) return false;
      if (visit == Visit::kPassedOver) continue;
      if (!order_) {
        if (link != kFilNull && linkFromLeaf_)
          Report(space_.PageOffset(page_), DamageUnit::kChain,
                 "leaf chain ends at a broken next link (page " + std::to_string(link) + ")");
        return false;
      }
    }
    const size_t place = NextPlace();
    if (place == LeafOrder::npos) return false;
    orderPlace_ = place + 1;
    const Visit visit = VisitPage(order_->pages()[place], Route::kOrder, 0);
    if (visit == Visit::kEntered) return true;
    if (visit == Visit::kEnd) return false;
  }
}

bool LeafWalk::Next(LeafRecord* record) {
  // Every turn takes a record of the page or moves on (MoveOn visits each
  // page once).
  while (!ended_) {
    if (index_ >= origins_.size()) {
      if (!MoveOn()) ended_ = true;
      continue;
    }
    const bool onFreeList = index_ >= freeStart_;
    const uint16_t origin = origins_[index_++];
    ByteView view(buffer_);
    const bool compact = format_ == InnoRecordFormat::kCompact;
    bool ok = compact ? SplitCompactRecord(view, origin, *layout_, &record->fields, &record->header)
                      : SplitRedundantRecord(view, origin, &record->fields, &record->header);
    const bool leafStatus = record->header.status == kStatusOrdinary || record->header.status == kStatusInstant;
    if (onFreeList) {
      // Free space: what no longer splits as a leaf record is no record.
      if (!ok || (compact && !leafStatus) || (record->header.infoBits & kInfoMinRecord)) continue;
      record->page = page_;
      record->origin = origin;
      record->format = format_;
      record->pageBytes = view;
      record->onFreeList = true;
      record->pastHeapTop = index_ > carvedStart_;
      return true;
    }
    if (!ok || (compact && !leafStatus)) {
      // A delete-marked record is no row: its damage skips nothing.
      if (!(record->header.infoBits & kInfoDeleted))
        Report(space_.RecordOffset(page_, origin), DamageUnit::kRecord,
               compact && !leafStatus
                   ? "record of status " + std::to_string(record->header.status) + " on a leaf page"
                   : std::string("record fields do not fit the page"));
      continue;
    }
    bool metadata = (record->header.infoBits & kInfoMinRecord) != 0;
    const bool deleted = (record->header.infoBits & kInfoDeleted) != 0;
    if (metadata ? !deliverMetadata_ || deliverDeleted_ : deleted != deliverDeleted_) continue;
    record->onFreeList = false;
    record->pastHeapTop = false;
    record->page = page_;
    record->origin = origin;
    record->format = format_;
    record->pageBytes = view;
    return true;
  }
  return false;
}

std::vector<uint16_t> LeafWalk::CarvePastHeapTop(ByteView page) {
  std::vector<uint16_t> origins;
  if (format_ == InnoRecordFormat::kNone || !layout_ || layout_->fields.empty() || !page.has(0, kInnoPageSize))
    return origins;
  const IndexPageHeader h = ReadIndexPageHeader(page);
  const size_t slots = h.directorySlots;
  if (slots < 2 || slots * 2 + kFirstUserOrigin + 8 >= kInnoPageSize) return origins;
  const size_t end = kInnoPageSize - 8 - slots * 2;  // the directory's lowest byte
  const size_t top = h.heapTop;
  if (top < kFirstUserOrigin || top >= end) return origins;
  const bool compact = format_ == InnoRecordFormat::kCompact;
  const size_t headerBytes = compact ? 5 : 6;
  auto linkFits = [&](uint16_t next) {
    return next == 0 || next == SupremumOrigin(format_) || (next >= kFirstUserOrigin + headerBytes && next < end);
  };
  // The records that may stand at each origin: [low, high) holds the
  // record's extra bytes and data.
  struct Candidate {
    size_t low, high;
    uint16_t origin, next;
  };
  std::vector<Candidate> candidates;
  // The heap numbers the space could have held: a record takes at least
  // its header and its fixed-length fields that cannot be NULL.
  size_t leastBytes = headerBytes;
  for (const CompactField& f : layout_->fields)
    if (!f.nullable) leastBytes += f.fixedLength;
  const size_t mostHeapNumber = 1 + (end - kFirstUserOrigin) / leastBytes;
  LeafRecord record;
  record.page = page_;
  record.format = format_;
  record.pageBytes = page;
  record.onFreeList = true;
  record.pastHeapTop = true;
  // One turn per byte of the space.
  for (size_t o = top + headerBytes; o < end; ++o) {
    const auto origin = static_cast<uint16_t>(o);
    const uint8_t first = page.u8(o - headerBytes);
    if ((first & kInfoMinRecord) != 0 || (first & 0x0F) > kMostOwned) continue;
    // The header alone first (most bytes fail here, zeros included), then
    // the split.
    const RecordHeader header = compact ? ReadCompactHeader(page, origin) : ReadRedundantHeader(page, origin);
    if (header.heapNumber < 2 || header.heapNumber > mostHeapNumber || !linkFits(header.next)) continue;
    size_t low = 0;
    bool ok = false;
    if (compact) {
      ok = (header.status == kStatusOrdinary || header.status == kStatusInstant) &&
           SplitCompactRecord(page, origin, *layout_, &record.fields, &record.header, &low);
    } else {
      const size_t width = header.oneByteOffsets ? 1 : 2;
      low = o - headerBytes - std::min<size_t>(o - headerBytes, header.fieldCount * width);
      ok = header.fieldCount >= layout_->coreFields && header.fieldCount <= layout_->fields.size() &&
           SplitRedundantRecord(page, origin, &record.fields, &record.header);
    }
    if (!ok || low < top || layout_->keyFields >= record.fields.size()) continue;
    size_t high = o;
    for (const FieldSlice& f : record.fields) high = std::max<size_t>(high, size_t{f.start} + f.length);
    // The transaction id follows the key; a purged record's is zeros.
    const FieldSlice& trx = record.fields[layout_->keyFields];
    const std::string_view id = page.chars(trx.start, trx.length);
    if (high > end || trx.null || trx.length != 6 || std::all_of(id.begin(), id.end(), [](char b) { return b == 0; }))
      continue;
    record.origin = origin;
    if (carvedCheck_ && !carvedCheck_(record)) continue;
    candidates.push_back(Candidate{low, high, origin, record.header.next});
  }
  if (candidates.empty()) return origins;
  // Records lie side by side, each one's extra bytes right after the data
  // of the one before (the first at the heap top, where the page was
  // emptied), and each links to the next of the list they were in. Bytes
  // that merely look like a record mostly overlap true ones, do not join
  // them so and link nowhere. Of the candidates that do not overlap, the
  // set of the best score is taken: a candidate that joins the one before
  // (or the heap top) counts two; one that does not counts one when it
  // links to another candidate or the supremum, else nothing.
  std::vector<uint16_t> candidateOrigins;  // sorted: pushed in rising order
  for (const Candidate& k : candidates) candidateOrigins.push_back(k.origin);
  auto links = [&](const Candidate& k) {
    return k.next == SupremumOrigin(format_) ||
           std::binary_search(candidateOrigins.begin(), candidateOrigins.end(), k.next);
  };
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.low < b.low; });
  const size_t span = end - top + 1;
  // From top + i on: the best score when a candidate (or the heap top)
  // ends at top + i (joined), and when none does (loose); the candidate
  // the best set starts with there.
  std::vector<size_t> joined(span, 0), loose(span, 0);
  std::vector<size_t> joinedTake(span, SIZE_MAX), looseTake(span, SIZE_MAX);
  size_t c = candidates.size();
  for (size_t i = span - 1; i-- > 0;) {
    joined[i] = loose[i] = loose[i + 1];
    // Each candidate is looked at once, at its low.
    while (c > 0 && candidates[c - 1].low == top + i) {
      --c;
      const Candidate& k = candidates[c];
      const size_t after = joined[k.high - top];
      if (2 + after > joined[i]) {
        joined[i] = 2 + after;
        joinedTake[i] = c;
      }
      const size_t score = (links(k) ? 1 : 0) + after;
      if (score > loose[i]) {
        loose[i] = score;
        looseTake[i] = c;
      }
    }
  }
  // Each turn moves i on by one byte or past a candidate.
  bool isJoined = true;
  for (size_t i = 0; i < span - 1;) {
    const size_t take = isJoined ? joinedTake[i] : looseTake[i];
    if (take == SIZE_MAX) {
      ++i;
      isJoined = false;
      continue;
    }
    const Candidate& k = candidates[take];
    origins.push_back(k.origin);
    i = k.high - top;
    isJoined = true;
  }
  std::sort(origins.begin(), origins.end());
  return origins;
}


}  // namespace qm
