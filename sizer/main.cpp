// sizer: grows or shrinks one layer's boxes, polygons and path widths.
#include "platform/command_tail.h"
#include "sizer/driver.h"

int main(int argc, char** argv) {
  return sizer::RunSizer(platform::SplitWords(platform::CommandTail(argc, argv)));
}
