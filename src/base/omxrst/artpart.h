// Style parts: one primitive drawn at a priority with one pooled value per
// parameter of the primitive. Parts are shared through their primitive's
// pool and never changed in place: changing a parameter of a style puts
// another, pooled, part in its place.
#pragma once

#include <cstdint>

#include "base/gdb/core/stylepools.h"
#include "base/omxrst/artparams.h"
#include "platform/export/zyqapi.h"

struct OMXAnchor2_t;

// One (name, type code, value) of a part being built; a null name ends the
// list. A name no declaration has is skipped.
struct ZYQ_API ARTParamArg_t {
  const char* name;
  int32_t type;
  ARTValue_t value;
};

// A pooled part of the primitive with the given values, every other
// parameter at its default; null for an unknown primitive. With a list
// that starts with a null name the part has no value array. The caller
// owns one reference: hand the part to ARTAddPart or ARTModifyPart, or
// drop it with ARTDestroyPart.
ZYQ_API ARTPart_t* ARTBuildPart(int priority, int primitiveId, int count, const ARTParamArg_t* args);
ZYQ_API int ARTAddPart(ARTStyle_t* style, ARTPart_t* part);
ZYQ_API int ARTRemovePart(ARTStyle_t* style, ARTPart_t* part);
ZYQ_API int ARTDestroyPart(ARTPart_t* part);
ZYQ_API ARTPart_t* ARTCopyPart(const ARTPart_t* part);
ZYQ_API ARTPart_t* ARTGetPart(const ARTStyle_t* style, int index);
ZYQ_API int ARTGetPartIndex(const ARTStyle_t* style, const ARTPart_t* part);
ZYQ_API int ARTModifyPart(ARTStyle_t* style, ARTPart_t* part, int index);
ZYQ_API ARTPart_t* ARTSetPartPriority(ARTStyle_t* style, int index, int priority);
ZYQ_API ARTPart_t* ARTSetPartParam(ARTStyle_t* style, int index, int parameterId, int typeCode,
                                   const ARTValue_t& value);
ZYQ_API ARTPart_t* ARTSetStyleParam(ARTStyle_t* style, int index, int parameterId, int typeCode,
                                    const ARTValue_t& value);
// Writes the value by the declared type (an int32_t, a double, or a
// pointer to pooled storage the caller must not change) and answers 0; 1
// when there is nothing to read.
ZYQ_API int ARTGetPartParam(const ARTPart_t* part, int parameterId, void* out);
ZYQ_API int ARTGetStyleParam(const ARTStyle_t* style, int index, int parameterId, void* out);
ZYQ_API const char* GetInternalPrimitiveName(const char* text);
ZYQ_API const char* GetNLSPrimitiveName(const char* name);

// Setters of the usual parameters of each kind of part. A colour is not
// given when null, a double or an integer when negative, a value with a
// flag when its flag is 0.
ZYQ_API void ModifySimpleLineParams(ARTStyle_t* style, int index, const OMXColor2_t* color, double width,
                                    double distance, int distanceGiven);
ZYQ_API void ModifyComplexLineParams(ARTStyle_t* style, int index, const OMXColor2_t* color, double width, int endStyle,
                                     int joinStyle, double distance, int distanceGiven);
ZYQ_API void ModifyDashLineParams(ARTStyle_t* style, int index, const OMXColor2_t* color, double width,
                                  double dashLength, double spaceLength, double offset, double distance,
                                  int distanceGiven);
ZYQ_API void ModifySpacedSymbolsParams(ARTStyle_t* style, int index, const OMXColor2_t* color,
                                       const ARTSymbolStruct_t* symbol, double scale, double offset, double step,
                                       int orientation, double angle, int angleGiven, double distance,
                                       int distanceGiven);
ZYQ_API void ModifyArrowheadLineParams(ARTStyle_t* style, int index, const OMXColor2_t* color,
                                       const ARTSymbolStruct_t* symbol, double scale, int orientation, int node,
                                       double angle, int angleGiven, double distance, int distanceGiven);
ZYQ_API void ModifyDottedLineParams(ARTStyle_t* style, int index, const OMXColor2_t* color, double diameter,
                                    double offset, double step, double distance, int distanceGiven);
ZYQ_API void ModifySolidPolygonParams(ARTStyle_t* style, int index, const OMXColor2_t* color);
// Opacity is not given when 0.
ZYQ_API void ModifyTransparentPolygonParams(ARTStyle_t* style, int index, const OMXColor2_t* color, double opacity);
// Scale is not given when 0.
ZYQ_API void ModifySimplePointParams(ARTStyle_t* style, int index, const OMXColor2_t* color, double scale);
ZYQ_API void ModifyPointSymbolParams(ARTStyle_t* style, int index, const OMXColor2_t* color,
                                     const ARTSymbolStruct_t* symbol, double scale);
ZYQ_API void ModifyVectorTextParams(ARTStyle_t* style, int index, const OMXColor2_t* color, const char* font,
                                    double size, const OMXAnchor2_t* anchor, double spacing);
ZYQ_API void ModifyPatternFillParams(ARTStyle_t* style, int index, const OMXColor2_t* color,
                                     const ARTSymbolStruct_t* symbol, double scale, double xSpacing, double ySpacing);

// ---- shared with styles ----

// Frees a part record that holds no pool reference of its own (its value
// references have passed to an equal pooled part).
void ARTFreePartRecord(ARTPart_t* part);
// Removes the part at the index from the style, releasing it.
void ARTRemovePartAt(ARTStyle_t* style, int index);
