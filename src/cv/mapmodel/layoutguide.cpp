// Drawing the layout guide's lines over the paper, and finding, making and showing a map's guide.
#include "cv/mapmodel/layoutguide.h"

#include "base/gdb/vector/gdbvertex.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// Draws coloured guide lines across a map's paper and manages the child object that does so. The
// three lookup functions start from MapOrActive and then search under one fixed name, so repeated
// calls find the same guide. Only GetLayoutGuide makes one; the other two leave the map as it is.
// Drawing takes the paper rectangle from the parent map, so a guide under another kind of parent
// draws no lines.
constexpr const char* kGuideName = "LayoutGuide";

TYRNMap* MapOrActive(TYRNMap* map) {
  if (map) return map;
  TKVApp* app = GetTKVApp();
  return app ? dynamic_cast<TYRNMap*>(app->GetActiveMap()) : nullptr;
}

// The ends are given in map coordinates and converted in place before the line is drawn.
void Line(VDS_t* device, ViewConverter* transform, double xa, double ya, double xb, double yb) {
  GDBVertex ends[2] = {{xa, ya, 0}, {xb, yb, 0}};
  for (GDBVertex& v : ends) transform->MapToDevice(v.x, v.y, &v.x, &v.y);
  OMXLine(device, ends, 2);
}

}  // namespace

JGOLayoutGuide::JGOLayoutGuide(TYRNObject* parent, const char* name) : TYRNGraphObject(parent, name) {
  mcRegisterTYRNClass("JGOLayoutGuide", "TYRNGraphObject", CreateLayoutGuide);
  if (dynamic_cast<TYRNMap*>(parent)) SetDisplayable(0, 0);
}

JGOLayoutGuide::~JGOLayoutGuide() = default;

void JGOLayoutGuide::Draw(VDS_t* device, const double* visible, ViewConverter* transform) {
  if (!device || !visible || !transform) return;
  OMXSetMixMode(device, 1);
  OMXSetWidth(device, 1.0);
  auto* map = dynamic_cast<TYRNMap*>(GetParent());
  if (!map) return;
  TYRNPaperRect paper;
  map->GetPaperRect(&paper);
  const double x0 = paper.x, y0 = paper.y, x1 = paper.x + paper.width, y1 = paper.y + paper.height;
  const double w = paper.width, h = paper.height;
  // Lines on the visible rectangle's edge belong to the neighbouring tile.
  auto vertical = [&](double x) {
    // visible holds x, y, width and height. Just the line's fixed coordinate is tested; the line
    // itself runs from one edge of the paper to the other.
    if (x > visible[0] && x < visible[0] + visible[2]) Line(device, transform, x, y0, x, y1);
  };
  auto horizontal = [&](double y) {
    if (y > visible[1] && y < visible[1] + visible[3]) Line(device, transform, x0, y, x1, y);
  };
  OMXSetRgbColor(device, 255, 0, 0);
  vertical(0.5 * w);
  horizontal(0.5 * h);
  OMXSetRgbColor(device, 0, 0, 255);
  vertical(0.25 * w);
  vertical(x1 - 0.25 * w);
  horizontal(0.25 * h);
  horizontal(y1 - 0.25 * h);
}

TYRNObject* CreateLayoutGuide(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return RestoreGraphObject<JGOLayoutGuide>(parent, name, tree);
}

int HasLayoutGuide(TYRNMap* map) {
  map = MapOrActive(map);
  return map && map->GetNamedChild(kGuideName) ? 1 : 0;
}

JGOLayoutGuide* GetLayoutGuide(TYRNMap* map) {
  map = MapOrActive(map);
  if (!map) return nullptr;
  // HasLayoutGuide goes by the name alone, whereas here and in IsLayoutGuideShown the child must
  // also be a JGOLayoutGuide.
  if (auto* guide = dynamic_cast<JGOLayoutGuide*>(map->GetNamedChild(kGuideName))) return guide;
  return new JGOLayoutGuide(map, kGuideName);
}

int IsLayoutGuideShown(TYRNMap* map) {
  map = MapOrActive(map);
  auto* guide = map ? dynamic_cast<JGOLayoutGuide*>(map->GetNamedChild(kGuideName)) : nullptr;
  return guide ? guide->GetDisplayable() : 0;
}
