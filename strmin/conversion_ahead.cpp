#include "strmin/conversion_ahead.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/threads.h"
#include "strmin/conversion.h"
#include "strmin/passes.h"
#include "strmin/selections.h"

namespace strmin {

namespace {

constexpr int kStrname = stream::Code(stream::RecordType::kStrName),
              kEndstr = stream::Code(stream::RecordType::kEndStr),
              kSname = stream::Code(stream::RecordType::kSname);

// The element and layer state a structure converted ahead left, where it
// set it; the rest stays as the structures before it left it.
void TakeState(StrminRun& run, const ConvertedStructure& done) {
  const unsigned set = done.speculation.set;
  ElementState& e = run.element;
  const ElementState& d = done.element;
  if (set & kKindSet) e.elementKind = d.elementKind;
  if (set & kIsPathSet) e.isPath = d.isPath;
  if (set & kPathSignSet) e.pathSign = d.pathSign;
  if (set & kPlacementSet) e.placement = d.placement;
  if (set & kPointsSet) e.points = d.points;
  if (set & kWidthSet) e.pathWidth = d.pathWidth;
  if (set & kRefNameSet) e.refName = d.refName;
  if (set & kColRowSet) {
    e.columns = d.columns;
    e.rows = d.rows;
  }
  if (set & kLayerSet) run.layer.layerRejected = done.layer.layerRejected;
  if (set & kDravLayerSet) run.layer.dravLayer = done.layer.dravLayer;
  if (set & kDatatypeSet) run.layer.datatypeRejected = done.layer.datatypeRejected;
  TakeUnheldElement(e.unheld, d.unheld);
}

}  // namespace

ConversionAhead::ConversionAhead(const StrminRun& run, const stream::StreamReader& reader, int threads) {
  if (threads < 2 || reader.vaxFilter || !run.hierarchyReplay.complete) return;
  FindSpans(run, reader);
  if (spans_.size() < 2) {
    spans_.clear();
    return;
  }
  done_.resize(spans_.size());
  ready_.assign(spans_.size(), 0);
  const int workers = std::min<int>(threads - 1, static_cast<int>(spans_.size()));
  // A few structures ahead per thread keep every thread busy, while an abort
  // has only those few files to drop.
  window_ = static_cast<std::size_t>(workers + 1) * 3;
  // A run of its own for each thread and one for this thread, which
  // converts too while it waits.
  for (int i = 0; i <= workers; ++i) {
    // Made here, before the pass goes on to change the run it copies.
    auto own = std::make_unique<Worker>();
    own->run.params = run.params;
    own->run.selections = run.selections;
    own->run.reading = run.reading;
    own->run.table = run.table;
    own->reader = reader;
    workers_.push_back(std::move(own));
  }
  try {
    for (std::size_t i = 1; i < workers_.size(); ++i)
      threads_.push_back(platform::StartQuietThread([this, w = workers_[i].get()] { Work(*w); }));
  } catch (const std::system_error&) {
    // Fewer threads than asked for still help; with none, the pass does all.
  }
}

ConversionAhead::~ConversionAhead() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void ConversionAhead::FindSpans(const StrminRun& run, const stream::StreamReader& reader) {
  // The records the first hierarchy pass used include every STRNAME and
  // ENDSTR, read there with the same checks the conversion makes of them.
  const std::vector<std::size_t>& starts = run.hierarchyReplay.starts;
  stream::StreamReader r = reader;
  Span span;
  bool open = false;
  std::vector<char> taken(static_cast<std::size_t>(run.table.structureCount) + 1, 0);
  for (const std::size_t start : starts) {
    r.position = start;
    const stream::RecordHeader h = stream::ReadRecordHeader(r);
    if (r.fatal) return;
    if (h.recordType == kStrname) {
      const std::string name = stream::ReadText(r, h.length);
      span = Span{start, r.position, 0, EntryToConvert(run, name)};
      // Only the first structure of a name is converted.
      open = span.tableIndex != 0 && taken[static_cast<std::size_t>(span.tableIndex)] == 0;
      if (open) taken[static_cast<std::size_t>(span.tableIndex)] = 1;
    } else if (h.recordType == kEndstr) {
      if (open) {
        stream::SkipPayload(r, h.length);
        span.end = r.position;
        spans_.push_back(span);
      }
      open = false;
    } else if (h.recordType != kSname) {
      open = false;  // BGNSTR or ENDLIB before the ENDSTR: left to the pass
    }
  }
}

ConvertedStructure ConversionAhead::Convert(Worker& own, const Span& span) {
  StrminRun& w = own.run;
  stream::StreamReader& r = own.reader;
  ConvertedStructure out;
  try {
    stream::RewindStream(r);
    r.position = span.names;
    StartStructureAhead(w, span.tableIndex);
    // A limited value is named in the structure's turn.
    out.usable = ConvertStructureAhead(w, r, span.end) && w.structure.values.limited == 0;
    if (out.usable) {
      StructureOutput& s = w.structure;
      out.end = span.end;
      out.counts = s.counts;
      out.extentSet = s.extentSet;
      s.extent = HeaderExtent(s);  // the header of the file prepared below
      out.extent = s.extent;
      out.countersChanged = w.countersChanged;
      out.lastLookedUp = w.lastLookedUp;
      out.element = w.element;
      out.layer = w.layer;
      out.speculation = w.speculation;
      out.values = s.values;
      out.unheld = s.unheld;
      out.pxf = PreparePxfFile(w);
    }
  } catch (...) {
    // Whatever went wrong happens again in the structure's turn, and is
    // handled there.
    out = ConvertedStructure{};
  }
  return out;
}

void ConversionAhead::Finish(std::size_t i, ConvertedStructure out) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    done_[i] = std::move(out);
    ready_[i] = 1;
  }
  changed_.notify_all();
}

void ConversionAhead::Work(Worker& own) {
  for (;;) {
    std::size_t i = 0;
    {
      std::unique_lock<std::mutex> hold(lock_);
      changed_.wait(hold, [&] { return stopping_ || next_ >= spans_.size() || next_ < taken_ + window_; });
      if (stopping_ || next_ >= spans_.size()) return;
      i = next_++;
    }
    Finish(i, Convert(own, spans_[i]));
  }
}

ConvertedStructure* ConversionAhead::Take(std::size_t position) {
  std::unique_lock<std::mutex> hold(lock_);
  // Structures the pass went past (an abort part-way cannot come back) are
  // dropped as it passes them.
  while (taken_ < spans_.size() && spans_[taken_].begin < position) ++taken_;
  if (taken_ >= spans_.size() || spans_[taken_].begin != position) return nullptr;
  const std::size_t i = taken_;
  while (ready_[i] == 0) {
    // Rather than only wait, this thread converts the next structure none
    // has begun, which may be the one it waits for.
    if (next_ < spans_.size() && next_ < taken_ + window_) {
      const std::size_t j = next_++;
      hold.unlock();
      Finish(j, Convert(*workers_[0], spans_[j]));
      hold.lock();
      continue;
    }
    changed_.wait(hold);
  }
  ++taken_;
  hold.unlock();
  changed_.notify_all();
  return &done_[i];
}

void TakeConvertedStructure(StrminRun& run, const std::string& name, ConvertedStructure& done) {
  StartStructure(run, name);
  StructureOutput& s = run.structure;
  s.counts = done.counts;
  s.extentSet = done.extentSet;
  s.extent = done.extent;
  s.unheld = done.unheld;
  for (std::size_t k = 0; k < 4; ++k) {
    run.results.totals[k] = AddOnes(run.results.totals[k], done.counts[k]);
    run.results.maxima[k] = std::max(run.results.maxima[k], done.counts[k]);
  }
  if (done.countersChanged) run.countersChanged = true;
  run.lastLookedUp = done.lastLookedUp;
  TakeState(run, done);
  s.values = done.values;
  FinishStructure(run, &done.pxf);
}

}  // namespace strmin
