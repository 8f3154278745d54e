// --help and --version of every program: plain text that reads on an
// 80-column terminal, status 0, nothing on standard error, no screen.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
