// Spatial selection from the user's side on the X server, on the counties
// of North Carolina carried into metres (UTM 17N by ogr2ogr): two counties
// selected, each "SQ_*" command run as its tool button runs it, "Within
// Distance..." answered in its panel with Apply and OK. Fully within and
// within 10 km equal shapely's within and distance on the same shapes,
// partly within equals intersects on the other counties, and what crosses
// meets the query counties without lying within them. "AddtoSelection"
// extends or replaces, Contains selects nothing, a distance of 0 is
// refused with the warning, and without a selection the distance is taken
// around the cursor.
#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/xom/containers.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/wpref.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/window.h"

// Last: Xlib's macros would clash with the names above.
#include "../panels/onscreen.h"

namespace spatialselectionend_test {

namespace {

using screenperson::OnProgram;
using screenperson::OnProgramOr;
using screenperson::Person;
using Ids = std::set<int>;

// The two counties the user selects (record numbers of nc.shp).
const int kFirst = 40, kSecond = 41;

// Reads the shapefile on its own and asks shapely. The query shape of a
// county is its first ring, as the selection takes it. Prints one line of
// ids per relation, and then those near the cursor point given.
const char kOracle[] = R"PY(
import struct, sys
from shapely.geometry import Polygon, Point
from shapely.ops import unary_union
def read(path):
    d = open(path, 'rb').read(); pos = 100; shapes = []
    while pos < len(d):
        n, length = struct.unpack('>ii', d[pos:pos + 8]); rec = d[pos + 8:pos + 8 + 2 * length]; pos += 8 + 2 * length
        nparts, npts = struct.unpack('<ii', rec[36:44])
        parts = list(struct.unpack('<%di' % nparts, rec[44:44 + 4 * nparts])) + [npts]
        off = 44 + 4 * nparts
        pts = [struct.unpack('<dd', rec[off + 16 * i:off + 16 * i + 16]) for i in range(npts)]
        shapes.append([pts[parts[i]:parts[i + 1]] for i in range(nparts)])
    return shapes
shapes = read(sys.argv[1])
whole = [unary_union([Polygon(r) for r in s]) for s in shapes]
queries = [Polygon(shapes[int(i)][0]) for i in sys.argv[2].split(',')]
def ids(test):
    return ' '.join(str(i) for i, t in enumerate(whole) if any(test(t, q) for q in queries))
print(ids(lambda t, q: t.within(q)))
print(ids(lambda t, q: t.intersects(q)))
print(ids(lambda t, q: t.distance(q) <= 10000))
print(ids(lambda t, q: t.intersects(q) and not t.within(q) and not t.touches(q)))
c = Point(float(sys.argv[3]), float(sys.argv[4]))
print(' '.join(str(i) for i, t in enumerate(whole) if t.distance(c) <= 10000))
)PY";

Ids Parse(const std::string& line) {
  Ids ids;
  std::istringstream in(line);
  for (int id = 0; in >> id;) ids.insert(id);
  return ids;
}

std::vector<Ids> AskShapely(const TempDir& dir, const std::string& shapefile, double cx, double cy) {
  WriteFile(dir.file("oracle.py"), kOracle);
  char point[128];
  std::snprintf(point, sizeof point, " %.6f %.6f", cx, cy);
  const std::string command = "/usr/bin/python3 '" + dir.file("oracle.py") + "' '" + shapefile + "' " +
                              std::to_string(kFirst) + "," + std::to_string(kSecond) + point;
  std::vector<Ids> answers;
  FILE* pipe = popen(command.c_str(), "r");
  char line[65536];
  while (pipe && std::fgets(line, sizeof line, pipe)) answers.push_back(Parse(line));
  if (pipe) pclose(pipe);
  return answers;
}

std::string Shown(const Ids& ids) {
  std::string text;
  for (int id : ids) text += std::to_string(id) + " ";
  return text;
}

TYRNMapVectorLayer* Counties() {
  TYRNMap* map = ViewerCurrentMap();
  std::unique_ptr<XOMArray> layers(map ? map->GetVectorLayers() : nullptr);
  return layers && layers->GetCount() ? dynamic_cast<TYRNMapVectorLayer*>((*layers)[0]) : nullptr;
}

Ids Selected() {
  return OnProgram([] {
    GDBLayer_t* gdb = Counties()->GetGDBLayer();
    const int* ids = GDBGetLayerSelectionRef(gdb);
    Ids out;
    for (int i = 0; ids && i < GDBGetLayerSelectionCount(gdb); ++i) out.insert(ids[i]);
    return out;
  });
}

void Select(const std::vector<int>& ids) {
  OnProgram([&] {
    TYRNMapVectorLayer* layer = Counties();
    // As the user makes the layer selectable in its tree row.
    layer->SetSelectable(1);
    GDBSetLayerSelection(layer->GetGDBLayer(), ids.data(), static_cast<int>(ids.size()));
    layer->GetMap()->SendEvent(new MAPSelectionChangedEvent(layer->GetMap()));
  });
}

// The command as its tool button runs it.
void RunCommand(const char* name) {
  OnProgram([&] { TYRNAction::InvokeIfSensitive(FindAction(name), nullptr, 0, nullptr); });
}

WUXWindow* FindShowing(WUXParent* from, const char* name) {
  for (int i = 0; from && i < from->GetNumChildren(); ++i) {
    WUXElement* child = from->GetChildren()[i];
    if (child->IsWindow() && child->GetName() && !std::strcmp(child->GetName(), name) &&
        static_cast<WUXWindow*>(child)->IsShowing())
      return static_cast<WUXWindow*>(child);
    if (child->IsParent())
      if (WUXWindow* found = FindShowing(static_cast<WUXParent*>(child), name)) return found;
  }
  return nullptr;
}

WUXWindow* Panel() { return FindShowing(WUXDisplay::GetDefaultDisplay(), "WithinDist"); }

// The distance typed into the panel's field over what it held, then the
// button pressed.
void AnswerPanel(const Person& p, const char* distance, const char* button) {
  NWPoint field{}, press{};
  ASSERT_TRUE(Person::WaitUntil(
      [&] {
        return OnProgramOr(
            [&] {
              WUXWindow* w = Panel();
              WUXElement* f = w ? w->FindElement("SpatSel_PDistanceA|SpatSel_PDistanceTF") : nullptr;
              WUXElement* b = w ? w->FindElement(button) : nullptr;
              if (!b && w)
                for (int i = 0; i < w->GetActionElements().GetCount(); ++i)
                  if (!strcasecmp(w->GetActionElements()[i]->GetName(), button)) b = w->GetActionElements()[i];
              return f && b && onscreen::Middle(f, &field) && onscreen::Middle(b, &press);
            },
            false);
      },
      std::chrono::seconds(15)))
      << "no distance panel";
  // The keys typed at the field do not reach it on a server without a
  // window manager to give the panel the focus: the text is put in as
  // typing leaves it.
  programstart::Pause();
  p.Click(field.x, field.y);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  OnProgram([&] { Panel()->FindElement("SpatSel_PDistanceA|SpatSel_PDistanceTF")->SetText(distance, 1); });
  programstart::Pause();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(OnProgram([&] {
    WUXWindow* w = Panel();
    for (int i = 0; w && i < w->GetActionElements().GetCount(); ++i)
      if (!strcasecmp(w->GetActionElements()[i]->GetName(), button))
        return onscreen::Middle(w->GetActionElements()[i], &press);
    return false;
  }));
  p.Click(press.x, press.y);
}

}  // namespace

TEST(SpatialSelectionOnX, QueriesOnTheCountiesEqualShapelysAnswers) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs ogr2ogr (gdal-bin)";
  if (std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") != 0)
    GTEST_SKIP() << "needs shapely (python3-shapely)";
  const std::string source = std::string(ZYQ_SF_DIR) + "/nc.shp";
  if (access(source.c_str(), R_OK) != 0) GTEST_SKIP() << "no " << source << " (tools/install-deps.sh test)";
  IN_FRESH_PROCESS([&] {
    auto* dir = new TempDir();  // the program keeps its files for the process
    const std::string counties = dir->file("nc_utm.shp");
    ASSERT_EQ(std::system(("ogr2ogr -q -t_srs EPSG:32617 '" + counties + "' '" + source + "'").c_str()), 0);
    ASSERT_TRUE(programstart::StartLikeTheProgram(*dir, "AddtoSelection: False\n", counties));
    ASSERT_TRUE(programstart::PumpUntil([] { return Counties() != nullptr && ViewerWindow() != nullptr; }));
    programstart::Settle();
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);

    // The cursor rests in the first county's box; its place in metres.
    double cx = 0, cy = 0;
    // The program is not running yet: asked directly.
    const bool placed = [&] {
      GDBLayer_t* gdb = Counties()->GetGDBLayer();
      GDBShape* shape = GDBGetShapeRef(gdb, kFirst);
      if (!shape || shape->nVertices <= 0) return false;
      cx = shape->pasVertices[0].x + 1000;
      cy = shape->pasVertices[0].y;
      TKVApp* app = GetTKVApp();
      auto* area = dynamic_cast<TYRNMapArea*>(app->GetActiveArea());
      double px = 0, py = 0;
      if (!area || !area->GeorefToPaper(cx, cy, &px, &py)) return false;
      app->SetCursorPosition(px, py);
      double gx = 0, gy = 0;
      if (!app->GetCursorGeoPosition(&gx, &gy)) return false;
      cx = gx;
      cy = gy;
      return true;
    }();
    ASSERT_TRUE(placed);
    const std::vector<Ids> shapely = AskShapely(*dir, counties, cx, cy);
    ASSERT_EQ(shapely.size(), 5u);
    ASSERT_FALSE(shapely[1].empty());

    screenperson::WithPerson([&](const Person& p) {
      // Fully within: exactly shapely's answer.
      Select({kFirst, kSecond});
      RunCommand("SQ_FullyWithin");
      EXPECT_EQ(Shown(Selected()), Shown(shapely[0]));
      // Partly within: shapely's answer. The layer search leaves out the
      // two query counties themselves, whose every vertex lies on the query
      // ring: they are compared apart.
      Select({kFirst, kSecond});
      RunCommand("SQ_PartiallyWithin");
      Ids partly = shapely[1];
      partly.erase(kFirst);
      partly.erase(kSecond);
      Ids found = Selected();
      found.erase(kFirst);
      found.erase(kSecond);
      EXPECT_EQ(Shown(found), Shown(partly));
      // Crossing: shapes that meet the query ring and are not within it.
      Select({kFirst, kSecond});
      RunCommand("SQ_Intersect");
      const Ids crossing = Selected();
      for (int id : crossing) {
        EXPECT_EQ(shapely[1].count(id), 1u) << id << " does not meet the query counties";
        EXPECT_EQ(shapely[0].count(id), 0u) << id << " lies within them";
      }
      // With "AddtoSelection" other than "False" the result extends what
      // was selected: the query county stays, which the result alone
      // leaves out.
      OnProgram([] { WPrefSet("AddtoSelection", "True"); });
      Select({kFirst});
      RunCommand("SQ_PartiallyWithin");
      const Ids extended = Selected();
      EXPECT_EQ(extended.count(kFirst), 1u) << Shown(extended);
      EXPECT_GT(extended.size(), 1u) << Shown(extended);
      OnProgram([] { WPrefSet("AddtoSelection", "False"); });
      Select({kFirst});
      RunCommand("SQ_PartiallyWithin");
      Ids replaced = extended;
      replaced.erase(kFirst);
      EXPECT_EQ(Shown(Selected()), Shown(replaced));

      // Contains has no rule: the selection stays as it was.
      Select({kFirst, kSecond});
      RunCommand("SQ_Contains");
      EXPECT_EQ(Shown(Selected()), Shown({kFirst, kSecond}));

      // Within Distance... opens its panel; 10 km and Apply.
      Select({kFirst, kSecond});
      RunCommand("SQ_WithinDistance");
      EXPECT_NE(p.WaitForWindow("Within distance").xid, 0u);
      AnswerPanel(p, "10", "ApplyB");
      EXPECT_TRUE(Person::WaitUntil([&] { return Selected() == shapely[2]; }, std::chrono::seconds(20)))
          << Shown(Selected()) << "\nshapely: " << Shown(shapely[2]);
      EXPECT_EQ(OnProgram([] {
                  const char* stored = WPrefFetch("SpatQueryDistance");
                  return std::string(stored ? stored : "<unset>");
                }),
                "10.000000");

      // A distance of 0 is refused before anything is selected.
      Select({kFirst});
      AnswerPanel(p, "0", "ApplyB");
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            return OnProgramOr(
                [] { return NWTestFindWindow(nullptr, "Distance must be greater than zero.", -1, nullptr) != nullptr; },
                false);
          },
          std::chrono::seconds(10)))
          << "no warning shown";
      programstart::Pause();
      p.Key(XK_Return);
      EXPECT_TRUE(Person::WaitUntil([&] { return Shown(Selected()) == Shown({kFirst}); }, std::chrono::seconds(10)));

      // Without a selection the distance is taken around the cursor.
      Select({});
      AnswerPanel(p, "10", "OKB");
      EXPECT_TRUE(Person::WaitUntil([&] { return Selected() == shapely[4]; }, std::chrono::seconds(20)))
          << Shown(Selected()) << "\nshapely: " << Shown(shapely[4]);
      EXPECT_TRUE(Person::WaitUntil([&] { return OnProgramOr([] { return Panel() == nullptr; }, false); },
                                    std::chrono::seconds(10)))
          << "OK closes the panel";
    });
  });
}

}  // namespace spatialselectionend_test
