// The erase and raster editing pens: saving and reading their settings with the project, checking the pixel value
// against the active layer's data type, and finding or making them.
#include "cv/mapmodel/rasterediting.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "base/low/nls.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "base/xom/parsetree.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "gearkit/legacylayer.h"
#include "wux/display.h"
#include "wux/yxt/yxtcustomdialog.h"

namespace {

constexpr const char* kFillKey = "FillPolygon";
constexpr const char* kWidthKey = "LineWidth";
constexpr const char* kValueKey = "PixelValue";
// The largest finite 32-bit float. It bounds the range for data types that set no limits of their
// own below.
constexpr double kFloatMax = 3.4028234663852886e38;

// Without a primary or a default display no dialog can be shown, and the answer is 0.
// CheckPixelValue takes that like any answer but 1 and gives up.
int BuiltInAsk(const char* name, const char* title, const char* message, const char* buttons) {
  WUXDisplay* display = WUGetPrimaryDisplay();
  if (!display) display = WUXDisplay::GetDefaultDisplay();
  if (!display) return 0;
  auto* dialog = new YXTCustomDialog(display, name, title, 1, 3, message, buttons, 0, nullptr);
  return dialog->PopupDialog();
}

TYRNRasterEditingHooks gSeams{};

// Null as soon as one link is missing: no application, an active map that is not a TYRNMap, or no
// current raster layer. Callers must test for it.
TYRNMapRasterLayer* CurrentRasterLayer() {
  TKVApp* app = GetTKVApp();
  auto* map = app ? dynamic_cast<TYRNMap*>(app->GetActiveMap()) : nullptr;
  return map ? dynamic_cast<TYRNMapRasterLayer*>(map->GetCurrentLayer("TYRNMapRasterLayer")) : nullptr;
}

// Finds the pen by name among the project's children, or makes it with the project as parent. The
// name matters as much as the cast: a raster pen is also an erase pen, so the class alone would
// not tell them apart.
template <class Settings>
Settings* ProjectSettings(const char* name) {
  // The current project as it is, never a new one.
  TYRNProject* project = TYRNGetCurrentProject();
  if (!project) return nullptr;
  if (auto* existing = dynamic_cast<Settings*>(project->GetNamedChild(name))) return existing;
  return new Settings(project, name);
}

// The parent must be a project. ReadSettings is not virtual, so it has to be called through the
// Settings type itself; through the erase pen's type a raster pen would lose its pixel value.
template <class Settings>
TYRNObject* RestoreSettings(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  if (!parent || !name || !tree || !dynamic_cast<TYRNProject*>(parent)) return nullptr;
  auto* settings = new Settings(parent, name);
  if (settings->ReadSettings(tree)) return settings;
  settings->DestroyNow();
  return nullptr;
}

}  // namespace

// The hooks are copied, so the caller's struct need not outlive the call. Null clears both
// entries, which brings back the built-in dialog and no panel.
void TYRNSetRasterEditingHooks(const TYRNRasterEditingHooks* seams) {
  gSeams = seams ? *seams : TYRNRasterEditingHooks{};
}

// ------------------------------------------------------------ erase

TYRNEraseEditing::TYRNEraseEditing(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  // Raster pens run this constructor too, so making one registers both classes.
  mcRegisterTYRNClass("TYRNEraseEditing", "TYRNObject", CreateEraseEditing);
}

TYRNEraseEditing::~TYRNEraseEditing() = default;

int TYRNEraseEditing::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  DebugOver(1, "<%s::Seserialize> called\n", GetClassName());
  tree->AddChild(new PTNBool(kFillKey, fillPolygon));
  tree->AddChild(new PTNInteger(kWidthKey, lineWidth));
  return 1;
}

int TYRNEraseEditing::ReadSettings(const PTNSubTree* tree) {
  if (!tree) return 0;
  DebugOver(1, "<%s::Deserialize> called\n", GetClassName());
  // A missing key leaves the member as it was. A tree holding only a line width of 5 gives a new
  // pen width 5 and keeps its fill flag at 1.
  if (tree->GetChild(kFillKey)) fillPolygon = tree->GetChildAsBool(kFillKey) ? 1 : 0;
  if (tree->GetChild(kWidthKey)) lineWidth = tree->GetChildAsInteger(kWidthKey);
  return 1;
}

// ------------------------------------------------------------ raster

TYRNRasterEditing::TYRNRasterEditing(TYRNObject* parent, const char* name) : TYRNEraseEditing(parent, name) {
  mcRegisterTYRNClass("TYRNRasterEditing", "TYRNObject", CreateRasterEditing);
}

TYRNRasterEditing::~TYRNRasterEditing() = default;

// Writes the inherited settings itself instead of calling the base, so a setting added to the
// erase pen's Serialize must be added here as well.
int TYRNRasterEditing::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  DebugOver(1, "<%s::Seserialize> called\n", GetClassName());
  tree->AddChild(new PTNDouble(kValueKey, pixelValue));
  tree->AddChild(new PTNBool(kFillKey, fillPolygon));
  tree->AddChild(new PTNInteger(kWidthKey, lineWidth));
  return 1;
}

int TYRNRasterEditing::ReadSettings(const PTNSubTree* tree) {
  // The base refuses a null tree, so the tree can be used without a further test after this line.
  if (!TYRNEraseEditing::ReadSettings(tree)) return 0;
  if (tree->GetChild(kValueKey)) pixelValue = tree->GetChildAsDouble(kValueKey);
  return 1;
}

// Narrows the full float range source by source, since a value must fit them all. An 8U and a 16S
// source together give max(0, -32768) = 0 to min(255, 32767) = 255. The outputs are filled before
// the layer is looked up, so they hold the full range even when the answer is 0.
int TYRNRasterEditing::GetPixelValueRange(double* minimum, double* maximum) const {
  double low = -kFloatMax, high = kFloatMax;
  if (minimum) *minimum = low;
  if (maximum) *maximum = high;
  TYRNMapRasterLayer* layer = CurrentRasterLayer();
  if (!layer) return 0;
  // The array is the caller's to delete. A null or empty one leaves the full range and still
  // answers 1.
  std::unique_ptr<XOMArray> sources(layer->GetSourceLayers());
  for (int i = 0; sources && i < sources->GetCount(); ++i) {
    XOMObject* source = (*sources)[i];
    if (dynamic_cast<TYRNBitmapLayer*>(source)) {
      // Plain assignment does the work of narrowing here, because 0 to 1 lies inside each of the
      // ranges below.
      low = 0, high = 1;
    } else if (auto* image = dynamic_cast<TYRNImageLayer*>(source)) {
      double tlow = -kFloatMax, thigh = kFloatMax;
      switch (image->GetDataType()) {
        case TYRN_DATA_8U:
          tlow = 0, thigh = 255;
          break;
        case TYRN_DATA_16S:
          tlow = -32768, thigh = 32767;
          break;
        case TYRN_DATA_16U:
          tlow = 0, thigh = 65535;
          break;
        default:
          break;
      }
      low = std::max(low, tlow), high = std::min(high, thigh);
    }
  }
  if (minimum) *minimum = low;
  if (maximum) *maximum = high;
  return 1;
}

// Both bounds count as inside: for 8U data 255 passes and 256 does not. Without a raster layer the
// answer is 0.
int TYRNRasterEditing::IsPixelValueInRange() const {
  double low = 0, high = 0;
  return GetPixelValueRange(&low, &high) && low <= pixelValue && pixelValue <= high ? 1 : 0;
}

int TYRNRasterEditing::CheckPixelValue() {
  if (IsPixelValueInRange()) return 1;
  TYRNMapRasterLayer* layer = CurrentRasterLayer();
  char message[1024];
  std::snprintf(message, sizeof message,
                NLSLookup("@PixelValueOutOfRange:The current Pixel Value '%d' is not valid.\n\nIt is out of range "
                          "for the active layer '%s'.\n\nYou can change the Pixel Value in the Raster Editing panel."),
                static_cast<int>(pixelValue), layer && layer->GetNameRef() ? layer->GetNameRef() : "");
  auto ask = gSeams.ask ? gSeams.ask : BuiltInAsk;
  // Only the first button leads on to the panel; Cancel or a closed dialog ends the check.
  if (ask("PixelValueOutOfRangeD", "@TerravaneCentrix:Terravane Centrix", message,
          "@RasterEditingLLL:Raster Editing...|@@Cancel") != 1)
    return 0;
  // The panel is modal to the check: it answers once the user closed it.
  if (gSeams.runRasterEditPanel) gSeams.runRasterEditPanel();
  // The range is worked out anew, so a layer or value changed while the panel was open counts.
  // There is no second question if the value still does not fit.
  return IsPixelValueInRange();
}

// ------------------------------------------------------------ access

TYRNEraseEditing* GetEraseEditing() { return ProjectSettings<TYRNEraseEditing>("EraseEditing"); }
TYRNRasterEditing* GetRasterEditing() { return ProjectSettings<TYRNRasterEditing>("RasterEditing"); }

TYRNObject* CreateEraseEditing(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return RestoreSettings<TYRNEraseEditing>(parent, name, tree);
}

TYRNObject* CreateRasterEditing(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return RestoreSettings<TYRNRasterEditing>(parent, name, tree);
}

int IsActiveLayerReal() {
  TYRNMapRasterLayer* layer = CurrentRasterLayer();
  if (!layer) return 0;
  std::unique_ptr<XOMArray> sources(layer->GetSourceLayers());
  // Without this test an empty list would pass the loop and be taken for real data.
  if (!sources || sources->GetCount() < 1) return 0;
  for (int i = 0; i < sources->GetCount(); ++i) {
    auto* image = dynamic_cast<TYRNImageLayer*>(static_cast<XOMObject*>((*sources)[i]));
    // One source that is no image layer, or has another data type, settles the answer for the
    // whole layer.
    if (!image || image->GetDataType() != TYRN_DATA_32R) return 0;
  }
  return 1;
}
