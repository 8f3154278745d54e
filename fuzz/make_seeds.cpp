// Writes the seed corpus of every fuzz target from the fixtures the tests
// build (drawings, stream files, PXF cells, plot configurations) and the
// sample drawing: make_seeds OUT_DIR SOURCE_DIR, one folder per target.
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "celldb/catalogue.h"
#include "celldb/cell_files.h"
#include "celldb/cell_tables.h"
#include "plotgl/plot_config.h"
#include "pxfformat/pxf_writer.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/pxf_cell_fixture.h"
#include "tests/testkit/stream_fixture.h"
#include "tests/testkit/stream_records.h"
#include "tests/testkit/stream_shapes.h"

namespace fs = std::filesystem;

namespace {

// Both folders are set once by main from its arguments, before the first call of Seed or Sample,
// which read them from here.
fs::path outDir;
fs::path sourceDir;

// Makes the target's folder when it is not there yet. The file is opened truncating, so a second
// seed with the same target and name replaces the first. Binary mode keeps CR LF and zero bytes as
// given.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  const fs::path dir = outDir / target;
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << bytes;
}

// Reads the whole file byte for byte; one that cannot be opened gives an empty string.
std::string Sample(const std::string& name) {
  std::ifstream in(sourceDir / "samples" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

testkit::FixtureCell Cell(const std::string& name, int rank, std::array<int, 4> outline) {
  testkit::FixtureCell cell;
  cell.name = name;
  cell.rank = rank;
  cell.outline = outline;
  return cell;
}

// Three cells in rank order, each referring only to cells of lower rank: LEAF (1) to none, MID (2)
// to LEAF, TOP (3) to MID and LEAF. LEAF is thus reached both directly and through MID.
testkit::FixtureDrawing Drawing() {
  testkit::FixtureDrawing d;
  testkit::FixtureCell leaf = Cell("LEAF", 1, {0, 0, 10, 10});
  leaf.boxes = {{1, 0, 0, 10, 10}, {32, -5, -5, 5, 5}};
  // The first path comes back to its starting point, and the third has a negative second value, so
  // closed and open, positive and negative forms are all in one cell.
  leaf.paths = {{2, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}}, {3, 4, {{0, 0}, {20, 0}}}, {4, -3, {{1, 1}, {2, 2}, {3, 1}}}};
  testkit::FixtureCell mid = Cell("MID", 2, {0, 0, 30, 30});
  mid.boxes = {{5, 0, 0, 30, 30}};
  mid.refs = {{"LEAF", 0, false, 0, 0}, {"LEAF", 5, true, 20, 20}};
  testkit::FixtureCell top = Cell("TOP", 3, {-100, -100, 100, 100});
  top.refs = {{"MID", 2, false, -100, -100}, {"LEAF", 7, false, 50, 50}};
  top.extraVertexSlots = 2;
  d.cells = {leaf, mid, top};
  return d;
}

// Five points for four corners: the last repeats the first to close the outline.
const testkit::StreamPoints kSquare = {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}};
const testkit::StreamPoints kBend = {{0, 0}, {1000, 0}, {1000, 1000}};

// Parents are written before their children, so every reference names a structure that comes later
// in the file. The array's end points lie 2000 and 3000 from its origin, which over 2 columns and
// 3 rows is a pitch of 1000 both ways.
std::string Hierarchy() {
  testkit::StreamBuilder b;
  b.BeginStructure("TOP").Sref("MID", 0, 0).Aref("LEAF", 2, 3, {{0, 0}, {2000, 0}, {0, 3000}}).EndStructure();
  b.BeginStructure("MID").Boundary(1, 0, kSquare).Sref("LEAF", 500, 500, true, 90.0).EndStructure();
  b.BeginStructure("LEAF").Boundary(2, 1, kSquare).Path(3, 0, 500, 2, kBend).Text(4, "A", 0, 0).EndStructure();
  return b.Finish();
}

// No structure refers to another here. The names are the point of interest: INVERTER_A has ten
// characters where a DOS name holds eight, and con is a DOS device name.
std::string Flat() {
  testkit::StreamBuilder b("FLATLIB", 0.001, 1e-9);
  b.BeginStructure("INVERTER_A").Boundary(1, 0, kSquare).Path(2, 0, -1, -1, kBend).EndStructure();
  b.BeginStructure("con").Boundary(63, 63, kSquare).EndStructure();
  return b.Finish();
}

// Many structures: a file of several 2048-byte units, for the VAX filter.
std::string Large() {
  testkit::StreamBuilder b;
  for (int i = 0; i < 60; ++i) {
    b.BeginStructure("S" + std::to_string(i)).Boundary(i % 64, 0, kSquare).Path(1, 0, 250, 0, kBend);
    // Each structure refers to the one before it, so S59 heads a chain 60 deep, far beyond the
    // rank of 15 that the hierarchy target accepts in a finished table. Unlike in Hierarchy, the
    // children come first.
    if (i > 0) b.Sref("S" + std::to_string(i - 1), 0, 0);
    b.EndStructure();
  }
  return b.Finish();
}

// A stream file as a VAX transfer leaves it: a 2-byte word after every 2048 bytes.
std::string WithVaxWords(const std::string& bytes) {
  std::string out;
  // The word goes in front of every piece but the first, so none follows the last: 5000 bytes
  // become 2048 + 2 + 2048 + 2 + 904 = 5004, and exactly 4096 become 4098.
  for (std::size_t at = 0; at < bytes.size(); at += 2048) {
    // The length is given because the word ends in a zero byte, at which a plain literal would
    // stop, leaving one byte instead of two.
    if (at > 0) out += std::string("\x08\x00", 2);
    out += bytes.substr(at, 2048);
  }
  return out;
}

// Damaged files the reader tests use: a record beyond its file, a record
// type above 60, zero words between records, a cut file.
std::vector<std::string> Damaged() {
  using namespace testkit;
  std::vector<std::string> files;
  const std::string good = Hierarchy();
  files.push_back(good.substr(0, good.size() / 2));
  testkit::StreamBuilder nulls;
  nulls.BeginStructure("A").Raw(4, 0, 0).Raw(4, 0, 0).Boundary(1, 0, kSquare).EndStructure();
  files.push_back(nulls.Finish());
  testkit::StreamBuilder odd;
  // Length 6 is the 4-byte header and the 2 bytes of payload, so the record is well formed except
  // for its type, 61.
  odd.BeginStructure("B").Raw(6, 61, 2, std::string("\0\1", 2)).EndStructure();
  files.push_back(odd.Finish());
  testkit::StreamBuilder longRecord;
  // The header claims 30000 bytes, 29996 of them payload, but only 16 follow. The file is taken
  // with Bytes rather than Finish, so the builder is not asked to close it.
  longRecord.BeginStructure("C").Raw(30000, 16, 3, std::string(16, '\1'));
  files.push_back(longRecord.Bytes());
  // Put together record by record, without the builder: the library goes from its name straight to
  // ENDLIB, with no UNITS record and no structure. The 24 zero bytes are the twelve 16-bit date
  // values of BGNLIB.
  files.push_back(StreamRec(gds::HEADER, 2, BigInt16({600})) + StreamRec(gds::BGNLIB, 2, std::string(24, '\0')) +
                  TextRec(gds::LIBNAME, "L") + NoDataRec(gds::ENDLIB));
  return files;
}

// The cell is encoded as its database files and decoded again into tables, from which the PXF text
// is formatted. The index counts from 1, so 1 is LEAF; the catalogue must already be parsed.
std::string PxfOf(const testkit::FixtureDrawing& d, int index, const celldb::Catalogue& cat) {
  celldb::CellTables t(celldb::FormLimits{5, 200, 200, 2000, 200});
  const testkit::FixtureCell& cell = d.cells[static_cast<std::size_t>(index - 1)];
  celldb::DecodeGeometry(testkit::EncodeBpv(cell), t, nullptr);
  // Stays 0 for a cell without references, such as LEAF, for which nothing is decoded into the
  // reference lists.
  int refs = 0;
  if (!cell.refs.empty()) {
    celldb::DecodeRefs(testkit::EncodeCel(cell, d), t, 0, nullptr);
    refs = t.refLists[0].count;
  }
  pxfformat::PxfHeader h = testkit::SmallHeader();
  h.name = cell.name;
  h.rank = cell.rank;
  return pxfformat::FormatPxfCell(h, cat, t, 0, refs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_seeds OUT_DIR SOURCE_DIR\n";
    return 2;
  }
  outDir = argv[1];
  sourceDir = argv[2];

  const testkit::FixtureDrawing d = Drawing();
  Seed("form_dbd", "fixture", d.form);
  Seed("form_dbd", "sample", Sample("FORM.DBD"));
  Seed("form_dbd", "largest", "RANK=15\r\nBOX=4680\r\nPATH=4095\r\nVTX=32766\r\nCELL=585\r\n");
  // Mixes LF, CR LF and a lone CR as line ends with lower-case keys, blanks around the equals sign
  // and inside a value, an exponent and a negative number.
  Seed("form_dbd", "spaced", "rank = 3\nbox=1 2\r\nVTX=1.5E3\rCELL=-4\r\n");

  Seed("consts_dbd", "fixture", d.consts);
  Seed("consts_dbd", "sample", Sample("CONSTS.DBD"));
  Seed("consts_dbd", "colours", "3.10, 4.5 ,MIL\r\n1234567012345670\r\n");

  const std::string catalogue = testkit::EncodeCatalogue(d);
  Seed("cells_dbd", "fixture", catalogue);
  Seed("cells_dbd", "empty", " 0 \r\n");

  for (std::size_t k = 0; k < d.cells.size(); ++k) {
    Seed("cell_files", d.cells[k].name + ".BPV", testkit::EncodeBpv(d.cells[k]));
    // Only a cell with references gets a CEL seed, so LEAF has its BPV alone.
    if (!d.cells[k].refs.empty()) Seed("cell_files", d.cells[k].name + ".CEL", testkit::EncodeCel(d.cells[k], d));
  }

  Seed("cells_ref", "sample", Sample("CELLS.REF"));
  Seed("cells_ref", "fixture", catalogue);

  celldb::Catalogue cat;
  celldb::ParseCatalogue(catalogue, cat);
  for (int k = 1; k <= static_cast<int>(d.cells.size()); ++k) Seed("pxf", d.cells[static_cast<std::size_t>(k - 1)].name + ".PXF", PxfOf(d, k, cat));
  for (const char* name : {"INV.PXF", "NAND2.PXF", "TOP.PXF"}) Seed("pxf", name, Sample(name));
  Seed("pxf", "small", std::string(testkit::kSmallHeaderText) + " 1  1  1  0 \r\n=B\r\n 1  0  0  5  5 \r\n");

  const std::vector<std::pair<std::string, std::string>> streams = {
      {"hierarchy.CSF", Hierarchy()}, {"flat.CSF", Flat()}, {"large.CSF", Large()}};
  for (const auto& [name, bytes] : streams) {
    Seed("stream", name, bytes);
    Seed("strmin_hierarchy", name, bytes);
    Seed("strmin_run", name, bytes);
    // The filtered reader gets the plain files too, not only the one with the extra words below.
    Seed("stream_vax", name, bytes);
  }
  Seed("stream_vax", "large-vax.CSF", WithVaxWords(Large()));
  std::vector<testkit::StreamShape> shapes = testkit::MisplacedRecordShapes();
  shapes.push_back({"duplicate", testkit::DuplicateStructureStream()});
  for (const testkit::StreamShape& shape : shapes) {
    for (const char* target : {"stream", "stream_vax", "strmin_hierarchy", "strmin_run"})
      Seed(target, shape.name + ".CSF", shape.bytes);
  }
  // Names follow the order in Damaged: damaged-1 is the cut file, damaged-4 the overlong record. A
  // file inserted there renumbers those after it.
  int n = 0;
  for (const std::string& bytes : Damaged()) {
    const std::string name = "damaged-" + std::to_string(++n) + ".CSF";
    Seed("stream", name, bytes);
    Seed("stream_vax", name, bytes);
    Seed("strmin_hierarchy", name, bytes);
    Seed("strmin_run", name, bytes);
  }

  plotgl::PlotConfig config;
  Seed("pcf", "PLOT_1.PCF", plotgl::FormatPlotConfig(config));
  // The same object is changed after its defaults were written, so whatever is not set here keeps
  // its default in the second seed.
  config.outputKind = "F";
  // A closed range, a single layer and a range with an open end in one list.
  config.layersToDraw = "1-5 9 20-";
  config.polyMode = "y";
  config.layerPen[3] = 7;
  config.layerLine[3] = "4";
  config.layerFill[3] = "H";
  Seed("pcf", "FILE.PCF", plotgl::FormatPlotConfig(config));
  return 0;
}
