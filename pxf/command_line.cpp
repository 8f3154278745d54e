/*
 * Turns the split command words into a CommandLine and builds the text that announces its job. The
 * direction word and the presence of names choose the job. ProcessLineText then works from the
 * parsed result alone.
 */
#include "pxf/command_line.h"

#include <algorithm>

#include "console/normalise_path.h"
#include "pxf/messages.h"

namespace pxf {

CommandLine ParseCommandLine(const std::vector<std::string>& words) {
  CommandLine line;
  if (words.size() < 3 || (words[0] != "{" && words[0] != "}")) return line;
  line.usable = true;
  line.sourceDir = console::NormalisePath(words[1], true);
  line.destDir = console::NormalisePath(words[2], true);
  line.sourceShown = line.sourceDir.empty() ? "." : line.sourceDir;
  line.destShown = line.destDir.empty() ? "." : line.destDir;
  // The three leading words count towards kMaxWords, which leaves ten names: of 15 words, indices
  // 3 to 12 are kept, and 13 and 14 go uncut to the overflow list.
  const std::size_t used = std::min(words.size(), static_cast<std::size_t>(kMaxWords));
  for (std::size_t i = 3; i < used; ++i) line.nameList.push_back(words[i].substr(0, kMaxNameLength));
  for (std::size_t i = used; i < words.size(); ++i) line.namesPastTheTenth.push_back(words[i]);
  const bool named = !line.nameList.empty();
  if (words[0] == "{") {
    line.job = named ? kNamedToPxf : kAllToPxf;
  } else {
    line.job = named ? kNamedFromPxf : kAllFromPxf;
  }
  return line;
}

std::string ProcessLineText(const CommandLine& line) {
  std::string_view start;
  // This default suits both export jobs; the import cases override it.
  std::string_view middle = kProcessToPxf;
  switch (line.job) {
    case kAllToPxf: start = kProcessAllToPxf; break;
    case kNamedToPxf: start = kProcessNamedToPxf; break;
    case kAllFromPxf: start = kProcessAllFromPxf; middle = kProcessToInternal; break;
    case kNamedFromPxf:
    case kNoJob: start = kProcessNamedFromPxf; middle = kProcessToInternal; break;
  }
  return std::string(start) + line.sourceShown + " " + std::string(kProcessArrow) + std::string(middle) +
         line.destShown;
}

}  // namespace pxf
