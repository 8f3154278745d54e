/*
 * Checks how the drawing constants are parsed in each reading mode and how the file is fetched
 * from disk. The parser is fed strings directly, including every shortened form of a good text,
 * while the file tests use a temporary folder. The size test covers FORM.DBD as well, since both
 * files obey the same length limit.
 */
#include "celldb/constants.h"

#include <gtest/gtest.h>

#include "celldb/form_limits.h"
#include "platform/files.h"
#include "platform/run_time_error.h"
#include "tests/testkit/temp_dir.h"

namespace celldb {
namespace {

struct ConstantsCase {
  ConstantsReading how;
  const char* text;
  const char* version;
  const char* unit;
  const char* colours;
};

TEST(Constants, EachToolReadsItsWay) {
  const char* colours = "RGBCYMWKRGBCYMWKRGBCYMWKRGBCYMWK";
  const std::string plain = std::string("DRAV 3.10 \r\n 4 \r\nUM\r\n") + colours + "\r\n";
  // A comma ends a text item, but not the whole first line.
  const std::string comma = "3.10, BETA\r\n 4 \r\nUM\r\n";
  // The plain version line ends in a blank. Reading it as a text item drops the blank, while
  // reading the whole line keeps it, hence the two spellings of the expected version.
  const ConstantsCase cases[] = {
      {ConstantsReading::kFirstTextItem, plain.c_str(), "DRAV 3.10", "UM", ""},
      {ConstantsReading::kLowerCaseUnit, plain.c_str(), "DRAV 3.10", "um", ""},
      {ConstantsReading::kWholeFirstLine, plain.c_str(), "DRAV 3.10 ", "um", ""},
      {ConstantsReading::kWholeFirstLine, comma.c_str(), "3.10, BETA", "um", ""},
      {ConstantsReading::kWithColours, plain.c_str(), "DRAV 3.10", "UM", colours},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DrawingConstants k = ParseConstants(c.text, c.how);
    EXPECT_EQ(k.versionText, c.version);
    EXPECT_FLOAT_EQ(k.unitsPerPhysical, 4.0f);
    EXPECT_EQ(k.unitName, c.unit);
    EXPECT_EQ(k.layerColours, c.colours);
  }
}

TEST(Constants, FractionalScaleAndLfLines) {
  // The number has no digit before the point, and the lines end in LF alone.
  DrawingConstants k = ParseConstants("3.10\n .5 \nMil\n", ConstantsReading::kLowerCaseUnit);
  EXPECT_FLOAT_EQ(k.unitsPerPhysical, 0.5f);
  EXPECT_EQ(k.unitName, "mil");
}

TEST(Constants, MissingFileAndEveryPrefix) {
  testkit::TempDir dir;
  EXPECT_FALSE(ReadConstants(dir.path() + "/", ConstantsReading::kFirstTextItem).has_value());
  const std::string text = "3.10\r\n 4 \r\nUM\r\nRGBCYMWKRGBCYMWKRGBCYMWKRGBCYMWK\r\n";
  testkit::WriteBytes(dir / "CONSTS.DBD", text);
  auto k = ReadConstants(dir.path() + "/", ConstantsReading::kWithColours);
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ(k->layerColours.size(), 32u);
  // A shortened text may still parse, for instance when only the last line end is gone. If it
  // throws, the code must be kInputPastEnd.
  for (std::size_t n = text.size(); n-- > 0;) {
    try {
      ParseConstants(std::string_view(text).substr(0, n), ConstantsReading::kWithColours);
    } catch (const platform::RunTimeError& e) {
      EXPECT_EQ(e.code, platform::kInputPastEnd) << n;
    }
  }
}

// A CONSTS.DBD or FORM.DBD may be padded out to 64 KiB; one byte more is no
// such file, and is refused by its length, unread.
TEST(Constants, FilesUpTo64KiBAreReadLongerOnesRefused) {
  testkit::TempDir dir;
  const std::string text = "3.10\r\n 4 \r\nUM\r\n";
  for (const std::int64_t size : {platform::kMaxSettingsFileBytes, platform::kMaxSettingsFileBytes + 1}) {
    SCOPED_TRACE(size);
    std::string padded = text + std::string(static_cast<std::size_t>(size) - text.size(), ' ');
    testkit::WriteBytes(dir / "CONSTS.DBD", padded);
    // The RANK line is 8 bytes long, so taking 8 off the padding gives this file exactly the same
    // size as the other.
    testkit::WriteBytes(dir / "FORM.DBD", "RANK=5\r\n" + std::string(static_cast<std::size_t>(size) - 8, ' '));
    if (size == platform::kMaxSettingsFileBytes) {
      EXPECT_EQ(ReadConstants(dir.path() + "/", ConstantsReading::kFirstTextItem)->unitsPerPhysical, 4.0f);
      EXPECT_EQ(ReadFormLimits(dir.path() + "/")->rank, 5);
      // Only the larger size goes on to the refusals below.
      continue;
    }
    // Each reader gets its own try block, so that the first refusal does not keep the second from
    // being tested.
    for (int file = 0; file < 2; ++file) {
      try {
        if (file == 0) ReadConstants(dir.path() + "/", ConstantsReading::kFirstTextItem);
        if (file == 1) ReadFormLimits(dir.path() + "/");
        ADD_FAILURE() << "read " << file;
      } catch (const platform::RunTimeError& e) {
        EXPECT_EQ(e.code, platform::kFileTooLarge);
        EXPECT_FALSE(e.IsProgramError());
      }
    }
  }
}

}  // namespace
}  // namespace celldb
