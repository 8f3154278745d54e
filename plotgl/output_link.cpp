#include "plotgl/output_link.h"

#include <cstring>

#include "console/frame.h"
#include "platform/cached_pages.h"
#include "platform/serial_port.h"
#include "plotgl/messages.h"

namespace plotgl {

namespace {

constexpr std::uint16_t kTransmitterEmpty = platform::kPortTransmitHoldingEmpty | platform::kPortTransmitShiftEmpty;
constexpr int kFieldRow = 14;
constexpr int kFieldColumn = 56;
constexpr int kWaitMilliseconds = 10;

bool IsChar(std::uint16_t received, char wanted) { return (received & 127) == wanted; }

// Keys are read while the link waits on the plotter, so Esc (or, without an
// operator, SIGINT or SIGTERM) can end a wait that would otherwise last for
// ever. True when an abort was confirmed during this wait.
bool AbortConfirmedDuringWait(OutputLink& link) {
  console::Console& c = *link.console;
  const bool before = c.frame.abortRequested;
  c.frame.abortRequested = false;
  console::PollKeys(c);
  const bool confirmed = c.frame.abortRequested;
  c.frame.abortRequested = before || confirmed;
  if (confirmed) link.givenUp = true;
  return confirmed;
}

void CheckPortErrors(OutputLink& link) {
  struct PortError {
    std::uint16_t mask;
    int row;
    std::string_view text;
  };
  static constexpr PortError kErrors[] = {
      {platform::kPortOverrunError, 20, kPortOverrunError},
      {platform::kPortParityError, 21, kPortParityError},
      {platform::kPortFramingError, 22, kPortFramingError},
  };
  console::Console& c = *link.console;
  bool any = false;
  for (const PortError& e : kErrors) {
    if ((link.portStatus & e.mask) == 0) continue;
    console::WriteAt(c, e.row, kPortErrorColumn, 13, c.frame.panelBackground, e.text);
    const int next = kPortErrorColumn + static_cast<int>(e.text.size());
    if (next <= kPortErrorLastColumn) c.screen.WriteRepeated(' ', kPortErrorLastColumn - next + 1);
    any = true;
  }
  if (!any) return;
  console::ShowPausedContinue(c);
  console::ClearMessageArea(c, 18);
  console::ShowWorking(c);
}

// PortSendByte with its wait for an empty transmitter made interruptible.
bool SendByte(OutputLink& link, std::uint8_t byte) {
  for (;;) {
    if ((link.ports.status(link.portIndex) & kTransmitterEmpty) == kTransmitterEmpty) break;
    if (link.givenUp || AbortConfirmedDuringWait(link)) return false;
    link.ports.idle(link.portIndex);
  }
  link.ports.sendByte(byte, link.portIndex);
  ++link.bytesSent;
  return true;
}

void SendXonXoff(OutputLink& link, std::string_view text) {
  link.portStatus = link.ports.status(link.portIndex);
  CheckPortErrors(link);
  if (link.portStatus & platform::kPortDataReady) {
    const std::optional<std::uint16_t> received = link.ports.receive(link.portIndex);
    if (received && IsChar(*received, kXoff)) {
      ShowLinkField(link, LinkField::kWaiting);
      for (;;) {
        const std::optional<std::uint16_t> next = link.ports.receive(link.portIndex);
        if (next && IsChar(*next, kXon)) break;
        if (next) continue;  // anything else is discarded
        if (AbortConfirmedDuringWait(link)) return;
        link.ports.idle(link.portIndex);
      }
    }
  }
  for (const char ch : text) {
    ShowLinkField(link, LinkField::kSending);
    if (!SendByte(link, static_cast<std::uint8_t>(ch))) return;
  }
}

void SendHardwired(OutputLink& link, std::string_view text) {
  link.portStatus = link.ports.status(link.portIndex);
  CheckPortErrors(link);
  std::size_t i = 0;
  while (i < text.size()) {
    ShowLinkField(link, (link.portStatus & link.lineMask) != 0 ? LinkField::kSending : LinkField::kWaiting);
    link.portStatus = link.ports.status(link.portIndex);
    CheckPortErrors(link);
    if ((link.portStatus & link.lineMask) != 0) {
      if (!SendByte(link, static_cast<std::uint8_t>(text[i]))) return;
      ++i;
    } else {
      if (AbortConfirmedDuringWait(link)) return;
      link.ports.idle(link.portIndex);
    }
  }
}

// A plot holds millions of short lines: they are gathered here and handed
// to the file in pieces large enough to go straight out (the writer copies
// what is smaller than 256 KiB into a buffer of its own first).
constexpr std::size_t kPlotFilePiece = 384 * 1024;

void FlushPlotLines(OutputLink& link) {
  // Nothing is left referring to the kept lines once a write has failed.
  const std::string_view kept = link.keptLines;
  link.keptLines = {};
  const std::size_t copied = link.pendingBytes;
  link.pendingBytes = 0;
  link.file->Write(std::string_view(link.pendingLines.get(), copied));
  if (!kept.empty()) link.file->Write(kept);
}

// The kept lines into the piece after those copied there (they always fit:
// together they are never more than one piece).
void CopyKeptLines(OutputLink& link) {
  if (link.keptLines.empty()) return;
  if (!link.pendingLines) link.pendingLines = std::make_unique<char[]>(kPlotFilePiece);
  std::memcpy(link.pendingLines.get() + link.pendingBytes, link.keptLines.data(), link.keptLines.size());
  link.pendingBytes += link.keptLines.size();
  link.keptLines = {};
}

// Bytes of plot file, `lines` and then `end` (CR LF or nothing).
void WritePlotBytes(OutputLink& link, std::string_view lines, std::string_view end) {
  if (!link.pendingLines) link.pendingLines = std::make_unique<char[]>(kPlotFilePiece);
  CopyKeptLines(link);
  const std::size_t bytes = lines.size() + end.size();
  if (link.pendingBytes + bytes > kPlotFilePiece) {
    FlushPlotLines(link);
    if (bytes > kPlotFilePiece) {
      link.file->Write(lines);
      link.file->Write(end);
      return;
    }
  }
  char* at = link.pendingLines.get() + link.pendingBytes;
  // An empty view may hold no pointer at all: nothing is copied from it.
  if (!lines.empty()) std::memcpy(at, lines.data(), lines.size());
  if (!end.empty()) std::memcpy(at + lines.size(), end.data(), end.size());
  link.pendingBytes += bytes;
}

void WriteLine(OutputLink& link, std::string_view text) { WritePlotBytes(link, text, "\r\n"); }

}  // namespace

PortOps HostPortOps() {
  PortOps ops;
  ops.init = platform::PortInit;
  ops.status = platform::PortStatus;
  ops.sendByte = platform::PortSendByte;
  ops.receive = platform::PortReceiveIfReady;
  ops.idle = [](int port) { platform::PortWaitForInput(port, kWaitMilliseconds); };
  ops.close = platform::PortClose;
  return ops;
}

std::optional<int> LineParams(int baudRate, int dataBits, int stopBits, std::string_view parity) {
  int speed = 0;
  switch (baudRate) {
    case 1200: speed = 128; break;
    case 2400: speed = 160; break;
    case 4800: speed = 192; break;
    case 9600: speed = 224; break;
    default: return std::nullopt;
  }
  const int parityBits = parity == "O" ? 8 : parity == "E" ? 24 : 0;
  const int stopBit = stopBits == 2 ? 4 : 0;
  const int dataBitsValue = dataBits == 7 ? 2 : dataBits == 8 ? 3 : 0;
  return speed + parityBits + stopBit + dataBitsValue;
}

namespace {

// A plot replacing one of its size would otherwise wait at the rename for
// tens of megabytes of cached pages to be freed. With one thread, no thread
// starts and nothing is dropped.
void DropOldPlotPages(OutputLink& link) {
  if (link.oldPages || !link.file) return;
  link.oldPages = std::make_unique<platform::OrderedWork<bool>>(
      1, platform::WorkerThreads(), 1, [old = link.file->HostPath()](std::size_t, std::size_t) {
        platform::DropCachedPages(old);
        return true;
      });
}

}  // namespace

void OpenPlotFile(OutputLink& link, std::string_view name) {
  link.toFile = true;
  link.file = std::make_unique<platform::AtomicFileWriter>(std::string(name) + ".PGL");
  link.pendingBytes = 0;
  link.oldPages.reset();
  // With a processor to spare beside the two that form the plot, the old
  // plot's pages are let go of while it is formed.
  if (platform::WorkerThreads() > 2) DropOldPlotPages(link);
}

void ClosePlotFile(OutputLink& link) {
  if (!link.file) return;
  // Otherwise now, beside the last writes and the wait for the disk.
  DropOldPlotPages(link);
  FlushPlotLines(link);
  link.file->Commit();
  link.file.reset();
  // Joined once the plot is in place: what is left of the old version's
  // pages is let go of while the commit waits for the disk.
  link.oldPages.reset();
}

std::int64_t PlotFileBytes(const OutputLink& link) {
  return link.file ? link.file->BytesWritten() + static_cast<std::int64_t>(link.pendingBytes + link.keptLines.size())
                   : 0;
}

bool StartPort(OutputLink& link, const PlotConfig& config) {
  console::Console& c = *link.console;
  link.handshake = config.handshake;
  if (config.handshake == "X") {
    link.protocolName = kProtocolXonXoff;
  } else if (config.handshake == "H") {
    link.protocolName = kProtocolHardwired;
  } else {
    console::ShowMessageWithPause(c, kUnknownProtocol, 15, 4);
    c.frame.abortRequested = true;
    return false;
  }
  link.portIndex = static_cast<std::int16_t>(config.portNumber - 1);
  link.lineMask = config.handshakeLine == "CTS" ? 16 : 32;
  const std::optional<int> params = LineParams(config.baudRate, config.dataBits, config.stopBits, config.parity);
  if (!params) {
    console::ShowMessageWithPause(c, kBaudNotSet, 15, 4);
    c.frame.abortRequested = true;
    return false;
  }
  link.lineParams = *params;
  link.ports.init(link.lineParams, link.portIndex);
  link.portOpen = true;

  const std::string esc(1, kEsc);
  SendRaw(link, esc + ".R");
  if (config.handshake == "X") {
    SendRaw(link, esc + ".@;2:");
    SendRaw(link, esc + ".I80;;17:");
    SendRaw(link, esc + ".N" + config.charDelay + ";19:");
    SendRaw(link, esc + ".M" + config.turnaroundDelay + ":");
  } else {
    SendRaw(link, esc + ".@;3:");
    SendRaw(link, esc + ".I:");
    SendRaw(link, esc + ".N" + config.charDelay + ":");
    SendRaw(link, esc + ".M" + config.turnaroundDelay + ":");
  }
  return true;
}

void SendRaw(OutputLink& link, std::string_view text) {
  if (link.toFile) {
    WriteLine(link, text);
    return;
  }
  if (!link.portOpen) return;
  for (const char ch : text) {
    if (!SendByte(link, static_cast<std::uint8_t>(ch))) return;
  }
}

void SendCommand(OutputLink& link, std::string_view text) {
  if (link.toFile) {
    WriteLine(link, text);
    return;
  }
  if (!link.portOpen || link.givenUp) return;
  if (link.handshake == "X") {
    SendXonXoff(link, text);
  } else if (link.handshake == "H") {
    SendHardwired(link, text);
  }
}

void OutputLink::SendCommand(std::string_view text) { plotgl::SendCommand(*this, text); }
void OutputLink::SendRaw(std::string_view text) { plotgl::SendRaw(*this, text); }

void OutputLink::SendCommands(std::string_view lines) {
  if (toFile) {
    WritePlotBytes(*this, lines, {});
    return;
  }
  CommandSink::SendCommands(lines);
}

// Lines that stay where they are until EndKept: the pieces go to the file
// exactly where copied lines would have filled one (so a write fails at the
// same point), but without the copy, unless they are left over at the end.
void OutputLink::SendKeptCommands(std::string_view lines) {
  if (!toFile) {
    CommandSink::SendCommands(lines);
    return;
  }
  if (lines.empty()) return;
  if (pendingBytes + keptLines.size() + lines.size() > kPlotFilePiece) {
    FlushPlotLines(*this);
    if (lines.size() > kPlotFilePiece) {
      file->Write(lines);
      return;
    }
  } else if (!keptLines.empty() && keptLines.data() + keptLines.size() != lines.data()) {
    CopyKeptLines(*this);
  }
  keptLines = keptLines.empty() ? lines : std::string_view(keptLines.data(), keptLines.size() + lines.size());
}

void OutputLink::EndKept() { CopyKeptLines(*this); }

void ClosePort(OutputLink& link) {
  if (!link.portOpen) return;
  link.portOpen = false;
  if (link.ports.close) link.ports.close(link.portIndex);
}

void ShowLinkField(OutputLink& link, LinkField field) {
  if (link.field == field) return;
  link.field = field;
  console::Console& c = *link.console;
  switch (field) {
    case LinkField::kIdle:
      console::WriteAt(c, kFieldRow, kFieldColumn, 15, c.frame.panelBackground, kFieldIdle);
      break;
    case LinkField::kSending:
      console::WriteAt(c, kFieldRow, kFieldColumn, 15, 4, kFieldSending);
      break;
    case LinkField::kWaiting:
      console::WriteAt(c, kFieldRow, kFieldColumn, 15, 1, kFieldWaiting);
      break;
  }
}

}  // namespace plotgl
