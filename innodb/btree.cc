#include "innodb/btree.h"

#include "innodb/page_records.h"

namespace qm {

uint32_t ReadNodePointerChild(ByteView page, uint16_t origin, InnoRecordFormat format,
                              const CompactIndexLayout* layout) {
  std::vector<FieldSlice> fields;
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

uint32_t FindLeftmostLeaf(const Tablespace& space, uint32_t root, const CompactIndexLayout* layout,
                          FilHeader* last_header) {
  std::vector<uint8_t> buffer;
  uint32_t p = root;
  uint32_t parent_level = 0x10000;  // above any 16-bit level
  // Each step goes one level lower than the last (checked below), so the
  // descent takes at most 65536 steps; real trees have a handful of levels.
  for (;;) {
    if (p == 0 || !space.ReadPage(p, &buffer)) return 0;
    ByteView page(buffer);
    FilHeader fil = ReadFilHeader(page);
    if (last_header) *last_header = fil;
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

void LeafWalk::Start(uint32_t page, uint16_t start) {
  visited_.clear();
  pagesVisited_ = 0;
  ended_ = false;
  if (!LoadPage(page, start)) ended_ = true;
}

bool LeafWalk::LoadPage(uint32_t page, uint16_t start) {
  origins_.clear();
  index_ = 0;
  // A chain longer than the file has pages revisits one; the visited set
  // ends it sooner.
  if (page == kFilNull || page == 0 || !space_.HasPage(page) || visited_.count(page) ||
      pagesVisited_ >= space_.pageCount())
    return false;
  if (stop_ && stop_->load()) return false;
  visited_.insert(page);
  ++pagesVisited_;
  page_ = page;
  space_.ReadPage(page, &buffer_);
  ByteView view(buffer_);
  header_ = ReadFilHeader(view);
  nextPage_ = header_.nextPage;
  format_ = InnoRecordFormat::kNone;
  if (!IsIndexPageType(header_.pageType) || ReadIndexPageHeader(view).level != 0) return true;
  format_ = DetectRecordFormat(view);
  if (format_ == InnoRecordFormat::kCompact && !layout_) format_ = InnoRecordFormat::kNone;
  origins_ = ListRecordOrigins(view, format_);
  if (start != 0) {
    size_t i = 0;
    while (i < origins_.size() && origins_[i] != start) ++i;
    index_ = i;  // past the end when start names no record: the page is done
  }
  return true;
}

bool LeafWalk::Next(LeafRecord* record) {
  // Every turn takes a record of the page or moves to an unvisited page.
  while (!ended_) {
    if (index_ >= origins_.size()) {
      if (!LoadPage(nextPage_, 0)) ended_ = true;
      continue;
    }
    uint16_t origin = origins_[index_++];
    ByteView view(buffer_);
    bool ok = format_ == InnoRecordFormat::kCompact
                  ? SplitCompactRecord(view, origin, *layout_, &record->fields, &record->header)
                  : SplitRedundantRecord(view, origin, &record->fields, &record->header);
    if (!ok) continue;
    if (format_ == InnoRecordFormat::kCompact && record->header.status != kStatusOrdinary &&
        record->header.status != kStatusInstant)
      continue;
    bool metadata = (record->header.infoBits & kInfoMinRecord) != 0;
    if (metadata ? !deliverMetadata_ : (record->header.infoBits & kInfoDeleted) != 0) continue;
    record->page = page_;
    record->origin = origin;
    record->format = format_;
    record->pageBytes = view;
    return true;
  }
  return false;
}

}  // namespace qm
