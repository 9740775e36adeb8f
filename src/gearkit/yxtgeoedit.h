// The georeferencing editor as a toolkit widget bound to a georeferencing
// object of the rendering library, the two kept in step both ways.
#pragma once

#include "wux/parent.h"

class DBSizeMan;
class GeoEdit_t;
class Georef_t;
class TYRNGeoref;

// Resource keys the widget reads beside the toolkit's own.
enum { kYXTGeoEditGeorefKey = 1034, kYXTGeoEditFlagsKey = 86 };
// The editor flag that makes the widget the size-manager variant.
enum { kYXTGeoEditSizeManager = 128 };

class YXTGeoEdit : public WUXArea {
 public:
  YXTGeoEdit(WUXParent* parent, const char* name, const WUXResList& resources);
  ~YXTGeoEdit() override;
  const char* GetClassName() const override { return "YXTGeoEdit"; }

  GeoEdit_t* GetGeoInfo() const { return editor; }
  // The editor's georeferencing, or null before one is bound.
  Georef_t* GetGeorefRecord() const;
  TYRNGeoref* GetGeoref() const { return geoRef; }
  // Binds the object: the editor shows it and writes its edits into it.
  // The copy flag is the announcement flag of the first copy.
  void SetGeoref(TYRNGeoref* georef, int copy);

  static void GeoEditSyncCB(XOMEvent* event);

 private:
  GeoEdit_t* editor = nullptr;
  TYRNGeoref* geoRef = nullptr;
  DBSizeMan* sizeManager = nullptr;
  // Set while this widget writes into one of the two objects, so that the
  // echo of that write is not taken back.
  int synchronising = 0;
};

// True when the georeferencing and the object have the same system text and
// the same corner and pixel sizes within the tolerances of their units.
int EqualsTYRNGeoref(const Georef_t* georef, const TYRNGeoref* object);
