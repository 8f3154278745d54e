// strmout: writes a drawing, or chosen cells of it, as a Calma stream file.
#include "platform/command_tail.h"
#include "strmout/driver.h"

int main(int argc, char** argv) {
  return strmout::RunStrmout(platform::SplitWords(platform::CommandTail(argc, argv)));
}
