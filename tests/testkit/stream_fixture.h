#pragma once
// Stream files for tests, written with the project's stream writer: a
// library header, structures of boundaries, paths and references, raw
// records for damaged files. Coordinates are CALMA units.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stream/stream_writer.h"

namespace testkit {

using StreamPoints = std::vector<std::pair<double, double>>;

class StreamBuilder {
 public:
  // HEADER, BGNLIB, LIBNAME, UNITS (user units per CALMA unit, metres per
  // CALMA unit). The standard units give 250 CALMA units per DRAV unit at 4
  // DRAV units per micrometre.
  explicit StreamBuilder(std::string_view library = "TESTLIB", double userUnit = 0.001, double metres = 1e-9);

  StreamBuilder& BeginStructure(std::string_view name);
  StreamBuilder& EndStructure();
  StreamBuilder& Boundary(int layer, int datatype, const StreamPoints& points);
  // A BOX element: BOX, LAYER, BOXTYPE, XY, ENDEL.
  StreamBuilder& Box(int layer, int boxtype, const StreamPoints& points);
  // pathType -1: no PATHTYPE record; width -1: no WIDTH record.
  StreamBuilder& Path(int layer, int datatype, int width, int pathType, const StreamPoints& points);
  // angle: no ANGLE record when empty; reflect sets STRANS bit 15 (no STRANS
  // record when neither is given).
  StreamBuilder& Sref(std::string_view name, double x, double y, bool reflect = false,
                      std::optional<double> angle = std::nullopt);
  StreamBuilder& Aref(std::string_view name, int columns, int rows, const StreamPoints& three);
  // A TEXT element with its children, skipped by every reader of ours.
  StreamBuilder& Text(int layer, std::string_view text, double x, double y);
  // Any record: header as given, then the payload bytes.
  StreamBuilder& Raw(int length, int type, int dataType, std::string_view payload = {});
  StreamBuilder& Int16Record(stream::RecordType type, std::int16_t value);
  StreamBuilder& NoData(stream::RecordType type);

  // ENDLIB and the padding; the whole file.
  std::string Finish();
  // The bytes so far, without ENDLIB or padding.
  const std::string& Bytes() const { return w_.bytes; }

 private:
  stream::StreamWriter w_;
};

}  // namespace testkit
