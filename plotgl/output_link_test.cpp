#include "plotgl/output_link.h"

#include <gtest/gtest.h>

#include <random>

#include <sys/resource.h>

#include <deque>
#include <string>
#include <vector>

#include "console/frame.h"
#include "tests/testkit/test_console.h"
#include "platform/key_codes.h"
#include "platform/serial_port.h"
#include "platform/run_time_error.h"
#include "plotgl/driver.h"
#include "plotgl/hpgl_encoder.h"
#include "tests/testkit/temp_dir.h"

namespace plotgl {
namespace {

// A plotter on a scripted line: what was sent, characters that become
// readable once so many bytes have gone out, a modem line, error bits that
// the next status read reports once.
struct FakePort {
  std::string sent;
  std::vector<std::pair<int, int>> inits;  // params, port
  std::deque<std::pair<std::size_t, char>> incoming;
  bool lineHigh = true;
  std::uint16_t errorBits = 0;
  int idles = 0;
  std::function<void(FakePort&)> onIdle;

  bool Due() const { return !incoming.empty() && sent.size() >= incoming.front().first; }
  void Arrive(char ch) { incoming.push_back({0, ch}); }

  PortOps Ops() {
    PortOps ops;
    ops.init = [this](int params, int port) { inits.push_back({params, port}); };
    ops.status = [this](int) {
      std::uint16_t s = platform::kPortTransmitHoldingEmpty | platform::kPortTransmitShiftEmpty | errorBits;
      errorBits = 0;
      if (lineHigh) s |= platform::kPortClearToSend | platform::kPortDataSetReady;
      if (Due()) s |= platform::kPortDataReady;
      return s;
    };
    ops.sendByte = [this](std::uint8_t byte, int) { sent += static_cast<char>(byte); };
    ops.receive = [this](int) -> std::optional<std::uint16_t> {
      if (!Due()) return std::nullopt;
      const char ch = incoming.front().second;
      incoming.pop_front();
      return static_cast<std::uint16_t>(static_cast<unsigned char>(ch));
    };
    ops.idle = [this](int) {
      ++idles;
      if (onIdle) onIdle(*this);
    };
    ops.close = [](int) {};
    return ops;
  }
};

struct LinkFixture {
  explicit LinkFixture(bool batch = false) : t(testkit::MakeTestConsole(PlotglFrameChoices(), {}, batch)) {
    console::DrawScreenFrame(*t);
    link.console = t.console.get();
    link.ports = port.Ops();
  }
  std::string Field() const { return t.console->screen.RowBytes(14, 56, 64); }
  testkit::TestConsole t;
  FakePort port;
  OutputLink link;
};

const std::string kEsc(1, '\x1b');

TEST(LineParams, SpeedParityStopAndDataBits) {
  struct Case {
    int baud, dataBits, stopBits;
    const char* parity;
    std::optional<int> params;
  } cases[] = {
      {9600, 8, 1, "N", 227}, {1200, 7, 2, "E", 158}, {4800, 8, 1, "O", 203}, {2400, 7, 1, "N", 162},
      {9600, 6, 3, "X", 224}, {300, 8, 1, "N", std::nullopt}, {0, 8, 1, "N", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LineParams(c.baud, c.dataBits, c.stopBits, c.parity), c.params) << c.baud << " " << c.dataBits;
  }
}

TEST(PortStart, SequencesOfBothHandshakes) {
  struct Case {
    const char* handshake;
    const char* handshakeLine;
    const char* charDelay;
    const char* turnaround;
    int port;
    std::string bytes;
    const char* protocol;
    int lineMask;
  } cases[] = {
      {"X", "DSR", "0", "0", 1, kEsc + ".R" + kEsc + ".@;2:" + kEsc + ".I80;;17:" + kEsc + ".N0;19:" + kEsc + ".M0:",
       "Xon/Xoff", 32},
      {"H", "CTS", "10", "20", 3, kEsc + ".R" + kEsc + ".@;3:" + kEsc + ".I:" + kEsc + ".N10:" + kEsc + ".M20:",
       "Hardwired", 16},
  };
  for (const Case& c : cases) {
    LinkFixture f;
    PlotConfig config;
    config.handshake = c.handshake;
    config.handshakeLine = c.handshakeLine;
    config.charDelay = c.charDelay;
    config.turnaroundDelay = c.turnaround;
    config.portNumber = static_cast<std::int16_t>(c.port);
    ASSERT_TRUE(StartPort(f.link, config));
    ASSERT_EQ(f.port.inits.size(), 1u);
    EXPECT_EQ(f.port.inits[0], std::make_pair(227, c.port - 1));
    // Raw HP-GL follows with no line ends on the port.
    SendRaw(f.link, "IN;");
    EXPECT_EQ(f.port.sent, c.bytes + "IN;") << c.handshake;
    EXPECT_EQ(f.link.protocolName, c.protocol);
    EXPECT_EQ(f.link.lineMask, c.lineMask);
  }
}

TEST(PortStart, UnknownProtocolOrBaudRequestsTheAbortBeforeAnythingIsSent) {
  struct Case {
    const char* handshake;
    int baud;
    const char* message;
  } cases[] = {{"Q", 9600, "Unknown Protocol"}, {"X", 300, "Plotter Baud NOT Set!"}};
  for (const Case& c : cases) {
    LinkFixture f;
    PlotConfig config;
    config.handshake = c.handshake;
    config.baudRate = static_cast<std::int16_t>(c.baud);
    EXPECT_FALSE(StartPort(f.link, config));
    EXPECT_TRUE(f.t->frame.abortRequested);
    EXPECT_TRUE(f.port.inits.empty());
    ASSERT_EQ(f.t.device->seenAtWait.size(), 1u);
    EXPECT_NE(f.t.device->seenAtWait[0].find(c.message), std::string::npos) << c.message;
    SendRaw(f.link, kEsc + ".K");
    SendCommand(f.link, "SP0;");
    EXPECT_EQ(f.port.sent, "");
  }
}

TEST(XonXoff, AnXoffHoldsTheNextInstructionUntilXon) {
  LinkFixture f;
  PlotConfig config;
  ASSERT_TRUE(StartPort(f.link, config));
  const std::size_t start = f.port.sent.size();
  // The plotter's buffer fills while "PA1,2;" goes out: XOFF is seen before
  // the next instruction, which waits for XON.
  f.port.incoming.push_back({start + 3, '\x13'});
  std::vector<std::string> heldWith;
  std::vector<std::string> fieldWhileHeld;
  f.port.onIdle = [&](FakePort& p) {
    heldWith.push_back(p.sent.substr(start));
    fieldWhileHeld.push_back(f.Field());
    if (p.idles == 3) {
      p.Arrive('A');  // discarded
      p.Arrive('\x91');  // XON with the eighth bit set
    }
  };
  SendCommand(f.link, "PA1,2;");
  SendCommand(f.link, "PD;");
  EXPECT_EQ(f.port.sent.substr(start), "PA1,2;PD;");
  ASSERT_EQ(heldWith.size(), 3u);
  for (const std::string& s : heldWith) EXPECT_EQ(s, "PA1,2;");
  EXPECT_EQ(fieldWhileHeld[0], " Waiting ");
  EXPECT_EQ(f.Field(), " Sending ");
  EXPECT_EQ(f.t->screen.BackgroundAt(14, 57), 4);
}

TEST(XonXoff, EscEndsAWaitThatNoXonEndsAfterTheConfirmation) {
  for (const bool batch : {false, true}) {
    LinkFixture f(batch);
    PlotConfig config;
    ASSERT_TRUE(StartPort(f.link, config));
    f.port.Arrive('\x13');
    // An operator first answers "n" and the wait goes on; then "y".
    f.port.onIdle = [&](FakePort& p) {
      if (p.idles == 2) f.t.device->keys.insert(f.t.device->keys.end(), {platform::kKeyEscape, 'n'});
      if (p.idles == 5) f.t.device->keys.insert(f.t.device->keys.end(), {platform::kKeyEscape, 'y'});
      ASSERT_LT(p.idles, 100) << "the wait does not end";
    };
    const std::size_t before = f.port.sent.size();
    SendCommand(f.link, "PU;");
    EXPECT_TRUE(f.t->frame.abortRequested);
    EXPECT_EQ(f.port.sent.size(), before);
    // Without an operator the first Esc (a signal) is the abort itself.
    EXPECT_EQ(f.port.idles, batch ? 2 : 5);
    // Nothing more waits on a plotter that was given up.
    SendCommand(f.link, "SP0;");
    EXPECT_EQ(f.port.sent.size(), before);
  }
}

TEST(Hardwired, EachCharacterWaitsForTheModemLine) {
  for (const char* line : {"CTS", "DSR"}) {
    LinkFixture f;
    PlotConfig config;
    config.handshake = "H";
    config.handshakeLine = line;
    ASSERT_TRUE(StartPort(f.link, config));
    const std::size_t start = f.port.sent.size();
    f.port.lineHigh = false;
    std::vector<std::string> fields;
    f.port.onIdle = [&](FakePort& p) {
      fields.push_back(f.Field());
      if (p.idles == 2) p.lineHigh = true;
    };
    SendCommand(f.link, "SP1;");
    EXPECT_EQ(f.port.sent.substr(start), "SP1;");
    EXPECT_EQ(f.port.idles, 2);
    EXPECT_EQ(fields.back(), " Waiting ");
  }
}

TEST(Hardwired, EscEndsAWaitForALineThatStaysLow) {
  LinkFixture f;
  PlotConfig config;
  config.handshake = "H";
  ASSERT_TRUE(StartPort(f.link, config));
  f.port.lineHigh = false;
  f.port.onIdle = [&](FakePort& p) {
    if (p.idles == 1) f.t.device->keys.insert(f.t.device->keys.end(), {platform::kKeyEscape, 'Y'});
    ASSERT_LT(p.idles, 100);
  };
  const std::size_t before = f.port.sent.size();
  SendCommand(f.link, "PA0,0;");
  EXPECT_TRUE(f.t->frame.abortRequested);
  EXPECT_EQ(f.port.sent.size(), before);
}

TEST(PortErrors, EachErrorBitShowsItsLineThenOnePause) {
  LinkFixture f;
  PlotConfig config;
  ASSERT_TRUE(StartPort(f.link, config));
  f.port.errorBits = platform::kPortOverrunError | platform::kPortFramingError;
  SendCommand(f.link, "PU;");
  ASSERT_EQ(f.t.device->screensAtWait.size(), 1u);
  const platform::ScreenMemory& shown = f.t.device->screensAtWait[0];
  EXPECT_EQ(shown.RowBytes(20, 30, 60), "Port Overrun Error!            ");
  EXPECT_EQ(shown.RowBytes(21, 30, 60), std::string(31, ' '));
  EXPECT_EQ(shown.RowBytes(22, 30, 48), "Port Framing Error!");
  EXPECT_EQ(shown.ForegroundAt(20, 30), 13);
  EXPECT_EQ(shown.RowBytes(25, 46, 80), "Paused ... Hit any Key to Continue ");
  // Acknowledged: the panel is cleared, the instruction goes out whole.
  EXPECT_EQ(f.t->screen.RowBytes(20, 30, 48), std::string(19, ' '));
  EXPECT_TRUE(f.port.sent.ends_with("PU;"));
}

TEST(PlotFile, EachInstructionIsOneLineAndTheFileAppearsWhenClosed) {
  testkit::TempDir dir;
  testkit::WriteBytes(dir / "CELL.PGL", "old plot\r\n");
  LinkFixture f;
  OpenPlotFile(f.link, dir / "CELL");
  SendRaw(f.link, "IN;");
  SendCommand(f.link, "PA0,0;");
  SendRaw(f.link, kEsc + ".K");
  EXPECT_EQ(PlotFileBytes(f.link), 5 + 8 + 5);
  EXPECT_EQ(testkit::ReadBytes(dir / "CELL.PGL"), "old plot\r\n");
  ClosePlotFile(f.link);
  EXPECT_EQ(testkit::ReadBytes(dir / "CELL.PGL"), "IN;\r\nPA0,0;\r\n" + kEsc + ".K\r\n");
  EXPECT_TRUE(f.port.sent.empty());
  EXPECT_EQ(testkit::ListFolder(dir.path()), "CELL.PGL");
}

TEST(PlotFile, APlotNeverClosedLeavesTheOldFileWhole) {
  testkit::TempDir dir;
  testkit::WriteBytes(dir / "CELL.PGL", "old plot\r\n");
  {
    LinkFixture f;
    OpenPlotFile(f.link, dir / "CELL");
    SendCommand(f.link, "PA0,0;");
  }
  EXPECT_EQ(testkit::ReadBytes(dir / "CELL.PGL"), "old plot\r\n");
  EXPECT_EQ(testkit::ListFolder(dir.path()), "CELL.PGL");
}

// A plot of many pieces through the encoder, which hands its units over in
// bulk, with raw units and a line longer than a piece between them: the
// file holds every line in order, and its size is known throughout.
// Lines handed over where they lie reach the file as copied ones do, and
// at the same moments: after every call the file holds as many bytes.
TEST(PlotFile, KeptLinesGoOutWhereCopiedOnesWould) {
  testkit::TempDir dir;
  LinkFixture copied, kept;
  OpenPlotFile(copied.link, dir / "COPIED");
  OpenPlotFile(kept.link, dir / "KEPT");
  std::mt19937 random(7);
  const auto any = [&](std::size_t lo, std::size_t hi) { return std::uniform_int_distribution<std::size_t>(lo, hi)(random); };
  std::string expected;
  for (int round = 0; round < 40; ++round) {
    // A pass formed apart: lines of every size, handed over in pieces.
    std::string pass;
    const std::size_t size = any(1, 900 * 1024);
    const char letter = static_cast<char>('a' + round % 26);
    while (pass.size() < size) pass += std::string(any(0, round % 3 == 0 ? 600 * 1024 : 5000), letter) + "\r\n";
    for (std::size_t at = 0; at < pass.size();) {
      const std::size_t n = std::min(pass.size() - at, any(0, round % 2 == 0 ? 8000 : 500 * 1024));
      const std::string_view piece = std::string_view(pass).substr(at, n);
      copied.link.SendCommands(piece);
      kept.link.SendKeptCommands(piece);
      ASSERT_EQ(kept.link.file->BytesWritten(), copied.link.file->BytesWritten()) << round << " " << at;
      ASSERT_EQ(PlotFileBytes(kept.link), PlotFileBytes(copied.link));
      at += n;
      // Now and then a piece is passed by, as a pass's first pen unit is.
      if (any(0, 9) == 0) at += std::min(pass.size() - at, any(0, 40));
      expected.append(piece);
    }
    kept.link.EndKept();
    std::fill(pass.begin(), pass.end(), '#');  // the pass's memory is used again
    if (round % 4 == 1) {
      SendCommand(copied.link, "SP2;");
      SendCommand(kept.link, "SP2;");
      expected += "SP2;\r\n";
    }
    ASSERT_EQ(kept.link.file->BytesWritten(), copied.link.file->BytesWritten()) << round;
  }
  ClosePlotFile(copied.link);
  ClosePlotFile(kept.link);
  EXPECT_EQ(testkit::ReadBytes(dir / "KEPT.PGL"), expected);
  EXPECT_EQ(testkit::ReadBytes(dir / "COPIED.PGL"), expected);
}

TEST(PlotFile, PiecesGoOutInOrder) {
  testkit::TempDir dir;
  LinkFixture f;
  OpenPlotFile(f.link, dir / "CELL");
  HpglEncoder encoder(f.link, HpglSettings{});
  std::string expected;
  ElementStyle style;
  for (int i = 0; i < 40000; ++i) {
    style.pen = static_cast<std::int16_t>(1 + i / 10000);
    const std::int16_t x = static_cast<std::int16_t>(i % 30000 - 15000);
    encoder.DrawElement({DrawMode::kRectangle, x, 7, 12, -300}, style);
    if (i % 10000 == 0) expected += "SP" + std::to_string(style.pen) + ";\r\n";
    const std::string xs = std::to_string(x);
    expected += "LT;\r\nPU;\r\nPA" + xs + ",7;\r\nPD;\r\nPA12,7;\r\nPA12,-300;\r\nPA" + xs + ",-300;\r\nPA" + xs +
                ",7;\r\n";
    if (i % 9999 == 0) {
      // A pass begins: what the encoder holds is in the file before
      // anything else goes there.
      encoder.BeginPass();
      EXPECT_EQ(PlotFileBytes(f.link), static_cast<std::int64_t>(expected.size()));
      SendRaw(f.link, "IN;");
      expected += "IN;\r\n";
    }
    if (i == 20000) {
      const std::string wide(500 * 1024, 'A');
      encoder.SendCommand(wide);
      expected += wide + "\r\n";
    }
  }
  encoder.EmitPlotEnd(false);
  expected += "LT;\r\nSP0;\r\n";
  EXPECT_EQ(PlotFileBytes(f.link), static_cast<std::int64_t>(expected.size()));
  ClosePlotFile(f.link);
  const std::string written = testkit::ReadBytes(dir / "CELL.PGL");
  EXPECT_GT(written.size(), 3u << 20);
  EXPECT_TRUE(written == expected);
  EXPECT_EQ(testkit::ListFolder(dir.path()), "CELL.PGL");
}

// The disk fills after some pieces have gone out: the write fails the plot,
// the old file stays whole and no temporary is left.
TEST(PlotFile, AWriteFailingInTheMiddleKeepsTheOldFile) {
  testkit::TempDir dir;
  testkit::WriteBytes(dir / "CELL.PGL", "old plot\r\n");
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  small.rlim_cur = 1 << 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int sent = 0;
  bool thrown = false;
  {
    LinkFixture f;
    OpenPlotFile(f.link, dir / "CELL");
    try {
      const std::string line(1000, 'P');
      for (; sent < 4000; ++sent) SendCommand(f.link, line);
      ClosePlotFile(f.link);
    } catch (const platform::RunTimeError&) {
      thrown = true;
    }
  }
  setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_TRUE(thrown);
  EXPECT_LT(sent, 4000);  // not only at the close
  EXPECT_EQ(testkit::ReadBytes(dir / "CELL.PGL"), "old plot\r\n");
  EXPECT_EQ(testkit::ListFolder(dir.path()), "CELL.PGL");
}

}  // namespace
}  // namespace plotgl
