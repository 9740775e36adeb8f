// The older task programs of "Qorex.dat": their descriptions, the values of
// their parameters in the parameter file, the task panels that run them,
// the events those panels send, the parameter editors and the warnings.
#pragma once

#include <string>
#include <vector>

#include "base/low/stringlist.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class TaskInfo;
class WUXElement;
class WUXLabel;
class WUXList;
class WUXPixmap;
class WUXFileSelector;
class WUXSlider;
class WUXTextBlock;
class WUXTextField;
class WUXWindow;

// The task events; their source is the task or parameter that sends them.
XOM_PLAIN_EVENT(ZYQ_API, XPRunEvent, 100)
XOM_PLAIN_EVENT(ZYQ_API, XPRunBackEvent, 101)
XOM_PLAIN_EVENT(ZYQ_API, XPPopupEvent, 102)
XOM_PLAIN_EVENT(ZYQ_API, XPPopdownEvent, 103)
XOM_PLAIN_EVENT(ZYQ_API, XPSetParmEvent, 104)
XOM_PLAIN_EVENT(ZYQ_API, XPAbortEvent, 105)
XOM_PLAIN_EVENT(ZYQ_API, XPFinishEvent, 106)

class ParmInfo;

// The modeless warning window: "HelpW" with the text block "HelpMessageTB"
// and the button "CloseB". Plain ones destroy themselves on close; owned
// ones stand for their parameter's editor; the callback variant calls it on
// close (the callback then decides what becomes of the window).
class ZYQ_API MessageWindow : public XOMEvObject {
 public:
  typedef void (*CloseFunc)(MessageWindow* window);
  MessageWindow(const char* title, const char* message, int lines, int width, ParmInfo* owner = nullptr,
                CloseFunc onClose = nullptr);
  ~MessageWindow() override;
  const char* GetClassName() const override { return "MessageWindow"; }
  WUXWindow* GetWindow() const { return window; }
  WUXTextBlock* GetTextBlock() const { return text; }
  void Show();
  void Close();

 private:
  static void CloseCB(XOMEvent* event);
  WUXWindow* window = nullptr;
  WUXTextBlock* text = nullptr;
  ParmInfo* owner = nullptr;
  CloseFunc onClose = nullptr;
  int closing = 0;
};

// What ReadValue found in the parameter file.
struct ZYQ_API ParmValueRecord {
  int ok = 0;
  char* message = nullptr;  // freed by the record
  char description[33] = {};
  char text[65] = {};
  float values[16] = {};
  int integers[16] = {};
  int count = 0;
  ParmValueRecord() = default;
  ParmValueRecord(const ParmValueRecord&) = delete;
  ParmValueRecord& operator=(const ParmValueRecord&) = delete;
  ~ParmValueRecord();
};

// One task parameter as the setup file describes it, with the value side
// and the editor protocol; the subclasses are the editors.
class ZYQ_API ParmInfo : public XOMEvObject {
 public:
  ParmInfo(const StringList fields, TaskInfo* owner, ParmInfo* previous);
  ~ParmInfo() override;
  const char* GetClassName() const override { return "ParmInfo"; }

  virtual void Edit() = 0;
  virtual void Close() = 0;
  virtual void SetEditorWindow(XOMEvObject* window);
  virtual void ClearEditorWindow();

  ParmValueRecord* ReadValue() const;
  // The value as the task panel shows it, marks included.
  std::string ShownValue() const;
  void RefreshValueField();
  void BindValueField(WUXTextField* field);
  void OnValueFieldChanged();
  // 0 written, 1 after showing a warning.
  int WriteText(const char* text);
  int WriteNumbers(const char* text);
  void Dump() const;

  const char* GetName() const { return name; }
  char GetType() const { return type; }
  int GetMaximum() const { return maximum; }
  int GetMinimum() const { return minimum; }
  int GetLink() const { return link; }
  char GetEditorLetter() const { return editorLetter; }
  StringList GetItems() const { return items; }
  int GetItemCount() const { return CountStringList(items); }
  TaskInfo* GetOwner() const { return owner; }
  ParmInfo* GetPrevious() const { return previous; }
  WUXTextField* GetValueField() const { return valueField; }
  XOMEvObject* GetEditorWindow() const { return editorWindow; }
  int GetReadState() const { return readState; }

 protected:
  // Reads the value for building; the state and message follow it.
  ParmValueRecord* ReadForBuild();
  // Shows the owned warning window with the read message.
  void ShowReadFailure();
  // Writes with the type's writer; the editor's warning follows a failure.
  int WriteBack(const char* text, int numeric, const char* failure = nullptr);
  static void PopdownCB(XOMEvent* event);

  char* name = nullptr;
  char type = 'R';
  int maximum = 0;
  int minimum = 0;
  int link = 0;
  char editorLetter = ' ';
  StringList items = nullptr;
  TaskInfo* owner = nullptr;
  ParmInfo* previous = nullptr;
  WUXTextField* valueField = nullptr;
  int callbacksAdded = 0;

  int readState = -1;
  char* readMessage = nullptr;
  XOMEvObject* editorWindow = nullptr;
  char* workingText = nullptr;
  char* openingText = nullptr;

 private:
  static void RefreshCB(XOMEvent* event);
  static void FieldChangedCB(XOMEvent* event);
};

// The number editor "NumbParmW".
class ZYQ_API NumbParm : public ParmInfo {
 public:
  using ParmInfo::ParmInfo;
  void Edit() override;
  void Close() override;
  WUXWindow* GetWindow() const;
  WUXTextField* GetField() const { return field; }
  WUXSlider* GetSlider() const { return slider; }
  WUXTextField* GetSmallField() const { return smallField; }
  double GetCurrent() const { return current; }
  // The handlers, as the window's elements call them.
  void OkPressed(int close);
  void CancelPressed();
  void ClearPressed();
  void NextPressed();
  void DeletePressed();
  void SliderMoved(double value);
  void SmallFieldChanged();

 private:
  void Build();
  void ReplaceLast(double value);
  static void EventCB(XOMEvent* event);
  WUXTextField* field = nullptr;
  WUXSlider* slider = nullptr;
  WUXTextField* smallField = nullptr;
  double current = 0, low = 0, high = 0;
};

// The text editor "TextParmW".
class ZYQ_API TextParm : public ParmInfo {
 public:
  using ParmInfo::ParmInfo;
  void Edit() override;
  void Close() override;
  WUXTextField* GetField() const { return field; }

 private:
  void Build();
  static void EventCB(XOMEvent* event);
  WUXTextField* field = nullptr;
};

// The item editor "ItemParmW".
class ZYQ_API ItemParm : public ParmInfo {
 public:
  using ParmInfo::ParmInfo;
  void Edit() override;
  void Close() override;
  WUXTextField* GetField() const { return field; }
  WUXList* GetList() const { return list; }

 private:
  void Build();
  int Write(const char* text);
  static void EventCB(XOMEvent* event);
  WUXTextField* field = nullptr;
  WUXList* list = nullptr;
};

// The file editor: a file selector "FileParmFS".
class ZYQ_API FileParm : public ParmInfo {
 public:
  using ParmInfo::ParmInfo;
  void Edit() override;
  void Close() override;
  // "*.zyq|*" for a parameter whose one item is "ZYQDSK", else "*".
  const char* FileFilter() const;
  // A chosen file: 0 written, 1 refused or failed.
  int Choose(const char* path);
  WUXFileSelector* GetSelector() const { return selector; }

 private:
  static void EventCB(XOMEvent* event);
  WUXFileSelector* selector = nullptr;
};

// The list editors' common window "DL-W".
class ZYQ_API ListParm : public ParmInfo {
 public:
  using ParmInfo::ParmInfo;
  void Edit() override;
  void Close() override;
  WUXWindow* GetWindow() const;
  WUXList* GetList() const { return list; }
  WUXTextField* GetField() const { return field; }
  // The rows the list shows and its title.
  virtual StringList MakeRows() const = 0;
  virtual const char* ListTitle() const = 0;
  void PickRow(const char* row);
  void OkPressed(int close);
  void ClearPressed();
  void DeletePressed();
  void CancelPressed();

 protected:
  void BuildDialog();
  static void EventCB(XOMEvent* event);
  WUXLabel* title = nullptr;
  WUXList* list = nullptr;
  WUXLabel* description = nullptr;
  WUXTextField* field = nullptr;
};

class ZYQ_API LutParm : public ListParm {
 public:
  using ListParm::ListParm;
  StringList MakeRows() const override;
  const char* ListTitle() const override;
};
class ZYQ_API GrapParm : public ListParm {
 public:
  using ListParm::ListParm;
  StringList MakeRows() const override;
  const char* ListTitle() const override;
};
class ZYQ_API SegmParm : public ListParm {
 public:
  using ListParm::ListParm;
  StringList MakeRows() const override;
  const char* ListTitle() const override;
};
class ZYQ_API ChanParm : public ListParm {
 public:
  using ListParm::ListParm;
  StringList MakeRows() const override;
  const char* ListTitle() const override;
};

// The window editor "WindParmW": x offset, y offset, width and height.
class ZYQ_API WindParm : public ParmInfo {
 public:
  using ParmInfo::ParmInfo;
  void Edit() override;
  void Close() override;
  WUXWindow* GetWindow() const;
  WUXTextField* GetField() const { return field; }
  int GetImageWidth() const { return imageWidth; }
  int GetImageHeight() const { return imageHeight; }
  int GetMapWidth() const { return mapWidth; }
  int GetMapHeight() const { return mapHeight; }
  // x, y, width, height.
  const int* GetRect() const { return rect; }
  void Apply(int x, int y, int width, int height);
  // "XOffset", "YOffset", "XSize" or "YSize" set to the value.
  void SetNumber(const char* which, int value);
  void FieldChanged();
  void SmallFieldChanged(WUXTextField* small);
  // The window's outline on the map: left, top, width, height in pixels.
  void MapRectangle(int out[4]) const;

 private:
  void Build();
  void DrawMap();
  static void EventCB(XOMEvent* event);
  WUXTextField* field = nullptr;
  WUXSlider* sliders[4] = {};
  WUXTextField* smalls[4] = {};
  int imageWidth = -1, imageHeight = -1;
  int rect[4] = {0, 0, 0, 0};
  int mapWidth = 0, mapHeight = 0;
  WUXPixmap* map = nullptr;
};

// One task of the setup file, with its panel.
class ZYQ_API TaskInfo : public XOMEvObject {
 public:
  explicit TaskInfo(const StringList fields);
  ~TaskInfo() override;
  const char* GetClassName() const override { return "TaskInfo"; }

  void Popup();
  void Close();
  void BuildPanel();
  void UpdateButtons();
  void Run();
  void RunBack();
  void Status();
  void Abort();
  void TaskTerminate(int pid, int exitCode);

  char GetKind() const { return kind; }
  const char* GetName() const { return name; }
  const char* GetTitle() const { return title; }
  char GetBackground() const { return background; }
  const char* GetTag() const { return tag; }
  std::vector<ParmInfo*>& GetParms() { return parms; }
  int GetProcessId() const { return pid; }
  WUXWindow* GetWindow() const { return window; }
  WUXElement* GetRunButton() const { return runButton; }
  WUXElement* GetRunBackButton() const { return runBackButton; }
  WUXElement* GetAbortButton() const { return abortButton; }
  WUXElement* GetStatusButton() const { return statusButton; }

 private:
  static void ButtonCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void ParmButtonCB(XOMEvent* event);
  // The program and its argument text for a run ("r", "s" or none).
  void Start(const char* scriptMode, int flags, int* startedPid, int withCompletion);

  char kind = 'T';
  char* name = nullptr;
  char* title = nullptr;
  char flags[2] = {' ', ' '};
  char background = 'n';
  char tag[17] = {};
  std::vector<ParmInfo*> parms;
  int pid = -1;
  WUXWindow* window = nullptr;
  WUXElement* runButton = nullptr;
  WUXElement* runBackButton = nullptr;
  WUXElement* abortButton = nullptr;
  WUXElement* statusButton = nullptr;
};

// An APPL or PACK line.
struct ZYQ_API TaskSetupRecord {
  char letter = ' ';
  char* first = nullptr;
  char* second = nullptr;
};

// The fields of one line split at the separators: runs of separators are
// one, leading white space is skipped and a field ends at white space
// followed by a blank or its end. The caller destroys the list.
ZYQ_API StringList SplitSetupLine(const char* line, const char* separators);
// Reads "Qorex.dat" into fresh lists: 1 read, 0 failed (a warning shows).
ZYQ_API int loadtask_info();
ZYQ_API std::vector<TaskInfo*>& GetTaskList();
ZYQ_API std::vector<TaskSetupRecord*>& GetApplicationList();
ZYQ_API std::vector<TaskSetupRecord*>& GetPackageList();
// The parameter file's "VERSION" against the release; then the console.
ZYQ_API void CheckParameterFileVersion();
ZYQ_API void SetTerminalMode(int on);
// Loads the setup file the first time, finds the task by name (case
// ignored), shows its panel and returns it; null when none.
ZYQ_API TaskInfo* OpenTaskPanel(const char* name);
// The task whose foreground process runs, or null.
ZYQ_API TaskInfo* GetRunningTask();
// The completion of a foreground process.
ZYQ_API void Fireman(int pid, int exitCode);
// The part of the path after its last backslash (or slash) into
// destination (holding 64 characters); its length.
ZYQ_API int BaseFileName(char* destination, const char* path);
// The segment list's type filter: 0 passes every type, 170 and 172 go
// together, as do 171 and 173; any other filter passes only itself.
ZYQ_API int SegmentTypePasses(int filter, int type);
