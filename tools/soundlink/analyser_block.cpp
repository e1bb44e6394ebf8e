/*
 * Publishes analyser results into a named shared memory block that another process can map. Open
 * creates or joins the block, checks its layout, fills in the scales and zeroed levels, and only
 * then raises analyserRunning. Publish and SetInfo then update it until the destructor clears the
 * flag and levels and unmaps it. OpenBlock mirrors the mapped pointer for MarkAnalyserEnded, which
 * has no object to work from.
 */
#include "analyser_block.h"

#include <atomic>

#include "win/files.h"
#include "win/mapping.h"
#include "win/system.h"

namespace {

// The block the signal handler clears; lock-free, so a handler may read it.
std::atomic<SharedSoundBlock*> OpenBlock{nullptr};
static_assert(std::atomic<SharedSoundBlock*>::is_always_lock_free);

// Frame values run from 0 to 1, so a level of 0.5 is stored as 50.
void WriteLevels(SharedSoundBlock* b, const SoundFrame& f) {
  Set(b, leftLevel, f.left * FullScale);
  Set(b, rightLevel, f.right * FullScale);
  for (int k = 0; k < BandCount; ++k) {
    SetBandLevel(b, 0, k, f.leftBands[k] * FullScale);
    SetBandLevel(b, 1, k, f.rightBands[k] * FullScale);
  }
}

}  // namespace

std::unique_ptr<AnalyserBlock> AnalyserBlock::Open(std::string* error) {
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, SoundBlockSize, SoundBlockName);
  if (mapping == nullptr) {
    *error = "cannot create the shared sound block (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  // Must be read straight after the mapping call, which also succeeds for an existing block; a
  // later API call could overwrite the code.
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  auto* block = static_cast<SharedSoundBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, SoundBlockSize));
  if (block == nullptr) {
    *error = "cannot map the shared sound block (it is smaller than " + std::to_string(SoundBlockSize) + " bytes)";
    CloseHandle(mapping);
    return nullptr;
  }
  // A newly created block is zero-filled and would fail this test, so only an existing one is
  // checked, before anything is written.
  if (existed && (Get(block, blockSize) != SoundBlockSize || Get(block, layoutVersion) != SoundLayoutVersion)) {
    *error = "the shared sound block has another layout (size " + std::to_string(Get(block, blockSize)) + ", version " +
             std::to_string(Get(block, layoutVersion)) + ")";
    UnmapViewOfFile(block);
    CloseHandle(mapping);
    return nullptr;
  }
  Set(block, blockSize, SoundBlockSize);
  Set(block, layoutVersion, SoundLayoutVersion);
  Set(block, volumeFullScale, FullScale);
  Set(block, bandFullScale, FullScale);
  Set(block, levelUnit, static_cast<std::int32_t>(FullScale));
  WriteLevels(block, SoundFrame{});
  Set(block, analyserMajor, AnalyserVersionMajor);
  Set(block, analyserMinor, AnalyserVersionMinor);
  Set(block, analyserRunning, 1);
  OpenBlock.store(block);
  return std::unique_ptr<AnalyserBlock>(new AnalyserBlock(mapping, block));
}

AnalyserBlock::~AnalyserBlock() {
  // Cleared before unmapping, so a signal arriving later finds null rather than a dead view.
  OpenBlock.store(nullptr);
  Set(block_, analyserRunning, 0);
  WriteLevels(block_, SoundFrame{});
  UnmapViewOfFile(block_);
  CloseHandle(mapping_);
}

void AnalyserBlock::Publish(const SoundFrame& frame) { WriteLevels(block_, frame); }

void AnalyserBlock::SetInfo(const InfoLines& lines) {
  // Without haveInfo_, a first call with three empty lines would match the initial info_ and write
  // nothing.
  if (haveInfo_ && lines == info_) return;
  SetText(block_, infoLine1, lines.line1.c_str());
  SetText(block_, infoLine2, lines.line2.c_str());
  SetText(block_, infoLine3, lines.line3.c_str());
  // Raised after the texts, so the new serial follows the complete lines.
  Add(block_, infoSerial, 1);
  info_ = lines;
  haveInfo_ = true;
}

void MarkAnalyserEnded() {
  if (SharedSoundBlock* block = OpenBlock.load()) Set(block, analyserRunning, 0);
}
