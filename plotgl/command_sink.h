#pragma once
// Where HP-GL instructions go: the plot file or the serial link. The encoder
// hands over one instruction unit per call, or the units of a request at
// once; the owner of the sink adds the CR LF of a plot file or paces the
// bytes on a port.
#include <string>
#include <string_view>
#include <vector>

namespace plotgl {

class CommandSink {
 public:
  virtual ~CommandSink() = default;
  // One instruction unit under the link's handshake (file: one line).
  virtual void SendCommand(std::string_view text) = 0;
  // One unit sent without handshake (file: one line as well).
  virtual void SendRaw(std::string_view text) = 0;
  // True when units may wait in the encoder until it has many: nothing
  // paces them and nobody looks at them one by one (a plot file).
  virtual bool TakesCommandsInBulk() const { return false; }
  // Units under handshake, each ended by CR LF as in a plot file (no unit
  // holds a CR or an LF of its own). By default each goes to SendCommand.
  virtual void SendCommands(std::string_view lines) {
    while (!lines.empty()) {
      const std::size_t end = lines.find("\r\n");
      SendCommand(lines.substr(0, end));
      lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 2);
    }
  }
  // As SendCommands, for lines whose memory stays as it is until EndKept:
  // the sink may keep them where they are instead of copying them.
  virtual void SendKeptCommands(std::string_view lines) { SendCommands(lines); }
  // The lines kept are about to go: whatever still refers to them is copied.
  virtual void EndKept() {}
};

// Keeps every unit in order; for tests and for building a plot in memory.
class CommandLog : public CommandSink {
 public:
  struct Unit {
    std::string text;
    bool raw = false;
    bool operator==(const Unit&) const = default;
  };
  void SendCommand(std::string_view text) override { units.push_back({std::string(text), false}); }
  void SendRaw(std::string_view text) override { units.push_back({std::string(text), true}); }
  // The texts alone, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    out.reserve(units.size());
    for (const Unit& u : units) out.push_back(u.text);
    return out;
  }
  std::vector<Unit> units;
};

}  // namespace plotgl
