#pragma once
// The analyser's two workers: the capture thread (input -> analysis -> block, 50 frames a
// second) and, when listening to the desktop, the watcher of the media player's titles. The
// window reads the newest frame and status from here.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "analyser_block.h"
#include "band_analyser.h"

class Capture {
 public:
  // `input` names a WAVE file ("-": standard input), played in real time; without it the
  // desktop's sound is captured.
  Capture(AnalyserBlock& block, std::optional<std::string> input);
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  ~Capture();  // stops and joins the workers

  // Starts the workers (once the program's window, and with it the toolkit, exists).
  void Start();

  SoundFrame Latest() const;
  std::string Status() const;
  InfoLines Info() const;
  // True once a WAVE input has been played to its end (or could not be read).
  bool Ended() const { return ended_.load(); }
  // True when the WAVE input could not be read at all.
  bool Failed() const { return failed_.load(); }

 private:
  void CaptureFile(const std::string& path);
  void CaptureDesktop();
  void WatchPlayer();
  void Deliver(const SoundFrame& frame);
  void SetStatus(std::string status);
  void SetInfo(const InfoLines& info);
  bool SleepUnlessStopped(int milliseconds);

  AnalyserBlock& block_;
  std::optional<std::string> input_;
  mutable std::mutex mutex_;  // guards the three below
  SoundFrame latest_;
  std::string status_;
  InfoLines info_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> ended_{false};
  std::atomic<bool> failed_{false};
  std::thread capture_;
  std::thread watcher_;
};
