// The perimeter calculator: boundaries are measured in the 2 x 2 windows
// of consecutive lines, with corners cut by diagonals, in doubled units.
#include "base/raster/rasterperimeter.h"

#include <cmath>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/proj/projinfo.h"

// The cursor starts at the end, so until a GoTo call succeeds GetPixel answers with the no-data
// value.
ComputeRasterPerimeter::ComputeRasterPerimeter() : ClassCursor(Classes.end()) {}

ComputeRasterPerimeter::~ComputeRasterPerimeter() = default;

void ComputeRasterPerimeter::SetParameters(FILE* fp, float noData) {
  ProjInfo_t projection{};
  GDBProjectionIO(fp, 0, &projection);
  SetParameters(GDBChanXSize(fp), GDBChanYSize(fp), std::fabs(projection.pixel_x), std::fabs(projection.pixel_y),
                noData);
}

// If both pixel sizes are 0, each becomes 0.5, so lengths do not all vanish. Pixels of 30 by 40
// give a diagonal of 50.
void ComputeRasterPerimeter::SetParameters(int width, int height, double pixelWidth, double pixelHeight, float noData) {
  PixelWidth = std::fabs(pixelWidth);
  PixelHeight = std::fabs(pixelHeight);
  if (PixelWidth == 0.0 && PixelHeight == 0.0) PixelWidth = PixelHeight = 0.5;
  Diagonal = std::sqrt(PixelWidth * PixelWidth + PixelHeight * PixelHeight);
  Width = width;
  Height = height;
  NoData = noData;
}

// The neighbour table is made only when a class is first met, so the create option has to be set
// before the first line is processed.
ComputeRasterPerimeter::ClassEntry& ComputeRasterPerimeter::Entry(float value) {
  auto found = Classes.find(value);
  if (found != Classes.end()) return found->second;
  ClassEntry& entry = Classes[value];
  if (CreateOption == PERI_WITH_NEIGHBOURS) entry.Neighbours = std::make_unique<std::map<float, double>>();
  return entry;
}

// A boundary belongs to both classes beside it, so each gets the full length. No-data has no entry
// of its own and is not listed as a neighbour, yet a side facing it still counts towards the other
// class.
void ComputeRasterPerimeter::StorePerimeter(float a, float b, double length) {
  if (a != NoData) {
    ClassEntry& entry = Entry(a);
    entry.Length += length;
    if (CreateOption == PERI_WITH_NEIGHBOURS && b != NoData && entry.Neighbours) (*entry.Neighbours)[b] += length;
  }
  if (b != NoData) {
    ClassEntry& entry = Entry(b);
    entry.Length += length;
    if (CreateOption == PERI_WITH_NEIGHBOURS && a != NoData && entry.Neighbours) (*entry.Neighbours)[a] += length;
  }
}

// The window is U V over P Q; a half side of width w counts w.
void ComputeRasterPerimeter::CalculatePerimeter(float p, float q, float u, float v) {
  const double w = PixelWidth, h = PixelHeight, d = Diagonal;
  // Equal lower pixels: a single differing upper one is a cut corner of length d, two equal ones
  // above make a straight edge of 2 * w, and three classes meeting give two half edges and an
  // upright one.
  if (p == q) {
    if (v == p) {
      if (u != p) StorePerimeter(p, u, d);
    } else if (u == p) {
      StorePerimeter(p, v, d);
    } else if (u == v) {
      StorePerimeter(p, v, 2 * w);
    } else {
      StorePerimeter(p, v, w);
      StorePerimeter(p, u, w);
      StorePerimeter(v, u, h);
    }
    return;
  }
  // Equal pixels on the diagonal from P to V are treated as joined, each other corner being cut
  // off. In a checkerboard this test comes first, so P and V win over Q and U.
  if (v == p) {
    StorePerimeter(p, q, d);
    if (u != p) StorePerimeter(p, u, d);
  } else if (v == q) {
    if (u == q) {
      StorePerimeter(p, q, d);
    } else if (u == p) {
      StorePerimeter(p, q, 2 * h);
    } else {
      StorePerimeter(p, q, h);
      StorePerimeter(q, u, h);
      StorePerimeter(p, u, w);
    }
  } else if (u == p) {
    StorePerimeter(q, v, w);
    StorePerimeter(p, q, h);
    StorePerimeter(p, v, h);
  } else if (u == q) {
    StorePerimeter(p, q, d);
    StorePerimeter(q, v, d);
  } else if (u == v) {
    StorePerimeter(p, q, h);
    StorePerimeter(q, v, w);
    StorePerimeter(p, v, w);
  } else {
    StorePerimeter(p, q, h);
    StorePerimeter(v, u, h);
    StorePerimeter(q, v, w);
    StorePerimeter(p, u, w);
  }
}

// Lines must come in order from the top, with previous the line above and all no-data for the
// first. A lone pixel of size 1 with lines around it lies in four windows, each adding 1.414;
// halved, its perimeter is 2.83.
void ComputeRasterPerimeter::Process(int line, const float* previous, const float* current) {
  const float nd = NoData;
  if (Width <= 0) return;
  // This window straddles the left edge, with no-data standing for the outside. The right edge is
  // handled in the loop, where the missing pixel becomes no-data.
  if (current[0] != nd || previous[0] != nd) CalculatePerimeter(nd, current[0], nd, previous[0]);
  for (int i = 0; i < Width; ++i) {
    const float p = current[i], u = previous[i];
    const float q = i + 1 < Width ? current[i + 1] : nd;
    const float v = i + 1 < Width ? previous[i + 1] : nd;
    if (p == nd) {
      if (q == nd && u == nd && v == nd) continue;
    } else {
      // The first pixel met is kept; with lines in order that is the leftmost one on the class's
      // topmost line.
      ClassEntry& entry = Entry(p);
      if (entry.FirstPixel == -1) {
        entry.FirstPixel = i;
        entry.FirstLine = line;
      }
    }
    CalculatePerimeter(p, q, u, v);
  }
}

// Lengths are stored doubled, so they are halved on the way out. An unknown class has perimeter 0.
double ComputeRasterPerimeter::GetPerimeter(float value) const {
  auto found = Classes.find(value);
  return found == Classes.end() ? 0.0 : found->second.Length / 2;
}

// Also 0 when no neighbour tables were kept, so 0 alone does not prove that the classes never
// touch.
double ComputeRasterPerimeter::GetPerimeter(float value, float neighbour) const {
  auto found = Classes.find(value);
  if (found == Classes.end() || !found->second.Neighbours) return 0.0;
  auto shared = found->second.Neighbours->find(neighbour);
  return shared == found->second.Neighbours->end() ? 0.0 : shared->second / 2;
}

// Moving the class cursor in any way invalidates the neighbour cursor, which points into the table
// of the class just left.
int ComputeRasterPerimeter::GoToFirstPixel() {
  ClassCursor = Classes.begin();
  NeighbourValid = false;
  return ClassCursor == Classes.end() ? -1 : 1;
}

int ComputeRasterPerimeter::GoToNextPixel() {
  NeighbourValid = false;
  if (ClassCursor == Classes.end()) return -1;
  ++ClassCursor;
  return ClassCursor == Classes.end() ? -1 : 1;
}

// When the value is missing the cursor goes to the end, so its earlier position is lost.
int ComputeRasterPerimeter::GoToPixel(float value) {
  NeighbourValid = false;
  ClassCursor = Classes.find(value);
  return ClassCursor == Classes.end() ? -1 : 1;
}

float ComputeRasterPerimeter::GetPixel() const { return ClassCursor == Classes.end() ? NoData : ClassCursor->first; }

double ComputeRasterPerimeter::GetPixelPerimeter() const {
  return ClassCursor == Classes.end() ? 0.0 : ClassCursor->second.Length / 2;
}

// Needs a class cursor on an entry with a neighbour table; otherwise it returns -1 and the
// neighbour getters give no-data and 0.
int ComputeRasterPerimeter::GotoFirstNeighbor() {
  NeighbourValid = false;
  if (ClassCursor == Classes.end() || !ClassCursor->second.Neighbours) return -1;
  NeighbourCursor = ClassCursor->second.Neighbours->begin();
  NeighbourValid = NeighbourCursor != ClassCursor->second.Neighbours->end();
  return NeighbourValid ? 1 : -1;
}

int ComputeRasterPerimeter::GotoNextNeighbor() {
  if (!NeighbourValid) return -1;
  ++NeighbourCursor;
  NeighbourValid = NeighbourCursor != ClassCursor->second.Neighbours->end();
  return NeighbourValid ? 1 : -1;
}

float ComputeRasterPerimeter::GetNgbrPixel() const { return NeighbourValid ? NeighbourCursor->first : NoData; }

double ComputeRasterPerimeter::GetNgbrPixelPerimeter() const {
  return NeighbourValid ? NeighbourCursor->second / 2 : 0.0;
}

// Each touching pair is counted twice, once in the table of either class: classes 1 and 2 side by
// side give 2.
int ComputeRasterPerimeter::GetNumEntries() const {
  int entries = 0;
  for (const auto& c : Classes)
    if (c.second.Neighbours) entries += static_cast<int>(c.second.Neighbours->size());
  return entries;
}

int ComputeRasterPerimeter::GetFirstPixel(float value) const {
  auto found = Classes.find(value);
  return found == Classes.end() ? -1 : found->second.FirstPixel;
}

int ComputeRasterPerimeter::GetFirstLine(float value) const {
  auto found = Classes.find(value);
  return found == Classes.end() ? -1 : found->second.FirstLine;
}
