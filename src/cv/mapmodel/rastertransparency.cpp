// An image's transparency set-up at work: parsing and comparing the value ranges, switching them and the no-data
// value on the no-data object, writing the compressed range text, and saving.
#include "cv/mapmodel/rastertransparency.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/low/heap.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"

namespace {

constexpr const char* kTextKey = "RasterLayerTransparencyString";
constexpr const char* kVisibilityKey = "RasterLayerTransparencyVisibility";
constexpr const char* kTypeKey = "RasterLayerTransparencyType";

// Two sets make the same pixels transparent only when both can list their
// values and the lists agree element by element.
bool SameValues(const ImageRangeTransparency* a, const ImageRangeTransparency* b) {
  std::unique_ptr<std::vector<double>> first(a ? a->GetTransparentVector() : nullptr);
  std::unique_ptr<std::vector<double>> second(b ? b->GetTransparentVector() : nullptr);
  // A null set equals nothing, not even another null one.
  return first && second && *first == *second;
}

// Runs of consecutive values collapse into "first:last" items.
std::string CompressedText(const std::vector<double>& values) {
  std::string text;
  // Room enough for the longest item: two 11-character numbers, the colon and the closing null
  // make 24.
  char item[32];
  // Each round takes one run and goes on after its end. For 0,1,2,3,7,9,10 the runs end at indices
  // 3, 4 and 6, giving "0:3,7,9:10". Only a step of exactly 1 extends a run, so descending values
  // stay single items.
  for (size_t i = 0; i < values.size();) {
    size_t last = i;
    while (last + 1 < values.size() && values[last + 1] - values[last] == 1.0) ++last;
    if (last == i)
      std::snprintf(item, sizeof item, "%d", static_cast<int>(values[i]));
    else
      std::snprintf(item, sizeof item, "%d:%d", static_cast<int>(values[i]), static_cast<int>(values[last]));
    if (!text.empty()) text += ',';
    text += item;
    i = last + 1;
  }
  return text;
}

}  // namespace

TYRNMapRasterLayerTransparency::TYRNMapRasterLayerTransparency(TYRNObject* parent, const char* name)
    : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNMapRasterLayerTransparency", "TYRNObject", CreateRasterLayerTransparency);
}

TYRNMapRasterLayerTransparency::~TYRNMapRasterLayerTransparency() { delete ranges; }

// Called by the factory before the ranges and visibility are applied; its answer is not used
// there.
int TYRNMapRasterLayerTransparency::RestoreHook(const PTNSubTree*) { return 1; }

TYRNTransparencyNoDataValue* TYRNMapRasterLayerTransparency::GetNoDataTransparency() {
  TYRNObject* child = GetNamedChild("VALUE_TRANS");
  if (auto* existing = dynamic_cast<TYRNTransparencyNoDataValue*>(child)) return existing;
  return new TYRNTransparencyNoDataValue(this, "VALUE_TRANS", nullptr, nullptr);
}

int TYRNMapRasterLayerTransparency::SetVisible(int on) {
  const int changed = visible != on;
  visible = on;
  // The child gets a set parsed anew from the text, not the pointer held here, because
  // SetRangeTransparency deletes that one when the ranges are replaced.
  HeapText text(on ? GetRangeText() : nullptr);
  const int dataType = ranges ? ranges->GetDataType() : TYRN_DATA_8U;
  GetNoDataTransparency()->ResetTransparency(FactoryGetRangeTransparency(dataType, nullptr, text.get(), nullptr));
  return changed;
}

int TYRNMapRasterLayerTransparency::SetRanges(int dataType, const char* text) {
  return SetRangeTransparency(FactoryGetRangeTransparency(dataType, nullptr, text, nullptr));
}

// Goes the same way as a typed "0", so the comparison and the switching off apply here too.
int TYRNMapRasterLayerTransparency::ResetRanges(int dataType) { return SetRanges(dataType, "0"); }

int TYRNMapRasterLayerTransparency::SetRangeTransparency(ImageRangeTransparency* newRanges) {
  // With nothing to compare against, the first set counts as a change, even when it is null.
  if (!ranges) {
    ranges = newRanges;
    SetVisible(0);
    return 1;
  }
  // Has to come before the old set is deleted, as it reads the values of both.
  const int differ = !SameValues(ranges, newRanges);
  // Handing in the set already held must not destroy it.
  if (newRanges != ranges) delete ranges;
  ranges = newRanges;
  // Runs only once the new set is in place, since SetVisible reads the data type from it. With
  // equal values the visibility stays as it was.
  if (differ) SetVisible(0);
  return differ;
}

void TYRNMapRasterLayerTransparency::SetNoDataTransparent(int on) {
  // The flag is turned round: transparent no-data means no-data that is not visible.
  GetNoDataTransparency()->SetVisibilityOnNoDataValue(!on);
}

char* TYRNMapRasterLayerTransparency::GetRangeText() const {
  if (!ranges || !ranges->IsValidTransparent()) return nullptr;
  std::unique_ptr<std::vector<double>> values(ranges->GetTransparentVector());
  if (!values) return nullptr;
  return _HString(CompressedText(*values).c_str());
}

int TYRNMapRasterLayerTransparency::Serialize(PTNSubTree* tree) const {
  if (!tree) return 1;
  HeapText text(GetRangeText());
  // Leaving here also covers missing ranges, as GetRangeText answers null for them; the data type
  // can then be read below without a test.
  if (!text) return 1;
  tree->AddChild(new PTNString(kTextKey, text.get()));
  tree->AddChild(new PTNBool(kVisibilityKey, visible));
  tree->AddChild(new PTNInteger(kTypeKey, ranges->GetDataType()));
  return 1;
}

TYRNObject* CreateRasterLayerTransparency(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  if (!tree || !tree->GetChild(kTextKey) || !tree->GetChild(kVisibilityKey) || !tree->GetChild(kTypeKey))
    return nullptr;
  const int dataType = tree->GetChildAsInteger(kTypeKey);
  const int visible = tree->GetChildAsBool(kVisibilityKey);
  ImageRangeTransparency* ranges =
      FactoryGetRangeTransparency(dataType, nullptr, tree->GetChildAsString(kTextKey), nullptr);
  // A set-up of that name already under the parent is reused and overwritten rather than doubled.
  auto* setup = parent ? dynamic_cast<TYRNMapRasterLayerTransparency*>(parent->GetNamedChild(name)) : nullptr;
  if (!setup) setup = new TYRNMapRasterLayerTransparency(parent, name);
  setup->RestoreHook(tree);
  setup->SetRangeTransparency(ranges);
  // Must follow the ranges: taking over a different set switches the visibility off, which would
  // undo the saved flag.
  setup->SetVisible(visible);
  return setup;
}
