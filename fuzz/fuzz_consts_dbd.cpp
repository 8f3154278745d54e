// CONSTS.DBD: the constants in each of the four ways the tools read them.
#include "celldb/constants.h"
#include "fuzz/fuzz_target.h"
#include "platform/run_time_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Bytes(data, size);
  for (const celldb::ConstantsReading how :
       {celldb::ConstantsReading::kFirstTextItem, celldb::ConstantsReading::kLowerCaseUnit,
        celldb::ConstantsReading::kWholeFirstLine, celldb::ConstantsReading::kWithColours}) {
    try {
      const celldb::DrawingConstants c = celldb::ParseConstants(text, how);
      FUZZ_CHECK(c.versionText.size() <= size && c.unitName.size() <= size);
    } catch (const platform::RunTimeError&) {
      // A cut file: the tool's message.
    }
  }
  return 0;
}
