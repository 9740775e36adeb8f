// The raster editing settings dialog: the pixel value painted into the
// current raster layer, checked against what its data type can hold,
// whether drawn polygons are filled, and the width of drawn lines. There
// is at most one; only OK writes the project's raster editing settings.
#pragma once

#include "platform/export/zyqapi.h"
#include "wux/window.h"

class WUXCheckBox;
class WUXTextField;
class XOMEvent;

// Event callbacks that act on the event's target: pops a window down, and
// destroys an object at once.
ZYQ_API void PopdownTargetCB(XOMEvent* event);
ZYQ_API void DestroyTargetCB(XOMEvent* event);

class ZYQ_API RasterEditPanel : public WUXWindow {
 public:
  ~RasterEditPanel() override;
  const char* GetClassName() const override { return "RasterEditPanel"; }

  // The one panel, made on first use under the current project's viewer
  // window; null when the application, project, viewer window or its
  // element is missing.
  static RasterEditPanel* GetInstance();
  // The panel there is, or null.
  static RasterEditPanel* Current();
  // The viewer's "RasterEditing": the panel, popped up.
  static void Open();
  // Opens the panel and returns once the user closed it.
  static void RunUntilClosed();

  // Writes the pixel value, the fill flag and the line width into the
  // project's raster editing settings.
  void Store();
  // The range check and, when it passes and the width is above 0, Store
  // and pop down; otherwise a warning, and the field at fault takes the
  // keyboard with its text selected.
  void Ok();

  double GetPixelValue() const { return pixelValue; }
  int GetLineWidth() const { return lineWidth; }
  WUXTextField* GetPixelValueField() const { return pixelField; }
  WUXTextField* GetLineWidthField() const { return widthField; }
  WUXCheckBox* GetFillBox() const { return fillBox; }

 private:
  explicit RasterEditPanel(WUXParent* parent);
  void Build();
  // The pixel value the field shows, a fraction dropped on integer layers.
  void TakePixelValue();
  static void PopupCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void PixelValueCB(XOMEvent* event);
  static void LineWidthCB(XOMEvent* event);
  static void OkCB(XOMEvent* event);
  static void HelpCB(XOMEvent* event);

  double pixelValue = 1.0;
  int lineWidth = 1;
  WUXElement* pixelArea = nullptr;
  WUXElement* pixelLabel = nullptr;
  WUXTextField* pixelField = nullptr;
  WUXCheckBox* fillBox = nullptr;
  WUXElement* widthArea = nullptr;
  WUXElement* widthLabel = nullptr;
  WUXTextField* widthField = nullptr;
  WUXElement* pixelsLabel = nullptr;
  // The project whose going takes the panel along.
  XOMEvObject* hooked = nullptr;
};
