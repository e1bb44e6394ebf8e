#pragma once
// A small world for simulation tests: an environment on a true-colour display of its own, in a
// fresh root, seeded, with the field set up as the simulation thread does.

#include <cstdint>
#include <memory>

#include "environment.h"
#include "fnv1a.h"
#include "isaac.h"
#include "layer/display.h"
#include "test_root.h"

class QuorWorld : public FreshRoot {
 protected:
  void MakeWorld(int width = 640, int height = 480, std::uint32_t seed = 1234) {
    display_ = layer::gfx::CreateDisplay(width, height, layer::gfx::DisplayKind::TrueColor);
    dc_ = layer::gfx::CreateDisplayDC(display_);
    env_ = std::make_unique<Environment>(nullptr);
    env_->sound = 0;
    RandomSeed(seed);
    SetUpField(env_.get(), RECT{0, 0, width, height});
    CreateMemoryDC(env_.get(), dc_);
    env_->ScreenDC = dc_;
    env_->FlickerFreeNow = env_->noFlicker;
    env_->StopRequest = 0;
    ComputePopulationFilePath();
  }
  void TearDown() override {
    env_.reset();
    if (dc_) layer::gfx::ReleaseDisplayDC(dc_);
    display_.reset();
    FreshRoot::TearDown();
  }

  // A biot in the next free slot, built from the given genes at its adult stage and placed with
  // its centre at (x, y), still.
  Biot* Place(const Genome& genes, int x, int y) {
    auto* b = new Biot(env_.get());
    b->MaxSegments = kSegmentSlots;
    b->genome = genes;
    b->ParentId = NextIdentity(env_.get());
    Develop(*b, false);
    b->Segments = kSegmentSlots;
    b->PosX = x;
    b->PosY = y;
    b->FracX = static_cast<float>(x);
    b->FracY = static_cast<float>(y);
    SetBox(*b);
    EXPECT_EQ(AddBiot(env_.get(), b), 1);
    return b;
  }

  // A hash of every biot's genome and body, slot by slot.
  std::uint64_t PopulationHash() const {
    support::Fnv1a hash;
    auto mix = [&hash](const void* p, std::size_t n) { hash.Add(p, n); };
    for (int i = 0; i < kBiotSlots; ++i) {
      const Biot* b = env_->Slots[i];
      mix(&i, sizeof i);
      if (!b) continue;
      for (const SegmentGene& g : b->genome.seg) mix(&g, sizeof g);
      mix(b->genome.body.b, sizeof b->genome.body.b);
      mix(&b->genome.body.angle, sizeof b->genome.body.angle);
      mix(b->genome.body.armMask, sizeof b->genome.body.armMask);
      mix(b->CurLen, sizeof b->CurLen);
      mix(b->FullLen, sizeof b->FullLen);
      mix(b->SegColour, sizeof b->SegColour);
      mix(b->SegStart, sizeof b->SegStart);
      mix(b->SegEnd, sizeof b->SegEnd);
      for (int v : {b->PosX, b->PosY, b->Energy, b->Stage, b->Segments, b->OwnId, b->ParentId}) mix(&v, sizeof v);
    }
    return hash.Value();
  }

  std::shared_ptr<layer::gfx::Display> display_;
  HDC dc_ = nullptr;
  std::unique_ptr<Environment> env_;
};

// Genes of one ring per given colour in slot 0: ring i exists with the given length vector.
inline Genome SimpleGenes(int arms, int dx, int dy, int colour, int rings = 1) {
  Genome g{};
  for (int i = 0; i < rings; ++i) {
    g.seg[i].dx = static_cast<std::int8_t>(dx);
    g.seg[i].dy = static_cast<std::int8_t>(dy);
    g.seg[i].flags = 1;
    g.seg[i].period = 3;
    for (auto& c : g.seg[i].colours) c = static_cast<std::uint8_t>(colour);
  }
  g.body.b[6] = static_cast<std::uint8_t>(arms - 1);
  g.body.b[9] = 1;
  return g;
}
