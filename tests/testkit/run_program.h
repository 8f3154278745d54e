#pragma once
// Runs a built program as a script would: in a folder, with text on standard
// input (or none), with extra environment settings, and collects what it
// wrote and its exit status. A run is killed after `timeoutSeconds`.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

struct RunResult {
  int exitStatus = -1;   // -1 when it did not exit normally
  int signal = 0;        // the signal that ended it, if any
  bool timedOut = false;
  std::string out;
  std::string err;
};

struct RunOptions {
  std::string cwd;
  std::optional<std::string> input;     // nothing: standard input is /dev/null
  std::map<std::string, std::string> env;  // added to the environment
  double timeoutSeconds = 60;
  // Sends this signal once the program has written `signalAfterOutput` to
  // standard output (0: never).
  int signalToSend = 0;
  std::string signalAfterOutput;
  // Limit on the size of files it writes (bytes), 0 for none.
  long fileSizeLimit = 0;
  // Standard output goes to this file or device (/dev/full) instead of
  // being collected; or, with stdoutReaderGone, into a pipe whose reader
  // has already gone (SIGPIPE as a shell leaves it: default).
  std::string stdoutPath;
  bool stdoutReaderGone = false;
};

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options);

// The screen snapshots of a batch run: blocks of 25 lines each followed by
// an empty line.
std::vector<std::vector<std::string>> SplitSnapshots(const std::string& out);

}  // namespace testkit
