/*
 * Checks distance, angle and area measuring, first through free functions with known answers and
 * then through the PEDMeasure mode driven by pointer and key events. MeasureScene sets up a map
 * area, a view on it and a running machine; the tests turn fractions of the area into view
 * positions, send events there and compare the mode's totals, status message and report text with
 * lengths worked out from the area's own transforms. Preferences and the measuring units are
 * shared state outside the mode, so the scene tests run in a fresh process. After a change of unit
 * or of the report preference, a motion is sent before the message or report is read.
 */
#include "cv/editing/pedmeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/low/nls.h"
#include "base/proj/gctpconv.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/editing/digitizepolyline.h"
#include "cv/editing/digitizeshapes.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/measureunits.h"
#include "editingfixture.h"
#include "gearkit/wpref.h"
#include "wux/events.h"
#include "wux/pixmap.h"

namespace pedmeasure_test {
namespace {

using editingtest::EditingApp;
using editingtest::ScreenView;

TEST(PEDMeasure, AzimuthsAnglesAndRoundShapes) {
  struct Azimuth {
    double x, y, degrees;
  };
  // Azimuths run clockwise from the positive y axis within 0 to 360: (1, 0) gives 90 and (-1, 0)
  // gives 270, not -90. Two equal points have no direction and must give 0.
  for (const Azimuth& c :
       std::vector<Azimuth>{{1, 0, 90}, {0, -1, 180}, {-1, 0, 270}, {0, 1, 0}, {0, 0, 0}, {1, 1, 45}, {-1, -1, 225}})
    EXPECT_NEAR(MeasureAzimuth({0, 0, 0}, {c.x, c.y, 0}), c.degrees, 1e-9) << c.x << "," << c.y;
  // The fraction of a degree becomes minutes: 0.5 × 60 = 30 and 0.25 × 60 = 15.
  EXPECT_EQ(FormatDegMinSec(45.5), "45d30'0.00\"");
  EXPECT_EQ(FormatDegMinSec(270.25), "270d15'0.00\"");

  double area = 0;
  // The radius is not the diagonal of the two extents: 3 and 4 give a circumference of 2π·4, not
  // 2π·5.
  EXPECT_NEAR(MeasureRoundShape(7, 3, 4, &area), 2 * M_PI * 4, 1e-9);
  EXPECT_NEAR(area, M_PI * 16, 1e-9);
  // A negative extent counts by its size, so -5 still gives radius 5 and a positive area.
  EXPECT_NEAR(MeasureRoundShape(6, 5, -5, &area), 2 * M_PI * 5, 1e-9);
  EXPECT_NEAR(area, M_PI * 25, 1e-9);

  // One degree of latitude: 6367 km × π / 180.
  const double c = LongLatDegreesPerKm(10, 40, 10, 41);
  // The result is divided into 1 below, so a zero has to stop the test here.
  ASSERT_GT(c, 0);
  // The function gives degrees per kilometre; its inverse times 1000 is metres per degree, here
  // about 111125.
  EXPECT_NEAR(1.0 / c * 1000, 6367000 * M_PI / 180, 1.0);
  EXPECT_NEAR(1.0 / c * 1000, 111125, 5);
  // No angular extent, or one so small that rounding upsets the cosine.
  EXPECT_EQ(LongLatDegreesPerKm(10, 40, 10, 40), 0.0);
  // (This pair rounds its cosine to just above 1.)
  EXPECT_TRUE(std::isfinite(LongLatDegreesPerKm(33.67, 6.123, 33.67, 6.123000001)));
}

// A measuring machine over a view of a metric area 1000 m on a side.
struct MeasureScene : editingtest::MachineDriver {
  // Must stay declared before area and shown: area is initialised from app.map, and members are
  // destroyed in reverse order, so the view goes before the map it shows.
  EditingApp app;
  TYRNMapArea* area;
  std::unique_ptr<ScreenView> shown;
  explicit MeasureScene(const char* geosys) : area(dynamic_cast<TYRNMapArea*>(app.map->GetCurrentArea())) {
    ProjInfo_t p;
    Geosys2ProjInfo(&p, geosys, 0, 0, 1, 1);
    area->SetProjection(&p);
    area->SetGroundExtents(0, 0, 1000, 1000);
    shown = std::make_unique<ScreenView>(app.map, area, 120);
    app.project->SetActiveObject(area);
    Start();
  }
  // The machine is stopped in the body, while the view and the app still exist; the members are
  // destroyed after it.
  ~MeasureScene() {
    Stop();
    WPrefFree();
  }
  PEDMeasure* Mode() { return dynamic_cast<PEDMeasure*>(machine->GetCurrentMode()); }
  // The view position of the point of the area's paper at the fractions
  // u across and v down.
  void At(double u, double v, double* x, double* y) {
    // Goes from fractions to paper, then to the view layer's raster, then to the view. Fractions
    // above 1 are allowed and land outside the area: u = 1.5 lies half a width past its right
    // edge.
    const ANCRect r = area->GetPaperRect();
    double rx = 0, ry = 0;
    shown->view->GetViewLayerRef()->MapToRaster(r.x0 + u * (r.x1 - r.x0), r.y0 + v * (r.y1 - r.y0), &rx, &ry);
    shown->view->ViewLayerToView(rx, ry, x, y);
  }
  // The ground point under a view position, the way a surveyor would read
  // it off the area.
  GDBVertex Ground(double x, double y) {
    // Takes the steps of At backwards and then goes from paper to ground. Expected values come
    // from here and not from the mode, so an error in the mode's own sums shows up as a
    // difference.
    double rx = 0, ry = 0, px = 0, py = 0;
    GDBVertex g{0, 0, 0};
    shown->view->ViewToViewLayer(x, y, &rx, &ry);
    shown->view->GetViewLayerRef()->RasterToMap(rx, ry, &px, &py);
    area->PaperToGeoref(px, py, &g.x, &g.y);
    return g;
  }
  // A plain planar distance, which is in metres because the ground coordinates are.
  double Metres(double x0, double y0, double x1, double y1) {
    const GDBVertex a = Ground(x0, y0), b = Ground(x1, y1);
    return std::hypot(b.x - a.x, b.y - a.y);
  }
};

TEST(PEDMeasure, ALineMeasuresItsSegmentsAndTheReportListsThem) {
  IN_FRESH_PROCESS([] {
    MeasureScene s("UTM 11 D000");
    WPrefSet("Meas-LinearUnit", "Meter");
    s.machine->InstallModeByName("PEDMeasure", 1, 1);
    PEDMeasure* mode = s.Mode();
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(mode->GetDigitizer(), nullptr);
    EXPECT_STREQ(WPrefFetch("Meas-GenReportWindow"), "False");

    double ax, ay, bx, by, cx, cy;
    // The first two points share v, so the first segment runs due east and its azimuth must be 90;
    // the third shares u with the second.
    s.At(0.2, 0.3, &ax, &ay);
    s.At(0.8, 0.3, &bx, &by);
    s.At(0.8, 0.9, &cx, &cy);
    s.Click(ax, ay);
    s.Mouse<CURMouseButtonMotionEvent>(bx, by);
    const double first = s.Metres(ax, ay, bx, by);
    ASSERT_GT(first, 100);
    EXPECT_NEAR(mode->GetAzimuth(), 90, 1e-6);
    EXPECT_NEAR(mode->GetLength(), first, 1e-6);
    char expected[200];
    // With one segment the total and the segment length are the same, so one value fills both
    // places.
    std::snprintf(expected, sizeof expected, "Length Total: %.3lf m Segment: %.3lf m Azimuth: 90.0000 d", first, first);
    EXPECT_STREQ(mode->GetMessage(), expected);

    s.Click(bx, by);
    s.Mouse<CURMouseButtonMotionEvent>(cx, cy);
    EXPECT_NEAR(mode->GetAzimuth(), MeasureAzimuth(s.Ground(bx, by), s.Ground(cx, cy)), 1e-6);
    const double second = s.Metres(bx, by, cx, cy);
    // The length already includes the segment still following the pointer, before the click that
    // fixes it.
    EXPECT_NEAR(mode->GetLength(), first + second, 1e-6);
    s.Click(cx, cy);
    EXPECT_NEAR(mode->GetTotal(), first + second, 1e-6);

    // Feet: two decimals.
    GetMeasureUnits()->SetDistanceUnit("Feet");
    // Moves by one pixel so that the message is written again in the new unit.
    s.Mouse<CURMouseButtonMotionEvent>(cx + 1, cy);
    const std::string feet = mode->GetMessage();
    EXPECT_EQ(feet.find("Length Total: "), 0u) << feet;
    const size_t dot = feet.find('.');
    ASSERT_NE(dot, std::string::npos);
    // Skips the dot and two digits: in "12.34 ft " the text from dot + 3 is " ft ". A third
    // decimal would put a digit there.
    EXPECT_EQ(feet.substr(dot + 3, 4), " ft ") << feet;
    // Back to metres, since the totals below are compared with lengths in metres.
    GetMeasureUnits()->SetDistanceUnit("Meter");

    // The report: every segment with its start and end, last first.
    WPrefSet("Meas-GenReportWindow", "True");
    s.Mouse<CURMouseButtonMotionEvent>(cx, cy);
    const std::string report = GetMeasureReportText();
    EXPECT_EQ(report.find("Line - Length:"), 0u) << report;
    const size_t two = report.find("\nSegment2 - Length:");
    const size_t one = report.find("\nSegment1 - Length:");
    EXPECT_NE(two, std::string::npos) << report;
    EXPECT_NE(one, std::string::npos) << report;
    EXPECT_LT(two, one);
    EXPECT_NE(report.find("           Start:"), std::string::npos);
    EXPECT_NE(report.find("           End:"), std::string::npos);
    // Looks for a letter n right before the word, as a line break printed as plain characters
    // would leave.
    EXPECT_EQ(report.find("nSegment"), std::string::npos);
    WPrefSet("Meas-GenReportWindow", "False");

    // Delete takes the last segment off the total.
    s.Key(WUXKeyDelete);
    // Three vertices were clicked; without the last, two remain and the total falls back to the
    // first segment.
    EXPECT_NEAR(mode->GetTotal(), first, 1e-6);
    EXPECT_EQ(mode->GetDigitizer()->GetVertexCount(), 2);

    // Escape clears; a second Escape leaves for the default mode.
    s.Key(WUXKeyEscape);
    EXPECT_EQ(s.machine->GetCurrentMode(), mode);
    EXPECT_EQ(mode->GetDigitizer()->GetVertexCount(), 0);
    EXPECT_EQ(mode->GetTotal(), 0);
    // The mode pointer is not used after this key, because the machine changes to another mode.
    s.Key(WUXKeyEscape);
    ASSERT_NE(s.machine->GetCurrentMode(), nullptr);
    EXPECT_STREQ(s.machine->GetCurrentMode()->GetNameRef(), "PEDDefault");
  });
}

// A trace measures the path it takes: every motion's vertex adds its
// segment to the total, and the report lists the traced segments in ground
// coordinates; what the report kept follows a deleted vertex and a change
// of unit.
TEST(PEDMeasure, ATraceMeasuresThePathItTakesOnTheGround) {
  IN_FRESH_PROCESS([] {
    MeasureScene s("UTM 11 D000");
    WPrefSet("Meas-LinearUnit", "Meter");
    s.machine->InstallModeByName("PEDMeasure", 1, 1);
    PEDMeasure* mode = s.Mode();
    ASSERT_NE(mode, nullptr);
    mode->SetDigitizer(new DigitizePolyline(1, 0, -1, nullptr));
    mode->SetTrace(1);
    WPrefSet("Meas-GenReportWindow", "True");
    std::vector<std::pair<double, double>> at;
    for (const auto& p : std::vector<std::pair<double, double>>{{0.2, 0.3}, {0.5, 0.3}, {0.5, 0.7}, {0.8, 0.8}}) {
      double x = 0, y = 0;
      s.At(p.first, p.second, &x, &y);
      at.push_back({x, y});
    }
    s.Mouse<CURMouseButtonMotionEvent>(at[0].first, at[0].second);
    // The button is pressed and not released, so the motions that follow belong to one trace.
    s.Mouse<CURMouseButtonPressEvent>(at[0].first, at[0].second);
    double metres = 0;
    for (size_t i = 1; i < at.size(); ++i) {
      s.Mouse<CURMouseButtonMotionEvent>(at[i].first, at[i].second);
      metres += s.Metres(at[i - 1].first, at[i - 1].second, at[i].first, at[i].second);
    }
    // One vertex from the press and one from each of the three motions.
    ASSERT_EQ(mode->GetDigitizer()->GetVertexCount(), 4);
    // The path covers about 300 + 400 + 316 metres, so this bound just rules out a collapsed view.
    ASSERT_GT(metres, 500);
    EXPECT_NEAR(mode->GetTotal(), metres, 1e-6);
    double shown = 0;
    ASSERT_EQ(std::sscanf(mode->GetMessage(), "Length Total: %lf m", &shown), 1) << mode->GetMessage();
    EXPECT_NEAR(shown, metres, 0.001);
    const GDBVertex end = s.Ground(at[3].first, at[3].second);
    char start[100];
    std::snprintf(start, sizeof start, "\nSegment3 - Length:%.3lf m",
                  s.Metres(at[2].first, at[2].second, at[3].first, at[3].second));
    std::string report = GetMeasureReportText();
    EXPECT_NE(report.find(start), std::string::npos) << report;
    // The point expected after "Start:" is the last one traced, at[3], not at[2].
    std::snprintf(start, sizeof start, "Start:%.2lf,%.2lf", end.x, end.y);
    EXPECT_NE(report.find(start), std::string::npos) << report;

    s.Key(WUXKeyDelete);
    GetMeasureUnits()->SetDistanceUnit("Feet");
    // The pointer goes to the vertex that is now last, so no third segment comes back.
    s.Mouse<CURMouseButtonMotionEvent>(at[2].first, at[2].second);
    report = GetMeasureReportText();
    EXPECT_EQ(report.find("Segment3"), std::string::npos) << report;
    EXPECT_NE(report.find("\nSegment2 - Length:"), std::string::npos) << report;
    EXPECT_EQ(report.find(" m Azimuth"), std::string::npos) << "every segment printed again in feet: " << report;
    WPrefSet("Meas-GenReportWindow", "False");
  });
}

// A pixel area measures nothing; outside every area only paper units do.
TEST(PEDMeasure, AClickAfterAMotionReportsTheLengthTheStatusShowed) {
  // Feet are converted from the ground's metres: a second conversion of
  // the stored length would show a third of it.
  IN_FRESH_PROCESS([] {
    MeasureScene s("UTM 11 D000");
    WPrefSet("Meas-LinearUnit", "Feet");
    WPrefSet("Meas-GenReportWindow", "True");
    s.machine->InstallModeByName("PEDMeasure", 1, 1);
    PEDMeasure* mode = s.Mode();
    ASSERT_NE(mode, nullptr);
    double ax, ay, bx, by;
    s.At(0.1, 0.2, &ax, &ay);
    s.At(0.7, 0.6, &bx, &by);
    s.Click(ax, ay);
    s.Mouse<CURMouseButtonMotionEvent>(bx, by);
    const std::string status = mode->GetMessage();
    double shown = 0;
    ASSERT_EQ(std::sscanf(status.c_str(), "Length Total: %lf ft", &shown), 1) << status;
    // The line spans about 600 by 400 metres, so 721 m, which is about 2366 ft.
    EXPECT_NEAR(shown, s.Metres(ax, ay, bx, by) / 0.3048, 0.01);
    // Clicks exactly where the last motion ended, so the reported length has to equal the status
    // length.
    s.Click(bx, by);
    const std::string report = GetMeasureReportText();
    char first[100];
    std::snprintf(first, sizeof first, "Line - Length:%.2lf ft", shown);
    EXPECT_EQ(report.substr(0, report.find('\n')), first) << report << " after " << status;
    WPrefSet("Meas-GenReportWindow", "False");
  });
}

TEST(PEDMeasure, PixelAreasAndPlacesOutsideAreasRefuseGroundUnits) {
  struct Case {
    const char* geosys;
    double u0, u1;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"PIXEL", 0.2, 0.8,
       "@PEDMeas_PixelArea:The current area has pixel as georeference unit. Measurement is not available on this "
       "area."},
      {"UTM 11 D000", 1.5, 1.9,
       "@PEDMeas_OutofRange:The current cursor position is outside of an area. Paper units must be used for map "
       "measurements."},
  };
  for (const Case& c : cases) {
    IN_FRESH_PROCESS([&c] {
      MeasureScene s(c.geosys);
      s.machine->InstallModeByName("PEDMeasure", 1, 1);
      PEDMeasure* mode = s.Mode();
      ASSERT_NE(mode, nullptr);
      double ax, ay, bx, by;
      s.At(c.u0, 0.2, &ax, &ay);
      s.At(c.u1, 0.2, &bx, &by);
      s.Click(ax, ay);
      s.Mouse<CURMouseButtonMotionEvent>(bx, by);
      // The expected text passes through the same lookup as the message, so the test does not
      // depend on the wording that the lookup returns.
      EXPECT_STREQ(mode->GetMessage(), NLSLookup(c.message));
      EXPECT_EQ(mode->GetLength(), 0);
      // Leaves the lambda, not the loop: the pixel case ends here, and the case outside the area
      // goes on to paper units.
      if (c.u0 < 1) return;
      GetMeasureUnits()->SetDistanceUnit("Millimeters");
      s.Mouse<CURMouseButtonMotionEvent>(bx, by);
      const ANCRect r = s.area->GetPaperRect();
      // Paper length needs no georeference: from 1.5 to 1.9 is 0.4 of the area's paper width. The
      // tolerance is in millimetres.
      EXPECT_NEAR(mode->GetLength(), (c.u1 - c.u0) * (r.x1 - r.x0), 1.5);
      EXPECT_EQ(std::string(mode->GetMessage()).find("Length Total: "), 0u) << mode->GetMessage();
    });
  }
}

TEST(PEDMeasure, RectanglesAndCirclesGiveAreaAndPerimeter) {
  IN_FRESH_PROCESS([] {
    MeasureScene s("UTM 11 D000");
    s.machine->InstallModeByName("PEDMeasure", 1, 1);
    PEDMeasure* mode = s.Mode();
    ASSERT_NE(mode, nullptr);
    mode->SetDigitizer(new DigitizeRectangle(1, 0, nullptr));
    double ax, ay, bx, by;
    s.At(0.2, 0.2, &ax, &ay);
    s.At(0.8, 0.9, &bx, &by);
    s.Click(ax, ay);
    // The rectangle is measured while its second corner still follows the pointer; no second click
    // is sent.
    s.Mouse<CURMouseButtonMotionEvent>(bx, by);
    // Each side is measured along one axis from the first corner. At about 600 by 700 metres the
    // perimeter is 2600 m and the area 420000 square metres.
    const double w = s.Metres(ax, ay, bx, ay), h = s.Metres(ax, ay, ax, by);
    EXPECT_NEAR(mode->GetLength(), 2 * (w + h), 1e-6);
    EXPECT_NEAR(mode->GetArea(), w * h, 1e-6);
    EXPECT_EQ(std::string(mode->GetMessage()).find("Area: "), 0u) << mode->GetMessage();
  });
}

}  // namespace
}  // namespace pedmeasure_test
