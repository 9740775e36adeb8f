#include "platform/fontmatch/fontmatch.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace {

int ToFcWeight(int weight) {
  if (weight >= 650) return FC_WEIGHT_BOLD;
  if (weight >= 550) return FC_WEIGHT_DEMIBOLD;
  if (weight >= 450) return FC_WEIGHT_MEDIUM;
  if (weight > 0 && weight <= 300) return FC_WEIGHT_LIGHT;
  return FC_WEIGHT_REGULAR;
}

}  // namespace

int PLTMatchFont(const char* family, int weight, int italic, PLTFontFile* out) {
  if (!out || !FcInit()) return 0;
  FcPattern* pat = FcPatternCreate();
  if (!pat) return 0;
  FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)(family && *family ? family : "sans-serif"));
  FcPatternAddInteger(pat, FC_WEIGHT, ToFcWeight(weight));
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return 0;
  FcChar8* file = nullptr;
  FcChar8* fam = nullptr;
  int index = 0, spacing = FC_PROPORTIONAL;
  int ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
  if (ok) {
    out->path = (const char*)file;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    out->index = index;
    out->family = FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam ? (const char*)fam : "";
    FcPatternGetInteger(match, FC_SPACING, 0, &spacing);
    out->monospace = spacing == FC_MONO || spacing == FC_CHARCELL;
  }
  FcPatternDestroy(match);
  return ok ? 1 : 0;
}

std::vector<std::string> PLTListFontFamilies() {
  std::vector<std::string> names;
  if (!FcInit()) return names;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fs = FcFontList(nullptr, pat, os);
  if (fs) {
    for (int i = 0; i < fs->nfont; ++i) {
      FcChar8* fam = nullptr;
      if (FcPatternGetString(fs->fonts[i], FC_FAMILY, 0, &fam) == FcResultMatch && fam)
        names.emplace_back((const char*)fam);
    }
    FcFontSetDestroy(fs);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}
