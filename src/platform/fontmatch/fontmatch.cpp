// The font look-ups over fontconfig: weights moved between its scale and the 100 to 900 one, scalable fonts only for
// matches and families, and the faces listed once each with the asked-for languages they cover.
#include "platform/fontmatch/fontmatch.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <tuple>

namespace {

// The limits are half-way marks between the named weights, tested from the heaviest down: 600
// passes the 550 test and gives demibold, while 650, 700 and 900 all give bold. Values from 301 to
// 449 reach the last line and give regular.
int ToFcWeight(int weight) {
  if (weight >= 650) return FC_WEIGHT_BOLD;
  if (weight >= 550) return FC_WEIGHT_DEMIBOLD;
  if (weight >= 450) return FC_WEIGHT_MEDIUM;
  // The test for more than 0 keeps a weight of 0 or below, which names no real weight, out of
  // light and sends it on to regular.
  if (weight > 0 && weight <= 300) return FC_WEIGHT_LIGHT;
  return FC_WEIGHT_REGULAR;
}

// fontconfig's weight scale to the usual 100-900 one.
int FromFcWeight(int weight) {
  if (weight <= FC_WEIGHT_THIN) return 100;
  if (weight <= FC_WEIGHT_EXTRALIGHT) return 200;
  if (weight <= FC_WEIGHT_LIGHT) return 300;
  if (weight <= FC_WEIGHT_BOOK) return 400;
  if (weight <= FC_WEIGHT_MEDIUM) return 500;
  if (weight <= FC_WEIGHT_DEMIBOLD) return 600;
  if (weight <= FC_WEIGHT_BOLD) return 700;
  if (weight <= FC_WEIGHT_EXTRABOLD) return 800;
  return 900;
}

// Reads only the first value of the property. The pattern owns the string behind `value`, so it is
// copied into the answer and stays good after the pattern is destroyed. A missing property gives
// an empty string.
std::string StringOf(FcPattern* font, const char* object) {
  FcChar8* value = nullptr;
  return FcPatternGetString(font, object, 0, &value) == FcResultMatch && value ? (const char*)value : "";
}

PLTFontFace FaceOf(FcPattern* font, const std::vector<std::string>& languages) {
  PLTFontFace face;
  face.family = StringOf(font, FC_FAMILY);
  face.style = StringOf(font, FC_STYLE);
  face.fullName = StringOf(font, FC_FULLNAME);
  // A font without a full name gets one put together: family "Foo" with style "Bold" gives "Foo
  // Bold", and with no style just "Foo".
  if (face.fullName.empty()) face.fullName = face.style.empty() ? face.family : face.family + " " + face.style;
  int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(font, FC_SLANT, 0, &slant);
  face.weight = FromFcWeight(weight);
  // Any slant but roman counts, so oblique faces are marked italic too.
  face.italic = slant != FC_SLANT_ROMAN ? 1 : 0;
  FcBool scalable = FcFalse;
  FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
  face.outline = scalable ? 1 : 0;
  FcLangSet* covered = nullptr;
  // Only FcLangEqual is taken. A font that covers the language just for another territory is left
  // out, so "zh-tw" is not listed for a face that has only "zh-cn".
  if (FcPatternGetLangSet(font, FC_LANG, 0, &covered) == FcResultMatch && covered)
    for (const std::string& language : languages)
      if (FcLangSetHasLang(covered, (const FcChar8*)language.c_str()) == FcLangEqual)
        face.languages.push_back(language);
  return face;
}

}  // namespace

int PLTMatchFont(const char* family, int weight, int italic, PLTFontFile* out) {
  if (!out || !FcInit()) return 0;
  FcPattern* pat = FcPatternCreate();
  if (!pat) return 0;
  // A null or empty family asks for the generic sans-serif rather than putting an empty name in
  // the pattern.
  FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)(family && *family ? family : "sans-serif"));
  FcPatternAddInteger(pat, FC_WEIGHT, ToFcWeight(weight));
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  // Both substitutions must run before FcFontMatch: the first applies the user's configured
  // aliases and rules, the second fills in what the pattern still leaves open.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return 0;
  FcChar8* file = nullptr;
  FcChar8* fam = nullptr;
  // These values stand when the match lacks the property: the first face of the file, and not
  // monospace.
  int index = 0, spacing = FC_PROPORTIONAL;
  int ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
  if (ok) {
    // `file` and `fam` point into `match`, so they are copied out before it is destroyed below.
    // Without a file path, `out` is left as it was.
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
  // std::unique drops only neighbours that are equal, so the sort has to come first.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

int PLTListFontFaces(const std::vector<std::string>& languages, std::vector<PLTFontFace>* out) {
  if (!out || !FcInit()) return 0;
  // Old entries go once fontconfig is ready; when the answer is 0, the caller's list is untouched.
  out->clear();
  FcPattern* pat = FcPatternCreate();
  FcObjectSet* os =
      FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_WEIGHT, FC_SLANT, FC_SCALABLE, FC_LANG, nullptr);
  FcFontSet* fs = pat && os ? FcFontList(nullptr, pat, os) : nullptr;
  if (fs) {
    // FaceOf copies all it needs, so the set can be destroyed right after the loop. No scalable
    // filter is asked for here, unlike in PLTListFontFamilies; `outline` tells the faces apart.
    for (int i = 0; i < fs->nfont; ++i) out->push_back(FaceOf(fs->fonts[i], languages));
    FcFontSetDestroy(fs);
  }
  if (os) FcObjectSetDestroy(os);
  if (pat) FcPatternDestroy(pat);
  // The sort and the removal of doubles must share this key, or equal faces might not end up side
  // by side. Faces that agree in all three names count as one even if their weight or languages
  // differ. The tie holds references, so comparing copies no strings.
  auto key = [](const PLTFontFace& f) { return std::tie(f.family, f.fullName, f.style); };
  std::sort(out->begin(), out->end(), [&](const PLTFontFace& a, const PLTFontFace& b) { return key(a) < key(b); });
  out->erase(std::unique(out->begin(), out->end(),
                         [&](const PLTFontFace& a, const PLTFontFace& b) { return key(a) == key(b); }),
             out->end());
  return 1;
}
