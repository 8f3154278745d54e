// --help and --version of every program: plain text that reads on an
// 80-column terminal, status 0, nothing on standard error, no screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_dir.h"

namespace {

struct Program {
  const char* name;
  const char* path;
};

const Program kPrograms[] = {{"pxf", DRAV_PXF_PATH},       {"strmout", DRAV_STRMOUT_PATH},
                             {"strmin", DRAV_STRMIN_PATH}, {"plotgl", DRAV_PLOTGL_PATH},
                             {"sizer", DRAV_SIZER_PATH}};

TEST(ProgramHelp, EveryProgramAnswersHelpAndVersionInPlainText) {
  testkit::TempDir dir;
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    testkit::RunOptions options;
    options.cwd = dir.path();
    const testkit::RunResult help = testkit::RunProgram(p.path, {"--help"}, options);
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: ", 0), 0u) << help.out;
    EXPECT_EQ(help.out.find('\x1b'), std::string::npos);
    for (const char* part : {"Exit status:", "Settings:"}) {
      EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
    EXPECT_NE(help.out.find(std::string("See ") + p.name + "(1)."), std::string::npos);
    std::size_t start = 0;
    for (std::size_t end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 79u) << help.out.substr(start, end - start);
    }
    const testkit::RunResult version = testkit::RunProgram(p.path, {"--version"}, options);
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.out.rfind(p.name, 0), 0u) << version.out;
    EXPECT_NE(version.out.find("3.5"), std::string::npos) << version.out;
  }
}

// Every setting a program reads is on its --help.
TEST(ProgramHelp, HelpListsEverySettingTheProgramReads) {
  struct Case {
    const char* path;
    std::vector<std::string> settings;
  };
  const Case cases[] = {
      {DRAV_PXF_PATH, {"SOURCE_DATE_EPOCH", "DRAV_THREADS", "TERM", "LANG"}},
      {DRAV_STRMOUT_PATH, {"DRAV_PRINTER", "SOURCE_DATE_EPOCH", "TERM", "LANG"}},
      {DRAV_STRMIN_PATH, {"DRAV_PRINTER", "SOURCE_DATE_EPOCH", "DRAV_THREADS", "TERM", "LANG"}},
      {DRAV_PLOTGL_PATH, {"DRAV_COM1", "DRAV_COM4", "TERM", "LANG"}},
      {DRAV_SIZER_PATH, {"DRAV_THREADS", "TERM", "LANG"}},
  };
  testkit::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    testkit::RunOptions options;
    options.cwd = dir.path();
    const testkit::RunResult help = testkit::RunProgram(c.path, {"--help"}, options);
    const std::string settings = help.out.substr(help.out.find("Settings:"));
    for (const std::string& s : c.settings) EXPECT_NE(settings.find(s), std::string::npos) << s;
  }
}

// Words a program does not take get its help screens, status 2 and its
// usage on standard error, in a folder that is no drawing: nothing is read
// or written first.
TEST(ProgramHelp, WordsAProgramDoesNotTakeAreRefusedWithItsUsage) {
  struct Case {
    const Program& program;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {kPrograms[0], {"x"}},                     // pxf: no direction
      {kPrograms[1], {"extra"}},                 // strmout takes no words
      {kPrograms[2], {"foo"}},                   // nor does strmin
      {kPrograms[3], {"a", "b"}},                // plotgl: none, one or four words
      {kPrograms[4], {"5", "2", ".", "INV"}},    // sizer: nothing after "."
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.name);
    testkit::TempDir dir;
    testkit::RunOptions options;
    options.cwd = dir.path();
    const testkit::RunResult r = testkit::RunProgram(c.program.path, c.words, options);
    EXPECT_EQ(r.exitStatus, 2);
    const std::string usage = std::string("Usage: ") + c.program.name;
    EXPECT_NE(r.err.find("\n" + usage), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("FORM.DBD"), std::string::npos) << r.err;
    EXPECT_EQ(testkit::ListFolder(dir.path()), "");
  }
}

}  // namespace
