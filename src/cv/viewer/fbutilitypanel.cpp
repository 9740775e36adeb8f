// The layer panels' common frame: the window, the button row, the
// selector with its format control, the layer list and the context's
// events, taken down together when the panel closes.
#include "cv/viewer/fbutilitypanel.h"

#include <sys/stat.h>

#include <cstdint>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "cv/viewer/fbselectors.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/compat.h"
#include "gearkit/textformat.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/window.h"

// Gives the derived layer panels a window and the parts they assemble in it. AddSelector comes
// before AddLayerList, which passes on the format control made there, and before
// DestinationOrWarn, which reads the selector. WatchContext belongs at the end of construction,
// because its events call Refresh on whatever has been built. Button presses and the window's
// close request meet in ButtonCB, which hands a number to the derived Action. Close dismantles the
// parts and is also the way out when the context is destroyed.
FBUtilityPanel::FBUtilityPanel(Context_t* owner, const char* windowName, const char* title) : context(owner) {
  window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), windowName, wuxTitle, title, wuxResizable, 3, wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, ButtonCB, EvNormal, this, reinterpret_cast<void*>(intptr_t{1}));
}

FBUtilityPanel::~FBUtilityPanel() = default;

WUXButton* FBUtilityPanel::AddButton(WUXParent* parent, const char* name, const char* text, int which,
                                     WUXElement* left) {
  auto* made = left ? new WUXButton(parent, name, wuxText, text, wuxLeftAttach, left, wuxEnd)
                    : new WUXButton(parent, name, wuxText, text, wuxEnd);
  // The number travels inside the user data pointer and ButtonCB casts it back, so no storage has
  // to outlive this call.
  made->AddCallback(WUXSelectEvent::Code, ButtonCB, EvNormal, this, reinterpret_cast<void*>(intptr_t{which}));
  return made;
}

WUXArea* FBUtilityPanel::AddSelector(WUXParent* parent, int initialFormat, const char* mask) {
  auto* upper = new WUXArea(parent, "UpperA", wuxResizable, 1, wuxEnd);
  auto* srcdstArea = new WUXArea(upper, "SrcDstA", wuxResizable, 1, wuxEnd);
  // The control and the selector refer to each other: the control is built without a selector, the
  // selector receives the control, and SetSrcDst then completes the pair.
  formatControl = new FBOutFormatControl(upper, nullptr, initialFormat, nullptr);
  srcdst = new FBSrcDst(6, context, srcdstArea, nullptr, mask, formatControl);
  formatControl->SetSrcDst(srcdst);
  formatControl->GetArea()->Place(wuxTopAttach, srcdstArea, wuxEnd);
  return upper;
}

void FBUtilityPanel::AddLayerList(WUXParent* area, WUXElement* action, WUXElement* secondAction) {
  layers = new FBDualListSel(area, 100, FBViewKindLabels().c_str(), "@@View", "@SourceLayers:Source Layers",
                             "@DestLayers:Destination Layers", action, secondAction, formatControl);
}

FILE* FBUtilityPanel::SourceOrWarn(const char* noSourceKey) const {
  FILE* source = context ? context->file : nullptr;
  if (!source) PopupWarning(NLSLookup(noSourceKey), nullptr);
  return source;
}

bool FBUtilityPanel::IsSourceFile(const std::string& name, FILE* source) {
  // Another spelling of the source ("./a.zyq", a link) is the same file:
  // answering Yes to the overwrite question would delete the open source.
  if (!IMPFilenameCompare(name.c_str(), fp2filename(source))) return false;
  PopupWarning(NLSLookup("@DestFileNotEqualSourceFile:Destination file cannot equal source file."), nullptr);
  return true;
}

std::string FBUtilityPanel::DestinationOrWarn(const char* noNameKey, FILE* source) const {
  const std::string name = srcdst->GetDestinationName();
  // A name of nothing but blanks counts as no name, the same as an empty one.
  if (name.find_first_not_of(' ') == std::string::npos) {
    PopupWarning(NLSLookup(noNameKey), nullptr);
    return "";
  }
  return IsSourceFile(name, source) ? "" : name;
}

int FBUtilityPanel::ReplaceExisting(const std::string& name, int format) {
  // A folder is never deleted to make room: the creation that follows
  // fails with its own message.
  struct stat status {};
  if (stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return 1;
  if (!GDBTestOpen(name.c_str())) return 1;
  const std::string question = GKFormat(NLSLookup("@WarningOverWrite:OverWrite %s ?"), name.c_str());
  if (PopupQuestion(question.c_str(), "@@Yes", "@@No", nullptr) != 1) return 0;
  IMPTrapCallHere([&] { GDBDelete(format, name.c_str()); });
  // Clears the error number after the trapped delete, so that a leftover error is not mistaken for
  // one of the creation that follows.
  IMPSetErrno(0);
  return 1;
}

void FBUtilityPanel::WatchContext() {
  // The flag keeps a second call from registering twice, and Close reads it to know whether there
  // is anything to remove.
  if (!context || watching) return;
  context->AddCallback(WFileChangeEvent::Code, RefreshCB, EvNormal, this, nullptr);
  context->AddCallback(WDataMappingEvent::Code, RefreshCB, EvNormal, this, nullptr);
  context->AddCallback(WObjectDestroyEvent::Code, ContextGoneCB, EvImmediate, this, nullptr);
  watching = true;
}

void FBUtilityPanel::Popup() {
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void FBUtilityPanel::RefreshCB(XOMEvent* event) {
  if (auto* self = static_cast<FBUtilityPanel*>(event->GetTarget())) self->Refresh();
}

void FBUtilityPanel::ContextGoneCB(XOMEvent* event) {
  auto* self = static_cast<FBUtilityPanel*>(event->GetTarget());
  if (!self) return;
  // The context is going: the panel no longer unregisters from it.
  self->watching = false;
  self->context = nullptr;
  self->Close();
}

void FBUtilityPanel::ButtonCB(XOMEvent* event) {
  if (auto* self = static_cast<FBUtilityPanel*>(event->GetTarget()))
    self->Action(static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())));
}

void FBUtilityPanel::Close() {
  // Unregistering comes first, so that no context event reaches Refresh while the parts below are
  // going away. After ContextGoneCB the context is null and this step is skipped.
  if (context && watching) {
    context->RemoveCallback(WFileChangeEvent::Code, RefreshCB, EvNormal, this, nullptr);
    context->RemoveCallback(WDataMappingEvent::Code, RefreshCB, EvNormal, this, nullptr);
    context->RemoveCallback(WObjectDestroyEvent::Code, ContextGoneCB, EvImmediate, this, nullptr);
    watching = false;
  }
  // The list and the selector were both given the format control, so they are deleted before it,
  // in the reverse of the order they were made.
  delete layers;
  layers = nullptr;
  delete srcdst;
  srcdst = nullptr;
  delete formatControl;
  formatControl = nullptr;
  if (window) {
    window->Popdown();
    // Close can run inside a callback of this window or of the context, so the window and the
    // panel are deleted later and not under the caller's feet.
    window->RequestDeferredDelete();
    window = nullptr;
  }
  RequestDeferredDelete();
}
