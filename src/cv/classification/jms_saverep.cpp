// The report panel's window, file browsing and saving, with the write into a new file that replaces the
// chosen one only when complete.
#include "cv/classification/jms_saverep.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/low/debug.h"
#include "base/low/replacefile.h"
#include "cv/app/tkvapp.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/resources.h"
#include "wux/window.h"

namespace {

// Runs a small window in which a report's file name is typed or browsed for, and has the owner's
// writer function fill that file. The constructor builds and shows the window; its action buttons
// share SaveCB, which passes Save and Append on to SaveReport. Closing the window, or the owner's
// popdown or destruction, leads to Close, which forgets owner and window, so code running later
// must expect both to be null. The file selector is made at the first browsing and lasts until the
// destructor.
enum { kReportSave = 0, kReportAppend = 1, kReportCancel = 2, kReportHelp = 3 };

WUXDisplay* Display() {
  TKVApp* app = GetTKVApp();
  return app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
}

// Runs the writer into a new file beside the target and moves it into
// place when all went well; false when the file could not be made.
bool WriteReplacing(const std::string& path, const JMSReportOwner& owner) {
  return DKWriteReplacing(
      path, [&owner](FILE* file) { owner.writer(owner.owner, file); }, true);
}

}  // namespace

JMSSaveReport::JMSSaveReport(const char* title, const JMSReportOwner& given, const char* helpTopic, int allowAppend)
    : owner(given) {
  WUXDisplay* display = Display();
  if (display) {
    window = new WUXWindow(display, "SaveReportW", wuxTitle, title ? title : "@SaveReport:Save Report", wuxEnd);
    window->AddCallback(WUXPopdownEvent::Code, CloseCB, EvLow, this, nullptr);
    // The button number travels inside the user data pointer itself, and SaveCB casts it back, so
    // no memory has to be kept for it.
    auto button = [this](const char* name, const char* text, int which) {
      window->AddActionButton(name, wuxText, text, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                              SaveCB, wuxCallbackTarget, this, wuxCallbackData,
                              reinterpret_cast<void*>(intptr_t(which)), wuxEnd);
    };
    button("SaveB", "@@Save", kReportSave);
    if (allowAppend) button("AppendB", "@@Append", kReportAppend);
    button("CancelB", "@@Cancel", kReportCancel);
    button("HelpB", "@@Help", kReportHelp);
    auto* label = new WUXLabel(window, "SaveReportFileL", wuxText, "@SRA-ReportFileLabelL:Report File:", wuxEnd);
    nameField = new WUXTextField(window, "SaveReportFileTF", wuxWidthInChars, 32, wuxLeftAttach, label, wuxEnd);
    auto* browse = new WUXButton(window, "ReportFileBowseB", wuxText, "@SaveReport-Bowse:Browse ...", wuxLeftAttach,
                                 nameField, wuxEnd);
    browse->AddCallback(WUXSelectEvent::Code, BrowseCB, EvNormal, this, nullptr);
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
  }
  if (helpTopic) DebugOver(2, "<JMSSaveReport> help topic %s\n", helpTopic);
  if (owner.owner) {
    // Either event ends the panel's use of the owner, since the writer would otherwise be called
    // with an owner that is closed or gone.
    owner.owner->AddCallback(WPopdownEvent::Code, CloseCB, EvUrgent, this, nullptr);
    owner.owner->AddCallback(WObjectDestroyEvent::Code, CloseCB, EvImmediate, this, nullptr);
  }
}

// The selector is released here because Close leaves it alone; the window is still set here if
// Close has not run.
JMSSaveReport::~JMSSaveReport() {
  if (owner.owner) owner.owner->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (selector) {
    selector->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    selector->DestroyNow();
  }
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->DestroyNow();
  }
}

void JMSSaveReport::SetFileName(const char* name) {
  if (nameField) nameField->SetText(name ? name : "", 0);
}

// Resetting owner keeps the destructor from touching an owner that may be destroyed by then. The
// window's deletion is deferred because this can run inside the window's own popdown event, and
// nameField is a child of it, so both pointers are cleared together.
void JMSSaveReport::Close() {
  if (owner.owner) owner.owner->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  owner = JMSReportOwner{};
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->RequestDeferredDelete();
    window = nullptr;
    nameField = nullptr;
  }
}

void JMSSaveReport::CloseCB(XOMEvent* event) { static_cast<JMSSaveReport*>(event->GetTarget())->Close(); }

int JMSSaveReport::SaveReport(int append) {
  const std::string name = nameField && nameField->GetText() ? nameField->GetText() : "";
  if (name.empty()) {
    PopupWarningF("%s", "@Separability-SaveReportUnable:Unable to open file\n");
    return 0;
  }
  struct stat existing {};
  // Only Save asks, and only when the name exists; any answer but 1, or having no display to ask
  // on, leaves the file as it is.
  if (!append && stat(name.c_str(), &existing) == 0) {
    WUXDisplay* display = Display();
    if (!display ||
        display->PopupDialog(2, "File Exists", "@FileExistsWishToWverwrite:File exists. Do you wish to overwrite?",
                             "@@Yes|@@No", 1) != 1)
      return 0;
  }
  if (!owner.writer) return 0;
  bool done = false;
  if (append) {
    if (FILE* file = std::fopen(name.c_str(), "a")) {
      owner.writer(owner.owner, file);
      // Buffered text may reach the disk only at fclose, so its result is what tells a failed
      // append. Append writes into the chosen file itself, not by way of a new one.
      done = std::fclose(file) == 0;
    }
  } else {
    done = WriteReplacing(name, owner);
  }
  if (!done) PopupWarningF("@SaveReport-SaveReportUnable:Unable to open file:%s\n", name.c_str());
  return done ? 1 : 0;
}

void JMSSaveReport::SaveCB(XOMEvent* event) {
  auto* self = static_cast<JMSSaveReport*>(event->GetTarget());
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kReportSave:
      self->SaveReport(0);
      break;
    case kReportAppend:
      self->SaveReport(1);
      break;
    case kReportCancel:
      // The popdown event then runs CloseCB, so Cancel needs no cleanup of its own.
      if (self->window) self->window->Popdown();
      break;
    default:
      break;
  }
}

void JMSSaveReport::BrowseCB(XOMEvent* event) {
  auto* self = static_cast<JMSSaveReport*>(event->GetTarget());
  if (!self->selector) {
    WUXDisplay* display = Display();
    if (!display) return;
    self->selector =
        new WUXFileSelector(display, "SaveReportFS", wuxTitle, "@SelectTxtFile:Select Text File", wuxFileMask,
                            "Text Files (*.txt) *.txt", wuxFileSelectorType, int(WUXFileSelectorSave), wuxEnd);
    self->selector->AddCallback(WUXSelectEvent::Code, ChosenCB, EvImmediate, self, nullptr);
  }
  self->selector->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Puts the chosen name in the field; nothing is written until Save or Append is pressed.
void JMSSaveReport::ChosenCB(XOMEvent* event) {
  auto* self = static_cast<JMSSaveReport*>(event->GetTarget());
  if (self->selector) self->SetFileName(self->selector->GetText());
}
