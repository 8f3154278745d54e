// Letter case of typed names and the directory prefix of a typed path.
#include "console/text_case.h"

namespace console {

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  }
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
  }
  return out;
}

std::string NormalisePath(std::string_view text, bool dotIsCurrent) {
  if (dotIsCurrent && text == ".") return {};
  std::string out(text);
  if (!out.empty()) {
    const char last = out.back();
    if (last != ':' && last != '\\' && last != '/') out += '\\';
  }
  return out;
}

}  // namespace console
