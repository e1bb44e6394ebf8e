#pragma once
// Records of "Zoikling.dat" for tests that start the saver on a population of their own.

#include <string>

// A female (record layout of "Zoikling.dat") at the given points. An awake one is blue, which
// thrives on the generated desktop, and never falls dormant; the other is red, starves there,
// and her first hungry step makes her dormant.
inline std::string Zoikling(int id, bool awake, const std::string& points) {
  const std::string drop = awake ? "900000" : "0";
  const std::string colours = awake ? "2\n2\n2\n5" : "0\n0\n0\n4";
  return std::to_string(id) + "\n" + colours +
         "\n0\n0\n0\n29000\n29000\n29000\n10\n10\n10\n300\n300\n300\n-300\n-300\n-300\n" +
         "20000\n20000\n20000\n10000\n10000\n10000\n1\n" + (awake ? "20000" : "3500") + "\n0\n" + drop + "\n" + drop +
         "\n" + drop + "\n29999\n29999\n29999\n" + points + "\n\n";
}
