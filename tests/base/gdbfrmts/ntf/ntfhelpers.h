// What the NTF driver tests share: volumes made by the test tree's own
// writer, and the features an outside reader (ogrinfo) finds in a volume,
// with their layer, attribute texts and vertices.
#pragma once

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport.h"

namespace ntf_test {

// A volume of the writer's kind in the folder's file of that name.
inline std::string NtfVolume(const TempDir& dir, const std::string& kind, const std::string& name) {
  const std::string path = dir.file(name);
  int status = 0;
  CommandOutput("/usr/bin/python3 " + ShellWord(ZYQ_NTF_WRITER) + " " + kind + " " + ShellWord(path), &status);
  EXPECT_EQ(status, 0) << kind;
  return path;
}

struct OgrFeature {
  std::string layer;
  std::map<std::string, std::string> fields;
  std::vector<double> xy;
};

// The features of `ogrinfo -al -q`, in the order printed; empty when the
// tool cannot read the volume.
inline std::vector<OgrFeature> OgrFeatures(const std::string& path) {
  int status = 0;
  const std::string text = CommandOutput("ogrinfo -al -q " + ShellWord(path) + " 2>/dev/null", &status);
  std::vector<OgrFeature> out;
  if (status != 0) return out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("OGRFeature(", 0) == 0) {
      OgrFeature f;
      f.layer = line.substr(11, line.find(')') - 11);
      out.push_back(f);
      continue;
    }
    if (out.empty() || line.size() < 3 || line[0] != ' ') continue;
    const std::string body = line.substr(2);
    const size_t open = body.find(" (");
    const size_t equals = body.find(" = ");
    if (equals != std::string::npos && open != std::string::npos && open < equals) {
      out.back().fields[body.substr(0, open)] = body.substr(equals + 3);
    } else if (body.rfind("POINT (", 0) == 0 || body.rfind("LINESTRING (", 0) == 0 ||
               body.rfind("POLYGON ((", 0) == 0 || body.rfind("MULTIPOLYGON (((", 0) == 0) {
      std::string numbers = body.substr(body.find('('));
      for (char& c : numbers)
        if (c == '(' || c == ')' || c == ',') c = ' ';
      std::istringstream values(numbers);
      for (double v; values >> v;) out.back().xy.push_back(v);
    }
  }
  return out;
}

}  // namespace ntf_test
