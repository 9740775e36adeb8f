/*
 * Draws north arrow elements on a small sheet and checks the angles, headings and styles of the
 * resulting shapes. WriteArrowSymbolFile runs before an element is added, since the default styles
 * need that symbol file; AddNorthArrow puts the element into the surround, and Shapes reads its
 * generated layer back in the layer's order, which the tests rely on when they index the result.
 * Other tests send the three arrows through a stored sheet and a quick style file, where arrows
 * read back replace the ones already there. The last one starts without the symbol file to see the
 * error.
 */
#include "cv/layout/srdnortharrow.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/imperror.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/tkvlut.h"
#include "cv/layout/srdquickstylelist.h"
#include "layouttestfixture.h"
#include "testsupport.h"

namespace srdnortharrow_test {
namespace {

using layouttest::LayoutApp;

constexpr double kPi = 3.14159265358979323846;

// The installation's arrow: symbol 800, one stroke along +x.
void WriteArrowSymbolFile(LayoutApp& app) {
  const std::string path = app.dir.file("etc/na_qst_dflt.sym");
  ARTStyleList_t* list = ARTAllocStyleList();
  ASSERT_EQ(ARTCreateSymbolDataSet(list, path.c_str(), 3), 1);
  GDBLayer_t* layer = ARTGetSymbolDataSet(list, 0)->layer;
  const int id = GDBCreateShape(layer, -1);
  // The stroke points along +x, so a shape's angle is directly the direction its arrow points to.
  const GDBVertex stroke[2] = {{0, 0, 0}, {10, 0, 0}};
  GDBSetVertices(layer, id, 2, stroke);
  const int32_t ids[1] = {id};
  EXPECT_EQ(ARTSetSymbol(list, 800, "Arrow", ids, 1), 1);
  ARTDestroyStyleList(list);
}

SRDNorthArrow* AddNorthArrow(LayoutApp& app) {
  auto* element = new SRDNorthArrow(app.surround, "North Arrow", nullptr, nullptr, 0, 0, 2, 0, 1, 1, 1, 4);
  app.surround->AddSurroundElement(element);
  return element;
}

struct Drawn {
  std::string key;  // the virtual key of the shape's style
  GDBVertex at;
  double angle;
  std::string text;
};

// The layer stores real style codes, so the element's key table is searched from value to name to
// get the virtual key. An unlisted or missing code leaves the key empty, and of several matches
// the last one counts. Call it only on a generated element, as it takes the layer for granted.
std::vector<Drawn> Shapes(SRDObject* element) {
  std::vector<Drawn> drawn;
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(element->GetGenerationLayer());
  GDBLayer_t* gdb = layer->GetGDBLayer();
  const NameValueList& keys = element->GetKeyTable();
  for (int id = GDBGetFirst(gdb); id >= 0; id = GDBGetNext(gdb, id)) {
    Drawn d;
    const char* real = LUTGetRepCode2(gdb, id);
    for (int i = 0; real && i < keys.GetCount(); ++i)
      if (keys.GetValueAt(i) == real) d.key = keys.GetNameAt(i);
    int count = 0;
    d.at = *GDBGetVerticesRef(gdb, id, &count);
    d.angle = 0;
    layer->GetShapeAngle(id, &d.angle);
    const char* text = GDBGetText(gdb, id);
    // A shape may have no text, and a std::string must not be built from a null pointer.
    d.text = text ? text : "";
    drawn.push_back(d);
  }
  return drawn;
}

TEST(SRDNorthArrow, ArrowsTurnToTheirDeclinationsAndHeadingsStandBeside) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    WriteArrowSymbolFile(app);
    SRDNorthArrow* element = AddNorthArrow(app);
    EXPECT_EQ(element->GetKeyTable().GetCount(), 12);
    EXPECT_STREQ(app.surround->GetRST()->GetGroupNameById(element->GetRSTGroup()), "@NorthArrow:North Arrow");
    ASSERT_EQ(element->Generate(1), 1);
    // The defaults: only magnetic north shows, along the x axis, as the
    // true north it would follow is hidden.
    std::vector<Drawn> drawn = Shapes(element);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].key, "MNSym");
    EXPECT_NEAR(drawn[0].angle, 0, 1e-9);
    EXPECT_EQ(element->GetMagneticNorthArrow()->GetHeadingText(), "M.N");
    EXPECT_EQ(element->GetTrueNorthArrow()->GetHeadingDistance(), 47.0);

    SRDBaseArrow* north = element->GetTrueNorthArrow();
    SRDBaseArrow* magnetic = element->GetMagneticNorthArrow();
    // Both flags are cleared first, so the next checks show that SetDisplay alone asks for a
    // redraw.
    element->ClearChanged();
    element->ClearNeedsRegeneration();
    EXPECT_FALSE(element->NeedsRegeneration());
    north->SetDisplay(1);
    EXPECT_TRUE(element->NeedsRegeneration());
    // With true north on show, the declination counts from its 90 degrees: 90 + (-3) = 87, checked
    // below.
    magnetic->SetAngle(-3);
    north->SetHeadingDisplay(1);
    north->SetHeadingAngleKind(1);
    ASSERT_EQ(element->Regenerate(1), 1);
    drawn = Shapes(element);
    // Symbol and heading of true north, then the magnetic symbol; the magnetic heading is still
    // hidden.
    ASSERT_EQ(drawn.size(), 3u);
    const GDBVertex origin = drawn[0].at;
    EXPECT_EQ(drawn[0].key, "TNSym");
    EXPECT_NEAR(drawn[0].angle, kPi / 2, 1e-9);
    // The heading 47 mm (47 m at 1:1000) up the arrow, written along it.
    EXPECT_EQ(drawn[1].key, "TNC");
    EXPECT_EQ(drawn[1].text, "T.N.");
    EXPECT_NEAR(drawn[1].at.x - origin.x, 0, 1e-6);
    EXPECT_NEAR(drawn[1].at.y - origin.y, 47, 1e-6);
    EXPECT_NEAR(drawn[1].angle, kPi / 2, 1e-9);
    EXPECT_EQ(drawn[2].key, "MNSym");
    EXPECT_NEAR(drawn[2].angle * 180 / kPi, 87, 1e-9);

    // The other angle kinds of the heading.
    struct Case {
      int kind;
      double custom;
      double angle;
    };
    // Kind 0 adds 270 degrees to the arrow's 90 and the sum is not folded back, so 2 pi is
    // expected, not 0. Kind 4 takes the custom angle in degrees: 30 gives pi / 6.
    const Case cases[] = {{0, 0, kPi / 2 + 3 * kPi / 2}, {2, 0, 0}, {3, 0, kPi / 2}, {4, 30, kPi / 6}};
    for (const Case& c : cases) {
      north->SetHeadingAngleKind(c.kind);
      north->SetHeadingCustomAngle(c.custom);
      ASSERT_EQ(element->Regenerate(1), 1);
      EXPECT_NEAR(Shapes(element)[1].angle, c.angle, 1e-9) << c.kind;
    }
    // The alignment picks another style: the heading's key turns from TNC to TNR.
    north->SetHeadingAlignment(2);
    ASSERT_EQ(element->Regenerate(1), 1);
    EXPECT_EQ(Shapes(element)[1].key, "TNR");
  });
}

TEST(SRDNorthArrow, StoredArrowsComeBackAndAReplacedArrowGoes) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    WriteArrowSymbolFile(app);
    styletabletest::gCurrent->SetName(app.dir.file("sheet.prj").c_str());
    SRDNorthArrow* element = AddNorthArrow(app);
    element->GetGridNorthArrow()->SetAngle(2.5);
    element->GetGridNorthArrow()->SetDisplay(1);
    element->GetGridNorthArrow()->SetHeadingText("Grid");
    element->GetGridNorthArrow()->SetHeadingDisplay(1);
    ASSERT_EQ(element->Generate(1), 1);
    std::unique_ptr<PTNSubTree> tree(app.surround->SerializeTree());
    // The layer is detached before the surround goes, and first of all from its own side, while
    // the element can still name it.
    element->GetGenerationLayer()->SetGeneratingElement(nullptr);
    element->ForgetGenerationLayer();
    element->ForgetGenerationArea();
    app.area->DestroySurround();
    Pump();
    ASSERT_EQ(app.area->RestoreSurround(tree.get()), 1);
    Pump();
    auto* again = dynamic_cast<SRDSurround*>(app.area->GetSurround());
    auto* back = dynamic_cast<SRDNorthArrow*>(again->GetNamedChild("North Arrow"));
    ASSERT_NE(back, nullptr);
    // A new element has its three arrows from the start, so those read from the tree must take
    // their places and not join them.
    EXPECT_EQ(back->GetChildCount(), 3) << "each arrow once";
    SRDBaseArrow* grid = back->GetGridNorthArrow();
    ASSERT_NE(grid, nullptr);
    EXPECT_STREQ(grid->GetClassName(), "SRDGridNorthArrow");
    EXPECT_EQ(grid->GetAngle(), 2.5);
    EXPECT_EQ(grid->GetHeadingText(), "Grid");
    EXPECT_EQ(grid->GetHeadingDisplay(), 1);
    EXPECT_EQ(grid->GetChildCount(), 1) << "one heading";
    EXPECT_EQ(back->GetTrueNorthArrow()->GetAngle(), 90);
    EXPECT_EQ(back->GetMagneticNorthArrow()->GetDisplay(), 1);

    // A stored magnetic arrow without "Display" keeps its kind's.
    PTNSubTree bare("InstanceInfo");
    bare.AddChild(new PTNDouble("Declination", -7));
    SRDBaseArrow* old = back->GetMagneticNorthArrow();
    TYRNObject* made = SRDMagneticNorthArrow::CreateFromTree(back, "Magnetic North", &bare);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(back->GetMagneticNorthArrow(), made);
    // Only the addresses are compared; the old arrow has been replaced and must not be used any
    // more.
    EXPECT_NE(back->GetMagneticNorthArrow(), old);
    EXPECT_EQ(back->GetMagneticNorthArrow()->GetDisplay(), 1);
    EXPECT_EQ(back->GetMagneticNorthArrow()->GetAngle(), -7);
    EXPECT_EQ(back->GetChildCount(), 3);

    // Created without a parent; SetGridNorthArrow makes it a child of the element, so the test
    // does not destroy it.
    auto* replacement = new SRDGridNorthArrow(nullptr, "Grid North", 1.0, 1, 0);
    back->SetGridNorthArrow(replacement);
    EXPECT_EQ(back->GetGridNorthArrow(), replacement);
    EXPECT_EQ(replacement->GetParent(), back);
    EXPECT_EQ(back->GetChildCount(), 3) << "the one before is gone";
    back->SetGridNorthArrow(nullptr);
    EXPECT_EQ(back->GetGridNorthArrow(), replacement);
  });
}

TEST(SRDNorthArrow, AQuickStyleCarriesTheArrows) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    WriteArrowSymbolFile(app);
    const std::string dir = app.dir.file("qkstyles");
    mkdir(dir.c_str(), 0755);
    // The directory must exist and be set before CreateQuickStyle writes narrow.qst into it.
    SetQuickStyleDirectory(dir.c_str());
    SRDNorthArrow* source = AddNorthArrow(app);
    source->GetTrueNorthArrow()->SetDisplay(1);
    source->GetMagneticNorthArrow()->SetAngle(-12);
    source->GetMagneticNorthArrow()->SetHeadingText("MAG");
    auto* list = new SRDNorthArrowQSTList(nullptr, "@NorthArrow:North Arrow");
    ASSERT_EQ(list->CreateQuickStyle(source), 1);
    // The list in memory goes before the file is read, so the values checked next come from the
    // file.
    list->DestroyNow();
    SRDQuickStyleList* read =
        SRDQuickStyleList::ReadQuickStyleFile((dir + "/narrow.qst").c_str(), "SRDNorthArrowQSTList", nullptr);
    ASSERT_NE(read, nullptr);
    SRDQuickStyle* style = read->GetDefaultQuickStyle(1);
    ASSERT_NE(style, nullptr);
    auto* stored = dynamic_cast<SRDNorthArrow*>(style->GetElement());
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(stored->GetMagneticNorthArrow(), nullptr);
    EXPECT_EQ(stored->GetMagneticNorthArrow()->GetAngle(), -12);

    SRDNorthArrow* target = AddNorthArrow(app);
    target->SetFromQuickStyle(style);
    EXPECT_EQ(target->GetTrueNorthArrow()->GetDisplay(), 1);
    EXPECT_EQ(target->GetMagneticNorthArrow()->GetAngle(), -12);
    EXPECT_EQ(target->GetMagneticNorthArrow()->GetHeadingText(), "MAG");
    EXPECT_EQ(target->GetChildCount(), 3);
    ASSERT_EQ(target->Generate(1), 1);
    // The magnetic arrow is drawn last. True north shows in this style, so the angle is 90 + (-12)
    // = 78 degrees.
    EXPECT_NEAR(Shapes(target).back().angle * 180 / kPi, 78, 1e-9);
    read->DestroyNow();
  });
}

TEST(SRDNorthArrow, AMissingSymbolFileEndsTheStyleCreationWithItsName) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    NameValueList keys;
    // IMPTrap answers 0 when the call inside is ended by an error; the message can then be read
    // with IMPErrString.
    EXPECT_EQ(IMPTrap([&] { SRDNorthArrow::CreateDefaultStyles(app.surround->GetRST(), &keys, nullptr); }), 0);
    const std::string expected = "Cannot find the default symbol file:\n    " + app.dir.file("etc/na_qst_dflt.sym") +
                                 "\nneeded for the surround.\n";
    EXPECT_NE(std::string(IMPErrString()).find(expected), std::string::npos) << IMPErrString();
    EXPECT_EQ(keys.GetCount(), 0);

    // The manager offers north arrows once the symbol is installed, or
    // once it has a north arrow quick style.
    mkdir(app.dir.file("qkstyles").c_str(), 0755);
    auto* application = new TYRNObject(nullptr, "Application");
    SRDQuickStyleManager* manager = SRDQuickStyleManager::Instance(application);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->HasNorthArrows(), 0);
    WriteArrowSymbolFile(app);
    // The same manager answers 0, 1 and 0 as the file comes and goes, so the answer must not be
    // remembered from an earlier call.
    EXPECT_EQ(manager->HasNorthArrows(), 1);
    std::remove(app.dir.file("etc/na_qst_dflt.sym").c_str());
    EXPECT_EQ(manager->HasNorthArrows(), 0);
    // With nothing to offer the answer is null, not an empty array, so there is nothing to free
    // either.
    char** names = manager->GetQuickStyleNames(5, app.area);
    EXPECT_EQ(names, nullptr);
    application->DestroyNow();
  });
}

}  // namespace
}  // namespace srdnortharrow_test
