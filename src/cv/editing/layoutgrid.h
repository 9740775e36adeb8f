// The layout grid: a regular grid over the map sheet, shown as crosses or
// lines while a map is composed, to which digitized and moved positions
// can snap. Each map has at most one, its child "LayoutGrid"; it thins
// itself out when zoomed out so that its marks stay 18 pixels apart.
#pragma once

#include "base/xom/color.h"
#include "cv/mapmodel/graphobject.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class TYRNMap;
struct VDS_t;

class ZYQ_API JGOLayoutGrid : public TYRNGraphObject {
 public:
  JGOLayoutGrid(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "JGOLayoutGrid"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;

  void SetDefaults();
  // Each does nothing for the current value; else stores it (bad values
  // mended as the comments say) and, with notify, sends JGOModifiedEvent.
  void SetStyle(int style, int notify);  // 1 crosses, 2 lines; 0 means 1
  void SetColor(const XOMColor& color, int notify);
  void SetSpacingX(double spacing, int notify);  // not above 0 means 1.0
  void SetSpacingY(double spacing, int notify);
  void SetSubdivisionsX(int cells, int notify);  // not above 0 means 10
  void SetSubdivisionsY(int cells, int notify);
  // Also tells the viewer to re-evaluate its commands.
  void SetSnapToGrid(int snap, int notify);
  void SetVisible(int visible, int notify);

  int GetStyle() const { return style; }
  const XOMColor& GetColor() const { return color; }
  double GetSpacingX() const { return spacingX; }
  double GetSpacingY() const { return spacingY; }
  int GetSubdivisionsX() const { return indexX; }
  int GetSubdivisionsY() const { return indexY; }
  int GetSnapToGrid() const { return snap; }
  int GetShowMinor() const { return showMinor; }
  int GetIndexStepX() const { return indexStepX; }
  int GetIndexStepY() const { return indexStepY; }

  // Thins the grid for the view's scale.
  void ComputeIndexSteps(TYRNViewLayer* viewLayer);
  // The same from the on-screen size of one cell in pixels.
  void ComputeIndexStepsForCell(double dx, double dy);
  // Draws the part of the grid over the paper rectangle.
  void Draw(VDS_t* vds, double x, double y, double width, double height, ViewConverter* converter);
  // The graph-object renderer's call: visible is (x, y, width, height).
  void Draw(VDS_t* device, const double* visible, ViewConverter* transform) override {
    if (visible) Draw(device, visible[0], visible[1], visible[2], visible[3], transform);
  }

 private:
  // Stores a different value and announces it; false when it was the same.
  template <class T>
  bool Change(T* field, const T& value, int notify);
  int style = 1;
  XOMColor color{0, 0, 255};
  double spacingY = 1.0;
  double spacingX = 1.0;
  int indexY = 10;
  int indexX = 10;
  int snap = 0;
  int showMinor = 1;
  int indexStepX = 1;
  int indexStepY = 1;
};

// A null map means the active view's map.
ZYQ_API int HasLayoutGrid(TYRNMap* map);
// Made on first use; null without a map.
ZYQ_API JGOLayoutGrid* GetLayoutGrid(TYRNMap* map);
ZYQ_API int IsLayoutGridVisible(TYRNMap* map);
ZYQ_API int IsSnapToLayoutGrid(TYRNMap* map);
// Moves the paper point to the nearest grid point when the map's grid
// snaps; 1 when it did.
ZYQ_API int SnapToLayoutGrid(double* x, double* y, TYRNMap* map);
// The registry's create function for stored grids.
ZYQ_API TYRNObject* CreateJGOLayoutGrid(TYRNObject* parent, const char* name, PTNSubTree* tree);
// Registers the class and fills the viewer cursor's snapping seam.
ZYQ_API void RegisterLayoutGrid();
