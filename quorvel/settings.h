#pragma once
// The saver's settings in "control.ini", section "Screen Saver.Quorvel 3.0": one table of keys,
// walked by loading and saving.

#include <atomic>

#include "environment.h"

inline constexpr char kIniFile[] = "control.ini";
inline constexpr char kIniSection[] = "Screen Saver.Quorvel 3.0";

// What a value read from the file is made to fit: Flag 0 or 1, Mode 1 to 3 (else 3), Chance
// not negative (else 41), StartNew 0 or 1 (else 1), Gain within +-1000 (beyond, a segment's
// energy sums leave the int range).
enum class SettingCheck { None, Flag, Mode, Chance, StartNew, Gain };

struct SettingKey {
  const char* key;
  std::atomic<int> Environment::*field;
  SettingCheck check;
};

// In the order the file is written; "friction" (thousandths, a float field) follows them.
extern const SettingKey kSettingKeys[16];

int FrictionThousandths(const Environment* env);
// Friction takes that part of every velocity each step: below none it would speed biots up and
// beyond all of it reverse them, both without bound, so it is kept to 0 .. 1000 thousandths.
void SetFrictionThousandths(Environment* env, int thousandths);
// The green setting feeds the gain table.
void UpdateGainTable(Environment* env);
