// The memory, vector editing and layers pages of the options window: memory
// quotas and the vector read cache, the editing tolerances, and how new
// layers are zoomed, resampled, enhanced and given overviews.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdb/raster/resample.h"
#include "base/gdb/vector/layercache.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/viewer/appoptionpages.h"
#include "cv/viewer/appoptionspanel.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"

namespace {

using Prefs = TKVAppPreferences;

constexpr int kDefaultReadCache = 40000;

int FieldNumber(const WUXTextField* field) {
  const char* text = field ? field->GetText() : nullptr;
  return text ? std::atoi(text) : 0;
}

void ShowNumber(WUXTextField* field, int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  field->SetText(text, 0);
}

// ------------------------------------------------------------ memory

class MemoryCacheOptionArea : public AppOptionPage {
 public:
  MemoryCacheOptionArea(WUXParent* parent, const char* name, const char* title);
  void Apply() override;

 private:
  enum Row { kUndo, kTiling, kTotal, kReadCache, kRows };
  static void ButtonCB(XOMEvent* event);
  WUXTextField* fields[kRows] = {};
};

struct MemoryRow {
  const char* labelName;
  const char* label;
  const char* fieldName;
  const char* unitName;
  const char* unit;
  const char* buttonName;
  const char* button;
};
const MemoryRow kMemoryRows[] = {
    {"UndoRedoL", "@Undo_RedoL:Undo/Redo:", "UndoRedoTF", "UndoRedoKBytesL", "@@kBytes", "UndoRedoB",
     "@ClearUndo/RedoCache:Clear Undo/Redo cache"},
    {"TilingL", nullptr, "TilingTF", "TilingKBytesL", "@@kBytes", "TilingB", "@ClearTilingCache:Clear tiling cache"},
    {"TotalLimitL", "@TotalLimit:Total limit:", "TotalLimitTF", "TotalLimitKBytesL", "@@kBytes", "TotalLimitB",
     "@DefaultMemoryUsage:Default memory usage"},
    {"VectorReadCacheL", "@VectorReadCache:Vector read cache:", "VectorReadCacheTF", "VectorReadCacheShapesL",
     "@@Shapes", "VectorReadCacheB", "@DefaultReadCache:Default read cache"},
};

MemoryCacheOptionArea::MemoryCacheOptionArea(WUXParent* parent, const char* name, const char* title)
    : AppOptionPage(parent, name, title) {
  SetHelpTopic("Vezide_Rozezi|App_Option_Panel|Memory_Cache");
  const int32_t stored[kRows] = {Prefs::GetMemCacheUndoRedo(), Prefs::GetMemTiling(), Prefs::GetMemTotalLimit(),
                                 Prefs::GetGDBReadCacheSize()};
  WUXElement* cells[kRows * 4] = {};
  for (int i = 0; i < kRows; ++i) {
    const MemoryRow& row = kMemoryRows[i];
    const std::string label = row.label ? std::string(NLSLookup(row.label)) : OptionLabelText("@@Tiling");
    cells[i * 4] = new WUXLabel(this, row.labelName, wuxText, label.c_str(), wuxEnd);
    fields[i] = new WUXTextField(this, row.fieldName, wuxMaxChars, 6, wuxEnd);
    ShowNumber(fields[i], stored[i]);
    cells[i * 4 + 1] = fields[i];
    cells[i * 4 + 2] = new WUXLabel(this, row.unitName, wuxText, row.unit, wuxEnd);
    auto* button = new WUXButton(this, row.buttonName, wuxText, row.button, wuxEnd);
    button->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, reinterpret_cast<void*>(intptr_t(i)));
    cells[i * 4 + 3] = button;
  }
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, cells[0], wuxElement, cells[1], wuxElement, cells[2], wuxElement,
                 cells[3], wuxElement, cells[4], wuxElement, cells[5], wuxElement, cells[6], wuxElement, cells[7],
                 wuxElement, cells[8], wuxElement, cells[9], wuxElement, cells[10], wuxElement, cells[11], wuxElement,
                 cells[12], wuxElement, cells[13], wuxElement, cells[14], wuxElement, cells[15], wuxEnd);
}

// The buttons act at once: the caches are emptied, the defaults shown.
void MemoryCacheOptionArea::ButtonCB(XOMEvent* event) {
  auto* page = static_cast<MemoryCacheOptionArea*>(event->GetTarget());
  const int row = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
  TYRNMemoryManager* manager = nullptr;
  if (row == kUndo) manager = TYRNUndoManager::Get();
  if (row == kTiling) manager = TYRNTileManager::GetDefaultManager();
  if (row == kTotal) ShowNumber(page->fields[kTotal], TYRNMemoryManager::GetDefaultMemoryLimit() / 1024);
  if (row == kReadCache) ShowNumber(page->fields[kReadCache], kDefaultReadCache);
  if (!manager) return;
  const int64_t freed = manager->DiscardOldMem(-1);
  char text[256];
  std::snprintf(text, sizeof text, NLSLookup("@AppMessageMemDiscarded:Discarded %d byte(s)"), static_cast<int>(freed));
  if (TKVApp* app = GetTKVApp()) app->ShowMessage(text, 0, 0);
}

// These defaults follow the memory in force, so the stored text is what
// decides a write (the setters write only a differing text).
void MemoryCacheOptionArea::Apply() {
  const int undo = FieldNumber(fields[kUndo]);
  if (TYRNUndoManager* manager = TYRNUndoManager::Get()) {
    manager->SetMemQuota(int64_t(undo) * 1024);
    Prefs::SetMemCacheUndoRedo(undo);
  }
  const int tiling = FieldNumber(fields[kTiling]);
  if (TYRNTileManager* manager = TYRNTileManager::GetDefaultManager()) {
    manager->SetMemQuota(int64_t(tiling) * 1024);
    Prefs::SetMemTiling(tiling);
  }
  // A limit below a megabyte is dropped; the stored one follows the limit
  // in force either way.
  const int total = FieldNumber(fields[kTotal]);
  if (total >= 1024) TYRNMemoryManager::SetTotalMemLimit(int64_t(total) * 1024, 1);
  Prefs::SetMemTotalLimit(int32_t(TYRNMemoryManager::GetTotalMemLimit() / 1024));
  const int shapes = FieldNumber(fields[kReadCache]);
  if (shapes >= kDefaultReadCache) Prefs::SetGDBReadCacheSize(shapes);
}

// ------------------------------------------------------------ vector editing

constexpr const char* kToleranceUnits = "@ScreenPixels:Screen Pixels|@@Meters|@@Feet";

// A stored tolerance in its own unit; one not above 0 reads as 0.
double StoredTolerance(const char* key, double absent) {
  const char* text = WPrefFetch(key);
  if (!text || !*text) return absent;
  const double value = std::atof(text);
  return value > 0.0 ? value : 0.0;
}

class VectorEditingOptionArea : public AppOptionPage {
 public:
  VectorEditingOptionArea(WUXParent* parent, const char* name, const char* title);
  void Apply() override;

 private:
  static void ToleranceCB(XOMEvent* event);
  WUXTextField* snap = nullptr;
  WUXOptionMenu* snapUnit = nullptr;
  WUXCheckBox* snapDefault = nullptr;
  WUXTextField* search = nullptr;
  WUXTextField* weed = nullptr;
  WUXOptionMenu* weedUnit = nullptr;
};

WUXTextField* ToleranceField(WUXParent* parent, const char* name, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return new WUXTextField(parent, name, wuxMaxChars, 10, wuxText, text, wuxEnd);
}

VectorEditingOptionArea::VectorEditingOptionArea(WUXParent* parent, const char* name, const char* title)
    : AppOptionPage(parent, name, title) {
  SetHelpTopic("Vezide_Rozezi|App_Option_Panel|Vector_Editing");
  auto* snapArea = new WUXArea(this, "SnapA", wuxEnd);
  auto* snapLabel = new WUXLabel(snapArea, "SnapL", wuxText, "@SnapTolerance:Snap tolerance:", wuxEnd);
  snap = ToleranceField(snapArea, "SnapTF", StoredTolerance("SnapTolerance", 5.0));
  snapUnit = new WUXOptionMenu(snapArea, "SnapOM", wuxTokenString, kToleranceUnits, wuxEnd);
  snapUnit->SetSelection(Prefs::GetSnapToleranceUnit(), 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, snapLabel, wuxElement, snap, wuxElement, snapUnit, wuxEnd);
  auto* snapSub = new WUXArea(this, "SnapSubA", wuxEnd);
  auto* gap = new WUXLabel(snapSub, "TmpL", wuxText, "", wuxEnd);
  snapDefault =
      new WUXCheckBox(snapSub, "SnapWhileDigitizingCB", wuxText, "@SnapAutomatically:Snap automatically", wuxEnd);
  snapDefault->SetPressed(Prefs::GetSnapDefault(), 0);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, gap, wuxElement, snapDefault, wuxEnd);
  auto* searchArea = new WUXArea(this, "SearchA", wuxEnd);
  auto* searchLabel = new WUXLabel(searchArea, "SearchL", wuxText, "@SearchTolerance:Search tolerance:", wuxEnd);
  search = ToleranceField(searchArea, "SearchTF", StoredTolerance("SearchTolerance", 5.0));
  // The search tolerance is always in screen pixels.
  auto* searchUnit = new WUXOptionMenu(searchArea, "SearchOM", wuxTokenString, "@ScreenPixels:Screen Pixels", wuxEnd);
  searchUnit->SetSensitive(0);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, searchLabel, wuxElement, search, wuxElement, searchUnit, wuxEnd);
  auto* weedArea = new WUXArea(this, "WeedVerticesA", wuxEnd);
  auto* weedLabel =
      new WUXLabel(weedArea, "WeedVerticesL", wuxText, "@WeedVerticesTolerance:Weed vertices tolerance:", wuxEnd);
  weed = ToleranceField(weedArea, "WeedVerticesTF", StoredTolerance("WeedTolerance", 0.0));
  weedUnit = new WUXOptionMenu(weedArea, "WeedVerticesOM", wuxTokenString, kToleranceUnits, wuxEnd);
  weedUnit->SetSelection(Prefs::GetWeedToleranceUnit(), 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, weedLabel, wuxElement, weed, wuxElement, weedUnit, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, snapArea, wuxElement, snapSub, wuxElement, searchArea, wuxElement,
                 weedArea, wuxEnd);
  for (WUXTextField* field : {snap, search, weed})
    field->AddCallback(WUXValueChangedEvent::Code, ToleranceCB, EvImmediate, this, nullptr);
}

void VectorEditingOptionArea::ToleranceCB(XOMEvent* event) {
  auto* page = static_cast<VectorEditingOptionArea*>(event->GetTarget());
  auto* field = dynamic_cast<WUXTextField*>(event->GetSource());
  if (!field || !field->GetText()) return;
  const double value = std::atof(field->GetText());
  if (field == page->search) {
    if (value < 2.0) field->SetText("2.0", 0);
  } else if (value < 0.0) {
    field->SetText("0.0", 0);
  }
}

void VectorEditingOptionArea::Apply() {
  const auto real = [](const WUXTextField* field) { return field->GetText() ? std::atof(field->GetText()) : 0.0; };
  const auto storeReal = [](const char* key, double value, void (*set)(double)) {
    const char* stored = WPrefFetch(key);
    if (!stored || std::atof(stored) != value) set(value);
  };
  storeReal("SnapTolerance", real(snap), Prefs::SetSnapTolerance);
  StoreIfDifferent(Prefs::GetSnapToleranceUnit, Prefs::SetSnapToleranceUnit, snapUnit->GetSelection());
  StoreIfDifferent(Prefs::GetSnapDefault, Prefs::SetSnapDefault, snapDefault->GetPressed() ? 1 : 0);
  storeReal("SearchTolerance", real(search), Prefs::SetSearchTolerance);
  StoreIfDifferent(Prefs::GetSearchToleranceUnit, Prefs::SetSearchToleranceUnit, 0);
  storeReal("WeedTolerance", real(weed), Prefs::SetWeedTolerance);
  StoreIfDifferent(Prefs::GetWeedToleranceUnit, Prefs::SetWeedToleranceUnit, weedUnit->GetSelection());
}

// ------------------------------------------------------------ layers

// The enhancement menu's items and the codes they stand for.
struct Enhancement {
  const char* item;
  int code;
};
const Enhancement kEnhancements[] = {{"@@None", 1},      {"@@Linear", 2},       {"@@Root", 4},
                                     {"@@Adaptive", 11}, {"@@Equalization", 3}, {"@@Infrequency", 5}};

class ImageryOptionArea : public AppOptionPage {
 public:
  ImageryOptionArea(WUXParent* parent, const char* name, const char* title);
  void Apply() override;

 private:
  WUXOptionMenu* zoom = nullptr;
  WUXCheckBox* oneToOne = nullptr;
  WUXOptionMenu* resample = nullptr;
  WUXOptionMenu* enhancement = nullptr;
  WUXOptionMenu* overview = nullptr;
};

ImageryOptionArea::ImageryOptionArea(WUXParent* parent, const char* name, const char* title)
    : AppOptionPage(parent, name, title) {
  SetHelpTopic("Vezide_Rozezi|App_Option_Panel|Layers");
  auto* zoomArea = new WUXArea(this, "LoadingZoomA", wuxEnd);
  auto* zoomLabel = new WUXLabel(zoomArea, "LoadingZoomL", wuxText, "@WhenLoadingZoom:When loading", wuxEnd);
  zoom = new WUXOptionMenu(zoomArea, "LoadingZoomOM", wuxTokenString,
                           "@ZoomToOverview:Zoom to Overview|@ZoomToFullLayerExtents:Zoom to Full Extents of "
                           "Layer|@ZoomUnchanged:Don't Change the Zoom",
                           wuxEnd);
  zoom->SetSelection(Prefs::GetZoomLoadingMethod() - 1, 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, zoomLabel, wuxElement, zoom, wuxEnd);

  auto* oneArea = new WUXArea(this, "OneToOneA", wuxEnd);
  auto* comment = new WUXLabel(oneArea, "ImgComment1To1L", wuxText,
                               "@ImgComment1To1:You can also specify that when loading rasters,\none screen pixel "
                               "will correspond to one raster pixel.",
                               wuxEnd);
  oneToOne = new WUXCheckBox(oneArea, "LoadRasters1To1CB", wuxText,
                             "@LoadRastersAt1To1Resolution:Load Rasters at 1:1 resolution", wuxEnd);
  oneToOne->SetPressed(Prefs::GetZoomOnetoOne(), 0);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, comment, wuxElement, oneToOne, wuxEnd);

  auto* rasters = new WUXArea(this, "RastersA", wuxTitle, "@@Rasters", wuxEnd);
  auto* resampleLabel = new WUXLabel(rasters, "DefaultResamplingMethodL", wuxText,
                                     "@DefaultResamplingMethod:Default resampling method:", wuxEnd);
  const std::string methods = JoinOptionItems(GDBResampleMethodNames());
  resample = new WUXOptionMenu(rasters, "DefaultResamplingMethodOM", wuxTokenString, methods.c_str(), wuxEnd);
  resample->SetSelection(Prefs::GetResampleMethod() - 1, 0, 0);
  auto* enhanceLabel = new WUXLabel(rasters, "DefaultVisualEnhancementL", wuxText,
                                    "@DefaultVisualEnhancement:Default visual enhancement:", wuxEnd);
  std::string items;
  for (const Enhancement& e : kEnhancements) items += (items.empty() ? "" : "|") + std::string(e.item);
  enhancement = new WUXOptionMenu(rasters, "DefaultVisualEnhancementOM", wuxTokenString, items.c_str(), wuxEnd);
  const int code = Prefs::GetDefaultEnhancement();
  for (int i = 0; i < static_cast<int>(sizeof kEnhancements / sizeof kEnhancements[0]); ++i)
    if (kEnhancements[i].code == code) enhancement->SetSelection(i, 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, resampleLabel, wuxElement, resample, wuxElement, enhanceLabel,
                 wuxElement, enhancement, wuxEnd);

  auto* overviewArea = new WUXArea(this, "OverviewMethodA", wuxTitle, "@OverviewMethod:Default Overview", wuxEnd);
  auto* overviewLabel =
      new WUXLabel(overviewArea, "OverviewMethodL", wuxText, "@OverviewGeneration:Overview generation method:", wuxEnd);
  overview =
      new WUXOptionMenu(overviewArea, "OverviewMethodOM", wuxTokenString,
                        "@NearestNeighbor:Nearest Neighbor|@BlockAverage:Block Average|@BlockMode:Block Mode", wuxEnd);
  overview->SetSelection(Prefs::GetOverviewGeneration(), 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, overviewLabel, wuxElement, overview, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, zoomArea, wuxElement, oneArea, wuxElement, rasters, wuxElement,
                 overviewArea, wuxEnd);
}

void ImageryOptionArea::Apply() {
  StoreIfDifferent(Prefs::GetZoomLoadingMethod, Prefs::SetZoomLoadingMethod, zoom->GetSelection() + 1);
  StoreIfDifferent(Prefs::GetZoomOnetoOne, Prefs::SetZoomOnetoOne, oneToOne->GetPressed() ? 1 : 0);
  StoreIfDifferent(Prefs::GetResampleMethod, Prefs::SetResampleMethod, resample->GetSelection() + 1);
  const int index = enhancement->GetSelection();
  if (index >= 0 && index < static_cast<int>(sizeof kEnhancements / sizeof kEnhancements[0]))
    StoreIfDifferent(Prefs::GetDefaultEnhancement, Prefs::SetDefaultEnhancement, kEnhancements[index].code);
  StoreIfDifferent(Prefs::GetOverviewGeneration, Prefs::SetOverviewGeneration, overview->GetSelection());
}

}  // namespace

AppOptionPage* MakeMemoryCacheOptionArea(WUXParent* parent, const char* name, const char* title) {
  return new MemoryCacheOptionArea(parent, name, title);
}
AppOptionPage* MakeVectorEditingOptionArea(WUXParent* parent, const char* name, const char* title) {
  return new VectorEditingOptionArea(parent, name, title);
}
AppOptionPage* MakeImageryOptionArea(WUXParent* parent, const char* name, const char* title) {
  return new ImageryOptionArea(parent, name, title);
}
