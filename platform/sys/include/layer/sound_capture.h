#pragma once
// Listening to what the desktop plays: the sound server's monitor of the default output, as
// interleaved stereo float samples. PulseAudio serves it, and so does PipeWire's Pulse server.

#include <memory>
#include <span>
#include <string>

namespace layer::sys {

class SoundCapture {
 public:
  // Opens the monitor of the default output at `sampleRate` Hz, two channels, and asks the
  // server to deliver `fragmentFrames` frames at a time (the capture's latency). Null, with the
  // server's reason in `error`, when there is no sound server or it refuses.
  static std::unique_ptr<SoundCapture> OpenDesktopMonitor(const char* clientName, unsigned sampleRate,
                                                          unsigned fragmentFrames, std::string* error);

  SoundCapture(const SoundCapture&) = delete;
  SoundCapture& operator=(const SoundCapture&) = delete;
  ~SoundCapture();

  // Fills `interleaved` (left, right, left, ...; an even count) and blocks until it is full.
  // False, with the reason in `error`, when the stream broke (the server went away).
  bool Read(std::span<float> interleaved, std::string* error);

 private:
  struct Stream;
  explicit SoundCapture(std::unique_ptr<Stream> stream);
  std::unique_ptr<Stream> stream_;
};

}  // namespace layer::sys
