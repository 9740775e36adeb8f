// The symbol editor: one symbol file of a style table edited a symbol at a
// time in a private working layer shown in the symbol window, with the
// symbol list, the id dialogs and the code panels over it.
#pragma once

#include <string>

#include "base/render/objects/tyrnundo.h"
#include "platform/export/zyqapi.h"

struct ARTStyleList_t;
struct GDBLayer_t;
class RSTAbstract;
class RSTIndirect;
class RepCodeSymMange;
class SYMIdDialog;
class SelectFilePanel;
class SYMList;
class TYRNMap;
class TYRNMapArea;
class TYRNMapVectorLayer;
class TYRNProject;
class TYRNSYMView;
class XOMEvent;

class ZYQ_API SYMEdit : public TYRNUndo {
 public:
  // Edits the table's symbol file of that name; Show brings the window up.
  SYMEdit(RSTAbstract* table, const char* fileName);
  ~SYMEdit() override;
  const char* GetClassName() const override { return "SYMEdit"; }
  void DestroyRespond() override;

  void Show();
  // Folds the current symbol back into the table without writing the
  // file, then pops the window down and tells of it (WUXPopdownEvent).
  void CloseView();
  // Folds the current symbol back and writes the symbol file.
  void SaveCB();
  int IsSymbolFilesModified() const;
  void Select();
  void Create();
  void Duplicate();
  void Delete();
  void Attributes();
  void SetRepCode();
  void EditRST();

  int GetFirstSymbol() const;
  // "key - description" of the working layer's drawing code, or null.
  const char* GetDrawingRepCodeText();
  void ApplySelectionCB();
  void ActivateSymbol(int id);
  // Copies the symbol from the symbol file into the working layer (the
  // name says where the shapes were taken from).
  void ExtractSymbolFromWorkingLayer(int id);
  // Writes the working layer back into the symbol file as the current
  // symbol when it was changed; -1 without a current symbol, else 0.
  int InsertCurrentSymbolIntoWorkingLayer(int removeShapes);
  void ChangeSymbolAttributes(int id, const char* name);
  void UpdateWritable();
  void UpdateTitle();

  void* SaveState() override;
  void* RestoreState(void* state, int isUndo, int keepCurrent) override;
  void DestroyState(void* state, int isRedo) override;

  RSTAbstract* GetTable() const { return table; }
  const char* GetFileName() const { return fileName.c_str(); }
  int GetFileIndex() const { return fileIndex; }
  SelectFilePanel* GetSaveAsPanel() const { return saveAsPanel; }
  int IsWritable() const { return writable; }
  TYRNSYMView* GetView() const { return view; }
  TYRNMap* GetMap() const { return map; }
  TYRNMapVectorLayer* GetWorkingLayer() const { return workingLayer; }
  GDBLayer_t* GetSymbolLayer() const { return symbolLayer; }
  ARTStyleList_t* GetDisplayList() const { return displayList; }
  RSTIndirect* GetSymbolTable() const { return symbolTable; }
  int GetCurrentSymbol() const { return currentSymbol; }
  const char* GetCurrentName() const { return currentName.c_str(); }
  SYMIdDialog* GetNewSymbolDialog() const { return newSymbolDialog; }
  SYMIdDialog* GetAttributesDialog() const { return attributesDialog; }
  SYMList* GetSymbolListDialog() const { return symbolListDialog; }
  RepCodeSymMange* GetRSTEditPanel() const { return rstEditPanel; }
  RepCodeSymMange* GetStyleAttributePanel() const { return styleAttributePanel; }

 private:
  void CreateView();
  void CreateSymbolTable();
  void CreateWorkingLayer();
  void CreateDisplayTable();
  void SetupGrid();
  void RefreshStatus();
  void TellSymbolsChanged();
  // Gives the symbol file's data set the editor's symbol table.
  void StoreSymbolTable();
  // Arms or drops the process's watch on the active object as the
  // project's current view changes.
  void FollowCurrentView();
  void Watch(TYRNObject* object);
  static void ActiveObjectGoneCB(XOMEvent* event);
  // Saving a file of new symbols: the name proposed to the user, the
  // chooser, and the saving under the chosen name.
  std::string ProposedFileName() const;
  void OpenSaveAs();
  void SaveAt(const char* chosen);
  static void SaveAsChosenCB(XOMEvent* event);
  static void SaveAsClosedCB(XOMEvent* event);
  void Popdown();
  void ClearWorkingSelection();
  int WorkingLayerModified() const;
  void SetWorkingLayerModified(int on);
  // Looks the file up in the table again; 0 when the table lost it.
  int FindFileAgain();
  void OpenIdDialog(int duplicate);
  void IdDialogClosed(SYMIdDialog* dialog);

  static void TableGoneCB(XOMEvent* event);
  static void SymbolFilesCB(XOMEvent* event);
  static void ViewChangedCB(XOMEvent* event);
  static void ProjectGoneCB(XOMEvent* event);
  static void ViewGoneCB(XOMEvent* event);
  static void ListClosedCB(XOMEvent* event);
  static void IdDialogCB(XOMEvent* event);
  static void AttributesClosedCB(XOMEvent* event);
  static void StylePanelClosedCB(XOMEvent* event);

  RSTAbstract* table;
  std::string fileName;
  int fileIndex = -1;
  TYRNProject* project = nullptr;
  TYRNSYMView* view = nullptr;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  int writable = 0;
  int repTableWritable = 0;
  int fieldsCurrent = 0;
  RSTIndirect* symbolTable = nullptr;
  TYRNMapVectorLayer* workingLayer = nullptr;
  int hiddenFileId = -1;
  GDBLayer_t* symbolLayer = nullptr;
  ARTStyleList_t* displayList = nullptr;
  SYMList* symbolListDialog = nullptr;
  SYMIdDialog* newSymbolDialog = nullptr;
  int newSymbolDuplicates = 0;
  SYMIdDialog* attributesDialog = nullptr;
  int currentSymbol = -1;
  std::string currentName;
  RepCodeSymMange* rstEditPanel = nullptr;
  RepCodeSymMange* styleAttributePanel = nullptr;
  int saveFile = 1;
  // The chooser of a name for a file of new symbols, while it is up.
  SelectFilePanel* saveAsPanel = nullptr;
  std::string repCodeText;
};

// Installs the editor's answers to its window and to the symbol-editor
// actions; the style panels make it as "SYMEdit".
ZYQ_API void SYMInstallEditor();
