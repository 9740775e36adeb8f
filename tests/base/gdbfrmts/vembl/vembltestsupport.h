// Study-area records as the VEMBL code lays them out, for the tests to
// store.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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
