// Two small value classes the model process functions keep in lists while
// they walk the segments of lines: a segment's two end points and the seven
// integers derived from one segment.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

// The two end points of a segment, four values each; the first point is
// the one with the smaller third value.
class ZYQ_API AVLS {
 public:
  AVLS() {}
  AVLS(const AVLS& other);
  AVLS& operator=(const AVLS& other);
  virtual ~AVLS();

  int32_t v[8];
};

class ZYQ_API AVLU {
 public:
  AVLU() {}
  AVLU(const AVLU& other);
  AVLU& operator=(const AVLU& other);
  virtual ~AVLU();

  int32_t v[7];
};
