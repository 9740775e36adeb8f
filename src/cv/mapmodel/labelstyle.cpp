// The join between label and source layer, the common label description (font, colour, reading from and building
// text styles), its point, line and area kinds, and helpers for the label fields and style parts.
#include "cv/mapmodel/labelstyle.h"

#include <cstdlib>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/vds.h"
#include "base/xom/color.h"
#include "base/xom/omxcolor.h"

namespace {

const char kDefaultFont[] = "Arial\tWestern";

// A null layer leaves the earlier binding untouched instead of clearing it.
void BindOne(GDBLayer_t* layer, const char* fieldName, GDBLayer_t** handle, FILE** file, int* segment, int* field) {
  if (!layer) return;
  *handle = layer;
  *file = GDBLayer2fp(layer);
  *segment = layer->nSegment;
  *field = GDBGetFieldIndex(layer, fieldName);
}

// Two missing colours count as equal, a missing and a present one as different.
int SameColour(const XOMColor* a, const XOMColor* b) {
  if (!a || !b) return a == b;
  return a->GetRed() == b->GetRed() && a->GetGreen() == b->GetGreen() && a->GetBlue() == b->GetBlue();
}

}  // namespace

// ---- LayerLabelJoin ----

void LayerLabelJoin::SetLabelLayer(GDBLayer_t* layer) {
  BindOne(layer, "SrcShapeId", &labelLayer, &labelFile, &labelSegment, &srcShapeIdField);
}

void LayerLabelJoin::SetSourceLayer(GDBLayer_t* layer) {
  BindOne(layer, "ShapeId", &sourceLayer, &sourceFile, &sourceSegment, &shapeIdField);
}

// Uses the field indexes looked up when the layers were set; if a layer's fields change
// afterwards, it has to be set again first.
void LayerLabelJoin::Activate() {
  if (!labelLayer || !sourceLayer) return;
  GDBAddJoin(labelLayer, srcShapeIdField, sourceLayer, shapeIdField);
  GDBActivateJoin(labelLayer, 1);
}

// Since a null layer is ignored, passing null for one side keeps the layer bound there before, and
// the join is made with that one.
void LayerLabelJoin::Bind(GDBLayer_t* label, GDBLayer_t* source) {
  SetLabelLayer(label);
  SetSourceLayer(source);
  Activate();
}

// ---- LabelStyleDesc ----

LabelStyleDesc::LabelStyleDesc(LabelStyleOwner* ownerIn, int code) : repCode(code), owner(ownerIn) {}

// Font, colour and text style are duplicated because each description frees its own in the
// destructor; the owner is only pointed to and is shared by both.
LabelStyleDesc::LabelStyleDesc(const LabelStyleDesc* other)
    : font(IMPCopyText(other->GetFont())),
      anchor(other->GetAnchor()),
      size(other->GetSize()),
      colour(other->GetColor() ? new XOMColor(*other->GetColor()) : nullptr),
      textStyle(other->GetTextStyle() ? ARTCreateStyleCopy(other->GetTextStyle()) : nullptr),
      repCode(other->GetRepCode()),
      owner(other->GetOwner()) {}

LabelStyleDesc::~LabelStyleDesc() {
  free(font);
  delete colour;
  if (textStyle) ARTDestroyStyle(textStyle);
}

RSTAbstract* LabelStyleDesc::GetLabelRST() const { return owner ? owner->GetLabelRST() : nullptr; }

// The name must not be this description's own font, which is freed before the copy is made. The
// text style keeps the old font until Rebuild is called, and the same holds for the size, anchor
// and colour setters.
void LabelStyleDesc::SetFont(const char* name) {
  free(font);
  font = IMPCopyText(name);
}

void LabelStyleDesc::SetColor(int red, int green, int blue) {
  delete colour;
  colour = new XOMColor(red, green, blue);
}

// The code has to be set before the rest, because reading looks up the text style by it and
// building gives it to the new style.
void LabelStyleDesc::Initialise(int code) {
  repCode = code;
  RSTAbstract* rst = GetLabelRST();
  if (rst)
    ReadFromRST(rst);
  else
    SetDefaults();
}

// The look comes from the first style in the table, whatever its id; only the text style is then
// looked up by this kind's code.
void LabelStyleDesc::ReadFromRST(RSTAbstract* rst) {
  ARTStyle_t* first = rst ? rst->GetFirstStyle() : nullptr;
  if (first)
    ReadFromStyle(rst, first);
  else
    SetDefaults();
}

// Takes over just the values found in part 0, and those it lacks stay as they were. During
// construction that means a size of 0 and no font, as SetDefaults is not called on this path.
void LabelStyleDesc::ReadFromStyle(RSTAbstract* rst, ARTStyle_t* style) {
  if (!rst || !style) return;
  const ARTPart_t* part = ARTGetPart(style, 0);
  const OMXColor2_t* stored = nullptr;
  if (part && ARTGetPartParam(part, 1, &stored) == 0 && stored) {
    OMXColor2_t rgb{};
    // The stored colour may be in another colour space, so it is converted before its bytes are
    // read as red, green and blue.
    OMXConvertColor(stored, &rgb, OMX_RGB);
    SetColor(rgb.c.byte[0], rgb.c.byte[1], rgb.c.byte[2]);
  }
  const OMXAnchor2_t* alignment = nullptr;
  if (part && ARTGetPartParam(part, 18, &alignment) == 0 && alignment) anchor = alignment->code;
  const char* fontName = nullptr;
  if (part && ARTGetPartParam(part, 16, &fontName) == 0 && fontName) SetFont(fontName);
  double value = 0;
  if (part && ARTGetPartParam(part, 17, &value) == 0) size = value;
  if (textStyle) ARTDestroyStyle(textStyle);
  // Without a style of this code the text style becomes null, and it stays so until Rebuild.
  ARTStyle_t* own = rst->GetStyleById(repCode);
  textStyle = own ? ARTCreateStyleCopy(own) : nullptr;
}

// Font and colour must be set before Rebuild, which does nothing while either is missing.
void LabelStyleDesc::SetDefaults() {
  SetFont(kDefaultFont);
  size = 4.0;
  anchor = 0;
  SetColor(0, 0, 0);
  if (textStyle) ARTDestroyStyle(textStyle);
  textStyle = nullptr;
  Rebuild();
}

// Without font or colour the present text style is kept, even when it no longer matches the other
// values.
void LabelStyleDesc::BuildTextStyle() {
  if (!font || !colour) return;
  OMXColor2_t rgb{};
  rgb.space = OMX_RGB;
  rgb.c.byte[0] = static_cast<uint8_t>(colour->GetRed());
  rgb.c.byte[1] = static_cast<uint8_t>(colour->GetGreen());
  rgb.c.byte[2] = static_cast<uint8_t>(colour->GetBlue());
  const OMXAnchor2_t alignment{anchor, 0.0};
  if (textStyle) ARTDestroyStyle(textStyle);
  textStyle =
      REPCreateVectorText("Label_Style", repCode, 0, 999999, 0, "Label_Style_Group", &rgb, font, size, &alignment);
}

// Sizes are compared exactly. The text style, code and owner are left out, so two descriptions
// that differ only there are equal.
int LabelStyleDesc::EqualsCommon(const LabelStyleDesc& other) const {
  return IMPSameName(font, other.font) && size == other.size && anchor == other.anchor &&
         SameColour(colour, other.colour);
}

int LabelStyleDesc::Equals(const LabelStyleDesc& other) const { return EqualsCommon(other); }

void LabelStyleDesc::AssignCommon(const LabelStyleDesc& other) {
  // Without this test SetFont would free the font it is about to copy, and the colour would be
  // deleted before being read.
  if (this == &other) return;
  SetFont(other.font);
  size = other.size;
  anchor = other.anchor;
  delete colour;
  colour = other.colour ? new XOMColor(*other.colour) : nullptr;
  if (textStyle) ARTDestroyStyle(textStyle);
  textStyle = other.textStyle ? ARTCreateStyleCopy(other.textStyle) : nullptr;
}

void LabelStyleDesc::Assign(const LabelStyleDesc& other) { AssignCommon(other); }

// Before the label layer exists the answer is 0, not the fallback. For "LINE_POSITION" with
// fallback 2, state 1 gives 0, while state 2 gives the stored number, or 2 when there is no entry.
double LabelStyleDesc::OwnerNumber(const char* key, double fallback) const {
  if (!owner || owner->GetLabelState() != 2) return 0.0;
  double value = 0;
  return owner->ReadLabelNumber(key, &value) ? value : fallback;
}

// ---- the three kinds ----

OffsetLabelStyleDesc::OffsetLabelStyleDesc(LabelStyleOwner* ownerIn, int code, const char* keyX, const char* keyY)
    : LabelStyleDesc(ownerIn, code) {
  // Only the offsets are read here; the constructor of each kind calls Initialise afterwards with
  // its own code.
  offsetX = OwnerNumber(keyX, 0.0);
  offsetY = OwnerNumber(keyY, 0.0);
}

OffsetLabelStyleDesc::OffsetLabelStyleDesc(const OffsetLabelStyleDesc& other)
    : LabelStyleDesc(&other), offsetX(other.offsetX), offsetY(other.offsetY) {}

// The other description may be of another kind, as its offsets come through virtual getters; one
// without offsets answers -9999.
int OffsetLabelStyleDesc::Equals(const LabelStyleDesc& other) const {
  return offsetX == other.GetOffsetX() && offsetY == other.GetOffsetY() && EqualsCommon(other);
}

void OffsetLabelStyleDesc::Assign(const LabelStyleDesc& other) {
  offsetX = other.GetOffsetX();
  offsetY = other.GetOffsetY();
  AssignCommon(other);
}

PointLabelStyleDesc::PointLabelStyleDesc(LabelStyleOwner* ownerIn)
    : OffsetLabelStyleDesc(ownerIn, 1, "POINT_OFFSET_X", "POINT_OFFSET_Y") {
  Initialise(1);
}

AreaLabelStyleDesc::AreaLabelStyleDesc(LabelStyleOwner* ownerIn)
    : OffsetLabelStyleDesc(ownerIn, 3, "AREA_OFFSET_X", "AREA_OFFSET_Y") {
  Initialise(3);
}

LineLabelStyleDesc::LineLabelStyleDesc(LabelStyleOwner* ownerIn)
    : OffsetLabelStyleDesc(ownerIn, 2, "LINE_OFFSET_X", "LINE_OFFSET_Y") {
  // The metadata number is a double and the cast drops its fraction, so 1.9 would become 1.
  linePosition = static_cast<int>(OwnerNumber("LINE_POSITION", 2));
  lineAlignment = static_cast<int>(OwnerNumber("LINE_ALIGNMENT", 3));
  Initialise(2);
}

LineLabelStyleDesc::LineLabelStyleDesc(const LineLabelStyleDesc& other)
    : OffsetLabelStyleDesc(other), linePosition(other.linePosition), lineAlignment(other.lineAlignment) {}

int LineLabelStyleDesc::Equals(const LabelStyleDesc& other) const {
  return linePosition == other.GetLinePosition() && lineAlignment == other.GetLineAlignment() &&
         OffsetLabelStyleDesc::Equals(other);
}

// Assigning from a point or area description is allowed: their getters give position 2 and
// alignment 3, which replace this line's own values.
void LineLabelStyleDesc::Assign(const LabelStyleDesc& other) {
  linePosition = other.GetLinePosition();
  lineAlignment = other.GetLineAlignment();
  OffsetLabelStyleDesc::Assign(other);
}

// ---- fields and parts ----

int AddLabelField(GDBLayer_t* layer, const char* name) {
  if (!layer || !name) return 0;
  if (IMPSameName(name, "Label_Angle")) {
    if (GDBAddField(layer, name, GDB_FIELD_DOUBLE, nullptr) < 0) return 0;
    // The field has to be added before it can be named as the angle field; when adding fails, the
    // layer's angle field is left alone.
    GDBSetAngleField(layer, name);
    return 1;
  }
  return GDBAddField(layer, name, GDB_FIELD_INTEGER, nullptr) < 0 ? 0 : 1;
}

// The style is tested before its part is fetched, so null arguments give 0; otherwise the table's
// own result is passed on.
int RemoveFirstPart(RSTAbstract* rst, ARTStyle_t* style) {
  ARTPart_t* part = style ? ARTGetPart(style, 0) : nullptr;
  if (!rst || !part) return 0;
  return rst->RemovePart(style, part, 1);
}
