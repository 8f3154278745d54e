#pragma once
// Signal handling. Handlers only set flags or restore the terminal and _exit.
namespace platform {

// Batch mode: SIGINT and SIGTERM set a flag that the next key poll turns into Esc.
void InstallBatchSignalHandlers();
// True once after SIGINT or SIGTERM arrived (the flag is cleared).
bool TakeInterruptRequest();

// Terminal mode: SIGTERM, SIGHUP (and SIGINT, SIGQUIT) restore the terminal
// through `restore`, report the signal on standard error and end the program.
void InstallTerminalSignalHandlers(void (*restore)());

}  // namespace platform
