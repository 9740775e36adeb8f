// The module view: the body and port areas as bevelled boxes (joined in
// the compact look), icon, status strip and failure mark, the merge,
// split and comment modules' own shapes, and the loading of module icons.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "base/low/debug.h"
#include "base/low/vocabulary.h"
#include "gearkit/iconmanager.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "modelgui/mcanvas.h"
#include "modelgui/mdrawprims.h"
#include "modelgui/mimagecontainer.h"
#include "modelgui/mmodelview.h"
#include "modelgui/mportview.h"
#include "wux/drawcontext.h"
#include "wux/element.h"
#include "wux/image.h"
#include "wux/pixmap.h"

namespace {

// Shade amounts for SetShadedColour, where a larger number is darker. An insensitive module gets
// darker values that lie closer together, 80 apart instead of 105, which flattens its bevel.
struct Shades {
  int light, fill, dark;
};

Shades ShadesOf(int sensitive) { return sensitive ? Shades{25, 65, 130} : Shades{105, 145, 185}; }

// The table is indexed by the side's number and so depends on the sides being numbered left,
// right, top, bottom from 0. Any other value answers kMLeft.
int Opposite(int side) {
  static const int opposite[] = {kMRight, kMLeft, kMBottom, kMTop};
  return side >= 0 && side < 4 ? opposite[side] : kMLeft;
}

int Whole(double v) { return static_cast<int>(v); }

// The part of a scale that text and icon heights are measured by; a hair
// above so that 14 × 0.5 is 7, not 6.
int Scaled(int units, double scale) { return static_cast<int>(std::floor(units * scale + 0.001)); }

void Polyline(WUXDrawContext* dc, std::initializer_list<WUXPoint> points) {
  std::vector<WUXPoint> p(points);
  dc->DrawLines(p.data(), static_cast<int>(p.size()));
}

// Outlined and filled in the current colour.
void Solid(WUXDrawContext* dc, std::vector<WUXPoint> p) {
  dc->FillPolygon(p.data(), static_cast<int>(p.size()));
  // Repeating the first point closes the outline; p is a copy, so the caller's points stay as they
  // were.
  p.push_back(p.front());
  dc->DrawLines(p.data(), static_cast<int>(p.size()));
}

}  // namespace

// The box is copied because Forward changes its argument in place.
XOMRect MBoxToPixels(const MViewTransform* t, const MBBox& box) {
  MBBox b = box;
  if (t) t->Forward(b);
  return XOMRect(b.x, b.y, b.width, b.height);
}

MModuleView::MModuleView(MCanvas* canvas)
    : canvas_(canvas),
      dc_(canvas->GetDrawContext()),
      transform_(canvas->GetViewTransform()),
      font_(canvas->GetPixmap()),
      ports_(new MPortView(dc_, transform_, font_)) {
  ports_->SetScale(transform_->GetScaleX());
}

// canvas_ stays null here, which is why the colour lookups in this class test it and fall back to
// fixed values.
MModuleView::MModuleView(WUXDrawContext* dc, const MViewTransform* transform, WUXElement* font)
    : dc_(dc), transform_(transform), font_(font), ports_(new MPortView(dc, transform, font)) {}

MModuleView::~MModuleView() { delete ports_; }

// Read from the transform at each call, so a zoom takes effect at the next draw without telling
// the view.
double MModuleView::Scale() const { return transform_ ? transform_->GetScaleX() : 1.0; }

int MModuleView::ModuleColour() const { return canvas_ ? canvas_->GetModuleColourIndex() : 1; }

void MModuleView::DrawBox(const MBBox& box, int colour, int fill, int light, int dark, int bevel) {
  const XOMRect r = MBoxToPixels(transform_, box);
  SetShadedColour(dc_, colour, fill);
  FillRectangle(dc_, r);
  DrawBevel(dc_, r, bevel, colour, light, dark);
}

// Draws the bevel as nested one-pixel rings around a filled box. On a joined side just the corner
// pieces are drawn, so the fill runs through to the neighbouring part.
void MModuleView::DrawJoinedBox(const MBBox& box, int colour, int sensitive, int bevel, const int joined[4]) {
  const Shades s = ShadesOf(sensitive);
  const XOMRect r = MBoxToPixels(transform_, box);
  const int left = r.x, top = r.y, right = r.x + r.width - 1, bottom = r.y + r.height - 1;
  SetShadedColour(dc_, colour, s.fill);
  FillRectangle(dc_, r);
  SetLineWidth(dc_, 0);
  // Length of the corner pieces: a bevel of 3 gives h = 2, so the outermost ring's pieces cover
  // three pixels. For a bevel of 1 they shrink to a single point.
  const int h = bevel < 2 ? 0 : bevel - 1;
  for (int i = 0; i < bevel; ++i) {
    // Light pieces first, then the dark ones, each side either whole or,
    // where it meets a joined part, only its two corners.
    SetShadedColour(dc_, colour, s.light);
    if (joined[kMTop])
      dc_->DrawLine(left, top + i, left + h, top + i);
    else
      dc_->DrawLine(left, top + i, right - i, top + i);
    if (joined[kMLeft])
      dc_->DrawLine(left + i, top + i, left + i, top + h);
    else
      dc_->DrawLine(left + i, top + i, left + i, bottom - i);
    // A joined right side gets a light piece at its top here and a dark one at its bottom below,
    // matching the light top edge and the dark bottom edge they turn into. The stretch between
    // keeps the fill colour.
    if (joined[kMRight]) dc_->DrawLine(right - i, top + i, right - i, top + h);
    if (joined[kMBottom]) dc_->DrawLine(left + i, bottom - i, left + h, bottom - i);
    // The dark lines come second and so win the pixels where light and dark sides meet.
    SetShadedColour(dc_, colour, s.dark);
    if (joined[kMRight])
      dc_->DrawLine(right - i, bottom - h, right - i, bottom - i);
    else
      dc_->DrawLine(right - i, top + i, right - i, bottom - i);
    if (joined[kMBottom])
      dc_->DrawLine(right - h, bottom - i, right - i, bottom - i);
    else
      dc_->DrawLine(left + i, bottom - i, right - i, bottom - i);
    if (joined[kMLeft]) dc_->DrawLine(left + i, bottom - h, left + i, bottom - i);
    if (joined[kMTop]) dc_->DrawLine(right - h, top + i, right - i, top + i);
  }
}

// Geometry, sensitivity and bevel come from the module, while shape supplies just the type name
// that decides which empty areas show. For a standard module both are the same object.
void MModuleView::DrawBodyAndAreas(MModule* module, MModule* shape) {
  const int colour = ModuleColour();
  const int sensitive = module->IsSensitive();
  const Shades s = ShadesOf(sensitive);
  const int bevel = module->GetShadeWidth();
  const char* type = shape->GetShortName();
  if (!module->IsCompactLook()) {
    DrawBox(module->GetBody(), colour, s.fill, s.light, s.dark, bevel);
    for (int a = 0; a < 4; ++a) {
      MPortArea* area = module->GetPortAreaAt(a);
      if (!area) continue;
      // Area 0 holds the inputs and area 1 the outputs. An area without ports is left out, except
      // the input strip of an Export and the output strip of an Import or Marshall.
      bool shown = area->GetPortCount() > 0;
      if (a == 0 && IMPSameName(type, "Export")) shown = true;
      if (a == 1 && (IMPSameName(type, "Import") || IMPSameName(type, "Marshall"))) shown = true;
      if (shown) DrawBox(area->GetBBox(), colour, s.fill, s.light, s.dark, bevel);
    }
    return;
  }
  // The compact look reads as one shape: the body is open where its input
  // and output strips sit, and each strip is open towards the body.
  const int in = module->GetInputAreaAttachment(), out = module->GetOutputAreaAttachment();
  int joined[4] = {0, 0, 0, 0};
  joined[in] = joined[out] = 1;
  DrawJoinedBox(module->GetBody(), colour, sensitive, bevel, joined);
  for (int a = 0; a < 2; ++a) {
    MPortArea* area = module->GetPortAreaAt(a);
    if (!area) continue;
    int facing[4] = {0, 0, 0, 0};
    // With the inputs attached at the top, the body is open at its top and the input strip at its
    // bottom, so no edge line separates the two.
    facing[Opposite(a == 0 ? in : out)] = 1;
    DrawJoinedBox(area->GetBBox(), colour, sensitive, bevel, facing);
  }
  // The two remaining areas are not part of the joined shape: they are drawn as closed boxes, and
  // only when they have ports.
  for (int a = 2; a < 4; ++a) {
    MPortArea* area = module->GetPortAreaAt(a);
    if (area && area->GetPortCount() > 0) DrawBox(area->GetBBox(), colour, s.fill, s.light, s.dark, bevel);
  }
}

void MModuleView::DrawPorts(MModule* module, int areas) {
  // The port view keeps its own copy of the scale, which would be out of date after a zoom.
  ports_->SetScale(Scale());
  for (int a = 0; a < areas; ++a) {
    MPortArea* area = module->GetPortAreaAt(a);
    for (int i = 0; area && i < area->GetPortCount(); ++i) ports_->Draw(area->GetPort(i), 1);
  }
}

void MModuleView::DrawImage(WUXImage* image, int x, int y, int w, int h) {
  // Callers subtract bevels from the size, so a strongly reduced module can arrive here with
  // nothing left to draw.
  if (!image || w <= 0 || h <= 0) return;
  if (image->GetXSize() == w && image->GetYSize() == h) {
    dc_->DrawImage(image, 0, 0, x, y, w, h);
    return;
  }
  // The stretched copy belongs to this method and is deleted after drawing; the image passed in
  // stays with its owner.
  WUXImage* stretched = MImage::Scale(image, w, h);
  if (!stretched) return;
  dc_->DrawImage(stretched, 0, 0, x, y, w, h);
  delete stretched;
}

// There are three layouts: the compact look shows the type's name picture, a module with its icon
// switched off shows the name at the foot of its body, and otherwise the icon fills the body, with
// the name over its foot for wide icons.
void MModuleView::DrawIconArea(MModule* module) {
  MImageContainer* store = MGetImageContainer();
  const char* type = module->GetShortName();
  const double scale = Scale();
  const int grey = module->IsSensitive() ? 0 : 1;
  const int shade = module->GetShadeWidth();
  const MBBox& centre = module->GetBody();
  // The name picture is stored beside the icon under this derived key; LoadModuleIcons builds the
  // same one, so both must change together.
  const std::string nameKey = std::string(type) + "-ModName";
  // Has to precede the lookups below, which can find the pictures only once they are in the store.
  if (store) LoadModuleIcons(store, module);
  WUXImage* name = store ? store->GetImage(nameKey.c_str(), scale, grey) : nullptr;
  // Distance from the strip's bottom up to the top of the name: 15 pixels at scale 1 and 8 at
  // scale 0.5.
  const int nameOffset = Scaled(14, scale) + 1;
  if (module->IsCompactLook()) {
    // A body 70 wide at x = 0 gets a centred strip of 58 starting at 5. A body 58 wide with a
    // shade of 2 gets a strip of 54 starting at 2, which leaves the bevel free on both sides.
    MBBox strip = centre.width > 58 ? MBBox(centre.x + (centre.width - 1) / 2 - 29, centre.y, 58, centre.height)
                                    : MBBox(centre.x + (centre.width - 1) / 2 - (57 - 2 * shade) / 2, centre.y,
                                            58 - 2 * shade, centre.height);
    const XOMRect r = MBoxToPixels(transform_, strip);
    if (name) DrawImage(name, r.x, r.y + r.height - nameOffset, name->GetXSize() - 2 * shade, name->GetYSize());
    return;
  }
  if (!module->IsIconVisible()) {
    MBBox strip(centre.x + (centre.width - 1) / 2 - 28, centre.y, 58, centre.height);
    XOMRect r = MBoxToPixels(transform_, strip);
    // The bevel is taken off after the transform, so here it counts in pixels and does not shrink
    // with the zoom.
    r.y += shade;
    r.height -= 2 * shade;
    if (name) DrawImage(name, r.x, r.y + r.height - nameOffset, r.width, Scaled(10, scale));
    return;
  }
  WUXImage* icon = store ? store->GetImage(type, scale, grey) : nullptr;
  if (!icon) return;
  XOMRect r = MBoxToPixels(transform_, centre);
  r.x += shade;
  r.y += shade;
  r.width -= 2 * shade;
  r.height -= 2 * shade;
  // The icon is drawn in a centred square once the sides differ by more than 3 pixels. An area 54
  // by 46 at x = 0 has cx = 26, so the square starts at 4 and is 46 wide, with 4 pixels free on
  // either side.
  if (std::abs(r.width - r.height) > 3) {
    const int cx = r.x + (r.width - 1) / 2, cy = r.y + (r.height - 1) / 2;
    if (r.height < r.width) {
      r.x = cx - r.height / 2 + 1;
      r.width = r.height;
    } else {
      r.y = cy - r.width / 2 + 1;
      r.height = r.width;
    }
  }
  DrawImage(icon, r.x, r.y, r.width, r.height);
  // A wide icon leaves room at its foot for the type's name.
  const double ratio = icon->GetYSize() > 0 ? static_cast<double>(icon->GetXSize()) / icon->GetYSize() : 0.0;
  // An icon of 58 by 40 has the ratio 1.45 and gets the name; one of 58 by 50, at 1.16, does not.
  if (name && std::fabs(ratio - 1.45) < 0.1)
    DrawImage(name, r.x, r.y + r.height - nameOffset, name->GetXSize(), name->GetYSize());
}

// Position and look come from module; execution state, log and progress come from state, which for
// a mega module is its inner module.
void MModuleView::DrawStatusStrip(MModule* module, MModule* state) {
  const int exec = state->GetExecutionState();
  // Any log text replaces the usual colour of a runnable or finished module with 6, and likewise
  // that of the progress bar of a running one.
  const bool logged = state->GetLog()[0] != '\0';
  int colour = 0;
  switch (exec) {
    case MModule::kNotRunnable:
      colour = 3;
      break;
    case MModule::kRunnable:
      colour = logged ? 6 : 4;
      break;
    case MModule::kRunning:
      colour = 1;
      break;
    case MModule::kFinished:
      colour = logged ? 6 : 2;
      break;
    default:
      break;
  }
  const MBBox& centre = module->GetBody();
  const int shade = module->GetShadeWidth();
  // In the standard look the strip sits above the lower bevel. A body at y = 0 with height 50 and
  // shade 2 has its strip on 43 to 47 and the bevel on 48 and 49.
  const int bottom = centre.y + centre.height - (module->IsCompactLook() ? 0 : shade);
  const XOMRect r = MBoxToPixels(transform_, MBBox(centre.x + shade, bottom - 5, centre.width - 2 * shade, 5));
  SetShadedColour(dc_, colour, 0);
  FillRectangle(dc_, r);
  SetShadedColour(dc_, 0, 0);
  SetLineWidth(dc_, 0);
  DrawRectangle(dc_, r);
  if (exec != MModule::kRunning) return;
  double f = state->GetProgressFraction();
  // A fraction past the whole counts round again.
  if (f > 1.01) f -= std::floor(f);
  // Two pixels are left out for the frame: a strip 102 wide at a fraction of 0.25 gets a bar of 25
  // pixels, starting one pixel inside.
  const int length = static_cast<int>(f * (r.width - 2));
  if (length <= 0 || r.height <= 2) return;
  SetShadedColour(dc_, logged ? 6 : 5, 0);
  FillRectangle(dc_, XOMRect(r.x + 1, r.y + 1, length, r.height - 2));
}

// Draws a zigzag band from top to bottom: p0 to p3 run down its left edge and p4 to p7 back up its
// right edge. For a box of 101 by 101 at the origin the left edge passes x = 50, 25, 50, 25 and
// the right edge, read downwards, 75, 50, 75, 50, so the band is 25 pixels wide throughout.
void MModuleView::DrawFailureMark(const MBBox& box) {
  const XOMRect r = MBoxToPixels(transform_, box);
  const int x = r.x, y = r.y, w = r.width, h = r.height;
  const double W = w - 1, H = h - 1;
  const WUXPoint p0{Whole(x + W / 2), y - 1}, p1{Whole(x + W / 4), Whole(y + 0.33 * H)},
      p2{Whole(x + W / 2), Whole(y + 0.67 * H)}, p3{Whole(x + W / 4), y + h - 1}, p4{Whole(x + W / 2), y + h - 1},
      p5{Whole(x + 3 * W / 4), Whole(y + 0.67 * H)}, p6{Whole(x + W / 2), Whole(y + 0.33 * H)},
      p7{Whole(x + 3 * W / 4), y - 1};
  // Shifts a corner by whole pixels, so the facets along the crack keep their thickness at any
  // zoom.
  auto at = [](WUXPoint p, int dx, int dy) { return WUXPoint{p.x + dx, p.y + dy}; };
  const int colour = ModuleColour();
  SetLineWidth(dc_, 2);
  // The crack itself shows the canvas through the module.
  XOMColor bg = canvas_ ? canvas_->GetBackgroundColour() : XOMColor(160, 160, 160);
  dc_->Change(wuxDrawColor, &bg, wuxDrawFunction, WUXDrawCopy, wuxEnd);
  Polyline(dc_, {p0, p1, p2, p3, p4, p5, p6, p7});
  std::vector<WUXPoint> crack{p0, p1, p2, p3, p4, p5, p6, p7};
  dc_->FillPolygon(crack.data(), 8);
  // The right edge is laid light over its full length, then its middle run from p6 to p5 is
  // overlaid dark. The left edge follows the other way round, dark first and then light from p1 to
  // p2. Swapping these steps would hide the middle facets.
  SetShadedColour(dc_, colour, 25);
  Solid(dc_, {at(p7, 0, 2), p6, p5, p4, at(p4, 1, 0), at(p5, 1, 0), at(p6, 1, 0), at(p7, 1, 2)});
  SetShadedColour(dc_, colour, 130);
  Polyline(dc_, {p6, p5, at(p5, 1, 0), at(p6, 1, 0)});
  std::vector<WUXPoint> facet{p6, p5, at(p5, 1, 0), at(p6, 1, 0)};
  dc_->FillPolygon(facet.data(), 4);
  Solid(dc_, {p0, p1, p2, p3, at(p3, -1, 0), at(p2, -1, 0), at(p1, -1, 0), at(p0, -1, 0)});
  SetShadedColour(dc_, colour, 25);
  Solid(dc_, {at(p1, 2, 2), p2, at(p2, -1, 0), at(p1, -1, 0)});
  // Back to the thin line, since the context is shared with the drawing that follows.
  SetLineWidth(dc_, 0);
}

// The line is 2 pixels wide at any zoom and lies on the box's edge, partly outside it;
// MModelView::AddModuleEraseArea enlarges the erased box of a selected module to match.
void MModuleView::DrawSelection(const MBBox& box, int index) {
  SetShadedColour(dc_, index, 0);
  SetLineWidth(dc_, 2);
  DrawRectangle(dc_, MBoxToPixels(transform_, box));
  SetLineWidth(dc_, 0);
}

void MModuleView::DrawModule(MModule* module) {
  if (!module || !dc_) return;
  const char* type = module->GetShortName();
  // The type names are tested before IsMegaModule, so a mega module with one of these names still
  // gets the special shape.
  if (IMPSameName(type, "Comment"))
    DrawCommentModule(module);
  else if (IMPSameName(type, "Merge") || IMPSameName(type, "Split"))
    DrawMergeModule(module);
  else if (module->IsMegaModule())
    DrawMegaModule(module);
  else
    DrawStandardModule(module);
}

// Painted from back to front: the ports and icon lie on the body, the failure mark cuts across all
// of them, and the selection frame comes last so that nothing hides it. current must not be null.
void MModuleView::DrawBoxedModule(MModule* module, MModule* current) {
  DrawBodyAndAreas(module, current);
  DrawPorts(module, 4);
  DrawIconArea(module);
  DrawStatusStrip(module, current);
  if (current->IsFailed()) DrawFailureMark(module->GetBBox());
  if (module->IsSelected()) DrawSelection(module->GetBBox(), canvas_ ? canvas_->GetModuleSelectionColourIndex() : 1);
}

void MModuleView::DrawStandardModule(MModule* module) { DrawBoxedModule(module, module); }

// The mega module lends its sensitivity and look to the inner module it
// shows; geometry and icon are the mega module's, state and failure the
// inner module's.
void MModuleView::DrawMegaModule(MModule* module) { DrawBoxedModule(module, module->GetCurrentModule()); }

// Draws the module as a cylinder in the pipe colour of its first input port's type. Without an
// input port type 1 is used, and an insensitive module gets colour 10 whatever its type.
void MModuleView::DrawMergeModule(MModule* module) {
  MModule* current = module->GetCurrentModule();
  MPortArea* inputs = current->GetPortAreaAt(0);
  const int type = inputs && inputs->GetPortCount() > 0 ? inputs->GetPort(0)->GetType() : 1;
  int colour = canvas_ ? canvas_->GetPipeColourIndex(type) : GetDefaultPipeColourIndex(type);
  if (!module->IsSensitive()) colour = 10;
  const XOMRect box = MBoxToPixels(transform_, module->GetBody());
  // At least 1, because a scale below 0.25 would truncate the depth of the ellipse to 0.
  const int r = std::max(1, static_cast<int>(4 * Scale()));
  const int in = module->GetInputAreaAttachment();
  // With the inputs at the top or bottom the cylinder lies horizontally: its lines run along x and
  // n is half the body's height, so a height of 15 gives n = 8. Otherwise x and y change roles.
  const bool across = in == kMTop || in == kMBottom;
  const int n = static_cast<int>(std::ceil((across ? box.height : box.width) / 2.0));
  // Also guards the divisions by n below.
  if (n <= 0) return;
  const double k = static_cast<double>(r) / n;
  // Offset of the ellipse at distance i from its centre. With n = 8 and r = 4, k is 0.5, so the
  // offset is 4 at i = 0 and 0 at i = 8 or -8.
  auto bulge = [n, k](int i) { return k * std::sqrt(static_cast<double>(n) * n - static_cast<double>(i) * i); };
  auto round = [](double v) { return static_cast<int>(std::lround(v)); };
  // The cylinder's end is an ellipse of half-axes n (along the strip of
  // ports) and r (across it) on the body's edge; the lines run from its
  // outer half over the body, brightest in the middle.
  const double cx = across ? box.x : box.x + (box.width - 1) / 2.0;
  const double cy = across ? box.y + (box.height - 1) / 2.0 : box.y;
  auto put = [&](int along, double off) {
    return across ? WUXPoint{round(cx + off), round(cy + along)} : WUXPoint{round(cx + along), round(cy + off)};
  };
  std::vector<WUXPoint>& p = points_;
  // The outline is stored as two runs of 2n points, out along the negative offsets and back along
  // the positive ones. For n = 8, p[0] and p[16] are the tips, p[8] is the middle of the first run
  // and p[24] that of the second.
  p.resize(static_cast<size_t>(4 * n));
  for (int t = 0; t < 2 * n; ++t) {
    p[static_cast<size_t>(t)] = put(-n + t, -bulge(-n + t));
    p[static_cast<size_t>(2 * n + t)] = put(n - t, bulge(n - t));
  }
  SetLineWidth(dc_, 0);
  // Darkening per line away from the middle: n = 8 gives 28, so the shades run from 0 to 196.
  const int step = n < 2 ? 0 : 230 / n;
  // This k counts lines and hides the ellipse factor of the same name. It stays below n, so the
  // indices 3n - k and 3n + k remain inside the second run.
  for (int k = 0; k < n; ++k) {
    SetShadedColour(dc_, colour, k * step);
    for (int sign : {-1, 1}) {
      // Both signs name the same middle line when k is 0, so one of them is skipped.
      if (k == 0 && sign > 0) continue;
      const WUXPoint& q = p[static_cast<size_t>(3 * n + sign * k)];
      // A line keeps the body's full length from its start on the curve, so the far end of the
      // cylinder shows the same curve, up to r pixels past the body's edge.
      if (across)
        dc_->DrawLine(q.x, q.y, q.x + box.width - 1, q.y);
      else
        dc_->DrawLine(q.x, q.y, q.x, q.y + box.height - 1);
    }
  }
  SetShadedColour(dc_, colour, 100);
  dc_->FillPolygon(p.data(), static_cast<int>(p.size()));
  // Only the input and output areas are drawn; a merge shape shows no ports of areas 2 and 3.
  DrawPorts(module, 2);
  if (module->IsSelected()) DrawSelection(module->GetBBox(), 9);
}

// Builds a line character by character and measures it after each one. With a width of 5 and one
// unit per character, "ab cdef" overflows at the e: "ab" is stored, "cd" is carried over, and the
// result is "ab" and "cdef".
std::vector<std::string> MWrapCommentText(const char* text, int width, int (*measure)(const std::string&, void*),
                                          void* client) {
  std::vector<std::string> lines;
  std::string line;
  const char* c = text;
  while (*c) {
    // An empty line is stored too, so blank lines in the comment keep their place.
    if (*c == '\n') {
      lines.push_back(line);
      line.clear();
      ++c;
      continue;
    }
    line += *c;
    if (measure(line, client) <= width) {
      ++c;
      continue;
    }
    // The character that did not fit is taken off again, but c stays on it, so the next round
    // tries it on the new line.
    line.pop_back();
    const size_t blank = line.rfind(' ');
    if (blank != std::string::npos) {
      // The next line starts after the last blank; what followed it is
      // carried over.
      std::string rest = line.substr(blank + 1);
      line.erase(blank);
      lines.push_back(line);
      line = rest;
    } else if (line.empty()) {
      // A single character wider than the box stands alone.
      line += *c++;
      // This branch has moved c on itself; otherwise a character wider than the box would be tried
      // without end.
      lines.push_back(line);
      line.clear();
    } else {
      lines.push_back(line);
      line.clear();
    }
    // A line never begins with a line-feed.
    if (line.empty() && *c == '\n') ++c;
  }
  // Text ending in a line-feed gets no extra empty line, and empty text gives no lines.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Draws a ring-bound notepad and then the comment's text on its front sheet. The offsets of the
// sheets, rings and fold are fixed pixel counts that do not follow the zoom.
void MModuleView::DrawCommentModule(MModule* module) {
  const XOMRect c = MBoxToPixels(transform_, module->GetBody());
  const int x = c.x, y = c.y, w = c.width, h = c.height;
  SetLineWidth(dc_, 0);
  SetShadedColour(dc_, 0, 0);
  // Three sheet outlines of equal size step 2 pixels left and down, from (x + 4, y + 4) to (x, y +
  // 8). The lines in colour 1 below fill the strips of the rear sheets that remain visible.
  for (int i = 0; i < 3; ++i) dc_->DrawRectangle(x - 2 * i + 4, y + 2 * i + 4, w - 4, h - 8);
  SetShadedColour(dc_, 1, 0);
  dc_->DrawLine(x + 5, y + 5, x + w - 2, y + 5);
  dc_->DrawLine(x + w - 2, y + 5, x + w - 2, y + h - 6);
  dc_->DrawLine(x + 3, y + 7, x + w - 4, y + 7);
  dc_->DrawLine(x + w - 4, y + 7, x + w - 4, y + h - 4);
  dc_->FillRectangle(x + 1, y + 9, w - 6, h - 10);
  SetShadedColour(dc_, 0, 0);
  SetLineWidth(dc_, 1);
  // A ring every 8 pixels, made of a small hole and a wire bent over the top edge. A ring reaches
  // 6 pixels right of o, and the limit keeps the last one on the sheet: a width of 58 gives six
  // rings, at offsets 5 to 45.
  for (int o = x + 5; o < x + w - 11; o += 8) {
    dc_->FillRectangle(o + 1, y + 12, 3, 3);
    Polyline(dc_, {{o + 1, y + 13},
                   {o, y + 9},
                   {o, y + 6},
                   {o + 1, y + 3},
                   {o + 1, y + 2},
                   {o + 2, y + 2},
                   {o + 3, y + 1},
                   {o + 5, y + 1},
                   {o + 6, y + 3}});
  }
  SetLineWidth(dc_, 0);
  const int r = x + w - 1, b = y + h - 1;
  // The three lines form the folded lower right corner.
  dc_->DrawLine(r - 14, b - 10, r - 4, b - 10);
  dc_->DrawLine(r - 14, b - 10, r - 14, b);
  dc_->DrawLine(r - 14, b, r - 4, b - 10);
  // Drawn before the text because the returns below would otherwise leave a comment without usable
  // text area unframed.
  if (module->IsSelected()) DrawSelection(module->GetBody(), 9);

  // The text area begins below the rings and ends at the height of the fold's top edge.
  const XOMRect box(x + 8, y + 15, w - 14, h - 25);
  MParameter* parameter = module->GetInputParameter(0);
  if (!parameter || !font_ || box.width <= 0 || box.height <= 0) return;
  int tw = 0, th = 0;
  WUXStringSize(font_, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", &tw, &th, dc_->GetDCAttrib()->font);
  const int lineHeight = th + 4;
  // A height of 60 with letters 12 high gives lines of 16 and thus 3 rows; rowHeight further down
  // then spreads the leftover pixels, making 20 per row.
  const int rows = lineHeight > 0 ? box.height / lineHeight : 0;
  if (rows <= 0) return;
  // The length is capped, as the wrapping measures the current line again for each character.
  const std::string text = std::string(parameter->GetValue()).substr(0, 2479);
  // The measuring callback is a plain function pointer and its lambda can capture nothing, so font
  // and element travel through the client pointer.
  struct Measure {
    WUXElement* element;
    WUXFont font;
  } measure{font_, dc_->GetDCAttrib()->font};
  const std::vector<std::string> lines = MWrapCommentText(
      text.c_str(), box.width,
      [](const std::string& line, void* client) {
        auto* m = static_cast<Measure*>(client);
        int lw = 0, lh = 0;
        WUXStringSize(m->element, line.c_str(), &lw, &lh, m->font);
        return lw;
      },
      &measure);
  const int rowHeight = box.height / rows;
  SetShadedColour(dc_, 0, 0);
  // Lines beyond the last row that fits are left out. An empty line draws nothing but still uses
  // up its row.
  for (int i = 0; i < rows && i < static_cast<int>(lines.size()); ++i) {
    if (lines[static_cast<size_t>(i)].empty()) continue;
    const XOMRect row(box.x, box.y + i * rowHeight, box.width, rowHeight);
    DrawPlainText(row, lines[static_cast<size_t>(i)].c_str());
  }
}

void MModuleView::DrawPlainText(const XOMRect& row, const char* text) {
  // Drawn as it stands: a comment is the user's text, never a message key.
  int x = 0, y = 0, tw = 0, th = 0;
  WUXStringSize(font_, text, &tw, &th, dc_->GetDCAttrib()->font);
  x = row.x;
  // y is the foot of the text: a row of 20 with text 12 high puts it 16 below the row's top,
  // leaving 4 pixels above and below.
  y = row.y + (row.height + th) / 2;
  dc_->DrawText(x, y, text);
}

void MModuleView::DrawNameLabel(MModule* module) {
  if (!module || !dc_ || !font_) return;
  std::string text = module->GetShortName();
  // In debug mode the module's id follows the name, as in "Merge:12".
  if (GetDebugMode() > 0) text += ":" + std::to_string(module->GetModuleId());
  const XOMRect label = MDrawHoverLabel(dc_, font_, text.c_str(), MBoxToPixels(transform_, module->GetBBox()));
  module->SetLabelBox(MBBox(label.x, label.y, label.width, label.height));
}

// The name is cut to eight letters of 7 pixels, which fill 56 of the 58 pixels. A name of five
// letters takes 35 and starts at x = 11. The caller owns the returned picture.
WUXImage* MakeModuleNameImage(const char* typeName) {
  auto* image = new WUXImage(58, 8, XOMColor(190, 190, 190));
  std::string name = typeName ? typeName : "";
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (name.size() > 8) name.resize(8);
  const int x = std::max(0, (58 - 7 * static_cast<int>(name.size())) / 2);
  DrawTextInImage(image, name.c_str(), x, 0, 0);
  return image;
}

void LoadModuleIcons(MImageContainer* store, MModule* module) {
  if (!store || !module || module->IsIconLoaded()) return;
  const char* type = module->GetShortName();
  // Pictures are kept per type, so a second module of the same type finds them here and reads no
  // file.
  if (store->GetBaseImage(type)) return;
  const char* file = module->GetIconFileName();
  WUXImage* icon = file && *file ? PrepareIcon(file) : nullptr;
  if (icon) {
    // Larger icons are limited to 58 by 50, while smaller ones keep their own size, which
    // DrawIconArea's test of the side ratio depends on.
    const int w = std::min(icon->GetXSize(), 58), h = std::min(icon->GetYSize(), 50);
    store->AddBaseImage(type, icon, w, h);
    const std::string nameKey = std::string(type) + "-ModName";
    WUXImage* name = MakeModuleNameImage(type);
    // The name picture is deleted here only when the store does not accept it.
    if (!store->AddBaseImage(nameKey.c_str(), name, 58, 8)) delete name;
  } else {
    // Without a prepared icon the store is given the file name itself, and no name picture is
    // made.
    store->AddBaseImage(type, file, 58, 50);
  }
  // Set on both branches, so an icon that could not be prepared is not tried again at each redraw
  // of this module.
  module->SetIconLoaded(1);
}
