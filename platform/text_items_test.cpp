#include "platform/text_items.h"

#include <gtest/gtest.h>
#include "platform/number_form.h"
#include <limits>

#include <functional>
#include <vector>

#include "platform/run_time_error.h"

namespace platform {
namespace {

TEST(ItemReader, NumbersEndAtABlankACommaOrALineEnd) {
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    const std::string text = std::string(" 12 -3,4.5") + eol + eol + "  .5E1 , 7D1" + eol + "X9 1" + eol;
    ItemReader reader(text);
    std::vector<double> values;
    while (!reader.AtEndOfItems()) values.push_back(reader.NextNumber());
    EXPECT_EQ(values, (std::vector<double>{12, -3, 4.5, 5, 70, 0, 1})) << "line end " << int(eol[1]);
    EXPECT_TRUE(reader.AtEnd());
  }
}

// Far from the end of the text a short whole number is read without a bound
// check per byte; near the end, by the checked way. Both must read every
// item alike: the same values, and the same position after each.
TEST(ItemReader, ItemsReadAlikeFarFromAndNearTheEndOfTheText) {
  const char* items[] = {" 5 ",        "-5 ",          " 0 ",       "-0 ",        " 123456 ", " 1234567 ",
                         " 32768 ",    "-32769 ",      " 12a ",     " 1.5 ",      " 7D1 ",    " +3 ",
                         "- 3 ",       " 5,",          " 5 , ",     " 5\r\n",     " 5\n",     " 5\r",
                         "\r\n\r\n 9 ", "         9 ",  " 9         ", " 9\t\t,",   "\t-42\t",  " 000012 ",
                         " 5\r\r\n",   "\n\n\n\n\n\n\n\n\n 8 ", " 9:",    " 9/",       "-32768 ",    " 99999 ",
                         " 999999 ",   " 12\xfa ",    (" 1\xff" "2 ")};
  std::vector<std::string> all(std::begin(items), std::end(items));
  // One to eight digits followed by every byte: the digits are told from
  // what follows them eight bytes at a time.
  for (std::size_t digits = 1; digits <= 8; ++digits) {
    for (int next = 0; next < 256; ++next) {
      all.push_back(" " + std::string("90817263").substr(0, digits) + static_cast<char>(next) + " ");
    }
  }
  for (const std::string& item : all) {
    // The same items, once with room behind them (the quick way) and once at
    // the very end of the text (the checked way).
    const std::string near = std::string(item) + " 1  -2 ";
    const std::string far = near + std::string(40, 'X');
    ItemReader quick(far);
    ItemReader checked(near);
    for (int k = 0; k < 3; ++k) {
      std::int64_t quickValue = 0, checkedValue = 0;
      const std::size_t before = quick.Position();
      const bool quickWhole = quick.NextWhole(quickValue);
      const bool checkedWhole = checked.NextWhole(checkedValue);
      ASSERT_EQ(quickWhole, checkedWhole) << "item [" << item << "] " << k;
      if (!quickWhole) {
        EXPECT_EQ(quick.Position(), before) << "item [" << item << "]";
        break;
      }
      EXPECT_EQ(quickValue, checkedValue) << "item [" << item << "] " << k;
      EXPECT_EQ(quick.Position(), checked.Position()) << "item [" << item << "] " << k;
    }
    // The run reader gives what NextNumber gives, item by item.
    ItemReader one(near), run(far);
    std::vector<double> byOne;
    while (!one.AtEndOfItems()) byOne.push_back(one.NextNumber());
    std::int32_t values[3];
    const int fast = run.NextShortWholes(values, 3);
    std::vector<double> byRun(values, values + fast);
    for (std::size_t k = byRun.size(); k < byOne.size(); ++k) byRun.push_back(run.NextNumber());
    EXPECT_EQ(byRun, byOne) << "item [" << item << "]";
  }
}

TEST(ItemReader, TextItemsEndAtACommaOrALineEndWithoutTheirOuterBlanks) {
  ItemReader reader("  TOP CELL  ,INV\r\nA B\n\n  , LAST \r\n");
  EXPECT_EQ(reader.NextText(), "TOP CELL");
  EXPECT_EQ(reader.NextText(), "INV");
  EXPECT_EQ(reader.NextText(), "A B");
  EXPECT_EQ(reader.NextText(), "");  // empty item before a comma
  EXPECT_EQ(reader.NextText(), "LAST");
  EXPECT_TRUE(reader.AtEndOfItems());
  EXPECT_THROW(reader.NextText(), RunTimeError);
}

TEST(ItemReader, ALineIsReadWholeAndTheItemBeforeItEndsItsOwnLine) {
  ItemReader reader(" 3 \r\n=C INV, 0 ,1\r\n\r\nlast");
  EXPECT_EQ(reader.NextNumber(), 3);
  EXPECT_EQ(reader.NextLine(), "=C INV, 0 ,1");
  EXPECT_EQ(reader.NextLine(), "");
  EXPECT_EQ(reader.NextLine(), "last");
  EXPECT_TRUE(reader.AtEnd());
  reader.Rewind();
  EXPECT_EQ(reader.Position(), 0u);
  EXPECT_EQ(reader.NextLine(), " 3 ");
}

TEST(ItemReader, ReadingPastTheEndIsInputPastEndOfFile) {
  const auto codeOf = [](const std::function<void()>& read) {
    try {
      read();
    } catch (const RunTimeError& e) {
      return e.code;
    }
    return 0;
  };
  for (const char* text : {"", "  \r\n \n"}) {
    ItemReader reader(text);
    EXPECT_EQ(codeOf([&] { reader.NextNumber(); }), kInputPastEnd) << '"' << text << '"';
    EXPECT_EQ(codeOf([&] { reader.NextText(); }), kInputPastEnd) << '"' << text << '"';
  }
  ItemReader reader("5");
  EXPECT_EQ(reader.NextNumber(), 5);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(codeOf([&] { reader.NextLine(); }), kInputPastEnd);
  EXPECT_EQ(codeOf([&] { reader.NextNumber(); }), kInputPastEnd);
}

// Reads a small file of the kind the tools read: a header line, counts,
// names and coordinates.
struct Parsed {
  std::string header;
  double count = 0;
  std::vector<std::string> names;
  std::vector<double> coordinates;
};

Parsed ReadSample(std::string_view text) {
  ItemReader reader(text);
  Parsed p;
  p.header = reader.NextLine();
  p.count = reader.NextNumber();
  for (int i = 0; i < 2; ++i) p.names.push_back(reader.NextText());
  while (!reader.AtEndOfItems()) p.coordinates.push_back(reader.NextNumber());
  return p;
}

TEST(ItemReader, EveryPrefixOfAGoodTextReadsOrStopsAtInputPastEnd) {
  const std::string good = "PXF 3.5 01-02-2026\r\n 2 \r\nTOP,INV 2\r\n-100 , 200\r\n 1.5E2 -7\r\n";
  const Parsed whole = ReadSample(good);
  EXPECT_EQ(whole.header, "PXF 3.5 01-02-2026");
  EXPECT_EQ(whole.count, 2);
  EXPECT_EQ(whole.names, (std::vector<std::string>{"TOP", "INV 2"}));
  EXPECT_EQ(whole.coordinates, (std::vector<double>{-100, 200, 150, -7}));
  int failures = 0;
  for (std::size_t n = 0; n < good.size(); ++n) {
    // A heap copy of exactly n bytes, so a read beyond shows under the sanitizers.
    const std::string prefix = good.substr(0, n);
    try {
      ReadSample(prefix);
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.code, kInputPastEnd) << "prefix of " << n;
      ++failures;
    }
  }
  EXPECT_GT(failures, 0);
}

TEST(TextBuilder, WritesCrLfLineEnds) {
  TextBuilder out;
  out.Write(" 5 ");
  out.WriteLine("X");
  out.WriteLine();
  EXPECT_EQ(out.Text(), " 5 X\r\n\r\n");
}

// The builder prints numbers itself, and must print them exactly as
// PrintedNumber does, however long the text grows.
TEST(TextBuilder, NumbersAndLinesAsThePrintedForm) {
  const std::int64_t values[] = {0, 5, -5, 9, 10, -10, 99, 100, -101, 999, 1000, 9999, 10000, 32767, -32768, 1234567890123,
                                 std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()};
  TextBuilder out;
  std::string expected;
  for (int round = 0; round < 3000; ++round) {
    for (std::int64_t v : values) {
      out.WriteNumber(v);
      expected += PrintedNumber(v);
    }
    out.WriteLine("=B");
    expected += "=B\r\n";
  }
  EXPECT_EQ(out.Text(), expected);
  EXPECT_EQ(out.Take(), expected);
  EXPECT_EQ(out.Text(), "");
  out.WriteNumber(-7);
  EXPECT_EQ(out.Text(), "-7 ");
}

// A builder cleared for the next text keeps its room: the text after it is
// exactly what a new builder would hold, with nothing of the longer one
// before.
// Every 16-bit value, through the short form coordinates take.
TEST(TextBuilder, SmallNumbersAsThePrintedForm) {
  char buffer[TextBuilder::kLongestNumber];
  for (int v = -32768; v <= 32767; ++v) {
    const char* end = TextBuilder::PutSmallNumber(buffer, static_cast<std::int16_t>(v));
    const std::string printed(static_cast<const char*>(buffer), end);
    ASSERT_EQ(printed, PrintedNumber(v)) << v;
  }
}

TEST(TextBuilder, ClearedForTheNextText) {
  TextBuilder out;
  for (int i = 0; i < 5000; ++i) out.WriteLine("=P");
  out.Clear();
  EXPECT_EQ(out.View(), "");
  out.WriteNumber(12);
  out.WriteLine("X");
  EXPECT_EQ(out.View(), " 12 X\r\n");
  EXPECT_EQ(out.Text(), " 12 X\r\n");
  out.Clear();
  out.Write("");
  out.WriteLine();
  EXPECT_EQ(out.View(), "\r\n");
}

}  // namespace
}  // namespace platform
