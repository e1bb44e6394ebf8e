#pragma once
// A small world for Zoiklings: a memory DC with a 32-bit bitmap of a few dozen pixels, the screen
// globals set to its size, and a seeded generator.

#include <gtest/gtest.h>

#include "win/crt.h"
#include "zoiklist.h"

class ZoikWorld : public ::testing::Test {
 protected:
  static constexpr int kWidth = 40;
  static constexpr int kHeight = 30;

  void SetUp() override {
    hdc_ = CreateCompatibleDC(nullptr);
    ASSERT_NE(hdc_, nullptr);
    bitmap_ = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    ASSERT_NE(bitmap_, nullptr);
    old_ = SelectObject(hdc_, bitmap_);
    dc_ = std::make_unique<TDC>(hdc_);
    MaxX = kWidth - 1;
    MaxY = kHeight - 1;
    Fem = nullptr;
    nID = 0;
    numDormant = oldZoiks = numZoiks = newZoiks = dedZoiks = dedInfants = 0;
    crt::srand(12345);
  }
  void TearDown() override {
    Fem = nullptr;
    dc_.reset();
    SelectObject(hdc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(hdc_);
  }

  TDC& dc() { return *dc_; }
  void Fill(const TColor& c) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) dc().SetPixel(x, y, c);
  }
  TColor At(int x, int y) { return dc().GetPixel(x, y); }

  // A Zoikling of the given colour and sex whose tastes neither like nor avoid black, with
  // a body along `points` (tail first).
  static void Shape(Zoik& z, int colourAllele, bool male) {
    z.ColourAllele[0] = z.ColourAllele[1] = colourAllele;
    z.SexAllele[0] = 0;
    z.SexAllele[1] = male ? 1 : 0;
    z.Male = male ? 1 : 0;
    z.ExpressColour();
    z.LikeLevel = z.LikeAllele[0] = z.LikeAllele[1] = 100;
    z.AvoidLevel = z.AvoidAllele[0] = z.AvoidAllele[1] = -100;
    z.LeftTurnBound = z.LeftTurnAllele[0] = z.LeftTurnAllele[1] = 20000;
    z.RightTurnBound = z.RightTurnAllele[0] = z.RightTurnAllele[1] = 10000;
    z.MatingLevel = z.MatingLevelAllele[0] = z.MatingLevelAllele[1] = 20000;
    z.SenseRange = z.SenseRangeAllele[0] = z.SenseRangeAllele[1] = 50;
    z.DormancyDrop = z.DormancyDropAllele[0] = z.DormancyDropAllele[1] = 4000;
    z.DormancyLevel = z.DormancyLevelAllele[0] = z.DormancyLevelAllele[1] = 1000;
    z.Energy = z.PeakEnergy = 3500;
  }
  void Body(Zoik& z, std::initializer_list<TPoint> points) {
    for (const TPoint& p : points) z.Segments.addhead(p, dc(), z.BodyColour, z.NeckColour);
  }

 private:
  HDC hdc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::unique_ptr<TDC> dc_;
};
