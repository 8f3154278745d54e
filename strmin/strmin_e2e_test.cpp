// The whole program in batch mode on stream files the tests write.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/testkit/strmin_test_support.h"

namespace {

using namespace strmin_test;
using testkit::StreamBuilder;

TEST(StrminRun, BoxesPolygonsAndPathsOfOneStructure) {
  StreamBuilder b;
  b.BeginStructure("TOP")
      .Boundary(1, 0, {{0, 0}, {2500, 0}, {2500, 1250}, {0, 1250}, {0, 0}})
      .Boundary(2, 0, {{2500, 1250}, {2500, 0}, {0, 0}, {0, 1250}, {2500, 1250}})
      .Boundary(3, 0, {{0, 500}, {500, 0}, {1000, 500}, {500, 1000}, {0, 500}})
      .Path(4, 0, 1000, 2, {{0, 0}, {2500, 0}})
      .Path(5, 0, 250, 0, {{0, 0}, {0, 2500}})
      .EndStructure();
  StreamDir d(b.Finish());
  const auto r = RunStrmin(d.dir, {});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(d.Pxf("TOP"), Lines({"=B", " 1  0  0  10  5 ", "=B", " 2  0  0  10  5 ", "=P", " 3  0  5 ",
                                 " 0  2  2  0  4  2  2  4  0  2 ", "=P", " 4 -4  2 ", " 0  0  10  0 ", "=P",
                                 " 5  1  2 ", " 0  0  0  10 "}) +
                              Header("TOP", " 1 -2 -2  12  10 ", " 2  3  9  0 "));
  EXPECT_NE(r.out.find("*** Finished with 1 PXF Files Made ***"), std::string::npos);
}

}  // namespace
