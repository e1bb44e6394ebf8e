#pragma once
// Which slots' boxes may meet a box: the field divided into square cells, each listing the slots
// whose box reaches into it. A slot is listed in every cell its box touches, so two boxes that
// overlap share a cell; boxes beyond the field count in its edge cells. Only a box's cells are
// kept, so a box that moves within its cells costs nothing.

#include <vector>

class ContactGrid {
 public:
  struct Box {
    int left, top, right, bottom;  // inclusive, as a biot's box
  };

  // The field, emptied: callers list their slots again.
  void Reset(int left, int top, int right, int bottom, int slots);
  // Lists `slot` with this box (again, when it moved); Remove takes it out.
  void Place(int slot, const Box& box);
  void Remove(int slot);

  // Calls `visit(slot)` for every slot listed in a cell `box` touches (a slot may come more
  // than once, and in no particular order).
  template <class Visit>
  void ForEachNear(const Box& box, Visit&& visit) const {
    const Cells c = CellsOf(box);
    for (int row = c.top; row <= c.bottom; ++row)
      for (int column = c.left; column <= c.right; ++column)
        for (int slot : cells_[static_cast<std::size_t>(row * columns_ + column)]) visit(slot);
  }

 private:
  struct Cells {
    int left = 0, top = 0, right = -1, bottom = -1;  // empty: right < left
    bool operator==(const Cells&) const = default;
  };
  Cells CellsOf(const Box& box) const;
  void Unlist(int slot, const Cells& cells);

  static constexpr int kShift = 6;  // cells of 64 x 64 pixels
  int left_ = 0, top_ = 0, columns_ = 1, rows_ = 1;
  std::vector<std::vector<int>> cells_ = std::vector<std::vector<int>>(1);
  std::vector<Cells> listed_;  // each slot's cells, empty when it is not listed
};
