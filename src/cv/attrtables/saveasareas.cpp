// The grey-scale and RGB save-as areas: the output channels they find or make, the copy that converts the type and
// scales each value, the re-pointing of the map layer; and the output layer properties window.
#include "cv/attrtables/saveasareas.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/gdb/core/formatcaps.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/textutil.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/rsttable.h"
#include "base/proj/projinfo.h"
#include "base/raster/imagescaling.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/layerviewer.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/mapmodel/styleduos.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/fmcombos.h"
#include "cv/panels/formatselect.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/monitor.h"
#include "wux/yxt/yxtfilecombo.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Saves a map layer, a symbol set or a style table under a name and format chosen in a panel.
// Channel, bitmap and vector saves take one path: OutputFile opens or creates the file, the area
// finds or makes the output in it, the data is copied and committed, a new file is moved into
// place and reopened, and the map layer is pointed at the result or gets a neighbour in another
// coordinate system. Symbol sets and style tables write a file of their own. One shared properties
// window, held in this pointer, edits a single channel output at a time and returns its values
// through an event.
OutputLayerPropertiesPanel* gPropertiesPanel = nullptr;

constexpr int kWarning = 3;
// The order matters: ShowProperties and PanelValueCB turn a menu position into a type code by
// adding one, and back by subtracting one. Choosing "32 Bit Real" at position 3 stores 4, so an
// entry put in the middle would shift the types after it.
constexpr const char* kTypeList = "8 Bit Unsigned|16 Bit Signed|16 Bit Unsigned|32 Bit Real";
// These texts are also the stored method names. Save compares them with NONE, VISUAL and POW 2 and
// passes them on as the scaling function, so a changed spelling here changes which branch is taken
// there.
constexpr const char* kScalingList = "NONE|LIN|SQR|ROOT|POW 1|POW 2|LOG|NQ|EQ|VISUAL";
// Indexed by gun, red first, and kept in step with kLUTPorts, so that one index picks the image
// port and the table port of the same colour.
constexpr const char* kImagePorts[3] = {"RedImage", "GreenImage", "BlueImage"};
constexpr const char* kLUTPorts[3] = {"RedLUT", "GreenLUT", "BlueLUT"};

// The value travels to ButtonCB as callback data, cast to a pointer and back to an integer.
enum PanelButton { kOk, kCancel, kHelp };

// A null screen drops the message; the refusal itself still reaches the caller through the return
// value of the save.
void Warn(WUXDisplay* screen, const char* message) {
  if (screen) screen->PopupDialog(kWarning, "@@Warning", message, "@@OK", 1);
}

std::string Colon(const char* key) {
  const HeapText text(HSPrintf("%s:", NLSLookup(key)));
  return text.get();
}

// Hands the menu back through the pointer and returns the row around label and menu.
// ShowProperties hides a whole line by way of the menu's parent, so the menu has to stay a direct
// child of this row.
WUXArea* Row(WUXParent* parent, const char* area, const char* labelName, const char* key, const char* menuName,
             const char* list, WUXOptionMenu** menu) {
  auto* row = new WUXArea(parent, area, wuxMargin, 0, wuxEnd);
  auto* label = new WUXLabel(row, labelName, wuxText, Colon(key).c_str(), wuxEnd);
  *menu = new WUXOptionMenu(row, menuName, wuxTokenString, list, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, label, wuxElement, *menu, wuxEnd);
  return row;
}

// A byte channel's table is a plain look-up table, any other a
// break-point one: the source's type decides, not the output's.
int LUTKindOf(int sourceType) { return sourceType == GDB_CHAN_8U ? GDB_SEG_LUT : GDB_SEG_BREAKPOINT_LUT; }

// VISUAL counts as scaled here too. Code that treats the two differently has to ask Visual as
// well, as Save does when it chooses between the shown table and a scaling lookup.
bool Scaled(const std::string& method) { return strcasecmp(method.c_str(), "NONE") != 0; }
bool Visual(const std::string& method) { return strcasecmp(method.c_str(), "VISUAL") == 0; }

// The colour table a pseudo-colour layer shows: a table itself, or that
// of a table layer.
const TYRNPCT* ShownPCT(TYRNMapLayer* layer) {
  // No layer, no port and an empty port all end in null, which WriteLUT takes as nothing to copy.
  TYRNMapLayerPort* bound = layer ? layer->FindPort("PCT") : nullptr;
  TYRNObject* object = bound ? bound->GetObject() : nullptr;
  if (auto* pct = dynamic_cast<TYRNPCT*>(object)) return pct;
  if (auto* pctLayer = dynamic_cast<TYRNPCTLayer*>(object)) return pctLayer->GetPCTRef();
  return nullptr;
}

// The table a look-up port shows: a table itself, or that of a table layer.
const TYRNLUT* ShownLUT(TYRNMapLayer* layer, const char* port) {
  TYRNMapLayerPort* bound = layer ? layer->FindPort(port) : nullptr;
  TYRNObject* object = bound ? bound->GetObject() : nullptr;
  if (auto* lut = dynamic_cast<TYRNLUT*>(object)) return lut;
  if (auto* lutLayer = dynamic_cast<TYRNLUTLayer*>(object)) return lutLayer->GetLUTRef();
  return nullptr;
}

// The array is deleted on return while the layer found in it stays in use, so the caller borrows
// the layer and must not delete it. A position out of range, or a source that is not an image
// layer, gives null, and callers have to test for that.
TYRNImageLayer* SourceAt(TYRNMapLayer* layer, int position) {
  std::unique_ptr<XOMArray> sources(layer ? layer->GetSourceLayers() : nullptr);
  if (!sources || position < 0 || position >= sources->GetCount()) return nullptr;
  return dynamic_cast<TYRNImageLayer*>(static_cast<TYRNObject*>((*sources)[position]));
}

// What the copy does to each value of one output: a table's value, a
// scaling's value, or nothing.
struct PixelMapping {
  // Neither pointer is owned. Save sets at most one of them for an output; with both null it
  // passes no strip callback to the copy, and the values go through unchanged.
  const TYRNLUT* lut = nullptr;
  const ScalingLookupInfo* lookup = nullptr;
};

double Mapped(const PixelMapping& m, double value) {
  if (m.lut) return m.lut->LookUp(value);
  if (m.lookup) return ScalingMethodLookup(m.lookup, value);
  return value;
}

// The strips come as bytes, 32-bit integers (both 16-bit types) or 32-bit
// reals. A table gives reals: they go back to the nearest whole value for
// an integer strip.
void MapStrip(int width, int lines, int dataType, void* buffer, void* data) {
  // The pointer has to be the PixelMapping that Save gives to GDBChanCopy. That object is local to
  // one turn of Save's loop, which is long enough because the copy has ended before the turn does.
  const auto& m = *static_cast<const PixelMapping*>(data);
  // The product is taken in 64 bits: a block of 50000 by 50000 has 2,500,000,000 values, more than
  // a 32-bit int can count.
  const int64_t n = static_cast<int64_t>(width) * lines;
  if (dataType == GDB_CHAN_32R) {
    auto* values = static_cast<float*>(buffer);
    for (int64_t i = 0; i < n; ++i) values[i] = static_cast<float>(Mapped(m, values[i]));
  } else if (dataType == GDB_CHAN_8U) {
    auto* values = static_cast<uint8_t*>(buffer);
    for (int64_t i = 0; i < n; ++i) {
      // Adding a half before the cast rounds to the nearest byte, and the clamp keeps the cast in
      // range: 12.6 becomes 13.1 and is stored as 13, -3 is stored as 0 and 300 as 255. Without
      // the clamp an out-of-range value could not be converted to a byte reliably.
      const double v = Mapped(m, values[i]) + 0.5;
      values[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
  } else {
    auto* values = static_cast<int32_t*>(buffer);
    // The floor makes rounding right for negative values of signed channels. For -2.7 the sum is
    // -2.2 and the floor gives -3, where a plain cast would cut towards zero and give -2.
    for (int64_t i = 0; i < n; ++i) values[i] = static_cast<int32_t>(std::floor(Mapped(m, values[i]) + 0.5));
  }
}

// Adapts the mask function to the strip callback's signature. Here the data pointer is the input
// layer, not a PixelMapping, so the two callbacks cannot share their argument, and a masked copy
// applies no value mapping.
void MaskStrip(int width, int lines, int dataType, void* buffer, void* data) {
  LYRSaveAsEntry::MaskUnselectedPixels(width, lines, dataType, buffer, static_cast<TYRNRasterLayer*>(data));
}

// The type the values travel in: wide enough for both ends, so that a
// byte channel scaled into 16 bits is not cut to bytes on the way.
int CopyType(int sourceType, int outputType) {
  // Byte to byte travels as bytes, a real number at either end makes it reals, and the other
  // integer pairs go as 16 bits. A 16-bit source written to a byte channel therefore reaches the
  // scaling with its full values, and is reduced only afterwards.
  if (sourceType == GDB_CHAN_32R || outputType == GDB_CHAN_32R) return GDB_CHAN_32R;
  if (sourceType != GDB_CHAN_8U || outputType != GDB_CHAN_8U) return GDB_CHAN_16U;
  return GDB_CHAN_8U;
}

// Two files whose layers need no reprojection between them; a file
// without a system (none, or pixel coordinates, which a format without
// them stores as metres) goes with any.
int SameGeosys(TYRNFile* a, TYRNFile* b) {
  // Missing information counts as a match: a null file, a file without a georeference, or a
  // projection whose system is empty or starts with PIX in any case. Only two real systems are
  // compared. A result of 0 makes Save add a new map layer instead of replacing the source in the
  // old one.
  TYRNGeoref* first = a ? a->GetGeorefRef() : nullptr;
  TYRNGeoref* second = b ? b->GetGeorefRef() : nullptr;
  auto pixels = [](const TYRNGeoref* georef) {
    const ProjInfo_t* projection = georef->GetProjectionRef();
    return !projection || strncasecmp(projection->geosys, "PIX", 3) == 0 || !projection->geosys[0];
  };
  return !first || !second || pixels(first) || pixels(second) || first->IsGeosysCompatible(second);
}

// Null when no project is current. The channel, bitmap and vector saves test this before they
// touch a file, because finishing a new file needs the manager to close and reopen it.
FMFileManager* Files() {
  TYRNProject* project = TYRNGetCurrentProject();
  return project ? project->GetFileManager() : nullptr;
}

// Closes by way of the file manager's entry, looked up by file handle, so that the project does
// not keep an entry for a file that is gone. A null file, or one the manager does not know, is
// left alone.
void CloseMade(TYRNFile* file) {
  FMFileManager* files = Files();
  FMGDBFile* entry = files && file ? files->FindByHandle(file->GetFilePointer()) : nullptr;
  if (entry) files->CloseFile(entry->GetFileId(), 1);
}

// The two boxes under the input that limit a save to the selected shapes
// and to the fields highlighted in the layer's attribute table, each
// telling how many of how many there are.
void AddSelectionBoxes(WUXParent* area, WUXElement* above, GDBLayer_t* table, WUXElement** selectionBox,
                       WUXElement** fieldsBox, int* selectedFields) {
  // The highlighted fields come from a function that may not be set; with none, or when it reports
  // failure, the count is 0. Only the count is used here, so the column list is freed at once. The
  // caller keeps the count to decide whether the fields box can be pressed.
  int* columns = nullptr;
  *selectedFields = 0;
  if (LYRHighlightedColumnsFunc highlighted = LYRGetHighlightedColumnsFunc())
    if (!highlighted(table, &columns, selectedFields)) *selectedFields = 0;
  std::free(columns);
  const HeapText shapesText(
      HSPrintf(NLSLookup("@SaveSelectedShapesOnly:Save selected shapes only (%d of %d shapes selected)"),
               GDBGetLayerSelectionCount(table), GDBGetNumShapes(table)));
  *selectionBox = new WUXCheckBox(area, "SelectionCB", wuxText, shapesText.get(), wuxTopAttach, above, wuxEnd);
  const HeapText fieldsText(
      HSPrintf(NLSLookup("@SaveSelectedFieldsOnly:Save selected fields only (%d of %d fields selected)"),
               *selectedFields, GDBGetNumFields(table)));
  *fieldsBox =
      new WUXCheckBox(area, "SelectedFieldsCB", wuxText, fieldsText.get(), wuxTopAttach, *selectionBox, wuxEnd);
}

// The file's segments of the kind: how many, and the first of them.
int CountSegments(FILE* fp, int kind, int* first) {
  // Starting after segment 0 gives the first segment, and each result is the starting point for
  // the next. When the file has none of the kind, the first number stays 0, which the callers'
  // takeFirst reads as no layer to take.
  int n = 0;
  *first = 0;
  for (int s = IMPWithoutFatal([&] { return GDBSegNext(fp, kind, 0); }); s > 0;
       s = IMPWithoutFatal([&] { return GDBSegNext(fp, kind, s); })) {
    if (!*first) *first = s;
    ++n;
  }
  return n;
}

// A null box counts as not pressed, which covers a vector area built for a layer without a table,
// where no boxes are made.
int Checked(WUXElement* box) { return box && static_cast<WUXCheckBox*>(box)->GetPressed(); }

// The "Saving" monitor of one save, the save's progress shown in it; gone
// on every way out.
class SaveMonitor {
 public:
  using Reporter = void (*)(WUXElement* monitor, int parts, double done);
  // Without a display no window is made and the reporter is never told of one. Otherwise the
  // reporter is handed the monitor here, so that the progress calls of the copy routines have a
  // window to move.
  SaveMonitor(WUXElement* under, Reporter report) : report(report) {
    WUXDisplay* display = under ? under->GetDisplay() : nullptr;
    if (!display) return;
    monitor = new WUXMonitor(display, "LyrSaveAsM", wuxText, "@@Saving", wuxEnd);
    monitor->Popup(0, static_cast<WUXWindow*>(nullptr));
    monitor->SetValue(0.0);
    report(monitor, 1, 0.0);
  }
  ~SaveMonitor() {
    // The reporter is given null before the window is destroyed, so that a later progress call
    // cannot reach a monitor that no longer exists. This runs even when no monitor was made.
    report(nullptr, 1, 0.0);
    if (!monitor) return;
    monitor->SetValue(1.0);
    monitor->DestroyNow();
  }
  SaveMonitor(const SaveMonitor&) = delete;
  SaveMonitor& operator=(const SaveMonitor&) = delete;
  // Part `part` of `parts` starts.
  void Part(int part, int parts) { report(monitor, parts, parts > 0 ? static_cast<double>(part) / parts : 0.0); }

 private:
  Reporter report;
  WUXMonitor* monitor = nullptr;
};

// The file a save writes: one the project has open for writing, which
// takes the layer beside what it holds, or a new one, written apart while
// it replaces an existing file so that a failed save loses nothing. A new
// file not finished goes again with its owner.
class OutputFile {
 public:
  // An OutputFile cannot be copied: two owners would both close the same new file and both hold
  // its staged replacement.
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() {
    // A save that returns early closes its new file here. The body of a destructor runs before the
    // members go, so the file is closed before the staged output behind it is destroyed. A file
    // the project already had open is not closed, because made stays 0 for it.
    if (made && !finished) CloseMade(file);
  }
  // 0 when there is none: the user refused, or a message said why.
  int Open(LYRSaveAsEntry* area, TYRNFile* source, int format, int channels, int type) {
    // Three outcomes: an existing file the project can write to is used as it is, a refusal gives
    // 0, and anything else starts a staged file. The name is kept in the object because Finish
    // needs it again to open the finished file.
    name = area->OutputFileName();
    if (name.empty() || !source) return 0;
    if (DKCheck(name.c_str())) {
      int replace = 0;
      // The answer comes in two parts. A returned file means the layer goes into it beside its
      // other content; null with replace set means the user agreed to a full replacement; null
      // without it ends the save.
      file = area->CheckExistingOutputFile(source, &replace);
      if (file) return 1;
      if (!replace) return 0;
    }
    staged = std::make_unique<SVLStagedOutput>(name.c_str(), format, 1);
    if (!staged->Path()) return 0;
    // The new file is created under the staged path, not under the name the user typed. Until
    // Finish commits it, the typed name still leads to the old file, if there was one.
    file = area->CreateOutputFile(source, channels, type, staged->Path());
    made = file != nullptr;
    return made;
  }
  TYRNFile* File() const { return file; }
  int IsNew() const { return made; }
  // The complete new file in its place and open there again (an open
  // file answers itself); null when that failed.
  TYRNFile* Finish() {
    if (!made) return file;
    // Marked before closing so that the destructor does not close the file a second time, even
    // when the commit or the reopening below fails.
    finished = 1;
    CloseMade(file);
    // Pointers to the file and its layers are dead from here on. Callers therefore write down the
    // channel or segment numbers before Finish and fetch the layers again from the file it
    // returns.
    file = nullptr;
    FMFileManager* files = Files();
    // The file has to be closed before it can be moved into place, and moved before it is opened
    // under its final name. A negative id from the manager means that it could not be opened.
    if (!staged->Commit() || !files) return nullptr;
    const int id = IMPWithoutFatal([&] { return files->OpenForDisplay(name.c_str()); });
    return id >= 0 ? files->GetTYRNFile(id) : nullptr;
  }

 private:
  std::unique_ptr<SVLStagedOutput> staged;
  std::string name;
  TYRNFile* file = nullptr;
  int made = 0;
  int finished = 0;
};

}  // namespace

// ------------------------------------------------------------ the properties window

OutputLayerPropertiesPanel::OutputLayerPropertiesPanel(WUXParent* parent)
    : WUXWindow(parent, "OutputLayerPropertiesP", wuxTitle, "@OutputLayerProperties:Output Layer Properties", wuxEnd) {
  // The panel enters itself in the slot, so that Instance and the button callback find it. Callers
  // should go through Current or Instance each time instead of keeping a pointer, since End
  // destroys the panel after each showing.
  gPropertiesPanel = this;
  inputRow = Row(this, "InputLayerA", "InputLayerL", "@InputLayer:Input Layer", "InputLayerOM", "", &inputMenu);
  WUXArea* typeRow =
      Row(this, "OutputTypeA", "OutputTypeL", "@OutputType:Output Type", "OutputTypeOM", kTypeList, &typeMenu);
  WUXArea* scalingRow = Row(this, "ScalingA", "ScalingL", "@@Scaling", "ScalingOM", kScalingList, &scalingMenu);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, inputRow, wuxElement, typeRow, wuxElement, scalingRow, wuxEnd);
  auto add = [this](const char* name, const char* text, PanelButton which) {
    return AddActionButton(name, wuxText, text, wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, ButtonCB,
                           wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(intptr_t{which}), wuxEnd);
  };
  okButton = add("OkB", "@@OK", kOk);
  add("CancelB", "@@Cancel", kCancel);
  add("HelpB", "@@Help", kHelp);
  AddCallback(WUXPopupEvent::Code, PopupCB, EvImmediate, nullptr, this);
  AddCallback(WUXPopdownEvent::Code, PopdownCB, EvImmediate, nullptr, this);
  AddCallback(WUXCloseRequestEvent::Code, PopdownCB, EvImmediate, nullptr, this);
}

// End has already emptied the slot when the panel ends in the usual way, and a newer panel may
// have taken it since. The comparison keeps this destructor from clearing the newer one's entry.
OutputLayerPropertiesPanel::~OutputLayerPropertiesPanel() {
  Follow(nullptr);
  if (gPropertiesPanel == this) gPropertiesPanel = nullptr;
}

OutputLayerPropertiesPanel* OutputLayerPropertiesPanel::Current() { return gPropertiesPanel; }

// Returns the existing panel even when it is on the screen, so a caller that wants to fill it has
// to check IsShowing first, as ShowProperties does. Without a display there is no panel and the
// result is null.
OutputLayerPropertiesPanel* OutputLayerPropertiesPanel::Instance(WUXElement* parent) {
  if (gPropertiesPanel) return gPropertiesPanel;
  WUXDisplay* screen = parent ? parent->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  return screen ? new OutputLayerPropertiesPanel(screen) : nullptr;
}

// Keeps at most one object watched: the callback is taken off the old one before the new one gets
// it. Passing null stops the watching, which End and the destructor do so that no callback is left
// pointing at a panel that is gone.
void OutputLayerPropertiesPanel::Follow(XOMEvObject* project) {
  if (followed == project) return;
  if (followed) followed->RemoveCallback(-1, ProjectGoneCB, EvAny, nullptr, this);
  followed = project;
  if (followed) followed->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, nullptr, this);
}

void OutputLayerPropertiesPanel::ButtonCB(XOMEvent* event) {
  // There is one panel: its buttons act on it.
  OutputLayerPropertiesPanel* panel = gPropertiesPanel;
  if (!panel) return;
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kOk:
      // The area that filled the panel stores its values on this event.
      panel->SendEvent(new WUXValueChangedEvent(panel));
      // The close comes after the event because PanelValueCB reads the menus, the combo and the
      // check box, and these are destroyed with the panel.
      panel->Close();
      break;
    case kCancel:
      panel->Close();
      break;
    default:
      YXTShowHelp("Vezide_Rozezi|Output_Layer_Properties_Panel");
      break;
  }
}

// The project is looked up at each showing, so the panel watches the one that is current then, not
// the one at construction.
void OutputLayerPropertiesPanel::PopupCB(XOMEvent* event) {
  static_cast<OutputLayerPropertiesPanel*>(event->GetUserData())->Follow(TYRNGetCurrentProject());
}

// A window that the screen never showed gets no popdown to end it.
void OutputLayerPropertiesPanel::Close() {
  // A visible panel is only popped down here; the popdown event then leads to End through
  // PopdownCB. Calling End directly in that case would destroy the window while it is still up.
  if (IsRealized() && IsShowing())
    Popdown();
  else
    End();
}

// Each showing builds the panel anew: what an area put in it never
// outlives the showing.
void OutputLayerPropertiesPanel::End() {
  // The project and the panel's own callbacks are let go before Destroy, so that events sent
  // during destruction do not come back into End. The slot is emptied too, and the next Instance
  // call builds a fresh panel.
  Follow(nullptr);
  RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  if (gPropertiesPanel == this) gPropertiesPanel = nullptr;
  Destroy();
}

void OutputLayerPropertiesPanel::PopdownCB(XOMEvent* event) {
  // Serves two events. A close request has not taken the window down yet and goes through Close; a
  // popdown has, and goes straight to End. Sending the popdown to Close would not be wrong in its
  // result, but a close request sent to End would skip the popdown.
  auto* panel = static_cast<OutputLayerPropertiesPanel*>(event->GetUserData());
  if (event->GetCode() == WUXCloseRequestEvent::Code)
    panel->Close();
  else
    panel->End();
}

void OutputLayerPropertiesPanel::ProjectGoneCB(XOMEvent* event) {
  auto* panel = static_cast<OutputLayerPropertiesPanel*>(event->GetUserData());
  // The watch ends first, because the watched object is being destroyed and must not be touched
  // again when End calls Follow.
  panel->Follow(nullptr);
  panel->Close();
}

// ------------------------------------------------------------ the areas

LYRChannelSaveAsArea::LYRChannelSaveAsArea(WUXParent* parent, const char* name, TYRNMapLayer* layer, int outputs,
                                           int colourTable)
    : LYRSaveAsArea(parent, name, layer), count(outputs == 3 ? 3 : 1), pct(colourTable && outputs != 3) {
  // Any format that takes image channels can hold the output.
  YXTFormatComboSelector* formats = GetFormatSelector();
  // Any count of outputs other than 3 is taken as 1, and a colour table is meant only for a single
  // output. The rest of the class relies on this: count is 1 or 3, and pct is never set together
  // with 3.
  formats->SetSegmentType(GDB_LAYERTYPE_IMAGE);
  formats->SelectFormat(GDB_FORMAT_NATIVE);
  auto* area = dynamic_cast<WUXParent*>(FindElement("OutputA"));
  WUXElement* previous = area ? area->FindElement("FormatOptionsA") : nullptr;
  for (int i = 0; i < count; ++i) {
    // The parameter has the same name as the array member, so the array needs the explicit this.
    // At the start output i takes source i, names no table and keeps the source's type; a missing
    // source leaves the type at 0.
    this->outputs[i].input = i;
    this->outputs[i].lutName = NLSLookup("@@None");
    TYRNImageLayer* source = SourceAt(layer, i);
    this->outputs[i].sourceType = this->outputs[i].outputType = source ? source->GetDataType() : 0;
    // The single button has no number in its name. The format without a placeholder simply ignores
    // the extra argument, while three outputs give PropertiesB0, PropertiesB1 and PropertiesB2.
    const HeapText buttonName(HSPrintf(count == 1 ? "PropertiesB" : "PropertiesB%d", i));
    properties[i] = new WUXButton(area ? area : static_cast<WUXParent*>(this), buttonName.get(), wuxText,
                                  "@@Properties...", wuxTopAttach, previous, wuxEnd);
    properties[i]->AddCallback(WUXSelectEvent::Code, PropertiesCB, EvImmediate, nullptr, this);
    previous = properties[i];
  }
  // A grey channel with an attribute table may take the table along.
  TYRNImageLayer* source = count == 1 ? SourceAt(layer, 0) : nullptr;
  // Without a joined table the constructor stops here and choice stays null. GetAttributeChoice
  // then answers -1, so the save treats the channel as raster only, and the selection boxes are
  // never made.
  GDBLayer_t* table = source ? source->InitializeJoin(nullptr) : nullptr;
  if (!table) return;
  auto* choiceArea = new WUXArea(this, "RasterAttrA", wuxTopAttach, FindElement("InputA"), wuxEnd);
  auto* withTable = new WUXRadioButton(choiceArea, "RasterWithAttrRB", wuxText,
                                       "@RasterWithAttrData:Raster with attribute data", wuxEnd);
  auto* rasterOnly = new WUXRadioButton(choiceArea, "RasterOnlyRB", wuxText, "@RasterOnly:Raster only", wuxEnd);
  auto* manager = new WUXRadioManager(choiceArea, "RasterAttrRM", wuxEnd);
  manager->AddRadioButton(withTable);
  manager->AddRadioButton(rasterOnly);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, withTable, wuxElement, rasterOnly, wuxEnd);
  choice = manager;
  AddSelectionBoxes(this, choiceArea, table, &selectionBox, &fieldsBox, &selectedFields);
  manager->AddCallback(WUXValueChangedEvent::Code, ChoiceCB, EvImmediate, nullptr, this);
  // Selection 0 is the first button added, the raster with its table; the tests for a choice of 0
  // depend on the order of the two AddRadioButton calls. ApplyChoice is called directly below to
  // bring boxes and formats in line with this start.
  manager->SetSelection(0, 0, 0);
  // Only formats that hold both the channel and its table.
  const int kinds[2] = {GDB_LAYERTYPE_IMAGE, GDB_SEG_VECTOR};
  GetFormatSelector()->SetSegmentTypes(kinds, 2);
  ApplyChoice();
}

int LYRChannelSaveAsArea::GetAttributeChoice() const { return choice ? choice->GetSelection() : -1; }

void LYRChannelSaveAsArea::ChoiceCB(XOMEvent* event) {
  static_cast<LYRChannelSaveAsArea*>(event->GetUserData())->ApplyChoice();
}

// With the table the copy keeps the channel as it is: the type and
// scaling of the properties window do not apply, and the boxes say which
// shapes and fields go along; without it only the channel goes, into any
// format that takes channels.
void LYRChannelSaveAsArea::ApplyChoice() {
  // May run only once the boxes and the first button exist, since it uses them without a test.
  // That holds because its callers are the constructor, after making them, and the callback of a
  // manager that exists only in that case.
  const int withTable = GetAttributeChoice() == 0;
  TYRNImageLayer* source = SourceAt(GetLayer(), 0);
  GDBLayer_t* table = source ? source->InitializeJoin(nullptr) : nullptr;
  selectionBox->SetSensitive(withTable && table && GDBGetLayerSelectionCount(table) > 0);
  fieldsBox->SetSensitive(withTable && selectedFields > 0);
  // A grey channel saved with its table keeps its values: nothing to set.
  if (!pct) properties[0]->SetSensitive(!withTable);
  const int kinds[2] = {GDB_LAYERTYPE_IMAGE, GDB_SEG_VECTOR};
  // The same list serves both choices. With the table both kinds are required; without it only the
  // first entry, the image kind, is passed on.
  GetFormatSelector()->SetSegmentTypes(kinds, withTable ? 2 : 1);
}

// Copies the joined table into the output file and joins it to the new channel. It returns 0 when
// any part is missing, and Save then fails as a whole. The join key is remembered by name, because
// a copy limited to some fields may hold the same field at another index.
int LYRChannelSaveAsArea::CopyAttributeTable(TYRNImageLayer* input, TYRNImageLayer* output) {
  int key = -1;
  GDBLayer_t* table =
      IMPWithoutFatal([&] { return GDBRasterGetJoinLayer(input->GetFilePointer(), input->GetIndex(), &key); });
  TYRNFile* from = input->GetTYRNFile();
  TYRNFile* into = output->GetTYRNFile();
  TYRNVectorLayer* rows = table && from ? GetVectorLayer(from, GDBLayer2Segment(table)) : nullptr;
  if (!rows || !into || key < 0) return 0;
  const std::string keyName = GDBGetFieldName(table, key);
  FILE* out = output->GetFilePointer();
  int last = 0;
  // The transfer does not say which segment it made, so the last vector segment is noted
  // beforehand and the segments after it are searched afterwards. If the file held 3 and 5, the
  // search starts after 5; if it held none, last is 0 and the search starts at the beginning.
  for (int s = GDBSegNext(out, GDB_SEG_VECTOR, 0); s > 0; s = GDBSegNext(out, GDB_SEG_VECTOR, s)) last = s;
  // The pressed state alone is not enough: ApplyChoice greys the boxes when they do not apply but
  // does not release them. A greyed box must not limit the copy.
  const int selected = selectionBox->IsSensitive() && static_cast<WUXCheckBox*>(selectionBox)->GetPressed();
  const int fields = fieldsBox->IsSensitive() && static_cast<WUXCheckBox*>(fieldsBox)->GetPressed();
  if (!TransferVectorLayer(rows, into, selected, fields)) return 0;
  int made = 0;
  for (int s = GDBSegNext(out, GDB_SEG_VECTOR, last); s > 0; s = GDBSegNext(out, GDB_SEG_VECTOR, s)) made = s;
  GDBLayer_t* copy = made > 0 ? IMPWithoutFatal([&] { return GDBGetLayer(out, made); }) : nullptr;
  if (!copy) return 0;
  GDBSegDescIO(out, 1, GDB_SEG_VECTOR, made, const_cast<char*>("Raster Attributes"));
  // A copy limited to highlighted fields may lack the key. The index is then negative and the
  // function reports failure, since no join could be made without that field.
  const int joinKey = GDBGetFieldIndex(copy, keyName.c_str());
  return joinKey >= 0 && IMPWithoutFatal([&] { return GDBRasterAddJoin(out, output->GetIndex(), copy, joinKey); }) >= 0;
}

LYRChannelSaveAsArea::~LYRChannelSaveAsArea() {
  // The panel and the buttons hold this area as callback data, so both have to forget it before it
  // goes. Current is used and not Instance, which would build a panel only to remove a callback
  // from it.
  if (OutputLayerPropertiesPanel* panel = OutputLayerPropertiesPanel::Current())
    panel->RemoveCallback(-1, PanelValueCB, EvAny, nullptr, this);
  for (WUXElement* button : properties)
    if (button) button->RemoveCallback(-1, PropertiesCB, EvAny, nullptr, this);
}

void LYRChannelSaveAsArea::PropertiesCB(XOMEvent* event) {
  auto* area = static_cast<LYRChannelSaveAsArea*>(event->GetUserData());
  // All the buttons share one callback; the position of the pressed one in the array is the number
  // of the output it edits.
  for (int i = 0; i < area->count; ++i)
    if (area->properties[i] == event->GetSource()) area->ShowProperties(i);
}

void LYRChannelSaveAsArea::ShowProperties(int i) {
  OutputLayerPropertiesPanel* panel = OutputLayerPropertiesPanel::Instance(this);
  // While the panel is up, another press is ignored: the panel holds the controls of one output,
  // and shownOutput can name only one.
  if (!panel || panel->IsShowing() || i < 0 || i >= count) return;
  const LYRChannelOutput& output = outputs[i];
  if (pct) {
    // A pseudo-colour channel keeps its values: only its colour table is
    // set here.
    panel->GetOutputTypeMenu()->GetParent()->SetVisible(0);
    panel->GetScalingMenu()->GetParent()->SetVisible(0);
  }
  // An output type the menu does not list leaves the menu as it is.
  if (output.outputType >= 1 && output.outputType <= 4) {
    // Type codes 1 to 4 stand at menu positions 0 to 3, so code 2 shows the second entry, "16 Bit
    // Signed".
    const HeapText entry(panel->GetOutputTypeMenu()->GetOptionItemName(output.outputType - 1));
    if (entry) panel->GetOutputTypeMenu()->SetText(entry.get(), 0);
  }
  panel->GetScalingMenu()->SetText(output.method.c_str(), 0);
  if (count == 1) {
    panel->GetInputLayerRow()->SetVisible(0);
  } else {
    // Builds one string with bars between the descriptions, as the menu takes its entries. An
    // empty description becomes a question mark, because an empty entry between two bars would
    // leave nothing to choose.
    std::string list;
    std::unique_ptr<XOMArray> sources(GetLayer() ? GetLayer()->GetSourceLayers() : nullptr);
    for (int s = 0; sources && s < sources->GetCount(); ++s) {
      auto* image = dynamic_cast<TYRNImageLayer*>(static_cast<TYRNObject*>((*sources)[s]));
      if (!image) continue;
      const char* description = image->GetDescriptionRef(nullptr);
      list += (list.empty() ? "" : "|") + std::string(description && *description ? description : "?");
    }
    WUXOptionMenu* inputs = panel->GetInputLayerMenu();
    inputs->SetList(0, wuxTokenString, list.c_str(), wuxEnd);
    const HeapText entry(inputs->GetOptionItemName(output.input));
    if (entry) inputs->SetText(entry.get(), 0);
  }
  // The table written beside the output: of the kind its source type
  // takes, offered only where the format holds that kind.
  const int kind = TableKind(output.sourceType);
  const int format = GetFormatSelector()->GetFormatIndex();
  // With no format chosen the native one is assumed, the same fallback as in Save, so that what is
  // offered here agrees with what is written.
  const int holds = GDBFormatSupports(format > 0 ? format : static_cast<int>(GDB_FORMAT_NATIVE), kind);
  WUXArea* enhancement = pct ? new WUXArea(panel, "ColorTableA", wuxTopAttach, panel->GetInputLayerRow(), wuxEnd)
                             : new WUXArea(panel, "EnhancementA", wuxTitle, "@@Enhancement", wuxTopAttach,
                                           panel->GetScalingMenu()->GetParent(), wuxEnd);
  auto* label = new WUXLabel(
      enhancement, pct ? "OutputColorTableL" : "OutputLUTL", wuxText,
      Colon(pct ? "@OutputColorTable:Output Color Table" : "@OutputLUT:Output Look-up Table").c_str(), wuxEnd);
  auto* combo =
      new YXTFMLayerComboSelector(enhancement, pct ? "OutputColorTableCB" : "OutputLUTCB", GetFileSelector(), wuxEnd);
  combo->SetLayerKind(kind);
  combo->SetText(output.lutName.c_str());
  combo->Resize(GetFileSelector()->GetXSize(), combo->GetYSize());
  auto* asDefault = pct ? new WUXCheckBox(enhancement, "SaveAsDefaultPCTCB", wuxText,
                                          "@SaveAsDefaultColorTable:Save as default color table", wuxEnd)
                        : new WUXCheckBox(enhancement, "SaveAsDefaultLUTCB", wuxText,
                                          "@SaveAsDefaultLUT:Save as default look-up table", wuxEnd);
  asDefault->SetPressed(output.lutAsDefault, 0);
  // The label beside the combo, the box under them.
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, label, wuxElement, combo, wuxElement, asDefault, wuxEnd);
  asDefault->SetSensitive(holds && !IMPSameName(output.lutName.c_str(), NLSLookup("@@None")));
  label->SetSensitive(holds);
  combo->SetSensitive(holds);
  // The combo and the box belong to the panel and go with it. They are kept here only so that the
  // two callbacks can read them; PanelValueCB sets both back to null once it has the values.
  lutCombo = combo;
  lutDefaultBox = asDefault;
  combo->AddCallback(WUXValueChangedEvent::Code, LUTNamedCB, EvImmediate, nullptr, this);
  shownOutput = i;
  // The callback is removed before it is added, so that OK stores the values once even if an
  // earlier showing left a registration behind.
  panel->RemoveCallback(-1, PanelValueCB, EvAny, nullptr, this);
  panel->AddCallback(WUXValueChangedEvent::Code, PanelValueCB, EvImmediate, nullptr, this);
  panel->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// OK on the panel: the output shown takes the panel's values, once.
void LYRChannelSaveAsArea::PanelValueCB(XOMEvent* event) {
  auto* area = static_cast<LYRChannelSaveAsArea*>(event->GetUserData());
  auto* panel = dynamic_cast<OutputLayerPropertiesPanel*>(event->GetSource());
  if (!panel) return;
  panel->RemoveCallback(-1, PanelValueCB, EvAny, nullptr, area);
  if (area->shownOutput < 0 || area->shownOutput >= area->count) return;
  LYRChannelOutput& output = area->outputs[area->shownOutput];
  // For a pseudo-colour channel the type and scaling rows were hidden, so their menus are not read
  // and the stored values stay. The same holds for a text the menu does not know, which gives the
  // index -1.
  const char* type = area->pct ? nullptr : panel->GetOutputTypeMenu()->GetText();
  const int entry = type ? panel->GetOutputTypeMenu()->GetOptionItemIndex(type) : -1;
  if (entry >= 0) output.outputType = entry + 1;
  if (const char* method = area->pct ? nullptr : panel->GetScalingMenu()->GetText()) output.method = method;
  if (area->count == 3) {
    const char* input = panel->GetInputLayerMenu()->GetText();
    const int index = input ? panel->GetInputLayerMenu()->GetOptionItemIndex(input) : -1;
    if (index >= 0) output.input = index;
  }
  // A combo that was greyed because the format cannot hold the table is not read, so a name given
  // earlier survives a visit to the panel. An emptied name is stored as the None entry.
  if (area->lutCombo && area->lutCombo->IsSensitive()) {
    const char* name = area->lutCombo->GetText();
    output.lutName = name && *name ? name : NLSLookup("@@None");
    output.lutAsDefault = static_cast<WUXCheckBox*>(area->lutDefaultBox)->GetPressed();
  }
  area->lutCombo = area->lutDefaultBox = nullptr;
  area->shownOutput = -1;
}

// The default box means something only for a table that is written.
void LYRChannelSaveAsArea::LUTNamedCB(XOMEvent* event) {
  auto* area = static_cast<LYRChannelSaveAsArea*>(event->GetUserData());
  if (!area->lutCombo || event->GetSource() != area->lutCombo) return;
  const char* name = area->lutCombo->GetText();
  area->lutDefaultBox->SetSensitive(name && *name && !IMPSameName(name, NLSLookup("@@None")));
}

// The source type picks between the plain and the break-point kind. ShowProperties, WriteLUT and
// the lookup after the save all ask here, and have to get the same answer or the written table
// would not be found again.
int LYRChannelSaveAsArea::TableKind(int sourceType) const {
  if (!pct) return LUTKindOf(sourceType);
  return sourceType == GDB_CHAN_8U ? GDB_SEG_PCT : GDB_SEG_BREAKPOINT_PCT;
}

// A result of 1 with segment 0 means there was nothing to write: no name was given, or the format
// does not hold such tables. A result of 0 means that the table could not be had, and ends the
// save.
int LYRChannelSaveAsArea::WriteLUT(int i, TYRNImageLayer* output, int* segment) {
  *segment = 0;
  const LYRChannelOutput& o = outputs[i];
  if (o.lutName.empty() || IMPSameName(o.lutName.c_str(), NLSLookup("@@None"))) return 1;
  TYRNFile* file = output->GetTYRNFile();
  FILE* out = output->GetFilePointer();
  const int format = out ? fp2type(out) : -1;
  const int kind = TableKind(o.sourceType);
  if (!file || !GDBFormatSupports(format, kind)) return 1;
  const GDBInfo_s* info = IMPWithoutFatal([&] { return GDBGetFormatInfo(format); });
  // A format that can create segments gets a new table under the chosen name. One that cannot is
  // searched for an existing table of the kind, and the first one found is filled.
  const int made = info && info->SegCreate ? file->SegCreate("NEWSEG", o.lutName.c_str(), kind)
                                           : IMPWithoutFatal([&] { return GDBSegNext(out, kind, 0); });
  TYRNLayer* table = made > 0 ? file->GetLayerRef(kind, made) : nullptr;
  if (pct) {
    auto* colours = dynamic_cast<TYRNPCTLayer*>(table);
    if (!colours) return 0;
    if (const TYRNPCT* shown = ShownPCT(GetLayer()))
      if (TYRNPCT* into = colours->GetPCTRef()) into->SetFrom(shown);
  } else {
    auto* lut = dynamic_cast<TYRNLUTLayer*>(table);
    if (!lut) return 0;
    // The values come from the table the map layer shows on the port of this output. If nothing is
    // shown there, the table is committed without being filled from the layer.
    if (const TYRNLUT* shown = ShownLUT(GetLayer(), count == 1 ? kLUTPorts[0] : kLUTPorts[i]))
      if (TYRNLUT* into = lut->GetLUTRef()) into->SetFrom(shown);
  }
  table->Commit();
  if (o.lutAsDefault) {
    const HeapText reference(GDBBuildREF(1, output->GetFilename(), table->GetFilename(), kind, made));
    if (reference)
      IMPWithoutFatal([&] {
        return GDBSetMetaDataEntry(out, GDB_LAYERTYPE_IMAGE, output->GetIndex(),
                                   pct ? "DEFAULT_PCT_REF" : "DEFAULT_LUT_REF", reference.get());
      });
  }
  *segment = made;
  return 1;
}

// Fills found with one channel per output, or says why not and returns 0. The format's limit and
// its ability to add channels decide between adding and overwriting. A limit of 0 means that no
// maximum is given and sets no bound.
int LYRChannelSaveAsArea::FindOutputs(TYRNFile* file, int newFile, TYRNImageLayer** inputs, TYRNImageLayer** found) {
  const int format = fp2type(file->GetFilePointer());
  const GDBInfo_s* info = IMPWithoutFatal([&] { return GDBGetFormatInfo(format); });
  if (!info) return 0;
  const int limit = info->Caps.MaxChannels > 0 ? info->Caps.MaxChannels : 0;
  const int canAdd = info->ChanAdd != nullptr;
  // Fetches a channel by number and asks the user first when it holds data already. A No gives
  // null, which ends the search further down in the same way as a missing channel.
  auto take = [&](int channel, int confirm) -> TYRNImageLayer* {
    TYRNImageLayer* layer = GetImageLayer(file, channel);
    if (!layer || !confirm) return layer;
    const char* description = layer->GetDescriptionRef(nullptr);
    return ConfirmOverwriteLayer(description ? description : "") ? layer : nullptr;
  };
  for (int i = 0; i < count; ++i) {
    // Counted anew for each output, since AddChannel may have made the file longer in the step
    // before.
    const int n = file->GetChanNum();
    const int type = outputs[i].outputType;
    // A new file of its own channels: the grey output is its channel, the
    // three RGB outputs its three channels.
    if (newFile && n >= count) {
      found[i] = take(i + 1, 0);
    } else if (count == 1) {
      if (!canAdd) {
        // A format that cannot add channels leaves overwriting as the only way. That is done only
        // when the target is clear, with a limit of one channel or a file of exactly one; with 4
        // channels the user is told to choose otherwise.
        if (limit != 1 && n != 1) {
          ReportMustOverwriteLayer();
          return 0;
        }
        found[i] = take(1, 1);
      } else if (limit != 1) {
        if (limit > 0 && n >= limit) {
          ReportTooManyLayers();
          return 0;
        }
        found[i] = AddChannel(file, type);
      } else {
        // A one-channel format gets its channel added while it has none; after that, the existing
        // channel is taken once the user agrees.
        found[i] = n > 0 ? take(1, 1) : AddChannel(file, type);
      }
    } else if (!canAdd) {
      if (limit != 3 && n != 3) {
        ReportMustOverwriteLayer();
        return 0;
      }
      found[i] = take(i + 1, 1);
    } else if (limit == 3 && n > 2) {
      // A three-channel file that is full is overwritten channel by channel: output 0 goes to
      // channel 1, output 1 to channel 2, output 2 to channel 3, with a question for each.
      found[i] = take(i + 1, 1);
    } else if (limit != 3 && limit != 0 && n >= limit) {
      ReportTooManyLayers();
      return 0;
    } else {
      found[i] = AddChannel(file, type);
    }
    if (!found[i]) return 0;
    // Reading and writing the same channel would destroy the source during the copy, so this
    // pairing is refused.
    if (found[i] == inputs[i]) {
      ReportSameLayer();
      return 0;
    }
  }
  return 1;
}

int LYRChannelSaveAsArea::Save() {
  TYRNMapLayer* mapLayer = GetLayer();
  WUXDisplay* screen = GetDisplay();
  FMFileManager* files = Files();
  if (!mapLayer || !files) return 0;
  const int format = GetFormatSelector()->GetFormatIndex() > 0 ? GetFormatSelector()->GetFormatIndex()
                                                               : static_cast<int>(GDB_FORMAT_NATIVE);
  const GDBInfo_s* info = IMPWithoutFatal([&] { return GDBGetFormatInfo(format); });
  if (!info) return 0;
  if (count == 3) {
    if (info->Caps.MaxChannels == 1 || info->Caps.MaxChannels == 2) {
      Warn(screen, "@FormatDoesNotSupportRGB:The format does not support RGB!");
      return 0;
    }
    // Formats other than the native one are created with all three channels in one call, which
    // carries a single type. Mixed types are therefore accepted for the native format alone.
    if (format != GDB_FORMAT_NATIVE &&
        (outputs[0].outputType != outputs[1].outputType || outputs[0].outputType != outputs[2].outputType)) {
      Warn(screen, "@FormatDoesNotSupportDifferentTypes:The format does not support different raster types!");
      return 0;
    }
  }
  TYRNImageLayer* inputs[3] = {nullptr, nullptr, nullptr};
  // The table goes along with the channel as it is.
  const int withTable = GetAttributeChoice() == 0;
  // The changes below to type and method are for this save only. The guard puts the first output
  // back on every return, so the properties window still shows the user's choice after a failed
  // save.
  const LYRChannelOutput stored = outputs[0];
  struct Restore {
    LYRChannelOutput& output;
    LYRChannelOutput kept;
    ~Restore() { output = kept; }
  } restore{outputs[0], stored};
  // Values that a table or a colour table refers to must not change, or the rows and colours would
  // no longer fit them. The stored type and scaling are therefore overruled with the source's type
  // and no scaling.
  if (withTable || pct) {
    outputs[0].outputType = outputs[0].sourceType;
    outputs[0].method = "NONE";
  }
  for (int i = 0; i < count; ++i) {
    inputs[i] = SourceAt(mapLayer, outputs[i].input);
    if (!inputs[i]) return 0;
    // A source type of 0 means that none was known when the area was built, so the layer is asked
    // again now.
    if ((withTable || pct) && !outputs[0].outputType) outputs[0].outputType = inputs[0]->GetDataType();
    // The scalings other than VISUAL are refused for real output. VISUAL is let through because it
    // looks values up in the shown table, which gives real numbers itself.
    if (outputs[i].outputType == GDB_CHAN_32R && Scaled(outputs[i].method) && !Visual(outputs[i].method)) {
      Warn(screen, "@CanNotApplyScalingTo32BitChannel:Can't apply a scaling to a 32 bit channel!");
      return 0;
    }
  }
  OutputFile target;
  // For a native RGB save the file is created without channels. FindOutputs then sees 0 channels
  // and adds them one at a time, each with its own type; in other formats the three come with the
  // file.
  const int channels = count == 3 && format == GDB_FORMAT_NATIVE ? 0 : count;
  if (!target.Open(this, inputs[0]->GetTYRNFile(), format, channels, outputs[0].outputType)) return 0;
  TYRNFile* file = target.File();
  const int newFile = target.IsNew();
  TYRNImageLayer* found[3] = {nullptr, nullptr, nullptr};
  if (!FindOutputs(file, newFile, inputs, found)) return 0;

  int scaled = 0;
  int lutSegments[3] = {0, 0, 0};
  SaveMonitor monitor(this, SetProgress);
  for (int i = 0; i < count; ++i) {
    monitor.Part(i, count);
    FILE* in = inputs[i]->GetFilePointer();
    FILE* out = found[i]->GetFilePointer();
    const int inChannel = inputs[i]->GetIndex();
    const int outChannel = found[i]->GetIndex();
    const std::string& method = outputs[i].method;
    IMPWithoutFatal([&] {
      GDBTransferMetaData(GDB_LAYERTYPE_IMAGE, in, inChannel, out, outChannel, Scaled(method) ? 9 : 8);
      // The source's joins came along with its metadata: they name its
      // own tables, not the output's.
      for (int left = 64; left > 0 && GDBFetchMetaDataEntry(out, GDB_LAYERTYPE_IMAGE, outChannel, "Join1_Layer");
           --left)
        GDBRasterRemoveJoin(out, outChannel, 1);
      return 1;
    });
    PixelMapping mapping;
    // Zeroed at the start, so that the free after the copy gets a null pointer when no scaling was
    // set up.
    ScalingLookupInfo lookup{};
    if (Visual(method)) {
      mapping.lut = ShownLUT(mapLayer, count == 1 ? kLUTPorts[0] : kLUTPorts[i]);
    } else if (Scaled(method)) {
      ScalingOptions options{};
      std::snprintf(options.SFUNCT, sizeof options.SFUNCT, "%s", method.c_str());
      options.exponent = strcasecmp(method.c_str(), "POW 2") == 0 ? 2.0f : 1.0f;
      options.inputWindow = {0, 0, inputs[i]->GetXSize(), inputs[i]->GetYSize()};
      options.outputWindow = {0, 0, found[i]->GetXSize(), found[i]->GetYSize()};
      // The type is read from the output channel and not from the stored choice, since an existing
      // channel that is overwritten keeps the type it has.
      const int outputType = IMPWithoutFatal([&] { return GDBChanType(out, outChannel); });
      // A failed set-up ends the save before any pixel is copied; a new file is then dropped by
      // the target's destructor.
      if (!IMPTrapCallHere([&] { lookup = ScalingLookupInitialize(in, inChannel, outputType, &options); })) return 0;
      mapping.lookup = &lookup;
      // The lookup has its own value for pixels without data, so the output's metadata has to name
      // that value and not the one brought over from the source.
      if (lookup.hasNoData) {
        const HeapText value(HSPrintf("%d", lookup.outputNoData));
        IMPWithoutFatal(
            [&] { return GDBSetMetaDataEntry(out, GDB_LAYERTYPE_IMAGE, outChannel, "NO_DATA_VALUE", value.get()); });
      }
    }
    scaled |= Scaled(method);
    const int through = CopyType(outputs[i].sourceType ? outputs[i].sourceType : inputs[i]->GetDataType(),
                                 IMPWithoutFatal([&] { return GDBChanType(out, outChannel); }));
    const int mapped = mapping.lut || mapping.lookup;
    // Pixels of shapes left out become the table's no-data value.
    const int masked =
        withTable && selectionBox->IsSensitive() && static_cast<WUXCheckBox*>(selectionBox)->GetPressed();
    if (masked) {
      // Masking needs no mapping beside it: masked implies that the table goes along, and the
      // method was set to NONE above for that case.
      GDBChanCopy(in, nullptr, inChannel, out, nullptr, outChannel, through, MaskStrip, CopyProgress, inputs[0]);
    } else {
      GDBChanCopy(in, nullptr, inChannel, out, nullptr, outChannel, through, mapped ? MapStrip : nullptr, CopyProgress,
                  &mapping);
    }
    std::free(lookup.levels);
    // One channel is named as the layer the user saw; each of three as
    // its own source.
    const char* description = count == 1 ? mapLayer->GetDescription() : inputs[i]->GetDescriptionRef(nullptr);
    found[i]->SetDescription(description ? description : "");
    if (!WriteLUT(i, found[i], &lutSegments[i])) return 0;
    found[i]->Commit();
    // The join goes into the channel's metadata once the layer wrote its
    // own.
    if (withTable && !CopyAttributeTable(inputs[0], found[0])) return 0;
  }
  file->Commit();

  int numbers[3] = {0, 0, 0};
  // The numbers are taken while the layers still exist; for a new file, Finish closes it and the
  // layers have to be fetched again by number.
  for (int i = 0; i < count; ++i) numbers[i] = found[i]->GetIndex();
  if (newFile) {
    TYRNFile* reopened = target.Finish();
    for (int i = 0; i < count; ++i) {
      found[i] = reopened ? GetImageLayer(reopened, numbers[i]) : nullptr;
      if (!found[i]) return 0;
    }
  }
  // Channels in another system than the source's do not take its place:
  // the map gets a layer of their own beside the old one, which stays as
  // it was.
  if (!SameGeosys(inputs[0]->GetTYRNFile(), found[0]->GetTYRNFile())) {
    TYRNProject* project = TYRNGetCurrentProject();
    TYRNLayerViewer* viewer = project ? TYRNLayerViewer::GetInstance(project) : nullptr;
    TYRNMap* map = mapLayer->GetMap();
    FILE* saved = found[0]->GetFilePointer();
    TYRNMapLayer* added =
        !viewer      ? nullptr
        : count == 3 ? viewer->AddRGBLayerFromChannels(saved, numbers[0], found[1]->GetFilePointer(), numbers[1],
                                                       found[2]->GetFilePointer(), numbers[2], map, mapLayer->GetArea())
        : pct        ? viewer->AddPCTLayer(saved, numbers[0], map, mapLayer->GetArea())
                     : viewer->AddGreyLayer(saved, numbers[0], map, mapLayer->GetArea());
    if (!added) return 0;
    for (int i = 0; i < count; ++i) inputs[i]->DiscardChanges();
    return 1;
  }

  // A grey layer can come through here as well: its single channel is then put on all three image
  // ports. For RGB each gun gets its own output.
  if (mapLayer->IsA("TYRNMapRGBLayer")) {
    for (int gun = 0; gun < 3; ++gun)
      if (TYRNMapLayerPort* port = mapLayer->FindPort(kImagePorts[gun])) port->SetObject(found[count == 1 ? 0 : gun]);
    // The RGB layer shows the tables written with its channels; a grey
    // one does once its values were scaled, which the old table would
    // stretch a second time.
    if (count == 3 || scaled) {
      for (int gun = 0; gun < 3; ++gun) {
        const int i = count == 1 ? 0 : gun;
        TYRNFile* holder = found[i]->GetTYRNFile();
        // Without a written table the port is given null, so that a table made for the old values
        // is not kept for the new ones.
        TYRNLayer* table = lutSegments[i] > 0 && holder
                               ? holder->GetLayerRef(TableKind(outputs[i].sourceType), lutSegments[i])
                               : nullptr;
        if (TYRNMapLayerPort* port = mapLayer->FindPort(kLUTPorts[gun])) port->SetObject(table);
      }
      static_cast<TYRNMapRGBLayer*>(mapLayer)->SetEnhancementRange(TKVAppPreferences::GetDefaultEnhancement(), 0);
    }
  } else if (TYRNMapLayerPort* port = mapLayer->FindPort("PCTImage")) {
    port->SetObject(found[0]);
    TYRNFile* holder = found[0]->GetTYRNFile();
    TYRNLayer* table = pct && lutSegments[0] > 0 && holder
                           ? holder->GetLayerRef(TableKind(outputs[0].sourceType), lutSegments[0])
                           : nullptr;
    if (table)
      if (TYRNMapLayerPort* colours = mapLayer->FindPort("PCT")) colours->SetObject(table);
  }
  const char* first = found[0]->GetDescriptionRef(nullptr);
  std::string shown = first ? first : "";
  if (count == 3) {
    const char* second = found[1]->GetDescriptionRef(nullptr);
    const char* third = found[2]->GetDescriptionRef(nullptr);
    // Three equal names are shown once; different ones are joined with bars, such as
    // "red|green|blue".
    if (!IMPSameName(first, second) || !IMPSameName(first, third)) {
      const HeapText joined(HSPrintf("%s|%s|%s", first ? first : "", second ? second : "", third ? third : ""));
      shown = joined.get();
    }
  }
  mapLayer->SetDescription(shown.c_str());
  for (int i = 0; i < count; ++i) inputs[i]->DiscardChanges();
  if (mapLayer->IsInMemory()) mapLayer->SetInMemory(0);
  return 1;
}

LYRGreySaveAsArea::LYRGreySaveAsArea(WUXParent* parent, const char* name, TYRNMapLayer* layer)
    : LYRChannelSaveAsArea(parent, name, layer, 1) {}

LYRBitmapSaveAsArea::LYRBitmapSaveAsArea(WUXParent* parent, const char* name, TYRNMapLayer* layer)
    : LYRSaveAsArea(parent, name, layer) {
  GetFormatSelector()->SetSegmentType(GDB_SEG_BITMAP);
  GetFormatSelector()->SelectFormat(GDB_FORMAT_NATIVE);
}

TYRNBitmapLayer* LYRBitmapSaveAsArea::FindOutput(TYRNFile* file, const char* description) {
  FILE* fp = file->GetFilePointer();
  const GDBInfo_s* info = IMPWithoutFatal([&] { return GDBGetFormatInfo(fp2type(fp)); });
  if (!info) return nullptr;
  const int limit = info->Caps.MaxLayers > 0 ? info->Caps.MaxLayers : 0;
  int first = 0;
  const int n = CountSegments(fp, GDB_SEG_BITMAP, &first);
  auto takeFirst = [&]() -> TYRNBitmapLayer* {
    TYRNBitmapLayer* layer = first ? GetBitmapLayer(file, first) : nullptr;
    if (!layer) return nullptr;
    const char* shown = layer->GetDescriptionRef(nullptr);
    return ConfirmOverwriteLayer(shown ? shown : "") ? layer : nullptr;
  };
  // Without a way to create segments the bitmap must replace one that is there. This is allowed
  // when the format holds just one layer or the file has exactly one; otherwise it is not clear
  // which one is meant.
  if (!info->SegCreate) {
    if (limit != 1 && n != 1) {
      ReportMustOverwriteLayer();
      return nullptr;
    }
    return takeFirst();
  }
  // A single-layer format gets a new bitmap while it is empty and is overwritten, after a
  // question, once it is not. Higher limits only count: with a limit of 8, the seventh layer is
  // still followed by one more, and then no more are made.
  if (limit == 1) return n > 0 ? takeFirst() : CreateBitmapSegment(file, description);
  if (limit > 0 && n >= limit) {
    ReportTooManyLayers();
    return nullptr;
  }
  return CreateBitmapSegment(file, description);
}

int LYRBitmapSaveAsArea::Save() {
  TYRNMapLayer* mapLayer = GetLayer();
  std::unique_ptr<XOMArray> sources(mapLayer ? mapLayer->GetSourceLayers() : nullptr);
  auto* source = sources && sources->GetCount() > 0
                     ? dynamic_cast<TYRNBitmapLayer*>(static_cast<TYRNObject*>((*sources)[0]))
                     : nullptr;
  if (!source || !Files()) return 0;
  const int format = GetFormatSelector()->GetFormatIndex() > 0 ? GetFormatSelector()->GetFormatIndex()
                                                               : static_cast<int>(GDB_FORMAT_NATIVE);
  OutputFile target;
  if (!target.Open(this, source->GetTYRNFile(), format, 0, GDB_CHAN_8U)) return 0;
  const char* shown = source->GetDescriptionRef(nullptr);
  const std::string description = shown ? shown : "";
  TYRNBitmapLayer* output = FindOutput(target.File(), description.c_str());
  if (!output) return 0;
  if (output == source) {
    ReportSameLayer();
    return 0;
  }
  FILE* in = source->GetFilePointer();
  FILE* out = output->GetFilePointer();
  {
    // The block ends the monitor as soon as the copy is done, before the file is committed, closed
    // and reopened.
    SaveMonitor monitor(this, SetProgress);
    IMPWithoutFatal([&] {
      return GDBBitmapCopy(in, nullptr, source->GetIndex(), out, nullptr, output->GetIndex(), nullptr, CopyProgress,
                           nullptr);
    });
  }
  output->SetDescription(description.c_str());
  IMPWithoutFatal(
      [&] { return GDBTransferMetaData(GDB_SEG_BITMAP, in, source->GetIndex(), out, output->GetIndex(), 8); });
  output->Commit();
  target.File()->Commit();
  const int number = output->GetIndex();
  if (target.IsNew()) {
    TYRNFile* reopened = target.Finish();
    output = reopened ? GetBitmapLayer(reopened, number) : nullptr;
    if (!output) return 0;
  }
  // A bitmap can also be shown by a layer with an image port of another name, so the layer's class
  // decides which port receives the output.
  TYRNMapLayerPort* port = mapLayer->FindPort(mapLayer->IsA("TYRNMapBitmapLayer") ? "BitmapImage" : "PCTImage");
  if (port) port->SetObject(output);
  mapLayer->SetDescription(description.c_str());
  source->DiscardChanges();
  if (mapLayer->IsInMemory()) mapLayer->SetInMemory(0);
  return 1;
}

LYRPCTSaveAsArea::LYRPCTSaveAsArea(WUXParent* parent, const char* name, TYRNMapLayer* layer)
    : LYRChannelSaveAsArea(parent, name, layer, 1, 1) {}

LYRRGBSaveAsArea::LYRRGBSaveAsArea(WUXParent* parent, const char* name, TYRNMapLayer* layer)
    : LYRChannelSaveAsArea(parent, name, layer, 3) {}

// ------------------------------------------------------------ the vector area

namespace {

constexpr int kInformation = 4;
constexpr int kTopoArcs = 1;
constexpr int kTopoAreas = 2;
constexpr int kShapefileFormat = 107;

int IsTopological(GDBLayer_t* layer) {
  const int type = layer ? static_cast<int>(GDBGetLayerType(layer, 0)) : 0;
  return type == kTopoArcs || type == kTopoAreas;
}

void ShowErrorBox(WUXDisplay* screen, const char* message) {
  if (screen) screen->PopupDialog(4, "@@Error", message, "@@OK", 1);
}

}  // namespace

// Without a table the boxes stay null, and Checked then reads them as not pressed. The exporting
// flag marks a save that writes a file but leaves the map alone.
LYRVectorSaveAsArea::LYRVectorSaveAsArea(WUXParent* parent, const char* name, TYRNMapVectorLayer* layer, int exporting)
    : LYRSaveAsArea(parent, name, layer), exporting(exporting) {
  GDBLayer_t* table = layer ? layer->GetGDBLayer() : nullptr;
  if (!table) return;
  AddSelectionBoxes(this, FindElement("InputA"), table, &selectionBox, &fieldsBox, &selectedFields);
  selectionBox->SetSensitive(GDBGetLayerSelectionCount(table) > 0);
  fieldsBox->SetSensitive(selectedFields > 0);
}

TYRNVectorLayer* LYRVectorSaveAsArea::FindOutput(TYRNFile* file, GDBLayer_t* source) {
  FILE* fp = file->GetFilePointer();
  const GDBInfo_s* info = IMPWithoutFatal([&] { return GDBGetFormatInfo(fp2type(fp)); });
  if (!info) return nullptr;
  const int limit = info->Caps.MaxLayers > 0 ? info->Caps.MaxLayers : 0;
  int first = 0;
  const int n = CountSegments(fp, GDB_SEG_VECTOR, &first);
  auto takeFirst = [&]() -> TYRNVectorLayer* {
    TYRNVectorLayer* layer = first ? GetVectorLayer(file, first) : nullptr;
    if (!layer) return nullptr;
    // Overwriting means emptying the layer first, so a format without that operation is refused
    // before the user is asked.
    if (!info->ClearLayer) {
      ReportCannotOverwriteLayer();
      return nullptr;
    }
    const char* shown = layer->GetDescriptionRef(nullptr);
    return ConfirmOverwriteLayer(shown ? shown : "") ? layer : nullptr;
  };
  if (!info->CreateLayer) {
    if (limit != 1 && n != 1) {
      ReportMustOverwriteLayer();
      return nullptr;
    }
    return takeFirst();
  }
  if (limit == 1 && n > 0) return takeFirst();
  if (limit > 1 && n >= limit) {
    ReportTooManyLayers();
    return nullptr;
  }
  // An unnamed source falls back to "Vector" as the layer name. The description comes from the map
  // layer, which is the name the user sees.
  const char* named = source->pszName && *source->pszName ? source->pszName : "Vector";
  const char* shown = GetLayer() ? GetLayer()->GetDescription() : nullptr;
  return CreateVectorLayer(file, named, shown ? shown : "");
}

int LYRVectorSaveAsArea::Save() {
  auto* mapLayer = dynamic_cast<TYRNMapVectorLayer*>(GetLayer());
  WUXDisplay* screen = GetDisplay();
  FMFileManager* files = Files();
  auto* source = mapLayer ? dynamic_cast<TYRNVectorLayer*>(GetMapLayerSourceLayer(mapLayer)) : nullptr;
  GDBLayer_t* gdb = source ? source->GetGDBLayer() : nullptr;
  if (!gdb || !files) return 0;
  const int format = GetFormatSelector()->GetFormatIndex() > 0 ? GetFormatSelector()->GetFormatIndex()
                                                               : static_cast<int>(GDB_FORMAT_NATIVE);
  if (!IMPWithoutFatal([&] { return GDBGetFormatInfo(format); })) return 0;
  // The error text from before the save is kept, so that the comparison after the transfer shows
  // only a message that came up during this save.
  const std::string baseline = IMPErrString() ? IMPErrString() : "";
  OutputFile target;
  if (!target.Open(this, source->GetTYRNFile(), format, 0, GDB_CHAN_8U)) return 0;
  TYRNFile* file = target.File();
  TYRNVectorLayer* output = FindOutput(file, gdb);
  if (!output) return 0;
  if (output == source) {
    ReportSameLayer();
    return 0;
  }
  GDBLayer_t* written = output->GetGDBLayer();
  // Holding back is switched off while the layer is written and has to be switched on again on
  // each way out from here, including the early return when the projection is refused.
  output->SetHoldTillCommit(0);
  // A projection the output cannot take ends the save before anything
  // is written; the file a new save began goes with the target.
  TYRNGeoref* georef = source->GetGeorefRef();
  const ProjInfo_t* projection = georef ? georef->GetProjectionRef() : nullptr;
  if (projection && written) {
    // The call takes a pointer it may write through, so it gets a copy and the source's own
    // projection stays as it is.
    ProjInfo_t copy = *projection;
    // The error number is cleared first, so that the test after the call tells of this call and
    // not of an older error.
    IMPSetErrno(0);
    IMPWithoutFatal([&] { return GDBSetProjectionInfo(written, &copy); });
    if (IMPErrno() != 0) {
      const HeapText text(HSPrintf(NLSLookup("@ErrorCreatingFilePlusFLN:Error creating file.\n%s"),
                                   NLSLookup(IMPErrString() ? IMPErrString() : "")));
      ShowErrorBox(screen, text.get());
      output->SetHoldTillCommit(1);
      return 0;
    }
  }
  // The user agreed to overwrite an existing layer in FindOutput. Its shapes go only now, after
  // the projection was accepted, so that a refused projection does not cost the old content.
  if (written) IMPWithoutFatal([&] { return GDBClearLayer(written); });
  const int topological = IsTopological(gdb);
  // A topological layer that is not exported is copied whole even when only selected shapes are
  // wanted. Its layers have to be linked first, and the extra shapes are deleted after that.
  const int selectedOnly = Checked(selectionBox) && (exporting || !topological);
  {
    SaveMonitor monitor(this, SetProgress);
    TransferVectorLayer(source, file, selectedOnly, Checked(fieldsBox), output->GetIndex(), exporting);
  }
  const char* now = IMPErrString();
  if (now && *now && strcasecmp(now, baseline.c_str()) != 0 &&
      !(target.IsNew() && format == kShapefileFormat && std::strstr(now, "E159")))
    if (screen) screen->PopupDialog(kInformation, "@@Information", now, "@@OK", 1);
  RSTAbstract* rst = mapLayer->GetRST(0);
  if (written && rst && rst->GetREPStyleList()) GDBSetRepTable(written, rst->GetREPStyleList());
  if (topological && !exporting && written) {
    GDBLayer_t* arcs = nullptr;
    GDBLayer_t* nodes = nullptr;
    GDBLayer_t* areas = nullptr;
    IMPWithoutFatal([&] {
      if (!GDBGetTopoLayers(written, &arcs, &nodes, &areas)) return 0;
      // Linking comes before deleting, because the deletion works on the copied topology. The
      // pointers stay null when the topology layers cannot be had, and the loop below then passes
      // over them.
      GDBLinkTopoLayers(arcs, nodes, areas);
      if (Checked(selectionBox)) GDBDelExtraCopyTopoShape(gdb, written);
      return 1;
    });
    for (GDBLayer_t* topo : {arcs, nodes, areas})
      if (TYRNVectorLayer* layer = topo ? GetVectorLayer(file, topo->nSegment) : nullptr) layer->Commit();
  } else {
    output->Commit();
  }
  output->SetHoldTillCommit(1);
  file->Commit();
  const int number = output->GetIndex();
  if (target.IsNew()) {
    TYRNFile* reopened = target.Finish();
    output = reopened ? GetVectorLayer(reopened, number) : nullptr;
    // An export wants the file on disk and nothing in the project, so the file that Finish
    // reopened is closed again here.
    if (exporting && reopened) files->CloseHandle(reopened->GetFilePointer(), 1);
    if (!output && !exporting) return 0;
  }
  if (exporting) return 1;
  // A layer in another system than the source's does not take its place:
  // the map gets a layer of its own beside the old one.
  if (!SameGeosys(source->GetTYRNFile(), output->GetTYRNFile())) {
    TYRNProject* project = TYRNGetCurrentProject();
    TYRNLayerViewer* viewer = project ? TYRNLayerViewer::GetInstance(project) : nullptr;
    TYRNMapLayer* added = viewer ? viewer->AddVectorLayer(output->GetFilePointer(), number, mapLayer->IsWritable(),
                                                          mapLayer->GetMap(), mapLayer->GetArea())
                                 : nullptr;
    if (!added) return 0;
    source->DiscardChanges();
    return 1;
  }
  if (!source->IsEditable() && output->IsEditable()) mapLayer->SetWritable(1);
  // The name is copied into a string before the port gets its new object and set again afterwards,
  // so the layer keeps the name the user gave it.
  const char* shown = mapLayer->GetDescription();
  const std::string description = shown ? shown : "";
  if (TYRNMapLayerPort* port = mapLayer->FindPort("Vector")) port->SetObject(output);
  mapLayer->SetDescription(description.c_str());
  source->DiscardChanges();
  if (mapLayer->IsInMemory()) mapLayer->SetInMemory(0);
  return 1;
}

// ------------------------------------------------------------ the symbol and style-table areas

namespace {

// The name typed for a table's own file, after the question when a file
// of that name is there; empty when there is none or the user said No.
std::string TableFileName(LYRSaveAsEntry* area) {
  WUXDisplay* screen = area->GetDisplay();
  const char* typed = area->GetFileSelector()->GetText();
  std::string name = typed ? typed : "";
  if (name.empty() || LSCIsEmptyString(name.c_str())) {
    Warn(screen, "@YouMustSpecifyAnOutputFileName:You must specify an output file name!");
    return "";
  }
  // A name without a full path is placed under the selector's directory: "a.tab" with the path
  // "/data" becomes "/data/a.tab". This comes before the existence test, which has to look at the
  // final place.
  const GlobPtr glob(IMPFile2Glob(name.c_str(), IMP_PATH_PARSE));
  if (glob && glob->relative && area->GetFileSelector()->GetPath())
    name = std::string(area->GetFileSelector()->GetPath()) + "/" + name;
  if (DKCheck(name.c_str())) {
    const HeapText question(HSPrintf("%s %s?", NLSLookup("@@Overwrite"), name.c_str()));
    // Answer 1 is the first button, Yes. Without a display the question cannot be put and counts
    // as No, so that an existing file is not replaced without consent.
    if (!screen ||
        screen->PopupDialog(2, "@FileExistsWarning:Warning: File exists", question.get(), "@@Yes|@@No", 1) != 1)
      return "";
  }
  return name;
}

// Returns 0 so that a Save can hand the failure straight on in its own return statement.
int ReportUnsaved(WUXDisplay* screen, const std::string& name) {
  const HeapText text(HSPrintf("%s\n%s", NLSLookup("@ErrorCreatingFile:Error creating file."), name.c_str()));
  ShowErrorBox(screen, text.get());
  return 0;
}

}  // namespace

LYRSYMSaveAsArea::LYRSYMSaveAsArea(WUXParent* parent, const char* name, TYRNSymbolDataSet* set)
    : LYRSaveAsArea(parent, name, set) {}

// The old file is replaced only once the new one is complete, so a save
// that fails keeps it; a failure says so instead of passing for a save.
int LYRSYMSaveAsArea::Save() {
  // The object is asked for its type again because the base class stores it in a general form;
  // null ends the save.
  auto* set = dynamic_cast<TYRNSymbolDataSet*>(GetObject());
  const std::string name = TableFileName(this);
  if (name.empty() || !set) return 0;
  SYMDuo duo(nullptr, set);
  duo.SetFileName(name.c_str());
  TKVBusyCursor busy;
  return duo.Save() ? 1 : ReportUnsaved(GetDisplay(), name);
}

LYRRSTSaveAsArea::LYRRSTSaveAsArea(WUXParent* parent, const char* name, RSTAbstract* rst)
    : LYRSaveAsArea(parent, name, rst) {}

int LYRRSTSaveAsArea::Save() {
  auto* rst = dynamic_cast<RSTAbstract*>(GetObject());
  const std::string name = TableFileName(this);
  if (name.empty() || !rst) return 0;
  TKVBusyCursor busy;
  // The table writes itself apart and takes the old file's place once
  // complete.
  return rst->Save(name.c_str(), 1) ? 1 : ReportUnsaved(GetDisplay(), name);
}

void LYRRegisterSaveAsAreas() {
  // Each kind name fixes the type its object must have, since the casts here are unchecked. The
  // layer kinds return null when save criteria are given, while the symbol and style-table kinds
  // ignore the criteria and build their area either way.
  LYRRegisterSaveAsEntryKind("GreySaveAsA",
                             [](WUXParent* parent, const char* element, TYRNObject* object,
                                SVLLayerSaveCriteria* criteria) -> LYRSaveAsEntry* {
                               auto* layer = static_cast<TYRNMapLayer*>(object);
                               // A project's save records destinations only: the window's own item.
                               if (criteria) return nullptr;
                               return new LYRGreySaveAsArea(parent, element, layer);
                             });
  LYRRegisterSaveAsEntryKind("BitmapSaveAsA",
                             [](WUXParent* parent, const char* element, TYRNObject* object,
                                SVLLayerSaveCriteria* criteria) -> LYRSaveAsEntry* {
                               auto* layer = static_cast<TYRNMapLayer*>(object);
                               if (criteria) return nullptr;
                               return new LYRBitmapSaveAsArea(parent, element, layer);
                             });
  LYRRegisterSaveAsEntryKind("PCTSaveAsA",
                             [](WUXParent* parent, const char* element, TYRNObject* object,
                                SVLLayerSaveCriteria* criteria) -> LYRSaveAsEntry* {
                               auto* layer = static_cast<TYRNMapLayer*>(object);
                               if (criteria) return nullptr;
                               return new LYRPCTSaveAsArea(parent, element, layer);
                             });
  LYRRegisterSaveAsEntryKind("RGBSaveAsA",
                             [](WUXParent* parent, const char* element, TYRNObject* object,
                                SVLLayerSaveCriteria* criteria) -> LYRSaveAsEntry* {
                               auto* layer = static_cast<TYRNMapLayer*>(object);
                               if (criteria) return nullptr;
                               return new LYRRGBSaveAsArea(parent, element, layer);
                             });
  LYRRegisterSaveAsEntryKind("VectorSaveAsA",
                             [](WUXParent* parent, const char* element, TYRNObject* object,
                                SVLLayerSaveCriteria* criteria) -> LYRSaveAsEntry* {
                               if (criteria) return nullptr;
                               // The 0 is the exporting flag: an area made through this
                               // registration repoints the map layer after the save.
                               return new LYRVectorSaveAsArea(parent, element, static_cast<TYRNMapVectorLayer*>(object),
                                                              0);
                             });
  LYRRegisterSaveAsEntryKind(
      "SYMSaveAsA",
      [](WUXParent* parent, const char* element, TYRNObject* object, SVLLayerSaveCriteria*) -> LYRSaveAsEntry* {
        return new LYRSYMSaveAsArea(parent, element, static_cast<TYRNSymbolDataSet*>(object));
      });
  LYRRegisterSaveAsEntryKind(
      "RSTSaveAsA",
      [](WUXParent* parent, const char* element, TYRNObject* object, SVLLayerSaveCriteria*) -> LYRSaveAsEntry* {
        return new LYRRSTSaveAsArea(parent, element, static_cast<RSTAbstract*>(object));
      });
}
