// The vector selection highlight's settings and drawing: the colours and
// widths the user chose for selected points, lines, polygons and texts,
// reloaded when the map announces a change of the selection preferences,
// and the drawing of one ring of a selected shape in them.
#pragma once

#include <cstdint>

#include "base/omxrst/vds.h"
#include "base/xom/omxcolor.h"
#include "cv/display/highlightrenderer.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class TYRNGeoref;
struct ARTPart_t;
struct ARTStyle_t;
struct ARTStyleList_t;
struct GDBLayer_t;
struct GDBVertex;

// What the highlight renderer knows of the shape it draws: the style and
// the part that drew it, their table or the style list they come from
// (the list wins), the georeferencing from the shape's ground to the
// device's pixels, the data-access layer and the shape.
struct TYRNHighlightItem {
  ARTStyle_t* style = nullptr;
  int part = -1;
  RSTAbstract* table = nullptr;
  ARTStyleList_t* styleList = nullptr;
  TYRNGeoref* georef = nullptr;
  GDBLayer_t* layer = nullptr;
  int32_t shapeId = -1;
};

// How ground coordinates become device ones: raster coordinates less the
// offsets, y counted down from the height.
struct TYRNHighlightPlacement {
  double xOffset = 0, yOffset = 0, height = 0;
};

class ZYQ_API TYRNVectorHighlightEnhancer : public TYRNHighlightEnhancer {
 public:
  struct Pen {
    int set = 0;
    OMXColor2_t color{};
  };
  TYRNVectorHighlightEnhancer(TYRNObject* parent, const char* name, TYRNObject* source);
  ~TYRNVectorHighlightEnhancer() override;
  const char* GetClassName() const override { return "TYRNVectorHighlightEnhancer"; }
  void LoadPreferences() override;
  void ReloadPreferences() override;
  // 0 the fill pass, 1 the outline pass.
  void SetDrawingPass(int pass) { drawingPass = pass; }
  int GetDrawingPass() const { return drawingPass; }
  // Draws one ring (device coordinates) of a selected shape by the
  // shape's type: lines, points and texts, or areas.
  void DrawSelectedShape(const GDBVertex* vertices, int count, const TYRNHighlightItem& item, VDS_t* vds,
                         const TYRNHighlightPlacement& placement);

  const Pen& GetFill() const { return fill; }
  double GetPointWidth() const { return pointWidth; }
  double GetLineWidth() const { return lineWidth; }
  double GetOpacity() const { return opacity; }

 private:
  void DrawSelectedLine(const GDBVertex* vertices, int count, VDS_t* vds);
  void DrawSelectedArea(const GDBVertex* vertices, int count, VDS_t* vds);
  void DrawSelectedPoint(const GDBVertex* vertices, int count, const TYRNHighlightItem& item, VDS_t* vds,
                         const TYRNHighlightPlacement& placement);
  void DrawSymbolOutline(const GDBVertex& at, const ARTPart_t* part, const TYRNHighlightItem& item, VDS_t* vds,
                         const TYRNHighlightPlacement& placement);
  static void Line(VDS_t* vds, const GDBVertex* vertices, int count, const Pen& pen, double width);

  int drawingPass = 0;
  Pen point, line, outline, fill, text;
  int pointHighlightPoint = 1, pointHighlightVertices = 1;
  double pointWidth = 1, lineWidth = 1, outlineWidth = 1, opacity = 100;
  int textHighlightText = 1, textHighlightPoint = 1;
};
