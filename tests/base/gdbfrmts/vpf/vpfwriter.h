// Writing VPF tables byte by byte for the tests: table files of a header
// text and rows, the index files of variable-length rows, and folders.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vpfwriter {

// Bytes of a table file, least significant byte first unless `big`.
struct Bytes {
  bool big = false;
  std::string b;
  Bytes& I(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) b += static_cast<char>(big ? (u >> (24 - 8 * k)) & 0xFF : (u >> (8 * k)) & 0xFF);
    return *this;
  }
  Bytes& S(int16_t v) {
    uint16_t u = static_cast<uint16_t>(v);
    for (int k = 0; k < 2; ++k) b += static_cast<char>(big ? (u >> (8 - 8 * k)) & 0xFF : (u >> (8 * k)) & 0xFF);
    return *this;
  }
  Bytes& F(float f) {
    int32_t v;
    std::memcpy(&v, &f, 4);
    return I(v);
  }
  Bytes& T(const std::string& text) {
    b += text;
    return *this;
  }
  // A text column of fixed width, blank-padded or cut.
  Bytes& T(const std::string& text, size_t width) {
    std::string padded = text.substr(0, width);
    padded.resize(width, ' ');
    return T(padded);
  }
};

// A table of the header text and rows; `big` writes the 'M' twin.
inline std::string Table(const std::string& header, const std::string& rows, bool big = false) {
  Bytes out;
  out.big = big;
  out.I(static_cast<int32_t>(header.size())).T(header).T(rows);
  return out.b;
}

// The index file of variable-length rows.
inline std::string Index(int32_t headerLength, const std::vector<std::string>& rows) {
  Bytes out;
  out.I(static_cast<int32_t>(rows.size())).I(headerLength);
  int32_t at = headerLength;
  for (const std::string& r : rows) {
    out.I(at).I(static_cast<int32_t>(r.size()));
    at += static_cast<int32_t>(r.size());
  }
  return out.b;
}

inline void MakeDirs(const std::string& path) {
  std::string part;
  for (size_t at = 0; at != std::string::npos;) {
    size_t next = path.find('/', at + 1);
    part = path.substr(0, next);
    mkdir(part.c_str(), 0755);
    at = next;
  }
}

}  // namespace vpfwriter
