// The visibility process function: unsuitable inputs refused without an
// output layer, and suitable ones failing with a log line while no
// visible-area finder exists.
#include "model/pf_terrain.h"

#include <gtest/gtest.h>

#include <string>

#include "model/m_module.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_terrain_test {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

TEST(Inview, RefusesUnsuitableInputsAndHandsOnNoUncomputedRaster) {
  RegisterGISProcessFunctions();
  TempDir dir;
  const std::string dem = dir.file("dem.zyq"), points = dir.file("p.zyq");
  pftest::WriteGrid(dem, 6, 4, 10, [](int x, int y) { return x + y; });
  IDBRegister();
  FILE* fp = IDBCreate(points.c_str(), 6, 4, 0, 0, 0, 0, "BAND");
  const int segment = pftest::AddShapes(fp, "V", {{{1020, 1980, 0}}});
  IDBClose(fp);
  struct Case {
    const char* what;
    int demLayers;
    const char* pointType;
    bool checked;  // the inputs pass and the missing finder is logged
  } cases[] = {{"two DEM layers", 2, "Vector", false},
               {"a raster for the view points", 1, "Raster", false},
               {"suitable inputs", 1, "Vector", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto definition = pftest::Batch(
        "InviewPF", Key("Name", "String", "INVIEW") +
                        Tree("InputPorts", Port("DEMInputLayer") + Port("ViewpointInputLayer", c.pointType)) +
                        Tree("OutputPorts", Port("DEMOutputLayer")) +
                        pftest::Parameters({"CALCAREA", "CALCPERIMETER", "MINPOLYPIXEL"}));
    MModule module(1, definition.get(), nullptr);
    FILE* file = GDBOpen(dem.c_str(), "r");
    for (int i = 0; i < c.demLayers; ++i)
      module.GetNamedPort("DEMInputLayer")->SetLayer(file, 1, 2, i, kMDefaultLayers);
    GDBClose(file);
    MPort* viewpoints = module.GetNamedPort("ViewpointInputLayer");
    if (std::string(c.pointType) == "Vector") {
      file = GDBOpen(points.c_str(), "r");
      viewpoints->SetLayer(file, segment, 116, 0, kMDefaultLayers);
    } else {
      file = GDBOpen(dem.c_str(), "r");
      viewpoints->SetLayer(file, 1, 2, 0, kMDefaultLayers);
    }
    GDBClose(file);
    module.GetNamedPort("DEMOutputLayer")->SetConnected(1);
    EXPECT_EQ(PFTExecute(FindProcessFunction("InviewPF", ""), &module, nullptr), 0);
    EXPECT_EQ(module.GetNamedPort("DEMOutputLayer")->GetLayerCount(kMDefaultLayers), 0);
    EXPECT_EQ(std::string(module.GetLog()).find("No visible-area finder is available") != std::string::npos, c.checked)
        << module.GetLog();
  }
}

}  // namespace pf_terrain_test
