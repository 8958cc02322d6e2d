// The data dictionary of the system tablespace: SYS_TABLES, SYS_COLUMNS,
// SYS_INDEXES and SYS_FIELDS, B-trees in the redundant format whose roots are
// fixed pages of ibdata1.
#ifndef QUARRIMEND_INNODB_DICTIONARY_H_
#define QUARRIMEND_INNODB_DICTIONARY_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/collations.h"
#include "innodb/page.h"

namespace qm {

enum class DictionaryKind : uint8_t { SysTables = 0, SysColumns = 1, SysIndexes = 2, SysFields = 3 };

// Root pages of the dictionary trees in ibdata1.
constexpr uint32_t kSysTablesRoot = 8;
constexpr uint32_t kSysColumnsRoot = 10;
constexpr uint32_t kSysIndexesRoot = 11;
constexpr uint32_t kSysFieldsRoot = 12;

struct RollPointer {
  bool insert = false;
  uint8_t segment = 0;
  uint32_t page = 0;
  uint16_t offset = 0;
};

struct SysTableEntry {
  std::string name;  // database/table, as stored (the file-name encoding)
  uint8_t trxId[6] = {};
  RollPointer rollPointer;
  uint64_t tableId = 0;
  uint32_t columnCount = 0;  // without the compact-format flag
  bool compactFormat = false;  // bit 31 of N_COLS
  uint32_t type = 0;
  uint64_t mixId = 0;
  uint32_t mixLength = 0;
  uint32_t spaceId = 0;
};

struct SysColumnEntry {
  uint64_t tableId = 0;
  uint32_t position = 0;
  uint8_t trxId[6] = {};
  RollPointer rollPointer;
  std::string name;
  uint32_t mainType = 0;
  uint32_t preciseType = 0;
  uint32_t length = 0;
  uint32_t precision = 0;
  uint32_t minBytesPerChar = 0;
  uint32_t maxBytesPerChar = 0;
  uint32_t multiByteLengths = 0;  // minimum + 5 * maximum
};

struct SysIndexEntry {
  uint64_t tableId = 0;
  uint64_t indexId = 0;
  uint8_t trxId[6] = {};
  RollPointer rollPointer;
  std::string name;
  uint32_t fieldCount = 0;
  uint32_t type = 0;  // bit 0: clustered, bit 1: unique
  uint32_t spaceId = 0;
  uint32_t rootPage = 0;
};

struct SysFieldEntry {
  uint64_t indexId = 0;
  uint32_t position = 0;
  uint32_t prefixLength = 0;  // bytes of a column prefix; 0 for the whole column
  std::string columnName;
};

struct Dictionary {
  std::vector<SysTableEntry> tables;
  std::vector<SysColumnEntry> columns;
  std::vector<SysIndexEntry> indexes;
  std::vector<SysFieldEntry> fields;
};

// Reads the records of one dictionary tree and appends them to the list of
// kind. Nothing is appended when the root is not a B-tree page or no leaf is
// reached. Checks *stop between pages.
void LoadDictionaryIndex(const Tablespace& space, uint32_t root, DictionaryKind kind,
                         const CollationTable& collations, Dictionary* dictionary,
                         const std::atomic<bool>* stop = nullptr);

// (minimum, maximum) bytes per character of a collation; (0, 0) when unknown.
void LookupCollation(const CollationTable& collations, uint32_t collation, uint32_t* minimum,
                     uint32_t* maximum);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_DICTIONARY_H_
