#pragma once
// Runs the built program in batch mode on a stream file in a fresh folder,
// with the dialogue's answers on standard input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/testkit/run_program.h"
#include "tests/testkit/stream_fixture.h"
#include "tests/testkit/temp_dir.h"

namespace strmin_test {

// The answers in dialogue order; empty keeps the default.
struct Answers {
  std::string dest = "OUT";
  std::string stream = "IN";
  std::string units;
  std::string vax;
  std::string datatypes;
  std::string layers;
  std::vector<std::string> equates;
  std::vector<std::string> structures;
  std::string replace;
  std::string print;
};

inline std::string AnswerText(const Answers& a) {
  std::string t = a.dest + "\n" + a.stream + "\n" + a.units + "\n" + a.vax + "\n" + a.datatypes + "\n" + a.layers + "\n";
  for (const auto& e : a.equates) t += e + "\n";
  t += "\n";
  for (const auto& s : a.structures) t += s + "\n";
  t += "\n";
  t += a.replace + "\n" + a.print + "\n";
  return t;
}

// 1995-03-14 12:00:00 UTC: the date and time every header shows.
inline constexpr const char* kEpoch = "795182400";
inline constexpr const char* kDate = "03-14-1995";
inline constexpr const char* kTime = "12:00:00";

inline testkit::RunResult RunStrmin(const testkit::TempDir& dir, const Answers& a,
                                    const std::string& printer = {}) {
  testkit::RunOptions o;
  o.cwd = dir.path();
  o.input = AnswerText(a);
  o.env["SOURCE_DATE_EPOCH"] = kEpoch;
  o.env["DRAV_PRINTER"] = printer.empty() ? dir / "printer-not-chosen.txt" : printer;
  o.timeoutSeconds = 120;
  return testkit::RunProgram(DRAV_TOOL_PATH, {}, o);
}

// Another of the project's programs (pxf, strmout) run in batch mode at the
// fixed time, for the tests that take strmin's files further.
inline testkit::RunResult RunTool(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& cwd, const std::string& input) {
  testkit::RunOptions o;
  o.cwd = cwd;
  o.input = input;
  o.env["SOURCE_DATE_EPOCH"] = kEpoch;
  return testkit::RunProgram(program, args, o);
}

// A folder with IN.CSF and an empty OUT folder.
struct StreamDir {
  testkit::TempDir dir;
  explicit StreamDir(const std::string& csf) {
    testkit::WriteBytes(dir / "IN.CSF", csf);
    std::filesystem::create_directory(dir / "OUT");
  }
  std::string Pxf(const std::string& name) const { return testkit::ReadBytes(dir / ("OUT/" + name + ".PXF")); }
  std::string Out() const { return testkit::ListFolder(dir / "OUT"); }
};

// The text of a whole PXF file, CR LF lines.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string t;
  for (const auto& l : lines) t += l + "\r\n";
  return t;
}

// The header STRMIN writes last: name, versions, units 4, date, time, rank
// and extent, counts.
inline std::string Header(const std::string& name, const std::string& rankAndExtent, const std::string& counts,
                          const std::string& units = " 4 ") {
  return Lines({"=H", name, "3.5", "3.5", units, "um", kDate, kTime, rankAndExtent, counts});
}

}  // namespace strmin_test

#include <deque>
#include <memory>
#include <set>

#include "platform/key_codes.h"
#include "tests/testkit/test_device.h"
#include "strmin/driver.h"

namespace strmin_test {

inline std::deque<std::string> AnswerLines(const Answers& a) {
  std::deque<std::string> lines;
  std::string text = AnswerText(a);
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;
}

struct HereResult {
  int status = -1;
  std::vector<std::string> passLines;  // the texts row 6 showed, in turn
  std::vector<std::string> waits;      // the screen at each wait for a key
  std::vector<std::string> answered;   // the screen after each answer was typed
  std::string AllWaits() const {
    std::string t;
    for (const auto& w : waits) t += w + "\n";
    return t;
  }
};

// A batch test device that keeps what it saw in a result that outlives it.
class WatchDevice : public testkit::TestDevice {
 public:
  explicit WatchDevice(HereResult* sink) : sink_(sink) {}
  void Present(const platform::ScreenMemory& screen) override {
    const std::string row6 = screen.RowText(6);
    if (sink_->passLines.empty() || sink_->passLines.back() != row6) sink_->passLines.push_back(row6);
    TestDevice::Present(screen);
  }
  int WaitKey(const platform::ScreenMemory& screen) override {
    sink_->waits.push_back(screen.Snapshot());
    return TestDevice::WaitKey(screen);
  }
  std::optional<std::string> ReadLine(platform::ScreenMemory& screen) override {
    std::optional<std::string> line = TestDevice::ReadLine(screen);
    if (line) sink_->answered.push_back(screen.Snapshot());
    return line;
  }

 private:
  HereResult* sink_;
};

// The program run in-process; paths in the answers are taken from `dir`.
inline HereResult RunHere(const testkit::TempDir& dir, Answers a, std::deque<int> keys = {}) {
  setenv("SOURCE_DATE_EPOCH", kEpoch, 1);
  a.dest = dir / a.dest;
  a.stream = dir / a.stream;
  HereResult r;
  auto device = std::make_unique<WatchDevice>(&r);
  device->batch = true;
  device->lines = AnswerLines(a);
  device->keys = std::move(keys);
  r.status = strmin::RunStrmin({}, std::move(device));
  return r;
}

// How many times a text occurs.
inline int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

}  // namespace strmin_test
