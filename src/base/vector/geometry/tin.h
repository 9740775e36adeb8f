// The triangulated irregular network of a vector layer's points laid over an
// output grid: points gathered cell by cell, a Delaunay triangulation kept
// as adjacency lists, its extension past thin hull triangles, the writing
// of its edges, and the interpolated height and surface functions at a map
// position.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "platform/export/zyqapi.h"

class TYRNGeoref;
struct GDBLayer_t;

// 1 height, 2 slope in percent, 3 slope in degrees, 4 aspect in degrees,
// 5 dz/dx, 6 dz/dy, 7 sun incidence angle in degrees.
typedef int32_t TINFunction;
// How the points of one grid cell become nodes: 0 their mean, 1 the
// lowest, 2 the highest, 3 every point.
typedef int32_t TINFilterFunction;

ZYQ_API double slopef(double zx, double zy);
ZYQ_API double aspectf(double zx, double zy);
ZYQ_API double anglef(double zx, double zy, double zenith, double azimuthTerm);

class ZYQ_API TINAnalysis {
 public:
  TINAnalysis() = default;
  ~TINAnalysis() = default;
  // The network is one object's: copies would free it twice.
  TINAnalysis(const TINAnalysis&) = delete;
  TINAnalysis& operator=(const TINAnalysis&) = delete;

  // Builds the network for an output grid of lines x pixels placed by
  // georef from the first vertex of each shape of the layer of def (its
  // first attribute definition names the height field, -2 the vertex z).
  void Initialize(int lines, int pixels, TYRNGeoref* georef, LayerDef& def, TINFilterFunction filter, int insideHull);
  // Every edge of the network as one two-vertex shape carrying x, y and
  // height; 1.
  int SaveTin(GDBLayer_t* layer);

  void Set(TINFunction fn, int interp) {
    function = fn;
    interpolation = interp;
  }
  void SetAngle(double zenith, double azimuth);
  // The selected surface function at (x, y) into value; 1 when the place
  // lies outside the hull (extrapolated), 0 otherwise.
  int Evaluate(double x, double y, double& value);

  int NodeCount() const { return nodeCount; }
  double NodeX(int k) const { return nodeX[k]; }
  double NodeY(int k) const { return nodeY[k]; }
  double NodeZ(int k) const { return nodeZ[k]; }

 private:
  int AddPointsToArray(int lines, int pixels);
  int trmesh();
  int adnode(int k);
  void intadd(int k, int i1, int i2, int i3);
  void bdyadd(int k, int i1, int i2);
  void edgeadd(int k, int a, int b, int c);
  void swap(int in1, int in2, int io1, int io2);
  int swptst(int in1, int in2, int io1, int io2) const;
  // 1 inside or on the hull (i1..i3 a triangle holding P), 0 outside (i1,
  // i2 the first and last visible hull nodes, i3 -1), -1 collinear;
  // 2 when P lies on the hull edge i1-i2 with i3 across it.
  int trfind(double x, double y, int* i1, int* i2, int* i3);
  void FinishBuild();
  int boundary();
  int perp(int a, int c, int b, int mode);
  static int acute(double x1, double y1, double x2, double y2, double x3, double y3, double tol);
  double centroid(int mode, double x, double y, double* cx, double* cy);
  int intrc0(double x, double y, double* z, double* zx, double* zy);
  static int coords(double x, double y, double x1, double x2, double x3, double y1, double y2, double y3, double* b);
  // The C1 cubic surface: vertex gradients stored (iflag 1) or estimated
  // per query (iflag 0).
  int intrc1(double x, double y, int iflag, double* z, double* zx, double* zy);
  int gradl(int k, double* zx, double* zy);
  int getnp(int l, int* npts, double* d2);
  static void givens(double* a, double* b, double* c, double* s);
  static void rotate(int n, double c, double s, double* x, double* y);
  static void setup(double xk, double yk, double zk, double xi, double yi, double zi, double s1, double s2, double r,
                    double* row);
  // Estimates every node's gradient once, for the cubic surface.
  void EstimateGradients();

  // Adjacency list helpers over the one shared array.
  int ListStart(int k) const { return k == 0 ? 0 : adjacencyEnd[k - 1] + 1; }
  int Find(int k, int neighbour) const;
  int After(int k, int neighbour) const;
  int Before(int k, int neighbour) const;
  int First(int k) const { return adjacency[ListStart(k)]; }
  int Last(int k) const;
  bool OnHull(int k) const { return adjacency[adjacencyEnd[k]] == -1; }
  void InsertAt(int k, int position, int value);
  void RemoveAt(int k, int position);
  void Allocate(int slots);
  void RemoveCoincidentNodes();

  TINFunction function = 1;
  TINFilterFunction filter = 0;
  int interpolation = 1;
  int insideHull = 0;
  // Grid cell key (line << 32 | pixel) to the cell's points in reading
  // order; the map's order is the row-major walk the nodes are made in.
  std::map<int64_t, std::vector<int>> cellIndex;
  std::vector<double> pointX, pointY, pointZ;
  LayerDef layerDef;
  std::vector<int> adjacency;
  std::vector<int> adjacencyEnd;
  int nodeCount = 0;
  // Nodes whose lists are in adjacency: a prefix of the node numbers.
  int listed = 0;
  int searchStart = 0;
  std::vector<double> nodeX, nodeY, nodeZ;
  std::vector<double> nodeGradient;
  bool gradientsEstimated = false;
  std::vector<char> nodeMarks;
  double sunZenith = 0;
  double sunAzimuth = 0;
  int capacity = -1;
  double hullCentroidX = 0, hullCentroidY = 0;
  double centroidSums[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};
