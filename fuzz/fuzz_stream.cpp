// The stream reader: every record of a file read by its data type, as the
// stream import reads them, to ENDLIB or the first fatal condition. Built
// twice: without and with the VAX filter (FUZZ_VAX_FILTER).
#include <string>

#include "fuzz/fuzz_target.h"
#include "stream/records.h"
#include "stream/stream_reader.h"

#ifndef FUZZ_VAX_FILTER
#define FUZZ_VAX_FILTER false
#endif

namespace {

constexpr int kMaxPoints = 201;

// Reads the payload of one record; returns the bytes it consumed as values.
int ReadValues(stream::StreamReader& r, const stream::RecordHeader& h) {
  const int payload = h.length > stream::kHeaderBytes ? h.length - stream::kHeaderBytes : 0;
  if (h.recordType == static_cast<int>(stream::RecordType::kXy)) {
    static std::int32_t xs[kMaxPoints], ys[kMaxPoints];
    const int points = stream::ReadXy(r, h.length, kMaxPoints, xs, ys);
    FUZZ_CHECK(points == payload / 8);
    return payload;
  }
  switch (h.dataType) {
    case 2:
      for (int i = 0; i + 2 <= payload; i += 2) (void)stream::ReadInt16(r);
      return payload / 2 * 2;
    case 3:
      for (int i = 0; i + 4 <= payload; i += 4) (void)stream::ReadInt32(r);
      return payload / 4 * 4;
    case 5:
      for (int i = 0; i + 8 <= payload; i += 8) (void)stream::ReadReal8(r);
      return payload / 8 * 8;
    case 6: {
      const std::string text = stream::ReadText(r, h.length);
      FUZZ_CHECK(text.size() <= static_cast<std::size_t>(payload));
      return payload;
    }
    default:
      return 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stream::StreamReader r;
  stream::OpenMemoryStream(r, std::string(fuzz::Bytes(data, size)), FUZZ_VAX_FILTER);
  for (;;) {
    const std::size_t before = r.position;
    const stream::RecordHeader h = stream::ReadRecordHeader(r);
    FUZZ_CHECK(r.position >= before + stream::kHeaderBytes);
    if (r.fatal) {
      FUZZ_CHECK(r.condition != stream::FatalCondition::kNone);
      break;
    }
    FUZZ_CHECK(h.length != 0 && h.recordType <= stream::kLastRecordType && h.dataType <= stream::kLastDataType);
    if (h.recordType == static_cast<int>(stream::RecordType::kEndLib)) break;
    const int payload = h.length > stream::kHeaderBytes ? h.length - stream::kHeaderBytes : 0;
    const int consumed = ReadValues(r, h);
    if (payload > consumed) stream::SkipPayload(r, payload - consumed + stream::kHeaderBytes);
    FUZZ_CHECK(stream::BlocksRead(r) <= stream::BlockCount(r));
  }
  FUZZ_CHECK(stream::FileLength(r) == static_cast<std::int64_t>(size));
  return 0;
}
