// The haze and cloud panel (masks computed by the library, kept for display
// or saved as bitmap segments, or loaded from files) and the advanced
// options panel of an atmospheric correction's meta layer.
#include "cv/rastertools/atcormaskpanels.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/tempnames.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"
#include "cv/rastertools/atcorlib.h"
#include "cv/rastertools/atcormetalayer.h"
#include "cv/rastertools/atcorpanel.h"
#include "cv/rastertools/atcorsupport.h"
#include "gearkit/compat.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxtcombobox.h"
#include "wux/yxt/yxtfilecombo.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtresources.h"

namespace {

using atcorsupport::CloseQuietly;
using atcorsupport::Printf;
using atcorsupport::Text;

// Both the text shown and the value compared when a mask is written, so the two uses must stay the
// same string. It has no leading digits, so reading it as a row number gives 0.
constexpr char kNewLayer[] = "New Layer";

// Replaces the list and picks its first row, or blanks the text when there are no rows, so that no
// row of an earlier file stays visible. A null element or one that is not a combo box is ignored.
void SetRows(WUXElement* combo, StringList rows) {
  auto* box = dynamic_cast<YXTComboBox*>(combo);
  if (!box) return;
  box->SetList(0, wuxStringList, rows, wuxEnd);
  if (rows && rows[0])
    box->SetSelection(0, 0, 0);
  else
    box->SetText("", 0);
}

// For a file that does not exist yet: it has no bitmaps to list, and the mask's segment will be
// created with it.
void SetNewLayerOnly(WUXElement* combo) {
  HeapList rows(AddStringToList(nullptr, kNewLayer));
  SetRows(combo, rows.get());
}

// Null stands for an empty name as well as a failed open, so callers need only one test.
FILE* Open(const std::string& name, const char* mode) {
  if (name.empty()) return nullptr;
  IMPFatalScope quiet(0);
  return GDBOpen(name.c_str(), mode);
}

// The open files of the project the meta layer lies in.
HeapList OpenFileNames() {
  // AddStringToList takes the list and returns the one to keep, so the holder must release its
  // pointer before the call and be reset with the result. The same pairing is used wherever a list
  // grows in this code.
  HeapList names;
  TYRNProject* project = TYRNGetCurrentProject();
  if (FMFileManager* manager = project ? project->GetFileManager() : nullptr) {
    FMFileIterator walk;
    walk.Start(manager, 6);
    // Entries without an open file, or whose file has no name, are passed over. With no project or
    // no file manager the list stays empty.
    for (FMGDBFile* entry = walk.First(); entry; entry = walk.Next())
      if (FILE* fp = entry->GetGDBFile())
        if (fp2filename(fp)) names.reset(AddStringToList(names.release(), fp2filename(fp)));
    walk.Destroy();
  }
  return names;
}

// The number a list row starts with; 0 for "New Layer" or nothing.
int RowNumber(const WUXElement* combo) { return std::atoi(Text(combo).c_str()); }

// The projection is written only when the read succeeded, so a source without one leaves the
// target as it was. The third argument decides what the target gets: the same structure is filled
// by the first call and stored by the second.
void CopyGeoreferencing(FILE* from, FILE* to) {
  if (!from || !to) return;
  IMPFatalScope quiet(0);
  ProjInfo_t projection{};
  if (GDBProjectionIO(from, 0, &projection)) GDBProjectionIO(to, 1, &projection);
}

// Returns the new segment's number, or 0 when there is no file or the creation failed. That 0 is
// also the set-up's value for "no bitmap", so it can be stored directly.
int NewBitmap(FILE* fp, bool haze) {
  if (!fp) return 0;
  IMPFatalScope quiet(0);
  const int segment = GDBSegCreate(fp, haze ? "HazeBit" : "CloudBit", haze ? "Haze" : "Cloud", 101);
  return segment > 0 ? segment : 0;
}

}  // namespace

// Builds one row for each bitmap segment, in the order the file gives them. The caller owns the
// list, which is null when there is no file or no bitmap. The segment number must stay at the
// front of the row, because the panels get it back by reading the leading digits: "   3 [..."
// gives 3.
StringList AtcorBitmapRows(FILE* fp) {
  HeapList rows;
  if (!fp) return nullptr;
  IMPFatalScope quiet(0);
  const char* kind = GDBLayerTypeToShortName(101);
  // The short segment name is asked for only in native files. For other formats it stays empty and
  // the row takes the shorter layout.
  const bool native = fp2type(fp) == GDB_FORMAT_NATIVE;
  // The walk starts from 0 and passes each number found back in to get the next one. A result not
  // above 0 ends it.
  for (int s = GDBSegNext(fp, 101, 0); s > 0; s = GDBSegNext(fp, 101, s)) {
    char description[GDB_DESCRIPTION_SIZE + 1] = "";
    GDBSegDescIO(fp, 0, 101, s, description);
    char name[32] = "";
    if (native) IDBSegInfoIO(fp, s, 0, nullptr, nullptr, name, nullptr, nullptr);
    // The precisions cut a name to 8 characters and a description to 50, which keeps these parts
    // of the row at a fixed width, and snprintf bounds the whole to the buffer.
    char row[200];
    if (name[0])
      std::snprintf(row, sizeof row, "%4d [%s]: %-8.8s: %-50.50s", s, kind ? kind : "", name, description);
    else
      std::snprintf(row, sizeof row, "%4d [%s]: %-50.50s", s, kind ? kind : "", description);
    rows.reset(AddStringToList(rows.release(), row));
  }
  return rows.release();
}

// The unit is the row of the degrees menu in the advanced panel: 0 Celsius, 1 Fahrenheit, 2
// kelvin. So 212 with unit 1 gives 180 * 0.5556 = 100, and 300 with unit 2 gives 26.84. Other
// units return the value as it is.
double AtcorCelsius(double value, int unit) {
  // The kelvin offset is the one the correction has always used.
  return unit == 1 ? (value - 32) * 0.5555555555555556 : unit == 2 ? value - 273.16 : value;
}

// ------------------------------------------------------------ common part

TYRNAtcorSubPanel::TYRNAtcorSubPanel(TYRNAtcorMetaLayer* meta, const char* name, int which)
    : TYRNObject(meta, name), metaLayer(meta), slot(which) {
  SetSerializable(0);
  // Borrowed from the meta layer, which is why GoneCB drops it together with the layer. Without a
  // meta layer it is null, and ControlCB then passes nothing on.
  params = meta ? meta->GetParams() : nullptr;
  if (meta) {
    // The panel enters itself in its slot of the meta layer and asks to hear of the layer's
    // destruction. Both ties have to be undone before the panel goes, which Close and the
    // destructor each do.
    meta->SetPanel(static_cast<TYRNAtcorMetaLayer::Panel>(slot), this);
    meta->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, nullptr);
  }
}

// Covers a panel destroyed without Close. After Close both pointers are null and neither block
// runs.
TYRNAtcorSubPanel::~TYRNAtcorSubPanel() {
  if (metaLayer) {
    metaLayer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    // The slot is emptied only while it still names this panel, so a panel entered there later is
    // not lost.
    if (metaLayer->GetPanel(static_cast<TYRNAtcorMetaLayer::Panel>(slot)) == this)
      metaLayer->SetPanel(static_cast<TYRNAtcorMetaLayer::Panel>(slot), nullptr);
  }
  if (window) {
    // The callbacks go before the window is taken down. Its deletion is deferred, and a destroy
    // event arriving afterwards would otherwise reach a panel that no longer exists.
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
    window = nullptr;
  }
}

// Returns null for a name that was not kept. Many callers use the result without a test, so a name
// given to Keep and the names looked up later must be changed together.
WUXElement* TYRNAtcorSubPanel::GetField(const char* name) const {
  auto found = fields.find(name ? name : "");
  return found == fields.end() ? nullptr : found->second;
}

// Has GoneCB called when the window is destroyed, so that the panel can forget its pointer instead
// of using a dead window.
void TYRNAtcorSubPanel::Watch(WUXWindow* other) {
  if (other) other->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, nullptr);
}

// The name travels as a bare pointer and ControlCB reads it at every event, so it must live as
// long as the control. The callers pass string literals. A name without a kept control is skipped.
void TYRNAtcorSubPanel::Listen(const char* name, int code) {
  if (WUXElement* e = GetField(name)) e->AddCallback(code, ControlCB, EvImmediate, this, const_cast<char*>(name));
}

void TYRNAtcorSubPanel::Popup() {
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Takes the panel apart for good. The order is: leave the meta layer, close further windows, drop
// the main window, then destroy the object. A caller must treat this as its last step and not
// touch members afterwards.
void TYRNAtcorSubPanel::Close() {
  if (closing) return;
  // Set before anything is torn down, so that an event raised on the way cannot start a second
  // Close. ControlCB also drops control events from here on.
  closing = 1;
  if (metaLayer) {
    // Taken off the meta layer first, and the pointer cleared below, so that the layer neither
    // calls back into a closing panel nor keeps it in its slot.
    metaLayer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (metaLayer->GetPanel(static_cast<TYRNAtcorMetaLayer::Panel>(slot)) == this)
      metaLayer->SetPanel(static_cast<TYRNAtcorMetaLayer::Panel>(slot), nullptr);
    metaLayer = nullptr;
  }
  CloseExtras();
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
    window = nullptr;
  }
  // Leaves the meta layer's children before it is destroyed, so that the Open functions, which
  // search those children by name, do not come upon a panel that is going.
  ChangeParent(nullptr);
  Destroy();
}

// Serves two kinds of source. A window that goes only has its pointer cleared, and the panel
// itself lives on; when the meta layer goes, the whole panel closes.
void TYRNAtcorSubPanel::GoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNAtcorSubPanel*>(event->GetTarget());
  if (event->GetSource() == self->window) self->window = nullptr;
  self->WindowGone(event->GetSource());
  if (event->GetSource() == self->metaLayer) {
    // Both pointers are cleared before Close, so that Close does not try to unhook itself from a
    // layer already being destroyed.
    self->metaLayer = nullptr;
    self->params = nullptr;
    self->Close();
  }
}

// The one entry for all control events; the user data is the name given in Listen or when the
// button was made. Since events without params stop here, Control and the handlers it calls use
// params without testing it.
void TYRNAtcorSubPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<TYRNAtcorSubPanel*>(event->GetTarget());
  const char* name = static_cast<const char*>(event->GetUserData());
  if (self && name && !self->closing && self->params) self->Control(name);
}

// ------------------------------------------------------------ haze and cloud

TYRNATHazePanel::TYRNATHazePanel(TYRNAtcorMetaLayer* meta)
    : TYRNAtcorSubPanel(meta, "HazePanel", TYRNAtcorMetaLayer::kHazePanel) {
  // The constructor runs once per panel, but the class is to be registered only once.
  if (!GetTYRNRegistry()->IsClassRegistered("TYRNATHazePanel"))
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNATHazePanel", "TYRNObject", nullptr);
  window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "HazeDiffW", wuxTitle,
                         "@DefineHazeAndCloud:Define Haze and Cloud", wuxEnd);
  Watch(window);
  struct Action {
    const char* name;
    const char* text;
  } const actions[] = {{"CreateMaskB", "@ATC-CreateMask:Create Mask"}, {"CancelB", "@@Cancel"}, {"HelpB", "@@Help"}};
  // The action's name is both the key in fields and the callback data that Control compares.
  for (const Action& a : actions)
    Keep(a.name, window->AddActionButton(a.name, wuxText, a.text, wuxCallbackCode, WUXSelectEvent::Code,
                                         wuxCallbackFunction, ControlCB, wuxCallbackTarget, this, wuxCallbackData,
                                         const_cast<char*>(a.name), wuxEnd));
  auto* operation = new WUXRadioManager(window, "HazeOperRM", wuxEnd);
  auto* calc =
      new WUXRadioButton(window, "CalcRB", wuxText, "@ATC-AutCalcRB:Automatically Calculate Haze and Cloud", wuxEnd);
  operation->AddRadioButton(calc);
  Keep("HazeOperRM", operation);
  // Makes a pair of radio buttons under one manager. Row 0 is the first pair of strings and row 1
  // the second, and the handlers read the choice back by these rows, so the order of the arguments
  // matters.
  auto group = [&](WUXParent* area, const char* name, const char* first[2], const char* second[2], int selected,
                   WUXElement* above) {
    auto* manager = new WUXRadioManager(area, name, wuxEnd);
    auto* a = new WUXRadioButton(area, first[0], wuxText, first[1], wuxEnd);
    auto* b = new WUXRadioButton(area, second[0], wuxText, second[1], wuxTopAttach, a, wuxEnd);
    if (above) a->Place(wuxTopAttach, above, wuxEnd);
    manager->AddRadioButton(a);
    manager->AddRadioButton(b);
    manager->SetSelection(selected, 0, 0);
    return manager;
  };
  auto* size = new WUXArea(window, "MaskSizeA", wuxTitle, "@ATC-MaskSizeA:Mask Size", wuxTopAttach, calc, wuxEnd);
  const char* large[2] = {"LMaskRB", "@ATC-LMaskRB:Large area haze  mask (Recommended)"};
  const char* small[2] = {"SMaskRB", "@ATC-SMaskRB:Smaller  area haze mask"};
  // The set-up's 2 is row 0, the large mask, and any other value is row 1. Control maps back in
  // the same way, row 0 to 2 and row 1 to 1. Haze thickness below follows the same scheme.
  Keep("MaskSizeRM", group(size, "MaskRM", large, small, params && params->hazeMaskSize != 2 ? 1 : 0, nullptr));
  auto* thick =
      new WUXArea(window, "ThickHazeA", wuxTitle, "@ATC-ThickHazeA:Haze Thickness", wuxTopAttach, size, wuxEnd);
  const char* medium[2] = {"MHazeRB", "@ATC-MHazeRB:Correct thin to  medium haze (Recommended)"};
  const char* thin[2] = {"THazeRB", "@ATC-THazeRB:Correct thin haze"};
  Keep("ThicknessRM", group(thick, "MaskRM", medium, thin, params && params->hazeThickness != 2 ? 1 : 0, nullptr));
  auto* output = new WUXArea(window, "OutputA", wuxTitle, "@@Output", wuxTopAttach, thick, wuxEnd);
  const char* display[2] = {"DisplayRB", "@@Display"};
  const char* save[2] = {"SaveRB", "@@Save"};
  Keep("OutputRM", group(output, "OutputRM", display, save, 0, nullptr));
  // The name is also the key the field is kept under. The file selectors are editable, so a typed
  // name need not belong to an existing file, and the change handlers have to cope with that.
  auto combo = [&](WUXParent* area, const char* labelName, const char* label, const char* name, bool file) {
    auto* l = new WUXLabel(area, labelName, wuxText, label, wuxEnd);
    WUXElement* c = file ? static_cast<WUXElement*>(
                               new YXTFileComboSelector(area, name, "*.*", YXTResEditable, 1, wuxLeftAttach, l, wuxEnd))
                         : new YXTComboBox(area, name, wuxLeftAttach, l, wuxEnd);
    Keep(name, c);
    return c;
  };
  combo(output, "SHazeFileL", "@FileL:File:", "SHazeFileCB", true);
  combo(output, "SHLayerL", "@ATC-SHLayerL:Haze Layer :", "SHLayerCB", false);
  // The cloud list of the save group is kept as "CLayerCB", without the S that its haze partner
  // "SHLayerCB" has. Later lookups rely on this spelling.
  combo(output, "SCLayerL", "@ATC-SCLayerL:Cloud Layer:", "CLayerCB", false);
  auto* load = new WUXRadioButton(window, "HazeLoadRB", wuxText, "@ATC-HazeLoadRB:Load Haze and/or Cloud from File",
                                  wuxTopAttach, output, wuxEnd);
  operation->AddRadioButton(load);
  operation->SetSelection(0, 0, 0);
  auto* haze = new WUXArea(window, "HazeA", wuxTitle, "@ATC-HazeA:Haze", wuxTopAttach, load, wuxEnd);
  combo(haze, "HazeFileL", "@@File", "HazeFileCB", true);
  combo(haze, "LayerL", "@@Layer", "HazeLayerCB", false);
  auto* cloud = new WUXArea(window, "CloudA", wuxTitle, "@ATC-CloudA:Cloud", wuxTopAttach, haze, wuxEnd);
  combo(cloud, "CloudFileL", "@@File", "CloudFileCB", true);
  combo(cloud, "LayerL", "@@Layer", "CloudLayerCB", false);
  Keep("HazeA", haze);
  Keep("CloudA", cloud);
  // The starting choices are calculate and display, so the load areas and the save fields begin
  // disabled. The two handlers for those choices enable them again.
  haze->SetSensitive(0);
  cloud->SetSensitive(0);
  for (const char* name : {"SHazeFileCB", "SHLayerCB", "CLayerCB"}) GetField(name)->SetSensitive(0);
  HeapList files = OpenFileNames();
  for (const char* name : {"SHazeFileCB", "HazeFileCB", "CloudFileCB"}) {
    // List and text are set before Listen connects the handler, so filling the selectors does not
    // count as a choice by the user.
    static_cast<YXTComboBox*>(GetField(name))->SetList(0, wuxStringList, files.get(), wuxEnd);
    GetField(name)->SetText("", 0);
    Listen(name, WUXValueChangedEvent::Code);
  }
  for (const char* name : {"HazeOperRM", "MaskSizeRM", "ThicknessRM", "OutputRM"}) Listen(name, WUXSelectEvent::Code);
}

void TYRNATHazePanel::Control(const char* name) {
  AtcorParams& p = *params;
  if (!strcmp(name, "CreateMaskB")) {
    CreateMask();
  } else if (!strcmp(name, "CancelB")) {
    // Close ends the panel, so nothing after this chain may use a member. The same holds for
    // CreateMask when it succeeds.
    Close();
  } else if (!strcmp(name, "HelpB")) {
    YXTShowHelp("Vezide_Rozezi|Define_Haze_Clouds");
  } else if (!strcmp(name, "MaskSizeRM")) {
    p.hazeMaskSize = GetField(name)->GetSelection() == 0 ? 2 : 1;
  } else if (!strcmp(name, "ThicknessRM")) {
    p.hazeThickness = GetField(name)->GetSelection() == 0 ? 2 : 1;
  } else if (!strcmp(name, "HazeOperRM")) {
    OnOperationChanged();
  } else if (!strcmp(name, "OutputRM")) {
    OnOutputChanged();
  } else if (!strcmp(name, "HazeFileCB") || !strcmp(name, "CloudFileCB")) {
    OnLoadFileChanged(!strcmp(name, "HazeFileCB"));
  } else if (!strcmp(name, "SHazeFileCB")) {
    OnSaveFileChanged();
  }
}

void TYRNATHazePanel::OnOperationChanged() {
  // Row 0 calculates the masks and row 1 loads them.
  const bool loading = GetField("HazeOperRM")->GetSelection() == 1;
  GetField("HazeA")->SetSensitive(loading);
  GetField("CloudA")->SetSensitive(loading);
}

void TYRNATHazePanel::OnOutputChanged() {
  const bool saving = GetField("OutputRM")->GetSelection() == 1;
  for (const char* name : {"SHazeFileCB", "SHLayerCB", "CLayerCB"}) {
    GetField(name)->SetSensitive(saving);
    // Going back to display clears the save fields. Should this raise a change event for the file,
    // OnSaveFileChanged returns at once on the empty name.
    if (!saving) GetField(name)->SetText("", 0);
  }
}

// Stores the chosen name and lists the file's bitmaps for one of the two masks. An empty name
// changes nothing.
void TYRNATHazePanel::OnLoadFileChanged(bool haze) {
  const std::string name = Text(GetField(haze ? "HazeFileCB" : "CloudFileCB"));
  if (name.empty()) return;
  (haze ? params->hazeFileName : params->cloudFileName) = name;
  // This handle serves the listing alone, so read-only is enough and it is closed again at the
  // end. If the open fails, the rows are null and the layer list becomes empty. CreateMask opens
  // the file anew for updating.
  FILE* fp = Open(name, "r");
  HeapList rows(AtcorBitmapRows(fp));
  SetRows(GetField(haze ? "HazeLayerCB" : "CloudLayerCB"), rows.get());
  CloseQuietly(fp);
}

void TYRNATHazePanel::OnSaveFileChanged() {
  AtcorParams& p = *params;
  const std::string name = Text(GetField("SHazeFileCB"));
  if (name.empty()) return;
  WUXElement* hazeLayer = GetField("SHLayerCB");
  WUXElement* cloudLayer = GetField("CLayerCB");
  // A file still to be created can offer only a new layer, so both lists are fixed to that one row
  // and disabled.
  if (access(name.c_str(), F_OK) != 0) {
    for (WUXElement* combo : {hazeLayer, cloudLayer}) {
      SetNewLayerOnly(combo);
      combo->SetSensitive(0);
    }
    return;
  }
  hazeLayer->SetSensitive(1);
  cloudLayer->SetSensitive(1);
  p.hazeFileName = p.cloudFileName = name;
  // When the chosen file is already open as the haze file, its handle is used for the listing
  // instead of a second one. That handle belongs to the set-up and therefore must not be closed
  // below.
  const bool own = p.hazeFile && fp2filename(p.hazeFile) && name == fp2filename(p.hazeFile);
  FILE* fp = own ? p.hazeFile : Open(name, "r+");
  // A file that cannot be opened for updating can still show the bitmaps it has.
  if (!fp) fp = Open(name, "r");
  // A file that can take a new segment offers one first.
  HeapList rows;
  if (fp && fpTestFlag(fp, 2)) rows.reset(AddStringToList(nullptr, kNewLayer));
  {
    HeapList bitmaps(AtcorBitmapRows(fp));
    for (char** r = bitmaps.get(); r && *r; ++r) rows.reset(AddStringToList(rows.release(), *r));
  }
  if (!rows) rows.reset(AddStringToList(nullptr, kNewLayer));
  SetRows(hazeLayer, rows.get());
  SetRows(cloudLayer, rows.get());
  if (!own) CloseQuietly(fp);
}

// Either takes over masks from files or has the library calculate them, then rebuilds the layer's
// channel list and closes. The result is 1 on success. A return of 0 comes without Close, so the
// panel stays open for another try.
int TYRNATHazePanel::CreateMask() {
  if (!metaLayer || !metaLayer->GetAtcorLib()) return 0;
  AtcorParams& p = *params;
  AtcorLib& lib = *metaLayer->GetAtcorLib();
  p.hazeFileName.clear();
  p.cloudFileName.clear();
  const bool loading = GetField("HazeOperRM")->GetSelection() == 1;
  if (loading) {
    // Two values of -1 mean that there has been no mask yet, and the previous mode then stays -1.
    // Otherwise the current mode moves into the previous one: a second load after a first finds 1
    // and stores 1.
    if (!(p.maskMode == -1 && p.previousMaskMode == -1)) p.previousMaskMode = p.maskMode;
    p.maskMode = 1;
    p.hazeFileName = Text(GetField("HazeFileCB"));
    p.cloudFileName = Text(GetField("CloudFileCB"));
    // The handles of an earlier mask go before new ones come.
    FILE* shared = p.hazeFile == p.cloudFile ? p.hazeFile : nullptr;
    CloseQuietly(p.hazeFile);
    // Both masks may lie in one file behind one handle. The cloud's copy of the pointer is then
    // dropped, since closing it as well would close the same file twice.
    if (shared) p.cloudFile = nullptr;
    CloseQuietly(p.cloudFile);
    p.cloudFile = Open(p.cloudFileName, "r+");
    p.hazeFile = Open(p.hazeFileName, "r+");
    // The number comes from the front of the chosen row. An empty row gives 0, and no slot is
    // added for that mask at the end.
    p.hazeSegment = RowNumber(GetField("HazeLayerCB"));
    p.cloudSegment = RowNumber(GetField("CloudLayerCB"));
    p.hazeIsTemporary = p.cloudIsTemporary = 0;
    // The state is 2 for loaded masks; the calculation below sets 1 or 0, depending on whether
    // there is a haze segment.
    p.maskState = 2;
  } else {
    if (p.maskMode == -1 && p.previousMaskMode == -1) {
      p.maskMode = 1;
    } else {
      p.previousMaskMode = p.maskMode;
      p.maskMode = 1;
    }
    // The search has to run before the tests below, which read the bands found. Without a haze or
    // red band there can be no mask; a missing near-infrared band only brings a warning and the
    // work goes on.
    lib.FindBand();
    if (!p.hazeBandFound || !p.redBandFound) {
      PopupWarning("@ATC-War1:Missing HAZE/RED Band cannot create haze/cloud mask", nullptr);
      return 0;
    }
    if (!p.nirBandFound)
      PopupWarning("@ATC-War18:Missing NIR Band water not excluded in haze/cloud mask calculation", nullptr);
    TYRNAtcorProgress progress("AtcorMaskM", "@HazeMaskM:Haze/Cloud Mask");
    if (GetField("OutputRM")->GetSelection() == 1) {
      p.hazeIsTemporary = p.cloudIsTemporary = 0;
      const std::string name = Text(GetField("SHazeFileCB"));
      FILE* shared = p.hazeFile == p.cloudFile ? p.hazeFile : nullptr;
      // Compared while the old handle is still open, because the name is asked from it. If the
      // user saves into the file that already holds the haze mask, the handle is kept and used
      // again.
      const bool own = p.hazeFile && fp2filename(p.hazeFile) && name == fp2filename(p.hazeFile);
      if (!own) {
        CloseQuietly(p.hazeFile);
        if (shared) p.cloudFile = nullptr;
        CloseQuietly(p.cloudFile);
      }
      if (access(name.c_str(), F_OK) == 0) {
        p.hazeFileName = p.cloudFileName = name;
        if (!own) p.hazeFile = Open(name, "r+");
        // In a saved set-up both masks share one handle. This is why code that releases a mask
        // first compares hazeFile with cloudFile.
        p.cloudFile = p.hazeFile;
        const std::string hazeRow = Text(GetField("SHLayerCB"));
        const std::string cloudRow = Text(GetField("CLayerCB"));
        // "New Layer" creates a segment, and any other row names an existing one by its leading
        // number, so "   5 [..." gives 5 and the mask goes into segment 5.
        p.hazeSegment = hazeRow == kNewLayer ? NewBitmap(p.hazeFile, true) : std::atoi(hazeRow.c_str());
        p.cloudSegment = cloudRow == kNewLayer ? NewBitmap(p.cloudFile, false) : std::atoi(cloudRow.c_str());
      } else {
        p.hazeFileName = name;
        {
          IMPFatalScope quiet(0);
          // A new file takes the size of the input image. It has no segments to choose from, so
          // both bitmaps are created below without reading the layer fields, and the
          // georeferencing is copied from the input.
          p.hazeFile = GDBCreate(GDB_FORMAT_NATIVE, name.c_str(), p.imageWidth, p.imageHeight, 0, 1, nullptr);
        }
        p.cloudFile = p.hazeFile;
        p.cloudFileName = p.hazeFile && fp2filename(p.hazeFile) ? fp2filename(p.hazeFile) : name;
        p.hazeSegment = NewBitmap(p.hazeFile, true);
        p.cloudSegment = NewBitmap(p.cloudFile, false);
        CopyGeoreferencing(p.inputFile, p.hazeFile);
      }
    } else {
      p.previousMaskMode = p.maskMode;
      p.maskMode = 0;
      // Marks both masks as display-only. The save panel and the advanced panel read these flags
      // to decide whether a mask's file is deleted when it is given up.
      p.hazeIsTemporary = p.cloudIsTemporary = 1;
    }
    // The library gets the address of a local object, so the callback is taken back straight after
    // Masking, before progress goes out of scope.
    lib.SetIMPProgFunc(TYRNAtcorProgress::Progress, &progress);
    lib.Masking();
    lib.SetIMPProgFunc(nullptr, nullptr);
    p.maskState = p.hazeSegment ? 1 : 0;
  }
  // A new mask ends the use of a visibility file. Apply in the advanced panel does the reverse and
  // gives up the masks when the user supplies a visibility.
  p.visibilityFromFile = 0;
  TYRNAtcorMetaLayer* meta = metaLayer;
  TYRNMap* map = meta->GetMap();
  // The channel list starts afresh from the RGB slot, and a mask is added only if it has a
  // segment. Other slots listed before are not carried over, unlike in TYRNATSaveBitPanel::Save.
  HeapList names(AddStringToList(nullptr, "RGB Slot"));
  if (p.cloudSegment) names.reset(TYRNAtcorPanel::AddCloudMaskSlot(names.release(), map, meta));
  if (p.hazeSegment) names.reset(TYRNAtcorPanel::AddHazeMaskSlot(names.release(), map, meta));
  meta->SetChannelNames(names.get());
  Close();
  return 1;
}

TYRNATHazePanel* OpenAtcorHazePanel(TYRNAtcorMetaLayer* metaLayer) {
  if (!metaLayer) return nullptr;
  // The child name must match the one the constructor passes on, or each call would open a further
  // panel. The new panel becomes a child of the meta layer, so the returned pointer is not the
  // caller's to delete.
  auto* panel = dynamic_cast<TYRNATHazePanel*>(metaLayer->GetNamedChild("HazePanel"));
  if (!panel) panel = new TYRNATHazePanel(metaLayer);
  panel->Popup();
  return panel;
}

// ------------------------------------------------------------ advanced options

TYRNATAdvancePanel::TYRNATAdvancePanel(TYRNAtcorMetaLayer* meta)
    : TYRNAtcorSubPanel(meta, "AdvancePanel", TYRNAtcorMetaLayer::kAdvancedPanel) {
  if (!GetTYRNRegistry()->IsClassRegistered("TYRNATAdvancePanel"))
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNATAdvancePanel", "TYRNObject", nullptr);
  // Default values to fill the fields from when there is no set-up.
  const AtcorParams none;
  const AtcorParams& p = params ? *params : none;
  window =
      new WUXWindow(WUXDisplay::GetDefaultDisplay(), "AdvanceW", wuxTitle, "@ATC-AdvanceW:Set Advance Options", wuxEnd);
  struct Action {
    const char* name;
    const char* text;
  } const actions[] = {{"OKB", "@@OK"}, {"CancelB", "@@Cancel"}, {"HelpB", "@@Help"}};
  for (const Action& a : actions)
    Keep(a.name, window->AddActionButton(a.name, wuxText, a.text, wuxCallbackCode, WUXSelectEvent::Code,
                                         wuxCallbackFunction, ControlCB, wuxCallbackTarget, this, wuxCallbackData,
                                         const_cast<char*>(a.name), wuxEnd));
  // Builds a radio group and keeps the manager as well as each button under its own name. It
  // returns the last button, so that the caller can place the next control beneath it. Rows count
  // from 0 in the order of the list.
  auto radios = [&](WUXParent* area, const char* name, std::initializer_list<std::pair<const char*, const char*>> list,
                    int selected) {
    auto* manager = new WUXRadioManager(area, name, wuxEnd);
    WUXElement* above = nullptr;
    for (const auto& b : list) {
      auto* button = new WUXRadioButton(area, b.first, wuxText, b.second, wuxEnd);
      if (above) button->Place(wuxTopAttach, above, wuxEnd);
      manager->AddRadioButton(button);
      Keep(b.first, button);
      above = button;
    }
    manager->SetSelection(selected, 0, 0);
    Keep(name, manager);
    return above;
  };
  auto number = [&](WUXParent* area, const char* name, double value, int width, WUXElement* above) {
    // The value is shown with six decimals, 20 as "20.000000", and Apply reads it back from this
    // text, so finer digits are lost on OK.
    auto* field = new WUXTextField(area, name, wuxText, Printf("%f", value).c_str(), wuxWidthInChars, width, wuxEnd);
    if (above) field->Place(wuxTopAttach, above, wuxEnd);
    Keep(name, field);
    return field;
  };
  auto label = [&](WUXParent* area, const char* name, const char* text, WUXElement* above) {
    auto* l = new WUXLabel(area, name, wuxText, text, wuxEnd);
    if (above) l->Place(wuxTopAttach, above, wuxEnd);
    return l;
  };

  auto* visib = new WUXArea(window, "VisibA", wuxTitle, "@ATC-VisibA:Visibility data", wuxEnd);
  WUXElement* last =
      radios(visib, "VisibRM", {{"VisCalcRB", "@@Calculate"}, {"VisFileRB", "@ATC-UseExFileRB:Use existing File"}}, 0);
  auto* visFile = new YXTFileComboSelector(visib, "VisFileCB", "*.*", YXTResEditable, 1, wuxTopAttach, last, wuxEnd);
  Keep("VisFileCB", visFile);
  label(visib, "LayerSL", "@@Layer", visFile);
  Keep("VisLayerCB", new YXTComboBox(visib, "VisLayerCB", wuxTopAttach, visFile, wuxEnd));
  {
    HeapList files = OpenFileNames();
    visFile->SetList(0, wuxStringList, files.get(), wuxEnd);
    visFile->SetText("", 0);
  }
  // The stored choice is shown only if the file still exists. Otherwise the panel falls back to
  // "Calculate" with empty, disabled fields.
  const bool fromFile =
      p.visibilityFromFile && !p.visibilityFileName.empty() && access(p.visibilityFileName.c_str(), F_OK) == 0;
  GetField("VisibRM")->SetSelection(fromFile ? 1 : 0, 0, 0);
  // Set by hand here, because the handler that normally follows the radio buttons is not connected
  // until the end of the constructor.
  visFile->SetSensitive(fromFile);
  GetField("VisLayerCB")->SetSensitive(fromFile);
  if (fromFile) {
    visFile->SetText(p.visibilityFileName.c_str(), 0);
    TYRNAtcorPanel::ListChannelRows(GetField("VisLayerCB"), p.visibilityFileName.c_str(), 1);
  }

  auto* emiss = new WUXArea(window, "EmissA", wuxTitle, "@ATC-EmissA:Emissivity", wuxTopAttach, visib, wuxEnd);
  radios(emiss, "EmissRM",
         {{"ConstRB", "@ATC-ConstRB:Constant(0.98)\n"},
          {"SurfaceRB", "@ATC-SurfaceRB:Surface cover dependant\n(water=0.98,vegetation=0.97,other=0.96)"}},
         p.surfaceEmissivity ? 1 : 0);
  // Emissivity matters only with thermal correction on, so the area is disabled otherwise.
  if (p.thermalOn < 1) {
    GetField("ConstRB")->SetSensitive(0);
    emiss->SetSensitive(0);
  }

  auto* radiation = new WUXArea(window, "RadiationA", wuxTitle, "@ATC-RadiationA:Radiation and heat flux", wuxTopAttach,
                                emiss, wuxEnd);
  const char kDegrees[] = "@ATC-Cel:deg.C|@ATC-Far:deg.F|@ATC-Kel:deg.K";
  // The terrain type decides which fields exist at all: flat terrain has only "AirTmpTF", rugged
  // terrain has "EAirTmpTF" with elevation, gradient and water vapour. Apply branches on the same
  // value, because GetField returns null for a field that was not made.
  if (p.terrainType == 1) {
    WUXElement* l1 = label(radiation, "ConstAirL",
                           "@ATC-ConstAirL:Constant air temperature emissivity with Idso/Jackson eq.", nullptr);
    WUXElement* l2 = label(radiation, "ScaneAirL", "@ATC-ScaneAirL:Scene air temperature", l1);
    number(radiation, "AirTmpTF", p.airTemperature, 5, l2);
    Keep("DegOM", new WUXOptionMenu(radiation, "DegOM", wuxTokenString, kDegrees, wuxTopAttach, l2, wuxLeftAttach,
                                    GetField("AirTmpTF"), wuxEnd));
  } else {
    WUXElement* l1 = label(radiation, "AirTmpL", "@ATC-AirTmpCL:Air temperature (Celsius)", nullptr);
    number(radiation, "EAirTmpTF", p.airTemperature, 5, l1);
    Keep("DegOM", new WUXOptionMenu(radiation, "DegOM", wuxTokenString, kDegrees, wuxTopAttach, l1, wuxLeftAttach,
                                    GetField("EAirTmpTF"), wuxEnd));
    WUXElement* l2 = label(radiation, "seTempElevL", "@ATC-TempElevL:at Elevation", GetField("EAirTmpTF"));
    number(radiation, "TmpElevTF", p.airTemperatureElevationKm, 5, l2);
    Keep("UnitsOM", new WUXOptionMenu(radiation, "UnitsOM", wuxTokenString, "@@Meter|@@Km|@@Feet", wuxTopAttach, l2,
                                      wuxLeftAttach, GetField("TmpElevTF"), wuxEnd));
    // The set-up keeps the elevation in kilometres, so the menu has to start on Km to agree with
    // the number shown.
    GetField("UnitsOM")->SetSelection(1, 0, 0);
    WUXElement* l3 =
        label(radiation, "GradientL", "@ATC-GradientL:Temperature gradient(Cel.deg/100m)", GetField("TmpElevTF"));
    number(radiation, "GradientTF", p.temperatureGradient, 5, l3);
    WUXElement* l4 =
        label(radiation, "seWaterVL", "@ATC-WaterVL:Water vapor partial pressure p[mbar]", GetField("GradientTF"));
    number(radiation, "WaterVTF", p.waterVapourPressure, 5, l4);
  }
  // The temperature is kept in Celsius, hence row 0. No handler listens to this menu: changing it
  // leaves the number as typed, and only Apply converts.
  GetField("DegOM")->SetSelection(0, 0, 0);

  auto* ref = new WUXArea(window, "RefA", wuxTitle, "@ATC-RefA:Reference pixels", wuxLeftAttach, visib, wuxEnd);
  WUXElement* i1 = label(ref, "RInfo1L",
                         "@ATC-RInfo1L:The reference pixels are used to calculate the visibility\nfor the selected "
                         "atmosphere and aerosoletype. The selection\nis made by using known reflectance in the RED "
                         "band. The following defaults\ncorrespond to dark vegetation.",
                         nullptr);
  WUXElement* i2 = label(ref, "RInfo2L",
                         "@ATC-RInfo2L: Threshold for Ratio Vegetation Index - NIR/RED> T1\n Threshold for NIR band - "
                         "Dn(NIR)<NIR(mean)- T2*StdDev(NIR)\n T1+T2 - exclude vegetation with high NIR reflectance",
                         i1);
  WUXElement* t1 = label(ref, "T1L", "@ATC-T1L:Threshold T1", i2);
  number(ref, "T1TF", p.threshold1, 6, t1);
  WUXElement* t2 = label(ref, "T2L", "@ATC-T2L:Threshold T2", GetField("T1TF"));
  number(ref, "T2TF", p.threshold2, 6, t2);
  WUXElement* rl = label(ref, "RefL", "@ATC-RefL:Reflectance % in RED band", GetField("T2TF"));
  number(ref, "RefRedTF", p.redReflectance, 6, rl);
  Keep("RefA", ref);
  // Either lock above 0 disables the reference fields. Apply still reads them and writes back the
  // values shown.
  if (p.referenceLock1 > 0 || p.referenceLock2 > 0) ref->SetSensitive(0);

  auto* brdf = new WUXArea(window, "BRDFA", wuxTitle, "@ATC-BRDFA:BRDF Correction", wuxTopAttach, ref, wuxLeftAttach,
                           visib, wuxEnd);
  WUXElement* b = radios(
      brdf, "BrdfRM", {{"NoCorrRB", "@ATC-NoCorrRB:No Correction"}, {"ECorrRB", "@ATC-ECorrRB:Empirical Correction"}},
      p.brdfFunction ? 1 : 0);
  Keep("CorrSetupB",
       new WUXButton(brdf, "CorrSetupB", wuxText, "@ATC-CorrSetupB:BRDF Options...", wuxTopAttach, b, wuxEnd));
  GetField("CorrSetupB")->SetSensitive(p.brdfFunction ? 1 : 0);
  auto* terrain = new WUXArea(window, "TerRefA", wuxTitle, "@ATC-TerRefA:Terrain Reflectance", wuxTopAttach, brdf,
                              wuxLeftAttach, visib, wuxEnd);
  radios(terrain, "TerRefRM",
         {{"IterRB", "@ATC-IterRB:3 iterations\n(Slower, more accurate)"},
          {"NoIterRB", "@ATC-NoIterRB:No iterations\n(Faster, less accurate)"}},
         p.terrainIterations ? 0 : 1);
  Keep("BRDFA", brdf);
  Keep("TerRefA", terrain);
  // Flat terrain has no use for the BRDF and terrain reflectance choices, so both areas are
  // disabled after they are built.
  if (p.terrainType == 1) {
    brdf->SetSensitive(0);
    terrain->SetSensitive(0);
  }
  // Connected last, so that the selections and texts set above do not run the handlers while the
  // panel is still being built.
  Listen("VisibRM", WUXSelectEvent::Code);
  Listen("BrdfRM", WUXSelectEvent::Code);
  Listen("CorrSetupB", WUXSelectEvent::Code);
  Listen("VisFileCB", WUXValueChangedEvent::Code);
}

// The base destructor knows only the main window, so the options window has to be released here,
// while this part of the object still exists.
TYRNATAdvancePanel::~TYRNATAdvancePanel() { CloseBrdf(); }

void TYRNATAdvancePanel::WindowGone(XOMEvObject* gone) {
  if (gone == brdfWindow) brdfWindow = nullptr;
}

void TYRNATAdvancePanel::Control(const char* name) {
  if (!strcmp(name, "OKB")) {
    Apply();
  } else if (!strcmp(name, "CancelB")) {
    Close();
  } else if (!strcmp(name, "HelpB")) {
    YXTShowHelp("Vezide_Rozezi|Set_Adv_Options");
  } else if (!strcmp(name, "VisibRM")) {
    OnVisibilityModeChanged();
  } else if (!strcmp(name, "VisFileCB")) {
    OnVisibilityFileChanged();
  } else if (!strcmp(name, "BrdfRM")) {
    GetField("CorrSetupB")->SetSensitive(GetField("BrdfRM")->GetSelection() == 1);
  } else if (!strcmp(name, "CorrSetupB")) {
    OpenBrdfOptions();
  } else if (!strcmp(name, "BrdfOKB")) {
    // Rows 0 to 3 are the functions 1 to 4. The number waits in the panel until Apply copies it,
    // while angle and lower bound go into the set-up at once.
    brdfFunction = GetField("Brdf:BrdfRM")->GetSelection() + 1;
    params->brdfThresholdAngle = static_cast<float>(std::atof(Text(GetField("Brdf:ThresholdTF")).c_str()));
    params->brdfLowerBound = static_cast<float>(std::atof(Text(GetField("Brdf:LowerBackTF")).c_str()));
    // Comes after the reads above, since it removes the "Brdf:" fields they look up.
    CloseBrdf();
  } else if (!strcmp(name, "BrdfCancelB")) {
    CloseBrdf();
  } else if (!strcmp(name, "BrdfHelpB")) {
    YXTShowHelp("Vezide_Rozezi|Set_Adv_Options|BRDF_Corr");
  }
}

void TYRNATAdvancePanel::OnVisibilityModeChanged() {
  const bool fromFile = GetField("VisibRM")->GetSelection() == 1;
  for (const char* name : {"VisFileCB", "VisLayerCB"}) {
    GetField(name)->SetSensitive(fromFile);
    // Returning to "Calculate" empties both fields, so a file chosen earlier is no longer shown.
    if (!fromFile) GetField(name)->SetText("", 0);
  }
}

// Follows the file field: the name goes into the set-up and the layer list is filled from the
// file. An empty field clears both the list and the stored name.
void TYRNATAdvancePanel::OnVisibilityFileChanged() {
  AtcorParams& p = *params;
  const std::string name = Text(GetField("VisFileCB"));
  if (name.empty()) {
    static_cast<YXTComboBox*>(GetField("VisLayerCB"))->SetList(0, wuxStringList, nullptr, wuxEnd);
    p.visibilityFileName.clear();
    return;
  }
  p.visibilityFileName = name;
  // The earlier file's handle goes with its name.
  CloseQuietly(p.visibilityFile);
  // The handle may be null when the file cannot be opened, while the name stays stored. The layer
  // list is built from the name, not from this handle.
  p.visibilityFile = Open(name, "r");
  TYRNAtcorPanel::ListChannelRows(GetField("VisLayerCB"), name.c_str(), 1);
}

void TYRNATAdvancePanel::OpenBrdfOptions() {
  // An options window still open is closed first, so that there is one at most and the "Brdf:"
  // fields belong to the current one.
  CloseBrdf();
  brdfWindow =
      new WUXWindow(WUXDisplay::GetDefaultDisplay(), "BrdfW", wuxTitle, "@ATC-BrdfW:Empirical BRDF Correction", wuxEnd);
  // The third column is the name Control receives. The main panel's buttons report to the same
  // function as "OKB", "CancelB" and "HelpB", so these need names of their own.
  static const char* const kButtons[][3] = {
      {"OKB", "@@OK", "BrdfOKB"}, {"CancelB", "@@Cancel", "BrdfCancelB"}, {"HelpB", "@@Help", "BrdfHelpB"}};
  for (const auto& b : kButtons)
    brdfWindow->AddActionButton(b[0], wuxText, b[1], wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                                ControlCB, wuxCallbackTarget, this, wuxCallbackData, const_cast<char*>(b[2]), wuxEnd);
  WUXElement* above = new WUXLabel(brdfWindow, "BInfoL", wuxText,
                                   "@ATC-BInfoL:Select empirical correction function G and lower boundry g: "
                                   "g<=G<=1\ni=incidence angle, e=existance angle, t=threshold angle",
                                   wuxEnd);
  auto* functions = new WUXRadioManager(brdfWindow, "BrdfRM", wuxEnd);
  static const char* const kFunctions[][2] = {{"G1RB", "@ATC-G1RB:(1) G = cos(i)/cos(t)"},
                                              {"G2RB", "@ATC-G2RB:(2) G = sqrt[cos(i)/cos(t)]"},
                                              {"G3RB", "@ATC-G3RB:(3) G = cos(i)*cos(e)/cos(t)"},
                                              {"G4RB", "@ATC-G4RB:(4) G = sqrt[cos(i)*cos(e)/cos(t)]"}};
  for (const auto& f : kFunctions) {
    auto* button = new WUXRadioButton(brdfWindow, f[0], wuxText, f[1], wuxTopAttach, above, wuxEnd);
    functions->AddRadioButton(button);
    above = button;
  }
  functions->SetSelection(0, 0, 0);
  // The prefix keeps this group apart from the main panel's own "BrdfRM" and lets CloseBrdf find
  // all fields of the options window.
  Keep("Brdf:BrdfRM", functions);
  auto* tl = new WUXLabel(brdfWindow, "ThresholdL", wuxText, "@ATC-Threshold:Threshold angle  t = beta_T(degree)",
                          wuxTopAttach, above, wuxEnd);
  Keep("Brdf:ThresholdTF",
       new WUXTextField(brdfWindow, "ThresholdTF", wuxText, Printf("%f", params->brdfThresholdAngle).c_str(),
                        wuxWidthInChars, 5, wuxTopAttach, above, wuxLeftAttach, tl, wuxEnd));
  auto* ll = new WUXLabel(brdfWindow, "LowerBndL", wuxText, "@ATC-LowerBnd:Lower boundry (range 0.1-1)  g ",
                          wuxTopAttach, tl, wuxEnd);
  Keep("Brdf:LowerBackTF",
       new WUXTextField(brdfWindow, "LowerBackTF", wuxText, Printf("%f", params->brdfLowerBound).c_str(),
                        wuxWidthInChars, 5, wuxTopAttach, tl, wuxLeftAttach, ll, wuxEnd));
  brdfWindow->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Releases the options window and forgets its fields. It does nothing when none is open, so the
// destructor and OpenBrdfOptions call it without asking.
void TYRNATAdvancePanel::CloseBrdf() {
  if (!brdfWindow) return;
  brdfWindow->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (brdfWindow->IsShowing()) brdfWindow->Popdown();
  brdfWindow->RequestDeferredDelete();
  brdfWindow = nullptr;
  // The entries with the prefix would point to controls of a window about to be deleted. rfind
  // with position 0 tests only the start of the key, and erase returns the next iterator, so the
  // loop goes on after a removal.
  for (auto it = fields.begin(); it != fields.end();)
    it = it->first.rfind("Brdf:", 0) == 0 ? fields.erase(it) : std::next(it);
}

// Moves all fields into the set-up and closes the panel. Nothing is checked or refused on the way,
// so OK always ends here with the new values stored.
void TYRNATAdvancePanel::Apply() {
  AtcorParams& p = *params;
  // Without a stored file name the choice falls back to "Calculate", whatever the button shows,
  // and the other branch below runs.
  if (p.visibilityFileName.empty()) GetField("VisibRM")->SetSelection(0, 0, 0);
  if (GetField("VisibRM")->GetSelection() == 1) {
    p.visibilityFileName = Text(GetField("VisFileCB"));
    p.visibilityFromFile = 1;
    p.visibilityChannel = std::atoi(Text(GetField("VisLayerCB")).c_str());
    // A visibility of the user's replaces what the masks were made for.
    FILE* shared = p.hazeFile == p.cloudFile ? p.hazeFile : nullptr;
    // The file is closed before it is deleted, and only a display-only mask is deleted; the file
    // of a saved mask stays on disk. The cloud mask is treated alike below.
    if (p.hazeFile && p.hazeSegment) {
      CloseQuietly(p.hazeFile);
      if (p.hazeIsTemporary && !p.hazeFileName.empty()) unlink(p.hazeFileName.c_str());
      p.hazeSegment = 0;
    }
    // With a shared handle the cloud mask must not close it once more, so its pointer is dropped
    // and the block below is skipped.
    if (shared) p.cloudFile = nullptr;
    if (p.cloudFile && p.cloudSegment) {
      CloseQuietly(p.cloudFile);
      if (p.cloudIsTemporary && !p.cloudFileName.empty()) unlink(p.cloudFileName.c_str());
    }
    // With a shared handle the block above did not run, so the number is cleared here; otherwise
    // it would name a segment without a file.
    if (shared || p.cloudSegment) p.cloudSegment = 0;
    p.cloudFile = nullptr;
  } else {
    // Back to calculation: name, handle and channel of the earlier visibility file are all given
    // up together.
    p.visibilityFromFile = 0;
    p.visibilityFileName.clear();
    CloseQuietly(p.visibilityFile);
    p.visibilityChannel = 0;
  }
  // An empty or non-numeric text reads as 0, and that 0 is stored.
  auto value = [this](const char* name) { return std::atof(Text(GetField(name)).c_str()); };
  const int degrees = GetField("DegOM")->GetSelection();
  if (p.terrainType == 1) {
    // With deg.F chosen, a typed 68 becomes 36 * 0.5556 = 20 degrees Celsius.
    p.airTemperature = static_cast<float>(AtcorCelsius(value("AirTmpTF"), degrees));
  } else {
    p.temperatureGradient = static_cast<float>(value("GradientTF"));
    p.airTemperature = static_cast<float>(AtcorCelsius(value("EAirTmpTF"), degrees));
    // Stored in kilometres whatever the menu shows: 500 with Meter gives 0.5.
    p.airTemperatureElevationKm =
        static_cast<float>(AtcorKilometres(value("TmpElevTF"), GetField("UnitsOM")->GetSelection()));
    p.waterVapourPressure = static_cast<float>(value("WaterVTF"));
  }
  p.threshold1 = static_cast<float>(value("T1TF"));
  p.threshold2 = static_cast<float>(value("T2TF"));
  p.redReflectance = static_cast<float>(value("RefRedTF"));
  // The surface-dependent choice needs a near-infrared band. For a sensor without one, where
  // nirBand is 0, the constant emissivity is stored even if the user chose otherwise.
  p.surfaceEmissivity = GetField("EmissRM")->GetSelection() == 1 && p.nirBand != 0 ? 1 : 0;
  p.terrainIterations = GetField("TerRefRM")->GetSelection() == 1 ? 0 : 3;
  // The function picked in the options window counts only while "Empirical Correction" is
  // selected; otherwise 0 turns the correction off.
  p.brdfFunction = GetField("BrdfRM")->GetSelection() == 1 ? brdfFunction : 0;
  Close();
}

TYRNATAdvancePanel* OpenAtcorAdvancePanel(TYRNAtcorMetaLayer* metaLayer) {
  if (!metaLayer) return nullptr;
  auto* panel = dynamic_cast<TYRNATAdvancePanel*>(metaLayer->GetNamedChild("AdvancePanel"));
  if (!panel) panel = new TYRNATAdvancePanel(metaLayer);
  panel->Popup();
  return panel;
}

// ------------------------------------------------------------ saving a mask

int AtcorStripRows(int64_t width, int height) {
  // Width / 8 is the bytes of a row and 7 is added as slack, which also keeps the divisor above
  // zero for a width of 0. A width of 8000 gives 1000000 / 1007 = 993 rows.
  const int64_t rows = 1000000 / (width / 8 + 7);
  // Never more rows than the image has, and never fewer than 1, not even for a height of 0 or an
  // extremely wide image. CopyBitmap steps by this number, and a step of 0 would not end.
  if (rows > height) return height > 0 ? height : 1;
  return rows > 0 ? static_cast<int>(rows) : 1;
}

namespace {

// The mask's fields of the set-up, by kind.
struct MaskFields {
  // These are references into the set-up, not copies: assigning to one changes the set-up itself.
  // They hold only as long as the AtcorParams they were made from.
  FILE*& file;
  int32_t& segment;
  std::string& name;
  int32_t& temporary;
};
MaskFields Fields(AtcorParams& p, int cloud) {
  return cloud ? MaskFields{p.cloudFile, p.cloudSegment, p.cloudFileName, p.cloudIsTemporary}
               : MaskFields{p.hazeFile, p.hazeSegment, p.hazeFileName, p.hazeIsTemporary};
}

// One bitmap layer copied from the mask to the target; 1 when done. A
// failure with an error pending tells the user what went wrong.
int TransferBitmap(FILE* from, int fromSegment, FILE* to, int toSegment, int flags) {
  GDBTransferInfo* request = GDBCreateTransfer();
  request->fpDst = to;
  request->nDstFormat = GDB_FORMAT_NATIVE;
  request->pszWorkingText = "Exporting";
  request->pszDoneText = "Exported";
  request->nFlags = flags;
  GDBAddTransferLayer(request, from, 101, fromSegment, nullptr, toSegment);
  int done = 0;
  // Cleared first, so that an error left by earlier work is not reported as a failure of this
  // transfer.
  IMPSetErrno(0);
  {
    IMPFatalScope quiet(0);
    done = GDBTransferLayers(request);
  }
  GDBDestroyTransfer(request);
  // A failure with no error pending returns 0 without a message.
  if (!done && IMPErrno() != 0) {
    std::string text = NLSLookup("@DMG-FileTransferWarning:Problem occurred during transfer operation!\n%s\n");
    // The error text takes the place of the first %s. A translation without one is shown as it is.
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, IMPErrString() ? IMPErrString() : "");
    PopupWarning(text.c_str(), nullptr);
  }
  return done;
}

// The bitmap of one segment copied into another in strips of rows, through
// one buffer of about a megabyte.
void CopyBitmap(FILE* from, int fromSegment, FILE* to, int toSegment, int width, int height) {
  const int rows = AtcorStripRows(width, height);
  // The product is formed in 64 bits before the division. For 8000 by 993 pixels the buffer has
  // 993001 bytes.
  std::vector<uint8_t> buffer(static_cast<size_t>(static_cast<int64_t>(width) * rows / 8 + 1));
  IMPFatalScope quiet(0);
  for (int y = 0; y < height; y += rows) {
    // The last strip takes only what is left: a height of 2000 with 993 rows a strip is copied as
    // 993, 993 and 14.
    const int strip = y + rows <= height ? rows : height - y;
    GDBBitmapIO(from, 0, fromSegment, 0, y, width, strip, buffer.data(), width, strip);
    GDBBitmapIOLow(to, 1, toSegment, 0, y, width, strip, buffer.data(), width, strip);
  }
}

}  // namespace

TYRNATSaveBitPanel::TYRNATSaveBitPanel(TYRNAtcorMetaLayer* meta, int kind)
    : TYRNAtcorSubPanel(meta, "SaveBitPanel", TYRNAtcorMetaLayer::kSaveMaskPanel), cloud(kind ? 1 : 0) {
  if (!GetTYRNRegistry()->IsClassRegistered("TYRNATSaveBitPanel"))
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNATSaveBitPanel", "TYRNObject", nullptr);
  window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "SaveAsW", wuxTitle,
                         NLSLookup(cloud ? "@ATC-CSaveASW:Save Cloud As" : "@ATC-HSaveASW:Save Haze As"), wuxEnd);
  Watch(window);
  struct Action {
    const char* name;
    const char* text;
  } const actions[] = {{"SaveB", "@@Save"}, {"CancelB", "@@Cancel"}, {"HelpB", "@@Help"}};
  for (const Action& a : actions)
    Keep(a.name, window->AddActionButton(a.name, wuxText, a.text, wuxCallbackCode, WUXSelectEvent::Code,
                                         wuxCallbackFunction, ControlCB, wuxCallbackTarget, this, wuxCallbackData,
                                         const_cast<char*>(a.name), wuxEnd));
  // There is nothing to save into yet. OnFileChanged enables the button once the file field has a
  // name.
  GetField("SaveB")->SetSensitive(0);
  const char* slot = cloud ? "Cloud Mask" : "Haze Mask";
  // The slot text is the key of the mask's map layer and has to match the names used in the
  // channel list. It also stands in when no such layer is found or the layer has no name.
  TYRNMapLayer* layer = meta ? meta->FindMapLayer(slot) : nullptr;
  std::string input =
      std::string(NLSLookup("@@Layer")) + ":  " + (layer && layer->GetNameRef() ? layer->GetNameRef() : slot);
  auto* inputArea = new WUXArea(window, "InputA", wuxTitle, "@@Input", wuxEnd);
  Keep("InputLayerL", new WUXLabel(inputArea, "InputLayerL", wuxText, input.c_str(), wuxEnd));
  auto* output = new WUXArea(window, "OutputA", wuxTitle, "@@Output", wuxTopAttach, inputArea, wuxEnd);
  const std::string fileText = std::string(NLSLookup("@@File")) + ":";
  const std::string layerText = std::string(NLSLookup("@@Layer")) + ":";
  auto* fileL = new WUXLabel(output, "FileL", wuxText, fileText.c_str(), wuxEnd);
  auto* file = new YXTFileComboSelector(output, "FileCB", "*.*", YXTResEditable, 1, wuxLeftAttach, fileL, wuxEnd);
  auto* layerL = new WUXLabel(output, "OutputLayerL", wuxText, layerText.c_str(), wuxTopAttach, file, wuxEnd);
  Keep("FileCB", file);
  Keep("OutputLayerCB", new YXTComboBox(output, "OutputLayerCB", wuxTopAttach, file, wuxLeftAttach, layerL, wuxEnd));
  // A display-only mask's own file is not a place to keep a mask.
  HeapList names;
  HeapList open = OpenFileNames();
  // Each mask is tested by its own flag, so a saved mask's file stays in the list while a
  // temporary one is left out.
  for (char** n = open.get(); n && *n; ++n) {
    const bool hazeOwn = params && params->hazeIsTemporary && params->hazeFile && fp2filename(params->hazeFile) &&
                         !strcmp(*n, fp2filename(params->hazeFile));
    const bool cloudOwn = params && params->cloudIsTemporary && params->cloudFile && fp2filename(params->cloudFile) &&
                          !strcmp(*n, fp2filename(params->cloudFile));
    if (!hazeOwn && !cloudOwn) names.reset(AddStringToList(names.release(), *n));
  }
  file->SetList(0, wuxStringList, names.get(), wuxEnd);
  file->SetText("", 0);
  Listen("FileCB", WUXValueChangedEvent::Code);
}

void TYRNATSaveBitPanel::Control(const char* name) {
  if (!strcmp(name, "SaveB")) {
    Save();
  } else if (!strcmp(name, "CancelB")) {
    Close();
  } else if (!strcmp(name, "HelpB")) {
    YXTShowHelp("Vezide_Rozezi|Bitmap_Save_As_Panel");
  } else if (!strcmp(name, "FileCB")) {
    OnFileChanged();
  }
}

void TYRNATSaveBitPanel::OnFileChanged() {
  const std::string name = Text(GetField("FileCB"));
  WUXElement* layers = GetField("OutputLayerCB");
  // The button follows the file name alone; the layer may still be empty, which Save treats as a
  // new one.
  GetField("SaveB")->SetSensitive(name.empty() ? 0 : 1);
  if (name.empty()) {
    SetRows(layers, nullptr);
    return;
  }
  // A new file gets its bitmap in Save, so the list shows that single choice and is disabled.
  if (access(name.c_str(), F_OK) != 0) {
    SetNewLayerOnly(layers);
    layers->SetSensitive(0);
    return;
  }
  layers->SetSensitive(1);
  MaskFields mask = Fields(*params, cloud);
  // The mask's own file is already open, so its handle is used for the listing and left open at
  // the end. Any other file is opened here and closed again.
  const bool own = mask.file && name == mask.name;
  FILE* fp = own ? mask.file : Open(name, "r+");
  if (!fp) fp = Open(name, "r");
  HeapList rows;
  if (fp && fpTestFlag(fp, 2)) rows.reset(AddStringToList(nullptr, kNewLayer));
  {
    HeapList bitmaps(AtcorBitmapRows(fp));
    for (char** r = bitmaps.get(); r && *r; ++r) rows.reset(AddStringToList(rows.release(), *r));
  }
  SetRows(layers, rows.get());
  if (!own) CloseQuietly(fp);
}

// Handles three targets: the mask's own file, another existing file, and a new one. Only after the
// copy has worked does the set-up move to the new place and the channel list change. Returning 0
// leaves the panel open and the mask's fields as they were.
int TYRNATSaveBitPanel::Save() {
  if (!params || !metaLayer) return 0;
  AtcorParams& p = *params;
  const std::string name = Text(GetField("FileCB"));
  if (name.empty()) return 0;
  MaskFields mask = Fields(p, cloud);
  const bool shared = p.hazeFile && p.hazeFile == p.cloudFile;
  const bool exists = access(name.c_str(), F_OK) == 0;
  // Saving into the mask's own file reuses the open handle and needs the detour through a
  // temporary file below. Every other target gets its bitmap straight from the mask.
  const bool same = exists && mask.file && name == mask.name;
  FILE* target = nullptr;
  int segment = 0;
  if (exists) {
    target = same ? mask.file : Open(name, "r+");
    if (!target) return 0;
    const std::string row = Text(GetField("OutputLayerCB"));
    // An empty row counts as a new layer. NewBitmap asks for the haze kind, hence the negated
    // flag.
    segment = row == kNewLayer || row.empty() ? NewBitmap(target, !cloud) : std::atoi(row.c_str());
    if (same) {
      // The copy goes through a file of its own under the runtime's
      // temporary names, gone afterwards.
      const std::string temporary = IMPRelTempNameExt(IMPGetTempDir(), "tmp");
      FILE* tmp = nullptr;
      // The name was reserved as an empty file; the native create wants
      // the name free.
      unlink(temporary.c_str());
      {
        IMPFatalScope quiet(0);
        tmp = GDBCreate(GDB_FORMAT_NATIVE, temporary.c_str(), p.imageWidth, p.imageHeight, 0, 1, nullptr);
      }
      int done = 0;
      if (tmp) {
        CopyGeoreferencing(p.inputFile, tmp);
        int tmpSegment = 0;
        {
          IMPFatalScope quiet(0);
          tmpSegment = GDBSegCreate(tmp, "TmpBit", "TmpHC", 101);
        }
        // The mask goes out to the temporary file first and is copied back only when that has
        // worked, so a failed transfer leaves the bits of the chosen segment untouched.
        done = tmpSegment > 0 && TransferBitmap(mask.file, mask.segment, tmp, tmpSegment, 3);
        if (done) CopyBitmap(tmp, tmpSegment, target, segment, p.imageWidth, p.imageHeight);
        CloseQuietly(tmp);
      }
      unlink(temporary.c_str());
      // The target is the set-up's own handle in this branch, so leaving early must not close it.
      if (!done) return 0;
    }
  } else {
    {
      IMPFatalScope quiet(0);
      target = GDBCreate(GDB_FORMAT_NATIVE, name.c_str(), p.imageWidth, p.imageHeight, 0, 1, nullptr);
    }
    if (!target) return 0;
    segment = NewBitmap(target, !cloud);
    CopyGeoreferencing(p.inputFile, target);
  }
  if (!same) {
    // Nothing in the set-up has changed up to here, so after a failure the old mask is still the
    // current one.
    if (!TransferBitmap(mask.file, mask.segment, target, segment, 35)) {
      if (exists) CloseQuietly(target);
      return 0;
    }
  }
  if (!same) {
    const std::string old = mask.name;
    if (mask.temporary && !shared) {
      TYRNProject* project = TYRNGetCurrentProject();
      FMFileManager* files = project ? project->GetFileManager() : nullptr;
      // The entry is looked up by the name the open handle gives, so this must come before the
      // handle is closed and the file deleted.
      if (FMGDBFile* entry = files && mask.file ? files->FindByName(fp2filename(mask.file)) : nullptr)
        files->RemoveEntry(entry);
    }
    // A shared handle still serves the other mask, so the file is then neither closed nor deleted.
    // Otherwise closing comes first and the temporary file goes after it.
    if (!shared) CloseQuietly(mask.file);
    if (mask.temporary && !shared && !old.empty()) unlink(old.c_str());
    if (mask.temporary) mask.temporary = 0;
  }
  // Through the references these lines switch the set-up to the saved bitmap. For the mask's own
  // file only the segment can change.
  mask.name = name;
  mask.file = target;
  mask.segment = segment;

  TYRNAtcorMetaLayer* meta = metaLayer;
  StringList former = meta->GetChannelNames();
  HeapList names(AddStringToList(nullptr, "RGB Slot"));
  // Slots already listed are carried over, in this fixed order and not in their former one. The
  // saved mask goes through its Add function, while the other mask, whose place is unchanged, is
  // only listed again.
  for (const char* kept : {"Visual Channel", "Flux Image", "Corrected Image"})
    if (atcorsupport::Lists(former, kept)) names.reset(AddStringToList(names.release(), kept));
  const char* other = cloud ? "Haze Mask" : "Cloud Mask";
  const bool otherListed = atcorsupport::Lists(former, other);
  names.reset(cloud ? TYRNAtcorPanel::AddCloudMaskSlot(names.release(), meta->GetMap(), meta)
                    : TYRNAtcorPanel::AddHazeMaskSlot(names.release(), meta->GetMap(), meta));
  if (otherListed) names.reset(AddStringToList(names.release(), other));
  meta->SetChannelNames(names.get());
  Close();
  return 1;
}

TYRNATSaveBitPanel* OpenAtcorSaveMaskPanel(TYRNAtcorMetaLayer* metaLayer, int cloud) {
  if (!metaLayer) return nullptr;
  auto* panel = dynamic_cast<TYRNATSaveBitPanel*>(metaLayer->GetNamedChild("SaveBitPanel"));
  // A panel already open is used again, even if it was made for the other kind of mask. Its kind
  // is fixed when it is constructed.
  if (!panel) panel = new TYRNATSaveBitPanel(metaLayer, cloud);
  panel->Popup();
  AtcorParams* p = metaLayer->GetParams();
  // The field is filled only if the panel is of the kind asked for, so a reused cloud panel is not
  // given the haze file's name. The name offered is that of a mask already saved; a display-only
  // mask gets none.
  if (p && panel->IsCloud() == (cloud ? 1 : 0)) {
    FILE* file = cloud ? p->cloudFile : p->hazeFile;
    const int temporary = cloud ? p->cloudIsTemporary : p->hazeIsTemporary;
    if (!temporary && file && fp2filename(file)) panel->GetField("FileCB")->SetText(fp2filename(file), 1);
  }
  return panel;
}
