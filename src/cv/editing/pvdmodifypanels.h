// The panels the drawing tool bar's "More Colors..." opens: a full colour
// chooser for lines, text, symbols, fills and patterns, and for a
// pseudo-colour layer a chooser among its colour-table entries. The colour
// becomes the map's current colour of its kind and, for selected shapes,
// the colour of each shape's own style in its layer's working table.
#pragma once

#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class SelectionIterator;
class TYRNColor;
class TYRNMap;
class TYRNMapVectorLayer;
class TYRNPCT;
class WUXDrawContext;
class WUXPixmap;
class WUXTextField;
class XOMEvObject;
class YXTColorPanel;
class YXTTable;
class XOMColor;
struct ARTPart_t;
struct ARTStyle_t;
struct OMXColor2_t;

// Colour kinds: 0 line, 1 text, 2 polygon fill, 3 polygon pattern, 4
// symbol.
class ZYQ_API PVDModifyPropertiesPanel : public Panel {
 public:
  PVDModifyPropertiesPanel(WUXParent* parent, XOMEvObject* target, TYRNMap* map, int kind, void* popupArgument);
  ~PVDModifyPropertiesPanel() override;
  const char* GetClassName() const override { return "PVDModifyPropertiesPanel"; }

  // Recolours each selected shape's style (a shared style is first copied
  // into the layer's working table under the shape's id; a shape without
  // one gets a default style), or with nothing selected only the map's
  // current colour. The number of selected shapes.
  int ApplyToSelection();
  void Apply() override { ApplyToSelection(); }

  virtual void ApplyToStyle(TYRNMapVectorLayer* layer, int shapeId, ARTStyle_t* style, int partIndex) = 0;
  virtual void TakeColorFromShape(int layerId, int shapeId) = 0;
  virtual void CreateDefaultStyle(RSTAbstract* rst, int repCode, int group) = 0;

  XOMEvObject* GetTarget() const { return target; }
  TYRNMap* GetMap() const { return map; }
  int GetKind() const { return kind; }

 protected:
  // The part a style of the panel's kind is changed in, or null.
  virtual ARTPart_t* FindKindPart(RSTAbstract* rst, ARTStyle_t* style);

  XOMEvObject* target = nullptr;
  TYRNMap* map = nullptr;
  int kind = 0;
  SelectionIterator* iterator = nullptr;
  void* popupArgument = nullptr;
};

class ZYQ_API PVDModifyColorPanel : public PVDModifyPropertiesPanel {
 public:
  // The chooser starts in the colour given, else the map's current colour
  // of the kind. A button given gets the chosen colour's picture.
  PVDModifyColorPanel(WUXParent* parent, XOMEvObject* target, TYRNMap* map, int kind, void* popupArgument,
                      XOMEvObject* button, int layerFlag, const TYRNColor* colour);
  ~PVDModifyColorPanel() override;
  const char* GetClassName() const override { return "PVDModifyColorPanel"; }

  void Popup() override;
  void ApplyToStyle(TYRNMapVectorLayer* layer, int shapeId, ARTStyle_t* style, int partIndex) override;
  void TakeColorFromShape(int layerId, int shapeId) override;
  // A solid line.
  void CreateDefaultStyle(RSTAbstract* rst, int repCode, int group) override;
  YXTColorPanel* GetChooser() const { return chooser; }
  XOMEvObject* GetButton() const { return button; }

 protected:
  // The chooser's colour as the output devices take it.
  int ChosenColour(OMXColor2_t* colour) const;

 private:
  static void ChooserChangedCB(XOMEvent* event);
  static void ChooserClosedCB(XOMEvent* event);
  static void ChooserGoneCB(XOMEvent* event);
  void ReleaseChooser();

  YXTColorPanel* chooser = nullptr;
  XOMEvObject* button = nullptr;
};

class ZYQ_API PVDModifyFillColorPanel : public PVDModifyColorPanel {
 public:
  using PVDModifyColorPanel::PVDModifyColorPanel;
  const char* GetClassName() const override { return "PVDModifyFillColorPanel"; }
  // A fill with a red solid outline.
  void CreateDefaultStyle(RSTAbstract* rst, int repCode, int group) override;

 protected:
  ARTPart_t* FindKindPart(RSTAbstract* rst, ARTStyle_t* style) override;
};

// A chooser among the entries of a colour table: the entries are listed
// in a table and drawn as a strip of boxes under it; a click on the strip,
// a row or a typed breakpoint picks one, and Apply makes its colour the
// map's current colour of the kind.
class ZYQ_API PVDPCTPanel : public Panel {
 public:
  // The source is the object whose "PCT" child is shown; the entry of the
  // given colour (else entry 0) starts picked.
  PVDPCTPanel(TYRNObject* viewWindow, WUXParent* parent, int kind, TYRNObject* source, const TYRNColor* colour,
              void* popupArgument);
  ~PVDPCTPanel() override;
  const char* GetClassName() const override { return "PVDPCTPanel"; }

  void Apply() override;
  void Popup() override;

  // Picks entry i (nothing for an entry outside the table or the one
  // picked already).
  void SelectEntry(int index);
  // Picks the lowest entry whose breakpoint is not below the value when
  // the picked one lies above it, else the highest not above it.
  void FindValue(double value);
  // The entry under x on the strip, or -1.
  int EntryAt(int x) const;
  int GetCurrentEntry() const { return current; }
  TYRNPCT* GetPCT() const { return pct; }
  WUXPixmap* GetStrip() const { return strip; }
  WUXPixmap* GetNewColourSwatch() const { return newSwatch; }
  WUXTextField* GetValueField() const { return valueField; }
  YXTTable* GetTable() const { return table; }

 private:
  void Build(const XOMColor& start);
  void FillTable();
  void DrawStrip();
  void DrawMarker();
  int BoxWidth() const;
  void Unwatch();
  static void OkCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);
  static void GoneCB(XOMEvent* event);
  static void ChangedCB(XOMEvent* event);
  static void StripCB(XOMEvent* event);
  static void ValueCB(XOMEvent* event);
  static void RowCB(XOMEvent* event);

  WUXPixmap* strip = nullptr;
  WUXPixmap* oldSwatch = nullptr;
  WUXPixmap* newSwatch = nullptr;
  WUXDrawContext* context = nullptr;
  YXTTable* table = nullptr;
  WUXTextField* valueField = nullptr;
  TYRNObject* source = nullptr;
  TYRNPCT* pct = nullptr;
  int current = -1;
  TYRNObject* viewWindow = nullptr;
  int kind = 0;
  int selecting = 0;
  int shownRows = -1;
};

// Makes these the colour panels the viewer opens; safe to call again.
ZYQ_API void PVDInstallModifyPanels();
