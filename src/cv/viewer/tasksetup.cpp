// Reading the task setup file "Qorex.dat" into task and parameter
// records, the check of the parameter file's release, the terminal mode
// around task starts and the modeless warning window.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/console.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/prmfile.h"
#include "base/low/process.h"
#include "base/low/tasksearch.h"
#include "base/low/vocabulary.h"
#include "cv/viewer/taskhelpers.h"
#include "cv/viewer/taskpanel.h"
#include "gearkit/compat.h"
#include "gearkit/textformat.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/textblock.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace {

// Filled by loadtask_info and handed out by reference through the getters below, so callers see
// the live lists and not copies.
std::vector<TaskInfo*> gTasks;
std::vector<TaskSetupRecord*> gApplications;
std::vector<TaskSetupRecord*> gPackages;
// The chain of parameters runs across tasks, as the file lists them.
ParmInfo* gLastParm = nullptr;

// The cast is needed because isspace is undefined for negative char values.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Loading stops at a setup problem with the warning on screen; closing
// it leaves the workbench as it is.
void CloseSetupWarning(MessageWindow* window) {
  // MessageWindow::Close leaves the deletion to a callback when it has one, so without this line
  // the warning object would stay in memory.
  if (window) window->RequestDeferredDelete();
}

// Returns 0 every time, so a caller can assign the result straight to its ok flag and stop the
// load.
int SetupWarning(const std::string& text, int width) {
  auto* window = new MessageWindow("Qorex Warning", text.c_str(), 2, width, nullptr, CloseSetupWarning);
  window->Show();
  return 0;
}

// The word from field 5 picks the editor class, in any case of letters. Null means an unknown
// word, which ReadSetupLine turns into a warning.
ParmInfo* MakeEditor(const char* word, const StringList fields, TaskInfo* owner, ParmInfo* previous) {
  if (strcasecmp(word, "NumbWidget") == 0) return new NumbParm(fields, owner, previous);
  if (strcasecmp(word, "TextWidget") == 0) return new TextParm(fields, owner, previous);
  if (strcasecmp(word, "ItemWidget") == 0) return new ItemParm(fields, owner, previous);
  if (strcasecmp(word, "FileWidget") == 0) return new FileParm(fields, owner, previous);
  if (strcasecmp(word, "WindWidget") == 0) return new WindParm(fields, owner, previous);
  if (strcasecmp(word, "LutWidget") == 0) return new LutParm(fields, owner, previous);
  if (strcasecmp(word, "GrapWidget") == 0) return new GrapParm(fields, owner, previous);
  if (strcasecmp(word, "SegmWidget") == 0) return new SegmParm(fields, owner, previous);
  if (strcasecmp(word, "ChanWidget") == 0) return new ChanParm(fields, owner, previous);
  return nullptr;
}

TaskSetupRecord* MakeRecord(const StringList fields) {
  auto* record = new TaskSetupRecord;
  record->letter = fields[1][0];
  record->first = taskhelpers::CopyText(fields[2]);
  // With just three fields, index 3 is the null that ends the list, hence the test.
  record->second = taskhelpers::CopyText(fields[3] ? fields[3] : "");
  return record;
}

// One joined line; 0 stops the load (a warning is up).
int ReadSetupLine(const std::string& line, TaskInfo*& current) {
  StringList fields = SplitSetupLine(line.c_str(), ",");
  const int count = CountStringList(fields);
  int ok = 1;
  char keyword[5] = {};
  // Only four letters are compared, so "PROCEDURE" counts as "PROC". The zeroed fifth byte ends
  // the copy.
  if (count > 0) std::strncpy(keyword, fields[0], 4);
  const std::string shortLine = GKFormat("Insufficient number of token on line %s", line.c_str());
  // A line with no fields is skipped without complaint.
  if (count == 0) {
  } else if (strcasecmp(keyword, "TASK") == 0 || strcasecmp(keyword, "PROC") == 0 || strcasecmp(keyword, "EXEC") == 0) {
    // The TaskInfo constructor reads fields 0 to 6 unchecked, so this test has to come first.
    if (count < 7) {
      ok = SetupWarning(shortLine, 81);
    } else {
      current = new TaskInfo(fields);
      gTasks.push_back(current);
    }
  } else if (std::strncmp(keyword, "parm", 4) == 0) {
    // Six fields reach as far as the editor word, as in "parm,NAME,R,1,1,NumbWidget"; optional
    // items may follow.
    if (count < 6) {
      ok = SetupWarning(shortLine, 66);
    } else if (ParmInfo* parm = MakeEditor(fields[5], fields, current, gLastParm)) {
      // The new parameter becomes the one the next is counted from, even when a new task line
      // comes between them.
      gLastParm = parm;
      // A parameter before any task line has no task to belong to: it
      // only continues the chain.
      if (current) current->GetParms().push_back(parm);
    } else {
      // The list is emptied but its parameters are not deleted: gLastParm and the previous
      // pointers may still refer to them.
      if (current) current->GetParms().clear();
      ok = SetupWarning(GKFormat("Unknown widget type %s", fields[5]), 66);
    }
  } else if (strcasecmp(keyword, "PACK") == 0 || strcasecmp(keyword, "APPL") == 0) {
    if (count < 3)
      ok = SetupWarning(shortLine, 66);
    else
      (strcasecmp(keyword, "PACK") == 0 ? gPackages : gApplications).push_back(MakeRecord(fields));
  }
  DestroyStringList(fields);
  return ok;
}

}  // namespace

// Returns a list the caller releases with DestroyStringList, or null when nothing was found. Empty
// and blank fields vanish, so "a,,b" gives two fields and later ones move up.
StringList SplitSetupLine(const char* line, const char* separators) {
  StringList fields = nullptr;
  if (!line) return fields;
  const std::string text = line;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && std::strchr(separators, text[at])) ++at;
    if (at >= text.size()) break;
    size_t end = at;
    while (end < text.size() && !std::strchr(separators, text[end])) ++end;
    std::string field = text.substr(at, end - at);
    at = end;
    size_t start = 0;
    while (start < field.size() && IsSpace(field[start])) ++start;
    field = field.substr(start);
    // A single blank inside a field belongs to it; trailing white space
    // and a run of blanks end it.
    for (size_t i = 0; i < field.size(); ++i)
      if (IsSpace(field[i]) && (i + 1 == field.size() || IsSpace(field[i + 1]))) {
        field.resize(i);
        break;
      }
    if (field.empty()) continue;
    fields = AddStringToList(fields, field.c_str());
  }
  return fields;
}

std::vector<TaskInfo*>& GetTaskList() { return gTasks; }
std::vector<TaskSetupRecord*>& GetApplicationList() { return gApplications; }
std::vector<TaskSetupRecord*>& GetPackageList() { return gPackages; }

// Returns 1 when the whole file was read and 0 after the first problem, with a warning on screen.
// Tasks read before the problem stay in the list.
int loadtask_info() {
  if (GetDebugMode()) Debug("Before running loadtask_info\t");
  // The records of an earlier failed load stay alive: panels and scripts
  // may still hold them.
  gTasks.clear();
  gApplications.clear();
  gPackages.clear();
  char path[IMP_SEARCH_PATH_SIZE] = {};
  FILE* file = IMPVrnSearch("Qorex.dat", path, sizeof path) ? DKOpen(path, GDB_FORMAT_PLAIN_FILE, "r") : nullptr;
  if (!file) return SetupWarning("Unable to open Qorex.dat file containing setup information.\n", 66);
  TaskInfo* current = nullptr;
  int ok = 1;
  for (char* raw = DKReadLine(file); ok && raw; raw = DKReadLine(file)) {
    // Copied at once because further lines are read below while this one is still being put
    // together.
    std::string line = raw;
    // Tested before joining: a comment line ending in a backslash does not swallow the next line,
    // while a '!' line inside a continuation is joined as plain text.
    if (!line.empty() && line[0] == '!') continue;
    // Repeats while the joined text still ends in a backslash, so an entry may span many lines. At
    // the end of the file the part gathered so far is used.
    while (!line.empty() && line.back() == '\\') {
      line.pop_back();
      char* next = DKReadLine(file);
      if (!next) break;
      line += next;
    }
    ok = ReadSetupLine(line, current);
  }
  DKClose(file);
  if (GetDebugMode()) Debug("After running loadtask_info\t");
  return ok;
}

void SetTerminalMode(int on) {
  const char* term = IMPGetEnv("TERM");
  // Other terminals, or none, get no output at all.
  if (!term || strcasecmp(term, "sun-cmd") != 0) return;
  std::printf(" \033[>4%c\n", on ? 'h' : 'l');
  // Flushed so the sequence reaches the terminal before a program started next writes to it.
  std::fflush(stdout);
}

namespace {

// At most one version prompt exists; a new check closes the old one first.
PromptPanel* gVersionPrompt = nullptr;

// Does nothing without a prompt. Deletion is deferred because the prompt's own button callbacks
// call this.
void ClosePrompt() {
  if (!gVersionPrompt) return;
  if (gVersionPrompt->GetWindow()) gVersionPrompt->GetWindow()->Popdown();
  gVersionPrompt->RequestDeferredDelete();
  gVersionPrompt = nullptr;
}

void UpdateCB(XOMEvent*) {
  SetTerminalMode(1);
  // Waits for the copy to finish, so the prompt stays up until then.
  IMPRunTask("VORN", "r copprm", IMP_TASK_WAIT);
  SetTerminalMode(0);
  ClosePrompt();
}
void ExitCB(XOMEvent*) {
  ClosePrompt();
  SetTerminalMode(1);
  WUXExit(0);
}
void IgnoreCB(XOMEvent*) { ClosePrompt(); }

}  // namespace

void CheckParameterFileVersion() {
  // Room for the four characters asked for and the ending zero.
  char version[5] = {};
  // A version that cannot be read counts as out of date. Four characters are compared, so any
  // release starting with "V9.1" passes.
  if (IMPGetChar("VERSION", version, 4) != 0 || strncasecmp(version, "V9.1.0", 4) != 0) {
    const PromptPanel::Button buttons[3] = {
        {"@@Update", UpdateCB, nullptr}, {"@@Exit", ExitCB, nullptr}, {"@@Ignore", IgnoreCB, nullptr}};
    ClosePrompt();
    gVersionPrompt = new PromptPanel(
        WUXDisplay::GetDefaultDisplay(),
        "@Qorex-PrmUpdate:The parameter file (PRM.PRM) in your local directory is out of date.\nClick on the "
        "Update button if you wish an up to date parameter file.\nClick on the Ignore button if you wish to "
        "continue using your old copy\nof the parameter file.\nNOTE:  Qorex may not function properly with old "
        "versions of the \nparameter file.",
        buttons, "@Qorex-PrmMissingL:Qorex PRM.PRM Warning", nullptr);
    gVersionPrompt->Show(1);
    if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay()) display->Beep(15);
  }
  // Reached whether or not the prompt was needed.
  CreateConsole();
}

// ---- the warning window ----

MessageWindow::MessageWindow(const char* title, const char* message, int lines, int width, ParmInfo* parm,
                             CloseFunc callback)
    : owner(parm), onClose(callback) {
  window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "HelpW", wuxTitle, title, wuxEnd);
  window->AddCallback(WUXPopdownEvent::Code, CloseCB, EvNormal, this, nullptr);
  // Long messages get a fixed height of 20 lines and a scroll bar; shorter ones get their own line
  // count plus one.
  if (lines > 20)
    text = new WUXTextBlock(window, "HelpMessageTB", wuxIsEditable, 0, wuxWidthInChars, width + 1, wuxHeightInChars, 20,
                            wuxHasScrollBar, 2, wuxEnd);
  else
    text = new WUXTextBlock(window, "HelpMessageTB", wuxIsEditable, 0, wuxWidthInChars, width + 1, wuxHeightInChars,
                            lines + 1, wuxEnd);
  text->SetText(message, 0);
  auto* close = new WUXButton(window, "CloseB", wuxText, "@@Close", wuxTopAttach, text, wuxXOff, 8, wuxEnd);
  close->AddCallback(WUXSelectEvent::Code, CloseCB, EvNormal, this, nullptr);
  // The parameter now treats this window as its editor; Close or the destructor takes that back.
  if (owner) owner->SetEditorWindow(this);
}

MessageWindow::~MessageWindow() {
  // The check keeps a window that is deleted late from clearing a newer editor window of the same
  // parameter.
  if (owner && owner->GetEditorWindow() == this) owner->ClearEditorWindow();
}

void MessageWindow::Show() {
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void MessageWindow::Close() {
  // Close can be reached from the button and from the pop-down event, and popping down may lead
  // back here; the flag lets the work happen once.
  if (closing) return;
  closing = 1;
  // With a callback, the wux window is taken down first and the callback then decides the fate of
  // this object, so nothing here may touch it after the call.
  if (onClose) {
    CloseFunc callback = onClose;
    onClose = nullptr;
    if (window) {
      window->RemoveCallback(WUXPopdownEvent::Code, CloseCB, EvNormal, this, nullptr);
      if (window->IsShowing()) window->Popdown();
      window->RequestDeferredDelete();
      window = nullptr;
    }
    callback(this);
    return;
  }
  if (window) {
    // Removed before the pop-down so that it does not call CloseCB again.
    window->RemoveCallback(WUXPopdownEvent::Code, CloseCB, EvNormal, this, nullptr);
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
    window = nullptr;
  }
  if (owner) {
    ParmInfo* parm = owner;
    // The link is cut now, not at the deferred deletion, so the parameter is free for a new editor
    // at once.
    owner = nullptr;
    if (parm->GetEditorWindow() == this) parm->ClearEditorWindow();
  }
  RequestDeferredDelete();
}

void MessageWindow::CloseCB(XOMEvent* event) {
  if (auto* self = static_cast<MessageWindow*>(event->GetTarget())) self->Close();
}
