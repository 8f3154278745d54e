#include "tests/testkit/drawing_fixture.h"

#include <cstdint>
#include <stdexcept>

#include "tests/testkit/temp_dir.h"

// Encodes drawing files straight from the file rules, word by word, so that
// tests of the cell database compare against bytes it did not make itself.
namespace testkit {
namespace {

constexpr int kWordsPerRecord = 64;

void PutWord(std::string& out, long value) {
  auto bits = static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
  out += static_cast<char>(bits & 0xFF);
  out += static_cast<char>(bits >> 8);
}

// A list packed `slotsPerRecord` slots of `wordsPerSlot` words to a record,
// the rest of each record zero, always closed by at least one zero slot
// (a whole zero record when the last record is full).
std::string PackList(const std::vector<std::vector<long>>& slots, int slotsPerRecord, int wordsPerSlot) {
  std::string out;
  std::size_t records = slots.size() / static_cast<std::size_t>(slotsPerRecord) + 1;
  for (std::size_t r = 0; r < records; ++r) {
    int words = 0;
    for (int s = 0; s < slotsPerRecord; ++s) {
      std::size_t k = r * static_cast<std::size_t>(slotsPerRecord) + static_cast<std::size_t>(s);
      for (int w = 0; w < wordsPerSlot; ++w) {
        PutWord(out, k < slots.size() ? slots[k][static_cast<std::size_t>(w)] : 0);
        ++words;
      }
    }
    for (; words < kWordsPerRecord; ++words) PutWord(out, 0);
  }
  return out;
}

// maskHigh, maskLow of a layer: bit L-1 of the 32-bit set.
std::pair<long, long> Masks(int layer) {
  if (layer >= 1 && layer <= 16) return {0, 1L << (layer - 1)};
  if (layer >= 17 && layer <= 32) return {1L << (layer - 17), 0};
  return {0, 0};
}

long VertexSlots(const FixtureCell& cell) {
  long n = cell.extraVertexSlots;
  for (const auto& p : cell.paths) n += static_cast<long>(p.points.size());
  return n;
}

std::string Joined(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace

std::string Printed(long value) {
  if (value < 0) return "-" + std::to_string(-value) + " ";
  return " " + std::to_string(value) + " ";
}

std::string EncodeBpv(const FixtureCell& cell) {
  std::vector<std::vector<long>> boxes, paths, vertices;
  for (const auto& b : cell.boxes) {
    auto [high, low] = Masks(b.layer);
    boxes.push_back({b.layer, high, low, b.x1, b.y1, b.x2, b.y2});
  }
  long pathNo = 0;
  for (const auto& p : cell.paths) {
    ++pathNo;
    auto [high, low] = Masks(p.layer);
    long first = static_cast<long>(vertices.size()) + 1;
    paths.push_back({p.layer, high, low, p.width, p.points.empty() ? 0 : first});
    for (std::size_t i = 0; i < p.points.size(); ++i) {
      long own = static_cast<long>(vertices.size()) + 1;
      long next = i + 1 < p.points.size() ? own + 1 : 0;
      vertices.push_back({pathNo, p.points[i].first, p.points[i].second, next});
    }
  }
  // Unreached slots still need a nonzero owner, or they would end the list.
  for (int i = 0; i < cell.extraVertexSlots; ++i) {
    vertices.push_back({pathNo > 0 ? pathNo : 1, 0, 0, 0});
  }
  return PackList(boxes, 9, 7) + PackList(paths, 12, 5) + PackList(vertices, 16, 4);
}

std::string EncodeCel(const FixtureCell& cell, const FixtureDrawing& drawing) {
  std::vector<std::vector<long>> refs;
  for (const auto& r : cell.refs) {
    int index = drawing.IndexOf(r.cell);
    if (index == 0) throw std::runtime_error("fixture places unknown cell " + r.cell);
    long word = index | ((r.orientation & 7) << 9) | (r.outlined ? (1 << 12) : 0);
    refs.push_back({word, r.dx, r.dy, r.reserved});
  }
  return PackList(refs, 16, 4);
}

std::string EncodeCatalogue(const FixtureDrawing& drawing) {
  std::string out = Printed(static_cast<long>(drawing.cells.size())) + "\r\n";
  for (const auto& c : drawing.cells) {
    out += c.name + "\r\n";
    out += Printed(c.rank);
    for (int v : c.outline) out += Printed(v);
    out += Printed(static_cast<long>(c.boxes.size()));
    out += Printed(static_cast<long>(c.paths.size()));
    out += Printed(VertexSlots(c));
    out += Printed(static_cast<long>(c.refs.size()));
    out += "\r\n";
  }
  return out;
}

int FixtureDrawing::IndexOf(const std::string& name) const {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].name == name) return static_cast<int>(i) + 1;
  }
  return 0;
}

void FixtureDrawing::WriteTo(const std::string& dir) const {
  WriteBytes(Joined(dir, "FORM.DBD"), form);
  WriteBytes(Joined(dir, "CONSTS.DBD"), consts);
  WriteBytes(Joined(dir, "CELLS.DBD"), EncodeCatalogue(*this));
  for (const auto& c : cells) {
    WriteBytes(Joined(dir, c.name + ".BPV"), EncodeBpv(c));
    if (!c.refs.empty()) WriteBytes(Joined(dir, c.name + ".CEL"), EncodeCel(c, *this));
  }
}

}  // namespace testkit
