// The pseudo-colour table editor of a pseudo-colour map layer: a table of
// the entries with a colour selector and the predefined tables on one
// tab; on the other a 256-colour ramp, a data range picked on the image's
// histogram and the mapping of the one onto the other, shifted and
// wrapped, with a colour for the values outside. Every edit goes into
// the layer's table at once as an undo step; Cancel puts back the table
// of the moment the editor was opened.
#pragma once

#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "base/render/objects/tyrnpct.h"
#include "platform/export/zyqapi.h"

class ColorPanel;
class TYRNColorSelect;
class TYRNMapLayerPort;
class TYRNMapPCTLayer;
class TYRNRasterLayer;
class WUXArea;
class WUXButton;
class WUXDrawContext;
class WUXLabel;
class WUXOptionMenu;
class WUXPixmap;
class WUXRadioButton;
class WUXSlider;
class WUXTextField;
class WUXWindow;
class XOMEvent;
class YXTTabControl;
class YXTTable;

class ZYQ_API PCTEditPanel : public TYRNObject {
 public:
  // One colour of a ramp or of the target table.
  struct Colour {
    unsigned char red = 0, green = 0, blue = 0;
    bool operator==(const Colour& o) const { return red == o.red && green == o.green && blue == o.blue; }
    bool operator!=(const Colour& o) const { return !(*this == o); }
  };
  enum { kLeft = 0, kRight = 1 };

  explicit PCTEditPanel(TYRNMapPCTLayer* layer);
  ~PCTEditPanel() override;
  const char* GetClassName() const override { return "PCTEditPanel"; }

  // Keeps the table's entries for Cancel and pops the window up.
  void Popup();
  void Close();
  // The entries of the opening back into the table, then Close.
  void Cancel();
  // Writes the table into the image's file: into the table's own segment
  // of that file, else into a new one; asDefault also names it the
  // image's default table. 0 after the warning of what stood in the way.
  int Save(int asDefault);

  // ---- Single Value ----
  // Smooth 3, Stepped 1, Gray Ramp 4, Random 2 over the data range.
  void UsePredefined(int kind);
  // A row only (add 0) or one more (add 1); -1 clears the choice.
  void SelectRow(int row, int add);
  const std::vector<int>& GetSelectedRows() const { return selected; }
  void InsertBeforeSelected();
  void DeleteSelected();
  // The colour selector's colour into every selected entry.
  void ApplyColour();
  // A typed cell: column 1 the value, 2 to 4 red, green and blue.
  void EditCell(int column, int row, const char* text);
  // The row of the value under the viewer's cursor, highlighted.
  void TrackCursor();
  // The row a value falls in: the last entry not above it.
  int RowOfValue(double value) const;

  // ---- Range-based ----
  // 3 smooth, 1 stepped, 4 grey, 2 random, 14 the table of the opening.
  void UseStandardRamp(int kind);
  void SetCustom(int on);
  void SetFirstColour(const Colour& c);
  void SetLastColour(const Colour& c);
  void Interpolate();
  // Positions 0 to 255; a marker moved across the other swaps with it.
  void SetColourMarker(int which, int position);
  void SetHistogramMarker(int which, int position);
  // What a typed marker field does: the marker moves to the value's place.
  void TypeColourMarker(int which, const char* text);
  void TypeHistogramMarker(int which, const char* text);
  // 0 black, 1 white, 2 ignore.
  void SetOutsideMode(int mode);
  void Map();
  // Moves the target range by the steps (negative: left) and maps again.
  void Shift(int steps);
  // 0 Map, 1 Compress, 2 Stretch.
  int GetMapKind() const;

  double PositionToValue(int position) const;
  int ValueToPosition(double value) const;

  TYRNPCT* GetTable() const { return table; }
  TYRNMapPCTLayer* GetMapLayer() const { return mapLayer; }
  const std::vector<TYRNPCTEntry>& GetSavedEntries() const { return saved; }
  const Colour* GetRamp() const { return ramp; }
  const Colour* GetTarget() const { return target; }
  int GetColourMarker(int which) const { return colourMarker[which]; }
  int GetHistogramMarker(int which) const { return histMarker[which]; }
  int GetTargetLow() const { return low; }
  int GetTargetHigh() const { return high; }
  int IsWrapped() const { return wrap; }
  int GetRampKind() const { return rampKind; }

  WUXWindow* GetWindow() const { return window; }
  YXTTabControl* GetTabs() const { return tabs; }
  YXTTable* GetEntryTable() const { return entryTable; }
  TYRNColorSelect* GetColourSelector() const { return selector; }
  WUXPixmap* GetRampStrip() const { return rampStrip; }
  WUXPixmap* GetHistogramStrip() const { return histStrip; }
  WUXPixmap* GetPreviewStrip() const { return previewStrip; }
  WUXButton* GetMapButton() const { return mapButton; }
  WUXLabel* GetRangeLabel() const { return rangeLabel; }
  WUXSlider* GetShiftSlider() const { return shiftSlider; }

  // What the editor's own table view draws: the entry's swatch, the
  // selected rows' outline.
  void DrawEntryCell(WUXDrawContext* context, int column, int row, int x, int y, int w, int h);
  // A press in the table view on a row.
  void RowClicked(int row, int add);

 private:
  void Build();
  void BuildSingleTab();
  void BuildRangeTab();
  void Bind(TYRNPCT* next);
  void FindImage();
  void TakeEntries(const std::vector<TYRNPCTEntry>& entries, const char* undoLabel);
  std::vector<TYRNPCTEntry> Entries() const;
  void SampleTable(Colour* into) const;
  void FillTableView();
  void ShowSelectedColour();
  void ShowTab();
  void ShowMarkerFields();
  void ShowRangeLabel();
  void ShowMapKind();
  void MoveMarker(int* markers, int which, int position);
  void DrawRamp();
  void DrawHistogram();
  void DrawPreview();
  void DrawSwatch(WUXPixmap* swatch, const Colour& c);
  void StripPress(WUXPixmap* strip, int x, int y);
  void StripMotion(int x);
  void StripRelease(WUXPixmap* strip);
  void OpenColourPanel(int last);
  static void ControlCB(XOMEvent* event);
  static void StripCB(XOMEvent* event);
  static void TableCB(XOMEvent* event);
  static void LayerCB(XOMEvent* event);
  static void ColourPanelCB(XOMEvent* event);

  TYRNMapPCTLayer* mapLayer = nullptr;
  TYRNMapLayerPort* tablePort = nullptr;
  TYRNPCT* table = nullptr;
  TYRNRasterLayer* image = nullptr;
  XOMEvObject* app = nullptr;
  std::vector<TYRNPCTEntry> saved;
  double firstEntryValue = 0, lastEntryValue = 0;
  double dataMin = 0, dataMax = 255;
  // The image's histogram from its leftmost to its rightmost used bin.
  std::vector<int64_t> counts;
  int binSpan = 256;
  Colour ramp[256];
  Colour target[256];
  std::vector<int> selected;
  int holdColour = 0;
  int colourMarker[2] = {0, 255};
  int histMarker[2] = {0, 255};
  int low = 0, high = 255;
  int wrap = 0;
  int rampKind = 3;
  int custom = 0;
  int standard = 1;
  Colour first{0, 0, 0}, last{255, 255, 255};
  Colour outside{0, 0, 0};
  int outsideMode = 0;
  int sliderValue = 0;
  // The marker a drag holds: the strip and its index, none when null.
  WUXPixmap* dragStrip = nullptr;
  int dragging = -1;
  int changing = 0;
  int closing = 0;

  WUXWindow* window = nullptr;
  YXTTabControl* tabs = nullptr;
  WUXArea* singleTab = nullptr;
  WUXArea* rangeTab = nullptr;
  YXTTable* entryTable = nullptr;
  TYRNColorSelect* selector = nullptr;
  WUXButton* holdButton = nullptr;
  WUXButton* saveButtons[2] = {};
  WUXRadioButton* standardRadio = nullptr;
  WUXRadioButton* customRadio = nullptr;
  WUXArea* standardArea = nullptr;
  WUXArea* customArea = nullptr;
  WUXPixmap* firstSwatch = nullptr;
  WUXPixmap* lastSwatch = nullptr;
  WUXPixmap* rampStrip = nullptr;
  WUXPixmap* histStrip = nullptr;
  WUXPixmap* previewStrip = nullptr;
  WUXDrawContext* contexts[5] = {};
  WUXTextField* colourFields[2] = {};
  WUXTextField* histFields[2] = {};
  WUXOptionMenu* outsideMenu = nullptr;
  WUXButton* mapButton = nullptr;
  WUXLabel* rangeLabel = nullptr;
  WUXSlider* shiftSlider = nullptr;
  ColorPanel* colourPanel = nullptr;
  int panelForLast = 0;
};

// The "EditPCT" command's entry: the layer's one editor, built when
// missing, its entries kept anew and popped up; nothing for a layer
// without a table.
ZYQ_API void TYRNOpenPCTEditor(TYRNObject* layer);
// Fills the raster tool hook of the command.
ZYQ_API void TYRNInstallPCTEditor();
