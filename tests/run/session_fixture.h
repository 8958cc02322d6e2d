// A recovery session over a RecordingDisplay and a temporary folder, for the
// scan and driver tests.
#ifndef QUARRIMEND_TESTS_RUN_SESSION_FIXTURE_H_
#define QUARRIMEND_TESTS_RUN_SESSION_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/text.h"
#include "tests/recording_display.h"
#include "run/recovery_session.h"
#include "tests/test_util.h"

namespace qm {

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() : session(display) {
    logs = dir.MakeFolder("logs");
    data = dir.MakeFolder("data");
  }

  // Scans folder (default: the test's data folder) and waits for the worker.
  bool Scan(const std::string& folder = std::string()) {
    RunSettings s;
    std::string message = CheckRunSettings(folder.empty() ? data : folder, dir.path(), logs, &s);
    EXPECT_EQ(message, "");
    bool started = session.StartRun(s, kTime);
    session.WaitForScan();
    return started;
  }
  std::string Tree() const { return display.TreeText(); }
  // The log written so far, back to UTF-8 (ASCII content only).
  std::string LogText() const {
    std::string bytes = testing_util::ReadWholeFile(session.m_log.FileName());
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(bytes[i]);
    return text;
  }
  // The node reached from the top by a path of labels.
  TreeItem Node(std::initializer_list<std::string> labels) const {
    TreeItem item = kNoTreeItem;
    for (const std::string& l : labels) {
      item = display.FindChild(item, l);
      if (item == kNoTreeItem) return item;
    }
    return item;
  }

  static constexpr LocalTime kTime{2024, 3, 5, 9, 7, 3};
  testing_util::TempDir dir;
  std::string logs, data;
  RecordingDisplay display;
  RecoverySession session;
};

inline const std::string kTableHead("\xFE\x01\x0A\x09", 4);

}  // namespace qm

#endif  // QUARRIMEND_TESTS_RUN_SESSION_FIXTURE_H_
