// The import window's list of the file's signature segments that match the session's input channels, and
// the import of the chosen one as the class's custom signature.
#include "cv/classification/importsigpanel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/segments.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_signatures.h"
#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/session.h"
#include "cv/classification/sigobject.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

// Lets the user choose one of the file's signature segments for a class. Open looks for a panel
// among the children of the class and shows it again, or makes a new one. FillList offers the
// segments whose channels equal the session's, and Import reads the chosen one again and gives it
// to the signature object of the class. Import, Cancel and a closed window lead through events to
// Close, while the end of the class calls it directly. Close takes the panel away from the class
// before it is deleted.
JMSImportSigPanel* JMSImportSigPanel::Open(TYRNClassInfo* classInfo, TYRNSession* session) {
  if (!classInfo) return nullptr;
  if (auto* panel = dynamic_cast<JMSImportSigPanel*>(classInfo->GetNamedChild("JMSImportSigPanel"))) {
    panel->Popup();
    return panel;
  }
  return new JMSImportSigPanel(classInfo, session);
}

JMSImportSigPanel* TYRNOpenImportSigPanel(TYRNClassInfo* classInfo, TYRNSession* session) {
  return JMSImportSigPanel::Open(classInfo, session);
}

JMSImportSigPanel::JMSImportSigPanel(TYRNClassInfo* c, TYRNSession* s)
    : TYRNObject(c, "JMSImportSigPanel"), classInfo(c), session(s) {
  mcRegisterTYRNClass("JMSImportSigPanel", "TYRNObject", nullptr);
  // Without a class the panel stays bare, with no window and no callbacks.
  if (!classInfo) return;
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (display) {
    window = new WUXWindow(display, "JMSImpSigW", wuxTitle, "@ImpSignature:Import Signature", wuxEnd);
    WUXResList actions;
    for (const auto& b : {std::make_pair("ImportB", "@@Import"), std::make_pair("CancelB", "@@Cancel"),
                          std::make_pair("HelpB", "@@Help")}) {
      auto* button = new WUXButton(window, b.first, wuxText, b.second, wuxEnd);
      button->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
      actions.AddPtr(wuxElement, button);
    }
    char label[512];
    std::snprintf(label, sizeof label, NLSLookup("@DestClass_EXP_:Destination Class: %s"),
                  classInfo->GetName() ? classInfo->GetName() : "");
    auto* text = new WUXLabel(window, "JMS_ImportLabel:Label", wuxText, label, wuxEnd);
    list = new WUXList(window, "ImpSigL", wuxHeightInChars, 10, wuxWidthInChars, 30, wuxEnd);
    list->AddCallback(WUXDoubleButtonPressEvent::Code, ControlCB, EvImmediate, nullptr, this);
    WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, text, wuxElement, list, wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, actions);
    window->AddCallback(WUXPopdownEvent::Code, ControlCB, EvImmediate, nullptr, this);
  }
  // Comes after the window is built, because the lines go into its list. Without a display the
  // segments are gathered all the same and can be had from GetCandidateSegment.
  FillList();
  for (int code : {static_cast<int>(WPopupEvent::Code), static_cast<int>(WPopdownEvent::Code),
                   static_cast<int>(WObjectDestroyEvent::Code)})
    AddCallback(code, EventCB, EvImmediate, nullptr, this);
  classInfo->AddCallback(WObjectDestroyEvent::Code, ClassGoneCB, EvImmediate, nullptr, this);
  // Sent last, since EventCB must be registered before it can show the window.
  SendEvent(new WPopupEvent(this));
}

JMSImportSigPanel::~JMSImportSigPanel() {
  // Close has already cleared this pointer; the test lets a panel destroyed without Close take its
  // callback off the class.
  if (classInfo) classInfo->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  for (SigRecord* r : records) SigFree(r);
  if (window) {
    // Callbacks come off before Popdown, whose event would otherwise reach ControlCB during
    // destruction.
    window->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
  }
}

// 0 can stand for no such row, because FillList stores only segment numbers above 0.
int JMSImportSigPanel::GetCandidateSegment(int index) const {
  return index >= 0 && index < static_cast<int>(segments.size()) ? segments[static_cast<size_t>(index)] : 0;
}

// Starts afresh each time and frees the former records. A line, its segment number and its record
// are added together, so row i of the list belongs to segments[i]; Import relies on this.
void JMSImportSigPanel::FillList() {
  for (SigRecord* r : records) SigFree(r);
  records.clear();
  segments.clear();
  FILE* fp = session ? session->GetFile() : nullptr;
  StringList lines = nullptr;
  int count = 0;
  int* channels = session ? session->GetInputChannels(&count) : nullptr;
  if (fp)
    for (int seg = GDBSegNext(fp, GDB_SEG_SIGNATURE, 0); seg > 0; seg = GDBSegNext(fp, GDB_SEG_SIGNATURE, seg)) {
      SigRecord* r = SigCreate();
      bool match = r && IDBSignatureIO(fp, 0, seg, r) && r->Channels == count;
      // Channels must agree in number and in order: for session channels 1, 2, 3 a signature of 1,
      // 3, 2 is passed over, and so is one of 1, 2. The number was compared first, so the index
      // stays within both lists.
      for (int c = 0; match && c < count; ++c) match = r->ChannelList[c] == channels[c];
      if (!match) {
        Debug("Sig Segment %d Invalid\n", seg);
        SigFree(r);
        continue;
      }
      char description[GDB_DESCRIPTION_SIZE + 1] = "";
      GDBSegDescIO(fp, 0, GDB_SEG_SIGNATURE, seg, description);
      char line[128];
      // Segment 7 named Water gives "  7[Water   ]: " and then the description, padded or cut to
      // 45 characters. That makes 60 characters for a name of up to 8; a much longer name is cut
      // at the buffer's end.
      std::snprintf(line, sizeof line, "%3d[%-8s]: %-45.45s", seg, r->Name ? r->Name : "", description);
      lines = AddStringToList(lines, line);
      segments.push_back(seg);
      records.push_back(r);
    }
  // The channel array is this method's to free; it may be null, which delete[] accepts.
  delete[] channels;
  if (list) list->SetList(0, wuxStringList, lines, wuxEnd);
  DestroyStringList(lines);
}

void JMSImportSigPanel::Import() {
  // The selected row serves directly as an index into segments. The range test also covers a panel
  // without a list, which counts as -1.
  const int chosen = list ? list->GetSelection() : -1;
  if (chosen < 0 || chosen >= static_cast<int>(segments.size())) {
    Debug("Invalid selection\n");
    return;
  }
  TYRNSigObject* sig = classInfo ? classInfo->GetSigObject() : nullptr;
  if (!sig || !session) return;
  // A new record is read instead of passing one from records: this one is not freed here once
  // SetSignature has it, whereas those are freed with the panel.
  SigRecord* r = SigCreate();
  if (!r || !IDBSignatureIO(session->GetFile(), 0, segments[static_cast<size_t>(chosen)], r)) {
    SigFree(r);
    return;
  }
  // The custom mark is off while the signature is replaced and set afterwards, so the object ends
  // up marked as custom.
  sig->SetCustom(0);
  sig->SetSignature(r);
  sig->SetCustom(1);
  SendEvent(new WPopdownEvent(this));
}

void JMSImportSigPanel::Popup() {
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void JMSImportSigPanel::Close() {
  if (closing) return;
  // Set before Popdown, because the window's popdown event comes to ControlCB, which would
  // otherwise send another destroy event.
  closing = 1;
  if (window && window->IsShowing()) window->Popdown();
  if (classInfo) classInfo->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  // The class may be gone by the time the deferred deletion runs, so the destructor must not find
  // it here.
  classInfo = nullptr;
  // Leaves the children of the class at once, so that Open does not find a panel that is merely
  // waiting to be deleted.
  ChangeParent(nullptr);
  // Close runs inside a callback, often one of this very object, so deletion waits for the
  // dispatcher; only without one is it immediate.
  if (XOMDispatcher* dispatcher = XOMGetDispatcher())
    dispatcher->RequestDeferredDelete(this);
  else
    delete this;
}

void JMSImportSigPanel::EventCB(XOMEvent* event) {
  auto* self = static_cast<JMSImportSigPanel*>(event->GetUserData());
  const int code = event->GetCode();
  if (code == WPopupEvent::Code)
    self->Popup();
  else if (code == WPopdownEvent::Code)
    self->SendEvent(new WObjectDestroyEvent(self));
  else if (code == WObjectDestroyEvent::Code)
    self->Close();
}

void JMSImportSigPanel::ClassGoneCB(XOMEvent* event) { static_cast<JMSImportSigPanel*>(event->GetUserData())->Close(); }

// The window and the list are recognised by pointer and the buttons by name. A double click in the
// list imports just as the Import button does.
void JMSImportSigPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<JMSImportSigPanel*>(event->GetUserData());
  auto* element = static_cast<WUXElement*>(event->GetSource());
  if (element == self->window) {
    if (!self->closing) self->SendEvent(new WObjectDestroyEvent(self));
    return;
  }
  if (element == self->list) {
    self->Import();
    return;
  }
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "ImportB"))
    self->Import();
  else if (!std::strcmp(name, "CancelB"))
    self->SendEvent(new WPopdownEvent(self));
  else if (!std::strcmp(name, "HelpB"))
    YXTShowHelp("Vezide_Rozezi|signature_statistics|import");
}
