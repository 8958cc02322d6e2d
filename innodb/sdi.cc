// Reading the SDI index of a MySQL 8 tablespace, and the clustered index of
// the table it describes.
#include "innodb/sdi.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/folder.h"
#include "engine/sdi_json.h"
#include "innodb/btree.h"
#include "innodb/external_value.h"

namespace qm {
namespace {

// The tablespace header starts after the FIL header of page 0; its flags
// are the fifth field.
constexpr size_t kSpaceFlagsOffset = kFilHeaderSize + 16;
constexpr uint32_t kSpaceFlagSdi = 1u << 14;

// Page 0 of a 16 KiB-page tablespace: the tablespace header (112 bytes),
// 256 extent descriptors of 40 bytes, the encryption information (115
// bytes), then the SDI version and the SDI root page.
constexpr size_t kSdiRootOffset = kFilHeaderSize + 112 + 256 * 40 + 115 + 4;

// Fields of an SDI record: type, id, DB_TRX_ID, DB_ROLL_PTR, uncompressed
// length, compressed length, the compressed document.
constexpr size_t kSdiFieldType = 0;
constexpr size_t kSdiFieldId = 1;
constexpr size_t kSdiFieldPlainLength = 4;
constexpr size_t kSdiFieldPackedLength = 5;
constexpr size_t kSdiFieldData = 6;

CompactIndexLayout SdiLayout() {
  CompactIndexLayout layout;
  layout.fields = {{4, false, false}, {8, false, false}, {6, false, false}, {7, false, false},
                   {4, false, false}, {4, false, false}, {0, false, true}};
  layout.coreFields = layout.fields.size();
  layout.keyFields = 2;
  layout.firstUserField = 4;
  layout.ComputeCoreNullBytes();
  return layout;
}

// A document is at most 4 GiB by its length field; the largest table
// definitions are a few MiB.
constexpr uint64_t kMaxDocumentBytes = 64u << 20;

bool Inflate(ByteView packed, uint64_t plainLength, std::string* out) {
  if (plainLength > kMaxDocumentBytes) return false;
  out->assign(static_cast<size_t>(plainLength), '\0');
  uLongf got = static_cast<uLongf>(plainLength);
  std::string_view in = packed.chars();
  int rc = uncompress(reinterpret_cast<Bytef*>(out->data()), &got, reinterpret_cast<const Bytef*>(in.data()),
                      static_cast<uLong>(in.size()));
  return rc == Z_OK && got == plainLength;
}

}  // namespace

bool TablespaceHasSdi(ByteView firstPage) {
  return (firstPage.u32be(kSpaceFlagsOffset) & kSpaceFlagSdi) != 0;
}

uint32_t SdiRootPage(const Tablespace& space) {
  std::vector<uint8_t> buffer;
  if (!space.ReadPage(0, &buffer) || !TablespaceHasSdi(ByteView(buffer))) return 0;
  uint32_t root = ByteView(buffer).u32be(kSdiRootOffset);
  if (root == 0 || !space.ReadPage(root, &buffer)) return 0;
  return ReadFilHeader(ByteView(buffer)).pageType == kPageTypeSdi ? root : 0;
}

std::vector<SdiRecord> ReadSdiRecords(const Tablespace& space, DamageSink* sink, const std::string& fileName) {
  std::vector<SdiRecord> out;
  auto damage = [&](uint64_t offset, DamageUnit unit, const std::string& problem) {
    if (sink) sink->Report(DamageEvent{fileName, offset, unit, problem});
  };
  const uint32_t root = SdiRootPage(space);
  if (root == 0) {
    // Reported at the header's root field when the file's page 0 holds it
    // (a page of a compressed tablespace may be smaller).
    const bool fieldInFile = space.pageCount() > 0 && kSdiRootOffset + 4 <= space.physicalPageSize();
    damage(fieldInFile ? kSdiRootOffset : 0, DamageUnit::kTable,
           "the tablespace header names no page of table definitions (SDI)");
    return out;
  }
  const CompactIndexLayout layout = SdiLayout();
  uint32_t leaf = FindLeftmostLeaf(space, root, &layout);
  if (leaf == 0) {
    damage(space.PageOffset(root), DamageUnit::kTable,
           "the root of the table definitions (SDI, page " + std::to_string(root) + ") leads to no leaf page");
    return out;
  }
  LeafWalk walk(space, &layout);
  walk.SetDamageSink(sink, fileName);
  walk.Start(leaf);
  LeafRecord record;
  // The walk visits each page once.
  while (walk.Next(&record)) {
    const uint64_t where = space.PageOffset(record.page) + record.origin;
    if (record.fields.size() <= kSdiFieldData) continue;
    auto field = [&](size_t i) { return record.pageBytes.sub(record.fields[i].start, record.fields[i].length); };
    SdiRecord sdi;
    sdi.type = field(kSdiFieldType).u32be(0);
    sdi.id = field(kSdiFieldId).u64be(0);
    const uint32_t plain = field(kSdiFieldPlainLength).u32be(0);
    const uint32_t packed = field(kSdiFieldPackedLength).u32be(0);
    ByteView data = field(kSdiFieldData);
    std::string whole;
    if (record.fields[kSdiFieldData].external) {
      if (data.size() < kExternalReferenceSize) {
        damage(where, DamageUnit::kRecord, "a table definition (SDI) record's page reference is cut short");
        continue;
      }
      whole.assign(data.chars(0, data.size() - kExternalReferenceSize));
      ExternalReference ref = ReadExternalReference(data);
      ReadExternalValue(space, ref, [&whole](ByteView part) {
        whole.append(part.chars());
        return true;
      });
      data = ByteView(whole);
    }
    if (data.size() < packed || !Inflate(data.sub(0, packed), plain, &sdi.json)) {
      damage(where, DamageUnit::kRecord,
             "a table definition (SDI) record does not inflate to its stated " + std::to_string(plain) + " bytes");
      continue;
    }
    out.push_back(std::move(sdi));
  }
  return out;
}

std::string FindSdiTableDocument(const std::vector<SdiRecord>& records, const std::string& tableName) {
  const std::string wanted = ToLowerAscii(tableName);
  const SdiRecord* only = nullptr;
  size_t tables = 0;
  for (const SdiRecord& r : records) {
    if (r.type != kSdiTypeTable) continue;
    ++tables;
    only = &r;
    nlohmann::json doc = nlohmann::json::parse(r.json, nullptr, false);
    if (doc.is_discarded()) continue;
    const nlohmann::json* name = nullptr;
    auto object = doc.find("dd_object");
    if (object != doc.end() && object->is_object()) {
      auto n = object->find("name");
      if (n != object->end() && n->is_string()) name = &*n;
    }
    if (name && ToLowerAscii(name->get<std::string>()) == wanted) return r.json;
  }
  return tables == 1 ? only->json : std::string();
}

namespace {

}  // namespace

bool ReadSdiClusteredIndex(const std::string& document, SdiClusteredIndex* index) {
  *index = SdiClusteredIndex();
  nlohmann::json doc = nlohmann::json::parse(document, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  auto object = doc.find("dd_object");
  if (object == doc.end() || !object->is_object()) return false;
  auto columns = object->find("columns");
  auto indexes = object->find("indexes");
  if (columns == object->end() || !columns->is_array() || indexes == object->end() || !indexes->is_array() ||
      indexes->empty() || !indexes->front().is_object())
    return false;
  // Instant ADD COLUMN keeps the number of columns before it in the table's
  // private data (instant_col); from 8.0.29 each column added or dropped
  // instantly keeps the row version of the change in its own.
  index->alteredInstantly = !SdiProperty(SdiMember<std::string>(*object, "se_private_data", ""), "instant_col").empty();
  for (const nlohmann::json& c : *columns) {
    const std::string priv = SdiMember<std::string>(c, "se_private_data", "");
    if (!SdiProperty(priv, "version_added").empty() || !SdiProperty(priv, "version_dropped").empty())
      index->alteredInstantly = true;
  }
  const nlohmann::json& first = indexes->front();
  const std::string priv = SdiMember<std::string>(first, "se_private_data", "");
  index->root = static_cast<uint32_t>(std::min<uint64_t>(SdiPropertyNumber(priv, "root"), kFilNull));
  index->indexId = SdiPropertyNumber(priv, "id");
  auto elements = first.find("elements");
  if (elements == first.end() || !elements->is_array()) return false;
  std::set<uint64_t> used;
  for (const nlohmann::json& e : *elements) {
    if (!e.is_object()) return false;
    uint64_t opx = SdiMember<uint64_t>(e, "column_opx", kSdiWholeColumn);
    if (opx >= columns->size() || !(*columns)[opx].is_object()) return false;
    const nlohmann::json& c = (*columns)[opx];
    SdiIndexField f;
    f.column = SdiMember<std::string>(c, "name", "");
    f.hiddenBySe = SdiMember<int>(c, "hidden", 1) == kSdiHiddenBySe;
    f.ddType = SdiMember<uint32_t>(c, "type", 0);
    f.byteLength = SdiMember<uint32_t>(c, "char_length", 0);
    uint64_t length = SdiMember<uint64_t>(e, "length", kSdiWholeColumn);
    // Only strings and BLOBs have prefixes: VARCHAR, the BLOB family,
    // VAR_STRING, STRING, GEOMETRY, JSON.
    const bool text = f.ddType == 16 || (f.ddType >= 24 && f.ddType <= 31);
    if (text && length != kSdiWholeColumn && length < f.byteLength) f.prefixBytes = static_cast<uint32_t>(length);
    index->fields.push_back(std::move(f));
    used.insert(opx);
  }
  // The index elements leave out a column InnoDB adds for a FULLTEXT key
  // (FTS_DOC_ID): it follows the listed fields in the record.
  for (size_t opx = 0; opx < columns->size(); ++opx) {
    const nlohmann::json& c = (*columns)[opx];
    if (used.count(opx) || !c.is_object() || SdiMember<bool>(c, "is_virtual", false)) continue;
    SdiIndexField f;
    f.column = SdiMember<std::string>(c, "name", "");
    if (f.column == "DB_ROW_ID" || f.column == "DB_TRX_ID" || f.column == "DB_ROLL_PTR") continue;
    f.hiddenBySe = SdiMember<int>(c, "hidden", 1) == kSdiHiddenBySe;
    f.ddType = SdiMember<uint32_t>(c, "type", 0);
    f.byteLength = SdiMember<uint32_t>(c, "char_length", 0);
    index->fields.push_back(std::move(f));
  }
  return !index->fields.empty();
}

namespace {

bool SameName(const std::string& a, const std::string& b) { return ToLowerAscii(a) == ToLowerAscii(b); }

// A field of a column the definition does not have: its bytes are passed
// over.
InnoColumnDesc UnlistedField(const SdiIndexField& f) {
  InnoColumnDesc d;
  d.name = f.column;
  d.role = FieldRole::kDropped;
  d.preciseType = kPreciseNotNull;
  // The integer types of the dictionary's numbering and their widths.
  static constexpr uint32_t kWidths[][2] = {{2, 1}, {3, 2}, {4, 4}, {9, 8}, {10, 3}};
  for (const auto& w : kWidths)
    if (f.ddType == w[0]) {
      d.mainType = kMainInt;
      d.length = d.fixedLength = w[1];
      return d;
    }
  d.mainType = kMainBinary;
  d.length = f.byteLength;
  return d;
}

}  // namespace

bool DescribeColumnsFromSdi(const TableDefinition& def, const SdiClusteredIndex& index,
                            const CollationTable& collations, ClusteredFields* fields) {
  ClusteredFields out;
  for (const COLUMNDEF& column : def.m_columns)
    if (!column.isVirtual) out.byDefinition.push_back(DescribeColumn(column, collations));
  bool haveTrxId = false;
  std::vector<bool> whole(out.byDefinition.size(), false);
  std::vector<size_t> prefixOnly;
  for (const SdiIndexField& f : index.fields) {
    if (f.column == "DB_ROW_ID") {
      out.physical.push_back(SystemField(FieldRole::kRowId));
      continue;
    }
    if (f.column == "DB_TRX_ID") {
      out.physical.push_back(SystemField(FieldRole::kTrxId));
      haveTrxId = true;
      continue;
    }
    if (f.column == "DB_ROLL_PTR") {
      out.physical.push_back(SystemField(FieldRole::kRollPointer));
      continue;
    }
    size_t found = out.byDefinition.size();
    for (size_t i = 0; i < out.byDefinition.size() && found == out.byDefinition.size(); ++i)
      if (SameName(out.byDefinition[i].name, f.column)) found = i;
    if (found == out.byDefinition.size()) {
      out.physical.push_back(UnlistedField(f));
      continue;
    }
    InnoColumnDesc d = out.byDefinition[found];
    if (f.prefixBytes != 0 && !haveTrxId) {
      d.cell = -1;  // a key prefix: the whole column follows among the others
      d.fixedLength = 0;
      prefixOnly.push_back(found);
    } else {
      whole[found] = true;
    }
    out.physical.push_back(d);
  }
  if (!haveTrxId) return false;
  // A column the key holds a prefix of follows in full among the other
  // columns, in definition order.
  for (size_t column : prefixOnly) {
    if (whole[column]) continue;
    whole[column] = true;
    size_t at = out.physical.size();
    for (size_t i = KeyFieldCount(out.physical) + 2; i < out.physical.size(); ++i)
      if (out.physical[i].cell > out.byDefinition[column].cell) {
        at = i;
        break;
      }
    out.physical.insert(out.physical.begin() + static_cast<std::ptrdiff_t>(at), out.byDefinition[column]);
  }
  *fields = std::move(out);
  return true;
}

uint32_t FindClusteredRootByScan(const Tablespace& space) {
  std::vector<uint8_t> buffer;
  auto isRoot = [&](uint32_t page, IndexPageHeader* header) {
    if (!space.ReadPage(page, &buffer)) return false;
    ByteView view(buffer);
    FilHeader fil = ReadFilHeader(view);
    if (fil.pageType != kPageTypeIndex && fil.pageType != kPageTypeInstant) return false;
    if (fil.previousPage != kFilNull || fil.nextPage != kFilNull || fil.pageNumber != page) return false;
    if (DetectRecordFormat(view) == InnoRecordFormat::kNone) return false;
    *header = ReadIndexPageHeader(view);
    return true;
  };
  IndexPageHeader header;
  if (isRoot(3, &header)) return 3;
  // The root of each index: the page without neighbours of the highest
  // level. Every page of the file is read once.
  std::map<uint64_t, std::pair<uint16_t, uint32_t>> roots;  // index id -> (level, page)
  for (uint64_t page = 1; page < space.pageCount() && page < kFilNull; ++page) {
    if (!isRoot(static_cast<uint32_t>(page), &header) || header.indexId == 0) continue;
    auto found = roots.find(header.indexId);
    if (found == roots.end() || found->second.first < header.level)
      roots[header.indexId] = {header.level, static_cast<uint32_t>(page)};
  }
  return roots.empty() ? 0 : roots.begin()->second.second;
}

}  // namespace qm
