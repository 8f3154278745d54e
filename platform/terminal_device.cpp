// The console on a real terminal, drawn with ncursesw. This module alone
// owns the terminal: the exit hook and the signal handlers are in place
// before the terminal leaves its normal state, and every way out restores it.
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include "platform/terminal_device.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "platform/console_device.h"
#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/poll_ticker.h"
#include "platform/program_name.h"
#include "platform/signals.h"

#undef Delay

namespace platform {
namespace {

// What the signal handler needs, prepared while it was still safe to compute.
struct SavedTerminal {
  termios modes{};
  bool haveModes = false;
  std::array<char, 512> reset{};  // terminfo strings that undo our changes
  std::size_t resetLength = 0;
};

SavedTerminal saved;
volatile std::sig_atomic_t cursesActive = 0;
SCREEN* screenHandle = nullptr;

void AppendReset(const char* capability) {
  char* value = tigetstr(const_cast<char*>(capability));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  const std::size_t n = std::strlen(value);
  if (saved.resetLength + n > saved.reset.size()) return;
  std::memcpy(saved.reset.data() + saved.resetLength, value, n);
  saved.resetLength += n;
}

// Async-signal-safe: fixed bytes and tcsetattr only.
void RestoreFromSignal() {
  if (!cursesActive) return;
  cursesActive = 0;
  if (saved.resetLength > 0) (void)!::write(STDOUT_FILENO, saved.reset.data(), saved.resetLength);
  (void)!::write(STDOUT_FILENO, "\r\n", 2);
  if (saved.haveModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved.modes);
}

void RestoreCurses() {
  if (!cursesActive) return;
  cursesActive = 0;
  ::endwin();
  if (saved.haveModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved.modes);
  std::fflush(stdout);
}

void RestoreAtExit() { RestoreCurses(); }

// EGA palette value (rgbRGB bits) to the 0-255 range of each primary.
std::array<int, 3> PaletteRgb(int value) {
  const auto level = [&](int primaryBit, int secondaryBit) {
    return ((value >> primaryBit) & 1) * 170 + ((value >> secondaryBit) & 1) * 85;
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

// The ANSI colour that shows each attribute's own palette value (kEgaPalette).
constexpr std::array<short, 8> kAnsiOfAttribute = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

int Nearest256(const std::array<int, 3>& rgb) {
  static const int cube[6] = {0, 95, 135, 175, 215, 255};
  const auto closest = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
      if (std::abs(cube[i] - v) < std::abs(cube[best] - v)) best = i;
    }
    return best;
  };
  const int r = closest(rgb[0]), g = closest(rgb[1]), b = closest(rgb[2]);
  const auto distance = [&](int cr, int cg, int cb) {
    return (cr - rgb[0]) * (cr - rgb[0]) + (cg - rgb[1]) * (cg - rgb[1]) + (cb - rgb[2]) * (cb - rgb[2]);
  };
  int best = 16 + 36 * r + 6 * g + b;
  int bestDistance = distance(cube[r], cube[g], cube[b]);
  for (int i = 0; i < 24; ++i) {
    const int grey = 8 + 10 * i;
    if (distance(grey, grey, grey) < bestDistance) {
      bestDistance = distance(grey, grey, grey);
      best = 232 + i;
    }
  }
  return best;
}

struct TerminalColour {
  short index = COLOR_WHITE;
  bool bold = false;  // bright foreground on a terminal of 8 colours
};

class TerminalDevice : public ConsoleDevice {
 public:
  ~TerminalDevice() override { Restore(); }

  bool IsBatch() const override { return false; }

  // Waits for one key; a resize redraws the screen and yields no key, and
  // so does the first Ctrl-C when it comes during the wait (`interrupted`).
  std::optional<int> ReadKeyBlocking(const ScreenMemory& screen, bool& interrupted) {
    interrupted = false;
    for (;;) {
      wint_t ch = 0;
      const int kind = wget_wch(stdscr, &ch);
      if (kind == KEY_CODE_YES && ch == KEY_RESIZE) {
        resized_ = true;
        Present(screen);
        return std::nullopt;
      }
      if (kind != ERR) return Translate(kind, ch);
      if (!cursesActive) return std::nullopt;
      // Nothing typed yet: the wait is the system's, so a signal can end it.
      if (WaitForInputOrNewInterrupt(STDIN_FILENO)) {
        interrupted = true;
        return std::nullopt;
      }
    }
  }

  void Present(const ScreenMemory& screen) override {
    if (!cursesActive) return;
    // Polls present often; an unchanged screen costs nothing.
    if (&screen == lastScreen_ && screen.Generation() == lastGeneration_ && !resized_) return;
    lastScreen_ = &screen;
    lastGeneration_ = screen.Generation();
    resized_ = false;
    for (int r = 1; r <= kScreenRows; ++r) {
      for (int c = 1; c <= kScreenColumns; ++c) {
        const ScreenCell& cell = screen.At(r, c);
        attr_t attributes = A_NORMAL;
        const short pair = PairFor(screen, cell.attribute, attributes);
        if (!unicode_ && (cell.character < 32 || cell.character >= 127)) {
          mvwaddch(stdscr, r - 1, c - 1, NarrowGlyph(cell.character) | attributes | COLOR_PAIR(pair));
          continue;
        }
        wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.character)), L'\0'};
        cchar_t glyph{};
        setcchar(&glyph, text, attributes, pair, nullptr);
        mvwadd_wch(stdscr, r - 1, c - 1, &glyph);
      }
    }
    const int column = std::min(screen.CursorColumn(), kScreenColumns);
    wmove(stdscr, screen.CursorRow() - 1, column - 1);
    wrefresh(stdscr);
  }

  bool PollDue() override { return ticker_ && ticker_->Take(); }

  std::optional<int> PollKey() override {
    // The first Ctrl-C is Esc at the next poll.
    if (TakeInterruptRequest()) return kKeyEscape;
    while (cursesActive) {
      wint_t ch = 0;
      const int kind = wget_wch(stdscr, &ch);
      if (kind == ERR) return std::nullopt;
      if (kind == KEY_CODE_YES && ch == KEY_RESIZE) resized_ = true;
      if (std::optional<int> key = Translate(kind, ch)) return key;
    }
    return std::nullopt;
  }

  int WaitKey(const ScreenMemory& screen) override {
    Present(screen);
    while (cursesActive) {
      bool interrupted = false;
      if (std::optional<int> key = ReadKeyBlocking(screen, interrupted)) return *key;
      // The first Ctrl-C ends a pause as a key would; the request stays for
      // the next poll, where the run stops as at Esc.
      if (interrupted) return ' ';
    }
    return ' ';
  }

  std::optional<std::string> ReadLine(ScreenMemory& screen) override {
    std::string line;
    // A Ctrl-C is never an answer: the question ends the run (see
    // TakeLineInterrupt), also for one pressed just before it was asked.
    if (InterruptPending()) return std::nullopt;
    Present(screen);
    while (cursesActive) {
      bool interrupted = false;
      const std::optional<int> key = ReadKeyBlocking(screen, interrupted);
      if (interrupted) return std::nullopt;
      if (!key) continue;
      if (*key == kKeyEnter) return line;
      if (*key == kKeyBackspace) {
        if (!line.empty()) {
          line.pop_back();
          const int column = screen.CursorColumn() - 1;
          screen.Locate(screen.CursorRow(), column);
          screen.WriteChar(' ');
          screen.Locate(screen.CursorRow(), column);
        }
      } else if (!IsExtendedKey(*key) && *key >= 32 && screen.CursorColumn() <= kScreenColumns) {
        line += static_cast<char>(*key);
        screen.WriteChar(static_cast<std::uint8_t>(*key));
      }
      Present(screen);
    }
    return line;
  }

  void Delay(double seconds) override {
    if (seconds > 0) ::napms(static_cast<int>(seconds * 1000.0 + 0.5));
  }

  bool TakeLineInterrupt() override { return TakeInterruptRequest(); }

  void Snapshot(const ScreenMemory&) override {}

  void Restore() override {
    if (ticker_) ticker_->Stop();
    RestoreCurses();
  }

  bool Start() {
    std::fflush(stdout);
    if (::tcgetattr(STDIN_FILENO, &saved.modes) == 0) saved.haveModes = true;
    std::setlocale(LC_ALL, "");
    // Numbers in files and on screen keep the decimal point whatever the locale.
    std::setlocale(LC_NUMERIC, "C");
    const char* codeset = ::nl_langinfo(CODESET);
    unicode_ = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    ::set_escdelay(25);
    std::atexit(RestoreAtExit);
    InstallTerminalSignalHandlers(RestoreFromSignal);
    screenHandle = ::newterm(nullptr, stdout, stdin);
    if (screenHandle == nullptr) {
      std::fprintf(stderr, "%s: this terminal cannot be driven (TERM=%s)\n", ProgramName(),
                   std::getenv("TERM") != nullptr ? std::getenv("TERM") : "");
      return false;
    }
    set_term(screenHandle);
    ::set_escdelay(25);
    saved.resetLength = 0;
    AppendReset("sgr0");
    AppendReset("op");
    AppendReset("cnorm");
    AppendReset("rmkx");
    AppendReset("rmcup");
    cursesActive = 1;
    if (LINES < kScreenRows || COLS < kScreenColumns) {
      RestoreCurses();
      TooSmall();
      return false;
    }
    // cbreak rather than raw: Ctrl-C still reaches the program as a signal,
    // a first one asking it to stop, a second ending it through the handler
    // that gives the terminal back.
    ::cbreak();
    ::noecho();
    ::nonl();
    ::intrflush(stdscr, FALSE);
    ::keypad(stdscr, TRUE);
    ::wtimeout(stdscr, 0);
    ::curs_set(1);
    if (::has_colors()) {
      ::start_color();
      colours_ = COLORS;
    }
    ticker_ = std::make_unique<PollTicker>(kPollInterval);
    return true;
  }

  static void TooSmall() {
    std::fprintf(stderr, "%s: the terminal must be at least 80 columns by 25 rows\n", ProgramName());
  }

 private:
  // A locale without UTF-8 cannot show the PC's lines and shades as
  // characters: they come from the terminal's alternate character set, the
  // rest of the upper half as the nearest plain character.
  static chtype NarrowGlyph(std::uint8_t code) {
    switch (code) {
      case 176: case 177: case 178: return ACS_CKBOARD;
      case 219: case 220: case 221: case 222: case 223: return ACS_BLOCK;
      case 179: case 186: return ACS_VLINE;
      case 196: case 205: return ACS_HLINE;
      case 218: case 201: case 213: case 214: return ACS_ULCORNER;
      case 191: case 187: case 184: case 183: return ACS_URCORNER;
      case 192: case 200: case 212: case 211: return ACS_LLCORNER;
      case 217: case 188: case 190: case 189: return ACS_LRCORNER;
      case 195: case 204: case 198: case 199: return ACS_LTEE;
      case 180: case 185: case 181: case 182: return ACS_RTEE;
      case 194: case 203: case 209: case 210: return ACS_TTEE;
      case 193: case 202: case 207: case 208: return ACS_BTEE;
      case 197: case 206: case 215: case 216: return ACS_PLUS;
      case 248: return ACS_DEGREE;
      case 241: return ACS_PLMINUS;
      case 249: case 250: return ACS_BULLET;
      case 254: return ACS_BLOCK;
      case 4: return ACS_DIAMOND;
      case 24: case 30: return ACS_UARROW;
      case 25: case 31: return ACS_DARROW;
      case 26: case 16: return ACS_RARROW;
      case 27: case 17: return ACS_LARROW;
      case 243: return ACS_LEQUAL;
      case 242: return ACS_GEQUAL;
      case 227: return ACS_PI;
      case 156: return ACS_STERLING;
      case 0: case 255: return ' ';
      case 1: return 'o';  // the run marker
      case 2: return '*';  // the run marker while it blinks
      default: break;
    }
    return '?';  // keeps the column
  }

  TerminalColour ColourOf(const ScreenMemory& screen, int attribute, bool background) const {
    const int value = screen.Palette(attribute);
    TerminalColour colour;
    // A value the EGA gives some attribute by default is shown as that
    // attribute's ANSI colour, so the terminal's own theme is kept.
    int standard = -1;
    if (value == kEgaPalette[attribute]) standard = attribute;
    for (int a = 0; a < 16 && standard < 0; ++a) {
      if (kEgaPalette[a] == value) standard = a;
    }
    if (standard < 0 && colours_ >= 256) {
      colour.index = static_cast<short>(Nearest256(PaletteRgb(value)));
      return colour;
    }
    // A bright colour cannot be a background on a terminal of 8 colours.
    if (standard < 0 || (standard >= 8 && colours_ < 16 && background)) standard = attribute;
    if (standard >= 8) {
      if (colours_ >= 16) {
        colour.index = static_cast<short>(kAnsiOfAttribute[standard - 8] + 8);
      } else {
        colour.index = kAnsiOfAttribute[standard - 8];
        colour.bold = true;
      }
    } else {
      colour.index = kAnsiOfAttribute[standard];
    }
    return colour;
  }

  short PairFor(const ScreenMemory& screen, std::uint8_t attribute, attr_t& attributes) {
    if (colours_ < 8) {
      // No colours: the status bar and framed messages stand out in reverse.
      if (((attribute >> 4) & 7) != 0) attributes |= A_REVERSE;
      return 0;
    }
    const TerminalColour fg = ColourOf(screen, attribute & 15, false);
    const TerminalColour bg = ColourOf(screen, (attribute >> 4) & 7, true);
    if (fg.bold) attributes |= A_BOLD;
    const std::pair<short, short> key{fg.index, bg.index};
    const auto found = pairs_.find(key);
    if (found != pairs_.end()) return found->second;
    if (static_cast<int>(pairs_.size()) + 1 >= COLOR_PAIRS) return 0;
    const auto pair = static_cast<short>(pairs_.size() + 1);
    ::init_pair(pair, fg.index, bg.index);
    pairs_.emplace(key, pair);
    return pair;
  }

  // A key as the PC delivers it; nothing for an event that is no key.
  static std::optional<int> Translate(int kind, wint_t ch) {
    if (kind == KEY_CODE_YES) {
      switch (ch) {
        case KEY_RESIZE: return std::nullopt;
        case KEY_ENTER: return kKeyEnter;
        case KEY_BACKSPACE: return kKeyBackspace;
        case KEY_UP: return kExtendedKey + 72;
        case KEY_DOWN: return kExtendedKey + 80;
        case KEY_LEFT: return kExtendedKey + 75;
        case KEY_RIGHT: return kExtendedKey + 77;
        case KEY_HOME: return kExtendedKey + 71;
        case KEY_END: return kExtendedKey + 79;
        case KEY_PPAGE: return kExtendedKey + 73;
        case KEY_NPAGE: return kExtendedKey + 81;
        case KEY_IC: return kExtendedKey + 82;
        case KEY_DC: return kExtendedKey + 83;
        case KEY_F(11): return kExtendedKey + 133;
        case KEY_F(12): return kExtendedKey + 134;
        default:
          if (ch >= KEY_F(1) && ch <= KEY_F(10)) return kExtendedKey + 59 + static_cast<int>(ch - KEY_F(1));
          return kExtendedKey;  // some other function key: still one key
      }
    }
    if (ch == L'\r' || ch == L'\n') return kKeyEnter;
    if (ch == 127 || ch == 8) return kKeyBackspace;
    if (ch < 128) return static_cast<int>(ch);
    for (int code = 128; code < 256; ++code) {
      if (Cp437ToUnicode(static_cast<std::uint8_t>(code)) == static_cast<char32_t>(ch)) return code;
    }
    return std::nullopt;  // a character the PC screen cannot show
  }

  // Polls look at the keyboard and the screen this often at most: Esc is
  // still seen at once to the eye.
  static constexpr double kPollInterval = 0.004;

  std::unique_ptr<PollTicker> ticker_;
  const ScreenMemory* lastScreen_ = nullptr;
  std::uint64_t lastGeneration_ = 0;
  bool resized_ = false;
  bool unicode_ = true;  // the locale's character set can show every PC character
  int colours_ = 0;
  std::map<std::pair<short, short>, short> pairs_;
};

}  // namespace

bool TerminalCanDrawScreen() {
  int status = 0;
  if (::setupterm(nullptr, STDOUT_FILENO, &status) != OK) return false;
  char* address = tigetstr(const_cast<char*>("cup"));
  const bool can = address != nullptr && address != reinterpret_cast<char*>(-1) && !hard_copy;
  ::del_curterm(cur_term);
  return can;
}

std::unique_ptr<ConsoleDevice> MakeTerminalDevice() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row < kScreenRows || size.ws_col < kScreenColumns)) {
    TerminalDevice::TooSmall();
    return nullptr;
  }
  auto device = std::make_unique<TerminalDevice>();
  if (!device->Start()) return nullptr;
  return device;
}

}  // namespace platform
