/*
 * Turns drawing requests into HP-GL text and hands it to a CommandSink. DrawElement asks Room for
 * space in lines_, a UnitWriter writes the units straight into it, each closed by CR LF, and
 * EndUnits takes over the new length; EndCall then flushes unless the sink takes commands in bulk.
 * Raw units and texts too long for lines_ go to the sink directly, after a flush that keeps the
 * order. The last pen and the last segment's end are remembered between calls, so that pen changes
 * and lifts can be left out when they are not needed.
 */
#include "plotgl/hpgl_encoder.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/number_form.h"
#include "plotgl/placement_frame.h"

namespace plotgl {
namespace {

// "d.dddE+xx" / "dE-xx" of the printed form spelled out without exponent.
std::string WithoutExponent(const std::string& digits) {
  const std::size_t e = digits.find('E');
  if (e == std::string::npos) return digits;
  std::string sign;
  std::string mantissa = digits.substr(0, e);
  if (!mantissa.empty() && mantissa[0] == '-') {
    sign = "-";
    mantissa.erase(0, 1);
  }
  // atoi reads the sign and ignores leading zeros: "+10" gives 10 and "-09" gives -9.
  const int exponent = std::atoi(digits.c_str() + e + 1);
  std::string figures;
  for (char ch : mantissa) {
    if (ch != '.') figures += ch;
  }
  if (exponent >= 0) {
    // The mantissa has one digit before its point, so exponent + 1 digits stand left of the point.
    // For "1.5E+10" that is 11: the figures "15" are followed by nine zeros.
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (figures.size() <= whole) return sign + figures + std::string(whole - figures.size(), '0');
    return sign + figures.substr(0, whole) + "." + figures.substr(whole);
  }
  // For "-2.5E-08" seven zeros come between the point and "25", which gives "-.000000025".
  return sign + "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + figures;
}

}  // namespace

std::string NumberText(float value) { return WithoutExponent(platform::SingleDigits(value)); }

std::string NumberText(int value) { return std::to_string(value); }

HpglSettings SettingsFromSetup(const PlotSetup& setup, float penVelocity) {
  HpglSettings out;
  out.rotate = setup.rotate;
  for (int i = 0; i < 4; ++i) {
    out.areaSteps[i] = setup.areaSteps[i];
    out.scaleBox[i] = setup.scaleBox[i];
  }
  out.penVelocity = penVelocity;
  out.dashPercent = setup.dashPercent;
  out.fillSpacingUnits = setup.fillSpacingUnits;
  out.fillDashPercent = setup.fillDashPercent;
  return out;
}

char* HpglEncoder::Room(std::size_t bytes) {
  // A flush empties the buffer but cannot enlarge it, so callers must ask for at most kLineRoom
  // bytes. Bytes written at the returned address do not count until EndUnits, so no flush may come
  // between the two.
  if (lineBytes_ + bytes > kLineRoom) Flush();
  return lines_ + lineBytes_;
}

void HpglEncoder::EndUnits(char* end, int units) {
  lineBytes_ = static_cast<std::size_t>(end - lines_);
  instructionsSent += units;
}

void HpglEncoder::Flush() {
  if (lineBytes_ == 0) return;
  // The bytes move from lineBytes_ to formedBefore_, so FormedBytes gives the same sum before and
  // after. Both counts are settled before the sink is called: if it throws, the next flush does
  // not hand over the same bytes again.
  const std::size_t bytes = lineBytes_;
  lineBytes_ = 0;
  formedBefore_ += static_cast<std::int64_t>(bytes);
  sink->SendCommands(std::string_view(lines_, bytes));
}

void HpglEncoder::EndCall() {
  if (!sink->TakesCommandsInBulk()) Flush();
}

void HpglEncoder::Send(std::string_view text) {
  // The two extra bytes are CR LF. A text that would not fit even in an empty buffer goes to the
  // sink by itself, behind the units already waiting, and is counted with its line end like the
  // others.
  if (text.size() + 2 > kLineRoom) {
    Flush();
    ++instructionsSent;
    formedBefore_ += static_cast<std::int64_t>(text.size() + 2);
    sink->SendCommand(text);
    return;
  }
  char* at = Room(text.size() + 2);
  std::memcpy(at, text.data(), text.size());
  at += text.size();
  *at++ = '\r';
  *at++ = '\n';
  EndUnits(at, 1);
}

void HpglEncoder::SendRawUnit(std::string_view text) {
  // Without this flush the raw unit would overtake units still waiting in lines_.
  Flush();
  ++instructionsSent;
  formedBefore_ += static_cast<std::int64_t>(text.size() + 2);
  sink->SendRaw(text);
}

void HpglEncoder::SendCommand(std::string_view text) {
  Send(text);
  EndCall();
}

void HpglEncoder::BeginPass() {
  // A segment from (0, 0) now counts as joined and gets no "PU;". lastPenSent is left alone, so a
  // pen that stays the same is not selected again.
  lastSegmentX = 0;
  lastSegmentY = 0;
  // What a pass's status panel shows of the plot file is all sent before it.
  Flush();
}

void HpglEncoder::EmitPlotStart() {
  // IP and IW take the same four values, so the clipping window coincides with the rectangle that
  // SC maps the user units onto.
  const std::string area = NumberText(settings.areaSteps[0]) + "," + NumberText(settings.areaSteps[1]) + "," +
                           NumberText(settings.areaSteps[2]) + "," + NumberText(settings.areaSteps[3]) + ";";
  SendRawUnit("IN;");
  SendRawUnit("IP" + area);
  SendRawUnit("IW" + area);
  SendRawUnit("VS" + NumberText(settings.penVelocity) + ";");
  SendRawUnit("SC" + NumberText(settings.scaleBox[0]) + "," + NumberText(settings.scaleBox[1]) + "," +
              NumberText(settings.scaleBox[2]) + "," + NumberText(settings.scaleBox[3]) + ";");
}

namespace {

// Lets Kept compare floats by bit pattern: 0 and -0 are then different keys, while a NaN finds its
// own entry again.
std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of a whole number; the coordinates of a plot have at most five.
inline char* PutInt(char* at, int value) {
  unsigned u = static_cast<unsigned>(value);
  if (value < 0) {
    *at++ = '-';
    // Negating as unsigned is defined for the lowest int too, where -value would overflow.
    u = 0u - u;
  }
  // The pair for n starts at offset 2n of the table: 47 is read from offset 94.
  const auto pair = [](char* to, unsigned twoDigits) { std::memcpy(to, kDigitPairs + 2 * twoDigits, 2); };
  if (u < 10) {
    *at = static_cast<char>('0' + u);
    return at + 1;
  }
  if (u < 100) {
    pair(at, u);
    return at + 2;
  }
  if (u < 1000) {
    *at = static_cast<char>('0' + u / 100);
    pair(at + 1, u % 100);
    return at + 3;
  }
  if (u < 10000) {
    pair(at, u / 100);
    pair(at + 2, u % 100);
    return at + 4;
  }
  // 10204 is written as '1', then 10204 / 100 % 100 = 2 as "02", then "04".
  if (u < 100000) {
    *at = static_cast<char>('0' + u / 10000);
    pair(at + 1, u / 100 % 100);
    pair(at + 3, u % 100);
    return at + 5;
  }
  // Ten places hold the largest 32-bit unsigned value, 4294967295.
  return std::to_chars(at, at + 10, u).ptr;
}

// Units formed one after another in the encoder's room.
struct UnitWriter {
  // The next free byte. Nothing here checks the space left: the caller must have reserved enough
  // through Room.
  char* at;
  int units = 0;

  template <std::size_t N>
  void Unit(const char (&text)[N]) {
    // N counts the literal's closing null, which must not reach the plotter.
    std::memcpy(at, text, N - 1);
    at += N - 1;
    End();
  }
  void Unit(std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
    End();
  }
  // "LT;" (solid, nearly every element) without a call to copy it.
  void LineType(std::string_view text) {
    // A dashed unit has at least a line type character and a comma more, so a length of three can
    // only mean "LT;".
    if (text.size() == 3) {
      std::memcpy(at, "LT;", 3);
      at += 3;
      End();
    } else {
      Unit(text);
    }
  }
  // op x "," y ";", "PA" above all: the most frequent unit of a plot.
  void Point(const char* op, int x, int y) {
    at[0] = op[0];
    at[1] = op[1];
    at = PutInt(at + 2, x);
    *at++ = ',';
    at = PutInt(at, y);
    *at++ = ';';
    End();
  }
  void Pen(int pen) {
    at[0] = 'S';
    at[1] = 'P';
    at = PutInt(at + 2, pen);
    *at++ = ';';
    End();
  }
  // A polygon's next vertex: head x "," y.
  void Vertex(const char* head, std::size_t headSize, int x, int y) {
    // Writes no ";", because the coordinate list of one PD runs over several units: "PD3,4", then
    // ",-3,4", until ";PM2;" closes it.
    std::memcpy(at, head, headSize);
    at = PutInt(at + headSize, x);
    *at++ = ',';
    at = PutInt(at, y);
    End();
  }
  void End() {
    at[0] = '\r';
    at[1] = '\n';
    at += 2;
    ++units;
  }
};

// Returns the unit kept under the key (a, b) and calls form only when there is none. A new unit
// overwrites the slot at next, going round the 16 slots, so the returned view holds only until its
// slot is taken again.
template <typename Form>
std::string_view Kept(auto& kept, std::uint32_t a, std::uint32_t b, Form&& form) {
  for (const auto& u : kept.units) {
    // Without the used flag an empty slot would match the key (0, 0) and return an empty text.
    if (u.used && u.a == a && u.b == b) return u.text;
  }
  auto& u = kept.units[kept.next];
  kept.next = (kept.next + 1) % kept.units.size();
  u.used = true;
  u.a = a;
  u.b = b;
  u.text = form();
  return u.text;
}

}  // namespace

std::string_view HpglEncoder::LineTypeUnit(const ElementStyle& style, float percent) {
  if (!style.dashed) return "LT;";
  // The percentage belongs to the key because one line type can be asked for both at dashPercent
  // and at fillDashPercent.
  return Kept(lineTypes_, static_cast<unsigned char>(style.lineType), Bits(percent), [&] {
    return std::string("LT") + style.lineType + "," + NumberText(percent) + ";";
  });
}

std::string_view HpglEncoder::FillTypeUnit(const ElementStyle& style) {
  const float spacing = settings.fillSpacingUnits;
  return Kept(fillTypes_, Bits(spacing), Bits(style.fillAngle), [&] {
    return "FT3," + NumberText(spacing) + "," + NumberText(style.fillAngle) + ";";
  });
}

void HpglEncoder::DrawElement(const DrawRequest& request, const ElementStyle& style) {
  // Held as int, so that negating -32768 gives 32768 for Saturate16 to limit instead of wrapping.
  int x1 = request.x1, y1 = request.y1, x2 = request.x2, y2 = request.y2;
  // A clockwise quarter turn, (x, y) to (y, -x): (100, 50) becomes (50, -100).
  if (settings.rotate) {
    // The turn of -32768 would leave the coordinate range: it stops at 32767.
    const int tx1 = x1, tx2 = x2;
    x1 = y1;
    y1 = Saturate16(-tx1);
    x2 = y2;
    y2 = Saturate16(-tx2);
  }
  // Polygon starts and vertices write no line type, so none is looked up for them; the polygon's
  // end writes it after ";PM2;".
  const bool ends = request.mode == DrawMode::kSegment || request.mode == DrawMode::kRectangle ||
                    request.mode == DrawMode::kPolygonEnd;
  // The two kept units are looked up apart: neither look-up can drop the other.
  const std::string_view lineType =
      ends ? LineTypeUnit(style, style.filled && request.mode != DrawMode::kSegment ? settings.fillDashPercent
                                                                                   : settings.dashPercent)
           : std::string_view();
  // A segment in a filled style is still drawn as a plain line.
  const std::string_view fillType =
      style.filled && request.mode != DrawMode::kSegment && ends ? FillTypeUnit(style) : std::string_view();
  // The longest point, "PA-32768,-32768;" with CR LF, takes 18 bytes, so a rectangle's points and
  // short units stay far below kRequestRoom. The type units hold floats of varying length and are
  // added by their real size.
  UnitWriter w{Room(kRequestRoom + lineType.size() + fillType.size())};
  if (penUnknown) {
    penUnknown = false;
    firstPen = style.pen;
    // Counted from the first byte ever formed: what was handed over before, plus the place in
    // lines_.
    firstPenAt = formedBefore_ + (w.at - lines_);
    w.Pen(style.pen);
    lastPenSent = style.pen;
  } else if (style.pen != lastPenSent) {
    w.Pen(style.pen);
    lastPenSent = style.pen;
  }
  switch (request.mode) {
    case DrawMode::kSegment:
      // A segment that starts where the last one ended goes on without a lift. Both points are
      // compared after the turn.
      if (x1 != lastSegmentX || y1 != lastSegmentY) w.Unit("PU;");
      w.LineType(lineType);
      w.Point("PA", x1, y1);
      w.Unit("PD;");
      w.Point("PA", x2, y2);
      lastSegmentX = x2;
      lastSegmentY = y2;
      break;
    case DrawMode::kRectangle:
      if (!style.filled) {
        w.LineType(lineType);
        w.Unit("PU;");
        w.Point("PA", x1, y1);
        w.Unit("PD;");
        w.Point("PA", x2, y1);
        w.Point("PA", x2, y2);
        w.Point("PA", x1, y2);
        w.Point("PA", x1, y1);
      } else {
        w.LineType(lineType);
        // The hatching comes first, in the style's line type; the edge is then drawn over it in
        // solid line.
        w.Unit(fillType);
        w.Unit("PU;");
        w.Point("PA", x1, y1);
        w.Unit("PD;");
        w.Point("RA", x2, y2);
        w.Unit("LT;");
        w.Unit("PU;");
        // EA takes the current position as one corner, so the pen is put on the first corner
        // again.
        w.Point("PA", x1, y1);
        w.Unit("PD;");
        w.Point("EA", x2, y2);
      }
      break;
    case DrawMode::kPolygonStart:
      // The position at "PM0;" becomes the first vertex, so the move to (x1, y1) has to come
      // before it.
      w.Unit("PU;");
      w.Point("PA", x1, y1);
      w.Unit("PM0;");
      w.Vertex("PD", 2, x2, y2);
      polygonOpen = true;
      break;
    case DrawMode::kPolygonVertex:
      w.Vertex(",", 1, x2, y2);
      break;
    case DrawMode::kPolygonEnd:
      w.Vertex(",", 1, x2, y2);
      w.Unit(";PM2;");
      polygonOpen = false;
      w.LineType(lineType);
      if (!style.filled) {
        w.Unit("EP;");
      } else {
        w.Unit(fillType);
        w.Unit("FP;");
        // Back to solid, so that a dashed fill does not give a dashed edge.
        w.Unit("LT;");
        w.Unit("EP;");
      }
      break;
  }
  EndUnits(w.at, w.units);
  EndCall();
}

void HpglEncoder::EmitPlotEnd(bool aborted) {
  // Has to precede the raw escape below, whose flush sends this closing unit out ahead of it.
  if (polygonOpen) {
    Send(";PM2;");
    polygonOpen = false;
  }
  if (aborted) SendRawUnit(std::string("\x1b") + ".K");
  Send("LT;");
  Send("SP0;");
  // A bulk sink would otherwise not receive the last units, as Send leaves them in lines_.
  Flush();
}

}  // namespace plotgl
