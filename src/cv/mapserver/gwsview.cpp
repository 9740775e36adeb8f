// The constructor of the map server's raster view, which registers its class.
#include "cv/mapserver/gwsview.h"

#include "base/render/objects/tyrnregistry.h"

TYRNGWSView::TYRNGWSView(TYRNObject* parent, const char* name, TYRNAbstractMap* map, TYRNObject* area)
    : TYRNRasterView(parent, name, map, area) {
  mcRegisterTYRNClass("TYRNGWSView", "TYRNRasterView", nullptr);
}
