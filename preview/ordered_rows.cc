#include "preview/ordered_rows.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace qm {

namespace {

// Batches a reader may have read ahead of the consumer in its range.
constexpr size_t kBatchesAhead = 2;
// The most ranges a table is cut into. Ranges are small (a batch or two):
// the readers then work on ranges just ahead of the one handed over, and
// whole ranges are never held.
constexpr size_t kMaxRanges = 1u << 16;
// Ranges a reader may claim ahead of the one being handed over, per reader:
// what is read ahead stays within a few batches a reader.
constexpr size_t kRangesAheadPerReader = 2;

// Ends a walk over batches that comes back to a batch start it met before.
// The first starts are kept exactly (a loop back to any of them is caught
// before a row is read twice); past that many, only one start is kept at a
// time, replaced at every power of two of the steps, which still ends any
// loop (memory stays bounded whatever the table's size).
class LoopGuard {
 public:
  bool Seen(const RowBookmark& b) {
    std::pair<uint64_t, uint64_t> key{b.page, b.offset};
    if (exact_.size() < kExactStarts) return !exact_.insert(key).second;
    if (exact_.count(key) || (haveSaved_ && b == saved_)) return true;
    if (++steps_ >= power_ || !haveSaved_) {
      saved_ = b;
      haveSaved_ = true;
      power_ *= 2;
      steps_ = 0;
    }
    return false;
  }

 private:
  static constexpr size_t kExactStarts = 1u << 16;
  std::set<std::pair<uint64_t, uint64_t>> exact_;
  RowBookmark saved_;
  bool haveSaved_ = false;
  uint64_t steps_ = 0, power_ = 1;
};

// Passes a reader's damage to the report of the range it reads.
class RangeSink : public DamageSink {
 public:
  void Report(const DamageEvent& event) override {
    if (target) target->Report(event);
  }
  DamageSink* target = nullptr;
};

// A batch read, with its rows' texts when they are asked for.
struct ReadBatch {
  RowBatch rows;
  RowTexts texts;
};

// The rows' texts of a batch read, when rowText is set.
void MakeTexts(const RowTextFn& rowText, ReadBatch* read) {
  read->texts.text.clear();
  read->texts.ends.clear();
  if (!rowText) return;
  for (const ValueRow& row : read->rows.rows) {
    rowText(row, &read->texts.text);
    read->texts.ends.push_back(read->texts.text.size());
  }
}

// Makes the texts of a batch's rows as its source fills them.
class TextsAsFilled : public RowWatcher {
 public:
  TextsAsFilled(const RowTextFn& rowText, RowTexts* texts) : rowText_(rowText), texts_(texts) {}
  void Restarted() override {
    texts_->text.clear();
    texts_->ends.clear();
  }
  void RowDone(const ValueRow& row) override {
    rowText_(row, &texts_->text);
    texts_->ends.push_back(texts_->text.size());
  }

 private:
  const RowTextFn& rowText_;
  RowTexts* texts_;
};

// Reads the batch that starts at `at` (within the range when it has an
// end) into *read, with its rows' texts when rowText is set: made as the
// rows are filled, or after, when the source did not tell of every row.
void ReadWithTexts(RowSource& source, const RowBookmark& at, const RowBookmark* end, const RowTextFn& rowText,
                   ReadBatch* read) {
  read->texts.text.clear();
  read->texts.ends.clear();
  TextsAsFilled texts(rowText, &read->texts);
  read->rows.watcher = rowText ? &texts : nullptr;
  if (end) {
    source.ReadRangeBatch(at, *end, &read->rows);
  } else {
    source.ReadBatch(at, &read->rows);
  }
  read->rows.watcher = nullptr;
  if (read->texts.ends.size() != read->rows.rows.size()) MakeTexts(rowText, read);
}

struct Range {
  RowBookmark start;
  RowBookmark end;
  bool hasEnd = false;         // false: the rows go on to the table's end
  // Batches read and not yet handed over, oldest first: at most
  // kBatchesAhead. (A vector: an empty one costs no memory, and a table may
  // have many ranges.)
  std::vector<ReadBatch> read;
  bool done = false;          // the range's last batch is in read
  DamageReport damage;        // what its reader met
};

struct Reader {
  RangeSink sink;
  std::unique_ptr<RowSource> source;
};

// The ranges come as their starts are found (AddStart, then StartsFound):
// a range is read once its end is known, or when it is the last.
class Run {
 public:
  Run(const RowTextFn& rowText, size_t rangesAhead) : rowText_(rowText), rangesAhead_(rangesAhead) {}

  // The next range starts at `start` (and the one before ends there).
  // False when the run has ended and wants no more.
  bool AddStart(const RowBookmark& start) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (quit_) return false;
      // The range before is claimed only once its end is known: nobody
      // reads these fields yet.
      if (!ranges_.empty()) {
        ranges_.back().hasEnd = true;
        ranges_.back().end = start;
      }
      ranges_.emplace_back();
      ranges_.back().start = start;
    }
    changed_.notify_all();
    return true;
  }
  // No more starts come: the last range reads on to the table's end.
  void StartsFound() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      startsFound_ = true;
    }
    changed_.notify_all();
  }
  // Whether range r exists, once that is known (false: the ranges ended
  // before it).
  bool HasRange(size_t r) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return r < ranges_.size() || startsFound_; });
    return r < ranges_.size();
  }

  // A reader's thread: claims ranges in order until none is left, each
  // within rangesAhead_ of the range being handed over.
  void Read(Reader& reader) {
    for (;;) {
      size_t r;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // A range can be claimed once its end is known (or it is the last),
        // within rangesAhead_ of the one handed over.
        auto claimable = [&] {
          return next_ < ranges_.size() && (ranges_[next_].hasEnd || startsFound_) &&
                 next_ < handing_ + rangesAhead_;
        };
        changed_.wait(lock, [&] { return quit_ || (startsFound_ && next_ >= ranges_.size()) || claimable(); });
        if (quit_ || next_ >= ranges_.size()) return;
        r = next_++;
      }
      Range& range = this->range(r);
      // Only this thread touches range.damage until range.done is set.
      reader.sink.target = &range.damage;
      LoopGuard guard;
      RowBookmark at = range.start;
      guard.Seen(at);
      // One batch a round; the guard ends a walk that comes back.
      for (;;) {
        ReadBatch read = Spare();
        ReadWithTexts(*reader.source, at, range.hasEnd ? &range.end : nullptr, rowText_, &read);
        const RowBatch& batch = read.rows;
        const bool last = !batch.more || guard.Seen(batch.next);
        at = batch.next;
        {
          std::unique_lock<std::mutex> lock(mutex_);
          changed_.wait(lock, [&] { return quit_ || range.read.size() < kBatchesAhead; });
          if (quit_) return;
          range.read.push_back(std::move(read));
          range.done = last;
        }
        changed_.notify_all();
        if (last) break;
      }
      reader.sink.target = nullptr;
    }
  }

  // The next batch of range r into *batch; false when the range is done.
  // Ranges are taken in order.
  bool Take(size_t r, ReadBatch* batch) {
    bool got = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      Range& range = ranges_[r];
      handing_ = r;
      changed_.wait(lock, [&] { return !range.read.empty() || range.done; });
      if (!range.read.empty()) {
        *batch = std::move(range.read.front());
        range.read.erase(range.read.begin());
        got = true;
      }
    }
    changed_.notify_all();
    return got;
  }

  // A batch handed over goes back for the readers to fill again.
  void GiveBack(ReadBatch batch) {
    std::lock_guard<std::mutex> lock(mutex_);
    spare_.push_back(std::move(batch));
  }

  void Quit() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
  }

  // Range r, which HasRange said exists.
  Range& range(size_t r) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ranges_[r];
  }

 private:
  ReadBatch Spare() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.empty()) return ReadBatch();
    ReadBatch batch = std::move(spare_.back());
    spare_.pop_back();
    return batch;
  }

  // Grows as starts are found: a deque, whose ranges stay where they are.
  std::deque<Range> ranges_;
  bool startsFound_ = false;
  const RowTextFn& rowText_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const size_t rangesAhead_;
  size_t next_ = 0;     // the next range to claim
  size_t handing_ = 0;  // the range being handed over
  bool quit_ = false;
  std::vector<ReadBatch> spare_;
};

void PassOn(const DamageReport& report, DamageSink* damage) {
  if (!damage) return;
  for (const DamageEvent& event : report.events()) damage->Report(event);
}

}  // namespace

bool ReadRowsInOrder(const RowSource& source, const OpenRowSourceFn& open, const OrderedReadOptions& options,
                     DamageSink* damage, const std::function<bool(const RowBatch&, const RowTexts&)>& consume) {
  size_t readers = options.readers;
  if (readers == 0) readers = std::max<size_t>(1, std::thread::hardware_concurrency());

  // Opens one more reader's source; false when it cannot be opened (why
  // went to damage).
  std::vector<std::unique_ptr<Reader>> opened;
  auto openReader = [&] {
    auto reader = std::make_unique<Reader>();
    DamageReport opening;
    reader->sink.target = &opening;
    reader->source = open(&reader->sink);
    reader->sink.target = nullptr;
    // What opening met is the table's, whichever source met it (the
    // report keeps one of each).
    PassOn(opening, damage);
    if (!reader->source) return false;
    opened.push_back(std::move(reader));
    return true;
  };
  if (!openReader()) return true;

  Run run(options.rowText, std::max<size_t>(1, readers * kRangesAheadPerReader));
  // The range starts are found on a thread of their own while the first
  // ranges are read: a source may have to walk its whole file for them.
  // It only reads the caller's source, which nothing else uses meanwhile.
  std::thread finder;
  if (readers > 1) {
    finder = std::thread([&run, &source, &options] {
      bool any = false;
      source.FindRangeStarts(kMaxRanges, options.minRangeBytes, [&](const RowBookmark& start) {
        any = true;
        return run.AddStart(start);
      });
      if (!any) run.AddStart(source.First());
      run.StartsFound();
    });
  } else {
    run.AddStart(source.First());
    run.StartsFound();
  }
  auto joinFinder = [&] {
    if (finder.joinable()) finder.join();
  };

  if (!run.HasRange(1)) {
    // A table of one range: when it is one batch, it is read here (a
    // thread would cost more than the reading). A longer one is read
    // again by a thread.
    joinFinder();
    Reader& reader = *opened.front();
    DamageReport met;
    reader.sink.target = &met;
    ReadBatch only;
    reader.source->ReadBatch(run.range(0).start, &only.rows);
    reader.sink.target = nullptr;
    if (!only.rows.more) {
      MakeTexts(options.rowText, &only);
      const bool go = consume(only.rows, only.texts);
      PassOn(met, damage);
      return go;
    }
  } else {
    // More than one range: the other readers, while the starts are found.
    for (size_t i = 1; i < readers; ++i) openReader();
  }

  std::vector<std::thread> threads;
  for (auto& reader : opened) threads.emplace_back([&run, &reader] { run.Read(*reader); });

  bool completed = true;
  ReadBatch batch;
  for (size_t r = 0; completed && run.HasRange(r); ++r) {
    while (run.Take(r, &batch)) {
      const bool go = consume(batch.rows, batch.texts);
      run.GiveBack(std::move(batch));
      batch = ReadBatch();
      if (!go) {
        completed = false;
        break;
      }
    }
    if (completed) PassOn(run.range(r).damage, damage);
  }
  run.Quit();
  for (std::thread& t : threads) t.join();
  joinFinder();
  return completed;
}

}  // namespace qm
