// Fixtures of the raw engine tests: data files and side files written from
// outside the engine, and the side file read back line by line.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace rawtest {

inline std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// "dir/name.ext" -> "dir/name.aux"
inline std::string AuxPathOf(const std::string& data) {
  size_t slash = data.rfind('/');
  size_t dot = data.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return data + ".aux";
  return data.substr(0, dot) + ".aux";
}

// Writes the side file of a data file with the given entry lines.
inline void WriteAux(const std::string& data, const std::vector<std::string>& entries) {
  size_t slash = data.rfind('/');
  std::string text = "AuxilaryTarget: " + data.substr(slash == std::string::npos ? 0 : slash + 1) + "\n";
  for (const std::string& e : entries) text += e + "\n";
  WriteFile(AuxPathOf(data), text);
}

// The value of the first side-file line "key: value", or "<none>".
inline std::string AuxValue(const std::string& data, const std::string& key) {
  std::string text = ReadFile(AuxPathOf(data));
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (line.compare(0, key.size() + 2, key + ": ") == 0) return line.substr(key.size() + 2);
    at = end + 1;
  }
  return "<none>";
}

struct ChanInfo {
  int64_t start = -2, pixel = -2, line = -2;
  int swapped = -2;
  int result = -2;
};

inline ChanInfo GetChanInfo(FILE* fp, int channel) {
  ChanInfo c;
  char name[4096];
  c.result = RawGetChanInfo(fp, channel, name, sizeof(name), &c.start, &c.pixel, &c.line, &c.swapped);
  return c;
}

// Closes a raw handle at the end of a test.
struct RawCloser {
  FILE* fp;
  explicit RawCloser(FILE* f) : fp(f) {}
  ~RawCloser() {
    if (fp) RawClose(fp);
  }
  RawCloser(const RawCloser&) = delete;
  RawCloser& operator=(const RawCloser&) = delete;
};

// Registers the raw driver for each test and gives it a folder of its own.
class RawChanIOTest : public ::testing::Test {
 protected:
  void SetUp() override { RawRegister(); }
  TempDir dir_;
};

}  // namespace rawtest
