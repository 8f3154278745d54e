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
class ScriptedDevice : public QuietDevice {
 public:
  explicit ScriptedDevice(std::deque<std::string> lines) : lines_(std::move(lines)) {}
  std::optional<std::string> ReadLine(platform::ScreenMemory& screen) override {
    if (lines_.empty()) return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    screen.Write(line);
    return line;
  }
  // The lines for standard error are kept only as far as a finding needs.
  void Report(std::string_view line) override {
    if (line.find("Hierarchy Not Settled") != std::string_view::npos) reported_.emplace_back(line);
  }
  bool Reported(std::string_view words) const {
    for (const std::string& line : reported_)
      if (line.find(words) != std::string::npos) return true;
    return false;
  }

 private:
  std::deque<std::string> lines_;
  std::vector<std::string> reported_;
};

}  // namespace fuzz
