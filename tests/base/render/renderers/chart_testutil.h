// What the chart tests need: a recording device that also notes the
// colour, width, font size and anchor in force at each drawing call, and a
// minimal chart kind (the base class leaves the kind open).
#pragma once

#include <string>
#include <vector>

#include "base/render/renderers/chart.h"
#include "recdevice.h"

namespace charttest {

struct Drawn {
  std::string slot;  // "Line", "FilledPolygon", "DrawText", "Ellipse" or "FilledEllipse"
  std::vector<GDBVertex> at;
  std::string text;
  int red, green, blue;
  double width;
  double fontSize;
  int anchor;
  double radius;  // ellipses: both radii, which the charts keep equal
};

std::vector<Drawn>& Record();

// A context on the noting device with a bitmap of that size, the record
// cleared.
struct Surface {
  VDS_t* vds;
  Surface(int width = 400, int height = 300);
  ~Surface();
  std::vector<Drawn> Of(const char* slot) const;
};

class TestChart : public TYRNChart {
 public:
  TestChart(VDS_t* vds, TYRNConfigChart* config, int baseType) : TYRNChart(vds, config, baseType) {}
  ChartTypeEnum_t GetType() override { return CHART_BAR; }
};

// Fills series i with the values of values[i], labelled "S<i>" and the
// points "P<j>".
void Fill(TYRNChart* chart, const std::vector<std::vector<double>>& values);

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
Rgb RgbOf(const XOMColorEx* color);

}  // namespace charttest
