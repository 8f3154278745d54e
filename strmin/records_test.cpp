// The record loop on damaged and hostile stream files: the fatal endings,
// lengths that lie, nulls, files cut short. Every run ends, with a message.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <random>

#include "strmin/strmin_test_support.h"

namespace {

using namespace strmin_test;
using stream::RecordType;
using testkit::StreamBuilder;

// A closed ring of five points, the first repeated at the end. With the default answers 250 stream
// units are one drawing unit, so it comes out as the box 0 0 1 1.
const testkit::StreamPoints kSquare = {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}};

// Takes ints so that bytes above 127 can be listed without a narrowing error; null bytes are kept,
// since each is pushed by itself.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

// A file from raw bytes, padded as a writer would.
std::string Padded(std::string bytes) {
  // Rounds up to the next multiple of 2048 and adds a whole block when the size is one already: 8
  // bytes become 2048, 2048 become 4096.
  bytes.resize((bytes.size() / 2048 + 1) * 2048, '\0');
  return bytes;
}

// A library whose one structure TOP holds `records` after a good box.
std::string WithRecords(const std::function<void(StreamBuilder&)>& records) {
  StreamBuilder b;
  b.BeginStructure("TOP").Boundary(1, 0, kSquare);
  records(b);
  b.EndStructure();
  return b.Finish();
}

TEST(Records, FatalRecordsEndTheRunWithTheRecordHeader) {
  struct Case {
    const char* what;
    std::string csf;
    const char* message;
    const char* header;
  } cases[] = {
      {"HEADER of length 8", Padded(Bytes({0, 8, 0, 2, 0, 3, 0, 0})), " Record Length Wrong!", "RL= 8 RT= 0 DT= 2"},
      {"LAYER of data type 3", WithRecords([](StreamBuilder& b) { b.Raw(8, 13, 3, Bytes({0, 0, 0, 1})); }),
       " Data Type Wrong!", "RL= 8 RT= 13 DT= 3"},
      {"record type 61", WithRecords([](StreamBuilder& b) { b.Raw(4, 61, 0); }),
       "Fatal Error ... Unrecognized Record Type!", "RL= 4 RT= 61 DT= 0"},
      {"data type 7", WithRecords([](StreamBuilder& b) { b.Raw(4, 12, 7); }), "Fatal Error ... Data Type Error!",
       "RL= 4 RT= 12 DT= 7"},
      {"no ENDLIB", StreamBuilder().BeginStructure("TOP").Boundary(1, 0, kSquare).Bytes(),
       "Fatal Error ... Too Many Nulls in CSF!", "RL= 0 RT= 0 DT= 0"},
      {"128 null words", WithRecords([](StreamBuilder& b) { b.Raw(0, 0, 0, std::string(252, '\0')); }),
       "Fatal Error ... Too Many Nulls in CSF!", "RL= 0 RT= 0 DT= 0"},
      {"LAYER without its value", WithRecords([](StreamBuilder& b) { b.Raw(4, 13, 2); }), " Record Length Wrong!",
       "RL= 4 RT= 13 DT= 2"},
      {"ANGLE cut to 4 bytes", WithRecords([](StreamBuilder& b) { b.Raw(8, 28, 5, Bytes({0x42, 0x5a, 0, 0})); }),
       " Record Length Wrong!", "RL= 8 RT= 28 DT= 5"},
  };
  for (const Case& c : cases) {
    StreamDir d(c.csf);
    const HereResult r = RunHere(d.dir, {});
    EXPECT_EQ(r.status, 1) << c.what;
    const std::string all = r.AllWaits();
    const auto m = all.find(c.message), h = all.find(c.header);
    EXPECT_NE(m, std::string::npos) << c.what << "\n" << all;
    EXPECT_NE(h, std::string::npos) << c.what;
    // The message has to come before the header of the record it is about. A message not found
    // gives npos, the largest value, and fails here too.
    EXPECT_LT(m, h) << c.what;
    EXPECT_NE(all.find("Aborted While Working on"), std::string::npos) << c.what;
    EXPECT_EQ(d.Out(), "") << c.what;
  }
}

TEST(Records, SkippedRecordsNullsAndLongPayloadsAreReadPast) {
  const std::string csf = WithRecords([](StreamBuilder& b) {
    // 250 bytes are 125 words, and the four header bytes two more: 127. The fatal case above has
    // 252 bytes, so 128 words, and ends the run.
    b.Raw(0, 0, 0, std::string(252, '\0').substr(0, 250));  // 127 null words (the length word is one)
    b.Raw(12, 27, 5, std::string(8, '\0'));                 // MAG
    b.Raw(6, 43, 2, Bytes({0, 1}));                         // PROPATTR
    b.Raw(8, 44, 6, "ABCD");                                // PROPVALUE
    // The payload is 6 bytes where NeededPayload asks for 2, which passes. The four 9s have to be
    // skipped, or they would be read as the next record's header.
    b.Raw(10, 13, 2, Bytes({0, 4, 9, 9, 9, 9}));            // LAYER with extra bytes
    b.NoData(RecordType::kNode).Int16Record(RecordType::kLayer, 2).Int16Record(RecordType::kNodeType, 0);
    b.Raw(12, 16, 3, std::string(8, '\0')).NoData(RecordType::kEndEl);  // a NODE element
    b.NoData(RecordType::kBoundary);
    // Length 13 less the 4 header bytes leaves 9: one point of 8 bytes and one byte over, which
    // brings the partial point's message and the dropped element.
    b.Raw(13, 16, 3, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 1}));   // XY of one point and a byte
    b.Raw(8, 17, 0, Bytes({1, 2, 3, 4}));                   // ENDEL with a payload
    b.Boundary(3, 0, kSquare);
  });
  StreamDir d(csf);
  const HereResult r = RunHere(d.dir, {});
  // The boundary of one point is dropped, which fails the run.
  EXPECT_EQ(r.status, 1) << r.AllWaits();
  EXPECT_NE(r.AllWaits().find("Part of a Point in TOP ... Ignored!"), std::string::npos);
  EXPECT_NE(r.AllWaits().find("Elements of one point in TOP ... 1 Dropped!"), std::string::npos);
  // Only the text before the header is compared, as the records come first in the file. Neither
  // the NODE nor the one-point boundary leaves anything in it.
  EXPECT_EQ(d.Pxf("TOP").substr(0, d.Pxf("TOP").find("=H")),
            Lines({"=B", " 1  0  0  1  1 ", "=B", " 3  0  0  1  1 "}));
}

TEST(Records, MissingOrEmptyStreamFile) {
  for (const bool empty : {false, true}) {
    testkit::TempDir dir;
    std::filesystem::create_directory(dir / "OUT");
    if (empty) testkit::WriteBytes(dir / "IN.CSF", "");
    const HereResult r = RunHere(dir, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.AllWaits().find("Fatal Error ... CSF File Missing!"), std::string::npos);
    EXPECT_NE(r.AllWaits().find("Aborted While Working on  ... 0 PXF Files Made"), std::string::npos);
  }
}

TEST(Records, DestinationThatDoesNotExist) {
  StreamBuilder b;
  b.BeginStructure("TOP").Boundary(1, 0, kSquare).EndStructure();
  StreamDir d(b.Finish());
  Answers a;
  a.dest = "NOWHERE";
  const HereResult r = RunHere(d.dir, a);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.AllWaits().find("Path is Incorrect!"), std::string::npos);
  EXPECT_EQ(testkit::ListFolder(d.dir.path()), "IN.CSF OUT");
}

// Every prefix of a good file, and the same file with junk in place of each
// stretch of bytes, ends cleanly: finished or aborted, never a crash.
TEST(Records, EveryPrefixAndDamagedCopiesEndCleanly) {
  StreamBuilder b;
  b.BeginStructure("LEAF").Boundary(1, 0, kSquare).Path(2, 0, 250, 2, {{0, 0}, {250, 0}, {250, 500}}).EndStructure();
  b.BeginStructure("TOP").Sref("LEAF", 250, 250, true, 90.0).Aref("LEAF", 2, 2, {{0, 0}, {500, 0}, {0, 500}}).EndStructure();
  const std::string good = b.Finish();
  // One past the last byte that is not null, so that no run is spent on cuts or damage within the
  // padding.
  const std::size_t dataEnd = good.find_last_not_of('\0') + 1;
  // The fixed seed gives the same damage on every run, so a failing trial number can be repeated.
  std::mt19937 random(7);
  // Steps of 3 land on odd and even offsets, so a cut falls inside a two-byte word as well as
  // between words; n = 0 is the empty file.
  for (std::size_t n = 0; n <= dataEnd; n += 3) {
    StreamDir d(good.substr(0, n));
    const HereResult r = RunHere(d.dir, {});
    EXPECT_TRUE(r.status == 0 || r.status == 1) << n;
  }
  for (int trial = 0; trial < 60; ++trial) {
    std::string bad = good;
    const std::size_t at = random() % dataEnd;
    // The bound is drawn again on each pass, so the stretch is 1 to 6 bytes long, and 6 is rare.
    for (std::size_t i = at; i < std::min(bad.size(), at + 1 + random() % 6); ++i)
      bad[i] = static_cast<char>(random() & 0xFF);
    StreamDir d(bad);
    const HereResult r = RunHere(d.dir, {});
    EXPECT_TRUE(r.status == 0 || r.status == 1) << trial;
  }
}

TEST(Records, JunkAndLyingLengthsEndInBoundedTime) {
  std::mt19937 random(11);
  std::string junk(64 * 1024, '\0');
  for (char& ch : junk) ch = static_cast<char>(random() & 0xFF);
  std::string lying = WithRecords([](StreamBuilder& b) { b.Raw(32000, 6, 6, "NAME"); });
  std::string negative = WithRecords([](StreamBuilder& b) { b.Raw(-2, 16, 3); });
  for (std::string* csf : {&junk, &lying, &negative}) {
    StreamDir d(*csf);
    // RunStrmin reports a timeout and a signal, so a hang or a crash shows up as a result to test.
    const auto r = RunStrmin(d.dir, {});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, 0);
    EXPECT_TRUE(r.exitStatus == 0 || r.exitStatus == 1);
  }
}

TEST(Records, VaxFilterDropsTheLengthWordsAfterEvery2048Bytes) {
  StreamBuilder b;
  b.BeginStructure("TOP");
  // Each box takes 64 bytes (4 + 6 + 6 + 44 + 4), 6400 in all, so the data crosses a 2048-byte
  // mark at least three times.
  for (int i = 0; i < 100; ++i) b.Boundary(1 + i % 5, 0, kSquare);
  b.EndStructure();
  const std::string plain = b.Finish();
  std::string vax;
  for (std::size_t i = 0; i < plain.size(); i += 2048) {
    vax += plain.substr(i, 2048);
    // 0x0800 is 2048, high byte first. The word goes only between blocks, so none follows the
    // last.
    if (i + 2048 < plain.size()) vax += Bytes({0x08, 0x00});
  }
  StreamDir d(vax);
  Answers a;
  a.vax = "y";
  ASSERT_EQ(RunHere(d.dir, a).status, 0);
  StreamDir p(plain);
  ASSERT_EQ(RunHere(p.dir, {}).status, 0);
  EXPECT_EQ(d.Pxf("TOP"), p.Pxf("TOP"));
}

}  // namespace

namespace {

TEST(Records, AFileThatCannotBeReplacedIsNamedAndFailsTheRun) {
  StreamBuilder b;
  b.BeginStructure("GOOD").Boundary(1, 0, kSquare).EndStructure();
  b.BeginStructure("LINKED").Boundary(1, 0, kSquare).EndStructure();
  StreamDir d(b.Finish());
  testkit::WriteBytes(d.dir / "elsewhere.txt", "not a cell\r\n");
  // Writing through the link would change elsewhere.txt; its text is compared at the end to show
  // that this did not happen.
  std::filesystem::create_symlink(d.dir / "elsewhere.txt", d.dir / "OUT/LINKED.PXF");
  const HereResult r = RunHere(d.dir, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.AllWaits().find("LINKED.PXF Not Written ... Not a Regular File, Left Alone!"), std::string::npos) << r.AllWaits();
  // A failed write is noted in writeFailed and the run goes on, so it finishes, counts GOOD alone
  // and still returns 1.
  EXPECT_NE(r.AllWaits().find("*** Finished with 1 PXF Files Made ***"), std::string::npos);
  EXPECT_EQ(testkit::ReadBytes(d.dir / "elsewhere.txt"), "not a cell\r\n");
  EXPECT_FALSE(d.Pxf("GOOD").empty());
}

// What stands in the destination under a PXF file's name and is no
// regular file: none is taken as present, none is opened for writing, and
// the run goes on with the others.
TEST(Records, ANameThatIsNoRegularFileInTheDestinationIsLeftAloneAndFailsTheRun) {
  struct Case {
    const char* what;
    void (*make)(const std::filesystem::path&);
  };
  // Opening a FIFO for writing normally waits until somebody reads it, so a run that tried could
  // hang here; writes to /dev/full fail as on a full disk.
  const Case cases[] = {
      {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
      {"link to a device", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/full", p); }},
      {"FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
  };
  for (const Case& k : cases) {
    for (const char* replace : {"n", "y"}) {
      SCOPED_TRACE(std::string(k.what) + ", replace " + replace);
      StreamBuilder b;
      b.BeginStructure("GOOD").Boundary(1, 0, kSquare).EndStructure();
      b.BeginStructure("ODD").Boundary(1, 0, kSquare).EndStructure();
      StreamDir d(b.Finish());
      k.make(d.dir / "OUT/ODD.PXF");
      Answers a;
      a.replace = replace;
      const HereResult r = RunHere(d.dir, a);
      EXPECT_EQ(r.status, 1);
      // NotWritten gives no message of its own for kPathNotFound, so an entry reported that way
      // would lack the line naming ODD.PXF.
      EXPECT_EQ(r.AllWaits().find("Path is Incorrect!"), std::string::npos) << r.AllWaits();
      EXPECT_NE(r.AllWaits().find("ODD.PXF Not Written ... Not a Regular File, Left Alone!"), std::string::npos);
      EXPECT_NE(r.AllWaits().find("*** Finished with 1 PXF Files Made ***"), std::string::npos);
      EXPECT_FALSE(d.Pxf("GOOD").empty());
      // is_regular_file follows links, so for the link it is the device behind it that is tested.
      EXPECT_FALSE(std::filesystem::is_regular_file(d.dir / "OUT/ODD.PXF"));
    }
  }
}

}  // namespace
