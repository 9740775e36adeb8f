// The project tree's menus used as a person uses them in the started
// program on the X server: a right click on each kind of row (and the
// keyboard's ways to the same menu) opens its menu, and every entry either
// opens something the screen shows, does its work in the tree and on the
// disk, or is greyed by its rule.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/omxrst/artstyle.h"
#include "base/render/objects/clipboard.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "cv/attrtables/saveasareas.h"
#include "cv/attrtables/yxtgdbtabless.h"
#include "cv/attrtables/yxtsswindow.h"
#include "cv/layout/srdframetabs.h"
#include "cv/layout/srdneatline.h"
#include "cv/layout/srdobject.h"
#include "cv/layout/srdquickstyle.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdsurround.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/gatewaypanels.h"
#include "cv/panels/layersaveas.h"
#include "cv/shell/splash.h"
#include "cv/styles/stylecommands.h"
#include "cv/viewer/filetreeitems.h"
#include "cv/viewer/metalayertreeitems.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/viewzoomer.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/geoedit.h"
#include "gearkit/yxtgeoedit.h"
#include "programstart.h"
#include "shapefilefixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxtfilecombo.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttable.h"
#include "wux/yxt/yxttree.h"

// Last: Xlib's macros would clash with the names above.
#include "screenmenus.h"
#include "screenperson.h"
#include "screenviewer.h"

#include "../panels/onscreen.h"

namespace treepopupsend_test {
namespace {

using screenmenus::Entry;
using screenperson::OnProgram;
using screenperson::Person;
using screenperson::Shown;
using screenperson::WithPerson;

TYRNProjectView* View() { return TYRNGetProjectView(ViewerWindow()); }

using screenviewer::Rows;

std::string Label(const YXTTreeItem* row) { return row && row->GetText() ? NLSLookup(row->GetText()) : ""; }

// The rows of a tab's tree whose bound object passes the test, top to
// bottom.
std::vector<GenericItem*> RowsOf(int tab, const std::function<bool(GenericItem*)>& test) {
  std::vector<GenericItem*> found;
  TYRNProjectView* view = View();
  YXTTree* tree = view ? view->GetTree(tab) : nullptr;
  for (GenericItem* row : Rows(tree ? tree->GetRoot() : nullptr))
    if (test(row)) found.push_back(row);
  return found;
}

template <class T>
bool Bound(GenericItem* row) {
  return dynamic_cast<T*>(row->GetObject()) != nullptr;
}

// The rows a step names, with the tab they stand in.
struct RowKind {
  int tab;
  std::function<bool(GenericItem*)> test;
};

// The kind of row whose menu a row shows: every entry of every kind's
// menu stands in the table.
std::string MenuKindOf(const std::string& row) {
  for (const char* prefix : {"other "})
    if (row.rfind(prefix, 0) == 0) return row.substr(std::strlen(prefix));
  return row;
}

TYRNMap* MainMap();
TYRNMapArea* MainArea();
TYRNMapVectorLayer* MainVector();

const std::map<std::string, RowKind>& Kinds() {
  static const std::map<std::string, RowKind> kinds = {
      {"map", {0, [](GenericItem* r) { return r->GetKind() == 3 && r->GetObject() == MainMap(); }}},
      {"other map", {0, [](GenericItem* r) { return r->GetKind() == 3 && r->GetObject() != MainMap(); }}},
      {"area", {0, [](GenericItem* r) { return r->GetKind() == 2 && r->GetObject() == MainArea(); }}},
      {"other area",
       {0,
        [](GenericItem* r) { return r->GetKind() == 2 && r->GetMap() == MainMap() && r->GetObject() != MainArea(); }}},
      {"raster layer", {0, [](GenericItem* r) { return Bound<TYRNMapRGBLayer>(r); }}},
      {"vector layer", {0, [](GenericItem* r) { return Bound<TYRNMapVectorLayer>(r); }}},
      {"other vector layer",
       {0, [](GenericItem* r) { return Bound<TYRNMapVectorLayer>(r) && r->GetObject() != MainVector(); }}},
      {"style table", {0, [](GenericItem* r) { return r->GetKind() == 5; }}},
      {"surround", {0, [](GenericItem* r) { return Bound<SRDSurround>(r); }}},
      {"surround element", {0, [](GenericItem* r) { return Bound<SRDObject>(r) && !Bound<SRDSurround>(r); }}},
      {"image file",
       {1, [](GenericItem* r) { return r->GetKind() == 19 && Label(r).find("scene") != std::string::npos; }}},
      {"vector file",
       {1, [](GenericItem* r) { return r->GetKind() == 19 && Label(r).find("shapes") != std::string::npos; }}},
      {"representation files", {1, [](GenericItem* r) { return r->GetKind() == 52; }}},
      {"symbol file", {0, [](GenericItem* r) { return r->GetKind() == 6; }}},
  };
  return kinds;
}

GenericItem* RowOf(const std::string& kind) {
  if (kind == "maps tree" || kind == "files tree") return nullptr;
  auto found = Kinds().find(kind);
  if (found == Kinds().end()) return nullptr;
  std::vector<GenericItem*> rows = RowsOf(found->second.tab, found->second.test);
  return rows.empty() ? nullptr : rows.front();
}

// The first style table's row, and how many symbol files its table links;
// -1 while there is none.
RstItem* StyleTable() { return dynamic_cast<RstItem*>(RowOf("style table")); }
int SymbolFilesOfStyleTable() {
  RSTAbstract* rst = StyleTable() ? StyleTable()->GetRST() : nullptr;
  return rst ? rst->GetNumberOfSymbolFiles() : -1;
}

TYRNMapRGBLayer* RasterRow() {
  GenericItem* row = RowOf("raster layer");
  return row ? dynamic_cast<TYRNMapRGBLayer*>(row->GetObject()) : nullptr;
}

int TabOf(const std::string& kind) {
  if (kind == "maps tree") return 0;
  if (kind == "files tree") return 1;
  auto found = Kinds().find(kind);
  return found == Kinds().end() ? 0 : found->second.tab;
}

int CountRows(const std::string& kind) {
  auto found = Kinds().find(kind);
  return found == Kinds().end() ? 0 : static_cast<int>(RowsOf(found->second.tab, found->second.test).size());
}

// The menu the right click on the row (or in the tree's empty part) last
// opened.
const WUXParent* MenuOf(const std::string& kind) {
  if (kind == "maps tree" || kind == "files tree") {
    auto* tree = static_cast<TYRNCVTree*>(View()->GetTree(TabOf(kind)));
    return tree ? tree->GetPopupMenu() : nullptr;
  }
  GenericItem* row = RowOf(kind);
  return row ? row->GetPopupMenu() : nullptr;
}

NWPoint OnScreen(YXTTree* tree, int x, int y) {
  NWPoint at{x, y};
  NWClientToScreen(static_cast<NWHWND>(tree->GetPixmap()->GetNTVElement()), &at);
  return at;
}

// Where a person points at the row: its text; for a tree, the empty part
// below the last row.
bool PointAt(const std::string& kind, NWPoint* at) {
  return screenperson::OnProgramOr(
      [&] {
        TYRNProjectView* view = View();
        YXTTree* tree = view ? view->GetTree(TabOf(kind)) : nullptr;
        if (!tree) return false;
        if (kind == "maps tree" || kind == "files tree") {
          *at = OnScreen(tree, tree->GetXSize() / 2, tree->GetYSize() - 30);
          return true;
        }
        GenericItem* row = RowOf(kind);
        if (!row) return false;
        // A row below the tree's end is scrolled to, as a person does first.
        if (!row->IsDrawn()) tree->VScrollUntilDrawn(row);
        if (!row->IsDrawn()) return false;
        const XOMRect& text = row->GetTextRect();
        *at = OnScreen(tree, (text.x >= 0 ? text.x : row->GetXPos()) + 8, row->GetYPos() + row->GetYSize() / 2);
        return true;
      },
      false);
}

// The tab of the tree, chosen with a click on its tab as a person does.
bool ShowTab(const Person& person, int tab) {
  if (screenperson::OnProgramOr([&] { return View()->GetCurrentTab() == tab; }, false)) return true;
  NWPoint at{};
  const bool placed = screenperson::OnProgramOr(
      [&] {
        YXTTabControl* tabs = View()->GetTabControl();
        NWPoint origin{0, 0};
        NWClientToScreen(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement()), &origin);
        // The first tab starts at the control's left, the second ends where the
        // tabs' widths add up to.
        const int left = origin.x + tabs->GetWinXOff();
        at = {tab == 0 ? left + 20 : left + tabs->GetTabsWidth() - 15, origin.y + tabs->GetWinYOff() + 10};
        return true;
      },
      false);
  if (!placed) return false;
  person.Click(at.x, at.y);
  return Person::WaitUntil(
      [&] { return screenperson::OnProgramOr([&] { return View()->GetCurrentTab() == tab; }, false); },
      std::chrono::seconds(5));
}

// The row's menu opened with a right click; false when none opened.
bool OpenMenu(const Person& person, const std::string& kind) {
  if (!ShowTab(person, TabOf(kind))) return false;
  NWPoint at{};
  if (!PointAt(kind, &at)) return false;
  person.Click(at.x, at.y, 3);
  return screenmenus::WaitForMenuDepth(1) && screenperson::OnProgramOr([&] { return MenuOf(kind) != nullptr; }, false);
}

std::vector<Entry> EntriesOf(const std::string& kind) {
  return screenperson::OnProgramOr(
      [&] {
        std::vector<Entry> entries;
        if (const WUXParent* menu = MenuOf(kind)) screenmenus::ListEntries(menu, {}, &entries);
        return entries;
      },
      std::vector<Entry>{});
}

// ---- the scene ----

struct Scene {
  TempDir dir;
  TYRNProject* project = nullptr;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  TYRNMapVectorLayer* vector = nullptr;
  std::string shapes;
  int segment = 0;
  double overview = 0, zoomed = 0;
  int symbols = 0;
  int selectable = 0;
} gScene;

TYRNMap* MainMap() { return gScene.map; }
TYRNMapArea* MainArea() { return gScene.area; }
TYRNMapVectorLayer* MainVector() { return gScene.vector; }

bool Exists(const std::string& path);

// What another reader of the file finds there; -1 while there is no file.
FILE* OpenForReading(const std::string& path) {
  if (!Exists(path)) return nullptr;
  FILE* fp = nullptr;
  IMPWithoutFatal([&] { return (fp = GDBOpen(path.c_str(), "r")) != nullptr; });
  return fp;
}

int ShapeCountOnDisk() {
  FILE* fp = OpenForReading(gScene.shapes);
  if (!fp) return -1;
  GDBLayer_t* layer = GDBGetLayer(fp, gScene.segment);
  const int count = layer ? static_cast<int>(shapefilefixture::ShapeIds(layer).size()) : -1;
  GDBClose(fp);
  return count;
}

int SegmentsOnDisk(const std::string& path, int type) {
  FILE* fp = OpenForReading(path);
  if (!fp) return -1;
  int count = 0;
  for (int segment = GDBSegNext(fp, type, 0); segment > 0; segment = GDBSegNext(fp, type, segment)) ++count;
  GDBClose(fp);
  return count;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// Whether the view shows the main area whole: the area's paper rectangle,
// in the view's pixels, lies inside what the view shows and fills it
// across or down (a pixel or two of rounding either way).
bool ShowsWholeArea() {
  TYRNWUXView* view = ViewerWindow() ? ViewerWindow()->GetView() : nullptr;
  TYRNViewLayer* layer = view ? view->GetViewLayerRef() : nullptr;
  if (!layer || !MainArea()) return false;
  const ANCRect paper = MainArea()->GetPaperRect();
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  layer->MapToRaster(paper.x0, paper.y0, &x0, &y0);
  layer->MapToRaster(paper.x1, paper.y1, &x1, &y1);
  const double left = std::min(x0, x1), right = std::max(x0, x1), top = std::min(y0, y1), bottom = std::max(y0, y1);
  const XOMRect port = view->GetViewport();
  const double slack = 2;
  const bool inside = left >= port.x - slack && top >= port.y - slack && right <= port.x + port.width + slack &&
                      bottom <= port.y + port.height + slack;
  const bool fills =
      std::fabs((right - left) - port.width) <= slack || std::fabs((bottom - top) - port.height) <= slack;
  return inside && fills;
}

double Resolution() {
  TYRNWUXView* view = ViewerWindow() ? ViewerWindow()->GetView() : nullptr;
  return view ? view->GetResolution() : 0;
}

// ---- the table ----

enum Kind {
  kGreyed,   // insensitive: its rule says it cannot run now
  kOpens,    // a window of the title shows
  kDoes,     // the work shows in the program's state and on the disk
  kRenames,  // the row's label opens for typing and takes what is typed
  kNames,    // a file selector of the title takes a name typed into it,
             // and the work is done with the file of that name
  kAsks,     // each question in turn, shown with one of its titles, is
             // answered with its keys, and the work is done
};

// A question a step is asked: the titles it may show ("|" between them)
// and the keys that answer it.
struct Question {
  std::string titles;
  std::vector<KeySym> keys;
};

struct Step {
  std::string row;
  std::vector<std::string> path;
  Kind kind;
  std::string title;
  // Run on the program's thread before the menu opens (may be null), and
  // then until the work is done.
  std::function<void()> before;
  std::function<bool()> done;
  std::string typed;
  std::vector<Question> questions;
};

Step Greyed(const std::string& row, std::vector<std::string> path) {
  return {row, std::move(path), kGreyed, "", {}, {}, "", {}};
}
Step Opens(const std::string& row, std::vector<std::string> path, const std::string& title) {
  return {row, std::move(path), kOpens, title, {}, {}, "", {}};
}
Step Does(const std::string& row, std::vector<std::string> path, std::function<bool()> done,
          std::function<void()> before = {}) {
  return {row, std::move(path), kDoes, "", std::move(before), std::move(done), "", {}};
}
Step Renames(const std::string& row, std::vector<std::string> path) {
  return {row, std::move(path), kRenames, "", {}, {}, "", {}};
}
Step Names(const std::string& row, std::vector<std::string> path, const std::string& title, const std::string& typed,
           std::function<bool()> done) {
  return {row, std::move(path), kNames, title, {}, std::move(done), typed, {}};
}
Step Asks(const std::string& row, std::vector<std::string> path, std::vector<Question> questions,
          std::function<bool()> done, std::function<void()> before = {}) {
  return {row, std::move(path), kAsks, "", std::move(before), std::move(done), "", std::move(questions)};
}

// The rows counted before a step, for the steps that add or take rows.
std::map<std::string, int>& Counts() {
  static std::map<std::string, int> counts;
  return counts;
}
std::function<void()> Count(const char* kind) {
  return [kind] { Counts()[kind] = CountRows(kind); };
}
std::function<bool()> Grew(const char* kind, int by) {
  return [kind, by] { return CountRows(kind) == Counts()[kind] + by; };
}

// The raster layer's enhancement became the kind.
std::function<bool()> Enhanced(int kind) {
  return [kind] { return RasterRow() && RasterRow()->GetEnhancementKind() == kind; };
}

// The layer of the first vector layer's row (the steps' row), or null.
TYRNMapVectorLayer* VectorRow() {
  GenericItem* row = RowOf("vector layer");
  return row ? dynamic_cast<TYRNMapVectorLayer*>(row->GetObject()) : nullptr;
}

// The vector layer's colour became the named one.
std::function<bool()> Coloured(const char* name) {
  return [name] {
    XOMColor wanted;
    TYRNColor* now = VectorRow() ? VectorRow()->GetColor() : nullptr;
    unsigned char r = 0, g = 0, b = 0;
    if (!now || !wanted.SetByName(name)) return false;
    now->GetRGBColor(&r, &g, &b);
    return r == wanted.GetRed() && g == wanted.GetGreen() && b == wanted.GetBlue();
  };
}

std::vector<Step> Table() {
  const std::string rep = gScene.dir.file("Symbols of the north.rst"), sym = gScene.dir.file("Marks.v2.sym");
  return {
      // The maps tree's own menu, from a click below its rows.
      Greyed("maps tree", {"Paste"}),
      Opens("maps tree", {"Save Project"}, "File To Save"),
      Opens("maps tree", {"Save Project As..."}, "File To Save"),
      Opens("maps tree", {"Open..."}, "File Selection"),
      Opens("maps tree", {"Layer Manager..."}, "Layer Manager"),
      Does("maps tree", {"New Map"}, Grew("other map", 1), Count("other map")),
      // A map's row; the map made above takes the steps that take a map
      // away, and copies of the main map and its area come back by paste.
      Does("map", {"New Area"}, Grew("other area", 1), Count("other area")),
      Greyed("map", {"Paste"}),
      Does("map", {"Copy"}, [] { return true; }),
      Does("maps tree", {"Paste"}, Grew("other map", 1), Count("other map")),
      Does("other map", {"Cut"}, Grew("other map", -1), Count("other map")),
      // Of the copy's layers only the image's counts as changed (the vector
      // layer has no edits yet): one question, and No drops the copy's
      // changes alone.
      Asks("other map", {"Remove"}, {{"Modified Layer Detected", {XK_Tab, XK_Return}}}, Grew("other map", -1),
           Count("other map")),
      Renames("map", {"Rename"}),
      Does("map", {"Representation", "New"}, Grew("style table", 1), Count("style table")),
      Opens("map", {"Representation", "Load..."}, "Select a rst"),
      Opens("map", {"Properties..."}, "Map Properties"),
      // An area's row.
      Opens("area", {"Add Layer..."}, "Add Layer Wizard"),
      Opens("area", {"New Raster Layer..."}, "New Raster Layer"),
      Opens("area", {"New Vector Layer..."}, "New Vector Layer"),
      Opens("area", {"New Bitmap..."}, "New Bitmap"),
      Greyed("area", {"Paste"}),
      Does("other area", {"Cut"}, Grew("other area", -1), Count("other area")),
      Does("map", {"Paste"}, Grew("other area", 1), Count("other area")),
      Does("area", {"Copy"}, [] { return true; }),
      Does("map", {"Paste"}, Grew("other area", 1), Count("other area")),
      Does("other area", {"Remove"}, Grew("other area", -1), Count("other area")),
      Renames("area", {"Rename"}),
      Greyed("area", {"Surround..."}),
      Does("area", {"Create", "Border"}, Grew("surround element", 1), Count("surround element")),
      Does("area", {"Create", "Grid"}, Grew("surround element", 1), Count("surround element")),
      Does("area", {"Create", "Title"}, Grew("surround element", 1), Count("surround element")),
      Does("area", {"Create", "Scale Bar"}, Grew("surround element", 1), Count("surround element")),
      Does("area", {"Create", "North Arrow"}, Grew("surround element", 1), Count("surround element")),
      Does("area", {"Create", "Legend"}, Grew("surround element", 1), Count("surround element")),
      Does("area", {"Create", "Logo"}, Grew("surround element", 1), Count("surround element")),
      Does("area", {"Create", "Neatline"}, Grew("surround element", 1), Count("surround element")),
      Greyed("area", {"Create", "Neatline"}),
      Opens("area", {"Street Index..."}, "Indexation"),
      // Zoomed in four times first (the view's resolution is its pixels per
      // raster unit): the entry brings the whole area back.
      Does(
          "area", {"Zoom to Overview of Area"}, [] { return Resolution() < gScene.zoomed / 2 && ShowsWholeArea(); },
          [] {
            ViewerWindow()->GetView()->GetZoomer()->ZoomByFactor(4.0);
            gScene.zoomed = Resolution();
          }),
      Opens("area", {"Properties..."}, "Area Properties"),
      // The layers' rows: the vector layer's copy comes back by paste, the
      // changes of its shapes reach the file.
      Greyed("vector layer", {"Paste"}),
      Greyed("raster layer", {"Paste"}),
      Greyed("vector layer", {"Save Layer"}),
      Does(
          "vector layer", {"Save Layer"}, [] { return ShapeCountOnDisk() == 2; },
          [] {
            const shapefilefixture::Shape square = shapefilefixture::Square(2);
            gScene.vector->AddShape(-1, static_cast<int>(square.size()), square.data(), nullptr, 0);
          }),
      Opens("vector layer", {"Save Layer As..."}, "Save As"),
      Does("vector layer", {"Copy"}, [] { return true; }),
      Does("area", {"Paste"}, Grew("vector layer", 1), Count("vector layer")),
      Renames("vector layer", {"Rename"}),
      Opens("vector layer", {"Properties..."}, "Vector Layer Properties"),
      Does(
          "vector layer", {"Selectable Layer"},
          [] { return VectorRow() && VectorRow()->IsSelectable() != gScene.selectable; },
          [] { gScene.selectable = VectorRow() ? VectorRow()->IsSelectable() : -1; }),
      // Their commands come with the shape selection tools.
      Greyed("vector layer", {"Select all shapes"}),
      Greyed("vector layer", {"Unselect all shapes"}),
      Does(
          "vector layer", {"Zoom to Overview of Layer"}, [] { return Resolution() < gScene.zoomed / 2; },
          [] {
            ViewerWindow()->GetView()->GetZoomer()->ZoomByFactor(4.0);
            gScene.zoomed = Resolution();
          }),
      Does("vector layer", {"Color", "Red"}, Coloured("Red")),
      Does("vector layer", {"Color", "Blue"}, Coloured("Blue")),
      Does("vector layer", {"Color", "Green"}, Coloured("Green")),
      Does("vector layer", {"Color", "Pink"}, Coloured("Pink")),
      Does("vector layer", {"Color", "Yellow"}, Coloured("Yellow")),
      Does("vector layer", {"Color", "Cyan"}, Coloured("Cyan")),
      // The layer-colour panel comes with its own commands.
      Greyed("vector layer", {"Color", "More..."}),
      // The scene shows no legend rows to switch.
      Greyed("vector layer", {"Legend Items", "Visible"}),
      Greyed("vector layer", {"Legend Items", "Non-Visible"}),
      Opens("vector layer", {"Attribute Table..."}, "Attribute Manager*"),
      // The scene's layer has no style table of its own to edit.
      Greyed("vector layer", {"Representation Editor..."}),
      Does("other vector layer", {"Cut"}, Grew("vector layer", -1), Count("vector layer")),
      Does("area", {"Paste"}, Grew("vector layer", 1), Count("vector layer")),
      Does("other vector layer", {"Remove Layer"}, Grew("vector layer", -1), Count("vector layer")),
      // Shown from a file made just before the start, the image's layer
      // counts as changed until it is saved.
      Does("raster layer", {"Save Layer"}, [] { return RasterRow() && !RasterRow()->IsModified(); }),
      Does("raster layer", {"Copy"}, [] { return true; }),
      Opens("raster layer", {"Save Layer As..."}, "Save As"),
      Does("raster layer", {"Cut"}, Grew("raster layer", -1), Count("raster layer")),
      Does("area", {"Paste"}, Grew("raster layer", 1), Count("raster layer")),
      Renames("raster layer", {"Rename"}),
      Opens("raster layer", {"Properties..."}, "RGB Layer Properties"),
      Does(
          "raster layer", {"Zoom to Overview of Layer"},
          [] { return Resolution() < gScene.zoomed / 2 && ShowsWholeArea(); },
          [] {
            ViewerWindow()->GetView()->GetZoomer()->ZoomByFactor(4.0);
            gScene.zoomed = Resolution();
          }),
      Does(
          "raster layer", {"Zoom Layer 1:1"}, [] { return std::fabs(Resolution() - gScene.zoomed) > 1e-9; },
          [] { gScene.zoomed = Resolution(); }),
      Does("raster layer", {"Enhance", "Linear"}, Enhanced(2)),
      Does("raster layer", {"Enhance", "Root"}, Enhanced(4)),
      Does("raster layer", {"Enhance", "Adaptive"}, Enhanced(11)),
      Does("raster layer", {"Enhance", "Equalization"}, Enhanced(3)),
      Does("raster layer", {"Enhance", "Infrequency"}, Enhanced(5)),
      Does("raster layer", {"Enhance", "No Enhancement"}, Enhanced(1)),
      Opens("raster layer", {"Enhance", "Histograms (LUT)..."}, "Multi Histogram Display|Histogram Display"),
      // The other tool panels come with the raster tools.
      Opens("raster layer", {"Filter..."}, "Filter:*"),
      Greyed("raster layer", {"Numeric Values..."}),
      Opens("raster layer", {"Histograms..."}, "Multi Histogram Display|Histogram Display"),
      Opens("raster layer", {"Spectral Plot..."}, "Spectra Plotting*"),
      Opens("raster layer", {"Scatter Plot..."}, "Scatter Plot"),
      Opens("raster layer", {"Profile..."}, "Profile Table|Profile Graph"),
      // The test installation carries the OpenGL renderer: the cube viewer
      // opens on the layer, its loading monitor showing first while the
      // cube is read.
      Opens("raster layer", {"Cube Viewer..."}, "3-D Data Cube Viewer - *|Progress Monitor"),
      Opens("raster layer", {"Image Classification", "Supervised Classification..."}, "Session Selection"),
      Opens("raster layer", {"Image Classification", "Unsupervised Classification..."}, "Session Selection"),
      // The style table's row.
      Opens("style table", {"Representation Editor..."}, "Representation Editor - *"),
      Does("style table", {"Set As Map's Default"},
           [] { return StyleTable() && MainMap()->GetDefaultRSTId() == StyleTable()->GetRSTIndex(); }),
      // A table never saved is named in the save-as window either way.
      Opens("style table", {"Save"}, "Save As"),
      Opens("style table", {"Save As..."}, "Save As"),
      // The map's new table is a thematic display's, whose symbol files the
      // tree keeps to itself.
      Does(
          "style table", {"Symbol File", "New Symbol Set"},
          [] { return SymbolFilesOfStyleTable() == gScene.symbols + 1; },
          [] { gScene.symbols = SymbolFilesOfStyleTable(); }),
      Opens("style table", {"Symbol File", "Link Symbol Set..."}, "Select Symbol Dataset"),
      Renames("style table", {"Rename"}),
      Opens("style table", {"Properties..."}, "RST Properties"),
      // Never saved, and with the symbol set made above: the user is asked
      // about both first; No takes them without saving.
      Asks("style table", {"Remove from Map"},
           {{"New Representation Detected", {XK_Tab, XK_Return}}, {"New Symbols Detected", {XK_Tab, XK_Return}}},
           Grew("style table", -1), Count("style table")),
      // The surround's rows.
      Greyed("surround", {"Surround..."}),
      Greyed("surround", {"Create", "Neatline"}),
      Does("surround", {"Create", "Grid"}, Grew("surround element", 1), Count("surround element")),
      Does("surround", {"Create", "Border"}, Grew("surround element", 1), Count("surround element")),
      Does("surround", {"Create", "Legend"}, Grew("surround element", 1), Count("surround element")),
      Does("surround", {"Create", "Logo"}, Grew("surround element", 1), Count("surround element")),
      Does("surround", {"Create", "North Arrow"}, Grew("surround element", 1), Count("surround element")),
      Does("surround", {"Create", "Scale Bar"}, Grew("surround element", 1), Count("surround element")),
      Does("surround", {"Create", "Title"}, Grew("surround element", 1), Count("surround element")),
      Does("surround", {"Surround Items", "Hide Surround"},
           [] { return RowOf("surround element") && !RowOf("surround element")->IsChecked(); }),
      Does("surround", {"Surround Items", "Show Surround"},
           [] { return RowOf("surround element") && RowOf("surround element")->IsChecked(); }),
      Renames("surround element", {"Rename"}),
      Opens("surround element", {"Properties..."}, "Neatline"),
      Does("surround element", {"Delete Element"}, Grew("surround element", -1), Count("surround element")),
      Does("surround", {"Delete Surround"}, Grew("surround", -1), Count("surround")),
      // The files tree's own menu, and the files' rows.
      Opens("files tree", {"Add File to Project..."}, "File Selection"),
      Opens("files tree", {"Data Merge..."}, "Data Merge Wizard-Step 1 of 3 - Choose Input Layer"),
      Opens("files tree", {"Utility", "Import..."}, "Import File"),
      Opens("files tree", {"Utility", "Link..."}, "Create ZYQDSK Link"),
      Opens("files tree", {"Utility", "Export", "Export..."}, "Translate (Export) File"),
      Opens("files tree", {"Utility", "Export", "Transfer Layers..."}, "Transfer Layers"),
      Opens("files tree", {"Utility", "Reproject..."}, "Reproject"),
      Opens("files tree", {"Utility", "Subset..."}, "Clipping/Subsetting"),
      Names("files tree", {"New Representation File..."}, "File Selection", rep,
            [rep] { return Exists(rep) && CountRows("representation files") == 1; }),
      Names("files tree", {"New Symbol File..."}, "File Selection", sym,
            [sym] { return SegmentsOnDisk(sym, 116) == 1; }),
      Greyed("vector file", {"Save"}),
      Opens("vector file", {"Translate (Export)..."}, "Translate (Export) File"),
      Greyed("vector file", {"New", "Raster Layer..."}),
      Does("vector file", {"New", "Vector Layer"}, [] { return SegmentsOnDisk(gScene.shapes, 116) == 2; }),
      Opens("vector file", {"New", "Combined Vector Layer..."}, "Combined Layer - *"),
      Does("vector file", {"New", "Bitmap Layer"}, [] { return SegmentsOnDisk(gScene.shapes, 101) == 1; }),
      Does("vector file", {"New", "LUT Layer"}, [] { return SegmentsOnDisk(gScene.shapes, 170) == 1; }),
      Does("vector file", {"New", "PCT Layer"}, [] { return SegmentsOnDisk(gScene.shapes, 171) == 1; }),
      // Its new layers changed it; saved, it is as the disk has it.
      Does("vector file", {"Save"},
           [] {
             auto* file = dynamic_cast<TYRNFileNodeTI*>(RowOf("vector file"));
             return file && !file->IsModified();
           }),
      Opens("image file", {"Tile Window"}, "Tile Window"),
      Greyed("image file", {"Build Overviews..."}),
      // The image has none.
      Greyed("image file", {"Delete Overviews"}),
      Opens("image file", {"Properties..."}, "File Properties"),
      Opens("image file", {"Delete"}, "Warning"),
      Opens("vector file", {"Tile Window"}, "Tile Window"),
      Greyed("vector file", {"Build Overviews..."}),
      Greyed("vector file", {"Delete Overviews"}),
      Opens("vector file", {"Properties..."}, "File Properties"),
      // A map layer draws from it.
      Opens("vector file", {"Delete"}, "Warning"),
      Does("vector file", {"Remove"}, Grew("vector file", -1), Count("vector file")),
      Opens("representation files", {"Open ..."}, "File Selection"),
      Opens("representation files", {"New Representation File..."}, "File Selection"),
      Opens("representation files", {"New Symbol File..."}, "File Selection"),
      // The image's layer, saved above, goes without a question; then the
      // image file's own entries, down to its closing while the view still
      // holds the drawing chain that read it.
      Does("raster layer", {"Remove Layer"}, Grew("raster layer", -1), Count("raster layer")),
      Opens("image file", {"Translate (Export)..."}, "Translate (Export) File"),
      Greyed("image file", {"New", "Raster Layer..."}),
      Does("image file", {"New", "Vector Layer"},
           [] { return SegmentsOnDisk(gScene.dir.file("scene.zyq"), 116) == 1; }),
      Opens("image file", {"New", "Combined Vector Layer..."}, "Combined Layer - *"),
      Does("image file", {"New", "Bitmap Layer"},
           [] { return SegmentsOnDisk(gScene.dir.file("scene.zyq"), 101) == 1; }),
      Does("image file", {"New", "LUT Layer"}, [] { return SegmentsOnDisk(gScene.dir.file("scene.zyq"), 170) == 1; }),
      Does("image file", {"New", "PCT Layer"}, [] { return SegmentsOnDisk(gScene.dir.file("scene.zyq"), 171) == 1; }),
      Does("image file", {"Save"},
           [] {
             auto* file = dynamic_cast<TYRNFileNodeTI*>(RowOf("image file"));
             return file && !file->IsModified();
           }),
      Does("image file", {"Remove"}, Grew("image file", -1), Count("image file")),
      // Last: a new project takes the place of this one, once the layers
      // changed or never saved and then the project were asked about.
      {"maps tree",
       {"New Project"},
       kOpens,
       "Modified Layers Detected|Modified Layer Detected|New Layers Detected|New Layer Detected|Save Project",
       {},
       {},
       "",
       {}},
  };
}

// Whether the title is one of those a step names ("|" between them); one
// ending in "*" names the titles that begin with the rest, for those that
// end in the name of what they show.
bool TitleIsOneOf(const std::string& titles, const std::string& title) {
  if (title.empty()) return false;
  size_t from = 0;
  while (from <= titles.size()) {
    const size_t bar = std::min(titles.find('|', from), titles.size());
    const std::string named = titles.substr(from, bar - from);
    if (!named.empty() && named.back() == '*' ? title.rfind(named.substr(0, named.size() - 1), 0) == 0 : named == title)
      return true;
    from = bar + 1;
  }
  return false;
}

const char* KindName(Kind kind) {
  static const char* const names[] = {"greyed", "opens", "does", "renames", "names", "asks"};
  return names[kind];
}

// The entries each row's menu showed, the first time it opened.
std::map<std::string, std::vector<Entry>>& Seen() {
  static std::map<std::string, std::vector<Entry>> seen;
  return seen;
}

// One step of the table as a person takes it; what it opened goes again,
// down to the windows shown at the start.
void Take(const Person& person, const Step& step, const std::vector<Shown>& start) {
  SCOPED_TRACE(step.row + ": " + Entry{step.path}.Joined() + " (" + KindName(step.kind) + ")");
  const std::vector<Shown> before = person.Windows();
  // Whatever the step left open goes, also when it failed.
  struct Cleanup {
    const Person& person;
    const std::vector<Shown>& start;
    ~Cleanup() { screenmenus::TakeDown(person, start); }
  } cleanup{person, start};
  if (step.before)
    ASSERT_TRUE(screenperson::OnProgramOr([&] { return step.before(), true; }, false)) << "the program is held";
  ASSERT_TRUE(OpenMenu(person, step.row)) << "no menu opened";
  if (!Seen().count(MenuKindOf(step.row))) Seen()[MenuKindOf(step.row)] = EntriesOf(step.row);
  const std::function<const WUXParent*()> menu = [&] { return MenuOf(step.row); };
  bool found = false, sensitive = false;
  screenperson::OnProgramOr(
      [&] {
        int place = -1;
        const WUXParent* root = menu();
        const WUXElement* entry = root ? screenmenus::FindEntry(root, step.path, 0, &place) : nullptr;
        found = entry != nullptr;
        sensitive = entry && entry->IsSensitive();
        return true;
      },
      false);
  ASSERT_TRUE(found) << "the menu has no such entry";
  if (step.kind == kGreyed) {
    EXPECT_FALSE(sensitive) << "the entry can be chosen";
    return;
  }
  ASSERT_TRUE(sensitive) << "the entry is greyed";
  ASSERT_TRUE(screenmenus::Choose(person, menu, step.path)) << "the entry could not be chosen";
  switch (step.kind) {
    case kOpens: {
      const std::string title = screenmenus::NewWindowTitle(person, before);
      // One of the titles the step names.
      EXPECT_TRUE(TitleIsOneOf(step.title, title)) << title;
      break;
    }
    case kDoes:
      EXPECT_TRUE(
          Person::WaitUntil([&] { return screenperson::OnProgramOr(step.done, false); }, std::chrono::seconds(15)))
          << "the work was not done; a window shows: "
          << screenmenus::NewWindowTitle(person, before, std::chrono::seconds(1));
      break;
    case kRenames: {
      const bool editing = Person::WaitUntil(
          [&] {
            return screenperson::OnProgramOr(
                [&] {
                  GenericItem* row = RowOf(step.row);
                  return row && row->GetTree()->GetMode() == YXTModeEdit;
                },
                false);
          },
          std::chrono::seconds(5));
      EXPECT_TRUE(editing) << "no label opened for typing";
      if (!editing) break;
      person.Key(XK_End);
      person.Type("X");
      person.Key(XK_Return);
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            return screenperson::OnProgramOr(
                [&] {
                  const std::string label = Label(RowOf(step.row));
                  return !label.empty() && label.back() == 'X';
                },
                false);
          },
          std::chrono::seconds(5)))
          << "the label did not take the typing: "
          << screenperson::OnProgramOr([&] { return Label(RowOf(step.row)); }, std::string());
      break;
    }
    case kAsks: {
      // Each question in turn: a window with one of its titles, other than
      // the one answered before it.
      Window answered = 0;
      for (const Question& q : step.questions) {
        Shown question{};
        Person::WaitUntil(
            [&] {
              for (const Shown& s : person.Windows())
                if (s.xid != answered && TitleIsOneOf(q.titles, s.title)) question = s;
              return question.xid != 0;
            },
            std::chrono::seconds(20));
        ASSERT_NE(question.xid, 0u) << "no question titled " << q.titles << "; a window shows: "
                                    << screenmenus::NewWindowTitle(person, before, std::chrono::seconds(1));
        // Typed once the question has the keys, as a person waits for it.
        EXPECT_TRUE(Person::WaitUntil([&] { return person.HasFocus(question); }, std::chrono::seconds(10)))
            << q.titles << " never took the keys";
        for (KeySym key : q.keys) person.Key(key);
        answered = question.xid;
      }
      EXPECT_TRUE(
          Person::WaitUntil([&] { return screenperson::OnProgramOr(step.done, false); }, std::chrono::seconds(15)))
          << "the answer did not do the work; a window shows: "
          << screenmenus::NewWindowTitle(person, before, std::chrono::seconds(1));
      break;
    }
    case kNames: {
      const Shown selector = person.WaitForWindow(step.title);
      ASSERT_NE(selector.xid, 0u) << "no file selector titled " << step.title;
      // The name goes into the field that has the focus, then Return,
      // which presses OK wherever the selector's extra buttons put it.
      person.Type(step.typed);
      person.Key(XK_Return);
      EXPECT_TRUE(
          Person::WaitUntil([&] { return screenperson::OnProgramOr(step.done, false); }, std::chrono::seconds(15)))
          << "nothing was made of " << step.typed;
      break;
    }
    default:
      break;
  }
}

// The program on an image with a vector layer over it, drawn.
void StartScene() {
  SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
  ASSERT_NE(programstart::StartOnNewImage(gScene.dir, 8, 8, 3), nullptr);
  gScene.project = ViewerProject();
  gScene.map = ViewerCurrentMap();
  gScene.area = gScene.map->GetCurrentArea();
  std::vector<int> segments;
  gScene.shapes =
      shapefilefixture::WriteShapeFile(gScene.dir, "shapes.zyq", {{shapefilefixture::Square(1)}}, &segments);
  gScene.segment = segments[0];
  gScene.vector = shapefilefixture::ShowLayer(gScene.project, gScene.map, gScene.area, gScene.shapes, gScene.segment);
  ASSERT_TRUE(programstart::PumpUntil([] {
    return NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement())) != 0 &&
           !ViewerWindow()->GetView()->IsRasterSizePending();
  }));
  programstart::Settle();
  gScene.overview = Resolution();
  // The questions about a map's or a layer's unsaved layers wait in loops
  // of their own, where only the screen's pump shows them and brings the
  // person's input; the program's own start installs it, this process took
  // its dispatcher from the test program.
  gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
}

// A click selects the row; Shift+F10, and the keyboard's menu key, then
// open the row's own menu just below it, as a right click on it does.
TEST(TreePopupsOnX, ShiftF10AndTheMenuKeyOpenTheSelectedRowsMenuBelowIt) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartScene();
    if (::testing::Test::HasFatalFailure()) return;
    WithPerson([](const Person& p) {
      screenperson::OnProgram([] { MainMap()->NewRST(1, 1, 1); });
      for (const char* kind : {"map", "area", "vector layer", "raster layer", "style table"}) {
        SCOPED_TRACE(kind);
        if (!ShowTab(p, TabOf(kind))) {
          ADD_FAILURE() << "the tab did not show";
          continue;
        }
        NWPoint at{};
        if (!PointAt(kind, &at)) {
          ADD_FAILURE() << "no such row";
          continue;
        }
        // One click: a second on a selected row opens its label for typing.
        p.Click(at.x, at.y);
        const bool selected = Person::WaitUntil(
            [&] {
              return screenperson::OnProgramOr(
                  [&] {
                    GenericItem* row = RowOf(kind);
                    return row && row->IsSelected();
                  },
                  false);
            },
            std::chrono::seconds(5));
        EXPECT_TRUE(selected) << "the click did not select the row";
        // The keys go where the server puts the focus, which follows the
        // click a little later.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (const bool menuKey : {false, true}) {
          SCOPED_TRACE(menuKey ? "the menu key" : "Shift+F10");
          const void* before = screenperson::OnProgramOr([&] { return static_cast<const void*>(MenuOf(kind)); },
                                                         static_cast<const void*>(nullptr));
          if (menuKey)
            p.Key(XK_Menu);
          else
            p.Key(XK_F10, true);
          if (!screenmenus::WaitForMenuDepth(1)) {
            ADD_FAILURE() << "no menu opened";
            continue;
          }
          NWRect menu{};
          int rowBottom = 0;
          const bool own = screenperson::OnProgramOr(
              [&] {
                GenericItem* row = RowOf(kind);
                const WUXParent* built = MenuOf(kind);
                if (!row || !built || built == before) return false;
                rowBottom = OnScreen(row->GetTree(), 0, row->GetYPos() + row->GetYSize()).y;
                return NWGetWindowRect(NWTestMenuWindow(0), &menu) != 0;
              },
              false);
          EXPECT_TRUE(own) << "the open menu is not the row's own";
          if (own) EXPECT_NEAR(menu.top, rowBottom, 8) << "the menu is not just below the row";
          p.Key(XK_Escape);
          EXPECT_TRUE(Person::WaitUntil([] { return screenmenus::MenuDepth() == 0; }, std::chrono::seconds(5)));
        }
      }
    });
  });
}

// The image file's row, "Properties..." chosen in its menu: the file's
// properties window shows what the file is and holds.
TEST(TreePopupsOnX, TheFileRowsPropertiesShowTheFilesFacts) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartScene();
    if (::testing::Test::HasFatalFailure()) return;
    WithPerson([](const Person& p) {
      const std::vector<Shown> before = p.Windows();
      ASSERT_TRUE(OpenMenu(p, "image file")) << "no menu opened";
      ASSERT_TRUE(screenmenus::Choose(p, [] { return MenuOf("image file"); }, {"Properties..."}));
      ASSERT_EQ(screenmenus::NewWindowTitle(p, before), "File Properties");
      const auto text = [](const char* name) {
        return screenperson::OnProgramOr(
            [&] {
              auto* row = dynamic_cast<TYRNFileNodeTI*>(RowOf("image file"));
              TYRNFile* file = row ? row->GetFile() : nullptr;
              auto* panel =
                  file ? dynamic_cast<TYRNGatewayPropertiesPanel*>(file->GetNamedChild("Properties")) : nullptr;
              return panel ? panel->TextOf(name) : std::string("no panel");
            },
            std::string("no answer"));
      };
      EXPECT_EQ(text("RasterSizeL"), "8P by 8L");
      EXPECT_NE(text("PathInfoL").find("scene.zyq"), std::string::npos) << text("PathInfoL");
      EXPECT_NE(text("DiskSizeInfoL").find(" bytes)"), std::string::npos) << text("DiskSizeInfoL");
      EXPECT_EQ(text("IntLeavTypeL"), "Band");
      screenmenus::TakeDown(p, before);
    });
  });
}

// The same window's Projection tab, clicked: the georeferencing editor
// comes up on the screen showing the file's own system.
TEST(TreePopupsOnX, TheFilePropertiesProjectionTabShowsTheFilesGeoreferencing) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartScene();
    if (::testing::Test::HasFatalFailure()) return;
    WithPerson([](const Person& p) {
      const std::vector<Shown> before = p.Windows();
      ASSERT_TRUE(OpenMenu(p, "image file")) << "no menu opened";
      ASSERT_TRUE(screenmenus::Choose(p, [] { return MenuOf("image file"); }, {"Properties..."}));
      ASSERT_EQ(screenmenus::NewWindowTitle(p, before), "File Properties");
      const auto panel = [] {
        auto* row = dynamic_cast<TYRNFileNodeTI*>(RowOf("image file"));
        TYRNFile* file = row ? row->GetFile() : nullptr;
        return file ? dynamic_cast<TYRNGatewayPropertiesPanel*>(file->GetNamedChild("Properties")) : nullptr;
      };
      NWPoint tab{};
      ASSERT_TRUE(Person::WaitUntil(
          [&] {
            return screenperson::OnProgramOr(
                [&] {
                  TYRNGatewayPropertiesPanel* shown = panel();
                  YXTTabControl* tabs = shown ? shown->GetTabControl() : nullptr;
                  return tabs && onscreen::TabOnScreen(tabs, 3, &tab);
                },
                false);
          },
          std::chrono::seconds(10)));
      p.Click(tab.x, tab.y);
      ASSERT_TRUE(Person::WaitUntil(
          [&] {
            return screenperson::OnProgramOr(
                [&] {
                  TYRNGatewayPropertiesPanel* shown = panel();
                  NWPoint at{};
                  return shown && shown->GetTabControl()->GetSelectedTabIndex() == 3 &&
                         screenperson::ElementOnScreen(shown->GetGeorefEditor()->GetGeoInfo()->systemField, 4, 4, &at);
                },
                false);
          },
          std::chrono::seconds(10)))
          << "the Projection tab did not come up";
      EXPECT_TRUE(screenperson::OnProgramOr(
          [&] {
            TYRNGatewayPropertiesPanel* shown = panel();
            auto* file = dynamic_cast<TYRNFile*>(shown ? shown->GetSubject() : nullptr);
            return file && EqualsTYRNGeoref(shown->GetGeorefEditor()->GetGeorefRecord(), file->GetGeorefRef()) &&
                   !shown->TextOf("GESystemTF").empty();
          },
          false))
          << "the editor does not show the file's georeferencing";
      screenmenus::TakeDown(p, before);
    });
  });
}

// The neatline's tab open in the program, or null.
SRDNeatlineTab* NeatlineTab() {
  std::unique_ptr<XOMBag> tabs(GetTYRNRegistry()->GetMatchingObjects(nullptr, "SRDNeatlineTab"));
  XOMIter it;
  return dynamic_cast<SRDNeatlineTab*>(it.Start(tabs.get()));
}

SRDNeatline* Neatline() {
  auto* surround = MainArea() ? dynamic_cast<SRDSurround*>(MainArea()->GetSurround()) : nullptr;
  return surround ? dynamic_cast<SRDNeatline*>(surround->GetNeatline()) : nullptr;
}

// A click on the element of the tab, once the screen shows it.
bool ClickTabElement(const Person& p, const std::function<WUXElement*(SRDNeatlineTab*)>& element) {
  NWPoint at{};
  const bool shown = Person::WaitUntil(
      [&] {
        return screenperson::OnProgramOr(
            [&] {
              SRDNeatlineTab* tab = NeatlineTab();
              WUXElement* shownElement = tab ? element(tab) : nullptr;
              return shownElement && screenperson::ElementOnScreen(shownElement, 6, 6, &at);
            },
            false);
      },
      std::chrono::seconds(10));
  if (shown) p.Click(at.x, at.y);
  return shown;
}

// The area row's Create, Neatline; then the neatline row's Properties:
// distances typed into its tab and Apply move the neatline off the area
// by them in the layout.
TEST(TreePopupsOnX, TheNeatlinesTabMovesTheNeatlineByTheTypedDistances) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartScene();
    if (::testing::Test::HasFatalFailure()) return;
    WithPerson([](const Person& p) {
      const std::vector<Shown> start = p.Windows();
      ASSERT_TRUE(OpenMenu(p, "area")) << "no menu opened";
      ASSERT_TRUE(screenmenus::Choose(p, [] { return MenuOf("area"); }, {"Create", "Neatline"}));
      ASSERT_TRUE(Person::WaitUntil(
          [] { return screenperson::OnProgramOr([] { return RowOf("surround element") != nullptr; }, false); },
          std::chrono::seconds(15)))
          << "no neatline row";
      ASSERT_TRUE(OpenMenu(p, "surround element")) << "no menu opened";
      ASSERT_TRUE(screenmenus::Choose(p, [] { return MenuOf("surround element"); }, {"Properties..."}));
      EXPECT_EQ(screenmenus::NewWindowTitle(p, start), "Neatline");
      const struct {
        SRDFrameTab::Side side;
        const char* typed;
      } typing[] = {{SRDFrameTab::kLeft, "7"}, {SRDFrameTab::kTop, "4.5"}};
      for (const auto& t : typing) {
        ASSERT_TRUE(ClickTabElement(p, [&](SRDNeatlineTab* tab) { return tab->GetDistanceField(t.side); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        p.Key(XK_End);
        for (int i = 0; i < 12; ++i) p.Key(XK_BackSpace);
        p.Type(t.typed);
        p.Key(XK_Tab);
      }
      ASSERT_TRUE(ClickTabElement(p, [](SRDNeatlineTab* tab) {
        return tab->GetWindow() ? tab->GetWindow()->FindElement("PropApplyB") : nullptr;
      }));
      EXPECT_TRUE(Person::WaitUntil(
          [] {
            return screenperson::OnProgramOr(
                [] {
                  SRDNeatline* neatline = Neatline();
                  return neatline && std::fabs(neatline->GetLeftSpacing() - 7) < 1e-9 &&
                         std::fabs(neatline->GetTopSpacing() - 4.5) < 1e-9;
                },
                false);
          },
          std::chrono::seconds(10)))
          << "the neatline did not take the distances";
      // The regenerated ring stands off the area by them.
      screenperson::OnProgram([] {
        SRDNeatline* neatline = Neatline();
        ASSERT_NE(neatline, nullptr);
        const ANCRect area = MainArea()->GetPaperRect();
        const ANCRect ring = neatline->GetAnchor()->GetPaperRect();
        EXPECT_NEAR(ring.x0, area.x0 - 7, 1e-6);
        // The image's ground runs down the page: the top distance shows as
        // a taller ring, whichever paper edge it lands on.
        EXPECT_NEAR((ring.y1 - ring.y0) - (area.y1 - area.y0), 4.5, 1e-6);
      });
      screenmenus::TakeDown(p, start);
      // A click on the neatline's row: the viewer, which shows an area,
      // shows the neatline's own.
      NWPoint row{};
      ASSERT_TRUE(PointAt("surround element", &row));
      p.Click(row.x, row.y);
      EXPECT_TRUE(Person::WaitUntil(
          [] {
            return screenperson::OnProgramOr(
                [] {
                  SRDNeatline* neatline = Neatline();
                  return neatline && ViewerWindow()->GetArea() &&
                         ViewerWindow()->GetArea() == neatline->GetGenerationArea();
                },
                false);
          },
          std::chrono::seconds(10)))
          << "the viewer did not go to the neatline";
    });
  });
}

// The neatline's tab, past its General page: a distance typed there is in
// the working style once the Quick Style tab is clicked, and Add QS keeps
// it as a new quick style in the kind's file on disk.
TEST(TreePopupsOnX, TheQuickStylePageKeepsTheTypedNeatlineAsANewQuickStyle) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartScene();
    if (::testing::Test::HasFatalFailure()) return;
    WithPerson([](const Person& p) {
      const std::vector<Shown> start = p.Windows();
      ASSERT_TRUE(OpenMenu(p, "area")) << "no menu opened";
      ASSERT_TRUE(screenmenus::Choose(p, [] { return MenuOf("area"); }, {"Create", "Neatline"}));
      ASSERT_TRUE(Person::WaitUntil(
          [] { return screenperson::OnProgramOr([] { return RowOf("surround element") != nullptr; }, false); },
          std::chrono::seconds(15)))
          << "no neatline row";
      ASSERT_TRUE(OpenMenu(p, "surround element")) << "no menu opened";
      ASSERT_TRUE(screenmenus::Choose(p, [] { return MenuOf("surround element"); }, {"Properties..."}));
      EXPECT_EQ(screenmenus::NewWindowTitle(p, start), "Neatline");
      ASSERT_TRUE(ClickTabElement(p, [](SRDNeatlineTab* tab) { return tab->GetDistanceField(SRDFrameTab::kLeft); }));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      p.Key(XK_End);
      for (int i = 0; i < 12; ++i) p.Key(XK_BackSpace);
      p.Type("6");
      p.Key(XK_Tab);

      NWPoint label{};
      ASSERT_TRUE(Person::WaitUntil(
          [&] {
            return screenperson::OnProgramOr(
                [&] {
                  SRDNeatlineTab* tab = NeatlineTab();
                  YXTTabControl* tabs = tab ? tab->GetTabs() : nullptr;
                  return tabs && onscreen::TabOnScreen(tabs, tabs->GetTabElementIndex("QSTSurroundElementTab"), &label);
                },
                false);
          },
          std::chrono::seconds(10)))
          << "no Quick Style tab";
      p.Click(label.x, label.y);
      int before = -1;
      ASSERT_TRUE(Person::WaitUntil(
          [&] {
            return screenperson::OnProgramOr(
                [&] {
                  SRDNeatlineTab* tab = NeatlineTab();
                  SRDQuickStyle* working = tab ? tab->GetWorkingStyle() : nullptr;
                  auto* shown = working ? dynamic_cast<SRDNeatline*>(working->GetElement()) : nullptr;
                  if (!shown || std::fabs(shown->GetLeftSpacing() - 6) > 1e-9) return false;
                  const char* row = static_cast<const char*>(tab->GetQuickStyleTable()->GetCellValue(0, 0, wuxText));
                  before = tab->GetQuickStyleList()->GetQuickStyleCount();
                  return row && std::string(row) == "Current Working Style";
                },
                false);
          },
          std::chrono::seconds(10)))
          << "the working style did not take the typed distance: "
          << screenperson::OnProgramOr(
                 [] {
                   SRDNeatlineTab* tab = NeatlineTab();
                   SRDQuickStyle* working = tab ? tab->GetWorkingStyle() : nullptr;
                   auto* shown = working ? dynamic_cast<SRDNeatline*>(working->GetElement()) : nullptr;
                   const char* row =
                       tab && tab->GetQuickStyleTable()
                           ? static_cast<const char*>(tab->GetQuickStyleTable()->GetCellValue(0, 0, wuxText))
                           : nullptr;
                   return "page " + std::to_string(tab ? tab->GetTabs()->GetSelectedTabIndex() : -9) + " list " +
                          std::to_string(tab && tab->GetQuickStyleList() ? 1 : 0) + " working " +
                          std::to_string(working ? 1 : 0) + " left " +
                          std::to_string(shown ? shown->GetLeftSpacing() : -1) + " row " + (row ? row : "-");
                 },
                 std::string("?"));
      ASSERT_TRUE(ClickTabElement(p, [](SRDNeatlineTab* tab) { return tab->GetAddQuickStyleButton(); }));
      std::string file;
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            return screenperson::OnProgramOr(
                [&] {
                  SRDNeatlineTab* tab = NeatlineTab();
                  SRDQuickStyleList* list = tab ? tab->GetQuickStyleList() : nullptr;
                  if (!list || list->GetQuickStyleCount() != before + 1) return false;
                  file = GetQuickStyleDirectory() + "/" + list->GetDefaultFileName();
                  return tab->GetQuickStyleTable()->GetPrintRows() == before + 2;
                },
                false);
          },
          std::chrono::seconds(10)))
          << "Add QS added no row";
      // The kind's file names the new style, read as plain text.
      std::string text;
      if (FILE* in = std::fopen(file.c_str(), "rb")) {
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) text.append(chunk, n);
        std::fclose(in);
      }
      EXPECT_NE(text.find("Neatline Quick Style"), std::string::npos) << file;
      screenmenus::TakeDown(p, start);
    });
  });
}

// Where an element of the save-as window shows on the screen, once it does.
bool SaveAsElementRect(const std::function<WUXElement*(LYRSaveAsPanel*)>& element, NWRect* rect) {
  return Person::WaitUntil(
      [&] {
        return screenperson::OnProgramOr(
            [&] {
              LYRSaveAsPanel* panel = LYRSaveAsPanel::Current();
              WUXElement* shown = panel ? element(panel) : nullptr;
              auto* hwnd = static_cast<NWHWND>(shown ? shown->GetNTVElement() : nullptr);
              return shown && shown->IsSensitive() && hwnd && NWGetWindowRect(hwnd, rect) != 0;
            },
            false);
      },
      std::chrono::seconds(10));
}

// In the "Save As" window that opened, for each item in turn: a click
// into the file field, the name typed, then, once the window offers the
// next step for that name, a click on Next or, on the last item, Save;
// Return to each question of the titles named, and the window gone.
void NameAndSave(const Person& p, const std::vector<std::string>& names,
                 const std::vector<std::string>& questions = {}) {
  p.WaitForWindow("Save As");
  for (size_t i = 0; i < names.size(); ++i) {
    const int item = static_cast<int>(i);
    const bool last = i + 1 == names.size();
    NWRect field{};
    ASSERT_TRUE(SaveAsElementRect(
        [item](LYRSaveAsPanel* panel) -> WUXElement* {
          LYRSaveAsEntry* shown = panel->GetCurrentItem() == item ? panel->GetItem(item) : nullptr;
          return shown ? shown->GetFileSelector()->GetTextPixmap() : nullptr;
        },
        &field));
    p.Click((field.left + field.right) / 2, (field.top + field.bottom) / 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    p.Type(names[i]);
    p.Key(XK_Return);
    NWRect button{};
    ASSERT_TRUE(SaveAsElementRect(
        [&](LYRSaveAsPanel* panel) -> WUXElement* {
          const char* typed = panel->GetItem(item)->GetFileSelector()->GetText();
          if (!typed || std::string(typed) != names[i]) return nullptr;
          return last ? panel->GetSaveButton() : panel->GetNextButton();
        },
        &button))
        << "the window did not go on for the typed name " << names[i];
    p.Click((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  }
  for (const std::string& title : questions) {
    const Shown question = p.WaitForWindow(title);
    ASSERT_NE(question.xid, 0u) << "no question " << title;
    // Answered once it has the keys, as a person waits for it.
    EXPECT_TRUE(Person::WaitUntil([&] { return p.HasFocus(question); }, std::chrono::seconds(10)))
        << title << " never took the keys";
    p.Key(XK_Return);
  }
  EXPECT_TRUE(Person::WaitUntil(
      [] { return screenperson::OnProgramOr([] { return LYRSaveAsPanel::Current() == nullptr; }, false); },
      std::chrono::seconds(20)))
      << "the window stayed";
}

// The vector layer edited (a shape added, not yet written), then its row's
// "Save Layer As...", a new file's name typed into the window and Save
// pressed: the file written holds the edit when it is opened again.
TEST(TreePopupsOnX, SaveLayerAsOfAnEditedLayerWritesAFileThatReopensWithTheEdit) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartScene();
    if (::testing::Test::HasFatalFailure()) return;
    const std::string output = gScene.dir.file("saved as.zyq");
    WithPerson([&](const Person& p) {
      const int shapes = screenperson::OnProgramOr(
          [] {
            GDBLayer_t* gdb = MainVector()->GetGDBLayer();
            const shapefilefixture::Shape square = shapefilefixture::Square(2);
            GDBSetVertices(gdb, GDBCreateShape(gdb, -1), static_cast<int>(square.size()), square.data());
            return GDBGetNumShapes(gdb);
          },
          -1);
      ASSERT_EQ(shapes, 2);
      ASSERT_TRUE(OpenMenu(p, "vector layer"));
      ASSERT_TRUE(screenmenus::Choose(p, [] { return MenuOf("vector layer"); }, {"Save Layer As..."}));
      NameAndSave(p, {output});
    });
    // The written file, read by a reader of its own.
    FILE* fp = GDBOpen(output.c_str(), "r");
    ASSERT_NE(fp, nullptr) << output;
    int found = -1;
    for (int segment = 1; segment < 64 && found < 0; ++segment)
      if (GDBLayer_t* layer = GDBGetLayer(fp, segment)) found = GDBGetNumShapes(layer);
    EXPECT_EQ(found, 2);
    GDBClose(fp);
  });
}

// The RGB layer's row: "Save Layer As...", a bitmap file's name typed and
// Save pressed; GDAL finds the three bands of the source in the file, and
// the layer now shows the file written.
TEST(TreePopupsOnX, SaveLayerAsOfTheRGBLayerWritesItsThreeBandsForGdal) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartScene();
    if (::testing::Test::HasFatalFailure()) return;
    const std::string output = gScene.dir.file("saved rgb.bmp");
    // The source's bands, as the layer reads them before the save.
    std::vector<std::vector<int>> bands;
    for (const char* port : {"RedImage", "GreenImage", "BlueImage"}) {
      auto* image = static_cast<TYRNLayer*>(RasterRow()->FindPort(port)->GetObject());
      ASSERT_NE(image, nullptr);
      std::vector<uint8_t> pixels(64);
      int channel = image->GetIndex();
      GDBByteChanIO(image->GetFilePointer(), 0, 0, 0, 8, 8, pixels.data(), 8, 8, 1, &channel);
      bands.emplace_back(pixels.begin(), pixels.end());
    }
    WithPerson([&](const Person& p) {
      ASSERT_TRUE(OpenMenu(p, "raster layer"));
      ASSERT_TRUE(screenmenus::Choose(p, [] { return MenuOf("raster layer"); }, {"Save Layer As..."}));
      NameAndSave(p, {output});
    });
    const std::string info = CommandOutput("gdalinfo " + ShellWord(output));
    EXPECT_NE(info.find("Size is 8, 8"), std::string::npos) << info;
    for (int band = 1; band <= 3; ++band) {
      SCOPED_TRACE(band);
      EXPECT_NE(info.find("Band " + std::to_string(band) + " Block=8x1 Type=Byte"), std::string::npos) << info;
      const std::string cells = CommandOutput("gdal_translate -q -b " + std::to_string(band) + " -of XYZ " +
                                              ShellWord(output) + " /vsistdout/");
      std::vector<int> values;
      for (const std::string& line : TextLines(cells)) {
        double x = 0, y = 0;
        int value = 0;
        if (std::sscanf(line.c_str(), "%lf %lf %d", &x, &y, &value) == 3) values.push_back(value);
      }
      EXPECT_EQ(values, bands[band - 1]);
    }
    auto* red = static_cast<TYRNLayer*>(RasterRow()->FindPort("RedImage")->GetObject());
    EXPECT_EQ(std::string(red && red->GetFilename() ? red->GetFilename() : ""), output);
  });
}

// The vector layer's selected shapes and the fields highlighted in its
// attribute table, saved from its row's "Save Layer As..." with both boxes
// checked as a new shapefile: ogrinfo finds those shapes and fields alone.
TEST(TreePopupsOnX, SaveLayerAsWithSelectedShapesAndFieldsWritesThoseAloneForOgr) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartScene();
    if (::testing::Test::HasFatalFailure()) return;
    const std::string output = gScene.dir.file("picked shapes.shp");
    // A second layer of three named squares beside the scene's own.
    const std::string towns = gScene.dir.file("towns.zyq");
    struct Fields {
      int name = -1, code = -1, area = -1;
    } fields;
    {
      FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, towns.c_str(), 8, 8, 1, 1, "BAND");
      ASSERT_NE(fp, nullptr);
      GDBLayer_t* gdb = GDBCreateLayer(fp, "Towns", "Towns", "");
      fields.name = GDBAddField(gdb, "NAME", GDB_FIELD_STRING, nullptr);
      fields.code = GDBAddField(gdb, "CODE", GDB_FIELD_INTEGER, nullptr);
      fields.area = GDBAddField(gdb, "AREA", GDB_FIELD_DOUBLE, nullptr);
      const char* names[] = {"alpha", "beta", "gamma"};
      for (int i = 0; i < 3; ++i) {
        const shapefilefixture::Shape square = shapefilefixture::Square(10.0 * i);
        const int id = GDBCreateShape(gdb, -1);
        GDBSetVertices(gdb, id, static_cast<int>(square.size()), square.data());
        GDBSetValueString(gdb, id, fields.name, names[i]);
        GDBSetValue(gdb, id, fields.code, i + 1.0);
        GDBSetValue(gdb, id, fields.area, 25.5 * (i + 1));
      }
      gScene.segment = GDBLayer2Segment(gdb);
      GDBClose(fp);
    }
    ASSERT_GE(fields.area, 0);
    TYRNMapVectorLayer* shown =
        shapefilefixture::ShowLayer(gScene.project, MainMap(), MainArea(), towns, gScene.segment);
    GDBLayer_t* gdb = shown ? shown->GetGDBLayer() : nullptr;
    ASSERT_NE(gdb, nullptr);
    const std::vector<int> ids = shapefilefixture::ShapeIds(gdb);
    ASSERT_EQ(ids.size(), 3u);
    const int picked[] = {ids[0], ids[2]};
    GDBSetLayerSelection(gdb, picked, 2);
    FindAction("SpreadSheet")->Invoke(shown, 0, nullptr);

    // The attribute table shows NAME and AREA highlighted, out of the way
    // of the tree.
    YXTSSWindow* window = nullptr;
    ASSERT_TRUE(programstart::PumpUntil([&] {
      window = YXTSSWindow::FindForMapLayer(shown);
      return window && window->GetSpreadSheet()->GetTable();
    }));
    YXTGDBTableSS* table = window->GetSpreadSheet()->GetTable();
    table->ClearColumnHighlights();
    table->ToggleColumnHighlight(fields.name + 1);
    table->ToggleColumnHighlight(fields.area + 1);
    window->Move(900, 700);
    programstart::Settle();
    WithPerson([&](const Person& p) {
      ASSERT_TRUE(OpenMenu(p, "other vector layer"));
      ASSERT_TRUE(screenmenus::Choose(p, [] { return MenuOf("other vector layer"); }, {"Save Layer As..."}));
      p.WaitForWindow("Save As");
      for (int box = 0; box < 2; ++box) {
        auto boxOf = [box](LYRSaveAsPanel* panel) -> WUXElement* {
          auto* area = dynamic_cast<LYRVectorSaveAsArea*>(panel->GetItem(0));
          return !area ? nullptr : box == 0 ? area->GetSelectionBox() : area->GetSelectedFieldsBox();
        };
        NWRect at{};
        ASSERT_TRUE(SaveAsElementRect(boxOf, &at)) << "box " << box << " is not offered";
        p.Click(at.left + 8, (at.top + at.bottom) / 2);
        EXPECT_TRUE(Person::WaitUntil(
            [&] {
              return screenperson::OnProgramOr(
                  [&] {
                    LYRSaveAsPanel* panel = LYRSaveAsPanel::Current();
                    auto* checkBox = dynamic_cast<WUXCheckBox*>(panel ? boxOf(panel) : nullptr);
                    return checkBox && checkBox->GetPressed() != 0;
                  },
                  false);
            },
            std::chrono::seconds(5)))
            << "box " << box << " did not take the click";
      }
      NameAndSave(p, {output});
    });
    const std::string summary = CommandOutput("ogrinfo -ro -al -so " + ShellWord(output));
    EXPECT_NE(summary.find("Feature Count: 2"), std::string::npos) << summary;
    EXPECT_NE(summary.find("NAME: String"), std::string::npos) << summary;
    EXPECT_NE(summary.find("AREA: Real"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("CODE:"), std::string::npos) << summary;
    const std::string records = CommandOutput("ogrinfo -ro -al " + ShellWord(output));
    EXPECT_NE(records.find("NAME (String) = alpha"), std::string::npos) << records;
    EXPECT_NE(records.find("NAME (String) = gamma"), std::string::npos) << records;
    EXPECT_EQ(records.find("beta"), std::string::npos) << records;
    EXPECT_NE(records.find("AREA (Real) = 76.5"), std::string::npos) << records;
  });
}

// A new style table with a style: its row's "Save As..." names a file that
// exists, which the table replaces on Yes with a style-table file of its
// own, which the table then has.
TEST(TreePopupsOnX, SaveAsOfAStyleTableReplacesTheFileNamedOnYes) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartScene();
    if (::testing::Test::HasFatalFailure()) return;
    const std::string styles = gScene.dir.file("town styles.rst");
    {
      FILE* old = std::fopen(styles.c_str(), "w");
      ASSERT_NE(old, nullptr);
      std::fputs("an older file of the name\n", old);
      std::fclose(old);
    }
    RSTAbstract* rst = MainMap()->FindRSTById(MainMap()->NewRST(1, 1, 1));
    ASSERT_NE(rst, nullptr);
    rst->CreateGroup("Group", 0, 0);
    ASSERT_GE(rst->AddStyle(ARTBuildStyle("oak", 1, 0, 0, nullptr), "oak", 0), 0);
    ASSERT_GT(rst->GetNumberOfSymbolFiles(), 0);
    programstart::Settle();
    WithPerson([&](const Person& p) {
      ASSERT_TRUE(OpenMenu(p, "style table"));
      ASSERT_TRUE(screenmenus::Choose(p, [] { return MenuOf("style table"); }, {"Save As..."}));
      NameAndSave(p, {styles}, {"Warning: File exists"});
    });
    // The table's file, read by the map as a table of its own.
    EXPECT_EQ(IMPWithoutFatal([&] { return GDBTestOpen(styles.c_str()); }), GDB_FORMAT_RST);
    // The table is no longer one without a file.
    EXPECT_FALSE(IsNewRST(rst));
  });
}

TEST(TreePopupsOnX, EveryEntryOfEveryRowsMenuOpensSomethingDoesItsWorkOrIsGreyed) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartScene();
    if (::testing::Test::HasFatalFailure()) return;
    WithPerson([](const Person& p) {
      const std::vector<Step> table = Table();
      const std::vector<Shown> start = p.Windows();
      for (const Step& step : table)
        if (p.Ready()) Take(p, step, start);
      screenmenus::TakeDown(p, start);
      // Every entry every menu showed stands in the table.
      for (const auto& [row, entries] : Seen())
        for (const Entry& entry : entries) {
          if (entry.cascade) continue;
          bool listed = false;
          for (const Step& step : table) listed = listed || (MenuKindOf(step.row) == row && step.path == entry.path);
          EXPECT_TRUE(listed) << row << ": " << entry.Joined() << " is in no step";
        }
    });
  });
}

}  // namespace
}  // namespace treepopupsend_test
