// The layout guide: while a map sheet is laid out, lines over the paper at
// its centre (red) and at a quarter and three quarters of its width and
// height (blue). It is the map's child "LayoutGuide", made hidden on first
// use and kept with the map.
#pragma once

#include "cv/mapmodel/graphobject.h"
#include "platform/export/zyqapi.h"

class TYRNMap;

class ZYQ_API JGOLayoutGuide : public TYRNGraphObject {
 public:
  JGOLayoutGuide(TYRNObject* parent, const char* name);
  ~JGOLayoutGuide() override;
  const char* GetClassName() const override { return "JGOLayoutGuide"; }
  void Draw(VDS_t* device, const double* visible, ViewConverter* transform) override;
};

ZYQ_API TYRNObject* CreateLayoutGuide(TYRNObject* parent, const char* name, PTNSubTree* tree);
// Without a map these take the active map.
ZYQ_API int HasLayoutGuide(TYRNMap* map);
// Made (hidden) when the map has none; null without a map.
ZYQ_API JGOLayoutGuide* GetLayoutGuide(TYRNMap* map);
ZYQ_API int IsLayoutGuideShown(TYRNMap* map);
