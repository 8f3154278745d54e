#pragma once
// The plain help of the stream import tool (--help).
#include <string>

namespace strmin {

std::string PlainHelp();

}  // namespace strmin
