// The class labelling window's session on the classified layer, its class-list table and buttons,
// the loading of the channel's classes and their saving into the result channel.
#include "cv/classification/classlabelpanel.h"

#include <algorithm>
#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/postclasssetup.h"
#include "cv/classification/session.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/compat.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

TYRNClassLabelPanel* gLabelPanel = nullptr;

enum LabelButton { kLabelNew, kLabelDelete, kLabelInit, kLabelSave, kLabelClose, kLabelHelp };

}  // namespace

TYRNClassLabelPanel* TYRNClassLabelPanel::GetPanel() { return gLabelPanel; }

void TYRNClassLabelPanel::Open(TYRNMapLayer* classified, TYRNMapLayer* result, TYRNObject* metaLayer) {
  if (TYRNObject* open = metaLayer ? metaLayer->GetNamedChild("TYRNClassLabelPanel") : nullptr) {
    open->SendEvent(new WPopupEvent(open));
    return;
  }
  if (classified && result) {
    // One panel at a time: one on another meta layer gives way.
    if (gLabelPanel) gLabelPanel->Destroy();
    auto* panel = new TYRNClassLabelPanel(classified, result, metaLayer);
    panel->SendEvent(new WPopupEvent(panel));
    return;
  }
  if (TYRNFile* file = PostClassMetaLayerFile(metaLayer))
    PostClassificationSetupPanel::Open(Open, PostClassificationSetupPanel::kLabelling, file, metaLayer);
}

TYRNClassLabelPanel::TYRNClassLabelPanel(TYRNMapLayer* classified, TYRNMapLayer* result, TYRNObject* meta)
    : TYRNObject(meta, "TYRNClassLabelPanel"), metaLayer(meta), classifiedLayer(classified), resultLayer(result) {
  static bool registered = false;
  if (!registered) {
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNClassLabelPanel", "TYRNObject", nullptr);
    registered = true;
  }
  gLabelPanel = this;
  SetupSession();
  Build();
  Reload();
  AddCallback(WPopupEvent::Code, EventCB, EvUrgent, this, nullptr);
  AddCallback(WPopdownEvent::Code, EventCB, EvLow, this, nullptr);
}

TYRNClassLabelPanel::~TYRNClassLabelPanel() {
  Close();
  if (fileHandle) GDBClose(fileHandle);
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->RequestDeferredDelete();
  }
  if (gLabelPanel == this) gLabelPanel = nullptr;
}

void TYRNClassLabelPanel::WatchSession(TYRNSession* fresh) {
  if (session) session->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  session = fresh;
  if (session) session->AddCallback(WObjectDestroyEvent::Code, SessionGoneCB, EvImmediate, this, nullptr);
}

void TYRNClassLabelPanel::SetupSession() {
  TYRNLayer* classifiedImage = PostClassSourceImage(classifiedLayer);
  TYRNLayer* resultImage = PostClassSourceImage(resultLayer);
  classifiedChannel = classifiedImage ? classifiedImage->GetIndex() : 0;
  resultChannel = resultImage ? resultImage->GetIndex() : 0;
  if (classifiedImage && classifiedImage->GetFilename()) fileName = classifiedImage->GetFilename();
  WatchSession(nullptr);
  TYRNSession* opened = classifiedLayer ? TYRNSession::OpenForImage(classifiedLayer) : nullptr;
  WatchSession(opened);
  if (auto* meta = dynamic_cast<TYRNClassMetaLayer*>(metaLayer)) meta->SetWatchedObject(session);
  if (!session) return;
  session->SetResultChannel(resultChannel);
  session->SetTrainingChannel(classifiedChannel);
  session->SetSupervised(1);
  TKVApp* app = GetTKVApp();
  auto* project = app ? dynamic_cast<TYRNProject*>(app->GetProject(0)) : nullptr;
  auto* viewer = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
  auto* area = classifiedLayer ? dynamic_cast<TYRNMapArea*>(classifiedLayer->GetParent()) : nullptr;
  if (viewer && area) viewer->SetArea(area);
}

void TYRNClassLabelPanel::Build() {
  TKVApp* app = GetTKVApp();
  WUXDisplay* display = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  window = new WUXWindow(display, "ClassLabelW", wuxTitle, "@ClassLabelling:Class Labelling", wuxResizable, 3, wuxEnd);
  auto* fileTitle = new WUXLabel(window, "FileL", wuxText, "@FilenameL:Filename:", wuxEnd);
  fileLabel = new WUXLabel(window, "FilenameL", wuxText, fileName.c_str(), wuxWidthInChars, 50, wuxLeftAttach,
                           fileTitle, wuxEnd);
  auto* channelTitle = new WUXLabel(window, "ChanL", wuxText, "@ChannelL:Channel:", wuxTopAttach, fileTitle, wuxEnd);
  channelLabel = new WUXLabel(window, "ChannelNumL", wuxText, std::to_string(classifiedChannel).c_str(),
                              wuxWidthInChars, 6, wuxLeftAttach, channelTitle, wuxTopAttach, fileTitle, wuxEnd);
  table = new TYRNYXTClassListTable(window, "ClassListLT", wuxXSize, 480, wuxYSize, 240, wuxTopAttach, channelTitle,
                                    wuxRightStretch, 1, wuxBottomStretch, 1);
  table->SetEditable(1);
  table->SetShowReserved(1);
  table->SetMultiSelect(1);
  buttons = new WUXArea(window, "ButtonLayoutA", wuxTopAttach, table, wuxEnd);
  WUXResList row;
  const struct {
    const char* name;
    const char* text;
    int which;
  } kLabelButtons[] = {{"NewB", "@@New", kLabelNew},
                       {"DeleteB", "@@Delete", kLabelDelete},
                       {"InitB", "@ms_lab-InitB:Init", kLabelInit},
                       {"SaveB", "@@Save", kLabelSave}};
  for (const auto& b : kLabelButtons) {
    auto* button = new WUXButton(buttons, b.name, wuxText, b.text, wuxEnd);
    button->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, reinterpret_cast<void*>(intptr_t(b.which)));
    button->SetSensitive(0);
    row.AddPtr(wuxElement, button);
  }
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, row);
  buttons->SetSensitive(0);
  for (const auto& b : {std::make_pair("Close", kLabelClose), std::make_pair("Help", kLabelHelp)})
    window->AddActionButton(b.first, wuxText, b.first == std::string("Close") ? "@@Close" : "@@Help", wuxCallbackCode,
                            int(WUXSelectEvent::Code), wuxCallbackFunction, ButtonCB, wuxCallbackTarget, this,
                            wuxCallbackData, reinterpret_cast<void*>(intptr_t(b.second)), wuxEnd);
  window->AddCallback(WUXPopdownEvent::Code, EventCB, EvLow, this, nullptr);
  window->AddCallback(WUXCloseRequestEvent::Code, EventCB, EvLow, this, nullptr);
  window->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvLow, this, nullptr);
}

void TYRNClassLabelPanel::DropClassList() {
  if (table) table->SetClassList(nullptr);
  if (!classList) return;
  TYRNClassInfoList* gone = classList;
  classList = nullptr;
  gone->ChangeParent(nullptr);
  gone->DestroyNow();
}

void TYRNClassLabelPanel::Reload() {
  if (buttons) buttons->SetSensitive(0);
  if (fileHandle) GDBClose(fileHandle);
  fileHandle = nullptr;
  if (!fileName.empty()) {
    IMPFatalScope quiet(0);
    fileHandle = GDBOpen(fileName.c_str(), "r");
  }
  if (!fileHandle || !session) {
    if (fileLabel) fileLabel->SetText("", 0);
    if (channelLabel) channelLabel->SetText("", 0);
    DropClassList();
    return;
  }
  if (fileLabel) fileLabel->SetText(fileName.c_str(), 0);
  if (channelLabel) channelLabel->SetText(std::to_string(classifiedChannel).c_str(), 0);
  DropClassList();
  classList = new TYRNClassInfoList(session, nullptr);
  classList->SetModified(0);
  if (table) table->SetClassList(classList);
  if (buttons) buttons->SetSensitive(1);
  for (const char* name : {"ButtonLayoutA|NewB", "ButtonLayoutA|DeleteB", "ButtonLayoutA|InitB", "ButtonLayoutA|SaveB"})
    if (WUXElement* b = window ? window->FindElement(name) : nullptr) b->SetSensitive(1);
}

void TYRNClassLabelPanel::NewClass() {
  if (classList) classList->AddClass(-1, 1);
}

void TYRNClassLabelPanel::DeleteSelected() {
  if (!table || !classList) return;
  XOMArray chosen;
  table->GetSelectedClasses(&chosen);
  for (int i = 0; i < chosen.GetCount(); ++i)
    if (auto* c = dynamic_cast<TYRNClassInfo*>(chosen[i])) {
      classList->DeleteClass(c->GetValue());
      classList->SetModified(1);
    }
}

int TYRNClassLabelPanel::SaveClasses() {
  if (fileName.empty() || !classList || !classList->IsModified()) return 0;
  std::string question = NLSLookup("@ms-save:Do you wish to save your classes for:");
  question += "\nFile:" + fileName + "\nChannel: " + std::to_string(resultChannel) + "\n";
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display || display->PopupDialog(2, "Save Classes", question.c_str(), "@@Yes|@@No", 1) != 1) return 0;
  FILE* fp = OpenFileForUpdate(fileName.c_str());
  if (!fp) {
    lastWarning = NLSLookup("@ms-savenot:Could not save class information.");
    display->PopupDialog(0, "Save Error", lastWarning.c_str(), "@@OK", 1);
    return 0;
  }
  classList->Save(fp, resultChannel, 0);
  GDBClose(fp);
  return 1;
}

void TYRNClassLabelPanel::Close() {
  DropClassList();
  WatchSession(nullptr);
  if (window && window->IsShowing()) window->Popdown();
}

void TYRNClassLabelPanel::EventCB(XOMEvent* event) {
  auto* self = static_cast<TYRNClassLabelPanel*>(event->GetTarget());
  if (event->GetCode() == WPopupEvent::Code) {
    if (self->window) self->window->Popup(0, static_cast<const WUXArray*>(nullptr));
    return;
  }
  if (self->window && self->window->IsShowing()) self->window->Popdown();
}

void TYRNClassLabelPanel::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<TYRNClassLabelPanel*>(event->GetTarget());
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kLabelNew:
      self->NewClass();
      break;
    case kLabelDelete:
      self->DeleteSelected();
      break;
    case kLabelInit:
      if (self->table) self->table->OpenInitPanel();
      break;
    case kLabelSave:
      self->SaveClasses();
      break;
    case kLabelClose:
      self->SendEvent(new WPopdownEvent(self));
      break;
    case kLabelHelp:
      YXTShowHelp("Vezide_Rozezi|Class_Labeling_Panel");
      break;
    default:
      break;
  }
}

void TYRNClassLabelPanel::SessionGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNClassLabelPanel*>(event->GetTarget());
  self->session = nullptr;
  self->Close();
  self->SendEvent(new WObjectDestroyEvent(self));
}

void TYRNClassLabelPanel::GeometryCB(XOMEvent* event) {
  auto* self = static_cast<TYRNClassLabelPanel*>(event->GetTarget());
  WUXWindow* w = self->window;
  if (!w || !self->table || !self->buttons) return;
  const int m = WUGetSpacing();
  const int below = self->buttons->GetYSize() + w->GetActionRowYSize() + 2 * m;
  self->table->Resize(std::max(w->GetClientXSize() - 2 * m, 1),
                      std::max(w->GetClientYSize() - self->table->GetYOff() - below, 1));
}
