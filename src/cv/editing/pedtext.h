// Text editing in a viewer window: the manager that decides whether texts
// may be created or edited and carries out its commands, and the text mode
// of the window's edit-mode machine that turns clicks and keys into them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/render/objects/tyrnobject.h"
#include "cv/editing/digitizepolyline.h"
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

  // The panel's tool buttons that fit the open text, as bits 1 << number:
  // a block, Text Edition (and Text Import for glyph-placed fonts, kinds
  // 4 and 5); a fitted text, Straighten; another text, Text Edition, Text
  // Import, Curved and Smooth Curved. None without an open text.
  static int ButtonsFor(const TXTParagraph* open, int fontKind);
  // The Text button enabled (pressed when enable is 1) and, with enable 1,
  // the buttons that fit the open text; the others insensitive.
  void RefreshButtons(int enable);

  // The bound map, or the active view's before one is bound.
  TYRNMap* GetMap() const;
  TYRNMapVectorLayer* CurrentLayer() const;

  // Takes the map (the active view's when none is given) and the editor
  // with it; a new map re-reads its selection. The map's current vector
  // layer is then followed: its style, field, shape and removal events
  // keep the open text and the panel in step.
  void BindMap(TYRNMap* newMap);
  void UpdateCurrentLayer();
  // Every layer dropped (one went away); the table taken again.
  void ForgetLayers();
  // The one selected text shape of the map becomes the text layer's
  // selected text; any other selection is cleared.
  void SyncWithSelection();
  void FlushSelection();
  void RefreshAngle();
  void ReloadAngle();
  void RefreshInfo();
  // The open text read again from its shape after the shape changed
  // elsewhere: its code, angle and text.
  void ReloadSelectedText();
  // On entering the mode: the layer's drawing code, restored on leaving;
  // the map's default set is not kept but reset.
  void RememberDrawingRepCode();
  void RestoreDrawingRepCode();
  // The style table of the current layer is followed: a style changed or
  // removed under the open text or the panel's pick, and the table going.
  void UpdateRST();
  void ReacquireRST();
  RSTAbstract* HeldRST() const { return rst; }
  TYRNMap* BoundMap() const { return map; }
  TYRNMapVectorLayer* TextLayer() const { return textLayer; }
  int TextShapeId() const { return textShapeId; }
  int SingleTextSelected() const { return singleTextSelected; }
  int CanCreate();
  int CanEdit(TYRNMapVectorLayer* textLayer);
  // A new text at the paper point of the current layer; 0 refused.
  int CreateParagraph(double paperX, double paperY);
  // The one selected shape of the map, when it is a text that may be
  // edited, opened in the editor in the font and size of its style; 1 when
  // it was opened (editable or as a block).
  int OpenSelectedText();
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

  // Fitting the open text on a curve. A Shift- or Control-click picks the
  // first shape under the paper point (within the paper tolerance) in the
  // open text's map area and highlights it; Curved Text (smooth 0) or
  // Smooth Curved Text (1) then fits the text on it, or, with no line
  // picked, waits for the user to digitize one.
  int PickLine(double paperX, double paperY, double tolerance);
  void HighlightPickedLine();
  void UnhighlightPickedLine();
  void FitOnPickedLine(int smooth);
  void Straighten();
  int IsPickingLine() const { return pickingLine; }
  void StopPickingLine() { pickingLine = 0; }
  int GetSmooth() const { return smooth; }
  // The picked line's layer while the map still has it, and its shape.
  TYRNMapVectorLayer* PickedLayer() const;
  int PickedLine() const { return pickedLine; }

 private:
  static void PanelCB(XOMEvent* event);
  static void ModelCB(XOMEvent* event);
  void OnModel(XOMEvent* event);
  void Watch(TYRNObject* object, const int* codes, int count);
  void Unwatch(TYRNObject* object);
  void WatchTextLayer(TYRNMapVectorLayer* layer);
  void ActiveObjectChanged();
  void OnStyleChanged(int code, const char* key);
  void ShowPanel();
  void UseTextStyle(const ARTStyle_t* style);

  PEDTextEditor editor;
  std::string lastMessage;
  TextGui* panel = nullptr;
  std::string repCode;
  int32_t pickingLine = 0;
  int32_t smooth = 0;
  // The layer is kept by its id, so that a layer removed meanwhile is not
  // reached.
  int32_t pickedLayerId = -1;
  int32_t pickedLine = -1;
  TYRNMap* map = nullptr;
  TYRNMapVectorLayer* currentLayer = nullptr;
  TYRNMapVectorLayer* textLayer = nullptr;
  int32_t textShapeId = -1;
  int32_t singleTextSelected = 0;
  std::string savedDrawingRepCode;
  int32_t haveSavedDrawingRepCode = 0;
  TYRNObject* hookedWindow = nullptr;
  RSTAbstract* rst = nullptr;
};

// The text mode: a click places a new text or the caret, keys type.
class ZYQ_API PEDText : public PEDMode {
 public:
  PEDText(TYRNObject* machine, const char* name, TextMgr* manager);
  const char* GetClassName() const override { return "PEDText"; }

  int LeftButtonPressed(TKVMouseButtonEvent* event) override;
  int LeftButtonReleased(TKVMouseButtonEvent* event) override;
  int Motion(TKVMouseButtonEvent* event) override;
  // A press on the anchor (or a fitted character's origin) drags the text
  // (or the character), one on the rotate handle (or the corner of a
  // fitted character) turns it; with Shift or Control a fitted text's
  // characters go all together. The release writes the drag as one undo
  // step.
  int LeftDrag(TKVMouseButtonEvent* event) override;
  int LeftDragRightPressed(TKVMouseButtonEvent* event) override { return LeftDrag(event); }
  int LeftDragRightReleased(TKVMouseButtonEvent* event) override { return LeftDrag(event); }
  int TwoButtonDrag(TKVMouseButtonEvent* event) override { return LeftDrag(event); }
  int TwoButtonDragRightReleased(TKVMouseButtonEvent* event) override { return LeftDrag(event); }
  int LeftDragReleased(TKVMouseButtonEvent* event) override;
  int TwoButtonDragLeftReleased(TKVMouseButtonEvent* event) override { return LeftDragReleased(event); }
  int KeyPressed(WUXKeyEvent* key) override;
  int EnterPressed(WUXKeyEvent* key) override;
  int DeletePressed(WUXKeyEvent* key) override;
  // Escape ends the text being typed, or the curve being digitized, and
  // stays in the mode.
  int EscapePressed(WUXKeyEvent* key) override;
  void EnteringMode() override;
  void LeavingMode() override;
  void ImpendingRefresh(XOMRect*) override;
  void CompletedRefresh(XOMRect*) override;

 private:
  void BindDevice();
  // Return while a curve is digitized: the open text is fitted on it.
  void FinishCurve();
  void CancelCurve();
  void ClearDrag();
  void DragMoveStep(const GDBVertex& paper);
  void DragRotateStep(const GDBVertex& paper);
  TextMgr* manager;
  std::unique_ptr<DigitizePolyline> curve;
  // The drag under way, in paper units.
  GDBVertex last{0, 0, 0};
  int32_t firstDragStep = 1;
  int32_t rotating = 0;
  int32_t moving = 0;
  int32_t applyToAll = 0;
};

// The manager of the active viewer window, made on first use; what the
// viewer's NewText command starts.
ZYQ_API XOMEvObject* TextMgrStart();
