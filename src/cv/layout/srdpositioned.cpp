// The positioned elements' anchors and offsets, the points they are placed by, their generation, moves and
// rescaling, and the offsets read back from a dragged or edited element.
#include "cv/layout/srdpositioned.h"

#include <algorithm>
#include <cmath>

#include "base/low/debug.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/mapvectorlayer.h"

namespace {

// Places an element by pinning one of nine points on its drawn shapes to one of nine points on the
// master, at a paper offset. Changing an anchor or offset only stores it and marks the element;
// Reposition later measures where the shapes stand and moves the generation area by the
// difference. The other way round, drags, shape edits and rescaling are turned back into offsets.
// All of this rests on one relation: own point equals master point plus offset.
constexpr double kTiny = 1e-9;
constexpr double kOffsetLimit = 1000000.0;

const char* Text(const char* text) { return text ? text : ""; }

// Lets the reader tell a missing entry from a stored 0, which matters for the master anchor, whose
// default is 2.
int HasKey(const PTNSubTree* tree, const char* key) { return tree && tree->GetChild(key) != nullptr; }

}  // namespace

// Anchors run row by row from the top left: 0 to 2 along the top, 3 to 5 across the middle, 6 to 8
// along the bottom. The remainder by 3 picks the column and the quotient the row, so anchor 5 of
// (0, 0, 100, 50) is (100, 25).
ANCPoint SRDRectAnchorPoint(const ANCRect& rect, int anchor) {
  // Must come before the array accesses below. The zero point it answers looks like a real
  // position, so callers cannot recognise a bad anchor by it.
  if (anchor < 0 || anchor > 8) return ANCPoint{};
  const double xs[3] = {rect.x0, (rect.x0 + rect.x1) / 2, rect.x1};
  const double ys[3] = {rect.y1, (rect.y0 + rect.y1) / 2, rect.y0};
  return ANCPoint{xs[anchor % 3], ys[anchor / 3], 0.0};
}

// ------------------------------------------------------------ construction

SRDPositionable::SRDPositionable(TYRNObject* parent, const char* name) : SRDObject(parent, name) {
  RegisterClass();
  // Master anchor 2 and own anchor 0 with no offset put the element's upper left corner on the
  // master's upper right one, so it stands just to the right.
  Initialize(0, 0, 2, 0);
}

SRDPositionable::SRDPositionable(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName,
                                 RSTAbstract* rst, TYRNObject* symbolSource, int createStyles)
    : SRDObject(parent, name, source, groupName, rst, symbolSource, createStyles) {
  RegisterClass();
  auto* placed = dynamic_cast<SRDPositionable*>(source);
  // A source of another kind has no placement to copy, so the element gets the same defaults as
  // one made without a source.
  if (placed)
    Initialize(placed->offsetX, placed->offsetY, placed->masterAnchor, placed->myAnchor);
  else
    Initialize(0, 0, 2, 0);
}

SRDPositionable::SRDPositionable(TYRNObject* parent, const char* name, void* unused, TYRNObject* symbolSource,
                                 SRDStyleMaker maker, double x, double y, int32_t master, int32_t mine, int32_t moved,
                                 int32_t resized, int32_t rescaled, int32_t deleted)
    : SRDObject(parent, name, unused, symbolSource, maker, moved, resized, rescaled, deleted) {
  RegisterClass();
  Initialize(x, y, master, mine);
}

// Called while constructing, so the class name in the message is this class's own. The message
// does not stop the construction.
void SRDPositionable::RegisterClass() {
  mcRegisterTYRNClass("SRDPositionable", "SRDObject", nullptr);
  if (!IsValidParent(GetParent())) DebugOver(1, "%s: the parent type is bad.\n", GetClassName());
}

void SRDPositionable::Initialize(double x, double y, int32_t master, int32_t mine) {
  offsetX = x;
  offsetY = y;
  masterAnchor = master;
  myAnchor = mine;
}

void SRDPositionable::DestroyRespond() {
  DebugOver(1, "%s::DestroyRespond() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  SRDObject::DestroyRespond();
}

// ----------------------------------------------------------------- setters

void SRDPositionable::SetOffsetX(double x) {
  x = std::clamp(x, -kOffsetLimit, kOffsetLimit);
  // Compared after clamping, so a repeated or equally clamped value leaves the marks alone. Unlike
  // the overlaid spacings, a new offset needs no new shapes, only a move, and no event is sent.
  if (std::fabs(x - offsetX) < kTiny) return;
  offsetX = x;
  SetChanged();
  SetNeedsReposition();
}

void SRDPositionable::SetOffsetY(double y) {
  y = std::clamp(y, -kOffsetLimit, kOffsetLimit);
  if (std::fabs(y - offsetY) < kTiny) return;
  offsetY = y;
  SetChanged();
  SetNeedsReposition();
}

void SRDPositionable::SetOffset(double x, double y) {
  SetOffsetX(x);
  SetOffsetY(y);
}

void SRDPositionable::SetAnchors(int32_t master, int32_t mine, double* outX, double* outY) {
  SetMasterAnchor(master, outX, outY);
  SetMyAnchor(mine, outX, outY);
}

// The outputs receive the offsets that keep the element where it stands
// under the new anchor.
void SRDPositionable::SetMasterAnchor(int32_t anchor, double* outX, double* outY) {
  double x = offsetX, y = offsetY;
  if (anchor != masterAnchor) {
    ANCPoint before, after;
    // The old anchor point must be measured before masterAnchor is overwritten. With the offset at
    // 5, going from a right edge at 100 to a left edge at 0 gives 5 - (0 - 100) = 105, the same
    // place on paper.
    if ((outX || outY) && GetMasterPaperPoint(masterAnchor, &before) && GetMasterPaperPoint(anchor, &after)) {
      x -= after.x - before.x;
      y -= after.y - before.y;
    }
    masterAnchor = anchor;
    SetChanged();
    SetNeedsReposition();
  }
  // The member offsets stay as they were: a caller who wants the element to keep its place must
  // hand these values to SetOffset. Without a master they are simply the present offsets.
  if (outX) *outX = x;
  if (outY) *outY = y;
}

void SRDPositionable::SetMyAnchor(int32_t anchor, double* outX, double* outY) {
  double x = offsetX, y = offsetY;
  if (anchor != myAnchor) {
    ANCPoint before, after;
    if ((outX || outY) && GetMyPaperPoint(myAnchor, &before) && GetMyPaperPoint(anchor, &after)) {
      // The sign is opposite to SetMasterAnchor, because here the pinned point itself wanders. On
      // shapes 20 wide, going from the left to the right edge raises an offset of 5 to 25.
      x += after.x - before.x;
      y += after.y - before.y;
    }
    myAnchor = anchor;
    SetChanged();
    SetNeedsReposition();
  }
  if (outX) *outX = x;
  if (outY) *outY = y;
}

// ------------------------------------------------------------------ points

int SRDPositionable::GetMasterPaperPoint(int anchor, ANCPoint* out) const {
  if (!out) return 0;
  *out = ANCPoint{};
  ANCAnchorable* frame = GetMaster();
  if (!frame) return 0;
  // A number outside 0 to 8 leaves the zero point but still answers 1, so the result tells only
  // whether there is a master.
  if (anchor >= 0 && anchor <= 8) *out = frame->GetAnchorPaperPoint(anchor);
  return 1;
}

int SRDPositionable::GetMasterGeoPoint(int anchor, ANCPoint* out) const {
  if (!out) return 0;
  *out = ANCPoint{};
  ANCAnchorable* frame = GetMaster();
  if (!frame) return 0;
  if (anchor >= 0 && anchor <= 8) *out = frame->GetAnchorGroundPoint(anchor);
  return 1;
}

int SRDPositionable::GetPlacedPaperPoint(ANCPoint* out) const {
  if (!GetMasterPaperPoint(masterAnchor, out)) return 0;
  out->x += offsetX;
  out->y += offsetY;
  return 1;
}

int SRDPositionable::GetPlacedGeoPoint(ANCPoint* out) const {
  if (!GetMasterGeoPoint(masterAnchor, out)) return 0;
  out->x += offsetX;
  out->y += offsetY;
  return 1;
}

int SRDPositionable::GetMyPaperPoint(int anchor, ANCPoint* out) {
  if (!out) return 0;
  *out = ANCPoint{};
  double low[2], high[2];
  // Measures the drawn shapes rather than the generation area's frame, so it fails when their box
  // cannot be computed. The corners are sorted because anchors count from the upper left.
  if (!CalcGenLyrRepresentationBBoxPaper(low, high)) return 0;
  const ANCRect rect{std::min(low[0], high[0]), std::min(low[1], high[1]), std::max(low[0], high[0]),
                     std::max(low[1], high[1])};
  *out = SRDRectAnchorPoint(rect, anchor);
  return 1;
}

// The inverse of GetPlacedPaperPoint: it finds the offsets that describe where the shapes stand
// now. The outputs are written only when both points are known.
int SRDPositionable::ComputeOffsets(double* outX, double* outY) {
  if (!outX || !outY) return 0;
  ANCPoint mine, theirs;
  if (!GetMyPaperPoint(myAnchor, &mine) || !GetMasterPaperPoint(masterAnchor, &theirs)) return 0;
  *outX = mine.x - theirs.x;
  *outY = mine.y - theirs.y;
  return 1;
}

// --------------------------------------------------------------- placement

int SRDPositionable::Generate(int sendEvents) {
  if (!SRDObject::Generate(sendEvents)) return 0;
  // Attached after the base has succeeded, so that later drags of the area reach
  // GenerationAreaMovedCB.
  AddGenerationAreaCallbacks();
  return 1;
}

void SRDPositionable::Reposition(int sendEvents) {
  DebugOver(1, "%s::Reposition(%d) called on <%s>\n", GetClassName(), sendEvents, Text(GetNameRef()));
  if (!IsGenerated() || !GetGenerationArea() || !GetGenerationLayer()) {
    DebugOver(1, "%s::Reposition() called on <%s> without object being generated.\n", GetClassName(),
              Text(GetNameRef()));
    return;
  }
  // The target follows from master and offsets, the current point from the shapes. A target of
  // (105, 50) with the own anchor at (98, 50) moves the area by (7, 0).
  ANCPoint target, current;
  GetPlacedPaperPoint(&target);
  GetMyPaperPoint(myAnchor, &current);
  // The move is this element's own: the moved callback is left out for it.
  MoveGenAreaBy(target.x - current.x, target.y - current.y);
  ClearNeedsReposition();
}

int SRDPositionable::MoveBy(double dx, double dy) {
  if (std::fabs(dx) < kTiny && std::fabs(dy) < kTiny) return 1;
  if (IsGenerated()) {
    if (!MoveGenAreaBy(dx, dy)) return 0;
    auto* moved = new SRDElementMovedEvent(this);
    moved->DeltaX = dx;
    moved->DeltaY = dy;
    SendEvent(moved);
    return 1;
  }
  // With nothing drawn yet, only the offsets shift; they take effect when the element is placed.
  SetOffset(offsetX + dx, offsetY + dy);
  return 1;
}

// Passes the members themselves as outputs, which works because ComputeOffsets leaves them alone
// when a point is unknown.
void SRDPositionable::AdaptToRescale() { ComputeOffsets(&offsetX, &offsetY); }

void SRDPositionable::GenerationAreaMovedCB(double dx, double dy) {
  // Someone else moved the area, so the offsets follow it. SetOffset also marks a reposition, but
  // the shapes already stand at the new target, so that move comes to about nothing.
  if (std::fabs(dx) >= kTiny || std::fabs(dy) >= kTiny) SetOffset(offsetX + dx, offsetY + dy);
}

void SRDPositionable::GenerationLayerShapeAddedDeletedModifiedCB(int code) {
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetGenerationLayer());
  if (!layer) return;
  // An emptied element is on its way out through the base, so its offsets are no longer read back.
  if (layer->HasNoShapes()) {
    SRDObject::GenerationLayerShapeAddedDeletedModifiedCB(code);
    return;
  }
  ANCPoint mine, theirs;
  if (!GetMyPaperPoint(myAnchor, &mine) || !GetMasterPaperPoint(masterAnchor, &theirs)) return;
  const double x = mine.x - theirs.x, y = mine.y - theirs.y;
  // Assigned directly rather than through SetOffsetX, since the shapes already stand where the new
  // offset says and need no reposition. Differences below kTiny are dropped to keep rounding out
  // of the stored value.
  if (std::fabs(x - offsetX) >= kTiny) offsetX = x;
  if (std::fabs(y - offsetY) >= kTiny) offsetY = y;
  SetChanged();
  // Sent even when both offsets stayed: shapes pinned by their upper left corner can grow to the
  // right without changing either.
  SendEvent(new SRDElementResizedEvent(this));
}

// Keeps the base's two-argument form callable beside the overload below, which would otherwise
// hide it. Anchors and offsets are not copied here.
int SRDPositionable::SetFromQuickStyle(TYRNObject* quickStyle, int sendEvent) {
  return SRDObject::SetFromQuickStyle(quickStyle, sendEvent);
}

int SRDPositionable::SetFromQuickStyle(TYRNObject* quickStyle) {
  auto* placed = dynamic_cast<SRDPositionable*>(GetQuickStyleElement(quickStyle));
  if (!placed || !placed->IsPositionable()) return 0;
  // No outputs are asked for, because the style's offsets belong to its own anchors and are taken
  // over unchanged next.
  SetAnchors(placed->masterAnchor, placed->myAnchor, nullptr, nullptr);
  SetOffset(placed->offsetX, placed->offsetY);
  // The setters mark nothing when the values already agree, so the mark is set here for that case
  // too.
  SetNeedsReposition();
  return SRDObject::SetFromQuickStyle(quickStyle, 1);
}

// ----------------------------------------------------------------- storage

int SRDPositionable::CommonSerialize(PTNSubTree* tree) const {
  if (!SRDObject::CommonSerialize(tree)) return 0;
  tree->AddChild(new PTNInteger("Master_Anchor", masterAnchor));
  tree->AddChild(new PTNInteger("My_Anchor", myAnchor));
  tree->AddChild(new PTNDouble("X_Offset", offsetX));
  tree->AddChild(new PTNDouble("Y_Offset", offsetY));
  return 1;
}

int SRDPositionable::CommonDeserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  // The fallbacks match the constructors' defaults. The members are filled without marks or
  // events, and the base part is read last and decides the answer.
  masterAnchor = HasKey(tree, "Master_Anchor") ? tree->GetChildAsInteger("Master_Anchor") : 2;
  myAnchor = HasKey(tree, "My_Anchor") ? tree->GetChildAsInteger("My_Anchor") : 0;
  offsetX = HasKey(tree, "X_Offset") ? tree->GetChildAsDouble("X_Offset") : 0.0;
  offsetY = HasKey(tree, "Y_Offset") ? tree->GetChildAsDouble("Y_Offset") : 0.0;
  return SRDObject::CommonDeserialize(tree);
}
