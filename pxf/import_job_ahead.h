#pragma once
// The import's reading ahead: while one cell's files are written, the next
// cell's PXF file is read and its records taken into a second set of tables
// on another thread. Nothing of it is shown or kept anywhere else: the cell
// in its own turn takes the result only where it is what its own reading
// would give, and shows then what that reading would have shown.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "celldb/catalogue.h"
#include "celldb/cell_tables.h"
#include "pxfformat/pxf_reader.h"

namespace pxf {

// One cell read ahead.
struct CellReadAhead {
  std::string name;
  std::string fullName;
  std::int64_t maxBytes = 0;
  // The file's text, when it was read whole within maxBytes; otherwise the
  // cell's turn reads it again and meets the fault itself.
  bool read = false;
  std::string text;
  // The catalogue as it stood when the reading was started.
  celldb::Catalogue catalogue;
  // The records, as ReadPxfRecords left them.
  pxfformat::CellRecords rec;
  std::vector<pxfformat::PlacedLookup> lookups;
  int highLayers = 0;            // layers above 32 met, in order before `error`
  std::exception_ptr error;      // what the records' reading threw
  celldb::CellTables tables;     // the records read

  // True when reading the records against `cat` gives exactly these tables.
  bool SameFor(const celldb::Catalogue& cat) const;
};

class ImportAhead {
 public:
  // Tables of the drawing's limits; level is the reference list read into.
  ImportAhead(const celldb::FormLimits& limits, int level);
  ~ImportAhead();
  ImportAhead(const ImportAhead&) = delete;
  ImportAhead& operator=(const ImportAhead&) = delete;

  // Starts reading `fullName` for cell `name`, unless the last reading is
  // still going on. Neither call waits for the other thread.
  void Start(const std::string& name, const std::string& fullName, std::int64_t maxBytes,
             const celldb::Catalogue& cat);
  // The reading for `name` when it has finished; null when it has not, or
  // the last one started was for another cell (that one is dropped).
  CellReadAhead* Take(const std::string& name);
  // The cell's tables take the records read ahead; the tables given up are
  // the next reading's.
  void SwapInto(celldb::CellTables& t);

 private:
  void Work();

  int level_;
  CellReadAhead job_;
  bool started_ = false;  // job_ holds a reading, finished or not
  bool pending_ = false;  // the worker has not finished it
  bool picked_ = false;   // the worker has begun it
  bool stop_ = false;
  std::mutex lock_;
  std::condition_variable changed_;
  std::thread worker_;
};

}  // namespace pxf
