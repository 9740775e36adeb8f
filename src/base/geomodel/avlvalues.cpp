// Copies of the segment value classes.
#include "base/geomodel/avlvalues.h"

#include <cstring>

// Copies a segment's integers as one raw block; self-assignment is skipped because memcpy must not
// be given overlapping memory, and destruction frees nothing.
AVLS::AVLS(const AVLS& other) { memcpy(v, other.v, sizeof v); }

AVLS& AVLS::operator=(const AVLS& other) {
  if (this != &other) memcpy(v, other.v, sizeof v);
  return *this;
}

AVLS::~AVLS() = default;

AVLU::AVLU(const AVLU& other) { memcpy(v, other.v, sizeof v); }

AVLU& AVLU::operator=(const AVLU& other) {
  if (this != &other) memcpy(v, other.v, sizeof v);
  return *this;
}

AVLU::~AVLU() = default;
