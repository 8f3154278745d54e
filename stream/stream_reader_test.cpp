// The reader on whole libraries, damaged ones and every prefix of one, and the
// writer on files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/run_time_error.h"
#include "stream/stream_reader.h"
#include "stream/stream_writer.h"
#include "tests/testkit/temp_dir.h"

namespace stream {
namespace {

// A small library as the export tool lays one out: two structures, the second
// with a boundary, a path and a reference.
std::string SmallLibrary(int structures = 2) {
  StreamWriter w;
  OpenMemoryStream(w);
  const std::int16_t stamp[12] = {26, 3, 4, 5, 6, 7, 26, 3, 4, 5, 6, 7};
  PutInt16Record(w, RecordType::kHeader, 3);
  PutInt16Record(w, RecordType::kBgnLib, stamp);
  PutTextRecord(w, RecordType::kLibName, "CHIP.DB");
  PutInt16Record(w, RecordType::kGenerations, 3);
  PutRecordHeader(w, 20, RecordType::kUnits, DataType::kReal8);
  PutReal8Bytes(w, kReal8Milli);
  PutReal8Bytes(w, kReal8Nano);
  for (int s = 0; s < structures; ++s) {
    PutInt16Record(w, RecordType::kBgnStr, stamp);
    PutTextRecord(w, RecordType::kStrName, s == 0 ? "INV" : "TOP");
    PutNoDataRecord(w, RecordType::kBoundary);
    PutInt16Record(w, RecordType::kLayer, 1);
    PutInt16Record(w, RecordType::kDatatype, 0);
    const double bx[] = {0, 750, 750, 0, 0}, by[] = {0, 0, 500, 500, 0};
    PutXyRecord(w, bx, by);
    PutNoDataRecord(w, RecordType::kEndEl);
    if (s > 0) {
      PutNoDataRecord(w, RecordType::kPath);
      PutInt16Record(w, RecordType::kLayer, 2);
      PutInt16Record(w, RecordType::kDatatype, 0);
      PutInt16Record(w, RecordType::kPathType, 2);
      PutInt32Record(w, RecordType::kWidth, 2500);
      const double px[] = {0, 1000, 1000}, py[] = {0, 0, -1000};
      PutXyRecord(w, px, py);
      PutNoDataRecord(w, RecordType::kEndEl);
      PutNoDataRecord(w, RecordType::kSref);
      PutTextRecord(w, RecordType::kSname, "INV");
      PutBitArrayRecord(w, RecordType::kStrans, kStransReflect);
      PutReal8Record(w, RecordType::kMag, 1.0);
      PutReal8Record(w, RecordType::kAngle, 180.0);
      const double rx[] = {-250}, ry[] = {250};
      PutXyRecord(w, rx, ry);
      PutNoDataRecord(w, RecordType::kEndEl);
    }
    PutNoDataRecord(w, RecordType::kEndStr);
  }
  PutNoDataRecord(w, RecordType::kEndLib);
  CloseStream(w);
  return w.bytes;
}

// How a pass over a file ended, and what it saw on the way.
struct PassResult {
  bool endLib = false;
  FatalCondition condition = FatalCondition::kNone;
  std::vector<std::string> names;  // LIBNAME, STRNAME and SNAME texts
  std::vector<std::int32_t> xy;    // every XY value
  int records = 0;
};

// A reader loop of the kind the import tool runs, handling each record by its
// data type and skipping the rest. Bounded, so a reader that never ends fails.
PassResult ReadPass(StreamReader& r) {
  PassResult result;
  for (int guard = 0; guard < 100000; ++guard) {
    const RecordHeader h = ReadRecordHeader(r);
    ++result.records;
    if (r.fatal) {
      result.condition = r.condition;
      return result;
    }
    const auto type = static_cast<RecordType>(h.recordType);
    if (type == RecordType::kEndLib) {
      result.endLib = true;
      return result;
    }
    if (h.dataType == 6) {
      const std::string text = ReadText(r, h.length);
      if (type == RecordType::kLibName || type == RecordType::kStrName || type == RecordType::kSname) {
        result.names.push_back(text);
      }
    } else if (type == RecordType::kXy) {
      std::int32_t xs[201], ys[201];
      const int n = ReadXy(r, h.length, 201, xs, ys);
      for (int i = 0; i < n && i < 201; ++i) {
        result.xy.push_back(xs[i]);
        result.xy.push_back(ys[i]);
      }
    } else {
      SkipPayload(r, h.length);
    }
  }
  ADD_FAILURE() << "the pass never ended";
  return result;
}

PassResult ReadBytes(const std::string& bytes, bool vax = false) {
  StreamReader r;
  OpenMemoryStream(r, bytes, vax);
  return ReadPass(r);
}

TEST(StreamReader, ReadsAWrittenLibraryRecordByRecord) {
  const std::string bytes = SmallLibrary();
  const PassResult pass = ReadBytes(bytes);
  EXPECT_TRUE(pass.endLib);
  EXPECT_EQ(pass.names, (std::vector<std::string>{"CHIP.DB", "INV", "TOP", "INV"}));
  EXPECT_EQ(pass.xy, (std::vector<std::int32_t>{0, 0, 750, 0, 750, 500, 0, 500, 0, 0,  //
                                                 0, 0, 750, 0, 750, 500, 0, 500, 0, 0,  //
                                                 0, 0, 1000, 0, 1000, -1000, -250, 250}));
  // A second pass from the start reads the same.
  StreamReader r;
  OpenMemoryStream(r, bytes, false);
  ReadPass(r);
  RewindStream(r);
  EXPECT_EQ(ReadPass(r).names, pass.names);
}

TEST(StreamReader, NullWordsAreSkippedUpTo127AndTheFileEndIsTooManyNulls) {
  const std::string header = SmallLibrary().substr(0, 6);  // HEADER, version 3
  struct Case { int nullWords; bool fatal; };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{127, false}, Case{128, true}, Case{300, true}}) {
    SCOPED_TRACE(c.nullWords);
    StreamReader r;
    OpenMemoryStream(r, std::string(2 * static_cast<std::size_t>(c.nullWords), '\0') + header, false);
    const RecordHeader h = ReadRecordHeader(r);
    EXPECT_EQ(r.fatal, c.fatal);
    if (c.fatal) {
      EXPECT_EQ(r.condition, FatalCondition::kTooManyNulls);
      EXPECT_EQ(h.length, 0);
      EXPECT_EQ(r.position, 2u * 129) << "128 null words and one more";
    } else {
      EXPECT_EQ(h.length, 6);
      EXPECT_EQ(h.recordType, 0);
      EXPECT_EQ(ReadInt16(r), 3);
    }
  }
  // A file that ends without ENDLIB: zero bytes past its end.
  const std::string library = SmallLibrary();
  const std::size_t endLib = library.rfind(std::string("\x00\x04\x04\x00", 4));
  ASSERT_NE(endLib, std::string::npos);
  EXPECT_EQ(ReadBytes(library.substr(0, endLib)).condition, FatalCondition::kTooManyNulls);
}

TEST(StreamReader, RecordAndDataTypesAboveTheTableAreFatalEvenForSkippedRecords) {
  struct Case { int recordType; int dataType; FatalCondition condition; };
  const Case cases[] = {
      {60, 6, FatalCondition::kNone},
      {61, 0, FatalCondition::kUnrecognizedRecordType},
      {255, 2, FatalCondition::kUnrecognizedRecordType},
      {12, 7, FatalCondition::kDataTypeError},  // TEXT, a skipped record
      {61, 7, FatalCondition::kUnrecognizedRecordType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recordType * 1000 + c.dataType);
    StreamReader r;
    OpenMemoryStream(r, std::string("\x00\x06", 2) + static_cast<char>(c.recordType) +
                            static_cast<char>(c.dataType) + std::string("\x00\x01", 2), false);
    const RecordHeader h = ReadRecordHeader(r);
    EXPECT_EQ(r.fatal, c.condition != FatalCondition::kNone);
    EXPECT_EQ(r.condition, c.condition);
    EXPECT_EQ(h.length, 6);
    EXPECT_EQ(h.recordType, c.recordType);
    EXPECT_EQ(h.dataType, c.dataType);
  }
}

// The file as a VAX transfer leaves it: a 2-byte word after every 2048 bytes.
std::string WithVaxWords(const std::string& bytes) {
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); at += 2048) {
    if (at > 0) out += std::string("\x08\x00", 2);
    out += bytes.substr(at, 2048);
  }
  return out;
}

TEST(StreamReader, TheVaxFilterDropsTheWordAfterEvery2048Bytes) {
  const std::string plain = SmallLibrary(60);  // several 2048-byte units
  ASSERT_GT(plain.size(), 3u * 2048);
  const std::string vax = WithVaxWords(plain);
  ASSERT_EQ(vax.size(), plain.size() + 2 * (plain.size() / 2048 - 1));
  const PassResult expected = ReadBytes(plain);
  ASSERT_TRUE(expected.endLib);
  const PassResult filtered = ReadBytes(vax, true);
  EXPECT_TRUE(filtered.endLib);
  EXPECT_EQ(filtered.names, expected.names);
  EXPECT_EQ(filtered.xy, expected.xy);
  // Byte by byte: the filtered stream is the plain one.
  StreamReader r;
  OpenMemoryStream(r, vax, true);
  std::string delivered;
  for (std::size_t i = 0; i < plain.size(); ++i) delivered.push_back(static_cast<char>(NextByte(r)));
  EXPECT_TRUE(delivered == plain);
  // With the filter off the inserted words reach the parser and derail it.
  EXPECT_FALSE(ReadBytes(vax, false).names == expected.names && ReadBytes(vax, false).endLib);
}

// Every prefix of a good file, with and without the filter, either reads to
// ENDLIB or ends in a fatal condition, and never reads out of bounds.
TEST(StreamReader, EveryPrefixOfAFileEndsCleanly) {
  const std::string library = SmallLibrary();
  const std::size_t endLib = library.rfind(std::string("\x00\x04\x04\x00", 4));
  for (bool vax : {false, true}) {
    for (std::size_t n = 0; n <= library.size(); ++n) {
      SCOPED_TRACE(n);
      const PassResult pass = ReadBytes(library.substr(0, n), vax);
      // ENDLIB's last byte is its data type 0, which the zeros past the end supply.
      if (n >= endLib + 3) {
        EXPECT_TRUE(pass.endLib);
      } else {
        EXPECT_FALSE(pass.endLib);
        EXPECT_NE(pass.condition, FatalCondition::kNone);
      }
    }
  }
}

TEST(StreamReader, HostileLengthsNeverReadPastTheirRecordOrHang) {
  struct Case { const char* name; std::string bytes; };
  const Case cases[] = {
      {"negative length", std::string("\xFF\xF0\x10\x03", 4)},
      {"length below the header", std::string("\x00\x02\x06\x06\x00\x03\x06\x06", 8)},
      {"XY of a broken last point", std::string("\x00\x0E\x10\x03\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00"
                                                "\x00\x04\x04\x00", 18)},
      {"XY longer than the buffer", [] {
         std::string s("\x7F\xFC\x10\x03", 4);  // 4095 points
         s += std::string(32760, '\x01');
         return s + std::string("\x00\x04\x04\x00", 4);
       }()},
      {"text of the largest length", std::string("\x7F\xFF\x06\x06", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PassResult pass = ReadBytes(c.bytes);
    EXPECT_TRUE(pass.endLib || pass.condition != FatalCondition::kNone);
  }
  // A broken last point is skipped whole: the next record is read from its start.
  EXPECT_TRUE(ReadBytes(cases[2].bytes).endLib);
  EXPECT_TRUE(ReadBytes(cases[3].bytes).endLib);
}

TEST(StreamReader, MissingAndEmptyFilesCountAsMissing) {
  testkit::TempDir dir;
  StreamReader r;
  EXPECT_FALSE(OpenStream(r, dir / "NONE.CSF", false));
  EXPECT_FALSE(OpenStream(r, dir / "NODIR/NONE.CSF", false));
  testkit::WriteBytes(dir / "EMPTY.CSF", "");
  EXPECT_FALSE(OpenStream(r, dir / "EMPTY.CSF", false));
  const std::string library = SmallLibrary();
  testkit::WriteBytes(dir / "chip.csf", library);
  ASSERT_TRUE(OpenStream(r, dir.path() + "\\CHIP.CSF", false));
  EXPECT_EQ(FileLength(r), 2048);
  EXPECT_EQ(BlockCount(r), 16);
  EXPECT_EQ(BlocksRead(r), 1);
  const PassResult pass = ReadPass(r);
  EXPECT_TRUE(pass.endLib);
  EXPECT_EQ(BlocksRead(r), static_cast<std::int64_t>(library.rfind(std::string("\x00\x04\x04\x00", 4)) + 4) / 128 + 1);
}

// A file cut short by another program while it is read ends as a file cut
// short before: in too many nulls, the change noted. Copies of a reader
// share the bytes and read them at once on threads of their own.
TEST(StreamReader, AFileCutWhileReadEndsInTooManyNullsAndCopiesReadAtOnce) {
  testkit::TempDir dir;
  std::string library = SmallLibrary(400);
  const std::size_t length = library.size();
  testkit::WriteBytes(dir / "CHIP.CSF", library);
  StreamReader r;
  ASSERT_TRUE(OpenStream(r, dir / "CHIP.CSF", false));
  EXPECT_FALSE(StreamChanged(r));
  std::vector<PassResult> passes(4);
  {
    std::vector<std::thread> readers;
    for (PassResult& p : passes) readers.emplace_back([&p, copy = r]() mutable { p = ReadPass(copy); });
    for (std::thread& t : readers) t.join();
  }
  const PassResult whole = ReadBytes(library);
  for (const PassResult& p : passes) {
    EXPECT_TRUE(p.endLib);
    EXPECT_EQ(p.names, whole.names);
    EXPECT_EQ(p.xy, whole.xy);
  }
  ASSERT_GT(length, 3u * 4096);
  ASSERT_EQ(::truncate((dir / "CHIP.CSF").c_str(), 4096), 0);
  RewindStream(r);
  const PassResult cut = ReadPass(r);
  EXPECT_FALSE(cut.endLib);
  EXPECT_TRUE(r.fatal);
  EXPECT_EQ(r.condition, FatalCondition::kTooManyNulls);
  EXPECT_TRUE(StreamChanged(r));
  EXPECT_EQ(FileLength(r), static_cast<std::int64_t>(length));
}

TEST(StreamWriterFile, ReplacesAFileOnlyWhenCompleteAndWritesTheSameBytesTwice) {
  testkit::TempDir dir;
  testkit::WriteBytes(dir / "OUT.CSF", "old file");
  StreamWriter w;
  OpenStream(w, dir.path() + "\\out.csf");
  PutInt16Record(w, RecordType::kHeader, 3);
  EXPECT_EQ(testkit::ReadBytes(dir / "OUT.CSF"), "old file");
  AbandonStream(w);
  EXPECT_EQ(testkit::ReadBytes(dir / "OUT.CSF"), "old file");
  EXPECT_EQ(testkit::ListFolder(dir.path()), "OUT.CSF");

  const std::string library = SmallLibrary(400);  // more than one 64 KiB piece
  ASSERT_GT(library.size(), 70000u);
  for (int run = 0; run < 2; ++run) {
    OpenStream(w, dir.path() + "\\OUT.CSF");
    for (std::size_t at = 0; at + 2 <= library.size(); at += 2) {
      PutInt16(w, static_cast<std::int16_t>((static_cast<unsigned char>(library[at]) << 8) |
                                            static_cast<unsigned char>(library[at + 1])));
    }
    EXPECT_EQ(CloseStream(w), static_cast<std::int64_t>(library.size()) + 2048);
    const std::string written = testkit::ReadBytes(dir / "OUT.CSF");
    EXPECT_TRUE(written.substr(0, library.size()) == library);
  }
  EXPECT_EQ(testkit::ListFolder(dir.path()), "OUT.CSF");

  // A missing directory is the path error of the trap.
  try {
    OpenStream(w, dir.path() + "\\NODIR\\OUT.CSF");
    ADD_FAILURE() << "no error";
  } catch (const platform::RunTimeError& e) {
    EXPECT_EQ(e.code, 76);
  }
}

}  // namespace
}  // namespace stream
