// The representation-code panel: the style table of a map's current vector
// layer as a tree of groups and codes, narrowed to one kind of graphical
// representation and searched by typed text; and the style-attribute
// chooser built on it, which gives the chosen code to the layer and to the
// selected shapes.
#pragma once

#include <cstdint>

#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class TYRNMap;
class TYRNMapLayer;
class WUXArea;
class WUXButton;
class WUXLabel;
class WUXOptionMenu;
class WUXTextField;
class XOMEvent;
class YXTTree;
class YXTTreeItem;

class ZYQ_API RepCodePanel : public Panel {
 public:
  // The editor and the last argument are not used.
  RepCodePanel(TYRNMap* map, WUXParent* parent, const char* title, TYRNObject* editor, int unused);
  ~RepCodePanel() override;
  const char* GetClassName() const override { return "RepCodePanel"; }

  void Apply() override;
  void Popup() override;
  void Popdown() override;

  void SetMap(TYRNMap* map);
  void UpdateCurrentLayer();
  void BindStyleTable();
  void BuildTree();
  void Refresh(int force);
  // Selects the first item from the search position on whose label holds
  // the text, blanks and letter case aside; 1 when one was found.
  int FindText(const char* text);
  void FindNext();
  void FindFirst();
  void ShowHelp();
  void ClearLookField();

  YXTTree* GetTree() const { return tree; }
  TYRNMap* GetMap() const { return map; }
  TYRNMapLayer* GetCurrentLayer() const { return currentLayer; }
  RSTAbstract* GetStyleTable() const { return styleTable; }
  int GetSearchPosition() const { return searchPosition; }
  int GetRepresentationFilter() const { return representationFilter; }
  WUXTextField* GetLookField() const { return lookField; }
  WUXLabel* GetSearchLabel() const { return searchLabel; }
  WUXOptionMenu* GetRepresentationMenu() const { return representationMenu; }
  WUXArea* GetTreeArea() const { return treeArea; }
  // The one selected item when it is a representation code, else null.
  YXTTreeItem* GetSelectedCodeItem() const;

 protected:
  void BuildWindow(const char* title);
  void OnGeometry();
  void OnRepresentationChosen();
  void ForgetLayer();
  void ForgetStyleTable();
  void ForgetMap();
  static void MapGoneCB(XOMEvent* event);
  static void RefreshCB(XOMEvent* event);
  static void ActiveObjectCB(XOMEvent* event);
  static void StyleTableChangedCB(XOMEvent* event);
  static void ObjectGoneCB(XOMEvent* event);
  static void WindowGoneCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void LookChangedCB(XOMEvent* event);
  static void RepresentationCB(XOMEvent* event);

  WUXButton* okButton = nullptr;
  WUXButton* cancelButton = nullptr;
  WUXButton* helpButton = nullptr;
  WUXButton* applyButton = nullptr;
  WUXArea* mainTreeArea = nullptr;
  TYRNMap* map = nullptr;
  YXTTree* tree = nullptr;
  TYRNMapLayer* currentLayer = nullptr;
  WUXButton* findFirstButton = nullptr;
  WUXButton* findNextButton = nullptr;
  WUXButton* clearButton = nullptr;
  WUXLabel* labelRepresentation = nullptr;
  WUXTextField* lookField = nullptr;
  WUXArea* findArea = nullptr;
  WUXArea* labelArea = nullptr;
  WUXArea* treeArea = nullptr;
  WUXLabel* searchLabel = nullptr;
  WUXOptionMenu* representationMenu = nullptr;
  int32_t searchPosition = 1;
  int32_t representationFilter = 0;
  YXTTreeItem* styleTableItem = nullptr;
  RSTAbstract* styleTable = nullptr;
  TYRNObject* activeObjects = nullptr;
  int lastWindowHeight = 0;
  int lastWindowWidth = 0;
  int treeHeight = 0;
  int treeWidth = 0;
  int fixedHeight = 0;
  int fixedWidth = 0;
  int initialWindowHeight = 0;
  int initialWindowWidth = 0;
  int resizing = 0;
};

class ZYQ_API RepCodeSelection : public RepCodePanel {
 public:
  RepCodeSelection(TYRNMap* map, WUXParent* parent, const char* title, TYRNObject* editor, int unused);
  const char* GetClassName() const override { return "RepCodeSelection"; }

  // The chosen code becomes the current layer's drawing code and every
  // selected shape's code.
  void Apply() override;
  void SetDrawingCode();
  void AssignToSelectedShapes();
};
