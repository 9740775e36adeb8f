// The neatline's drawn frame as the other elements' anchor, and the neatline and border elements with their
// styles and rectangle shapes.
#include "cv/layout/srdneatline.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/gdb/vector/layertype.h"
#include "base/low/debug.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/omxcolor.h"
#include "base/xom/parsetree.h"
#include "cv/layout/srdpositioned.h"
#include "cv/layout/srdstyles.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"

namespace {

// Keeps a null name from reaching a %s of the debug output.
const char* Text(const char* text) { return text ? text : ""; }

// The covered rectangle in the generation area's ground, for a shape.
int CoveredGround(SRDOverlayable* element, ANCRect* paper, ANCRect* ground) {
  TYRNMapArea* area = element->GetGenerationArea();
  // All three are needed: the extents to convert, the area to convert them with and a layer to put
  // the shape in. On 0 the ground rectangle is not filled, though the paper one may be.
  if (!element->GetCoveredPaperExtents(paper) || !area || !element->GetGenerationLayer()) return 0;
  // Two opposite corners are converted and then sorted, as an axis may run the other way on the
  // ground than on paper. Corners that arrive as (10, 40) and (30, 20) become x 10 to 30 and y 20
  // to 40.
  area->PaperToGeoref(paper->x0, paper->y0, &ground->x0, &ground->y0);
  area->PaperToGeoref(paper->x1, paper->y1, &ground->x1, &ground->y1);
  *ground = ANCRect{std::min(ground->x0, ground->x1), std::min(ground->y0, ground->y1),
                    std::max(ground->x0, ground->x1), std::max(ground->y0, ground->y1)};
  return 1;
}

// The array must have room for five vertices: the fifth repeats the first to close the ring. With
// y upward the corners run clockwise from the lower left.
void Ring(const ANCRect& r, GDBVertex* ring) {
  ring[0] = GDBVertex{r.x0, r.y0, 0};
  ring[1] = GDBVertex{r.x0, r.y1, 0};
  ring[2] = GDBVertex{r.x1, r.y1, 0};
  ring[3] = GDBVertex{r.x1, r.y0, 0};
  ring[4] = GDBVertex{r.x0, r.y0, 0};
}

// T needs a constructor taking parent and name that leaves the element ready for Deserialize. An
// element whose tree cannot be read is destroyed at once, so the parent does not keep a
// half-filled one, and the caller gets null.
template <class T>
TYRNObject* CreateElementFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* element = new T(parent, name);
  if (!element->Deserialize(tree)) {
    element->DestroyNow();
    return nullptr;
  }
  return element;
}

}  // namespace

// ------------------------------------------------------------------- frame

int SRDNeatlineFrame::DataExtents(ANCRect* out) const {
  // The extents are taken from the owner's generation layer at each call and not stored, so
  // anchors follow a regenerated neatline. Without an owner, a vector layer or extents the result
  // is 0 and out stays untouched. The limits are sorted because low and high need not arrive in
  // order.
  auto* layer = owner ? dynamic_cast<TYRNMapVectorLayer*>(owner->GetGenerationLayer()) : nullptr;
  double low[2], high[2];
  if (!layer || !owner->GetGenerationLayerExtents(low, high)) return 0;
  *out = ANCRect{std::min(low[0], high[0]), std::min(low[1], high[1]), std::max(low[0], high[0]),
                 std::max(low[1], high[1])};
  return 1;
}

// Kinds run from 0 to 8. Another kind, or a frame without data, gives an empty point, which a
// caller cannot tell from a real anchor at that place.
ANCPoint SRDNeatlineFrame::GetAnchorGroundPoint(int kind) const {
  ANCRect ground;
  if (kind < 0 || kind > 8 || !DataExtents(&ground)) return ANCPoint{};
  return SRDRectAnchorPoint(ground, kind);
}

ANCPoint SRDNeatlineFrame::GetAnchorPaperPoint(int kind) const {
  const ANCPoint ground = GetAnchorGroundPoint(kind);
  TYRNMapArea* area = owner ? owner->GetGenerationArea() : nullptr;
  // Without a generation area there is nothing to convert with, and the ground coordinates are
  // returned as they are.
  if (!area) return ground;
  ANCPoint paper;
  area->GeorefToPaper(ground.x, ground.y, &paper.x, &paper.y);
  return paper;
}

ANCRect SRDNeatlineFrame::GetGroundRect() const {
  ANCRect ground;
  return DataExtents(&ground) ? ground : ANCRect{};
}

ANCRect SRDNeatlineFrame::GetPaperRect() const {
  ANCRect ground;
  TYRNMapArea* area = owner ? owner->GetGenerationArea() : nullptr;
  // The area is tested first; if either it or the data is lacking, the result is an empty
  // rectangle and not a partly converted one.
  if (!area || !DataExtents(&ground)) return ANCRect{};
  ANCRect paper;
  area->GeorefToPaper(ground.x0, ground.y0, &paper.x0, &paper.y0);
  area->GeorefToPaper(ground.x1, ground.y1, &paper.x1, &paper.y1);
  // Sorted again after the conversion, which may reverse an axis, so that x0 and y0 are the lower
  // values.
  return ANCRect{std::min(paper.x0, paper.x1), std::min(paper.y0, paper.y1), std::max(paper.x0, paper.x1),
                 std::max(paper.y0, paper.y1)};
}

// ---------------------------------------------------------------- neatline

SRDNeatline::SRDNeatline(TYRNObject* parent, const char* name) : SRDOverlayable(parent, name) {
  // The constructors all register the class, so the name is tied to CreateFromTree however the
  // first neatline comes about.
  mcRegisterTYRNClass("SRDNeatline", "SRDOverlayable", CreateFromTree);
}

SRDNeatline::SRDNeatline(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName,
                         RSTAbstract* rst, TYRNObject* symbolSource, int createStyles)
    : SRDOverlayable(parent, name, source, groupName, rst, symbolSource, createStyles) {
  mcRegisterTYRNClass("SRDNeatline", "SRDOverlayable", CreateFromTree);
}

SRDNeatline::SRDNeatline(TYRNObject* parent, const char* name, void* unused, TYRNObject* symbolSource, double top,
                         double bottom, double left, double right, int32_t moved, int32_t resized, int32_t rescaled,
                         int32_t deleted)
    : SRDOverlayable(parent, name, unused, symbolSource, MakeStyles, top, bottom, left, right, moved, resized, rescaled,
                     deleted) {
  mcRegisterTYRNClass("SRDNeatline", "SRDOverlayable", CreateFromTree);
}

// The base constructor receives this function as an argument and not through a virtual call, so it
// must work without a finished neatline. It returns the style group, or -1 on failure.
int SRDNeatline::MakeStyles(RSTAbstract* rst, NameValueList* keys, const char*) {
  if (!rst || !keys) return -1;
  const int group = rst->CreateGroup("@@Neatline", 10000, 1);
  const char* made = nullptr;
  if (!CreateSolidLineStyle(rst, group, "", "Neatline-Canadian Standard 1:50000", 50000, 0, 0, 0, 0.12, 0, "@@Neatline",
                            &made))
    return -1;
  // The style is filed under the word by which CreateObjectShapes later asks for it; the two must
  // stay the same.
  keys->Add("Neatline", made);
  return group;
}

int SRDNeatline::UpdatePreview(int on) {
  DebugOver(1, "%s::UpdatePreview() on <%s>\n", GetClassName(), Text(GetNameRef()));
  // Nothing is drawn here; the result just tells whether the preview was asked for.
  return on != 0;
}

int SRDNeatline::CreateObjectShapes() {
  DebugOver(1, "%s::CreateObjectShapes() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  // A second call on a generated neatline must not add a second ring; 0 here means that nothing
  // was added.
  if (IsGenerated()) return 0;
  std::string key;
  GetREPStyleKey("Neatline", &key);
  ANCRect paper, ground;
  if (!CoveredGround(this, &paper, &ground)) return 0;
  // The shape needs a vector layer; with another kind of layer the method ends before it changes
  // anything.
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetGenerationLayer());
  if (!layer) return 0;
  GDBSetLayerType(layer->GetGDBLayer(), 6);
  DebugOver(1, "Paper=(Xmin=%5.4f, Xmax=%5.4f, Ymin=%5.4f, Ymax=%5.4f on <%s>)\n", paper.x0, paper.x1, paper.y0,
            paper.y1, Text(GetNameRef()));
  DebugOver(1, "Geo  =(Xmin=%5.4f, Xmax=%5.4f, Ymin=%5.4f, Ymax=%5.4f on <%s>)\n", ground.x0, ground.x1, ground.y0,
            ground.y1, Text(GetNameRef()));
  GDBVertex ring[5];
  Ring(ground, ring);
  // Without a style key the shape is added with null instead of an empty name. The count of 5
  // includes the closing vertex.
  const int id = layer->AddShape(-1, 5, ring, key.empty() ? nullptr : key.c_str(), 0);
  if (id < 0) return 0;
  // The id is kept only after success, so a failed attempt leaves the earlier one. CommonSerialize
  // saves it with the element.
  shapeId = id;
  return 1;
}

int SRDNeatline::CommonSerialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  tree->AddChild(new PTNInteger("NL_ShapeId", shapeId));
  return SRDOverlayable::CommonSerialize(tree);
}

int SRDNeatline::CommonDeserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  // The id is optional in the tree: without it the present value stays and reading goes on with
  // the base's part.
  if (tree->GetChild("NL_ShapeId")) shapeId = tree->GetChildAsInteger("NL_ShapeId");
  return SRDOverlayable::CommonDeserialize(tree);
}

TYRNObject* SRDNeatline::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return CreateElementFromTree<SRDNeatline>(parent, name, tree);
}

// ------------------------------------------------------------------ border

SRDBorder::SRDBorder(TYRNObject* parent, const char* name) : SRDOverlayable(parent, name) {
  mcRegisterTYRNClass("SRDBorder", "SRDOverlayable", CreateFromTree);
}

SRDBorder::SRDBorder(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName, RSTAbstract* rst,
                     TYRNObject* symbolSource, int createStyles)
    : SRDOverlayable(parent, name, source, groupName, rst, symbolSource, createStyles) {
  mcRegisterTYRNClass("SRDBorder", "SRDOverlayable", CreateFromTree);
}

SRDBorder::SRDBorder(TYRNObject* parent, const char* name, void* unused, TYRNObject* symbolSource, double top,
                     double bottom, double left, double right, int32_t moved, int32_t resized, int32_t rescaled,
                     int32_t deleted)
    : SRDOverlayable(parent, name, unused, symbolSource, MakeStyles, top, bottom, left, right, moved, resized, rescaled,
                     deleted) {
  mcRegisterTYRNClass("SRDBorder", "SRDOverlayable", CreateFromTree);
}

int SRDBorder::MakeStyles(RSTAbstract* rst, NameValueList* keys, const char*) {
  if (!rst || !keys) return -1;
  const int group = rst->CreateGroup("@@Border", 10001, 1);
  const char* made = nullptr;
  if (!CreateSolidLineStyle(rst, group, "", "Border-Canadian Standard 1:50000", 50000, 0, 0, 0, 0.0, 0, "Border",
                            &made))
    return -1;
  // The key is copied because it is needed twice more, after further calls on the table that made
  // it.
  const std::string key = made;
  keys->Add("Border", key.c_str());
  const OMXColor2_t black = OMXMakeRGB(0, 0, 0);
  ARTPart_t* second = REPCreateLineSolidPart(50000, &black, 0.0, 0, 0, 0.0);
  // The border's line gets a second, black part. If that part cannot be made, the style remains
  // with its first part and the group is still returned as a success.
  if (second) rst->AddPart(key.c_str(), second, 1);
  return group;
}

int SRDBorder::UpdatePreview(int on) {
  DebugOver(1, "<%s::UpdatePreview(VDS)>\n", GetClassName());
  return on != 0;
}

// The ring comes from calloc, so the caller must release it with std::free and not with delete. It
// is null when memory runs out.
GDBVertex* SRDBorder::CreateRectangle(const ANCRect& r) {
  DebugOver(1, "%s::CreateRectangle(Xmin=%5.4f, Xmax=%5.4f, Ymin=%5.4f, Ymax=%5.4f) on <%s>\n", GetClassName(), r.x0,
            r.x1, r.y0, r.y1, Text(GetNameRef()));
  auto* ring = static_cast<GDBVertex*>(std::calloc(5, sizeof(GDBVertex)));
  if (ring) Ring(r, ring);
  return ring;
}

int SRDBorder::CreateObjectShapes() {
  // As with the neatline, a border already generated is not given another ring.
  if (IsGenerated()) return 0;
  std::string key;
  GetREPStyleKey("Border", &key);
  ANCRect paper, ground;
  if (!CoveredGround(this, &paper, &ground)) return 0;
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetGenerationLayer());
  if (!layer) return 0;
  GDBSetLayerType(layer->GetGDBLayer(), 6);
  GDBVertex* ring = CreateRectangle(ground);
  if (!ring) return 0;
  const int id = layer->AddShape(-1, 5, ring, key.empty() ? nullptr : key.c_str(), 0);
  // The ring is released whether or not the shape was added, so nothing may go on using these
  // vertices after AddShape.
  std::free(ring);
  // An id of 0 is valid and only a negative one means failure. Unlike the neatline, the border
  // does not remember the id.
  return id >= 0 ? 1 : 0;
}

TYRNObject* SRDBorder::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return CreateElementFromTree<SRDBorder>(parent, name, tree);
}
