#pragma once
// The analyser's side of the shared sound block: it creates or opens the block, announces
// itself (version 2.3, analyserRunning), and writes levels, bands and the CD text lines.
//
// Levels and bands are written on a scale of 0..FullScale; bandLevels1 holds the left
// channel's bands, bandLevels2 the right's (the saver adds the two).

#include <memory>
#include <string>

#include "band_analyser.h"
#include "runtime/sound_link.h"

inline constexpr float FullScale = 100.0f;
inline constexpr std::uint16_t AnalyserVersionMajor = 2;
inline constexpr std::uint16_t AnalyserVersionMinor = 3;

struct InfoLines {
  std::string line1;  // title
  std::string line2;  // artist
  std::string line3;  // album
  bool operator==(const InfoLines&) const = default;
};

class AnalyserBlock {
 public:
  // Null, with the reason in `error`, when the block cannot be made or a partner made it with
  // another size or layout (the partner's fields are left alone).
  static std::unique_ptr<AnalyserBlock> Open(std::string* error);
  AnalyserBlock(const AnalyserBlock&) = delete;
  AnalyserBlock& operator=(const AnalyserBlock&) = delete;
  // Clears analyserRunning and the levels, and lets go of the block.
  ~AnalyserBlock();

  void Publish(const SoundFrame& frame);
  // Writes the three lines (cut to 63 characters) and changes infoSerial when they differ from
  // the lines written last.
  void SetInfo(const InfoLines& lines);

  SharedSoundBlock* get() const { return block_; }

 private:
  AnalyserBlock(HANDLE mapping, SharedSoundBlock* block) : mapping_(mapping), block_(block) {}
  HANDLE mapping_;
  SharedSoundBlock* block_;
  bool haveInfo_ = false;
  InfoLines info_;
};

// Marks the open block as no longer served (analyserRunning 0). Safe in a signal handler.
void MarkAnalyserEnded();
