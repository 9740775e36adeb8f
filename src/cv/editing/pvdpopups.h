// The small pop-up grids of the drawing tool bar's colour and style
// buttons: a colour palette, a grey scale, a layer's colour-table entries,
// the one colour of a bitmap layer, and the styles of the system style
// table. One click on a cell, None or More records the choice, sends a
// Select event and closes the grid; the caller reads the choice.
#pragma once

#include <vector>

#include "base/xom/color.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class TYRNObject;
class TYRNPCT;
class WUXArea;
class WUXImage;
class WUXParent;
class WUXPixmap;
class WUXPixmapButton;
class WUXWindow;
struct ARTStyle_t;

class ZYQ_API PVDPopupWindow : public XOMEvObject {
 public:
  // The shell at the parent's position plus (x, y), with its frame and a
  // 90 x 72 drawing area named "<name>|PVDPopupP".
  PVDPopupWindow(WUXParent* parent, const char* name, int x, int y);
  ~PVDPopupWindow() override;
  PVDPopupWindow(const PVDPopupWindow&) = delete;
  PVDPopupWindow& operator=(const PVDPopupWindow&) = delete;
  const char* GetClassName() const override { return "PVDPopupWindow"; }

  // Shows the grid; losing the focus or a close request closes it.
  void Popup();
  // Hides the grid and sends a Popdown event, once for each Popup;
  // callers destroy it then.
  void Popdown();

  WUXPixmapButton* AddNoneButton(int x, int y, const char* label);
  WUXPixmapButton* AddMoreButton(int x, int y, const char* label);
  WUXPixmapButton* AddCellButton(int x, int y, WUXImage* picture);
  // A black line above the More button, drawn whenever the area is shown.
  void SetSeparator(int x, int y);

  // -1 nothing chosen or None, 0 a cell, 1 More.
  int GetResult() const { return result; }
  // The index of the chosen button among the buttons (None first when
  // there is one); -1 before a cell was chosen.
  int GetChosenIndex() const { return chosenIndex; }
  WUXImage* GetChosenPicture() const { return chosenPicture; }
  int GetRows() const { return rows; }
  int GetColumns() const { return columns; }
  WUXWindow* GetWindow() const { return window; }
  WUXPixmap* GetDrawingArea() const { return area; }
  const std::vector<WUXPixmapButton*>& GetButtons() const { return buttons; }
  WUXPixmapButton* GetNoneButton() const { return noneButton; }
  WUXPixmapButton* GetMoreButton() const { return moreButton; }
  // The button shown pressed at the start, or null.
  WUXPixmapButton* GetPressedButton() const;

 protected:
  // The cell button of an entry; the entries' pictures are the popup's.
  void AddEntryPictures(WUXImage* swatch, WUXImage* buttonPicture);
  void Choose(WUXPixmapButton* button);
  void PressButton(int index);
  void SizeArea(int width, int height);
  int ButtonWidth(const char* label) const;

  WUXWindow* window = nullptr;
  WUXArea* frame = nullptr;
  WUXPixmap* area = nullptr;
  std::vector<WUXImage*> swatches;
  std::vector<WUXImage*> buttonPictures;
  std::vector<WUXPixmapButton*> buttons;
  WUXPixmapButton* noneButton = nullptr;
  WUXPixmapButton* moreButton = nullptr;
  int chosenIndex = -1;
  int result = -1;
  WUXImage* chosenPicture = nullptr;
  int rows = 5;
  int columns = 5;
  int separatorX = -1;
  int separatorY = -1;

 private:
  static void ButtonCB(XOMEvent* event);
  static void CloseCB(XOMEvent* event);
  static void RealizeCB(XOMEvent* event);
  void DrawSeparator();
  WUXParent* parent = nullptr;
  int registered = 0;
  int shown = 0;
};

class ZYQ_API PVDColorPopupWindow : public PVDPopupWindow {
 public:
  // The 7 x 7 palette (-1 rows or columns mean 7; 50 cells or more become
  // 7 x 7); the cell of the given colour is pressed, the first without one.
  PVDColorPopupWindow(WUXParent* parent, const char* name, int x, int y, int kind, const XOMColor* colour, int rows,
                      int columns, int withNone, int withMore);
  ~PVDColorPopupWindow() override = default;
  const char* GetClassName() const override { return "PVDColorPopupWindow"; }

  int GetKind() const { return kind; }
  // The colour of the chosen entry, or null when none was chosen.
  const XOMColor* GetChosenColor() const;
  const std::vector<XOMColor>& GetColors() const { return colours; }

 protected:
  // For the kinds that fill their own entries.
  PVDColorPopupWindow(WUXParent* parent, const char* name, int x, int y, int kind);
  void AddNoneEntry();
  void AddEntry(const XOMColor& colour, int swatchWidth, int pictureKind);
  // Lays out a grid of 16-pixel cells of the given entries as the palette.
  void LayOutGrid(int withNone, int withMore, const XOMColor* colour);

  int kind = 0;
  std::vector<XOMColor> colours;
};

class ZYQ_API PVDColorBitmapPopupWindow : public PVDColorPopupWindow {
 public:
  PVDColorBitmapPopupWindow(WUXParent* parent, const char* name, int x, int y, int kind, const XOMColor* colour,
                            int withNone);
  const char* GetClassName() const override { return "PVDColorBitmapPopupWindow"; }
};

class ZYQ_API PVDGreyPopupWindow : public PVDColorPopupWindow {
 public:
  PVDGreyPopupWindow(WUXParent* parent, const char* name, int x, int y, int kind, const XOMColor* colour, int withNone,
                     int withMore);
  const char* GetClassName() const override { return "PVDGreyPopupWindow"; }
};

class ZYQ_API PVDPCTPopupWindow : public PVDColorPopupWindow {
 public:
  // The entries of the layer's colour table; More appears only when they
  // do not fit the grid.
  PVDPCTPopupWindow(WUXParent* parent, const char* name, int x, int y, int kind, TYRNObject* layer,
                    const XOMColor* colour, int withNone, int withMore);
  const char* GetClassName() const override { return "PVDPCTPopupWindow"; }
  TYRNPCT* GetPCT() const { return pct; }
  // The colour table a layer shows: its "PCT" child, or that child's own.
  static TYRNPCT* LayerPCT(TYRNObject* layer);

 private:
  TYRNObject* layer = nullptr;
  TYRNPCT* pct = nullptr;
};

class ZYQ_API PVDStylePopupWindow : public PVDPopupWindow {
 public:
  // The styles of the kind's type from the system table "zyq.rst" (or the
  // table given), as 29 x 29 previews.
  PVDStylePopupWindow(WUXParent* parent, const char* name, int x, int y, int kind, const ARTStyle_t* current,
                      RSTAbstract* table = nullptr);
  ~PVDStylePopupWindow() override;
  const char* GetClassName() const override { return "PVDStylePopupWindow"; }

  // The style of the chosen cell; null when nothing was chosen or the
  // cell shows no style.
  ARTStyle_t* GetChosenStyle() const;
  RSTAbstract* GetTable() const { return table; }
  int GetKind() const { return kind; }
  const std::vector<int>& GetCodes() const { return codes; }

 private:
  RSTAbstract* table = nullptr;
  int ownsTable = 0;
  std::vector<int> codes;
  int kind = 0;
};

// Makes these grids the drawing tool bar's pop-ups; safe to call again.
ZYQ_API void PVDInstallPopups();
