// The one-call builders of solid, dashed and dotted lines, symbols along lines, arrowheads, polygon, pattern and raster
// fills, point symbols and vector text, each as a part and as a one-part style.

#include "base/omxrst/repbuilders.h"

#include <initializer_list>
#include <vector>

#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"

namespace {

// Turns typed arguments into the name, type and value triples that ARTBuildPart reads. A part
// function lists its values with a count; Build adds an end marker, looks the primitive up by name
// and makes the part. A style function calls the matching part function first and passes the
// result through OnePart, which adds the name, code and group. Parameter names and type codes are
// plain data to the compiler, so a misspelt name or a mismatched code still compiles. Nothing is
// kept here between calls.
ARTParamArg_t Color(const OMXColor2_t* c) { return {"Color", ART_TYPE_COLOR, ARTValue_t::Ptr(c)}; }
// Only the pointer to the name is stored, so the name must outlive the call; the string literals
// used below do.
ARTParamArg_t Dbl(const char* name, double v) { return {name, ART_TYPE_DOUBLE, ARTValue_t::Double(v)}; }
// The type code comes from the caller because plain integers, orientations and nodes share the
// same integer storage and differ only in this code.
ARTParamArg_t Int(const char* name, int type, int v) { return {name, type, ARTValue_t::Int(v)}; }
// The pointer loses its C++ type here, so the type code is all that says what it points to: a
// symbol, a font name or an anchor. The object itself is not copied at this point.
ARTParamArg_t Ptr(const char* name, int type, const void* v) { return {name, type, ARTValue_t::Ptr(v)}; }

// The part of the named primitive from the first `count` of the values;
// values beyond the count are passed along and never read.
ARTPart_t* Build(const char* primitive, int priority, int count, std::initializer_list<ARTParamArg_t> values) {
  // A vector is used because the values must lie in one array that can still grow by the end
  // marker; an initializer_list cannot be extended.
  std::vector<ARTParamArg_t> args(values);
  // The entry with a null name goes after all the values, not after the first `count`. With seven
  // values and a count of 5 it sits at index 7, and indexes 5 and 6 hold the values that are
  // passed but not read.
  args.push_back(ARTParamArg_t{nullptr, 0, ARTValue_t{}});
  // The primitive's id is looked up by name on each call, so no id is held here that could go
  // stale. The argument array is freed on return and must not be referred to afterwards.
  return ARTBuildPart(priority, ARTGetPrimIdByName(primitive), count, args.data());
}

// The address of the parameter serves as an array of one part, which matches the count of 1. That
// array exists only until this function returns.
ARTStyle_t* OnePart(const char* name, int code, int group, ARTPart_t* part) {
  return ARTBuildStyle(name, code, group, 1, &part);
}

}  // namespace

ARTPart_t* REPCreateLineSolidPart(int priority, const OMXColor2_t* color, double width, int endStyle, int joinStyle,
                                  double distanceFromAxis) {
  // The count must match the number of leading values that are to be read. A sixth value added
  // here without raising the 5 would be passed along and ignored.
  return Build("Line - Solid", priority, 5,
               {Color(color), Dbl("Width", width), Int("EndStyle", ART_TYPE_INT, endStyle),
                Int("JoinStyle", ART_TYPE_INT, joinStyle), Dbl("Distance-From-Axis", distanceFromAxis)});
}

// The priority goes to the part, while the name, code and group go to the style. The two unnamed
// parameters only hold their places in the argument list that the style builders share.
ARTStyle_t* REPCreateLineSolid(const char* name, int code, int, int priority, int group, const char*,
                               const OMXColor2_t* color, double width, int endStyle, int joinStyle,
                               double distanceFromAxis) {
  return OnePart(name, code, group,
                 REPCreateLineSolidPart(priority, color, width, endStyle, joinStyle, distanceFromAxis));
}

ARTPart_t* REPCreateDashedLinePart(int priority, const OMXColor2_t* color, double width, double dashLength,
                                   double spaceLength, double offset, double distanceFromAxis) {
  // Six values, with the two lengths before the offset. The four neighbouring doubles have the
  // same type, so swapping two of them compiles and is noticed only in the drawn line.
  return Build("Line - Dash", priority, 6,
               {Color(color), Dbl("Width", width), Dbl("Dash-Length", dashLength), Dbl("Space-Length", spaceLength),
                Dbl("Offset", offset), Dbl("Distance-From-Axis", distanceFromAxis)});
}

ARTStyle_t* REPCreateDashedLine(const char* name, int code, int, int priority, int group, const char*,
                                const OMXColor2_t* color, double width, double dashLength, double spaceLength,
                                double offset, double distanceFromAxis) {
  // The values are forwarded by position in the part builder's own order; a change to that order
  // has to be made in both functions.
  return OnePart(name, code, group,
                 REPCreateDashedLinePart(priority, color, width, dashLength, spaceLength, offset, distanceFromAxis));
}

ARTPart_t* REPCreateLineSpacedSymbolsPart(int priority, const OMXColor2_t* color, const ARTSymbolStruct_t* symbol,
                                          double scale, double step, ARTOrientation orientation, double angle,
                                          double offset, double distanceFromAxis) {
  // The orientation is an enum that converts to int by itself, and ART_TYPE_ORIENTATION marks it
  // as different from a plain integer. All eight values are read.
  return Build("Line - Spaced Symbols", priority, 8,
               {Color(color), Ptr("SymbolId", ART_TYPE_SYMBOL, symbol), Dbl("Scale", scale), Dbl("Step", step),
                Int("Orientation", ART_TYPE_ORIENTATION, orientation), Dbl("Angle", angle), Dbl("Offset", offset),
                Dbl("Distance-From-Axis", distanceFromAxis)});
}

ARTStyle_t* REPCreateLineSpacedSymbols(const char* name, int code, int, int priority, int group, const char*,
                                       const OMXColor2_t* color, const ARTSymbolStruct_t* symbol, double scale,
                                       double step, ARTOrientation orientation, double angle, double offset,
                                       double distanceFromAxis) {
  return OnePart(name, code, group,
                 REPCreateLineSpacedSymbolsPart(priority, color, symbol, scale, step, orientation, angle, offset,
                                                distanceFromAxis));
}

ARTPart_t* REPCreateDottedLinePart(int priority, const OMXColor2_t* color, double diameter, double step, double offset,
                                   double distanceFromAxis) {
  // The size of a dot goes under "Diameter" rather than "Width", and "Step" takes the place of the
  // dash and space lengths of the dashed line.
  return Build("Line - Dotted", priority, 5,
               {Color(color), Dbl("Diameter", diameter), Dbl("Step", step), Dbl("Offset", offset),
                Dbl("Distance-From-Axis", distanceFromAxis)});
}

ARTStyle_t* REPCreateDottedLine(const char* name, int code, int, int priority, int group, const char*,
                                const OMXColor2_t* color, double diameter, double step, double offset,
                                double distanceFromAxis) {
  return OnePart(name, code, group, REPCreateDottedLinePart(priority, color, diameter, step, offset, distanceFromAxis));
}

ARTPart_t* REPCreatePolygonFillPart(int priority, const OMXColor2_t* color, double opacity) {
  // The opacity is handed on as given, with no range check or clamping here.
  return Build("Polygon - Fill", priority, 2, {Color(color), Dbl("Opacity", opacity)});
}

ARTStyle_t* REPCreatePolygonFill(const char* name, int code, int, int priority, int group, const char*,
                                 const OMXColor2_t* color, double opacity) {
  return OnePart(name, code, group, REPCreatePolygonFillPart(priority, color, opacity));
}

ARTPart_t* REPCreatePointSymbolPart(int priority, const OMXColor2_t* color, double scale,
                                    const ARTSymbolStruct_t* symbol, double angleOffset) {
  // The values are listed with the symbol before the scale, although the function takes the scale
  // first. The names tie each value to its parameter, so the two orders may differ.
  return Build(
      "Point - Symbol", priority, 4,
      {Color(color), Ptr("SymbolId", ART_TYPE_SYMBOL, symbol), Dbl("Scale", scale), Dbl("Angle-Offset", angleOffset)});
}

ARTStyle_t* REPCreatePointSymbol(const char* name, int code, int, int priority, int group, const char*,
                                 const OMXColor2_t* color, double scale, const ARTSymbolStruct_t* symbol,
                                 double angleOffset) {
  // Here scale precedes symbol, unlike in the line and pattern builders. The differing types let
  // the compiler catch a swap of these two.
  return OnePart(name, code, group, REPCreatePointSymbolPart(priority, color, scale, symbol, angleOffset));
}

ARTPart_t* REPCreateVectorTextPart(int priority, const OMXColor2_t* color, const char* font, double size,
                                   const OMXAnchor2_t* alignment) {
  // The font is passed as a pointer to its name and the alignment as a pointer to an anchor, each
  // under its own type code. The text to draw is not among the parameters.
  return Build("Vector - Text", priority, 4,
               {Color(color), Ptr("Font", ART_TYPE_FONT, font), Dbl("Size", size),
                Ptr("Alignment", ART_TYPE_ANCHOR, alignment)});
}

ARTStyle_t* REPCreateVectorText(const char* name, int code, int, int priority, int group, const char*,
                                const OMXColor2_t* color, const char* font, double size,
                                const OMXAnchor2_t* alignment) {
  return OnePart(name, code, group, REPCreateVectorTextPart(priority, color, font, size, alignment));
}

ARTPart_t* REPCreatePatternedFillPart(int priority, const OMXColor2_t* color, const ARTSymbolStruct_t* symbol,
                                      double scale, double xSpacing, double ySpacing, double xOffset, double yOffset) {
  // Seven values are listed but the count is 5, so reading stops after YSpacing. XOffset and
  // YOffset must stay last: moved forward, they would push a spacing out of the part that is read.
  return Build("Polygon - Patterned Fill", priority, 5,
               {Color(color), Ptr("SymbolId", ART_TYPE_SYMBOL, symbol), Dbl("Scale", scale), Dbl("XSpacing", xSpacing),
                Dbl("YSpacing", ySpacing), Dbl("XOffset", xOffset), Dbl("YOffset", yOffset)});
}

ARTStyle_t* REPCreatePatternedFill(const char* name, int code, int, int priority, int group, const char*,
                                   const OMXColor2_t* color, const ARTSymbolStruct_t* symbol, double scale,
                                   double xSpacing, double ySpacing, double xOffset, double yOffset) {
  // The offsets are still forwarded, which keeps the two signatures parallel, but they have no
  // effect on the part.
  return OnePart(name, code, group,
                 REPCreatePatternedFillPart(priority, color, symbol, scale, xSpacing, ySpacing, xOffset, yOffset));
}

ARTPart_t* REPCreateLineArrowheadPart(int priority, const OMXColor2_t* color, const ARTSymbolStruct_t* symbol,
                                      double scale, ARTOrientation orientation, ARTArrowEndStyle node, double angle,
                                      double distanceFromAxis) {
  // Orientation and Node are both integers and are told apart by their type codes as well as their
  // names. All seven values are read.
  return Build("Line - Arrowhead", priority, 7,
               {Color(color), Ptr("SymbolId", ART_TYPE_SYMBOL, symbol), Dbl("Scale", scale),
                Int("Orientation", ART_TYPE_ORIENTATION, orientation), Int("Node", ART_TYPE_NODE, node),
                Dbl("Angle", angle), Dbl("Distance-From-Axis", distanceFromAxis)});
}

ARTStyle_t* REPCreateLineArrowhead(const char* name, int code, int, int priority, int group, const char*,
                                   const OMXColor2_t* color, const ARTSymbolStruct_t* symbol, double scale,
                                   ARTOrientation orientation, ARTArrowEndStyle node, double angle,
                                   double distanceFromAxis) {
  // The part is built while the arguments are evaluated, so it exists before the style is begun.
  return OnePart(
      name, code, group,
      REPCreateLineArrowheadPart(priority, color, symbol, scale, orientation, node, angle, distanceFromAxis));
}

ARTPart_t* REPCreateRasterFillPart(int priority, const OMXColor2_t* color, double opacity) {
  // Takes the same two parameters as the polygon fill; only the primitive's name differs, and with
  // it the kind of layer that is filled.
  return Build("Raster - Fill", priority, 2, {Color(color), Dbl("Opacity", opacity)});
}

ARTStyle_t* REPCreateRasterFill(const char* name, int code, int, int priority, int group, const char*,
                                const OMXColor2_t* color, double opacity) {
  return OnePart(name, code, group, REPCreateRasterFillPart(priority, color, opacity));
}

ARTPart_t* REPCreateRasterPatternPart(int priority, const OMXColor2_t* color, const ARTSymbolStruct_t* symbol,
                                      double scale, double xSpacing, double ySpacing, double xOffset, double yOffset) {
  // As with the polygon pattern, the count of 5 ends the reading at YSpacing and leaves the two
  // offsets unread.
  return Build("Raster - Pattern Fill", priority, 5,
               {Color(color), Ptr("SymbolId", ART_TYPE_SYMBOL, symbol), Dbl("Scale", scale), Dbl("XSpacing", xSpacing),
                Dbl("YSpacing", ySpacing), Dbl("XOffset", xOffset), Dbl("YOffset", yOffset)});
}

ARTStyle_t* REPCreateRasterPattern(const char* name, int code, int, int priority, int group, const char*,
                                   const OMXColor2_t* color, const ARTSymbolStruct_t* symbol, double scale,
                                   double xSpacing, double ySpacing, double xOffset, double yOffset) {
  // Both offsets pass through to the part builder, where the count leaves them out, so styles that
  // differ only in their offsets get parts with the same parameters.
  return OnePart(name, code, group,
                 REPCreateRasterPatternPart(priority, color, symbol, scale, xSpacing, ySpacing, xOffset, yOffset));
}
