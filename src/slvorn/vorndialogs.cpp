// The message-box intrinsics of scripts. Every box goes to the primary
// display, whose pushed response, when one is waiting, answers in place of
// the dialog.
#include "slvorn/vorndialogs.h"

#include <string>

#include "base/low/debug.h"
#include "gearkit/compat.h"
#include "gearkit/legacylayer.h"
#include "slvorn/vornintrinsic.h"
#include "wux/display.h"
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

}  // namespace

void RegisterWUXIntrinsics() {
  AddIntrinsic("WUXQuestion", WUXQuestion, "SSS");
  AddIntrinsic("WUXPushResponse", WUXPushResponse, "N");
  AddIntrinsic("WUXWarning", WUXWarning, "S");
  AddIntrinsic("WUXInformation", WUXInformation, "S");
  AddIntrinsic("WUXPushFileResponse", WUXPushFileResponse, "S");
}

void RegisterGUIIntrinsics() {
  AddIntrinsic("GUIWarning", GUIWarning, "S");
  AddIntrinsic("GUIInformation", GUIInformation, "S");
  AddIntrinsic("GUIQuestion", GUIQuestion, "SSS");
}

void VORNRegisterGUIIntrinsics() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterWUXIntrinsics();
  RegisterGUIIntrinsics();
}
