// Text editing in a viewer window: the manager that decides whether texts
// may be created or edited and carries out its commands, and the text mode
// of the window's edit-mode machine that turns clicks and keys into them.
#pragma once

#include <memory>
#include <string>

#include "base/render/objects/tyrnobject.h"
#include "cv/editing/pedmode.h"
#include "cv/editing/pedtexteditor.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class TextGui;
class TYRNMap;
class TYRNMapVectorLayer;
struct ARTStyle_t;

class ZYQ_API TextMgr : public TYRNObject {
 public:
  TextMgr(TYRNObject* parent, const char* name);
  ~TextMgr() override;
  const char* GetClassName() const override { return "TextMgr"; }

  // The first failing rule of text creation, as its message; null when
  // every rule passes (a missing map alone has no message).
  static const char* CreateRefusal(int haveRst, int haveTextRepCode, int fontsLoaded, int repCodeField, int textField);
  static int FontsLoaded();
  // The first style of the table with a text part, or null.
  static ARTStyle_t* FirstTextStyle(RSTAbstract* rst);

  TYRNMap* GetMap() const;
  TYRNMapVectorLayer* CurrentLayer() const;
  int CanCreate();
  int CanEdit(TYRNMapVectorLayer* textLayer);
  // A new text at the paper point of the current layer; 0 refused.
  int CreateParagraph(double paperX, double paperY);
  int InsertText(const char* bytes) { return editor.InsertText(bytes); }
  int Backspace() { return editor.Backspace(); }
  int Delete() { return editor.Delete(); }
  PEDTextEditor& Editor() { return editor; }

  void ShowMessage(const char* text);
  const std::string& LastMessage() const { return lastMessage; }

  // Starts the text mode in the active viewer window, or switches it off
  // when it is the current mode.
  void Activate();

  // The "Text Editing Tools" panel (none without a toolkit window).
  TextGui* GetPanel() const { return panel; }
  // The code new texts take: the panel's pick, else the table's first
  // text code.
  const std::string& GetRepCode() const { return repCode; }
  // The panel's Apply: its code for new texts, its angle, and the text
  // typed in its Text Edition dialog or imported from a file for the open
  // one.
  void Apply();

 private:
  static void PanelCB(XOMEvent* event);
  void ShowPanel();

  PEDTextEditor editor;
  std::string lastMessage;
  TextGui* panel = nullptr;
  std::string repCode;
};

// The text mode: a click places a new text or the caret, keys type.
class ZYQ_API PEDText : public PEDMode {
 public:
  PEDText(TYRNObject* machine, const char* name, TextMgr* manager);
  const char* GetClassName() const override { return "PEDText"; }

  int LeftButtonReleased(TKVMouseButtonEvent* event) override;
  int KeyPressed(WUXKeyEvent* key) override;
  int EnterPressed(WUXKeyEvent* key) override;
  int DeletePressed(WUXKeyEvent* key) override;
  // Escape ends the text being typed and stays in the mode.
  int EscapePressed(WUXKeyEvent* key) override;
  void EnteringMode() override;
  void LeavingMode() override;
  void ImpendingRefresh(XOMRect*) override;
  void CompletedRefresh(XOMRect*) override;

 private:
  void BindDevice();
  TextMgr* manager;
};

// The manager of the active viewer window, made on first use; what the
// viewer's NewText command starts.
ZYQ_API XOMEvObject* TextMgrStart();
