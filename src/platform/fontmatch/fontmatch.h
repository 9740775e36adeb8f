// Finding font files through fontconfig: the best match for a family
// name (or a generic name such as "sans-serif" or "monospace"), the
// families installed and each of their faces.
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

// One face of an installed family.
struct PLTFontFace {
  std::string family;
  std::string fullName;  // "DejaVu Sans Bold"; the family and style when the font names none
  std::string style;     // "Bold", "Book", ...
  int weight = 400;      // 100-900
  int italic = 0;
  int outline = 0;  // scalable
  // Those of the languages asked for that the face covers, in their order.
  std::vector<std::string> languages;
};

// Fills the faces of every installed font, sorted by family and full name
// and each once, with the languages of the list (fontconfig's names, "th",
// "zh-tw", ...) that each covers. 0 when fontconfig cannot be used.
int PLTListFontFaces(const std::vector<std::string>& languages, std::vector<PLTFontFace>* out);
