// The style helpers of the layout elements: creating and recording symbol, line, fill and text styles,
// copying text and line styles between tables, text anchors and alignment, rectangles and heading angles.
#include "cv/layout/srdstyles.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/debug.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "base/omxrst/vds.h"
#include "base/xom/omxcolor.h"
#include "cv/layout/srdobject.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"

namespace {

// The casts keep only the low eight bits of a channel: 255 stays 255, but 256 becomes 0 and -1
// becomes 255, so the arguments belong in 0 to 255.
OMXColor2_t Rgb(int red, int green, int blue) {
  OMXColor2_t color{};
  color.c.byte[0] = static_cast<uint8_t>(red);
  color.c.byte[1] = static_cast<uint8_t>(green);
  color.c.byte[2] = static_cast<uint8_t>(blue);
  color.space = OMX_RGB;
  return color;
}

// The creators ask this before they use rst or write to made, so after a refusal *made still holds
// what the caller put there. The style key is not part of the test.
int Refused(RSTAbstract* rst, int group, const char* second, const char* name, const char** made) {
  return !rst || !second || !name || !made || group == -1;
}

// Adds the built style under the key and answers the table's key of its
// code through made.
int AddBuilt(RSTAbstract* rst, ARTStyle_t* style, const char* key, const char** made) {
  *made = nullptr;
  if (!style) return 0;
  // The table answers the style's code, which it may have changed.
  const int code = rst->AddStyle(style, key, 1);
  // A negative code means the table did not take the style, so it is still ours to destroy. After
  // any other code it must not be destroyed here.
  if (code < 0) {
    ARTDestroyStyle(style);
    return 0;
  }
  // The lookup goes back through the code, so made ends up pointing at the key held in the table's
  // entry, not at the caller's string and not at a copy.
  const char* codeKey = rst->GetKeyByREPCode(code);
  TKVLutEntry_t* entry = codeKey ? rst->GetEntryByKey(codeKey) : nullptr;
  if (!entry) return 0;
  *made = entry->key;
  return 1;
}

// The element's virtual key names the table's real key.
int Record(SRDObject* element, const char* made, const char* key) {
  // A null virtual key is recorded as the empty string. A negative answer from Add is turned into
  // 0.
  return element->GetKeyTable().Add(key ? key : "", made) >= 0 ? 1 : 0;
}

int Empty(const char* text) { return !text || !*text; }

// Brings the destination into the source's units for a copy and back.
struct UnitSwitch {
  // Null means that no switch took place, and the destructor then leaves everything alone.
  RSTAbstract* table = nullptr;
  double scale = 0;
  REPUnits_t kept{};
  // Without an area there is no scale to convert by, and a table copied within itself or already
  // of the same unit type needs no switch.
  UnitSwitch(TYRNMapArea* area, RSTAbstract* destination, RSTAbstract* source) {
    if (!area || destination == source) return;
    const REPUnits_t theirs = source->GetRstUnit();
    kept = destination->GetRstUnit();
    if (theirs.type == kept.type) return;
    table = destination;
    // The scale is kept so that the way back uses exactly the value of the way in.
    scale = area->GetScale();
    // The conversion is given only the scale and no direction, so it runs while the old unit is
    // still set; SetRstUnit comes after it. The destructor follows the same order.
    table->PaperGroundConv(scale);
    table->SetRstUnit(theirs);
  }
  ~UnitSwitch() {
    if (!table) return;
    table->PaperGroundConv(scale);
    table->SetRstUnit(kept);
  }
};

// Copies one style under a new key. A null description leaves the text as it was copied, and a
// negative alignment leaves the anchor. The result tells only whether the duplication worked; the
// later steps do not change it.
int CopyStyle(TYRNMapArea* area, RSTAbstract* destination, const char* destinationKey, RSTAbstract* source,
              const char* sourceKey, const char* description, int alignment) {
  if (!destination || !source || Empty(destinationKey) || Empty(sourceKey)) return 0;
  // Keys are compared without regard to case. A style copied onto itself counts as done, and
  // neither description nor alignment is applied to it.
  if (destination == source && !strcasecmp(destinationKey, sourceKey)) return 1;
  // This object must stay alive to the end of the function: the duplication and the anchor change
  // both happen in the source's units, and its destructor then restores the destination's.
  UnitSwitch units(area, destination, source);
  const int done = destination->DuplicateStyle(source, sourceKey, destinationKey, nullptr, 1) == 1;
  if (done && description)
    destination->ChangeREPCodeDesc(destinationKey, destination->GetStyleByKey(destinationKey), description);
  ARTStyle_t* copied = done && alignment >= 0 ? destination->GetStyleByKey(destinationKey) : nullptr;
  if (copied) {
    ARTStyle_t* changed = destination->CreateStyleCopy(copied);
    // Only the alignment code is meant to change, so the offset is read from the copied style. An
    // anchor of code 0 and offset 1.5, with alignment 2 asked for, becomes code 2 and offset 1.5.
    // Without a stored anchor the offset is 0.
    OMXAnchor2_t anchor{alignment, 0.0};
    const OMXAnchor2_t* stored = nullptr;
    if (ARTGetStyleParam(changed, 0, 18, &stored) == 0 && stored) anchor.value = stored->value;
    ModifyVectorTextParams(changed, 0, nullptr, nullptr, -1.0, &anchor, -1.0);
    // The edited copy is destroyed only when the table refuses it; after a 0 it is no longer ours.
    if (destination->ModifyStyle(changed, 1) != 0) ARTDestroyStyle(changed);
  }
  return done;
}

// The anchor is answered by pointer, not copied. Null can mean a missing table, key, style or
// anchor; styleOut lets the caller tell a missing style from a style without an anchor.
const OMXAnchor2_t* AnchorOf(RSTAbstract* rst, const char* key, ARTStyle_t** styleOut = nullptr) {
  ARTStyle_t* style = rst && key ? rst->GetStyleByKey(key) : nullptr;
  if (styleOut) *styleOut = style;
  const OMXAnchor2_t* anchor = nullptr;
  if (!style || ARTGetStyleParam(style, 0, 18, &anchor) != 0) return nullptr;
  return anchor;
}

}  // namespace

// ---------------------------------------------------------------- creators

int CreatePointSymbolStyle(RSTAbstract* rst, int group, const char* second, const char* symbolSource, int symbolId,
                           const char* name, int priority, int red, int green, int blue, double, const char* key,
                           const char** made) {
  if (Refused(rst, group, second, name, made)) return 0;
  const OMXColor2_t color = Rgb(red, green, blue);
  // The cast is there because the structure takes a non-const pointer. A null symbolSource is not
  // refused and goes on as it is.
  ARTSymbolStruct_t symbol{symbolId, const_cast<char*>(symbolSource)};
  ARTStyle_t* style = REPCreatePointSymbol(name, rst->GetNewREPCodeIdInGroup(group), 0, priority, group, second, &color,
                                           0.0, &symbol, 0.0);
  return AddBuilt(rst, style, key, made);
}

int CreateDottedLineStyle(RSTAbstract* rst, int group, const char* second, const char* name, int priority, int red,
                          int green, int blue, double diameter, double offset, double step, double distance,
                          const char* key, const char** made) {
  if (Refused(rst, group, second, name, made)) return 0;
  const OMXColor2_t color = Rgb(red, green, blue);
  // Mind the order: this function takes offset before step, while REPCreateDottedLine is given
  // step before offset.
  ARTStyle_t* style = REPCreateDottedLine(name, rst->GetNewREPCodeIdInGroup(group), 0, priority, group, second, &color,
                                          diameter, step, offset, distance);
  return AddBuilt(rst, style, key, made);
}

int CreateSolidLineStyle(RSTAbstract* rst, int group, const char* second, const char* name, int priority, int red,
                         int green, int blue, double width, double endStyle, const char* key, const char** made) {
  if (Refused(rst, group, second, name, made)) return 0;
  const OMXColor2_t color = Rgb(red, green, blue);
  // The end style arrives as a double and loses its fraction here, so 2.9 is used as 2.
  ARTStyle_t* style = REPCreateLineSolid(name, rst->GetNewREPCodeIdInGroup(group), 0, priority, group, second, &color,
                                         width, static_cast<int>(endStyle), 0, 0.0);
  return AddBuilt(rst, style, key, made);
}

int CreatePolygonFillStyle(RSTAbstract* rst, int group, const char* second, const char* name, int priority, int red,
                           int green, int blue, const char* key, const char** made) {
  if (Refused(rst, group, second, name, made)) return 0;
  const OMXColor2_t color = Rgb(red, green, blue);
  ARTStyle_t* style =
      REPCreatePolygonFill(name, rst->GetNewREPCodeIdInGroup(group), 0, priority, group, second, &color, 100.0);
  return AddBuilt(rst, style, key, made);
}

int CreateVectorTextStyle(RSTAbstract* rst, int group, const char* second, const char* name, int priority, int red,
                          int green, int blue, const char* font, double size, double anchorOffset, double, double,
                          int alignment, const char* key, const char** made) {
  if (Refused(rst, group, second, name, made)) return 0;
  const OMXColor2_t color = Rgb(red, green, blue);
  // Alignment and offset travel together as one anchor. The alignment is passed on without a range
  // check, and the two unnamed doubles of the signature have no effect.
  const OMXAnchor2_t anchor{alignment, anchorOffset};
  ARTStyle_t* style = REPCreateVectorText(name, rst->GetNewREPCodeIdInGroup(group), 0, priority, group, second, &color,
                                          font, size, &anchor);
  return AddBuilt(rst, style, key, made);
}

// ------------------------------------------------------ recording variants

int RecordPointSymbolStyle(RSTAbstract* rst, int group, const char* second, const char* symbolSource, int symbolId,
                           const char* name, int priority, int red, int green, int blue, double unused,
                           SRDObject* element, const char* key) {
  const char* made = nullptr;
  // The element is tested first, so that without one no style is added to the table. Record runs
  // only after a successful creation, when made is not null.
  return element && CreatePointSymbolStyle(rst, group, second, symbolSource, symbolId, name, priority, red, green, blue,
                                           unused, key, &made)
             ? Record(element, made, key)
             : 0;
}

int RecordSolidLineStyle(RSTAbstract* rst, int group, const char* second, const char* name, int priority, int red,
                         int green, int blue, double width, double endStyle, SRDObject* element, const char* key) {
  const char* made = nullptr;
  return element &&
                 CreateSolidLineStyle(rst, group, second, name, priority, red, green, blue, width, endStyle, key, &made)
             ? Record(element, made, key)
             : 0;
}

int RecordPolygonFillStyle(RSTAbstract* rst, int group, const char* second, const char* name, int priority, int red,
                           int green, int blue, SRDObject* element, const char* key) {
  const char* made = nullptr;
  return element && CreatePolygonFillStyle(rst, group, second, name, priority, red, green, blue, key, &made)
             ? Record(element, made, key)
             : 0;
}

int RecordVectorTextStyle(RSTAbstract* rst, int group, const char* second, const char* name, int priority, int red,
                          int green, int blue, const char* font, double size, double anchorOffset, double unused1,
                          double unused2, int alignment, SRDObject* element, const char* key) {
  const char* made = nullptr;
  return element && CreateVectorTextStyle(rst, group, second, name, priority, red, green, blue, font, size,
                                          anchorOffset, unused1, unused2, alignment, key, &made)
             ? Record(element, made, key)
             : 0;
}

// The entries of keys work both ways: each one in use gives the wanted key and is then overwritten
// with the table's own key, or with null if its style could not be made.
int CreateCornerTextStyles(RSTAbstract* rst, int group, const char* second, const char* font, double size, int priority,
                           int red, int green, int blue, double unused1, double unused2, double anchorOffset,
                           const char* const names[4], const char** keys[4]) {
  if (!rst || !second || group == -1) return 0;
  int all = 1;
  for (int i = 0; i < 4; ++i) {
    // A slot without a key is skipped and does not count as a failure.
    if (!keys[i] || Empty(*keys[i])) continue;
    const char* made = nullptr;
    // The index doubles as the alignment code, so the order of names and keys decides which corner
    // gets codes 0 to 3. A failure does not stop the remaining slots.
    if (!CreateVectorTextStyle(rst, group, second, names[i], priority, red, green, blue, font, size, anchorOffset,
                               unused1, unused2, i, *keys[i], &made))
      all = 0;
    *keys[i] = made;
  }
  return all;
}

// Unlike CreateCornerTextStyles, this leaves the keys unchanged; the real keys go into the
// element's key table under them.
int RecordCornerTextStyles(RSTAbstract* rst, int group, const char* second, const char* font, double size, int priority,
                           int red, int green, int blue, double unused1, double unused2, double anchorOffset,
                           const char* const names[4], const char* const keys[4], SRDObject* element) {
  if (!rst || !second || group == -1 || !element) return 0;
  int all = 1;
  for (int i = 0; i < 4; ++i) {
    if (Empty(keys[i])) continue;
    if (!RecordVectorTextStyle(rst, group, second, names[i], priority, red, green, blue, font, size, anchorOffset,
                               unused1, unused2, i, element, keys[i]))
      all = 0;
  }
  return all;
}

// ------------------------------------------------------------------ copies

int CopyOverTextREPStyleAndSetAlignment(TYRNMapArea* area, RSTAbstract* destination, const char* destinationKey,
                                        int alignment, RSTAbstract* source, const char* sourceKey) {
  DebugOver(2, "CopyOverTextREPStyleAndSetAlignment()\n");
  // CopyStyle reads a negative alignment as "leave the anchor", so it is raised to 0 here to make
  // sure that an alignment is set.
  return CopyStyle(area, destination, destinationKey, source, sourceKey, nullptr, alignment < 0 ? 0 : alignment);
}

int Copy4ExistingTextREPStyles(TYRNMapArea* area, RSTAbstract* destination, const char* key1, const char* key2,
                               const char* key3, const char* key4, RSTAbstract* source, const char* sourceKey) {
  DebugOver(2, "Copy4ExistingTextREPStyles()\n");
  // This is tested here as well because with four empty keys the loop would never reach the test
  // in CopyStyle and the answer would be 1.
  if (!destination || !source || Empty(sourceKey)) return 0;
  const char* keys[4] = {key1, key2, key3, key4};
  // The second key gets code 2 and the third code 1, so the order differs from the corner
  // functions above, where the index itself is the code.
  const int alignments[4] = {0, 2, 1, 3};
  int all = 1;
  for (int i = 0; i < 4; ++i)
    if (!Empty(keys[i]) &&
        !CopyOverTextREPStyleAndSetAlignment(area, destination, keys[i], alignments[i], source, sourceKey))
      all = 0;
  return all;
}

int CopyOverLineREPStyle(TYRNMapArea* area, RSTAbstract* destination, const char* destinationKey, RSTAbstract* source,
                         const char* sourceKey, const char* description) {
  DebugOver(2, "CopyOverLineREPStyle\n");
  // The -1 keeps CopyStyle away from the text anchor, which a line style copy must not touch.
  return CopyStyle(area, destination, destinationKey, source, sourceKey, description, -1);
}

int CopyOverSimpleLineREPStyle(TYRNMapArea* area, RSTAbstract* destination, const char* destinationKey,
                               RSTAbstract* source, const char* sourceKey) {
  DebugOver(2, "CopyOverSimpleLineREPStyle\n");
  return CopyOverLineREPStyle(area, destination, destinationKey, source, sourceKey, nullptr);
}

// ------------------------------------------------------------------ anchor

int GetTextAlignment(RSTAbstract* rst, const char* key) {
  const OMXAnchor2_t* anchor = AnchorOf(rst, key);
  // Codes outside 1 to 3 are answered as 0, and so is a missing style or anchor; a 0 does not
  // prove that the style exists.
  return anchor && anchor->code >= 1 && anchor->code <= 3 ? anchor->code : 0;
}

double GetTextAnchorOffset(RSTAbstract* rst, const char* key) {
  const OMXAnchor2_t* anchor = AnchorOf(rst, key);
  return anchor ? anchor->value : 0.0;
}

int SetTextAnchorOffset(RSTAbstract* rst, const char* key, double value) {
  ARTStyle_t* style = nullptr;
  const OMXAnchor2_t* anchor = AnchorOf(rst, key, &style);
  // A negative offset is refused. The result 1 means that the style was found and the value
  // accepted; a style without an anchor is left as it is.
  if (!style || value < 0) return 0;
  if (anchor) {
    const OMXAnchor2_t moved{anchor->code, value};
    // The change is made on a copy, which ModifyStyle then hands to the table; as in CopyStyle, it
    // is destroyed here only when refused.
    ARTStyle_t* changed = rst->CreateStyleCopy(style);
    ARTSetStyleParam(changed, 0, 18, 7, ARTValue_t::Ptr(&moved));
    if (rst->ModifyStyle(changed, 1) != 0) ARTDestroyStyle(changed);
  }
  return 1;
}

// ---------------------------------------------------------------- geometry

GDBVertex* CreateRectangle(const GDBVertex* corner, double width, double height, int downwards) {
  if (!corner) return nullptr;
  const double x = corner->x, y = corner->y;
  DebugOver(1, "CreateRectangle(X=%5.4f, Y=%5.4f, Width=%5.4f Heigth=%5.4f)\n", x, y, width, height);
  // The ring is always built upwards from low. For corner (10, 20), width 5 and height 3,
  // downwards gives low 17 and the ring (10,17), (15,17), (15,20), (10,20), (10,17); otherwise low
  // is 20.
  const double low = downwards ? y - height : y;
  // The fifth vertex repeats the first to close the ring. The caller owns the memory and must
  // release it with free, since it comes from calloc.
  auto* ring = static_cast<GDBVertex*>(std::calloc(5, sizeof(GDBVertex)));
  if (!ring) return nullptr;
  const double xs[5] = {x, x + width, x + width, x, x};
  const double ys[5] = {low, low, low + height, low + height, low};
  for (int i = 0; i < 5; ++i) ring[i] = GDBVertex{xs[i], ys[i], 0.0};
  return ring;
}

// Angles are in radians. Mode 0 adds three quarter turns, mode 3 is a fixed quarter turn whatever
// the angle, and modes not listed give 0. The sum is not brought back below a full turn.
double GetHeadingTextAngle(int mode, double angle) {
  switch (mode) {
    case 0:
      return angle + 4.71238898038469;
    case 1:
      return angle;
    case 3:
      return 1.5707963267948966;
    default:
      return 0.0;
  }
}

// low and high are arrays of x and y that must already hold limits, as they are only ever widened.
// Limits (0,0) to (10,10) with a text box (8,-1) to (12,1) become (0,-1) to (12,10).
void SRDWidenByTextBoxes(const SRDObject* element, double* low, double* high) {
  // A layer that is not a vector layer gives null here, and the limits then stay as they are.
  auto* layer = element ? dynamic_cast<TYRNMapVectorLayer*>(element->GetGenerationLayer()) : nullptr;
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  if (!gdb || !low || !high) return;
  for (int id = GDBGetFirst(gdb); id >= 0; id = GDBGetNext(gdb, id)) {
    if (!layer->IsTextShape(id)) continue;
    GDBVertex a{}, b{};
    if (!SRDTextShapeBox(element, id, &a, &b)) continue;
    low[0] = std::min(low[0], a.x);
    low[1] = std::min(low[1], a.y);
    high[0] = std::max(high[0], b.x);
    high[1] = std::max(high[1], b.y);
  }
}

// Estimates the box of a text from its style and length. It answers 0 when there is no position to
// give, and 1 with a box shrunk to the shape's first vertex when no usable text size is found.
int SRDTextShapeBox(const SRDObject* element, int shapeId, GDBVertex* low, GDBVertex* high) {
  TYRNMapLayer* layer = element ? element->GetGenerationLayer() : nullptr;
  TYRNMapArea* area = element ? element->GetGenerationArea() : nullptr;
  RSTAbstract* table = element ? element->GetRST() : nullptr;
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  if (!gdb || !area || !low || !high) return 0;
  int count = 0;
  const GDBVertex* at = GDBGetVerticesRef(gdb, shapeId, &count);
  if (!at || count < 1) return 0;
  *low = *high = GDBVertex{at->x, at->y, 0};
  const char* key = LUTGetRepCode2(gdb, shapeId);
  ARTStyle_t* style = table && key && *key ? table->GetStyleByKey(key) : nullptr;
  double size = 0;
  if (!style || ARTGetStyleParam(style, 0, ART_PARAM_SIZE, &size) != 0 || size <= 0) return 1;
  // A size not in ground units is brought to the ground by scale and units factor: size 2 at scale
  // 10000 with factor 1000 becomes 20. A factor of 0 or less gives size 0 instead of a division by
  // it, and the box collapses to the point.
  if (table->GetRstUnit().type != ART_UNITS_GROUND) {
    const double factor = area->GetUnitsFactor();
    size = factor > 0 ? size * area->GetScale() / factor : 0.0;
  }
  const char* text = GDBGetText(gdb, shapeId);
  // Each byte counts as 0.6 of the text size, so "Main" at size 20 is 48 wide. Characters stored
  // in several bytes count several times.
  const double width = 0.6 * size * static_cast<double>(text ? std::strlen(text) : 0);
  const OMXAnchor2_t* anchor = nullptr;
  const int alignment = ARTGetStyleParam(style, 0, ART_PARAM_ALIGNMENT, &anchor) == 0 && anchor ? anchor->code : 0;
  // Code 1 centres the text on the vertex, code 2 ends it there, and other codes start it there.
  // With x 100 and width 48 the box starts at 76, 52 or 100.
  const double start = alignment == 1 ? at->x - width / 2 : alignment == 2 ? at->x - width : at->x;
  *low = GDBVertex{start, at->y, 0};
  *high = GDBVertex{start + width, at->y + size, 0};
  return 1;
}
