// Raster to vectors: one pass over the lines with a 2 x 2 window at every
// pixel corner, boundary pieces merged into chains per pair of values and
// written as arcs as soon as they can grow no further; then polygons built
// from the arcs and given the raster's values.
#include "base/raster/rastervectors.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/vector/geometry/vclchains.h"

namespace {

// Turns the borders between differing pixels into arcs, and arcs into polygons with attributes.
// RasterPolygonToVectors starts a Tracer, whose Run reads a line, calls Corner along it and then
// WriteFinished. Corner passes pieces to AddPiece, which files them in groups_, and corners where
// arcs must break go into nodes_. Coordinates stay in raster units until WriteArc converts them
// through RasterToMap. RasterPolygonToVectorPolygon traces first, has GDBPolig build areas from
// the complete arcs, and then reads one pixel inside each area to find its attributes.
constexpr const char* kTracing = "Creating polygon boundaries";
constexpr const char* kTransfer = "Transfering Database";
constexpr const char* kDefaultNoData = "-3.402823466e+38";

// An end coordinate cut to 8 decimals, so that the ends several arcs share
// agree exactly whatever rounding the georeferencing left.
double RoundEnd(double v) {
  // Adding 0.0 turns a negative zero into zero.
  const double n = std::trunc(v) + 0.0, f = v - n;
  // A fraction within 1e-8 of a whole number snaps to it, on either side of zero; the rest is
  // truncated. 12.999999995 gives 13, 12.123456789 gives 12.12345678.
  if (std::fabs(f) < 1e-8) return n;
  if (std::fabs(f) > 1 - 1e-8) return v > 0 ? n + 1 : n - 1;
  return n + std::trunc(f * 1e8) / 1e8;
}

// Raster to map coordinates: through the file's georeferencing object, or
// its plain affine record when it has none.
class RasterToMap {
 public:
  explicit RasterToMap(FILE* fp) {
    TYRNFile* file = fp ? fp2TYRNFile(fp) : nullptr;
    georef_ = file ? file->GetGeorefRef() : nullptr;
    InitProjInfo(&affine_, 0);
    if (!georef_ && fp) GDBProjectionIO(fp, 0, &affine_);
  }
  void Convert(GDBVertex* v, int count) {
    if (georef_ && georef_->RasterToGeoref(v, count)) return;
    for (int k = 0; k < count; ++k) {
      const double x = v[k].x, y = v[k].y;
      v[k].x = affine_.ul_x + x * affine_.pixel_x + y * affine_.rot_y;
      v[k].y = affine_.ul_y + x * affine_.rot_x + y * affine_.pixel_y;
    }
  }

 private:
  TYRNGeoref* georef_ = nullptr;
  ProjInfo_t affine_{};
};

using Point = std::pair<double, double>;
using NodeSet = std::set<Point>;
using ValuePair = std::pair<double, double>;

// The open chains between one pair of values, and where each ends.
struct Group {
  VCLDEChainList chains;
  // Two entries per chain, one for its front and one for its back, each holding the chain's index
  // in chains. A closed chain has both on the same point. Moving chains around makes the indices
  // stale until Reindex runs.
  std::multimap<Point, size_t> ends;
};

// Works in raster units: corner (x, y) is the upper left corner of pixel (x, y), and coordinates
// are multiples of 0.5, which doubles hold exactly. The exact comparison of points in nodes_ and
// in the index of chain ends depends on that.
class Tracer {
 public:
  Tracer(RasterPolygonToVectorsParams* p, RasterToMap* toMap) : params_(*p), toMap_(*toMap) {}

  // 1, 0 stopped or failed to join; memory failures unwind as bad_alloc.
  int Run(int* stopped) {
    FILE* fp = params_.input.GetFILEPtr();
    width_ = GDBChanXSize(fp);
    height_ = GDBChanYSize(fp);
    const float nd = params_.noData;
    // A no-data cell at each end gives the corners at x = 0 and x = width_ a neighbour outside the
    // raster. With width 3, columns 0 to 2 sit at indices 1 to 3 and no-data at 0 and 4.
    previous_.assign(static_cast<size_t>(width_) + 2, nd);
    current_.assign(static_cast<size_t>(width_) + 2, nd);
    std::vector<uint8_t> bits(static_cast<size_t>(width_ + 7) / 8);
    int channel = params_.input.GetIndex();
    // One step more than there are lines: the last one compares the bottom line with a line of
    // no-data, which closes the regions that reach it. At y = 0 the line above is no-data too.
    for (int y = 0; y <= height_; ++y) {
      std::swap(previous_, current_);
      if (y < height_ && width_ > 0) {
        if (params_.input.GetType() == LAYERDEF_IMAGE) {
          GDBRealChanIOLow(fp, 0, 0, y, width_, 1, current_.data() + 1, width_, 1, 1, &channel);
        } else {
          GDBBitmapIOLow(fp, 0, channel, 0, y, width_, 1, bits.data(), width_, 1);
          for (int x = 0; x < width_; ++x) current_[x + 1] = (bits[x / 8] >> (7 - x % 8)) & 1 ? 1.0f : 0.0f;
        }
        current_[0] = current_[static_cast<size_t>(width_) + 1] = nd;
      } else {
        std::fill(current_.begin(), current_.end(), nd);
      }
      for (int x = 0; x <= width_; ++x) Corner(x, y);
      if (!WriteFinished(y)) return 0;
      if (params_.progress &&
          !params_.progress(height_ ? static_cast<double>(y) / height_ : 1.0, kTracing, params_.progressData)) {
        *stopped = 1;
        return 0;
      }
    }
    return 1;
  }

 private:
  bool IsNode(const CVCLPoint& p) const { return nodes_.count({p.m_x, p.m_y}) != 0; }

  void AddPiece(double ax, double ay, double bx, double by, float p, float q) {
    const CVCLPoint a(ax, ay, 0), b(bx, by, 0);
    const ValuePair key = p <= q ? ValuePair(p, q) : ValuePair(q, p);
    Group& group = groups_[key];
    // The first chain in order that ends at a or b takes the piece; the
    // index of chain ends finds it without walking every open chain.
    size_t first = group.chains.size();
    // When the piece links two chains, the one with the lower index takes it, and both then end on
    // a shared point until WriteFinished joins them.
    for (const Point& end : {Point(ax, ay), Point(bx, by)}) {
      const auto range = group.ends.equal_range(end);
      for (auto e = range.first; e != range.second; ++e) first = std::min(first, e->second);
    }
    if (first == group.chains.size()) {
      group.chains.push_back(VCLDEChain{a, b});
      group.ends.emplace(Point(ax, ay), first);
      group.ends.emplace(Point(bx, by), first);
      return;
    }
    VCLDEChain& chain = group.chains[first];
    // This has to name the very end that the branches below extend, so it tests the back first as
    // they do; otherwise the index would keep a point that is no longer an end.
    const CVCLPoint before = chain.back() == a || chain.back() == b ? chain.back() : chain.front();
    if (chain.back() == a) {
      Extend(chain, a, b, true);
    } else if (chain.back() == b) {
      Extend(chain, b, a, true);
    } else if (chain.front() == a) {
      Extend(chain, a, b, false);
    } else {
      Extend(chain, b, a, false);
    }
    const CVCLPoint after = before == a ? b : a;
    const auto range = group.ends.equal_range(Point(before.m_x, before.m_y));
    for (auto e = range.first; e != range.second; ++e)
      if (e->second == first) {
        group.ends.erase(e);
        break;
      }
    group.ends.emplace(Point(after.m_x, after.m_y), first);
  }

  // Adds `to` at the end of the chain that `from` is; `from` goes first
  // when it is no node and lies on the line from its neighbour to `to`.
  void Extend(VCLDEChain& chain, const CVCLPoint& from, const CVCLPoint& to, bool atBack) {
    if (atBack) {
      // Dropping the middle point keeps a straight border at two points: (4.5, 7), (5, 7) extended
      // to (5.5, 7) becomes (4.5, 7), (5.5, 7). Nodes stay, because WriteArcs has to break there.
      if (chain.size() >= 2 && !IsNode(from) && VCLIsCollinear(chain[chain.size() - 2], from, to, 0.001))
        chain.pop_back();
      chain.push_back(to);
    } else {
      if (chain.size() >= 2 && !IsNode(from) && VCLIsCollinear(to, from, chain[1], 0.001)) chain.pop_front();
      chain.push_front(to);
    }
  }

  void Corner(int x, int y) {
    if (params_.removeEdge && (x == 0 || x == width_ || y == 0 || y == height_)) return;
    // Index x holds column x - 1, so these are the four pixels around the corner. Corner(0, 0)
    // sees no-data in all but lr, which is pixel (0, 0).
    const float ul = previous_[x], ur = previous_[x + 1], ll = current_[x], lr = current_[x + 1];
    // Neighbouring corners share the midpoints below, so their pieces meet: the right midpoint of
    // x = 4 is the left one of x = 5, both at 4.5.
    const double cx = x, cy = y;
    // The midpoints of the four pixel sides that meet at the corner.
    const double mtx = cx, mty = cy - 0.5, mlx = cx - 0.5, mly = cy, mrx = cx + 0.5, mry = cy, mbx = cx, mby = cy + 0.5;
    if (ul == lr && ur == ll) {
      if (ul == ur) return;
      Checkerboard(x, y, ul, ur);
      return;
    }
    // Equal pixels on the diagonal stay connected, and an odd one is cut off by a slanted piece. A
    // single pixel (3, 3) in a uniform area thus becomes the diamond (3.5, 3), (4, 3.5), (3.5, 4),
    // (3, 3.5).
    if (ul == lr) {
      if (ur == ul) {
        AddPiece(mlx, mly, mbx, mby, ll, lr);  // only LL differs
      } else if (ll == ul) {
        AddPiece(mtx, mty, mrx, mry, ur, ll);  // only UR differs
      } else {
        // Three values meet, yet no node is set: the value of ul passes through the corner, and ur
        // and ll are cut off separately.
        AddPiece(mtx, mty, mrx, mry, ul, ur);
        AddPiece(mlx, mly, mbx, mby, ul, ll);
      }
      return;
    }
    if (ur == ll) {
      if (ul == ur) {
        AddPiece(mrx, mry, mbx, mby, lr, ll);  // only LR differs
      } else if (lr == ur) {
        AddPiece(mtx, mty, mlx, mly, ul, ll);  // only UL differs
      } else {
        AddPiece(mtx, mty, mlx, mly, ur, ul);
        AddPiece(mrx, mry, mbx, mby, ur, lr);
      }
      return;
    }
    if (ul == ur && ll == lr) {
      AddPiece(mlx, mly, cx, cy, ll, ul);
      AddPiece(cx, cy, mrx, mry, ur, lr);
      return;
    }
    if (ul == ll && ur == lr) {
      AddPiece(mtx, mty, cx, cy, ur, ul);
      AddPiece(mbx, mby, cx, cy, ll, lr);
      return;
    }
    NodePieces(x, y, ul, ur, ll, lr);
  }

  // A corner where three or more regions meet: every side that separates
  // two values runs into it.
  void NodePieces(int x, int y, float ul, float ur, float ll, float lr) {
    const double cx = x, cy = y;
    // The node is registered before its pieces, since Extend asks IsNode about their ends. Pieces
    // that end on this corner come from this call alone, so no earlier chain has passed it as a
    // plain point.
    nodes_.insert({cx, cy});
    if (ur != ul) AddPiece(cx, cy - 0.5, cx, cy, ur, ul);
    if (ll != ul) AddPiece(cx - 0.5, cy, cx, cy, ll, ul);
    if (ur != lr) AddPiece(cx, cy, cx + 0.5, cy, ur, lr);
    if (ll != lr) AddPiece(cx, cy + 0.5, cx, cy, ll, lr);
  }

  // UL = LR = a, UR = LL = b: the value with the longer run on the line
  // above, next to the corner, connects through it.
  void Checkerboard(int x, int y, float a, float b) {
    const double cx = x, cy = y;
    if (x >= 1 && x <= width_ - 2 && y >= 1 && y <= height_ - 1) {
      // i counts the pixels of a beyond UL, j those of b beyond UR. A line above of 4 7 7 2 9 with
      // the corner at x = 3 gives i = 1 and j = 0.
      int i = 0, j = 0;
      // Buffer index k + 1 holds column k; index 0 is the no-data left of
      // column 0.
      for (int k = x - 2; k >= -1 && previous_[k + 1] == a; --k) ++i;
      for (int k = x + 1; k <= width_ - 2 && previous_[k + 1] == b; ++k) ++j;
      if (i < j) {
        // These pieces cut off UR and LL, so a runs through from UL to LR; the branch below cuts
        // off UL and LR instead, so b runs through. Either way no node is made.
        AddPiece(cx, cy - 0.5, cx + 0.5, cy, a, b);
        AddPiece(cx - 0.5, cy, cx, cy + 0.5, a, b);
        return;
      }
      if (i > j) {
        AddPiece(cx, cy - 0.5, cx - 0.5, cy, b, a);
        AddPiece(cx + 0.5, cy, cx, cy + 0.5, b, a);
        return;
      }
    }
    NodePieces(x, y, a, b, b, a);
  }

  bool IsClosed(const VCLDEChain& chain) const { return chain.size() > 1 && chain.front() == chain.back(); }

  // Only chains with an end on another chain's end can be joined, and a
  // join gives the survivor an end of the chain it took, so those chains
  // are joined among themselves and the others are left as they are:
  // the joining pass compares every pair of the chains it is given.
  static bool CompactMeetingChains(Group& group) {
    std::vector<char> meets(group.chains.size(), 0);
    for (auto e = group.ends.begin(); e != group.ends.end();) {
      auto next = std::next(e);
      while (next != group.ends.end() && next->first == e->first) ++next;
      // A closed chain lists its one end twice under the same index, so entries count as shared
      // just when they name different chains.
      bool shared = false;
      for (auto f = e; f != next && !shared; ++f) shared = f->second != e->second;
      for (auto f = e; shared && f != next; ++f) meets[f->second] = 1;
      e = next;
    }
    VCLDEChainList joining, rest;
    for (size_t k = 0; k < group.chains.size(); ++k) (meets[k] ? joining : rest).push_back(std::move(group.chains[k]));
    if (joining.size() > 1 && !CompactVectorChains(&joining)) return false;
    for (VCLDEChain& chain : joining) rest.push_back(std::move(chain));
    group.chains = std::move(rest);
    return true;
  }

  static void Reindex(Group& group) {
    group.ends.clear();
    for (size_t k = 0; k < group.chains.size(); ++k) {
      const VCLDEChain& chain = group.chains[k];
      if (chain.empty()) continue;
      group.ends.emplace(Point(chain.front().m_x, chain.front().m_y), k);
      group.ends.emplace(Point(chain.back().m_x, chain.back().m_y), k);
    }
  }

  bool WriteFinished(int y) {
    const bool last = y == height_;
    for (auto g = groups_.begin(); g != groups_.end();) {
      VCLDEChainList& chains = g->second.chains;
      if (chains.size() > 1 && !CompactMeetingChains(g->second)) return false;
      VCLDEChainList kept;
      for (VCLDEChain& chain : chains) {
        const bool degenerate = chain.size() < 2 || (chain.size() == 2 && chain.front() == chain.back());
        if (degenerate) continue;
        // A ring is turned to start at a node, or its arbitrary start would leave an extra break
        // between two arcs. A B N C A becomes N C A B N; without a node the loop goes full circle
        // back to the old start.
        if (IsClosed(chain) && !nodes_.empty()) {
          for (size_t turns = 0; turns + 1 < chain.size() && !IsNode(chain.front()); ++turns) {
            chain.pop_front();
            chain.push_back(chain.front());
          }
        }
        // Pieces of the next line start no higher than y + 0.5, so a chain with both ends above y
        // is complete. At y = 5 one that ends at (2, 5.5) waits, while one with its ends at (2, 3)
        // and (4, 4.5) is written. The last line holds nothing back.
        if (!last && (chain.front().m_y >= y || chain.back().m_y >= y))
          kept.push_back(std::move(chain));
        else
          WriteArcs(chain);
      }
      chains = std::move(kept);
      Reindex(g->second);
      g = chains.empty() ? groups_.erase(g) : std::next(g);
    }
    return true;
  }

  void WriteArcs(const VCLDEChain& chain) {
    std::vector<GDBVertex> arc;
    for (const CVCLPoint& p : chain) {
      if (!arc.empty() && std::fabs(p.m_x - arc.back().x) <= 1e-8 && std::fabs(p.m_y - arc.back().y) <= 1e-8) continue;
      arc.push_back(GDBVertex{p.m_x, p.m_y, 0});
      // A node closes one arc and opens the next: A B N C with node N gives A B N and N C. If the
      // chain ends on a node, a single point is left over, which WriteArc ignores.
      if (arc.size() > 1 && IsNode(p)) {
        WriteArc(arc);
        arc.assign(1, GDBVertex{p.m_x, p.m_y, 0});
      }
    }
    WriteArc(arc);
  }

  void WriteArc(std::vector<GDBVertex>& arc) {
    if (arc.size() < 2) return;
    const int id = GDBCreateShape(params_.output, -1);
    if (id < 0) throw std::bad_alloc();
    // The points are converted in place, which is why WriteArcs starts its next arc from the
    // raster point p and not from arc.back().
    toMap_.Convert(arc.data(), static_cast<int>(arc.size()));
    for (GDBVertex* end : {&arc.front(), &arc.back()}) {
      end->x = RoundEnd(end->x);
      end->y = RoundEnd(end->y);
    }
    GDBSetVertices(params_.output, id, static_cast<int>(arc.size()), arc.data());
  }

  RasterPolygonToVectorsParams& params_;
  RasterToMap& toMap_;
  int width_ = 0, height_ = 0;
  std::vector<float> previous_, current_;
  NodeSet nodes_;
  std::map<ValuePair, Group> groups_;
};

// The channel's "NO_DATA_VALUE" for a raster, else the lowest float.
float InputNoData(const LayerDef& input) {
  const char* entry = input.GetType() == LAYERDEF_IMAGE
                          ? GDBFetchMetaDataEntry(input.GetFILEPtr(), LAYERDEF_IMAGE, input.GetIndex(), "NO_DATA_VALUE")
                          : nullptr;
  // A bitmap has no entry, so the fallback applies. It differs from 0 and 1, which makes the
  // raster's frame a border like the others.
  return static_cast<float>(std::strtod(entry && *entry ? entry : kDefaultNoData, nullptr));
}

int TellProgress(IMPProgressFunc progress, void* data, double fraction, const char* message) {
  return progress ? progress(fraction, message, data) : 1;
}

}  // namespace

int RasterPolygonToVectors(RasterPolygonToVectorsParams* params) {
  if (!params || !params->output || !params->input.GetFILEPtr()) return 0;
  GDBLayer_t* output = params->output;
  if (GDBGetLengthFieldIndex(output) < 0) {
    GDBField lowest{};
    lowest.d = -1.7976931348623158e+308;
    if (GDBAddField(output, "Length", GDB_FIELD_DOUBLE, &lowest) >= 0) GDBSetLengthField(output, "Length");
  }
  RasterToMap toMap(params->input.GetFILEPtr());
  TellProgress(params->progress, params->progressData, 0.0, kTracing);
  int stopped = 0, result = 0;
  try {
    Tracer tracer(params, &toMap);
    result = tracer.Run(&stopped);
  } catch (const std::bad_alloc&) {
    GDBWriteHistory(params->input.GetFILEPtr(), params->input.GetType() == LAYERDEF_IMAGE ? 2 : 101,
                    params->input.GetIndex(), "No enough memory");
    return 0;
  }
  if (stopped) TellProgress(params->progress, params->progressData, 1.0001, "user quitted");
  if (result) TellProgress(params->progress, params->progressData, 1.0001, "Finished");
  return result;
}

int RasterPolygonToVectorPolygon(const LayerDef* input, GDBLayer_t* arcs, GDBLayer_t* nodes, GDBLayer_t* areas,
                                 IMPProgressFunc progress, void* data) {
  if (!input || !input->GetFILEPtr() || !arcs || !areas) return 0;
  FILE* fp = input->GetFILEPtr();
  const bool raster = input->GetType() == LAYERDEF_IMAGE;
  // Failures of tracing or topology end in the return of 0 below. The cancel error in proceed is
  // raised outside this trap.
  const bool built = IMPTrapHere([&] {
    RasterPolygonToVectorsParams params;
    params.input.Set(fp, input->GetType(), input->GetIndex(), input->GetSelection());
    params.output = arcs;
    params.progress = progress;
    params.progressData = data;
    // The frame has to be traced, or regions touching the raster's edge would have no closed
    // outline to build a polygon from.
    params.removeEdge = 0;
    params.noData = InputNoData(*input);
    if (!RasterPolygonToVectors(&params)) IMPError(-1, IMP_ERROR, "Error: Could not cconvert raster to vectors.\n");
    if (!GDBPolig(arcs, nodes, areas, progress, data))
      IMPError(-1, IMP_ERROR, "Error: Could not create polygon topology out of the vector linework.\n");
  });
  if (!built) return 0;

  auto proceed = [&](double fraction) {
    if (!TellProgress(progress, data, fraction, kTransfer)) IMPError(-1, IMP_ERROR, "User Cancelled.\n");
  };
  proceed(0.0);
  GDBLayer_t* table = raster ? input->GetGDBLayer() : nullptr;
  std::vector<std::pair<int, int>> copied;
  int pixelValue = -1;
  if (table) {
    for (int f = 0; f < GDBGetNumFields(table); ++f) {
      const char* name = GDBGetFieldName(table, f);
      if (!name || !strcasecmp(name, "Area") || !strcasecmp(name, "Perimeter") || !strcasecmp(name, "RingStart"))
        continue;
      const GDBDefn* defn = GDBGetFieldDefn(table, f);
      const int added = GDBAddField(areas, name, defn->nType, &defn->uDefault);
      if (added >= 0) copied.emplace_back(f, added);
    }
  } else {
    const bool real = raster && GDBChanType(fp, input->GetIndex()) == 4;
    pixelValue = GDBAddField(areas, "PixelValue", real ? GDB_FIELD_FLOAT : GDB_FIELD_INTEGER, nullptr);
  }
  const int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
  const int count = std::max(GDBGetNumShapes(areas), 1);
  TYRNFile* file = fp2TYRNFile(fp);
  TYRNGeoref* georef = file ? file->GetGeorefRef() : nullptr;
  ProjInfo_t affine{};
  InitProjInfo(&affine, 0);
  if (!georef) GDBProjectionIO(fp, 0, &affine);
  std::vector<uint8_t> bit(1);
  for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id)) {
    int error = 0;
    GDBVertex* inside = GDBGetInteriorPoint(areas, id, 0, 0, &error);
    if (inside) {
      double col = inside->x, row = inside->y;
      std::free(inside);
      if (!georef || !georef->GeorefToRaster(col, row, &col, &row)) {
        // Inverse of origin and pixel size, with 0 for a pixel size of 0: an origin of 100 and a
        // size of 2 turn 107 into 3.5, which is column 3.
        col = affine.pixel_x ? (col - affine.ul_x) / affine.pixel_x : 0;
        row = affine.pixel_y ? (row - affine.ul_y) / affine.pixel_y : 0;
      }
      // A point on the right or lower frame would fall one pixel outside. The inner max keeps the
      // upper bound from dropping below 0 for an empty raster, which clamp does not allow.
      const int x = std::clamp(static_cast<int>(col), 0, std::max(width - 1, 0));
      const int y = std::clamp(static_cast<int>(row), 0, std::max(height - 1, 0));
      // Read as reals, so that a real channel's values keep their
      // fractions in its float "PixelValue" field and find their classes.
      float value = 0;
      int channel = input->GetIndex();
      if (raster) {
        GDBRealChanIOLow(fp, 0, x, y, 1, 1, &value, 1, 1, 1, &channel);
      } else {
        GDBBitmapIOLow(fp, 0, channel, x, y, 1, 1, bit.data(), 1, 1);
        value = static_cast<float>((bit[0] >> 7) & 1);
      }
      if (table) {
        GDBShape* record = GDBRasterGetShape(fp, input->GetIndex(), value);
        GDBShape* polygon = record ? GDBGetShape(areas, id) : nullptr;
        if (polygon && polygon->pasRecord && record->pasRecord) {
          for (const auto& [source, target] : copied) {
            const int type = GDBGetFieldType(areas, target);
            // The old value is released and the new one duplicated, because both shapes are freed
            // below and may not share storage.
            GDBFieldFree(type, &polygon->pasRecord[target]);
            polygon->pasRecord[target] = GDBFieldCopy(type, &record->pasRecord[source]);
          }
          GDBSetShape(areas, id, polygon);
        }
        GDBShapeFree(areas, polygon);
        GDBShapeFree(table, record);
      } else if (pixelValue >= 0) {
        GDBSetValue(areas, id, pixelValue, value);
      }
    }
    proceed(static_cast<double>(id) / count);
  }
  return 1;
}
