#include "cli/cli.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "cli/row_output.h"
#include "definitions/file_name.h"
#include "engine/folder.h"
#include "preview/record_paging.h"
#include "run/recording_display.h"
#include "run/recovery_session.h"

namespace qm {

namespace {

constexpr char kUsage[] =
    "usage: quarrimend-cli [OPTIONS] COMMAND DATADIR [ARGS]\n"
    "\n"
    "Reads a MySQL/MariaDB data folder straight from its files.\n"
    "\n"
    "commands:\n"
    "  catalogue DATADIR                 the catalogue tree, one node per line\n"
    "  keys DATADIR DATABASE TABLE       the structure listing of a table\n"
    "  view DATADIR DATABASE VIEW        the statement that creates a view\n"
    "  trigger DATADIR DATABASE NODE     the script of a trigger file (NODE: its\n"
    "                                    name without the .TRG extension)\n"
    "  rows DATADIR DATABASE TABLE       the record list of a table\n"
    "\n"
    "options of rows:\n"
    "  --page N         show page N (pages of 1000 rows, from 1; default 1)\n"
    "  --all            show every row, page after page\n"
    "  --exact          the values as the server's SELECT returns them, instead of\n"
    "                   the record list's preview texts\n"
    "  --format F       table, tsv (default: the mariadb --batch form) or json\n"
    "\n"
    "options:\n"
    "  --log-dir DIR    write the run log into DIR (default: a new temporary folder)\n"
    "  --ibdata FILE    the system tablespace to use when DATADIR has no ibdata1\n"
    "  --verbose        copy the output pane's lines to standard error\n"
    "  --help           show this text\n"
    "\n"
    "exit status: 0 success, 1 a named object does not exist, 2 bad arguments\n";

struct Options {
  std::string logDir;
  std::string ibdata;
  bool verbose = false;
  // rows
  long long page = 0;  // 0: not given
  bool all = false;
  bool exact = false;
  bool formatGiven = false;
  RowFormat format = RowFormat::kTsv;
  std::vector<std::string> positional;
};

struct Command {
  size_t arguments;  // positional arguments after the command name
};

const std::map<std::string, Command>& Commands() {
  static const std::map<std::string, Command> commands = {
      {"catalogue", {1}}, {"keys", {3}}, {"view", {3}}, {"trigger", {3}}, {"rows", {3}},
  };
  return commands;
}

// Parses the options; returns false (with a reason) on a bad argument.
bool ParseOptions(const std::vector<std::string>& args, Options* o, std::string* why, bool* help) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string* into) {
      if (i + 1 >= args.size()) {
        *why = "option " + a + " needs a value";
        return false;
      }
      *into = args[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      *help = true;
    } else if (a == "--log-dir") {
      if (!value(&o->logDir)) return false;
    } else if (a == "--ibdata") {
      if (!value(&o->ibdata)) return false;
    } else if (a == "--verbose") {
      o->verbose = true;
    } else if (a == "--page") {
      std::string text;
      if (!value(&text)) return false;
      char* end = nullptr;
      o->page = std::strtoll(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || o->page < 1) {
        *why = "--page needs a page number from 1";
        return false;
      }
    } else if (a == "--all") {
      o->all = true;
    } else if (a == "--exact") {
      o->exact = true;
    } else if (a == "--format") {
      std::string text;
      if (!value(&text)) return false;
      if (!ParseRowFormat(text, &o->format)) {
        *why = "unknown format " + text + " (table, tsv or json)";
        return false;
      }
      o->formatGiven = true;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      *why = "unknown option " + a;
      return false;
    } else {
      o->positional.push_back(a);
    }
  }
  return true;
}

// A node's label matches a name given on the command line as the tree shows
// it or as it is stored in file names.
bool LabelMatches(const std::string& label, const std::string& given) {
  return label == given || label == DecodeFileName(given);
}

TreeItem FindChildNamed(const RecordingDisplay& d, TreeItem parent, const std::string& given) {
  const RecordingDisplay::Node* p = d.GetNode(parent);
  if (!p) return kNoTreeItem;
  for (TreeItem child : p->children) {
    const RecordingDisplay::Node* c = d.GetNode(child);
    if (c && LabelMatches(c->label, given)) return child;
  }
  return kNoTreeItem;
}

std::string Joined(const std::vector<std::string>& cells) {
  std::string line;
  for (size_t k = 0; k < cells.size(); ++k) {
    if (k) line += '\t';
    line += cells[k];
  }
  return line;
}

void PrintList(const RecordingDisplay& d, std::ostream& out) {
  out << Joined(d.m_listColumns) << '\n';
  for (const auto& row : d.m_listRows) out << Joined(row) << '\n';
}

// The rows of the selected table: one page (turned to through the same
// paging code as the "Next Records" button) or every page.
int PrintRows(RecoverySession& session, const Options& o, const std::string& table, std::ostream& out,
              std::ostream& err) {
  CTableReader& reader = session.m_reader;
  for (long long page = 2; page <= o.page; ++page) {
    if (!NextBatchExists(reader)) {
      err << "quarrimend-cli: table " << table << " has no page " << o.page << "\n";
      return kExitNotFound;
    }
    session.OnNextRecords();
  }
  std::vector<std::string> headings;
  for (const COLUMNDEF& c : reader.m_definition.m_columns) headings.push_back(c.name);
  RowWriter writer(o.format, o.exact, false, out);
  writer.Begin(headings);
  for (const ValueRow& row : reader.m_rows) writer.Row(row);
  // Every batch starts at a bookmark the batch before appended, after the
  // bookmarks before it; a batch start met twice would be a loop.
  std::set<std::pair<uint64_t, uint64_t>> starts;
  while (o.all && NextBatchExists(reader)) {
    const RowBookmark& next = reader.m_bookmarks.back();
    if (!starts.insert({next.page, next.offset}).second) break;
    session.OnNextRecords();
    for (const ValueRow& row : reader.m_rows) writer.Row(row);
  }
  writer.End();
  return kExitOk;
}

std::string MakeTemporaryLogFolder() {
  std::string pattern = TemporaryFolder() + "quarrimend-log-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) return std::string();
  return buffer.data();
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  std::string why;
  bool help = false;
  if (!ParseOptions(args, &o, &why, &help)) {
    err << "quarrimend-cli: " << why << " (see --help)\n";
    return kExitUsage;
  }
  if (help) {
    out << kUsage;
    return kExitOk;
  }
  if (o.positional.empty()) {
    err << "quarrimend-cli: no command given (see --help)\n";
    return kExitUsage;
  }
  const std::string& name = o.positional[0];
  auto command = Commands().find(name);
  if (command == Commands().end()) {
    err << "quarrimend-cli: unknown command " << name << " (see --help)\n";
    return kExitUsage;
  }
  if (o.positional.size() != command->second.arguments + 1) {
    err << "quarrimend-cli: " << name << " takes " << command->second.arguments
        << " argument(s) (see --help)\n";
    return kExitUsage;
  }
  if (name != "rows" && (o.page || o.all || o.exact || o.formatGiven)) {
    err << "quarrimend-cli: --page, --all, --exact and --format belong to rows (see --help)\n";
    return kExitUsage;
  }
  if (o.page && o.all) {
    err << "quarrimend-cli: --page and --all exclude each other (see --help)\n";
    return kExitUsage;
  }
  const std::string& dataDir = o.positional[1];
  if (!IsDirectory(dataDir)) {
    err << "quarrimend-cli: no such data folder: " << dataDir << "\n";
    return kExitNotFound;
  }
  std::string logDir = o.logDir.empty() ? MakeTemporaryLogFolder() : o.logDir;

  RecordingDisplay display;
  if (!o.ibdata.empty()) {
    display.m_answerYes = true;
    display.m_browseAnswer = o.ibdata;
  }
  RecoverySession session(display);
  if (session.m_strCollationFile.empty())
    err << "quarrimend-cli: warning: no \"" << kCollationFileName
        << "\" file found; character data of other character sets than UTF-8 and latin1 may be misread\n";

  RunSettings settings;
  std::string invalid = CheckRunSettings(dataDir, TemporaryFolder(), logDir, &settings);
  if (!invalid.empty()) {
    err << "quarrimend-cli: " << invalid << "\n";
    return kExitNotFound;
  }
  if (!session.StartRun(settings)) {
    err << "quarrimend-cli: "
        << (display.m_messages.empty() ? std::string("the run could not start") : display.m_messages.back())
        << "\n";
    return kExitNotFound;
  }
  session.WaitForScan();
  if (o.verbose) {
    for (const std::string& line : display.m_output) err << line << '\n';
    err << "log: " << session.m_log.FileName() << '\n';
  }

  if (name == "catalogue") {
    out << display.TreeText();
    return kExitOk;
  }

  // The database node: under the data-folder node, under the root.
  TreeItem root = display.TopNodes().empty() ? kNoTreeItem : display.TopNodes().front();
  const RecordingDisplay::Node* rootNode = display.GetNode(root);
  TreeItem dataNode = rootNode && !rootNode->children.empty() ? rootNode->children.front() : kNoTreeItem;
  const std::string& database = o.positional[2];
  const std::string& object = o.positional[3];
  TreeItem databaseNode = FindChildNamed(display, dataNode, database);
  if (databaseNode == kNoTreeItem) {
    err << "quarrimend-cli: no database " << database << " in " << dataDir << "\n";
    return kExitNotFound;
  }

  const char* group = name == "view" ? "Views" : name == "trigger" ? "Trigger" : "Tables";
  const char* kind = name == "view" ? "view" : name == "trigger" ? "trigger" : "table";
  TreeItem target = FindChildNamed(display, display.FindChild(databaseNode, group), object);
  if (name == "keys") target = display.FindChild(target, "Keys");
  if (target == kNoTreeItem) {
    err << "quarrimend-cli: no " << kind << " " << object << " in database " << database << "\n";
    return kExitNotFound;
  }

  // rows --exact prints values kept on BLOB pages in full; the record list's
  // placeholders otherwise.
  session.m_reader.m_loadExternalValues = name == "rows" && o.exact;
  session.OnCatalogueItemClick(target);
  if (name == "view" || name == "trigger") {
    out << display.m_sqlText;
    if (!display.m_sqlText.empty() && display.m_sqlText.back() != '\n') out << '\n';
    return kExitOk;
  }
  if (name == "keys") {
    PrintList(display, out);
    return kExitOk;
  }
  return PrintRows(session, o, object, out, err);
}

}  // namespace qm
