// An interaction mode of a viewer's edit-mode machine: it is handed every
// gesture the machine recognises (clicks, double clicks, drags and
// two-button drags) and the keys of the view. Each handler answers nonzero
// when the machine should also run the base behaviour for that gesture on
// the mode. The base gives the behaviour every mode inherits: cursor
// shapes during a left gesture, Escape back to the default mode, keyboard
// navigation of the view, the view's context menu on a right click,
// scrolling while dragging near the view's edge, a status message and
// snapping of a point onto the nearest shape. "PEDDefault" is a plain
// PEDMode.
#pragma once

#include <cstdint>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class DigitizePolyline;
class FSMPED;
class TKVMouseButtonEvent;
class TYRNMapVectorLayer;
class WUXImageCursor;
class WUXKeyEvent;
struct GDBLayer_t;
struct XOMRect;

// What the modes reach of panels that come with other parts of the
// program; a null entry does nothing.
struct PEDModeHooks {
  // F4: the application options on their vector editing page.
  void (*openEditingOptions)();
};
// Answers the table installed before.
ZYQ_API const PEDModeHooks* PEDModeSetHooks(const PEDModeHooks* hooks);

class ZYQ_API PEDMode : public TYRNObject {
 public:
  PEDMode(TYRNObject* machine, const char* name);
  ~PEDMode() override;
  const char* GetClassName() const override { return "PEDMode"; }
  void DestroyRespond() override;

  // ---- snapping ----
  virtual int IsSnapEnabled(TKVMouseButtonEvent* event);
  // In and out in the layer's coordinates; the flags are only ever set.
  virtual int SnapToShape(double* x, double* y, int* vertex, int* end, double tolerance, GDBLayer_t* layer,
                          int shapeId);
  virtual void ShowSnapMarkers(double x, double y, int vertex, int end, double size, DigitizePolyline* circle,
                               DigitizePolyline* square);
  // In and out in view pixels: onto the first shape the click finder
  // picks in the active map, within the pick tolerance.
  virtual int SnapInActiveMap(double* x, double* y, int* vertex, int* end);
  virtual int SnapInActiveMapAt(TKVMouseButtonEvent* event, double* x, double* y, DigitizePolyline* circle,
                                DigitizePolyline* square);
  virtual int SnapEventInActiveMap(TKVMouseButtonEvent* event, DigitizePolyline* circle, DigitizePolyline* square);
  // In and out in view pixels: onto the nearest selected shape of the
  // active map, within the smaller of the pick and snap tolerances.
  virtual int SnapToSelected(double* x, double* y, int* vertex, int* end);
  virtual int SnapToSelectedAt(TKVMouseButtonEvent* event, double* x, double* y, DigitizePolyline* circle,
                               DigitizePolyline* square);
  virtual int SnapEventToSelected(TKVMouseButtonEvent* event, DigitizePolyline* circle, DigitizePolyline* square);
  // In and out in view pixels; the shape id -1 takes the nearest shape and
  // gives back the one used.
  virtual int SnapInLayer(double* x, double* y, int* vertex, int* end, TYRNMapVectorLayer* layer, int* shapeId);
  virtual int SnapInLayerAt(TKVMouseButtonEvent* event, double* x, double* y, DigitizePolyline* circle,
                            DigitizePolyline* square, TYRNMapVectorLayer* layer, int* shapeId);
  virtual int SnapEventInLayer(TKVMouseButtonEvent* event, DigitizePolyline* circle, DigitizePolyline* square,
                               TYRNMapVectorLayer* layer, int* shapeId);

  // ---- mode changes ----
  virtual void EnteringMode();
  virtual void LeavingMode();
  virtual void ActivateObject(TYRNObject*) {}

  // ---- keys ----
  virtual int EnterPressed(WUXKeyEvent*) { return 1; }
  virtual int EscapePressed(WUXKeyEvent*);
  virtual int DeletePressed(WUXKeyEvent*) { return 1; }
  virtual int KeyPressed(WUXKeyEvent* key);

  // ---- gestures ----
  virtual int Motion(TKVMouseButtonEvent*) { return 1; }
  virtual int LeftButtonPressed(TKVMouseButtonEvent*);
  virtual int LeftDoubleClick(TKVMouseButtonEvent*) { return 1; }
  virtual int LeftButtonReleased(TKVMouseButtonEvent*);
  virtual int LeftDrag(TKVMouseButtonEvent*);
  virtual int LeftDragReleased(TKVMouseButtonEvent*);
  virtual int LeftDragRightPressed(TKVMouseButtonEvent*) { return 1; }
  virtual int LeftDragRightReleased(TKVMouseButtonEvent*) { return 1; }
  virtual int TwoButtonDrag(TKVMouseButtonEvent*) { return 1; }
  virtual int TwoButtonDragLeftReleased(TKVMouseButtonEvent*) { return 1; }
  virtual int TwoButtonDragRightReleased(TKVMouseButtonEvent*) { return 1; }
  virtual int AfterMouseEvent(TKVMouseButtonEvent* event);
  virtual int Auxiliary1(TKVMouseButtonEvent*) { return 1; }
  virtual int Auxiliary2(TKVMouseButtonEvent*) { return 1; }
  virtual int RightButtonPressed(TKVMouseButtonEvent*) { return 1; }
  virtual int RightDoubleClick(TKVMouseButtonEvent*) { return 1; }
  virtual int RightButtonReleased(TKVMouseButtonEvent* event);
  virtual int RightDrag(TKVMouseButtonEvent*) { return 1; }
  virtual int RightDragReleased(TKVMouseButtonEvent*) { return 1; }

  // ---- refreshes ----
  virtual void Refresh() {}
  virtual void ImpendingRefresh(XOMRect*) {}
  virtual void CompletedRefresh(XOMRect*);
  virtual void SetEditCursor();
  virtual void SetNormalCursor();

  // ---- selecting through the map's selector, at view positions ----
  // The selection operation of a modifier state: Shift adds (1), Control
  // toggles (2), both select within the selection (3), else replace (0).
  static int SelectionCode(int modifiers);
  // Picks at the point (once more when the first try finds nothing), then
  // the map announces the change; 1 when something was found. Nothing
  // without a machine or an active view.
  int SelectAt(double x, double y, int modifiers, int flag);
  int SelectInBox(double x1, double y1, double x2, double y2, int modifiers, int flag);
  // Texts only, without the retry and the announcement.
  int SelectTextAt(double x, double y, int modifiers, int flag);

  // The base behaviour of Escape, whatever the mode's own class: back to
  // "PEDDefault".
  void DefaultEscape();

  void SetMessage(const char* text);
  const char* GetMessage() const { return message; }
  void SetCursor(int shape);
  // A mode's own cursor picture from the installation's icons, hot spot
  // (10, 10), cyan transparent; null when the icon is missing.
  static WUXImageCursor* MakeImageCursor(const char* icon);
  // The picture as the display's first image cursor, which is then shown;
  // without a picture the arrow shows.
  void ShowImageCursor(WUXImageCursor* cursor);
  // Takes the picture off the display when it is the one shown there,
  // before its mode destroys it.
  static void ForgetImageCursor(WUXImageCursor* cursor);
  // A view pixel position.
  void MoveViewerCursor(double x, double y);
  double GetScrollX() const { return scrollX; }
  double GetScrollY() const { return scrollY; }

  // Every mode of this system is exclusive: installing one replaces the
  // current one.
  int GetExclusive() const { return exclusive; }
  void SetExclusive(int on) { exclusive = on ? 1 : 0; }
  FSMPED* GetMachine() const;

 private:
  // SnapInActiveMapAt and SnapToSelectedAt: the snap, then the markers
  // hidden and, when snapping is on for the event, shown at the point.
  int SnapWithMarkers(int (PEDMode::*snap)(double*, double*, int*, int*), double size, TKVMouseButtonEvent* event,
                      double* x, double* y, DigitizePolyline* circle, DigitizePolyline* square);

  int32_t exclusive = 1;
  double scrollX = 0.0;
  double scrollY = 0.0;
  char* message = nullptr;
};
