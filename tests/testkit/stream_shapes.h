#pragma once
// Stream files whose records stand out of their place in the library: a
// placement, a name or a structure's end where no named structure is open,
// and the structure shapes that go with them. Small, whole files (HEADER to
// ENDLIB, padded), for the tests of every stream reader and as seeds for
// fuzzing them.
#include <string>
#include <vector>

namespace testkit {

struct StreamShape {
  std::string name;  // a word or two, usable as a file name
  std::string bytes;
};

// Each holds a structure LEAF of one box and, in turn: TOP placing LEAF with
// no ENDSTR before ENDLIB; an SREF after LEAF's ENDSTR; an SREF between
// BGNSTR and STRNAME; a second STRNAME after TOP's placement; an SNAME TOP
// before the first BGNSTR (of TOP, placing LEAF, which comes last). Each made
// the hierarchy passes of an earlier strmin repeat for ever.
std::vector<StreamShape> MisplacedRecordShapes();

// Two structures named LEAF (a box on layer 1, then one on layer 2) and TOP
// placing LEAF.
std::string DuplicateStructureStream();

}  // namespace testkit
