// The process functions that grid vector layers into rasters: polygons
// through the library's gridders, lines and points through a strip
// burner of their own, and the channel type chosen from the values.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class MModule;
struct GDBLayer_t;

// The smallest channel type (1 8U, 2 16S, 3 16U, 4 32R) that holds the
// field's values over the layer's shapes (selected ones when asked), and
// the no-data value that goes with it; 4 and -1 for a text field or one
// the layer lacks.
void ChooseFieldChannelType(GDBLayer_t* layer, int useSelection, const char* fieldName, int* type, double* noData);

// "GRDPOLPF": the polygons of every "Input" layer gridded (solid, edges or
// edges and fill) into "OutputRaster", "OutputBitmap" or both; 1, or 0.
int GRDPOLPF(MModule* module, void* context);
// "GRDVECPF": the lines and points of every "Input" layer burnt into one
// "Output" channel, over "InputRaster" when given; 1, or 0.
int GRDVECPF(MModule* module, void* context);

// One shape's part in pixel coordinates from 1: its value and the x, y
// of its vertices (one vertex: a point).
struct VectorPixels {
  float value = 0;
  std::vector<float> xy;
};
// The window of the world a layer's coordinates are turned from: the
// corner and the scale of one pixel along each axis.
struct VectorWindow {
  double x = 0, y = 0;
  double xScale = 1, yScale = 1;
  int width = 0, height = 0;
};
// The rings of the layer's shapes (selected ones when asked) as pixel
// items: single vertices when points are drawn, longer rings when lines
// are; field -1 takes the first vertex's z, -2 field 0.
std::vector<VectorPixels> CollectVectorPixels(GDBLayer_t* layer, int useSelection, int field, bool lines, bool points,
                                              const VectorWindow& window);
// Sets the pixels of the segment (columns and rows from 1) that lie in the
// strip of `rows` rows from row `top` (from 1) of a raster `width` wide;
// with connectivity 4 the steps of the line never go diagonally.
void DrawRasterLine(float* strip, int width, int top, int rows, int x1, int y1, int x2, int y2, float value,
                    int connect);
// The items burnt into the output channel strip by strip (consecutive
// strips share one row), each strip read first from the source channel;
// a layer value, when given, replaces every item's own. False when the
// user stopped the run.
bool BurnVectorStrips(FILE* source, int sourceChannel, FILE* output, int outputChannel, int width, int height,
                      const std::vector<VectorPixels>& items, const float* layerValue, int connect, MModule* module);
