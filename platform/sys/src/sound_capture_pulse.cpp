// The desktop monitor through the sound server's simple API.

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cstdint>

#include "layer/sound_capture.h"

namespace layer::sys {

// Owns the connection and frees it once; copying is deleted because two copies would free the same
// pointer.
struct SoundCapture::Stream {
  explicit Stream(pa_simple* s) : simple(s) {}
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  ~Stream() { pa_simple_free(simple); }
  pa_simple* simple;
};

SoundCapture::SoundCapture(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {}
// Defaulted here, where Stream is a complete type, as destroying the unique_ptr requires.
SoundCapture::~SoundCapture() = default;

std::unique_ptr<SoundCapture> SoundCapture::OpenDesktopMonitor(const char* clientName, unsigned sampleRate,
                                                               unsigned fragmentFrames, std::string* error) {
  pa_sample_spec spec{};
  spec.format = PA_SAMPLE_FLOAT32LE;
  spec.rate = sampleRate;
  spec.channels = 2;
  pa_buffer_attr attr{};
  // The value -1 leaves the maximum buffer length to the server.
  attr.maxlength = static_cast<std::uint32_t>(-1);
  // The size is in bytes, two channels of 4-byte floats per frame: 480 frames make 3840.
  attr.fragsize = static_cast<std::uint32_t>(fragmentFrames * 2 * sizeof(float));
  int code = 0;
  pa_simple* simple = pa_simple_new(nullptr, clientName, PA_STREAM_RECORD, "@DEFAULT_MONITOR@", "desktop monitor",
                                    &spec, nullptr, &attr, &code);
  if (simple == nullptr) {
    if (error) *error = pa_strerror(code);
    return nullptr;
  }
  return std::unique_ptr<SoundCapture>(new SoundCapture(std::make_unique<Stream>(simple)));
}

// Blocks until the whole span is filled with left and right samples in turn, so its length should
// be a multiple of 2.
bool SoundCapture::Read(std::span<float> interleaved, std::string* error) {
  int code = 0;
  if (pa_simple_read(stream_->simple, interleaved.data(), interleaved.size_bytes(), &code) < 0) {
    if (error) *error = pa_strerror(code);
    return false;
  }
  return true;
}

}  // namespace layer::sys
