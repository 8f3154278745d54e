#include "tests/testkit/test_device.h"

#include "platform/key_codes.h"

namespace testkit {

std::optional<int> TestDevice::PollKey() {
  if (keys.empty()) return std::nullopt;
  const int key = keys.front();
  keys.pop_front();
  return key;
}

int TestDevice::WaitKey(const platform::ScreenMemory& screen) {
  ++waits;
  // A batch run logs what the operator would have read at every wait.
  if (batch) snapshots.push_back(screen.Snapshot());
  if (keys.empty()) return ' ';
  const int key = keys.front();
  keys.pop_front();
  return key;
}

std::optional<std::string> TestDevice::ReadLine(platform::ScreenMemory& screen) {
  if (lines.empty()) return std::nullopt;
  std::string line = lines.front();
  lines.pop_front();
  screen.Write(line);
  return line;
}

}  // namespace testkit
