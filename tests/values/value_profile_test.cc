// What a table's live values look like, and which values fit that.
#include "values/value_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

Value Signed(int64_t i) {
  Value v;
  v.kind = ValueKind::kSigned;
  v.i = i;
  return v;
}
Value Double(double d) {
  Value v;
  v.kind = ValueKind::kDouble;
  v.d = d;
  return v;
}
Value DateTime(uint32_t year, uint32_t month, uint32_t day, uint32_t hour) {
  Value v;
  v.kind = ValueKind::kDateTime;
  v.t.year = year;
  v.t.month = month;
  v.t.day = day;
  v.t.hour = hour;
  return v;
}
Value Text(const std::string& bytes) {
  Value v;
  v.kind = ValueKind::kString;
  v.bytes = bytes;
  return v;
}
// Null relies on a default-constructed Value reading as NULL. Unknown marks a value whose contents
// were lost, which the cases below expect to fit anywhere.
Value Null() { return Value(); }
Value Unknown() {
  Value v;
  v.kind = ValueKind::kUnknown;
  return v;
}

// The profile is built for five columns and learns each column's range, sign, magnitude, length,
// byte classes and NULLs from the rows added to it.
TEST(ValueProfileTest, FitsWhatLiveRowsLookLike) {
  // 100 rows: i 100..199, d 0.5..50 and never 0, a day in 2020, text
  // "row-N" (5 to 7 bytes of letters, punctuation and digits), n NULL
  // every tenth row.
  ValueProfile profile(5);
  for (int r = 0; r < 100; ++r)
    profile.Add({Signed(100 + r), Double((r + 1) * 0.5), DateTime(2020, 3, 1 + r % 28, r % 24),
                 Text("row-" + std::to_string(r)), r % 10 == 0 ? Null() : Signed(r)});
  // This row fits on its own. Each case below replaces one column of a copy of it, so a wrong
  // answer can only come from that column.
  const ValueRow like{Signed(150), Double(2.5), DateTime(2020, 3, 5, 1), Text("row-77"), Null()};
  // Column 0 held 100..199, a span of 99. The value 280 lies 81 above the top and fits; 320 lies
  // 121 above and does not. Strings were 5 to 7 bytes of lowercase letters, '-' and digits, so an
  // empty string, a 14-byte string, a capital letter or a byte above 127 does not fit.
  struct Case {
    const char* what;
    size_t column;
    Value value;
    bool fits;
  } cases[] = {
      {"as the live rows", 0, Signed(150), true},
      {"beyond the range by less than its span", 0, Signed(280), true},
      {"beyond the range by more than its span", 0, Signed(320), false},
      {"negative where none was", 0, Signed(-5), false},
      {"a double of a magnitude seen", 1, Double(30), true},
      {"a double far smaller than any seen", 1, Double(1e-300), false},
      {"a zero double where none was", 1, Double(0), false},
      {"a date within the year", 2, DateTime(2020, 4, 2, 0), true},
      {"a date in year 6424", 2, DateTime(6424, 1, 1, 0), false},
      {"the zero date", 2, DateTime(0, 0, 0, 0), false},
      {"a string of the bytes seen", 3, Text("row-1234"), true},
      {"an empty string where all had 5 or more bytes", 3, Text(""), false},
      {"a string twice as long as any", 3, Text("row-1234567890"), false},
      {"a string with capitals where none were", 3, Text("Row-1"), false},
      {"a string with bytes above 127 where none were", 3, Text("row-\xC3\xA9"), false},
      {"NULL where NULLs were", 4, Null(), true},
      {"NULL where none was", 0, Null(), false},
      {"a lost value fits anything", 0, Unknown(), true},
  };
  EXPECT_TRUE(profile.Fits(like));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ValueRow row = like;
    row[c.column] = c.value;
    EXPECT_EQ(profile.Fits(row), c.fits);
  }
  // Too few rows say nothing: everything fits.
  ValueProfile few(1);
  // Only kMinRows - 1 rows go in, one short of what the profile needs before it judges. So a value
  // far out of range fits, and so does NULL in a column that never held one.
  for (size_t r = 0; r + 1 < ValueProfile::kMinRows; ++r) few.Add({Signed(1)});
  EXPECT_TRUE(few.Fits({Signed(1000000)}));
  EXPECT_TRUE(few.Fits({Null()}));
}

}  // namespace
}  // namespace qm
