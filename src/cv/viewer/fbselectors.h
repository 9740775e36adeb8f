// The widgets the file utilities share: the layer entry lines and their
// lists, the dual-list layer selector, the output format control and the
// source and destination file selector.
#pragma once

#include <cstdio>
#include <string>

#include "base/low/stringlist.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class Context_t;
class FBOutFormatControl;
class WUXArea;
class WUXButton;
class WUXElement;
class WUXLabel;
class WUXList;
class WUXOptionMenu;
class WUXParent;
class WUXTextField;
struct GDBTransferInfo;

// The layer choices of the selectors' view menus, in menu order.
struct FBViewKind {
  int code;
  const char* label;
};
enum { kFBViewKindCount = 13 };
ZYQ_API const FBViewKind& FBViewKindAt(int index);
// The labels joined with "|", for a view option menu.
ZYQ_API std::string FBViewKindLabels();

// The overview resampling menu of the import, link and overview panels:
// its labels (with or without the last entry, "Disable Overview") and the
// keyword of a menu position ("NEAR" outside the menu).
const char* FBOverviewResamplingLabels(bool withDisable);
const char* FBOverviewResampling(int position);
// Selects the menu entry whose text the preference `key` holds, if any.
void FBRestoreChoice(WUXOptionMenu* menu, const char* key);

// The entry line of an image channel, a segment, or (layerType 150 of a
// file that is not native) the georeferencing entry.
ZYQ_API std::string FBLayerEntry(FILE* fp, int layerType, int number);
// The number and the tag ("8u", "16u", "16s", "32r" or a short type name)
// of an entry; 0 when it is not one.
ZYQ_API int FBParseLayerEntry(const char* entry, int* number, std::string* tag);
// The entries of the view kind's layers; null when none match.
ZYQ_API StringList ListLayerEntries(int kind, FILE* fp);
// Adds each entry's layer of the source to the request (georeferencing
// entries are skipped).
ZYQ_API void AddLayerEntriesToTransfer(GDBTransferInfo* request, FILE* source, FILE* destination, StringList entries);

class ZYQ_API FBDualListSel : public XOMEvObject {
 public:
  FBDualListSel(WUXParent* parent, int initialKind, const char* options, const char* viewLabel, const char* leftTitle,
                const char* rightTitle, WUXElement* action, WUXElement* secondAction, FBOutFormatControl* follow);
  ~FBDualListSel() override;
  const char* GetClassName() const override { return "FBDualListSel"; }

  void SetSourceFile(FILE* fp) { source = fp; }
  FILE* GetSourceFile() const { return source; }
  void SetViewChoices(StringList labels);
  void SetAvailableEntries(StringList entries);
  void SetChosenEntries(StringList entries);
  StringList GetAvailableEntries() const;
  StringList GetChosenEntries() const;
  void ClearChosen();
  void ClearAvailable();
  int IsChosenEmpty() const;
  void Enable(int on);
  void EnableLeftArea();
  int GetCurrentKind() const { return kind; }
  // The view kind of each menu position, set with the menu's choices.
  int* KindIndices() { return indices; }
  // Refills the view menu with the kinds the format supports and the
  // left list from the source file.
  void FollowFormat(int format);

  WUXList* GetLeftList() const { return left; }
  WUXList* GetRightList() const { return right; }
  WUXOptionMenu* GetViewMenu() const { return view; }
  WUXButton* GetAddButton() const { return add; }
  WUXButton* GetUpButton() const { return up; }
  WUXButton* GetDownButton() const { return down; }
  WUXButton* GetRemoveButton() const { return remove; }
  WUXArea* GetRightArea() const { return rightArea; }

  // The button handlers, callable for the same effect.
  void Add();
  void Remove();
  void Move(int down);
  void SelectAll(int right);
  void RightSelectionChanged();

 private:
  static void EventCB(XOMEvent* event);
  static void FormatChangedCB(XOMEvent* event);
  void SetOwnerButtons(int on);

  WUXArea *container = nullptr, *leftArea = nullptr, *rightArea = nullptr;
  WUXOptionMenu* view = nullptr;
  WUXList *left = nullptr, *right = nullptr;
  WUXButton *add = nullptr, *up = nullptr, *down = nullptr, *remove = nullptr, *selectAll = nullptr,
            *selectAllRight = nullptr;
  WUXElement *action = nullptr, *secondAction = nullptr;
  FBOutFormatControl* follow = nullptr;
  FILE* source = nullptr;
  int kind = 100;
  int indices[kFBViewKindCount] = {};
};

class FBSrcDst;

class ZYQ_API FBOutFormatControl : public XOMEvObject {
 public:
  FBOutFormatControl(WUXParent* parent, const char* title, int initialFormat, const char* options);
  ~FBOutFormatControl() override;
  const char* GetClassName() const override { return "FBOutFormatControl"; }

  int GetFormat() const { return format; }
  const char* GetOptions() const;
  void SetOptions(const char* text);
  void SetSrcDst(FBSrcDst* selector) { srcdst = selector; }
  WUXArea* GetArea() const { return area; }
  WUXOptionMenu* GetMenu() const { return menu; }
  // Chooses the entry of the format the name's extension names.
  void MatchFileName(const char* name);
  // The format chosen in the menu (as a user chooses it).
  void MenuChanged();

 private:
  static void MenuCB(XOMEvent* event);
  static void OptionsCB(XOMEvent* event);
  static void HelpCB(XOMEvent* event);
  void MakeCurrent(int number);

  WUXArea* area = nullptr;
  WUXOptionMenu* menu = nullptr;
  StringList entries = nullptr;
  WUXTextField* options = nullptr;
  int format = 0;
  int initial = 0;
  FBSrcDst* srcdst = nullptr;
};

class ZYQ_API FBSrcDst : public XOMEvObject {
 public:
  FBSrcDst(int flags, Context_t* context, WUXParent* parent, WUXElement* above, const char* mask,
           FBOutFormatControl* control);
  ~FBSrcDst() override;
  const char* GetClassName() const override { return "FBSrcDst"; }

  std::string GetSourceName() const;
  std::string GetDestinationName() const;
  void SetDestinationName(const char* name);
  WUXElement* GetLowest() const { return lowest; }
  WUXTextField* GetDestinationField() const { return destination; }

 private:
  static void ContextFileCB(XOMEvent* event);
  static void DestinationCB(XOMEvent* event);
  static void SourceBrowseCB(XOMEvent* event);
  static void DestinationBrowseCB(XOMEvent* event);
  static void PickedCB(const char* path, XOMEvObject* data);

  int flags = 0;
  Context_t* context = nullptr;
  WUXLabel* sourceLabel = nullptr;
  WUXTextField* destination = nullptr;
  WUXElement* lowest = nullptr;
  std::string mask;
  FBOutFormatControl* control = nullptr;
};
