#pragma once

// The vertex lists of what ogr2ogr writes as CSV with its geometry as WKT
// in the first column (`-f CSV /vsistdout/ … -lco GEOMETRY=AS_WKT`): one
// list per ring or line string, z dropped, lists under two vertices left
// out. Shared by the cases and benchmarks that compare with GEOS on real
// data sets.

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"

inline std::vector<std::vector<GDBVertex>> WktCsvLines(const std::string& csv) {
  std::vector<std::vector<GDBVertex>> lines;
  std::istringstream in(csv);
  std::string row;
  while (std::getline(in, row)) {
    if (row.empty() || row[0] != '"') continue;
    const std::string wkt = row.substr(1, row.find('"', 1) - 1);
    const bool z = wkt.find(" Z ") != std::string::npos || wkt.find(" Z(") != std::string::npos;
    int depth = 0;
    for (size_t i = 0; i < wkt.size(); ++i) {
      const char c = wkt[i];
      if (c == '(') {
        ++depth;
        lines.emplace_back();
      } else if (c == ')') {
        --depth;
      } else if (depth > 0 && (c == '-' || c == '.' || std::isdigit(static_cast<unsigned char>(c)))) {
        char* end = nullptr;
        const double x = std::strtod(wkt.c_str() + i, &end);
        const double y = std::strtod(end, &end);
        if (z) std::strtod(end, &end);
        lines.back().push_back(GDBVertex{x, y, 0});
        i = static_cast<size_t>(end - wkt.c_str()) - 1;
      }
    }
  }
  std::vector<std::vector<GDBVertex>> kept;
  for (auto& l : lines)
    if (l.size() >= 2) kept.push_back(std::move(l));
  return kept;
}
