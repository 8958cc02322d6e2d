/*
 * Finds a table's definition and opens its rows. ReadTableDefinition tries the definition sources
 * in order: the .frm, the .ibd's SDI, the InnoDB dictionary of the system tablespace, then the
 * .MYI. OpenRows picks a row source by engine, finding the files whatever the case of their
 * extensions, and stores the next auto-increment value. CTableReader keeps the definition, where
 * it came from, the error text and the open rows. Every definition read calls Close first, so a
 * failure leaves no earlier table behind. Rows open only once a definition with columns has been
 * read.
 */
#include "preview/table_reader.h"

#include <cstdint>

#include "definitions/frm_reader.h"
#include "definitions/sdi_definition.h"
#include "engine/folder.h"
#include "innodb/dictionary_definition.h"
#include "innodb/sdi.h"
#include "myisam/aria_rows.h"
#include "myisam/myi_definition.h"
#include "myisam/myisam_rows.h"

namespace qm {
namespace {

// The engine of a table: the .frm header's code, or for an engine loaded as
// a plugin (a code the readers do not know) the one its extra segment names.
uint8_t EngineOf(const TableDefinition& def) {
  // A known code is taken as it stands; only an unknown code makes the engine name count.
  if (def.m_engineCode == kEngineMyISAM || def.m_engineCode == kEngineInnoDB || def.m_engineCode == kEngineAria)
    return def.m_engineCode;
  const std::string name = ToLowerAscii(def.m_engineName);
  if (name == "aria") return kEngineAria;
  if (name == "myisam") return kEngineMyISAM;
  if (name == "innodb") return kEngineInnoDB;
  // An unrecognised name keeps the unknown code, which OpenRowSource reports as an engine it does
  // not read.
  return def.m_engineCode;
}

}  // namespace

std::unique_ptr<RowSource> OpenRowSource(const TableDefinition& def, const CollationTable& collations,
                                         const TableFiles& files, const SystemTablespace* system,
                                         ExternalValues externals, DamageSink* sink,
                                         const std::string& blobExportFolder, RowSelection selection,
                                         bool pageScan) {
  // MySQL on Linux writes t.MYI / t.MYD (Aria: t.MAI / t.MAD); the files
  // are found whatever the case of their extensions (the usual spelling
  // first: a folder is listed only when it is missing).
  switch (EngineOf(def)) {
    case kEngineMyISAM: {
      std::unique_ptr<MyisamRowSource> source = MyisamRowSource::Open(
          def, FindFileIgnoringCase(files.base + ".MYI"), FindFileIgnoringCase(files.base + ".MYD"), collations, sink);
      // Open gives null when the files cannot be read, so the selection is set only on a source
      // that opened.
      if (source) source->SetRowSelection(selection);
      return source;
    }
    case kEngineAria:
      return OpenAriaRowSource(def, FindFileIgnoringCase(files.base + ".MAI"),
                               FindFileIgnoringCase(files.base + ".MAD"), collations, sink, selection);
    case kEngineInnoDB: {
      std::unique_ptr<InnoDbRowSource> source = InnoDbRowSource::Open(
          def, collations, FindFileIgnoringCase(files.base + ".ibd"), system, files.dictionaryName, externals, sink);
      if (source) {
        source->SetBlobExportFolder(blobExportFolder);
        source->SetRowSelection(selection);
        source->SetPageScan(pageScan);
      }
      return source;
    }
    default:
      // Without a sink the unknown engine goes unreported, and only the null result tells of it.
      if (sink)
        sink->Report(DamageEvent{files.base + ".frm", 3, DamageUnit::kTable,
                                 "the storage engine of the table (code " + std::to_string(def.m_engineCode) +
                                     ") is not read"});
      return nullptr;
  }
}

uint64_t StoredNextAutoIncrement(const TableDefinition& def, const RowSource* rows) {
  bool hasColumn = false;
  for (const COLUMNDEF& column : def.m_columns) hasColumn = hasColumn || column.autoIncrement;
  // A table without an auto-increment column has no next value: 0.
  if (!hasColumn) return 0;
  uint64_t last = rows ? rows->AutoIncrementCounter() : 0;
  // A stored counter of 0, or no row source, gives 0; a counter of 41 gives 42.
  if (last == 0) return 0;
  // A counter at the top of the range stays there.
  return last == UINT64_MAX ? last : last + 1;
}

bool CTableReader::ReadFrmFile(const std::string& path) {
  Close();
  definitionFile_ = path;
  source_ = DefinitionSource::kFrm;
  return qm::ReadFrmFile(path, collations_, &definition_, &frmError_);
}

void CTableReader::UseDefinition(TableDefinition def, const std::string& source) {
  Close();
  // Taken from a statement: there is no file behind it, and source names where it came from.
  definition_ = std::move(def);
  definitionFile_ = source;
  source_ = DefinitionSource::kStatement;
}

namespace {

// The definition of the table that the .ibd file at path describes in its
// SDI.
bool ReadIbdDefinition(const std::string& path, const std::string& tableName, const CollationTable& collations,
                       TableDefinition* def, std::string* error) {
  File file;
  if (!file.Open(path)) {
    *error = "the file cannot be opened";
    return false;
  }
  Tablespace space(&file, PageCountOf(file));
  std::vector<uint8_t> first;
  if (!space.ReadPage(0, &first) || !TablespaceHasSdi(ByteView(first))) {
    *error = "no .frm file, and the .ibd file carries no table definition (SDI)";
    return false;
  }
  DamageReport damage;
  std::string document = FindSdiTableDocument(ReadSdiRecords(space, &damage, path), tableName);
  if (document.empty()) {
    // The first damage that cost something says why (a note says less).
    std::vector<std::string> details = damage.Details();
    size_t cause = 0;
    while (cause < details.size() && damage.events()[cause].unit == DamageUnit::kNote) ++cause;
    if (cause == details.size()) cause = 0;
    *error = "the table definitions (SDI) of the .ibd file hold no table" +
             (details.empty() ? std::string() : " (" + details[cause] + ")");
    return false;
  }
  return ReadSdiDefinition(document, collations, def, error);
}

}  // namespace

bool CTableReader::ReadTableDefinition(const std::string& base) {
  // Worked example: "data/shop/orders" gives name "orders", then folder "data/shop" once its
  // trailing separators are trimmed, and dictionary name "shop/orders". A base without a separator
  // makes the whole base the name and the database empty.
  std::string name = base.substr(base.find_last_of("/\\") + 1);
  std::string folder = base.substr(0, base.size() - name.size());
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  std::string database = folder.substr(folder.find_last_of("/\\") + 1);
  return ReadTableDefinition(TableFiles{base, database + "/" + name}, nullptr);
}

bool CTableReader::ReadTableDefinition(const TableFiles& files, const SystemTablespace* system) {
  const std::string& base = files.base;
  const std::string frm = FindFileIgnoringCase(base + ".frm");
  // An existing .frm wins over every other source.
  if (PathExists(frm)) return ReadFrmFile(frm);
  Close();
  const std::string ibd = FindFileIgnoringCase(base + ".ibd");
  const std::string myi = FindFileIgnoringCase(base + ".MYI");
  std::string name = base.substr(base.find_last_of("/\\") + 1);
  std::string why;
  if (PathExists(ibd)) {
    definitionFile_ = ibd;
    source_ = DefinitionSource::kSdi;
    if (ReadIbdDefinition(ibd, name, collations_, &definition_, &frmError_)) return true;
    // A failed SDI read is kept in why, and the dictionary and the .MYI are tried next.
    why = frmError_;
  }
  // The dictionary is used only when it lists the table. Its result is returned even when it
  // fails, and the .MYI is then not tried.
  if (system && system->IsOpen() && system->FindTableId(files.dictionaryName) != 0) {
    definitionFile_ = system->path();
    source_ = DefinitionSource::kDictionary;
    return DefinitionFromDictionary(*system, files.dictionaryName, collations_, &definition_, &frmError_);
  }
  if (PathExists(myi)) {
    definitionFile_ = myi;
    source_ = DefinitionSource::kMyi;
    return ReadMyiDefinition(myi, collations_, &definition_, &frmError_);
  }
  // Only an .ibd was found, and it gave no definition: the error also tells why the dictionary
  // could not stand in.
  if (!why.empty()) {
    // An .ibd without its definition and without a dictionary entry.
    definition_ = TableDefinition();
    frmError_ = why + (system && system->IsOpen() ? ", and the InnoDB dictionary does not list the table"
                                                  : ", and no system tablespace (ibdata1) was read");
    source_ = DefinitionSource::kNone;
    return false;
  }
  // No file was found at all: the .frm path's own reader gives the result and its error text.
  return ReadFrmFile(frm);
}

std::unique_ptr<RowSource> CTableReader::OpenAnotherSource(const TableFiles& files, const SystemTablespace* system,
                                                           ExternalValues externals, DamageSink* sink) const {
  // Unlike OpenRows, a missing definition reports nothing and only yields null.
  if (definition_.m_columns.empty()) return nullptr;
  return OpenRowSource(definition_, collations_, files, system, externals, sink, blobExportFolder_, selection_, pageScan_);
}

bool CTableReader::OpenRows(const TableFiles& files, const SystemTablespace* system, ExternalValues externals,
                            DamageSink* sink) {
  rows_.reset();
  // The damage is filed under the definition file, or the expected .frm path when no definition
  // file was set.
  if (definition_.m_columns.empty()) {
    if (sink)
      sink->Report(DamageEvent{definitionFile_.empty() ? files.base + ".frm" : definitionFile_, 0, DamageUnit::kTable,
                               "the definition cannot be read (" + frmError_ + ")"});
    return false;
  }
  rows_ = OpenRowSource(definition_, collations_, files, system, externals, sink, blobExportFolder_, selection_, pageScan_);
  // Runs even when no source opened; a null source gives 0.
  definition_.m_autoIncrement = StoredNextAutoIncrement(definition_, rows_.get());
  return rows_ != nullptr;
}

void CTableReader::Close() {
  rows_.reset();
  definition_ = TableDefinition();
  frmError_.clear();
  definitionFile_.clear();
  source_ = DefinitionSource::kNone;
}

}  // namespace qm
