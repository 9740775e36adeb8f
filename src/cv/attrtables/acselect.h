// The common model of the field and raster calculators: the expression as
// lines with a caret, the input mode that steers the keypad, the editing
// operations behind the keypad and the function and source lists, the
// translation of an expression into a script program, and the named
// expressions stored in the data's metadata.
#pragma once

#include <string>
#include <vector>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class TYRNFile;
class TYRNLayer;
class TYRNObject;
struct GDBLayer_t;
struct VORNNode;

// What the model needs of its dialog. Without a view the model keeps the
// text and the caret itself, so that it can be driven without windows.
class ZYQ_API ACSelectView {
 public:
  virtual ~ACSelectView() = default;
  // The current expression element's text and caret (line, column); false
  // when the element cannot tell.
  virtual std::string ExpressionText() = 0;
  virtual void SetExpressionText(const std::string& text) = 0;
  virtual bool GetCaret(int* line, int* column) = 0;
  virtual void SetCaret(int line, int column) = 0;
  // The message bar's mode line.
  virtual void SetStatus(const std::string& text) = 0;
  virtual void SetRunSensitive(bool on) = 0;
  virtual void SetSaveSensitive(bool on) = 0;
  virtual void SetStopSensitive(bool on) = 0;
  virtual void SetSingleValueSensitive(bool on) = 0;
  // Whether "Single Value" is shown and pressed.
  virtual bool SingleValuePressed() = 0;
  // A warning dialog with "@@OK"; a question with the buttons joined by
  // "|": 1 when the first was chosen; an information dialog.
  virtual void Warn(const std::string& text) = 0;
  virtual int Ask(const std::string& title, const std::string& text, const std::string& buttons) = 0;
  virtual void Inform(const std::string& title, const std::string& text) = 0;
  // The display's beep.
  virtual void Beep() = 0;
  // The message bar's progress monitor: shown and reset, or hidden; the
  // share of the work done.
  virtual void ShowProgressMonitor(bool) {}
  virtual void SetProgress(double) {}
};

// Where named expressions are kept: the metadata of the source layer or
// file.
class ZYQ_API ACExpressionStore {
 public:
  virtual ~ACExpressionStore() = default;
  // Null for a missing entry.
  virtual const char* Get(const char* key) = 0;
  // A null value removes the entry.
  virtual void Set(const char* key, const char* value) = 0;
  virtual void Commit() = 0;
  virtual bool Editable() = 0;
};

class ZYQ_API ACSelect : public XOMEvObject {
 public:
  enum Kind { kField = 0, kRaster = 1 };
  enum Mode { kNone = 0, kArgument = 1, kOperator = 2, kNumberOperator = 3 };
  enum View { kBasic = 1, kAdvanced = 2 };

  // The raster kind is the one titled "@ACRasterCalculator:Raster
  // Calculator".
  ACSelect(const char* title, TYRNObject* source);
  ~ACSelect() override;
  const char* GetClassName() const override { return "ACSelect"; }

  // The calculation: 1 when it ran (or, with an output, the program was
  // handed out), else 0.
  virtual int Compute(std::string* output, int withStop);
  virtual const char* GetNameKeyFormat() const = 0;
  virtual const char* GetExpressionKeyFormat() const = 0;

  void SetSource(TYRNObject* object, int rasterKind);
  // A channel, bitmap or vector layer of the source chosen later; its
  // attribute layer follows.
  void SetSourceLayer(TYRNLayer* layer);
  int GetKind() const { return kind; }
  TYRNFile* GetSourceFile() const { return sourceFile; }
  const std::string& SourceFileName() const { return sourceFileName; }
  // The names of the project's open files with an image channel or a
  // bitmap, in the file manager's order; *current gets the position of the
  // source file among them, -1 when it is not there.
  std::vector<std::string> GetFilesAndSelection(int* current) const;
  // The map layer the calculator was opened on (null: none).
  void SetMapLayer(TYRNObject* layer) { mapLayer = layer; }
  TYRNObject* GetMapLayer() const { return mapLayer; }
  void SetView(ACSelectView* v) { view = v; }
  ACSelectView* GetView() const { return view; }

  // --- the line buffer
  const std::vector<std::string>& Lines() const { return lines; }
  std::string ExpressionText() const;
  int CurrentLine() const { return line; }
  int CurrentColumn() const { return column; }
  void SetCaretPosition(int lineIndex, int columnIndex);
  int GetMode() const { return mode; }
  int PendingSlots() const { return pending; }
  const std::string& StatusText() const { return status; }

  void SyncFromText();
  void Refresh();
  void SetCharLineFromCaret();
  void InsertText(const std::string& text, int lineIndex, int columnIndex);
  void AppendText(const std::string& text, int lineIndex);
  void InsertLine(const std::string& text, int index);
  void RemoveLine(int index);
  void DeleteChars(int lineIndex, int columnIndex, int count);
  void Reindent();
  void SetMode(int newMode);

  // --- input operations, each one user action
  void InsertOperator(const std::string& token);
  void InsertArgument(const std::string& token);
  void InsertNumber(const std::string& token);
  void ToggleSign();
  void NewLine();
  void Backspace();
  void ClearEntry();
  void ClearExpression();
  void InsertFunction(const std::string& entry);
  void InsertRelational(int index);
  void UseVariableEntry(const std::string& entry);
  void InsertSpecialVariable(const std::string& entry);
  void InsertFieldFromList(const std::string& entry);
  void InsertChannel(const std::string& entry);
  void KeypadPressed(const std::string& token);
  int FindArgumentSlot(int numberFlag);
  // A double click on an entry of the Functions list of the category.
  void FunctionEntryChosen(const std::string& category, int index);

  // --- the lists
  // The category names (looked up) of this kind.
  std::vector<std::string> Categories() const;
  // The entries of the category (looked up); empty for an unknown one.
  std::vector<std::string> FillFunctionList(const std::string& category) const;
  const std::string& VariablesList() const { return variables; }
  // The field list's entries ("%-10s %s": name, description) and the
  // channel list's ("N [8U] description", bitmaps with "[BIT]"); the
  // selections of the channel and Functions lists.
  void SetFieldEntries(const std::vector<std::string>& entries) { fieldEntries = entries; }
  const std::vector<std::string>& FieldEntries() const { return fieldEntries; }
  void SetChannelEntries(const std::vector<std::string>& entries) { channelEntries = entries; }
  // The full descriptions of the source file's channels, then of its
  // bitmaps.
  std::vector<std::string> ChannelEntriesOfSource() const;
  void SelectChannel(int index) { selectedChannel = index; }
  void SelectFunction(const std::string& entry) { selectedFunction = entry; }
  // The field list of the source attribute layer (fields of types 1 to 4).
  virtual void SetFieldNames();
  // Whether Single Value may be chosen for the expression.
  bool UpdateSingleValueAvailability();

  // --- translation
  std::string ConvertIfBlocks(const std::string& text, const char* prefix);
  std::string WrapResult(const std::string& text);
  std::string BuildSingleValueProgram(const std::string& text);
  // The parsed procedure, or null after a reported syntax error.
  VORNNode* ParseProgram(const char* programName, const std::string& text);
  void ShowSingleValue(const char* text);
  void Stop();
  int Running() const { return running; }

  // Field names of the expression as Field calls (statistics arguments as
  // quoted names, NoData as a NoData call of the field compared with it).
  std::string RewriteFieldReferences(const std::string& text) const;
  // The raster model program of a raster calculation, or empty when it
  // cannot be built (a warning said why).
  std::string BuildModelProgram(const std::string& file, const std::string& text, const char* mask, const char* target,
                                int bitmapTarget, const std::string& source, int withStop);
  static std::string MakeDatabaseName(const std::string& fileName);
  std::string RewriteChannelStatistics(const std::string& program, const std::string& database) const;
  std::string RewriteChannelReferences(const std::string& program, const std::string& database, bool hasIfBlocks) const;
  // False after the warning of a channel without a joined table.
  bool RewriteAttributeStatistics(const std::string& program, const std::string& database, std::string* out) const;
  // Whether the text holds a channel reference.
  static bool HasChannelReference(const std::string& text);
  // Whether the raster program installed the one-value output handler.
  bool WantsSingleValueOutput() const { return singleValueOutput; }

  // --- the expression library
  void SetExpressionStore(ACExpressionStore* s) { store = s; }
  const std::string& ExpressionName() const { return expressionName; }
  void NewExpression();
  // The stored names in slot order; a warning and nothing when none.
  std::vector<std::string> OpenExpressionNames();
  void SaveExpression(const char* name);
  void SaveExpressionAs(const std::string& name);
  bool ValidateNewExpressionName(const std::string& name);
  void _SaveExpression();
  void _LoadExpression(const std::string& name);
  int FindExpression(const std::string& name);
  int RemoveExpression(const std::string& name, int removeName);
  void DisplayWarning(const std::string& text);

  // The field names of the field list (each entry up to its first blank).
  std::vector<std::string> FieldNames() const;
  // The expression split at the field list's delimiters: the tokens and
  // the delimiter runs between them, starting and ending with a run.
  void SplitAtDelimiters(const std::string& text, std::vector<std::string>* tokens,
                         std::vector<std::string>* runs) const;
  // The type of a field of the source attribute layer by name, -1 when
  // none.
  int FieldTypeOf(const std::string& name) const;

  // The four variable-name counters of the process, for cases that need
  // them fresh.
  static void ResetVariableCounters();

 protected:
  // The branch hooks of ConvertIfBlocks: each writes into out at the
  // position the text has reached and moves the position past what it
  // consumed.
  virtual void CloseBranchValue(const std::string& text, size_t at, std::string* out);
  virtual void OpenBranchValue(const std::string& text, size_t* at, std::string* out, const char* prefix);
  virtual void AddMissingElse(std::string* out);
  // Copies the keyword at the position and the white space after it; true
  // when a nested if follows.
  bool CopyKeywordAndBlanks(const std::string& text, size_t* at, std::string* out);

  void Warn(const char* key, const std::string& argument);
  bool CanSave();
  void PlaceCaret();

  int kind;
  ACSelectView* view = nullptr;
  ACExpressionStore* store = nullptr;
  TYRNObject* mapLayer = nullptr;
  TYRNFile* sourceFile = nullptr;
  TYRNLayer* sourceLayer = nullptr;
  GDBLayer_t* sourceAttributes = nullptr;
  std::string sourceFileName;
  std::vector<std::string> lines;
  int line = 0;
  int column = 0;
  int mode = kNone;
  int pending = 0;
  int placed = 0;
  std::string variables = "string|integer|float|double|";
  std::string expressionName = "New";
  std::string pendingName;
  int viewKind = kBasic;
  int running = 0;
  std::string status;
  std::vector<std::string> fieldEntries;
  std::vector<std::string> channelEntries;
  int selectedChannel = -1;
  std::string selectedFunction;
  bool singleValueOutput = false;
};

// A private interpreter session for one calculation: created and selected
// with a context of 71 slots, the calculation's intrinsics and globals
// registered in it; all of it is taken down again, and the former session
// selected, on every way out.
class ZYQ_API ACScriptSession {
 public:
  struct Intrinsic {
    const char* name;
    VORNNode* (*handler)(int argc, VORNNode** argv);
    const char* signature;
  };
  ACScriptSession(const char* name, const std::vector<Intrinsic>& intrinsics);
  ~ACScriptSession();
  ACScriptSession(const ACScriptSession&) = delete;
  ACScriptSession& operator=(const ACScriptSession&) = delete;
  bool Ready() const { return session != nullptr; }
  // The value is consumed.
  void AddGlobal(const char* name, VORNNode* value);
  double* Number(const char* name);
  // Takes over the procedure, which is freed with the session.
  void Adopt(VORNNode* parsed) { procedure = parsed; }
  VORNNode* Procedure() const { return procedure; }
  // Runs the procedure under the interpreter's error protection.
  void Run();
  int ErrorState();
  void ClearErrorState();

 private:
  struct VORNSession* session = nullptr;
  struct VORNSession* former = nullptr;
  VORNNode* procedure = nullptr;
  std::vector<std::string> intrinsicNames;
  std::vector<std::string> globalNames;
};

// While it lives, what the interpreter prints goes to the calculator's
// one-value result (nothing for a null calculator).
class ZYQ_API ACSingleValueOutput {
 public:
  explicit ACSingleValueOutput(ACSelect* calculator);
  ~ACSingleValueOutput();
  ACSingleValueOutput(const ACSingleValueOutput&) = delete;
  ACSingleValueOutput& operator=(const ACSingleValueOutput&) = delete;

 private:
  ACSelect* calculator;
  void (*former)(const char*) = nullptr;
};

// The message texts of the model, looked up.
ZYQ_API std::string ACLookup(const char* key);
