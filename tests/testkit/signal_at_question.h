#pragma once
// Runs a built program in batch mode with standard input a pipe that stays
// open, and sends it a signal at the moment it waits for the answer to its
// first question that has no answer waiting: the moment is certain, since the program is seen blocked
// in its wait for standard input. Text written to the pipe after the signal
// (`typedAfter`) shows that no late answer is taken either.
#include <map>
#include <string>
#include <vector>

#include "tests/testkit/run_program.h"

namespace testkit {

struct SignalAtQuestion {
  std::string cwd;
  std::map<std::string, std::string> env;
  int signal = 2;                 // SIGINT
  std::string typedBefore;        // answers to the questions before the one signalled
  std::string typedAfter = "y\n";
  double timeoutSeconds = 60;
};

// `signalled` in the result: the program was seen waiting and the signal
// sent (false: it ended or timed out first).
struct SignalledRun : RunResult {
  bool signalled = false;
};

SignalledRun RunWithSignalAtQuestion(const std::string& program, const std::vector<std::string>& args,
                                     const SignalAtQuestion& how);

}  // namespace testkit
