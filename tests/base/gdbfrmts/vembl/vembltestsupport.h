// Study-area records as the VEMBL code lays them out, for the tests to
// store.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/gdbfrmts/vembl/trnseam.h"
#include "base/gdbfrmts/vembl/vemblstore.h"
#include "testsupport.h"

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

// A scheme record: number, title, type bits and class count.
inline std::string Scheme(int16_t number, const char* title, uint16_t type, int32_t classes) {
  std::string r(49, '\0');
  memcpy(&r[0], &number, 2);
  memcpy(&r[2], title, strlen(title));
  memcpy(&r[43], &type, 2);
  memcpy(&r[45], &classes, 4);
  return r;
}

// A study area with the windows and the schemes (each with its break
// values as members of the classes set).
inline void MakeStudyArea(const TempDir& dir, const std::vector<std::string>& windows,
                          const std::vector<std::pair<std::string, std::vector<float>>>& schemes = {}) {
  ASSERT_EQ(VDB_OK, VDBCreate(dir.path().c_str()));
  ASSERT_EQ(VDB_OK, VDBOpen(dir.path().c_str(), "vembl", "o"));
  for (const std::string& w : windows) ASSERT_EQ(VDB_OK, VDBFillNew(VDB_WINDOW_RECORD, w.data(), w.size()));
  for (const auto& s : schemes) {
    ASSERT_EQ(VDB_OK, VDBFillNew(VDB_SCHEME_RECORD, s.first.data(), s.first.size()));
    ASSERT_EQ(VDB_OK, VDBSetOwner(VDB_SCHEME_CLASSES_SET));
    for (float v : s.second) {
      ASSERT_EQ(VDB_OK, VDBFillNew(21, &v, sizeof v));
      ASSERT_EQ(VDB_OK, VDBConnect(VDB_SCHEME_CLASSES_SET));
    }
  }
  VDBClose();
}

// Stand-in for the polynomial transformation of the geometric correction
// layer: with two point pairs, a scale and an offset per axis.
struct LinearFit {
  double ax = 1, bx = 0, ay = 1, by = 0;
};
inline const TRNSeamHooks kStandIn = {
    [](int kind) -> void* { return kind == -2 ? new LinearFit : nullptr; },
    [](void* t, int count, const double* sx, const double* sy, const double* tx, const double* ty, int*) {
      if (count != 2 || sx[0] == sx[1] || sy[0] == sy[1]) return 0;
      LinearFit* f = static_cast<LinearFit*>(t);
      f->ax = (tx[1] - tx[0]) / (sx[1] - sx[0]), f->bx = tx[0] - f->ax * sx[0];
      f->ay = (ty[1] - ty[0]) / (sy[1] - sy[0]), f->by = ty[0] - f->ay * sy[0];
      return 1;
    },
    [](void* t, double x, double y, double* ox, double* oy) {
      LinearFit* f = static_cast<LinearFit*>(t);
      *ox = f->ax * x + f->bx, *oy = f->ay * y + f->by;
      return 1;
    },
    [](void* t) { delete static_cast<LinearFit*>(t); }};

// Installs the hooks (none for null) for its lifetime and puts back those
// the library installed at start-up.
struct StandInScope {
  explicit StandInScope(const TRNSeamHooks* hooks = &kStandIn) {
    if (const TRNSeamHooks* installed = TRNGetSeamHooks()) saved = *installed;
    TRNSetSeamHooks(hooks);
  }
  ~StandInScope() { TRNSetSeamHooks(saved.TRNAllocate ? &saved : nullptr); }
  TRNSeamHooks saved{};
};
