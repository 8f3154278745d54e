/*
 * Runs up to four serial lines through termios, with one table entry per port holding its
 * descriptor and device name. PortInit fills the entry and sets the line from the decoded
 * parameter byte; status, sending, receiving and waiting take the descriptor from there and throw
 * if the port is not open. The descriptor is non-blocking, so a read returns at once and a full
 * output queue is waited out in poll.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/errno_codes.h"
#include "platform/run_time_error.h"

namespace platform {
namespace {

struct PortState {
  int fd = -1;
  std::string device;
};

std::array<PortState, 4>& Ports() {
  static std::array<PortState, 4> ports;
  return ports;
}

PortState& PortAt(int port) {
  if (port < 0 || port > 3) ThrowRunTimeError(kDeviceUnavailable, "serial port " + std::to_string(port + 1));
  return Ports()[port];
}

// Port 1 reads DRAV_COM2 and falls back to /dev/ttyS1; a variable set to nothing counts as unset.
std::string DeviceName(int port) {
  const std::string setting = "DRAV_COM" + std::to_string(port + 1);
  const char* value = std::getenv(setting.c_str());
  if (value != nullptr && *value != '\0') return value;
  return "/dev/ttyS" + std::to_string(port);
}

speed_t SpeedOf(int baud) {
  switch (baud) {
    case 110: return B110;
    case 150: return B150;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    default: return B9600;
  }
}

// The port's device, opened by PortInit; a port used before it is reported
// as unavailable.
int OpenFd(int port) {
  PortState& state = PortAt(port);
  if (state.fd < 0) ThrowRunTimeError(kDeviceUnavailable, DeviceName(port) + ": port not initialised");
  return state.fd;
}

}  // namespace

// The masks keep both table indexes in range for any int. 158 is binary 100 11 1 10: speed index 4
// gives 1200 baud, parity index 3 gives 'E', the set bit gives 2 stop bits, and 5 + 2 gives 7 data
// bits.
LineSettings DecodeLineParams(int params) {
  static constexpr int kBauds[8] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};
  static constexpr char kParities[4] = {'N', 'O', 'N', 'E'};
  LineSettings line;
  line.baud = kBauds[(params >> 5) & 7];
  line.parity = kParities[(params >> 3) & 3];
  line.stopBits = (params & 4) != 0 ? 2 : 1;
  line.dataBits = 5 + (params & 3);
  return line;
}

void PortInit(int params, int port) {
  PortState& state = PortAt(port);
  // An open port keeps its descriptor, so a repeated call only changes the line settings; a new
  // device name is read after PortClose.
  if (state.fd < 0) {
    state.device = DeviceName(port);
    // O_NONBLOCK also keeps the open from waiting for a carrier, and O_NOCTTY keeps the line from
    // becoming the controlling terminal.
    state.fd = ::open(state.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (state.fd < 0) {
      const int err = errno;
      ThrowRunTimeError(err == ENOENT || err == ENXIO || err == ENODEV ? kDeviceUnavailable
                                                                       : RunTimeCodeFromErrno(err),
                        state.device + ": " + std::strerror(err));
    }
  }
  termios modes{};
  if (::tcgetattr(state.fd, &modes) != 0) {
    // errno is saved before the close can change it. Closing puts fd back to -1, so later calls
    // report the port as not initialised.
    const int err = errno;
    PortClose(port);
    ThrowRunTimeError(kDeviceUnavailable, state.device + ": not a serial device (" + std::strerror(err) + ")");
  }
  const LineSettings line = DecodeLineParams(params);
  ::cfmakeraw(&modes);
  ::cfsetispeed(&modes, SpeedOf(line.baud));
  ::cfsetospeed(&modes, SpeedOf(line.baud));
  // The size is a field of several bits, so it must be cleared before a new value is ORed in.
  modes.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS));
  static constexpr tcflag_t kSizes[4] = {CS5, CS6, CS7, CS8};
  modes.c_cflag |= kSizes[line.dataBits - 5] | CLOCAL | CREAD;
  if (line.stopBits == 2) modes.c_cflag |= CSTOPB;
  if (line.parity == 'O') modes.c_cflag |= PARENB | PARODD;
  if (line.parity == 'E') modes.c_cflag |= PARENB;
  // Xon/Xoff is the plotter's protocol, read by the link itself.
  modes.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | IXANY));
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  if (::tcsetattr(state.fd, TCSANOW, &modes) != 0) {
    const int err = errno;
    ThrowRunTimeError(kDeviceIoError, state.device + ": " + std::strerror(err));
  }
}

std::uint16_t PortStatus(int port) {
  const int fd = OpenFd(port);
  std::uint16_t status = 0;
  int waiting = 0;
  if (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0) status |= kPortDataReady;
  int queued = 0;
  // A device that cannot report its queue counts as empty, so a caller waiting for the transmitter
  // is not held.
  if (::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued == 0) {
    status |= kPortTransmitHoldingEmpty | kPortTransmitShiftEmpty;
  }
  int lines = 0;
  if (::ioctl(fd, TIOCMGET, &lines) == 0) {
    if (lines & TIOCM_CTS) status |= kPortClearToSend;
    if (lines & TIOCM_DSR) status |= kPortDataSetReady;
  } else {
    status |= kPortClearToSend | kPortDataSetReady;
  }
  return status;
}

void PortSendByte(std::uint8_t byte, int port) {
  const int fd = OpenFd(port);
  ::tcdrain(fd);
  for (;;) {
    const ssize_t n = ::write(fd, &byte, 1);
    if (n == 1) return;
    if (n < 0 && errno == EINTR) continue;
    // The queue is full: wait without limit for room, then try the same byte again.
    if (n < 0 && errno == EAGAIN) {
      pollfd ready{fd, POLLOUT, 0};
      if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return;
      continue;
    }
    return;
  }
}

std::optional<std::uint16_t> PortReceiveIfReady(int port) {
  const std::uint16_t status = PortStatus(port);
  if ((status & kPortDataReady) == 0) return std::nullopt;
  std::uint8_t byte = 0;
  const ssize_t n = ::read(OpenFd(port), &byte, 1);
  if (n != 1) return std::nullopt;
  // The modem bits give way to the character: status 24880 with byte 19 returns 24832 + 19 =
  // 24851.
  return static_cast<std::uint16_t>((status & 0xFF00) | byte);
}

void PortWaitForInput(int port, int milliseconds) {
  pollfd ready{OpenFd(port), POLLIN, 0};
  ::poll(&ready, 1, milliseconds);
}

void PortClose(int port) {
  PortState& state = PortAt(port);
  if (state.fd >= 0) ::close(state.fd);
  state.fd = -1;
}

}  // namespace platform
