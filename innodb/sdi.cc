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
#include "values/sql_type.h"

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

// The bytes a property list's hexadecimal text stands for; false when it is
// not hexadecimal.
bool DecodeHex(const std::string& text, std::string* out) {
  out->clear();
  if (text.size() % 2 != 0) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out->push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

// What a column object says of a field beyond its name and type.
void ReadColumnFacts(const nlohmann::json& c, SdiIndexField* f) {
  f->nullable = SdiMember<bool>(c, "is_nullable", false);
  f->collation = SdiMember<uint32_t>(c, "collation_id", 0);
  f->numericPrecision = SdiMember<uint32_t>(c, "numeric_precision", 0);
  f->numericScale = SdiMember<uint32_t>(c, "numeric_scale", 0);
  f->datetimePrecision = SdiMember<uint32_t>(c, "datetime_precision", 0);
  auto elements = c.find("elements");
  if (elements != c.end() && elements->is_array()) f->elementCount = static_cast<uint32_t>(elements->size());
  const std::string priv = SdiMember<std::string>(c, "se_private_data", "");
  f->versionAdded = static_cast<uint32_t>(std::min<uint64_t>(SdiPropertyNumber(priv, "version_added"), 255));
  f->versionDropped = static_cast<uint32_t>(std::min<uint64_t>(SdiPropertyNumber(priv, "version_dropped"), 255));
  const std::string position = SdiProperty(priv, "physical_pos");
  if (!position.empty()) f->physicalPos = static_cast<int64_t>(std::min<uint64_t>(SdiPropertyNumber(priv, "physical_pos"), 0xFFFF));
  if (SdiProperty(priv, "default_null") == "1") {
    f->hasInstantDefault = true;
  } else if (std::string bytes; !SdiProperty(priv, "default").empty() && DecodeHex(SdiProperty(priv, "default"), &bytes)) {
    f->hasInstantDefault = true;
    f->instantDefaultNull = false;
    f->instantDefault = std::move(bytes);
  }
  // A column added instantly before row versions came (8.0.12 to 8.0.28)
  // has its default but no version.
  f->addedByV1 = f->hasInstantDefault && SdiProperty(priv, "version_added").empty();
}

// From MySQL 8.0.29 a table altered instantly gives every stored column
// its place in the record: new columns go to the end whatever their place
// in the table, dropped ones stay where they were. The fields are put in
// that order when every one has its place, no two share one, and no key
// holds a column's prefix (whose full column's place is not said).
void PutInRecordOrder(SdiClusteredIndex* index) {
  bool any = false, all = true;
  std::set<int64_t> places;
  for (const SdiIndexField& f : index->fields) {
    if (f.physicalPos >= 0) any = true;
    if (f.physicalPos < 0 || !places.insert(f.physicalPos).second) all = false;
    if (f.prefixBytes != 0) all = false;
  }
  if (!any) return;
  if (!all) {
    index->orderUnknown = true;
    return;
  }
  std::stable_sort(index->fields.begin(), index->fields.end(),
                   [](const SdiIndexField& a, const SdiIndexField& b) { return a.physicalPos < b.physicalPos; });
}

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
    if (!SdiProperty(priv, "version_added").empty() || !SdiProperty(priv, "version_dropped").empty() ||
        !SdiProperty(priv, "default_null").empty() || !SdiProperty(priv, "default").empty())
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
    ReadColumnFacts(c, &f);
    index->fields.push_back(std::move(f));
    used.insert(opx);
  }
  // The index elements leave out a column InnoDB adds for a FULLTEXT key
  // (FTS_DOC_ID): it follows the listed fields in the record. So may a
  // column dropped instantly, whose place the document then gives.
  for (size_t opx = 0; opx < columns->size(); ++opx) {
    const nlohmann::json& c = (*columns)[opx];
    if (used.count(opx) || !c.is_object() || SdiMember<bool>(c, "is_virtual", false)) continue;
    SdiIndexField f;
    f.column = SdiMember<std::string>(c, "name", "");
    if (f.column == "DB_ROW_ID" || f.column == "DB_TRX_ID" || f.column == "DB_ROLL_PTR") continue;
    f.hiddenBySe = SdiMember<int>(c, "hidden", 1) == kSdiHiddenBySe;
    f.ddType = SdiMember<uint32_t>(c, "type", 0);
    f.byteLength = SdiMember<uint32_t>(c, "char_length", 0);
    ReadColumnFacts(c, &f);
    index->fields.push_back(std::move(f));
  }
  PutInRecordOrder(index);
  return !index->fields.empty();
}

namespace {

bool SameName(const std::string& a, const std::string& b) { return ToLowerAscii(a) == ToLowerAscii(b); }

// A field of a column the definition does not have (FTS_DOC_ID, a column
// dropped instantly): its storage, enough to pass over its bytes.
InnoColumnDesc UnlistedField(const SdiIndexField& f, const CollationTable& collations) {
  InnoColumnDesc d;
  d.name = f.column;
  d.role = FieldRole::kDropped;
  d.preciseType = f.nullable ? 0 : kPreciseNotNull;
  d.length = f.byteLength;
  const uint32_t fraction = (std::min<uint32_t>(f.datetimePrecision, 6) + 1) / 2;
  uint32_t fixed = 0;
  switch (f.ddType) {
    case 2: fixed = 1; break;   // TINYINT
    case 3: fixed = 2; break;   // SMALLINT
    case 10: fixed = 3; break;  // MEDIUMINT
    case 4: fixed = 4; break;   // INT
    case 9: fixed = 8; break;   // BIGINT
    case 5: fixed = 4; break;   // FLOAT
    case 6: fixed = 8; break;   // DOUBLE
    case 14: fixed = 1; break;  // YEAR
    case 15: fixed = 3; break;  // DATE
    case 18: fixed = 4 + fraction; break;  // TIMESTAMP
    case 19: fixed = 5 + fraction; break;  // DATETIME
    case 20: fixed = 3 + fraction; break;  // TIME
    case 21: fixed = static_cast<uint32_t>(DecimalBinarySize(f.numericPrecision, f.numericScale)); break;
    case 22: fixed = f.elementCount > 255 ? 2 : 1; break;  // ENUM
    case 23: {  // SET
      uint32_t bytes = (f.elementCount + 7) / 8;
      fixed = bytes > 4 ? 8 : std::max<uint32_t>(bytes, 1);
      break;
    }
    case 17: fixed = (f.byteLength + 7) / 8; break;  // BIT(M): M bits
    case 29: {  // CHAR, BINARY: fixed in a character set of one width
      const CHARSETDEF& cs = collations.Lookup(f.collation);
      if (f.collation == 63 || (cs.maxBytes != 0 && cs.minBytes == cs.maxBytes)) fixed = f.byteLength;
      break;
    }
    default: break;  // VARCHAR, the BLOB family, JSON, GEOMETRY: variable
  }
  if (fixed != 0 && fixed <= kMaxFixedLength) {
    d.mainType = f.ddType <= 10 && f.ddType != 5 && f.ddType != 6 ? kMainInt : kMainFixBinary;
    d.fixedLength = fixed;
    d.length = fixed;
  } else {
    // Variable: a length byte, two when the column may exceed 255 bytes.
    const bool blob = f.ddType >= 24 && f.ddType <= 27;
    d.mainType = blob || f.ddType == 30 || f.ddType == 31 ? kMainBlob : kMainBinary;
  }
  return d;
}

// The instant-change facts of a field, onto its description.
void CopyInstantFacts(const SdiIndexField& f, InnoColumnDesc* d) {
  d->versionAdded = static_cast<uint8_t>(f.versionAdded);
  d->versionDropped = static_cast<uint8_t>(f.versionDropped);
  d->addedByV1 = f.addedByV1;
  d->hasInstantDefault = f.hasInstantDefault;
  d->instantDefaultNull = f.instantDefaultNull;
  d->instantDefault = f.instantDefault;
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
      out.physical.push_back(UnlistedField(f, collations));
      CopyInstantFacts(f, &out.physical.back());
      continue;
    }
    InnoColumnDesc d = out.byDefinition[found];
    CopyInstantFacts(f, &d);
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
