// Spatial reference systems of map requests: a client names the system of
// its box by a code ("NONE" for the map's own paper units), and the server
// converts the box corners to the paper of the map being drawn.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/render/objects/tyrnobject.h"

class TYRNGeoref;
class TYRNMapArea;

class ZYQ_API SRSConvert : public TYRNObject {
 public:
  SRSConvert(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "SRSConvert"; }
  // Writes the paper position of (x, y) to px, py; the answer says whether
  // the conversion succeeded and the point lies inside the area.
  virtual int ToPaper(double x, double y, TYRNMapArea* area, double* px, double* py) = 0;
  virtual int IsGeoreferenced() const = 0;
};

class ZYQ_API SRSGeneric : public SRSConvert {
 public:
  // srs: "NONE" (any case) or a code, bare or after an "EPSG:" prefix.
  SRSGeneric(TYRNObject* parent, const char* name, const char* srs);
  ~SRSGeneric() override;
  const char* GetClassName() const override { return "SRSGeneric"; }
  int ToPaper(double x, double y, TYRNMapArea* area, double* px, double* py) override;
  int IsGeoreferenced() const override { return georef != nullptr; }
  int IsGeographic() const { return geographic; }
  // Whether the text named a usable system ("NONE" or a code the
  // projection tables know); a refused one converts nothing.
  int IsValid() const { return valid; }

  // The code of an SRS text: a bare decimal number or one after "EPSG:"
  // (any case); 0 for "NONE", -1 for any other text.
  static int ParseCode(const char* srs);

 private:
  int geographic = 0;
  int valid = 0;
  TYRNGeoref* georef = nullptr;
};
