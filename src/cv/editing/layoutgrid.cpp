// The layout grid's settings and stored form, the thinning of its marks by zoom, its drawing as crosses or
// lines, and the snapping of a position to it; also the lookups and the registration of the grid class.
#include "cv/editing/layoutgrid.h"

#include <algorithm>
#include <cmath>

#include "base/gdb/vector/gdbvertex.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/tkvcursor.h"

namespace {

// Keeps a map's layout grid as a named child object and uses its settings both to paint marks and
// to pull positions onto grid points. Spacing, subdivision and style values pass through the same
// mending helpers whether they come from a setter or a stored tree, since drawing and snapping
// divide by them. ComputeIndexSteps belongs before Draw whenever the view scale changes, because
// Draw works from the thinning state it leaves behind. The free functions look the grid up by
// name, mostly falling back to the active map, and RegisterLayoutGrid ties the class to the
// registry and the snapping to the cursor.
constexpr const char* kGridName = "LayoutGrid";
// Marks closer than this many pixels are thinned out.
constexpr double kMinMarkGap = 18.0;
// An index step past this would skip every mark of any sheet anyway; it
// keeps a cell that maps to no pixel at all from an endless division.
constexpr double kMaxIndexStep = 1 << 20;

// A NaN fails the comparison too, so it becomes 1.0 together with zero and negative spacings.
double MendedSpacing(double spacing) { return spacing > 0 ? spacing : 1.0; }
int MendedCells(int cells) { return cells > 0 ? cells : 10; }
// Only 0 is replaced. Another unknown style is stored as given, and Draw then returns without
// painting.
int MendedStyle(int style) { return style == 0 ? 1 : style; }

void ConditionChanged() {
  TYRNProject* project = TYRNGetCurrentProject();
  TYRNObject* window = project ? project->GetViewWindow() : nullptr;
  if (window) window->SendEvent(new UIConditionChangedEvent(window));
}

TYRNMap* MapOrActive(TYRNMap* map) {
  if (map) return map;
  TKVApp* app = GetTKVApp();
  return app ? dynamic_cast<TYRNMap*>(app->GetActiveMap()) : nullptr;
}

// Looks without creating. A child of that name that is not a JGOLayoutGrid gives null through the
// cast.
JGOLayoutGrid* ExistingGrid(TYRNMap* map) {
  map = MapOrActive(map);
  return map ? dynamic_cast<JGOLayoutGrid*>(map->GetNamedChild(kGridName)) : nullptr;
}

// How many index periods to advance so that the marks drawn stay at least 18 pixels apart. With
// cells of 0.5 pixel and 10 cells to a period, 18 / 5 = 3.6 rounds up to 4, which puts the marks
// 20 pixels apart.
int IndexStep(double cellPixels, int cells) {
  const double step = std::ceil(kMinMarkGap / (cellPixels * cells));
  // Written as a negated comparison so that NaN, and the infinity a zero cell size gives, are
  // caught before the cast to int, which is undefined for them.
  if (!(step < kMaxIndexStep)) return static_cast<int>(kMaxIndexStep);
  return step < 1 ? 1 : static_cast<int>(step);
}

// Adding half a cell and cutting off the remainder rounds to the nearest line: 2.6 with spacing 1
// becomes 3.1 and then 3, and 2.5 goes up to 3.
double SnapAxis(double v, double spacing) {
  const double shifted = v + spacing / 2;
  return shifted - std::fmod(shifted, spacing);
}

// The first (rounded down) and last (rounded up) index line of a range.
void AlignToIndex(long long* first, long long* last, long long period) {
  *first = (*first / period) * period;
  *last = ((*last + period - 1) / period) * period;
}

void Segment(VDS_t* vds, double x1, double y1, double x2, double y2) {
  GDBVertex v[2] = {};
  v[0].x = x1;
  v[0].y = y1;
  v[1].x = x2;
  v[1].y = y2;
  OMXLine(vds, v, 2);
}

// The cursor's question for the grid. A null map gives 0 here instead of meaning the active map,
// and the spacings are written only when the answer is 1.
int SnappingGrid(TYRNMap* map, double* spacingX, double* spacingY) {
  JGOLayoutGrid* grid = map ? ExistingGrid(map) : nullptr;
  if (!grid || !grid->GetSnapToGrid()) return 0;
  *spacingX = grid->GetSpacingX();
  *spacingY = grid->GetSpacingY();
  return 1;
}

}  // namespace

JGOLayoutGrid::JGOLayoutGrid(TYRNObject* parent, const char* name) : TYRNGraphObject(parent, name) {
  // The lambda runs once, at the first construction. This registration passes no create function,
  // while RegisterLayoutGrid passes CreateJGOLayoutGrid.
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "JGOLayoutGrid", "TYRNGraphObject", nullptr);
    return 1;
  }();
  (void)registered;
  if (parent && parent->IsA("TYRNMap")) SetDefaults();
}

// Writes the fields directly and asks for no notification, so listeners hear nothing. The thinning
// state is left as last computed.
void JGOLayoutGrid::SetDefaults() {
  style = 1;
  color = XOMColor(0, 0, 255);
  spacingX = spacingY = 1.0;
  indexX = indexY = 10;
  SetDisplayable(0, 0);
  snap = 0;
}

// The result reports a change even when notify is 0, which SetSnapToGrid relies on. The event goes
// out after the store, so a listener reads the new value.
template <class T>
bool JGOLayoutGrid::Change(T* field, const T& value, int notify) {
  if (*field == value) return false;
  *field = value;
  if (notify) SendEvent(new JGOModifiedEvent(this));
  return true;
}

// Mending comes before the comparison: 0 on a grid of crosses compares 1 with 1 and sends nothing.
void JGOLayoutGrid::SetStyle(int value, int notify) { Change(&style, MendedStyle(value), notify); }
void JGOLayoutGrid::SetColor(const XOMColor& value, int notify) { Change(&color, value, notify); }
void JGOLayoutGrid::SetSpacingX(double value, int notify) { Change(&spacingX, MendedSpacing(value), notify); }
void JGOLayoutGrid::SetSpacingY(double value, int notify) { Change(&spacingY, MendedSpacing(value), notify); }
void JGOLayoutGrid::SetSubdivisionsX(int value, int notify) { Change(&indexX, MendedCells(value), notify); }
void JGOLayoutGrid::SetSubdivisionsY(int value, int notify) { Change(&indexY, MendedCells(value), notify); }

// The viewer hears of a change even with notify 0, which silences only the JGOModifiedEvent.
void JGOLayoutGrid::SetSnapToGrid(int value, int notify) {
  if (Change(&snap, value, notify)) ConditionChanged();
}

void JGOLayoutGrid::SetVisible(int value, int notify) {
  if (value == GetDisplayable()) return;
  SetDisplayable(value, notify);
  ConditionChanged();
}

// Deserialize looks these key names up, so a renamed key would no longer be found in maps already
// saved. The thinning state is left out because it follows from the view scale.
int JGOLayoutGrid::Serialize(PTNSubTree* tree) const {
  if (!tree || !TYRNGraphObject::Serialize(tree)) return 0;
  tree->AddChild(new PTNInteger("LGStyle", style));
  tree->AddChild(new PTNInteger("LGColorRed", color.GetRed()));
  tree->AddChild(new PTNInteger("LGColorGreen", color.GetGreen()));
  tree->AddChild(new PTNInteger("LGColorBlue", color.GetBlue()));
  tree->AddChild(new PTNDouble("LGHorGridSpacing", spacingX));
  tree->AddChild(new PTNDouble("LGVerGridSpacing", spacingY));
  tree->AddChild(new PTNInteger("LGHorIndexSpacing", indexX));
  tree->AddChild(new PTNInteger("LGVerIndexSpacing", indexY));
  tree->AddChild(new PTNBool("LGSnapToGrid", snap));
  return 1;
}

// A failure returns before any grid field is touched. Missing keys keep the current value, except
// for the colour channels, which read as 0.
int JGOLayoutGrid::Deserialize(const PTNSubTree* tree) {
  if (!tree || !TYRNGraphObject::Deserialize(tree)) return 0;
  // A hand-edited or damaged map may hold values the setters refuse; the
  // same mending keeps a zero spacing out of the snapping and the drawing.
  if (tree->GetChild("LGStyle")) style = MendedStyle(tree->GetChildAsInteger("LGStyle"));
  auto channel = [tree](const char* key) {
    const int v = tree->GetChild(key) ? tree->GetChildAsInteger(key) : 0;
    return v < 0 ? 0 : v > 255 ? 255 : v;
  };
  color = XOMColor(channel("LGColorRed"), channel("LGColorGreen"), channel("LGColorBlue"));
  if (tree->GetChild("LGHorGridSpacing")) spacingX = MendedSpacing(tree->GetChildAsDouble("LGHorGridSpacing"));
  if (tree->GetChild("LGVerGridSpacing")) spacingY = MendedSpacing(tree->GetChildAsDouble("LGVerGridSpacing"));
  if (tree->GetChild("LGHorIndexSpacing")) indexX = MendedCells(tree->GetChildAsInteger("LGHorIndexSpacing"));
  if (tree->GetChild("LGVerIndexSpacing")) indexY = MendedCells(tree->GetChildAsInteger("LGVerIndexSpacing"));
  if (tree->GetChild("LGSnapToGrid")) snap = tree->GetChildAsBool("LGSnapToGrid") ? 1 : 0;
  return 1;
}

void JGOLayoutGrid::ComputeIndexSteps(TYRNViewLayer* viewLayer) {
  if (!viewLayer) return;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  viewLayer->MapToRaster(0.0, 0.0, &x0, &y0);
  viewLayer->MapToRaster(spacingX, spacingY, &x1, &y1);
  // Raster y runs opposite to paper y, so this difference is taken the other way round to come out
  // positive.
  ComputeIndexStepsForCell(x1 - x0, y0 - y1);
}

// The smaller side decides for both axes whether minor marks show. A 6 by 6 pixel cell with 10
// subdivisions hides them, but its index period spans 60 pixels, so the index step is 1.
void JGOLayoutGrid::ComputeIndexStepsForCell(double dx, double dy) {
  showMinor = std::fmin(dx, dy) >= kMinMarkGap ? 1 : 0;
  indexStepX = IndexStep(dx, indexX);
  indexStepY = IndexStep(dy, indexY);
}

void JGOLayoutGrid::Draw(VDS_t* vds, double x, double y, double width, double height, ViewConverter* converter) {
  if (!vds || !converter || (style != 1 && style != 2)) return;
  // One extra cell on either side makes up for the truncating casts: x 7.3 and width 5 with
  // spacing 1 give columns 6 to 13.
  long long firstCol = std::max(0LL, static_cast<long long>(x / spacingX) - 1);
  long long lastCol = static_cast<long long>((x + width) / spacingX) + 1;
  long long firstRow = std::max(0LL, static_cast<long long>(y / spacingY) - 1);
  long long lastRow = static_cast<long long>((y + height) / spacingY) + 1;
  // Counted in cells: 10 subdivisions with an index step of 4 leave only every 40th line as an
  // index line.
  const long long periodX = static_cast<long long>(indexX) * std::max(1, indexStepX);
  const long long periodY = static_cast<long long>(indexY) * std::max(1, indexStepY);
  // Without minor marks only index lines draw, so stepping from one to the
  // next keeps a finely divided sheet from a walk over every cell.
  const long long stepX = showMinor ? 1 : periodX;
  const long long stepY = showMinor ? 1 : periodY;
  OMXSetMixMode(vds, 1);
  const OMXColor_t ink = {static_cast<uint8_t>(color.GetRed()), static_cast<uint8_t>(color.GetGreen()),
                          static_cast<uint8_t>(color.GetBlue())};
  OMXSetColor(vds, &ink);
  OMXSetWidth(vds, 1);
  if (style == 1) {
    // Starting on a multiple of the period lets a loop that steps by whole periods land on index
    // lines: 13 to 27 with period 10 becomes 10 to 30.
    AlignToIndex(&firstCol, &lastCol, periodX);
    AlignToIndex(&firstRow, &lastRow, periodY);
    for (long long i = firstCol; i <= lastCol; i += stepX)
      for (long long j = firstRow; j <= lastRow; j += stepY) {
        const bool index = i % periodX == 0 && j % periodY == 0;
        if (!index && !showMinor) continue;
        const double arm = index ? 3 : 1;
        double dx = 0, dy = 0;
        converter->MapToDevice(i * spacingX, j * spacingY, &dx, &dy);
        Segment(vds, dx - arm, dy, dx + arm, dy);
        Segment(vds, dx, dy - arm, dx, dy + arm);
      }
    return;
  }
  auto line = [&](double ax, double ay, double bx, double by, bool index) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    converter->MapToDevice(ax, ay, &x1, &y1);
    converter->MapToDevice(bx, by, &x2, &y2);
    if (!index) OMXSetTransparency(vds, 50);
    Segment(vds, x1, y1, x2, y2);
    // Puts the plain ink back before the next line, which may be an index line.
    if (!index) OMXSetColor(vds, &ink);
  };
  // Unaligned, a walk from 13 in steps of 10 would visit 13 and 23 and miss the index lines. With
  // minor lines shown every cell is visited, so no alignment is needed.
  if (!showMinor) AlignToIndex(&firstCol, &lastCol, periodX), AlignToIndex(&firstRow, &lastRow, periodY);
  for (long long i = firstCol; i <= lastCol; i += stepX)
    line(i * spacingX, y, i * spacingX, y + height, i % periodX == 0);
  for (long long j = firstRow; j <= lastRow; j += stepY)
    line(x, j * spacingY, x + width, j * spacingY, j % periodY == 0);
}

int HasLayoutGrid(TYRNMap* map) {
  map = MapOrActive(map);
  return map && map->GetNamedChild(kGridName) ? 1 : 0;
}

JGOLayoutGrid* GetLayoutGrid(TYRNMap* map) {
  map = MapOrActive(map);
  if (!map) return nullptr;
  if (JGOLayoutGrid* grid = ExistingGrid(map)) return grid;
  return new JGOLayoutGrid(map, kGridName);
}

int IsLayoutGridVisible(TYRNMap* map) {
  JGOLayoutGrid* grid = ExistingGrid(map);
  return grid ? grid->GetDisplayable() : 0;
}

int IsSnapToLayoutGrid(TYRNMap* map) {
  JGOLayoutGrid* grid = ExistingGrid(map);
  return grid ? grid->GetSnapToGrid() : 0;
}

int SnapToLayoutGrid(double* x, double* y, TYRNMap* map) {
  JGOLayoutGrid* grid = ExistingGrid(map);
  // Everything is checked before either coordinate is written, so both move or neither does.
  if (!grid || !grid->GetSnapToGrid() || !x || !y) return 0;
  *x = SnapAxis(*x, grid->GetSpacingX());
  *y = SnapAxis(*y, grid->GetSpacingY());
  return 1;
}

TYRNObject* CreateJGOLayoutGrid(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* grid = new JGOLayoutGrid(parent, name);
  // A null tree fails here as well; the new grid is then destroyed and the caller gets null.
  if (grid->Deserialize(tree)) return grid;
  grid->DestroyNow();
  return nullptr;
}

void RegisterLayoutGrid() {
  GetTYRNRegistry()->RegisterClass(nullptr, "JGOLayoutGrid", "TYRNGraphObject", CreateJGOLayoutGrid);
  TKVCursorHooks seams = TKVSetCursorHooks(nullptr);
  // Fills the slot only when it is empty, and the whole set is put back, so hooks installed by
  // others stay.
  if (!seams.snappingGrid) seams.snappingGrid = SnappingGrid;
  TKVSetCursorHooks(&seams);
}
