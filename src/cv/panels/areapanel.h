// The properties panel of one map area: its description, outline and map
// scale (General), its place and size on the paper with scale factor and
// priority (Layout), and its projection, ground extents and visual clipping
// (Projection/Extents). The user edits freely; Apply or OK change the area
// as one undo step.
#pragma once

#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"

class TYRNGeoref;
class TYRNMap;
class TYRNMapArea;
class WUXButton;
class WUXCheckBox;
class WUXElement;
class WUXLabel;
class WUXOptionMenu;
class WUXPixmap;
class WUXTextField;
class WUXWindow;
class XOMEvent;

// What the Projection/Extents page asks of the georeferencing editor and
// of the clip-region editor, which their own subsystems make. A null entry
// takes the default or leaves that part out: without an editor maker the
// page holds the toolkit's georeferencing editor, without a clip editor
// "Define Clip Region..." is greyed.
struct AreaPanelHooks {
  // The georeferencing editor element on the copy, with its options.
  WUXElement* (*makeGeoEdit)(WUXParent* page, const char* name, TYRNGeoref* copy, int options);
  // A clip-region editor on the window and the area, shown; it sends its
  // destroy event (code 6) when it goes.
  TYRNObject* (*makeClipEditor)(WUXWindow* parent, TYRNMapArea* area);
  void (*popupClipEditor)(TYRNObject* editor);
  // 1 when the user defined a region in the editor.
  int (*regionDefined)(TYRNObject* editor);
  // The area's layers changed under the open editor.
  void (*rebuildLayerList)(TYRNObject* editor);
};
// Answers the table installed before; null installs none.
ZYQ_API const AreaPanelHooks* AreaPanelSetHooks(const AreaPanelHooks* hooks);

class ZYQ_API AreaPropertiesPanel : public PropertiesPanel {
 public:
  AreaPropertiesPanel(TYRNMapArea* area, WUXParent* viewer, const char* title, TYRNObject* editor);
  ~AreaPropertiesPanel() override;
  const char* GetClassName() const override { return "AreaPropertiesPanel"; }
  void DestroyRespond() override;

  void Apply() override;
  // Every event of the area shows its state again; edits not yet applied
  // give way.
  void Update(XOMEvent*) override { UpdateFromModel(); }
  void BuildPages() override;

  void UpdateFromModel();
  // flag 1 loads the page from the area; 0 follows the user's choices.
  void UpdateGeneralPage(int flag);
  void UpdateLayoutPage(int flag);
  // A custom scale that is no positive number becomes the area's again.
  void CheckScaleText();
  void RefreshPreview();
  void DrawPreview(WUXPixmap* pixmap);
  void UpdateClipControls();
  void DefineClipRegion();
  void SetClipEnabled(int flag);

  TYRNMapArea* GetArea() const { return area; }
  TYRNGeoref* GetGeorefCopy() const { return georefCopy; }
  TYRNObject* GetClipEditor() const { return clipEditor; }
  double GetUnitFactor() const { return unitFactor; }
  // The edited position and size on the paper, in millimetres.
  double GetLeft() const { return left; }
  double GetBottom() const { return bottom; }
  double GetWidth() const { return width; }
  double GetHeight() const { return height; }

 private:
  void BuildGeneralPage();
  void BuildLayoutPage();
  void BuildProjectionPage();
  void StopWatching();
  void OnGeorefChanged(XOMEvent* event);
  void OnClipEditorDestroyed();
  // The scale the user chose: the preset's number or the custom field's.
  const char* ChosenScaleText() const;
  static void OnAreaRemoved(XOMEvent* event);
  static void MapGoneCB(XOMEvent* event);
  static void ClipControlsCB(XOMEvent* event);
  static void ScaleMenuCB(XOMEvent* event);
  static void ScaleFieldCB(XOMEvent* event);
  static void UnitsMenuCB(XOMEvent* event);
  static void PositionFieldCB(XOMEvent* event);
  static void ExposeCB(XOMEvent* event);
  static void GeorefChangedCB(XOMEvent* event);
  static void DefineClipCB(XOMEvent* event);
  static void ClipEditorGoneCB(XOMEvent* event);
  static void EditorGoneCB(XOMEvent* event);
  void DestroyGeorefCopy();

  TYRNMapArea* area;
  TYRNMap* map = nullptr;
  int priority = 0;
  TYRNObject* clipEditor = nullptr;
  WUXTextField* descriptionField = nullptr;
  WUXOptionMenu* scaleMenu = nullptr;
  WUXTextField* scaleField = nullptr;
  WUXCheckBox* outlineBox = nullptr;
  WUXPixmap* generalPreview = nullptr;
  WUXTextField* leftField = nullptr;
  WUXTextField* bottomField = nullptr;
  WUXTextField* widthField = nullptr;
  WUXTextField* heightField = nullptr;
  WUXOptionMenu* unitsMenu = nullptr;
  WUXLabel* bottomUnitsLabel = nullptr;
  WUXLabel* widthUnitsLabel = nullptr;
  WUXLabel* heightUnitsLabel = nullptr;
  WUXCheckBox* autoResizeBox = nullptr;
  WUXPixmap* layoutPreview = nullptr;
  WUXTextField* scaleFactorField = nullptr;
  WUXTextField* priorityField = nullptr;
  WUXElement* georefEditor = nullptr;
  WUXCheckBox* clipEnableBox = nullptr;
  WUXButton* clipButton = nullptr;
  TYRNGeoref* georefCopy = nullptr;
  TYRNGeoref* watchedGeoref = nullptr;
  double unitFactor = 1.0;
  double left = 0, bottom = 0, width = 0, height = 0;
};

// The area's panel, kept as its child "AreaPropertiesPanel": the open one,
// else a new one, shown either way; it goes when it pops down or ends.
ZYQ_API AreaPropertiesPanel* ShowAreaPropertiesPanel(TYRNMapArea* area, WUXParent* viewer, const char* title,
                                                     TYRNObject* editor);
// The same panel, not yet shown.
ZYQ_API AreaPropertiesPanel* FindOrMakeAreaPropertiesPanel(TYRNMapArea* area, WUXParent* viewer, const char* title,
                                                           TYRNObject* editor);
