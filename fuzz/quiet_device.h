#pragma once
// A console device for the fuzz targets: no operator, no keys, nothing kept
// and nothing written, so a target can run a program's passes in-process
// for millions of inputs without its memory or its output growing.
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console_device.h"

namespace fuzz {

class QuietDevice : public platform::ConsoleDevice {
 public:
  bool IsBatch() const override { return true; }
  void Present(const platform::ScreenMemory&) override {}
  std::optional<int> PollKey() override { return std::nullopt; }
  int WaitKey(const platform::ScreenMemory&) override { return ' '; }
  std::optional<std::string> ReadLine(platform::ScreenMemory&) override { return std::nullopt; }
  void Delay(double) override {}
  void Snapshot(const platform::ScreenMemory&) override {}
  void Restore() override {}
  void Report(std::string_view) override {}
};

}  // namespace fuzz

namespace fuzz {

// The same, with an operator who types the given lines, one per question,
// then nothing (end of input: every further question takes its default).
// The lines for standard error that hold `watched` are kept in `seen`,
// which outlives the device (the console it is given to ends it).
class ScriptedDevice : public QuietDevice {
 public:
  ScriptedDevice(std::deque<std::string> lines, std::string_view watched, std::vector<std::string>& seen)
      : lines_(std::move(lines)), watched_(watched), seen_(seen) {}
  std::optional<std::string> ReadLine(platform::ScreenMemory& screen) override {
    if (lines_.empty()) return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    screen.Write(line);
    return line;
  }
  void Report(std::string_view line) override {
    if (line.find(watched_) != std::string_view::npos) seen_.emplace_back(line);
  }

 private:
  std::deque<std::string> lines_;
  std::string watched_;
  std::vector<std::string>& seen_;
};

}  // namespace fuzz
