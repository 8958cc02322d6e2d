// Reading the JSON documents of a MySQL 8 data dictionary (SDI): members of
// a given type with a fallback, the "key=value;" property lists the
// dictionary keeps in strings, and the numbers both readers of those
// documents (the InnoDB record layout, the table definition) share.
#ifndef QUARRIMEND_ENGINE_SDI_JSON_H_
#define QUARRIMEND_ENGINE_SDI_JSON_H_

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

namespace qm {

// A column's "hidden": 1 visible, 2 added by the storage engine (DB_ROW_ID,
// DB_TRX_ID, DB_ROLL_PTR, FTS_DOC_ID), 3 hidden by the server (a
// functional index's), 4 declared INVISIBLE.
constexpr int kSdiHiddenBySe = 2;
constexpr int kSdiHiddenBySql = 3;
constexpr int kSdiHiddenByUser = 4;
// An index element's length when it holds the whole column.
constexpr uint64_t kSdiWholeColumn = 0xFFFFFFFF;

// object[key] as T (a string, a bool, or a number type); fallback when
// object is no object, lacks the key or holds another kind of value.
template <typename T>
T SdiMember(const nlohmann::json& object, const char* key, T fallback) {
  if (!object.is_object()) return fallback;
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if constexpr (std::is_same_v<T, std::string>) {
    return it->is_string() ? it->get<std::string>() : fallback;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean()) return it->get<bool>();
    return it->is_number() ? it->get<int64_t>() != 0 : fallback;
  } else {
    return it->is_number() ? it->get<T>() : fallback;
  }
}

// The value of key in a "key=value;key=value;" property list (an empty
// string when it is not there).
inline std::string SdiProperty(const std::string& properties, const std::string& key) {
  size_t pos = 0;
  // Each turn moves past one ';'.
  while (pos < properties.size()) {
    size_t end = properties.find(';', pos);
    if (end == std::string::npos) end = properties.size();
    size_t eq = properties.find('=', pos);
    if (eq != std::string::npos && eq < end && properties.compare(pos, eq - pos, key) == 0)
      return properties.substr(eq + 1, end - eq - 1);
    pos = end + 1;
  }
  return std::string();
}

// The property as a decimal number; 0 when it is missing, not a number or
// beyond 64 bits.
inline uint64_t SdiPropertyNumber(const std::string& properties, const std::string& key) {
  uint64_t v = 0;
  for (char c : SdiProperty(properties, key)) {
    if (c < '0' || c > '9' || v > (UINT64_MAX - 9) / 10) return 0;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v;
}

}  // namespace qm

#endif  // QUARRIMEND_ENGINE_SDI_JSON_H_
