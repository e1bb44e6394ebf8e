/*
 * Keeps two views in step: cells_ lists the slots in each cell, and listed_ remembers which
 * rectangle of cells holds each slot, so that Place and Remove can find the old entries again.
 * Reset must come first, since it sizes both; slot numbers outside its count are ignored.
 * Placement and lookup both go through CellsOf, so they agree on where a box lies.
 */
#include "contact_grid.h"

#include <algorithm>

void ContactGrid::Reset(int left, int top, int right, int bottom, int slots) {
  left_ = left;
  top_ = top;
  // The extra cell takes in the right edge: a width of 640 gives 10 + 1 = 11 columns.
  columns_ = std::max(1, ((right - left) >> kShift) + 1);
  rows_ = std::max(1, ((bottom - top) >> kShift) + 1);
  cells_.assign(static_cast<std::size_t>(columns_ * rows_), {});
  listed_.assign(static_cast<std::size_t>(std::max(0, slots)), Cells{});
}

ContactGrid::Cells ContactGrid::CellsOf(const Box& box) const {
  // Shifting after the subtraction rounds towards minus infinity, so the cells of the left and
  // right edge keep their order; beyond the field they are the edge cells.
  const auto column = [&](int x) { return std::clamp((x - left_) >> kShift, 0, columns_ - 1); };
  const auto row = [&](int y) { return std::clamp((y - top_) >> kShift, 0, rows_ - 1); };
  return {column(std::min(box.left, box.right)), row(std::min(box.top, box.bottom)),
          column(std::max(box.left, box.right)), row(std::max(box.top, box.bottom))};
}

void ContactGrid::Place(int slot, const Box& box) {
  if (slot < 0 || slot >= static_cast<int>(listed_.size())) return;
  const Cells now = CellsOf(box);
  Cells& was = listed_[static_cast<std::size_t>(slot)];
  if (now == was) return;
  Unlist(slot, was);
  for (int r = now.top; r <= now.bottom; ++r)
    for (int c = now.left; c <= now.right; ++c) cells_[static_cast<std::size_t>(r * columns_ + c)].push_back(slot);
  was = now;
}

void ContactGrid::Remove(int slot) {
  if (slot < 0 || slot >= static_cast<int>(listed_.size())) return;
  Unlist(slot, listed_[static_cast<std::size_t>(slot)]);
  listed_[static_cast<std::size_t>(slot)] = Cells{};
}

// For an unlisted slot the rectangle is empty and the loops do not run.
void ContactGrid::Unlist(int slot, const Cells& cells) {
  for (int r = cells.top; r <= cells.bottom; ++r)
    for (int c = cells.left; c <= cells.right; ++c) {
      auto& list = cells_[static_cast<std::size_t>(r * columns_ + c)];
      // The last entry fills the gap, which avoids shifting but changes the order.
      const auto it = std::find(list.begin(), list.end(), slot);
      if (it == list.end()) continue;
      *it = list.back();
      list.pop_back();
    }
}
