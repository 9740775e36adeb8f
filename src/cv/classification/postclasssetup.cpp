// The channel setup window's lists and text fields, its acceptance (map area, PCT layers, class meta
// layer) and its lifetime; also the opening of a data set for update that the tools after it share.
#include "cv/classification/postclasssetup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/classinitpanel.h"
#include "cv/classification/metalayer.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/compat.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

// The caller owns the returned handle and must close it with GDBClose. A null or empty path and a
// failed open both give null. The scope object covers only the open itself, and the error number
// is set back to 0 after a failure, so the null result is the only sign of it.
FILE* OpenFileForUpdate(const char* path) {
  if (!path || !*path) return nullptr;
  FILE* fp = nullptr;
  {
    IMPFatalScope quiet(0);
    fp = GDBOpen(path, "r+");
  }
  if (!fp) IMPSetErrno(0);
  return fp;
}

// Follows the layer's "PCTImage" port to the object behind it. A null layer, a layer without that
// port and a port object that is not a TYRNLayer all end as null, so callers need only one test.
TYRNLayer* PostClassSourceImage(TYRNMapLayer* layer) {
  TYRNMapLayerPort* port = layer ? layer->FindPort("PCTImage") : nullptr;
  return port ? dynamic_cast<TYRNLayer*>(port->GetObject()) : nullptr;
}

// Walks from the meta layer to its classified map layer, then to the source image and its file. A
// break at any step falls through as null, because PostClassSourceImage accepts a null layer.
TYRNFile* PostClassMetaLayerFile(TYRNObject* metaLayer) {
  auto* meta = dynamic_cast<TYRNClassMetaLayer*>(metaLayer);
  TYRNLayer* image = meta ? PostClassSourceImage(meta->GetClassifiedLayer()) : nullptr;
  return image ? image->GetTYRNFile() : nullptr;
}

namespace {

const char kSetupNoFile[] = "@NoFileSelected_:No file selected.";

TYRNProject* SetupProject() {
  TKVApp* app = GetTKVApp();
  return app ? dynamic_cast<TYRNProject*>(app->GetProject(0)) : nullptr;
}

// The number at the start of a field's text, 0 when there is none.
int SetupFieldNumber(const WUXTextField* field) {
  const char* text = field ? field->GetText() : nullptr;
  // atoi reads up to the first character that is not a digit, so "7b" gives 7 and "abc" gives 0.
  // Channels count from 1, so 0 fails the range checks in AcceptCB.
  return text ? std::atoi(text) : 0;
}

// The channel of a PCT map layer's source, 0 without one.
int SetupSourceChannel(TYRNMapLayer* layer) {
  TYRNLayer* image = PostClassSourceImage(layer);
  return image ? image->GetIndex() : 0;
}

}  // namespace

// The window is not built here: the popup event reaches EventCB, which calls Popup. The panel
// lives on the heap and ends itself through Close, so the caller should not delete the returned
// pointer.
PostClassificationSetupPanel* PostClassificationSetupPanel::Open(Callback callback, int mode, TYRNFile* file,
                                                                 TYRNObject* metaLayer) {
  auto* panel = new PostClassificationSetupPanel(callback, mode, file, metaLayer);
  panel->SendEvent(new WPopupEvent(panel));
  return panel;
}

PostClassificationSetupPanel::PostClassificationSetupPanel(Callback cb, int m, TYRNFile* f, TYRNObject* meta)
    : TYRNObject(nullptr, "PostClassSetup"), callback(cb), file(f), mode(m) {
  // The static flag keeps the class registration to one call however many panels are opened.
  static bool registered = false;
  if (!registered) {
    GetTYRNRegistry()->RegisterClass(nullptr, "PostClassificationSetupPanel", "TYRNObject", nullptr);
    registered = true;
  }
  // The name is kept apart from the file pointer, since Popup opens its own update handle by name.
  if (file && file->GetFilename()) fileName = file->GetFilename();
  WatchMetaLayer(meta);
  project = SetupProject();
  // When the project is destroyed, EventCB clears the pointer, so neither the destructor nor
  // GetMapAndArea uses a dead project.
  if (project) project->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, this, nullptr);
  // The panel listens to itself: its popup event builds and shows the window, and its popdown
  // event leads to Close.
  AddCallback(WPopupEvent::Code, EventCB, EvUrgent, this, nullptr);
  AddCallback(WPopdownEvent::Code, EventCB, EvLow, this, nullptr);
}

PostClassificationSetupPanel::~PostClassificationSetupPanel() {
  WatchMetaLayer(nullptr);
  if (project) project->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // The handle is still open here when the panel ends without an accepted choice, as after Cancel.
  // CloseSelectedFile sets it to null, which prevents a second close.
  if (updateHandle) GDBClose(updateHandle);
  // Close has already set the window to null, so this branch serves a panel destroyed without
  // going through Close. The callbacks come off first so that destroying the window cannot call
  // back into the dying panel.
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->DestroyNow();
  }
}

void PostClassificationSetupPanel::DestroyRespond() {
  WatchMetaLayer(nullptr);
  fileName.clear();
  if (window && window->IsShowing()) window->Popdown();
  TYRNObject::DestroyRespond();
}

// Swaps the watched meta layer, with null meaning none. The old one must still be alive when this
// is called, because its callbacks are removed through the stored pointer.
void PostClassificationSetupPanel::WatchMetaLayer(TYRNObject* meta) {
  if (metaLayer) metaLayer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  metaLayer = meta;
  if (metaLayer) metaLayer->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, this, nullptr);
}

const char* PostClassificationSetupPanel::GetHelpTopic() const {
  return mode == kAggregation ? "Vezide_Rozezi|Aggregate_Setup" : "Vezide_Rozezi|Class_Labeling_Setup";
}

WUXElement* PostClassFindControl(WUXWindow* window, const char* name, std::initializer_list<const char*> areas) {
  if (!window || !name) return nullptr;
  if (WUXElement* found = window->FindElement(name)) return found;
  // Each area string must already end in its separator, as the name is simply appended:
  // "PostClSetupInputA|" and "PostClSetup-InputChanTF" become
  // "PostClSetupInputA|PostClSetup-InputChanTF". A direct match on the bare name wins over these,
  // then the first area that has the control.
  for (const char* area : areas)
    if (WUXElement* found = window->FindElement((std::string(area) + name).c_str())) return found;
  return nullptr;
}

WUXElement* PostClassificationSetupPanel::GetControl(const char* name) const {
  return PostClassFindControl(window, name, {"PostClSetupInputA|", "PostClSetupOutputA|"});
}

void PostClassificationSetupPanel::Build() {
  TKVApp* app = GetTKVApp();
  WUXDisplay* display = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  // Without a display the window stays null, and Popup then returns without showing anything.
  if (!display) return;
  window = new WUXWindow(display, "PostClSetupPanelW", wuxTitle, "@PostClSetup-PanelW:Channel Setup", wuxResizable, 3,
                         wuxEnd);
  auto listen = [this](XOMEvObject* e, int code) { e->AddCallback(code, ControlCB, EvImmediate, this, nullptr); };
  auto* fileLabel = new WUXLabel(window, "FileL", wuxText, "@FileL_:File: ", wuxEnd);
  fileNameLabel =
      new WUXLabel(window, "FileNameL", wuxText, kSetupNoFile, wuxWidthInChars, 50, wuxLeftAttach, fileLabel, wuxEnd);
  // Makes one side of the panel: a titled area with the channel list, a label and the number
  // field, and hands the list and field back through the last two parameters. The output side is
  // made only for aggregation, so later code must test outputList and outputField before using
  // them.
  auto side = [&](const char* areaName, const char* title, const char* listName, const char* labelName,
                  const char* labelText, const char* fieldName, WUXList** list, WUXTextField** field) {
    auto* area = new WUXArea(window, areaName, wuxText, title, wuxEnd);
    *list = new WUXList(area, listName, wuxHeightInChars, 6, wuxWidthInChars, 62, wuxEnd);
    listen(*list, WUXSelectEvent::Code);
    auto* label = new WUXLabel(area, labelName, wuxText, labelText, wuxEnd);
    *field = new WUXTextField(area, fieldName, wuxWidthInChars, 4, wuxLeftAttach, label, wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, *list, wuxElement, label, wuxEnd);
  };
  side("PostClSetupInputA", "@@Input", "PostClSetup-LayerDescLST", "PostCLSetup-InputChanL",
       "@SelectInputChannelL:Select Input Channel:", "PostClSetup-InputChanTF", &inputList, &inputField);
  if (mode == kAggregation)
    side("PostClSetupOutputA", "@@Output", "PostClSetup-OutputChanLST", "PostClSetup-OutputChanL",
         "@SelOutputChan:Select Output Channel:", "PostClSetup-OutputChanTF", &outputList, &outputField);
  // ControlCB tells the buttons apart by these names, so a name changed here must be changed there
  // too.
  for (const auto& b : {std::make_pair("AcceptB", "@@Accept"), std::make_pair("CancelB", "@@Cancel"),
                        std::make_pair("HelpB", "@@Help")})
    window->AddActionButton(b.first, wuxText, b.second, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                            ControlCB, wuxCallbackTarget, this, wuxEnd);
  WUXResList column;
  column.AddPtr(wuxElement, fileLabel);
  column.AddPtr(wuxElement, window->FindElement("PostClSetupInputA"));
  if (mode == kAggregation) column.AddPtr(wuxElement, window->FindElement("PostClSetupOutputA"));
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, column);
  // Both ways the window can go away arrive in ControlCB with the window itself as the source,
  // which it takes as a request to close the panel.
  for (int code : {static_cast<int>(WUXCloseRequestEvent::Code), static_cast<int>(WUXPopdownEvent::Code)})
    listen(window, code);
  window->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvLow, this, nullptr);
}

void PostClassificationSetupPanel::Popup() {
  if (!window) Build();
  if (!window) return;
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  // An open handle is kept when the panel pops up again. If the open fails, the window still
  // shows, with empty lists and the "No file selected" label, and AcceptCB refuses.
  if (!updateHandle && !fileName.empty()) updateHandle = OpenFileForUpdate(fileName.c_str());
  if (updateHandle) {
    if (fileNameLabel) fileNameLabel->SetText(fileName.c_str(), 0);
    channelCount = GDBChanNum(updateHandle);
    FillChannelLists();
  }
  // The size the window has now becomes the lower limit that GeometryCB enforces. GeometryCB does
  // nothing while minimumWidth is not positive.
  minimumWidth = window->GetXSize();
  minimumHeight = window->GetYSize();
}

// Builds one line per channel, in channel order from 1, and gives the same lines to both lists.
// The output list is absent in labelling mode, hence the null test.
void PostClassificationSetupPanel::FillChannelLists() {
  StringList lines = nullptr;
  for (int c = 1; updateHandle && c <= channelCount; ++c) {
    // One extra byte leaves room for the terminator, and the empty start gives a valid string even
    // if nothing is written to it.
    char description[GDB_DESCRIPTION_SIZE + 1] = "";
    GDBChanDescIO(updateHandle, 0, c, description);
    lines = AddStringToList(
        lines, ClassLayerLine(c, ClassShortChanType(GDBChanType(updateHandle, c), ""), description).c_str());
  }
  for (WUXList* list : {inputList, outputList})
    if (list) list->SetList(0, wuxStringList, lines, wuxEnd);
  DestroyStringList(lines);
}

void PostClassificationSetupPanel::ChooseLine(int output, int line) {
  WUXList* list = output ? outputList : inputList;
  WUXTextField* field = output ? outputField : inputField;
  char** lines = list ? list->GetList() : nullptr;
  if (!field || !lines || line < 0) return;
  // The lines end with a null entry, so each one before the wanted index is checked first. Index 5
  // in a list of three lines stops at the null entry 3 instead of reading past the end.
  for (int i = 0; i < line; ++i)
    if (!lines[i]) return;
  if (!lines[line]) return;
  // The channel number is taken from the first four characters of the line, fewer if the line is
  // shorter, and then stripped of spaces on both sides. A line starting with "  12" puts "12" in
  // the field. A change to the number column of ClassLayerLine must be matched here.
  std::string number(lines[line], strnlen(lines[line], 4));
  while (!number.empty() && number.back() == ' ') number.pop_back();
  number.erase(0, number.find_first_not_of(' '));
  field->SetText(number.c_str(), 0);
}

void PostClassificationSetupPanel::Warn(const char* text) {
  // The translated text stays in a member, so the pointer passed on remains valid after this
  // method returns, until the next warning replaces it.
  lastWarning = NLSLookup(text);
  PopupWarning(lastWarning.c_str(), nullptr);
}

// Returns 1 when the layers are made and 0 on a refusal. A refusal leaves the window and the
// update handle open, so the user can correct the numbers and try again.
int PostClassificationSetupPanel::AcceptCB() {
  if (!file || fileName.empty() || !updateHandle) {
    Warn(kSetupNoFile);
    return 0;
  }
  inputChannel = SetupFieldNumber(inputField);
  // Labelling works on a single channel, so the input number serves as the output too and the
  // output field is not read.
  outputChannel = mode == kAggregation ? SetupFieldNumber(outputField) : inputChannel;
  if (outputChannel <= 0 || outputChannel > channelCount) {
    Warn("@InvalidOutputChann:Invalid output channel.");
    return 0;
  }
  // Checked before any layer is made, so that a refusal leaves the map as
  // it was.
  auto* inputImage = dynamic_cast<TYRNImageLayer*>(inputChannel >= 1 && inputChannel <= channelCount
                                                       ? file->GetLayerRef(GDB_LAYERTYPE_IMAGE, inputChannel)
                                                       : nullptr);
  auto* outputImage = dynamic_cast<TYRNImageLayer*>(file->GetLayerRef(GDB_LAYERTYPE_IMAGE, outputChannel));
  // Null covers both a number outside 1 to channelCount, for which the file is not asked, and a
  // layer that is not an image.
  if (!inputImage) {
    Warn("@InvalidInputChann:Invalid input channel.");
    return 0;
  }
  if (!outputImage) {
    Warn("@InvalidOutputChann:Invalid output channel.");
    return 0;
  }
  // Comes after the checks because it may create a map and an area in the project.
  TYRNMapArea* area = GetMapAndArea();
  auto* map = area ? dynamic_cast<TYRNMap*>(area->GetParent()) : nullptr;
  if (!map) return 0;
  auto* classified = new TYRNMapPCTLayer(inputImage);
  map->AddLayerToArea(classified, area, 0);
  // In labelling, result and classified are the same object; CreateMetaLayer relies on this
  // comparison to avoid naming the layer twice.
  TYRNMapLayer* result = classified;
  if (mode == kAggregation) {
    result = new TYRNMapPCTLayer(outputImage);
    map->AddLayerToArea(result, area, 0);
  }
  DebugOver(1, "Accept: In - %d Out - %d\n", SetupSourceChannel(classified), SetupSourceChannel(result));
  TYRNObject* meta = CreateMetaLayer(classified, result, area);
  // The panel's update handle is closed before the callback runs, so the receiver does not find
  // the file still held open by the panel. It also clears the file pointer, so another accept
  // would be refused.
  CloseSelectedFile();
  if (callback) callback(classified, result, meta);
  // Closing goes through the popdown event and EventCB, the same path as when the project or meta
  // layer disappears.
  SendEvent(new WPopdownEvent(this));
  return 1;
}

TYRNMapArea* PostClassificationSetupPanel::GetMapAndArea() { return PostClassMapAndArea(project); }

TYRNMapArea* PostClassMapAndArea(TYRNObject* project) {
  auto* current = dynamic_cast<TYRNProject*>(project);
  if (!current) return nullptr;
  TYRNMap* map = nullptr;
  // Takes the first entry that really is a TYRNMap; entries of another type are skipped. A new map
  // is made only when none is found.
  for (int i = 0; !map && i < current->GetMaps().GetCount(); ++i) map = dynamic_cast<TYRNMap*>(current->GetMaps()[i]);
  if (!map) {
    map = new TYRNMap(current, "Classification Map");
    TYRNPaperRect paper{};
    map->GetPaperRect(&paper);
    // SetPaperSize is given two corners, not a width and height: x 10 with width 200 gives a right
    // edge of 210.
    map->SetPaperSize(paper.x, paper.y, paper.x + paper.width, paper.y + paper.height);
  }
  TYRNMapArea* area = map->GetCurrentArea();
  // An existing current area is returned as it is, without moving the viewer or sending the change
  // event.
  if (!area) {
    map->NewArea(-1, -1);
    area = map->GetCurrentArea();
    if (!area) return nullptr;
    // The new area is where the layers will show: the viewer goes there.
    if (auto* viewer = dynamic_cast<TYRNViewWindow*>(current->GetViewWindow())) viewer->ShowArea(map, area);
    map->SendEvent(new JMapChangedEvent(map));
  }
  return area;
}

TYRNObject* PostClassificationSetupPanel::CreateMetaLayer(TYRNMapLayer* classified, TYRNMapLayer* result,
                                                          TYRNMapArea* area) {
  DebugOver(1, "CreateMetaLayer: In - %d Out - %d\n", SetupSourceChannel(classified), SetupSourceChannel(result));
  int session = 1;
  if (auto* old = dynamic_cast<TYRNMetaLayer*>(metaLayer)) {
    auto* oldClass = dynamic_cast<TYRNClassMetaLayer*>(old);
    // A replaced class meta layer passes its supervised state on to the new one; in all other
    // cases the value is 1.
    session = oldClass ? oldClass->IsSupervised() : 1;
    if (TYRNMapArea* oldArea = old->GetArea()) {
      area = oldArea;
      // Watching must stop before the old meta layer is destroyed. Otherwise its destroy event
      // would reach EventCB, which would close this panel in the middle of the replacement.
      WatchMetaLayer(nullptr);
      if (old->GetParent()) old->GetParent()->RemoveChild(old);
      old->DestroyNow();
    }
  }
  if (!area) return nullptr;
  auto* map = dynamic_cast<TYRNMap*>(area->GetParent());
  // The layers were added to the map's current area, but the old meta layer may have lived in
  // another one, which the new one takes over. Layers outside that area are moved into it. When
  // both pointers are the same layer, the second pass finds it already in place.
  for (TYRNMapLayer* layer : {classified, result}) {
    if (!layer || layer->GetParent() == area) continue;
    if (layer->GetParent()) layer->GetParent()->RemoveChild(layer);
    if (map) map->AddLayerToArea(layer, area, 0);
  }
  const bool labelling = mode != kAggregation;
  auto* meta = new TYRNClassMetaLayer(area, labelling ? "Class Labelling MetaLayer" : "Class Aggregation MetaLayer",
                                      labelling ? 5 : 3, session);
  WatchMetaLayer(meta);
  classified->SetName("Classified Image");
  // The layer is tied to the meta layer by its name reference and a channel name. These channel
  // names must stay the same as those in the list passed to SetChannelNames below.
  classified->SetMetaLayerName(meta->GetNameRef(), "Classified Image");
  if (result != classified) {
    result->SetName("Result Channel");
    result->SetMetaLayerName(meta->GetNameRef(), "Result Channel");
  }
  // The list ends with null. It names both channels even in labelling, where one layer serves for
  // both.
  const char* names[] = {"Classified Image", "Result Channel", nullptr};
  meta->SetChannelNames(const_cast<char**>(names));
  DebugOver(1, "Moving: In - %d \n", SetupSourceChannel(classified));
  area->MoveLayer(classified, nullptr, 1);
  return meta;
}

// Can be called repeatedly: the handle is set to null after closing, so neither a second call nor
// the destructor closes it again.
void PostClassificationSetupPanel::CloseSelectedFile() {
  DebugOver(2, "<PostClassificationSetupPanel::CloseSelectedFile>\n");
  if (updateHandle) GDBClose(updateHandle);
  updateHandle = nullptr;
  file = nullptr;
}

void PostClassificationSetupPanel::Close() {
  // Closing can be asked for by the window, the Cancel button and the panel's own events, so the
  // flag lets only the first request through.
  if (closing) return;
  closing = 1;
  if (window) {
    // The callbacks come off before Popdown, since the window's popdown event would otherwise lead
    // back into ControlCB.
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (window->IsShowing()) window->Popdown();
    // Close is often called from a callback of this very window, so the deletion is deferred until
    // that is over rather than done at once.
    window->RequestDeferredDelete();
    window = nullptr;
  }
  // The controls belong to the window, so these pointers are cleared along with it.
  inputList = outputList = nullptr;
  inputField = outputField = nullptr;
  fileNameLabel = nullptr;
  if (GetParent()) GetParent()->RemoveChild(this);
  // Must stay last, as the panel's members should not be touched once its destruction has been
  // asked for.
  Destroy();
}

void PostClassificationSetupPanel::EventCB(XOMEvent* event) {
  auto* self = static_cast<PostClassificationSetupPanel*>(event->GetTarget());
  if (event->GetCode() == WPopupEvent::Code) {
    self->Popup();
    return;
  }
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    // The pointer is cleared here so that the destructor does not call RemoveCallback on a project
    // that is gone.
    if (event->GetSource() == self->project) {
      self->project->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
      self->project = nullptr;
    }
    if (event->GetSource() == self->metaLayer) self->WatchMetaLayer(nullptr);
    // The panel cannot go on without its project or its watched meta layer, so the loss of either
    // closes it.
    self->SendEvent(new WPopdownEvent(self));
    return;
  }
  self->Close();
}

void PostClassificationSetupPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<PostClassificationSetupPanel*>(event->GetTarget());
  auto* element = static_cast<WUXElement*>(event->GetSource());
  if (element == self->window) {
    self->Close();
    return;
  }
  // The test for a null element matters because outputList can be null too, and the two would then
  // compare equal.
  if (element && (element == self->inputList || element == self->outputList)) {
    self->ChooseLine(element == self->outputList, static_cast<WUXList*>(element)->GetSelection());
    return;
  }
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "AcceptB")) {
    self->AcceptCB();
  } else if (!std::strcmp(name, "CancelB")) {
    self->Close();
  } else if (!std::strcmp(name, "HelpB")) {
    YXTShowHelp(self->GetHelpTopic());
  }
}

void PostClassificationSetupPanel::GeometryCB(XOMEvent* event) {
  auto* self = static_cast<PostClassificationSetupPanel*>(event->GetTarget());
  WUXWindow* w = self->window;
  if (!w || self->minimumWidth <= 0) return;
  // Each dimension is raised only as far as needed: with a minimum of 400 by 300, a window of 350
  // by 500 becomes 400 by 500. The new size passes this test, so the geometry event from the
  // resize does not cause another.
  if (w->GetXSize() < self->minimumWidth || w->GetYSize() < self->minimumHeight)
    w->Resize(std::max(w->GetXSize(), self->minimumWidth), std::max(w->GetYSize(), self->minimumHeight));
}
