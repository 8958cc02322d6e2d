/*
 * Implements DamageReport, a sink that keeps each distinct event once, in report order, and turns
 * the kept events into text. Report drops any event whose file, offset, unit and problem equal one
 * already kept, so reading a page again adds nothing. Summary and Details only read the kept list.
 * Clear empties the list and the seen keys together; if only the list were emptied, later reports
 * of old places would still be dropped.
 */
#include "engine/damage.h"

#include <algorithm>
#include <utility>

namespace qm {

const char* DamageUnitName(DamageUnit unit) {
  switch (unit) {
    case DamageUnit::kRecord: return "record";
    case DamageUnit::kPage: return "page";
    case DamageUnit::kChain: return "chain";
    case DamageUnit::kTable: return "table";
    case DamageUnit::kNote: return "note";
  }
  // Reached only for a value outside the listed enumerators, such as one made by a cast.
  return "record";
}

void DamageReport::Report(const DamageEvent& event) {
  auto key = std::make_tuple(event.file, event.offset, static_cast<uint8_t>(event.unit), event.problem);
  // emplace sets .second to false when the key is already present, so a duplicate never reaches
  // events_.
  if (!seen_.emplace(key, true).second) return;
  events_.push_back(event);
}

size_t DamageReport::Count(DamageUnit unit) const {
  size_t n = 0;
  for (const DamageEvent& e : events_)
    if (e.unit == unit) ++n;
  return n;
}

void DamageReport::Clear() {
  events_.clear();
  seen_.clear();
}

std::string DamageReport::Summary() const {
  // A table that could not be read at all: say why (the first reason).
  for (const DamageEvent& e : events_)
    if (e.unit == DamageUnit::kTable) return "not read: " + e.problem;
  std::string text;
  const DamageUnit order[] = {DamageUnit::kRecord, DamageUnit::kPage, DamageUnit::kChain};
  for (DamageUnit unit : order) {
    size_t n = Count(unit);
    if (n == 0) continue;
    if (!text.empty()) text += ", ";
    // Example: 3 records and 1 page give "3 damaged records skipped, 1 damaged page skipped".
    text += std::to_string(n) + " damaged " + DamageUnitName(unit) + (n == 1 ? "" : "s") + " skipped";
  }
  // Each note once, with the number of places it was made for.
  std::vector<std::pair<std::string, size_t>> notes;
  for (const DamageEvent& e : events_) {
    if (e.unit != DamageUnit::kNote) continue;
    // A linear search keeps notes in the order they were first reported.
    auto same = std::find_if(notes.begin(), notes.end(), [&](const auto& n) { return n.first == e.problem; });
    if (same != notes.end())
      ++same->second;
    else
      notes.emplace_back(e.problem, 1);
  }
  for (const auto& [problem, times] : notes) {
    if (!text.empty()) text += "; ";
    text += problem;
    // A note made at 2 places reads "its text (2 places)".
    if (times > 1) text += " (" + std::to_string(times) + " places)";
  }
  return text;
}

std::vector<std::string> DamageReport::Details() const {
  std::vector<std::string> lines;
  for (const DamageEvent& e : events_)
    lines.push_back(e.file + " at byte " + std::to_string(e.offset) + ": " + e.problem +
                    (e.unit == DamageUnit::kNote ? std::string() : std::string(" (") + DamageUnitName(e.unit) + " skipped)"));
  return lines;
}

}  // namespace qm
