// Helpers of the map-file library's tests: maps written by the independent
// Python writer beside these tests, and raw words read from files without
// the library.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/gdbfrmts/mavro/gdabase.h"
#include "testsupport.h"

// Writes the map `base` (no extension) with mavro_writer.py in the byte
// order ("little" or "big") and options given; empty when it worked, else
// what the writer said.
inline std::string WriteMavroFixture(const std::string& base, const std::string& order,
                                     const std::string& options = "") {
  const std::string here = __FILE__;
  const std::string script = here.substr(0, here.rfind('/')) + "/mavro_writer.py";
  int status = 0;
  const std::string said = CommandOutput(
      "/usr/bin/python3 " + ShellWord(script) + " " + ShellWord(base) + " " + order + " " + options + " 2>&1", &status);
  return status == 0 ? std::string() : said.empty() ? std::string("the writer failed") : said;
}

// The 16-bit word at a 1-based word address of a file, in the given order
// (big: most significant byte first).
inline int16_t RawWord(const std::string& bytes, int64_t address, bool big) {
  const size_t at = static_cast<size_t>(2 * (address - 1));
  if (at + 2 > bytes.size()) return 0;
  const uint8_t a = static_cast<uint8_t>(bytes[at]);
  const uint8_t b = static_cast<uint8_t>(bytes[at + 1]);
  return static_cast<int16_t>(big ? a << 8 | b : b << 8 | a);
}

inline int32_t RawLong(const std::string& bytes, int64_t address, bool big) {
  const uint16_t first = static_cast<uint16_t>(RawWord(bytes, address, big));
  const uint16_t second = static_cast<uint16_t>(RawWord(bytes, address + 1, big));
  return static_cast<int32_t>(big ? uint32_t{first} << 16 | second : uint32_t{second} << 16 | first);
}

// The last error as gdaFormatError writes it.
inline std::string LastGdaError() {
  char text[512];
  gdaFormatError(text, sizeof text);
  return text;
}

// Keeps a last-error record for the life of the object.
struct GdaErrorScope {
  GdaErrorScope() { gdaErrorStateInit(); }
  ~GdaErrorScope() { gdaErrorStateFree(); }
};
