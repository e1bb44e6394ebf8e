/*
 * Writes and reads points as text, storing a parsed point only once its closing bracket has been
 * seen.
 */
#include "owl/point.h"

#include <istream>
#include <ostream>

std::ostream& operator<<(std::ostream& out, const TPoint& p) { return out << '(' << p.x << ',' << p.y << ')'; }

namespace {

bool Expect(std::istream& in, char wanted) {
  char c = 0;
  if (!(in >> c) || c != wanted) {
    // A wrong character is a successful read, so the failure must be set by hand; the character
    // stays consumed.
    in.setstate(std::ios::failbit);
    return false;
  }
  return true;
}

}  // namespace

std::istream& operator>>(std::istream& in, TPoint& p) {
  LONG x = 0, y = 0;
  if (!Expect(in, '(') || !(in >> x) || !Expect(in, ',') || !(in >> y) || !Expect(in, ')')) return in;
  p.x = x;
  p.y = y;
  return in;
}
