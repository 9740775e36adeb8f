// The region-of-interest editor's window and handlers, the spectra of its
// regions, their export to bitmap segments, and the entry of the class
// meta layer's menu that opens it.
#include "cv/classification/roieditpanel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/jms_impbit.h"
#include "cv/classification/roiminibitmap.h"
#include "cv/classification/roiscatter.h"
#include "cv/classification/session.h"
#include "cv/classification/sessionevents.h"
#include "cv/classification/spectrasave.h"
#include "cv/classification/tyrnspectrum.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/rastertools/spectralpanel.h"
#include "cv/viewer/metalayertreeitems.h"
#include "gearkit/wuevents.h"
#include "spekra/hyroi.h"
#include "spekra/hyspec.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/window.h"

namespace {

const char kRoiDescription[] = "Region of Interest Areas";

// The value travels to CommandCB as the callback's user data. The first one, kRoiExport, is 0 and
// so arrives as a null pointer, which means a null there is a real command and not a missing one.
enum RoiCommand { kRoiExport, kRoiSpectralPlot, kRoiSaveSpectra };

}  // namespace

// The base class sets up the session and class list first, and the body then builds on them. With
// no session or file, the data set stays null and no file is watched, so the other methods test
// for both.
ROIEditPanel::ROIEditPanel(TYRNObject* parent, TYRNMapLayer* mapLayer, TYRNSession* givenSession)
    : ClassChoice(parent, mapLayer, givenSession, "ROISession") {
  static bool registered = false;
  if (!registered) {
    GetTYRNRegistry()->RegisterClass(nullptr, "ROIEditPanel", "TYRNObject", nullptr);
    registered = true;
  }
  TYRNSession* session = GetSession();
  FILE* fp = session ? session->GetFile() : nullptr;
  // Only a session handed in is scanned, since its training channel may already hold regions.
  if (givenSession && GetClassList() && fp) GetClassList()->ScanPCTImage(fp, session->GetTrainingChannel());
  SyncClassPCT(GetTrainingMapLayer());
  // Comes after the scan and the colour table step, so that the editor starts unmodified whatever
  // they did.
  SetModified(0);
  if (GetClassList()) SetPixelValueFromClass(GetClassList()->GetCurrentClass());
  if (fp) dataSet = new TYRNHYDataSet(fp2TYRNFile(fp));
  WatchFile(fp);
}

// Takes this object out of the callbacks of the panels and the file it watched before its own data
// goes, as a later event would otherwise reach a destroyed editor.
ROIEditPanel::~ROIEditPanel() {
  ForgetSavePanel(1);
  if (watchedPlot) watchedPlot->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // Nothing clears watchedImport when that panel goes, so the registry is asked whether the
  // pointer is still a live JMSImpBit before it is used. watchedPlot needs no such check because
  // PlotGoneCB resets it.
  if (watchedImport && GetTYRNRegistry()->Verify(watchedImport, "JMSImpBit"))
    watchedImport->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // Stops DataMappingCB before the data set it refreshes is destroyed.
  WatchFile(nullptr);
  if (dataSet) dataSet->DestroyNow();
  dataSet = nullptr;
  ClearSpectra();
  HYFreeSTSchema(schema);
}

// The arguments count only when the slot is empty; an existing instance is popped up as it is. If
// the slot holds a ClassChoice that is not a ROIEditPanel, that panel is shown and the result is
// null, so callers must test it.
ROIEditPanel* ROIEditPanel::Open(TYRNObject* parent, TYRNMapLayer* mapLayer, TYRNSession* session) {
  if (!ClassChoice::GetInstance()) ClassChoice::SetInstance(new ROIEditPanel(parent, mapLayer, session));
  ClassChoice* instance = ClassChoice::GetInstance();
  instance->Popup();
  return dynamic_cast<ROIEditPanel*>(instance);
}

// ---------------------------------------------------------------- window

void ROIEditPanel::BuildWindow() {
  if (GetWindow()) return;
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  auto* window = new WUXWindow(display, "ROIEditW", wuxTitle, "@SpectraExtraction:Spectra Extraction", wuxEnd);
  auto* popup = new WUXPopupItem(window, "ClassPopup", wuxEnd);
  SetWindowParts(window, popup);
  // Paired with EndMenuChanges below; a return added between the two would leave the menu change
  // open.
  WUXMenuItem::StartMenuChanges(window);
  // The training argument names the base class command the entry runs. It is null for submenu
  // titles and for entries that get their handler through own().
  auto item = [this](WUXParent* menu, const char* name, const char* text, const char* training, char mnemonic = 0) {
    auto* entry = mnemonic ? new WUXMenuItem(menu, name, wuxText, text, wuxMnemonic, int(mnemonic), wuxEnd)
                           : new WUXMenuItem(menu, name, wuxText, text, wuxEnd);
    BindTrainingCommand(entry, training);
    return entry;
  };
  auto own = [this](WUXElement* entry, int command) {
    entry->AddCallback(WUXSelectEvent::Code, CommandCB, EvNormal, this, reinterpret_cast<void*>(intptr_t(command)));
    return entry;
  };
  WUXMenuItem* region = item(window, "RegionMI", "@@Region", nullptr, 'R');
  item(region, "NewMI", "@@New", "NewMI");
  WUXMenuItem* import = item(region, "ImportMI", "@@Import", nullptr);
  item(import, "VectorMI", "@@Vector(s)", "VectorMI");
  // This entry has two handlers. BitmapChosenCB looks for the import panel that is open, so it is
  // added after the training command is bound; with no panel open it finds nothing to watch.
  item(import, "BitmapMI", "@@Bitmap(s)", "BitmapMI")
      ->AddCallback(WUXSelectEvent::Code, BitmapChosenCB, EvNormal, this, nullptr);
  item(region, "MergeMI", "@@Merge", "MergeMI");
  exportEntry =
      own(item(region, "ExportRegionsMI", "@ROIEdditp-Export:Export Regions to Bitmaps", nullptr), kRoiExport);
  WUXMenuItem* edit = item(window, "EditMI", "@@Edit", nullptr, 'E');
  item(edit, "ClearSelectedMI", "@ClearSelected:Clear selected", "ClearSelectedMI");
  item(edit, "ClearAllMI", "@Clearall:Clear all", "ClearAllMI");
  item(edit, "DeleteSelectedMI", "@DeleteSelected:Delete Selected", "DeleteSelectedMI");
  item(edit, "DeleteMI", "@DeleteAll:Delete All", "DeleteMI");
  WUXMenuItem* tools = item(window, "ToolsMI", "@@Tools", nullptr, 'T');
  item(tools, "ScatterPlotMI", "@ScatterPlot:Scatter Plot", "ScatterPlotMI");
  own(item(tools, "SpectralPlotMI", "@SpectPlot:Spectra plot", nullptr), kRoiSpectralPlot);
  saveSpectraEntry =
      own(item(tools, "SaveSpectraMI", "@SaveSpectra:Save Spectra Signatures", nullptr), kRoiSaveSpectra);
  WUXMenuItem::EndMenuChanges();

  // Popup entries have names of their own but reuse the main menu's command names, so
  // "ClearClassPI" runs the same command as "ClearSelectedMI".
  auto popupItem = [this](WUXParent* menu, const char* name, const char* text, const char* training) {
    auto* entry = new WUXPopupItem(menu, name, wuxText, text, wuxEnd);
    BindTrainingCommand(entry, training);
    return entry;
  };
  WUXPopupItem* importPopup = popupItem(popup, "ImportPI", "@@Import", nullptr);
  popupItem(importPopup, "VectorPI", "@@Vector(s)", "VectorMI");
  popupItem(importPopup, "BitmapPI", "@@Bitmap(s)", "BitmapMI")
      ->AddCallback(WUXSelectEvent::Code, BitmapChosenCB, EvNormal, this, nullptr);
  popupItem(popup, "ClearClassPI", "@Trainp-ClearClass:Clear class", "ClearSelectedMI");
  popupItem(popup, "DeleteClassPI", "@Trainp-DeleteClass:Delete class", "DeleteSelectedMI");
  // Must precede UpdateSensitivity, which returns at once while there is no table.
  BuildTableAndWiring(0);
  UpdateSensitivity();
  ApplyClassColourToDrawing();
}

// Works out every entry's state afresh from the row count, the selection, the panel openers found
// and the watched plot, so it can be called after any change.
void ROIEditPanel::UpdateSensitivity() {
  TYRNYXTClassListTable* table = GetTable();
  if (!table) return;
  table->Draw(1);
  const int n = table->GetRowCount();
  XOMArray selected;
  table->GetSelectedClasses(&selected);
  auto sensitive = [this](const char* name, int on) {
    if (WUXElement* e = FindItem(name)) e->SetSensitive(on ? 1 : 0);
  };
  // Entries whose panels are not in the program stay insensitive.
  const int vectors = FindTrainingPanelOpener("VectorImport") != nullptr;
  const int bitmaps = FindTrainingPanelOpener("BitmapImport") != nullptr;
  for (const char* name : {"EditMI", "ToolsMI", "ClearClassPI", "DeleteClassPI", "ExportRegionsMI"})
    sensitive(name, n > 0);
  // Merging needs two classes: with n = 1 the entry is off, with n = 2 it is on if the merge panel
  // exists.
  sensitive("MergeMI", n > 1 && FindTrainingPanelOpener("ClassMerge"));
  sensitive("VectorMI", vectors);
  sensitive("BitmapMI", bitmaps);
  sensitive("BitmapPI", bitmaps);
  // The popup's vector import allows at most one selected class: 0 or 1 selected leaves it on, 2
  // turns it off. The main menu entry has no such limit.
  sensitive("VectorPI", vectors && selected.GetCount() < 2);
  // Must agree with SpectralPanelOpened and PlotGoneCB, or a refresh would turn saving back on
  // while a plot is watched.
  sensitive("SaveSpectraMI", !watchedPlot);
}

// ---------------------------------------------------------------- operations

void ROIEditPanel::NewClass() {
  // The base method does not hand back the class it makes, so the class pointers are noted before
  // the call and whichever is new afterwards gets the name. Existing classes keep theirs.
  TYRNClassInfoList* list = GetClassList();
  if (!list) return;
  std::vector<TYRNClassInfo*> before;
  for (int i = 0; i < list->GetClassCount(); ++i) before.push_back(list->GetClass(i));
  ClassChoice::NewClass();
  for (int i = 0; i < list->GetClassCount(); ++i) {
    TYRNClassInfo* c = list->GetClass(i);
    if (std::find(before.begin(), before.end(), c) != before.end()) continue;
    char name[32];
    // Two digits is a minimum width: value 3 gives "Region-03" and value 120 gives "Region-120".
    std::snprintf(name, sizeof name, "Region-%02d", c->GetValue());
    c->SetName(name, 1);
  }
}

void ROIEditPanel::CommitEdits() { CommitEditsDescribed(kRoiDescription); }

// Adds the edited rectangle to the current class's areas and extent, tells the list's listeners,
// and then commits. Without a current class or a file, only the commit happens.
void ROIEditPanel::OnTileModified(const XOMRect& rect) {
  TYRNClassInfoList* list = GetClassList();
  TYRNSession* session = GetSession();
  FILE* fp = session ? session->GetFile() : nullptr;
  if (TYRNClassInfo* current = list ? list->GetCurrentClass() : nullptr; current && fp) {
    // Clipped to the image: an edit reaching the last column or row keeps
    // it.
    const int x0 = std::max(0, rect.x), y0 = std::max(0, rect.y);
    // The end is exclusive. In an image 512 wide, x = 500 with width 20 gives x1 = 512 and a
    // clipped width of 12; x = -5 with width 20 gives x0 = 0, x1 = 15 and a width of 15.
    const int x1 = std::min(GDBChanXSize(fp), rect.x + rect.width);
    const int y1 = std::min(GDBChanYSize(fp), rect.y + rect.height);
    // A rectangle wholly outside fails here: x = 600 in a width of 512 gives x0 = 600 and x1 =
    // 512.
    if (x1 > x0 && y1 > y0) {
      const XOMRect clipped(x0, y0, x1 - x0, y1 - y0);
      if (MiniBitmap* areas = current->GetTrainingAreas()) areas->AddArea(clipped);
      current->GetTrainingExtent().Grow(clipped);
      SetModified(1);
      list->SendEvent(new WSigObjectChangeEvent(list));
    }
  }
  // Runs even when the rectangle was clipped away.
  CommitEdits();
}

void ROIEditPanel::ShowScatterPlot() { OpenROIScatter(GetSession(), this); }

// The editor owns the spectra, so they are destroyed before the array is emptied. Pointers taken
// from an earlier GetSpectra are dead after this.
void ROIEditPanel::ClearSpectra() {
  for (int i = 0; i < spectra.GetCount(); ++i)
    if (auto* s = dynamic_cast<XOMEvObject*>(spectra[i])) s->Destroy();
  spectra.Empty();
}

// Drops the previous schema and spectra before any check, so earlier results are lost even when
// this call returns an empty array. Each chosen class is then filled, consolidated to one ROI,
// masked if asked, and averaged into a spectrum with the class's name and colour.
XOMArray* ROIEditPanel::GetSpectra(int selectedOnly, const int* channels, int count, int maskSegment) {
  HYFreeSTSchema(schema);
  // Built from the same channel list and count as the spectra below, so that the two describe the
  // same bands.
  schema = dataSet ? dataSet->SelectBands(channels, count) : nullptr;
  ClearSpectra();
  TYRNSession* session = GetSession();
  FILE* fp = session ? session->GetFile() : nullptr;
  TYRNClassInfoList* list = GetClassList();
  if (!fp || !list || !dataSet) return &spectra;
  XOMArray chosen;
  // With a table and nothing selected the result is empty; without a table, all classes are taken
  // even when only the selected ones were asked for.
  if (selectedOnly && GetTable())
    GetTable()->GetSelectedClasses(&chosen);
  else
    for (int i = 0; i < list->GetClassCount(); ++i) chosen.Add(list->GetClass(i));
  const int channel = session->GetTrainingChannel();
  for (int i = 0; i < chosen.GetCount(); ++i) {
    auto* c = static_cast<TYRNClassInfo*>(chosen[i]);
    MiniBitmap* areas = c->GetTrainingAreas();
    // A region without areas has no spectrum; the regions after it still
    // do.
    if (!areas || areas->GetAreaCount() == 0) continue;
    areas->Fill(fp, channel);
    HYROI* roi = areas->GetConsolidatedROI();
    if (!roi) continue;
    // The mask is applied to the ROI itself, so it has to come before the spectrum is computed
    // from it.
    if (maskSegment != -1) ApplyMaskSegment(fp, roi, maskSegment);
    TYRNHYSpectrum* s = TYRNHYSpectrum::CreateSpectrumFromDataSet(dataSet, roi, 0, channels, count);
    if (!s) continue;
    s->SetSpectrumName(c->GetName());
    s->SetColor(c->GetColor());
    // Classes without areas, ROI or spectrum are skipped, so an index here need not match the
    // class index; the name and colour tell which class it is.
    spectra.Add(s);
  }
  return &spectra;
}

void ROIEditPanel::ExportRegions() {
  TYRNSession* session = GetSession();
  FILE* fp = session ? session->GetFile() : nullptr;
  TYRNClassInfoList* list = GetClassList();
  if (!fp || !list) return;
  const int channel = session->GetTrainingChannel();
  for (int i = 0; i < list->GetClassCount(); ++i) {
    TYRNClassInfo* c = list->GetClass(i);
    // Created before the areas are looked at, so that a class without regions still gets its
    // segment and the segments stay in step with the class order.
    const int segment = GDBSegCreate(fp, "BitMap", c->GetName() ? c->GetName() : "", 101);
    MiniBitmap* areas = c->GetTrainingAreas();
    // A failed creation or an empty class ends only this turn; the classes after it are still
    // exported.
    if (segment <= 0 || !areas || areas->GetAreaCount() == 0) continue;
    areas->Fill(fp, channel);
    HYROI* roi = areas->GetConsolidatedROI();
    // Only the ROI's own window is written. The buffer size equals the window size, so pixels go
    // over one to one: a 40 by 30 ROI at offset (100, 200) covers columns 100 to 139 and rows 200
    // to 229.
    if (roi && roi->pbyBitmap && roi->nXSize > 0 && roi->nYSize > 0)
      GDBBitmapIO(fp, 1, segment, roi->nXOff, roi->nYOff, roi->nXSize, roi->nYSize, roi->pbyBitmap, roi->nXSize,
                  roi->nYSize);
    HYFreeROI(roi);
  }
}

// Closes the save panel and moves the destroy callback to the current plot. If the same plot is
// reported again, no second callback is added.
void ROIEditPanel::SpectralPanelOpened() {
  ForgetSavePanel(1);
  TYRNSpectralPanel* plot = TYRNSpectralPanel::Current();
  if (plot && plot != watchedPlot) {
    if (watchedPlot) watchedPlot->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    plot->AddCallback(WObjectDestroyEvent::Code, PlotGoneCB, EvImmediate, this, nullptr);
    watchedPlot = plot;
  }
  // Sets the one entry directly, which spares the table redraw that UpdateSensitivity would do.
  if (saveSpectraEntry) saveSpectraEntry->SetSensitive(watchedPlot ? 0 : 1);
}

void ROIEditPanel::WatchFile(FILE* fp) {
  // The old callback goes first, so a repeated call with the same file leaves just one registered.
  // A null file simply ends the watching.
  if (watchedFile) watchedFile->RemoveCallback(JDataMappingEvent::Code, DataMappingCB, EvAny, this, nullptr);
  watchedFile = fp ? fp2TYRNFile(fp) : nullptr;
  if (watchedFile) watchedFile->AddCallback(JDataMappingEvent::Code, DataMappingCB, EvNormal, this, nullptr);
}

// With close set the panel is sent its destroy event. SavePanelGoneCB passes 0 because there the
// panel is already going.
void ROIEditPanel::ForgetSavePanel(int close) {
  TYRNObject* panel = savePanel;
  // Cleared before anything is sent, so that a nested call finds no panel and returns.
  savePanel = nullptr;
  if (!panel) return;
  // Must come before the destroy event, which would otherwise call back into SavePanelGoneCB.
  panel->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (close) panel->SendEvent(new WObjectDestroyEvent(panel));
}

void ROIEditPanel::Rescan() {
  TYRNSession* session = GetSession();
  if (session && session->GetFile() && GetClassList())
    GetClassList()->ScanPCTImage(session->GetFile(), session->GetTrainingChannel());
}

// ---------------------------------------------------------------- handlers

void ROIEditPanel::CommandCB(XOMEvent* event) {
  // The target is the editor that was passed as this to AddCallback.
  auto* self = static_cast<ROIEditPanel*>(event->GetTarget());
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kRoiExport:
      self->ExportRegions();
      break;
    case kRoiSpectralPlot:
      OpenSpectralPanel(self->GetParentObject());
      break;
    case kRoiSaveSpectra:
      // One save panel exists at a time: the first choice opens it and watches for its end, and
      // later choices pop the same one up.
      if (!self->savePanel) {
        self->savePanel = OpenROISaveSpecPanel(self);
        if (self->savePanel)
          self->savePanel->AddCallback(WObjectDestroyEvent::Code, SavePanelGoneCB, EvImmediate, self, nullptr);
      } else if (auto* panel = dynamic_cast<ROISaveSpecPanel*>(self->savePanel)) {
        panel->Popup();
      }
      break;
    default:
      break;
  }
}

void ROIEditPanel::BitmapChosenCB(XOMEvent* event) {
  auto* self = static_cast<ROIEditPanel*>(event->GetTarget());
  JMSImpBit* import = JMSImpBit::GetOpenPanel();
  // Choosing the entry again while the same panel is open must not add a second callback, or each
  // load would rescan twice.
  if (!import || import == self->watchedImport) return;
  import->AddCallback(WMSLoadAreaEvent::Code, RegionsLoadedCB, EvNormal, self, nullptr);
  self->watchedImport = import;
}

void ROIEditPanel::RegionsLoadedCB(XOMEvent* event) { static_cast<ROIEditPanel*>(event->GetTarget())->Rescan(); }

void ROIEditPanel::DataMappingCB(XOMEvent* event) {
  auto* self = static_cast<ROIEditPanel*>(event->GetTarget());
  // The data set is kept and only its metadata is refreshed when the file's mapping changes.
  if (self->dataSet) self->dataSet->RefreshMetadata();
}

void ROIEditPanel::SavePanelGoneCB(XOMEvent* event) {
  static_cast<ROIEditPanel*>(event->GetTarget())->ForgetSavePanel(0);
}

void ROIEditPanel::PlotGoneCB(XOMEvent* event) {
  auto* self = static_cast<ROIEditPanel*>(event->GetTarget());
  // The plot is being destroyed, so the pointer is just dropped, and saving from the menu becomes
  // possible again.
  self->watchedPlot = nullptr;
  if (self->saveSpectraEntry) self->saveSpectraEntry->SetSensitive(1);
}

// ---------------------------------------------------------------- opening

namespace {

void OpenFromMetaLayer(TYRNObject* metaLayer, TYRNMapLayer* training, TYRNObject* session) {
  // If the object is not a TYRNSession the cast gives null, and a newly made editor then opens its
  // own session.
  ROIEditPanel::Open(metaLayer, training, dynamic_cast<TYRNSession*>(session));
}

// The editor is opened first by the same entry; the plot is of its session.
void ScatterFromMetaLayer(TYRNObject*, TYRNMapLayer*, TYRNObject*) {
  // Does nothing when no editor is open or the shared slot holds another kind of panel.
  if (auto* editor = dynamic_cast<ROIEditPanel*>(ClassChoice::GetInstance()))
    OpenROIScatter(editor->GetSession(), editor);
}

}  // namespace

void TYRNInstallROIEditor() {
  // Static because the address is handed over below and has to outlive this call.
  static TYRNMetaLayerMenuHooks hooks{};
  // Setting null returns the table in force, whose entries are copied so that those filled by
  // others survive. On a second call that table is this same one, already filled, and nothing
  // changes.
  const TYRNMetaLayerMenuHooks* former = TYRNSetMetaLayerMenuHooks(nullptr);
  if (former) hooks = *former;
  if (!hooks.spectraExtraction) hooks.spectraExtraction = OpenFromMetaLayer;
  if (!hooks.roiScatterPlot) hooks.roiScatterPlot = ScatterFromMetaLayer;
  TYRNSetMetaLayerMenuHooks(&hooks);
}
