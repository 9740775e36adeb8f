// The cursor options of the general page: the viewer cursor's shape, size
// and colour, with a preview of the cursor over half black, half white.
#pragma once

#include <vector>

#include "base/xom/color.h"
#include "wux/parent.h"

class GraphicListPanel;
class TYRNCursorMap;
class WUXDrawContext;
class WUXImage;
class WUXLabel;
class WUXOptionMenu;
class WUXPixmap;
class WUXTextField;
class XOMEvent;

class TYRNCursorOptionTab : public WUXArea {
 public:
  enum { PreviewSize = 49 };
  // Shows what the current project's cursor holds; without a project the
  // area stays empty.
  explicit TYRNCursorOptionTab(WUXParent* parent);
  ~TYRNCursorOptionTab() override;
  const char* GetClassName() const override { return "TYRNCursorOptionTab"; }

  // Gives the choice to the project's cursor and stores it as preferences.
  virtual void Apply();

  int GetShape() const { return shape; }
  int GetCursorSize() const { return size; }
  int GetAutoColor() const { return autoColor; }
  // The preview's three planes, PreviewSize x PreviewSize each, as drawn last.
  const std::vector<unsigned char>& GetPreview() const { return planes; }

 private:
  void ShapeChanged();
  void SizeChanged();
  void ColourChanged();
  void DrawPreview();
  static void ShapeCB(XOMEvent* event);
  static void SizeCB(XOMEvent* event);
  static void ColourCB(XOMEvent* event);
  static void ExposeCB(XOMEvent* event);

  int shape = 1;
  int size = 13;
  int autoColor = 1;
  XOMColor colour;
  WUXOptionMenu* shapeMenu = nullptr;
  WUXTextField* sizeField = nullptr;
  GraphicListPanel* colourList = nullptr;
  WUXPixmap* preview = nullptr;
  WUXDrawContext* context = nullptr;
  // Draws the pattern: a cursor of the tab's settings that nobody watches.
  TYRNCursorMap* pattern = nullptr;
  std::vector<unsigned char> planes;
  WUXImage* image = nullptr;
};
