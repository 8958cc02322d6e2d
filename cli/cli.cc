/*
 * The command-line tool: ParseOptions turns the arguments into Options, RunCli checks that each
 * option belongs to the command given, then starts a RecoverySession on the data folder through
 * CliDisplay, a display that shows nothing. After WaitForScan it either prints the catalogue,
 * hands over to Export, or finds the named database and object in the catalogue and clicks its
 * node as the window would. Clicking loads the table, so the external-value, row-selection and
 * scan settings are set before it. PrintRows, the structure listing or the view and trigger
 * scripts then write to out, and errors go to err.
 */
#include "cli/cli.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <iterator>
#include <utility>

#include "cli/row_output.h"
#include "definitions/create_statement.h"
#include "definitions/file_name.h"
#include "definitions/trigger_script.h"
#include "definitions/view_script.h"
#include "engine/file.h"
#include "engine/folder.h"
#include "preview/record_paging.h"
#include "run/recovery_session.h"
#include "save/export.h"
#include "save/script_sink.h"
#include "save/server_connection.h"
#include "save/server_sink.h"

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
    "  keys FILE.ibd, rows FILE.ibd      the same for the table of one .ibd file\n"
    "                                    that carries its definition (MySQL 8)\n"
    "  export DATADIR --script FOLDER [DATABASE[.TABLE]]...\n"
    "                                    saves tables (rows included), views and\n"
    "                                    triggers as SQL scripts, one FOLDER/<db>.sql\n"
    "                                    per database (default: every database\n"
    "                                    but mysql, performance_schema and sys)\n"
    "  export DATADIR --server HOST [--port N] --user USER [DATABASE[.TABLE]]...\n"
    "                                    the same into a running MySQL/MariaDB\n"
    "                                    server\n"
    "\n"
    "options of rows:\n"
    "  --page N         show page N (pages of 1000 rows, from 1; default 1)\n"
    "  --all            show every row, page after page\n"
    "  --exact          the values as the server's SELECT returns them, instead of\n"
    "                   the record list's preview texts\n"
    "  --format F       table, tsv (default: the mariadb --batch form) or json\n"
    "  --deleted        the rows deleted from the table whose records are still in\n"
    "                   its files, instead of its live rows; a last column,\n"
    "                   unknown_columns, names the columns whose stored bytes the\n"
    "                   deletion wrote over (shown as NULL)\n"
    "  --scan           InnoDB: read every leaf page of the table's clustered index\n"
    "                   in its tablespace, in page order, instead of following the\n"
    "                   B-tree: rows of pages the tree no longer reaches come back\n"
    "                   too (one per key; reported). Taken on by itself when the\n"
    "                   levels above the leaves are damaged\n"
    "\n"
    "options of export:\n"
    "  --script FOLDER  write the scripts into FOLDER (created when missing; an\n"
    "                   existing script is never overwritten); values kept on\n"
    "                   InnoDB BLOB pages are also copied to FOLDER/blobdata/\n"
    "  --server HOST    run the statements on the server at HOST (over TCP); a\n"
    "                   missing database is created, a table the server already\n"
    "                   has is skipped, nothing is dropped or overwritten\n"
    "  --port N         the server's port (default 3306)\n"
    "  --user USER      the account; its password comes from the environment\n"
    "                   variable QUARRIMEND_PASSWORD, or is asked for when standard\n"
    "                   input is a terminal (empty otherwise), never from the\n"
    "                   command line\n"
    "  --deleted        also the rows deleted from each table whose records are\n"
    "                   still in its files, into a table of their own,\n"
    "                   <table>_deleted (made only for a table that has some):\n"
    "                   its columns nullable, without keys or AUTO_INCREMENT; a\n"
    "                   value the deletion wrote over is NULL\n"
    "  Progress goes to standard error, one line per table.\n"
    "\n"
    "options:\n"
    "  --log-dir DIR    write the run log into DIR (default: no log is written)\n"
    "  --ibdata FILE    the system tablespace to use when DATADIR has no ibdata1\n"
    "  --verbose        copy the output pane's lines to standard error\n"
    "  --help           show this text\n"
    "\n"
    "exit status: 0 success, 1 a named object or folder does not exist or the\n"
    "             server cannot be reached, 2 bad arguments, 3 rows and export:\n"
    "             done, but damaged or unreadable parts were passed over, a\n"
    "             statement failed, a table was already on the server or export\n"
    "             was stopped (a line on standard error says what; the log has\n"
    "             the details)\n";

// Filled by ParseOptions in argument order. A repeated option overwrites the earlier value, and
// flags can only be turned on. Empty strings mean the option was not given, which RunCli relies on
// when it checks which command each option belongs to.
struct Options {
  std::string logDir;
  std::string ibdata;
  bool verbose = false;
  // rows
  long long page = 0;  // 0: not given
  bool all = false;
  bool exact = false;
  bool deleted = false;
  bool scan = false;
  std::string ddl;  // --ddl FILE
  // Tells an explicit `--format tsv` apart from the default, so RunCli can reject --format for
  // other commands even when it names the default.
  bool formatGiven = false;
  RowFormat format = RowFormat::kTsv;
  // export: where the statements go
  std::string script;  // --script FOLDER
  std::string server;  // --server HOST
  std::string port;    // --port N
  std::string user;    // --user USER
  // Every argument that is neither an option nor an option's value, in order: the command name
  // first, then DATADIR, then the command's own arguments.
  std::vector<std::string> positional;
};

// The largest size_t, so the check `given > maxArguments` can never fail for a command that takes
// it.
constexpr size_t kAnyNumber = static_cast<size_t>(-1);

// Both counts exclude the command name. For example, rows needs exactly 3 (DATADIR DATABASE
// TABLE), while export needs DATADIR and then any number of names.
struct Command {
  size_t arguments;     // positional arguments after the command name
  size_t maxArguments;  // kAnyNumber: names may follow
};

// Built once on first call, as a function-local static.
const std::map<std::string, Command>& Commands() {
  static const std::map<std::string, Command> commands = {
      {"catalogue", {1, 1}}, {"keys", {3, 3}}, {"view", {3, 3}},
      {"trigger", {3, 3}},   {"rows", {3, 3}}, {"export", {1, kAnyNumber}},
  };
  return commands;
}

// Parses the options; returns false (with a reason) on a bad argument.
bool ParseOptions(const std::vector<std::string>& args, Options* o, std::string* why, bool* help) {
  // A single pass, so options and positionals may interleave: `rows --page 2 DATA db t` gives page
  // 2 and positionals rows, DATA, db, t.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as this option's value by advancing i, so that value is never read
    // as an option: `--log-dir --verbose` stores "--verbose" as the folder.
    auto value = [&](std::string* into) {
      if (i + 1 >= args.size()) {
        *why = "option " + a + " needs a value";
        return false;
      }
      *into = args[++i];
      return true;
    };
    // Only sets the flag; parsing goes on, so a bad argument later on the line still fails before
    // the help is printed.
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
      // strtoll stops at the first non-digit, so "2" passes while "2a" leaves end on 'a' and is
      // refused; empty text and values below 1 are refused too.
      if (text.empty() || *end != '\0' || o->page < 1) {
        *why = "--page needs a page number from 1";
        return false;
      }
    } else if (a == "--script") {
      if (!value(&o->script)) return false;
      if (o->script.empty()) {
        *why = "--script needs a folder";
        return false;
      }
    } else if (a == "--server" || a == "--port" || a == "--user") {
      // One branch serves three options; the field is picked by the option's name.
      std::string* into = a == "--server" ? &o->server : a == "--port" ? &o->port : &o->user;
      if (!value(into)) return false;
      // A value that is present but empty, such as `--user ""`, is refused here rather than later.
      if (into->empty()) {
        *why = a + " needs a value";
        return false;
      }
    } else if (a == "--all") {
      o->all = true;
    } else if (a == "--exact") {
      o->exact = true;
    } else if (a == "--deleted") {
      o->deleted = true;
    } else if (a == "--scan") {
      o->scan = true;
    } else if (a == "--ddl") {
      if (!value(&o->ddl)) return false;
      if (o->ddl.empty()) {
        *why = "--ddl needs a file";
        return false;
      }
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
  // The given name is tried both unchanged and through DecodeFileName, so both the tree's form and
  // the file-name form are accepted.
  return label == given || label == DecodeFileName(given);
}

// The session's window for the command-line tool: it shows nothing, keeps
// the output pane's lines for --verbose and answers the one question a scan
// asks (browse for ibdata1?) from --ibdata.
class CliDisplay : public IDisplay {
 public:
  // Every tree, list, SQL and paging call is a no-op, because the command line reads results from
  // the session's catalogue and pager instead.
  explicit CliDisplay(std::string ibdata) : ibdata_(std::move(ibdata)) {}
  void TreeDeleteAll() override {}
  // Returns handles counting up from kNoTreeItem, so each inserted item gets a new one.
  TreeItem TreeInsert(const std::string&, int, TreeItem) override { return ++items_; }
  void TreeSetData(TreeItem, int64_t) override {}
  void TreeSelect(TreeItem) override {}
  void TreeExpand(TreeItem) override {}
  void TreeSetBusy(bool) override {}
  // RunCli copies these lines to standard error under --verbose, once the scan has ended.
  void OutputDeleteAll() override { output.clear(); }
  void OutputInsertLine(int, const std::string& text) override { output.push_back(text); }
  void SetCaption(const std::string&) override {}
  void ShowBusy(bool) override {}
  void ListDeleteAllRows() override {}
  void ListDeleteColumns(size_t) override {}
  void ListDeleteAllColumns() override {}
  void ListAddColumn(const std::string&, int) override {}
  void ListSetRows(std::vector<std::vector<std::string>>) override {}
  void ListShow(bool) override {}
  // Tells the session that no record list is on screen.
  bool ShowsRecords() const override { return false; }
  void SqlSetText(const std::string&) override {}
  void SqlShow(bool) override {}
  void PagingShow(bool) override {}
  void EnablePrevious(bool) override {}
  void EnableNext(bool) override {}
  // RunCli reports the last of these when StartRun fails.
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  // Every question is answered yes exactly when --ibdata was given, and the browse that follows
  // returns that path.
  bool AskYesNo(const std::string&) override { return !ibdata_.empty(); }
  std::string BrowseForFile() override { return ibdata_; }

  std::vector<std::string> output;
  std::vector<std::string> messages;

 private:
  std::string ibdata_;
  TreeItem items_ = kNoTreeItem;
};

// A kNoNode parent gives kNoNode, so a missing data node or group node comes out as "not found"
// without any extra checks.
NodeId FindChildNamed(const Catalogue& catalogue, NodeId parent, const std::string& given) {
  if (parent == kNoNode) return kNoNode;
  // A table without a .frm file is named without the label's mark.
  return catalogue.FindChild(
      parent, [&given](const std::string& label) { return LabelMatches(TableNameOfLabel(label), given); });
}

// The name table files of the database shown by databaseNode store for
// the table given on the command line: that of a data file whose name
// stands for it, else the name as given.
std::string StoredTableName(const Catalogue& catalogue, NodeId databaseNode, const std::string& given) {
  // A null database node matches no folder, so the given name comes back unchanged.
  const CatalogueNode* database = catalogue.Node(databaseNode);
  // Only folders whose decoded last component equals the database label are searched.
  for (const std::string& folder : catalogue.m_databaseFolders) {
    if (!database || DecodeFileName(LastComponent(folder)) != database->label) continue;
    for (const FolderEntry& e : ListFolder(folder)) {
      // The stem is everything before the last dot, so "t1.ibd" gives "t1". The first entry in
      // listing order whose stem equals the given name, raw or decoded, wins.
      const size_t dot = e.name.rfind('.');
      if (e.is_directory || dot == std::string::npos) continue;
      const std::string stem = e.name.substr(0, dot);
      if (stem == given || DecodeFileName(stem) == given) return stem;
    }
  }
  return given;
}


// Tab-separated cells with no quoting or escaping, one line per call; used for the structure
// listing of keys.
void PrintCells(const std::vector<std::string>& cells, std::ostream& out) {
  for (size_t k = 0; k < cells.size(); ++k) {
    if (k) out << '\t';
    out << cells[k];
  }
  out << '\n';
}

// The largest --ddl file read: a dump's statements, not its data.
constexpr size_t kMaxStatementFile = 64u << 20;

// The last column of rows --deleted.
constexpr char kUnknownColumnsHeading[] = "unknown_columns";

// The rows of the selected table: one page (turned to through the same
// paging code as the "Next Records" button) or every row, each value
// formatted once, straight into the output.
int PrintRows(RecoverySession& session, const Options& o, const std::string& table, std::ostream& out,
              std::ostream& err) {
  // Page 1 is the batch already loaded when RunCli clicked the table's node.
  const RecordPager& pager = session.pager();
  // For --page 3 the loop runs for pages 2 and 3, calling OnNextRecords twice; it first checks
  // that a next batch exists each time. With --page absent (0) or 1 it does not run.
  for (long long page = 2; page <= o.page; ++page) {
    if (!pager.NextBatchExists()) {
      err << "quarrimend-cli: table " << table << " has no page " << o.page << "\n";
      return kExitNotFound;
    }
    session.OnNextRecords();
  }
  const std::vector<COLUMNDEF>& columns = session.table().definition().m_columns;
  std::vector<std::string> headings;
  for (const COLUMNDEF& c : columns) headings.push_back(c.name);
  // Deleted rows: a last column names the columns whose bytes are lost.
  const bool deleted = session.rowSelection() == RowSelection::kDeleted;
  if (deleted) headings.push_back(kUnknownColumnsHeading);
  // Copies the row and appends a string listing the columns whose value IsUnknown, joined by
  // commas. With columns a, b and c where b and c are unknown, it appends "b,c"; with none
  // unknown, an empty string.
  auto withUnknown = [&columns](const ValueRow& row) {
    ValueRow shown = row;
    // Starts as a null value of kTypeVarString and is then turned into a string.
    Value names = Value::Null(kTypeVarString);
    names.kind = ValueKind::kString;
    // Bounded by both sizes, so a row longer or shorter than the definition is read only as far as
    // both go.
    for (size_t c = 0; c < row.size() && c < columns.size(); ++c) {
      if (!row[c].IsUnknown()) continue;
      if (!names.bytes.empty()) names.bytes += ',';
      names.bytes += columns[c].name;
    }
    names.u = names.bytes.size();
    shown.push_back(std::move(names));
    return shown;
  };
  // Begin, then one Row per row or TsvLines per batch, then End; every path below follows that
  // order.
  RowWriter writer(o.format, o.exact, false, out);
  writer.Begin(headings);
  // Deleted rows get the extra unknown_columns value appended; live rows are written as they are.
  auto write = [&](const ValueRow& row) { deleted ? writer.Row(withUnknown(row)) : writer.Row(row); };
  // --all starts from the first batch whatever page the pager is on; RunCli refuses --page
  // together with --all.
  if (o.all) {
    // Every row (from the first: --page goes without --all), read on as
    // many threads as the table's storage allows.
    // Tab-separated lines are made on the reading threads.
    RowTextFn tsvLine;
    // Stays empty for table and json output. The batch callback tests it to choose between lines
    // already made and writing each row here.
    if (o.format == RowFormat::kTsv)
      tsvLine = [&writer, deleted, &withUnknown](const ValueRow& row, std::string* line) {
        deleted ? writer.AppendTsvLine(withUnknown(row), line) : writer.AppendTsvLine(row, line);
      };
    // The callback returns true for every batch.
    session.ReadAllRows(tsvLine, [&](const RowBatch& batch, const RowTexts& lines) {
      if (tsvLine) {
        // Receives the lines made on the reading threads together with the number of rows they
        // hold.
        writer.TsvLines(lines.text, batch.rows.size());
      } else {
        for (const ValueRow& row : batch.rows) write(row);
      }
      return true;
    });
  } else {
    // Without --all, only the batch the pager is on: the page turned to above.
    for (const ValueRow& row : pager.batch().rows) write(row);
  }
  writer.End();
  // Output is written in full first; any recorded damage then adds one summary line on err and
  // exit status kExitDamaged.
  const DamageReport& damage = session.damage();
  if (damage.empty()) return kExitOk;
  err << "quarrimend-cli: " << table << ": " << damage.Summary() << "\n";
  return kExitDamaged;
}

// Export's progress: one line a table on standard error.
class CliProgress : public ExportProgress {
 public:
  // std::endl flushes each line, so progress shows up as each table finishes.
  explicit CliProgress(std::ostream& err) : err_(err) {}
  void Line(const std::string& text) override { err_ << text << std::endl; }

 private:
  std::ostream& err_;
};

// Ctrl-C and SIGTERM during an export: the export stops between batches and
// leaves no script of the database it was in.
std::atomic<bool> g_stopExport{false};
// Only stores to the atomic flag that RunExport is given, which is all the handler does.
extern "C" void StopExport(int) { g_stopExport.store(true); }

// Scoped handlers for SIGINT and SIGTERM. The constructor clears the flag so a stop from an
// earlier export does not carry over, and saves the previous handlers; the destructor puts them
// back, or the default where installing failed with SIG_ERR. Copying is deleted, because a copy
// would restore the handlers twice.
class StopOnSignals {
 public:
  StopOnSignals() {
    g_stopExport.store(false);
    interrupt_ = std::signal(SIGINT, StopExport);
    terminate_ = std::signal(SIGTERM, StopExport);
  }
  ~StopOnSignals() {
    std::signal(SIGINT, interrupt_ == SIG_ERR ? SIG_DFL : interrupt_);
    std::signal(SIGTERM, terminate_ == SIG_ERR ? SIG_DFL : terminate_);
  }
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

 private:
  void (*interrupt_)(int) = SIG_DFL;
  void (*terminate_)(int) = SIG_DFL;
};

// True when folder holds an entry besides "." and "..".
bool HoldsEntries(const std::string& folder) {
  // "." and ".." are skipped here in case ListFolder returns them.
  for (const FolderEntry& e : ListFolder(folder))
    if (e.name != "." && e.name != "..") return true;
  return false;
}

// The terminal's settings while the password is typed without echo: put
// back when the user gives up with Ctrl-C, so the shell echoes again.
termios g_shownTerminal{};
// Restores the echo, then ends at once with status 128 plus the signal, e.g. 130 for SIGINT (2).
// _exit runs no atexit handlers and flushes no streams.
extern "C" void RestoreTerminalAndQuit(int signal) {
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_shownTerminal);
  ::_exit(128 + signal);
}

// The password of --server: QUARRIMEND_PASSWORD, or typed on the terminal
// without echo when standard input is one; empty otherwise.
std::string ServerPassword(std::ostream& err) {
  // The variable is used whenever it is set, even when it is empty.
  if (const char* given = std::getenv("QUARRIMEND_PASSWORD")) return given;
  // Without a terminal no prompt is shown and no input is read, so the password is empty.
  if (!::isatty(STDIN_FILENO)) return std::string();
  err << "Password: " << std::flush;
  // Echo is turned off only when the terminal's settings could be read; otherwise the password is
  // typed with echo.
  const bool hidden = ::tcgetattr(STDIN_FILENO, &g_shownTerminal) == 0;
  void (*interrupt)(int) = SIG_DFL;
  void (*terminate)(int) = SIG_DFL;
  if (hidden) {
    // The handlers are installed before echo goes off, so an interrupt at any point while reading
    // puts the terminal back.
    interrupt = std::signal(SIGINT, RestoreTerminalAndQuit);
    terminate = std::signal(SIGTERM, RestoreTerminalAndQuit);
    termios quiet = g_shownTerminal;
    // Only ECHO is cleared; line mode stays on, so getline still returns at Enter.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string password;
  std::getline(std::cin, password);
  if (hidden) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_shownTerminal);
    std::signal(SIGINT, interrupt == SIG_ERR ? SIG_DFL : interrupt);
    std::signal(SIGTERM, terminate == SIG_ERR ? SIG_DFL : terminate);
  }
  // With echo off, the Enter that ended the password was not shown, so the line break is written
  // here.
  err << "\n";
  return password;
}

// export DATADIR --script FOLDER | --server HOST ... [DATABASE[.TABLE]]...:
// the objects named (every database's when none is) as statements into the
// target.
int Export(RecoverySession& session, const Options& o, std::ostream& err) {
  const Catalogue& catalogue = session.m_catalogue;
  // positional[0] is "export" and positional[1] the data folder; the rest are the names of what to
  // export.
  std::vector<std::string> names(o.positional.begin() + 2, o.positional.end());
  ExportRequest request;
  std::string unknown;
  if (!RequestFromNames(catalogue, names, &request, &unknown)) {
    err << "quarrimend-cli: no database, table or view " << unknown << " in " << o.positional[1] << "\n";
    return kExitNotFound;
  }
  // Names that resolve to nothing exportable are not an error: exit status 0 with a note on err.
  if (request.empty()) {
    err << "quarrimend-cli: nothing to export in " << o.positional[1] << "\n";
    return kExitOk;
  }

  ExportOptions options;
  options.deletedRows = o.deleted;
  ServerConnection connection;
  std::unique_ptr<StatementSink> sink;
  if (!o.server.empty()) {
    // Values kept on BLOB pages go into the statements in full.
    ServerSettings settings{o.server, o.port.empty() ? "3306" : o.port, o.user, ServerPassword(err)};
    std::string error;
    if (!connection.Connect(settings, &error)) {
      err << "quarrimend-cli: cannot connect to " << settings.host << " port " << settings.port << ": "
          << (error.empty() ? std::string("the connection failed") : error) << "\n";
      return kExitNotFound;
    }
    // The sink uses the connection, which is local to this function and outlives RunExport below.
    sink = std::make_unique<ServerSink>(connection);
  } else {
    const std::string folder = WithoutTrailingSeparators(o.script);
    // The target folder is created when it is missing; failing to create it ends the export before
    // anything is written.
    if (!IsDirectory(folder) && !MakeDirectory(folder)) {
      err << "quarrimend-cli: cannot create the folder " << o.script << "\n";
      return kExitNotFound;
    }
    // Set only for --script; for a server it stays empty, which also skips the cleanup after the
    // run.
    options.blobFolder = JoinPath(folder, "blobdata");
    // The numbered files of an earlier export are not overwritten.
    if (IsDirectory(options.blobFolder) && HoldsEntries(options.blobFolder)) {
      err << "quarrimend-cli: " << options.blobFolder
          << " holds the files of an earlier export; give another folder\n";
      return kExitNotFound;
    }
    // The scripts' headers name the data folder by its full path.
    std::string source = o.positional[1];
    // realpath with a null buffer allocates its result, which is freed here; if it fails, the path
    // as given is kept.
    if (char* full = ::realpath(source.c_str(), nullptr)) {
      source = full;
      std::free(full);
    }
    sink = std::make_unique<ScriptSink>(folder, source);
  }

  CliProgress progress(err);
  ExportTotals totals;
  {
    // Ctrl-C and SIGTERM stop the export only inside this block; the old handlers are back before
    // the cleanup below.
    StopOnSignals signals;
    totals = RunExport(catalogue, &session.systemTablespace(), session.m_app.m_collations, request, options, *sink,
                       progress, &g_stopExport);
  }
  // No value was copied: the empty folder goes.
  if (!options.blobFolder.empty() && IsDirectory(options.blobFolder) && !HoldsEntries(options.blobFolder))
    ::rmdir(options.blobFolder.c_str());
  // Any stop, failed statement, damaged table or table skipped on the server gives kExitDamaged,
  // even when most of the export was written.
  bool incomplete = totals.stopped || totals.errors || totals.damagedTables || totals.tablesSkipped;
  return incomplete ? kExitDamaged : kExitOk;
}

// `rows FILE.ibd`, `keys FILE.ibd`: the table of one tablespace file, as
// `rows DATADIR DATABASE TABLE` names it. Its folder is the database; the
// data folder is that folder itself when it holds no folders (the scan then
// takes it for the only database), else the folder above it.
void NameTableOfIbdFile(std::vector<std::string>* positional) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // On any failure (no such file, or not .ibd, compared case-insensitively) the function returns
  // without changes; RunCli's argument count then refuses the single argument.
  const fs::path file = fs::absolute(fs::path((*positional)[1]), ec).lexically_normal();
  if (ec || !fs::is_regular_file(file, ec) || ToLowerAscii(file.extension().string()) != ".ibd") return;
  const fs::path folder = file.parent_path();
  bool holdsFolders = false;
  for (const FolderEntry& e : ListFolder(folder.string()))
    holdsFolders = holdsFolders || (e.is_directory && e.name != "." && e.name != "..");
  // For /x/shop/orders.ibd where shop holds no subfolders, the result is DATADIR /x/shop, database
  // shop, table orders; if shop holds a subfolder, DATADIR becomes /x.
  const fs::path dataDir = holdsFolders && folder.has_parent_path() ? folder.parent_path() : folder;
  *positional = {(*positional)[0], dataDir.string(), DecodeFileName(folder.filename().string()),
                 DecodeFileName(file.stem().string())};
}

}  // namespace

// Every usage error is caught before the session starts, and the data folder is checked next. Only
// then is the run started and the scan waited for, so bad arguments cost no scan.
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
  // Only `rows FILE` or `keys FILE` with exactly one argument is rewritten into the four-part form
  // before the count is checked.
  if (o.positional.size() == 2 && (o.positional[0] == "rows" || o.positional[0] == "keys"))
    NameTableOfIbdFile(&o.positional);
  const std::string& name = o.positional[0];
  auto command = Commands().find(name);
  if (command == Commands().end()) {
    err << "quarrimend-cli: unknown command " << name << " (see --help)\n";
    return kExitUsage;
  }
  // Counts the arguments after the command name.
  const size_t given = o.positional.size() - 1;
  if (given < command->second.arguments || given > command->second.maxArguments) {
    err << "quarrimend-cli: " << name << " takes " << command->second.arguments
        << (command->second.maxArguments == kAnyNumber ? " or more" : "") << " argument(s) (see --help)\n";
    return kExitUsage;
  }
  if (name != "rows" && (o.page || o.all || o.exact || o.formatGiven || o.scan)) {
    err << "quarrimend-cli: --page, --all, --exact, --format and --scan belong to rows (see --help)\n";
    return kExitUsage;
  }
  if (name != "rows" && name != "export" && o.deleted) {
    err << "quarrimend-cli: --deleted belongs to rows and export (see --help)\n";
    return kExitUsage;
  }
  if (name != "rows" && name != "keys" && !o.ddl.empty()) {
    err << "quarrimend-cli: --ddl belongs to rows and keys (see --help)\n";
    return kExitUsage;
  }
  if (name != "export" && !o.script.empty()) {
    err << "quarrimend-cli: --script belongs to export (see --help)\n";
    return kExitUsage;
  }
  const bool serverOptions = !o.server.empty() || !o.port.empty() || !o.user.empty();
  if (name != "export" && serverOptions) {
    err << "quarrimend-cli: --server, --port and --user belong to export (see --help)\n";
    return kExitUsage;
  }
  // Exactly one target: neither given or both given is refused.
  if (name == "export" && o.script.empty() == o.server.empty()) {
    err << "quarrimend-cli: export needs one target: --script FOLDER or --server HOST (see --help)\n";
    return kExitUsage;
  }
  // Also catches --port given alone, with neither --server nor --user.
  if (serverOptions && (o.server.empty() || o.user.empty())) {
    err << "quarrimend-cli: --server HOST and --user USER go together (see --help)\n";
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
  CliDisplay display(o.ibdata);
  RecoverySession session(display);
  // A missing collation file only warns; the run goes on.
  if (session.m_strCollationFile.empty())
    err << "quarrimend-cli: warning: no \"" << kCollationFileName
        << "\" file found; character data of other character sets than UTF-8 and latin1 may be misread\n";
  std::vector<StatementTable> statements;
  // The --ddl file is read and parsed before the run starts, so an unreadable file (exit
  // kExitNotFound) or a bad one (kExitUsage) fails without a scan.
  if (!o.ddl.empty()) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadFilePrefix(o.ddl, kMaxStatementFile, &bytes)) {
      err << "quarrimend-cli: cannot read " << o.ddl << "\n";
      return kExitNotFound;
    }
    if (!ParseCreateStatements(std::string(bytes.begin(), bytes.end()), session.m_app.m_collations, &statements,
                               &error)) {
      err << "quarrimend-cli: " << o.ddl << ": " << error << "\n";
      return kExitUsage;
    }
  }

  // Without --log-dir no log is written: the folder checked stands in.
  RunSettings settings;
  // When no log is wanted, the temporary folder stands in as the log folder so that the check
  // passes, and m_bWriteLog is then cleared.
  std::string invalid =
      CheckRunSettings(dataDir, TemporaryFolder(), o.logDir.empty() ? TemporaryFolder() : o.logDir, &settings);
  if (!invalid.empty()) {
    err << "quarrimend-cli: " << invalid << "\n";
    return kExitNotFound;
  }
  settings.m_bWriteLog = !o.logDir.empty();
  // The display's last message is the best reason available when the start fails.
  if (!session.StartRun(settings)) {
    err << "quarrimend-cli: "
        << (display.messages.empty() ? std::string("the run could not start") : display.messages.back())
        << "\n";
    return kExitNotFound;
  }
  // Blocks until the catalogue is complete; every lookup below depends on it.
  session.WaitForScan();
  if (o.verbose) {
    for (const std::string& line : display.output) err << line << '\n';
    err << "log: " << (settings.m_bWriteLog ? session.m_log.FileName() : std::string("none (see --log-dir)"))
        << '\n';
  }

  const Catalogue& catalogue = session.m_catalogue;
  if (name == "catalogue") {
    out << catalogue.TreeText();
    return kExitOk;
  }
  if (name == "export") return Export(session, o, err);

  // The database node: under the data-folder node, under the root.
  NodeId root = catalogue.FindChild(kNoNode, "MYSQL database");
  const CatalogueNode* rootNode = catalogue.Node(root);
  NodeId dataNode = rootNode && !rootNode->children.empty() ? rootNode->children.front() : kNoNode;
  const std::string& database = o.positional[2];
  const std::string& object = o.positional[3];
  NodeId databaseNode = FindChildNamed(catalogue, dataNode, database);
  if (databaseNode == kNoNode) {
    err << "quarrimend-cli: no database " << database << " in " << dataDir << "\n";
    return kExitNotFound;
  }

  const char* group = name == "view" ? "Views" : name == "trigger" ? "Trigger" : "Tables";
  const char* kind = name == "view" ? "view" : name == "trigger" ? "trigger" : "table";
  NodeId groupNode = catalogue.FindChild(databaseNode, group);
  NodeId target = groupNode == kNoNode ? kNoNode : FindChildNamed(catalogue, groupNode, object);
  // A table missing from the catalogue can still be read with --ddl: it is added under the
  // database with the name its files use, and the supplied definition stands in for the one the
  // files lack.
  if (!o.ddl.empty()) {
    const StatementTable* statement =
        FindStatementTable(statements, DecodeFileName(catalogue.Node(databaseNode)->label), DecodeFileName(object));
    if (!statement) {
      err << "quarrimend-cli: " << o.ddl << " holds no CREATE TABLE statement of " << object << "\n";
      return kExitNotFound;
    }
    session.SetSuppliedDefinitions({*statement});
    if (target == kNoNode) target = session.AddSuppliedTable(databaseNode, StoredTableName(catalogue, databaseNode, object));
  }
  // keys prints from the table's "Keys" child node, which must exist.
  if (name == "keys" && target != kNoNode) target = catalogue.FindChild(target, "Keys");
  if (target == kNoNode) {
    err << "quarrimend-cli: no " << kind << " " << object << " in database " << database << "\n";
    return kExitNotFound;
  }

  // rows --exact prints values kept on BLOB pages in full; the record list's
  // placeholders otherwise.
  session.SetExternalValues(name == "rows" && o.exact ? ExternalValues::kReadInFull : ExternalValues::kPlaceholder);
  session.SetRowSelection(o.deleted ? RowSelection::kDeleted : RowSelection::kLive);
  session.SetPageScan(o.scan);
  // Clicking the node as the window would loads the table and its first batch into the session's
  // pager.
  session.OnCatalogueItemClick(session.ItemOfNode(target));
  const CatalogueNode& node = *catalogue.Node(target);
  if (name == "view" || name == "trigger") {
    std::string text;
    if (name == "view") {
      text = BuildViewScript(catalogue.m_viewFiles[node.entry]);
    } else {
      const TriggerEntry& t = catalogue.m_triggers[node.entry];
      text = BuildTriggerScript(JoinPath(t.folder, t.fileName));
    }
    out << text;
    // A script that does not end with a line break gets one, so the shell prompt starts on its own
    // line.
    if (!text.empty() && text.back() != '\n') out << '\n';
    return kExitOk;
  }
  if (name == "keys") {
    // A reader of its own, used for the definition only: the supplied --ddl one when there is one,
    // otherwise the one read from the table's files and the system tablespace.
    CTableReader reader(session.m_app.m_collations);
    if (const StatementTable* supplied = session.SuppliedDefinition(node.entry)) {
      reader.UseDefinition(supplied->definition, o.ddl);
    } else {
      reader.ReadTableDefinition(
          TableFiles{catalogue.TableBasePath(node.entry), catalogue.TableDictionaryName(node.entry)},
          &session.systemTablespace());
    }
    PrintCells(std::vector<std::string>(std::begin(kStructureHeadings), std::end(kStructureHeadings)), out);
    for (const std::vector<std::string>& row : StructureListing(reader.definition(), session.m_app.m_collations))
      PrintCells(row, out);
    return kExitOk;
  }
  // Every command but rows has returned above, so only rows reaches this point.
  return PrintRows(session, o, object, out, err);
}

}  // namespace qm
