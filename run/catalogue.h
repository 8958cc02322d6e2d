// The catalogue a scan builds: the database folders of the data folder and,
// over all of them, the tables, views and trigger files, addressed by the
// 1-based list positions that the tree nodes carry as item data.
#ifndef QUARRIMEND_RUN_CATALOGUE_H_
#define QUARRIMEND_RUN_CATALOGUE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// Item data of group nodes; other nodes carry a 1-based list position.
constexpr int64_t ITEM_GROUP = -1;
constexpr int64_t ITEM_KEYS = -2;
constexpr int64_t ITEM_TRIGGERS = -3;
constexpr int64_t ITEM_VIEWS = -4;

struct TableEntry {
  int32_t databaseIndex = 0;  // position in m_databaseFolders
  std::string name;           // the .frm file name without its extension, as stored
};

struct TriggerEntry {
  std::string fileName;  // the .TRG file name, extension included
  std::string folder;    // the database folder, no trailing separator
};

struct Catalogue {
  std::string m_strDataFolder;  // with a trailing separator
  std::vector<std::string> m_databaseFolders;  // full paths, no trailing separator
  std::vector<TableEntry> m_tables;
  std::vector<std::string> m_viewFiles;  // full paths of view .frm files
  std::vector<TriggerEntry> m_triggers;

  void Clear() {
    m_triggers.clear();
    m_tables.clear();
    m_databaseFolders.clear();
    m_viewFiles.clear();
  }
};

}  // namespace qm

#endif  // QUARRIMEND_RUN_CATALOGUE_H_
