/*
 * Maps GDI handles to shared objects, builds the stock objects on first use and matches colours to
 * palette entries. Handles come from one process-wide table behind its own mutex, and a lookup
 * hands out a shared_ptr, so an object removed from the table lives on until its last holder lets
 * go. The palette methods turn a logical index into a hardware index or a colour, each under that
 * palette's own mutex. In the hardware table an ordinary palette occupies entries 10..245, while
 * the default palette maps onto the ten entries at either end.
 */
#include "objects.h"

#include <cstring>
#include <unordered_map>

#include "layer/threads.h"

namespace layer::gfx {

namespace {

class HandleTable {
 public:
  HGDIOBJ Add(std::shared_ptr<GdiObject> object) {
    SafePoint();
    std::lock_guard lock(mutex_);
    // Handles are never reused, so a stale handle can never reach a newer object.
    next_ += 4;
    objects_.emplace(next_, std::move(object));
    return reinterpret_cast<HGDIOBJ>(next_);
  }
  std::shared_ptr<GdiObject> Find(HGDIOBJ handle) {
    SafePoint();
    std::lock_guard lock(mutex_);
    auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == objects_.end() ? nullptr : it->second;
  }
  // Removing a stock object reports success but leaves it in the table, so its handle stays valid.
  // An unknown or already removed handle gives false.
  bool Remove(HGDIOBJ handle) {
    // Must be declared before the lock: locals are destroyed in reverse order, so the mutex is
    // released before the object's destructor can run.
    std::shared_ptr<GdiObject> doomed;  // released outside the lock
    std::lock_guard lock(mutex_);
    auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == objects_.end()) return false;
    if (it->second->stock) return true;
    doomed = std::move(it->second);
    objects_.erase(it);
    return true;
  }

 private:
  std::mutex mutex_;
  // The first handle is 0x10004, far above the small colour-index values that FillRect accepts in
  // place of a brush handle.
  std::uintptr_t next_ = 0x10000;
  std::unordered_map<std::uintptr_t, std::shared_ptr<GdiObject>> objects_;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

LOGFONTA StockFont(int height, int weight, bool fixed, const char* face) {
  LOGFONTA f{};
  f.lfHeight = height;
  f.lfWeight = weight;
  f.lfPitchAndFamily = fixed ? FIXED_PITCH : VARIABLE_PITCH;
  // The struct starts zeroed and the last byte is never written, so a face name that is too long
  // is cut but still terminated.
  std::strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
  return f;
}

struct Stock {
  HGDIOBJ handles[DEFAULT_GUI_FONT + 1] = {};
  std::shared_ptr<PaletteObject> palette;

  // Adds through Table() directly, because AddObject calls Stocks() and would re-enter the
  // initialisation of the static being built here.
  Stock() {
    auto add = [this](int which, std::shared_ptr<GdiObject> object) {
      // Set before the object enters the table, so that Remove can never take it out.
      object->stock = true;
      handles[which] = Table().Add(std::move(object));
    };
    add(WHITE_BRUSH, std::make_shared<BrushObject>(false, RGB(255, 255, 255)));
    add(LTGRAY_BRUSH, std::make_shared<BrushObject>(false, RGB(192, 192, 192)));
    add(GRAY_BRUSH, std::make_shared<BrushObject>(false, RGB(128, 128, 128)));
    add(DKGRAY_BRUSH, std::make_shared<BrushObject>(false, RGB(64, 64, 64)));
    add(BLACK_BRUSH, std::make_shared<BrushObject>(false, RGB(0, 0, 0)));
    add(NULL_BRUSH, std::make_shared<BrushObject>(true, 0));
    add(WHITE_PEN, std::make_shared<PenObject>(PS_SOLID, 0, RGB(255, 255, 255)));
    add(BLACK_PEN, std::make_shared<PenObject>(PS_SOLID, 0, RGB(0, 0, 0)));
    add(NULL_PEN, std::make_shared<PenObject>(PS_NULL, 0, 0));
    add(OEM_FIXED_FONT, std::make_shared<FontObject>(StockFont(12, FW_NORMAL, true, "Terminal")));
    add(ANSI_FIXED_FONT, std::make_shared<FontObject>(StockFont(12, FW_NORMAL, true, "Courier")));
    add(ANSI_VAR_FONT, std::make_shared<FontObject>(StockFont(13, FW_NORMAL, false, "MS Sans Serif")));
    add(SYSTEM_FONT, std::make_shared<FontObject>(StockFont(16, FW_BOLD, false, "System")));
    add(DEVICE_DEFAULT_FONT, std::make_shared<FontObject>(StockFont(16, FW_BOLD, false, "System")));
    add(SYSTEM_FIXED_FONT, std::make_shared<FontObject>(StockFont(15, FW_NORMAL, true, "Fixedsys")));
    add(DEFAULT_GUI_FONT, std::make_shared<FontObject>(StockFont(13, FW_NORMAL, false, "MS Shell Dlg")));

    std::vector<PALETTEENTRY> entries(20);
    const auto& hw = StaticHardwareTable();
    for (int i = 0; i < 20; ++i) {
      // Entries 0..9 come from hardware 0..9 and 10..19 from 246..255; HardwareIndex uses the same
      // mapping for the default palette.
      const std::uint32_t c = hw[i < 10 ? i : 236 + i];
      entries[i] = {BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0};
    }
    palette = std::make_shared<PaletteObject>(std::move(entries));
    palette->isDefault = true;
    add(DEFAULT_PALETTE, palette);
  }
};

Stock& Stocks() {
  static Stock stock;
  return stock;
}

// Squared RGB distance, ignoring the top byte. The largest result is 3 * 255 * 255 = 195075, which
// fits an int and lies below the starting value in Nearest.
int Distance(std::uint32_t a, std::uint32_t b) {
  const int dr = int((a >> 16) & 0xff) - int((b >> 16) & 0xff);
  const int dg = int((a >> 8) & 0xff) - int((b >> 8) & 0xff);
  const int db = int(a & 0xff) - int(b & 0xff);
  return dr * dr + dg * dg + db * db;
}

}  // namespace

HGDIOBJ AddObject(std::shared_ptr<GdiObject> object) {
  Stocks();  // stock objects get the first handles
  return Table().Add(std::move(object));
}
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle) {
  if (!handle) return nullptr;
  return Table().Find(handle);
}
bool RemoveObject(HGDIOBJ handle) { return handle && Table().Remove(handle); }

HGDIOBJ StockObject(int which) {
  // Slot 9 has no stock object.
  if (which < 0 || which > DEFAULT_GUI_FONT || which == 9) return nullptr;
  return Stocks().handles[which];
}

std::shared_ptr<PaletteObject> DefaultPalette() { return Stocks().palette; }

// On a tie the lowest index wins, and an exact match ends the search early.
int NearestInTable(const std::array<std::uint32_t, 256>& table, std::uint32_t rgb) {
  int best = 0, bestDistance = Distance(table[0], rgb);
  for (int i = 1; i < 256 && bestDistance > 0; ++i) {
    const int d = Distance(table[i], rgb);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int NearestStaticEntry(std::uint32_t rgb) {
  const auto& hw = StaticHardwareTable();
  int best = 0, bestDistance = Distance(hw[0], rgb);
  for (int i = 1; i < 256; ++i) {
    if (!IsStaticEntry(i)) continue;
    const int d = Distance(hw[i], rgb);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

// ---- Palette objects ----

int PaletteObject::HardwareIndex(unsigned i) {
  std::lock_guard lock(mutex);
  if (entries.empty()) return 0;
  if (i >= entries.size()) i = 0;  // an index past the end stands for entry 0
  if (isDefault) return i < 10 ? int(i) : int(236 + i);
  if (entries[i].peFlags & PC_EXPLICIT) return entries[i].peRed;
  if (i < 236) return int(10 + i);
  const PALETTEENTRY& e = entries[i];
  return NearestStaticEntry((std::uint32_t(e.peRed) << 16) | (std::uint32_t(e.peGreen) << 8) | e.peBlue);
}

std::uint32_t PaletteObject::Colour(unsigned i) {
  std::lock_guard lock(mutex);
  if (entries.empty()) return 0;
  const PALETTEENTRY& e = entries[i < entries.size() ? i : 0];
  if (e.peFlags & PC_EXPLICIT) return StaticHardwareTable()[e.peRed];
  return (std::uint32_t(e.peRed) << 16) | (std::uint32_t(e.peGreen) << 8) | e.peBlue;
}

std::size_t PaletteObject::Size() {
  std::lock_guard lock(mutex);
  return entries.size();
}

// Returns a logical index, not a hardware one; an empty palette gives 0, so the result is not
// proof that an entry exists.
unsigned PaletteObject::Nearest(std::uint32_t rgb) {
  std::lock_guard lock(mutex);
  unsigned best = 0;
  int bestDistance = 1 << 30;
  for (unsigned i = 0; i < entries.size(); ++i) {
    const PALETTEENTRY& e = entries[i];
    const int d = Distance((std::uint32_t(e.peRed) << 16) | (std::uint32_t(e.peGreen) << 8) | e.peBlue, rgb);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace layer::gfx
