// Table documents of the SDI written by hand: the clustered index's fields
// in record order, its root, instant changes; the definition they give (type
// numbers, ENUM labels, hidden columns and indexes, key prefixes); the
// description of the record from both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definitions/sdi_definition.h"
#include "engine/collations.h"
#include "engine/sdi_json.h"
#include "innodb/sdi.h"

namespace qm {
namespace {

// A column of a table document: name, dictionary type, hidden, length in
// bytes, nullable, collation, extra members.
std::string Column(const std::string& name, int type, int hidden, int length, bool nullable, int collation,
                   const std::string& extra = "") {
  // Builds one column object by plain string joining, so name and extra go in unescaped and must
  // not hold quotes; extra must begin with a comma. Precision, scale, signedness and the virtual
  // flag are fixed for every column built here.
  return "{\"name\":\"" + name + "\",\"type\":" + std::to_string(type) + ",\"hidden\":" + std::to_string(hidden) +
         ",\"char_length\":" + std::to_string(length) + ",\"is_nullable\":" + (nullable ? "true" : "false") +
         ",\"is_unsigned\":false,\"is_virtual\":false,\"collation_id\":" + std::to_string(collation) +
         ",\"numeric_precision\":10,\"numeric_scale\":0,\"datetime_precision_null\":1" + extra + "}";
}

// column_opx is a zero-based position in the columns array. In Document, the PRIMARY elements 0,
// 3, 4, 1, 5 name id, DB_TRX_ID, DB_ROLL_PTR, name and e, in that order. Every element gets order
// 2.
std::string Element(int column, int64_t length, bool hidden) {
  return "{\"column_opx\":" + std::to_string(column) + ",\"length\":" + std::to_string(length) +
         ",\"hidden\":" + (hidden ? "true" : "false") + ",\"order\":2}";
}

// The largest unsigned 32-bit value. Every hidden element here is given this length, while the key
// k's visible element on name is given 12.
constexpr int64_t kWhole = 4294967295;

// id INT, name VARCHAR(10) utf8mb4, FTS_DOC_ID, DB_TRX_ID, DB_ROLL_PTR,
// e ENUM('a','bé'), clustered on id, a key on a prefix of name, a FULLTEXT
// key's hidden index. tablePrivate: the table's se_private_data.
std::string Document(const std::string& tablePrivate = "", const std::string& columnPrivate = "") {
  // Columns with hidden 1 are the user's and those with hidden 2 are the engine's. The ENUM's
  // labels are given in encoded form; ReadSdiDefinition is expected to turn them into the values
  // checked in ColumnsKeysAndTypes. columnPrivate is appended to name, so the instant cases put
  // their column properties there.
  const std::string columns = "[" + Column("id", 4, 1, 11, false, 8) + "," +
                              Column("name", 16, 1, 40, true, 255, columnPrivate) + "," +
                              Column("FTS_DOC_ID", 9, 2, 0, false, 63) + "," + Column("DB_TRX_ID", 10, 2, 6, false, 63) +
                              "," + Column("DB_ROLL_PTR", 9, 2, 7, false, 63) + "," +
                              Column("e", 22, 1, 3, false, 255,
                                     ",\"elements\":[{\"name\":\"YQ==\",\"index\":1},{\"name\":\"YsOp\",\"index\":2}]") +
                              "]";
  // PRIMARY's elements leave out FTS_DOC_ID, whose only element is in the hidden FTS_DOC_ID_INDEX.
  // That index carries no se_private_data. k holds a 12-byte prefix of name followed by id as a
  // hidden element.
  const std::string indexes =
      "[{\"name\":\"PRIMARY\",\"type\":1,\"hidden\":false,\"se_private_data\":\"id=70;root=4;space_id=3;\","
      "\"elements\":[" + Element(0, 4, false) + "," + Element(3, kWhole, true) + "," + Element(4, kWhole, true) + "," +
      Element(1, kWhole, true) + "," + Element(5, kWhole, true) + "]},"
      "{\"name\":\"k\",\"type\":3,\"hidden\":false,\"se_private_data\":\"id=71;root=5;\","
      "\"elements\":[" + Element(1, 12, false) + "," + Element(0, kWhole, true) + "]},"
      "{\"name\":\"FTS_DOC_ID_INDEX\",\"type\":2,\"hidden\":true,\"elements\":[" + Element(2, kWhole, true) + "]}]";
  // tablePrivate goes inside the quoted se_private_data string, so it takes the same
  // semicolon-separated key=value form as the index properties.
  return "{\"dd_object_type\":\"Table\",\"dd_object\":{\"name\":\"t\",\"engine\":\"InnoDB\",\"row_format\":2,"
         "\"collation_id\":255,\"se_private_data\":\"" + tablePrivate + "\",\"columns\":" + columns +
         ",\"indexes\":" + indexes + "}}";
}

TEST(Sdi, ClusteredIndexFieldsInRecordOrder) {
  SdiClusteredIndex index;
  ASSERT_TRUE(ReadSdiClusteredIndex(Document(), &index));
  // root and indexId come from the "root=4" and "id=70" pairs of PRIMARY's se_private_data;
  // space_id is not checked.
  EXPECT_EQ(index.root, 4u);
  EXPECT_EQ(index.indexId, 70u);
  EXPECT_FALSE(index.alteredInstantly);
  std::vector<std::string> names;
  for (const SdiIndexField& f : index.fields) names.push_back(f.column);
  // FTS_DOC_ID, which the elements leave out, follows the listed fields.
  EXPECT_EQ(names, (std::vector<std::string>{"id", "DB_TRX_ID", "DB_ROLL_PTR", "name", "e", "FTS_DOC_ID"}));
  // An INT's length of 4 is no prefix of its display width of 11.
  EXPECT_EQ(index.fields[0].prefixBytes, 0u);
  // The sixth field is FTS_DOC_ID, which was added after the listed elements rather than read from
  // them.
  EXPECT_TRUE(index.fields[5].hiddenBySe);
}

// A table_id pair alone does not mark the table as instantly altered. An instant_col pair on the
// table does, and so does version_added or version_dropped on a column.
TEST(Sdi, InstantChangesAreNoticed) {
  const struct {
    const char* tablePrivate;
    const char* columnPrivate;
    bool altered;
  } cases[] = {
      {"", ",\"se_private_data\":\"table_id=9;\"", false},
      {"instant_col=1;", "", true},
      {"", ",\"se_private_data\":\"table_id=9;version_added=1;physical_pos=5;\"", true},
      {"", ",\"se_private_data\":\"version_dropped=2;physical_pos=3;\"", true},
  };
  // SCOPED_TRACE labels any failure with the case's property text, since the cases share one loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tablePrivate) + c.columnPrivate);
    SdiClusteredIndex index;
    ASSERT_TRUE(ReadSdiClusteredIndex(Document(c.tablePrivate, c.columnPrivate), &index));
    EXPECT_EQ(index.alteredInstantly, c.altered);
  }
}

// The documents are, in order: empty text, an array, an object without lists, empty lists, an
// element whose column_opx 3 names no column, and lists of the wrong JSON types. Each must make
// ReadSdiClusteredIndex return false.
TEST(Sdi, DocumentsThatDescribeNoIndex) {
  for (const std::string& doc : {std::string(), std::string("[1,2]"), std::string("{\"dd_object\":{}}"),
                                 std::string("{\"dd_object\":{\"columns\":[],\"indexes\":[]}}"),
                                 std::string("{\"dd_object\":{\"columns\":[],\"indexes\":[{\"elements\":[{\"column_opx\":3}]}]}}"),
                                 std::string("{\"dd_object\":{\"columns\":5,\"indexes\":\"x\"}}")}) {
    SCOPED_TRACE(doc);
    SdiClusteredIndex index;
    EXPECT_FALSE(ReadSdiClusteredIndex(doc, &index));
  }
}

// A key matches only whole, so "xroot" does not yield root. The last pair is read without a
// trailing semicolon, and a missing key gives an empty string.
TEST(Sdi, PropertyLists) {
  EXPECT_EQ(SdiProperty("id=70;root=4;space_id=3;", "root"), "4");
  EXPECT_EQ(SdiProperty("id=70;root=4;space_id=3;", "id"), "70");
  EXPECT_EQ(SdiProperty("id=70;root=4", "root"), "4");
  EXPECT_EQ(SdiProperty("xroot=4;", "root"), "");
  EXPECT_EQ(SdiProperty("", "root"), "");
  EXPECT_EQ(SdiPropertyNumber("root=4;", "root"), 4u);
  // SdiPropertyNumber gives 0 both for trailing characters and, on the next line, for twenty
  // nines, a value larger than 2^64-1.
  EXPECT_EQ(SdiPropertyNumber("root=4x;", "root"), 0u);
  EXPECT_EQ(SdiPropertyNumber("root=99999999999999999999;", "root"), 0u);
}

TEST(SdiDefinition, ColumnsKeysAndTypes) {
  CollationTable collations;
  // Only collation 8 is registered, yet name's collation 255 is still kept as its charset below.
  collations.Add(8, CHARSETDEF{1, 1, "latin1_swedish_ci", "latin1"});
  TableDefinition def;
  std::string error;
  ASSERT_TRUE(ReadSdiDefinition(Document(), collations, &def, &error)) << error;
  // The engine's columns are left out.
  ASSERT_EQ(def.m_columns.size(), 3u);
  const COLUMNDEF& id = def.m_columns[0];
  EXPECT_EQ(id.name, "id");
  EXPECT_EQ(id.type, kTypeLong);
  // length is copied from char_length: 11 for id, and 40 (not 10) for name.
  EXPECT_EQ(id.length, 11u);
  EXPECT_TRUE(id.IsSigned());
  // id is the only visible element of PRIMARY, hence its primary mark.
  EXPECT_EQ(id.primary, 1);
  const COLUMNDEF& name = def.m_columns[1];
  EXPECT_EQ(name.type, kTypeVarchar);
  EXPECT_EQ(name.length, 40u);
  EXPECT_EQ(name.charset, 255u);
  EXPECT_EQ(name.nullable, 1);
  const COLUMNDEF& e = def.m_columns[2];
  EXPECT_EQ(e.type, kTypeEnum);
  EXPECT_EQ(e.values, (std::vector<std::string>{"a", "bé"}));
  EXPECT_EQ(e.valueListText, "'a','bé'");
  EXPECT_EQ(def.m_engineCode, kEngineInnoDB);
  EXPECT_EQ(def.m_rowFormat, kRowFormatDynamic);
  // PRIMARY and k; the hidden FTS_DOC_ID_INDEX is left out.
  ASSERT_EQ(def.m_keys.size(), 2u);
  // PRIMARY's index type 1 makes the key unique.
  EXPECT_TRUE(def.m_keys[0].IsUnique());
  ASSERT_EQ(def.m_keys[1].parts.size(), 1u);
  // k's visible element is column_opx 1 (name), which becomes fieldNumber 2: a one-based count
  // over the definition's three columns.
  EXPECT_EQ(def.m_keys[1].parts[0].fieldNumber, 2);
  // 12 bytes of a utf8mb4 column: 3 characters.
  EXPECT_EQ(def.m_keys[1].parts[0].prefixLength, 3);

  // The record: id, DB_TRX_ID, DB_ROLL_PTR, name, e, FTS_DOC_ID (8 bytes,
  // passed over).
  SdiClusteredIndex index;
  ASSERT_TRUE(ReadSdiClusteredIndex(Document(), &index));
  ClusteredFields fields;
  // A cell is a position in def.m_columns (0 id, 1 name, 2 e); engine fields are told apart by
  // their role instead.
  ASSERT_TRUE(DescribeColumnsFromSdi(def, index, collations, &fields));
  ASSERT_EQ(fields.physical.size(), 6u);
  EXPECT_EQ(fields.physical[0].cell, 0);
  EXPECT_EQ(fields.physical[1].role, FieldRole::kTrxId);
  EXPECT_EQ(fields.physical[2].role, FieldRole::kRollPointer);
  EXPECT_EQ(fields.physical[3].cell, 1);
  EXPECT_EQ(fields.physical[4].cell, 2);
  EXPECT_EQ(fields.physical[5].role, FieldRole::kDropped);
  // FTS_DOC_ID's char_length is 0, so its 8 bytes follow from its type 9, the one TypeNumbers maps
  // to kTypeLongLong.
  EXPECT_EQ(fields.physical[5].fixedLength, 8u);
}

// The elements list the columns as id, DB_TRX_ID, DB_ROLL_PTR, c, a, z. The record order expected
// below instead follows physical_pos 0 to 6, so physical_pos takes precedence over element order.
TEST(SdiDefinition, InstantColumnsInRecordOrder) {
  // id; c INT NULL added in row version 1 (default 9); a VARCHAR(10) NULL;
  // b CHAR(4) NOT NULL, dropped in version 1 (kept under a hidden name, not
  // among the index's elements); z INT NULL added before row versions came
  // (default NULL). Each column gives its place in the record.
  auto priv = [](const std::string& p) { return ",\"se_private_data\":\"" + p + "\""; };
  const std::string columns =
      "[" + Column("id", 4, 1, 11, false, 8, priv("physical_pos=0;")) + "," +
      Column("c", 4, 1, 11, true, 8, priv("default=80000009;physical_pos=5;version_added=1;")) + "," +
      Column("DB_TRX_ID", 10, 2, 6, false, 63, priv("physical_pos=1;")) + "," +
      Column("DB_ROLL_PTR", 9, 2, 7, false, 63, priv("physical_pos=2;")) + "," +
      Column("a", 16, 1, 10, true, 8, priv("physical_pos=3;")) + "," +
      Column("!hidden!_dropped_v1_p4_b", 29, 2, 4, false, 8, priv("physical_pos=4;version_dropped=1;")) + "," +
      Column("z", 4, 1, 11, true, 8, priv("default_null=1;physical_pos=6;")) + "]";
  const std::string document =
      "{\"dd_object_type\":\"Table\",\"dd_object\":{\"name\":\"t\",\"engine\":\"InnoDB\",\"row_format\":2,"
      "\"collation_id\":8,\"se_private_data\":\"instant_col=3;\",\"columns\":" + columns +
      ",\"indexes\":[{\"name\":\"PRIMARY\",\"type\":1,\"hidden\":false,\"se_private_data\":\"id=70;root=4;\","
      "\"elements\":[" + Element(0, 4, false) + "," + Element(2, kWhole, true) + "," + Element(3, kWhole, true) + "," +
      Element(1, kWhole, true) + "," + Element(4, kWhole, true) + "," + Element(6, kWhole, true) + "]}]}}";
  CollationTable collations;
  collations.Add(8, CHARSETDEF{1, 1, "latin1_swedish_ci", "latin1"});
  TableDefinition def;
  std::string error;
  ASSERT_TRUE(ReadSdiDefinition(document, collations, &def, &error)) << error;
  ASSERT_EQ(def.m_columns.size(), 4u);  // id, c, a, z
  SdiClusteredIndex index;
  ASSERT_TRUE(ReadSdiClusteredIndex(document, &index));
  EXPECT_TRUE(index.alteredInstantly);
  EXPECT_FALSE(index.orderUnknown);
  ClusteredFields fields;
  ASSERT_TRUE(DescribeColumnsFromSdi(def, index, collations, &fields));
  std::vector<std::string> names;
  for (const InnoColumnDesc& d : fields.physical) names.push_back(d.name);
  // The dropped column b is not among the elements, yet it appears at its physical_pos 4.
  EXPECT_EQ(names, (std::vector<std::string>{"id", "DB_TRX_ID", "DB_ROLL_PTR", "a", "!hidden!_dropped_v1_p4_b", "c", "z"}));
  const InnoColumnDesc& dropped = fields.physical[4];
  EXPECT_EQ(dropped.role, FieldRole::kDropped);
  EXPECT_EQ(dropped.fixedLength, 4u);
  EXPECT_FALSE(dropped.IsNullable());
  EXPECT_EQ(dropped.versionDropped, 1);
  const InnoColumnDesc& c = fields.physical[5];
  EXPECT_EQ(c.cell, 1);
  EXPECT_EQ(c.versionAdded, 1);
  EXPECT_TRUE(c.hasInstantDefault);
  EXPECT_FALSE(c.instantDefaultNull);
  // The default property's hex digits 80000009 are expected as the four bytes 0x80, 0, 0, 0x09.
  EXPECT_EQ(c.instantDefault, std::string("\x80\0\0\x09", 4));
  const InnoColumnDesc& z = fields.physical[6];
  // z has no version_added, and its default_null pair still gives it an instant default.
  EXPECT_TRUE(z.addedByV1);
  EXPECT_TRUE(z.hasInstantDefault);
  EXPECT_TRUE(z.instantDefaultNull);
  // Records hold the first five fields unless they say otherwise.
  CompactIndexLayout layout = CompactLayoutOf(fields.physical);
  EXPECT_TRUE(layout.mysqlInstant);
  EXPECT_EQ(layout.coreFields, 5u);
  // Among the first five fields (id, DB_TRX_ID, DB_ROLL_PTR, a, b), only a is nullable, and its
  // one flag bit fits in one byte.
  EXPECT_EQ(layout.coreNullBytes, 1u);
  EXPECT_EQ(layout.fields[4].droppedIn, 1);
  EXPECT_EQ(layout.fields[5].addedIn, 1);

  // Places of some columns only, or a key on a column's prefix: the order
  // of the record is not known.
  ASSERT_TRUE(ReadSdiClusteredIndex(Document("", priv("physical_pos=3;version_added=1;default_null=1;")), &index));
  // Only name carries a physical_pos here, and k is a prefix key.
  EXPECT_TRUE(index.orderUnknown);
}

// The documents carry only a columns list, with no indexes, engine or row format, and still read.
// Collation 63 is read although the collation table is empty.
TEST(SdiDefinition, TypeNumbers) {
  const struct {
    int dd;
    uint32_t type;
  } cases[] = {{1, kTypeDecimalOld}, {2, kTypeTiny},       {9, kTypeLongLong},  {18, kTypeTimestamp2},
               {19, kTypeDatetime2}, {20, kTypeTime2},     {21, kTypeNewDecimal}, {22, kTypeEnum},
               {23, kTypeSet},       {24, kTypeTinyBlob},  {27, kTypeBlob},     {29, kTypeString},
               {30, kTypeGeometry},  {31, kTypeJson},      {99, kTypeNull}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dd);
    std::string doc = "{\"dd_object_type\":\"Table\",\"dd_object\":{\"columns\":[" +
                      Column("c", c.dd, 1, 19, true, 63) + "]}}";
    TableDefinition def;
    std::string error;
    ASSERT_TRUE(ReadSdiDefinition(doc, CollationTable(), &def, &error)) << error;
    EXPECT_EQ(def.m_columns[0].type, c.type);
  }
}

// The cases are: text that is not JSON, a Tablespace object, no columns, and a table whose only
// column is the engine's hidden DB_ROW_ID.
TEST(SdiDefinition, DocumentsThatAreNoTable) {
  for (const std::string& doc :
       {std::string("not json"), std::string("{\"dd_object_type\":\"Tablespace\",\"dd_object\":{}}"),
        std::string("{\"dd_object_type\":\"Table\",\"dd_object\":{\"columns\":[]}}"),
        std::string("{\"dd_object_type\":\"Table\",\"dd_object\":{\"columns\":[" +
                    Column("DB_ROW_ID", 10, 2, 6, false, 63) + "]}}")}) {
    SCOPED_TRACE(doc);
    TableDefinition def;
    std::string error;
    EXPECT_FALSE(ReadSdiDefinition(doc, CollationTable(), &def, &error));
    // Each refusal must also explain itself through error.
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace qm
