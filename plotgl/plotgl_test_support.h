#pragma once
// What the plotter's tests share: a console over an in-process device that
// remembers the screen at every question, and what hp2xx makes of a plot.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/testkit/test_console.h"
#include "plotgl/driver.h"
#include "tests/testkit/peer_program.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_dir.h"

namespace plotgl {

// Remembers the screen as it stood when each line was asked for.
class QuestionDevice : public testkit::WatchingDevice {
 public:
  std::optional<std::string> ReadLine(platform::ScreenMemory& screen) override {
    asked.push_back(screen);
    // A test that runs out of answers must not go round for ever: from here
    // on there is no operator.
    if (lines.empty()) batch = true;
    return WatchingDevice::ReadLine(screen);
  }
  // The question text before the cursor on the row it was asked on.
  std::string Question(std::size_t i) const {
    const platform::ScreenMemory& s = asked.at(i);
    return s.RowBytes(s.CursorRow(), 6, s.CursorColumn() - 1);
  }
  std::vector<platform::ScreenMemory> asked;
};

// A question as the operator meets it: the index of the line read, the row
// the cursor stood on, the colour at column 6 and the text before the cursor.
struct AskedQuestion {
  std::size_t index;
  int row;
  int colour;
  const char* question;
};

inline void ExpectQuestions(const QuestionDevice& device, const std::vector<AskedQuestion>& expected) {
  for (const AskedQuestion& q : expected) {
    ASSERT_LT(q.index, device.asked.size()) << q.question;
    const platform::ScreenMemory& s = device.asked[q.index];
    EXPECT_EQ(s.CursorRow(), q.row) << q.question;
    EXPECT_EQ(device.Question(q.index), q.question);
    EXPECT_EQ(s.ForegroundAt(q.row, 6), q.colour) << q.question;
  }
}

// Hands every call on to a device the test keeps, so that what it saw can be
// read after the run has ended and its console, this device with it, is gone.
class ForwardingDevice : public platform::ConsoleDevice {
 public:
  explicit ForwardingDevice(platform::ConsoleDevice& inner) : inner_(inner) {}
  bool IsBatch() const override { return inner_.IsBatch(); }
  void Present(const platform::ScreenMemory& s) override { inner_.Present(s); }
  std::optional<int> PollKey() override { return inner_.PollKey(); }
  int WaitKey(const platform::ScreenMemory& s) override { return inner_.WaitKey(s); }
  std::optional<std::string> ReadLine(platform::ScreenMemory& s) override { return inner_.ReadLine(s); }
  void Delay(double seconds) override { inner_.Delay(seconds); }
  void Snapshot(const platform::ScreenMemory& s) override { inner_.Snapshot(s); }
  void Restore() override { inner_.Restore(); }

 private:
  platform::ConsoleDevice& inner_;
};

struct PlotterConsole {
  std::unique_ptr<console::Console> console;
  QuestionDevice* device = nullptr;
  console::Console& operator*() { return *console; }
  console::Console* operator->() { return console.get(); }
};

inline PlotterConsole MakePlotterConsole(std::vector<std::string> lines, bool batch = false) {
  auto device = std::make_unique<QuestionDevice>();
  device->batch = batch;
  device->lines.assign(lines.begin(), lines.end());
  PlotterConsole t;
  t.device = device.get();
  t.console = console::StartConsole(PlotglFrameChoices(), console::AbandonFileErrors, std::move(device));
  return t;
}

using testkit::InTempDir;

// hp2xx reads a plot the program wrote without an error or an instruction
// it does not know (nothing to check where hp2xx is not installed, unless
// the peers are required).
inline void ExpectHp2xxReads(const testkit::TempDir& dir, const std::string& plotFile) {
  const std::optional<std::string> hp2xx = testkit::FindOnPath("hp2xx");
  if (!hp2xx) {
    if (testkit::PeersRequired()) ADD_FAILURE() << "hp2xx is not installed";
    return;
  }
  testkit::RunOptions options;
  options.cwd = dir.path();
  const testkit::RunResult read = testkit::RunProgram(*hp2xx, {"-m", "pbm", "-f", "check.pbm", plotFile}, options);
  EXPECT_EQ(read.exitStatus, 0) << plotFile << "\n" << read.err;
  EXPECT_NE(read.err.find("HPGL command(s) ignored: 0"), std::string::npos) << plotFile << "\n" << read.err;
  EXPECT_NE(read.err.find("Unexpected event(s):  0"), std::string::npos) << plotFile << "\n" << read.err;
  std::remove((dir / "check.pbm").c_str());
}

}  // namespace plotgl
