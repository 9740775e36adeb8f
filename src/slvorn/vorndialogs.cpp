// The message-box intrinsics of scripts and the launcher of the
// georeferencing edit panel. Every box goes to the primary display, whose
// pushed response, when one is waiting, answers in place of the dialog.
#include "slvorn/vorndialogs.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/xom/events.h"
#include "gearkit/compat.h"
#include "gearkit/geoeditpanel.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wuutil.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/yxt/yxthelp.h"

namespace {

const char* Text(VORNNode* value) { return value && value->kind == VORN_STRING ? value->value.text : ""; }

// 1 for the first button, 0 otherwise; a pushed response answers first.
// Without a display (a batch run) the text goes to the trace and the first
// button is the answer.
int Ask(int type, const char* title, const char* text, const char* buttons) {
  if (int pushed = 0; WUXDisplay::TakePushedResponse(&pushed)) return pushed;
  WUXDisplay* display = WUGetPrimaryDisplay();
  if (!display) {
    Debug("%s: %s\n", title, text);
    return 1;
  }
  return display->PopupDialog(type, title, text, buttons, 1) == 1 ? 1 : 0;
}

std::string Buttons(VORNNode* first, VORNNode* second) { return std::string(Text(first)) + "|" + Text(second); }

VORNNode* WUXQuestion(int, VORNNode** argv) {
  return NewNumberValue(Ask(YXTDialogQuestion, "Question", Text(argv[0]), Buttons(argv[1], argv[2]).c_str()));
}
VORNNode* WUXPushResponse(int, VORNNode** argv) {
  WUXDisplay::PushResponse(argv[0]->value.number != 0 ? 1 : 0);
  return NewNumberValue(0);
}
VORNNode* WUXWarning(int, VORNNode** argv) {
  Ask(YXTDialogWarning, "Warning", Text(argv[0]), "OK");
  return NewNumberValue(0);
}
VORNNode* WUXInformation(int, VORNNode** argv) {
  Ask(YXTDialogInformation, "Information", Text(argv[0]), "OK");
  return NewNumberValue(0);
}
VORNNode* WUXPushFileResponse(int, VORNNode** argv) {
  WUXFileSelector::PushResponse(Text(argv[0]));
  return nullptr;
}

VORNNode* GUIWarning(int, VORNNode** argv) {
  PopupWarning(Text(argv[0]), nullptr);
  return NewNumberValue(0);
}
VORNNode* GUIInformation(int, VORNNode** argv) {
  Ask(YXTDialogInformation, "@@Information", Text(argv[0]), "@@OK");
  return NewNumberValue(0);
}
VORNNode* GUIQuestion(int, VORNNode** argv) {
  return NewNumberValue(Ask(YXTDialogQuestion, "@@Question", Text(argv[0]), Buttons(argv[1], argv[2]).c_str()));
}

// What a file selector of a script answered: its text on a choice,
// "<cancel>" when it went without one.
struct FileAnswer {
  WUXFileSelector* selector = nullptr;
  std::string text;
  bool given = false;
};

void FileChosenCB(XOMEvent* event) {
  auto* answer = static_cast<FileAnswer*>(event->GetUserData());
  const char* text = answer->selector->GetText();
  answer->text = text ? text : "";
  answer->given = true;
}
void FileSelectorGoneCB(XOMEvent* event) {
  auto* answer = static_cast<FileAnswer*>(event->GetUserData());
  if (answer->given) return;
  answer->text = "<cancel>";
  answer->given = true;
}

// An empty text counts as absent.
const char* Given(int argc, VORNNode** argv, int index) {
  const char* text = index < argc ? Text(argv[index]) : "";
  return *text ? text : nullptr;
}

VORNNode* GUIFileSelect(int argc, VORNNode** argv) {
  const char* kind = Text(argv[0]);
  static const char* const kKinds[] = {"General", "OpenExisting", "Save", "Directory"};
  bool known = false;
  for (const char* k : kKinds) known = known || strcasecmp(kind, k) == 0;
  if (!known) {
    ScriptError(608,
                "VFileSelect() class `%s' not recognised.  Value should\nbe General, OpenExisting, Save, or "
                "Directory.\n",
                kind);
    return NewStringValue("");
  }
  const int directory = strcasecmp(kind, "Directory") == 0 ? 1 : 0;
  const char* title = Given(argc, argv, 1);
  if (!title) title = directory ? "Select a Directory" : "Select a File";
  const char* filter = Given(argc, argv, 2);
  const char* initial = Given(argc, argv, 3);
  static int counter = 0;
  char name[32];
  std::snprintf(name, sizeof name, "VFS-%d", counter++);
  FileAnswer answer;
  answer.selector = new WUXFileSelector(WUGetPrimaryDisplay(), name, wuxFileMask, filter ? filter : "", wuxTitle, title,
                                        wuxShowDir, directory, wuxShowOth, directory, wuxEnd);
  if (initial) answer.selector->SetText(initial, 1);
  answer.selector->AddCallback(WUXSelectEvent::Code, FileChosenCB, EvImmediate, nullptr, &answer);
  answer.selector->AddCallback(WUXPopdownEvent::Code, FileSelectorGoneCB, EvImmediate, nullptr, &answer);
  answer.selector->Popup(0, static_cast<const WUXArray*>(nullptr));
  while (!answer.given) WUDispatchEvents(4);
  answer.selector->RemoveCallback(WUXSelectEvent::Code, FileChosenCB, EvImmediate, nullptr, &answer);
  answer.selector->RemoveCallback(WUXPopdownEvent::Code, FileSelectorGoneCB, EvImmediate, nullptr, &answer);
  answer.selector->Destroy();
  return NewStringValue(answer.text.c_str());
}

// The georeferencing edit panel opened last with MODAL, until it goes.
XOMEvObject* gModalGeoEditPanel = nullptr;

void GeoEditPanelGoneCB(XOMEvent* event) {
  if (gModalGeoEditPanel == event->GetSource()) gModalGeoEditPanel = nullptr;
}

VORNNode* LaunchGeoEditPanel(int argc, VORNNode** argv) {
  const int type = FindSymbolId("XOMEvObject");
  if (argc != 2 && argc != 3) return NewPointerValue(type, 0, nullptr);
  int flags = 0, modal = 0;
  std::string options = argc == 3 ? Text(argv[2]) : "";
  for (char& c : options)
    if (c == '|') c = ' ';
  char word[64];
  for (const char* p = options.c_str(); std::sscanf(p, "%63s", word) == 1;) {
    if (strncasecmp(word, "READONLY", 8) == 0) flags |= 1;
    if (strncasecmp(word, "NOCORNERS", 9) == 0) flags |= 2;
    if (strncasecmp(word, "LOCKUNITS", 9) == 0) flags |= 4;
    if (strncasecmp(word, "MODAL", 5) == 0) modal = 1;
    p = std::strstr(p, word) + std::strlen(word);
  }
  GCNGeoEditPanel* panel = CreateGeoEditPanel(Text(argv[0]), Text(argv[1]), flags, modal, -1, -1);
  if (!panel) return NewPointerValue(type, 0, nullptr);
  if (!modal) return NewPointerValue(type, 1, panel);
  gModalGeoEditPanel = panel;
  panel->AddCallback(WObjectDestroyEvent::Code, GeoEditPanelGoneCB, EvImmediate, nullptr, nullptr);
  while (gModalGeoEditPanel) WUDispatchEvents(4);
  return nullptr;
}

}  // namespace

void RegisterWUXIntrinsics() {
  RegisterWUXElementIntrinsics();
  AddIntrinsic("WUXQuestion", WUXQuestion, "SSS");
  AddIntrinsic("WUXPushResponse", WUXPushResponse, "N");
  AddIntrinsic("WUXWarning", WUXWarning, "S");
  AddIntrinsic("WUXInformation", WUXInformation, "S");
  AddIntrinsic("WUXPushFileResponse", WUXPushFileResponse, "S");
  RegisterWUXEventIntrinsics();
}

void RegisterGUIIntrinsics() {
  AddIntrinsic("GUIWarning", GUIWarning, "S");
  AddIntrinsic("GUIInformation", GUIInformation, "S");
  AddIntrinsic("GUIQuestion", GUIQuestion, "SSS");
  AddIntrinsic("GUIFileSelect", GUIFileSelect, "S!SSSS");
  AddIntrinsic("LaunchGeoEditPanel", LaunchGeoEditPanel, "SS!S");
}

void VORNRegisterGUIIntrinsics() {
  // Once per start of the language: a shutdown takes the names away.
  static int done = -1;
  if (done == VORNStartNumber()) return;
  done = VORNStartNumber();
  RegisterWUXIntrinsics();
  RegisterGUIIntrinsics();
}
