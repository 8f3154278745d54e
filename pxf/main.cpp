// pxf: converts cells between a drawing's internal files and PXF text files.
#include "platform/command_tail.h"
#include "pxf/driver.h"

int main(int argc, char** argv) {
  return pxf::RunPxf(platform::SplitWords(platform::CommandTail(argc, argv)));
}
