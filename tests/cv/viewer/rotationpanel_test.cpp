/*
 * Turns two selected squares with the rotate mode's panel and compares vertex positions before and
 * after. The program is started on a small image, the squares are shown as a vector layer and
 * selected, and only then is the command run that brings up the panel. For each angle unit, a
 * quarter turn goes in through Apply and its opposite through OK, so every round starts from the
 * original geometry. The last part checks that the panel is shared between commands and goes when
 * the mode is left.
 */
#include "cv/viewer/rotationpanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shell/splash.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "shapefilefixture.h"
#include "testsupport.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"

namespace rotationpanel_test {
namespace {

using shapefilefixture::Shape;

// The ASSERT leaves only this helper, so after an unknown action name the calling case still goes
// on.
void Invoke(const char* name) {
  TYRNAction* action = FindAction(name);
  ASSERT_NE(action, nullptr) << name;
  FreeValueNode(action->Invoke(nullptr, 0, nullptr));
  programstart::Settle();
}

// Copies the vertices in id order, so a list taken before a turn stays as it was and can be
// compared index by index with a later one.
std::vector<GDBVertex> AllVertices(GDBLayer_t* gdb) {
  std::vector<GDBVertex> all;
  for (int id : shapefilefixture::ShapeIds(gdb)) {
    int n = 0;
    const GDBVertex* vertices = GDBGetVerticesRef(gdb, id, &n);
    all.insert(all.end(), vertices, vertices + n);
  }
  return all;
}

// Lists of different length give 1e9, so a lost or added vertex fails the tolerance check instead
// of passing on the common part.
double Farthest(const std::vector<GDBVertex>& a, const std::vector<GDBVertex>& b) {
  double far = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    far = std::max(far, std::hypot(a[i].x - b[i].x, a[i].y - b[i].y));
  return a.size() == b.size() ? far : 1e9;
}

void Press(WUXWindow* window, const char* name) {
  WUXElement* button = window->FindElement(name);
  ASSERT_NE(button, nullptr) << name;
  button->SendEvent(new WUXSelectEvent(button));
  programstart::Settle();
}

// Two squares about the middle of the image, both selected, with the
// rotate mode installed by the viewer's "Rotation by Angle..." command.
TEST(RotationPanel, TurnsTheSelectionByTheAngleInEachUnitAndBack) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    TYRNProject* project = ViewerProject();
    TYRNMap* map = ViewerCurrentMap();
    // Together the squares span x 2 to 6 and y 3 to 5, which puts the selection's centre at (4,
    // 4).
    const Shape a{{2, 3, 0}, {3, 3, 0}, {3, 4, 0}, {2, 4, 0}, {2, 3, 0}};
    const Shape b{{5, 4, 0}, {6, 4, 0}, {6, 5, 0}, {5, 5, 0}, {5, 4, 0}};
    std::vector<int> segments;
    const std::string path = shapefilefixture::WriteShapeFile(dir, "squares.zyq", {{a, b}}, &segments);
    TYRNMapVectorLayer* layer = shapefilefixture::ShowLayer(project, map, map->GetCurrentArea(), path, segments[0]);
    project->SetActiveObject(layer);
    TYRNViewWindow* viewer = ViewerWindow();
    ASSERT_TRUE(
        programstart::PumpUntil([viewer] { return viewer->GetView() && !viewer->GetView()->IsRasterSizePending(); }));
    GDBLayer_t* gdb = layer->GetGDBLayer();
    for (int id : shapefilefixture::ShapeIds(gdb)) layer->AddToSelection(id);
    programstart::Settle();
    const std::vector<GDBVertex> start = AllVertices(gdb);

    Invoke("RotationByAngle");
    RotationPanel* panel = RotationPanel::Current();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsShowing());
    EXPECT_STREQ(panel->GetText(), "Rotate Selection");
    EXPECT_STREQ(viewer->GetEditMachine()->GetCurrentMode()->GetClassName(), "PEDRotate");
    EXPECT_EQ(std::atof(panel->GetAngleField()->GetText()), 0.0);

    // The shown value follows the unit chosen.
    panel->GetAngleField()->SetText("90", 1);
    panel->GetUnitMenu()->SetText("Radian", 1);
    programstart::Settle();
    EXPECT_STREQ(panel->GetAngleField()->GetText(), "1.57");

    // The radian quarter is entered in full: the rounded 1.57 is about 0.0008 short and would miss
    // the 1e-9 tolerance.
    const struct {
      const char* unit;
      const char* quarter;
      const char* back;
    } cases[] = {
        {"Degrees", "90", "-90"}, {"Radian", "1.5707963267948966", "-1.5707963267948966"}, {"Gradient", "100", "-100"}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.unit);
      panel = RotationPanel::GetInstance();
      ASSERT_NE(panel, nullptr);
      // The unit goes first, because changing it converts the angle already in the field.
      panel->GetUnitMenu()->SetText(c.unit, 1);
      programstart::Settle();
      panel->GetAngleField()->SetText(c.quarter, 1);
      Press(panel, "ApplyB");
      ASSERT_EQ(RotationPanel::Current(), panel) << "Apply keeps the panel up";
      const std::vector<GDBVertex> turned = AllVertices(gdb);
      // A quarter turn about the selection's centre (4, 4) takes the
      // first corner (2, 3) to (5, 2) or to (3, 6).
      ASSERT_FALSE(turned.empty());
      // From the centre the corner lies at (-2, -1), which a quarter turn makes (1, -2) or (-1,
      // 2); either direction passes.
      const bool quarter = (std::fabs(turned[0].x - 5) < 1e-9 && std::fabs(turned[0].y - 2) < 1e-9) ||
                           (std::fabs(turned[0].x - 3) < 1e-9 && std::fabs(turned[0].y - 6) < 1e-9);
      EXPECT_TRUE(quarter) << turned[0].x << ", " << turned[0].y;
      // OK applies the angle as well as closing, so 90 and then -90 must bring the squares back.
      panel->GetAngleField()->SetText(c.back, 1);
      Press(panel, "OkB");
      EXPECT_EQ(RotationPanel::Current(), nullptr) << "OK pops the panel down and it goes";
      EXPECT_LT(Farthest(AllVertices(gdb), start), 1e-9);
      // OK took the panel down, so the command brings one up for the next unit and, after the
      // last, for the checks below.
      Invoke("RotationByAngle");
    }

    // A second rotate command raises the same panel; leaving the mode
    // closes it.
    panel = RotationPanel::Current();
    ASSERT_NE(panel, nullptr);
    Invoke("RotationByAngle");
    EXPECT_EQ(RotationPanel::Current(), panel);
    viewer->GetEditMachine()->InstallDefault(1, 1);
    programstart::Settle();
    EXPECT_EQ(RotationPanel::Current(), nullptr);
  });
}

}  // namespace
}  // namespace rotationpanel_test
