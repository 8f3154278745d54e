/*
 * Builds small streams whose records break the usual order of a structure. Well-formed parts go
 * through the builder's structure calls, while misplaced records are added raw, with their length,
 * type and data type spelled out. Each shape starts from a builder of its own, so none affects
 * another.
 */
#include "tests/testkit/stream_shapes.h"

#include "tests/testkit/stream_fixture.h"

namespace testkit {

namespace {

// The fifth point repeats the first to close the outline.
const StreamPoints kBox = {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}};

StreamBuilder WithLeaf() {
  StreamBuilder b;
  b.BeginStructure("LEAF").Boundary(1, 0, kBox).EndStructure();
  return b;
}

// BGNSTR with its twelve date words, and STRNAME, apart.
StreamBuilder& BeginOnly(StreamBuilder& b) { return b.Raw(28, 5, 2, std::string(24, '\0')); }
// The caller pads the name to an even size; the 4 added is the record header.
StreamBuilder& NameOnly(StreamBuilder& b, const std::string& evenName) {
  return b.Raw(4 + static_cast<int>(evenName.size()), 6, 6, evenName);
}

}  // namespace

std::vector<StreamShape> MisplacedRecordShapes() {
  std::vector<StreamShape> shapes;
  {
    StreamBuilder b = WithLeaf();
    b.BeginStructure("TOP").Sref("LEAF", 0, 0);
    shapes.push_back({"no-endstr", b.Finish()});
  }
  {
    StreamBuilder b = WithLeaf();
    b.Sref("LEAF", 0, 0).BeginStructure("TOP").Sref("LEAF", 0, 0).EndStructure();
    shapes.push_back({"sref-after-endstr", b.Finish()});
  }
  {
    StreamBuilder b = WithLeaf();
    BeginOnly(b).Sref("LEAF", 0, 0);
    // The explicit size keeps the zero byte, which a plain C string would lose, leaving three
    // characters.
    NameOnly(b, std::string("TOP\0", 4)).EndStructure();
    shapes.push_back({"sref-before-strname", b.Finish()});
  }
  {
    StreamBuilder b = WithLeaf();
    b.BeginStructure("TOP").Sref("LEAF", 0, 0);
    NameOnly(b, std::string("OTHER\0", 6)).EndStructure();
    shapes.push_back({"second-strname", b.Finish()});
  }
  {
    StreamBuilder b;
    // TOP placing LEAF and LEAF last: a placement of TOP read with LEAF's
    // state would raise a rank in every pass.
    b.Raw(8, 18, 6, std::string("TOP\0", 4)).BeginStructure("TOP").Sref("LEAF", 0, 0).EndStructure();
    b.BeginStructure("LEAF").Boundary(1, 0, kBox).EndStructure();
    shapes.push_back({"sname-before-bgnstr", b.Finish()});
  }
  return shapes;
}

std::string DuplicateStructureStream() {
  StreamBuilder b = WithLeaf();
  // The second LEAF lies on layer 2, so its box can be told from the first one's.
  b.BeginStructure("LEAF").Boundary(2, 0, kBox).EndStructure();
  b.BeginStructure("TOP").Sref("LEAF", 0, 0).EndStructure();
  return b.Finish();
}

}  // namespace testkit
