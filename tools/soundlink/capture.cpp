/*
 * Turns sound into analysis frames on a worker thread, reading a WAVE file or the desktop monitor
 * one hop at a time and pushing it through a BandAnalyser. Completed frames go to the shared block
 * and to a mutex-guarded copy that the window polls. For the desktop, a second thread polls the
 * player's titles. Both threads run from Start until the destructor sets stop_ and joins them.
 */
#include "capture.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "layer/now_playing.h"
#include "layer/sound_capture.h"
#include "wave_stream.h"

namespace {

constexpr unsigned kDesktopRate = 48000;
constexpr int kRetryMs = 2000;
constexpr int kPlayerPollMs = 1000;

}  // namespace

Capture::Capture(AnalyserBlock& block, std::optional<std::string> input) : block_(block), input_(std::move(input)) {
  if (input_) {
    const std::string name =
        *input_ == "-" ? std::string("Standard input") : std::filesystem::path(*input_).filename().string();
    SetInfo({name, "", ""});
  } else {
    SetInfo({});
  }
  SetStatus("Starting");
}

void Capture::Start() {
  // A second call does nothing: assigning to a std::thread that is still joinable would terminate
  // the program.
  if (capture_.joinable()) return;
  if (input_) {
    capture_ = std::thread([this] { CaptureFile(*input_); });
  } else {
    capture_ = std::thread([this] { CaptureDesktop(); });
    watcher_ = std::thread([this] { WatchPlayer(); });
  }
}

Capture::~Capture() {
  // The flag comes before the joins, which would otherwise wait on loops that do not end. A thread
  // that was not started is not joinable and is passed over.
  stop_.store(true);
  if (capture_.joinable()) capture_.join();
  if (watcher_.joinable()) watcher_.join();
}

SoundFrame Capture::Latest() const {
  std::lock_guard lock(mutex_);
  return latest_;
}
std::string Capture::Status() const {
  std::lock_guard lock(mutex_);
  return status_;
}
InfoLines Capture::Info() const {
  std::lock_guard lock(mutex_);
  return info_;
}

void Capture::Deliver(const SoundFrame& frame) {
  // Published outside the lock, so the window waits for no more than the copy below.
  block_.Publish(frame);
  std::lock_guard lock(mutex_);
  latest_ = frame;
}

void Capture::SetStatus(std::string status) {
  std::lock_guard lock(mutex_);
  status_ = std::move(status);
}

void Capture::SetInfo(const InfoLines& info) {
  block_.SetInfo(info);
  std::lock_guard lock(mutex_);
  info_ = info;
}

// Sleeps in 50 ms slices, 40 of them for 2000 ms, so a stop is noticed after about one slice.
// Returns false once stopped.
bool Capture::SleepUnlessStopped(int milliseconds) {
  for (int waited = 0; waited < milliseconds && !stop_.load(); waited += 50)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return !stop_.load();
}

// A file plays in real time: each hop is analysed when its last sample would have sounded.
void Capture::CaptureFile(const std::string& path) {
  std::string error;
  auto wave = WaveStream::Open(path, &error);
  if (!wave) {
    SetStatus(error);
    std::fprintf(stderr, "SoundLink: %s\n", error.c_str());
    // Set before ended_, so whoever sees the end also finds the failure behind it.
    failed_.store(true);
    ended_.store(true);
    return;
  }
  SetStatus("Playing " + (path == "-" ? std::string("standard input") : path));
  BandAnalyser analyser(wave->SampleRate());
  std::vector<float> hop(2 * analyser.HopFrames());
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t played = 0;
  const auto deliver = [this](const SoundFrame& frame) { Deliver(frame); };
  while (!stop_.load()) {
    const std::size_t frames = wave->Read(hop);
    if (frames == 0) break;
    played += frames;
    // The deadline counts from the start, so delays do not add up: 24000 frames at 48000 Hz are
    // due 500000 microseconds in.
    std::this_thread::sleep_until(start + std::chrono::microseconds(played * 1000000 / wave->SampleRate()));
    analyser.Push(std::span<const float>(hop.data(), 2 * frames), deliver);
  }
  // A silent frame, so the last levels do not stay lit.
  Deliver(SoundFrame{});
  SetStatus("Ended");
  ended_.store(true);
}

void Capture::CaptureDesktop() {
  BandAnalyser analyser(kDesktopRate);
  std::vector<float> hop(2 * analyser.HopFrames());
  const auto deliver = [this](const SoundFrame& frame) { Deliver(frame); };
  bool told = false;  // the terminal hears of a missing sound server once
  // Each turn opens the monitor afresh; a failed Read leads back here, and just a failed open
  // waits before the next try.
  while (!stop_.load()) {
    std::string error;
    auto monitor =
        layer::sys::SoundCapture::OpenDesktopMonitor("SoundLink", kDesktopRate, analyser.HopFrames(), &error);
    if (!monitor) {
      if (!told) std::fprintf(stderr, "SoundLink: no sound server (%s); it tries again while it runs\n", error.c_str());
      told = true;
      SetStatus("No sound server: " + error);
      Deliver(SoundFrame{});
      SleepUnlessStopped(kRetryMs);
      continue;
    }
    SetStatus("Listening to the desktop");
    while (!stop_.load() && monitor->Read(hop, &error)) analyser.Push(hop, deliver);
    // With stop_ still clear, it was Read that ended the inner loop.
    if (!stop_.load()) SetStatus("Sound server lost: " + error);
  }
}

void Capture::WatchPlayer() {
  do {
    const layer::sys::NowPlaying now = layer::sys::QueryNowPlaying();
    SetInfo({now.title, now.artist, now.album});
  } while (SleepUnlessStopped(kPlayerPollMs));
}
