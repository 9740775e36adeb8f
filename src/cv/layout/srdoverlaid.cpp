// The overlaid elements' spacings, the covered extents grown from the master frame, their generation and
// moves, and the spacings read back from a dragged or edited element.
#include "cv/layout/srdoverlaid.h"

#include <algorithm>
#include <cmath>

#include "base/low/debug.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/mapvectorlayer.h"

namespace {

// Keeps four spacings and the drawn shapes of an overlaid element in step, in both directions.
// Setting a spacing stores it, marks the element for regeneration and sends a resized event;
// Reposition shifts the generation area until the shapes' lower left corner stands where the
// master's frame and the spacings put it. A drag of the generated area arrives as a callback and
// is written straight back into the spacings. Positive spacings reach outwards from the frame,
// negative ones inwards. The free functions at the end do the same arithmetic for a given area,
// without an element.
constexpr double kTiny = 1e-9;
// The setters clamp to this bound on both sides of zero, so a spacing of 2000000 is stored as
// 1000000.
constexpr double kSpacingLimit = 1000000.0;

// A null pointer must not reach a %s of the debug lines, so a missing name is printed as empty
// text.
const char* Text(const char* text) { return text ? text : ""; }

int HasKey(const PTNSubTree* tree, const char* key) { return tree && tree->GetChild(key) != nullptr; }

}  // namespace

// ------------------------------------------------------------ construction

SRDOverlayable::SRDOverlayable(TYRNObject* parent, const char* name) : SRDObject(parent, name) {
  RegisterClass();
  Initialize(0, 0, 0, 0, 0);
}

SRDOverlayable::SRDOverlayable(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName,
                               RSTAbstract* rst, TYRNObject* symbolSource, int createStyles)
    : SRDObject(parent, name, source, groupName, rst, symbolSource, createStyles) {
  RegisterClass();
  // Only a source of the overlaid kind has spacings to hand over. From another kind, or from null,
  // the cast gives null and the element starts on the frame itself, with all spacings 0.
  if (auto* laid = dynamic_cast<SRDOverlayable*>(source))
    Initialize(laid->keepEqual, laid->top, laid->bottom, laid->left, laid->right);
  else
    Initialize(0, 0, 0, 0, 0);
}

SRDOverlayable::SRDOverlayable(TYRNObject* parent, const char* name, void* unused, TYRNObject* symbolSource,
                               SRDStyleMaker maker, double t, double b, double l, double r, int32_t moved,
                               int32_t resized, int32_t rescaled, int32_t deleted)
    : SRDObject(parent, name, unused, symbolSource, maker, moved, resized, rescaled, deleted) {
  RegisterClass();
  Initialize(0, t, b, l, r);
}

// Runs inside the constructors, where GetClassName still answers this class's name even for a
// derived element. A bad parent is only reported: construction goes on.
void SRDOverlayable::RegisterClass() {
  mcRegisterTYRNClass("SRDOverlayable", "SRDObject", nullptr);
  if (!IsValidParent(GetParent())) DebugOver(1, "%s: the parent type is bad.\n", GetClassName());
}

// Writes the members directly, without marks or events, because the object is still being
// constructed. The order is top, bottom, left, right.
void SRDOverlayable::Initialize(int32_t equal, double t, double b, double l, double r) {
  keepEqual = equal;
  top = t;
  bottom = b;
  left = l;
  right = r;
}

// ----------------------------------------------------------------- setters

void SRDOverlayable::SetAllSpacings(double value) {
  value = std::clamp(value, -kSpacingLimit, kSpacingLimit);
  top = bottom = left = right = value;
  // There is no comparison with the old values here, so even an unchanged value marks the element
  // and sends the event, once for the four sides together.
  SetChanged();
  SetNeedsRegeneration();
  SendEvent(new SRDElementResizedEvent(this));
}

// Shared by the four side setters, which pass the address of their own member. The other sides
// stay as they are, whatever keepEqual says.
void SRDOverlayable::SetOneSpacing(double* member, double value) {
  value = std::clamp(value, -kSpacingLimit, kSpacingLimit);
  // The clamped value is compared, so asking for 2000000 when the side already holds 1000000
  // changes nothing and sends no event.
  if (std::fabs(value - *member) < kTiny) return;
  *member = value;
  SetChanged();
  SetNeedsRegeneration();
  SendEvent(new SRDElementResizedEvent(this));
}

void SRDOverlayable::SetTopSpacing(double value) { SetOneSpacing(&top, value); }
void SRDOverlayable::SetBottomSpacing(double value) { SetOneSpacing(&bottom, value); }
void SRDOverlayable::SetLeftSpacing(double value) { SetOneSpacing(&left, value); }
void SRDOverlayable::SetRightSpacing(double value) { SetOneSpacing(&right, value); }

// Stores the flag without touching the spacings, so neither a regeneration mark nor a resized
// event is needed. CommonDeserialize is where the flag makes the other sides take the top value.
void SRDOverlayable::SetKeepSpacingsEqual(int32_t flag) {
  if (flag == keepEqual) return;
  keepEqual = flag;
  SetChanged();
}

double SRDOverlayable::GetSpacing(int side) const {
  switch (side) {
    case 0:
      return top;
    case 1:
      return bottom;
    case 2:
      return left;
    case 3:
      return right;
    default:
      return 0.0;
  }
}

// ------------------------------------------------------------------ extents

int SRDOverlayable::GetMasterLowerLeftPaperPoint(ANCPoint* out) const {
  if (!out) return 0;
  *out = ANCPoint{};
  // The output has been zeroed before this test, so a caller without a master gets a defined point
  // along with the 0.
  ANCAnchorable* frame = GetMaster();
  if (!frame) return 0;
  *out = frame->GetAnchorPaperPoint(6);
  return 1;
}

int SRDOverlayable::GetCoveredLowerLeftPaperPoint(ANCPoint* out) const {
  if (!GetMasterLowerLeftPaperPoint(out)) return 0;
  out->x -= left;
  out->y -= bottom;
  return 1;
}

int SRDOverlayable::GetCoveredPaperExtents(ANCRect* out) const {
  if (!out || !GetMaster()) return 0;
  // The corners are sorted before growing, so that left and bottom are always taken from the
  // smaller coordinate. A frame of (10, 20, 110, 90) with left 5, bottom 3, right 5 and top 4
  // gives (5, 17, 115, 94).
  const ANCRect frame = GetMasterPaperExtents();
  *out = ANCRect{std::min(frame.x0, frame.x1) - left, std::min(frame.y0, frame.y1) - bottom,
                 std::max(frame.x0, frame.x1) + right, std::max(frame.y0, frame.y1) + top};
  return 1;
}

ANCRect SRDOverlayable::GetCoveredPaperExtents() const {
  ANCRect rect;
  // A failure comes back as a default rectangle, so callers that must tell a missing master apart
  // need the form with the output pointer.
  if (!GetCoveredPaperExtents(&rect)) return ANCRect{};
  return rect;
}

// -------------------------------------------------------------- generation

// Generated in place: no repositioning, and the other marks stay.
int SRDOverlayable::Generate(int sendEvents) {
  if (!BuildGeneration()) return 0;
  GetGenerationArea()->ExtendPaper();
  // The callbacks are attached once the area is built and its paper extended; from then on moves
  // of the area and edits of its shapes come back to this element.
  AddGenerationAreaCallbacks();
  AddGenerationLayerCallbacks();
  if (sendEvents) SendGeneratedEvents();
  SetGenerationFailed(0);
  return 1;
}

void SRDOverlayable::Reposition(int sendEvents) {
  DebugOver(1, "%s::Reposition(%d) called on <%s>\n", GetClassName(), sendEvents, Text(GetNameRef()));
  TYRNMapArea* area = GetGenerationArea();
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetGenerationLayer());
  // The shapes are the measure of the present position, so without area, vector layer and
  // generated state there is nothing to move.
  if (!IsGenerated() || !area || !layer) {
    DebugOver(1, "%s::Reposition() called on <%s> without object being generated.\n", GetClassName(),
              Text(GetNameRef()));
    return;
  }
  ANCPoint target;
  GetCoveredLowerLeftPaperPoint(&target);
  double low[2], high[2];
  if (!GetGenerationLayerExtents(low, high)) return;
  double paperLow[2], paperHigh[2];
  // The layer's extents are in ground coordinates while target and origin are on paper. Both
  // corners are converted and the smaller taken per axis, as the conversion may turn an axis over.
  area->GeorefVertexToPaper(low, paperLow);
  area->GeorefVertexToPaper(high, paperHigh);
  const double dataX = std::min(paperLow[0], paperHigh[0]), dataY = std::min(paperLow[1], paperHigh[1]);
  double originX = 0, originY = 0;
  area->GetPaperPosition(&originX, &originY);
  // The shapes need not begin at the area's origin, so their inset is kept. With the origin at 10,
  // the shapes at 12 and the target at 7, the new origin is 7 - (12 - 10) = 5.
  const double newX = target.x - (dataX - originX), newY = target.y - (dataY - originY);
  // The spacings already describe the target, so the moved callback must not hear this shift.
  // Raising left from 5 to 8 shifts the area by -3, and GenerationAreaMovedCB would then make left
  // 11. The callbacks are put back right after the move.
  area->RemoveCallback(ANCMovedEvent::Code, nullptr, EvAny, this, nullptr);
  area->SetPaperOrigin(newX, newY);
  AddGenerationAreaCallbacks();
  ClearNeedsReposition();
  if (sendEvents) SendMoved(newX - originX, newY - originY);
}

// A displacement below kTiny on both axes counts as done. A generated element moves its area and
// sends one moved event; otherwise the move is expressed through the spacings.
int SRDOverlayable::MoveBy(double dx, double dy) {
  if (std::fabs(dx) < kTiny && std::fabs(dy) < kTiny) return 1;
  if (IsGenerated()) {
    if (!MoveGenAreaBy(dx, dy)) return 0;
    SendMoved(dx, dy);
    return 1;
  }
  // Opposite sides change by opposite amounts, so the covered size stays. With left and right at
  // 5, a dx of 2 gives left 3 and right 7. Each side that really changes sends its own resized
  // event.
  SetLeftSpacing(left - dx);
  SetRightSpacing(right + dx);
  SetTopSpacing(top + dy);
  SetBottomSpacing(bottom - dy);
  return 1;
}

void SRDOverlayable::SendMoved(double dx, double dy) {
  auto* moved = new SRDElementMovedEvent(this);
  moved->DeltaX = dx;
  moved->DeltaY = dy;
  SendEvent(moved);
}

// The members are written directly, since the setters would ask for a regeneration and report a
// resize although the shapes already stand in their new place. With all spacings at 10, a drag by
// (3, -2) gives top 8, bottom 12, left 7 and right 13.
void SRDOverlayable::GenerationAreaMovedCB(double dx, double dy) {
  top += dy;
  bottom -= dy;
  left -= dx;
  right += dx;
  SetChanged();
  SendMoved(dx, dy);
}

void SRDOverlayable::GenerationLayerShapeAddedDeletedModifiedCB(int code) {
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetGenerationLayer());
  if (!layer) return;
  // The base call degenerates the emptied element and queues its release, so nothing may be
  // measured afterwards.
  if (layer->HasNoShapes()) {
    SRDObject::GenerationLayerShapeAddedDeletedModifiedCB(code);
    return;
  }
  // The generation area was fitted to the drawn shapes: an edit that makes
  // them reach past it (or fall short of it) resized the element.
  double low[2], high[2];
  TYRNMapArea* area = GetGenerationArea();
  if (!area || !CalcGenLyrRepresentationBBoxPaper(low, high)) return;
  const ANCRect fitted = area->GetPaperRect();
  // Wider than kTiny, so that small rounding differences between the computed box and the area's
  // frame do not pass for a resize. An edit that keeps the box ends here without an event.
  const double tolerance = 1e-6;
  if (std::fabs(std::min(low[0], high[0]) - fitted.x0) < tolerance &&
      std::fabs(std::min(low[1], high[1]) - fitted.y0) < tolerance &&
      std::fabs(std::max(low[0], high[0]) - fitted.x1) < tolerance &&
      std::fabs(std::max(low[1], high[1]) - fitted.y1) < tolerance)
    return;
  SetChanged();
  SendEvent(new SRDElementResizedEvent(this));
}

// The one-argument overload would hide the base's method of this name. This form leaves the
// spacings alone; the other one copies them first.
int SRDOverlayable::SetFromQuickStyle(TYRNObject* quickStyle, int sendEvent) {
  return SRDObject::SetFromQuickStyle(quickStyle, sendEvent);
}

int SRDOverlayable::SetFromQuickStyle(TYRNObject* quickStyle) {
  DebugOver(1, "%s::SetFromQuickStyle() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  auto* laid = dynamic_cast<SRDOverlayable*>(GetQuickStyleElement(quickStyle));
  // Tested before the first setter, so a quick style that holds no overlaid element leaves this
  // one untouched.
  if (!laid || !laid->IsOverlayable()) return 0;
  SetKeepSpacingsEqual(laid->keepEqual);
  SetTopSpacing(laid->top);
  SetBottomSpacing(laid->bottom);
  SetLeftSpacing(laid->left);
  SetRightSpacing(laid->right);
  return SRDObject::SetFromQuickStyle(quickStyle, 1);
}

// ----------------------------------------------------------------- storage

int SRDOverlayable::CommonSerialize(PTNSubTree* tree) const {
  if (!SRDObject::CommonSerialize(tree)) return 0;
  tree->AddChild(new PTNInteger("Keep_Spacings_Equal", keepEqual));
  tree->AddChild(new PTNDouble("Top_Spacing", top));
  tree->AddChild(new PTNDouble("Bottom_Spacing", bottom));
  tree->AddChild(new PTNDouble("Left_Spacing", left));
  tree->AddChild(new PTNDouble("Right_Spacing", right));
  return 1;
}

int SRDOverlayable::CommonDeserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  // The flag and the top spacing must be read first, because side depends on both. With the flag
  // set and a top of 4, a stored bottom of 9 is ignored and becomes 4.
  keepEqual = HasKey(tree, "Keep_Spacings_Equal") ? tree->GetChildAsInteger("Keep_Spacings_Equal") : 0;
  top = HasKey(tree, "Top_Spacing") ? tree->GetChildAsDouble("Top_Spacing") : 0.0;
  auto side = [&](const char* key) {
    if (keepEqual) return top;
    return HasKey(tree, key) ? tree->GetChildAsDouble(key) : 0.0;
  };
  bottom = side("Bottom_Spacing");
  left = side("Left_Spacing");
  right = side("Right_Spacing");
  // The base part is read last and gives the answer; when it fails, the spacings have already been
  // replaced.
  return SRDObject::CommonDeserialize(tree);
}

// ----------------------------------------------------------------- helpers

int GrowAreaPaperRect(TYRNMapArea* area, double right, double left, double top, double bottom, ANCRect* out) {
  if (!area || !out) return 0;
  const ANCRect paper = area->GetPaperRect();
  *out = ANCRect{paper.x0 - left, paper.y0 - bottom, paper.x1 + right, paper.y1 + top};
  return 1;
}

int GrowAreaGeoRect(TYRNMapArea* area, double right, double left, double top, double bottom, ANCRect* out) {
  ANCRect paper;
  if (!GrowAreaPaperRect(area, right, left, top, bottom, &paper)) return 0;
  ANCRect ground;
  area->PaperToGeoref(paper.x0, paper.y0, &ground.x0, &ground.y0);
  // The ground axes may run against the paper's, so the two converted corners are sorted again
  // before they are handed out.
  area->PaperToGeoref(paper.x1, paper.y1, &ground.x1, &ground.y1);
  *out = ANCRect{std::min(ground.x0, ground.x1), std::min(ground.y0, ground.y1), std::max(ground.x0, ground.x1),
                 std::max(ground.y0, ground.y1)};
  return 1;
}

// The inverse of GrowAreaPaperRect, for corners given in rising order. An area of (10, 10, 110,
// 60) and a rectangle of (5, 8, 112, 60) give right 2, left 5, top 0 and bottom 2.
int SpacingsFromPaperRect(TYRNMapArea* area, double x0, double y0, double x1, double y1, double* right, double* left,
                          double* top, double* bottom) {
  if (!area || !right || !left || !top || !bottom) return 0;
  const ANCRect paper = area->GetPaperRect();
  // Turns subtraction residue such as -1e-12 into a plain 0.
  auto tidy = [](double v) { return std::fabs(v) < kTiny ? 0.0 : v; };
  *right = tidy(x1 - paper.x1);
  *left = tidy(paper.x0 - x0);
  *top = tidy(y1 - paper.y1);
  *bottom = tidy(paper.y0 - y0);
  return 1;
}
