#pragma once
// The one output of every HP-GL instruction: a line of the .PGL plot file,
// or bytes to a plotter on a serial port, paced by Xon/Xoff or by a
// hardwired modem line. The link shows its state in the status panel.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/files.h"
#include "platform/ordered_work.h"
#include "plotgl/command_sink.h"
#include "plotgl/plot_config.h"

namespace plotgl {

// The serial operations the link uses; the host's ports unless a test
// hands in its own.
struct PortOps {
  std::function<void(int params, int port)> init;
  std::function<std::uint16_t(int port)> status;
  std::function<void(std::uint8_t byte, int port)> sendByte;
  std::function<std::optional<std::uint16_t>(int port)> receive;
  // Blocks for a short while or until a character arrives.
  std::function<void(int port)> idle;
  std::function<void(int port)> close;
};
PortOps HostPortOps();

inline constexpr char kXon = 17;
inline constexpr char kXoff = 19;
inline constexpr char kEsc = 27;

// The PC serial parameter byte; nothing for a speed other than 1200, 2400,
// 4800 or 9600.
std::optional<int> LineParams(int baudRate, int dataBits, int stopBits, std::string_view parity);

enum class LinkField { kIdle, kSending, kWaiting };

struct OutputLink : CommandSink {
  void SendCommand(std::string_view text) override;
  void SendRaw(std::string_view text) override;
  // A plot file takes the lines as they are, as many at once as come.
  bool TakesCommandsInBulk() const override { return toFile; }
  void SendCommands(std::string_view lines) override;
  void SendKeptCommands(std::string_view lines) override;
  void EndKept() override;

  console::Console* console = nullptr;
  PortOps ports;

  bool toFile = false;
  std::unique_ptr<platform::AtomicFileWriter> file;
  // Plot file lines not yet handed to `file`.
  std::unique_ptr<char[]> pendingLines;
  std::size_t pendingBytes = 0;
  // Plot file lines after those, not yet handed to `file` either, still in
  // the memory of the one who formed them (SendKeptCommands).
  std::string_view keptLines;
  // The old plot's cached pages let go of on a quiet thread meanwhile.
  std::unique_ptr<platform::OrderedWork<bool>> oldPages;

  // Port state.
  std::string handshake;      // "X", "H" or what the configuration holds
  std::int16_t portIndex = 0;
  int lineParams = 0;
  std::string protocolName;
  std::int16_t lineMask = 32;
  std::uint16_t portStatus = 0;
  bool portOpen = false;
  // The operator ended a wait on the plotter: nothing more is waited for.
  bool givenUp = false;
  LinkField field = LinkField::kIdle;
  std::uint64_t bytesSent = 0;
};

// Creates (or replaces, on success) name + ".PGL"; the file is built aside
// and put in place by ClosePlotFile.
void OpenPlotFile(OutputLink& link, std::string_view name);
// Puts the finished plot file in place. A write that fails throws.
void ClosePlotFile(OutputLink& link);
std::int64_t PlotFileBytes(const OutputLink& link);

// The port start sequence; returns false when it requested the abort
// (unknown protocol, unusable baud rate). PortInit failures throw.
bool StartPort(OutputLink& link, const PlotConfig& config);

// An instruction without handshake (start and abort sequences).
void SendRaw(OutputLink& link, std::string_view text);
// An instruction under the configured handshake.
void SendCommand(OutputLink& link, std::string_view text);

// Leaves the port (once the plot is over).
void ClosePort(OutputLink& link);

// Status field of the panel: " Idle " at row 14, column 56.
void ShowLinkField(OutputLink& link, LinkField field);

}  // namespace plotgl
