// The "Text Editing Tools" panel of a viewer window and its "Text Edition"
// dialog: tool buttons, the selected text style's size, angle and
// alignment, the tree of the style table's codes with a preview. The panel
// edits nothing itself; its buttons send the text events the text manager
// listens to, and the manager drives it through the calls below.
#pragma once

#include <string>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class RSTPreview;
class TextGuiEdition;
class WUXArea;
class WUXButton;
class WUXElement;
class WUXLabel;
class WUXOptionMenu;
class WUXParent;
class WUXPixmap;
class WUXTextBlock;
class WUXTextField;
class WUXWindow;
class YXTTree;
class YXTTreeItem;

// The code a tree item stands for (kind 2 for a representation code).
struct TextGuiRepCode {
  int kind = -1;
  int id = -1;
  std::string name;
};

// The window comes and goes during the life of this object: Close destroys it and Show builds it
// again. Widget pointers are therefore null in between, and methods test them or active before
// use.
class ZYQ_API TextGui : public XOMEvObject {
 public:
  // Buttons by number: 1 Text, 2 Text Edition, 3 Text Import, 4 Curved,
  // 5 Smooth Curved, 6 Straighten.
  enum { kButtons = 6 };

  // Builds at once. The limit is the greatest length in bytes that ImportFile accepts.
  TextGui(WUXParent* parent, int importLimit);
  ~TextGui() override;
  const char* GetClassName() const override { return "TextGui"; }

  void Build();
  void Destroy();
  void Show();
  void Hide();
  void Close();
  void ShowDetails(int show);

  void SetRST(RSTAbstract* rst);
  RSTAbstract* GetRST() const { return rst; }
  void FillTree();
  void ClearTree();
  void RefreshTree();
  // Returns a position among the items below the table item, or -1; it holds just until the tree
  // is refilled.
  int FindFirstTextRepCode();
  int SelectRepCode(const char* name);
  void SelectFirstTextRepCode();
  // A null name asks for the first text code when not exactly one item is selected, which also
  // applies it.
  void ShowRepCodeInfo(const char* name, double degrees, int enable);
  int GetSelectedCount() const;
  // Fills out and returns 1 when exactly one code item is selected; otherwise returns 0.
  int GetSelectedRepCode(TextGuiRepCode* out) const;

  void SetAngle(double degrees);
  void AngleUp(double step);
  void AngleDown(double step);
  void EnableAngle();
  void DisableAngle();
  // Type 0 is left, 1 middle, 2 right and 3 justify; width counts for 3 alone.
  void SetJustification(int type, double width);
  void UpdateValues();
  void UpdateUnits();
  void ShowSelectedStyle();

  void EnableButton(int button, int pressed);
  void SetButtonSensitive(int button, int sensitive);
  void DisableButtons(int sensitive);

  void GetSettings(double* angle, double* size, double* width, int* type, const char** text, int* source) const;
  void SetText(const char* text);
  void SetTextSource(int source) { textSource = source; }
  void ShowMessage(const char* text);
  const std::string& LastMessage() const { return lastMessage; }

  void SendApply();
  void SendCurved();
  void SendSmooth();
  void SendStraighten();
  void SendSetMode();
  void SetBusy(int cursor);

  void OpenTextBlockEditor();
  void ChooseImportFile();
  void ImportFile(const char* name);
  // The Text Edition dialog's OK: its text becomes the panel's, applied
  // as one undo step.
  void TextBlockEdit(const char* text);

  // Sets the flag and nothing else: no window is made or removed.
  void SetActive(int on) { active = on; }
  int IsActive() const { return active; }
  int DetailsShown() const { return detailsShown; }
  // In radians, unlike SetAngle, which takes degrees; it may be negative.
  double GetAngle() const { return angle; }
  double GetSize() const { return size; }
  int GetJustificationType() const { return justificationType; }
  double GetJustificationWidth() const { return justificationWidth; }
  int GetTextLength() const { return textLength; }
  // Null when no text was set, "" when an empty one was. The pointer lasts until the next change
  // of the text.
  const char* GetText() const { return text.empty() && !hasText ? nullptr : text.c_str(); }
  int GetTextSource() const { return textSource; }
  WUXWindow* GetWindow() const { return window; }
  YXTTree* GetTree() const { return tree; }
  // Takes numbers from 1, so button 1 is buttons[0]. Other numbers give null, as does a button
  // while there is no window.
  WUXButton* GetButton(int button) const { return button >= 1 && button <= kButtons ? buttons[button - 1] : nullptr; }
  WUXButton* GetApplyButton() const { return applyButton; }
  WUXButton* GetMoreButton() const { return moreButton; }
  WUXTextField* GetAngleField() const { return angleField; }
  WUXOptionMenu* GetAngleUnits() const { return angleUnits; }
  WUXLabel* GetSizeLabel() const { return sizeLabel; }
  WUXLabel* GetAlignmentLabel() const { return alignmentLabel; }
  WUXLabel* GetWidthLabel() const { return widthLabel; }
  WUXLabel* GetMessageLabel() const { return messageLabel; }
  WUXLabel* GetSizeUnitsLabel() const { return sizeUnits; }
  WUXPixmap* GetPreviewPixmap() const { return previewPixmap; }
  TextGuiEdition* GetEdition() const { return edition; }
  void GetFullSize(int* w, int* h) const { *w = fullWidth, *h = fullHeight; }
  void GetCollapsedSize(int* w, int* h) const { *w = collapsedWidth, *h = collapsedHeight; }

 private:
  double UnitFactor() const;
  YXTTreeItem* TextItemNamed(const char* name, int wantedKind) const;
  void Select(YXTTreeItem* item);
  void ForgetWindow();
  static void ButtonCB(XOMEvent* event);
  static void AngleCB(XOMEvent* event);
  static void TreeCB(XOMEvent* event);
  static void WindowCB(XOMEvent* event);
  static void FileChosenCB(XOMEvent* event);
  static void FilePanelGoneCB(XOMEvent* event);

  WUXParent* parent;
  WUXWindow* window = nullptr;
  WUXButton* buttons[kButtons] = {};
  WUXLabel* sizeLabel = nullptr;
  WUXLabel* sizeUnits = nullptr;
  WUXTextField* angleField = nullptr;
  WUXOptionMenu* angleUnits = nullptr;
  WUXLabel* alignmentLabel = nullptr;
  WUXLabel* widthLabel = nullptr;
  WUXLabel* widthUnits = nullptr;
  WUXLabel* messageLabel = nullptr;
  // The factor of the last UpdateValues; conversions ask UnitFactor() for the current one.
  double unitFactor = 1.0;
  double size = 0;
  // Radians, between minus and plus one full turn.
  double angle = 0;
  double justificationWidth = 0;
  int justificationType = 0;
  YXTTree* tree = nullptr;
  // The table's item, owned by the tree and deleted with its root. It is set just while the tree
  // is filled.
  YXTTreeItem* rstItem = nullptr;
  WUXPixmap* previewPixmap = nullptr;
  // Owned here and deleted in ForgetWindow, unlike the widgets around it.
  RSTPreview* preview = nullptr;
  WUXArea* toolBarArea = nullptr;
  WUXArea* infoArea = nullptr;
  WUXArea* treeArea = nullptr;
  WUXArea* previewArea = nullptr;
  WUXButton* applyButton = nullptr;
  WUXButton* moreButton = nullptr;
  WUXButton* closeButton = nullptr;
  WUXButton* helpButton = nullptr;
  // Not owned. It outlives Destroy, so that a rebuilt window shows the same table.
  RSTAbstract* rst = nullptr;
  // Owned; null until the dialog is first opened.
  TextGuiEdition* edition = nullptr;
  // The file panel while it is open, else null.
  XOMEvObject* filePanel = nullptr;
  std::string text;
  // Tells an empty text from none, which the string alone cannot.
  int hasText = 0;
  int textLength = 0;
  int importLimit;
  // Client sizes measured at the end of Build, between which ShowDetails switches.
  int fullWidth = 0, fullHeight = 0;
  int collapsedWidth = 0, collapsedHeight = 0;
  int detailsShown = 1;
  // Set by FillTree, so that ClearTree deletes a root just when one was made.
  int treeFilled = 0;
  // 1 from Build until Destroy unless SetActive changes it; most calls do nothing while it is 0.
  int active = 1;
  // 2 after the dialog was opened, 3 after an import, or what SetTextSource was given.
  int textSource = 0;
  std::string lastMessage;
};

// Edits a text apart from the panel's. Nothing reaches the panel until OK, which hands it over
// through TextBlockEdit; Cancel just closes the window, which is kept for the next Open.
class ZYQ_API TextGuiEdition : public XOMEvObject {
 public:
  TextGuiEdition(WUXParent* parent, TextGui* panel);
  ~TextGuiEdition() override;
  const char* GetClassName() const override { return "TextGuiEdition"; }

  void Open(const char* text);
  void Close();
  void FitTextBlock();
  WUXWindow* GetWindow() const { return window; }
  WUXTextBlock* GetTextBlock() const { return block; }

 private:
  static void EventCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  WUXTextBlock* block = nullptr;
  WUXArea* area = nullptr;
  std::string text;
  // The owner, which deletes this dialog and so outlives it.
  TextGui* panel;
  int blockWidth = 0, blockHeight = 0;
};
