/*
 * Checks the default style table, whose three styles cover points, lines and polygons under the
 * ids 0, 1 and 2, and the part objects that stand for single primitives. Visibility is one bit per
 * style, and a change of the bits is announced as an event. A new table gets its styles only when
 * it is serialized, so tests that need them start from WrittenTable. The later tests send a table
 * through a parse tree and back, and build part objects both from parts in memory and from
 * hand-made trees.
 */
#include "cv/mapmodel/rstdefault.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rstevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/parsetree.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/rstmgr.h"
#include "defaulttablefixture.h"
#include "eventlog.h"
#include "testsupport.h"

namespace rstdefault_test {
namespace {

using defaulttabletest::DefaultTableApp;

// A table whose three styles were made by writing it once.
RSTDefault* WrittenTable(const TYRNColor* area = nullptr) {
  RSTDefault* table = RSTMgr::NewDefaultRST(GetTKVApp(), "RSTDefault", nullptr, nullptr, area);
  // Serializing is done for its side effect of creating the styles; the tree itself is freed on
  // return.
  std::unique_ptr<PTNSubTree> tree(table->SerializeTree());
  return table;
}

TEST(RSTDefault, VisibilityBitsAnswerByKeyAndAnnounceOnlyRealChanges) {
  IN_FRESH_PROCESS([] {
    DefaultTableApp app;
    RSTDefault* table = RSTMgr::NewDefaultRST(GetTKVApp(), "RSTDefault", nullptr, nullptr, nullptr);
    ModelEventLog log;
    // The watch starts before the first setter, so the counts cover every call below.
    log.Watch(table, RSTVisibilityChangedEvent::Code);
    // Areas are visible from the start, so setting them again changes no bit and sends no event.
    table->SetAreaVisible(1);
    EXPECT_EQ(log.Count(RSTVisibilityChangedEvent::Code), 0);
    table->SetLineVisible(0);
    EXPECT_EQ(log.Count(RSTVisibilityChangedEvent::Code), 1);
    struct Case {
      const char* key;
      int visible;
    };
    // Lines are hidden: "1" asks its bit, null and "7" ask all three.
    const Case cases[] = {{nullptr, 0}, {"7", 0}, {"0", 1}, {"1", 0}, {"2", 1}};
    // Points are bit 1, lines bit 2 and areas bit 4, so hiding lines turns 7 into 5. Key "0" tests
    // 5 & 1 and is visible, key "1" tests 5 & 2 and is not, and null and "7" fail because they
    // need all three bits.
    for (const Case& c : cases) EXPECT_EQ(table->IsKeyVisible(c.key), c.visible) << (c.key ? c.key : "null");
    // A key that names no style changes nothing: the bits stay 5 and no event is sent.
    table->SetKeyVisible(0, "9");
    EXPECT_EQ(table->GetVisibility(), 5);
    // Null addresses all three bits at once, so 5 becomes 7 with a single event, the second after
    // the hiding of the lines.
    table->SetKeyVisible(1, nullptr);
    EXPECT_EQ(table->GetVisibility(), 7);
    EXPECT_EQ(table->IsKeyVisible("7"), 1);
    EXPECT_EQ(log.Count(RSTVisibilityChangedEvent::Code), 2);
  });
}

TEST(RSTDefault, ShapeKindsNamesAndSizesFollowTheThreeStyles) {
  IN_FRESH_PROCESS([] {
    DefaultTableApp app;
    RSTDefault* table = WrittenTable();
    ASSERT_EQ(table->GetNumREPStyles(), 3);
    double w = -1, h = -1;
    // Ids run from 0 to 2, so 3 is refused with 0.
    EXPECT_EQ(table->GetMaxPartSize(3, &w, &h), 0);
    EXPECT_EQ(table->GetMaxPartSize(1, &w, &h), 1);
    // Names match without regard to case but only as a whole: "Default" alone gives -1, as null
    // does.
    EXPECT_EQ(RSTDefault::GetDefaultIndexByName("default-line"), 1);
    EXPECT_EQ(RSTDefault::GetDefaultIndexByName("Default-Polygon"), 2);
    EXPECT_EQ(RSTDefault::GetDefaultIndexByName(nullptr), -1);
    EXPECT_EQ(RSTDefault::GetDefaultIndexByName("Default"), -1);
    // Shape kinds count from 1 and style ids from 0, so kind 2, a line, gives style 1 and key "1".
    // The shape may be null because the kind alone decides.
    for (int kind = 1; kind <= 3; ++kind) {
      ARTStyle_t* style = table->GetShapeStyle(nullptr, 0, 0, kind);
      ASSERT_NE(style, nullptr);
      EXPECT_EQ(style->id, kind - 1);
      EXPECT_EQ(table->GetShapeREPCode(nullptr, 0, kind), kind - 1);
      EXPECT_STREQ(table->GetShapeKey(nullptr, 0, kind), std::to_string(kind - 1).c_str());
    }
    // Kind 4 is past the last style and gives null for style and key alike.
    EXPECT_EQ(table->GetShapeStyle(nullptr, 0, 0, 4), nullptr);
    EXPECT_EQ(table->GetShapeKey(nullptr, 0, 4), nullptr);
    EXPECT_EQ(table->FindShapeRST(nullptr, 0), table);
    EXPECT_EQ(table->GetPrimitiveType(table->GetStyleById(1), -1), ART_PRIM_LINE);
    EXPECT_EQ(table->GetPrimitiveType(table->GetStyleById(2), -1), ART_PRIM_POLYGON);
    EXPECT_EQ(table->GetPrimitiveType(nullptr, -1), 0);
  });
}

TEST(RSTDefault, WrittenAndReadBackKeepsStylesBitsAndPartsWithoutItsObjects) {
  IN_FRESH_PROCESS([] {
    DefaultTableApp app;
    TYRNColor area(nullptr, "area", static_cast<unsigned char>(10), static_cast<unsigned char>(200),
                   static_cast<unsigned char>(30));
    RSTDefault* table = WrittenTable(&area);
    // A polygon style without parts gets a solid line in the area colour.
    ARTStyle_t* polygon = table->GetStyleById(2);
    ASSERT_NE(polygon, nullptr);
    ASSERT_EQ(polygon->partCount, 1);
    EXPECT_EQ(polygon->parts[0]->primitive, 1010);
    const OMXColor2_t* colour = nullptr;
    // ARTGetPartParam returns 0 on success and hands back a pointer to the colour, which is read
    // at once and not freed here.
    ASSERT_EQ(ARTGetPartParam(polygon->parts[0], ART_PARAM_COLOR, &colour), 0);
    EXPECT_EQ(colour->c.byte[0], 10);
    EXPECT_EQ(colour->c.byte[1], 200);
    EXPECT_EQ(colour->c.byte[2], 30);
    // Width and distance are set before writing, so that the values read back at the end can be
    // told from untouched ones.
    ModifySimpleLineParams(table->GetStyleById(1), 0, nullptr, 0.75, 0.25, 1);
    // Clearing bit 1 turns 7 into 6, the value the table read back must show.
    table->SetPointVisible(0);
    EXPECT_EQ(table->GetChildCount(), 0);

    std::unique_ptr<PTNSubTree> tree(table->SerializeTree());
    // Writing must leave no child objects behind on the table, so the count is the same as before.
    EXPECT_EQ(table->GetChildCount(), 0);
    TYRNObject owner(nullptr, "owner");
    TYRNObject* made = GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), &owner);
    ASSERT_NE(made, nullptr);
    // The class is confirmed before the cast below relies on it.
    ASSERT_TRUE(made->IsA("RSTDefault"));
    auto* back = static_cast<RSTDefault*>(made);
    EXPECT_EQ(back->GetChildCount(), 0);
    EXPECT_EQ(back->GetNumREPStyles(), 3);
    EXPECT_EQ(back->GetVisibility(), 6);
    const char* names[3] = {"Default-Point", "Default-Line", "Default-Polygon"};
    for (int id = 0; id < 3; ++id) {
      ARTStyle_t* style = back->GetStyleById(id);
      ASSERT_NE(style, nullptr) << id;
      EXPECT_STREQ(style->name, names[id]);
      // Equal counts are asserted before the first parts are compared.
      ASSERT_EQ(style->partCount, table->GetStyleById(id)->partCount);
      EXPECT_EQ(style->parts[0]->primitive, table->GetStyleById(id)->parts[0]->primitive);
    }
    double width = 0, distance = 0;
    // The width and distance come from the modified line style, so this shows that part parameters
    // survive as well as primitives.
    ASSERT_EQ(ARTGetPartParam(back->GetStyleById(1)->parts[0], ART_PARAM_WIDTH, &width), 0);
    ASSERT_EQ(ARTGetPartParam(back->GetStyleById(1)->parts[0], ART_PARAM_DISTANCE, &distance), 0);
    EXPECT_DOUBLE_EQ(width, 0.75);
    EXPECT_DOUBLE_EQ(distance, 0.25);
    ASSERT_EQ(ARTGetPartParam(back->GetStyleById(2)->parts[0], ART_PARAM_COLOR, &colour), 0);
    EXPECT_EQ(colour->c.byte[1], 200);
  });
}

TEST(RSTPart, PrimitivesGiveTheirClassesAndRequiredValuesAreChecked) {
  IN_FRESH_PROCESS([] {
    DefaultTableApp app;
    struct Case {
      int primitive;
      const char* className;  // null: no part object
      const char* objectName;
    };
    const Case cases[] = {{25, "RSTDashLinePart", "Line - Dash"},
                          {30, "RSTSpacedSymbolPart", "Line - Spaced Symbols"},
                          {40, "RSTDottedLinePart", "Line - Dotted"},
                          {50, "RSTArrowheadSymbolPart", "Line - Arrowhead"},
                          {110, "RSTPatternedFillPart", "Polygon - Patterned Fill"},
                          {310, "RSTVectorTextPart", "Vector - Text"},
                          {1010, "RSTComplexLinePart", "Line - Solid"},
                          {1100, "RSTTransparentPolygonPart", "Polygon - Fill"},
                          {1200, "RSTPointSymbolPart", "Point - Symbol"},
                          {20, nullptr, nullptr}};
    RSTDefault* table = RSTMgr::NewDefaultRST(GetTKVApp(), "RSTDefault", nullptr, nullptr, nullptr);
    // Serves as parent for the part objects built in the loop.
    TYRNObject* holder = new TYRNObject(table, "holder");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.primitive);
      ARTPart_t* part = ARTBuildPart(1, c.primitive, 0, nullptr);
      ARTStyle_t* style = ARTBuildStyle("s", 0, 0, 0, nullptr);
      if (part) ARTAddPart(style, part);
      // Called even when no part could be built, so a null part must also give no object.
      RSTPart* object = RSTPart::ForARTPart(holder, style, part);
      if (!c.className) {
        EXPECT_EQ(object, nullptr);
      } else {
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->GetClassName(), c.className);
        EXPECT_STREQ(object->GetNameRef(), c.objectName);
        EXPECT_TRUE(object->IsA("RSTPart"));
        // The object goes before the style and part it was made from are destroyed below.
        object->DestroyNow();
      }
      ARTDestroyStyle(style);
    }
    // The registry answers by class names alone, so inheritance is checked without an instance.
    EXPECT_TRUE(GetTYRNRegistry()->IsA("RSTArrowheadSymbolPart", "RSTSimplePointPart"));
    EXPECT_TRUE(GetTYRNRegistry()->IsA("RSTDottedLinePart", "RSTSimpleLinePart"));

    // Reads: which key each class cannot do without.
    const std::string symbolFile = defaulttabletest::gEtc + "/terravane.sym";
    struct Read {
      const char* className;
      const char* omitted;  // null: all given, the read succeeds
    };
    const Read reads[] = {{"RSTSolidPolygonPart", nullptr},
                          {"RSTSolidPolygonPart", "PartNumber"},
                          {"RSTSimpleLinePart", "Width"},
                          {"RSTTransparentPolygonPart", "Opacity"},
                          {"RSTSimplePointPart", "Scale"},
                          {"RSTPointSymbolPart", "SymbolId"},
                          {"RSTSpacedSymbolPart", "SymbolFileName"},
                          {"RSTPatternedFillPart", "Scale"},
                          {"RSTPointSymbolPart", nullptr}};
    auto* repCode = new TYRNObject(table, "repcode");
    for (const Read& r : reads) {
      SCOPED_TRACE(std::string(r.className) + " without " + (r.omitted ? r.omitted : "nothing"));
      PTNSubTree tree("InstanceInfo");
      // Takes ownership of the node: it either goes into the tree or, when it is the omitted key,
      // is deleted.
      auto add = [&](XOMParseTreeNode* node) {
        if (!r.omitted || std::string(node->GetName()) != r.omitted)
          tree.AddChild(node);
        else
          delete node;
      };
      // Every class is offered the same five keys, including ones it may not need, so only the
      // omitted one differs between cases.
      add(new PTNInteger("PartNumber", 0));
      add(new PTNDouble("Scale", 2.0));
      add(new PTNDouble("Opacity", 50.0));
      add(new PTNInteger("SymbolId", 7));
      add(new PTNString("SymbolFileName", symbolFile.c_str()));
      // The creator is looked up by class name and returns null when a required key is absent.
      TYRNObject* made = GetTYRNRegistry()->GetCreateFunc(r.className)(repCode, "part", &tree);
      // Width is not among the keys added above, so that case reads a line part without it and
      // must still succeed; any other omitted key must make the read fail.
      const bool required = r.omitted && std::string(r.omitted) != "Width";
      EXPECT_EQ(made == nullptr, required);
      if (made) {
        EXPECT_STREQ(made->GetClassName(), r.className);
        made->DestroyNow();
      }
    }
    // A symbol file that cannot be loaded is told to the user.
    PTNSubTree tree("InstanceInfo");
    // All keys a point symbol needs are present, which leaves the symbol file as the only reason
    // to fail.
    tree.AddChild(new PTNInteger("PartNumber", 0));
    tree.AddChild(new PTNDouble("Scale", 1.0));
    tree.AddChild(new PTNInteger("SymbolId", 7));
    tree.AddChild(new PTNString("SymbolFileName", "missing.sym"));
    // Compared as a difference, since earlier steps may already have left messages.
    const int before = GetMessageCentre()->GetMessageCount();
    EXPECT_EQ(GetTYRNRegistry()->GetCreateFunc("RSTPointSymbolPart")(repCode, "part", &tree), nullptr);
    ASSERT_EQ(GetMessageCentre()->GetMessageCount(), before + 1);
  });
}

}  // namespace
}  // namespace rstdefault_test
