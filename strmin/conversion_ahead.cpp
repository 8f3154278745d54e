#include "strmin/conversion_ahead.h"

#include <algorithm>
#include <string>

#include "strmin/conversion_turn.h"
#include "strmin/record_checks.h"

namespace strmin {

ConversionAhead::ConversionAhead(const StrminRun& run, const stream::StreamReader& reader, int threads)
    : table_(run.table), settings_{run.selections, table_, run.reading.calmaPerDrav, UnitsSingle(run)},
      reader_(reader), destPath_(run.params.destPath) {
  if (threads < 2 || reader.vaxFilter || !run.hierarchyReplay.complete) return;
  FindSpans(run);
  if (spans_.size() < 2) {
    spans_.clear();
    return;
  }
  const int workers = std::min<int>(threads - 1, static_cast<int>(spans_.size()));
  // A few structures ahead per thread keep every thread busy, while an abort
  // has only those few files to drop.
  const auto window = static_cast<std::size_t>(workers + 1) * 3;
  writers_.resize(static_cast<std::size_t>(workers) + 1);
  work_.emplace(spans_.size(), workers + 1, window, [this](std::size_t i, std::size_t t) { return Convert(i, t); });
}

void ConversionAhead::FindSpans(const StrminRun& run) {
  // The records the first hierarchy pass used include every STRNAME and
  // ENDSTR, read there with the same checks the conversion makes of them.
  stream::StreamReader r = reader_;
  std::vector<char> seen;
  for (const std::size_t start : run.hierarchyReplay.starts) {
    r.position = start;
    const stream::RecordHeader h = stream::ReadRecordHeader(r);
    if (r.fatal) return;
    if (h.recordType != records::kStrName) continue;
    const std::string name = stream::ReadText(r, h.length);
    const int k = EntryToConvert(run, name, seen);
    if (k != 0) spans_.push_back({start, r.position, k});
  }
}

ConvertedAhead ConversionAhead::Convert(std::size_t i, std::size_t thread) {
  const Span& span = spans_[i];
  PxfFileText& text = writers_[thread].text;
  ConvertedAhead out;
  try {
    stream::StreamReader r = reader_;
    r.position = span.names;
    KeepNotices sink;
    out.result = ConvertStructure(r, settings_, span.entry, kGuessedCarry, sink, text);
    if (out.result.ending == StructureEnding::kEnded) {
      if (out.result.readCarry) {
        out.text = std::string(text.View());
      } else {
        out.pxf = PreparePxfFile(destPath_ + table_[span.entry].dosName + ".PXF", text.View());
      }
    }
  } catch (...) {
    out = ConvertedAhead{};
    out.failed = true;
  }
  return out;
}

std::optional<ConvertedAhead> ConversionAhead::Take(std::size_t position) {
  if (!work_) return std::nullopt;
  // Structures the pass went past (an abort part-way cannot come back) are
  // dropped as it passes them.
  while (taken_ < spans_.size() && spans_[taken_].begin < position) ++taken_;
  if (taken_ >= spans_.size() || spans_[taken_].begin != position) return std::nullopt;
  return work_->Take(taken_++);
}

}  // namespace strmin
