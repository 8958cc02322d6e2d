#include "preview/table_reader.h"

#include <cstdint>

#include "definitions/frm_reader.h"
#include "engine/folder.h"
#include "myisam/myisam_rows.h"

namespace qm {

std::unique_ptr<RowSource> OpenRowSource(const TableDefinition& def, const CollationTable& collations,
                                         const TableFiles& files, const SystemTablespace* system,
                                         ExternalValues externals, DamageSink* sink,
                                         const std::string& blobExportFolder, RowSelection selection) {
  // MySQL on Linux writes t.MYI / t.MYD; the files are found whatever the
  // case of their extensions (the usual spelling first: a folder is listed
  // only when it is missing).
  switch (def.m_engineCode) {
    case kEngineMyISAM: {
      std::unique_ptr<MyisamRowSource> source = MyisamRowSource::Open(
          def, FindFileIgnoringCase(files.base + ".MYI"), FindFileIgnoringCase(files.base + ".MYD"), collations, sink);
      if (source) source->SetRowSelection(selection);
      return source;
    }
    case kEngineInnoDB: {
      std::unique_ptr<InnoDbRowSource> source = InnoDbRowSource::Open(
          def, collations, FindFileIgnoringCase(files.base + ".ibd"), system, files.dictionaryName, externals, sink);
      if (source) {
        source->SetBlobExportFolder(blobExportFolder);
        source->SetRowSelection(selection);
      }
      return source;
    }
    default:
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
  if (!hasColumn) return 0;
  uint64_t last = rows ? rows->AutoIncrementCounter() : 0;
  if (last == 0) return 0;
  // A counter at the top of the range stays there.
  return last == UINT64_MAX ? last : last + 1;
}

bool CTableReader::ReadFrmFile(const std::string& path) {
  Close();
  return qm::ReadFrmFile(path, collations_, &definition_, &frmError_);
}

std::unique_ptr<RowSource> CTableReader::OpenAnotherSource(const TableFiles& files, const SystemTablespace* system,
                                                           ExternalValues externals, DamageSink* sink) const {
  if (definition_.m_columns.empty()) return nullptr;
  return OpenRowSource(definition_, collations_, files, system, externals, sink, blobExportFolder_, selection_);
}

bool CTableReader::OpenRows(const TableFiles& files, const SystemTablespace* system, ExternalValues externals,
                            DamageSink* sink) {
  rows_.reset();
  if (definition_.m_columns.empty()) {
    if (sink)
      sink->Report(DamageEvent{files.base + ".frm", 0, DamageUnit::kTable,
                               "the definition cannot be read (" + frmError_ + ")"});
    return false;
  }
  rows_ = OpenRowSource(definition_, collations_, files, system, externals, sink, blobExportFolder_, selection_);
  definition_.m_autoIncrement = StoredNextAutoIncrement(definition_, rows_.get());
  return rows_ != nullptr;
}

void CTableReader::Close() {
  rows_.reset();
  definition_ = TableDefinition();
  frmError_.clear();
}

}  // namespace qm
