// Length units of the map library: the built-in metric and imperial units,
// up to ten units a program adds, and conversion between any two.
#pragma once

#include <cstdint>

enum { GDA_BUILTIN_UNITS = 12, GDA_ADDED_UNITS = 10 };

struct UnitEntry {
  int32_t number;
  const char* system;
  const char* singular;
  const char* plural;
  const char* abbreviation;  // null when the unit has none
  double metres;
};

int gdaUnitValid(int number);
// The unit's entry, null for a number that is not valid.
const UnitEntry* gdaUnitEntry(int number);
int gdaUnitRatio(int from, int to, double* ratio);
int gdaUnitConvert(double value, int from, int to, double* result);
// The texts are copied: the caller's may go once the unit is added.
int gdaUnitAdd(const char* system, const char* singular, const char* plural, const char* abbreviation, double factor,
               int base, int* number);
