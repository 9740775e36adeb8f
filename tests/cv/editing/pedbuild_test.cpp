#include "cv/editing/pedbuild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/vector/shapes.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/dispatcher.h"
#include "cv/appevents.h"
#include "cv/editing/digitizepolyline.h"
#include "cv/editing/fsmped.h"
#include "editingfixture.h"
#include "wux/events.h"
#include "wux/pixmap.h"

namespace pedbuild_test {
namespace {

using editingtest::EditingApp;
using editingtest::ScreenView;

TEST(PEDBuild, ShapesMustFitTheLayerType) {
  const std::vector<GDBVertex> one = {{1, 1, 0}};
  const std::vector<GDBVertex> two = {{1, 1, 0}, {4, 5, 0}};
  const std::vector<GDBVertex> flatRing = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}};
  const std::vector<GDBVertex> ring = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}};
  const std::vector<GDBVertex> openFlat = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const std::vector<GDBVertex> still = {{3, 3, 0}, {3, 3, 0}};
  struct Case {
    unsigned type;
    const std::vector<GDBVertex>& v;
    int fits;
  };
  const std::vector<Case> cases = {
      {5, one, 1},      {5, two, 0},  {3, two, 0},      {6, one, 0},   {6, two, 1}, {4, one, 0},
      {2, flatRing, 0}, {2, ring, 1}, {2, openFlat, 1}, {1, still, 0}, {1, two, 1}, {7, one, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PEDBuildShapeFitsLayerType(c.type, static_cast<int>(c.v.size()), c.v.data()), c.fits)
        << "type " << c.type << ", " << c.v.size() << " vertices";
}

// The building mode on a view of one writable vector layer of the type.
struct BuildScene : editingtest::MachineDriver {
  EditingApp app;
  TYRNMapVectorLayer* layer;
  std::unique_ptr<ScreenView> shown;
  explicit BuildScene(unsigned type) : layer(app.AddLayer({}, type)) {
    shown = std::make_unique<ScreenView>(app.map, layer->GetArea(), 120);
    app.project->SetActiveObject(layer->GetArea());
    TYRNUndoManager::Get()->EnableUndo();
    Start();
  }
  ~BuildScene() { Stop(); }
  void Enter() { Key(WUXKeyReturn); }
  int Shapes() { return GDBGetNumShapes(layer->GetGDBLayer()); }
};

TEST(PEDBuild, EachCommittedShapeLandsInTheLayerAsOneUndoStep) {
  struct Case {
    const char* what;
    unsigned type;
    int closed, maxCount;
    std::vector<std::pair<double, double>> clicks;
    bool doubleClick;
    int added;
  };
  const std::vector<Case> cases = {
      {"point", 5, 0, 1, {{30, 40}}, false, 1},
      {"two points", 5, 0, -1, {{30, 40}, {60, 40}}, false, 0},
      {"one-vertex line", 6, 0, -1, {{30, 40}}, false, 0},
      {"line", 6, 0, -1, {{20, 20}, {60, 30}, {90, 80}}, true, 1},
      {"one-vertex polygon", 4, 1, -1, {{30, 40}}, false, 0},
      {"polygon", 4, 1, -1, {{20, 20}, {90, 20}, {90, 90}, {20, 90}}, true, 1},
  };
  for (const Case& c : cases) {
    IN_FRESH_PROCESS([&c] {
      BuildScene s(c.type);
      ASSERT_NE(s.layer, nullptr);
      s.machine->InstallModeByName("PEDBuild", 1, 1);
      auto* mode = dynamic_cast<PEDBuild*>(s.machine->GetCurrentMode());
      ASSERT_NE(mode, nullptr) << c.what;
      mode->SetDigitizer(new DigitizePolyline(1, c.closed, c.maxCount, nullptr));
      for (const auto& p : c.clicks) s.Click(p.first, p.second);
      if (c.doubleClick)
        s.Mouse<CURMouseDoubleButtonPressEvent>(c.clicks.back().first, c.clicks.back().second);
      else if (c.maxCount != 1)
        s.Enter();
      ASSERT_EQ(s.Shapes(), c.added) << c.what;
      if (!c.added) return;
      // The vertices are the clicked positions in the layer's georeferencing.
      const int id = GDBGetFirst(s.layer->GetGDBLayer());
      const std::vector<GDBVertex> stored = editingtest::Vertices(s.layer, id);
      ASSERT_GE(stored.size(), c.clicks.size()) << c.what;
      for (size_t i = 0; i < c.clicks.size(); ++i) {
        double vx = 0, vy = 0;
        editingtest::LayerToScreen(s.layer, s.shown->view, stored[i].x, stored[i].y, &vx, &vy);
        EXPECT_NEAR(vx, c.clicks[i].first, 0.5) << c.what << " " << i;
        EXPECT_NEAR(vy, c.clicks[i].second, 0.5) << c.what << " " << i;
      }
      StringList undo = TYRNUndoManager::Get()->GetUndoList();
      const std::string top = undo ? undo[0] : "";
      DestroyStringList(undo);
      EXPECT_EQ(top, "Undo Commit Vector") << c.what;
      ASSERT_EQ(TYRNUndoManager::Get()->Undo(), 1);
      EXPECT_EQ(s.Shapes(), 0) << c.what;
    });
  }
}

}  // namespace
}  // namespace pedbuild_test
