#pragma once
// The control defaults table: every module control's default, limits, label and whether it
// may follow Oscillate and the sound sources.

struct ControlDefault {
  int module;
  int control;
  const char* label;  // null: the configuration page has no row for it
  int value;
  int minimum;
  int maximum;
  bool sound;
};

extern const ControlDefault ControlDefaults[];
extern const int ControlDefaultCount;
