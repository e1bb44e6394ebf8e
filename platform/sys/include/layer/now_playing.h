#pragma once
// What the desktop's media player is playing: the MPRIS players on the session bus.

#include <string>

namespace layer::sys {

// Title, artist(s) and album, as Latin-1 text (characters outside it become '?').
struct NowPlaying {
  std::string title;
  std::string artist;
  std::string album;
  bool operator==(const NowPlaying&) const = default;
};

// The first player (in bus-name order) whose status is "Playing"; all empty when none plays,
// or when there is no session bus (the bus is never started for this). Blocks for at most a
// few hundred milliseconds a player; may be called from any thread.
NowPlaying QueryNowPlaying();

}  // namespace layer::sys
