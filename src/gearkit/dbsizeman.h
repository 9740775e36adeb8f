// The size control of the creation panels: the image size, the pixel size
// and a georeferencing editor kept consistent by one of three modes.
#pragma once

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class GeoEdit_t;
class Georef_t;
class WUXArea;
class WUXElement;
class WUXOptionMenu;
class WUXParent;

class ZYQ_API DBSizeMan : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "DBSizeMan"; }

  GeoEdit_t* editor = nullptr;
  WUXElement* pixelsField = nullptr;
  WUXElement* linesField = nullptr;
  WUXElement* xPixelSizeField = nullptr;
  WUXElement* yPixelSizeField = nullptr;
  WUXOptionMenu* modeMenu = nullptr;
  // 1 pixel size from bounds and size, 0 lower-right from size and pixel
  // size, 2 size from bounds and pixel size.
  int mode = 1;
  int asked = 0;
  int answer = 1;
  // Set while the manager rewrites its own fields.
  int writing = 0;
  Georef_t* watched = nullptr;
};

// The elements under the parent, the editor (CreateGeoEdit with the flags)
// and the manager; the area "SizeControlA" goes to area when given.
ZYQ_API DBSizeMan* CreateSizeControl(WUXParent* parent, Georef_t* georef, int flags, int pixels, int lines,
                                     WUXArea** area);
ZYQ_API GeoEdit_t* GetSizeControlEditor(DBSizeMan* manager);
ZYQ_API void SizeFieldsCB(XOMEvent* event);
ZYQ_API void SizeModeCB(XOMEvent* event);
