// The title element's texts, spacing and alignment, its pairs of text styles, its shapes and bounding box,
// and its storage and quick style.
#include "cv/layout/srdtitle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/debug.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "base/omxrst/vds.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/layout/srdstyles.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// Draws a title and a subtitle below it as two text shapes on a vector layer, and keeps their
// texts, spacing and alignment. The alignment picks a pair of style keys through KeysOf;
// MakeStyles creates styles and records them under such keys, and CreateObjectShapes looks them up
// when it draws. The setters mark the element changed and ask for regeneration only when a value
// really differs. Spacing is a paper length, turned into a ground length at drawing time. Storage
// is split in two: spacing and alignment go through the Common pair, the texts through the
// SRDSurround pair.
constexpr double kTiny = 1e-9;

// Lets a possibly null C string be assigned to a std::string or printed with %s, neither of which
// accepts null.
const char* Text(const char* text) { return text ? text : ""; }

// Separates an absent key from a stored zero or empty text, so the readers below can leave a field
// alone when its key is missing.
int HasKey(const PTNSubTree* tree, const char* key) { return tree && tree->GetChild(key) != nullptr; }

struct KeyPair {
  const char* title;
  const char* subtitle;
};

// Values other than 1, 2 and 3, including 0 and negatives, get the left pair, so an odd alignment
// read from storage still yields usable keys.
KeyPair KeysOf(int32_t alignment) {
  switch (alignment) {
    case 1:
      return {"CtrTtl", "CtrSub"};
    case 2:
      return {"RgtTtl", "RgtSub"};
    case 3:
      return {"JstTtl", "JstSub"};
    default:
      return {"LftTtl", "LftSub"};
  }
}

// One text shape at the point; a shape without a style key keeps none.
int AddText(TYRNMapVectorLayer* layer, const GDBVertex& at, const char* key, const std::string& text) {
  const int id = layer->AddShape(-1, 1, &at, key, 0);
  // A negative id means no shape was made, so nothing is styled or labelled and the caller sees
  // the failure.
  if (id < 0) return id;
  if (key) layer->AssignRepCode(id, key);
  layer->SetShapeText(id, text.c_str(), 1);
  return id;
}

// A ground length of the paper length through the area.
double GroundLength(TYRNMapArea* area, double paper) {
  const double factor = area->GetUnitsFactor();
  // With a scale of 50000 and a units factor of 1000, a paper length of 2.64 becomes 132 on the
  // ground. A factor of zero or less gives 0 instead of a division by zero.
  return factor > 0 ? paper * area->GetScale() / factor : 0.0;
}

}  // namespace

// Drawing and the bounding box both measure text through here, so the two agree on its extent.
int SRDTitle::TextBox(int shapeId, GDBVertex* low, GDBVertex* high) const {
  return SRDTextShapeBox(this, shapeId, low, high);
}

// Each constructor registers CreateFromTree under the class name. This one is also what
// CreateFromTree calls, so its values are the starting point for a stored element.
SRDTitle::SRDTitle(TYRNObject* parent, const char* name) : SRDPositionable(parent, name) {
  mcRegisterTYRNClass("SRDTitle", "SRDPositionable", CreateFromTree);
  SetTitleValues("Title", "Subtitle", 2.64, 1);
}

SRDTitle::SRDTitle(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName, RSTAbstract* rst,
                   TYRNObject* symbolSource, int createStyles)
    : SRDPositionable(parent, name, source, groupName, rst, symbolSource, createStyles) {
  mcRegisterTYRNClass("SRDTitle", "SRDPositionable", CreateFromTree);
  // The cast gives null for a null source as well as for an element of another class, and both
  // then take the defaults.
  if (auto* other = dynamic_cast<SRDTitle*>(source))
    SetTitleValues(other->title.c_str(), other->subtitle.c_str(), other->spacing, other->alignment);
  else
    SetTitleValues("Title", "Subtitle", 2.64, 1);
}

// MakeStyles is handed to the base class as the style maker. Null texts are allowed and are
// replaced in SetTitleValues by the map's and area's descriptions.
SRDTitle::SRDTitle(TYRNObject* parent, const char* name, void* unused, double offsetX, double offsetY,
                   int32_t masterAnchor, int32_t myAnchor, int32_t moved, int32_t resized, int32_t rescaled,
                   int32_t deleted, const char* titleText, const char* subtitleText, double spacingValue,
                   int32_t alignmentValue)
    : SRDPositionable(parent, name, unused, nullptr, MakeStyles, offsetX, offsetY, masterAnchor, myAnchor, moved,
                      resized, rescaled, deleted) {
  mcRegisterTYRNClass("SRDTitle", "SRDPositionable", CreateFromTree);
  SetTitleValues(titleText, subtitleText, spacingValue, alignmentValue);
}

SRDTitle::~SRDTitle() { SetTitleValues("Title", "Subtitle", 2.64, 1); }

// Assigns the fields directly, without the change mark or regeneration request that the setters
// make. A null text is looked up, while an empty one is kept as empty and later draws no shape.
void SRDTitle::SetTitleValues(const char* titleText, const char* subtitleText, double spacingValue,
                              int32_t alignmentValue) {
  if (titleText) {
    title = titleText;
  } else {
    TYRNMap* map = GetMap() ? GetMap() : GetParentMap();
    title = map && map->GetDescription() ? map->GetDescription() : "Title";
  }
  if (subtitleText) {
    subtitle = subtitleText;
  } else {
    TYRNMapArea* area = GetApplyArea();
    subtitle = area && area->GetDescription() ? area->GetDescription() : "Subtitle";
  }
  spacing = spacingValue;
  alignment = alignmentValue;
}

// ----------------------------------------------------------------- setters

void SRDTitle::SetTitle(const std::string& text) {
  if (text == title) return;
  title = text;
  SetChanged();
  SetNeedsRegeneration();
}

void SRDTitle::SetSubtitle(const std::string& text) {
  if (text == subtitle) return;
  subtitle = text;
  SetChanged();
  SetNeedsRegeneration();
}

void SRDTitle::SetSpacing(double value) {
  // Clamping comes before the comparison, so setting -5 on a spacing of 0 counts as no change.
  value = std::clamp(value, 0.0, 100000.0);
  if (std::fabs(value - spacing) < kTiny) return;
  spacing = value;
  SetChanged();
  SetNeedsRegeneration();
}

void SRDTitle::SetAlignment(int32_t value) {
  if (value == alignment) return;
  alignment = value;
  SetChanged();
  SetNeedsRegeneration();
}

const char* SRDTitle::GetTitleKey() const { return KeysOf(alignment).title; }
const char* SRDTitle::GetSubtitleKey() const { return KeysOf(alignment).subtitle; }

// ------------------------------------------------------------------ styles

int SRDTitle::MakeStyles(RSTAbstract* rst, NameValueList* keys, const char*) {
  if (!rst || !keys) return -1;
  const int group = rst->CreateGroup("@@Title", 10005, 1);
  struct Made {
    const char* key;
    const char* description;
    double size;
    int alignment;
  };
  // The last column uses the same numbers KeysOf switches on, with 0 reaching its default.
  // Subtitles are 0.6 of the title size: 5.1 * 0.6 = 3.06.
  static const Made kStyles[] = {
      {"LftTtl", "Font 1:Left (Title) Canadian Standard 1:50000", 5.1, 0},
      {"CtrTtl", "Font 1:Centre (Title) Canadian Standard 1:50000", 5.1, 1},
      {"RgtTtl", "Font 1:Right (Title) Canadian Standard 1:50000", 5.1, 2},
      {"LftSub", "Font 1:Left (Subtitle) Canadian Standard 1:50000", 3.06, 0},
      {"CtrSub", "Font 1:Centre (Subtitle) Canadian Standard 1:50000", 3.06, 1},
      {"RgtSub", "Font 1:Right (Subtitle) Canadian Standard 1:50000", 3.06, 2},
  };
  int all = 1;
  for (const Made& style : kStyles) {
    const char* made = nullptr;
    if (CreateVectorTextStyle(rst, group, "", style.description, 50000, 0, 0, 0, "Font 1", style.size, 0.0, 0.0, 0.0,
                              style.alignment, style.key, &made))
      keys->Add(style.key, made);
    else
      all = 0;
  }
  return all ? group : -1;
}

// ------------------------------------------------------------------ shapes

int SRDTitle::UpdatePreview(int on) {
  DebugOver(1, "<%s::UpdatePreview(VDS)>\n", GetClassName());
  return on != 0;
}

// Returns 0 without an area or a vector layer to draw on, and 1 otherwise, even when both texts
// are empty and nothing is drawn.
int SRDTitle::CreateObjectShapes() {
  DebugOver(1, "%s::CreateObjectShapes() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  std::string titleKey, subtitleKey;
  GetREPStyleKey(GetTitleKey(), &titleKey);
  GetREPStyleKey(GetSubtitleKey(), &subtitleKey);
  TYRNMapArea* area = GetGenerationArea();
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetGenerationLayer());
  if (!area || !layer) return 0;
  const ANCRect paper = area->GetPaperRect();
  GDBVertex reference{0, 0, 0};
  // The smaller x and y are picked explicitly because the rectangle's corners may come in either
  // order.
  area->PaperToGeoref(std::min(paper.x0, paper.x1), std::min(paper.y0, paper.y1), &reference.x, &reference.y);
  // An empty key becomes null, which tells AddText to leave the style code unassigned. The pointer
  // refers into the caller's string, so that string must outlive the call.
  auto key = [](const std::string& k) { return k.empty() ? nullptr : k.c_str(); };
  if (!title.empty()) {
    AddText(layer, reference, key(titleKey), title);
  }
  if (!subtitle.empty()) {
    const int id = AddText(layer, reference, key(subtitleKey), subtitle);
    if (id >= 0) {
      GDBVertex low{}, high{};
      TextBox(id, &low, &high);
      // The subtitle's height is known only once its shape exists, so it is first placed at the
      // title's point, measured, then moved down. With a reference y of 5000, a ground spacing of
      // 132 and a height of 150, it ends at 4718. The box starts zeroed, so a measurement that
      // fills in nothing adds no height.
      const GDBVertex below{reference.x, reference.y - (GroundLength(area, spacing) + std::fabs(high.y - low.y)), 0};
      layer->SetShapeVertices(id, 1, &below);
    }
  }
  return 1;
}

// Grows the box passed in, so the caller must fill it beforehand. Without a vector layer the loop
// is skipped, but the margin is still added.
void SRDTitle::AdjustRepresentationBBox(double* low, double* high) {
  if (!low || !high) return;
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetGenerationLayer());
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  for (int id = gdb ? GDBGetFirst(gdb) : -1; id >= 0; id = GDBGetNext(gdb, id)) {
    GDBVertex a{}, b{};
    if (!TextBox(id, &a, &b)) continue;
    low[0] = std::min(low[0], a.x);
    low[1] = std::min(low[1], a.y);
    high[0] = std::max(high[0], b.x);
    high[1] = std::max(high[1], b.y);
  }
  // Width and height are taken before any edge moves, so both sides get the same margin: x from 0
  // to 100 becomes -33 to 133. Calling again on the same box widens it further.
  const double w = high[0] - low[0], h = high[1] - low[1];
  low[0] -= 0.33 * w;
  high[0] += 0.33 * w;
  low[1] -= 0.33 * h;
}

// ----------------------------------------------------------------- storage

int SRDTitle::CommonSerialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  tree->AddChild(new PTNDouble("Spacing", spacing));
  tree->AddChild(new PTNInteger("Alignment", alignment));
  return SRDPositionable::CommonSerialize(tree);
}

// A missing key keeps the value the element already has. Values are stored directly, so loading
// does not pass through the setters here.
int SRDTitle::CommonDeserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  if (HasKey(tree, "Spacing")) spacing = tree->GetChildAsDouble("Spacing");
  if (HasKey(tree, "Alignment")) alignment = tree->GetChildAsInteger("Alignment");
  return SRDPositionable::CommonDeserialize(tree);
}

int SRDTitle::SRDSurroundSerialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  tree->AddChild(new PTNString("Title", title.c_str()));
  tree->AddChild(new PTNString("Subtitle", subtitle.c_str()));
  return SRDPositionable::SRDSurroundSerialize(tree);
}

int SRDTitle::SRDSurroundDeserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  if (HasKey(tree, "Title")) title = Text(tree->GetChildAsString("Title"));
  if (HasKey(tree, "Subtitle")) subtitle = Text(tree->GetChildAsString("Subtitle"));
  return SRDPositionable::SRDSurroundDeserialize(tree);
}

// Takes over spacing and alignment but leaves the texts alone, since those belong to the
// individual map. Returns 0 before the base class runs when the quick style holds no title
// element.
int SRDTitle::SetFromQuickStyle(TYRNObject* quickStyle) {
  DebugOver(1, "%s::SetFromQuickStyle() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  auto* other = dynamic_cast<SRDTitle*>(GetQuickStyleElement(quickStyle));
  if (!other) return 0;
  SetSpacing(other->spacing);
  SetAlignment(other->alignment);
  return SRDPositionable::SetFromQuickStyle(quickStyle);
}

TYRNObject* SRDTitle::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* element = new SRDTitle(parent, name);
  // A failed read destroys the partly filled element, so the caller gets either a complete one or
  // null.
  if (!element->Deserialize(tree)) {
    element->DestroyNow();
    return nullptr;
  }
  return element;
}
