#pragma once
// Signal handling. Handlers only set flags or restore the terminal and _exit.
namespace platform {

// Batch mode: SIGINT, SIGTERM and SIGHUP (unless ignored at start) set a
// flag that the next key poll turns into Esc.
void InstallBatchSignalHandlers();
// True once after SIGINT or SIGTERM arrived (the flag is cleared).
bool TakeInterruptRequest();
// True while such a request waits (the flag is kept).
bool InterruptPending();
// Waits until `fd` has input (or its end, or an error to read); false at
// once when SIGINT or SIGTERM has arrived or arrives meanwhile (the flag is
// kept), so a question never takes a signal for an answer.
bool WaitForInputUnlessInterrupted(int fd);

// Terminal mode: SIGTERM, SIGHUP (and SIGINT, SIGQUIT) restore the terminal
// through `restore`, report the signal on standard error and end the program
// with status 1; a fault (SIGSEGV, SIGABRT and the like) restores the
// terminal and then ends as the fault would. The report names the program
// (ProgramName). `restore` must be async-signal-safe.
void InstallTerminalSignalHandlers(void (*restore)());

}  // namespace platform
