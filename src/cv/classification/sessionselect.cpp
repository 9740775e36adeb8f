// The session selection window: the sessions of a file's channels and
// text segments, accepting one, a new session, another file, and the
// window's life with its project.
#include "cv/classification/sessionselect.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/jms_sesedit.h"
#include "cv/classification/session.h"
#include "cv/mapmodel/project.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

constexpr int kTextSegment = 140;

TYRNSessionSelectPanel* PanelOf(XOMEvent* event) { return static_cast<TYRNSessionSelectPanel*>(event->GetTarget()); }

// The channel's part in its session; the three texts are as wide, so
// that the descriptions after them line up.
const char* SessionRole(FILE* fp, int channel, const StringList metadata) {
  for (const auto& role : {std::make_pair("MS_Session_Training_REF", "Training Channel     "),
                           std::make_pair("MS_Session_Result_REF", "Classification Result")}) {
    const char* text = FetchAuxEntry(metadata, role.first);
    GDBLRef* ref = text ? GDBParseREF(fp, text) : nullptr;
    const bool ours = ref && ref->number == channel;
    if (ref) GDBDestroyLRef(ref);
    if (ours) return role.second;
  }
  return "Miscellaneous        ";
}

}  // namespace

void TYRNSessionSelectPanel::Open(TYRNFile* file, TYRNLayer* layer, int mode) {
  new TYRNSessionSelectPanel(file, layer, mode);
}

TYRNSessionSelectPanel::TYRNSessionSelectPanel(TYRNFile* fileObject, TYRNLayer* forLayer, int mode)
    : TYRNObject(nullptr, "SessionSelect"), mode(mode) {
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNSessionSelectPanel", "TYRNObject", nullptr);
    return 1;
  }();
  (void)registered;
  if (fileObject && !forLayer) {
    file = fileObject;
  } else if (forLayer && !fileObject) {
    file = forLayer->GetFilePointer() ? fp2TYRNFile(forLayer->GetFilePointer()) : nullptr;
    layer = forLayer;
  }
  TKVApp* app = GetTKVApp();
  parent = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  if (parent) {
    window = new WUXWindow(parent, "SesselW", wuxTitle, "@SessionSelection:Session Selection", wuxResizable, 1, wuxEnd);
    window->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvNormal, this, nullptr);
    window->AddCallback(WUXPopdownEvent::Code, EventCB, EvLow, this, nullptr);
    const struct {
      const char* name;
      const char* text;
      const char* hint;
    } buttons[] = {{"AcceptB", "@@Accept", "@Accepthint:Double click in list to accept"},
                   {"NewB", "@NewSession:New Session", "@CreateNewSession:Create new session"},
                   {"CancelB", "@@Cancel", "@CancelAndPopDownPanel:Cancel and popdown panel"},
                   {"FileB", "@@File...", "@SelDifFile:Select different file"},
                   {"SelectHelpB", "@@Help", nullptr}};
    for (const auto& b : buttons) {
      WUXElement* button = b.hint ? window->AddActionButton(b.name, wuxText, b.text, wuxHintText, b.hint, wuxEnd)
                                  : window->AddActionButton(b.name, wuxText, b.text, wuxEnd);
      if (!button) continue;
      button->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, nullptr);
      if (!std::strcmp(b.name, "AcceptB")) acceptButton = dynamic_cast<WUXButton*>(button);
    }
    sessionList = new WUXList(window, "SessionListL", wuxWidthInChars, 60, wuxHeightInChars, 5, wuxEnd);
    sessionList->AddCallback(WUXDoubleButtonPressEvent::Code, ListCB, EvImmediate, this, nullptr);
    sessionList->AddCallback(WUXValueChangedEvent::Code, ListCB, EvImmediate, this, nullptr);
    window->GetExtents(&minWidth, &minHeight);
    fileSelector = new WUXFileSelector(window, "SesselFS", wuxEnd);
    fileSelector->AddCallback(WUXSelectEvent::Code, FileChosenCB, EvImmediate, this, nullptr);
    fileSelector->AddCallback(
        WUXHelpEvent::Code, [](XOMEvent*) { YXTShowHelp("COMMONUTILS_FILESELECTION"); }, EvImmediate, this, nullptr);
    fileSelector->AddCallback(WUXCloseRequestEvent::Code, FileClosedCB, EvNormal, this, nullptr);
  }
  AddCallback(WPopdownEvent::Code, EventCB, EvLow, this, nullptr);
  AddCallback(WPopupEvent::Code, EventCB, EvUrgent, this, nullptr);
  SendEvent(new WPopupEvent(this));
  if (app && (project = app->GetProject(0)))
    project->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, this, nullptr);
}

TYRNSessionSelectPanel::~TYRNSessionSelectPanel() {
  if (project) project->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (WUXWindow* former = window) {
    window = nullptr;
    former->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    former->DestroyNow();
  }
}

bool TYRNSessionSelectPanel::AcceptsSessionType(const char* type) const {
  if (!type) return false;
  if (mode == 1 && !strcasecmp(type, "Unsupervised")) return false;
  if (mode == 0 && !strcasecmp(type, "Supervised")) return false;
  return true;
}

void TYRNSessionSelectPanel::FillList() {
  entries.clear();
  FILE* fp = file ? file->GetFilePointer() : nullptr;
  const int channels = file ? file->GetChanNum() : 0;
  for (int c = 1; fp && c <= channels; ++c) {
    HeapList metadata(GDBMetaDataIO(fp, 0, GDB_LAYERTYPE_IMAGE, c, nullptr));
    const char* name = FetchAuxEntry(metadata.get(), "MS_Session_Name");
    if (name && !std::strcmp(name, "ROISession")) continue;
    const char* description = FetchAuxEntry(metadata.get(), "MS_Session_Desc");
    if (!description || !AcceptsSessionType(FetchAuxEntry(metadata.get(), "MS_Session_Type"))) continue;
    entries.push_back({std::string(SessionRole(fp, c, metadata.get())) + ":" + description, 0, c});
  }
  for (int s = fp ? GDBSegNext(fp, kTextSegment, 0) : -1; s > 0; s = GDBSegNext(fp, kTextSegment, s)) {
    char state[16] = {0}, name[64] = {0};
    int type = 0, start = 0, size = 0;
    if (IDBSegInfoIO(fp, s, 0, state, &type, name, &start, &size) < 0) continue;
    // The segment name is stored padded with blanks.
    std::string trimmed(name);
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    if (strcasecmp(trimmed.c_str(), "CSESSION")) continue;
    char description[GDB_DESCRIPTION_SIZE + 1] = {0};
    GDBSegDescIO(fp, 0, kTextSegment, s, description);
    entries.push_back({description, s, 0});
  }
  ShowList();
}

void TYRNSessionSelectPanel::ShowList() {
  if (!sessionList) return;
  StringList lines = nullptr;
  for (const Entry& entry : entries) {
    char line[512];
    std::snprintf(line, sizeof line, "%3d : %s", entry.segment ? entry.segment : entry.channel, entry.text.c_str());
    lines = AddStringToList(lines, line);
  }
  sessionList->SetList(0, wuxStringList, lines, wuxEnd);
  DestroyStringList(lines);
  sessionList->SetSelection(-1, 0, 0);
  UpdateAcceptButton();
}

void TYRNSessionSelectPanel::UpdateAcceptButton() {
  if (acceptButton && sessionList) acceptButton->SetSensitive(sessionList->GetSelection() >= 0);
}

void TYRNSessionSelectPanel::OnAccept() {
  const int line = sessionList ? sessionList->GetSelection() : -1;
  if (line < 0 || line >= static_cast<int>(entries.size()) || !file) {
    UpdateAcceptButton();
    return;
  }
  if (TYRNLayer* channel = file->GetLayerRef(GDB_LAYERTYPE_IMAGE, entries[line].channel)) {
    TYRNFile* owner = channel->GetFilePointer() ? fp2TYRNFile(channel->GetFilePointer()) : file;
    session = TYRNSession::OpenForLayer(owner, channel);
    if (session) session->SetSupervised(mode);
  }
  // A text segment's session names no channel: the edit panel then has
  // none to start from.
  if (session) TYRNSessionEditPanel::Open(session, mode);
  Close();
}

void TYRNSessionSelectPanel::OnNew() {
  session = file ? TYRNSession::OpenForLayer(file, nullptr) : nullptr;
  if (session) {
    session->SetSupervised(mode);
    TYRNSessionEditPanel::Open(session, mode);
  }
  Close();
}

void TYRNSessionSelectPanel::OnFile() {
  if (!fileSelector) return;
  chooserDone = 0;
  chosenFile.clear();
  fileSelector->Popup(0, static_cast<const WUXArray*>(nullptr));
  while (!chooserDone) WUDispatchEvents(4);
  if (chosenFile.empty()) return;
  FILE* fp = GDBOpen(chosenFile.c_str(), "r+");
  // A file that does not open leaves this panel as it is.
  if (!fp) return;
  chosenFile.clear();
  Close();
  Open(fp2TYRNFile(fp), nullptr, 1);
}

void TYRNSessionSelectPanel::Close() {
  if (project) project->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  project = nullptr;
  if (WUXWindow* former = window) {
    window = nullptr;
    sessionList = nullptr;
    acceptButton = nullptr;
    fileSelector = nullptr;
    former->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (former->IsShowing()) former->Popdown();
    former->RequestDeferredDelete();
  }
  DestroyNow();
}

void TYRNSessionSelectPanel::OnGeometry() {
  if (!window || !sessionList) return;
  const int width = window->GetClientXSize(), height = window->GetClientYSize();
  if (width >= minWidth && height >= minHeight) {
    sessionList->Resize(width, height);
    return;
  }
  // Smaller than it was built: back to that size in the direction shrunk.
  window->Resize(std::max(window->GetXSize(), minWidth), height < minHeight ? minHeight : window->GetYSize());
}

void TYRNSessionSelectPanel::ButtonCB(XOMEvent* event) {
  TYRNSessionSelectPanel* self = PanelOf(event);
  auto* element = dynamic_cast<WUXElement*>(event->GetSource());
  const char* name = element ? element->GetName() : nullptr;
  if (!name) return;
  if (!std::strcmp(name, "AcceptB"))
    self->OnAccept();
  else if (!std::strcmp(name, "NewB"))
    self->OnNew();
  else if (!std::strcmp(name, "CancelB"))
    self->Close();
  else if (!std::strcmp(name, "FileB"))
    self->OnFile();
  else if (!std::strcmp(name, "SelectHelpB"))
    YXTShowHelp("Vezide_Rozezi|Session_Selection_Panel");
}

void TYRNSessionSelectPanel::ListCB(XOMEvent* event) {
  if (event->GetCode() == WUXDoubleButtonPressEvent::Code)
    PanelOf(event)->OnAccept();
  else
    PanelOf(event)->UpdateAcceptButton();
}

void TYRNSessionSelectPanel::EventCB(XOMEvent* event) {
  TYRNSessionSelectPanel* self = PanelOf(event);
  const int code = event->GetCode();
  if (code == WPopupEvent::Code) {
    self->FillList();
    if (self->window) self->window->Popup(0, static_cast<const WUXArray*>(nullptr));
  } else if (code == WObjectDestroyEvent::Code || code == WPopdownEvent::Code || code == WUXPopdownEvent::Code) {
    self->Close();
  }
}

void TYRNSessionSelectPanel::GeometryCB(XOMEvent* event) { PanelOf(event)->OnGeometry(); }

void TYRNSessionSelectPanel::FileChosenCB(XOMEvent* event) {
  TYRNSessionSelectPanel* self = PanelOf(event);
  const char* text = self->fileSelector ? self->fileSelector->GetText() : nullptr;
  self->chosenFile = text ? text : "";
  self->chooserDone = 1;
}

void TYRNSessionSelectPanel::FileClosedCB(XOMEvent* event) {
  TYRNSessionSelectPanel* self = PanelOf(event);
  self->chosenFile.clear();
  self->chooserDone = 1;
}
