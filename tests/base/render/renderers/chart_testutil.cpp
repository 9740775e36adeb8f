/*
 * Supplies a drawing device that writes down what is drawn instead of leaving it to be read from
 * pixels. A Surface registers and opens that device, the drawing functions pass each call to Note,
 * and the tests read the entries back through Of in the order they were drawn. The record is
 * shared by all surfaces and is cleared whenever one is made, so a test should read its results
 * before making another.
 */
#include "chart_testutil.h"

#include "base/omxrst/devices.h"

namespace charttest {

// One list serves the whole process, because the device functions are lambdas without captures and
// have nowhere else to keep an entry.
std::vector<Drawn>& Record() {
  static std::vector<Drawn> drawn;
  return drawn;
}

namespace {

// Copies the vertices and the drawing state at once, since the context may be changed before the
// test looks. A null text becomes "" and a missing anchor becomes -1.
void Note(VDS_t* vds, const char* slot, const GDBVertex* v, int n, const char* text, double radius = 0.0) {
  Drawn d;
  d.slot = slot;
  if (v) d.at.assign(v, v + n);
  d.text = text ? text : "";
  d.red = vds->color.c.byte[0];
  d.green = vds->color.c.byte[1];
  d.blue = vds->color.c.byte[2];
  d.width = vds->lineWidth;
  d.fontSize = vds->fontSize;
  d.anchor = vds->anchor ? vds->anchor->code : -1;
  d.radius = radius;
  Record().push_back(d);
}

void Fill(OMXDeviceFuncs_t* t) {
  // Has to come first, so that the five functions set below replace its entries and not the other
  // way round.
  recdevice::FillAll(t);
  t->Line = [](VDS_t* vds, const GDBVertex* v, int n) {
    Note(vds, "Line", v, n, nullptr);
    return 1;
  };
  t->FilledPolygon = [](VDS_t* vds, const GDBVertex* v, int n) {
    Note(vds, "FilledPolygon", v, n, nullptr);
    return 1;
  };
  t->Ellipse = [](VDS_t* vds, const GDBVertex* c, double rx, double) {
    Note(vds, "Ellipse", c, 1, nullptr, rx);
    return 1;
  };
  t->FilledEllipse = [](VDS_t* vds, const GDBVertex* c, double rx, double) {
    Note(vds, "FilledEllipse", c, 1, nullptr, rx);
    return 1;
  };
  t->DrawText = [](VDS_t* vds, const char* s, const GDBVertex* p) {
    Note(vds, "DrawText", p, 1, s);
    return 1;
  };
}

}  // namespace

Surface::Surface(int width, int height) : vds(OMXCreateVDS()) {
  // The devices are registered once per process, however many surfaces the tests make.
  static bool registered = false;
  if (!registered) {
    registered = true;
    recdevice::Register();
    OMXRegister("ChartRecorder", recdevice::kRecorderCaps, Fill);
  }
  OMXOpenDevice(vds, "ChartRecorder", width, height);
  // Cleared after the open, so that nothing recorded before this point counts as the test's
  // drawing.
  Record().clear();
}

Surface::~Surface() { OMXDestroyVDS(vds); }

std::vector<Drawn> Surface::Of(const char* slot) const {
  std::vector<Drawn> out;
  for (const Drawn& d : Record())
    if (d.slot == slot) out.push_back(d);
  return out;
}

void Fill(TYRNChart* chart, const std::vector<std::vector<double>>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    // The series must exist before its points are set, as SetData refuses a missing one. Each
    // point's x value is its own index.
    chart->SetSeries(static_cast<int>(i), ("S" + std::to_string(i)).c_str());
    for (size_t j = 0; j < values[i].size(); ++j)
      chart->SetData(static_cast<int>(i), static_cast<int>(j), double(j), values[i][j],
                     ("P" + std::to_string(j)).c_str());
  }
}

Rgb RgbOf(const XOMColorEx* color) {
  // A null colour comes back as 7, 7, 7, so that it is not mistaken for black.
  unsigned char r = 7, g = 7, b = 7;
  if (color) color->GetRGBColor(&r, &g, &b);
  return {r, g, b};
}

}  // namespace charttest
