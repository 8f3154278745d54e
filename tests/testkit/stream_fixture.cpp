/*
 * Builds a stream file in memory, record by record, through the project's stream writer. The
 * constructor opens the stream and writes the library header, chained calls append structures and
 * elements in the order they are made, and the finishing call adds the end record and closes the
 * stream. All of them share one writer, and the order of calls is not checked, so a test can also
 * produce files that break the format.
 */
#include "tests/testkit/stream_fixture.h"

#include <array>

namespace testkit {

using stream::DataType;
using stream::RecordType;

namespace {

// Splits the pairs into the separate x and y lists the writer takes. Points go out as given: a
// boundary is not closed here, so the caller repeats the first point.
void Xy(stream::StreamWriter& w, const StreamPoints& points) {
  std::vector<double> xs, ys;
  for (const auto& [x, y] : points) {
    xs.push_back(x);
    ys.push_back(y);
  }
  stream::PutXyRecord(w, xs, ys);
}

void TimeStamp(stream::StreamWriter& w, RecordType type) {
  // One fixed moment written twice, six words each, so that the same calls give the same bytes on
  // every run.
  const std::array<std::int16_t, 12> stamp = {95, 3, 14, 12, 0, 0, 95, 3, 14, 12, 0, 0};
  stream::PutInt16Record(w, type, stamp);
}

// BOUNDARY or BOX: the element record, LAYER, its type record, XY, ENDEL.
void Area(stream::StreamWriter& w, RecordType element, RecordType typeRecord, int layer, int type,
          const StreamPoints& points) {
  stream::PutNoDataRecord(w, element);
  stream::PutInt16Record(w, RecordType::kLayer, static_cast<std::int16_t>(layer));
  stream::PutInt16Record(w, typeRecord, static_cast<std::int16_t>(type));
  Xy(w, points);
  stream::PutNoDataRecord(w, RecordType::kEndEl);
}

}  // namespace

StreamBuilder::StreamBuilder(std::string_view library, double userUnit, double metres) {
  stream::OpenMemoryStream(w_);
  stream::PutInt16Record(w_, RecordType::kHeader, 3);
  TimeStamp(w_, RecordType::kBgnLib);
  stream::PutTextRecord(w_, RecordType::kLibName, library);
  // The length counts the four header bytes and two eight-byte reals: 4 + 8 + 8 = 20. The user
  // unit comes first; by default 1e-9 / 0.001 makes one user unit a micrometre.
  stream::PutRecordHeader(w_, 20, RecordType::kUnits, DataType::kReal8);
  stream::PutReal8(w_, userUnit);
  stream::PutReal8(w_, metres);
}

StreamBuilder& StreamBuilder::BeginStructure(std::string_view name) {
  TimeStamp(w_, RecordType::kBgnStr);
  stream::PutTextRecord(w_, RecordType::kStrName, name);
  return *this;
}

StreamBuilder& StreamBuilder::EndStructure() {
  stream::PutNoDataRecord(w_, RecordType::kEndStr);
  return *this;
}

StreamBuilder& StreamBuilder::Boundary(int layer, int datatype, const StreamPoints& points) {
  Area(w_, RecordType::kBoundary, RecordType::kDatatype, layer, datatype, points);
  return *this;
}

StreamBuilder& StreamBuilder::Box(int layer, int boxtype, const StreamPoints& points) {
  Area(w_, RecordType::kBox, RecordType::kBoxType, layer, boxtype, points);
  return *this;
}

StreamBuilder& StreamBuilder::Path(int layer, int datatype, int width, int pathType, const StreamPoints& points) {
  stream::PutNoDataRecord(w_, RecordType::kPath);
  stream::PutInt16Record(w_, RecordType::kLayer, static_cast<std::int16_t>(layer));
  stream::PutInt16Record(w_, RecordType::kDatatype, static_cast<std::int16_t>(datatype));
  // Any negative value leaves the record out, while 0 is written, so a test can tell an explicit
  // zero from a missing record. The same goes for the width.
  if (pathType >= 0) stream::PutInt16Record(w_, RecordType::kPathType, static_cast<std::int16_t>(pathType));
  if (width >= 0) stream::PutInt32Record(w_, RecordType::kWidth, width);
  Xy(w_, points);
  stream::PutNoDataRecord(w_, RecordType::kEndEl);
  return *this;
}

StreamBuilder& StreamBuilder::Sref(std::string_view name, double x, double y, bool reflect,
                                   std::optional<double> angle) {
  stream::PutNoDataRecord(w_, RecordType::kSref);
  stream::PutTextRecord(w_, RecordType::kSname, name);
  // In the format ANGLE may only follow STRANS, so an angle without reflection still needs a
  // STRANS of 0. The test is for presence, not value: an angle of 0.0 writes both records.
  if (reflect || angle) stream::PutBitArrayRecord(w_, RecordType::kStrans, reflect ? stream::kStransReflect : 0);
  if (angle) stream::PutReal8Record(w_, RecordType::kAngle, *angle);
  Xy(w_, {{x, y}});
  stream::PutNoDataRecord(w_, RecordType::kEndEl);
  return *this;
}

// The three points are the origin and the far ends of the columns and rows. The format measures
// these over the full count: 3 columns spaced 10 apart put the second point 30 from the origin,
// not 20. No STRANS is written, so the array is neither turned nor reflected.
StreamBuilder& StreamBuilder::Aref(std::string_view name, int columns, int rows, const StreamPoints& three) {
  stream::PutNoDataRecord(w_, RecordType::kAref);
  stream::PutTextRecord(w_, RecordType::kSname, name);
  const std::array<std::int16_t, 2> colrow = {static_cast<std::int16_t>(columns), static_cast<std::int16_t>(rows)};
  stream::PutInt16Record(w_, RecordType::kColRow, colrow);
  Xy(w_, three);
  stream::PutNoDataRecord(w_, RecordType::kEndEl);
  return *this;
}

StreamBuilder& StreamBuilder::Text(int layer, std::string_view text, double x, double y) {
  stream::PutNoDataRecord(w_, RecordType::kText);
  stream::PutInt16Record(w_, RecordType::kLayer, static_cast<std::int16_t>(layer));
  stream::PutInt16Record(w_, RecordType::kTextType, 0);
  Xy(w_, {{x, y}});
  // The format puts STRING after XY, unlike the names of references, which come before it.
  stream::PutTextRecord(w_, RecordType::kString, text);
  stream::PutNoDataRecord(w_, RecordType::kEndEl);
  return *this;
}

// The length is written as given and not compared with the payload, so a record can claim more or
// less than it holds. A consistent one has length 4 + payload size, so 6 for two bytes of payload.
StreamBuilder& StreamBuilder::Raw(int length, int type, int dataType, std::string_view payload) {
  stream::PutInt16(w_, static_cast<std::int16_t>(length));
  w_.bytes.push_back(static_cast<char>(type));
  w_.bytes.push_back(static_cast<char>(dataType));
  w_.bytes.append(payload);
  // Covers the type byte, the data type byte and the payload, which are appended directly here;
  // the length word goes through the writer.
  w_.byteCount += 2 + static_cast<std::int64_t>(payload.size());
  return *this;
}

StreamBuilder& StreamBuilder::Int16Record(stream::RecordType type, std::int16_t value) {
  stream::PutInt16Record(w_, type, value);
  return *this;
}

StreamBuilder& StreamBuilder::NoData(stream::RecordType type) {
  stream::PutNoDataRecord(w_, type);
  return *this;
}

// Call this once and last, since each call appends another ENDLIB. The result is a copy of the
// writer's bytes.
std::string StreamBuilder::Finish() {
  stream::PutNoDataRecord(w_, RecordType::kEndLib);
  stream::CloseStream(w_);
  return w_.bytes;
}

}  // namespace testkit
