// The collation table: for each collation number, the minimum and maximum
// bytes per character, the collation's name and its character set's name.
//
// File "collation (2)": records of little-endian u32 fields until the end of
// the file: number, minimum bytes, maximum bytes, name length, name, character
// set name length, character set name.
#ifndef QUARRIMEND_ENGINE_COLLATIONS_H_
#define QUARRIMEND_ENGINE_COLLATIONS_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/byte_view.h"

namespace qm {

struct CHARSETDEF {
  uint32_t minBytes = 0;
  uint32_t maxBytes = 0;
  std::string collationName;
  std::string charsetName;
};

constexpr const char kCollationFileName[] = "collation (2)";

class CollationTable {
 public:
  CollationTable() { Touch(); }
  // Parses the file image; a damaged tail is dropped, earlier records stay.
  // Returns the number of records read.
  size_t Parse(ByteView file);
  // Loads from path; false when the file cannot be read.
  bool LoadFile(const std::string& path);
  // Looks for the file in the current folder, then beside the executable,
  // then in the installed data folder. Returns the path used, or empty.
  std::string LoadFromKnownPlaces();

  // Lookups of an unknown number give a record of zeros and empty names;
  // the utf8mb4 collations only MySQL 8 numbers (255 to 309) are known
  // whatever the table holds.
  const CHARSETDEF& Lookup(uint32_t collation) const;
  bool Contains(uint32_t collation) const { return map_.count(collation) != 0; }
  // The number of the collation named name (case ignored); 0 when unknown.
  uint32_t FindCollation(const std::string& name) const;
  // The default collation of a character set named charsetName: its
  // "_general_ci" collation (latin1's is latin1_swedish_ci, binary's is
  // binary), else its lowest-numbered one; 0 when unknown.
  uint32_t DefaultCollationOf(const std::string& charsetName) const;
  size_t size() const { return map_.size(); }
  void Add(uint32_t collation, CHARSETDEF def) {
    map_[collation] = std::move(def);
    Touch();
  }
  // Different for every content a table has had (a copy shares its
  // original's): users may remember what they derived from a lookup.
  uint64_t stamp() const { return stamp_; }

  // The file image of a table (used by the generator's tests).
  std::vector<uint8_t> Serialize() const;

 private:
  void Touch();

  std::map<uint32_t, CHARSETDEF> map_;
  uint64_t stamp_ = 0;
};

}  // namespace qm

#endif  // QUARRIMEND_ENGINE_COLLATIONS_H_
