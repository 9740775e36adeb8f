// The georeferencing every context, plane, window and vector set of the
// legacy image windows carries, and the texts in which they show and read
// coordinates and image positions.
#pragma once

#include <cstdio>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

struct ProjInfo_t;
class TYRNGeoref;

// A georeferencing system and the affine transform from image (pixel, line)
// to georeferenced coordinates: X = A * pixel + B * line + X0 and
// Y = D * pixel + E * line + Y0.
class ZYQ_API Georef_t : public XOMEvObject {
 public:
  // The positions of the six values in transform.
  enum { X0 = 0, A = 1, B = 2, Y0 = 3, E = 4, D = 5 };

  Georef_t() = default;
  // Copies the georeferencing, not the registrations of the other object.
  Georef_t(const Georef_t& other);
  Georef_t& operator=(const Georef_t& other);
  ~Georef_t() override;
  const char* GetClassName() const override { return "Georef_t"; }

  // The stored projection record, or one built from the units text and the
  // transform; 1 when one was given.
  int GetProjInfo(ProjInfo_t* out) const;
  // The same record placed by the transform as it stands now (a stored
  // record keeps the placement it was given with).
  void GetPlacedProjInfo(ProjInfo_t* out) const;
  // The transform's rotation in radians.
  double GetRotation() const;
  // Turns the transform about the image position (cx, cy) so that its
  // rotation becomes the angle (radians); nothing when it already is.
  void SetRotation(double angle, double cx, double cy);
  // The exchange with the rendering library's georeferencing: the
  // projection record and the affine transform (A, B, X0, D, E, Y0).
  void CopyToTYRNGeoref(TYRNGeoref* object) const;
  void SetFromTYRNGeoref(const TYRNGeoref* object, int notify);

  // -1 not georeferenced yet, 0 reset, else the projection code of units.
  int kind = -1;
  // While set, copies onto this georeferencing are refused.
  int lock = 0;
  char units[17] = {};
  double transform[6] = {0, 1, 0, 0, 1, 0};
  // Only when the system needs parameters or units beyond its text.
  ProjInfo_t* projection = nullptr;
};

// A new georeferencing that a WObjectDestroyEvent destroys.
ZYQ_API Georef_t* CreateGeoref();
// Sets the system from a text (runs of blanks fold into one, at most 16
// characters) or a record; 1 when anything changed.
ZYQ_API int SetGeorefUnits(Georef_t* georef, const char* units, const ProjInfo_t* record);
ZYQ_API int GeorefSetTransform(Georef_t* georef, double x0, double a, double y0, double e, double b, double d,
                               int notify);
// Changes only when the origin or a pixel size differs; B and D become 0.
ZYQ_API int GeorefSetIfChanged(Georef_t* georef, double x0, double a, double y0, double e, int notify);
ZYQ_API void GeorefReset(Georef_t* georef);
ZYQ_API int GeorefCopy(const Georef_t* source, Georef_t* target);
// Folds a source into an accumulating georeferencing: the more specific of
// two matching ones stays, differing ones leave it reset; 1 when they did
// not match.
ZYQ_API int GeorefMerge(const Georef_t* source, Georef_t* accumulator);
ZYQ_API int GeorefSameSystem(const Georef_t* a, const Georef_t* b);
ZYQ_API int GeorefsMatch(const Georef_t* a, const Georef_t* b);
ZYQ_API int GeorefsEqual(const Georef_t* a, const Georef_t* b);

ZYQ_API void DataToGeoref(const Georef_t* georef, double pixel, double line, double* x, double* y);
ZYQ_API void GeorefToData(const Georef_t* georef, double x, double y, double* pixel, double* line);
ZYQ_API int GeorefToGeoref(const Georef_t* from, double x, double y, const Georef_t* to, double* outX, double* outY);
ZYQ_API void DataRectToGeorefBounds(const Georef_t* georef, int width, int height, double* minX, double* minY,
                                    double* maxX, double* maxY);

// The georeferencing of a data set's image channels ("PIXEL" when it has
// none or cannot be read), copied onto the target.
ZYQ_API void CreateGeorefFromFile(FILE* file, int unused, Georef_t* target);
// The georeferencing system of a vector segment (its projection record
// when the system needs one and the file's agrees with it); announced.
ZYQ_API void ReadVectorGeoref(FILE* file, int segment, Georef_t* georef);
// Writes the georeferencing into a file open for update unless the file
// already holds it; 0 when the file refused it.
ZYQ_API int WriteGeorefToFile(FILE* file, const Georef_t* georef);

// 'Georef: "units" X0 Y0 A E' with the projection parameters when there
// is a record; a new heap text the caller frees.
ZYQ_API char* GeorefFormat(const Georef_t* georef);
ZYQ_API int GeorefParse(Georef_t* georef, const char* text);

// Flags of EncodeCoordinate: 1 plain, 2 label appended to the text, 4
// degrees-minutes-seconds with the hemisphere as label, 8 with four-digit
// second fractions. Texts hold at least 32 characters, labels 8.
ZYQ_API void EncodeCoordinate(int kind, double x, double y, int flags, char* xText, char* xLabel, char* yText,
                              char* yLabel);
ZYQ_API int DecodeCoordinate(int kind, const char* xText, const char* yText, double* x, double* y);
// A LONG/LAT georeferencing on the same earth model, or null.
ZYQ_API Georef_t* LongLatGeorefOf(const Georef_t* georef);
// Forgets the precision read from the preferences, so the next coordinate
// text reads it again.
void ResetCoordinatePrecision();
// Sends the object its WObjectDestroyEvent.
void SendDestroy(XOMEvObject* object);
