// The part records of the four default drawing styles and the one-part styles built from them, and the
// style set's colours, copying and adding of its styles to a style table.
#include "cv/mapmodel/drawstyleset.h"

#include <cstdlib>

#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"

namespace {

// The symbol a point gets when none was chosen.
constexpr int kDefaultSymbol = 7;
constexpr const char* kDefaultSymbolFile = "symdata.sym";
// The font when the output layer lists none.
constexpr const char* kFallbackFont = "Arial\tWestern";
// The value type of a colour parameter.
constexpr int kColourValueType = 14;
constexpr int kColourParameter = 1;

void ClearColour(OMXColor2_t* colour) {
  colour->c.byte[0] = colour->c.byte[1] = colour->c.byte[2] = 0;
  colour->space = OMX_RGB;
  colour->palette = nullptr;
  colour->word = 0;
}

// The name is copied into a std::string before the list is freed, because the entries may lie in
// the block being released. A null list or a null first entry gives the fallback font.
std::string FirstFont() {
  char** fonts = OMXGetFontList();
  std::string first = fonts && fonts[0] ? fonts[0] : kFallbackFont;
  std::free(fonts);
  return first;
}

// Gives the table the copy under the code and group; the style the table
// holds afterwards (the copy, or an equal one it already had), or none.
ARTStyle_t* Adopt(RSTAbstract* rst, ARTStyle_t* copy, int code, int group, const char* key, int send, int link) {
  // From here on the copy belongs to this function: it goes to the table or, when AddStyle answers
  // a negative id, is destroyed. Callers must use only the returned pointer, never the copy they
  // passed in.
  if (!copy) return nullptr;
  copy->id = code;
  copy->group = group;
  const int added = rst->AddStyle(copy, key, send);
  if (added < 0) {
    ARTDestroyStyle(copy);
    return nullptr;
  }
  ARTStyle_t* held = rst->GetStyleById(added);
  if (link && held) rst->LinkStyleSymbolDataSet(held);
  return held;
}

ARTStyle_t* BuildOnePart(ARTPart_t* part) {
  ARTPart_t* parts[1] = {part};
  return ARTBuildStyle("", 0, 0, 1, parts);
}

}  // namespace

// ---- part records ----

DrawPartStyle::~DrawPartStyle() { std::free(symbol.fileName); }

// Leaves colourSet and symbolSet at 0, so the record counts as having neither a chosen colour nor
// a chosen symbol. The symbol must already hold null or a heap file name, since SetSymbol frees
// the old one.
void DrawPartStyle::SetDefaults() {
  lineWidth = 0.0;
  colourSet = 0;
  colourValue = 0;
  ClearColour(&colour);
  lineKind = 0.0;
  for (double& v : further) v = 0.0;
  SetSymbol(kDefaultSymbol, IMPMunge("$ZYQHOME/etc/%s", kDefaultSymbolFile));
  furtherWord = 0;
  symbolScale = 5.0;
  furtherValue = 1.0;
  symbolAngleOffset = 0.0;
  for (double& v : furtherAfterSymbol) v = 0.0;
  fontName = FirstFont();
  textSize = 5.0;
  alignment = {0, 0.0001};
  for (double& v : furtherAfterText) v = 0.0;
  symbolSet = 0;
}

void DrawPartStyle::SetSymbol(int number, const char* fileName) {
  // The new name is copied before the old one is freed, so the record's own current file name can
  // be passed in.
  char* copy = fileName ? _HString(fileName) : nullptr;
  std::free(symbol.fileName);
  symbol.id = number;
  symbol.fileName = copy;
}

// A null colour clears the stored one and marks it unset, but valueGiven is stored in both cases.
void DrawPartStyle::SetColor(const OMXColor2_t* given, int valueGiven) {
  colourValue = valueGiven;
  if (given) {
    colour = *given;
    colourSet = 1;
  } else {
    ClearColour(&colour);
    colourSet = 0;
  }
}

ARTPart_t* DrawPartStyle::CreateLinePart(int index) const {
  return REPCreateLineSolidPart(index, ColourIfSet(), lineWidth, static_cast<int>(lineKind), 0, 0.0);
}

ARTPart_t* DrawPartStyle::CreateFillPart(int index) const {
  return REPCreatePolygonFillPart(index, ColourIfSet(), 100.0);
}

// Not const, unlike its siblings: while symbolSet is 0 it first puts the default symbol back into
// the record, so a symbol stored through SetSymbol lasts past this call only if symbolSet is
// non-zero.
ARTPart_t* DrawPartStyle::CreatePointPart(int index) {
  if (!symbolSet) SetSymbol(kDefaultSymbol, IMPMunge("$ZYQHOME/etc/%s", kDefaultSymbolFile));
  return REPCreatePointSymbolPart(index, ColourIfSet(), symbolScale, &symbol, symbolAngleOffset);
}

ARTPart_t* DrawPartStyle::CreateTextPart(int index) const {
  return REPCreateVectorTextPart(index, ColourIfSet(), fontName.c_str(), textSize, &alignment);
}

// ---- the set ----

DrawStyleSet::DrawStyleSet() { Reset(nullptr); }

DrawStyleSet::~DrawStyleSet() { Free(); }

// Defaults come first even when another set is given, because CopyFrom takes the other set's
// styles, flags and values but not its part records; those stay at their defaults. SetDefaults
// also destroys the held styles, so the four style pointers must be null or valid on entry.
void DrawStyleSet::Reset(const DrawStyleSet* other) {
  for (DrawPartStyle* record : {&line, &fill, &pattern, &text, &point}) record->SetDefaults();
  SetDefaults();
  if (other) CopyFrom(other);
}

// The set stays usable afterwards: with its slots null, the next GetStyle builds each style again
// from its part record.
void DrawStyleSet::Free() {
  name.clear();
  for (int type = 1; type <= 4; ++type) {
    ARTStyle_t*& held = Held(type);
    ARTDestroyStyle(held);
    held = nullptr;
  }
}

void DrawStyleSet::SetDefaults() {
  Free();
  SetName("InitialDisplay");
  values[0] = values[1] = 0;
  lineColourSet = fillColourSet = patternColourSet = textActive = spareFlag = 0;
  value = 0;
  repCodeNumber = 1000;
  const int32_t small[5] = {2, 0, 1, 4, 3};
  for (int i = 0; i < 5; ++i) smallValues[i] = small[i];
  ::Debug("\n#$#$#$#$#$#$#$#$ %d", 2);
  ::Debug("\n#$#$#$#$#$#$#$#$ (%p)", static_cast<void*>(lineStyle));
}

// Answers 1 for a non-empty name and 0 for a null or empty one.
int DrawStyleSet::SetName(const char* given) {
  name = given ? given : "";
  named = name.empty() ? 0 : 1;
  return named;
}

// Returns the slot by reference so that callers can replace the pointer in place. Any code outside
// 1 to 3 lands on the text slot, so callers check the range themselves; code 9, for instance,
// would reach textStyle.
ARTStyle_t*& DrawStyleSet::Held(int partType) {
  switch (partType) {
    case 1:
      return pointStyle;
    case 2:
      return lineStyle;
    case 3:
      return fillStyle;
    default:
      return textStyle;
  }
}

DrawPartStyle& DrawStyleSet::GetPartRecord(int partType) {
  switch (partType) {
    case 1:
      return point;
    case 2:
      return line;
    case 3:
      return fill;
    default:
      return text;
  }
}

// An out-of-range code reads the text slot first, but the range test then turns the answer into 0.
int DrawStyleSet::HasStyle(int partType) const {
  return const_cast<DrawStyleSet*>(this)->Held(partType) != nullptr && partType >= 1 && partType <= 4;
}

// Builds the style on first request and keeps it. The set owns the result, and later changes to
// the part record do not reach a style already held; SetPartColor therefore updates both.
ARTStyle_t* DrawStyleSet::GetStyle(int partType) {
  if (partType < 1 || partType > 4) return nullptr;
  ARTStyle_t*& held = Held(partType);
  if (held) return held;
  switch (partType) {
    case 1:
      held = BuildOnePart(point.CreatePointPart(0));
      break;
    case 2:
      held = BuildOnePart(line.CreateLinePart(0));
      break;
    case 3:
      held = BuildOnePart(fill.CreateFillPart(0));
      break;
    default:
      held = BuildOnePart(text.CreateTextPart(0));
      break;
  }
  return held;
}

// The caller owns the copy. Asking for it also builds and keeps the set's own style if there was
// none.
ARTStyle_t* DrawStyleSet::Copy(int partType) {
  ARTStyle_t* style = GetStyle(partType);
  return style ? ARTCreateStyleCopy(style) : nullptr;
}

// A null style counts as being of partType, so it empties the slot and the next GetStyle rebuilds
// from the record. A style of another type leaves the slot alone, yet textActive still follows
// partType. The flags are cleared even when partType is out of range.
int DrawStyleSet::SetStyle(const ARTStyle_t* style, int partType, int clearFlags, int recolour) {
  const int type = style ? ARTGetStyleType(style, 1) : partType;
  if (clearFlags) lineColourSet = fillColourSet = patternColourSet = textActive = spareFlag = 0;
  if (partType < 1 || partType > 4) return type;
  ARTStyle_t*& held = Held(partType);
  if (held && type == partType) {
    ARTDestroyStyle(held);
    held = style ? ARTCreateStyleCopy(style) : nullptr;
  }
  textActive = partType == 4 ? 1 : 0;
  // Writes the style's own colour back into the part record so that the two agree. The answer is
  // then SetPartColor's 1 or 0, not the style type.
  if (recolour) return SetPartColor(type, GetPartColor(type), 1);
  return type;
}

int DrawStyleSet::SetPartColor(int partType, const OMXColor2_t* colour, int valueGiven) {
  ARTStyle_t* style = GetStyle(partType);
  // The colour may live in the style about to be changed.
  OMXColor2_t kept{};
  if (colour) kept = *colour;
  const OMXColor2_t* given = colour ? &kept : nullptr;
  switch (partType) {
    case 1:
      point.SetColor(given, valueGiven);
      break;
    case 2:
      SetLineColor(given, valueGiven);
      break;
    case 3:
      SetFillColor(given, valueGiven);
      break;
    case 4:
      text.SetColor(given, valueGiven);
      break;
    default:
      return 0;
  }
  // Only the first part of the matching type is recoloured; further parts of that type keep their
  // colours. With a null colour the record is cleared and the style stays as it was.
  for (int i = 0; style && given && i < style->partCount; ++i) {
    if (ARTGetPartType(style->parts[i]) != partType) continue;
    ARTSetPartParam(style, i, kColourParameter, kColourValueType, ARTValue_t::Ptr(given));
    break;
  }
  return 1;
}

// The pointer comes from the first matching part of the held style, so it should be copied before
// that style is changed or destroyed. Null means no such part or no readable colour.
const OMXColor2_t* DrawStyleSet::GetPartColor(int partType) {
  ARTStyle_t* style = GetStyle(partType);
  for (int i = 0; style && i < style->partCount; ++i) {
    if (ARTGetPartType(style->parts[i]) != partType) continue;
    const void* colour = nullptr;
    return ARTGetPartParam(style->parts[i], kColourParameter, &colour) == 0 ? static_cast<const OMXColor2_t*>(colour)
                                                                            : nullptr;
  }
  return nullptr;
}

// Changes the record and flag only, not a line style already built. A null colour does not lower
// lineColourSet.
void DrawStyleSet::SetLineColor(const OMXColor2_t* colour, int valueGiven) {
  line.SetColor(colour, valueGiven);
  if (colour) lineColourSet = 1;
}

void DrawStyleSet::SetFillColor(const OMXColor2_t* colour, int valueGiven) {
  fill.SetColor(colour, valueGiven);
  if (colour) fillColourSet = 1;
}

void DrawStyleSet::SetPatternColor(const OMXColor2_t* colour, int valueGiven) {
  pattern.SetColor(colour, valueGiven);
  if (colour) patternColourSet = 1;
}

void DrawStyleSet::SetTextColor(const OMXColor2_t* colour, int valueGiven) { text.SetColor(colour, valueGiven); }

void DrawStyleSet::SetPointColor(const OMXColor2_t* colour, int valueGiven) { point.SetColor(colour, valueGiven); }

// A given style is copied and added without the key; otherwise shapeType picks one of the set's
// own. The number is remembered even when there is no table, and -1 keeps the previous one.
ARTStyle_t* DrawStyleSet::AddToRST(RSTAbstract* rst, const ARTStyle_t* style, const char* key, int repCodeId,
                                   int number, int group, int shapeType) {
  if (number != -1) repCodeNumber = number;
  if (!rst) return nullptr;
  if (style) return Adopt(rst, ARTCreateStyleCopy(style), repCodeId, group, nullptr, 1, 1);
  int chosen = 0;
  // The result is a part type code: shape type 6 gives 2, the line style, while 3 gives the point
  // style, or the text style when textActive is set. Shape type 0 adds nothing unless textActive
  // is set.
  switch (shapeType) {
    case 0:
      chosen = textActive ? 4 : 0;
      break;
    case 1:
    case 6:
      chosen = 2;
      break;
    case 2:
    case 4:
      chosen = 3;
      break;
    case 3:
    case 5:
      chosen = textActive ? 4 : 1;
      break;
    default:
      chosen = 0;
  }
  if (!chosen) return nullptr;
  // Text styles draw with fonts, not symbols: they are not linked to a
  // symbol data set.
  return Adopt(rst, Copy(chosen), repCodeId, group, key, 0, chosen != 4);
}

// The part records are not copied. The const is cast away because GetStyle may have to build
// styles in the source, so copying can fill the source's empty slots.
void DrawStyleSet::CopyFrom(const DrawStyleSet* other) {
  if (!other || other == this) return;
  auto* source = const_cast<DrawStyleSet*>(other);
  SetName(other->name.c_str());
  values[0] = other->values[0];
  values[1] = other->values[1];
  value = other->value;
  lineColourSet = other->lineColourSet;
  fillColourSet = other->fillColourSet;
  patternColourSet = other->patternColourSet;
  textActive = other->textActive;
  spareFlag = other->spareFlag;
  repCodeNumber = other->repCodeNumber;
  for (int i = 0; i < 5; ++i) smallValues[i] = other->smallValues[i];
  for (int type = 1; type <= 4; ++type) {
    ARTStyle_t*& held = Held(type);
    ARTDestroyStyle(held);
    held = ARTCreateStyleCopy(source->GetStyle(type));
  }
}
