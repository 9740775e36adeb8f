// The training-site editor's window and its handlers, the recoding, clearing, deleting and merging of classes
// in the training channel, the classification preview, the panel openers it registers and its script class.
#include "cv/classification/trainp.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnprogress.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/session.h"
#include "cv/classification/sessionevents.h"
#include "cv/classification/sigcalc.h"
#include "cv/classification/sigobject.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"
#include "cv/mapmodel/drawstyleset.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rasterediting.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/analysiscommands.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/compat.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/monitor.h"
#include "wux/pixmap.h"
#include "wux/resources.h"
#include "wux/window.h"

namespace {

// The one panel of the program. The destructor and both destroy handlers set it back to null, and
// those handlers do nothing for a panel that is not this one.
ClassChoice* gInstance = nullptr;

// CommitEdits gives the training channel this description whenever the stored one differs in more
// than letter case.
const char kTrainpTrainingDescription[] = "Classification Training Areas";
// The buffer size for passes over the channel. Rows per strip are this divided by the width, at
// least one: a width of 4000 gives 262 rows.
const int kTrainpStripBytes = 1048576;
// Up to this many values a recode compares rather than looks up.
const int kTrainpFewValues = 8;

// The preview algorithms' menu labels, by code.
const char* const kTrainpAlgorithmLabels[] = {"@Trainp-ShowTrain:Show Training Sites",
                                              "@MinimumDistance:Minimum Distance",
                                              "@@Parallelepiped",
                                              "@Alg-Maximum_LikelihoodNullClass:Maximum Likelihood with NULL class",
                                              "@MaximumLikelihood:Maximum Likelihood",
                                              "@Alg-ParallelepipedMLC:Parallelepiped with MLC Tiebreaker"};

// What each menu entry, pop-up entry and button does.
enum Command {
  // The values travel as the callbacks' user data and come back in MenuCB, so menu entries, pop-up
  // entries and buttons with the same value run the same code.
  kTrainpNew,
  kTrainpImportVector,
  kTrainpImportBitmap,
  kTrainpImportSignature,
  kTrainpMerge,
  kTrainpClearSelected,
  kTrainpClearAll,
  kTrainpDeleteSelected,
  kTrainpDeleteAll,
  kTrainpSeparability,
  kTrainpScatter,
  kTrainpStatistics,
  kTrainpHistogram,
  // The six values from here stand for the algorithm codes 0 to 5, as kTrainpPreview0 + code,
  // which is why the next name starts 6 higher. An algorithm added to the labels needs this gap
  // and the range test in MenuCB widened too.
  kTrainpPreview0,
  kTrainpSaveClose = kTrainpPreview0 + 6,
  kTrainpSave,
  kTrainpHelp,
  kTrainpApplyOpacity
};

// The busy cursor shows while any operation of the panel wants it; the
// display keeps no count of its own.
int gPanelBusyDepth = 0;
void PanelBusyOn() {
  // Only the step from 0 to 1 sets the cursor, so nested operations leave it alone until the
  // outermost one ends.
  if (gPanelBusyDepth++ == 0)
    if (TKVApp* app = GetTKVApp()) app->SetCursor(1, 0);
}
void PanelBusyOff() {
  // A call without a matching PanelBusyOn is ignored rather than driving the depth below zero, and
  // the cursor returns only when the depth reaches zero.
  if (gPanelBusyDepth == 0 || --gPanelBusyDepth > 0) return;
  if (TKVApp* app = GetTKVApp()) app->SetCursor(0, 0);
}

// The busy cursor for the life of a scope, on every path out of it.
class BusyCursor {
 public:
  BusyCursor() { PanelBusyOn(); }
  ~BusyCursor() { PanelBusyOff(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// Only the dialog result 1 counts as agreement. Without a display the answer is 0, so a command
// that needs consent does not run.
int PanelAsksYesNo(const char* question) {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  return display && display->PopupDialog(2, nullptr, question, "@@Yes|@@No", 1) == 1;
}

// Accepts either the object's IsA answer or its own class name compared without regard to case; a
// null object is of no kind.
bool OfKind(const TYRNObject* object, const char* name) {
  return object && (object->IsA(name) || !strcasecmp(object->GetClassName(), name));
}

// Null when the layer is missing or has no "PCT" port. With create set an empty port is given a
// new table owned by the port, otherwise it stays empty.
TYRNPCT* PCTOfPort(TYRNMapLayer* layer, int create) {
  TYRNMapLayerPort* port = layer ? layer->FindPort("PCT") : nullptr;
  if (!port) return nullptr;
  TYRNObject* object = port->GetObject();
  if (!object && create) {
    auto* made = new TYRNPCT(port, "ClassPCT");
    port->SetObject(made);
    // Read back from the port, so the answer is what the port really holds after SetObject.
    object = port->GetObject();
  }
  return TYRNSession::AsPCTObject(object);
}

TYRNMapLayer* ResultLayerOf(TYRNSession* session) { return session ? session->GetResultMapLayer() : nullptr; }

// Every byte equal to from becomes to, sixteen bytes at a time through the
// compiler's vector types (a comparison gives all ones where it matched).
void ReplaceByte(uint8_t* p, size_t bytes, uint8_t from, uint8_t to) {
  typedef uint8_t Bytes16 __attribute__((vector_size(16)));
  Bytes16 fromVector, toVector;
  for (int k = 0; k < 16; ++k) {
    fromVector[k] = from;
    toVector[k] = to;
  }
  // The index runs on into the byte loop below, which takes the rest: 33 bytes are two vector
  // steps and one single byte. The copies through memcpy let p have any alignment.
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    Bytes16 w;
    std::memcpy(&w, p + i, 16);
    const Bytes16 match = reinterpret_cast<Bytes16>(w == fromVector);
    // Matching bytes are masked out and replaced, the others pass through. With from 7 and to 0
    // the bytes 7, 3 give the mask FF, 00 and the result 0, 3.
    w = (w & ~match) | (toVector & match);
    std::memcpy(p + i, &w, 16);
  }
  for (; i < bytes; ++i)
    if (p[i] == from) p[i] = to;
}

}  // namespace

// ---------------------------------------------------------------- the object

ClassChoice::ClassChoice(TYRNObject* parent, TYRNMapLayer* trainingLayer, TYRNSession* givenSession)
    : ClassChoice(parent, trainingLayer, givenSession, nullptr) {}

// Puts the panel together without a window, which Popup builds later. The session is settled
// first, since the class list comes from it, and the list is then used for the colour table and
// for the pixel value the editing tools draw with.
ClassChoice::ClassChoice(TYRNObject* parent, TYRNMapLayer* trainingLayer, TYRNSession* givenSession,
                         const char* roiSessionName)
    : TYRNObject(parent, "ClassChoice"), parentObject(parent), trainingMapLayer(trainingLayer) {
  // The class is registered once per program run, however many panels are made.
  static bool registered = false;
  if (!registered) {
    GetTYRNRegistry()->RegisterClass(nullptr, "ClassChoice", "TYRNObject", nullptr);
    registered = true;
  }
  // The panel keeps a plain pointer to its parent, so it must hear of the parent's end at once and
  // not from the queue.
  if (parent) parent->AddCallback(WObjectDestroyEvent::Code, ParentGoneCB, EvImmediate, this, nullptr);
  TYRNMapLayerPort* image = trainingMapLayer ? trainingMapLayer->FindPort("PCTImage") : nullptr;
  trainingImageLayer = image ? dynamic_cast<TYRNLayer*>(image->GetObject()) : nullptr;
  session = givenSession;
  // A session is opened only when the caller gave none. The region name and flag apply only to a
  // session opened here; a session passed in keeps its own.
  if (!session && trainingMapLayer) {
    session = TYRNSession::OpenForImage(trainingMapLayer);
    if (session) {
      if (roiSessionName) {
        session->SetName(roiSessionName);
        session->SetROISession(1);
        // A layer without a stored session is itself the one the regions
        // are drawn into; without that the regions could be neither read
        // nor saved.
        if (session->GetTrainingChannel() <= 0 && trainingImageLayer && trainingImageLayer->GetIndex() > 0)
          session->SetTrainingChannel(trainingImageLayer->GetIndex());
      }
      // The list has to exist before the classes are loaded into it, and both must be done before
      // GetClassList below.
      session->CreateClassList(nullptr, "|");
      session->ReloadClasses();
    }
  }
  if (session) {
    // Clears the pointer the moment the session goes, which is why the methods here test session
    // each time they use it.
    session->AddCallback(WObjectDestroyEvent::Code, SessionGoneCB, EvImmediate, this, nullptr);
    classList = session->GetClassList();
  }
  if (classList) classList->SetRole(3);
  SyncClassPCT(trainingMapLayer);
  AddCallback(WObjectDestroyEvent::Code, SelfDestroyCB, EvImmediate, this, nullptr);
  // ProcessGoneCB sends this event to the panel itself, so that a waiting algorithm switch is
  // finished from the queue and not in the middle of the process's destruction.
  AddCallback(WRecomputeEvent::Code, PendingSwitchCB, EvNormal, this, nullptr);
  if (classList) SetPixelValueFromClass(classList->GetCurrentClass());
}

ClassChoice::~ClassChoice() {
  if (gInstance == this) gInstance = nullptr;
  // Gives back the busy cursor that SetPreviewAlgorithm holds while a switch waits. Without it the
  // depth would stay above zero and the cursor busy for the rest of the run.
  if (waitingForEnd) PanelBusyOff();
  waitingForEnd = 0;
  StopProcess();
  StopWatchingApplication();
  WatchTileLayer(0);
  if (session) session->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // The panel has no destroy callback on the list, so the pointer may be stale by now. The
  // registry is asked whether the list still exists before it is touched.
  if (classList && GetTYRNRegistry()->Verify(classList, "TYRNClassInfoList"))
    classList->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (parentObject) parentObject->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (window) {
    // The callbacks go before the window does, so that its destruction cannot call WindowCB on a
    // panel that is half gone.
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->DestroyNow();
  }
}

ClassChoice* ClassChoice::GetInstance() { return gInstance; }
void ClassChoice::SetInstance(ClassChoice* panel) { gInstance = panel; }

TYRNObject* ClassChoice::Project() const {
  TKVApp* app = GetTKVApp();
  return app ? app->GetProject(0) : nullptr;
}

TYRNObject* ClassChoice::ViewWindow() const {
  auto* project = dynamic_cast<TYRNProject*>(Project());
  return project ? project->GetViewWindow() : nullptr;
}

void ClassChoice::SendConditionChanged() const {
  if (TYRNObject* viewer = ViewWindow()) viewer->SendEvent(new UIConditionChangedEvent(viewer));
}

// Channel numbers start at 1 and must not exceed the file's count. The methods that read or write
// training pixels ask this first.
int ClassChoice::TrainingChannelUsable() const {
  FILE* fp = session ? session->GetFile() : nullptr;
  const int channel = session ? session->GetTrainingChannel() : 0;
  return fp && channel >= 1 && channel <= GDBChanNum(fp);
}

// Null when nothing has that name. The window's own lookup is tried first; after it every
// container below the window is searched, ignoring case, so that entries inside menus are found as
// well.
WUXElement* ClassChoice::FindItem(const char* name) const {
  if (!name) return nullptr;
  if (window)
    if (WUXElement* e = window->FindElement(name)) return e;
  // The containers still to be searched, used as a stack: the last one pushed is opened first, and
  // the first child with the name ends the search.
  std::vector<WUXParent*> open;
  if (window) open.push_back(window);
  while (!open.empty()) {
    WUXParent* parent = open.back();
    open.pop_back();
    for (int i = 0; i < parent->GetChildren().GetCount(); ++i) {
      WUXElement* child = parent->GetChildren()[i];
      if (child->GetName() && !strcasecmp(child->GetName(), name)) return child;
      if (auto* p = dynamic_cast<WUXParent*>(child)) open.push_back(p);
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------- window

void ClassChoice::BuildWindow() {
  // A window already built is kept, so Popup can call this each time.
  if (window) return;
  WUXParent* parent = nullptr;
  // The viewer's window is the preferred parent, then the application's display, then the default
  // one. With none of them no window is made and Popup returns without doing anything.
  if (auto* viewer = dynamic_cast<TYRNViewWindow*>(ViewWindow())) parent = viewer->GetToolkitWindow();
  if (!parent) {
    TKVApp* app = GetTKVApp();
    parent = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  }
  if (!parent) return;
  window = new WUXWindow(parent, "TrainpW", wuxTitle, "@Trainp-TrainSiteEdit:Training Site Editing", wuxEnd);
  // Has to be paired with EndMenuChanges below once the menu entries are in place.
  WUXMenuItem::StartMenuChanges(window);
  // Makes one entry. A command below zero marks an entry that only holds a submenu and gets no
  // callback; otherwise the number is packed into the user data pointer that MenuCB unpacks.
  auto item = [this](WUXParent* menu, const char* name, const char* text, int command, char mnemonic = 0) {
    auto* entry = mnemonic ? new WUXMenuItem(menu, name, wuxText, text, wuxMnemonic, int(mnemonic), wuxEnd)
                           : new WUXMenuItem(menu, name, wuxText, text, wuxEnd);
    if (command >= 0)
      entry->AddCallback(WUXSelectEvent::Code, MenuCB, EvNormal, this, reinterpret_cast<void*>(intptr_t(command)));
    return entry;
  };
  WUXMenuItem* classMenu = item(window, "ClassMI", "@@Class", -1, 'C');
  item(classMenu, "NewMI", "@@New", kTrainpNew);
  WUXMenuItem* import = item(classMenu, "ImportMI", "@@Import", -1);
  item(import, "VectorMI", "@@Vector(s)", kTrainpImportVector);
  item(import, "BitmapMI", "@@Bitmap(s)", kTrainpImportBitmap);
  item(import, "SignatureMI", "@@Signature", kTrainpImportSignature);
  item(classMenu, "MergeMI", "@@Merge", kTrainpMerge);
  WUXMenuItem* edit = item(window, "EditMI", "@@Edit", -1, 'E');
  item(edit, "ClearSelectedMI", "@ClearSelected:Clear selected", kTrainpClearSelected);
  item(edit, "ClearAllMI", "@Clearall:Clear all", kTrainpClearAll);
  item(edit, "DeleteSelectedMI", "@DeleteSelected:Delete Selected", kTrainpDeleteSelected);
  item(edit, "DeleteMI", "@DeleteAll:Delete All", kTrainpDeleteAll);
  WUXMenuItem* tools = item(window, "ToolsMI", "@@Tools", -1, 'T');
  item(tools, "SigSepMI", "@SignatureSeparability:Signature Separability", kTrainpSeparability);
  item(tools, "ScatterPlotMI", "@ScatterPlot:Scatter Plot", kTrainpScatter);
  item(tools, "SignatureStatisticsMI", "@SignatureStatistics:Signature Statistics", kTrainpStatistics);
  item(tools, "HistogramMI", "@@Histogram", kTrainpHistogram);
  WUXMenuItem* previewMenu = item(tools, "PreviewMI", "@Trainp-Preview:Classification Preview", -1);
  // Off until UpdateSensitivity finds at least one class in the table.
  previewMenu->SetSensitive(0);
  // The menu order differs from the code order, so each entry carries its code, which selects both
  // the label and the command: code 4 is the first entry and is sent as kTrainpPreview0 + 4.
  const struct {
    const char* name;
    int code;
  } kAlgorithms[] = {{"MaxLikeMI", 4},     {"MaxLikeNullMI", 3}, {"ParallelMI", 2},
                     {"ParallelMLCMI", 5}, {"MinDistMI", 1},     {"TrainSiteMI", 0}};
  for (const auto& a : kAlgorithms) {
    WUXMenuItem* entry = item(previewMenu, a.name, kTrainpAlgorithmLabels[a.code], kTrainpPreview0 + a.code);
    // There is nothing to return to until a preview is on; SetPreviewAlgorithm and
    // UpdateSensitivity switch the entry with the preview flag.
    if (a.code == 0) entry->SetSensitive(0);
  }
  WUXMenuItem::EndMenuChanges();

  auto* popup = new WUXPopupItem(window, "ClassPopup", wuxEnd);
  popupMenu = popup;
  // The same packing as for the menu entries, so a pop-up command takes the same path through
  // MenuCB, questions included.
  auto popupItem = [this](WUXParent* menu, const char* name, const char* text, int command) {
    auto* entry = new WUXPopupItem(menu, name, wuxText, text, wuxEnd);
    if (command >= 0)
      entry->AddCallback(WUXSelectEvent::Code, MenuCB, EvNormal, this, reinterpret_cast<void*>(intptr_t(command)));
    return entry;
  };
  WUXPopupItem* importPopup = popupItem(popup, "ImportPI", "@@Import", -1);
  popupItem(importPopup, "VectorPI", "@@Vector(s)", kTrainpImportVector);
  popupItem(importPopup, "BitmapPI", "@@Bitmap(s)", kTrainpImportBitmap);
  popupItem(importPopup, "Signature", "@@Signature", kTrainpImportSignature);
  popupItem(popup, "ClearClassPI", "@Trainp-ClearClass:Clear class", kTrainpClearSelected);
  popupItem(popup, "DeleteClassPI", "@Trainp-DeleteClass:Delete class", kTrainpDeleteSelected);
  popupItem(popup, "StatisticsPI", "@@Statistics", kTrainpStatistics);
  popupItem(popup, "HistogramPI", "@@Histogram", kTrainpHistogram);
  BuildTableAndWiring(1);
}

// Needs the window made by BuildWindow. It adds the buttons, the table and the opacity area, then
// the callbacks that tie them to the class list, the viewer, the tiles and the application. A
// signatureColumns of 0 turns the plot columns on instead.
void ClassChoice::BuildTableAndWiring(int signatureColumns) {
  if (!window) return;
  auto button = [this](const char* name, const char* text, int command) {
    window->AddActionButton(name, wuxText, text, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                            MenuCB, wuxCallbackTarget, this, wuxCallbackData,
                            reinterpret_cast<void*>(intptr_t(command)), wuxEnd);
  };
  button("CloseAndSaveB", "@Save&Close:Save & Close", kTrainpSaveClose);
  button("SaveCB", "@@Save", kTrainpSave);
  button("HelpB", "@@Help", kTrainpHelp);

  table = new TYRNYXTClassListTable(window, "ClassChoiceYXTTable", wuxWidthInChars, 7, wuxHeightInChars, 10,
                                    wuxRightStretch, 1, wuxBottomStretch, 1, wuxEnd);
  table->SetSignatureColumns(signatureColumns);
  if (!signatureColumns) table->SetPlotColumns(1);
  table->SetFollowCurrent(1);
  table->SetClassList(classList);
  // Wide enough for every column, and ten rows high.
  table->ResizeToColumns(table->GetColumns());
  // At least eleven cell heights, where a cell counts as no less than 16: cells of 20 give 220 or
  // more, and cells of 10 give 176.
  table->Resize(table->GetXSize(), std::max(table->GetYSize(), 11 * std::max(table->GetCellHeight(0), 16)));
  bottomArea = new WUXArea(window, "PixOpA", wuxTopAttach, table, wuxRightStretch, 1, wuxEnd);
  applyButton = new WUXButton(static_cast<WUXParent*>(bottomArea), "ApplyApacityButton", wuxText, "@@Apply", wuxEnd);
  applyButton->AddCallback(WUXSelectEvent::Code, MenuCB, EvNormal, this,
                           reinterpret_cast<void*>(intptr_t(kTrainpApplyOpacity)));

  window->AddCallback(WUXPopdownEvent::Code, WindowCB, EvLow, this, nullptr);
  window->AddCallback(WUXCloseRequestEvent::Code, WindowCB, EvLow, this, nullptr);
  window->AddCallback(WUXPopupEvent::Code, WindowCB, EvLow, this, nullptr);
  window->AddCallback(WUXGeometryEvent::Code, WindowCB, EvLow, this, nullptr);
  // The pop-up menu hangs on presses in the table's pixmap, so a table without one gets no pop-up.
  if (table->GetPixmap())
    table->GetPixmap()->AddCallback(WUXButtonPressEvent::Code, TablePressCB, EvUrgent, this, nullptr);
  table->AddCallback(WUXSelectEvent::Code, TableSelectCB, EvLow, this, nullptr);
  // These two are sent to the panel itself. Save & Close uses the second to close through PanelCB.
  AddCallback(WPopupEvent::Code, PanelCB, EvNormal, this, nullptr);
  AddCallback(WPopdownEvent::Code, PanelCB, EvNormal, this, nullptr);
  if (TYRNObject* viewer = ViewWindow()) {
    viewer->AddCallback(WUXValueChangedEvent::Code, DrawingColourCB, EvNormal, this, nullptr);
    // Remembered so that StopWatchingApplication can tell whether the viewer it finds then is the
    // one that was given the callback.
    watchedViewer = viewer;
  }
  if (classList) {
    // Queued changes of the list come to ClassListCB, which may find that the class has left the
    // list in the meantime and has to check membership before using it.
    const int codes[] = {JClassValueChangeEvent::Code, JClassCreationEvent::Code, JClassChangeEvent::Code,
                         JSigValidChangeEvent::Code, WCurrentClassChangeEvent::Code};
    for (int code : codes) classList->AddCallback(code, ClassListCB, EvNormal, this, nullptr);
    classList->AddCallback(JClassDeletionEvent::Code, ClassListCB, EvLow, this, nullptr);
    // The merged class goes at once: what the merge needs of it is taken
    // while it is still there, and the batch runs from the queue.
    classList->AddCallback(JClassMergeEvent::Code, MergeNoticeCB, EvImmediate, this, nullptr);
    classList->AddCallback(JClassMergeEvent::Code, ClassListCB, EvNormal, this, nullptr);
  }
  // From here on an edit of the training tiles reaches OnTileModified, which writes it to the file
  // and marks the current class's signature stale.
  WatchTileLayer(1);
  if (TKVApp* app = GetTKVApp()) {
    app->AddCallback(JCursorPositionChangedEvent::Code, CursorCB, EvImmediate, this, nullptr);
    watchedApplication = app;
  }
  UpdateSensitivity();
  ApplyClassColourToDrawing();
}

// Lets go of the tiles watched before, whatever on says, so that a second call with 1 cannot leave
// two callbacks. With 0 it only lets go.
void ClassChoice::WatchTileLayer(int on) {
  if (watchedTiles) {
    watchedTiles->RemoveCallback(JTileModifiedEvent::Code, TileModifiedCB, EvAny, this, nullptr);
    watchedTiles = nullptr;
  }
  if (!on) return;
  // Without a raster layer that has tiles nothing is watched, and edits are then not noticed
  // through this path.
  auto* raster = dynamic_cast<TYRNRasterLayer*>(trainingImageLayer);
  TYRNTileLayer* tiles = raster ? raster->GetTileLayerRef() : nullptr;
  if (!tiles) return;
  tiles->AddCallback(JTileModifiedEvent::Code, TileModifiedCB, EvNormal, this, nullptr);
  watchedTiles = tiles;
}

// The remembered pointers are compared with the present application and viewer and used only when
// they still match. A viewer replaced in the meantime is merely forgotten, because its object may
// no longer exist.
void ClassChoice::StopWatchingApplication() {
  if (watchedApplication && GetTKVApp() == watchedApplication)
    GetTKVApp()->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  watchedApplication = nullptr;
  if (watchedViewer && ViewWindow() == watchedViewer)
    static_cast<TYRNObject*>(watchedViewer)->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  watchedViewer = nullptr;
}

void ClassChoice::Popup() {
  // Taken before BuildWindow, which sets window; afterwards a new window could not be told from an
  // old one.
  const bool first = !window;
  BuildWindow();
  if (!window) return;
  if (first && table) {
    // Room for every column of the table and the opacity area below it.
    int tableWidth = 0, tableHeight = 0;
    table->GetMaximumTableSize(&tableWidth, &tableHeight);
    const int m = WUGetSpacing();
    const int a = bottomArea ? bottomArea->GetYSize() : 0;
    // Widened to the full table and three spacings, never narrowed, and made taller by the opacity
    // area and one spacing. This happens only on the first showing, so a size the user chose later
    // stays.
    window->Resize(std::max(window->GetXSize(), tableWidth + 3 * m), window->GetYSize() + a + m);
  }
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  // The size at this point is the smallest that WindowCB lets the user shrink the window to.
  minimumWidth = window->GetXSize();
  minimumHeight = window->GetYSize();
  if (auto* project = dynamic_cast<TYRNProject*>(Project()); project && trainingMapLayer)
    project->SetActiveObject(trainingMapLayer);
  // Drawing and the signature import need a current class, so the first row is chosen when the
  // list has classes but none is current.
  if (table && classList && table->GetRowCount() > 0 && !classList->GetCurrentClass())
    table->HighlightClass(table->GetRowClass(0), 1, 1);
  if (TYRNRasterEditing* editing = GetRasterEditing()) editing->SetFillPolygon(1);
  SendConditionChanged();
}

void ClassChoice::Close() {
  // Ends the preview before the window goes. The flag is cleared first because
  // ArrangePreviewLayers reads it to put the training layer in front again. WindowCB calls Close
  // once more on a popdown, and the cleared flag then skips this block.
  if (preview) {
    preview = 0;
    StopProcess();
    if (session) session->SetAlgorithm(0);
    ArrangePreviewLayers();
  }
  if (window && window->IsShowing()) window->Popdown();
  SendConditionChanged();
}

int ClassChoice::IsWindowUp() const { return window && window->IsShowing() ? 1 : 0; }

// The answer is -1 without a current class, which MenuCB uses to hold back the signature import.
int ClassChoice::GetCurrentClassValue() const {
  TYRNClassInfo* current = classList ? classList->GetCurrentClass() : nullptr;
  return current ? current->GetValue() : -1;
}

// What the raster editing tools paint is the class's value, so pixels drawn next belong to that
// class. A null class leaves the tools as they were.
void ClassChoice::SetPixelValueFromClass(TYRNClassInfo* classInfo) {
  if (!classInfo) return;
  if (TYRNRasterEditing* editing = GetRasterEditing()) editing->SetPixelValue(classInfo->GetValue());
}

// Gives line and fill the current class's colour, so shapes drawn next look like the class they
// train. DrawingColourCB works the other way round, from colour to class.
void ClassChoice::ApplyClassColourToDrawing() {
  TYRNMap* map = trainingMapLayer ? trainingMapLayer->GetMap() : nullptr;
  TYRNClassInfo* current = classList ? classList->GetCurrentClass() : nullptr;
  if (!map || !current) return;
  const XOMColor colour = current->GetColor();
  XOMColorEx output(&colour);
  OMXColor2_t* record = output.GetOMXColor();
  if (!record) return;
  map->GetDrawingSettings().SetLineColor(record, 1);
  map->GetDrawingSettings().SetFillColor(record, 1);
  // The converted record belongs to this method, so it is freed here once both settings have been
  // made.
  std::free(record);
}

void ClassChoice::ApplyOpacity() {
  // The opacity group writes the layer's pixel operator when there is one.
  if (!opacityGroup || !trainingMapLayer) return;
  // The value is not set here: the event makes the group act as if the user had changed it.
  opacityGroup->SendEvent(new WUXValueChangedEvent(opacityGroup));
}

void ClassChoice::ShowScatterPlot() { OpenRegistered(kTrainpScatter); }

// ---------------------------------------------------------------- openers

namespace {

// The panels of the classification tools the editor opens, registered by
// name as they come into the program.
struct OpenerEntry {
  std::string name;
  TrainingPanelOpener opener;
};
std::vector<OpenerEntry>& Openers() {
  // A static local is built on first use, so a panel may register itself during program start,
  // before the other globals of this file are ready.
  static std::vector<OpenerEntry> openers;
  return openers;
}

// Translates a command to the name its panel is registered under. Null for commands that open no
// panel, which FindTrainingPanelOpener answers with null in turn.
const char* OpenerName(int command) {
  switch (command) {
    case kTrainpImportVector:
      return "VectorImport";
    case kTrainpImportBitmap:
      return "BitmapImport";
    case kTrainpImportSignature:
      return "SignatureImport";
    case kTrainpMerge:
      return "ClassMerge";
    case kTrainpSeparability:
      return "SignatureSeparability";
    case kTrainpScatter:
      return "ScatterPlot";
    case kTrainpStatistics:
      return "SignatureStatistics";
    case kTrainpHistogram:
      return "ClassHistogram";
    default:
      return nullptr;
  }
}

int HasOpener(int command) { return FindTrainingPanelOpener(OpenerName(command)) ? 1 : 0; }

}  // namespace

// Names are compared without regard to case, and a second registration replaces the first.
// Registering a null opener under a known name therefore makes HasOpener answer 0 and its entries
// insensitive.
void RegisterTrainingPanelOpener(const char* name, TrainingPanelOpener opener) {
  if (!name) return;
  for (OpenerEntry& e : Openers())
    if (!strcasecmp(e.name.c_str(), name)) {
      e.opener = opener;
      return;
    }
  Openers().push_back({name, opener});
}

TrainingPanelOpener FindTrainingPanelOpener(const char* name) {
  if (!name) return nullptr;
  for (const OpenerEntry& e : Openers())
    if (!strcasecmp(e.name.c_str(), name)) return e.opener;
  return nullptr;
}

// Lets an entry of another menu run one of the panel's commands, found by the name of the panel's
// own entry, ignoring case. Names outside the table bind nothing. The callback's target is this
// panel.
void ClassChoice::BindTrainingCommand(WUXElement* entry, const char* trainingEntryName) {
  static const struct {
    const char* name;
    int command;
  } kEntries[] = {{"NewMI", kTrainpNew},
                  {"VectorMI", kTrainpImportVector},
                  {"BitmapMI", kTrainpImportBitmap},
                  {"MergeMI", kTrainpMerge},
                  {"ClearSelectedMI", kTrainpClearSelected},
                  {"ClearAllMI", kTrainpClearAll},
                  {"DeleteSelectedMI", kTrainpDeleteSelected},
                  {"DeleteMI", kTrainpDeleteAll},
                  {"ScatterPlotMI", kTrainpScatter}};
  if (!entry || !trainingEntryName) return;
  for (const auto& e : kEntries)
    if (!strcasecmp(e.name, trainingEntryName)) {
      entry->AddCallback(WUXSelectEvent::Code, MenuCB, EvNormal, this, reinterpret_cast<void*>(intptr_t(e.command)));
      return;
    }
}

void ClassChoice::OpenRegistered(int command) {
  // A command whose panel is not registered does nothing.
  if (TrainingPanelOpener opener = FindTrainingPanelOpener(OpenerName(command))) opener(this);
}

// Brings the entries in line with the number of classes, the number selected, the registered
// panels and the preview flag. It has to follow each change of one of these, so most handlers end
// with it.
void ClassChoice::UpdateSensitivity() {
  if (!table) return;
  table->Draw(1);
  const int n = table->GetRowCount();
  XOMArray selected;
  table->GetSelectedClasses(&selected);
  const int s = selected.GetCount();
  auto sensitive = [this](const char* name, int on) {
    if (WUXElement* e = FindItem(name)) e->SetSensitive(on ? 1 : 0);
  };
  // Without a class there is nothing to edit, clear, delete or classify.
  for (const char* name : {"EditMI", "ToolsMI", "ClearClassPI", "DeleteClassPI", "PreviewMI"}) sensitive(name, n > 0);
  // Entries whose panels are not in the program stay insensitive.
  sensitive("MergeMI", n > 1 && HasOpener(kTrainpMerge));
  sensitive("VectorMI", HasOpener(kTrainpImportVector));
  sensitive("BitmapMI", HasOpener(kTrainpImportBitmap));
  sensitive("BitmapPI", HasOpener(kTrainpImportBitmap));
  sensitive("SigSepMI", HasOpener(kTrainpSeparability));
  sensitive("ScatterPlotMI", HasOpener(kTrainpScatter));
  sensitive("SignatureStatisticsMI", HasOpener(kTrainpStatistics));
  sensitive("StatisticsPI", HasOpener(kTrainpStatistics));
  sensitive("HistogramMI", HasOpener(kTrainpHistogram));
  sensitive("HistogramPI", HasOpener(kTrainpHistogram));
  // These entries work on a single class, so more than one selected row turns them off, whether or
  // not their panels are registered.
  if (s > 1) {
    for (const char* name : {"SignatureMI", "VectorPI", "Signature"}) sensitive(name, 0);
  } else {
    sensitive("SignatureMI", n > 0 && HasOpener(kTrainpImportSignature));
    sensitive("VectorPI", HasOpener(kTrainpImportVector));
    sensitive("Signature", HasOpener(kTrainpImportSignature));
  }
  sensitive("TrainSiteMI", preview);
}

// Makes the class under a raster pixel current. Answers 1 when the pixel belongs to a class shown
// in the table, even if that class was current already, and 0 outside the raster or on a value
// without a class.
int ClassChoice::SelectClassAtPixel(int x, int y) {
  FILE* fp = session ? session->GetFile() : nullptr;
  if (!TrainingChannelUsable() || !table || !classList) return 0;
  if (x < 0 || y < 0 || x >= GDBChanXSize(fp) || y >= GDBChanYSize(fp)) return 0;
  const int channel = session->GetTrainingChannel();
  uint8_t value = 0;
  // Reads a single pixel, whose value is the value of the class it was drawn for.
  GDBByteChanIO(fp, 0, x, y, 1, 1, &value, 1, 1, 1, &channel);
  TYRNClassInfo* found = classList->FindClass(value);
  if (!found || table->GetClassRow(found) < 0) return 0;
  // The cursor calls this for each new position, so a class that is already current is not
  // highlighted again.
  if (found != classList->GetCurrentClass()) table->HighlightClass(found, 1, 1);
  return 1;
}

// ---------------------------------------------------------------- handlers

void ClassChoice::PanelCB(XOMEvent* event) {
  auto* self = static_cast<ClassChoice*>(event->GetTarget());
  if (event->GetCode() == WPopupEvent::Code)
    self->Popup();
  else
    self->Close();
}

// Keeps the window between its first size and the width the table can use, and otherwise fits the
// table and the opacity area into it. A pass that has to resize the window leaves the table alone;
// the table is laid out in a pass that finds the size acceptable.
void ClassChoice::WindowCB(XOMEvent* event) {
  auto* self = static_cast<ClassChoice*>(event->GetTarget());
  const int code = event->GetCode();
  if (code == WUXPopdownEvent::Code) {
    self->Close();
  } else if (code == WUXPopupEvent::Code || code == WUXGeometryEvent::Code) {
    WUXWindow* w = self->window;
    if (!w || !self->table) return;
    const int m = WUGetSpacing();
    const int a = self->bottomArea ? self->bottomArea->GetYSize() : 0;
    // The action buttons' row is not the panel's to lay out.
    int width = w->GetXSize(), height = w->GetYSize() - w->GetActionRowYSize();
    bool force = false;
    int tableWidth = 0, tableHeight = 0;
    self->table->GetMaximumTableSize(&tableWidth, &tableHeight);
    // The width is held between minimumWidth and the full table plus five spacings: a table of 300
    // with a spacing of 6 allows 330, so 400 is brought back to 330.
    if (width < self->minimumWidth) {
      width = self->minimumWidth;
      force = true;
    } else if (tableWidth > 0 && width > tableWidth + 5 * m) {
      width = tableWidth + 5 * m;
      force = true;
    }
    if (height < self->minimumHeight) {
      w->Resize(width, self->minimumHeight + a);
    } else if (force) {
      w->Resize(width, height + a);
    } else {
      // The table takes the height left after the opacity area and one spacing, at least 1 so that
      // it never gets a zero or negative size.
      self->table->Resize(width - m, std::max(1, height - a - m));
      if (self->bottomArea && w->IsRealized())
        self->bottomArea->Move(self->table->GetXOff(), self->table->GetYOff() + self->table->GetYSize());
    }
  }
}

// The one entry for menus, pop-up, buttons and entries bound by BindTrainingCommand. Clearing and
// deleting ask first here; the methods they call do not ask, which is what scripts rely on.
void ClassChoice::MenuCB(XOMEvent* event) {
  auto* self = static_cast<ClassChoice*>(event->GetTarget());
  const int command = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
  TYRNClassInfoList* list = self->classList;
  switch (command) {
    case kTrainpNew:
      self->NewClass();
      break;
    case kTrainpImportVector:
    case kTrainpImportBitmap:
      // Pending edits are written before the panel opens, so that an import starts from the pixels
      // as drawn.
      self->CommitEdits();
      self->OpenRegistered(command);
      break;
    case kTrainpImportSignature:
      // A signature is imported only while there is a current class.
      if (self->GetCurrentClassValue() >= 0) self->OpenRegistered(command);
      break;
    case kTrainpMerge:
    case kTrainpSeparability:
    case kTrainpStatistics:
    case kTrainpHistogram:
      self->OpenRegistered(command);
      break;
    case kTrainpScatter:
      self->ShowScatterPlot();
      break;
    case kTrainpClearSelected:
      if (PanelAsksYesNo("@Trainp-ClearClassMsg: Clear selected classes?")) self->ClearSelectedClasses();
      break;
    case kTrainpClearAll:
      if (PanelAsksYesNo("@Trainp-ClearAllMsg: Clear all classes?")) self->ClearTrainingChannel();
      break;
    case kTrainpDeleteSelected:
      if (PanelAsksYesNo("@Trainp-DeleteClassMsg: Delete selected classes?")) {
        self->DeleteSelectedClasses();
        // DeleteSelectedClasses leaves the colour table alone, so it is rebuilt here from the
        // classes that remain.
        self->SyncClassPCT(self->trainingMapLayer);
      }
      break;
    case kTrainpDeleteAll:
      if (PanelAsksYesNo("@Trainp-DeleteAllMsg: Delete all classes?") && list) self->DeleteAllClasses(1);
      break;
    case kTrainpSaveClose:
      self->SyncClassPCT(self->trainingMapLayer);
      self->Save();
      // Closing goes through the event and PanelCB, so it takes the same path as a popdown asked
      // for from elsewhere.
      self->SendEvent(new WPopdownEvent(self));
      break;
    case kTrainpSave:
      self->SyncClassPCT(self->trainingMapLayer);
      self->Save();
      break;
    case kTrainpHelp:
      ::DebugOver(1, "<ClassChoice> help topic Vezide_Rozezi|Training_Site_Editor\n");
      break;
    case kTrainpApplyOpacity:
      self->ApplyOpacity();
      break;
    default:
      // The algorithm code is the distance from kTrainpPreview0; commands outside the six values
      // are ignored.
      if (command >= kTrainpPreview0 && command < kTrainpPreview0 + 6)
        self->SetPreviewAlgorithm(command - kTrainpPreview0);
      break;
  }
}

void ClassChoice::TableSelectCB(XOMEvent* event) {
  auto* self = static_cast<ClassChoice*>(event->GetTarget());
  if (self->classList) self->SetPixelValueFromClass(self->classList->GetCurrentClass());
  self->UpdateSensitivity();
}

void ClassChoice::TablePressCB(XOMEvent* event) {
  auto* self = static_cast<ClassChoice*>(event->GetTarget());
  auto* press = static_cast<WUXButtonPressEvent*>(event);
  if (press->button != 3 || !self->popupMenu || !self->table) return;
  int column = -1, row = -1;
  // The press must hit a class row. Column -1 is let through, while a negative row ends here
  // without a menu.
  if (!self->table->ScreenToCell(event, &column, &row) || row < 0 || column < -1) return;
  int x = 0, y = 0;
  self->table->GetDisplayOffsets(&x, &y);
  // The press is relative to the table, so the table's offset on the display is added to place the
  // menu at the pointer.
  static_cast<WUXPopupItem*>(self->popupMenu)->Popup(x + press->x, y + press->y, 3);
}

// Answers the list's queued events. Deletion and signature changes return early; value, creation,
// change, merge and current-class events go on to the last line, which passes the current class's
// colour to the drawing tools.
void ClassChoice::ClassListCB(XOMEvent* event) {
  auto* self = static_cast<ClassChoice*>(event->GetTarget());
  TYRNClassInfoList* list = self->classList;
  if (!list) return;
  const int code = event->GetCode();
  if (code == JClassValueChangeEvent::Code) {
    auto* change = static_cast<JClassValueChangeEvent*>(event);
    TYRNClassInfo* c = change->classInfo;
    // The event was queued, so the class may have been deleted since. Membership is tested on the
    // pointer alone, before anything is read through it.
    if (c && list->GetClasses().IsMember(c)) {
      const int old = change->oldValue;
      // The pixels still hold the old value. If a class goes from 3 to 7, the 3s inside its
      // training extent are rewritten as 7, or they would no longer belong to it.
      self->RecodeRegion(c->GetTrainingExtent(), &old, 1, c->GetValue());
    }
    self->UpdateSensitivity();
  } else if (code == JClassCreationEvent::Code || code == JClassChangeEvent::Code) {
    // While a preview is on, the result layer is in front and needs the new colours too.
    if (self->preview) self->SyncClassPCT(ResultLayerOf(self->session));
    TYRNClassInfo* c = code == JClassCreationEvent::Code ? static_cast<JClassCreationEvent*>(event)->classInfo
                                                         : static_cast<JClassChangeEvent*>(event)->classInfo;
    if (c && list->GetClasses().IsMember(c)) self->SetPixelValueFromClass(c);
    if (self->table) self->table->Draw(1);
    self->UpdateSensitivity();
  } else if (code == JClassDeletionEvent::Code) {
    self->UpdateSensitivity();
    return;
  } else if (code == JClassMergeEvent::Code) {
    self->MergeClasses(static_cast<JClassMergeEvent*>(event));
  } else if (code == JSigValidChangeEvent::Code) {
    // One calculation can mark many signatures. The notices still queued are dropped, so that the
    // preview is started once and not once for each class.
    DestroyMatchingEvents(EvAny, JSigValidChangeEvent::Code, nullptr, self, ClassListCB, nullptr);
    // The algorithm stays the same here, and without this flag SetPreviewAlgorithm would return at
    // once.
    self->rerun = 1;
    self->SetPreviewAlgorithm(self->previewAlgorithm);
    return;
  } else if (code == WCurrentClassChangeEvent::Code) {
    self->SendConditionChanged();
    // Only the latest current class matters, and it is read from the list below, so the notices
    // still queued can go.
    DestroyMatchingEvents(EvAny, WCurrentClassChangeEvent::Code, nullptr, self, ClassListCB, nullptr);
    self->SetPixelValueFromClass(list->GetCurrentClass());
  }
  self->ApplyClassColourToDrawing();
}

// When the user picks a drawing colour that belongs to a class, that class becomes current. A
// colour no class has changes nothing.
void ClassChoice::DrawingColourCB(XOMEvent* event) {
  auto* self = static_cast<ClassChoice*>(event->GetTarget());
  TYRNMap* map = ViewerCurrentMap();
  if (!map || !self->table || !self->classList) return;
  const OMXColor2_t* record = map->GetDrawingSettings().GetLineColor();
  if (!record) return;
  const XOMColor drawing = XOMColorEx(record).GetXOMColor();
  auto same = [&](TYRNClassInfo* c) {
    const XOMColor& k = c->GetColor();
    return k.red == drawing.red && k.green == drawing.green && k.blue == drawing.blue;
  };
  // Ends here when the current class already has the colour. The panel's own colour change in
  // ApplyClassColourToDrawing thus does not move the selection, even if an earlier row has the
  // same colour.
  if (TYRNClassInfo* current = self->classList->GetCurrentClass(); current && same(current)) return;
  for (int r = 0; r < self->table->GetRowCount(); ++r) {
    TYRNClassInfo* c = self->table->GetRowClass(r);
    if (c && same(c)) {
      self->table->HighlightClass(c, 1, 1);
      return;
    }
  }
}

void ClassChoice::TileModifiedCB(XOMEvent* event) {
  auto* self = static_cast<ClassChoice*>(event->GetTarget());
  self->OnTileModified(static_cast<JTileModifiedEvent*>(event)->rect);
}

// Follows the cursor over the map and selects the class below it. The position goes from the
// area's coordinates to those of the raster's file and then to a pixel; a step that cannot be made
// ends the handler.
void ClassChoice::CursorCB(XOMEvent* event) {
  auto* self = static_cast<ClassChoice*>(event->GetTarget());
  auto* viewer = dynamic_cast<TYRNViewWindow*>(self->ViewWindow());
  FSMPED* machine = viewer ? viewer->GetEditMachine() : nullptr;
  // While one of these modes is at work the class must stay as it is, or passing over another
  // class's site would change the value being drawn.
  if (PEDMode* mode = machine ? machine->GetCurrentMode() : nullptr)
    for (const char* kind : {"PEDBuild", "PEDSeed", "PEDELT", "PEDZoomArea"})
      if (OfKind(mode, kind)) return;
  TKVApp* app = GetTKVApp();
  TYRNMapArea* area = self->trainingMapLayer ? self->trainingMapLayer->GetArea() : nullptr;
  auto* raster = dynamic_cast<TYRNRasterLayer*>(self->trainingImageLayer);
  TYRNGeoref* rasterGeoref = raster ? raster->GetFileGeorefRef() : nullptr;
  double gx = 0, gy = 0;
  if (!app || !area || !rasterGeoref || !app->GetCursorGeoPosition(&gx, &gy, area, nullptr)) return;
  double px = gx, py = gy;
  if (TYRNGeoref* areaGeoref = area->GetGeorefRef(); areaGeoref && areaGeoref != rasterGeoref)
    areaGeoref->GeorefToGeoref(gx, gy, rasterGeoref, &px, &py);
  double rx = 0, ry = 0;
  if (!rasterGeoref->GeorefToRaster(px, py, &rx, &ry)) return;
  // Rounded down rather than cut off: -0.5 becomes -1, which SelectClassAtPixel refuses, while a
  // plain cast would give 0 and select from the edge pixel.
  self->SelectClassAtPixel(static_cast<int>(std::floor(rx)), static_cast<int>(std::floor(ry)));
}

void ClassChoice::SessionGoneCB(XOMEvent* event) {
  auto* self = static_cast<ClassChoice*>(event->GetTarget());
  self->session = nullptr;
}

void ClassChoice::ProcessGoneCB(XOMEvent* event) {
  auto* self = static_cast<ClassChoice*>(event->GetTarget());
  self->process = nullptr;
  // Gone before its run ended: the switch it was holding up goes on, once
  // the process is through going.
  if (self->waitingForEnd) self->SendEvent(new WRecomputeEvent(self));
}

void ClassChoice::PendingSwitchCB(XOMEvent* event) {
  auto* self = static_cast<ClassChoice*>(event->GetTarget());
  // Both conditions can have changed while the event was queued: the switch may be finished
  // already, or a new process may be running.
  if (self->waitingForEnd && !self->process) self->FinishPendingSwitch();
}

void ClassChoice::SelfDestroyCB(XOMEvent* event) {
  auto* self = static_cast<ClassChoice*>(event->GetTarget());
  if (gInstance != self) return;
  // Called while session and parentObject are still set, since ending a preview resets the
  // session's algorithm and puts the layers back in order.
  self->Close();
  if (self->window) {
    self->window->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
    // The window is deleted later, and the cleared pointer keeps the destructor from destroying it
    // a second time.
    self->window->RequestDeferredDelete();
    self->window = nullptr;
    self->table = nullptr;
  }
  self->StopWatchingApplication();
  if (self->parentObject) self->parentObject->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  self->parentObject = nullptr;
  if (self->session) self->session->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  self->session = nullptr;
  gInstance = nullptr;
}

void ClassChoice::ParentGoneCB(XOMEvent* event) {
  auto* self = static_cast<ClassChoice*>(event->GetTarget());
  if (gInstance != self) return;
  // As in SelfDestroyCB, the preview is ended before the pointers it needs are cleared.
  self->Close();
  self->parentObject = nullptr;
  if (self->session) self->session->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  self->session = nullptr;
  self->StopWatchingApplication();
  if (self->window) {
    self->window->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
    // The window and its table live on until the deferred delete, so the table lets go of the
    // class list now.
    if (self->table) self->table->SetClassList(nullptr);
    self->window->RequestDeferredDelete();
    self->window = nullptr;
    self->table = nullptr;
  }
  // Cleared before DestroyNow, so that SelfDestroyCB finds another instance and returns instead of
  // tearing everything down again.
  gInstance = nullptr;
  // Detached from the parent that is going away before the panel destroys itself.
  self->ChangeParent(nullptr);
  self->DestroyNow();
}

// ---------------------------------------------------------------- edits

void ClassChoice::RecodeRegion(const XOMRect& given, const int* oldValues, int count, int newValue) {
  // Replaces the old values by newValue in the training channel, strip by strip, inside the
  // rectangle. An empty extent, as a class without training pixels has, ends here.
  if (given.width == 0 || given.height == 0) {
    ::DebugOver(1, "Premature Return due to zero size.\n");
    return;
  }
  // The pixels are read from the file below, so edits still held by the layer must be written
  // first or they would be missed.
  CommitEdits();
  if (!TrainingChannelUsable() || !oldValues || count <= 0) return;
  FILE* fp = session->GetFile();
  const int channel = session->GetTrainingChannel();
  const int channelWidth = GDBChanXSize(fp), channelHeight = GDBChanYSize(fp);
  XOMRect rect(given);
  rect.Normalize();
  if (rect.x < 0) rect.x = 0;
  if (rect.y < 0) rect.y = 0;
  // A rectangle past the right edge becomes the full width instead of being cut: x 450 and width
  // 100 on 500 pixels give 0 to 500. Old values beyond the extent given are then recoded as well.
  // The height is treated alike.
  if (rect.x + rect.width > channelWidth) {
    rect.x = 0;
    rect.width = channelWidth;
  }
  if (rect.y + rect.height > channelHeight) {
    rect.y = 0;
    rect.height = channelHeight;
  }
  if (rect.width <= 0 || rect.height <= 0) return;
  // As many whole rows as fit the strip size, at least one and at most the rectangle's height: a
  // width of 2000 gives 524 rows.
  const int strip = std::clamp(kTrainpStripBytes / rect.width, 1, rect.height);
  std::vector<uint8_t> buffer(static_cast<size_t>(strip) * static_cast<size_t>(rect.width));
  uint8_t table[256];
  // Starts as the identity, so values not listed pass unchanged. Old values outside 0 to 255
  // cannot occur in a byte channel and are left out.
  for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(v);
  for (int i = 0; i < count; ++i)
    if (oldValues[i] >= 0 && oldValues[i] <= 255) table[oldValues[i]] = static_cast<uint8_t>(newValue);
  WUXMonitor* monitor = TYRNSession::GetMonitor(0);
  const int64_t total = static_cast<int64_t>(rect.width) * rect.height;
  int64_t done = 0, nextReport = total / 10;
  for (int y0 = rect.y; y0 < rect.y + rect.height; y0 += strip) {
    const int rows = std::min(strip, rect.y + rect.height - y0);
    const size_t bytes = static_cast<size_t>(rows) * static_cast<size_t>(rect.width);
    GDBByteChanIOLow(fp, 0, rect.x, y0, rect.width, rows, buffer.data(), rect.width, rows, 1, &channel);
    if (count <= kTrainpFewValues) {
      // All old values go to one new value, so one compare-and-select pass
      // per value (over a strip that stays in the cache) gives what the
      // table gives, and it runs many bytes at a time.
      uint8_t* p = buffer.data();
      const uint8_t to = static_cast<uint8_t>(newValue);
      for (int k = 0; k < count; ++k) {
        // A value that is already the new one needs no pass, and one outside the byte range would
        // be cut down to some other class's value.
        if (oldValues[k] < 0 || oldValues[k] > 255 || oldValues[k] == newValue) continue;
        ReplaceByte(p, bytes, static_cast<uint8_t>(oldValues[k]), to);
      }
    } else {
      for (size_t i = 0; i < bytes; ++i) buffer[i] = table[buffer[i]];
    }
    GDBByteChanIO(fp, 1, rect.x, y0, rect.width, rows, buffer.data(), rect.width, rows, 1, &channel);
    done += static_cast<int64_t>(bytes);
    // Reports about every tenth of the pixels. The step is at least 1, so that the threshold still
    // moves for a region of fewer than ten pixels.
    if (done >= nextReport && total > 0) {
      const double fraction = static_cast<double>(done) / static_cast<double>(total);
      ::DebugOver(1, "Progress %g\n", fraction);
      if (monitor) WUXMonitorProgress(fraction, "Clearing ...", monitor);
      nextReport += std::max<int64_t>(1, total / 10);
    }
  }
  auto* raster = dynamic_cast<TYRNRasterLayer*>(trainingImageLayer);
  // The tiles were filled before the recode and would go on showing the old values.
  if (TYRNTileLayer* tiles = raster ? raster->GetTileLayerRef() : nullptr) tiles->Invalidate(nullptr);
  if (TYRNMap* map = trainingMapLayer ? trainingMapLayer->GetMap() : nullptr)
    map->SendEvent(new JMapChangedEvent(map, nullptr, nullptr, trainingMapLayer));
  char text[80];
  std::snprintf(text, sizeof text, "Changing Value from %d to %d", oldValues[0], newValue);
  ::DebugOver(1, "%s (%d values)\n", text, count);
  if (monitor) WUXMonitorProgress(1.0, text, monitor);
}

// Recodes all the classes in one pass over the rectangle that encloses their extents. A listed
// value is therefore changed anywhere in that rectangle, also outside its own class's extent. Null
// entries are skipped.
void ClassChoice::RecodeClassArray(TYRNClassInfo** classes, int count, int newValue) {
  if (!classes || count <= 0) return;
  std::vector<int> values;
  XOMRect rect;
  for (int i = 0; i < count; ++i) {
    if (!classes[i]) continue;
    values.push_back(classes[i]->GetValue());
    rect.Grow(classes[i]->GetTrainingExtent());
  }
  if (values.empty()) return;
  RecodeRegion(rect, values.data(), static_cast<int>(values.size()), newValue);
}

void ClassChoice::RecodeClasses(XOMArray& classes, int newValue) {
  std::vector<TYRNClassInfo*> list;
  for (int i = 0; i < classes.GetCount(); ++i)
    if (auto* c = dynamic_cast<TYRNClassInfo*>(classes[i])) list.push_back(c);
  RecodeClassArray(list.data(), static_cast<int>(list.size()), newValue);
}

// Writes zeros over the whole channel, whatever the classes' extents say. The classes stay in the
// list; their signatures become invalid and their extents empty, since no training pixels are
// left.
void ClassChoice::ClearTrainingChannel() {
  BusyCursor busy;
  if (!TrainingChannelUsable()) return;
  FILE* fp = session->GetFile();
  const int channel = session->GetTrainingChannel();
  const int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
  if (width <= 0 || height <= 0) return;
  const int strip = std::clamp(kTrainpStripBytes / width, 1, height);
  std::vector<uint8_t> zeros(static_cast<size_t>(strip) * static_cast<size_t>(width), 0);
  // Done ahead of the writes, so that data still pending for the channel cannot land on top of the
  // zeros.
  GDBChanFlush(fp, channel);
  for (int y0 = 0; y0 < height; y0 += strip) {
    const int rows = std::min(strip, height - y0);
    GDBByteChanIOLow(fp, 1, 0, y0, width, rows, zeros.data(), width, rows, 1, &channel);
  }
  // The layer's tiles still hold the old pixels.
  auto* raster = dynamic_cast<TYRNRasterLayer*>(trainingImageLayer);
  if (TYRNTileLayer* tiles = raster ? raster->GetTileLayerRef() : nullptr) tiles->Invalidate(nullptr);
  if (classList)
    for (int v = 0; v < 256; ++v)
      if (TYRNClassInfo* c = classList->FindClass(v)) {
        if (c->GetSigObject()) c->GetSigObject()->SetValid(0);
        c->GetTrainingExtent().Set(0, 0, 0, 0);
      }
  UpdateSensitivity();
  if (TYRNMap* map = trainingMapLayer ? trainingMapLayer->GetMap() : nullptr)
    map->SendEvent(new JMapChangedEvent(map, nullptr, nullptr, trainingMapLayer));
}

// The pixels are set to 0 while the classes still exist, because RecodeClasses takes the values
// and extents from them. In the reverse order the pixels would keep values that no class has.
void ClassChoice::DeleteSelectedClasses() {
  if (!table || !classList) return;
  XOMArray selected;
  table->GetSelectedClasses(&selected);
  if (selected.GetCount() == 0) return;
  RecodeClasses(selected, 0);
  std::vector<int> values;
  // The values are copied first, since a deletion may leave the pointers in the selection
  // dangling.
  for (int i = 0; i < selected.GetCount(); ++i) values.push_back(static_cast<TYRNClassInfo*>(selected[i])->GetValue());
  for (int v : values) classList->DeleteClass(v);
  CommitEdits();
}

// Recodes before it deletes, for the same reason as DeleteSelectedClasses. The menu passes 1 and
// gets the colour table rebuilt; the script method passes 0 and leaves the table as it is.
void ClassChoice::DeleteAllClasses(int syncColourTable) {
  if (!classList) return;
  RecodeClasses(classList->GetClasses(), 0);
  classList->DeleteAllClasses();
  if (syncColourTable) SyncClassPCT(trainingMapLayer);
  CommitEdits();
}

// The classes stay and only their pixels become 0, so their signatures no longer describe anything
// and are marked invalid.
void ClassChoice::ClearSelectedClasses() {
  if (!table) return;
  XOMArray selected;
  table->GetSelectedClasses(&selected);
  RecodeClasses(selected, 0);
  // Makes the next commit write the image layer as well.
  modified = 1;
  for (int i = 0; i < selected.GetCount(); ++i)
    if (TYRNSigObject* sig = static_cast<TYRNClassInfo*>(selected[i])->GetSigObject()) sig->SetValid(0);
}

// Runs at once, while the merged class still exists, and copies its value and extent. The recoding
// waits for the queued event, so several merges into one class share a pass. Once the batch holds
// 256 entries, further notices are ignored.
void ClassChoice::MergeNoticeCB(XOMEvent* event) {
  auto* self = static_cast<ClassChoice*>(event->GetTarget());
  auto* merge = static_cast<JClassMergeEvent*>(event);
  if (!merge->classInfo || !merge->otherClass || self->mergeBatch.size() >= 256) return;
  // A batch has a single target. A merge into another class therefore first runs what was
  // collected for the earlier one.
  if (self->mergeTarget && self->mergeTarget != merge->otherClass) self->RunMergeBatch();
  self->mergeTarget = merge->otherClass;
  self->mergeBatch.push_back({merge->classInfo->GetValue(), merge->classInfo->GetTrainingExtent()});
}

// The event only triggers the work; the data were collected by MergeNoticeCB. Merging five classes
// into one queues five events, of which the first does all the recoding and the rest are dropped.
void ClassChoice::MergeClasses(JClassMergeEvent* event) {
  if (!event) return;
  // The other merges still queued for the panel are part of this batch.
  DestroyMatchingEvents(EvAny, JClassMergeEvent::Code, nullptr, this, ClassListCB, nullptr);
  RunMergeBatch();
}

void ClassChoice::RunMergeBatch() {
  TYRNClassInfo* target = mergeTarget;
  std::vector<MergedClass> batch;
  // Batch and target are taken over and cleared before the work starts, so a notice that arrives
  // during the recode begins a new batch.
  batch.swap(mergeBatch);
  mergeTarget = nullptr;
  // The target may have been deleted while the merge was queued, and then there is no value left
  // to recode to.
  if (!target || batch.empty() || !classList || !classList->GetClasses().IsMember(target)) return;
  std::vector<int> values;
  XOMRect rect;
  for (const MergedClass& m : batch) {
    // The target takes over the ground of each merged class, so that a later recode or delete of
    // it covers those pixels too.
    target->GetTrainingExtent().Grow(m.extent);
    rect.Grow(m.extent);
    values.push_back(m.value);
  }
  RecodeRegion(rect, values.data(), static_cast<int>(values.size()), target->GetValue());
  UpdateSensitivity();
}

void ClassChoice::CommitEdits() { CommitEditsDescribed(kTrainpTrainingDescription); }

void ClassChoice::CommitEditsDescribed(const char* description) {
  // Without a session there is no file to write to, and the edits stay where they are.
  if (!session) return;
  BusyCursor busy;
  // The image layer is committed only when a tile edit or a clearing has set the flag.
  if (modified && trainingImageLayer) trainingImageLayer->Commit();
  FILE* fp = session->GetFile();
  const int channel = session->GetTrainingChannel();
  if (fp && channel >= 1 && channel <= GDBChanNum(fp)) {
    char text[GDB_DESCRIPTION_SIZE + 1] = {};
    GDBChanDescIO(fp, 0, channel, text);
    // The description is written only when it differs, so that a commit does not write to the file
    // for nothing.
    if (strcasecmp(text, description) != 0) {
      std::snprintf(text, sizeof text, "%s", description);
      GDBChanDescIO(fp, 1, channel, text);
    }
  }
  session->Sync(0);
  // Tested again because the session may go during Sync, in which case SessionGoneCB has cleared
  // the pointer.
  if (session) session->SendEvent(new WSessionSyncEvent(session));
}

void ClassChoice::OnTileModified(const XOMRect& rect) {
  if (TYRNClassInfo* current = classList ? classList->GetCurrentClass() : nullptr) {
    // The extent grows to enclose each edit and is not shrunk here when pixels are erased, so it
    // may be larger than the site but still covers it for a later recode.
    current->GetTrainingExtent().Grow(rect);
    modified = 1;
    // The edit is written before the signature is marked stale, so a
    // calculation that follows reads the new pixels.
    CommitEdits();
    if (current->GetSigObject()) current->GetSigObject()->SetValid(0);
    // Tells those who listen to the list that a signature has changed.
    classList->SendEvent(new WSigObjectChangeEvent(classList));
    return;
  }
  CommitEdits();
}

void ClassChoice::NewClass() {
  if (!classList) return;
  TYRNClassInfo* made = classList->AddClass(-1, 1);
  if (!made) return;
  // Only an existing colour table is updated. Unlike SyncClassPCT this neither makes one nor sends
  // a map change.
  if (TYRNPCT* pct = PCTOfPort(trainingMapLayer, 0)) {
    std::vector<TYRNPCTEntry> entries = classList->BuildPCTEntries();
    pct->SetEntries(static_cast<int>(entries.size()), entries.data());
  }
  SetPixelValueFromClass(made);
}

// Rebuilds the layer's colour table from the classes, making the table if the port is empty, and
// has the map redraw. It is used for the training layer and, during a preview, for the result
// layer.
void ClassChoice::SyncClassPCT(TYRNMapLayer* mapLayer) {
  if (!classList || !mapLayer) return;
  std::vector<TYRNPCTEntry> entries = classList->BuildPCTEntries();
  TYRNPCT* pct = PCTOfPort(mapLayer, 1);
  if (!pct) return;
  pct->SetEntries(static_cast<int>(entries.size()), entries.data());
  if (TYRNMap* map = mapLayer->GetMap()) map->SendEvent(new JMapChangedEvent(map, nullptr, nullptr, mapLayer));
}

// Writes the colour table, the pending edits and then the file. A modified file is saved only
// after the user agrees; declining, or having no display to ask on, returns before anything is
// written.
void ClassChoice::Save() {
  if (session && session->GetFile()) {
    auto* file = fp2TYRNFile(session->GetFile());
    if (file && file->GetModified()) {
      WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
      if (!display ||
          display->PopupDialog(2, "@@WARNING",
                               "@SaveFile:Saving all edits done in this session to file.\nDo you wish to continue?",
                               "@@Yes|@@No", 1) != 1)
        return;
    }
  }
  SyncClassPCT(trainingMapLayer);
  if (session) {
    CommitEdits();
    // CommitEdits may have ended the session, so the pointer is tested once more before the file
    // is synchronised.
    if (session && session->GetFile()) GDBSync(session->GetFile());
  }
  UpdateSensitivity();
  ApplyOpacity();
}

// ---------------------------------------------------------------- preview

void ClassChoice::SetPreviewAlgorithm(int code) {
  // Choosing the algorithm already shown does nothing unless rerun is set, as StartClassification
  // and a change of a signature's validity do.
  if (code == previewAlgorithm && !rerun) return;
  preview = 1;
  BusyCursor busy;
  previewAlgorithm = code;
  // A running process cannot be replaced on the spot. It is asked to quit, the wanted code is
  // kept, and ProcessEndCB or ProcessGoneCB finishes the switch. A further choice made meanwhile
  // overwrites the code, so the last one wins.
  if (process && process->IsProcessing()) {
    if (TYRNProgressMonitor* monitor = GetTYRNProgressMonitor()) monitor->SetQuitFlag(1);
    process->SetQuitFlag(1);
    pendingCode = code;
    // Removed before it is added, so repeated choices during one run leave a single callback.
    process->RemoveCallback(JClassProcessEndEvent::Code, ProcessEndCB, EvAny, this, nullptr);
    process->AddCallback(JClassProcessEndEvent::Code, ProcessEndCB, EvUrgent, this, nullptr);
    // The cursor stays busy until the switch is done.
    if (!waitingForEnd) PanelBusyOn();
    waitingForEnd = 1;
    return;
  }
  StopProcess();
  FinishSwitch(code);
  if (WUXElement* entry = FindItem("TrainSiteMI")) entry->SetSensitive(preview);
}

void ClassChoice::FinishSwitch(int code) {
  if (code == 0)
    ShowTrainingSites();
  else
    StartClassification(session, code);
}

void ClassChoice::ProcessEndCB(XOMEvent* event) {
  auto* self = static_cast<ClassChoice*>(event->GetTarget());
  auto* source = dynamic_cast<SupervisedClassProcess*>(event->GetSource());
  // A run that ended by itself needs no switch; only one stopped on request goes on to the waiting
  // algorithm.
  if (!source || !source->WasQuitRequested()) return;
  source->RemoveCallback(JClassProcessEndEvent::Code, ProcessEndCB, EvAny, self, nullptr);
  // Clears the old process first, so that StartClassification makes a new one instead of reusing
  // the one that has just quit.
  self->StopProcess();
  self->FinishPendingSwitch();
}

void ClassChoice::FinishPendingSwitch() {
  const int code = pendingCode;
  // The value -1 means that nothing is waiting. It is reset before the switch, so a choice made
  // during the switch is not lost afterwards.
  pendingCode = -1;
  if (code >= 0) FinishSwitch(code);
  if (WUXElement* entry = FindItem("TrainSiteMI")) entry->SetSensitive(preview);
  if (waitingForEnd) {
    // Cleared together with the release of the busy cursor, so the destructor does not release it
    // a second time.
    waitingForEnd = 0;
    PanelBusyOff();
  }
}

// Runs the algorithm on the session's result layer. The session stays at algorithm 0 while the
// process, its port and the layer order are set up, and gets the real code only when all of that
// is in place.
void ClassChoice::StartClassification(TYRNSession* on, int code) {
  if (!on) return;
  // The steps below may change the current class, so it is put back at the end if the list still
  // has it.
  TYRNClassInfo* remembered = classList ? classList->GetCurrentClass() : nullptr;
  on->SetAlgorithm(0);
  previewAlgorithm = code;
  preview = 1;
  TYRNMapLayer* result = on->GetResultMapLayer();
  TYRNMapLayerPort* port = result ? result->FindPort("Process") : nullptr;
  // A process needs the result layer's "Process" port as its parent. Without the port none is
  // made, and one that exists is reused with the new code.
  if (!process && port) {
    process = new SupervisedClassProcess(port, "SupervisedClassProcess", on, code);
    process->AddCallback(WObjectDestroyEvent::Code, ProcessGoneCB, EvImmediate, this, nullptr);
  } else if (process) {
    process->SetAlgorithm(code);
    process->UpdateOptions();
  }
  // SetPreviewAlgorithm raised this flag to stop the previous run; left raised, it would stop the
  // new one as well.
  if (TYRNProgressMonitor* monitor = GetTYRNProgressMonitor()) monitor->SetQuitFlag(0);
  if (port && process) port->SetObject(process);
  if (auto* project = dynamic_cast<TYRNProject*>(Project()))
    if (TYRNObject* map = project->GetCurrentMap()) map->SendEvent(new JMapChangedEvent(map, nullptr, nullptr, result));
  if (result && TYRNGetMapLayerHooks().showNoDataPixels) TYRNGetMapLayerHooks().showNoDataPixels(result);
  ArrangePreviewLayers();
  on->SetAlgorithm(code);
  if (process) {
    process->SetAlgorithm(code);
    process->UpdateOptions();
  }
  SyncClassPCT(result);
  if (remembered && classList && classList->GetClasses().IsMember(remembered)) classList->SetCurrentClass(remembered);
  rerun = 1;
}

// Ends the preview. SetPreviewAlgorithm has set preview to 1 on the way here, so it is cleared
// before ArrangePreviewLayers reads it to choose the front layer.
void ClassChoice::ShowTrainingSites() {
  if (previewAlgorithm != 0) return;
  if (session) session->SetAlgorithm(0);
  preview = 0;
  ArrangePreviewLayers();
  SyncClassPCT(ResultLayerOf(session));
}

void ClassChoice::StopProcess() {
  if (!process) return;
  SupervisedClassProcess* going = process;
  // Cleared before anything is torn down, so code called during the destruction sees no process.
  // With the callbacks gone as well, ProcessGoneCB does not mistake this for a process that went
  // by itself.
  process = nullptr;
  going->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // Detached first: the port destroys an object of its own when it lets
  // go of it.
  auto* port = dynamic_cast<TYRNMapLayerPort*>(going->GetParent());
  going->ChangeParent(nullptr);
  if (port && port->GetObject() == going) port->SetObject(nullptr);
  going->DestroyNow();
}

void ClassChoice::ArrangePreviewLayers() {
  TYRNObject* meta = parentObject;
  auto* area = meta ? dynamic_cast<TYRNMapArea*>(meta->GetParent()) : nullptr;
  // Works only when the panel's parent is a classification meta layer inside a map area; otherwise
  // the layers stay as they are.
  if (!area || TYRNClassMetaLayerKind(meta) < 0) return;
  TYRNMapLayer* rgb = area->FindLayerByName("RGB Slot");
  TYRNMapLayer* result = area->FindLayerByName("Result Channel");
  if (!result) return;
  SetResultDescription(result);
  const char* resultFirst[] = {"Result Channel", "RGB Slot", "Training Channel", nullptr};
  const char* trainingFirst[] = {"Training Channel", "RGB Slot", "Result Channel", nullptr};
  // The RGB layer is moved first and the layer to be shown after it, which leaves the latter in
  // front, in the same order as the name lists above.
  if (rgb) area->MoveLayer(rgb, nullptr, 1);
  area->MoveLayer(preview ? result : trainingMapLayer, nullptr, 1);
  const TYRNClassificationHooks* hooks = TYRNGetClassificationHooks();
  if (hooks && hooks->setChannelNames)
    hooks->setChannelNames(meta, const_cast<char**>(preview ? resultFirst : trainingFirst));
  meta->SendEvent(new WDataChangeEvent(meta));
}

// Code 0 gives "Output", a known algorithm its label with " Preview" added, any other code an
// empty text. Code 2 becomes "@@Parallelepiped Preview".
void ClassChoice::SetResultDescription(TYRNMapLayer* layer) {
  if (!layer) return;
  const int code = previewAlgorithm;
  if (code == 0) {
    layer->SetDescription("Output");
  } else if (code >= 1 && code <= 5) {
    const std::string text = std::string(kTrainpAlgorithmLabels[code]) + " Preview";
    layer->SetDescription(text.c_str());
  } else {
    layer->SetDescription("");
  }
}

// ---------------------------------------------------------------- opening

void OpenTrainingPanel(TYRNObject* parent, TYRNMapLayer* trainingMapLayer, TYRNSession* session) {
  // The arguments count only when there is no panel yet. An open panel keeps its own layer and
  // session and is just shown again.
  if (!gInstance) gInstance = new ClassChoice(parent, trainingMapLayer, session);
  gInstance->Popup();
}

// ---------------------------------------------------------------- scripts

namespace {

// A script passes a bare address. It is used only when the registry knows it as a live
// ClassChoice, so a script that kept a panel too long gets no effect instead of a crash.
ClassChoice* PanelArgument(int argc, VORNNode** argv) {
  if (argc < 1 || !argv || !argv[0] || argv[0]->kind != VORN_POINTER) return nullptr;
  void* address = argv[0]->value.pointer.address;
  return GetTYRNRegistry()->Verify(address, "ClassChoice") ? static_cast<ClassChoice*>(address) : nullptr;
}

// The script methods act at once, without the questions that MenuCB asks, and return nothing
// whether or not the panel was valid.
VORNNode* ScriptDeleteSelected(int argc, VORNNode** argv) {
  if (ClassChoice* panel = PanelArgument(argc, argv)) panel->DeleteSelectedClasses();
  return nullptr;
}

VORNNode* ScriptDeleteAll(int argc, VORNNode** argv) {
  // The 0 leaves the layer's colour table as it is, where the menu command has it rebuilt.
  if (ClassChoice* panel = PanelArgument(argc, argv)) panel->DeleteAllClasses(0);
  return nullptr;
}

VORNNode* ScriptClearSelected(int argc, VORNNode** argv) {
  if (ClassChoice* panel = PanelArgument(argc, argv)) panel->ClearSelectedClasses();
  return nullptr;
}

VORNNode* ScriptClearAll(int argc, VORNNode** argv) {
  if (ClassChoice* panel = PanelArgument(argc, argv)) panel->ClearTrainingChannel();
  return nullptr;
}

}  // namespace

// Can be called repeatedly. The class is defined once, and a call made before the interpreter's
// tables are there leaves done unset, so that a later call can still succeed.
void RegisterTrainingPanelScriptClass() {
  static bool done = false;
  if (done) return;
  const VORNScriptTables* tables = VORNGetScriptTables();
  if (!tables || !tables->AddSymbolName || !tables->DefineScriptClass || !tables->AddIntrinsicMethod) {
    DebugOver(1, "<RegisterTrainingPanelScriptClass> no interpreter\n");
    return;
  }
  done = true;
  GetTYRNRegistry()->RegisterClass(nullptr, "TYRNTrainingPanel", "TYRNObject", nullptr);
  const int id = tables->AddSymbolName("TYRNTrainingPanel", 0);
  // The parent's name is added as a symbol too, because the definition links the two classes by
  // their symbol numbers.
  tables->DefineScriptClass(id, tables->AddSymbolName("TYRNObject", 0), 16, 9);
  tables->AddIntrinsicMethod(id, "DeleteSelected", ScriptDeleteSelected, "J");
  tables->AddIntrinsicMethod(id, "DeleteAll", ScriptDeleteAll, "J");
  tables->AddIntrinsicMethod(id, "ClearSelected", ScriptClearSelected, "J");
  tables->AddIntrinsicMethod(id, "ClearAll", ScriptClearAll, "J");
}
