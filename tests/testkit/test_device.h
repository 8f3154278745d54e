#pragma once
// In-process console device for tests: queued keys and lines, every
// snapshot kept.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/console_device.h"

namespace testkit {

class TestDevice : public platform::ConsoleDevice {
 public:
  bool IsBatch() const override { return batch; }
  void Present(const platform::ScreenMemory&) override { ++presents; }
  std::optional<int> PollKey() override;
  int WaitKey(const platform::ScreenMemory& screen) override;
  std::optional<std::string> ReadLine(platform::ScreenMemory& screen) override;
  void Delay(double seconds) override { delays.push_back(seconds); }
  void Snapshot(const platform::ScreenMemory& screen) override { snapshots.push_back(screen.Snapshot()); }
  void Restore() override { ++restores; }
  // Kept, and written to standard error as the real devices do.
  void Report(std::string_view line) override {
    reports.emplace_back(line);
    ConsoleDevice::Report(line);
  }
  bool TakeLineInterrupt() override { return std::exchange(lineInterrupted, false); }
  double Clock() const override { return clock; }
  std::string LogFailure() const override { return logFailure; }

  std::deque<int> keys;            // keys waiting in the keyboard buffer
  std::deque<std::string> lines;   // lines the operator will type
  bool batch = false;              // behave as a batch device (no waits)
  std::vector<double> delays;
  std::vector<std::string> snapshots;
  int waits = 0;                   // WaitKey calls
  int presents = 0;
  int restores = 0;
  std::vector<std::string> reports;  // lines for standard error, without the program's name
  bool lineInterrupted = false;      // the next ReadLine without a line was cut short by a signal
  std::string logFailure;            // the screen log fails for this reason
  double clock = 0;                  // seconds; moves only when a test moves it
};

}  // namespace testkit
