#include "platform/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/run_time_error.h"

namespace platform {
namespace {

// A pseudo-terminal stands in for the serial line; its master side is the plotter.
class SerialPort : public ::testing::Test {
 protected:
  void SetUp() override {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    ::setenv("DRAV_COM2", ::ptsname(master), 1);
  }
  void TearDown() override {
    PortClose(1);
    ::close(master);
    ::unsetenv("DRAV_COM2");
  }
  termios SlaveModes() const {
    termios modes{};
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ::tcgetattr(slave, &modes);
    ::close(slave);
    return modes;
  }
  // What the port sent, read until `count` bytes have come or the line was
  // quiet for 10 s.
  std::string ReadFromMaster(std::size_t count) const {
    std::string out;
    while (out.size() < count) {
      pollfd ready{master, POLLIN, 0};
      if (::poll(&ready, 1, 10000) <= 0) break;
      char buffer[64];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  int master = -1;
};

TEST(SerialLine, TheParameterByteNamesSpeedParityStopAndDataBits) {
  struct Case { int params, baud, dataBits; char parity; int stopBits; };
  const Case cases[] = {
      {227, 9600, 8, 'N', 1}, {158, 1200, 7, 'E', 2}, {203, 4800, 8, 'O', 1},
      {160 + 2, 2400, 7, 'N', 1}, {0, 110, 5, 'N', 1}, {16 + 1, 110, 6, 'N', 1},  // parity 10 is none
  };
  for (const Case& c : cases) {
    const LineSettings line = DecodeLineParams(c.params);
    EXPECT_EQ(line.baud, c.baud) << c.params;
    EXPECT_EQ(line.dataBits, c.dataBits) << c.params;
    EXPECT_EQ(line.parity, c.parity) << c.params;
    EXPECT_EQ(line.stopBits, c.stopBits) << c.params;
  }
}

TEST_F(SerialPort, InitSetsTheSpeedAndStopBitsOfTheDevice) {
  // A pseudo-terminal keeps 8 data bits and no parity whatever it is asked.
  struct Case { int params; speed_t speed; bool twoStops; };
  for (const Case c : {Case{227, B9600, false}, Case{158, B1200, true}, Case{196, B4800, true}}) {
    PortInit(c.params, 1);
    const termios modes = SlaveModes();
    EXPECT_EQ(::cfgetospeed(&modes), c.speed) << c.params;
    EXPECT_EQ((modes.c_cflag & CSTOPB) != 0, c.twoStops) << c.params;
    EXPECT_EQ(modes.c_iflag & IXON, 0u) << c.params;  // Xon/Xoff is left to the link
  }
}

TEST_F(SerialPort, BytesGoOutWholeAndComeInOneAtATime) {
  PortInit(227, 1);
  const std::uint16_t idle = PortStatus(1);
  EXPECT_EQ(idle & kPortDataReady, 0);
  EXPECT_EQ(idle & (kPortTransmitHoldingEmpty | kPortTransmitShiftEmpty), 24576);
  EXPECT_NE(idle & kPortClearToSend, 0);
  EXPECT_FALSE(PortReceiveIfReady(1));
  for (char c : std::string("\x1b.R")) PortSendByte(static_cast<std::uint8_t>(c), 1);
  for (int byte : {0, 17, 19, 0xFF}) PortSendByte(static_cast<std::uint8_t>(byte), 1);
  EXPECT_EQ(ReadFromMaster(7), std::string("\x1b.R\0\x11\x13\xFF", 7));  // sent raw, nothing added
  ASSERT_EQ(::write(master, "\x13\x91", 2), 2);
  // A pty hands the bytes on from a kernel worker, late on a loaded machine.
  for (int i = 0; i < 3000 && (PortStatus(1) & kPortDataReady) == 0; ++i) ::usleep(10000);
  EXPECT_NE(PortStatus(1) & kPortDataReady, 0);
  const auto first = PortReceiveIfReady(1);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first & 0xFF, 0x13);
  const auto second = PortReceiveIfReady(1);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second & 0x7F, 17);  // XON on its low 7 bits
  EXPECT_FALSE(PortReceiveIfReady(1));
}

TEST_F(SerialPort, AMissingOrUnknownPortIsUnavailable) {
  ::setenv("DRAV_COM3", "/dev/no-such-serial-port", 1);
  struct Case { int port; };
  for (const Case c : {Case{2}, Case{-1}, Case{4}}) {
    try {
      PortInit(227, c.port);
      ADD_FAILURE() << c.port;
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.code, kDeviceUnavailable) << c.port;
    }
  }
  ::setenv("DRAV_COM3", "/dev/null", 1);  // a device, but no serial line
  EXPECT_THROW(PortInit(227, 2), RunTimeError);
  EXPECT_THROW(PortStatus(2), RunTimeError);
  ::unsetenv("DRAV_COM3");
}

}  // namespace
}  // namespace platform
