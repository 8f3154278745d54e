// Structures converted ahead of their turn on other threads: the run gives
// the same screens, report, files and status as with one thread, whatever
// the structures hold, and an abort leaves no file of a structure not yet
// reached.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "stream/real8.h"
#include "stream/stream_reader.h"
#include "strmin/conversion_ahead.h"
#include "strmin/driver.h"
#include "strmin/hierarchy.h"
#include "strmin/strmin_test_support.h"
#include "tests/testkit/test_console.h"

namespace {

using namespace strmin_test;
using stream::RecordType;
using testkit::StreamBuilder;

const testkit::StreamPoints kSquare = {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}};
const testkit::StreamPoints kBend = {{0, 0}, {1000, 0}, {1000, 750}};

std::string Text(std::string_view s) {
  std::string t(s);
  if (t.size() % 2 != 0) t += '\0';
  return t;
}

std::string Real8(double v) {
  const stream::Real8Bytes b = stream::EncodeReal8(v);
  return std::string(b.begin(), b.end());
}

std::string Xy(std::initializer_list<std::int32_t> values) {
  std::string t;
  for (const std::int32_t v : values)
    for (int shift = 24; shift >= 0; shift -= 8) t += static_cast<char>((static_cast<std::uint32_t>(v) >> shift) & 0xFF);
  return t;
}

// Each structure's last element differs, so what a structure leaves for the
// next can be told apart.
StreamBuilder& QuietElements(StreamBuilder& b, int i) {
  const double x = 1000 + 250 * i;
  return b.Boundary(1 + i % 5, 0, kSquare).Path(2 + i % 3, 0, 250 * (1 + i % 4), 0, {{0, 0}, {x, 0}, {x, 750}});
}

StreamBuilder& Quiet(StreamBuilder& b, const std::string& name, int i) {
  return QuietElements(b.BeginStructure(name), i);
}

// Everything one run shows and leaves: status, standard output and error,
// the report printed, and every file of the destination.
struct Outcome {
  int status = 0;
  std::string out, err, report;
  std::map<std::string, std::string> files;
};

// What the destination holds before the run: files, a link standing under
// a PXF file's name, and a limit to the size of the files written (a disk
// that fills).
struct Before {
  std::map<std::string, std::string> present;
  const char* link = nullptr;
  long sizeLimit = 0;
};

Outcome RunWithThreads(const std::string& csf, const Answers& a, const std::string& threads,
                       const Before& before = {}) {
  StreamDir d(csf);
  for (const auto& [name, bytes] : before.present) testkit::WriteBytes(d.dir / ("OUT/" + name), bytes);
  if (before.link != nullptr) {
    testkit::WriteBytes(d.dir / "elsewhere.txt", "kept\r\n");
    std::filesystem::create_symlink(d.dir / "elsewhere.txt", d.dir / ("OUT/" + std::string(before.link)));
  }
  testkit::RunOptions o;
  o.fileSizeLimit = before.sizeLimit;
  o.cwd = d.dir.path();
  o.input = AnswerText(a);
  o.env["SOURCE_DATE_EPOCH"] = kEpoch;
  o.env["DRAV_PRINTER"] = d.dir / "report.txt";
  o.env["DRAV_THREADS"] = threads;
  o.timeoutSeconds = 120;
  const testkit::RunResult r = testkit::RunProgram(DRAV_TOOL_PATH, {}, o);
  Outcome out{r.exitStatus, r.out, r.err, testkit::ReadBytes(d.dir / "report.txt"), {}};
  for (const auto& e : std::filesystem::directory_iterator(d.dir / "OUT"))
    out.files[e.path().filename().string()] = testkit::ReadBytes(e.path().string());
  return out;
}

TEST(ConversionAhead, ManyThreadsGiveWhatOneGives) {
  // Quiet structures around ones that show something or use what the
  // structure before them left.
  StreamBuilder mixed;
  for (int i = 0; i < 41; ++i) {
    mixed.BeginStructure("S" + std::to_string(i));
    // What a structure holds first may use what the one before left.
    switch (i) {
      case 5: mixed.Boundary(70, 0, kSquare); break;  // changed to layer 32
      case 9: {  // more than 201 points
        testkit::StreamPoints many;
        for (int k = 0; k < 250; ++k) many.push_back({k * 250.0, (k % 2) * 250.0});
        mixed.Path(3, 0, 250, 0, many);
        break;
      }
      case 13: mixed.Sref("GHOST", 0, 0); break;  // placed, found nowhere
      case 17:  // a path without WIDTH: the width of the one before
        mixed.Path(4, 0, -1, 0, kBend);
        break;
      case 20:  // a placement without XY: the points of the element before
        mixed.NoData(RecordType::kSref).Raw(4 + 2, 18, 6, Text("S1")).NoData(RecordType::kEndEl);
        break;
      case 22:  // a boundary without LAYER: the layer of the element before
        mixed.NoData(RecordType::kBoundary).Int16Record(RecordType::kDatatype, 0)
            .Raw(4 + 40, 16, 3, Xy({0, 0, 500, 0, 500, 500, 0, 500, 0, 0})).NoData(RecordType::kEndEl);
        break;
      case 25:  // an ANGLE before its placement begins
        mixed.Raw(12, 28, 5, Real8(90)).Sref("S2", 250, 250, false, 180.0);
        break;
      case 28:  // ends inside a boundary, which the next structure's ENDEL ends
        QuietElements(mixed, i).NoData(RecordType::kBoundary).Int16Record(RecordType::kLayer, 6)
            .Int16Record(RecordType::kDatatype, 0).Raw(4 + 40, 16, 3, Xy({0, 0, 750, 0, 750, 750, 0, 750, 0, 0}))
            .EndStructure();
        continue;
      case 29: mixed.NoData(RecordType::kEndEl); break;
      case 31: mixed.Aref("S3", 3, 2, {{0, 0}, {3000, 0}, {0, 2000}}).Text(1, "LABEL", 0, 0); break;
      case 33:  // placements a drawing cannot turn or magnify
        mixed.Sref("S1", 0, 0, false, 45.0).NoData(RecordType::kSref).Raw(4 + 2, 18, 6, Text("S1"))
            .Raw(6, 26, 1, std::string(2, '\0')).Raw(12, 27, 5, Real8(2)).Raw(12, 16, 3, Xy({0, 0}))
            .NoData(RecordType::kEndEl);
        break;
      case 34:  // a boundary of one point, round ends and custom extensions
        mixed.Boundary(1, 0, {{0, 0}}).Path(1, 0, 500, 1, kBend).NoData(RecordType::kPath)
            .Int16Record(RecordType::kLayer, 1).Int16Record(RecordType::kDatatype, 0)
            .Int16Record(RecordType::kPathType, 4).Raw(8, 15, 3, Xy({500})).Raw(8, 48, 3, Xy({250}))
            .Raw(20, 16, 3, Xy({0, 0, 750, 0})).NoData(RecordType::kEndEl);
        break;
      case 35:  // texts and a node only: counted, nothing shown
        mixed.Text(2, "A", 0, 0).Text(3, "B", 250, 0).NoData(RecordType::kNode).Int16Record(RecordType::kLayer, 2)
            .Int16Record(RecordType::kNodeType, 0).Raw(12, 16, 3, Xy({0, 0})).NoData(RecordType::kEndEl);
        break;
      case 36:  // ends inside a placement at 45 degrees, which the next structure's ENDEL ends
        QuietElements(mixed, i).NoData(RecordType::kSref).Raw(4 + 2, 18, 6, Text("S1"))
            .Raw(6, 26, 1, std::string(2, '\0')).Raw(12, 28, 5, Real8(45)).Raw(12, 16, 3, Xy({0, 0}))
            .EndStructure();
        continue;
      case 37: mixed.NoData(RecordType::kEndEl); break;
      case 38: mixed.Boundary(1, 0, {{0, 0}, {9000000, 0}, {9000000, 250}, {0, 250}, {0, 0}}); break;  // limited
      case 39: case 40:  // rounded, counted for the run's one warning
        mixed.Path(2, 0, 1001, 0, {{0, 0}, {1001.0 * i, 0}});
        break;
      default: break;
    }
    QuietElements(mixed, i).EndStructure();
  }
  mixed.BeginStructure("S7").Boundary(2, 0, kSquare).EndStructure();  // a name again: the later one stands
  const std::string mixedCsf = mixed.Finish();

  // A data type error in a structure part-way ends the run there.
  StreamBuilder broken;
  for (int i = 0; i < 30; ++i) {
    Quiet(broken, "B" + std::to_string(i), i);
    if (i == 12) broken.NoData(RecordType::kBoundary).Raw(6, 13, 3, std::string("\0\1", 2));
    broken.EndStructure();
  }
  const std::string brokenCsf = broken.Finish();

  // What a drawing cannot hold in every structure: each converted ahead,
  // its warnings said in its turn.
  StreamBuilder unheld;
  for (int i = 0; i < 30; ++i) {
    Quiet(unheld, "U" + std::to_string(i), i);
    if (i > 0 && i % 3 == 0) unheld.Sref("U" + std::to_string(i - 1), 0, 0, i % 2 == 0, 45.0 + i);
    if (i % 3 == 1) unheld.Text(1, "T", 0, 0).Path(1, 0, 250, 1, kBend);
    if (i % 3 == 2) unheld.Boundary(2, 0, {{0, 0}});
    unheld.EndStructure();
  }
  const std::string unheldCsf = unheld.Finish();

  Answers printed;
  printed.print = "y";
  Answers kept = printed;
  kept.replace = "n";
  Answers thousand = printed;  // more structures with values beyond 16 bits
  thousand.units = "1000";
  Answers some = printed;
  some.structures = {"S30", "S31", "S12"};
  const std::string old = Header("S4", " 1  0  0  1  1 ", " 0  0  0  0 ");
  struct Case {
    const char* what;
    const std::string& csf;
    Answers answers;
    Before before;
    int status;
  } cases[] = {
      {"mixed", mixedCsf, printed, {}, 1},
      {"present files kept", mixedCsf, kept, {{{"S4.PXF", old}, {"S10.PXF", old}}}, 1},
      {"present files replaced", mixedCsf, printed, {{{"S4.PXF", old}}}, 1},
      {"some structures", mixedCsf, some, {}, 0},
      {"read at 1000 units", mixedCsf, thousand, {}, 1},
      {"a link under a file's name", mixedCsf, printed, {{}, "S6.PXF"}, 1},
      {"files that outgrow the disk", mixedCsf, printed, {{}, nullptr, 1500}, 1},
      {"a fatal record", brokenCsf, printed, {}, 1},
      {"what a drawing cannot hold", unheldCsf, printed, {}, 1},
  };
  for (const Case& c : cases) {
    const Outcome one = RunWithThreads(c.csf, c.answers, "1", c.before);
    const Outcome many = RunWithThreads(c.csf, c.answers, "4", c.before);
    EXPECT_EQ(one.status, c.status) << c.what << one.err;
    EXPECT_EQ(many.status, one.status) << c.what;
    EXPECT_EQ(many.out, one.out) << c.what;
    EXPECT_EQ(many.err, one.err) << c.what;
    EXPECT_EQ(many.report, one.report) << c.what;
    EXPECT_EQ(many.files, one.files) << c.what;
    EXPECT_FALSE(one.files.empty()) << c.what;
  }
  // The fatal record leaves the files finished before it, and nothing of
  // the structures after it that were converted ahead.
  const Outcome b = RunWithThreads(brokenCsf, printed, "4");
  EXPECT_EQ(b.files.size(), 12U);
  EXPECT_EQ(b.files.count("B11.PXF"), 1U);
  EXPECT_EQ(b.files.count("B13.PXF"), 0U);
  // A file that could not be written, written ahead or not, is named in its
  // turn and the others stand.
  const Outcome linked = RunWithThreads(mixedCsf, printed, "4", {{}, "S6.PXF"});
  EXPECT_NE(linked.err.find("S6.PXF Not Written ... Not a Regular File, Left Alone!"), std::string::npos) << linked.err;
  EXPECT_EQ(linked.files.at("S7.PXF").empty(), false);
  // Values limited in one structure, and rounded in two taken over from
  // other threads, are said as with one.
  const Outcome said = RunWithThreads(mixedCsf, printed, "4");
  EXPECT_NE(said.err.find("strmin: Values Beyond 16-Bit Range in S38 ... 2 Limited!\n"), std::string::npos) << said.err;
  EXPECT_NE(said.err.find("strmin: 4 Values Rounded ... Exact at 1000 DRAV Units per Unit!"), std::string::npos)
      << said.err;
  const Outcome full = RunWithThreads(mixedCsf, printed, "4", {{}, nullptr, 1500});
  EXPECT_NE(full.err.find("Not Written"), std::string::npos) << full.err;
}

// What a structure converted ahead of its turn brings to it: its notices,
// shown in its turn, and whether it read the carry it was guessed, which
// alone makes the pass convert it again.
TEST(ConversionAhead, AStructureWithMessagesIsTakenOverOneUsingAWidthFromBeforeIsConvertedAgain) {
  StreamBuilder b;
  Quiet(b, "ALPHA", 0).EndStructure();
  Quiet(b, "BRAVO", 1).Boundary(70, 0, kSquare).EndStructure();  // a message
  QuietElements(b.BeginStructure("CHARLIE").Path(4, 0, -1, 0, kBend), 2).EndStructure();  // width from before
  Quiet(b, "DELTA", 3).Sref("ALPHA", 0, 0).EndStructure();
  // What a drawing cannot hold is counted ahead too and said in its turn.
  Quiet(b, "ECHO", 4).Sref("ALPHA", 0, 0, false, 45.0).Text(1, "T", 0, 0).EndStructure();
  StreamDir d(b.Finish());
  setenv("SOURCE_DATE_EPOCH", kEpoch, 1);  // the clock is read once a process, as in-process runs expect
  testkit::TestConsole c = testkit::MakeTestConsole(strmin::StrminFrameChoices(), console::AbandonFileErrors, true);
  strmin::StrminRun run;
  run.console = c.console.get();
  run.params.destPath = d.dir / "OUT/";
  run.params.streamName = d.dir / "IN";
  run.selections.layers.acceptAll = true;
  run.selections.datatypes.acceptAll = true;
  stream::StreamReader reader;
  ASSERT_TRUE(stream::OpenStream(reader, d.dir / "IN.CSF", false));
  ASSERT_TRUE(strmin::BuildHierarchy(run, reader));
  ASSERT_TRUE(run.hierarchyReplay.complete);
  const strmin::ConversionSettings settings = strmin::SettingsOf(run);
  struct Seen {
    std::size_t notices;
    bool readCarry;
    std::string firstNotice;
  };
  std::vector<Seen> seen;
  stream::StreamReader r = reader;
  for (const std::size_t start : run.hierarchyReplay.starts) {
    r.position = start;
    const stream::RecordHeader h = stream::ReadRecordHeader(r);
    if (h.recordType != stream::Code(RecordType::kStrName)) continue;
    const int k = strmin::FindStructure(run.table, stream::ReadText(r, h.length));
    strmin::KeepNotices sink;
    strmin::PxfFileText text;
    const strmin::StructureResult done = strmin::ConvertStructure(r, settings, k, strmin::kGuessedCarry, sink, text);
    ASSERT_EQ(done.ending, strmin::StructureEnding::kEnded);
    seen.push_back({done.notices.size(), done.readCarry, done.notices.empty() ? "" : done.notices[0].message.text});
  }
  ASSERT_EQ(seen.size(), 5U);
  EXPECT_EQ(seen[0].notices, 0U);
  EXPECT_FALSE(seen[0].readCarry);
  EXPECT_EQ(seen[1].firstNotice, "Layer 70 Changed to Layer 32");
  EXPECT_FALSE(seen[1].readCarry);
  EXPECT_TRUE(seen[2].readCarry);
  EXPECT_FALSE(seen[3].readCarry);
  EXPECT_EQ(seen[4].firstNotice, "Placements at an angle not a Multiple of 90 in ECHO ... 1 Not Turned!");
  EXPECT_FALSE(seen[4].readCarry);

  // Taken in order, whatever thread converted them; one the pass came to
  // before any thread began it is left to the pass.
  strmin::ConversionAhead ahead(run, reader, 3);
  r = reader;
  for (const std::size_t start : run.hierarchyReplay.starts) {
    r.position = start;
    if (stream::ReadRecordHeader(r).recordType != stream::Code(RecordType::kStrName)) continue;
    const std::optional<strmin::ConvertedAhead> done = ahead.Take(start);
    if (!done) continue;
    EXPECT_FALSE(done->failed);
    // Its file is written ahead unless it read the carry it was guessed.
    EXPECT_EQ(done->pxf.has_value(), !done->result.readCarry);
  }
  EXPECT_FALSE(ahead.Take(0).has_value());
}

}  // namespace
