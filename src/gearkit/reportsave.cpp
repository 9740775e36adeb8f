// The panel's field, file button and Append and Overwrite, the write of
// the source's whole text with a short write reported as a failure, and
// the last file name kept.
#include "gearkit/reportsave.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "gearkit/compat.h"
#include "gearkit/legacylayer.h"
#include "gearkit/sfselector.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/window.h"

namespace {

// A static inside the function is built on first use, so no initialisation order matters. Every
// panel shares this one string.
std::string& LastReportFile() {
  static std::string last;
  return last;
}
// Tells a name that was kept but left empty from no name kept at all; once set it stays set.
bool gHaveLast = false;

// Writes all of it or says it failed.
bool WriteAll(FILE* file, const char* text, size_t length) { return std::fwrite(text, 1, length, file) == length; }

}  // namespace

// The pointer is into the shared string, which the next panel to close assigns again, so a caller
// that needs the name longer must copy it.
const char* SReportAppend::GetLastReportFile() { return gHaveLast ? LastReportFile().c_str() : nullptr; }

// Builds the panel without showing it. The label and the field come from the registered element
// factories; without a text field factory fileField stays null, and the other methods test for
// that.
SReportAppend::SReportAppend(WUXElement* source, const char* helpTopic) : source(source) {
  window = new WUXWindow(WUGetPrimaryDisplay(), "SimpleReportAppendW", wuxTitle, "@SRA-Title:Save Text Report", wuxEnd);
  // Cancel and both write buttons do no more than pop the window down at their end; keeping the
  // name and deleting the panel hang on this one callback.
  window->AddCallback(WUXPopdownEvent::Code, CloseCB, EvLow, nullptr, this);
  window->AddActionButton("CancelB", wuxText, "@@Cancel", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          WUXPopdownWindowCB, wuxEnd);
  // WriteCB tells the two buttons apart by these names, so a renamed "AppendB" would overwrite
  // instead of append.
  for (const char* name : {"AppendB", "OverwriteB"})
    window->AddActionButton(name, wuxText, std::strcmp(name, "AppendB") == 0 ? "@@Append" : "@@Overwrite",
                            wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, WriteCB, wuxCallbackData, this,
                            wuxEnd);
  const char* topic = helpTopic ? helpTopic : "GEAR|Saving Reports";
  window->AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          WUHelpTopicCB, wuxCallbackData, topic, wuxEnd);
  if (const WUElementFactories* factories = WUGetElementFactories()) {
    WUXElement* label = factories->label
                            ? factories->label(window, "ReportFileLabelL",
                                               WUXResList(wuxText, "@SRA-ReportFileLabelL:Report File:", wuxEnd))
                            : nullptr;
    if (factories->textField) {
      WUXResList resources(wuxMaxChars, 32, wuxEnd);
      if (label) resources.AddPtr(wuxLeftAttach, label);
      if (gHaveLast) resources.AddPtr(wuxText, const_cast<char*>(LastReportFile().c_str()));
      fileField = factories->textField(window, "ReportFileTF", resources);
    }
    // The button that chooses the file sits level with its label, after
    // the field.
    WUXResList place(wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, SelectCB, wuxCallbackData, this,
                     wuxText, "@@Select", wuxEnd);
    if (WUXElement* before = fileField ? fileField : label) place.AddPtr(wuxLeftAttach, before);
    if (label) place.AddPtr(wuxTopAlign, label);
    new WUXButton(window, "SelectB", place);
  }
}

// Nobody holds the new panel: it stays alive until its window pops down and CloseCB asks for its
// deletion.
void SReportAppend::OpenCB(XOMEvent* event) {
  auto* source = dynamic_cast<WUXElement*>(event->GetTarget());
  auto* panel = new SReportAppend(source, static_cast<const char*>(event->GetUserData()));
  panel->window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void SReportAppend::SelectCB(XOMEvent* event) {
  // No checking flag is passed, so a new name and an existing one are both accepted. Handing over
  // the panel as user data lets the selector withdraw if the panel is destroyed first.
  SFSelector::Open(SFS_NO_INNER_LIST, "Text Files (*.txt) *.txt|All Files (*) *", FileChosen,
                   static_cast<SReportAppend*>(event->GetUserData()), nullptr, 0, 0, nullptr);
}

void SReportAppend::FileChosen(const char* path, XOMEvObject* panel) {
  auto* self = static_cast<SReportAppend*>(panel);
  if (path && self->fileField) self->fileField->SetText(path, 1);
}

void SReportAppend::WriteCB(XOMEvent* event) {
  auto* panel = static_cast<SReportAppend*>(event->GetUserData());
  auto* button = dynamic_cast<WUXElement*>(event->GetSource());
  // A source that is not an element, or any name but "AppendB", selects "w", which replaces the
  // file's contents.
  panel->Write(button && std::strcmp(button->GetName(), "AppendB") == 0 ? "a" : "w");
  // Runs after a failed write too: the user gets the warning, then the panel goes.
  if (panel->window) panel->window->Popdown();
}

void SReportAppend::Write(const char* mode) {
  const char* name = fileField && fileField->GetText() ? fileField->GetText() : "";
  FILE* file = nullptr;
  // An open that raises a trapped error and one that merely returns null both end as a null file,
  // so one test below serves both.
  if (!IMPTrapCallHere([&] { file = DKOpen(name, 4, mode); })) file = nullptr;
  if (!file) {
    PopupWarningF("@SRA-UnableToOpenFile:Unable to open file:%s\n\n%s\n", name, IMPErrString());
    return;
  }
  bool written = true;
  // The class name decides how the text is fetched. List items each get a newline, so "a" and "b"
  // are written as "a\nb\n"; a text block is written as it stands, with nothing added.
  const char* className = source ? source->GetClassName() : "";
  if (std::strcmp(className, "WUXList") == 0) {
    for (char** item = static_cast<WUXList*>(source)->GetList(); item && *item && written; ++item)
      written = WriteAll(file, *item, std::strlen(*item)) && WriteAll(file, "\n", 1);
  } else if (std::strcmp(className, "WUXTextBlock") == 0 && source->GetText()) {
    written = WriteAll(file, source->GetText(), std::strlen(source->GetText()));
  }
  // Buffered output may fail only when it is flushed. The flush stands first in the condition so
  // that it runs even after a failed write.
  written = std::fflush(file) == 0 && written;
  // Starts as a failure, so a close that is cut short by a trapped error is reported as well.
  int closed = 1;
  IMPTrapCallHere([&] { closed = DKClose(file); });
  // A short file must not pass for the report.
  if (!written || closed != 0) PopupWarningF("Unable to write file:%s\n\n%s\n", name, std::strerror(errno));
}

void SReportAppend::CloseCB(XOMEvent* event) {
  auto* panel = static_cast<SReportAppend*>(event->GetUserData());
  // Read before the window is given up. The name is kept however the panel was closed, Cancel
  // included.
  const char* text = panel->fileField ? panel->fileField->GetText() : nullptr;
  LastReportFile() = text ? text : "";
  gHaveLast = true;
  if (WUXWindow* window = panel->window) {
    // The member is cleared and the callback removed before any deletion is requested, so another
    // pop-down cannot bring a panel that is already leaving back in here.
    panel->window = nullptr;
    window->RemoveCallback(WUXPopdownEvent::Code, CloseCB, EvLow, nullptr, panel);
    window->RequestDeferredDelete();
  }
  // Deferred because this can run beneath WriteCB, which still has the panel in hand while it pops
  // the window down.
  panel->RequestDeferredDelete();
}
