// One-call builders of the common parts, and of styles of just one such
// part. A part builder answers a part the caller owns (see ARTBuildPart); a
// style builder's third argument and sixth are accepted and not used.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

// Declares a pair of functions for each common primitive: one makes a bare part, the other makes
// that part and wraps it in a style. Use the part form when several parts are to be combined in a
// style, and the style form when one part is enough. The types are only declared by name, since
// the interface passes them by pointer, so callers need no further headers unless they look inside
// them. Style builders start with the same six arguments, and the drawing values follow in the
// order of the matching part builder.
struct ARTPart_t;
struct ARTStyle_t;
struct ARTSymbolStruct_t;
struct OMXAnchor2_t;
struct OMXColor2_t;

// How a symbol along a line is turned, and which end of a line takes an
// arrowhead; the values are the parameters' own.
enum ARTOrientation : int32_t {};
// No enumerators are listed, but the fixed int32_t base makes each int32_t value valid. C++ does
// not convert an int to an enum by itself, so callers cast, as in
// static_cast<ARTArrowEndStyle>(1); the way back to int needs no cast.
enum ARTArrowEndStyle : int32_t {};

// The end and join styles are plain ints, so the compiler cannot notice if they are swapped.
ZYQ_API ARTPart_t* REPCreateLineSolidPart(int priority, const OMXColor2_t* color, double width, int endStyle,
                                          int joinStyle, double distanceFromAxis);
// The name, code and group describe the style, while the priority is given to its single part.
ZYQ_API ARTStyle_t* REPCreateLineSolid(const char* name, int code, int unused, int priority, int group,
                                       const char* unusedText, const OMXColor2_t* color, double width, int endStyle,
                                       int joinStyle, double distanceFromAxis);

// The dash length comes before the space length, and the offset before the distance from the axis;
// all are doubles, so their order needs care.
ZYQ_API ARTPart_t* REPCreateDashedLinePart(int priority, const OMXColor2_t* color, double width, double dashLength,
                                           double spaceLength, double offset, double distanceFromAxis);
// Eleven or more arguments are usual for the style forms. The unused int sits between code and
// priority, and leaving it out shifts the integers that follow.
ZYQ_API ARTStyle_t* REPCreateDashedLine(const char* name, int code, int unused, int priority, int group,
                                        const char* unusedText, const OMXColor2_t* color, double width,
                                        double dashLength, double spaceLength, double offset, double distanceFromAxis);

// The symbol is passed by pointer, and the step, angle and offset are separate doubles on either
// side of the orientation.
ZYQ_API ARTPart_t* REPCreateLineSpacedSymbolsPart(int priority, const OMXColor2_t* color,
                                                  const ARTSymbolStruct_t* symbol, double scale, double step,
                                                  ARTOrientation orientation, double angle, double offset,
                                                  double distanceFromAxis);
// The values after the color keep the order of the part form, so a call can be turned from one
// form into the other by changing only its leading arguments.
ZYQ_API ARTStyle_t* REPCreateLineSpacedSymbols(const char* name, int code, int unused, int priority, int group,
                                               const char* unusedText, const OMXColor2_t* color,
                                               const ARTSymbolStruct_t* symbol, double scale, double step,
                                               ARTOrientation orientation, double angle, double offset,
                                               double distanceFromAxis);

// A dotted line takes a diameter and one step, where a dashed line takes a width and two lengths.
ZYQ_API ARTPart_t* REPCreateDottedLinePart(int priority, const OMXColor2_t* color, double diameter, double step,
                                           double offset, double distanceFromAxis);
ZYQ_API ARTStyle_t* REPCreateDottedLine(const char* name, int code, int unused, int priority, int group,
                                        const char* unusedText, const OMXColor2_t* color, double diameter, double step,
                                        double offset, double distanceFromAxis);

// The opacity is passed on unchanged; no range is enforced at this level.
ZYQ_API ARTPart_t* REPCreatePolygonFillPart(int priority, const OMXColor2_t* color, double opacity);
ZYQ_API ARTStyle_t* REPCreatePolygonFill(const char* name, int code, int unused, int priority, int group,
                                         const char* unusedText, const OMXColor2_t* color, double opacity);

// The scale comes before the symbol here, the reverse of the other symbol builders.
ZYQ_API ARTPart_t* REPCreatePointSymbolPart(int priority, const OMXColor2_t* color, double scale,
                                            const ARTSymbolStruct_t* symbol, double angleOffset);
ZYQ_API ARTStyle_t* REPCreatePointSymbol(const char* name, int code, int unused, int priority, int group,
                                         const char* unusedText, const OMXColor2_t* color, double scale,
                                         const ARTSymbolStruct_t* symbol, double angleOffset);

// The text itself is not an argument: the part describes only color, font, size and alignment.
// Font and alignment are pointers.
ZYQ_API ARTPart_t* REPCreateVectorTextPart(int priority, const OMXColor2_t* color, const char* font, double size,
                                           const OMXAnchor2_t* alignment);
ZYQ_API ARTStyle_t* REPCreateVectorText(const char* name, int code, int unused, int priority, int group,
                                        const char* unusedText, const OMXColor2_t* color, const char* font, double size,
                                        const OMXAnchor2_t* alignment);

// The offsets are taken and not used: the primitive has no such
// parameters.
ZYQ_API ARTPart_t* REPCreatePatternedFillPart(int priority, const OMXColor2_t* color, const ARTSymbolStruct_t* symbol,
                                              double scale, double xSpacing, double ySpacing, double xOffset,
                                              double yOffset);
// The style form takes the two offsets as well and hands them to the part form, where they are
// likewise not used.
ZYQ_API ARTStyle_t* REPCreatePatternedFill(const char* name, int code, int unused, int priority, int group,
                                           const char* unusedText, const OMXColor2_t* color,
                                           const ARTSymbolStruct_t* symbol, double scale, double xSpacing,
                                           double ySpacing, double xOffset, double yOffset);

// The orientation and the node are distinct enum types, so swapping them is a compile error,
// unlike a swap of the two doubles at the end.
ZYQ_API ARTPart_t* REPCreateLineArrowheadPart(int priority, const OMXColor2_t* color, const ARTSymbolStruct_t* symbol,
                                              double scale, ARTOrientation orientation, ARTArrowEndStyle node,
                                              double angle, double distanceFromAxis);
ZYQ_API ARTStyle_t* REPCreateLineArrowhead(const char* name, int code, int unused, int priority, int group,
                                           const char* unusedText, const OMXColor2_t* color,
                                           const ARTSymbolStruct_t* symbol, double scale, ARTOrientation orientation,
                                           ARTArrowEndStyle node, double angle, double distanceFromAxis);

// Has the same arguments as the polygon fill, but builds from the raster primitive.
ZYQ_API ARTPart_t* REPCreateRasterFillPart(int priority, const OMXColor2_t* color, double opacity);
ZYQ_API ARTStyle_t* REPCreateRasterFill(const char* name, int code, int unused, int priority, int group,
                                        const char* unusedText, const OMXColor2_t* color, double opacity);

// The two offsets have no effect here either: the part is built from the color, symbol, scale and
// two spacings.
ZYQ_API ARTPart_t* REPCreateRasterPatternPart(int priority, const OMXColor2_t* color, const ARTSymbolStruct_t* symbol,
                                              double scale, double xSpacing, double ySpacing, double xOffset,
                                              double yOffset);
ZYQ_API ARTStyle_t* REPCreateRasterPattern(const char* name, int code, int unused, int priority, int group,
                                           const char* unusedText, const OMXColor2_t* color,
                                           const ARTSymbolStruct_t* symbol, double scale, double xSpacing,
                                           double ySpacing, double xOffset, double yOffset);
