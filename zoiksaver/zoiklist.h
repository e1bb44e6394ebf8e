#pragma once
// The population: a ring of Zoiklings with a current one, one step of the current Zoikling,
// and the population file "Zoikling.dat" in text.

#include <iosfwd>

#include "zoiks.h"

class ZoikList {
 public:
  ZoikList() = default;
  ZoikList(const ZoikList&) = delete;
  ZoikList& operator=(const ZoikList&) = delete;
  // Frees every member (no counting, no drawing).
  ~ZoikList();

  // Each appends after the last and makes the new one current; numZoiks += 1, and for a
  // random or bred one newZoiks += 1.
  void add(TDC& dc);
  void add(TDC& dc, Zoik* mother, Zoik* father);
  void add();
  // Appends a Zoikling filled elsewhere (the population file), as add() does.
  void adopt(Zoik* z);
  // Removes and frees the current one; the next becomes current.
  void delCurr();

  Zoik* current() const { return curr; }
  void advance() {
    if (curr != nullptr) curr = curr->next;
  }
  bool empty() const { return curr == nullptr; }

 private:
  void append(Zoik* z);

  Zoik* curr = nullptr;
  Zoik* first = nullptr;
  Zoik* last = nullptr;
};

extern int numZoiks, newZoiks, dedZoiks, dedInfants;

// One step of the current Zoikling: it moves; a dead one is wiped off the screen and removed,
// a mating male gets a child with Fem; then the next one is current. Returns Move's result.
int StepCurrent(ZoikList& list, TDC& dc);

// Writes the population and empties the list: the count, nID, then every Zoikling's record.
void WritePopulation(std::ostream& out, ZoikList& list);

// Reads a population into the (empty) list and draws every body read. Points are brought
// onto the screen; a record with impossible values (a number beyond any the program makes,
// no body) is dropped, and text where a number belongs ends the reading with the records read
// so far. A direction outside 0..3 is kept, for the step to report. Returns the number of
// Zoiklings read.
int ReadPopulation(std::istream& in, ZoikList& list, TDC& dc);
