// The button questions that wait on the program's events for their own
// answer, the multi-line label column, and the classification report
// window with its Save through the file selector.
#include "gearkit/questions.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/nls.h"
#include "gearkit/compat.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace {

// Asks button questions that hold up the caller while the program's events keep running, stacks
// text as labels, and shows a report that can be saved. Both question functions hand their buttons
// pointers into the caller's stack, and AskAndWait takes the callbacks off again before that
// memory goes. The report is a single instance driven by events: one shows it, and hiding its
// window sends another that retires window and instance together. Split keeps empty parts, so
// blank lines still get a label, and null gives one empty part.
std::vector<std::string> Split(const char* text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == separator) {
      parts.push_back(part);
      part.clear();
    } else {
      part += *p;
    }
  }
  parts.push_back(part);
  return parts;
}

// One label per line, each below the one before.
void StackLabels(WUXParent* parent, const std::vector<std::string>& lines, const char* firstName, const char* format,
                 int firstNumber) {
  const WUElementFactories* factories = WUGetElementFactories();
  // Without a label factory the window simply comes up without its text.
  if (!factories || !factories->label) return;
  WUXElement* previous = nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    char name[64];
    const int number = firstNumber + static_cast<int>(i);
    // The first name may be given apart from the pattern: "Line1L" is followed by "Line2L",
    // because the number counts from firstNumber for the first line too.
    if (i == 0 && firstName)
      std::snprintf(name, sizeof name, "%s", firstName);
    else
      std::snprintf(name, sizeof name, format, number);
    WUXResList resources(wuxText, lines[i].c_str(), wuxEnd);
    if (previous) resources.AddPtr(wuxTopAttach, previous);
    // If no label was made, the next one is attached below the last that was.
    if (WUXElement* label = factories->label(parent, name, resources)) previous = label;
  }
}

// The answer of one question, owned by its call: the buttons and the
// window write here, never into anything shared between questions.
struct Pending {
  // Below zero means unanswered, so the values given to buttons must be 0 or more.
  int answer = -1;
  int closeAnswer = -1;  // what closing the window answers; -1: closing does not end it
  bool gone = false;
};

// Its address is a button's user data, so it must not move while the window can still send events.
struct ButtonAnswer {
  Pending* pending;
  int value;
};

void AnswerCB(XOMEvent* event) {
  auto* answer = static_cast<ButtonAnswer*>(event->GetUserData());
  // The first answer stands; a second click before the loop ends changes nothing.
  if (answer->pending->answer < 0) answer->pending->answer = answer->value;
}

void CloseCB(XOMEvent* event) {
  auto* pending = static_cast<Pending*>(event->GetUserData());
  if (pending->closeAnswer >= 0 && pending->answer < 0) pending->answer = pending->closeAnswer;
}

void GoneCB(XOMEvent* event) { static_cast<Pending*>(event->GetUserData())->gone = true; }

// Runs the program's events until the question has its answer. A window
// destroyed under the question (the program closing) ends it too.
int AskAndWait(WUXWindow* window, Pending& pending, std::vector<ButtonAnswer>& answers) {
  // From here on the window holds pointers into the caller's stack, which is why they are taken
  // off below before this returns.
  window->AddCallback(WUXCloseRequestEvent::Code, CloseCB, EvImmediate, nullptr, &pending);
  window->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, nullptr, &pending);
  window->Popup(1, static_cast<const WUXArray*>(nullptr));
  XOMDispatcher* dispatcher = WUEnsureDispatcher();
  while (pending.answer < 0 && !pending.gone) dispatcher->Dispatch(EvLow);
  // A destroyed window must not be touched any more, so the clean-up is only for one that still
  // exists.
  if (!pending.gone) {
    window->RemoveCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, nullptr, &pending);
    window->RemoveCallback(WUXCloseRequestEvent::Code, CloseCB, EvImmediate, nullptr, &pending);
    // Which child belongs to which answer is not recorded, so each pair is tried.
    for (int i = 0; i < window->GetChildren().GetCount(); ++i)
      for (ButtonAnswer& a : answers)
        static_cast<XOMEvObject*>(window->GetChildren()[i])
            ->RemoveCallback(WUXSelectEvent::Code, AnswerCB, EvImmediate, nullptr, &a);
    window->Popdown();
    // Deletion comes later, after this call has returned and pending is gone; the callbacks had to
    // be removed first for that reason.
    window->RequestDeferredDelete();
  }
  // Still -1 if the window was destroyed before anyone answered.
  return pending.answer;
}

void AddAnswerButton(WUXWindow* window, const char* name, const char* label, ButtonAnswer* answer) {
  window->AddActionButton(name, wuxText, label, wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, AnswerCB,
                          wuxCallbackData, answer, wuxEnd);
}

// The report now in use, or null once it has begun to go away; the next request then makes a new
// one.
ClassifyReport* gReport = nullptr;

}  // namespace

// The arguments after count must be exactly that many label strings. Buttons answer from 1 up, so
// the third of three gives 3.
int PopupButtonQuestion(WUXParent* parent, const char* title, const char* message, int count, ...) {
  if (!parent) parent = WUGetPrimaryDisplay();
  auto* window = new WUXWindow(parent, "PopupQuestionW", wuxTitle, title ? title : "", wuxEnd);
  StackLabels(window, Split(message, '\n'), nullptr, "PopupQuestionL%d", 0);
  Pending pending;
  // Closing the window counts as the first button.
  pending.closeAnswer = 1;
  // Sized in full before any address is handed out, since growing it later would move the elements
  // the buttons point to.
  std::vector<ButtonAnswer> answers(count > 0 ? count : 0);
  va_list labels;
  va_start(labels, count);
  for (int i = 0; i < count; ++i) {
    const char* label = va_arg(labels, const char*);
    answers[i] = {&pending, i + 1};
    char name[32];
    std::snprintf(name, sizeof name, "%dB", i + 1);
    AddAnswerButton(window, name, label ? label : "", &answers[i]);
  }
  va_end(labels);
  const int answer = AskAndWait(window, pending, answers);
  // A window destroyed without an answer gives -1, which also becomes the first button's answer.
  return answer < 1 ? 1 : answer;
}

// Buttons count from 0 here: with "Yes|No" the first gives 0 and the second 1. No close answer is
// set, so a close request does not end the question, and -1 comes back only if the window is
// destroyed.
int MultiQuestion(const char* title, const char* message, const char* labels) {
  WUXDisplay* display = WUGetPrimaryDisplay();
  auto* window = new WUXWindow(display, "MultiQuestionW", wuxTitle, title ? title : "", wuxPopdownWindow, 0, wuxMargin,
                               2 * WUGetSpacing(), wuxEnd);
  // The message is looked up as a whole and split afterwards, while the button labels are split
  // first and looked up one by one.
  StackLabels(window, Split(NLSLookup(message ? message : ""), '\n'), nullptr, "Label-%d", 0);
  Pending pending;
  const std::vector<std::string> parts = Split(labels, '|');
  std::vector<ButtonAnswer> answers(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    answers[i] = {&pending, static_cast<int>(i)};
    char name[32];
    std::snprintf(name, sizeof name, "Button-%d", static_cast<int>(i));
    AddAnswerButton(window, name, NLSLookup(parts[i].c_str()), &answers[i]);
  }
  return AskAndWait(window, pending, answers);
}

WUXArea* MultilineLabelArea(WUXParent* parent, const char* text) {
  auto* area = new WUXArea(parent, "MultilineAreaA", wuxEnd);
  StackLabels(area, Split(text, '\n'), "Line1L", "Line%dL", 1);
  return area;
}

ClassifyReport::ClassifyReport() {
  window = new WUXWindow(WUGetPrimaryDisplay(), "ClassifyRepW", wuxTitle, "@CR-mainwin:Classification Report", wuxEnd);
  if (const WUElementFactories* factories = WUGetElementFactories())
    if (factories->textBlock)
      textBlock = factories->textBlock(window, "ClassRepTB", WUXResList(wuxXSize, 60, wuxYSize, 20, wuxEnd));
  window->AddActionButton("CloseB", wuxText, "@@Close", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          WUXPopdownWindowCB, wuxEnd);
  window->AddActionButton("SaveB", wuxText, "@@Save", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          SaveCB, wuxCallbackData, this, wuxEnd);
  window->AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          WUHelpTopicCB, wuxCallbackData, "clgear|classify|report", wuxEnd);
  // However the window comes to be hidden, by the Close button or otherwise, this is where the
  // report learns that it is finished.
  window->AddCallback(WUXPopdownEvent::Code, PopdownCB, EvImmediate, nullptr, this);
  // Saving asks for the file in a window of its own, hidden until Save.
  saveWindow = new WUXWindow(WUGetPrimaryDisplay(), "ClassRepExpW", wuxTitle, "Save Report", wuxEnd);
  fileSelector = new WUXFileSelector(saveWindow, "CREWFileSel", wuxTitle, "@SelectFile:Select File", wuxFileMask,
                                     "*.txt", wuxFileSelectorType, WUXFileSelectorSave, wuxEnd);
  fileSelector->AddCallback(WUXSelectEvent::Code, FileChosenCB, EvImmediate, nullptr, this);
  // The instance listens to events sent to itself, so these callbacks find the report as the
  // event's source and need no user data.
  AddCallback(WPopupEvent::Code, PopupCB, EvImmediate, nullptr, nullptr);
  AddCallback(WObjectDestroyEvent::Code, DestroyCB, EvImmediate, nullptr, nullptr);
}

ClassifyReport::~ClassifyReport() {
  // A newer report may already have taken the place, and it must not be forgotten when an older
  // one is finally deleted.
  if (gReport == this) gReport = nullptr;
}

void ClassifyReport::SetText(const char* text) {
  if (textBlock) textBlock->SetText(text ? text : "", 0);
}

void ClassifyReport::PopupCB(XOMEvent* event) {
  auto* report = static_cast<ClassifyReport*>(event->GetSource());
  if (report->window) report->window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Turns hiding into destruction, so a closed report is not shown again.
void ClassifyReport::PopdownCB(XOMEvent* event) {
  auto* report = static_cast<ClassifyReport*>(event->GetUserData());
  report->SendEvent(new WObjectDestroyEvent(report));
}

// The window goes, and with it the instance: the next report makes both
// again.
void ClassifyReport::DestroyCB(XOMEvent* event) {
  auto* report = static_cast<ClassifyReport*>(event->GetSource());
  // Forgotten at once, because the deletion below is deferred and a request in between must get a
  // new instance.
  if (gReport == report) gReport = nullptr;
  if (WUXWindow* window = report->window) {
    report->window = nullptr;
    report->textBlock = nullptr;
    // Taken off so that the window, on its way out, cannot send the destroy event a second time.
    window->RemoveCallback(WUXPopdownEvent::Code, PopdownCB, EvImmediate, nullptr, report);
    window->RequestDeferredDelete();
  }
  if (WUXWindow* saving = report->saveWindow) {
    report->saveWindow = nullptr;
    report->fileSelector = nullptr;
    saving->RequestDeferredDelete();
  }
  report->RequestDeferredDelete();
}

// The selector is what the user sees of the "Save Report" window: the
// file dialog, or the selection panel in its own window.
void ClassifyReport::SaveCB(XOMEvent* event) {
  auto* report = static_cast<ClassifyReport*>(event->GetUserData());
  if (report->fileSelector) report->fileSelector->Popup(1, report->saveWindow);
}

void ClassifyReport::FileChosenCB(XOMEvent* event) {
  auto* report = static_cast<ClassifyReport*>(event->GetUserData());
  // The window is hidden only after a successful save. A refused overwrite or a failed write
  // leaves it open for another name.
  if (report->fileSelector && report->SaveTo(report->fileSelector->GetText()) && report->saveWindow)
    report->saveWindow->Popdown();
}

// Answers 1 only when the whole text is on file; an empty path, a refusal and a failure all give
// 0.
int ClassifyReport::SaveTo(const char* path) {
  if (!path || !*path) return 0;
  struct stat info;
  if (stat(path, &info) == 0) {
    WUXDisplay* display = WUGetPrimaryDisplay();
    // The buttons are "No|Yes", and only 2, the second one, goes on. Without a display nobody can
    // be asked, which counts as a no.
    if (!display || display->PopupDialog(WUXDialogType(2), "@CR-Conf:Confirmation",
                                         "@CR-overwrite:Overwrite existing file?", "No|Yes", 1) != 2)
      return 0;
  }
  const char* text = textBlock && textBlock->GetText() ? textBlock->GetText() : "";
  FILE* file = std::fopen(path, "w");
  if (!file) {
    PopupWarningF("Unable to open file:%s\n\n%s\n", path, std::strerror(errno));
    return 0;
  }
  const size_t length = std::strlen(text);
  const bool written = std::fwrite(text, 1, length, file) == length;
  // Saved now because fclose may change errno before the message is made.
  const int error = errno;
  // The file is closed in either case. Buffered text may reach the disk only at this point, so a
  // failure here counts as a failed write, and errno is then the right reason instead of the saved
  // one.
  if (std::fclose(file) != 0 || !written) {
    PopupWarningF("Unable to write file:%s\n\n%s\n", path, std::strerror(written ? errno : error));
    return 0;
  }
  return 1;
}

ClassifyReport* ShowClassificationReport(const char* text) {
  if (!gReport) gReport = new ClassifyReport;
  // A report that is still open gets the new text in the same window.
  gReport->SetText(text);
  gReport->SendEvent(new WPopupEvent(gReport));
  return gReport;
}
