/*
 * Runs whole command tails through the splitter and the parser, then checks the parsed fields or
 * the process line built from them.
 */
#include "pxf/command_line.h"

#include <gtest/gtest.h>

#include "platform/command_tail.h"

namespace pxf {
namespace {

std::vector<std::string> Words(const std::string& tail) { return platform::SplitWords(tail); }

TEST(CommandLine, UnusableLinesShowHelp) {
  // The first three have too few words; the others have enough, but their first word is not
  // exactly one brace.
  for (const char* tail : {"", "{", "{ .", "X . .", "{{ . .", "< SRC DST A"}) {
    EXPECT_FALSE(ParseCommandLine(Words(tail)).usable) << tail;
  }
}

TEST(CommandLine, JobsDirectoriesAndShownNames) {
  // A "." gives an empty prefix yet is shown as "."; a plain name gains a backslash, while one
  // ending in a colon or slash stays as it is.
  struct Case {
    const char* tail;
    int job;
    const char* source;
    const char* dest;
    const char* sourceShown;
  } cases[] = {
      {"{ . .", 1, "", "", "."},
      {"{ A: B:\\", 1, "A:", "B:\\", "A:"},
      {"} C:\\CHIP D/", 3, "C:\\CHIP\\", "D/", "C:\\CHIP\\"},
      {"{   SRC    DST   TOP", 2, "SRC\\", "DST\\", "SRC\\"},
      {"} SRC DST TOP", 4, "SRC\\", "DST\\", "SRC\\"},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(Words(c.tail));
    ASSERT_TRUE(line.usable) << c.tail;
    EXPECT_EQ(line.job, c.job) << c.tail;
    EXPECT_EQ(line.sourceDir, c.source) << c.tail;
    EXPECT_EQ(line.destDir, c.dest) << c.tail;
    EXPECT_EQ(line.sourceShown, c.sourceShown) << c.tail;
  }
}

TEST(CommandLine, NamesAreCutToEightAndWordsAfterTheThirteenthIgnored) {
  const CommandLine line =
      ParseCommandLine(Words("{ . . ABCDEFGHIJKL N2 N3 N4 N5 N6 N7 N8 N9 N10 N11 N12"));
  // The tail has 15 words, twelve of them names; the limit of 13 words makes words[12], N10, the
  // last one kept.
  ASSERT_EQ(line.nameList.size(), 10u);
  EXPECT_EQ(line.nameList[0], "ABCDEFGH");
  EXPECT_EQ(line.nameList[9], "N10");
}

TEST(CommandLine, ProcessLines) {
  EXPECT_EQ(ProcessLineText(ParseCommandLine(Words("{ . ."))), "All Internal Cell Files in . -> PXF Files in .");
  EXPECT_EQ(ProcessLineText(ParseCommandLine(Words("{ A: B\\ X"))),
            "Named Internal Cell Files in A: -> PXF Files in B\\");
  // The trailing blank must not count as a name, or "All" would become "Named".
  EXPECT_EQ(ProcessLineText(ParseCommandLine(Words("} P . "))), "All PXF Cell Files in P\\ -> Internal Files in .");
  EXPECT_EQ(ProcessLineText(ParseCommandLine(Words("} P D X"))),
            "Named PXF Cell Files in P\\ -> Internal Files in D\\");
}

}  // namespace
}  // namespace pxf
