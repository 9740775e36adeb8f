// The legacy georeferencing object that panels edit and displays follow: a
// georeferencing string with its projection record, an affine transform
// from raster pixel and line to map coordinates, and the coordinate texts
// with which such positions are shown and typed.
#pragma once

#include <cstdio>
#include <string>

#include "base/proj/projinfo.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

// Every change goes through the setters, which send WGeorefChangeEvent.
class ZYQ_API Georef_t : public XOMEvObject {
 public:
  Georef_t();
  const char* GetClassName() const override { return "Georef_t"; }

  // X = t0 + t1 P + t2 L, Y = t3 + t4 P + t5 L.
  void SetTransform(double ulx, double pixelWidth, double uly, double pixelHeight, double rotation1, double rotation2);
  // Turns the raster about the pixel position (cx, cy), which keeps its
  // map position, so that its pixel axis makes the angle (radians,
  // counter-clockwise) with the map X axis; the pixel sizes stay.
  void SetRotation(double angle, double cx, double cy);
  // The angle SetRotation set (0 for a north-up raster).
  double GetRotation() const;
  double GetPixelWidth() const;
  double GetPixelHeight() const;
  // The record used for transforms: the own one, else one made from the
  // string.
  ProjInfo_t GetProjection() const;

  char geosys[17] = {};
  int code = -1;  // of DecodeGeosys; -1 unset
  int hasProjInfo = 0;
  ProjInfo_t projInfo;
  double transform[6] = {0, 1, 0, 0, 0, 1};

  // "Georef: " with the quoted string, the upper-left corner and pixel
  // sizes and, with a record, its quoted parameter text.
  std::string ToText() const;
  // Reads a line of that form; 0 (nothing changed) for another count of
  // tokens.
  int SetFromText(const char* line);

  void Changed();
};

ZYQ_API Georef_t* CreateGeoref();
// The string, record and transform of from, announced on to.
ZYQ_API void CopyGeoref(const Georef_t* from, Georef_t* to);
// Sets the georeferencing string (normalised; null or empty unsets it)
// and the record (null: none), and announces.
ZYQ_API void SetGeorefUnits(Georef_t* georef, const char* geosys, const ProjInfo_t* info);
// Changes origin and pixel sizes (rotation 0) only when one differs; 1
// when it changed and announced.
ZYQ_API int GeorefSetIfChanged(Georef_t* georef, double ulx, double uly, double pixelWidth, double pixelHeight);

ZYQ_API void DataToGeoref(const Georef_t* georef, double pixel, double line, double* x, double* y);
// 0 when the transform cannot be inverted.
ZYQ_API int GeorefToData(const Georef_t* georef, double x, double y, double* pixel, double* line);
// The map box of the raster's corners (0, 0) to (width, height).
ZYQ_API void DataRectToGeorefBounds(const Georef_t* georef, int width, int height, double* minX, double* minY,
                                    double* maxX, double* maxY);
// A map position of one georef in the other's system; 1 on success.
ZYQ_API int GeorefToGeoref(const Georef_t* from, double x, double y, const Georef_t* to, double* outX, double* outY);
ZYQ_API int GeorefIsProjectable(const Georef_t* georef);
// A new geographic georef on the same earth model, or null when the
// georef cannot be projected.
ZYQ_API Georef_t* LongLatGeorefFor(const Georef_t* georef);

// Options of EncodeCoordinate: the precise form.
constexpr int kCoordinatePrecise = 8;
// Writes one coordinate under a kind (a projection code): kind 3 degrees,
// minutes and seconds ("@@Long", "@@Lat"), kind 5 pixel and line numbers
// ("@@P", "@@L"), others decimal numbers ("@@E", "@@N"). text holds 32
// characters, axis (may be null) 16.
ZYQ_API void EncodeCoordinate(int kind, double value, int isX, int options, char* text, char* axis);
// Reads one; an empty or unreadable text gives 0 and answers 0.
ZYQ_API int DecodeCoordinate(int kind, const char* text, int isX, double* value);

// The georeferencing of an open file, read into the georef; 0 when the
// file gives none (the georef then becomes a pixel one).
ZYQ_API int CreateGeorefFromFile(Georef_t* georef, FILE* file);
// Writes the georef's string, origin, pixel sizes and rotation terms into
// the file; 0 when the data layer refused.
ZYQ_API int WriteGeorefToFile(const Georef_t* georef, FILE* file);
