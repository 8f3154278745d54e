#pragma once
// What the transfer tool's tests share: running the program in batch mode,
// running it in-process over a recording device, and PXF text spelled out
// from the format rules.
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/testkit/test_device.h"
#include "pxf/driver.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_dir.h"

namespace pxf::testing {

// 1995-03-14 12:30:45 UTC: every header written by the tests carries it.
inline constexpr const char* kEpoch = "795184245";
inline constexpr const char* kDate = "03-14-1995";
inline constexpr const char* kTime = "12:30:45";

// In-process runs read the clock too, which takes SOURCE_DATE_EPOCH at its
// first reading: every in-process run sets it first.
inline void FixTheClock() { setenv("SOURCE_DATE_EPOCH", kEpoch, 1); }

inline testkit::RunResult RunTool(const std::string& cwd, const std::vector<std::string>& args,
                                  const std::string& input = "", long fileSizeLimit = 0) {
  testkit::RunOptions o;
  o.cwd = cwd;
  if (!input.empty()) o.input = input;
  o.env["SOURCE_DATE_EPOCH"] = kEpoch;
  o.fileSizeLimit = fileSizeLimit;
  o.timeoutSeconds = 120;
  return testkit::RunProgram(DRAV_TOOL_PATH, args, o);
}

// The last screen of a batch run, as one text.
inline std::string LastScreen(const testkit::RunResult& r) {
  auto shots = testkit::SplitSnapshots(r.out);
  std::string s;
  if (shots.empty()) return s;
  for (const auto& line : shots.back()) s += line + "\n";
  return s;
}

// What a recording device saw; it outlives the device, which the console owns.
struct Recorded {
  std::vector<std::string> filesAtBlink;  // the Files Generated line at every blink
  std::vector<std::string> snapshots;
  std::vector<std::string> questions;  // row 19 when a line is read
};

// A batch device that remembers the Files Generated line at every blink, so
// the order in which files were written can be read back; Esc is pressed
// once `escAfterBlinks` blinks have passed.
class RecordingDevice : public testkit::TestDevice {
 public:
  explicit RecordingDevice(std::shared_ptr<Recorded> r) : rec(std::move(r)) { batch = true; }
  void Present(const platform::ScreenMemory& screen) override {
    last = &screen;
    TestDevice::Present(screen);
  }
  void Delay(double seconds) override {
    // Only the blink after a cell's files were written, not those of the outlines.
    if (last && last->RowText(8).find("Doing Conversions for") != std::string::npos) {
      rec->filesAtBlink.push_back(last->RowText(13));
    }
    if (escAfterBlinks > 0 && static_cast<int>(rec->filesAtBlink.size()) == escAfterBlinks) keys.push_back(27);
    TestDevice::Delay(seconds);
  }
  int WaitKey(const platform::ScreenMemory& screen) override {
    rec->snapshots.push_back(screen.Snapshot());
    return TestDevice::WaitKey(screen);
  }
  void Snapshot(const platform::ScreenMemory& screen) override { rec->snapshots.push_back(screen.Snapshot()); }
  std::optional<std::string> ReadLine(platform::ScreenMemory& screen) override {
    rec->questions.push_back(screen.RowText(19));
    return TestDevice::ReadLine(screen);
  }
  std::shared_ptr<Recorded> rec;
  const platform::ScreenMemory* last = nullptr;
  int escAfterBlinks = 0;
};

struct InProcessRun {
  int status = -1;
  std::shared_ptr<Recorded> rec = std::make_shared<Recorded>();
};

inline InProcessRun RunInProcess(const std::vector<std::string>& words, const std::vector<std::string>& lines,
                                 int escAfterBlinks = 0) {
  FixTheClock();
  InProcessRun run;
  auto device = std::make_unique<RecordingDevice>(run.rec);
  device->escAfterBlinks = escAfterBlinks;
  for (const auto& l : lines) device->lines.push_back(l);
  run.status = RunPxf(words, std::move(device));
  return run;
}

// Text lines joined with CR LF.
inline std::string Crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

inline std::string P(long v) { return testkit::Printed(v); }

// The ten header lines of a PXF file as the exporter writes them.
inline std::vector<std::string> HeaderLines(const std::string& name, const std::string& version, const std::string& units,
                                            const std::string& unit, int rank, std::array<int, 4> outline, int boxes,
                                            int paths, int vertices, int refs) {
  return {"=H",     name, version, "3.5", units, unit, kDate, kTime,
          P(rank) + P(outline[0]) + P(outline[1]) + P(outline[2]) + P(outline[3]),
          P(boxes) + P(paths) + P(vertices) + P(refs)};
}

}  // namespace pxf::testing

namespace pxf::testing {

// TOP (rank 3) places A twice and B once; A (rank 2) places C. Catalogue
// order TOP, A, B, C, so index order and walk order differ.
inline testkit::FixtureDrawing SmallDrawing() {
  testkit::FixtureDrawing d;
  testkit::FixtureCell c{"C", 1, {0, 0, 10, 20}, {{5, 0, 0, 10, 20}}, {}, {}, 0};
  testkit::FixtureCell a{"A", 2, {-120, 30, -100, 40}, {}, {{1, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}}},
                         {{"C", 3, true, -100, 40, 0}}, 0};
  testkit::FixtureCell b{"B", 1, {-3, -3, 63, 53}, {},
                         {{2, 4, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}}},
                          {3, -6, {{0, 0}, {0, 50}}}},
                         {}, 1};
  testkit::FixtureCell top{"TOP", 3, {0, 0, 1, 1}, {{32, -5, -5, 5, 5}}, {},
                           {{"A", 0, false, 0, 0, 0}, {"A", 5, false, 100, 0, 0}, {"B", 2, false, 0, 100, 0}}, 0};
  d.cells = {top, a, b, c};
  return d;
}

// The PXF files the exporter writes for SmallDrawing, spelled out.
inline std::string ExpectedPxf(const std::string& name) {
  std::vector<std::string> l;
  auto add = [&](std::vector<std::string> more) { l.insert(l.end(), more.begin(), more.end()); };
  if (name == "C") {
    add(HeaderLines("C", "3.10", " 4 ", "um", 1, {0, 0, 10, 20}, 1, 0, 0, 0));
    add({"=B", " 5  0  0  10  20 "});
  } else if (name == "A") {
    add(HeaderLines("A", "3.10", " 4 ", "um", 2, {-120, 30, -100, 40}, 0, 1, 4, 1));
    add({"=C", "C", " 11 -100  40  0 ", "=P", " 1  0  4 ", " 0  0  10  0  10  10  0  0 "});
  } else if (name == "B") {
    // The slot no path reaches is counted in the header only.
    add(HeaderLines("B", "3.10", " 4 ", "um", 1, {-3, -3, 63, 53}, 0, 2, 10, 0));
    add({"=P", " 2  4  7 ", " 0  0  10  0  20  0  30  0  40  0 ", " 50  0  60  0 ", "=P", " 3 -6  2 ",
         " 0  0  0  50 "});
  } else if (name == "TOP") {
    add(HeaderLines("TOP", "3.10", " 4 ", "um", 3, {0, 0, 1, 1}, 1, 0, 0, 3));
    add({"=C", "A", " 0  0  0  0 ", "=C", "A", " 5  100  0  0 ", "=C", "B", " 2  0  100  0 ", "=B",
         " 32 -5 -5  5  5 "});
  }
  return Crlf(l);
}

// The cell names in the order their files were written, from the Files
// Generated line at every blink ("DIR\NAME.EXT  123 bytes").
inline std::vector<std::string> WrittenOrder(const std::vector<std::string>& filesAtBlink, const std::string& ext) {
  std::vector<std::string> names;
  for (const std::string& line : filesAtBlink) {
    const std::size_t dot = line.find(ext + " ");
    if (dot == std::string::npos) continue;
    const std::size_t slash = line.find_last_of("\\/", dot);
    const std::size_t start = slash == std::string::npos ? line.find_first_not_of(' ') : slash + 1;
    names.push_back(line.substr(start, dot - start));
  }
  return names;
}

}  // namespace pxf::testing
