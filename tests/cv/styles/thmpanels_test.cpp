#include "cv/styles/thmpanels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../wux/win/pixfixture.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/environment.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/shapeevents.h"
#include "cv/styles/thmgenerator.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace thmpanels_test {

namespace {

struct FieldLayer : TYRNMapVectorLayer {
  GDBLayer_t* gdb;
  explicit FieldLayer(GDBLayer_t* layer) : TYRNMapVectorLayer(-1, -1, nullptr, 0), gdb(layer) {}
  GDBLayer_t* GetGDBLayer() override { return gdb; }
  RSTAbstract* GetRST(int) override { return own; }
  RSTAbstract* own = nullptr;
};

class GeneratingAreaTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    IMPSetZYQHome(home.path().c_str());
    TYRNInstallVectorLayerHooks();
    MRYRegister();
    ARTInitSystem();
    OpenDisplay();
  }
  void TearDown() override {
    if (window_) window_->DestroyNow();
    window_ = nullptr;
    for (RSTAbstract* t : tables) t->DestroyNow();
    if (layer) layer->DestroyNow();
    PixmapTest::TearDown();
  }
  // A memory layer of the type with an integer "N", a string "S" and a
  // double "D" field.
  void NewLayer(int layerType) {
    gdb = GDBCreateLayer(GDBCreate(GDB_FORMAT_MEMORY, "thm", 10, 10, 0, 1, ""), "L", "D", "");
    GDBSetLayerType(gdb, layerType);
    GDBAddField(gdb, "N", GDB_FIELD_INTEGER, nullptr);
    GDBAddField(gdb, "S", GDB_FIELD_STRING, nullptr);
    GDBAddField(gdb, "D", GDB_FIELD_DOUBLE, nullptr);
    layer = new FieldLayer(gdb);
  }
  int Add(int n, const char* s = "a") {
    const int id = GDBCreateShape(gdb, -1);
    GDBField v{};
    v.i = n;
    GDBSetFieldValue(gdb, id, 0, v);
    GDBSetValueString(gdb, id, 1, s);
    return id;
  }
  RSTIndirect* Table(const char* name) {
    auto* t = new RSTIndirect(1, name, 0);
    tables.push_back(t);
    return t;
  }
  CREGeneratingArea* MakeArea() {
    target = Table("Target");
    window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
    area = new CREGeneratingArea(window_, "GeneratingA", layer, gdb, target);
    window_->Popup(0, static_cast<const WUXArray*>(nullptr));
    Drain();
    return area;
  }
  static void Drain() {
    for (int i = 0; i < 200 && gpoDispatcher->Dispatch(EvLow); ++i) {
    }
  }
  template <class T = WUXElement>
  T* Find(WUXParent* parent, const char* name) {
    return dynamic_cast<T*>(parent->FindElement(name));
  }
  WUXOptionMenu* MethodMenu() { return area->GetMethodMenu(); }
  WUXOptionMenu* Classifications() { return area->GetRangeDefinition()->GetMenu(); }
  std::string Text(WUXParent* parent, const char* name) {
    WUXElement* e = parent->FindElement(name);
    return e && e->GetText() ? e->GetText() : "";
  }
  static int ItemSensitive(WUXOptionMenu* menu, int i) { return menu->GetChildren()[i]->IsSensitive(); }
  void Choose(WUXOptionMenu* menu, const char* text) {
    ASSERT_GE(menu->GetOptionItemIndex(NLSLookup(text)), 0) << text;
    menu->SetText(text, 1);
    Drain();
  }
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int code = 0; code <= 1000 && static_cast<int>(keys.size()) < target->GetNumREPStyles(); ++code)
      if (target->GetStyleById(code)) keys.emplace_back(target->GetKeyByREPCode(code));
    return keys;
  }

  TempDir home;
  GDBLayer_t* gdb = nullptr;
  FieldLayer* layer = nullptr;
  RSTIndirect* target = nullptr;
  CREGeneratingArea* area = nullptr;
  std::vector<RSTAbstract*> tables;
};

}  // namespace

// What the area offers for each field: none disables everything, a string
// field takes "Ranged Values" away, a number field offers both.
TEST_F(GeneratingAreaTest, TheFieldDecidesWhatTheAreaOffers) {
  NewLayer(2);
  for (int n : {1, 2, 3}) Add(n);
  MakeArea();
  CRERangeDefinition* range = area->GetRangeDefinition();
  area->SetField(NLSLookup("@@None"));
  for (WUXElement* e : {area->FindElement("MethodA"), static_cast<WUXElement*>(range), area->FindElement("BuilderA"),
                        area->FindElement("UpdateRSTB")})
    EXPECT_FALSE(e->IsSensitive()) << e->GetName();

  area->SetField("N");
  EXPECT_TRUE(area->FindElement("UpdateRSTB")->IsSensitive());
  Choose(MethodMenu(), "@RangedValues:Ranged Values");
  EXPECT_TRUE(area->GetCurrentMode()->IsRanged());
  EXPECT_TRUE(range->IsSensitive());

  area->SetField("S");
  EXPECT_FALSE(ItemSensitive(MethodMenu(), 1));
  EXPECT_STREQ(MethodMenu()->GetText(), NLSLookup("@UniqueValues:Unique Values"));
  EXPECT_FALSE(area->GetCurrentMode()->IsRanged());
  EXPECT_FALSE(range->IsSensitive());
  ASSERT_EQ(area->UpdateStyles(), 1);
  EXPECT_EQ(target->GetNumREPStyles(), 1);  // every shape says "a"
  EXPECT_STREQ(target->GetGroupNameById(target->GetFirstGroup()->id), "Unique Values on S");
}

// Equal Interval with five classes over the field, from the range the
// panel shows; an empty Min reads 0; a defined step of 0.5 is taken as 1.
TEST_F(GeneratingAreaTest, UpdateStylesRunsTheCurrentMethod) {
  NewLayer(2);
  for (int n = 10; n <= 100; n += 10) Add(n);
  MakeArea();
  area->SetField("N");
  CRERangeDefinition* range = area->GetRangeDefinition();
  EXPECT_EQ(Text(range, "CREClassificationMinTF"), "10");
  EXPECT_EQ(Text(range, "CREClassificationMaxTF"), "100");
  Choose(MethodMenu(), "@RangedValues:Ranged Values");
  ASSERT_EQ(area->UpdateStyles(), 1);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"10 - 28", "28 - 46", "46 - 64", "64 - 82", "82 - 100"}));
  EXPECT_STREQ(target->GetGroupNameById(target->GetFirstGroup()->id), "Equal Intervals on N");
  EXPECT_STREQ(target->GetName(), "Target");

  range->FindElement("CREClassificationMinTF")->SetText("", 0);
  ASSERT_EQ(area->UpdateStyles(), 1);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"0 - 20", "20 - 40", "40 - 60", "60 - 80", "80 - 100"}));

  Choose(Classifications(), "@DefinedInterval:Defined Interval");
  auto* methods = Find<WUXParent>(range, "CREDefinedInterval");
  ASSERT_NE(methods, nullptr);
  methods->FindElement("CREDefinedIntervalTF")->SetText("0.5", 0);
  range->FindElement("CREClassificationMinTF")->SetText("90", 0);
  ASSERT_EQ(area->UpdateStyles(), 1);
  EXPECT_EQ(target->GetNumREPStyles(), 10);
  EXPECT_EQ(area->GetGenerator()->GetDefinedStep(), 1.0);
}

// Min and Max follow the field and the layer's shapes.
TEST_F(GeneratingAreaTest, TheRangeFollowsTheFieldAndNewShapes) {
  NewLayer(2);
  GDBSetFieldNoDataValue(gdb, 0, "-9");
  for (int n : {-9, -9}) Add(n);
  MakeArea();
  area->SetField("N");
  CRERangeDefinition* range = area->GetRangeDefinition();
  EXPECT_EQ(Text(range, "CREClassificationMinTF"), "");
  EXPECT_FALSE(range->FindElement("CREClassificationMinTF")->IsSensitive());
  EXPECT_FALSE(range->FindElement("CREClassificationMaxTF")->IsSensitive());
  const int id = Add(500);
  layer->SendEvent(new VLYRShapeCreatedEvent(layer, id, -1, nullptr));
  Drain();
  EXPECT_EQ(Text(range, "CREClassificationMinTF"), "500");
  EXPECT_EQ(Text(range, "CREClassificationMaxTF"), "500");
  EXPECT_TRUE(range->FindElement("CREClassificationMaxTF")->IsSensitive());
}

// The methods a layer's geometry allows.
TEST_F(GeneratingAreaTest, TheGeometryDecidesTheMethods) {
  struct Case {
    int layerType;
    bool area, perimeter, length;
  } cases[] = {{2, true, true, false},
               {4, true, true, false},
               {6, false, false, true},
               {1, false, false, true},
               {5, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layerType);
    NewLayer(c.layerType);
    Add(1);
    MakeArea();
    area->SetField("N");
    EXPECT_EQ(ItemSensitive(Classifications(), CREMethodPanel::EqualArea), c.area);
    EXPECT_EQ(ItemSensitive(Classifications(), CREMethodPanel::EqualPerimeter), c.perimeter);
    EXPECT_EQ(ItemSensitive(Classifications(), CREMethodPanel::EqualLength), c.length);
    EXPECT_TRUE(ItemSensitive(Classifications(), CREMethodPanel::EqualCount));
    window_->DestroyNow();
    window_ = nullptr;
    layer->DestroyNow();
    layer = nullptr;
  }
}

// The builder: base styles of the layer's kind, "Vary size" only where a
// size applies, two unnamed sources told apart, and a copy from a table
// sharing no key leaving the generated styles.
TEST_F(GeneratingAreaTest, TheBuilderOffersStylesOfTheLayersKind) {
  struct Case {
    int layerType;
    int families;  // the family every listed base style has
    bool varySize;
  } cases[] = {{5, 1, true}, {2, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layerType);
    NewLayer(c.layerType);
    for (int n : {1, 2, 3, 4, 5, 6}) Add(n);
    RSTIndirect* own = Table("Own");
    own->CreateGroup("G", 0, 0);
    ARTStyle_t* point = REPCreatePointSymbol("P", 0, 0, 12, 0, nullptr, nullptr, 1.0, nullptr, 0.0);
    ARTStyle_t* line = REPCreateLineSolid("L", 1, 0, 11, 0, nullptr, nullptr, 0.5, 0, 0, 0.0);
    ARTStyle_t* fill = REPCreatePolygonFill("A", 2, 0, 10, 0, nullptr, nullptr, 100.0);
    own->AddStyle(point, "P", 0);
    own->AddStyle(line, "L", 0);
    own->AddStyle(fill, "A", 0);
    layer->own = own;
    MakeArea();
    CRERangedStyleBuilder* builder = area->GetBuilder();
    RSTAbstract* base = builder->GetBaseTable();
    ASSERT_NE(base, nullptr);
    int points = 0, others = 0;
    for (ARTStyle_t* s = base->GetFirstStyle(); s; s = base->GetNextStyle(s))
      (base->GetPrimitiveType(s, 0) == 1 ? points : others)++;
    if (c.families == 1) {
      EXPECT_EQ(points, 1);
      EXPECT_EQ(others, 0);
    } else {
      EXPECT_EQ(points, 0);
      EXPECT_EQ(others, 2);
    }
    area->SetField("N");
    EXPECT_EQ(builder->FindElement("StyleBuilderVarySize")->IsSensitive(), c.varySize);
    window_->DestroyNow();
    window_ = nullptr;
    layer->DestroyNow();
    layer = nullptr;
  }

  NewLayer(5);
  for (int n : {1, 2, 3, 4, 5, 6}) Add(n);
  RSTIndirect* first = Table("Same");
  RSTIndirect* second = Table("Same");
  RSTMgr::Instance()->RegisterRST(first);
  RSTMgr::Instance()->RegisterRST(second);
  MakeArea();
  const std::vector<std::string>& names = area->GetBuilder()->GetSourceNames();
  const std::string memory = NLSLookup("@InMemory:In Memory");
  EXPECT_NE(std::find(names.begin(), names.end(), "Same - " + memory), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Same - " + memory + "(2)"), names.end());

  area->SetField("N");
  Choose(MethodMenu(), "@RangedValues:Ranged Values");
  auto* radios = Find<WUXRadioManager>(area->GetBuilder(), "StyleBuilderGenerateStylesRM");
  ASSERT_NE(radios, nullptr);
  radios->SetSelection(0, 1, 0);
  Drain();
  auto* sources = Find<WUXOptionMenu>(area->GetBuilder(), "StyleBuilderCopyStylesCB");
  ASSERT_NE(sources, nullptr);
  EXPECT_TRUE(sources->IsSensitive());
  ASSERT_EQ(area->UpdateStyles(), 1);
  EXPECT_EQ(target->GetNumREPStyles(), 5);
  // The generated default point styles stand: the empty source shares no
  // key with them.
  ASSERT_NE(target->GetStyleById(1), nullptr);
  EXPECT_EQ(target->GetPrimitiveType(target->GetStyleById(1), 0), 1);
  RSTMgr::Instance()->UnregisterRST(first);
  RSTMgr::Instance()->UnregisterRST(second);
}

}  // namespace thmpanels_test
