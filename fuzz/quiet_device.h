#pragma once
// A console device for the fuzz targets: no operator, no keys, nothing kept
// and nothing written, so a target can run a program's passes in-process
// for millions of inputs without its memory or its output growing.
#include <optional>
#include <string>
#include <string_view>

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
