#pragma once
// Threads for work that can go on side by side: how many a run may use, and
// starting one that never takes the run's signals.
#include <functional>
#include <thread>

namespace platform {

// The threads a run may keep busy at once, the calling one included: the
// setting DRAV_THREADS when it is a whole number from 1, else the processors
// the run may use, at most 8. 1 means the work stays on the calling thread.
int WorkerThreads();

// A thread with every signal but the faults blocked, so that Esc by SIGINT,
// a hang-up and the terminal's restore are all taken by the main thread,
// which alone waits for input.
std::thread StartQuietThread(std::function<void()> work);

}  // namespace platform
