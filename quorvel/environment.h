#pragma once
// The world of one saver run: the field, its walls and pens, the settings, the 500 biot slots
// and the simulation thread's shared flags.
//
// Two threads use it. The simulation thread steps and draws the biots; the window thread
// touches biots only while the simulation thread is suspended. The flags the two exchange
// without suspension (the stop request, the paint handshake, the pause flag) and the settings
// the in-saver dialog changes while the simulation runs are atomics.

#include <atomic>
#include <cstdint>

#include "biot.h"
#include "contact_grid.h"
#include "win/gdi.h"
#include "win/user.h"

inline constexpr int kBiotSlots = 500;
inline constexpr int kPens = 12;
enum : int { kWallTop = 0, kWallBottom = 1, kWallLeft = 2, kWallRight = 3 };

struct Environment {
  explicit Environment(HWND window);
  ~Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  int Left = 0, Right = 0, Bottom = 0, Top = 0;
  std::atomic<std::uint8_t> PaintHandshake{0};  // 0 idle, 1 window wants to paint, 2 yielded
  HPEN Pens[kPens]{};
  LineRecord Walls[4]{};
  std::atomic<int> startNew{1};
  std::atomic<int> population{20};
  int SlotsInUse = 20;
  std::atomic<int> chance{15};
  int Living = 0;
  int NextId = 0;
  std::atomic<int> asexual{3};
  int FlashPenTable[kColours] = {10, 1, 2, 10, 10};
  std::atomic<int> lifeSpan{9000};
  int FightMatrix[kColours][kColours] = {
      {0, 0, -4, 0, 0}, {0, 0, -1, 0, 0}, {4, -1, -2, 2, 4}, {0, 0, -2, 0, 0}, {0, 0, -4, 0, 0},
  };
  std::atomic<int> GainTable[kColours] = {4, 0, 0, 0, 0};
  int MassTable[kColours] = {4, 2, 1, 1, 1};
  std::atomic<int> StopRequest{1};  // 1 idle, 0 running
  int Collisions = 0;
  int Crowding = 0;
  std::atomic<int> sound{1}, mouse{1}, oneColor{0}, twoColor{0}, threeColor{0};
  std::atomic<int> Preview{0};
  std::atomic<int> parentAttack{1}, siblingsAttack{1}, noFlicker{0};
  int FlickerFreeNow = 0;
  HDC MemoryDC = nullptr;
  HBITMAP MemoryInitialBitmap = nullptr;
  HDC ScreenDC = nullptr;
  HANDLE Thread = nullptr;
  std::atomic<float> friction{0.005f};
  int OffscreenWidth = 0, OffscreenHeight = 0;
  HDC OffscreenDC = nullptr;
  HBITMAP OffscreenBitmap = nullptr;
  HBITMAP OffscreenInitialBitmap = nullptr;
  int GeneCount = 10;
  std::atomic<int> regenerationCost{200}, regenerationTime{7}, green{4};
  HWND Window;
  Biot* Slots[kBiotSlots]{};
  ContactGrid Grid;  // which slots' boxes may meet a box
  std::atomic<int> Paused{0};
};

int NextIdentity(Environment* env);
int AddBiot(Environment* env, Biot* b);
// Puts `b` into the empty slot `slot`.
void PutBiot(Environment* env, int slot, Biot* b);
void RemoveBiot(Environment* env, int slot);
Biot* FindOverlapping(Environment* env, const Biot* b, int* position);
inline bool BoxesOverlap(const Biot& a, const Biot& b) {
  return a.BoxLeft <= b.BoxRight && b.BoxLeft <= a.BoxRight && a.BoxTop <= b.BoxBottom && b.BoxTop <= a.BoxBottom;
}

// The field and its walls from a client rectangle, and the preview's smaller world when the
// field is narrower than 300 pixels (the first steps of the simulation thread).
void SetUpField(Environment* env, const RECT& client);
// The memory DC in which biot bitmaps are drawn, compatible with `dc`, and its initial bitmap.
void CreateMemoryDC(Environment* env, HDC dc);
void DeleteAllBiots(Environment* env);

// One frame of the simulation thread's loop (every biot stepped in slot order, the dead
// removed, the extinction restart, the crowding count), without the pacing and the handshake.
void RunFrame(Environment* env);

// ---- Thread control (simulation.cpp) ----
DWORD PauseSimulation(Environment* env);
void ResumeSimulation(Environment* env);
int TogglePause(Environment* env);

// ---- Drawing helpers of the environment (render.cpp) ----
HDC GetOffscreen(Environment* env, int width, int height);
void RepaintBiots(Environment* env, HDC dc, const RECT& rect);
void ReleaseOffscreen(Environment* env);

// ---- Sounds (sounds.cpp) ----
void PlaySoundResource(Environment* env, const char* name, bool wait);

// ---- Population file (population.cpp) ----
extern char PopulationFilePath[MAX_PATH];
void ComputePopulationFilePath();
void SavePopulation(Environment* env);
void LoadOrCreatePopulation(Environment* env);

// ---- Settings (settings.cpp) ----
void LoadSettings(Environment* env);
void SaveSettings(Environment* env);
