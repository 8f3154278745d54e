#include "pxf/import_job_ahead.h"

#include <utility>

#include "platform/files.h"
#include "platform/threads.h"

namespace pxf {

bool CellReadAhead::SameFor(const celldb::Catalogue& cat) const {
  for (const pxfformat::PlacedLookup& l : lookups) {
    if (cat.FindCell(l.name) != l.index) return false;
  }
  return true;
}

ImportAhead::ImportAhead(const celldb::FormLimits& limits, int level) : level_(level) {
  job_.tables = celldb::CellTables(limits);
  worker_ = platform::StartQuietThread([this] { Work(); });
}

ImportAhead::~ImportAhead() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void ImportAhead::Start(const std::string& name, const std::string& fullName, std::int64_t maxBytes,
                        const celldb::Catalogue& cat) {
  std::unique_lock<std::mutex> hold(lock_);
  // Still at one the cell before did without: this cell reads its own.
  if (pending_) return;
  job_.name = name;
  job_.fullName = fullName;
  job_.maxBytes = maxBytes;
  job_.read = false;
  job_.text.clear();
  // The names and entries alone: the copy builds its own name index when
  // the worker first looks a name up.
  job_.catalogue = celldb::Catalogue();
  job_.catalogue.count = cat.count;
  job_.catalogue.slots = cat.slots;
  job_.rec = pxfformat::CellRecords();
  job_.lookups.clear();
  job_.highLayers = 0;
  job_.error = nullptr;
  started_ = true;
  pending_ = true;
  picked_ = false;
  hold.unlock();
  changed_.notify_all();
}

CellReadAhead* ImportAhead::Take(const std::string& name) {
  std::unique_lock<std::mutex> hold(lock_);
  if (!started_) return nullptr;
  started_ = false;
  if (job_.name != name) return nullptr;
  // A reading under way is waited for. One the other thread has not begun
  // (it got no processor in time, on a busy machine) is not: the cell is
  // read in its turn, and the reading ahead finishes unused.
  changed_.wait(hold, [this] { return !pending_ || !picked_; });
  if (pending_) return nullptr;
  return &job_;
}

void ImportAhead::SwapInto(celldb::CellTables& t) {
  celldb::CellTables& a = job_.tables;
  std::swap(t.boxes, a.boxes);
  std::swap(t.paths, a.paths);
  std::swap(t.vertices, a.vertices);
  std::swap(t.nBoxes, a.nBoxes);
  std::swap(t.nPaths, a.nPaths);
  std::swap(t.nVertices, a.nVertices);
  std::swap(t.loadedCell, a.loadedCell);
  std::swap(t.refLists[static_cast<std::size_t>(level_)], a.refLists[static_cast<std::size_t>(level_)]);
}

void ImportAhead::Work() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return stop_ || pending_; });
    if (stop_) return;
    picked_ = true;
    hold.unlock();
    CellReadAhead& j = job_;
    try {
      std::optional<std::string> text = platform::ReadWholeFileUpTo(j.fullName, j.maxBytes);
      if (text) {
        j.text = std::move(*text);
        j.read = true;
      }
    } catch (...) {
      // The cell's turn reads it and reports the fault in its place.
    }
    if (j.read) {
      try {
        pxfformat::ReadPxfRecords(j.text, j.catalogue, j.tables, level_, j.rec, [&] { ++j.highLayers; },
                                  &j.lookups);
      } catch (...) {
        j.error = std::current_exception();
      }
    }
    hold.lock();
    pending_ = false;
    changed_.notify_all();
  }
}

}  // namespace pxf
