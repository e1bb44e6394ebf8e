#pragma once
// The items of a list or combo box as Windows keeps them: text and a data value per item, an
// optional sort without regard to case, and the searches.

#include <string>
#include <string_view>
#include <vector>

#include "win/dialog.h"

namespace layer::ui {

struct ListItem {
  std::string text;
  LPARAM data = 0;
};

class ItemList {
 public:
  explicit ItemList(bool sorted) : sorted_(sorted) {}
  // Where an added item goes: the end, or its place in the sorted order (after equal ones).
  int AddPosition(std::string_view text) const;
  // Inserts at index (-1 appends); returns the index, or -1 when index is out of range.
  int Insert(int index, std::string text);
  bool Remove(int index);
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  ListItem& At(int index) { return items_[static_cast<size_t>(index)]; }
  const ListItem& At(int index) const { return items_[static_cast<size_t>(index)]; }
  // The first item after `start` (wrapping; -1 searches from the top) whose text equals
  // `text` (exact) or begins with it (prefix), without regard to case; -1 when none does.
  int Find(int start, std::string_view text, bool exact) const;
  std::vector<std::string> Texts() const;

  // The answers that list and combo boxes give alike, with the box's own error value
  // (LB_ERR or CB_ERR) for an index out of range.
  // Copies the item's text into the caller's buffer, which Windows trusts to hold its length
  // + 1 bytes; returns the length.
  LRESULT CopyItemText(int index, LPARAM buffer, LRESULT error) const;
  LRESULT TextLength(int index, LRESULT error) const {
    return Valid(index) ? static_cast<LRESULT>(At(index).text.size()) : error;
  }
  LRESULT SetData(int index, LPARAM data, LRESULT ok, LRESULT error) {
    if (!Valid(index)) return error;
    At(index).data = data;
    return ok;
  }
  LRESULT Data(int index, LRESULT error) const { return Valid(index) ? At(index).data : error; }

 private:
  bool sorted_;
  std::vector<ListItem> items_;
};

}  // namespace layer::ui
