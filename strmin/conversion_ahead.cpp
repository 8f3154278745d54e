#include "strmin/conversion_ahead.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>

#include "platform/threads.h"
#include "strmin/conversion_turn.h"
#include "strmin/record_checks.h"

namespace strmin {

namespace {

// Structures converted early and kept for their turn, at most: the memory
// of their text stays bounded on a file of large structures.
constexpr std::size_t kMostConvertedEarly = 64;

}  // namespace

EarlyConversion::EarlyConversion(const StrminRun& run, const stream::StreamReader& reader, int threads)
    : selections_(run.selections), unitsPerPhysical_(UnitsSingle(run)), reader_(reader),
      threads_(threads < 2 || reader.vaxFilter ? 0 : threads - 1) {}

void EarlyConversion::Offer(std::size_t begin, std::size_t names, const std::string& name, double calmaPerDrav) {
  if (threads_ == 0) return;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (stop_ || finishing_) return;
    offered_.push_back({begin, names, name, calmaPerDrav});
    if (workers_.empty()) {
      try {
        for (int t = 0; t < threads_; ++t) workers_.push_back(platform::StartQuietThread([this] { Work(); }));
      } catch (const std::system_error&) {
        // Without threads nothing is converted early; the pass converts it all.
      }
    }
  }
  changed_.notify_one();
}

void EarlyConversion::Work() {
  pxfformat::PxfTextWriter text;
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [&] { return stop_ || finishing_ || next_ < offered_.size(); });
    if (stop_ || next_ == offered_.size() || converted_.size() + busy_ >= kMostConvertedEarly) return;
    const Offered o = offered_[next_++];
    ++busy_;
    hold.unlock();
    Converted c;
    bool kept = false;
    try {
      // A table of its own entry alone: it is not to look up any other.
      StructureTable table;
      const int entry = AddStructure(table, o.name);
      const ConversionSettings settings{selections_, table, o.calmaPerDrav, unitsPerPhysical_};
      stream::StreamReader r = reader_;
      r.position = o.names;
      KeepNoticesUntil sink{stop_};
      c.result = ConvertStructure(r, settings, entry, kGuessedCarry, sink, text);
      kept = c.result.ending == StructureEnding::kEnded;
      if (kept) {
        c.records.assign(text.View().substr(0, c.result.headerAt));
        c.calmaPerDrav = o.calmaPerDrav;
      }
    } catch (...) {
      kept = false;  // it is converted again in its turn, where what went wrong is handled
    }
    hold.lock();
    --busy_;
    if (kept) converted_.emplace(o.begin, std::move(c));
    changed_.notify_all();
  }
}

void EarlyConversion::Halt(bool finishing) {
  {
    std::unique_lock<std::mutex> hold(lock_);
    if (finishing) {
      finishing_ = true;
      changed_.notify_all();
      changed_.wait(hold, [&] {
        return busy_ == 0 && (next_ == offered_.size() || converted_.size() >= kMostConvertedEarly);
      });
    }
    stop_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
}

void EarlyConversion::Stop() { Halt(false); }

std::size_t EarlyConversion::Waiting() {
  const std::lock_guard<std::mutex> hold(lock_);
  return converted_.size();
}
void EarlyConversion::Finish() { Halt(true); }

std::optional<EarlyConversion::Converted> EarlyConversion::Take(std::size_t begin) {
  const std::lock_guard<std::mutex> hold(lock_);
  const auto found = converted_.find(begin);
  if (found == converted_.end()) return std::nullopt;
  Converted c = std::move(found->second);
  converted_.erase(found);
  return c;
}

ConversionAhead::ConversionAhead(const StrminRun& run, const stream::StreamReader& reader, int threads,
                                 EarlyConversion* early)
    : table_(run.table), settings_{run.selections, table_, run.reading.calmaPerDrav, UnitsSingle(run)},
      reader_(reader), destPath_(run.params.destPath) {
  if (threads < 2 || reader.vaxFilter || !run.hierarchyReplay.complete) return;
  FindSpans(run);
  if (spans_.size() < 2) {
    spans_.clear();
    return;
  }
  early_.resize(spans_.size());
  if (early != nullptr) {
    for (std::size_t i = 0; i < spans_.size(); ++i) early_[i] = early->Take(spans_[i].begin);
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

bool FinishEarly(EarlyConversion::Converted& early, const StructureEntry& entry, const ConversionSettings& settings,
                 pxfformat::PxfTextWriter& header) {
  if (early.result.counts.counts[kPlacements] != 0 || early.calmaPerDrav != settings.calmaPerDrav) return false;
  header.Clear();
  WriteHeaderRecord(header, entry, early.result.extent, early.result.counts.counts, settings.unitsPerPhysical);
  early.result.headerAt = early.records.size();
  early.records.append(header.View());
  return true;
}

ConvertedAhead ConversionAhead::Convert(std::size_t i, std::size_t thread) {
  const Span& span = spans_[i];
  pxfformat::PxfTextWriter& text = writers_[thread].text;
  ConvertedAhead out;
  try {
    if (std::optional<EarlyConversion::Converted>& early = early_[i];
        early && FinishEarly(*early, table_[span.entry], settings_, text)) {
      out.result = std::move(early->result);
      if (out.result.readCarry) {
        out.text = std::move(early->records);
      } else {
        out.pxf = PreparePxfFile(destPath_ + table_[span.entry].dosName + ".PXF", early->records);
      }
      early.reset();
      return out;
    }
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
