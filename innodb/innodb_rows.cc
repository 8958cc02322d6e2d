// The InnoDB row source: choosing how a table is described, finding its
// leaves, reading the metadata of an instantly altered table, and reading
// batches of rows.
#include "innodb/innodb_rows.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "innodb/btree.h"
#include "innodb/blob_export.h"
#include "innodb/external_value.h"
#include "innodb/field_value.h"
#include "innodb/page_records.h"
#include "values/plausible.h"
#include "innodb/sdi.h"

namespace qm {
namespace {

// A metadata BLOB (a field map) is a few bytes per column; anything longer
// is not one.
constexpr uint64_t kMaxFieldMapBytes = 4 + 2 * 4096;

std::string ReadWholeExternal(const Tablespace& space, ByteView field) {
  std::string out(field.chars(0, field.size() - kExternalReferenceSize));
  ExternalReference ref = ReadExternalReference(field);
  if (ref.length > kMaxFieldMapBytes) return std::string();
  ReadExternalValue(space, ref, [&out](ByteView part) {
    out.append(part.chars());
    return true;
  });
  return out;
}

// Where the metadata BLOB reference of a compact metadata record starts:
// after the key fields, DB_TRX_ID and DB_ROLL_PTR. The key's variable
// lengths lie below the NULL bitmap, whose size depends on the field map
// still to be read; each possible size is tried until the reference names a
// field map.
bool FindFieldMap(const Tablespace& space, ByteView page, uint16_t origin, const CompactIndexLayout& layout,
                  std::vector<uint16_t>* map) {
  size_t top = origin - 5u;
  uint8_t added = page.u8(--top);
  if (added >= 0x80) --top;
  // A record has at most 1023 fields: 128 bitmap bytes.
  for (size_t null_bytes = 0; null_bytes <= 128 && null_bytes < top; ++null_bytes) {
    size_t lengths = top - null_bytes;
    size_t data = origin;
    bool ok = true;
    for (size_t i = 0; i < layout.firstUserField && i < layout.fields.size(); ++i) {
      const CompactField& f = layout.fields[i];
      size_t length = f.fixedLength;
      if (length == 0) {
        if (lengths < 2) { ok = false; break; }
        length = page.u8(--lengths);
        if (f.bigLength && (length & 0x80)) length = ((length << 8) | page.u8(--lengths)) & 0x3FFF;
      }
      data += length;
    }
    if (!ok || !page.has(data, kExternalReferenceSize)) continue;
    std::string blob = ReadWholeExternal(space, page.sub(data, kExternalReferenceSize));
    if (ParseFieldMap(ByteView(blob), map) && !map->empty()) return true;
    bool all_fixed = true;
    for (size_t i = 0; i < layout.firstUserField && i < layout.fields.size(); ++i)
      if (layout.fields[i].fixedLength == 0) all_fixed = false;
    if (all_fixed) return false;  // the bitmap size did not matter
  }
  return false;
}

}  // namespace

namespace {

// Reads the metadata record that leads the leftmost leaf of an instantly
// altered clustered index: applies its field map and keeps the default
// values of the fields older records lack.
void ReadInstantMetadata(const Tablespace& space, uint32_t root, uint32_t leaf,
                         const std::vector<InnoColumnDesc>& byDefinition, std::vector<InnoColumnDesc>* columns,
                         CompactIndexLayout* layout, std::vector<InnoDefault>* defaults) {
  std::vector<uint8_t> buffer;
  space.ReadPage(root, &buffer);
  ByteView root_page(buffer);
  if (ReadFilHeader(root_page).pageType != kPageTypeInstant) return;
  size_t core = ReadIndexPageHeader(root_page).instantCoreFields;
  if (core == 0 || core > columns->size()) return;
  layout->coreFields = core;
  layout->ComputeCoreNullBytes();

  space.ReadPage(leaf, &buffer);
  ByteView page(buffer);
  InnoRecordFormat format = DetectRecordFormat(page);
  std::vector<uint16_t> origins = ListRecordOrigins(page, format);
  if (origins.empty()) return;
  const uint16_t origin = origins.front();
  std::vector<FieldSlice> fields;
  RecordHeader header;
  std::vector<uint16_t> map;
  bool have_map = false;
  if (format == InnoRecordFormat::kCompact) {
    header = ReadCompactHeader(page, origin);
    if (!(header.infoBits & kInfoMinRecord)) return;
    if (IsAlterMetadata(header)) have_map = FindFieldMap(space, page, origin, *layout, &map);
  } else {
    if (!SplitRedundantRecord(page, origin, &fields, &header) || !(header.infoBits & kInfoMinRecord)) return;
    if (IsAlterMetadata(header) && layout->firstUserField < fields.size()) {
      const FieldSlice& f = fields[layout->firstUserField];
      ByteView bytes = page.sub(f.start, f.length);
      std::string blob = f.external ? ReadWholeExternal(space, bytes) : std::string(bytes.chars());
      have_map = ParseFieldMap(ByteView(blob), &map);
    }
  }
  if (have_map) {
    std::vector<InnoColumnDesc> mapped;
    if (ApplyFieldMap(*columns, layout->firstUserField, byDefinition, map, &mapped)) {
      *columns = mapped;
      *layout = CompactLayoutOf(mapped);
      layout->coreFields = std::min(core, mapped.size());
      layout->ComputeCoreNullBytes();
    }
  }
  if (format == InnoRecordFormat::kCompact && !SplitCompactRecord(page, origin, *layout, &fields, &header)) return;
  if (IsAlterMetadata(header) && layout->firstUserField < fields.size())
    fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(layout->firstUserField));
  defaults->assign(columns->size(), InnoDefault());
  for (size_t i = core; i < fields.size() && i < columns->size(); ++i) {
    InnoDefault& d = (*defaults)[i];
    d.known = !fields[i].missing;
    d.null = fields[i].null;
    if (!d.null && !fields[i].external) d.bytes = std::string(page.chars(fields[i].start, fields[i].length));
  }
}

}  // namespace

namespace {

// An external field read in full from its BLOB pages: the local prefix,
// then the chain's parts (one page of the chain held at a time).
// False when the chain ended before the reference's length.
bool ReadExternalInFull(const Tablespace& space, ByteView field, std::string* out) {
  out->assign(field.chars(0, field.size() - kExternalReferenceSize));
  ExternalReference ref = ReadExternalReference(field);
  uint64_t got = ReadExternalValue(space, ref, [out](ByteView part) {
    out->append(part.chars());
    return true;
  });
  return got >= ref.length;
}

// externals: where external fields are read in full from; null leaves them
// as kExternal values. blobFolder: where they are also copied out (empty:
// nowhere).
// fieldless: the columns without a field of their own (a VIRTUAL column),
// which have no value.
void MakeRow(const TableDefinition& def, const std::vector<InnoColumnDesc>& columns,
             const std::vector<size_t>& fieldless, const std::vector<InnoDefault>& defaults,
             const LeafRecord& record, const CollationTable& collations, const Tablespace* externals,
             const std::string& blobFolder, bool* chainBroken, ValueRow* out) {
  ValueRow& row = *out;
  row.resize(def.m_columns.size());
  // A value read in full from its BLOB pages; its memory is kept for the
  // next one.
  std::string whole;
  for (size_t c : fieldless) {
    row[c].Reset(def.m_columns[c].type);
    row[c].kind = ValueKind::kNone;
  }
  // Neither vector changes in the loop: their bounds are read once, not
  // again after every value written.
  Value* const cells = row.data();
  const size_t cellCount = row.size();
  const FieldSlice* const fields = record.fields.data();
  const size_t fieldCount = record.fields.size();
  for (size_t i = 0; i < columns.size(); ++i) {
    const InnoColumnDesc& desc = columns[i];
    if (desc.cell < 0 || static_cast<size_t>(desc.cell) >= cellCount) continue;
    InnoField field;
    if (i >= fieldCount || fields[i].missing) {
      const InnoDefault* d = i < defaults.size() ? &defaults[i] : nullptr;
      field.null = !d || !d->known || d->null;
      if (!field.null) field.bytes = ByteView(d->bytes);
    } else {
      const FieldSlice& f = fields[i];
      field.null = f.null;
      field.external = f.external;
      field.bytes = record.pageBytes.sub(f.start, f.length);
    }
    if (field.external && externals && field.bytes.size() >= kExternalReferenceSize) {
      if (!blobFolder.empty()) ExportExternalBlob(*externals, field.bytes, blobFolder);
      if (!ReadExternalInFull(*externals, field.bytes, &whole)) *chainBroken = true;
      field.bytes = ByteView(whole);
      field.external = false;
    }
    DecodeInnoFieldInto(desc, field, collations, &cells[static_cast<size_t>(desc.cell)]);
  }
}

}  // namespace

InnoDbRowSource::InnoDbRowSource(const TableDefinition& def, const CollationTable& collations,
                                 ExternalValues externals, DamageSink* sink)
    : def_(def), collations_(collations), externals_(externals), sink_(sink) {}

std::unique_ptr<InnoDbRowSource> InnoDbRowSource::Open(const TableDefinition& def,
                                                       const CollationTable& collations,
                                                       const std::string& ibdPath, const SystemTablespace* system,
                                                       const std::string& dictionaryName,
                                                       ExternalValues externals, DamageSink* sink) {
  auto source = std::make_unique<InnoDbRowSource>(def, collations, externals, sink);
  if (!source->Start(ibdPath, system, dictionaryName)) return nullptr;
  return source;
}

void InnoDbRowSource::Damage(uint64_t offset, DamageUnit unit, const std::string& problem) {
  if (sink_) sink_->Report(DamageEvent{fileName_, offset, unit, problem});
}

namespace {

// Passes damage on, and remembers that there was some.
class NotingSink : public DamageSink {
 public:
  explicit NotingSink(DamageSink* next) : next_(next) {}
  void Report(const DamageEvent& event) override {
    noted = true;
    if (next_) next_->Report(event);
  }
  bool noted = false;

 private:
  DamageSink* next_;
};

// A record's place: its page and origin in one number.
uint64_t PlaceOf(const LeafRecord& record) { return (uint64_t{record.page} << 16) | record.origin; }

// Of records that share a key, the one of the latest transaction (the
// first met among equals) stands for it.
class LatestPerKey {
 public:
  void Offer(uint64_t key, uint64_t trx, uint64_t place) {
    auto [it, added] = best_.emplace(key, Choice{trx, place});
    if (!added && trx > it->second.trx) it->second = Choice{trx, place};
  }
  // A live row has the key: its records are older copies of that row.
  void Erase(uint64_t key) { best_.erase(key); }
  bool empty() const { return best_.empty(); }
  // The places of the records that stand for their keys, sorted.
  std::vector<uint64_t> Places() const {
    std::vector<uint64_t> places;
    places.reserve(best_.size());
    for (const auto& entry : best_) places.push_back(entry.second.place);
    std::sort(places.begin(), places.end());
    return places;
  }

 private:
  struct Choice {
    uint64_t trx;
    uint64_t place;
  };
  std::unordered_map<uint64_t, Choice> best_;
};

}  // namespace

void InnoDbRowSource::ForEachTreeRecord(DamageSink* sink, const std::function<void(const LeafRecord&)>& visit) const {
  if (firstLeaf_ == 0) return;
  LeafWalk walk(space_, &layout_);
  walk.SetDamageSink(sink, fileName_);
  walk.SetLeafOrder(&leaves_);
  LeafRecord record;
  walk.Start(firstLeaf_);
  // The walk visits each page once.
  while (walk.Next(&record)) visit(record);
}

bool InnoDbRowSource::IsStrayLeaf(uint32_t page, std::vector<uint8_t>* buffer) const {
  const uint64_t indexId = scanIndexId_ ? scanIndexId_ : leaves_.indexId();
  if (indexId == 0 || (page < treePages_.size() && treePages_[page]) || !space_.ReadPage(page, buffer)) return false;
  ByteView view(*buffer);
  if (!IsIndexPageType(ReadFilHeader(view).pageType)) return false;
  const IndexPageHeader header = ReadIndexPageHeader(view);
  return header.level == 0 && header.indexId == indexId;
}

uint32_t InnoDbRowSource::DescribeFromTableFile(const std::string& ibdPath, ClusteredFields* fields) {
  std::vector<uint8_t> first;
  space_.ReadPage(0, &first);
  uint32_t root = 0;
  if (TablespaceHasSdi(ByteView(first))) {
    // A tablespace of MySQL 8 describes its table itself: the clustered
    // index's root and fields.
    std::string name = ibdPath.substr(ibdPath.find_last_of("/\\") + 1);
    name = name.substr(0, name.rfind('.'));
    std::string document = FindSdiTableDocument(ReadSdiRecords(space_, sink_, fileName_), name);
    SdiClusteredIndex index;
    if (document.empty()) {
      Damage(0, DamageUnit::kPage, "the table definitions (SDI) of the file hold no table");
    } else if (!ReadSdiClusteredIndex(document, &index) ||
               !DescribeColumnsFromSdi(def_, index, collations_, fields)) {
      Damage(0, DamageUnit::kPage, "the table definition (SDI) of the file describes no clustered index");
    } else if (index.root != 0 && index.root < space_.pageCount()) {
      root = index.root;
    }
    if (index.alteredInstantly && index.orderUnknown)
      Damage(0, DamageUnit::kPage,
             "columns were added or dropped instantly (MySQL 8 row versions) in a table whose key holds a prefix "
             "of a column: the order of the fields in its records is not known, and values may be misread");
  }
  if (fields->physical.empty()) *fields = DescribeColumnsFromDefinition(def_, collations_);
  // Else the root is found among the pages.
  if (root == 0) root = FindClusteredRootByScan(space_);
  // Without SDI, page 3 is where the root belongs: a damaged one is
  // reported there.
  if (root == 0 && !TablespaceHasSdi(ByteView(first)) && space_.HasPage(3)) root = 3;
  return root;
}

bool InnoDbRowSource::Start(const std::string& ibdPath, const SystemTablespace* system,
                            const std::string& dictionaryName) {
  const bool inTableFile = tableFile_.Open(ibdPath);
  const bool haveSystem = system && system->IsOpen();
  if (inTableFile) {
    space_ = Tablespace::OfFile(&tableFile_);
    fileName_ = ibdPath;
  } else if (haveSystem) {
    space_ = system->space();
    fileName_ = system->path();
  } else {
    fileName_ = ibdPath;
    Damage(0, DamageUnit::kTable, "no tablespace holds the table (no .ibd file, and no ibdata1 was loaded)");
    return false;
  }

  // The dictionary describes the table when it lists it in this tablespace:
  // the .ibd's own space id, or 0 for the system tablespace.
  uint64_t id = haveSystem ? system->FindTableId(dictionaryName) : 0;
  const SysTableEntry* entry = id ? system->FindSysTable(id) : nullptr;
  uint32_t root = 0;
  if (entry) {
    uint32_t spaceId = 0;
    if (inTableFile) {
      std::vector<uint8_t> page;
      space_.ReadPage(0, &page);
      spaceId = ReadFilHeader(ByteView(page)).spaceId;
    }
    if (entry->spaceId == spaceId) root = system->FindClusteredIndexRoot(id);
  }
  ClusteredFields fields;
  if (root != 0) {
    fields = DescribeColumnsFromDictionary(def_, system->dictionary(), id, collations_);
  } else if (inTableFile) {
    root = DescribeFromTableFile(ibdPath, &fields);
    if (root == 0) {
      Damage(0, DamageUnit::kTable, "no page of the file is the root of the table's clustered index");
      return false;
    }
  } else {
    // A table the dictionary no longer lists (dropped) may still have its
    // pages in ibdata1: they are found by their records, which must fit
    // the table's columns.
    fields = DescribeColumnsFromDefinition(def_, collations_);
    byDefinition_ = std::move(fields.byDefinition);
    columns_ = std::move(fields.physical);
    layout_ = CompactLayoutOf(columns_);
    defaults_.assign(columns_.size(), InnoDefault());
    FindFieldless();
    scanIndexId_ = FindIndexByLayout();
    if (scanIndexId_ == 0) {
      Damage(0, DamageUnit::kTable,
             "the dictionary of ibdata1 does not list the table, it has no .ibd file, and no leaf pages of ibdata1 "
             "hold records that fit its columns");
      return false;
    }
    scan_ = true;
    Damage(0, DamageUnit::kNote,
           "the dictionary of ibdata1 does not list the table: its rows were read from the leaf pages of index " +
               std::to_string(scanIndexId_) + ", whose records fit its columns");
    return true;
  }
  byDefinition_ = std::move(fields.byDefinition);
  columns_ = std::move(fields.physical);
  layout_ = CompactLayoutOf(columns_);
  defaults_.assign(columns_.size(), InnoDefault());
  // A column MySQL 8 added instantly names the value of the records written
  // before it.
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (!columns_[i].hasInstantDefault) continue;
    defaults_[i].known = true;
    defaults_[i].null = columns_[i].instantDefaultNull;
    defaults_[i].bytes = columns_[i].instantDefault;
  }

  {
    // The root's header holds the table's AUTO_INCREMENT counter.
    std::vector<uint8_t> buffer;
    if (space_.ReadPage(root, &buffer) && IsIndexPageType(ReadFilHeader(ByteView(buffer)).pageType))
      autoIncrement_ = ReadIndexPageHeader(ByteView(buffer)).maxTrxId;
  }

  uint32_t leaf = FindLeftmostLeaf(space_, root, &layout_);
  // The metadata of an instantly altered table sets the core fields that
  // node pointers are split by, so it is read before the levels are walked.
  if (leaf != 0) ReadInstantMetadata(space_, root, leaf, byDefinition_, &columns_, &layout_, &defaults_);
  NotingSink listing(sink_);
  leaves_ = ListLeafPages(space_, root, &layout_, &listing, fileName_);
  damageOnOpening_ = listing.noted;
  if (leaf == 0 && leaves_.first() != 0) {
    // The leftmost leaf cannot be reached from the root's first pointers:
    // the walk starts at the first leaf the levels above name.
    leaf = leaves_.first();
  } else if (leaf == 0) {
    // The root is damaged: the leaves are looked for among all pages, by
    // the index id the dictionary gives, else by their records' fit to the
    // table's columns.
    FindFieldless();
    uint64_t indexId = entry && haveSystem ? system->FindClusteredIndexId(id) : 0;
    if (indexId == 0) indexId = FindIndexByLayout();
    if (indexId == 0) {
      Damage(space_.PageOffset(root), DamageUnit::kTable,
             "the clustered index root (page " + std::to_string(root) + ") leads to no leaf page");
      return false;
    }
    // The walk of the levels has reported the damage it met.
    Damage(space_.PageOffset(root), damageOnOpening_ ? DamageUnit::kNote : DamageUnit::kPage,
           "the clustered index root (page " + std::to_string(root) +
               ") leads to no leaf page: the rows were read from every leaf page of index " +
               std::to_string(indexId) + ", in page order");
    scanIndexId_ = indexId;
    scan_ = true;
    return true;
  }
  firstLeaf_ = leaf;
  if (!leaves_.complete()) {
    // Leaves below the damage are reached only by their links, if at all:
    // every leaf page of the index in the file is read instead.
    scan_ = true;
    Damage(space_.PageOffset(root), DamageUnit::kNote,
           "the levels above the leaves are damaged: the rows were read from every leaf page of the index, in page "
           "order");
  }
  FindFieldless();
  return true;
}

void InnoDbRowSource::FindFieldless() {
  fieldless_.clear();
  std::vector<bool> hasField(def_.m_columns.size(), false);
  for (const InnoColumnDesc& desc : columns_)
    if (desc.cell >= 0 && static_cast<size_t>(desc.cell) < hasField.size()) hasField[desc.cell] = true;
  for (size_t c = 0; c < hasField.size(); ++c)
    if (!hasField[c]) fieldless_.push_back(c);
}

uint64_t InnoDbRowSource::FindIndexByLayout() {
  // Per index id of the leaf pages: records that split by the table's
  // layout into values the server could have written and that tile the
  // page (each ends where the next one's header can begin), and those that
  // do not. The index whose records fit best (nine in ten at least) wins.
  struct Fit {
    uint64_t good = 0, bad = 0;
  };
  // The most bytes a record's header can take besides its 5 fixed ones:
  // the NULL flags and two length bytes per variable-length field.
  size_t nullable = 0, variable = 0;
  for (const InnoColumnDesc& c : columns_) {
    nullable += c.IsNullable() ? 1 : 0;
    variable += c.fixedLength == 0 ? 1 : 0;
  }
  const size_t extraMost = 5 + (nullable + 7) / 8 + 2 * variable;
  struct Seen {
    uint16_t origin;
    size_t dataEnd;
    bool plausible;
  };
  std::unordered_map<uint64_t, Fit> fits;
  std::vector<uint8_t> buffer;
  std::vector<Seen> seen;
  LeafRecord record;
  ValueRow row;
  const uint64_t pages = space_.pageCount();
  for (uint64_t p = 0; p < pages && p < kFilNull; ++p) {
    if (!space_.ReadPage(static_cast<uint32_t>(p), &buffer)) continue;
    ByteView page(buffer);
    if (!IsIndexPageType(ReadFilHeader(page).pageType)) continue;
    const IndexPageHeader header = ReadIndexPageHeader(page);
    if (header.level != 0 || header.indexId == 0) continue;
    Fit& fit = fits[header.indexId];
    LeafWalk walk(space_, &layout_);
    walk.StayOnStartPage(true);
    walk.Start(static_cast<uint32_t>(p));
    seen.clear();
    // One page: bounded by its records.
    while (walk.Next(&record)) {
      size_t dataEnd = record.origin;
      for (const FieldSlice& f : record.fields) dataEnd = std::max<size_t>(dataEnd, size_t{f.start} + f.length);
      bool chainBroken = false;
      MakeRow(def_, columns_, fieldless_, defaults_, record, collations_, nullptr, std::string(), &chainBroken, &row);
      const bool plausible =
          row.size() == def_.m_columns.size() && std::all_of(row.begin(), row.end(), PlausibleValue);
      seen.push_back(Seen{record.origin, dataEnd, plausible});
    }
    std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.origin < b.origin; });
    const size_t heapTop = page.u16be(kFilHeaderSize + 2);  // PAGE_HEAP_TOP
    for (size_t i = 0; i < seen.size(); ++i) {
      const size_t next = i + 1 < seen.size() ? seen[i + 1].origin : heapTop + 5;
      const bool tiles = seen[i].dataEnd + 5 <= next && next - seen[i].dataEnd <= extraMost;
      ++(seen[i].plausible && tiles ? fit.good : fit.bad);
    }
    // Records the walk could not split count against the index.
    const uint16_t listed = page.u16be(kFilHeaderSize + 16);  // PAGE_N_RECS
    if (listed > seen.size()) fit.bad += listed - seen.size();
  }
  uint64_t best = 0, bestGood = 0;
  for (const auto& [id, fit] : fits) {
    if (fit.good < 9 * fit.bad || fit.good <= bestGood) continue;
    best = id;
    bestGood = fit.good;
  }
  return best;
}

void InnoDbRowSource::ReadBatch(const RowBookmark& from, RowBatch* batch) {
  batch->Restart();
  if (scan_)
    ScanRows(from, batch);
  else
    ReadRows(from, LeafOrder::npos, batch);
  batch->Finish();
}

void InnoDbRowSource::PrepareScan() {
  if (scanPrepared_) return;
  scanPrepared_ = true;
  const uint32_t pages = static_cast<uint32_t>(std::min<uint64_t>(space_.pageCount(), kFilNull));
  treePages_.assign(pages, false);
  // The pages the tree reaches; what this walk passes over is reported (the
  // page reads of the scan report again only at the same places).
  ForEachTreeRecord(sink_, [this](const LeafRecord& r) {
    if (r.page < treePages_.size()) treePages_[r.page] = true;
  });
  // The leaf pages of the index the tree does not reach: of their records,
  // one per key, those whose key no reached row has. Only these are held,
  // not the keys of every row.
  LatestPerKey best;
  LeafRecord record;
  std::vector<uint8_t> buffer;
  for (uint32_t p = 0; p < pages; ++p) {
    if (!IsStrayLeaf(p, &buffer)) continue;
    LeafWalk one(space_, &layout_);
    one.StayOnStartPage(true);
    one.Start(p);
    // One page: bounded by its records.
    while (one.Next(&record)) best.Offer(KeyHash(record), TrxId(record), PlaceOf(record));
  }
  if (!best.empty()) ForEachTreeRecord(nullptr, [&](const LeafRecord& r) { best.Erase(KeyHash(r)); });
  strayChosen_ = best.Places();
  if (!strayChosen_.empty()) {
    std::vector<uint32_t> strayPages;
    for (uint64_t place : strayChosen_) strayPages.push_back(static_cast<uint32_t>(place >> 16));
    strayPages.erase(std::unique(strayPages.begin(), strayPages.end()), strayPages.end());
    Damage(space_.PageOffset(strayPages.front()), DamageUnit::kNote,
           std::to_string(strayChosen_.size()) + (strayChosen_.size() == 1 ? " row" : " rows") + " read from " +
               std::to_string(strayPages.size()) + (strayPages.size() == 1 ? " leaf page" : " leaf pages") +
               " of the index that the B-tree does not reach (cut off by damage, or freed with rows on them)");
  }
}

void InnoDbRowSource::ScanRows(const RowBookmark& from, RowBatch* batch) {
  PrepareScan();
  const bool deleted = selection_ == RowSelection::kDeleted;
  if (deleted) ChooseDeletedRecords();
  // A page the tree reaches gives its live rows; any other page, and every
  // page for deleted rows, the records chosen to stand for their keys.
  const std::vector<uint64_t>& chosen = deleted ? chosenDeleted_ : strayChosen_;
  const uint32_t pages = static_cast<uint32_t>(treePages_.size());
  const Tablespace* externals = externals_ == ExternalValues::kReadInFull ? &space_ : nullptr;
  LeafRecord record;
  // One turn per page of the file, each read once.
  for (uint64_t p = from.page; p < pages; ++p) {
    const uint32_t page = static_cast<uint32_t>(p);
    const bool reached = treePages_[page];
    const bool all = reached && !deleted;
    if (!all) {
      auto first = std::lower_bound(chosen.begin(), chosen.end(), uint64_t{page} << 16);
      if (first == chosen.end() || (*first >> 16) != page) continue;
    }
    LeafWalk walk(space_, &layout_);
    walk.StayOnStartPage(true);
    if (deleted) DeliverDeleted(&walk);
    if (reached) walk.SetDamageSink(sink_, fileName_);
    walk.Start(page, p == from.page ? static_cast<uint16_t>(from.offset % 65536) : 0);
    // One page: bounded by its records.
    while (walk.Next(&record)) {
      if (!all && !std::binary_search(chosen.begin(), chosen.end(), PlaceOf(record))) continue;
      if (batch->filled() == maxRowsPerBatch) {
        batch->more = true;
        batch->next = RowBookmark{record.page, record.origin};
        return;
      }
      bool chainBroken = false;
      MakeRow(def_, columns_, fieldless_, defaults_, record, collations_, externals, blobExportFolder_,
              &chainBroken, &batch->NextRow());
      if (chainBroken)
        Damage(space_.PageOffset(record.page) + record.origin, DamageUnit::kChain,
               "the BLOB page chain of a value ends early (the value is cut short)");
    }
  }
}

bool InnoDbRowSource::MayHaveExternalValues() const {
  return std::any_of(columns_.begin(), columns_.end(), [](const InnoColumnDesc& c) { return c.HasBigLength(); });
}

std::optional<uint64_t> InnoDbRowSource::StoredBytes() const {
  if (!InTableFile()) return std::nullopt;
  return space_.PageOffset(space_.pageCount());
}

std::vector<RowBookmark> InnoDbRowSource::RangeStarts(size_t parts, uint64_t minBytes) const {
  std::vector<RowBookmark> starts{First()};
  if (selection_ == RowSelection::kDeleted || scan_) return starts;
  const std::vector<uint32_t>& pages = leaves_.pages();
  if (damageOnOpening_ || !leaves_.complete() || pages.empty() || pages.front() != firstLeaf_) return starts;
  const uint64_t minPages = std::max<uint64_t>(1, (minBytes + kInnoPageSize - 1) / kInnoPageSize);
  const size_t ranges = static_cast<size_t>(std::min<uint64_t>(parts, pages.size() / minPages));
  // ranges is at most parts.
  for (size_t r = 1; r < ranges; ++r) starts.push_back(RowBookmark{pages[r * pages.size() / ranges], 0});
  return starts;
}

void InnoDbRowSource::ReadRangeBatch(const RowBookmark& from, const RowBookmark& end, RowBatch* batch) {
  batch->Restart();
  size_t endPlace = leaves_.Find(static_cast<uint32_t>(end.page));
  // An end that is no listed page is no range's start: read on to the end.
  ReadRows(from, endPlace, batch);
  batch->Finish();
}

uint64_t InnoDbRowSource::KeyHash(const LeafRecord& record) const {
  size_t keyFields = layout_.keyFields;
  if (keyFields == 0 || keyFields > record.fields.size()) {
    keyFields = 0;
    while (keyFields < columns_.size() && keyFields < record.fields.size() &&
           columns_[keyFields].role != FieldRole::kTrxId)
      ++keyFields;
  }
  std::string key;
  for (size_t f = 0; f < keyFields; ++f) {
    const FieldSlice& slice = record.fields[f];
    key.push_back(slice.null ? '\1' : '\0');
    key.append(std::to_string(slice.length)).push_back(':');
    if (!slice.null) key.append(record.pageBytes.chars(slice.start, slice.length));
  }
  return std::hash<std::string>()(key);
}

uint64_t InnoDbRowSource::TrxId(const LeafRecord& record) const {
  for (size_t f = 0; f < columns_.size() && f < record.fields.size(); ++f) {
    if (columns_[f].role != FieldRole::kTrxId) continue;
    const FieldSlice& slice = record.fields[f];
    return slice.length == 6 ? record.pageBytes.uint_be(slice.start, 6) : 0;
  }
  return 0;
}

void InnoDbRowSource::ChooseDeletedRecords() {
  if (deletedChosen_) return;
  deletedChosen_ = true;
  // The deleted records, one per key: those the tree's leaves hold, and
  // with the page scan those of the leaf pages it does not reach.
  LatestPerKey best;
  LeafRecord record;
  auto offer = [&](LeafWalk* walk) {
    while (walk->Next(&record)) {
      if (record.onFreeList && !HoldsDeletedRow(record)) continue;
      best.Offer(KeyHash(record), TrxId(record), PlaceOf(record));
    }
  };
  if (firstLeaf_ != 0) {
    LeafWalk deleted(space_, &layout_);
    deleted.SetLeafOrder(&leaves_);
    DeliverDeleted(&deleted);
    deleted.Start(firstLeaf_);
    offer(&deleted);  // the walk visits each page once
  }
  std::vector<uint8_t> buffer;
  if (scan_) {
    PrepareScan();
    for (uint32_t p = 0; p < treePages_.size(); ++p) {
      if (!IsStrayLeaf(p, &buffer)) continue;
      LeafWalk one(space_, &layout_);
      one.StayOnStartPage(true);
      DeliverDeleted(&one);
      one.Start(p);
      offer(&one);  // one page: bounded by its records
    }
  }
  // A deleted record whose key a live row has is an old copy of that row
  // (left behind by a page split or an update), not a row that was deleted.
  // Read without reports: the row walks report.
  if (!best.empty()) ForEachTreeRecord(nullptr, [&](const LeafRecord& r) { best.Erase(KeyHash(r)); });
  if (!best.empty() && !strayChosen_.empty()) {
    // The live rows the scan found off the tree.
    uint32_t held = kFilNull;
    for (uint64_t place : strayChosen_) {
      const uint32_t page = static_cast<uint32_t>(place >> 16);
      if (page == held) continue;
      held = page;
      LeafWalk one(space_, &layout_);
      one.StayOnStartPage(true);
      one.Start(page);
      // One page: bounded by its records.
      while (one.Next(&record))
        if (std::binary_search(strayChosen_.begin(), strayChosen_.end(), PlaceOf(record))) best.Erase(KeyHash(record));
    }
  }
  chosenDeleted_ = best.Places();
}

void InnoDbRowSource::DeliverDeleted(LeafWalk* walk) const {
  walk->DeliverDeleted(true);
  auto probe = std::make_shared<ValueRow>();
  walk->SetCarvedRecordCheck([this, probe](const LeafRecord& r) { return PlausibleRecord(r, probe.get()); });
}

bool InnoDbRowSource::PlausibleRecord(const LeafRecord& record, ValueRow* probe) const {
  bool chainBroken = false;
  MakeRow(def_, columns_, fieldless_, defaults_, record, collations_, nullptr, std::string(), &chainBroken, probe);
  if (probe->size() != def_.m_columns.size()) return false;
  for (size_t c = 0; c < probe->size(); ++c)
    if (!PlausibleValue((*probe)[c]) || !WithinDeclaredLength(def_.m_columns[c], (*probe)[c], collations_)) return false;
  return true;
}

bool InnoDbRowSource::HoldsDeletedRow(const LeafRecord& record) const {
  // A record of a free list still holds its row while its transaction id
  // does: the server fills the space of a purged record with zeros.
  for (size_t f = 0; f < columns_.size() && f < record.fields.size(); ++f) {
    if (columns_[f].role != FieldRole::kTrxId) continue;
    const FieldSlice& slice = record.fields[f];
    const std::string_view id = record.pageBytes.chars(slice.start, slice.length);
    return slice.length != 0 && std::any_of(id.begin(), id.end(), [](char b) { return b != 0; });
  }
  return false;
}

void InnoDbRowSource::ReadRows(const RowBookmark& from, size_t endPlace, RowBatch* batch) {
  // Record origins lie inside a 16 KiB page.
  const uint64_t offset = from.offset % 65536;
  if (from.page >= kFilNull || offset >= kInnoPageSize) return;
  LeafWalk walk(space_, &layout_);
  walk.SetDamageSink(sink_, fileName_);
  walk.SetLeafOrder(&leaves_);
  if (selection_ == RowSelection::kDeleted) ChooseDeletedRecords();
  if (selection_ == RowSelection::kDeleted) DeliverDeleted(&walk);
  walk.Start(static_cast<uint32_t>(from.page), static_cast<uint16_t>(offset));
  const Tablespace* externals = externals_ == ExternalValues::kReadInFull ? &space_ : nullptr;
  LeafRecord record;
  // Whether a record lies before the range's end: its page is listed
  // before the end's page. Looked up once per page.
  uint32_t pageSeen = 0;
  bool pageInRange = true;
  auto inRange = [&](const LeafRecord& r) {
    if (endPlace == LeafOrder::npos) return true;
    if (r.page != pageSeen) {
      pageSeen = r.page;
      size_t place = leaves_.Find(r.page);
      pageInRange = place != LeafOrder::npos && place < endPlace;
    }
    return pageInRange;
  };
  // At most maxRowsPerBatch rows; the walk visits each page once.
  while (batch->filled() < maxRowsPerBatch && walk.Next(&record)) {
    if (!inRange(record)) return;
    if (selection_ == RowSelection::kDeleted &&
        !std::binary_search(chosenDeleted_.begin(), chosenDeleted_.end(), PlaceOf(record)))
      continue;
    bool chainBroken = false;
    MakeRow(def_, columns_, fieldless_, defaults_, record, collations_, externals, blobExportFolder_, &chainBroken,
            &batch->NextRow());
    if (chainBroken)
      Damage(space_.RecordOffset(record.page, record.origin), DamageUnit::kChain,
             "the BLOB page chain of a value ends early (the value is cut short)");
  }
  if (batch->filled() == maxRowsPerBatch && walk.Next(&record) && inRange(record)) {
    batch->more = true;
    batch->next = RowBookmark{record.page, record.origin};
  }
}

}  // namespace qm
