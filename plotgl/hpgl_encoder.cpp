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
  const int exponent = std::atoi(digits.c_str() + e + 1);
  std::string figures;
  for (char ch : mantissa) {
    if (ch != '.') figures += ch;
  }
  if (exponent >= 0) {
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (figures.size() <= whole) return sign + figures + std::string(whole - figures.size(), '0');
    return sign + figures.substr(0, whole) + "." + figures.substr(whole);
  }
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

void HpglEncoder::Send(std::string_view text) {
  ++instructionsSent;
  sink->SendCommand(text);
}

void HpglEncoder::SendRawUnit(std::string_view text) {
  ++instructionsSent;
  sink->SendRaw(text);
}

void HpglEncoder::SendCommand(std::string_view text) { Send(text); }

void HpglEncoder::BeginPass() {
  lastSegmentX = 0;
  lastSegmentY = 0;
}

void HpglEncoder::EmitPlotStart() {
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

// An instruction unit of words and whole numbers, formed in place: a plot
// is millions of them, and none needs the heap.
class UnitText {
 public:
  UnitText& operator<<(std::string_view word) {
    const std::size_t n = std::min(word.size(), sizeof text_ - size_);
    std::memcpy(text_ + size_, word.data(), n);
    size_ += n;
    return *this;
  }
  UnitText& operator<<(int value) {
    const std::to_chars_result r = std::to_chars(text_ + size_, text_ + sizeof text_, value);
    if (r.ec == std::errc()) size_ = static_cast<std::size_t>(r.ptr - text_);
    return *this;
  }
  operator std::string_view() const { return {text_, size_}; }

 private:
  char text_[48];
  std::size_t size_ = 0;
};

// "PA" x "," y ";", the most frequent instruction of a plot.
UnitText Point(const char* op, int x, int y) {
  UnitText t;
  t << op << x << "," << y << ";";
  return t;
}

// A polygon's next vertex: "," x "," y, after `head`.
UnitText Vertex(std::string_view head, int x, int y) {
  UnitText t;
  t << head << x << "," << y;
  return t;
}

std::string LineType(const ElementStyle& style, float percent) {
  if (!style.dashed) return "LT;";
  return std::string("LT") + style.lineType + "," + NumberText(percent) + ";";
}

}  // namespace

void HpglEncoder::DrawElement(const DrawRequest& request, const ElementStyle& style) {
  if (style.pen != lastPenSent) {
    Send(UnitText() << "SP" << static_cast<int>(style.pen) << ";");
    lastPenSent = style.pen;
  }
  int x1 = request.x1, y1 = request.y1, x2 = request.x2, y2 = request.y2;
  if (settings.rotate) {
    // The turn of -32768 would leave the coordinate range: it stops at 32767.
    const int tx1 = x1, tx2 = x2;
    x1 = y1;
    y1 = Saturate16(-tx1);
    x2 = y2;
    y2 = Saturate16(-tx2);
  }
  const auto fillType = [&] {
    return "FT3," + NumberText(settings.fillSpacingUnits) + "," + NumberText(style.fillAngle) + ";";
  };
  switch (request.mode) {
    case DrawMode::kSegment:
      if (x1 != lastSegmentX || y1 != lastSegmentY) Send("PU;");
      Send(LineType(style, settings.dashPercent));
      Send(Point("PA", x1, y1));
      Send("PD;");
      Send(Point("PA", x2, y2));
      lastSegmentX = x2;
      lastSegmentY = y2;
      break;
    case DrawMode::kRectangle:
      if (!style.filled) {
        Send(LineType(style, settings.dashPercent));
        Send("PU;");
        Send(Point("PA", x1, y1));
        Send("PD;");
        Send(Point("PA", x2, y1));
        Send(Point("PA", x2, y2));
        Send(Point("PA", x1, y2));
        Send(Point("PA", x1, y1));
      } else {
        Send(LineType(style, settings.fillDashPercent));
        Send(fillType());
        Send("PU;");
        Send(Point("PA", x1, y1));
        Send("PD;");
        Send(Point("RA", x2, y2));
        Send("LT;");
        Send("PU;");
        Send(Point("PA", x1, y1));
        Send("PD;");
        Send(Point("EA", x2, y2));
      }
      break;
    case DrawMode::kPolygonStart:
      Send("PU;");
      Send(Point("PA", x1, y1));
      Send("PM0;");
      Send(Vertex("PD", x2, y2));
      polygonOpen = true;
      break;
    case DrawMode::kPolygonVertex:
      Send(Vertex(",", x2, y2));
      break;
    case DrawMode::kPolygonEnd:
      Send(Vertex(",", x2, y2));
      Send(";PM2;");
      polygonOpen = false;
      if (!style.filled) {
        Send(LineType(style, settings.dashPercent));
        Send("EP;");
      } else {
        Send(LineType(style, settings.fillDashPercent));
        Send(fillType());
        Send("FP;");
        Send("LT;");
        Send("EP;");
      }
      break;
  }
}

void HpglEncoder::EmitPlotEnd(bool aborted) {
  if (polygonOpen) {
    Send(";PM2;");
    polygonOpen = false;
  }
  if (aborted) SendRawUnit(std::string("\x1b") + ".K");
  Send("LT;");
  Send("SP0;");
}

}  // namespace plotgl
