/*
 * Joins a program's arguments into one upper-cased line and splits such a line at spaces; an
 * argument containing a space comes back as several words.
 */
#include "platform/command_tail.h"

#include "platform/text_case.h"

namespace platform {

std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return UpperCase(tail);
}

std::vector<std::string> SplitWords(const std::string& tail) {
  std::vector<std::string> words;
  std::string current;
  for (char c : tail) {
    if (c == ' ') {
      // Skipping an empty word lets leading and repeated spaces count as one separator.
      if (!current.empty()) words.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) words.push_back(current);
  return words;
}

}  // namespace platform
