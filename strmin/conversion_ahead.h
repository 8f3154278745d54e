#pragma once
// The structures of the conversion pass converted ahead of their turn, side
// by side on other threads, and each written to its PXF file's temporary.
// The pass still walks the file in order: at a structure's STRNAME it takes
// the converted structure over (its counts, its report line, its file) as if
// it had handled the records itself, or, when the structure had anything to
// show, handles them itself. So screens, report and files are the same as
// with one thread; only the time differs.
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "stream/stream_reader.h"
#include "strmin/pxf_output.h"
#include "strmin/strmin_run.h"

namespace strmin {

// One structure converted ahead of its turn.
struct ConvertedStructure {
  bool usable = false;  // nothing to show, and only state of its own used
  std::size_t end = 0;  // the first byte after its ENDSTR record
  std::array<int, 4> counts = {0, 0, 0, 0};
  bool extentSet = false;
  std::array<std::int16_t, 4> extent = {0, 0, 0, 0};
  bool countersChanged = false;
  std::string lastLookedUp;
  // The element and layer state as it left them, the parts it set.
  ElementState element;
  LayerState layer;
  Speculation speculation;
  ValueChecks values;  // none limited: that would have been shown
  PreparedPxf pxf;
  UnheldCounts unheld = {};  // texts and nodes, said at its end
};

class ConversionAhead {
 public:
  // Starts converting, on threads - 1 threads besides this one (which
  // converts too while it waits), the structures the conversion pass will
  // convert, in file order and never more than a few ahead of the one taken
  // last. Nothing is started without
  // a whole first hierarchy pass to tell where structures lie, with the VAX
  // filter, or for one thread.
  ConversionAhead(const StrminRun& run, const stream::StreamReader& reader, int threads);
  // Stops the threads; what was not taken is dropped, its files unwritten.
  ~ConversionAhead();
  ConversionAhead(const ConversionAhead&) = delete;
  ConversionAhead& operator=(const ConversionAhead&) = delete;

  // The structure whose STRNAME record starts at `position`, once converted;
  // nullptr when it is not one converted ahead.
  ConvertedStructure* Take(std::size_t position);

 private:
  struct Span {
    std::size_t begin = 0;  // the STRNAME record
    std::size_t names = 0;  // the record after it
    std::size_t end = 0;    // the first byte after the ENDSTR record
    int tableIndex = 0;
  };
  struct Worker {
    StrminRun run;
    stream::StreamReader reader;
  };
  void FindSpans(const StrminRun& run, const stream::StreamReader& reader);
  ConvertedStructure Convert(Worker& own, const Span& span);
  void Finish(std::size_t i, ConvertedStructure out);
  void Work(Worker& own);

  std::vector<Span> spans_;
  std::vector<ConvertedStructure> done_;
  std::vector<char> ready_;
  std::size_t next_ = 0;   // the next span a thread starts on
  std::size_t taken_ = 0;  // the next span the pass takes
  std::size_t window_ = 0;
  bool stopping_ = false;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Worker>> workers_;  // [0] is this thread's
  std::vector<std::thread> threads_;
};

// Takes a usable structure over, named `name` in its STRNAME record: the
// structure's start, its counts and state, and its finish with its file.
void TakeConvertedStructure(StrminRun& run, const std::string& name, ConvertedStructure& done);

}  // namespace strmin
