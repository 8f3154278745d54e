#pragma once
// Finding the peer programs the peer tests run (hp2xx, klayout, socat).
#include <optional>
#include <string>

namespace testkit {

// The full path of `program` on PATH, when it is installed.
std::optional<std::string> FindOnPath(const std::string& program);
// True when DRAV_REQUIRE_PEERS=1: a missing peer fails the test instead of skipping it.
bool PeersRequired();

}  // namespace testkit
