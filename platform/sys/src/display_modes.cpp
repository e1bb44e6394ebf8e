/*
 * Lists display modes and changes the current one for the Windows display calls, on top of an X11
 * display or a fixed headless list. Both calls take one shared state under its lock and build a
 * fresh snapshot from it, which also fixes the default mode on the first look. A change is matched
 * against that snapshot, then either switched on the display or only recorded in the state, and
 * stored in the registry when asked. The listener hears of a change after the lock is released.
 */
#include "layer/display_modes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "display_backend.h"
#include "environment.h"
#include "layer/paths.h"
#include "win/display.h"
#include "win/registry.h"
#include "win/system.h"

namespace layer::sys {
namespace {

constexpr const char* kStoredKey = "Config\\0001\\Display\\Settings";
constexpr DWORD kModeFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
// A bit outside this set makes a change fail with DISP_CHANGE_BADFLAGS. Of the accepted ones, only
// CDS_TEST and CDS_UPDATEREGISTRY alter what happens.
constexpr DWORD kKnownFlags =
    CDS_UPDATEREGISTRY | CDS_TEST | CDS_FULLSCREEN | CDS_GLOBAL | CDS_SET_PRIMARY | CDS_NORESET | CDS_RESET;
// A record must reach up to dmDisplayFrequency for the display members to be read or written.
constexpr std::size_t kMinimumRecord = offsetof(DEVMODEA, dmDisplayFrequency) + sizeof(DWORD);

// The mutex guards the other members; code that reads or writes them takes it first.
struct State {
  std::mutex mutex;
  // 0 means no drawn depth is set, and modes are then listed just as the display gives them.
  DWORD drawnDepth = 0;
  std::optional<DisplayMode> recorded;  // the current mode as changed in a test or headless
  std::optional<DisplayMode> initial;   // the mode at this process's first look: the default
  DisplayChangeListener listener;
};

State& TheState() {
  static State state;
  return state;
}

struct Snapshot {
  DisplayModes modes;
  std::vector<DisplayMode> driverModes;  // the modes as the display has them
  bool real = false;                     // an X11 display whose mode may be switched for real
};

bool SameSizeAndRate(const DisplayMode& a, const DisplayMode& b) {
  return a.width == b.width && a.height == b.height && a.frequency == b.frequency;
}

// Every size at the drawn depth, ahead of the modes themselves (one at that depth already
// listed is not listed twice).
void ListAtDepth(DisplayModes& modes, std::uint32_t depth) {
  // With depth 8, a list of 16-bit 640x480, 32-bit 640x480 and 8-bit 800x600, all at 60 Hz,
  // becomes 8-bit 640x480, 8-bit 800x600, 16-bit 640x480, 32-bit 640x480. The two 640x480 entries
  // collapse into one at depth 8.
  std::vector<DisplayMode> drawn;
  for (const DisplayMode& m : modes.modes) {
    const DisplayMode at{depth, m.width, m.height, m.frequency};
    if (std::find(drawn.begin(), drawn.end(), at) == drawn.end()) drawn.push_back(at);
  }
  for (const DisplayMode& m : modes.modes)
    if (m.bits != depth) drawn.push_back(m);
  modes.modes = std::move(drawn);
  modes.current.bits = depth;
}

// Call with the state's lock held.
Snapshot Query(State& state) {
  Snapshot snap;
  if (auto x = X11DisplayModes()) {
    snap.modes = std::move(*x);
    // In an automated run the X11 modes are still listed, but a change is only recorded.
    snap.real = !Automated();
  } else {
    snap.modes = HeadlessDisplayModes();
  }
  // Copied before ListAtDepth adds entries the display may not have, so that DriverMode can find
  // the way back to a mode it does have.
  snap.driverModes = snap.modes.modes;
  if (state.recorded) snap.modes.current = *state.recorded;
  if (state.drawnDepth != 0) ListAtDepth(snap.modes, state.drawnDepth);
  // Set once and kept, so later changes do not move the default. It comes after the recorded mode
  // and drawn depth are applied and therefore includes them.
  if (!state.initial) state.initial = snap.modes.current;
  return snap;
}

// The display's own mode for a listed one: itself, or one of that size at the depth the
// display has (a size listed at the drawn depth).
std::optional<DisplayMode> DriverMode(const Snapshot& snap, const DisplayMode& listed) {
  for (const DisplayMode& m : snap.driverModes)
    if (m == listed) return m;
  for (const DisplayMode& m : snap.driverModes)
    if (SameSizeAndRate(m, listed)) return m;
  return std::nullopt;
}

std::optional<std::string> ReadString(HKEY key, const char* name) {
  char buffer[64] = {};
  // One byte is held back so that the zeroed buffer stays terminated even if the value was stored
  // without its final zero. A value longer than 63 bytes makes the query fail and counts as
  // absent.
  DWORD type = 0, size = sizeof buffer - 1;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  return std::string(buffer);
}

std::optional<DisplayMode> ReadStoredMode() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kStoredKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  const auto resolution = ReadString(key, "Resolution");
  const auto bits = ReadString(key, "BitsPerPixel");
  const auto rate = ReadString(key, "RefreshRate");
  RegCloseKey(key);
  unsigned w = 0, h = 0, b = 0, f = 0;
  if (!resolution || !bits || std::sscanf(resolution->c_str(), "%u,%u", &w, &h) != 2 ||
      std::sscanf(bits->c_str(), "%u", &b) != 1 || w == 0 || h == 0 || b == 0)
    return std::nullopt;
  // The rate is optional: "1024,768" and "16" without a rate give a 16-bit 1024x768 mode at
  // frequency 0, the driver's default.
  if (rate) std::sscanf(rate->c_str(), "%u", &f);
  return DisplayMode{b, w, h, f};
}

bool WriteString(HKEY key, const char* name, const std::string& value) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

bool WriteStoredMode(const DisplayMode& mode) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kStoredKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  // Writing stops at the first failure, and values written before it stay. The size takes the
  // "width,height" form that ReadStoredMode parses, such as "800,600".
  const bool ok = WriteString(key, "Resolution", std::to_string(mode.width) + "," + std::to_string(mode.height)) &&
                  WriteString(key, "BitsPerPixel", std::to_string(mode.bits)) &&
                  WriteString(key, "RefreshRate", std::to_string(mode.frequency));
  RegCloseKey(key);
  return ok;
}

// Leaves dmSize alone, as it belongs to the caller, who must have checked that the record reaches
// dmDisplayFrequency.
void Fill(DEVMODEA* record, const DisplayMode& mode) {
  std::memset(record->dmDeviceName, 0, sizeof record->dmDeviceName);
  std::memcpy(record->dmDeviceName, "DISPLAY", 7);
  record->dmSpecVersion = DM_SPECVERSION;
  record->dmFields = kModeFields;
  record->dmBitsPerPel = mode.bits;
  record->dmPelsWidth = mode.width;
  record->dmPelsHeight = mode.height;
  record->dmDisplayFlags = 0;
  record->dmDisplayFrequency = mode.frequency;
}

// The listed mode that the request names; a frequency of 0 or 1 takes the first of that size.
std::optional<DisplayMode> Listed(const DisplayModes& modes, const DisplayMode& wanted) {
  for (const DisplayMode& m : modes.modes)
    if (m.bits == wanted.bits && m.width == wanted.width && m.height == wanted.height &&
        (wanted.frequency <= 1 || m.frequency == wanted.frequency))
      return m;
  return std::nullopt;
}

// Tests the platform id, which Windows 98 and Me share with 95, so those count too.
bool IsWindows95() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

}  // namespace

void SetDisplayChangeListener(DisplayChangeListener listener) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.listener = std::move(listener);
}

void SetDrawnDepth(DWORD bitsPerPixel) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.drawnDepth = bitsPerPixel;
}

// The drawn depth and the listener stay; the next query picks a new default mode.
void ResetDisplayModesForTesting() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.recorded.reset();
  state.initial.reset();
}

}  // namespace layer::sys

using layer::sys::DisplayMode;

// Callers count iModeNum up from 0 until ERROR_NO_MORE_FILES. Each call queries afresh, so an
// index is only good while the display and the drawn depth stay the same.
BOOL EnumDisplaySettingsA(LPCSTR lpszDeviceName, DWORD iModeNum, DEVMODEA* lpDevMode) {
  if (lpszDeviceName && !layer::EqualsNoCase(lpszDeviceName, "\\\\.\\DISPLAY1") &&
      !layer::EqualsNoCase(lpszDeviceName, "DISPLAY")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!lpDevMode || lpDevMode->dmSize < layer::sys::kMinimumRecord) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& state = layer::sys::TheState();
  std::lock_guard lock(state.mutex);
  const auto snap = layer::sys::Query(state);
  DisplayMode mode;
  if (iModeNum == ENUM_CURRENT_SETTINGS) {
    mode = snap.modes.current;
  } else if (iModeNum == ENUM_REGISTRY_SETTINGS) {
    // Query has already filled the default by now, so reading it is valid even on the first call.
    mode = layer::sys::ReadStoredMode().value_or(*state.initial);
  } else if (iModeNum < snap.modes.modes.size()) {
    mode = snap.modes.modes[iModeNum];
  } else {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  layer::sys::Fill(lpDevMode, mode);
  return TRUE;
}

LONG ChangeDisplaySettingsA(DEVMODEA* lpDevMode, DWORD dwFlags) {
  if (dwFlags & ~layer::sys::kKnownFlags) return DISP_CHANGE_BADFLAGS;
  if (lpDevMode && lpDevMode->dmSize < layer::sys::kMinimumRecord) return DISP_CHANGE_BADPARAM;

  // Copied under the lock but called outside it: the mutex is not recursive, so a listener that
  // called back into these functions would otherwise lock it twice.
  layer::sys::DisplayChangeListener listener;
  DisplayMode changedTo;
  {
    auto& state = layer::sys::TheState();
    std::lock_guard lock(state.mutex);
    const auto snap = layer::sys::Query(state);
    const DisplayMode current = snap.modes.current;
    // Members not named in dmFields keep their current values. At 16-bit 1024x768 and 60 Hz, a
    // request for just 800x600 looks for 16-bit 800x600 at exactly 60 Hz.
    DisplayMode wanted = current;
    if (!lpDevMode) {
      wanted = layer::sys::ReadStoredMode().value_or(*state.initial);
    } else {
      if (lpDevMode->dmFields & DM_BITSPERPEL) wanted.bits = lpDevMode->dmBitsPerPel;
      if (lpDevMode->dmFields & DM_PELSWIDTH) wanted.width = lpDevMode->dmPelsWidth;
      if (lpDevMode->dmFields & DM_PELSHEIGHT) wanted.height = lpDevMode->dmPelsHeight;
      if (lpDevMode->dmFields & DM_DISPLAYFREQUENCY) wanted.frequency = lpDevMode->dmDisplayFrequency;
    }
    const auto target = layer::sys::Listed(snap.modes, wanted);
    if (!target) return DISP_CHANGE_BADMODE;
    // Windows 95 changed the colour depth only with a restart.
    const bool needsRestart = !snap.real && target->bits != current.bits && layer::sys::IsWindows95();
    if (dwFlags & CDS_TEST) return needsRestart ? DISP_CHANGE_RESTART : DISP_CHANGE_SUCCESSFUL;
    // Asking for the mode already in use switches nothing and leaves the listener empty, but can
    // still write the registry below.
    if (!needsRestart && *target != current) {
      if (snap.real) {
        // With a drawn depth of 8, a listed 8-bit 640x480 may exist on the display only as 32-bit;
        // that one is then set.
        const auto driver = layer::sys::DriverMode(snap, *target);
        if (!driver || !layer::sys::X11SetDisplayMode(*driver)) return DISP_CHANGE_FAILED;
        // A leftover recorded mode would hide what the display now reports, since Query prefers
        // it.
        state.recorded.reset();
      } else {
        state.recorded = *target;
      }
      listener = state.listener;
      changedTo = *target;
      // The listener gets the depth the programs draw at, the same one Query reports as current.
      if (state.drawnDepth != 0) changedTo.bits = state.drawnDepth;
    }
    if ((dwFlags & CDS_UPDATEREGISTRY) && !layer::sys::WriteStoredMode(*target)) return DISP_CHANGE_NOTUPDATED;
    // Comes after the registry write, so a depth change that must wait for a restart is still
    // stored when asked for.
    if (needsRestart) return DISP_CHANGE_RESTART;
  }
  if (listener) listener(changedTo.bits, changedTo.width, changedTo.height);
  return DISP_CHANGE_SUCCESSFUL;
}
