#pragma once
// The saver's settings in "control.ini", section "Screen Saver.Quorvel 3.0": one table of keys,
// walked by loading and saving.

#include <atomic>

#include "environment.h"

inline constexpr char kIniFile[] = "control.ini";
inline constexpr char kIniSection[] = "Screen Saver.Quorvel 3.0";

enum class SettingCheck { None, Flag, Mode, Chance, StartNew };

struct SettingKey {
  const char* key;
  std::atomic<int> Environment::*field;
  SettingCheck check;
};

// In reading order; "friction" (thousandths, a float field) follows them.
extern const SettingKey kSettingKeys[16];

int FrictionThousandths(const Environment* env);
// The green setting feeds the gain table.
void UpdateGainTable(Environment* env);
