// Style parts: building, pooling, placing in styles and parameter access.
#include "base/omxrst/artpart.h"

#include <cstdlib>
#include <cstring>

#include "base/omxrst/artregistry.h"
#include "base/omxrst/vds.h"

namespace {

// Parts store only the primitive's id, so its declaration is looked up afresh on each call. Null
// comes back for a null part as well as for an id no primitive has.
ARTPrimitiveDeclr_t* PrimOf(const ARTPart_t* part) { return part ? ARTGetPrimitiveById(part->primitive) : nullptr; }

// Makes a private record that is in no pool until ARTAddPart interns it. The slots start as null,
// which ARTBuildPart reads as not yet filled. With no slots the array itself is null, so code that
// indexes values must test it first. The id is kept in 16 bits and must fit there.
ARTPart_t* NewPart(int priority, int primitiveId, int slots) {
  ARTPart_t* part = static_cast<ARTPart_t*>(std::malloc(sizeof(ARTPart_t)));
  part->priority = priority;
  part->primitive = static_cast<int16_t>(primitiveId);
  part->values = slots > 0
                     ? static_cast<ARTParameter_t**>(std::calloc(static_cast<size_t>(slots), sizeof(ARTParameter_t*)))
                     : nullptr;
  return part;
}

// Counts nothing: the reference the caller got from the pool becomes the style's. Since realloc of
// a null pointer allocates, this also refills a style whose array ARTRemovePartAt has freed.
void Append(ARTStyle_t* style, ARTPart_t* part) {
  style->parts = static_cast<ARTPart_t**>(
      std::realloc(style->parts, sizeof(ARTPart_t*) * static_cast<size_t>(style->partCount + 1)));
  style->parts[style->partCount++] = part;
}

// Moves the part at `from` to `to`, the parts between moving by one.
void MovePart(ARTStyle_t* style, int from, int to) {
  if (from == to) return;
  ARTPart_t* part = style->parts[from];
  // With A B C N, moving from 3 to 1 shifts B and C up by one place and gives A N B C. Moving from
  // 1 to 3 shifts the later two down instead. The ranges overlap, hence memmove.
  if (from > to)
    std::memmove(style->parts + to + 1, style->parts + to, sizeof(ARTPart_t*) * static_cast<size_t>(from - to));
  else
    std::memmove(style->parts + from, style->parts + from + 1, sizeof(ARTPart_t*) * static_cast<size_t>(to - from));
  style->parts[to] = part;
}

// Appends the part and moves it to the index; the part at the index must
// have been removed first.
int PutAt(ARTStyle_t* style, ARTPart_t* part, int index) {
  // ARTAddPart can only append, so the new part lands at the end and is then moved. Replacing B in
  // A B C goes through A C, then A C N, then A N C.
  if (!ARTAddPart(style, part)) return 0;
  MovePart(style, style->partCount - 1, index < style->partCount ? index : style->partCount - 1);
  return 1;
}

}  // namespace

// Releases no value references, unlike ARTDestroyPart. Using it on a part that still owns its
// references would keep those values alive for good.
void ARTFreePartRecord(ARTPart_t* part) {
  if (!part) return;
  std::free(part->values);
  std::free(part);
}

ARTPart_t* ARTBuildPart(int priority, int primitiveId, int count, const ARTParamArg_t* args) {
  ARTPrimitiveDeclr_t* prim = ARTGetPrimitiveById(primitiveId);
  if (!prim) return nullptr;
  ARTPart_t* part = NewPart(priority, prim->id, prim->paramCount);
  // A leading null name asks for a part without a value array. ARTGetPartParam then reads the
  // declared defaults, and ARTSetPartParam creates the array when a value is first set.
  if (count > 0 && args && !args[0].name) {
    std::free(part->values);
    part->values = nullptr;
    return part;
  }
  for (int a = 0; part->values && args && a < count && args[a].name; ++a) {
    const ARTParamDeclr_t* d = ARTGetParamDeclrByName(args[a].name);
    // The slot is the parameter's place in the primitive's own list. A name without a declaration,
    // or a parameter this primitive lacks, gives -1 and is skipped without failing the build.
    const int slot = d ? ARTGetPrimParamIndex(prim, d->id) : -1;
    if (slot < 0) continue;
    // The false keeps an input equal to the declared default as a value of its own, where
    // ARTSetPartParam, passing true, would store a default value. No flag is passed, so an
    // out-of-range number becomes the default without notice to the caller.
    ARTParameter_t* value = ARTInternParam(d, args[a].type, args[a].value, false, nullptr);
    if (!value) continue;
    // If a name is given twice the last one wins, and the earlier value gives its reference back
    // here.
    ARTReleaseParam(part->values[slot]);
    part->values[slot] = value;
  }
  // Slots no argument filled get the interned default, so a part with an array has a value in each
  // slot whose declaration has a pool.
  for (int i = 0; part->values && i < prim->paramCount; ++i)
    if (!part->values[i]) part->values[i] = ARTInternDefaultParam(ARTGetParamDeclrByIndex(prim->params[i]));
  // When an equal part is pooled already, the value references just taken are not released but
  // pass to that part. Its values are thus retained once for each holder of the part, which is
  // what ARTDestroyPart relies on when it releases them at each call.
  if (ARTPart_t* held = static_cast<ARTPart_t*>(ARTPoolFind(prim->pool, part))) {
    ARTFreePartRecord(part);
    return held;
  }
  return part;
}

// On success the style takes over the part. On 0 nothing has changed and the part still belongs to
// the caller.
int ARTAddPart(ARTStyle_t* style, ARTPart_t* part) {
  ARTPrimitiveDeclr_t* prim = PrimOf(part);
  if (!style || !prim || !prim->pool) return 0;
  ARTPart_t* held = static_cast<ARTPart_t*>(HashTableIntern(part, prim->pool, nullptr)->value);
  // The passed record is gone after this if an equal one was pooled. Callers must not use their
  // pointer again but fetch the part with ARTGetPart.
  if (held != part) ARTFreePartRecord(part);
  Append(style, held);
  return 1;
}

int ARTDestroyPart(ARTPart_t* part) {
  ARTPrimitiveDeclr_t* prim = PrimOf(part);
  if (!prim) return 0;
  // Values are released at each call, not just at the last one, because each holder of the part
  // brought its own reference on each value.
  for (int i = 0; part->values && i < prim->paramCount; ++i) ARTReleaseParam(part->values[i]);
  // Only the pooled record itself gives up a pool reference: a private copy
  // equal to a pooled part must not take one from it.
  int left = 0;
  // Above 0 the record stays for its other holders. Otherwise it is freed below, which also covers
  // a private copy that was never pooled.
  if (HashTableReleaseExact(part, prim->pool, &left) > 0) return 1;
  ARTFreePartRecord(part);
  return 1;
}

// The index is not checked here. ARTRemovePart and the replacing functions make sure that it lies
// within the style.
void ARTRemovePartAt(ARTStyle_t* style, int index) {
  ARTDestroyPart(style->parts[index]);
  // Closes the gap: with 4 parts and index 1, the 4 - 1 - 1 = 2 pointers behind it move down.
  std::memmove(style->parts + index, style->parts + index + 1,
               sizeof(ARTPart_t*) * static_cast<size_t>(style->partCount - index - 1));
  // An empty style has a null array, which ARTGetPart, ARTModifyPart and ARTSetPartParam test for.
  if (--style->partCount == 0) {
    std::free(style->parts);
    style->parts = nullptr;
  }
}

// A shared part can stand in a style more than once. Only its first place is removed, and with it
// one reference.
int ARTRemovePart(ARTStyle_t* style, ARTPart_t* part) {
  const int index = ARTGetPartIndex(style, part);
  if (index < 0) return 0;
  ARTRemovePartAt(style, index);
  return 1;
}

// Gives a private record that may be changed before it is pooled. The values themselves stay
// shared, each with one more reference, so the copy remains whole when the original is destroyed.
ARTPart_t* ARTCopyPart(const ARTPart_t* part) {
  if (!part) return nullptr;
  const ARTPrimitiveDeclr_t* prim = PrimOf(part);
  const int slots = part->values && prim ? prim->paramCount : 0;
  ARTPart_t* copy = NewPart(part->priority, part->primitive, slots);
  for (int i = 0; i < slots; ++i) {
    copy->values[i] = part->values[i];
    ARTRetainParam(copy->values[i]);
  }
  return copy;
}

ARTPart_t* ARTGetPart(const ARTStyle_t* style, int index) {
  if (!style || !style->parts || index < 0 || index >= style->partCount) return nullptr;
  return style->parts[index];
}

// Compares addresses, not contents. A private copy equal to a part of the style is therefore not
// found and gives -1.
int ARTGetPartIndex(const ARTStyle_t* style, const ARTPart_t* part) {
  if (!style || !part) return -1;
  for (int i = 0; i < style->partCount; ++i)
    if (style->parts[i] == part) return i;
  return -1;
}

int ARTModifyPart(ARTStyle_t* style, ARTPart_t* part, int index) {
  if (!style || !part || index < 0 || !style->parts || style->partCount == 0) return 0;
  // A part that cannot be pooled would leave the style a part short.
  if (!PrimOf(part) || !PrimOf(part)->pool) return 0;
  // An index past the end means the last part: 9 in a style of 3 parts becomes 2.
  if (index >= style->partCount) index = style->partCount - 1;
  ARTRemovePartAt(style, index);
  return PutAt(style, part, index);
}

ARTPart_t* ARTSetPartPriority(ARTStyle_t* style, int index, int priority) {
  ARTPart_t* part = ARTGetPart(style, index);
  if (!part) return nullptr;
  // The record at the index may be shared with other styles, and the pool finds it by its
  // contents. The priority is therefore changed in a copy, never in the pooled record.
  ARTPart_t* copy = ARTCopyPart(part);
  copy->priority = priority;
  // ARTModifyPart refuses before it removes anything, so on failure the style is as it was and
  // only the copy has to go.
  if (!ARTModifyPart(style, copy, index)) {
    ARTDestroyPart(copy);
    return nullptr;
  }
  // Interning may have freed the copy in favour of an equal pooled part, so the answer is read
  // back from the style.
  return ARTGetPart(style, index);
}

ARTPart_t* ARTSetPartParam(ARTStyle_t* style, int index, int parameterId, int typeCode, const ARTValue_t& value) {
  if (index == -1 || !style || !style->parts) return nullptr;
  ARTPart_t* part = ARTGetPart(style, index);
  const ARTParamDeclr_t* d = ARTGetParamDeclrByIndex(parameterId);
  if (!part || !d || !d->pool) return nullptr;
  ARTPrimitiveDeclr_t* prim = PrimOf(part);
  const int slot = ARTGetPrimParamIndex(prim, parameterId);
  // Checked before anything is interned or removed. From here on the replacement cannot be refused
  // for want of a pool.
  if (slot < 0 || !prim->pool) return nullptr;
  bool failed = false;
  // A number outside the declared limits sets failed, and v is then the default value.
  ARTParameter_t* v = ARTInternParam(d, typeCode, value, true, &failed);
  ARTPart_t* copy = ARTCopyPart(part);
  // A part built without values gets a full array now, with defaults everywhere but in the slot
  // being set. That slot stays null, which ARTReleaseParam ignores below.
  if (!copy->values) {
    copy->values =
        static_cast<ARTParameter_t**>(std::calloc(static_cast<size_t>(prim->paramCount), sizeof(ARTParameter_t*)));
    for (int i = 0; i < prim->paramCount; ++i)
      if (i != slot) copy->values[i] = ARTInternDefaultParam(ARTGetParamDeclrByIndex(prim->params[i]));
  }
  ARTReleaseParam(copy->values[slot]);
  copy->values[slot] = v;
  // The copy holds its own reference on each value it keeps, so destroying the old part first
  // cannot take a value away from it.
  ARTRemovePartAt(style, index);
  PutAt(style, copy, index);
  // Null does not mean that the style is unchanged: after an out-of-range number the part has been
  // replaced by one holding the default.
  return failed ? nullptr : ARTGetPart(style, index);
}

ARTPart_t* ARTSetStyleParam(ARTStyle_t* style, int index, int parameterId, int typeCode, const ARTValue_t& value) {
  return ARTSetPartParam(style, index, parameterId, typeCode, value);
}

int ARTGetPartParam(const ARTPart_t* part, int parameterId, void* out) {
  const ARTPrimitiveDeclr_t* prim = PrimOf(part);
  const int slot = ARTGetPrimParamIndex(prim, parameterId);
  const ARTParamDeclr_t* d = ARTGetParamDeclrByIndex(parameterId);
  if (slot < 0 || !d || !out) return 1;
  // Without an array, or with an empty slot, the value is null and the payload is the declared
  // default.
  const ARTParameter_t* value = part->values ? part->values[slot] : nullptr;
  // The slot may hold a value declared under another colour name; its own
  // declaration gives its default.
  const ARTParamDeclr_t* own = value ? ARTGetParamDeclrByIndex(value->id) : nullptr;
  const void* payload = ARTParamPayloadOf(own ? own : d, value);
  // The width of what is written follows the declared type, so out must point at an int32_t, a
  // double or a pointer accordingly.
  switch (d->type) {
    case 1:
    case 9:
    case 10:
    case 11:
    case 12:
    case 18:
      std::memcpy(out, payload, sizeof(int32_t));
      return 0;
    case 2:
    case 13:
      std::memcpy(out, payload, sizeof(double));
      return 0;
    case 3:
    case 8:
    case 7:
    case 16:
      *static_cast<const void**>(out) = payload;
      return 0;
    case 5:
    case 14: {
      const OMXColor2_t* color = static_cast<const OMXColor2_t*>(payload);
      // Only this id gets a packed number: the bytes 0x12, 0x34, 0x56 give 0x123456. The other
      // colour ids get a pointer to the colour record.
      if (parameterId == ART_PARAM_INTCOLOR) {
        const int32_t packed = color->c.byte[0] << 16 | color->c.byte[1] << 8 | color->c.byte[2];
        std::memcpy(out, &packed, sizeof packed);
      } else {
        *static_cast<const void**>(out) = color;
      }
      return 0;
    }
    // These types answer 0 without writing, so a caller should set its variable beforehand.
    case 0:
    case 6:
    case 15:
      return 0;
    default:
      return 1;
  }
}

int ARTGetStyleParam(const ARTStyle_t* style, int index, int parameterId, void* out) {
  return ARTGetPartParam(ARTGetPart(style, index), parameterId, out);
}

namespace {

// Each key is an @ identifier, a colon and the English name. GetInternalPrimitiveName goes from
// catalogue text to name, GetNLSPrimitiveName from name to key.
const ARTNameKey_t kPrimitiveKeys[] = {
    {"Line - Solid", "@PrimPLineSolid:Line - Solid"},
    {"Line - Dash", "@PrimPLineDash:Line - Dash"},
    {"Line - Spaced Symbols", "@PrimPLineSymbol:Line - Spaced Symbols"},
    {"Line - Arrowhead", "@PrimPLineArrowhead:Line - Arrowhead"},
    {"Line - Dotted", "@PrimPLineDotted:Line - Dotted"},
    {"Polygon - Fill", "@PrimPPolygonFill:Polygon - Fill"},
    {"Polygon - Patterned Fill", "@PrimPPolygonPattern:Polygon - Patterned Fill"},
    {"Point - Symbol", "@PrimPointSymbol:Point - Symbol"},
    {"Simple-Point", "@PrimPSimplePoint:Simple-Point"},
    {"Vector - Text", "@PrimPVectorText:Vector - Text"},
    {"Raster - Fill", "@PrimPRasterFill:Raster - Fill"},
    {"Raster - Pattern Fill", "@PrimPRasterPattern:Raster - Pattern Fill"},
};
const int kPrimitiveKeyCount = sizeof kPrimitiveKeys / sizeof kPrimitiveKeys[0];

// The setters below skip what is not given.
void SetColor(ARTStyle_t* style, int index, const OMXColor2_t* color) {
  if (color) ARTSetStyleParam(style, index, ART_PARAM_COLOR, ART_TYPE_COLOR, ARTValue_t::Ptr(color));
}
// Whether v counts is decided by the caller, since for some parameters a negative number is a real
// value.
void SetDouble(ARTStyle_t* style, int index, int id, double v, bool given) {
  if (given) ARTSetStyleParam(style, index, id, ART_TYPE_DOUBLE, ARTValue_t::Double(v));
}
void SetInt(ARTStyle_t* style, int index, int id, int type, int v) {
  // Zero is a valid code, so only a negative number stands for not given.
  if (v >= 0) ARTSetStyleParam(style, index, id, type, ARTValue_t::Int(v));
}
void SetPtr(ARTStyle_t* style, int index, int id, int type, const void* p) {
  if (p) ARTSetStyleParam(style, index, id, type, ARTValue_t::Ptr(p));
}
// Has a flag because the sign of a distance carries meaning: it picks the side of the line.
void SetDistance(ARTStyle_t* style, int index, double distance, int given) {
  SetDouble(style, index, ART_PARAM_DISTANCE, distance, given != 0);
}

}  // namespace

const char* GetInternalPrimitiveName(const char* text) {
  return ARTNameOfText(kPrimitiveKeys, kPrimitiveKeyCount, text);
}
const char* GetNLSPrimitiveName(const char* name) { return ARTKeyOfName(kPrimitiveKeys, kPrimitiveKeyCount, name); }

// Each parameter given replaces the part at the index with a new one, so a pointer to the part
// fetched earlier may be stale afterwards. The setters' results are ignored: a refused value does
// not stop the next.
void ModifySimpleLineParams(ARTStyle_t* style, int index, const OMXColor2_t* color, double width, double distance,
                            int distanceGiven) {
  if (!style) return;
  SetColor(style, index, color);
  SetDouble(style, index, ART_PARAM_WIDTH, width, width >= 0);
  SetDistance(style, index, distance, distanceGiven);
}

void ModifyComplexLineParams(ARTStyle_t* style, int index, const OMXColor2_t* color, double width, int endStyle,
                             int joinStyle, double distance, int distanceGiven) {
  if (!style) return;
  SetColor(style, index, color);
  SetDouble(style, index, ART_PARAM_WIDTH, width, width >= 0);
  SetInt(style, index, ART_PARAM_ENDSTYLE, ART_TYPE_END_STYLE, endStyle);
  SetInt(style, index, ART_PARAM_JOINSTYLE, ART_TYPE_JOIN_STYLE, joinStyle);
  SetDistance(style, index, distance, distanceGiven);
}

void ModifyDashLineParams(ARTStyle_t* style, int index, const OMXColor2_t* color, double width, double dashLength,
                          double spaceLength, double offset, double distance, int distanceGiven) {
  if (!style) return;
  SetColor(style, index, color);
  SetDouble(style, index, ART_PARAM_WIDTH, width, width >= 0);
  SetDouble(style, index, ART_PARAM_DASH, dashLength, dashLength >= 0);
  SetDouble(style, index, ART_PARAM_SPACE, spaceLength, spaceLength >= 0);
  // A negative offset counts as not given, so it cannot be set through this function.
  SetDouble(style, index, ART_PARAM_OFFSET, offset, offset >= 0);
  SetDistance(style, index, distance, distanceGiven);
}

void ModifySpacedSymbolsParams(ARTStyle_t* style, int index, const OMXColor2_t* color, const ARTSymbolStruct_t* symbol,
                               double scale, double offset, double step, int orientation, double angle, int angleGiven,
                               double distance, int distanceGiven) {
  if (!style) return;
  SetColor(style, index, color);
  SetPtr(style, index, ART_PARAM_SYMBOLID, ART_TYPE_SYMBOL, symbol);
  SetDouble(style, index, ART_PARAM_SCALE, scale, scale >= 0);
  SetDouble(style, index, ART_PARAM_OFFSET, offset, offset >= 0);
  SetDouble(style, index, ART_PARAM_STEP, step, step >= 0);
  SetInt(style, index, ART_PARAM_ORIENTATION, ART_TYPE_ORIENTATION, orientation);
  // An angle may be negative or 0, so a flag tells whether it is given.
  SetDouble(style, index, ART_PARAM_ANGLE, angle, angleGiven != 0);
  SetDistance(style, index, distance, distanceGiven);
}

void ModifyArrowheadLineParams(ARTStyle_t* style, int index, const OMXColor2_t* color, const ARTSymbolStruct_t* symbol,
                               double scale, int orientation, int node, double angle, int angleGiven, double distance,
                               int distanceGiven) {
  if (!style) return;
  SetColor(style, index, color);
  SetPtr(style, index, ART_PARAM_SYMBOLID, ART_TYPE_SYMBOL, symbol);
  SetDouble(style, index, ART_PARAM_SCALE, scale, scale >= 0);
  SetInt(style, index, ART_PARAM_ORIENTATION, ART_TYPE_ORIENTATION, orientation);
  SetInt(style, index, ART_PARAM_NODE, ART_TYPE_NODE, node);
  SetDouble(style, index, ART_PARAM_ANGLE, angle, angleGiven != 0);
  SetDistance(style, index, distance, distanceGiven);
}

void ModifyDottedLineParams(ARTStyle_t* style, int index, const OMXColor2_t* color, double diameter, double offset,
                            double step, double distance, int distanceGiven) {
  if (!style) return;
  SetColor(style, index, color);
  SetDouble(style, index, ART_PARAM_DIAMETER, diameter, diameter >= 0);
  SetDouble(style, index, ART_PARAM_OFFSET, offset, offset >= 0);
  SetDouble(style, index, ART_PARAM_STEP, step, step >= 0);
  SetDistance(style, index, distance, distanceGiven);
}

void ModifySolidPolygonParams(ARTStyle_t* style, int index, const OMXColor2_t* color) {
  if (style && color) SetColor(style, index, color);
}

void ModifyTransparentPolygonParams(ARTStyle_t* style, int index, const OMXColor2_t* color, double opacity) {
  if (!style) return;
  SetColor(style, index, color);
  // The test is against 0, not below 0: a negative opacity is passed on and meets the declared
  // limits.
  SetDouble(style, index, ART_PARAM_OPACITY, opacity, opacity != 0);
}

void ModifySimplePointParams(ARTStyle_t* style, int index, const OMXColor2_t* color, double scale) {
  if (!style) return;
  SetColor(style, index, color);
  // Here too only 0 is skipped, unlike the scale of the symbol setters, where 0 is stored and a
  // negative number is skipped.
  SetDouble(style, index, ART_PARAM_SCALE, scale, scale != 0);
}

void ModifyPointSymbolParams(ARTStyle_t* style, int index, const OMXColor2_t* color, const ARTSymbolStruct_t* symbol,
                             double scale) {
  if (!style) return;
  SetColor(style, index, color);
  SetPtr(style, index, ART_PARAM_SYMBOLID, ART_TYPE_SYMBOL, symbol);
  SetDouble(style, index, ART_PARAM_SCALE, scale, scale >= 0);
}

void ModifyVectorTextParams(ARTStyle_t* style, int index, const OMXColor2_t* color, const char* font, double size,
                            const OMXAnchor2_t* anchor, double spacing) {
  if (!style) return;
  SetColor(style, index, color);
  SetPtr(style, index, ART_PARAM_FONT, ART_TYPE_FONT, font);
  SetDouble(style, index, ART_PARAM_SIZE, size, size >= 0);
  SetPtr(style, index, ART_PARAM_ALIGNMENT, ART_TYPE_ANCHOR, anchor);
  SetDouble(style, index, ART_PARAM_SPACING, spacing, spacing >= 0);
}

void ModifyPatternFillParams(ARTStyle_t* style, int index, const OMXColor2_t* color, const ARTSymbolStruct_t* symbol,
                             double scale, double xSpacing, double ySpacing) {
  if (!style) return;
  SetColor(style, index, color);
  SetPtr(style, index, ART_PARAM_SYMBOLID, ART_TYPE_SYMBOL, symbol);
  SetDouble(style, index, ART_PARAM_SCALE, scale, scale >= 0);
  SetDouble(style, index, ART_PARAM_XSPACING, xSpacing, xSpacing >= 0);
  SetDouble(style, index, ART_PARAM_YSPACING, ySpacing, ySpacing >= 0);
}
