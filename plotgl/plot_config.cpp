/*
 * Holds the plot configuration's defaults, its text form and the parsing of its layer list.
 * FormatPlotConfig and ParsePlotConfig walk the same fields in the same order, and nothing in the
 * text names a field, so a change to one needs the same change in the other. Numbers read from a
 * file are forced into the range of their field instead of failing. ParseLayerList turns the typed
 * list into the bits of a LayerSelection, which ignores layers outside 1 to kLayerCount.
 */
#include "plotgl/plot_config.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/number_form.h"
#include "platform/text_items.h"

namespace plotgl {

namespace {

constexpr int kPrintZone = 14;
// Digits beyond this cannot name a layer; the value stops growing so a long
// run of digits never overflows.
constexpr std::int64_t kNumberCeiling = 1'000'000;

// A whole-number field read from a file: rounded, halves to even, held to
// the 16-bit range instead of overflowing.
std::int16_t WholeValue(double value) {
  // NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
  if (std::isnan(value)) return 0;
  // 2.5 becomes 2, 3.5 becomes 4 and 40000 is held at 32767.
  const double r = platform::RoundHalfEven(value);
  return static_cast<std::int16_t>(std::clamp(r, -32768.0, 32767.0));
}

}  // namespace

float SingleValue(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (std::isnan(value)) return 0;
  // A double beyond the float range must be clamped before the cast; an infinity becomes the
  // largest float of its sign.
  return static_cast<float>(std::clamp(value, -kLargest, kLargest));
}

namespace {

// Keeps just the last digit, so pen 12 is written as "2 ".
std::string PenDigit(std::int16_t pen) { return std::string(1, std::to_string(pen).back()) + " "; }

}  // namespace

PlotConfig::PlotConfig() {
  for (int layer = 1; layer <= kLayerCount; ++layer) {
    // Odd layers get pen 1, even ones pen 2. Layers count from 1 in these arrays.
    layerPen[layer] = layer % 2 == 1 ? 1 : 2;
    layerLine[layer] = "-";
    layerFill[layer] = "-";
  }
}

// The whole field must be the one letter; "yes" or "y " counts as off.
bool IsOn(std::string_view yesNoField) { return yesNoField == "y" || yesNoField == "Y"; }

bool LayerSelection::Has(int layer) const {
  if (layer < 1 || layer > kLayerCount) return false;
  // Layer 16 is bit 15 of selectLow, layer 17 bit 0 of selectHigh. Two 16-bit words have no room
  // for a layer above 32.
  if (layer <= 16) return (selectLow >> (layer - 1)) & 1u;
  return (selectHigh >> (layer - 17)) & 1u;
}

void LayerSelection::Add(int layer) {
  if (layer < 1 || layer > kLayerCount) return;
  if (layer <= 16) {
    selectLow = static_cast<std::uint16_t>(selectLow | (1u << (layer - 1)));
  } else {
    selectHigh = static_cast<std::uint16_t>(selectHigh | (1u << (layer - 17)));
  }
}

// A space ends a term and a dash turns the number before it into a range start. "1-3 7" selects 1,
// 2, 3 and 7; "-4" alone selects 1 to 4; an empty text selects nothing.
LayerSelection ParseLayerList(std::string_view text) {
  constexpr int lo = 1, hi = kLayerCount;
  LayerSelection selection;
  std::int64_t number = 0;
  bool inNumber = false;
  std::int64_t rangeStart = lo;
  bool rangeMark = false;

  auto applyPendingTerm = [&] {
    // Returning with rangeMark still set lets a space follow the dash: "5- 8" selects 5 to 8.
    if (!inNumber) return;
    if (!rangeMark) {
      selection.Add(static_cast<int>(number));
    } else {
      const std::int64_t from = std::max<std::int64_t>(rangeStart, lo);
      const std::int64_t to = std::min<std::int64_t>(number, hi);
      // A reversed range such as "5-3" runs zero times and selects nothing.
      for (std::int64_t layer = from; layer <= to; ++layer) selection.Add(static_cast<int>(layer));
      rangeMark = false;
    }
    inNumber = false;
  };

  for (const char ch : text) {
    if (ch == ' ') {
      applyPendingTerm();
      number = 0;
    } else if (ch == '-') {
      rangeMark = true;
      if (inNumber) {
        rangeStart = number;
        number = 0;
        inNumber = false;
      }
    } else {
      // Any other character counts as the digit 0, so "1,2" reads as 102, which Add ignores.
      const int digit = ch >= '0' && ch <= '9' ? ch - '0' : 0;
      number = std::min(number * 10 + digit, kNumberCeiling);
      inNumber = true;
    }
  }
  // A dash with no number after it runs to the last layer: "5-" selects 5 to kLayerCount.
  if (rangeMark && !inNumber) {
    number = hi;
    inNumber = true;
  }
  applyPendingTerm();
  return selection;
}

std::string FormatPlotConfig(const PlotConfig& c) {
  using platform::PrintedNumber;
  using platform::PrintedSingle;
  platform::TextBuilder out;
  out.WriteLine(c.outputKind);
  out.WriteLine(PrintedNumber(c.baudRate) + PrintedNumber(c.dataBits) + PrintedNumber(c.stopBits));
  out.WriteLine(c.parity);

  // The step is followed by a comma in the original PRINT: the next value
  // starts at the next 14-column print zone.
  std::string line4 = PrintedSingle(c.stepInches);
  // Six characters get eight spaces; a text that fills its zone exactly gets a whole zone of 14
  // more.
  line4.append(kPrintZone - line4.size() % kPrintZone, ' ');
  line4 += PrintedSingle(c.penVelocity) + PrintedNumber(c.portNumber) + PrintedSingle(c.dashSpacing) +
           PrintedSingle(c.fillSpacing) + PrintedSingle(c.borderLowerLeft) + PrintedSingle(c.borderUpperRight) +
           PrintedNumber(c.outlinePen);
  out.WriteLine(line4);
  out.WriteLine(PrintedSingle(c.areaLeft) + PrintedSingle(c.areaBottom) + PrintedSingle(c.areaRight) +
                PrintedSingle(c.areaTop));

  for (const std::string* text : {&c.charDelay, &c.turnaroundDelay, &c.handshake, &c.paperSize, &c.layersToDraw,
                                  &c.origin, &c.handshakeLine, &c.fullyDrawOutlined, &c.polyMode, &c.centreLine}) {
    out.WriteLine(*text);
  }
  for (int layer = 1; layer <= kLayerCount; ++layer) out.WriteLine(PenDigit(c.layerPen[layer]));
  // No field belongs to this line: ParsePlotConfig goes straight from the last pen to the first
  // line type.
  out.WriteLine();
  for (int layer = 1; layer <= kLayerCount; ++layer) out.WriteLine(c.layerLine[layer]);
  for (int layer = 1; layer <= kLayerCount; ++layer) out.WriteLine(c.layerFill[layer]);
  return out.Text();
}

// Fields are set one by one as they are read, so a read that throws leaves the earlier ones
// changed. A caller needing all or nothing must parse into a copy.
void ParsePlotConfig(std::string_view text, PlotConfig& c) {
  platform::ItemReader in(text);
  auto single = [&in] { return SingleValue(in.NextNumber()); };
  auto whole = [&in] { return WholeValue(in.NextNumber()); };

  c.outputKind = in.NextText();
  c.baudRate = whole();
  c.dataBits = whole();
  c.stopBits = whole();
  c.parity = in.NextText();
  c.stepInches = single();
  c.penVelocity = single();
  c.portNumber = whole();
  c.dashSpacing = single();
  c.fillSpacing = single();
  c.borderLowerLeft = single();
  c.borderUpperRight = single();
  c.outlinePen = whole();
  c.areaLeft = single();
  c.areaBottom = single();
  c.areaRight = single();
  c.areaTop = single();
  for (std::string* field : {&c.charDelay, &c.turnaroundDelay, &c.handshake, &c.paperSize, &c.layersToDraw,
                             &c.origin, &c.handshakeLine, &c.fullyDrawOutlined, &c.polyMode, &c.centreLine}) {
    *field = in.NextText();
  }
  for (int layer = 1; layer <= kLayerCount; ++layer) c.layerPen[layer] = whole();
  for (int layer = 1; layer <= kLayerCount; ++layer) c.layerLine[layer] = in.NextText();
  for (int layer = 1; layer <= kLayerCount; ++layer) c.layerFill[layer] = in.NextText();
}

}  // namespace plotgl
