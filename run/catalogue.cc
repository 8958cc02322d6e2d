/*
 * Builds the catalogue of a data folder as a flat node list whose 1-based ids link nodes to one
 * another and, through each node's entry position, to the table, view and trigger lists.
 * FindDatabaseFolders fills the database folders, AddDatabaseNodes gives each a database node and
 * a Tables node, ScanDatabaseFolder lists the files beneath them, and AddDictionaryTables then
 * adds tables only the InnoDB dictionary names. A parent must be added before its children,
 * because AddNode records each child id in its parent and TreeText follows only higher ids. Table
 * paths and dictionary names are derived later from an entry's databaseIndex.
 */
#include "run/catalogue.h"

#include <set>

#include "definitions/file_name.h"
#include "engine/byte_view.h"
#include "engine/file.h"
#include "engine/folder.h"
#include "engine/text.h"
#include "innodb/sdi.h"

namespace qm {

namespace {

// AddDictionaryTables finds a database's Tables node by this label, so it must stay the label
// AddDatabaseNodes gives.
constexpr char kTablesLabel[] = "Tables";
constexpr char kKeysLabel[] = "Keys";
constexpr char kViewsLabel[] = "Views";
constexpr char kTriggersLabel[] = "Trigger";

// The scan reads this many bytes of each .frm file to tell a table
// definition (FE 01) from a view (TYPE=VIEW).
constexpr size_t kFrmProbeLength = 10;

// The extension of a file name: the text after its last dot, lower-cased.
std::string ExtensionOf(const std::string& name) {
  // "t.frm" gives "frm", "a.b.MYI" gives "myi", and a name without a dot gives an empty string.
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : ToLowerAscii(name.substr(dot + 1));
}

// name without its last four characters (".frm", ".TRG").
std::string WithoutExtension4(const std::string& name) {
  // Assumes a dot and three letters: "t1.frm" gives "t1". A name of four characters or fewer gives
  // an empty string.
  return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

// The bytes of page 0 of a tablespace the scan reads to tell a tablespace
// carrying its table's definition (MySQL 8) from others.
constexpr size_t kIbdProbeLength = 256;

// True when the .ibd file at path carries table definitions (SDI).
bool IbdCarriesDefinition(const std::string& path) {
  // An unreadable or short file gives false, so its table is marked withoutFrm.
  std::vector<uint8_t> head;
  return ReadFilePrefix(path, kIbdProbeLength, &head) && TablespaceHasSdi(ByteView(head));
}

bool HasNoFrmSuffix(const std::string& label) {
  // sizeof counts the terminating NUL, so n is the suffix's visible length. A label that is only
  // the suffix does not count as suffixed.
  const size_t n = sizeof(kNoFrmSuffix) - 1;
  return label.size() > n && label.compare(label.size() - n, n, kNoFrmSuffix) == 0;
}

// Negative i is rejected first, so it cannot wrap to a large unsigned value and pass the size
// check.
bool InBounds(int64_t i, size_t size) { return i >= 0 && static_cast<uint64_t>(i) < size; }

}  // namespace

// "t1 (no .frm)" gives "t1", and other labels come back unchanged. The result is the decoded label
// text, not the stored file name.
std::string TableNameOfLabel(const std::string& label) {
  return HasNoFrmSuffix(label) ? label.substr(0, label.size() - (sizeof(kNoFrmSuffix) - 1)) : label;
}

NodeId AddTableNodes(Catalogue* cat, TableEntry entry, NodeId tablesNode) {
  std::string label = DecodeFileName(entry.name);
  if (entry.withoutFrm) label += kNoFrmSuffix;
  cat->m_tables.push_back(std::move(entry));
  // The table node's item data is the 1-based list size, while its entry is the 0-based index. The
  // Keys node shares the same entry.
  size_t index = cat->m_tables.size() - 1;
  NodeId table = cat->AddNode(NodeKind::kTable, label, kIconFolder, static_cast<int64_t>(cat->m_tables.size()),
                              tablesNode, index);
  cat->AddNode(NodeKind::kKeys, kKeysLabel, kIconKeys, ITEM_KEYS, table, index);
  return table;
}

void Catalogue::Clear() {
  m_triggers.clear();
  m_tables.clear();
  m_databaseFolders.clear();
  m_viewFiles.clear();
  m_nodes.clear();
}

NodeId Catalogue::AddNode(NodeKind kind, const std::string& label, int icon, int64_t itemData, NodeId parent,
                          size_t entry) {
  CatalogueNode node;
  node.kind = kind;
  node.label = label;
  node.icon = icon;
  node.itemData = itemData;
  node.parent = parent;
  node.entry = entry;
  m_nodes.push_back(std::move(node));
  // The id is the new size, so the first node gets 1 and kNoNode (0) never names a node. A parent
  // id past the current size is left unlinked, though node.parent still holds it.
  NodeId id = m_nodes.size();
  if (parent != kNoNode && parent <= m_nodes.size()) m_nodes[parent - 1].children.push_back(id);
  return id;
}

const CatalogueNode* Catalogue::Node(NodeId id) const {
  return id == kNoNode || id > m_nodes.size() ? nullptr : &m_nodes[id - 1];
}

NodeId Catalogue::FindChild(NodeId parent, const std::function<bool(const std::string&)>& matches) const {
  // A top node is any node with no parent. The scan is linear in insertion order, so the earliest
  // match wins.
  if (parent == kNoNode) {
    for (NodeId id = 1; id <= m_nodes.size(); ++id)
      if (m_nodes[id - 1].parent == kNoNode && matches(m_nodes[id - 1].label)) return id;
    return kNoNode;
  }
  const CatalogueNode* p = Node(parent);
  if (!p) return kNoNode;
  for (NodeId child : p->children)
    if (matches(m_nodes[child - 1].label)) return child;
  return kNoNode;
}

NodeId Catalogue::FindChild(NodeId parent, const std::string& label) const {
  return FindChild(parent, [&label](const std::string& l) { return l == label; });
}

std::string Catalogue::TreeText() const {
  std::string out;
  // Depth-first, children in insertion order. Every child was added after
  // its parent, so the walk is finite and visits each node once.
  std::vector<std::pair<NodeId, size_t>> stack;
  // Roots are pushed from the highest id down so that the lowest is popped first, and the text
  // follows insertion order.
  for (NodeId id = m_nodes.size(); id >= 1; --id)
    if (m_nodes[id - 1].parent == kNoNode) stack.push_back({id, 0});
  while (!stack.empty()) {
    auto [id, depth] = stack.back();
    stack.pop_back();
    const CatalogueNode& n = m_nodes[id - 1];
    // A table under root, data folder, database and Tables sits at depth 4, giving 8 spaces.
    out.append(depth * 2, ' ');
    out += n.label;
    out += '\n';
    for (auto c = n.children.rbegin(); c != n.children.rend(); ++c)
      if (*c > id) stack.push_back({*c, depth + 1});
  }
  return out;
}

std::string Catalogue::TableBasePath(size_t i) const {
  if (i >= m_tables.size()) return std::string();
  const TableEntry& t = m_tables[i];
  // A negative or out-of-range databaseIndex gives an empty path, as does an i past the table
  // list.
  if (!InBounds(t.databaseIndex, m_databaseFolders.size())) return std::string();
  return JoinPath(m_databaseFolders[static_cast<size_t>(t.databaseIndex)], t.name);
}

std::string Catalogue::TableDictionaryName(size_t i) const {
  if (i >= m_tables.size()) return std::string();
  const TableEntry& t = m_tables[i];
  if (!InBounds(t.databaseIndex, m_databaseFolders.size())) return std::string();
  const std::string& folder = m_databaseFolders[static_cast<size_t>(t.databaseIndex)];
  // The folder "/data/shop" with table "orders" gives "shop/orders". A folder without a separator
  // has no database component, so the result is empty.
  if (folder.find(kPathSeparator) == std::string::npos) return std::string();
  return std::string(LastComponent(folder)) + "/" + t.name;
}

bool HoldsCatalogueFiles(const std::string& folder) {
  // Only files count, and the extension is lower-cased first, so "T.TRG" qualifies.
  for (const FolderEntry& e : ListPattern(CollapseSeparators(WithTrailingSeparator(folder)) + "*.*")) {
    if (e.is_directory) continue;
    std::string ext = ExtensionOf(e.name);
    if (ext == "frm" || ext == "trg" || ext == "ibd" || ext == "myi") return true;
  }
  return false;
}

void FindDatabaseFolders(const std::string& pattern, Catalogue* catalogue) {
  size_t cut = pattern.rfind(kPathSeparator);
  // The prefix keeps its trailing separator. A pattern without one lists relative to an empty
  // prefix.
  std::string folder = cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
  for (const FolderEntry& e : ListPattern(pattern)) {
    // Only subfolders become database folders, and "." and ".." are skipped.
    if (!e.is_directory || e.name == "." || e.name == "..") continue;
    catalogue->m_databaseFolders.push_back(JoinPath(folder, e.name));
  }
}

NodeId AddDatabaseNodes(Catalogue* catalogue, size_t databaseIndex, NodeId dataNode, NodeId* tablesNode) {
  *tablesNode = kNoNode;
  const std::string& folder = catalogue->m_databaseFolders[databaseIndex];
  size_t cut = folder.rfind(kPathSeparator);
  // In this case no node is added and *tablesNode stays kNoNode.
  if (cut == std::string::npos) return kNoNode;
  NodeId database =
      catalogue->AddNode(NodeKind::kGroup, DecodeFileName(folder.substr(cut + 1)), kIconFolder, ITEM_GROUP, dataNode);
  *tablesNode = catalogue->AddNode(NodeKind::kGroup, kTablesLabel, kIconFolder, ITEM_GROUP, database);
  return database;
}

void ScanDatabaseFolder(Catalogue* cat, const std::string& folder, NodeId tablesNode, NodeId databaseNode,
                        size_t databaseIndex, const std::atomic<bool>* stop) {
  if (folder.empty()) return;
  std::string pattern = CollapseSeparators(WithTrailingSeparator(folder)) + "*.*";
  NodeId viewsNode = kNoNode;
  NodeId triggersNode = kNoNode;

  const std::vector<FolderEntry> entries = ListPattern(pattern);
  // Tables with a .frm file; a MySQL 8 table has none, its .ibd file
  // carries its definition.
  std::set<std::string> withFrm;
  // .frm names are collected in a first pass, so an .ibd listed before its .frm is still skipped.
  for (const FolderEntry& e : entries)
    if (!e.is_directory && ExtensionOf(e.name) == "frm") withFrm.insert(ToLowerAscii(WithoutExtension4(e.name)));
  auto addTable = [&](const std::string& name, bool withoutFrm = false) {
    AddTableNodes(cat, TableEntry{static_cast<int32_t>(databaseIndex), name, withoutFrm}, tablesNode);
  };
  // Tables listed from their .ibd file, so that a .MYI of the same name
  // adds no second entry.
  std::set<std::string> listed;

  for (const FolderEntry& e : entries) {
    // Stopping keeps the entries and nodes added so far.
    if (stop && stop->load()) return;
    if (e.is_directory) continue;
    std::string ext = ExtensionOf(e.name);
    if (ext == "ibd" || ext == "myi") {
      const std::string name = WithoutExtension4(e.name);
      // The .frm branch owns tables that have a .frm. Otherwise the first .ibd or .MYI of a
      // case-insensitive name wins. A .MYI is always withoutFrm, and an .ibd only when it carries
      // no SDI.
      if (withFrm.count(ToLowerAscii(name)) || !listed.insert(ToLowerAscii(name)).second) continue;
      addTable(name, ext == "myi" || !IbdCarriesDefinition(JoinPath(folder, e.name)));
    } else if (ext == "frm") {
      std::string path = JoinPath(folder, e.name);
      std::vector<uint8_t> head;
      // An unreadable .frm is skipped and becomes neither a table nor a view, as does one matching
      // neither probe below.
      if (!ReadFilePrefix(path, kFrmProbeLength, &head)) continue;
      ByteView probe(head);
      if (probe.has(0, 2) && probe.u8(0) == 0xFE && probe.u8(1) == 0x01) {
        addTable(WithoutExtension4(e.name));
      } else if (probe.starts_with("TYPE=VIEW")) {
        // The Views group is created on the first view only, so a database without views gets
        // none. Triggers follow the same rule.
        if (viewsNode == kNoNode)
          viewsNode = cat->AddNode(NodeKind::kGroup, kViewsLabel, kIconViews, ITEM_VIEWS, databaseNode);
        cat->m_viewFiles.push_back(path);
        cat->AddNode(NodeKind::kView, DecodeFileName(WithoutExtension4(e.name)), kIconFolder,
                     static_cast<int64_t>(cat->m_viewFiles.size()), viewsNode, cat->m_viewFiles.size() - 1);
      }
    } else if (ext == "trg") {
      if (triggersNode == kNoNode)
        triggersNode = cat->AddNode(NodeKind::kGroup, kTriggersLabel, kIconTriggers, ITEM_TRIGGERS, databaseNode);
      // The trigger is kept by its file name, extension included, and its folder. Its node's item
      // data is the 1-based list size.
      cat->m_triggers.push_back(TriggerEntry{e.name, folder});
      cat->AddNode(NodeKind::kTrigger, DecodeFileName(WithoutExtension4(e.name)), kIconFolder,
                   static_cast<int64_t>(cat->m_triggers.size()), triggersNode, cat->m_triggers.size() - 1);
    }
  }
}

NodeId AddDictionaryTables(Catalogue* cat, NodeId dataNode, const std::vector<std::string>& dictionaryNames) {
  NodeId first = kNoNode;
  std::set<std::string> known;  // database index, tab, lower-case table name
  // Keys join the index and the lower-cased name with a tab, so equal table names in different
  // databases stay distinct.
  for (const TableEntry& t : cat->m_tables) known.insert(std::to_string(t.databaseIndex) + "\t" + ToLowerAscii(t.name));
  for (const std::string& stored : dictionaryNames) {
    const size_t slash = stored.find('/');
    // Names without a slash, or with a slash at the start or end ("shop/", "/t"), are skipped.
    if (slash == std::string::npos || slash == 0 || slash + 1 >= stored.size()) continue;
    const std::string database = stored.substr(0, slash);
    const std::string table = stored.substr(slash + 1);
    // The server's temporary tables (#sql...) and names of other forms.
    if (table[0] == '#' || table.find('/') != std::string::npos) continue;
    size_t index = cat->m_databaseFolders.size();
    // The first folder whose last component equals database exactly (case-sensitive) wins, and the
    // condition ends the loop there.
    for (size_t i = 0; i < cat->m_databaseFolders.size() && index == cat->m_databaseFolders.size(); ++i)
      if (LastComponent(cat->m_databaseFolders[i]) == database) index = i;
    if (index == cat->m_databaseFolders.size()) continue;
    // The insert also records the name, so a table the list names twice is added once.
    if (!known.insert(std::to_string(index) + "\t" + ToLowerAscii(table)).second) continue;
    // The lookup uses the decoded name, as AddDatabaseNodes labels the database. A database
    // without nodes is skipped.
    NodeId databaseNode = cat->FindChild(dataNode, DecodeFileName(database));
    NodeId tablesNode = databaseNode == kNoNode ? kNoNode : cat->FindChild(databaseNode, kTablesLabel);
    if (tablesNode == kNoNode) continue;
    // The table node about to be added will take the next id, size + 1.
    if (first == kNoNode) first = cat->m_nodes.size() + 1;
    AddTableNodes(cat, TableEntry{static_cast<int32_t>(index), table, true}, tablesNode);
  }
  return first;
}

}  // namespace qm
