#pragma once
// Signal handling. Handlers only set flags or restore the terminal and _exit.
namespace platform {

// Batch mode: SIGINT and SIGTERM set a flag that the next key poll turns into Esc.
void InstallBatchSignalHandlers();
// True once after SIGINT or SIGTERM arrived (the flag is cleared).
bool TakeInterruptRequest();
// True while such a request waits (the flag is kept).
bool InterruptPending();

// Terminal mode: SIGTERM, SIGHUP (and SIGINT, SIGQUIT) restore the terminal
// through `restore`, report the signal on standard error and end the program
// with status 1; a fault (SIGSEGV, SIGABRT and the like) restores the
// terminal and then ends as the fault would. `restore` must be
// async-signal-safe.
void InstallTerminalSignalHandlers(void (*restore)());

}  // namespace platform
