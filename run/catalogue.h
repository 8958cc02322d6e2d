// The catalogue a scan builds: the database folders of the data folder and,
// over all of them, the tables, views and trigger files, and the tree of
// nodes that shows them. The session keeps it; the window's tree shows its
// nodes and the session maps the window's items back to node ids.
#ifndef QUARRIMEND_RUN_CATALOGUE_H_
#define QUARRIMEND_RUN_CATALOGUE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qm {

// Item data the tree's nodes carry: group nodes these, the others a
// 1-based list position.
constexpr int64_t ITEM_GROUP = -1;
constexpr int64_t ITEM_KEYS = -2;
constexpr int64_t ITEM_TRIGGERS = -3;
constexpr int64_t ITEM_VIEWS = -4;

// Icon indices of the catalogue tree's image list.
constexpr int kIconFolder = 0;
constexpr int kIconKeys = 2;
constexpr int kIconViews = 15;
constexpr int kIconTriggers = 21;

struct TableEntry {
  int32_t databaseIndex = 0;  // position in m_databaseFolders
  std::string name;           // the .frm (or .ibd, .MYI) file name without its extension, as stored
  // No .frm file, nor a definition inside the .ibd: the definition comes
  // from the InnoDB dictionary or the .MYI field definitions. Its tree
  // label ends with kNoFrmSuffix.
  bool withoutFrm = false;
};

// The end of the tree label of a table without a .frm file.
constexpr char kNoFrmSuffix[] = " (no .frm)";

// The table name a tree label shows: the label without kNoFrmSuffix.
std::string TableNameOfLabel(const std::string& label);

struct TriggerEntry {
  std::string fileName;  // the .TRG file name, extension included
  std::string folder;    // the database folder, no trailing separator
};

// A node id: 1-based position in m_nodes; 0 is no node.
using NodeId = size_t;
constexpr NodeId kNoNode = 0;

enum class NodeKind : uint8_t {
  kGroup,    // the root, the data folder, a database, Tables, Views, Trigger
  kTable,    // entry: position in m_tables
  kKeys,     // the structure of its parent table
  kView,     // entry: position in m_viewFiles
  kTrigger,  // entry: position in m_triggers
};

struct CatalogueNode {
  NodeKind kind = NodeKind::kGroup;
  std::string label;
  int icon = kIconFolder;
  int64_t itemData = ITEM_GROUP;
  NodeId parent = kNoNode;
  size_t entry = 0;
  std::vector<NodeId> children;
};

struct Catalogue {
  std::string m_strDataFolder;  // with a trailing separator
  std::vector<std::string> m_databaseFolders;  // full paths, no trailing separator
  std::vector<TableEntry> m_tables;
  std::vector<std::string> m_viewFiles;  // full paths of view .frm files
  std::vector<TriggerEntry> m_triggers;
  std::vector<CatalogueNode> m_nodes;

  void Clear();
  NodeId AddNode(NodeKind kind, const std::string& label, int icon, int64_t itemData, NodeId parent,
                 size_t entry = 0);
  // The node of id, or null.
  const CatalogueNode* Node(NodeId id) const;
  // The first child of parent (kNoNode: a top node) whose label matches.
  NodeId FindChild(NodeId parent, const std::function<bool(const std::string&)>& matches) const;
  NodeId FindChild(NodeId parent, const std::string& label) const;
  // The nodes, one per line, two spaces of indent per level.
  std::string TreeText() const;

  // The table-file base path (no extension) and the dictionary name
  // ("database/table") of table entry i; empty when its database is unknown.
  std::string TableBasePath(size_t i) const;
  std::string TableDictionaryName(size_t i) const;
};

// True when folder holds a file the scan of a database folder lists (a
// .frm, .TRG, .ibd or .MYI file, in any case).
bool HoldsCatalogueFiles(const std::string& folder);

// Appends the database folders that pattern ("folder/*.*") lists.
void FindDatabaseFolders(const std::string& pattern, Catalogue* catalogue);

// Adds the nodes of database folder databaseIndex under dataNode: the
// database and its Tables node. Returns the database node (kNoNode for a
// folder path without a separator) and sets *tablesNode.
NodeId AddDatabaseNodes(Catalogue* catalogue, size_t databaseIndex, NodeId dataNode, NodeId* tablesNode);

// Lists a database folder: its tables (.frm files of a table definition,
// .ibd files without a .frm that carry their table's definition, as MySQL 8
// writes them, and the other .ibd and .MYI files without a .frm, marked
// withoutFrm),
// views (.frm files of a view) and trigger files, with their nodes. Reads
// only the first bytes of each .frm. A set *stop ends the listing between
// entries.
void ScanDatabaseFolder(Catalogue* catalogue, const std::string& folder, NodeId tablesNode, NodeId databaseNode,
                        size_t databaseIndex, const std::atomic<bool>* stop);

// Appends table entry and its nodes (the table and its Keys) under
// tablesNode; returns the table's node.
NodeId AddTableNodes(Catalogue* catalogue, TableEntry entry, NodeId tablesNode);

// Adds the tables the InnoDB dictionary lists ("database/table" names, as
// stored) that have no file in their database's folder (tables inside the
// system tablespace whose .frm is lost), marked withoutFrm, under the
// Tables node of their database; databases without a folder, the server's
// temporary tables and the dictionary's own tables are passed over.
// dataNode: the node of the data folder. Returns the first node added
// (kNoNode when none).
NodeId AddDictionaryTables(Catalogue* catalogue, NodeId dataNode, const std::vector<std::string>& dictionaryNames);

}  // namespace qm

#endif  // QUARRIMEND_RUN_CATALOGUE_H_
