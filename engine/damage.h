// What a reader passes over because it could not read it: a record, a page,
// a chain of blocks or pages, or a whole table. Readers report every such
// thing to a DamageSink and go on with what they can read; the run decides
// what the user sees (a line per table in the output pane and the log, a
// summary and an exit status in the command-line tool).
#ifndef QUARRIMEND_ENGINE_DAMAGE_H_
#define QUARRIMEND_ENGINE_DAMAGE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace qm {

// What was passed over.
enum class DamageUnit : uint8_t {
  kRecord,  // one record (its row is missing)
  kPage,    // one page (its records are missing)
  kChain,   // a chain of blocks or pages (the rest of one value or record)
  kTable,   // the whole table: no rows can be read from it
  kNote,    // nothing skipped: how the reader got past damage, or rows it
            // read from places the normal paths do not reach
};

struct DamageEvent {
  std::string file;     // the file the damage lies in
  uint64_t offset = 0;  // where in it (bytes from the start of the file)
  DamageUnit unit = DamageUnit::kRecord;
  std::string problem;  // what was wrong, e.g. "record header out of the page"
};

class DamageSink {
 public:
  virtual ~DamageSink() = default;
  virtual void Report(const DamageEvent& event) = 0;
};

// A sink that passes nothing on (readers take a sink; this one is for
// callers that do not care).
class IgnoreDamage : public DamageSink {
 public:
  void Report(const DamageEvent&) override {}
};

// The damage of one table, each place counted once however often a page of
// rows is read again.
class DamageReport : public DamageSink {
 public:
  void Report(const DamageEvent& event) override;

  bool empty() const { return events_.empty(); }
  const std::vector<DamageEvent>& events() const { return events_; }
  size_t Count(DamageUnit unit) const;
  void Clear();

  // "3 records skipped on damaged pages, 1 page skipped" style: what was
  // skipped, by unit, for the one-line summary of a table. Empty when
  // nothing was.
  std::string Summary() const;
  // One line per event: file, offset, what was wrong, what was skipped.
  std::vector<std::string> Details() const;

 private:
  std::vector<DamageEvent> events_;
  std::map<std::tuple<std::string, uint64_t, uint8_t, std::string>, bool> seen_;
};

// "record", "page", "chain", "table".
const char* DamageUnitName(DamageUnit unit);

}  // namespace qm

#endif  // QUARRIMEND_ENGINE_DAMAGE_H_
