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

// Waits until `fd` has input (or its end, or an error to read), another
// signal arrives (a resize), or a SIGINT or SIGTERM arrives during the wait:
// true only for that last (the flag is kept). A request already waiting
// when it starts does not end it, so a pause after an interrupt still waits
// for its key.
bool WaitForInputOrNewInterrupt(int fd);

// Terminal mode: the first SIGINT (Ctrl-C) is a request as in batch mode,
// turned into Esc at the next key poll, so the run ends its own way and keeps
// what it finished; a second one ends the program at once as below.
// SIGTERM, SIGHUP and SIGQUIT restore the terminal
// through `restore`, report the signal on standard error and end the program
// with status 1; a fault (SIGSEGV, SIGABRT and the like) restores the
// terminal and then ends as the fault would. The report names the program
// (ProgramName). `restore` must be async-signal-safe.
void InstallTerminalSignalHandlers(void (*restore)());

}  // namespace platform
