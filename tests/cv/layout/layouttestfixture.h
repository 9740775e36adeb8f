// A map with one area and its surround for the layout's cases, and two
// element kinds of the tests' own: a rectangle at a paper offset from its
// master and a neatline that answers a fixed frame.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artprims.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/app/tkvapp.h"
#include "cv/layout/srdobject.h"
#include "cv/layout/srdsurround.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/tyrnmap.h"
#include "defaulttablefixture.h"
#include "eventlog.h"
#include "ghostscript.h"
#include "postedmessages.h"

namespace layouttest {

// Its one style: "TstLn" in a group of its own.
inline int MakeRectStyles(RSTAbstract* rst, NameValueList* keys, const char*) {
  const int group = rst->CreateGroup("Test rectangle", -1, 1);
  const char* key = rst->CreateDefaultREPStyle("TstLn", group, -1, 1);
  if (key) keys->Add("TstLn", key);
  return group;
}

// A closed 20 x 10 mm rectangle whose lower left corner lies at (offsetX,
// offsetY) mm from the master's paper origin.
class TestRect : public SRDObject {
 public:
  TestRect(TYRNObject* parent, const char* name, int withStyles = 1)
      : SRDObject(parent, name, nullptr, nullptr, withStyles ? MakeRectStyles : nullptr, 1, 1, 2, 4) {
    mcRegisterTYRNClass("SRDTestRect", "SRDObject", Create);
  }
  const char* GetClassName() const override { return "SRDTestRect"; }
  TYRNFactory* CreateFactory() override { return nullptr; }
  int UpdatePreview() override { return 1; }

  int CreateObjectShapes() override {
    ++shapesMade;
    if (failShapes) return 0;
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetGenerationLayer());
    TYRNMapArea* area = GetGenerationArea();
    if (!layer || !area) return 0;
    const ANCRect frame = GetMasterPaperExtents();
    const double x0 = frame.x0 + offsetX, y0 = frame.y0 + offsetY;
    const double corners[5][2] = {{x0, y0}, {x0 + 20, y0}, {x0 + 20, y0 + 10}, {x0, y0 + 10}, {x0, y0}};
    GDBVertex vertices[5];
    for (int i = 0; i < 5; ++i) {
      double gx = 0, gy = 0;
      area->PaperToGeoref(corners[i][0], corners[i][1], &gx, &gy);
      vertices[i] = GDBVertex{gx, gy, 0};
    }
    std::string key;
    GetREPStyleKey("TstLn", &key);
    return layer->AddShape(-1, 5, vertices, key.empty() ? nullptr : key.c_str(), 0) >= 0;
  }
  void Reposition(int) override { ++repositions; }
  int MoveBy(double dx, double dy) override {
    movedX += dx;
    movedY += dy;
    return MoveGenAreaBy(dx, dy);
  }

  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree) {
    auto* element = new TestRect(parent, name, 0);
    if (!element->Deserialize(tree)) {
      element->DestroyNow();
      return nullptr;
    }
    return element;
  }

  double offsetX = 10, offsetY = 5;
  int failShapes = 0;
  int shapesMade = 0;
  int repositions = 0;
  double movedX = 0, movedY = 0;
};

// A neatline whose anchor is itself, a fixed frame on the paper.
class TestNeatline : public SRDObject, public ANCAnchorable {
 public:
  TestNeatline(TYRNObject* parent, const char* name) : SRDObject(parent, name) {}
  const char* GetClassName() const override { return "SRDNeatline"; }
  TYRNFactory* CreateFactory() override { return nullptr; }
  int CreateObjectShapes() override { return 1; }
  void Reposition(int) override {}
  int MoveBy(double, double) override { return 1; }
  ANCAnchorable* GetAnchor() override { return this; }
  ANCRect GetPaperRect() const override { return ANCRect{5, 5, 105, 85}; }
};

// The application, the map model, the layout's classes and one map with
// one area of 100 x 80 mm at (20, 30) at 1:1000 (metres on the ground).
struct LayoutApp : defaulttabletest::DefaultTableApp {
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  SRDSurround* surround = nullptr;

  explicit LayoutApp(int withSurround = 1) {
    IMPSetZYQHome(dir.path().c_str());
    TYRNInitialDisplay::Initialize();
    TYRNInstallVectorLayerHooks();
    MRYRegister();
    TKVAppInstallMapModel();
    RegisterSurroundClasses();
    GetMessageCentre()->ClearMessages();
    map = new TYRNMap(styletabletest::gCurrent, "Sheet");
    map->SetPaperSize(0, 0, 300, 200);
    area = new TYRNMapArea(map, 20, 30, 0, 0, 1000, 5080, 1100, 5000, 1000, "Town", 1);
    map->AdoptArea(area);
    if (withSurround) surround = dynamic_cast<SRDSurround*>(area->CreateNewSurround(nullptr, 1));
  }
  ~LayoutApp() {
    if (map) map->DestroyNow();
    Pump();
  }
  TestRect* AddRect(const char* name) {
    auto* rect = new TestRect(surround, name);
    surround->AddSurroundElement(rect);
    return rect;
  }
};

// A three-channel native raster of the size, mid grey.
inline void WriteRaster(const std::string& path, int width, int height) {
  FILE* fp = GDBCreate(3, path.c_str(), width, height, 3, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 128);
  for (int band = 1; band <= 3; ++band)
    GDBByteChanIO(fp, 1, 0, 0, width, height, pixels.data(), width, height, 1, &band);
  GDBClose(fp);
}

// The projection engine reads its earth models from the etc folder.
inline void EarthModels() {
  for (const char* table : {"ellips.txt", "datum.txt"})
    std::filesystem::copy_file(std::string(ZYQ_SOURCE_SHARE) + "/etc/" + table, defaulttabletest::gEtc + "/" + table,
                               std::filesystem::copy_options::overwrite_existing);
}

// The paper rectangle of the element's shapes.
inline ANCRect ShapesOnPaper(SRDObject* element) {
  double low[2], high[2];
  if (!element->CalcGenLyrRepresentationBBoxPaper(low, high)) return ANCRect{};
  return ANCRect{std::fmin(low[0], high[0]), std::fmin(low[1], high[1]), std::fmax(low[0], high[0]),
                 std::fmax(low[1], high[1])};
}

// The millimetre box of the dark pixels, y from the foot of the page.
inline ANCRect InkBox(const ghostscript::Picture& picture) {
  int x0 = picture.width, y0 = picture.height, x1 = -1, y1 = -1;
  for (int row = 0; row < picture.height; ++row)
    for (int column = 0; column < picture.width; ++column) {
      const size_t at = (static_cast<size_t>(row) * picture.width + column) * 3;
      if (static_cast<unsigned char>(picture.pixels[at]) > 128) continue;
      const int up = picture.height - 1 - row;
      x0 = std::min(x0, column);
      x1 = std::max(x1, column);
      y0 = std::min(y0, up);
      y1 = std::max(y1, up);
    }
  // Pixel centres, in millimetres.
  return ANCRect{(x0 + 0.5) / 10, (y0 + 0.5) / 10, (x1 + 0.5) / 10, (y1 + 0.5) / 10};
}

// A shape of a generated layer on the paper: its text, style key and
// vertices in millimetres.
struct PaperShape {
  std::string text;
  std::string key;
  std::vector<GDBVertex> paper;
};

inline std::vector<PaperShape> PaperShapesOf(GDBLayer_t* gdb, TYRNMapArea* area) {
  std::vector<PaperShape> shapes;
  for (int id = GDBGetFirst(gdb); id >= 0; id = GDBGetNext(gdb, id)) {
    PaperShape shape;
    const char* text = GDBGetText(gdb, id);
    const char* key = LUTGetRepCode2(gdb, id);
    shape.text = text ? text : "";
    shape.key = key ? key : "";
    int count = 0;
    const GDBVertex* at = GDBGetVerticesRef(gdb, id, &count);
    for (int i = 0; i < count; ++i) {
      GDBVertex p{0, 0, 0};
      area->GeorefToPaper(at[i].x, at[i].y, &p.x, &p.y);
      shape.paper.push_back(p);
    }
    shapes.push_back(shape);
  }
  return shapes;
}

// Draws a layer's shapes at their paper places through the drawing
// primitives of the table's styles, as a print does; keep picks the shapes
// by their style key.
inline void DrawStyledShapes(VDS_t* vds, TYRNMapArea* area, GDBLayer_t* gdb, RSTAbstract* table,
                             const std::function<bool(const std::string&)>& keep) {
  vds->speed |= OMX_SPEED_PATTERN | OMX_SPEED_TEXT;
  ARTStyleList_t* list = table->GetREPStyleList();
  for (int id = GDBGetFirst(gdb); id >= 0; id = GDBGetNext(gdb, id)) {
    const char* key = LUTGetRepCode2(gdb, id);
    ARTStyle_t* style = key && *key ? table->GetStyleByKey(key) : nullptr;
    if (!style || !keep(key)) continue;
    GDBShape* shape = GDBGetShapeRef(gdb, id);
    if (!shape) continue;
    std::vector<GDBVertex> paper(shape->nVertices);
    for (int i = 0; i < shape->nVertices; ++i)
      area->GeorefToPaper(shape->pasVertices[i].x, shape->pasVertices[i].y, &paper[i].x, &paper[i].y);
    GDBShape drawn = *shape;
    drawn.pasVertices = paper.data();
    for (int p = 0; p < style->partCount; ++p) {
      ARTPart_t* part = style->parts[p];
      ARTDrawContext_t context{};
      context.vds = vds;
      context.list = list;
      context.groundDivisor = 1.0;
      if (ARTPrimFunc_t draw = ARTGetPrimFunc(part->primitive)) draw(&context, gdb, id, &drawn, part->values);
    }
  }
}

// The same on a 300 x 200 mm EPS page.
inline void PrintStyledShapes(TYRNMapArea* area, GDBLayer_t* gdb, RSTAbstract* table, const std::string& path,
                              const std::function<bool(const std::string&)>& keep) {
  RegisterOMXDevice();
  VDS_t* vds = OMXCreateVDS();
  const double page[4] = {0, 0, 300, 200};
  ASSERT_EQ(OMXOpenDevice(vds, "AI88", path.c_str(), page), 1);
  DrawStyledShapes(vds, area, gdb, table, keep);
  OMXCloseDevice(vds);
  OMXDestroyVDS(vds);
}

}  // namespace layouttest
