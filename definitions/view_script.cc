#include "definitions/view_script.h"

#include <cstdint>
#include <vector>

#include "definitions/definition_text.h"
#include "definitions/file_name.h"
#include "engine/byte_view.h"
#include "engine/file.h"
#include "engine/text.h"

namespace qm {

namespace {

// A view file holds a few lines of text; anything longer than this is not one.
constexpr size_t kMaxViewFileSize = 64u << 20;

constexpr std::string_view kStatementStart =
    "CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`localhost` SQL SECURITY DEFINER VIEW `";

// name inside back quotes, a back quote in it doubled.
std::string QuoteIdentifierBody(const std::string& name) {
  std::string out;
  for (char c : name) {
    out.push_back(c);
    if (c == '`') out.push_back('`');
  }
  return out;
}

// The clause the file's with_check_option line stands for (0 none, 1 LOCAL,
// 2 CASCADED); without it the recreated view would accept rows the original
// refused.
std::string CheckOptionClause(ByteView file) {
  bool found = false;
  std::string_view value = FirstLineValue(file, "with_check_option=", &found).chars();
  if (value == "1") return " WITH LOCAL CHECK OPTION";
  if (value == "2") return " WITH CASCADED CHECK OPTION";
  return std::string();
}

}  // namespace

std::string ViewNameFromPath(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = file.rfind('.');
  if (dot == std::string::npos) return std::string();
  return DecodeFileName(file.substr(0, dot));
}

std::string BuildViewScriptFromText(const std::string& path, std::string_view bytes) {
  ByteView file(bytes);
  bool found = false;
  ByteView query = FirstLineValue(file, "query=", &found);
  std::string statement(kStatementStart);
  statement += QuoteIdentifierBody(ViewNameFromPath(path));
  statement += "` AS ";
  statement += Utf8OrCp1252(UnescapeValue(query));
  statement += CheckOptionClause(file);
  statement += ";";
  return statement;
}

namespace {

// The ALGORITHM clause of the file's algorithm line. MariaDB and MySQL
// number the algorithms differently; a file MariaDB wrote names its version.
std::string AlgorithmClause(ByteView file) {
  bool found = false;
  std::string_view value = FirstLineValue(file, "algorithm=", &found).chars();
  bool mariadb = false;
  FirstLineValue(file, "mariadb-version=", &mariadb);
  if (value == "1") return mariadb ? "MERGE" : "TEMPTABLE";
  if (value == "2") return mariadb ? "TEMPTABLE" : "MERGE";
  return "UNDEFINED";
}

// The SQL SECURITY clause of the file's suid line (0 INVOKER; 1, and 2 for
// a view created without the clause, DEFINER).
std::string SecurityClause(ByteView file) {
  bool found = false;
  return FirstLineValue(file, "suid=", &found).chars() == "0" ? "INVOKER" : "DEFINER";
}

}  // namespace

bool StoredViewFromText(const std::string& path, std::string_view bytes, StoredView* view) {
  *view = StoredView();
  ByteView file(bytes);
  bool found = false;
  ByteView query = FirstLineValue(file, "query=", &found);
  if (!found || query.empty()) return false;
  view->name = ViewNameFromPath(path);
  view->algorithm = AlgorithmClause(file);
  view->security = SecurityClause(file);
  view->query = UnescapeValue(query);
  view->queryUtf8 = UnescapeValue(FirstLineValue(file, "view_body_utf8=", &found));
  view->checkOption = CheckOptionClause(file);
  view->context.clientCharset = CharsetNameOrEmpty(FirstLineValue(file, "client_cs_name=", &found).chars());
  view->context.connectionCollation =
      CharsetNameOrEmpty(FirstLineValue(file, "connection_cl_name=", &found).chars());
  return true;
}

bool ReadStoredView(const std::string& path, StoredView* view) {
  std::vector<uint8_t> bytes;
  if (!ReadFilePrefix(path, kMaxViewFileSize, &bytes)) {
    *view = StoredView();
    return false;
  }
  return StoredViewFromText(path, ByteView(bytes).chars(), view);
}

std::string CreateViewStatement(const StoredView& view, std::string_view name, std::string_view query) {
  std::string statement = "CREATE ALGORITHM=" + view.algorithm + " SQL SECURITY " + view.security + " VIEW `" +
                          QuoteIdentifierBody(std::string(name)) + "` AS ";
  statement += query;
  statement += view.checkOption;
  return statement;
}

std::string ViewStatementWithoutDefinerFromText(const std::string& path, std::string_view bytes) {
  StoredView view;
  if (!StoredViewFromText(path, bytes, &view)) return std::string();
  return CreateViewStatement(view, view.name, Utf8OrCp1252(view.query));
}

std::string ViewStatementWithoutDefiner(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadFilePrefix(path, kMaxViewFileSize, &bytes)) return std::string();
  return ViewStatementWithoutDefinerFromText(path, ByteView(bytes).chars());
}

std::string BuildViewScript(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadFilePrefix(path, kMaxViewFileSize, &bytes)) return std::string();
  return BuildViewScriptFromText(path, ByteView(bytes).chars());
}

}  // namespace qm
