// The raster view through which the map server draws: a child of the map
// named "RUDView", so that in web-server mode the project finds it as its
// active view.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/render/renderers/rasterview.h"

class ZYQ_API TYRNGWSView : public TYRNRasterView {
 public:
  TYRNGWSView(TYRNObject* parent, const char* name, TYRNAbstractMap* map, TYRNObject* area);
  const char* GetClassName() const override { return "TYRNGWSView"; }
};
