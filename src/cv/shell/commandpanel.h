// The script command panel: one modeless window per process in which a
// script is typed or loaded, saved, and run time-sliced while the rest of
// the program stays usable; in its modelling variant a chosen input file
// heads the script as a FILE= line and a completion callback displays what
// the run wrote.
#pragma once

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class MacroThread_t;
class WUXButton;
class WUXCheckBox;
class WUXLabel;
class WUXTextBlock;
class WUXWindow;
class YXTFileComboSelector;

// Called after a run that ended with status 0, with the "Display
// Result(s)" state and the whole text that ran.
typedef int (*CommandPanelDone)(int displayResults, const char* text);

class ZYQ_API CommandPanel_t : public XOMEvObject {
 public:
  explicit CommandPanel_t(int modelling);
  ~CommandPanel_t() override;
  CommandPanel_t(const CommandPanel_t&) = delete;
  CommandPanel_t& operator=(const CommandPanel_t&) = delete;
  const char* GetClassName() const override { return "CommandPanel_t"; }

  WUXWindow* GetWindow() const { return window; }
  WUXTextBlock* GetText() const { return text; }
  WUXButton* GetRunButton() const { return run; }
  YXTFileComboSelector* GetInputSelector() const { return inputSelector; }
  WUXCheckBox* GetDisplayResults() const { return displayResults; }
  const char* GetFileName() const { return fileName; }
  int IsChanged() const { return changed; }

  void Layout();
  void OnInputFileChanged();
  // The run started, or null when there was nothing to run.
  MacroThread_t* OnRun();
  void OnRunFinished(MacroThread_t* run);
  void OnTextChanged() { changed = 1; }
  // 1 to go on, 0 when the user cancelled.
  int AskToSave();
  void OnClear();
  void OnClose();
  void OnLoad();
  void OnSave();
  void OnSaveAs();
  // 1 when the file was read (or written) and shown (or saved).
  int ReadScript(const char* path);
  int WriteScript(const char* path);
  // Forgets the file name (the panel's last loaded script).
  void ForgetFileName();
  // Adds the text at the end of the box (a prompt, what a script printed).
  void AppendText(const char* more);
  // Takes over what the user typed into the box.
  void TakeTypedText() { SyncText(); }

 private:
  static void ButtonCB(XOMEvent* event);
  static void TextChangedCB(XOMEvent* event);
  static void InputChangedCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  static void WindowGoneCB(XOMEvent* event);
  static void RunFinishedCB(XOMEvent* event);
  static void ReadChosenCB(const char* path, XOMEvObject* panel);
  static void WriteChosenCB(const char* path, XOMEvObject* panel);
  void SetWorkSensitive(int sensitive);
  // Takes over what the user typed into the box.
  void SyncText();

  WUXWindow* window = nullptr;
  WUXTextBlock* text = nullptr;
  WUXButton* run = nullptr;
  WUXButton* clear = nullptr;
  WUXButton* load = nullptr;
  WUXButton* save = nullptr;
  WUXButton* saveAs = nullptr;
  int changed = 0;
  char* fileName = nullptr;
  WUXLabel* inputLabel = nullptr;
  YXTFileComboSelector* inputSelector = nullptr;
  WUXCheckBox* displayResults = nullptr;
};

// Opens the panel in its modelling variant (or the one made first) over
// the input list, whose first entry stands for no file.
ZYQ_API int OpenModellingPanel(int count, const char* const* inputs, CommandPanelDone done);
// Opens the panel in its plain variant (or the one made first).
ZYQ_API void OpenCommandPanel();
// Takes the panel down and destroys it; the application's end calls it.
ZYQ_API void CloseCommandPanel();
ZYQ_API void DestroyCommandPanel();
// The panel, or null before the first opening.
ZYQ_API CommandPanel_t* GetCommandPanel();
// 1 when the panel was last opened by OpenModellingPanel.
ZYQ_API int CommandPanelInputFileMode();

// The panel's warnings; tests read them from here (null: shown to the
// user). Answers the one installed before.
typedef void (*CommandPanelWarner)(const char* text);
ZYQ_API CommandPanelWarner SetCommandPanelWarner(CommandPanelWarner warner);

// The viewer's script-command window opens the modelling panel.
ZYQ_API void TKVInstallCommandPanel();
