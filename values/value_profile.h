// What the values of a table's columns look like, learnt from a sample of
// its rows: the range of each column's numbers, dates and times, the
// magnitudes of its floating-point numbers, the lengths of its strings and
// the kinds of bytes they hold, whether it holds NULLs. A row fits the
// profile when each of its values lies within what was seen, widened by a
// margin. Used to choose among readings of damaged bytes that are all
// valid by the format's rules: a reading whose values look like none of
// the live rows' is the less likely one.
#ifndef QUARRIMEND_VALUES_VALUE_PROFILE_H_
#define QUARRIMEND_VALUES_VALUE_PROFILE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "values/value.h"

namespace qm {

class ValueProfile {
 public:
  // Rows with fewer than this many values seen say too little.
  static constexpr size_t kMinRows = 20;

  explicit ValueProfile(size_t columns) : columns_(columns) {}

  void Add(const ValueRow& row);
  size_t rows() const { return rows_; }
  // Whether enough rows were added for Fits to tell rows apart.
  bool Informative() const { return rows_ >= kMinRows; }
  // Whether every known value of row lies within the profile (always true
  // while not Informative).
  bool Fits(const ValueRow& row) const;

 private:
  struct Column {
    size_t values = 0;  // non-NULL values seen
    bool nulls = false;
    // Numbers, dates and times as one number each.
    bool numbers = false;
    double least = 0, most = 0;
    bool negative = false, zero = false;
    // Floating-point numbers: their binary exponents.
    bool magnitudes = false;
    int leastExponent = 0, mostExponent = 0;
    // Strings: lengths in bytes, and the kinds of bytes seen (bit per kind).
    bool strings = false;
    size_t shortest = 0, longest = 0;
    uint32_t byteKinds = 0;
  };
  bool ColumnFits(const Column& c, const Value& v) const;

  std::vector<Column> columns_;
  size_t rows_ = 0;
};

}  // namespace qm

#endif  // QUARRIMEND_VALUES_VALUE_PROFILE_H_
