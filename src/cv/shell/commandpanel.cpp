// The script command panel: its window in the plain and the modelling
// variant, loading and saving scripts, and the time-sliced runs it starts.
#include "cv/shell/commandpanel.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/shellbase/scriptrun.h"
#include "cv/viewer/launchcommands.h"
#include "gearkit/compat.h"
#include "gearkit/legacylayer.h"
#include "gearkit/sfselector.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/textblock.h"
#include "wux/window.h"
#include "wux/yxt/yxtcustomdialog.h"
#include "wux/yxt/yxtfilecombo.h"

namespace {

// Keeps one script panel per process and moves text between its box, script files and the
// interpreter. Button presses arrive in ButtonCB. A run copies the box's text, starts it in time
// slices and puts in a line reader; the done event restores the former hooks and hands the text
// that ran to the completion callback. What the user typed must be taken over with SyncText before
// the text is run, saved, extended or checked for changes. The globals here are shared between the
// methods, the interpreter hooks and the opening functions at the end.
CommandPanel_t* gPanel = nullptr;
CommandPanelDone gDone = nullptr;
// Kept apart from the panel's variant because the panel is built once: a modelling panel reopened
// through OpenCommandPanel still has its selector, yet OnRun then adds no FILE= line.
int gInputFileMode = 0;
CommandPanelWarner gWarner = nullptr;

const char kModellingTopic[] = "Vezide_Rozezi|Tools_VORN_Modelling";
const char kPlainTopic[] = "ptarn|model";
const char kScriptFilter[] = "VORN Scripts (*.VRN) *.VRN";
// A longer script is cut in the trace.
const size_t kTracedLength = 30000;
// The space between the label and the selector, and below them.
const int kGap = 11;
// Room the window's frame takes on each side.
const int kBorder = 4;

// The values travel as the callback's user data, cast to a pointer. They start at 1, so a callback
// without user data matches no case in ButtonCB.
enum Button : intptr_t { kRun = 1, kClear, kLoad, kSave, kSaveAs, kClose };

// While the panel's script runs, a prompt of the interpreter (the
// debugger's) is shown at the end of the panel's text, and the line the
// user then types there is the answer; what the script prints from then
// on follows in the text too.
using LineReader = int (*)(const char* prompt, char* buffer, int size);
// What the interpreter used before the panel's reader; it has a meaning only while
// gReaderInstalled is set.
LineReader gFormerReader = nullptr;
// A flag of its own, since a null gFormerReader could not be told from a reader that was never
// replaced.
bool gReaderInstalled = false;
DKPrintfHandler gFormerPrint = nullptr;
// Set at the first prompt, not at the start of the run: what the script prints before it has asked
// anything goes to the former handler.
bool gPrinting = false;

void PanelPrint(const char* text) {
  if (gPanel && text) gPanel->AppendText(text);
}

// Blocks the interpreter in an event loop of its own until a whole line stands behind the prompt.
// Answers 1 with the line in buffer, zero-terminated and without its newline, or 0 when there is
// no panel, text box, window or dispatcher. Events run meanwhile and may close or destroy the
// panel, so gPanel and its window are tested again on each turn.
int PanelReadLine(const char* prompt, char* buffer, int size) {
  // With size 0 the value size - 1 would turn into a huge size_t below, and there would be no room
  // for the ending zero.
  if (!gPanel || !gPanel->GetText() || size < 1) return 0;
  if (!gPrinting) {
    gFormerPrint = InstallPrintfHandler(PanelPrint);
    gPrinting = true;
  }
  // The prompt starts a line of its own.
  const char* before = gPanel->GetText()->GetText();
  // A box ending in "x" gets a newline before the prompt; an empty box, or one that already ends
  // in a newline, gets the prompt alone.
  const bool midLine = before && *before && before[std::strlen(before) - 1] != '\n';
  gPanel->AppendText((std::string(midLine ? "\n" : "") + (prompt ? prompt : "")).c_str());
  // Measured after the prompt was added, so the answer begins at this offset. If the box holds 20
  // characters now, the answer's first one is at index 20; should the user delete some of the
  // prompt, the loop goes on waiting.
  const size_t from = std::strlen(gPanel->GetText()->GetText() ? gPanel->GetText()->GetText() : "");
  XOMDispatcher* dispatcher = XOMGetDispatcher();
  // The run's next slice is only sent once this one returns, so the
  // script cannot run again under the loop.
  while (dispatcher && gPanel && gPanel->GetWindow()) {
    // Typed characters may still be only in the toolkit's own box; without this step GetText could
    // go on answering the text from before.
    gPanel->TakeTypedText();
    const char* shown = gPanel->GetText() ? gPanel->GetText()->GetText() : nullptr;
    const size_t length = shown ? std::strlen(shown) : 0;
    if (length > from) {
      const char* line = shown + from;
      // Only a line ended with the Enter key counts; a half-typed one stays in the box for the
      // next turn.
      if (const char* end = std::strchr(line, '\n')) {
        // An answer that is too long is cut: with size 8, a line of 10 characters gives its first
        // 7 and the zero.
        const size_t n = std::min(static_cast<size_t>(end - line), static_cast<size_t>(size - 1));
        std::memcpy(buffer, line, n);
        buffer[n] = 0;
        return 1;
      }
    }
    // The pause keeps the wait from spinning when Dispatch answers 0.
    if (!dispatcher->Dispatch(EvAllButLowest)) USleep(10000);
  }
  return 0;
}

// Does nothing when the reader is in place already. A second installation would store
// PanelReadLine as its own former reader, and the interpreter's reader would be lost.
void InstallPanelReader() {
  const VORNRunnerHooks* vorn = VORNGetRunnerHooks();
  if (gReaderInstalled || !vorn || !vorn->setReadLineHook) return;
  gFormerReader = vorn->setReadLineHook(PanelReadLine);
  gReaderInstalled = true;
}

// Undoes the two hooks separately, since the print handler is replaced only if the script
// prompted. May be called with neither in place.
void RemovePanelReader() {
  const VORNRunnerHooks* vorn = VORNGetRunnerHooks();
  if (gReaderInstalled && vorn && vorn->setReadLineHook) vorn->setReadLineHook(gFormerReader);
  gReaderInstalled = false;
  if (gPrinting) InstallPrintfHandler(gFormerPrint);
  gPrinting = false;
}

// The format must take two strings, the path and then the error text. The text given to gWarner is
// freed on return, so a warner that keeps it has to copy it.
void Warn(const char* format, const char* path) {
  const char* error = IMPErrString() ? IMPErrString() : "";
  if (gWarner) {
    HeapText text(HSPrintf(NLSLookup(format), path, error));
    gWarner(text ? text.get() : "");
    return;
  }
  PopupWarningF(format, path, error);
}

// The text box's text split into its lines, the empty ones left out.
std::vector<std::string> NonEmptyLines(const char* text) {
  std::vector<std::string> lines;
  for (const char* at = text ? text : ""; *at;) {
    const char* end = strchr(at, '\n');
    const size_t n = end ? static_cast<size_t>(end - at) : strlen(at);
    std::string line(at, n);
    // The carriage return goes before the test for emptiness, so "a\r\n\r\nb" gives just "a" and
    // "b". A line of blanks is not empty and stays.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    // Leaves the pointer on the newline or on the ending zero; only a newline is stepped over, so
    // the scan cannot pass the end.
    at += n;
    if (*at == '\n') ++at;
  }
  return lines;
}

WUXParent* Root() {
  WUXDisplay* display = WUGetPrimaryDisplay();
  return display ? static_cast<WUXParent*>(display) : static_cast<WUXParent*>(WUXDisplay::GetDefaultDisplay());
}

// Fits the hook's order of arguments to that of OpenModellingPanel and drops its result.
void OpenScriptWindow(const char* const* inputs, int count, int (*done)(int, const char*)) {
  OpenModellingPanel(count, inputs, done);
}

}  // namespace

// The variant is fixed here for the panel's life. In the plain one the label, selector and check
// box stay null, and the other methods test for that. The order of building matters, because
// elements are attached to ones made before them.
CommandPanel_t::CommandPanel_t(int modelling) {
  const int spacing = WUGetSpacing();
  window = new WUXWindow(Root(), "VORNCmdPanel", wuxTitle, "@Cmd-title:VORN Modelling", wuxResizable, 3, wuxEnd);
  window->AddActionButton("CloseB", wuxText, "@@Close", wuxHintText, "@ClosePanel:Close Panel", wuxCallbackCode,
                          WUXSelectEvent::Code, wuxCallbackFunction, ButtonCB, wuxCallbackTarget, this, wuxCallbackData,
                          reinterpret_cast<void*>(kClose), wuxEnd);
  window->AddActionButton("HelpB", wuxText, "@@Help", wuxHintText, "@Cmd-HelpHint:Help For Modelling", wuxCallbackCode,
                          WUXSelectEvent::Code, wuxCallbackFunction, WUXHelpCB, wuxCallbackData,
                          const_cast<char*>(modelling ? kModellingTopic : kPlainTopic), wuxEnd);
  if (modelling) {
    inputLabel = new WUXLabel(window, "VORNInputFL", wuxText, "@DMG-InputFL:Input File:", wuxEnd);
    inputSelector = new YXTFileComboSelector(window, "VORNC_InFileSelectorTF", "*.*", wuxLeftAttach, inputLabel,
                                             wuxXOff, kGap, wuxEnd);
    inputSelector->AddCallback(WUXValueChangedEvent::Code, InputChangedCB, EvImmediate, this, nullptr);
  }
  text = new WUXTextBlock(window, "ComposeTB", wuxIsEditable, 1, wuxWidthInChars, 50, wuxHeightInChars, 8,
                          wuxHasScrollBar, 3, wuxEnd);
  if (inputLabel) text->Place(wuxTopAttach, inputSelector, wuxYOff, kGap);
  text->AddCallback(WUXValueChangedEvent::Code, TextChangedCB, EvImmediate, this, nullptr);
  // Points at the member that is to hold the button, so one loop can build the whole row. The
  // order of the table is the order from left to right.
  struct Row {
    WUXButton** button;
    const char* name;
    const char* label;
    const char* hint;
    Button what;
  };
  const Row rows[] = {
      {&run, "RunB", "@@Run", "@Cmd-RunHint:Run Modelling Script", kRun},
      {&clear, "ClearB", "@@Clear", "@Cmd-ClearHint:Clear Modelling Script", kClear},
      {&load, "LoadB", "@@Load...", "@Cmd-LoadHint:Load Modelling Script", kLoad},
      {&save, "SaveB", "@@Save", "@Cmd-SaveHint:Save Modelling Script", kSave},
      {&saveAs, "SaveAsB", "@SaveAsLLL:Save As...", "@Cmd-SaveAsHint:Save Modelling Script As", kSaveAs}};
  // The first button has no neighbour to attach to; each later one is placed beside the one
  // before.
  WUXElement* left = nullptr;
  for (const Row& r : rows) {
    *r.button = left ? new WUXButton(window, r.name, wuxText, r.label, wuxHintText, r.hint, wuxTopAttach, text,
                                     wuxLeftAttach, left, wuxXOff, spacing, wuxEnd)
                     : new WUXButton(window, r.name, wuxText, r.label, wuxHintText, r.hint, wuxTopAttach, text, wuxEnd);
    (*r.button)->AddCallback(WUXSelectEvent::Code, ButtonCB, EvNormal, this,
                             reinterpret_cast<void*>(static_cast<intptr_t>(r.what)));
    left = *r.button;
  }
  if (modelling) {
    displayResults = new WUXCheckBox(window, "VORNC_LoadResultCK", wuxText, "@VORN_LoadResultLayer:Display Result(s)",
                                     wuxLeftAttach, saveAs, wuxXOff, 44, wuxTopAlign, saveAs, wuxEnd);
    // The box and the buttons stay disabled until an input is chosen. The selector is not among
    // them, so the user can still make that choice.
    SetWorkSensitive(0);
  }
  window->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvImmediate, this, nullptr);
  // The toolkit may take the window with the display at the end.
  window->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
  Layout();
}

// The window is null here if WindowGoneCB came first. Otherwise the callbacks are removed before
// the window goes, so its destruction does not call back into a panel that is being destroyed.
CommandPanel_t::~CommandPanel_t() {
  std::free(fileName);
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->DestroyNow();
  }
}

void CommandPanel_t::SetWorkSensitive(int sensitive) {
  for (WUXElement* e : std::initializer_list<WUXElement*>{text, run, clear, load, save, saveAs, displayResults})
    if (e) e->SetSensitive(sensitive);
}

// Gives the text box what the other elements leave. In a window of 600 by 400 with buttons 30
// high, spacing 5 and a selector 25 high, the height is 400 - 8 - 30 - 5 = 357, less 25 + 11, so
// 321, and the width is 592. With a label 80 wide the selector gets 600 - 16 - 80 - 11 = 493.
void CommandPanel_t::Layout() {
  if (!window || !text || !run) return;
  const int spacing = WUGetSpacing();
  const int width = window->GetXSize(), height = window->GetYSize();
  if (width <= 0 || height <= 0) return;
  int textHeight = height - 2 * kBorder - run->GetYSize() - spacing;
  if (inputSelector && inputLabel) {
    const int selectorWidth = width - 4 * kBorder - inputLabel->GetXSize() - kGap;
    if (selectorWidth > 0) inputSelector->Resize(selectorWidth, inputSelector->GetYSize());
    textHeight -= inputSelector->GetYSize() + kGap;
  }
  const int textWidth = width - 2 * kBorder;
  // In a window too small for it the box keeps its last size instead of getting a negative one.
  if (textWidth > 0 && textHeight > 0) text->Resize(textWidth, textHeight);
}

// The entry for no input file is text like any other and enables the buttons too; OnRun is what
// keeps it out of the script.
void CommandPanel_t::OnInputFileChanged() {
  const char* chosen = inputSelector ? inputSelector->GetText() : nullptr;
  SetWorkSensitive(chosen && *chosen ? 1 : 0);
}

void CommandPanel_t::AppendText(const char* more) {
  if (!text || !more || !*more) return;
  // Without this, SetText below would overwrite what the user has typed since the last take-over.
  SyncText();
  std::string all = text->GetText() ? text->GetText() : "";
  all += more;
  text->SetText(all.c_str(), 0);
  // The user types the answer at the end, behind the prompt.
  int line = 0, column = 0;
  for (char c : all) {
    if (c == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  if (text->IsRealized()) text->SetCaretPos(column, line);
}

void CommandPanel_t::SyncText() {
  if (!text || !text->IsRealized()) return;
  // The box's own text is taken over when it loses the focus; a press of
  // a button may leave the focus where the user typed.
  HeapText shown(text->GetNTVText());
  const char* kept = text->GetText() ? text->GetText() : "";
  // Compared first, so that a call which finds nothing new leaves the text alone.
  if (shown && strcmp(shown.get(), kept) != 0) text->_SetText(shown.get(), 1);
}

// Only starts the script; it runs in slices after this has returned, and RunFinishedCB takes up
// its end. The FILE= line is put into a copy, never into the box.
MacroThread_t* CommandPanel_t::OnRun() {
  SyncText();
  const char* script = text ? text->GetText() : nullptr;
  if (!script || !*script) return nullptr;
  std::string full;
  const char* input = inputSelector ? inputSelector->GetText() : nullptr;
  // The entry for no file is recognised in the user's language and in English, in any case of
  // letters. With the input "part.dat" and the script "GO" the run gets FILE="part.dat", a
  // newline, then GO.
  if (gInputFileMode && input && *input && strcasecmp(input, NLSLookup("@a_cv-NoInputFile:No input file")) != 0 &&
      strcasecmp(input, "No input file") != 0)
    full = std::string("FILE=\"") + input + "\"\n" + script;
  else
    full = script;
  full += "\n";
  if (full.size() > kTracedLength)
    Debug("RunMacroTimeSliced(%.*s...)\n", static_cast<int>(kTracedLength), full.c_str());
  else
    Debug("RunMacroTimeSliced(%s)\n", full.c_str());
  MacroThread_t* started = RunMacroTimeSliced(full.c_str(), EvLow, 100);
  if (!started) return nullptr;
  // Errors are reported at immediate priority and the panel's own callback is registered at normal
  // priority, for the same done event.
  started->AddCallback(MACRO_DONE_CODE, ReportMacroError, EvImmediate, nullptr, nullptr);
  started->AddCallback(MACRO_DONE_CODE, RunFinishedCB, EvNormal, this, nullptr);
  // Keeps the button from starting a second run while the first has the reader installed;
  // OnRunFinished enables it again.
  run->SetSensitive(0);
  InstallPanelReader();
  return started;
}

// The hooks and the button are restored before the first early return, so a failed run gives them
// back as well. The completion callback is called only for status 0.
void CommandPanel_t::OnRunFinished(MacroThread_t* finished) {
  RemovePanelReader();
  if (run) run->SetSensitive(1);
  const VORNRunnerHooks* vorn = VORNGetRunnerHooks();
  if (!finished || !vorn || !vorn->getStatus || !finished->GetText()) return;
  if (vorn->getStatus(finished->GetSession()) != 0 || !gDone) return;
  // A copy of its own, so the callback's text does not depend on the run object.
  const std::string ran = finished->GetText();
  gDone(displayResults && displayResults->GetPressed() ? 1 : 0, ran.c_str());
}

int CommandPanel_t::AskToSave() {
  SyncText();
  if (!changed) return 1;
  auto* dialog = new YXTCustomDialog(Root(), "TextChangedD", "@ScriptChangedT:Script Changed", 1, 2,
                                     "@ScriptChanged:This script has been changed. Do you wish to save the changes?",
                                     "@@Yes|@@No|@@Cancel", 0, nullptr);
  // Answers count the dialog's buttons from 1 in the order of the label string; any other value,
  // Cancel included, stops the caller.
  switch (SVLAskQuestion(dialog)) {
    case 1:
      OnSave();
      return 1;
    case 2:
      return 1;
    default:
      return 0;
  }
}

// The pointer is cleared after the free, so a second call or the destructor frees nothing twice.
// Save asks for a name from then on.
void CommandPanel_t::ForgetFileName() {
  std::free(fileName);
  fileName = nullptr;
}

void CommandPanel_t::OnClear() {
  if (!AskToSave()) return;
  ForgetFileName();
  changed = 0;
  if (text) text->SetText("", 0);
}

// Empties the panel as OnClear does but only takes the window down; the object stays and the next
// opening shows it again.
void CommandPanel_t::OnClose() {
  if (!AskToSave()) return;
  ForgetFileName();
  changed = 0;
  if (text) text->SetText("", 0);
  if (window) window->Popdown();
}

// Reading happens later, in ReadChosenCB, once the user has picked a file.
void CommandPanel_t::OnLoad() {
  if (!AskToSave()) return;
  ForgetFileName();
  changed = 0;
  SFSelector::Open(SFS_MUST_EXIST, kScriptFilter, ReadChosenCB, this, nullptr, 0, 0, nullptr);
}

// fileName is set by ReadScript alone, so this writes back to the script last loaded and otherwise
// asks for a path.
void CommandPanel_t::OnSave() {
  if (fileName) {
    WriteScript(fileName);
    return;
  }
  OnSaveAs();
}

void CommandPanel_t::OnSaveAs() {
  SFSelector::Open(SFS_SAVE | SFS_CONFIRM_OVERWRITE, kScriptFilter, WriteChosenCB, this, nullptr, 0, 0, nullptr);
}

// The cast holds because OnLoad passes this panel as the selector's target. An empty path changes
// nothing.
void CommandPanel_t::ReadChosenCB(const char* path, XOMEvObject* panel) {
  if (path && *path) static_cast<CommandPanel_t*>(panel)->ReadScript(path);
}

void CommandPanel_t::WriteChosenCB(const char* path, XOMEvObject* panel) {
  if (path && *path) static_cast<CommandPanel_t*>(panel)->WriteScript(path);
}

int CommandPanel_t::ReadScript(const char* path) {
  std::string script;
  // Tells a file that cannot be opened from an empty one: the latter is shown as an empty script
  // and answers 1.
  bool opened = false;
  {
    IMPFatalScope quiet;
    IMPTrapCallHere([&] {
      FILE* file = DKOpen(path, 4, "r");
      if (!file) return;
      DKCloser closer(file);
      opened = true;
      // The size is only a hint for the reservation; a wrong or zero one costs nothing but growth
      // of the string.
      const int64_t size = DKSize(path);
      if (size > 0) script.reserve(static_cast<size_t>(size) + 100);
      // Grows with the file: a file that grows while it is read is read
      // whole, never past a buffer.
      while (const char* line = DKReadLine(file)) {
        // Each line gets a newline, so the last one ends in one even if the file's does not.
        script += line;
        script += '\n';
      }
    });
  }
  if (!opened) {
    Warn("@Cmd-OpenW:Unable to open:%s\n%s\n", path);
    return 0;
  }
  if (text) text->SetText(script.c_str(), 0);
  std::free(fileName);
  fileName = _HString(path);
  changed = 0;
  return 1;
}

// Blank lines are left out of the file: "A\n\nB" in the box is written as "A\nB\n", while the box
// itself stays as it is.
int CommandPanel_t::WriteScript(const char* path) {
  SyncText();
  const std::vector<std::string> lines = NonEmptyLines(text ? text->GetText() : nullptr);
  // Written beside the old file and put in its place only when whole, so
  // that a failed write leaves the old script as it was.
  const std::string temporary = std::string(path) + ".tmp~";
  bool written = false;
  {
    IMPFatalScope quiet;
    // An IMPError raised inside ends the call with 0, which sends control to the warning below.
    written = IMPTrapCallHere([&] {
      FILE* file = std::fopen(temporary.c_str(), "w");
      if (!file) {
        IMPError(1, IMP_ERROR, "%s", strerror(errno));
        return;
      }
      std::string out;
      size_t total = 0;
      for (const std::string& line : lines) total += line.size() + 1;
      out.reserve(total);
      for (const std::string& line : lines) {
        out += line;
        out += '\n';
      }
      bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
      // fclose stands first, so the file is closed even after a short write; its result counts
      // because buffered data may fail only then.
      ok = std::fclose(file) == 0 && ok;
      if (!ok) {
        std::remove(temporary.c_str());
        IMPError(1, IMP_ERROR, "%s", strerror(errno));
      }
    });
    if (written && !DKReplace(temporary.c_str(), path)) written = false;
  }
  if (!written) {
    // Also covers the case in which the file was written whole but could not be put in place of
    // the old one.
    std::remove(temporary.c_str());
    Warn("@Cmd-CreateW:Unable to create:%s\n%s\n", path);
    return 0;
  }
  // Reached only on success; after a failure the script still counts as changed and AskToSave asks
  // again.
  changed = 0;
  return 1;
}

void CommandPanel_t::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<CommandPanel_t*>(event->GetTarget());
  switch (reinterpret_cast<intptr_t>(event->GetUserData())) {
    case kRun:
      panel->OnRun();
      break;
    case kClear:
      panel->OnClear();
      break;
    case kLoad:
      panel->OnLoad();
      break;
    case kSave:
      panel->OnSave();
      break;
    case kSaveAs:
      panel->OnSaveAs();
      break;
    case kClose:
      panel->OnClose();
      break;
    default:
      break;
  }
}

void CommandPanel_t::TextChangedCB(XOMEvent* event) {
  static_cast<CommandPanel_t*>(event->GetTarget())->OnTextChanged();
}

void CommandPanel_t::InputChangedCB(XOMEvent* event) {
  static_cast<CommandPanel_t*>(event->GetTarget())->OnInputFileChanged();
}

// The pointers are only dropped, as the window is already being destroyed. The destructor then
// leaves it alone, and methods such as Layout and SyncText return at once.
void CommandPanel_t::WindowGoneCB(XOMEvent* event) {
  auto* panel = static_cast<CommandPanel_t*>(event->GetTarget());
  panel->window = nullptr;
  panel->text = nullptr;
  panel->run = panel->clear = panel->load = panel->save = panel->saveAs = nullptr;
  panel->inputLabel = nullptr;
  panel->inputSelector = nullptr;
  panel->displayResults = nullptr;
}

void CommandPanel_t::GeometryCB(XOMEvent* event) { static_cast<CommandPanel_t*>(event->GetTarget())->Layout(); }

void CommandPanel_t::RunFinishedCB(XOMEvent* event) {
  auto* panel = static_cast<CommandPanel_t*>(event->GetTarget());
  // A source of another type gives null, which OnRunFinished accepts: it still restores the hooks
  // and the button.
  panel->OnRunFinished(dynamic_cast<MacroThread_t*>(event->GetSource()));
}

// ------------------------------------------------------- the one panel

namespace {

// The argument counts only when the panel is made; later openings get the existing one in
// whichever variant it has.
CommandPanel_t* EnsurePanel(int modelling) {
  if (gPanel) return gPanel;
  if (!Root()) return nullptr;
  gPanel = new CommandPanel_t(modelling);
  // A panel may be made again after CloseCommandPanel, so the exit function is registered only if
  // it is not there yet.
  if (!IMPRegisteredForExit(DestroyCommandPanel)) IMPAtExit(DestroyCommandPanel);
  return gPanel;
}

}  // namespace

int OpenModellingPanel(int count, const char* const* inputs, CommandPanelDone done) {
  gDone = done;
  CommandPanel_t* panel = EnsurePanel(1);
  if (!panel) return 0;
  // A panel first made in the plain variant has no selector, and the inputs are then passed over.
  if (count > 0 && inputs && panel->GetInputSelector()) {
    StringList list = nullptr;
    for (int i = 0; i < count; ++i)
      if (inputs[i]) list = AddStringToList(list, inputs[i]);
    panel->GetInputSelector()->SetList(0, wuxStringList, list, wuxEnd);
    DestroyStringList(list);
    panel->GetInputSelector()->SetSelection(0, 0, 0);
    // Sent by hand so that OnInputFileChanged enables the box and the buttons for the entry just
    // selected.
    panel->GetInputSelector()->SendEvent(new WUXValueChangedEvent(panel->GetInputSelector()));
  }
  gInputFileMode = 1;
  if (!panel->GetWindow()) return 0;
  panel->GetWindow()->Popup(0, static_cast<const WUXArray*>(nullptr));
  return 1;
}

void OpenCommandPanel() {
  CommandPanel_t* panel = EnsurePanel(0);
  if (!panel) return;
  gInputFileMode = 0;
  if (panel->GetWindow()) panel->GetWindow()->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void CloseCommandPanel() {
  if (!gPanel) return;
  gPanel->ForgetFileName();
  if (gPanel->GetWindow()) gPanel->GetWindow()->Popdown();
  DestroyCommandPanel();
}

// gPanel is cleared before the deletion, so the print and reader hooks find no panel while it
// goes. A second call deletes null and does nothing.
void DestroyCommandPanel() {
  CommandPanel_t* panel = gPanel;
  gPanel = nullptr;
  gDone = nullptr;
  delete panel;
}

CommandPanel_t* GetCommandPanel() { return gPanel; }
int CommandPanelInputFileMode() { return gInputFileMode; }

CommandPanelWarner SetCommandPanelWarner(CommandPanelWarner warner) {
  const CommandPanelWarner former = gWarner;
  gWarner = warner;
  return former;
}

void TKVInstallCommandPanel() {
  // Static because the table is installed by address and must outlive this call. Installing null
  // first fetches the former table, whose other hooks are carried over; a script window that is
  // already set is kept.
  static TYRNDebugWindowHooks windows;
  const TYRNDebugWindowHooks* former = TYRNSetDebugWindowHooks(nullptr);
  windows = former ? *former : TYRNDebugWindowHooks{};
  if (!windows.scriptCommandWindow) windows.scriptCommandWindow = OpenScriptWindow;
  TYRNSetDebugWindowHooks(&windows);
}
