#pragma once
// The four PC serial operations, on the host's serial devices. DRAV_COM1 to
// DRAV_COM4 name the devices of ports 0 to 3 (default /dev/ttyS0 to
// /dev/ttyS3). The parameter byte and the status word keep the PC's meanings.
#include <cstdint>
#include <optional>

namespace platform {

// Status word: line status in the high byte, modem status in the low byte.
inline constexpr std::uint16_t kPortDataReady = 256;
inline constexpr std::uint16_t kPortOverrunError = 512;
inline constexpr std::uint16_t kPortParityError = 1024;
inline constexpr std::uint16_t kPortFramingError = 2048;
inline constexpr std::uint16_t kPortTransmitHoldingEmpty = 8192;
inline constexpr std::uint16_t kPortTransmitShiftEmpty = 16384;
inline constexpr std::uint16_t kPortClearToSend = 16;
inline constexpr std::uint16_t kPortDataSetReady = 32;

// The line a parameter byte asks for.
struct LineSettings {
  int baud = 0;
  int dataBits = 0;
  char parity = 'N';  // 'N', 'O' or 'E'
  int stopBits = 1;
};
LineSettings DecodeLineParams(int params);

// Opens the port's device (once per run) and sets speed (bits 7-5: 110 to
// 9600 baud), parity (bits 4-3: none, odd, even), stop bits (bit 2) and data
// bits (bits 1-0: 5 to 8). Throws 68 when the device is missing or the port
// number is not 0 to 3, 70 when it may not be opened.
void PortInit(int params, int port);

// The status word. A device that cannot report its modem lines (a
// pseudo-terminal, some adapters) shows CTS and DSR as set, so a link
// without those wires is not held for ever.
std::uint16_t PortStatus(int port);

// Waits until the transmitter is empty, then sends the byte; a failure to
// transmit is not reported.
void PortSendByte(std::uint8_t byte, int port);

// One received character in the low byte, the line status in the high byte;
// nothing when no character is waiting.
std::optional<std::uint16_t> PortReceiveIfReady(int port);

// Waits up to `milliseconds` for a character to arrive (returns early when
// one does), so a link waiting on its plotter does not spin the processor.
void PortWaitForInput(int port, int milliseconds);

// Closes the port's device (at the end of a run; a later PortInit opens it again).
void PortClose(int port);

}  // namespace platform
