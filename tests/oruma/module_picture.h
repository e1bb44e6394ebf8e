#pragma once
// A module's picture for the golden check: a seeded run on 320x200, unless a test asks for
// another size.

#include "golden.h"
#include "module_run.h"

inline support::IndexedPicture PictureOf(ModuleRun& run) {
  const layer::gfx::Snapshot shot = run.Snapshot();
  support::IndexedPicture picture;
  picture.width = shot.width;
  picture.height = shot.height;
  picture.colours = shot.colours;
  picture.indices.reserve(shot.pixels.size());
  for (std::uint32_t p : shot.pixels) picture.indices.push_back(static_cast<std::uint8_t>(p));
  return picture;
}

// The picture of `frames` frames of a module with its defaults (changed by `adjust`), seeded.
inline support::IndexedPicture ModulePicture(int module, int frames, unsigned seed = 1, int width = 320,
                                             int height = 200, const std::function<void(ModuleRecord&)>& adjust = {}) {
  ModuleRun run(module, width, height, seed, adjust);
  run.Frames(frames);
  return PictureOf(run);
}
