// Finding font files through fontconfig: the best match for a family
// name (or a generic name such as "sans-serif" or "monospace"), and the
// families installed.
#pragma once

#include <string>
#include <vector>

struct PLTFontFile {
  std::string path;
  int index = 0;  // face index inside the file
  std::string family;
  bool monospace = false;
};

// Answers 1 and fills the file of the best match, 0 when fontconfig finds
// no font at all. weight: 400 regular, 700 bold (the usual 100-900 scale).
int PLTMatchFont(const char* family, int weight, int italic, PLTFontFile* out);
// The family names of the scalable fonts installed, sorted, each once.
std::vector<std::string> PLTListFontFamilies();
