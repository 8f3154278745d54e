#pragma once
// The command tail as the system passes it: the arguments joined by single
// blanks and upper-cased (a to z only).
#include <string>
#include <vector>

namespace platform {

std::string CommandTail(int argc, char** argv);
// Words separated by one or more blanks (blank the only separator).
std::vector<std::string> SplitWords(const std::string& tail);

}  // namespace platform
