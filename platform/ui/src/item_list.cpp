/*
 * Keeps the texts of a list in order and answers by 0-based index, with -1 for a failed insert or
 * search. Sorting is up to the caller: AddPosition only proposes a place, and Insert puts the item
 * wherever it is told, sorted list or not.
 */
#include "item_list.h"

#include <cstring>

#include "control_base.h"

namespace layer::ui {

int ItemList::AddPosition(std::string_view text) const {
  if (!sorted_) return Count();
  int at = 0;
  while (at < Count() && CompareNoCase(At(at).text, text) <= 0) ++at;
  return at;
}

int ItemList::Insert(int index, std::string text) {
  if (index == -1) index = Count();
  if (index < 0 || index > Count()) return -1;
  items_.insert(items_.begin() + index, ListItem{std::move(text), 0});
  return index;
}

bool ItemList::Remove(int index) {
  if (!Valid(index)) return false;
  items_.erase(items_.begin() + index);
  return true;
}

int ItemList::Find(int start, std::string_view text, bool exact) const {
  const int n = Count();
  if (n == 0) return -1;
  if (start < -1 || start >= n) start = -1;
  // Begins after `start`, wraps round and tests `start` last: with 3 items and start 1 the order
  // is 2, 0, 1. A start of -1 begins at 0.
  for (int k = 1; k <= n; ++k) {
    const int i = (start + k) % n;
    const std::string& item = At(i).text;
    const bool match = exact ? CompareNoCase(item, text) == 0
                             : item.size() >= text.size() && CompareNoCase(item.substr(0, text.size()), text) == 0;
    if (match) return i;
  }
  return -1;
}

std::vector<std::string> ItemList::Texts() const {
  std::vector<std::string> texts;
  texts.reserve(items_.size());
  for (const auto& item : items_) texts.push_back(item.text);
  return texts;
}

LRESULT ItemList::CopyItemText(int index, LPARAM buffer, LRESULT error) const {
  if (!Valid(index) || buffer == 0) return error;
  const std::string& text = At(index).text;
  std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
  return static_cast<LRESULT>(text.size());
}

}  // namespace layer::ui
