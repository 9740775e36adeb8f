// The property tab every surround element shares: the area and the element
// it edits, the quick style list of the element's kind, Apply with the
// optional regeneration, and a Cancel that reports the edits before the
// tab ends; after the element's own pages its Position and Quick Style
// pages. Each element kind registers the maker of its own tab here, so
// that the element's factory finds it by the element's class name.
#pragma once

#include <string>

#include "base/xom/color.h"

#include "base/xom/events.h"
#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class SRDObject;
class SRDQuickStyle;
class SRDQuickStyleList;
class SRDQuickStyleManager;
class SRDRepCodeRSTItem;
class TYRNMapArea;
class UpdateUnitsWidget;
class WUXButton;
class WUXDrawContext;
class WUXElement;
class WUXLabel;
class WUXOptionMenu;
class WUXParent;
class WUXPixmap;
class WUXRadioManager;
class WUXTextField;
class WUXWindow;
class XOMEvent;
class YXTTable;

// One rectangle of the position preview that the person can pick a
// reference point on (the nine points of its corners, edge middles and
// centre, numbered row by row from the top left as the elements' anchors
// are) and, when allowed, drag.
class ZYQ_API SRDPreviewFrame {
 public:
  virtual ~SRDPreviewFrame() = default;
  // Pixels of the pixmap: top left corner and size. The size is fixed by
  // the first call; later calls only move the rectangle.
  virtual void Place(int x, int y, int width, int height) = 0;
  virtual void SelectAnchor(int anchor) = 0;
  virtual int GetAnchor() const = 0;
  // The pixel of the chosen reference point.
  virtual void GetAnchorPoint(int* x, int* y) const = 0;
  virtual void SetDraggable(int on) = 0;
  virtual void SetHandleColours(const XOMColor& chosen, const XOMColor& others) = 0;
  // Draws the rectangle and its handles again over what the pixmap holds.
  virtual void Draw() = 0;
};

// The representation-code browser and the preview rectangles come with the
// model editor, which sits above the layout and fills this table when it
// is part of the program. Without it the Browse buttons stay greyed and
// the position preview has no rectangles.
struct SRDElementTabHooks {
  // A browser over the parent for the codes of the owner's style table,
  // listed in that mode; null when it cannot be made.
  Panel* (*openRepCodeBrowser)(WUXParent* parent, TYRNObject* owner, const char* title, const char* helpTopic,
                               int mode);
  // 1 with the key and table of the code the person picked, else 0.
  int (*pickedRepCode)(Panel* browser, std::string* code, RSTAbstract** table);
  SRDPreviewFrame* (*newPreviewFrame)(WUXPixmap* pixmap);
};
// Answers the table installed before; null empties it.
ZYQ_API const SRDElementTabHooks* SRDSetElementTabHooks(const SRDElementTabHooks* hooks);
ZYQ_API const SRDElementTabHooks* SRDGetElementTabHooks();

class ZYQ_API SurroundElementTab : public PropertiesPanel {
 public:
  SurroundElementTab(TYRNMapArea* area, WUXParent* parent, const char* title, int modal, const char* helpTopic,
                     SRDObject* element, SRDQuickStyleManager* manager, int withApply, int regenerateOnApply);
  ~SurroundElementTab() override;
  const char* GetClassName() const override { return "SurroundElementTab"; }
  void DestroyRespond() override;

  // Leaving a tab in any way tells its listeners of the edits first:
  // PANApplyEvent, then PANTerminateEvent.
  void Cancel() override;
  // Writes the pages into the target element, regenerates it when the tab
  // was opened to do so, shows the target again and sends PANApplyEvent.
  // A tab without target writes nowhere and only sends the event.
  void Apply() override;
  // Shows the shown element in every page again.
  void Update(XOMEvent*) override;
  void BuildPages() override { CreateContents(); }

  // The element's own pages, then the Position and Quick Style pages.
  virtual void CreateContents();
  virtual void CreateElementPages() = 0;
  // Shows the shown element's values in the pages.
  virtual void LoadValues() = 0;
  // Writes the element's own pages into the element (never null); the
  // Position page follows through ApplyPosition.
  virtual void ApplyToElement(SRDObject* element) = 0;
  // Forgets the pending values of the Advanced window.
  virtual void ResetPendingValues() {}
  virtual int CanAddQuickStyle() const { return 1; }
  virtual int CanRemoveQuickStyle() const { return 1; }
  // The area whose style tables the code browser lists: the target's
  // application area, or none.
  virtual TYRNMapArea* GetApplyArea() const;

  // A null list keeps the one stored before.
  void SetQuickStyleList(SRDQuickStyleList* list);
  SRDQuickStyleList* GetQuickStyleList() const { return quickStyles; }
  SRDQuickStyleManager* GetQuickStyleManager() const { return manager; }
  SRDObject* GetTargetElement() const { return target; }
  SRDObject* GetShownElement() const { return shown; }
  TYRNMapArea* GetArea() const { return area; }
  int GetRegenerateOnApply() const { return regenerateOnApply; }

  // 1 when the area's map holds a style table that the user sees.
  int HasUserStyleTables() const;
  // The description of the style the element draws under the virtual key
  // in its own table; empty when either is missing.
  static std::string GetRepCodeDescription(const SRDObject* element, const char* virtualKey);
  // Records the code and table of the style shown in a field: the first
  // call for the field makes its item, which then starts unchanged.
  SRDRepCodeRSTItem* SetStylePreview(WUXElement* field, const char* code, RSTAbstract* table);
  // The item of a field, or null before its first preview.
  SRDRepCodeRSTItem* GetRepCodeItem(const WUXElement* field) const;
  // The description of a style key in a table; empty when either is
  // missing.
  static std::string GetStyleDescription(const char* key, RSTAbstract* table);
  // Makes the Browse button open the code browser for the field, greyed
  // while the program has no browser.
  void AttachBrowse(WUXButton* button, WUXElement* field, int mode);
  // Opens the code browser for the field over its window; nothing without
  // application area or browser.
  void BrowseRepCodes(WUXElement* field, int mode);
  // The browser's pick goes into the field and its style item.
  void RepCodeChosen(WUXElement* field);
  Panel* GetRepCodeBrowser() const { return browser; }
  // Clears the pixmap to white and draws the bitmap file centred in it
  // (cyan shows the background: the colour given or the pixmap's own), or,
  // when it cannot be read, the text centred in black.
  static void DrawBitmapPreview(WUXPixmap* pixmap, const char* bitmap, const XOMColor* background, const char* text);

  // 1 when the area's surround has a neatline.
  int HasNeatline() const;
  // The looked-up texts naming what the element is placed against.
  const char* GetDistanceLabel() const;
  const char* GetBasedOnLabel() const;

  // The Quick Style page.
  void CreateQuickStylePage();
  void FillQuickStyleTable();
  void StoreWorkingStyle();
  void QuickStyleSelected();
  void AddQuickStyle();
  void RemoveQuickStyle();
  // The cell of the selected style was typed over.
  void RenameQuickStyle(const char* text);
  SRDQuickStyle* GetWorkingStyle() const { return workingStyle; }
  YXTTable* GetQuickStyleTable() const { return qsTable; }
  WUXButton* GetAddQuickStyleButton() const { return qsAdd; }
  WUXButton* GetRemoveQuickStyleButton() const { return qsRemove; }
  WUXLabel* GetBasedOnField() const { return qsBasedOn; }
  // What the Help button shows for the selected page: the topic
  // registered for the page and its label, else the tab's own.
  std::string GetPageHelpTopic() const;
  // Makes the row the only highlighted and current one, as a click does.
  void ChooseQuickStyleRow(int row);

  // The Position page.
  void CreatePositionPage();
  // 1: offsets and reference points from the shown element; 0: the
  // offsets read again after a change of unit.
  void LoadPosition(int fromElement);
  // Reactions, offsets and reference points into the element; nothing
  // before the page was shown.
  void ApplyPosition(SRDObject* element);
  // Millimetres into the fields, shown in the page's unit.
  void SetOffsets(double x, double y);
  // The offsets typed, in millimetres.
  double GetOffsetX() const;
  double GetOffsetY() const;
  void SetPositionUnits(const char* units);
  void ResetReactions();
  void OpenAdvancedWindow();
  void LoadReactions();
  void ReadReactions();
  // Builds the preview once, when the page is first shown.
  void BuildPositionPreview();
  void DrawPositionPreview();
  // The offsets from the two rectangles' reference points, in whole
  // millimetres, as a drag leaves them.
  void OffsetsFromPreview();
  int HasPositionPreview() const { return previewBuilt; }
  WUXTextField* GetOffsetField(int y) const { return y ? posY : posX; }
  WUXOptionMenu* GetPositionUnitsMenu() const { return positionUnitsMenu; }
  WUXLabel* GetPositionUnitsLabel() const { return positionUnitsLabel; }
  WUXButton* GetPositionAdvancedButton() const { return advanceButton; }
  WUXPixmap* GetPositionPixmap() const { return previewPixmap; }
  SRDPreviewFrame* GetReferenceFrame() const { return referenceFrame; }
  SRDPreviewFrame* GetElementFrame() const { return elementFrame; }
  Panel* GetPositionAdvancedWindow() const { return advancedPosition; }
  WUXRadioManager* GetReactionRow(int which) const { return reactionRows[which]; }
  // Millimetres per pixel of the preview; 1 before it is built.
  double GetPreviewScale() const { return mmPerPixel; }

 protected:
  // A new Advanced window over the tab's window with OK (user data 1) and
  // Cancel (2) running the callback, and the callback for its pop-down and
  // destruction; null before the tab has a window.
  WUXWindow* MakeAdvancedWindow(const char* name, const char* title, XOMEventCallback buttons, XOMEventCallback gone);
  // Takes down an Advanced window the tab no longer holds: its callbacks to
  // the tab go first, so that its pop-down reaches no one.
  void DestroyAdvancedWindow(WUXWindow* going);

 private:
  static void TargetGoneCB(XOMEvent* event);
  static void PageSwitchCB(XOMEvent* event);
  static void HelpCB(XOMEvent* event);
  static void PagesGoneCB(XOMEvent* event);
  static void QuickStyleCB(XOMEvent* event);
  static void PositionCB(XOMEvent* event);
  static void BrowseCB(XOMEvent* event);
  static void BrowserCB(XOMEvent* event);
  static void AdvancedPositionCB(XOMEvent* event);
  void Unfollow();
  void SetShown(SRDObject* element);
  void CloseBrowser(int now = 0);
  void ForgetPages();
  void CloseAdvancedPosition(int now = 0);
  void MakeWorkingStyle();
  void PlaceElementFrame();
  void PlaceElementAnchorAt(int x, int y);
  void OffsetChanged(int y);

  TYRNMapArea* area;
  SRDQuickStyleManager* manager;
  SRDObject* target = nullptr;
  SRDObject* shown = nullptr;
  SRDQuickStyleList* quickStyles = nullptr;
  int regenerateOnApply;
  // One item per style field, in the order the fields were first shown.
  static constexpr int kMaxStyleFields = 16;
  struct StyleField {
    const WUXElement* field;
    SRDRepCodeRSTItem* item;
  } styleFields[kMaxStyleFields] = {};

  // Quick Style page.
  SRDQuickStyle* workingStyle = nullptr;
  std::string selectedName;
  WUXLabel* qsBasedOn = nullptr;
  WUXButton* qsAdd = nullptr;
  WUXButton* qsRemove = nullptr;
  YXTTable* qsTable = nullptr;
  int storingWorkingStyle = 0;
  int qsRowsFilled = -1;

  // Code browser and the field it was opened for.
  Panel* browser = nullptr;
  WUXElement* browsedField = nullptr;
  struct BrowseEntry {
    const WUXButton* button;
    WUXElement* field;
    int mode;
  } browseEntries[kMaxStyleFields] = {};

  // Position page.
  WUXTextField* posX = nullptr;
  WUXTextField* posY = nullptr;
  WUXOptionMenu* positionUnitsMenu = nullptr;
  WUXLabel* positionUnitsLabel = nullptr;
  WUXButton* advanceButton = nullptr;
  WUXPixmap* previewPixmap = nullptr;
  WUXWindow* pagesWindow = nullptr;
  WUXDrawContext* previewContext = nullptr;
  UpdateUnitsWidget* positionUnits = nullptr;
  SRDPreviewFrame* referenceFrame = nullptr;
  SRDPreviewFrame* elementFrame = nullptr;
  int elementSize[2] = {50, 50};
  int previewBuilt = 0;
  int loadingPosition = 0;
  double keptOffset[2] = {0, 0};
  double carried[2] = {0, 0};
  double mmPerPixel = 1.0;
  double pixelsPerMm = 1.0;
  // Taking the shown element's reactions until the Advanced window was
  // confirmed; then moved, resized, rescaled as chosen.
  int takeShownReactions = 1;
  int chosenReactions[3] = {0, 0, 0};
  Panel* advancedPosition = nullptr;
  WUXRadioManager* reactionRows[3] = {};
};

// The window of an Advanced button: a toolkit window titled by a message
// key with OK, Cancel and Help; OK sends PANApplyEvent and ends the panel.
class ZYQ_API AdvanceWindow : public Panel {
 public:
  AdvanceWindow(WUXParent* parent, const char* titleKey, int modal, const char* helpTopic);
  ~AdvanceWindow() override;
  const char* GetClassName() const override { return "AdvanceWindow"; }
  void Apply() override;

 private:
  static void ButtonCB(XOMEvent* event);
  std::string helpTopic;
};

// What the element's factory calls to make the tab of its kind.
using SRDElementTabMaker = SurroundElementTab* (*)(TYRNMapArea* area, WUXParent* owner, const char* title, int modal,
                                                   SRDObject* element, SRDQuickStyleManager* manager, int withApply,
                                                   int regenerateOnApply);
// A tab for the elements of that class (its GetClassName); a second maker
// for the same class replaces the first, null removes it.
ZYQ_API void SRDRegisterElementTab(const char* elementClass, SRDElementTabMaker maker);
// The maker registered for the element's class, or null: no tab.
ZYQ_API SRDElementTabMaker SRDFindElementTab(const char* elementClass);
