// The directory prefix of a typed path.
#include "console/normalise_path.h"

namespace console {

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
