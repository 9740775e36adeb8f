// The cursor of a plain pixmap (the overview windows): it draws nothing
// and turns the pixmap's pointer input into cursor events whose raster and
// map positions are both the pixel under the pointer.
#pragma once

#include "cv/editing/abstractcursor.h"
#include "platform/export/zyqapi.h"

class ZYQ_API TYRNPixmapCursor : public TYRNAbstractCursor {
 public:
  TYRNPixmapCursor(TYRNObject* parent, const char* name, WUXPixmap* pixmap);
  ~TYRNPixmapCursor() override;
  const char* GetClassName() const override { return "TYRNPixmapCursor"; }

  void ProcessMouseEvent(WUXButtonEvent* mouse, TKVMouseButtonEvent* cursorEvent) override {
    FillCursorEvent(mouse, cursorEvent);
  }
  // Fills the cursor event from the pointer event and sends it from the
  // cursor. A pixmap has no georeferencing: the map position is the
  // pixel's, and marked as not converted.
  void FillCursorEvent(WUXButtonEvent* mouse, TKVMouseButtonEvent* cursorEvent);
};

// Gives the viewer's overviews a pixmap cursor named "OverviewCursor",
// unless a cursor maker was installed before.
ZYQ_API void TYRNInstallPixmapCursor();
