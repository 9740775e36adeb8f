// The grid's label and cross objects with their stored form, and the walker that steps through the lattice
// to make the cross lines and lay out their labels.
#include "cv/layout/srdgridcross.h"

#include <algorithm>
#include <cmath>

#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/units.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"

namespace {

// Slack for comparisons against an edge, so that a lattice point which rounding pushes a hair past
// the edge still counts. ExpectedCrosses applies it to a number of steps, NextCross to lattice
// coordinates and PlaceLabel to paper coordinates.
constexpr double kTiny = 1e-9;
// Intersections one generation visits at most.
constexpr long long kMostCrosses = 1001LL * 1001LL;

const char* Text(const char* text) { return text ? text : ""; }

int HasKey(const PTNSubTree* tree, const char* key) { return tree && tree->GetChild(key) != nullptr; }

// A missing key leaves the member at the value it already has, so an older or partial tree keeps
// the defaults.
void ReadDouble(const PTNSubTree* tree, const char* key, double* member) {
  if (HasKey(tree, key)) *member = tree->GetChildAsDouble(key);
}

void Trace(const char* className, const char* desired, TYRNObject* made) {
  DebugOver(1, "%s::%s with the desired name=<%s> and real name=<%s>.\n", className, className, Text(desired),
            Text(made->GetNameRef()));
}

}  // namespace

// ------------------------------------------------------------- grid label

SRDGridLabel::SRDGridLabel(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("SRDGridLabel", "TYRNObject", CreateFromTree);
  Trace("SRDGridLabel", name, this);
}

// Null leaves the text and its flag alone, while an empty string counts as a set text. The flag,
// not the text's length, decides whether Serialize writes the key.
void SRDGridLabel::SetVerLabel(const char* text) {
  if (!text) return;
  verLabel = text;
  hasVer = 1;
}

void SRDGridLabel::SetHorLabel(const char* text) {
  if (!text) return;
  horLabel = text;
  hasHor = 1;
}

// The texts are written only when set, so that a reloaded label has the same flags. The positions
// are written regardless, without their z. Deserialize reads the same key strings, so change both
// together.
int SRDGridLabel::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  if (hasVer) tree->AddChild(new PTNString("GridLabel-VerLabel", verLabel.c_str()));
  if (hasHor) tree->AddChild(new PTNString("GridLabel-HorLabel", horLabel.c_str()));
  tree->AddChild(new PTNDouble("GridLabel-VerLabel.X", verPosition.x));
  tree->AddChild(new PTNDouble("GridLabel-VerLabel.Y", verPosition.y));
  tree->AddChild(new PTNDouble("GridLabel-HorLabel.X", horPosition.x));
  tree->AddChild(new PTNDouble("GridLabel-HorLabel.Y", horPosition.y));
  return 1;
}

int SRDGridLabel::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  // The key is tested first because its mere presence is what turns the flag on again, through the
  // setter.
  if (HasKey(tree, "GridLabel-VerLabel")) SetVerLabel(tree->GetChildAsString("GridLabel-VerLabel"));
  if (HasKey(tree, "GridLabel-HorLabel")) SetHorLabel(tree->GetChildAsString("GridLabel-HorLabel"));
  ReadDouble(tree, "GridLabel-VerLabel.X", &verPosition.x);
  ReadDouble(tree, "GridLabel-VerLabel.Y", &verPosition.y);
  ReadDouble(tree, "GridLabel-HorLabel.X", &horPosition.x);
  ReadDouble(tree, "GridLabel-HorLabel.Y", &horPosition.y);
  return 1;
}

TYRNObject* SRDGridLabel::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return SRDCreateFromTree<SRDGridLabel>(parent, name, tree);
}

// ------------------------------------------------------------------ cross

SRDCross::SRDCross(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("SRDCross", "TYRNObject", CreateFromTree);
  Trace("SRDCross", name, this);
}

// The ends are packed as x, y, x, y. The z is dropped here and comes back as 0 from the getter.
void SRDCross::SetVerticalLine(const GDBVertex& a, const GDBVertex& b) {
  ver[0] = a.x, ver[1] = a.y, ver[2] = b.x, ver[3] = b.y;
}

void SRDCross::SetHorizontalLine(const GDBVertex& a, const GDBVertex& b) {
  hor[0] = a.x, hor[1] = a.y, hor[2] = b.x, hor[3] = b.y;
}

void SRDCross::GetVerticalLine(GDBVertex out[2]) const {
  out[0] = GDBVertex{ver[0], ver[1], 0};
  out[1] = GDBVertex{ver[2], ver[3], 0};
}

void SRDCross::GetHorizontalLine(GDBVertex out[2]) const {
  out[0] = GDBVertex{hor[0], hor[1], 0};
  out[1] = GDBVertex{hor[2], hor[3], 0};
}

// Makes the label on first use as a child of the cross. PostDeserializeChildren looks for that
// same fixed name, so the two strings must stay equal.
SRDGridLabel* SRDCross::GetLabel() {
  if (!label) label = new SRDGridLabel(this, "SRDGridLabel");
  return label;
}

// The label object comes into being even when both texts are null; a null text just leaves its
// side unset.
void SRDCross::SetLabelTexts(const char* vertical, const char* horizontal) {
  SRDGridLabel* own = GetLabel();
  own->SetVerLabel(vertical);
  own->SetHorLabel(horizontal);
}

void SRDCross::SetLabelPositions(const GDBVertex& vertical, const GDBVertex& horizontal) {
  SRDGridLabel* own = GetLabel();
  own->SetVerLabelPosition(vertical.x, vertical.y, vertical.z);
  own->SetHorLabelPosition(horizontal.x, horizontal.y, horizontal.z);
}

// Links the member to the child that was read from the tree. Without this, GetLabel would find a
// null pointer and make a second label beside the loaded one. If there is no such child the member
// becomes null and GetLabel makes one when asked.
void SRDCross::PostDeserializeChildren(const PTNSubTree* node) {
  if (node) label = dynamic_cast<SRDGridLabel*>(GetNamedChild("SRDGridLabel"));
}

int SRDCross::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  static const char* const kKeys[8] = {"Cross-VerLine-Point_1.X", "Cross-VerLine-Point_1.Y", "Cross-VerLine-Point_2.X",
                                       "Cross-VerLine-Point_2.Y", "Cross-HorLine-Point_1.X", "Cross-HorLine-Point_1.Y",
                                       "Cross-HorLine-Point_2.X", "Cross-HorLine-Point_2.Y"};
  // The first four keys take the vertical line and the last four the horizontal one, so the key
  // order must follow the packing of ver and hor.
  for (int i = 0; i < 8; ++i) tree->AddChild(new PTNDouble(kKeys[i], i < 4 ? ver[i] : hor[i - 4]));
  return 1;
}

int SRDCross::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  ReadDouble(tree, "Cross-VerLine-Point_1.X", &ver[0]);
  ReadDouble(tree, "Cross-VerLine-Point_1.Y", &ver[1]);
  ReadDouble(tree, "Cross-VerLine-Point_2.X", &ver[2]);
  ReadDouble(tree, "Cross-VerLine-Point_2.Y", &ver[3]);
  ReadDouble(tree, "Cross-HorLine-Point_1.X", &hor[0]);
  ReadDouble(tree, "Cross-HorLine-Point_1.Y", &hor[1]);
  ReadDouble(tree, "Cross-HorLine-Point_2.X", &hor[2]);
  ReadDouble(tree, "Cross-HorLine-Point_2.Y", &hor[3]);
  return 1;
}

TYRNObject* SRDCross::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return SRDCreateFromTree<SRDCross>(parent, name, tree);
}

// ----------------------------------------------------------------- walker

SRDGridCross::SRDGridCross(SRDGrid* grid, const char* name, const SRDGridRect& r, const GDBVertex& f)
    : TYRNObject(grid, name) {
  mcRegisterTYRNClass("SRDGridCross", "TYRNObject", nullptr);
  Trace("SRDGridCross", name, this);
  // Reset reads the spacings through GetGrid, which casts the parent, so the base must already
  // have been given the grid.
  Reset(r, f);
}

SRDGrid* SRDGridCross::GetGrid() const { return dynamic_cast<SRDGrid*>(GetParent()); }

double SRDGridCross::GetCrossSize() const {
  SRDGrid* grid = GetGrid();
  return grid ? grid->GetCrossSize(0) : -1;
}

namespace {

// A spacing of the grid in the coordinates of its generation.
double GroundStep(SRDGrid* grid, double spacing) {
  // The answer 0 stands for no usable spacing: no grid, no generation area, no unit or a failed
  // conversion. ExpectedCrosses and NextCross both take a step that is not positive as an empty
  // lattice, so callers need no error path of their own.
  TYRNMapArea* area = grid ? grid->GetGenerationArea() : nullptr;
  if (!grid || !area || grid->GetSpacingUnit().empty()) return 0;
  double out = 0;
  const char* unit = grid->GetSpacingUnit().c_str();
  switch (grid->GetGridUnits()) {
    case 2:
      return ConvertUnitsFromTo(unit, spacing, NLSLookup("@@Degrees"), &out) ? out : 0;
    case 0:
      // Paper spacing goes to millimetres first and from there to ground through the area. The
      // absolute value keeps the step positive whatever sign that conversion gives, since the walk
      // only goes towards larger x and y.
      return ConvertUnitsFromTo(unit, spacing, NLSLookup("@@Millimeters"), &out) ? std::fabs(area->PaperToGround(out))
                                                                                 : 0;
    default: {
      const char* label = area->GetUnitsLabel();
      return ConvertUnitsFromTo(unit, spacing, label ? label : NLSLookup("@@Meter"), &out) ? out : 0;
    }
  }
}

}  // namespace

double SRDGridCross::GetStep() const {
  SRDGrid* grid = GetGrid();
  return grid ? GroundStep(grid, grid->GetRowHeight()) : 0;
}

double SRDGridCross::GetColumnStep() const {
  SRDGrid* grid = GetGrid();
  return grid ? GroundStep(grid, grid->GetColumnWidth()) : 0;
}

// Puts the walk back to the first corner and takes the two steps from the grid's present settings.
// They are kept until the next Reset, so a changed spacing or unit has no effect on a walk under
// way. The rectangle and first point must be in the same coordinates as the steps, which means
// degrees for geographic units.
void SRDGridCross::Reset(const SRDGridRect& r, const GDBVertex& f) {
  rect = r;
  first = f;
  phase = 0;
  shell = step = 0;
  visited = 0;
  labelsMade = 0;
  rowStep = GetStep();
  columnStep = GetColumnStep();
}

long long SRDGridCross::ExpectedCrosses() const {
  // Written as a negated comparison so that a NaN step is refused as well as zero and negative
  // ones.
  if (!(rowStep > 0) || !(columnStep > 0)) return 0;
  // Counts the columns from the first point, both ends included. With first.x 0, east 10 and a
  // step of 2.5 this gives 4 + 1 = 5 columns; 3 rows then make 15 crosses.
  const double across = std::floor((rect.east - first.x) / columnStep + kTiny) + 1;
  const double up = std::floor((rect.north - first.y) / rowStep + kTiny) + 1;
  if (across < 1 || up < 1) return 0;
  // The limit is applied while the product is still a double, because a tiny spacing could give a
  // number too large for the integer cast.
  return static_cast<long long>(std::min(across * up, static_cast<double>(kMostCrosses)));
}

// Shell by shell: the corner (k, k), eastwards along its row, northwards
// up its column, then the next corner. The column spacing steps along x
// and the row spacing along y, so that every cross is an intersection.
int SRDGridCross::NextCross(GDBVertex* out) {
  if (!(rowStep > 0) || !(columnStep > 0) || visited >= kMostCrosses) return 0;
  auto beyond = [](double v, double edge) { return v > edge + kTiny; };
  while (true) {
    const double cx = first.x + shell * columnStep, cy = first.y + shell * rowStep;
    // The points still to come have both indices at or above this shell's number, so once the
    // corner is outside on either axis nothing is left. With 3 columns and 2 rows the order is
    // (0,0) (1,0) (2,0) (0,1) (1,1) (2,1), and the corner (2,2) ends the walk.
    if (beyond(cx, rect.east) || beyond(cy, rect.north)) return 0;
    if (phase == 0) {
      phase = 1;
      step = 1;
      *out = GDBVertex{cx, cy, 0};
      ++visited;
      return 1;
    }
    if (phase == 1) {
      const double x = first.x + (shell + step) * columnStep;
      if (!beyond(x, rect.east)) {
        ++step;
        *out = GDBVertex{x, cy, 0};
        ++visited;
        return 1;
      }
      // The row is used up; control falls through to the column in the same call. The step starts
      // at 1 again because the corner has already been given.
      phase = 2;
      step = 1;
    }
    const double y = first.y + (shell + step) * rowStep;
    if (!beyond(y, rect.north)) {
      ++step;
      *out = GDBVertex{cx, y, 0};
      ++visited;
      return 1;
    }
    phase = 0;
    // The shell moves on only when another cross is asked for. After a successful return it
    // therefore still names the corner of the cross just given, which MeasureLabel and
    // ResetForLabels depend on.
    ++shell;
  }
}

// Answers 0 only for a null container; an empty lattice is a success with nothing added. The
// crosses are made as children of the grid and the container merely holds pointers to them.
int SRDGridCross::ResetForCrosses(std::vector<SRDCross*>* container, const SRDGridRect& r, const GDBVertex& f) {
  if (!container) return 0;
  Reset(r, f);
  SRDGrid* grid = GetGrid();
  const long long room = ExpectedCrosses();
  if (!grid || room <= 0) return 1;
  const double c = GetCrossSize();
  container->reserve(static_cast<size_t>(room));
  GDBVertex p;
  // The limit is compared with the container's whole size, so entries already in it use up room.
  // It should come in empty.
  while (static_cast<long long>(container->size()) < room && NextCross(&p)) {
    auto* cross = new SRDCross(grid, "SRDCross");
    cross->SetPosition(p.x, p.y, 0);
    // Each arm is cut at the rectangle. With a size of 2, a cross at y 9 under a north edge of 10
    // gets a line from 10 down to 7.
    cross->SetVerticalLine(GDBVertex{p.x, std::min(rect.north, p.y + c), 0},
                           GDBVertex{p.x, std::max(rect.south, p.y - c), 0});
    cross->SetHorizontalLine(GDBVertex{std::min(rect.east, p.x + c), p.y, 0},
                             GDBVertex{std::max(rect.west, p.x - c), p.y, 0});
    container->push_back(cross);
  }
  return 1;
}

SRDLineList SRDGridCross::MakeCrossLines(const std::vector<SRDCross*>& container) const {
  SRDLineList lines;
  lines.reserve(container.size() * 2);
  for (SRDCross* cross : container) {
    GDBVertex v[2], h[2];
    cross->GetVerticalLine(v);
    cross->GetHorizontalLine(h);
    lines.push_back({v[0], v[1]});
    lines.push_back({h[0], h[1]});
  }
  return lines;
}

// Measures a text by giving it to a real shape in the generation layer. One shape is made on the
// first call and reused for later texts; ResetForLabels deletes it at the end. The corners lie
// round the current shell's corner, not round the cross, so the caller has to shift them.
int SRDGridCross::MeasureLabel(const std::string& text, GDBVertex corners[4]) {
  SRDGrid* grid = GetGrid();
  auto* layer = grid ? dynamic_cast<TYRNMapVectorLayer*>(grid->GetGenerationLayer()) : nullptr;
  if (!layer) return 0;
  GDBVertex at{first.x + shell * columnStep, first.y + shell * rowStep, 0};
  // A geographic lattice is in degrees, while the shape needs the layer's own coordinates.
  if (grid->GetGridUnits() == 2 && grid->GetGenerationArea()) grid->GetGenerationArea()->VerticesFromLatLong(&at.x, 1);
  std::string key;
  const char* realKey = grid->GetREPStyleKey("Grid_CrossHeding", &key) ? key.c_str() : nullptr;
  if (measuringShape < 0) {
    measuringShape = SRDGrid::WriteShape(layer, 1, &at, realKey);
    if (measuringShape < 0) return 0;
  } else {
    layer->SetShapeVertices(measuringShape, 1, &at);
  }
  layer->SetShapeText(measuringShape, text.c_str(), 1);
  return grid->MeasureText(layer, measuringShape, corners);
}

// Where one label text stands beside the cross (on the paper), or 0 when
// its box would reach out of the apply area.
int SRDGridCross::PlaceLabel(int type, const GDBVertex& cross, const GDBVertex corners[4], GDBVertex* out) const {
  SRDGrid* grid = GetGrid();
  TYRNMapArea* area = grid ? grid->GetGenerationArea() : nullptr;
  TYRNMapArea* apply = grid ? grid->GetApplyArea() : nullptr;
  if (!area || !apply) return 0;
  double x, y;
  area->GeorefToPaper(cross.x, cross.y, &x, &y);
  GDBVertex c[4];
  for (int i = 0; i < 4; ++i) area->GeorefToPaper(corners[i].x, corners[i].y, &c[i].x, &c[i].y);
  // These differences are the text's width and height only while the measured box lies along the
  // paper axes.
  const double bw = std::fabs(c[1].x - c[0].x), bh = std::fabs(c[3].y - c[0].y);
  const int number = type == 1 ? grid->GetLabelEastPlacement(1) : grid->GetLabelNorthPlacement(1);
  const GDBVertex offset = grid->GetLabelOffset(type == 1 ? 1 : 2);
  const double hor = offset.x, ver = offset.y;
  double lx, ly;
  // Numbers 1 to 4 set an unturned box in one of the four quadrants round the cross, 5 to 8 a
  // turned one whose width runs along y. For a cross at (100, 50), a box 12 by 3 and offsets of 1,
  // number 4 gives (87, 46), so the box ends 1 short of the cross on both axes. Number 6 gives
  // (101, 63), from where the text runs down to 51.
  switch (number) {
    case 1:
      lx = x + hor, ly = y + ver;
      break;
    case 2:
      lx = x - bw - hor, ly = y + ver;
      break;
    case 3:
      lx = x + hor, ly = y - bh - ver;
      break;
    case 4:
      lx = x - bw - hor, ly = y - bh - ver;
      break;
    case 5:
      lx = x + hor, ly = y - ver;
      break;
    case 6:
      lx = x + hor, ly = y + ver + bw;
      break;
    case 7:
      lx = x - bh - hor, ly = y - ver;
      break;
    case 8:
      lx = x - bh - hor, ly = y + ver + bw;
      break;
    default:
      return 0;
  }
  // The box the text covers there: an easting reads along x from its
  // point, a northing, turned, downwards from it.
  const double x0 = lx, x1 = type == 1 ? lx + bw : lx + bh;
  const double y0 = type == 1 ? ly : ly - bw, y1 = type == 1 ? ly + bh : ly;
  const ANCRect frame = apply->GetPaperRect();
  if (x0 < frame.x0 - kTiny || x1 > frame.x1 + kTiny || y0 < frame.y0 - kTiny || y1 > frame.y1 + kTiny) return 0;
  area->PaperToGeoref(lx, ly, &out->x, &out->y);
  out->z = 0;
  // The cross came in as ground coordinates, but label positions are kept in lattice coordinates,
  // so a geographic one goes back to degrees.
  if (grid->GetGridUnits() == 2) area->VerticesToLatLong(&out->x, 1);
  return 1;
}

// Takes the same walk as ResetForCrosses, so equal arguments give labels in the order of the
// crosses. A label is added for each cross visited, even when neither text could be placed; it
// then simply has no texts.
int SRDGridCross::ResetForLabels(std::vector<SRDGridLabel*>* container, const SRDGridRect& r, const GDBVertex& f) {
  if (!container) return 0;
  Reset(r, f);
  SRDGrid* grid = GetGrid();
  const long long room = ExpectedCrosses();
  if (!grid || room <= 0) return 1;
  TYRNMapArea* area = grid->GetGenerationArea();
  const int geographic = grid->GetGridUnits() == 2;
  // Placement 9 means no label on that axis.
  const int north = grid->GetLabelNorthPlacement(1) != 9, east = grid->GetLabelEastPlacement(1) != 9;
  container->reserve(static_cast<size_t>(room));
  GDBVertex p;
  while (static_cast<long long>(container->size()) < room && NextCross(&p)) {
    GDBVertex ground = p;
    if (geographic && area) area->VerticesFromLatLong(&ground.x, 1);
    auto* label = new SRDGridLabel(grid, "SRDGridLabel");
    label->SetPosition(p.x, p.y, 0);
    for (int type : {2, 1}) {
      if ((type == 2 && !north) || (type == 1 && !east)) continue;
      std::string text;
      const int axis = type == 1 ? 1 : 2;
      // The text measured here is the whole value with its unit, not split into principal digits.
      // LayOutLabels formats it anew and may split it then.
      const int has = geographic ? grid->FormatLatLongText(p.x, p.y, axis, 1, &text)
                                 : grid->FormatValueText(type == 1 ? p.x : p.y, "", nullptr, type == 1 ? p.x : p.y,
                                                         axis, 1, 0, 1, &text);
      GDBVertex corners[4], at;
      if (!has || !MeasureLabel(text, corners)) continue;
      // The measuring shape stands at the shell's corner; the box moves
      // with the cross.
      GDBVertex base{first.x + shell * columnStep, first.y + shell * rowStep, 0};
      if (geographic && area) area->VerticesFromLatLong(&base.x, 1);
      // Moves the box by the distance from shell corner to cross: with the corner at x 100 and the
      // cross at 350, a box edge at 104 goes to 354.
      for (GDBVertex& corner : corners) corner.x += ground.x - base.x, corner.y += ground.y - base.y;
      if (!PlaceLabel(type, ground, corners, &at)) continue;
      if (type == 2) {
        label->SetVerLabel(text.c_str());
        label->SetVerLabelPosition(at.x, at.y, 0);
      } else {
        label->SetHorLabel(text.c_str());
        label->SetHorLabelPosition(at.x, at.y, 0);
      }
      // Counts placed texts, not label objects, so one label can add two. LayOutLabels sizes its
      // list by it.
      ++labelsMade;
    }
    container->push_back(label);
  }
  if (measuringShape >= 0) {
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(grid->GetGenerationLayer());
    if (layer && layer->GetGDBLayer()) GDBDeleteShape(layer->GetGDBLayer(), measuringShape);
    // Forgetting the id makes the next generation write a new shape instead of moving a deleted
    // one.
    measuringShape = -1;
  }
  return 1;
}

// Turns the labels into heading records and hands them to the grid to be drawn. It uses the stored
// positions and whether a text is set, but writes the texts again from the cross coordinates. The
// steps of the last Reset are needed for splitting, so call it after ResetForLabels. Having no
// records also answers 0.
int SRDGridCross::LayOutLabels(const std::vector<SRDGridLabel*>& container) {
  SRDGrid* grid = GetGrid();
  auto* layer = grid ? dynamic_cast<TYRNMapVectorLayer*>(grid->GetGenerationLayer()) : nullptr;
  if (!grid || !layer) return 0;
  const int geographic = grid->GetGridUnits() == 2;
  const int format = grid->GetGeoPapFormatLabel();
  const int splits = !geographic && ((format >= 0 && format <= 2) || (format >= 6 && format <= 8));
  SRDHeadingList list;
  list.reserve(static_cast<size_t>(labelsMade) * (splits ? 3 : 1) + 1);
  for (SRDGridLabel* label : container) {
    const GDBVertex cross = label->GetPosition();
    for (int type : {2, 1}) {
      if ((type == 2 && !label->HasVerLabel()) || (type == 1 && !label->HasHorLabel())) continue;
      SRDHeadingRecord record;
      record.kind = type == 2 ? 5 : 4;
      record.position = type == 2 ? label->GetVerLabelPosition() : label->GetHorLabelPosition();
      record.crossPosition = cross;
      record.placement = type == 2 ? grid->GetLabelNorthPlacement(1) : grid->GetLabelEastPlacement(1);
      const int axis = type == 1 ? 1 : 2;
      const double value = type == 1 ? cross.x : cross.y;
      std::string text;
      if (geographic) {
        record.hasText = grid->FormatLatLongText(cross.x, cross.y, axis, 1, &text);
        record.text = text;
        list.push_back(record);
        continue;
      }
      SRDGrid::Split split;
      // The spacing passed must belong to the value's own axis: columns step along x for eastings,
      // rows along y for northings.
      if (splits) split = grid->SplitPrincipalDigits(type == 1 ? columnStep : rowStep, value);
      std::string trailing = split.trailingText;
      // A split label shows only what is left above the leading value, in trailing units. With a
      // leading value of 4500000 and a trailing unit of 1000, 4512000 is shown as 12. Without a
      // split the trailing unit is 0, so the division must stay behind the test.
      const double shown = split.ok ? (value - split.leadingValue) / split.trailingUnit : value;
      const int has = grid->FormatValueText(shown, split.leadingText, &trailing, value, axis, 1, split.ok, 1, &text);
      grid->AddLabelParts(&list, record, trailing, split.leadingText, text, has, split.ok ? 3 : 1, split.ok);
    }
  }
  if (list.empty()) return 0;
  return grid->PlaceHeadings(grid->GetGenerationArea(), layer, list, 1);
}
