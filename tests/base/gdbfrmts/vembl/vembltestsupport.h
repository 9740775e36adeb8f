// Study-area records as the VEMBL code lays them out, for the tests to
// store.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// A window record: key, name and left, top, right, bottom in quad units.
inline std::string VemblWindow(const char* key, const char* name, int32_t left, int32_t top, int32_t right,
                               int32_t bottom) {
  std::string r(60, '\0');
  memcpy(&r[0], key, strlen(key));
  memcpy(&r[3], name, strlen(name));
  int32_t q[4] = {left, top, right, bottom};
  memcpy(&r[44], q, sizeof q);
  return r;
}
