/*
 * Only the presence of words counts; their text is never examined.
 */
#include "strmout/command_line.h"

namespace strmout {

bool WantsHelpScreen(const std::vector<std::string>& words) { return !words.empty(); }

}  // namespace strmout
