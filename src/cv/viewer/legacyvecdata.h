// The legacy layer's handle on one vector layer of an open data set: its
// reads, its shape edits with undo steps, the active shapes and vertex, the
// changed area of an edit and the georeferencing per tied context.
#pragma once

#include <map>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "base/xom/color.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

struct ARTStyleList_t;
struct GDBField;
struct GDBLayer_t;
struct GDBShape;
class Context_t;
class Georef_t;
class UndoBuffer_t;
class GDBVecView;
struct StyleBuckets_t;
struct ImageWindow_t;

class ZYQ_API GDBVecData : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "GDBVecData"; }
  ~GDBVecData() override;

  // Reads, answered by the layer.
  int GetNumShapes() const;
  int GetFirst() const;
  int GetNext(int previous) const;
  // A copy the caller frees with GDBShapeFree.
  GDBShape* GetShape(int id) const;
  GDBShape* GetShapeRef(int id) const;
  GDBVertex* GetVertices(int id, int* count) const;
  GDBVertex* GetVerticesRef(int id, int* count) const;
  GDBField* GetFieldValue(int id, int field) const;
  GDBLayer_t* GetLayer() const { return layer; }

  void TieContext(Context_t* context);
  void UntieContext(Context_t* context);
  // The georeferencing kept for a tied context, or null.
  Georef_t* ContextGeoref(const Context_t* context) const;

  // Shows the data in the window through a view of its own, or stops.
  void AddWindow(ImageWindow_t* window);
  void RemoveWindow(ImageWindow_t* window);
  GDBVecView* ViewFor(ImageWindow_t* window) const;
  // Spreads the layer's extents (else the window's georeferenced image
  // area) over the window's image.
  void SetViewGeoref(Georef_t* target, const ImageWindow_t* window) const;
  // The first window that got vector data, while it lives: the one edited.
  static ImageWindow_t* EditedWindow();

  void SetColours(const XOMColor* first, const XOMColor* second);
  const XOMColor& GetColour() const { return colour; }
  void SetShown(int flag);

  // Edits: each marks the data modified; with undo a step of the group
  // goes into the undo buffer when there is one.
  void SetVertices(int id, int count, const GDBVertex* vertices, int withUndo, int group);
  void SetFieldValue(const int* ids, int count, int field, const GDBField* value, int withUndo, int group);
  int CreateShape(int id, int withUndo, int group);
  void DeleteShapes(const int* ids, int count, int withUndo, int group);
  void SetShape(int id, const GDBShape* shape, int withUndo, int group);

  // Undoes, or redoes, the steps of one group of the undo buffer; 0 when
  // there is none to take back or to do again.
  int UndoGroup();
  int RedoGroup();

  // A new copy of the active ids the caller frees, null and 0 for none.
  int* GetActiveEntities(int* count) const;
  void SetActiveEntities(const int* ids, int count);
  int GetActiveVertex() const { return activeVertex; }
  void SetActiveVertex(int vertex);

  void BeginChangeBatch();
  void EndChangeBatch();
  void MarkChanged(const GDBVertex* vertices, int count);

  // The layer's style table in ground units, made when it has none.
  ARTStyleList_t* RepresentationTable();
  int CanProjectInto(const Georef_t* georef) const;

  GDBLayer_t* layer = nullptr;
  Georef_t* georef = nullptr;
  std::map<ImageWindow_t*, GDBVecView*> views;
  std::vector<Context_t*> contexts;
  std::vector<Georef_t*> contextGeorefs;
  UndoBuffer_t* undoBuffer = nullptr;
  int shown = 1;
  XOMColor colour;
  XOMColor secondColour{255, 255, 255};
  std::vector<int> activeIds;
  int activeVertex = -1;
  // Made from the layer's styles when drawn with them; rebuilt when stale.
  StyleBuckets_t* styleBuckets = nullptr;
  int styleBucketsStale = 0;
  int vertexBoxesShown = 1;
  int batchDepth = 0;
  GDBVertex pendingMin{0, 0, 0};
  GDBVertex pendingMax{0, 0, 0};
  int modified = 0;

 private:
  void AddUndoStep(int id, int group, GDBShape* oldShape, GDBShape* newShape, int a, int b, const char* text);
  void ApplyShape(int id, const GDBShape* shape);
  void SendExtents(const GDBVertex& minimum, const GDBVertex& maximum);
};

ZYQ_API GDBVecData* CreateGDBVecData(GDBLayer_t* layer);
