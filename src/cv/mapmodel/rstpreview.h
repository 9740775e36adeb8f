// A representation style drawn as a small picture: a point symbol in the
// middle, a line through the picture, a filled rectangle or a sample text.
// The style's parts are drawn by their own primitives on a sample shape of
// a scratch vector layer, so that a preview looks exactly like the style
// on a map. The picture goes onto a toolkit pixmap through "GDIScreen", or
// without an element into three byte planes through "GDIMEMDevice".
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class WUXElement;
class WUXImage;
struct ARTPart_t;
struct VDS_t;

class ZYQ_API RSTPreview : public XOMEvObject {
 public:
  // With an element the preview takes its size and closes when it goes.
  RSTPreview(WUXElement* element, int width, int height);
  ~RSTPreview() override;
  const char* GetClassName() const override { return "RSTPreview"; }

  void Detach();
  void Close();
  void SetMedia(double width, double height);
  void Zoom(double factor);
  void GetSizeMM(int* width, int* height) const;
  void DrawFrame();
  // Shape kinds: 1 point, 2 line, 3 and 5 area, 4 text, 6 automatic. A
  // part index of -1 stands for all parts; a given part replaces the part
  // at the index (or the first one drawn).
  void DrawStyle(RSTAbstract* table, double scale, int repCode, int partIndex, ARTPart_t* part, double angle,
                 const char* text, int textPosition, int shapeKind);
  // The same without fitting the style to the picture; a position given
  // with a text puts a text shape there, measured from the middle.
  void DrawPart(RSTAbstract* table, double scale, int repCode, int partIndex, ARTPart_t* part, double angle,
                const char* text, int textPosition, int shapeKind, const GDBVertex* position = nullptr);
  // A new image the caller deletes; in memory mode it lies over the
  // device's planes and lives no longer than the preview.
  WUXImage* GetImage();

  double GetZoom() const { return zoom; }
  double GetPixelsPerMM() const { return pixelsPerMM; }
  int GetLastRepCode() const { return lastRepCode; }
  VDS_t* GetContext() const { return vds; }
  WUXElement* GetElement() const { return element; }

 private:
  void ResetZoom();
  void Draw(RSTAbstract* table, double scale, int repCode, int partIndex, ARTPart_t* part, double angle,
            const char* text, int textPosition, int shapeKind, const GDBVertex* position, bool fit);
  void RemoveCallbacks();
  static void ElementGoneCB(XOMEvent* event);

  WUXElement* element = nullptr;
  VDS_t* vds = nullptr;
  double zoom = 1.0;
  double vectorScale = 1.0;
  double pixelsPerMM = 1.0;
  double visibleWidthMM = 0.0;
  double visibleHeightMM = 0.0;
  int width = 0;
  int height = 0;
  int lastRepCode = -1;
};
