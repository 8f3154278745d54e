// The words pxf gives to what the readers of its files found.
#include "pxf/messages.h"

#include <gtest/gtest.h>

namespace pxf {
namespace {

using pxfformat::CellRecords;
using pxfformat::RecordStop;

// Each row sets one reason to stop. The last two expect an empty text: a full table has its own
// line from FullLineText, and kNone refuses nothing. The placed name matters only to
// kBadReference, the kind only to kLayerZero.
TEST(RecordWords, RefusedRecordsNameTheCellAndWhy) {
  struct Case {
    RecordStop stop;
    pxfformat::RecordKind kind;
    const char* placed;
    const char* text;
  } cases[] = {
      {RecordStop::kBadReference, pxfformat::kRefKind, "NOWHERE", "Bad Reference to NOWHERE in CELL ... Cell not Stored!"},
      {RecordStop::kLayerZero, pxfformat::kBoxKind, "", "Layer 0 Box in CELL ... Cell not Stored!"},
      {RecordStop::kLayerZero, pxfformat::kPathKind, "", "Layer 0 Path in CELL ... Cell not Stored!"},
      {RecordStop::kOutOfRange, pxfformat::kRefKind, "", "Value out of Range in CELL ... Cell not Stored!"},
      {RecordStop::kTableFull, pxfformat::kBoxKind, "", ""},
      {RecordStop::kNone, pxfformat::kRefKind, "", ""},
  };
  for (const Case& c : cases) {
    CellRecords rec;
    rec.stop = c.stop;
    rec.stopKind = c.kind;
    rec.placedName = c.placed;
    // RecordRefusalText returns a std::string, so the literal is compared by content and not by
    // address.
    EXPECT_EQ(RecordRefusalText(rec, "CELL"), c.text);
  }
}

// The letters are looked up by record kind, so this also holds kKindLetters to the order of
// pxfformat::RecordKind.
TEST(RecordWords, FullAndCountLines) {
  EXPECT_EQ(FullLineText(kKindLetters[pxfformat::kBoxKind], 3, 2), "B Full (T= 3,I= 2)");
  EXPECT_EQ(FullLineText(kKindLetters[pxfformat::kVertexKind], 3, 3), "V Full (T= 3,I= 3)");
  EXPECT_EQ(CountLineText(kKindLetters[pxfformat::kRefKind], 3, 2), "? C Count (T= 3,I= 2)");
  // The vertex line has always carried a blank after its parenthesis.
  EXPECT_EQ(CountLineText(kKindLetters[pxfformat::kVertexKind], -1, 10), "? V Count ( T=-1,I= 10)");
}

// The name of 14 letters keeps 12 and gains "...". Tab (9) and 0x7f (127) each become one "?",
// while dots and backslashes are printable and stay. An empty name still gives a complete message.
TEST(CatalogueWords, RefusedCatalogueNamesTheFileAndTheEntryFitToShow) {
  struct Case {
    celldb::CatalogueProblem problem;
    const char* cellName;
    const char* text;
  } cases[] = {
      {celldb::CatalogueProblem::kBadCount, "", "CELLS.DBD Holds an Incorrect Cell Count!"},
      {celldb::CatalogueProblem::kTooManyCells, "", "CELLS.DBD Lists More Than 255 Cells!"},
      {celldb::CatalogueProblem::kBadName, "..\\..\\X", "CELLS.DBD Holds an Incorrect Cell Name: ..\\..\\X!"},
      // Control characters would break the screen, an overlong name the frame.
      {celldb::CatalogueProblem::kBadName, "A\tB\x7f", "CELLS.DBD Holds an Incorrect Cell Name: A?B?!"},
      {celldb::CatalogueProblem::kBadName, "ABCDEFGHIJKLMN", "CELLS.DBD Holds an Incorrect Cell Name: ABCDEFGHIJKL...!"},
      {celldb::CatalogueProblem::kBadName, "", "CELLS.DBD Holds an Incorrect Cell Name: !"},
      {celldb::CatalogueProblem::kValueOutOfRange, "A", "CELLS.DBD Holds a Value Out of Range for Cell A!"},
  };
  for (const Case& c : cases) {
    celldb::CatalogueRead read;
    // The status plays no part in the wording, which follows from problem and cellName.
    read.status = celldb::CatalogueStatus::kRefused;
    read.problem = c.problem;
    read.cellName = c.cellName;
    EXPECT_EQ(CatalogueRefusedText(read), c.text);
  }
}

}  // namespace
}  // namespace pxf
