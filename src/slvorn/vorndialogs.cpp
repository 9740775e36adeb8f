// The message-box intrinsics of scripts, file selection, prompts, text
// windows, help, progress monitors and the launcher of the georeferencing
// edit panel. Every box goes to the primary display, whose pushed
// response, when one is waiting, answers in place of the dialog.
#include "slvorn/vorndialogs.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/xom/events.h"
#include "gearkit/compat.h"
#include "gearkit/geoeditpanel.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wuutil.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornlegacy.h"
#include "slvorn/vornsymbols.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/monitor.h"
#include "wux/parent.h"
#include "wux/textblock.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Null and values of another kind read as an empty text, so callers need no check of their own.
// The pointer is the value's own text, not a copy, and must not be kept beyond the value.
const char* Text(VORNNode* value) { return value && value->kind == VORN_STRING ? value->value.text : ""; }

// 1 for the first button, 0 otherwise; a pushed response answers first.
// Without a display (a batch run) the text goes to the trace and the first
// button is the answer.
int Ask(int type, const char* title, const char* text, const char* buttons) {
  // Asked before the display is looked up, so a pushed response also decides the answer in a batch
  // run.
  if (int pushed = 0; WUXDisplay::TakePushedResponse(&pushed)) return pushed;
  WUXDisplay* display = WUGetPrimaryDisplay();
  if (!display) {
    Debug("%s: %s\n", title, text);
    return 1;
  }
  // Whatever the dialog gives other than 1 becomes 0, so scripts see just the two answers.
  return display->PopupDialog(type, title, text, buttons, 1) == 1 ? 1 : 0;
}

// Joins two labels the way PopupDialog takes them: "Yes" and "No" become "Yes|No", and the first
// one is the button that answers 1.
std::string Buttons(VORNNode* first, VORNNode* second) { return std::string(Text(first)) + "|" + Text(second); }

VORNNode* WUXQuestion(int, VORNNode** argv) {
  return NewNumberValue(Ask(YXTDialogQuestion, "Question", Text(argv[0]), Buttons(argv[1], argv[2]).c_str()));
}
// Any number but 0 is pushed as 1, since Ask hands a pushed response to the script unchanged.
VORNNode* WUXPushResponse(int, VORNNode** argv) {
  WUXDisplay::PushResponse(argv[0]->value.number != 0 ? 1 : 0);
  return NewNumberValue(0);
}
VORNNode* WUXWarning(int, VORNNode** argv) {
  // The answer is dropped, but the call still uses up a pushed response if one waits. A script
  // that pushes answers has to count its warnings and information boxes too.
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
  // Lives on the stack of GUIFileSelect, which waits until given is set; the callbacks reach it
  // through their user data.
  WUXFileSelector* selector = nullptr;
  std::string text;
  bool given = false;
};

// A choice without text is stored as an empty string, which keeps it apart from "<cancel>".
void FileChosenCB(XOMEvent* event) {
  auto* answer = static_cast<FileAnswer*>(event->GetUserData());
  const char* text = answer->selector->GetText();
  answer->text = text ? text : "";
  answer->given = true;
}
void FileSelectorGoneCB(XOMEvent* event) {
  auto* answer = static_cast<FileAnswer*>(event->GetUserData());
  // A popdown that follows a choice finds given set and must not overwrite the chosen text.
  if (answer->given) return;
  answer->text = "<cancel>";
  answer->given = true;
}

// An empty text counts as absent.
const char* Given(int argc, VORNNode** argv, int index) {
  // An index past argc and an empty string are treated alike, so a script can pass "" for the
  // title and still give a filter after it.
  const char* text = index < argc ? Text(argv[index]) : "";
  return *text ? text : nullptr;
}

VORNNode* GUIFileSelect(int argc, VORNNode** argv) {
  const char* kind = Text(argv[0]);
  static const char* const kKinds[] = {"General", "OpenExisting", "Save", "Directory"};
  bool known = false;
  // Upper and lower case are equal here: "directory" is accepted as "Directory".
  for (const char* k : kKinds) known = known || strcasecmp(kind, k) == 0;
  if (!known) {
    ScriptError(608,
                "VFileSelect() class `%s' not recognised.  Value should\nbe General, OpenExisting, Save, or "
                "Directory.\n",
                kind);
    return NewStringValue("");
  }
  // Directory turns on both list options and changes the default title; the other three kinds take
  // the same path from here on.
  const int directory = strcasecmp(kind, "Directory") == 0 ? 1 : 0;
  const char* title = Given(argc, argv, 1);
  if (!title) title = directory ? "Select a Directory" : "Select a File";
  const char* filter = Given(argc, argv, 2);
  const char* initial = Given(argc, argv, 3);
  // Gives each selector a name of its own: VFS-0, VFS-1 and so on.
  static int counter = 0;
  char name[32];
  std::snprintf(name, sizeof name, "VFS-%d", counter++);
  FileAnswer answer;
  answer.selector = new WUXFileSelector(WUGetPrimaryDisplay(), name, wuxFileMask, filter ? filter : "", wuxTitle, title,
                                        wuxShowDir, directory, wuxShowOth, directory, wuxEnd);
  // Filled in before the callbacks are attached, so setting the initial text cannot be taken for
  // the user's choice.
  if (initial) answer.selector->SetText(initial, 1);
  answer.selector->AddCallback(WUXSelectEvent::Code, FileChosenCB, EvImmediate, nullptr, &answer);
  answer.selector->AddCallback(WUXPopdownEvent::Code, FileSelectorGoneCB, EvImmediate, nullptr, &answer);
  // The answer comes through the two callbacks while the loop below dispatches events; either of
  // them ends the wait.
  answer.selector->Popup(0, static_cast<const WUXArray*>(nullptr));
  while (!answer.given) WUDispatchEvents(4);
  // The callbacks hold the address of the local answer, so they are removed, with the same
  // arguments they were added with, before the selector is destroyed and this function returns.
  answer.selector->RemoveCallback(WUXSelectEvent::Code, FileChosenCB, EvImmediate, nullptr, &answer);
  answer.selector->RemoveCallback(WUXPopdownEvent::Code, FileSelectorGoneCB, EvImmediate, nullptr, &answer);
  answer.selector->Destroy();
  return NewStringValue(answer.text.c_str());
}

VORNNode* ShowHelp(int, VORNNode** argv) {
  WUXHelpSetTopic(Text(argv[0]), nullptr);
  return nullptr;
}

// A help button's topic, kept until the button goes.
void AddHelpButton(WUXWindow* window, const char* topic) {
  if (!topic || !*topic) return;
  WUXElement* help = window->AddActionButton("HelpB", wuxText, "@@Help", wuxEnd);
  if (!help) return;
  // The topic belongs to the script's argument, which need not live as long as the button, so the
  // button gets its own copy. It is made only once the button exists, and the destroy callback
  // below frees it.
  char* kept = strdup(topic);
  help->AddCallback(WUXSelectEvent::Code, WUXHelpCB, EvImmediate, nullptr, kept);
  help->AddCallback(
      WObjectDestroyEvent::Code, [](XOMEvent* event) { std::free(event->GetUserData()); }, EvImmediate, nullptr, kept);
}

// What a script's text window or prompt waits for.
struct Waiting {
  // GUIPrompt keeps this on its stack, because it always waits for the answer. GUITextBlock
  // allocates it, because a window that isn't modal is still open after the call returns. The text
  // window uses textBlock, the prompt uses field and answer.
  WUXWindow* window = nullptr;
  WUXElement* field = nullptr;
  WUXElement* textBlock = nullptr;
  std::string answer;
  bool done = false;
};

// Keeps the text block as large as the window's client area whenever the geometry changes.
void TextWindowResizeCB(XOMEvent* event) {
  auto* wait = static_cast<Waiting*>(event->GetUserData());
  if (wait->textBlock) wait->textBlock->Resize(wait->window->GetClientXSize(), wait->window->GetClientYSize());
}
void TextWindowGoneCB(XOMEvent* event) {
  auto* wait = static_cast<Waiting*>(event->GetUserData());
  // The window is destroyed right here, so after the modal loop in GUITextBlock sees done it may
  // no longer touch the window, only delete the wait.
  wait->done = true;
  wait->window->RemoveCallback(-1, nullptr, EvAny, nullptr, wait);
  wait->window->Destroy();
}

VORNNode* GUITextBlock(int argc, VORNNode** argv) {
  std::string text;
  // The message may be a string list, a string or a pointer to characters, so its kind is sorted
  // out here; anything else is a script error.
  VORNNode* message = argv[0];
  if (message && (message->kind == VORN_STRINGLIST || message->kind == VORN_STRINGLIST_REF)) {
    // Every entry adds a line end and a null entry counts as an empty line: "a" and null give
    // "a\n\n". A null list gives an empty text.
    const VORNStringList* list = message->value.list;
    for (int i = 0; list && i < list->count; ++i) text += std::string(list->texts[i] ? list->texts[i] : "") + "\n";
  } else if (message && message->kind == VORN_STRING) {
    text = Text(message);
  } else if (message && message->kind == VORN_POINTER && (message->code & VORN_TYPE_MASK) == VORN_TYPE_CHAR &&
             message->value.pointer.address) {
    // The characters are read up to the first null, so the memory has to hold a terminated text.
    text = static_cast<const char*>(message->value.pointer.address);
  } else {
    ScriptError(600, "Illegal message argument to GUITextBlock()\nArgument must be a String, MString value.");
    return nullptr;
  }
  const GUITextBlockSize size = GUITextBlockLayout(text.c_str());
  static int counter = 0;
  char name[32];
  std::snprintf(name, sizeof name, "GUITextBlock%dW", ++counter);
  WUXDisplay* display = WUGetPrimaryDisplay();
  // In a batch run the text goes to the trace, as in Ask, and no window is made.
  if (!display) {
    Debug("%s: %s\n", name, text.c_str());
    return nullptr;
  }
  // Without the fourth argument the window isn't modal and the script runs on while it is open.
  const int modal = argc >= 4 && argv[3]->value.number != 0;
  auto* wait = new Waiting;
  wait->window =
      new WUXWindow(display, name, wuxTitle, argc >= 2 ? Text(argv[1]) : "", wuxResizable, 3, wuxModal, modal, wuxEnd);
  wait->textBlock = new WUXTextBlock(wait->window, "TextTB", wuxResizable, 3, wuxHasScrollBar, size.scrollBars,
                                     wuxHeightInChars, size.rows, wuxWidthInChars, size.columns, wuxEnd);
  wait->window->AddCallback(WUXGeometryEvent::Code, TextWindowResizeCB, EvImmediate, nullptr, wait);
  wait->window->AddCallback(WUXPopdownEvent::Code, TextWindowGoneCB, EvImmediate, nullptr, wait);
  // The button needs no callback of its own: it pops the window down, and the popdown event leads
  // to TextWindowGoneCB.
  wait->window->AddActionButton("OkayB", wuxText, "@@OK", wuxPopdownWindow, 1, wuxEnd);
  AddHelpButton(wait->window, argc >= 3 ? Text(argv[2]) : nullptr);
  wait->textBlock->SetText(text.c_str(), 0);
  wait->window->Popup(modal, static_cast<const WUXArray*>(nullptr));
  if (!modal) return nullptr;  // the window frees the wait when it goes
  while (!wait->done) WUDispatchEvents(4);
  delete wait;
  return nullptr;
}

void PromptAnswerCB(XOMEvent* event) {
  auto* wait = static_cast<Waiting*>(event->GetUserData());
  // Read from the field and not from the event's source, because this callback serves both the
  // field's own select event and the Accept button.
  const char* text = wait->field->GetText();
  wait->answer = text ? text : "";
  wait->done = true;
}
void PromptCancelCB(XOMEvent* event) {
  auto* wait = static_cast<Waiting*>(event->GetUserData());
  // Also runs on the window's popdown; once an answer has been accepted it must stay as it is.
  if (wait->done) return;
  wait->answer = "<cancel>";
  wait->done = true;
}

VORNNode* GUIPrompt(int argc, VORNNode** argv) {
  static int counter = 0;
  char name[32];
  std::snprintf(name, sizeof name, "sePrompt%dW", ++counter);
  WUXDisplay* display = WUGetPrimaryDisplay();
  // With nobody to ask, the script gets the same answer as when the user cancels.
  if (!display) return NewStringValue("<cancel>");
  Waiting wait;
  wait.window = new WUXWindow(display, name, wuxTitle, Text(argv[1]), wuxEnd);
  WUXElement* label = new WUXLabel(wait.window, "DescriptionL", wuxText, Text(argv[0]), wuxEnd);
  wait.field = new WUXTextField(wait.window, "InputTF", wuxMaxChars, 40, wuxEnd);
  wait.field->AddCallback(WUXSelectEvent::Code, PromptAnswerCB, EvImmediate, nullptr, &wait);
  if (argc >= 4) wait.field->SetText(Text(argv[3]), 0);
  WUXArrangeGrid(WUXOHorizontal, 1, 1, 1, wuxElement, label, wuxElement, wait.field, wuxTopFlush, 1, wuxLeftFlush, 1,
                 wuxEnd);
  if (WUXElement* accept = wait.window->AddActionButton("AcceptB", wuxText, "@@Accept", wuxEnd))
    accept->AddCallback(WUXSelectEvent::Code, PromptAnswerCB, EvImmediate, nullptr, &wait);
  if (WUXElement* cancel = wait.window->AddActionButton("CancelB", wuxText, "@@Cancel", wuxEnd))
    cancel->AddCallback(WUXSelectEvent::Code, PromptCancelCB, EvImmediate, nullptr, &wait);
  AddHelpButton(wait.window, argc >= 3 ? Text(argv[2]) : nullptr);
  wait.window->AddCallback(WUXPopdownEvent::Code, PromptCancelCB, EvImmediate, nullptr, &wait);
  wait.window->Popup(0, static_cast<const WUXArray*>(nullptr));
  while (!wait.done) WUDispatchEvents(4);
  // The wait is a local of this call, so the window and the field let go of its address before the
  // window is destroyed.
  wait.window->RemoveCallback(-1, nullptr, EvAny, nullptr, &wait);
  wait.field->RemoveCallback(-1, nullptr, EvAny, nullptr, &wait);
  wait.window->Destroy();
  return NewStringValue(wait.answer.c_str());
}

// CreateProgressMonitor stores the address as an XOMEvObject pointer, so the untyped address must
// first be cast back to exactly that type and only then to the monitor. Casting straight to
// WUXMonitor could give a wrong address if the base doesn't lie at its start. A null address stays
// null, and the methods below then do nothing.
WUXMonitor* Monitor(VORNNode* value) {
  return value && value->kind == VORN_POINTER
             ? static_cast<WUXMonitor*>(static_cast<XOMEvObject*>(value->value.pointer.address))
             : nullptr;
}
VORNNode* MonitorSetValue(int, VORNNode** argv) {
  if (WUXMonitor* monitor = Monitor(argv[0])) monitor->SetValue(argv[1]->value.number);
  return nullptr;
}
VORNNode* MonitorWasQuitRequested(int, VORNNode** argv) {
  WUXMonitor* monitor = Monitor(argv[0]);
  // The question has an effect: when quitting was requested the monitor is also popped down before
  // 1 is returned. Destroying it remains a separate call. A null monitor answers 0, so a script's
  // loop runs to its end.
  if (!monitor || !monitor->WasQuitRequested()) return NewNumberValue(0);
  monitor->Popdown();
  return NewNumberValue(1);
}
VORNNode* MonitorDestroy(int, VORNNode** argv) {
  // The argument's address isn't cleared here, so a script must not use the monitor after this
  // call.
  if (WUXMonitor* monitor = Monitor(argv[0])) monitor->DestroyNow();
  return nullptr;
}
VORNNode* CreateProgressMonitor(int, VORNNode** argv) {
  const int type = FindSymbolId("GUIProgressMonitor");
  WUXDisplay* display = WUGetPrimaryDisplay();
  // Without a display the script gets a null pointer of the right type, on which SetValue,
  // WasQuitRequested and Destroy can still be called.
  if (!display) return NewPointerValue(type, 0, nullptr);
  auto* monitor = new WUXMonitor(display, "ProgressM", wuxText, Text(argv[0]), WUXMonitor::OptionsKey,
                                 argv[1]->value.number != 0 ? 1 : 0, wuxEnd);
  return NewPointerValue(type, 1, static_cast<XOMEvObject*>(monitor));
}

// The georeferencing edit panel opened last with MODAL, until it goes.
XOMEvObject* gModalGeoEditPanel = nullptr;

void GeoEditPanelGoneCB(XOMEvent* event) {
  // Compared with the source so that the end of an earlier panel doesn't finish the wait for one
  // opened later.
  if (gModalGeoEditPanel == event->GetSource()) gModalGeoEditPanel = nullptr;
}

VORNNode* LaunchGeoEditPanel(int argc, VORNNode** argv) {
  const int type = FindSymbolId("XOMEvObject");
  if (argc != 2 && argc != 3) return NewPointerValue(type, 0, nullptr);
  int flags = 0, modal = 0;
  std::string options = argc == 3 ? Text(argv[2]) : "";
  // Bars become blanks so that the scan below splits at both: "READONLY|LOCKUNITS" is read as two
  // words and gives flags 1 + 4 = 5.
  for (char& c : options)
    if (c == '|') c = ' ';
  // Room for the 63 characters the scan format allows and the final null; a longer word is read in
  // pieces.
  char word[64];
  for (const char* p = options.c_str(); std::sscanf(p, "%63s", word) == 1;) {
    // Only the beginning of a word is compared, without regard to case, and words that match none
    // of the four are ignored.
    if (strncasecmp(word, "READONLY", 8) == 0) flags |= 1;
    if (strncasecmp(word, "NOCORNERS", 9) == 0) flags |= 2;
    if (strncasecmp(word, "LOCKUNITS", 9) == 0) flags |= 4;
    if (strncasecmp(word, "MODAL", 5) == 0) modal = 1;
    // The scan skips only white space before the word, so its first occurrence from p on is the
    // one just read, and p moves to just behind it. At the end of the text the scan finds nothing
    // more and the loop stops.
    p = std::strstr(p, word) + std::strlen(word);
  }
  GCNGeoEditPanel* panel = CreateGeoEditPanel(Text(argv[0]), Text(argv[1]), flags, modal, -1, -1);
  if (!panel) return NewPointerValue(type, 0, nullptr);
  if (!modal) return NewPointerValue(type, 1, panel);
  // Set before the wait begins, as the loop runs until GeoEditPanelGoneCB clears it. By then the
  // panel is gone, so no pointer to it is returned.
  gModalGeoEditPanel = panel;
  panel->AddCallback(WObjectDestroyEvent::Code, GeoEditPanelGoneCB, EvImmediate, nullptr, nullptr);
  while (gModalGeoEditPanel) WUDispatchEvents(4);
  return nullptr;
}

}  // namespace

GUITextBlockSize GUITextBlockLayout(const char* text) {
  // Counts the lines and the longest of them in bytes. "ab\ncd\n" has 2 lines and a longest of 2,
  // which gives 3 rows and 13 columns without scroll bars. An empty or null text counts as one
  // line.
  int lines = 0, longest = 0;
  for (const char* line = text ? text : ""; line;) {
    const char* end = std::strchr(line, '\n');
    const int length = static_cast<int>(end ? end - line : std::strlen(line));
    // A text ending with a line end has no line after it.
    if (end || length > 0 || lines == 0) ++lines;
    if (length > longest) longest = length;
    line = end ? end + 1 : nullptr;
    if (line && !*line) break;
  }
  GUITextBlockSize size;
  // At most 24 lines are shown, but the vertical bar (2) already appears at exactly 24.
  const int shownRows = lines < 25 ? lines : 24;
  const int vertical = lines >= 24 ? 2 : 0;
  // The width is kept between 12 and 80, and the horizontal bar (1) appears once it reaches 80.
  // With 30 lines and a longest of 100 the result is 25 rows, 81 columns and scrollBars 3.
  int width = longest < 12 ? 12 : longest;
  if (width > 80) width = 80;
  const int horizontal = width > 79 ? 1 : 0;
  size.scrollBars = vertical | horizontal;
  size.rows = shownRows + 1;
  size.columns = width + 1;
  return size;
}

void RegisterWUXIntrinsics() {
  RegisterWUXElementIntrinsics();
  AddIntrinsic("WUXQuestion", WUXQuestion, "SSS");
  AddIntrinsic("WUXPushResponse", WUXPushResponse, "N");
  AddIntrinsic("WUXWarning", WUXWarning, "S");
  AddIntrinsic("WUXInformation", WUXInformation, "S");
  AddIntrinsic("WUXPushFileResponse", WUXPushFileResponse, "S");
  AddIntrinsic("WUXHelp", ShowHelp, "S");
  RegisterWUXEventIntrinsics();
}

void RegisterGUIIntrinsics() {
  AddIntrinsic("GUIWarning", GUIWarning, "S");
  AddIntrinsic("GUIInformation", GUIInformation, "S");
  AddIntrinsic("GUIQuestion", GUIQuestion, "SSS");
  // Arguments behind the ! in a signature may be left out, which is why the functions compare argc
  // before they read them.
  AddIntrinsic("GUIFileSelect", GUIFileSelect, "S!SSSS");
  AddIntrinsic("GUITextBlock", GUITextBlock, "*S!SN");
  AddIntrinsic("GUIShowHelp", ShowHelp, "S");
  AddIntrinsic("GUIPrompt", GUIPrompt, "SS!SS");
  // The order matters: the name has to exist before its id is looked up, and the class has to be
  // defined before it takes methods. CreateProgressMonitor finds the same id by this name, which
  // ties its pointers to these methods.
  AddSymbolName("GUIProgressMonitor", 0);
  const int monitorClass = FindSymbolId("GUIProgressMonitor");
  DefineScriptClass(monitorClass, 0, 16, 9);
  AddIntrinsicMethod(monitorClass, "SetValue", MonitorSetValue, "RN");
  AddIntrinsicMethod(monitorClass, "WasQuitRequested", MonitorWasQuitRequested, "R");
  AddIntrinsicMethod(monitorClass, "Destroy", MonitorDestroy, "R");
  AddIntrinsic("CreateGuiProgressMonitor", CreateProgressMonitor, "SN");
  AddIntrinsic("LaunchGeoEditPanel", LaunchGeoEditPanel, "SS!S");
}

void VORNRegisterGUIIntrinsics() {
  // Once per start of the language: a shutdown takes the names away.
  static int done = -1;
  // A second call within the same start returns here; once the start number differs from the one
  // kept, everything is registered again.
  if (done == VORNStartNumber()) return;
  done = VORNStartNumber();
  RegisterLegacyWindowIntrinsics();
  RegisterWUXIntrinsics();
  RegisterGUIIntrinsics();
}
