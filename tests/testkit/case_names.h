#pragma once
// Parameterised tests named by their case. GoogleTest prints a parameter
// through a PrintTo beside its type, and ctest takes that print into the
// test's name: without one it is a hex dump of the bytes. Put
// DRAV_PRINT_CASE_AS_NAME(Type) after a case type that has a `name` field,
// and name the instances by it too.
#include <ostream>

#define DRAV_PRINT_CASE_AS_NAME(Type) \
  [[maybe_unused]] inline void PrintTo(const Type& c, std::ostream* os) { *os << c.name; }
