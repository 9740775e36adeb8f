// The sensitivity rules of a viewer window's menu items, check boxes and
// tool buttons. Each element carries a rule text over named facts about
// the viewer ("ActiveVectorLayer&AreaWithUnpixelGeoref"); the update item
// keeps those facts as flags, recomputes groups of them when the objects
// it watches report changes, and re-evaluates every rule at most once per
// burst of changes, and only for the project's current viewer window.
#pragma once

#include <initializer_list>

#include "base/render/objects/tyrnobject.h"
#include "cv/mapmodel/tyrnaction.h"
#include "platform/export/zyqapi.h"

class TYRNCVTree;
class TYRNMapBitmapLayer;
class TYRNMapLayer;
class TYRNMapRGBLayer;
class TYRNProject;
class TYRNViewWindow;
class XOMEvent;
class XOMEvObject;

// What this build of the program offers beyond its map model (a panel a
// command opens, a tool's window), as a term of the rules: a command whose
// panel is missing names the term in its rule, so that its items show
// greyed instead of doing nothing. The commands register the terms of the
// panels they open with their handlers; the test answers nonzero while
// the panel is there. A name registered again gets the later test. A
// condition's own name registers the answer of a condition that the
// program's upper parts know (the tablet's).
typedef int (*TYRNFacilityTest)();
ZYQ_API void TYRNRegisterFacilityTerm(const char* name, TYRNFacilityTest test);

class ZYQ_API TYRNUpdateItem : public TYRNObject {
 public:
  // The window's child "UpdateItem".
  explicit TYRNUpdateItem(TYRNViewWindow* window);
  ~TYRNUpdateItem() override;
  const char* GetClassName() const override { return "TYRNUpdateItem"; }
  void DestroyRespond() override;

  // The condition's number, case ignored; -1 for a null name or one that
  // names no condition. The facility terms follow the conditions.
  virtual int GetConditionId(const char* name) const;
  // False for -1 and any number without a condition.
  virtual int GetConditionState(int number) const;

  // One entry of a compiled rule's postfix list: an operand (kind 0) with
  // its condition number and, once evaluated, its truth, or an operator
  // (kind 1): 0 not, 1 and, 2 or.
  struct RuleEntry {
    int kind;
    int number;
    int value;
  };
  // The rule's list as a new array (delete[]) and its length; null, with
  // a trace saying why, when the text does not parse.
  RuleEntry* CompileRule(const char* text, int* count) const;
  // Parses text[start, end) onto the list of the compilation under way.
  int ParseRule(const char* text, int start, int end) const;
  // Fills every operand's truth, then evaluates; 1 with the result, 0
  // for a list that does not evaluate.
  int EvaluateCompiledRule(RuleEntry* rule, int count, int* result) const;
  int EvaluateStack(const RuleEntry* rule, int count, int* result) const;

  // A null element does nothing. A rule that does not compile leaves the
  // element's sensitivity alone; an extra test that answers 0 keeps it
  // insensitive, and without a rule the extra test alone decides (a null
  // rule and no test leave the element alone). The record is updated at
  // once.
  void AddItem(XOMEvObject* element, const char* rule, TYRNActionSensitivity extraTest, TYRNAction* action,
               TYRNObject* userData);
  void RemoveItemsOf(XOMEvObject* element);
  void UpdateItem(int index);
  void UpdateAll();
  // Compiles, evaluates and frees the rule; false when it does not compile.
  int EvaluateCondition(const char* rule);
  void StatusChangeActiveObject(TYRNProject* project);
  // Asks for one re-evaluation after the present burst of changes.
  void RequestUpdate();

  // Follows the tree the project view shows: its selection, its keyboard
  // input and its going; null follows none.
  void SetTree(TYRNCVTree* tree);

  // The project's active map layer ("MapActiveLayer") when it is of the
  // kind; null otherwise and without a project.
  TYRNMapBitmapLayer* GetActiveBitmapLayer() const;
  TYRNMapRGBLayer* GetActiveRGBLayer() const;
  // The active RGB layer when it is shown in grey.
  TYRNMapRGBLayer* GetActiveGreyRGBLayer() const;
  int IsGreyScale() const { return GetActiveGreyRGBLayer() ? 1 : 0; }
  // The distinct open files of the project's file manager behind the red,
  // green and blue bands; 0 without a file manager or when a band has no
  // raster layer.
  static int CountBandFiles(const TYRNMapRGBLayer* layer);
  // Whether the program can draw through OpenGL (the cube viewer).
  static int IsOpenGLAvailable();

  TYRNViewWindow* GetWindow() const { return window; }
  int GetItemCount() const;

  // The kind bit of a project-tree item's kind number; 0 (and a trace)
  // for a number the tree does not know.
  int TreeKindBit(int kind) const;

 private:
  struct State;
  static void ConditionChangedCB(XOMEvent* event);
  static void WatchedCB(XOMEvent* event);
  static void ElementGoneCB(XOMEvent* event);
  static void UserDataGoneCB(XOMEvent* event);
  void OnWatched(XOMEvent* event);
  void RemoveItem(int index);
  void RefreshAll();
  void SetMap();
  void MapTerms();
  void CursorTerms();
  // The facts of the file behind the default object.
  void ActiveFileTerms(TYRNObject* object, TYRNMapLayer* mapLayer);
  void FileTerms();
  void SelectionTerms();
  void TreeTerms();
  // The cut, copy and paste terms of the tree and of the shapes, which
  // follow which of the two last got the keyboard input.
  void ClipboardTerms();
  void InputMovedTo(bool mapView);
  void WatchWindowsAndPanes();
  int SelectionAllowed(TYRNObject* layer) const;
  void Unwatch(XOMEvObject** slot);
  // Moves the slot's watch to the source: the codes queued first, its
  // going at once.
  void Follow(XOMEvObject** slot, XOMEvObject* source, std::initializer_list<int> codes);

  TYRNViewWindow* window;
  State* state;
};

// Ties an element that no action made, such as a tool window's pull-down
// group, to a viewer's sensitivity rules: the rule is evaluated at once
// and after every change of the facts it reads, for as long as the
// element lives.
class ZYQ_API TYRNTieDownLinker {
 public:
  // 0, and nothing tied, without a viewer, its update item, an element or
  // a rule.
  static int Link(XOMEvObject* element, const char* rule, TYRNViewWindow* viewer);
};

// Fills the viewer window's update-item seams and installs the action
// tracker that answers for the current project's viewer window.
ZYQ_API void TYRNInstallUpdateItems();
