#pragma once
// The Zoikling saver: its window holds the population and moves one Zoikling per animation
// step; its application makes that window. The program restarts the saver whenever every
// Zoikling has fallen dormant.

#include <cstdio>

#include "owl/dc.h"
#include "tscrnsav.h"
#include "zoiklist.h"

class TZoikWindow : public TScrnSavWindow {
 public:
  TZoikWindow(TWindow* parent, const char* title, TModule* module);
  // Writes the statistics and saves the population.
  ~TZoikWindow() override;

  void AnimateScreen() override;
  HDC FrameDc() const override { return dc != nullptr ? dc->GetHDC() : nullptr; }

 private:
  TWindowDC* dc;
  int MoveResult = 0;
  ZoikList zoiks;
};

class TZoikApp : public TScrnSavApp {
 public:
  explicit TZoikApp(const char* name) : TScrnSavApp(name) {}

 protected:
  void InitScrnSavWindow() override;
};

extern int restart;
extern const char AppName[];
extern std::FILE* ZoikStat;

// What the program does before OwlMain: seeds the generator, takes the screen size and
// opens the statistics log.
void ZoikProgramStart();
