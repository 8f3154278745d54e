// The templates the package installs for a new drawing read as the tools
// read them: FORM.DBD with the sample drawing's limits, CONSTS.DBD with 4
// DRAV units per micrometre, and PLOT_1.PCF the plotter tool's own defaults
// but for output into a plot file, byte for byte as the tool writes them.
#include <gtest/gtest.h>

#include <string>

#include "celldb/constants.h"
#include "celldb/form_limits.h"
#include "plotgl/plot_config.h"
#include "tests/testkit/temp_dir.h"

namespace {

const std::string kTemplates = std::string(DRAV_SOURCE_DIR) + "/templates/";

TEST(Templates, ANewDrawingHasTheSampleLimitsAndFourUnitsPerMicrometre) {
  const std::optional<celldb::FormLimits> limits = celldb::ReadFormLimits(kTemplates);
  ASSERT_TRUE(limits);
  EXPECT_EQ(limits->rank, 5);
  EXPECT_EQ(limits->box, 400);
  EXPECT_EQ(limits->path, 400);
  EXPECT_EQ(limits->vtx, 4000);
  EXPECT_EQ(limits->cell, 200);
  // The same limits as the sample drawing of `make demo`.
  EXPECT_EQ(testkit::ReadBytes(kTemplates + "FORM.DBD"),
            testkit::ReadBytes(std::string(DRAV_SOURCE_DIR) + "/samples/FORM.DBD"));
  for (const celldb::ConstantsReading how :
       {celldb::ConstantsReading::kFirstTextItem, celldb::ConstantsReading::kLowerCaseUnit,
        celldb::ConstantsReading::kWholeFirstLine, celldb::ConstantsReading::kWithColours}) {
    const std::optional<celldb::DrawingConstants> constants = celldb::ReadConstants(kTemplates, how);
    ASSERT_TRUE(constants);
    EXPECT_EQ(constants->versionText, "3.50");
    EXPECT_EQ(constants->unitsPerPhysical, 4.0f);
    EXPECT_EQ(constants->unitName, "um");
  }
}

TEST(Templates, TheDefaultPlotConfigurationIsTheToolsDefaultsIntoAPlotFile) {
  plotgl::PlotConfig defaults;
  defaults.outputKind = "F";
  const std::string text = testkit::ReadBytes(kTemplates + "PLOT_1.PCF");
  EXPECT_EQ(text, plotgl::FormatPlotConfig(defaults));
  plotgl::PlotConfig read;
  read.outputKind = "P";
  plotgl::ParsePlotConfig(text, read);
  EXPECT_EQ(read.outputKind, "F");
}

}  // namespace
