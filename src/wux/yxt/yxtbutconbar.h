// Tool-button bars: a horizontal or vertical strip of tool buttons, one per
// definition shown, in the user's order, with etched separators before the
// definitions that ask for one. Buttons that do not fit are hidden behind
// an expand button that opens them in a small window of rows. Bars are
// known by name: a second bar of a name is a clone that follows the first.
// The set and order of each bar's buttons, and the user groups, are kept as
// configuration entries "%s*ButconDefn*%d", "ButconGroup%d" and
// "ButconGroup%d.%d".
#pragma once

#include "base/low/stringlist.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/wuxapi.h"
#include "wux/yxt/yxtresources.h"

class WUXDrawContext;
class WUXImage;
class WUXPixmap;
class WUXPixmapButton;
class WUXToolTip;
class WUXWindow;
class XOMEvent;
class YXTButcon;
class YXTButconBarGeometryManager;
class YXTButconDefn;

class WUX_API YXTButconBar : public WUXArea {
 public:
  // The area's keys and 36 type (5 flat), 1053 separator width, 29
  // orientation, 12 a definition to show (repeatable), 37 the bar's text.
  template <class... A>
  YXTButconBar(WUXParent* parent, const char* name, A... args) : YXTButconBar(parent, name, ParseResources(args...)) {}
  YXTButconBar(WUXParent* parent, const char* name, const WUXResList& resources);
  ~YXTButconBar() override;
  // It owns its images and lists.
  YXTButconBar(const YXTButconBar&) = delete;
  YXTButconBar& operator=(const YXTButconBar&) = delete;

  const char* GetClassName() const override { return "YXTButconBar"; }
  int GetClassIndex() const override { return 35; }
  void Move(int x, int y) override;
  void SetVisible(int flag) override;
  void ChangeGeometry() override;

  // A clone hands both to its primary bar. A definition shown already
  // answers its button and changes nothing; a change flag marks the bar as
  // the user's.
  YXTButcon* AddButcon(YXTButconDefn* definition, int change);
  void RemoveButcon(YXTButconDefn* definition, int change);
  // Any output may be null.
  void CalculateNeededSize(int* width, int* height, int* widest, int* tallest, int withExtraWidth, int withExtraHeight);
  void CalculateMinimalSize(int* width, int* height);
  void ArrangeButcons();
  void RenderSpacers();
  void PopdownToolTip();
  void CleanUpHidden();
  // Opens the expand window with the cut-off buttons, or closes the one
  // that is open.
  void PopupHiddenList(int toggle);

  const XOMArray& GetButcons() const { return butcons; }
  const XOMArray* GetCutOffButtons() const { return &cutOff; }
  const XOMArray* GetExpandWindowButtons() const { return &expandWindowButcons; }
  const XOMArray* GetSeparators() const { return &separators; }
  void BCBHasExpandB(int flag) { hasExpandB = flag; }
  int IsExpandedBCB() const { return isExpandedBCB; }
  void SetQuietBehavior(int flag) { quiet = flag; }
  int IsQuiet() const { return quiet; }
  void SetSizeHasChanged(int flag) { sizeHasChanged = flag; }
  int GetSizeHasChanged() const { return sizeHasChanged; }
  int IsClone() const { return isClone; }
  int IsModified() const { return modified; }
  int GetOrientation() const { return orientation; }
  int GetSeparatorWidth() const { return separatorWidth; }
  int GetMargin() const { return margin; }
  WUXToolTip* GetToolTip() const { return toolTip; }
  WUXPixmap* GetPixmap() const { return pixmap; }
  WUXPixmapButton* GetExpandButton() const { return expandButton; }

  // The one expand window of the program, and the window of the bar that
  // opened it; null when none is open.
  static WUXWindow* GetExpandWindow();
  static WUXWindow* GetExpandOwnerWindow();
  static YXTButconBarGeometryManager* GetGeometryManager(int orientation);

  // Registry, in creation order.
  static int GetBarCount();
  static YXTButconBar* GetBar(int index);
  // The first bar of the name (the primary bar); null for none.
  static YXTButconBar* GetBCBFromName(const char* name);
  // The first bar that is no clone with the text; null for none.
  static YXTButconBar* GetBCBFromText(const char* text);
  // The texts of the bars that are neither clones nor quiet.
  static StringList GetAllBCBText();

  // Configuration entries. GetConfig sets this bar's entries in the list
  // (only when modified, with the flag) and answers the list.
  StringList GetConfig(StringList list, int onlyIfModified);
  void SetConfig(const StringList list, int fromPrimary);
  // The entries of every bar that is neither a clone nor quiet, then the
  // user groups.
  static StringList GetAllBCBConfig(StringList list);
  // Rebuilds the user groups, sets every bar and keeps a copy of the list
  // for the bars and definitions made later.
  static void SetAllBCBConfig(const StringList list);
  static void FreeAllBCBConfig();
  static StringList GetSavedConfig();
  // The user group of the name becomes a copy of this bar.
  void GenerateGroup(const char* group);
  // The group's buttons are added; with replace the bar shows the group.
  void AddButconsFromGroup(const char* group, int replace);

 private:
  template <class... A>
  static WUXResList ParseResources(A... args) {
    YXTRegisterResources();
    return WUXResList(wuxKeyFromList, args...);
  }
  YXTButcon* FindOwnButcon(const char* definitionName) const;
  YXTButconBar* Primary();
  void SetButconIndex(YXTButconDefn* definition, int index);
  // The definition goes: this bar's buttons of it go at once.
  void DropDefinition(YXTButconDefn* definition);
  friend class YXTButconDefn;
  void BuildExpandButton();
  void BuildHiddenList();
  static void CloseExpandWindow();
  void RemoveHiddenCallbacks();
  static void ArrangeCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  static void ToolTipGoneCB(XOMEvent* event);
  static void ParentResizedCB(XOMEvent* event);
  static void ExposeCB(XOMEvent* event);
  static void ConfigChangeCB(XOMEvent* event);
  static void PopupHiddenListCB(XOMEvent* event);
  static void ExpandWindowResizedOrMovedCB(XOMEvent* event);
  static void ButconSelectedCB(XOMEvent* event);
  static void CleanupClass();

  WUXToolTip* toolTip = nullptr;
  WUXPixmap* pixmap = nullptr;
  WUXDrawContext* drawContext = nullptr;
  int extraWidth = 0;
  int extraHeight = 0;
  int isClone = 0;
  int quiet = 0;
  int flat = 0;
  int applyingConfig = 0;
  int modified = 0;
  int needsClear = 1;
  XOMArray butcons;
  int separatorWidth = 7;
  XOMArray separators;
  XOMColor lightColor;
  XOMColor darkColor;
  int sizeHasChanged = 0;
  int orientation = 1;
  int fixedSize = 0;
  int maxButconWidth = 0;
  int maxButconHeight = 0;
  XOMArray cutOff;
  XOMArray expandWindowButcons;
  int hasExpandB = 0;
  int isExpandedBCB = 0;
  WUXPixmapButton* expandButton = nullptr;
  WUXImage* expandImageH = nullptr;
  WUXImage* expandImageV = nullptr;
  int inserted = 0;
  WUXParent* managedParent = nullptr;
  // The definitions given a select callback for the open expand window.
  XOMArray hiddenCallbacks;
};
