/*
 * Carries an Environment's settings to and from the profile file through a table that pairs key
 * names with member pointers. Loading passes table values through a range check, then takes
 * friction and refreshes the gain table; saving writes the current values without that check.
 */
#include "settings.h"

#include <algorithm>
#include <cstdio>

#include "win/profile.h"

// The bound is fixed here and in the header, so a new entry needs both raised.
const SettingKey kSettingKeys[16] = {
    {"sound", &Environment::sound, SettingCheck::Flag},
    {"asexual", &Environment::asexual, SettingCheck::Mode},
    {"mouse", &Environment::mouse, SettingCheck::Flag},
    {"oneColor", &Environment::oneColor, SettingCheck::Flag},
    {"twoColor", &Environment::twoColor, SettingCheck::Flag},
    {"threeColor", &Environment::threeColor, SettingCheck::Flag},
    {"siblingsAttack", &Environment::siblingsAttack, SettingCheck::Flag},
    {"parentAttack", &Environment::parentAttack, SettingCheck::Flag},
    {"noFlicker", &Environment::noFlicker, SettingCheck::Flag},
    {"chance", &Environment::chance, SettingCheck::Chance},
    {"population", &Environment::population, SettingCheck::None},
    {"regenerationCost", &Environment::regenerationCost, SettingCheck::None},
    {"regenerationTime", &Environment::regenerationTime, SettingCheck::None},
    {"green", &Environment::green, SettingCheck::Gain},
    {"lifeSpan", &Environment::lifeSpan, SettingCheck::None},
    {"startNew", &Environment::startNew, SettingCheck::StartNew},
};

namespace {

int Checked(int v, SettingCheck check) {
  switch (check) {
    case SettingCheck::Flag: return v != 0 ? 1 : 0;
    case SettingCheck::Mode: return v < 1 || v > 3 ? 3 : v;
    case SettingCheck::Chance: return v < 0 ? 41 : v;
    case SettingCheck::StartNew: return v == 0 || v == 1 ? v : 1;
    case SettingCheck::Gain: return std::clamp(v, -1000, 1000);
    case SettingCheck::None: break;
  }
  return v;
}

void WriteInt(const char* key, int value) {
  // The longest int, -2147483648, takes 12 bytes with its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  WritePrivateProfileStringA(kIniSection, key, text, kIniFile);
}

}  // namespace

// Adding 0.5 before the cut rounds non-negative friction to the nearest thousandth: 0.0126 gives
// 13, not 12.
int FrictionThousandths(const Environment* env) { return static_cast<int>(env->friction * 1000 + 0.5); }

void SetFrictionThousandths(Environment* env, int thousandths) {
  env->friction = static_cast<float>(std::clamp(thousandths, 0, 1000) * 0.001);
}

// The table holds a copy, so call this after each change of green.
void UpdateGainTable(Environment* env) { env->GainTable[kGreen] = env->green.load(); }

void LoadSettings(Environment* env) {
  for (const SettingKey& k : kSettingKeys) {
    std::atomic<int>& field = env->*k.field;
    // The field's present value is the default, so a missing key keeps it. The cast brings back
    // negative numbers from the unsigned result.
    const int v = static_cast<int>(GetPrivateProfileIntA(kIniSection, k.key, field, kIniFile));
    field = Checked(v, k.check);
  }
  SetFrictionThousandths(
      env, static_cast<int>(GetPrivateProfileIntA(kIniSection, "friction", FrictionThousandths(env), kIniFile)));
  UpdateGainTable(env);
}

void SaveSettings(Environment* env) {
  for (const SettingKey& k : kSettingKeys) WriteInt(k.key, env->*k.field);
  WriteInt("friction", FrictionThousandths(env));
}
