// Owners of schemas and spectra for the library's own sources, so that a
// record made on the way is released on every path out.
#pragma once

#include <memory>

#include "spekra/hyspec.h"

struct HYSTSchemaFree {
  void operator()(HYSTSchema* s) const { HYFreeSTSchema(s); }
};
using HYSTSchemaOwner = std::unique_ptr<HYSTSchema, HYSTSchemaFree>;
struct HYSpecFree {
  void operator()(HYSpec* s) const { HYFreeSpec(s); }
};
using HYSpecOwner = std::unique_ptr<HYSpec, HYSpecFree>;
