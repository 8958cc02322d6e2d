// Writes the rebuilt CREATE TABLE statement of every table of a data folder,
// for tests/save/create_table_roundtrip.sh to run on a fresh server.
//
// Usage: create_table_dump DATADIR OUTDIR
//
// OUTDIR receives <db>.<table>.sql (the statement, then ";") for each table
// of each database other than the server's own, and tables.tsv with a
// "db<TAB>table<TAB>rows" line each, names decoded from their file names.
// As the export does, the table's rows are opened first: their storage (the
// .MYI state, the InnoDB clustered index root) keeps the next AUTO_INCREMENT
// value, which the .frm does not. rows is "read" when they were opened, and
// "none" for a table whose engine is not read (Aria, MEMORY ...), whose
// statement then has no AUTO_INCREMENT= whatever the server keeps.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "definitions/file_name.h"
#include "engine/collations.h"
#include "engine/file.h"
#include "engine/folder.h"
#include "innodb/system_tablespace.h"
#include "preview/table_reader.h"
#include "save/create_table.h"

namespace {

bool IsSystemDatabase(const std::string& name) {
  return name == "mysql" || name == "performance_schema" || name == "sys" || name == "information_schema";
}

// View definitions are text files that start with "TYPE=VIEW".
bool IsView(const std::string& path) {
  std::vector<uint8_t> head;
  if (!qm::ReadFilePrefix(path, 9, &head)) return false;
  return std::string(head.begin(), head.end()) == "TYPE=VIEW";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: create_table_dump DATADIR OUTDIR\n");
    return 2;
  }
  const std::string data = argv[1], out = argv[2];
  qm::CollationTable collations;
  if (!collations.LoadFile(std::string(QM_SOURCE_DIR) + "/engine/" + qm::kCollationFileName)) {
    std::fprintf(stderr, "create_table_dump: cannot load the collation table\n");
    return 1;
  }
  // The InnoDB tables without a tablespace of their own are in ibdata1.
  qm::SystemTablespace system;
  const bool haveSystem = system.Load(qm::JoinPath(data, "ibdata1"), collations);
  std::ofstream index(out + "/tables.tsv", std::ios::binary);
  int failures = 0;
  for (const qm::FolderEntry& folder : qm::ListFolder(data)) {
    if (!folder.is_directory) continue;
    const std::string db = qm::DecodeFileName(folder.name);
    if (IsSystemDatabase(db)) continue;
    for (const qm::FolderEntry& file : qm::ListFolder(data + "/" + folder.name, "*.frm")) {
      const std::string path = data + "/" + folder.name + "/" + file.name;
      if (IsView(path)) continue;
      const std::string stem = file.name.substr(0, file.name.size() - 4);
      const std::string table = qm::DecodeFileName(stem);
      qm::CTableReader reader(collations);
      if (!reader.ReadFrmFile(path)) {
        std::fprintf(stderr, "create_table_dump: %s: %s\n", path.c_str(), reader.frmError().c_str());
        ++failures;
        continue;
      }
      const qm::TableFiles files{data + "/" + folder.name + "/" + stem, folder.name + "/" + stem};
      const bool rows = reader.OpenRows(files, haveSystem ? &system : nullptr, qm::ExternalValues::kPlaceholder,
                                        nullptr);
      std::ofstream statement(out + "/" + db + "." + table + ".sql", std::ios::binary);
      statement << qm::BuildCreateTable(reader.definition(), table, collations) << ";\n";
      index << db << '\t' << table << '\t' << (rows ? "read" : "none") << '\n';
    }
  }
  return failures ? 1 : 0;
}
