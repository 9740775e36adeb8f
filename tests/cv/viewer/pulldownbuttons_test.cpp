// The tool bars' pull-down buttons and their items, the colour and style
// buttons of vector drawing and the manager that keeps them in step with
// the window's map and current layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/environment.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/omxcolor.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/measureunits.h"
#include "cv/editing/pullicon.h"
#include "cv/editing/pvdpopups.h"
#include "cv/editing/pvdtoolbarmanager.h"
#include "cv/mapmodel/drawstyleset.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/styles/stylebuttons.h"
#include "cv/viewer/dockingstations.h"
#include "cv/viewer/mainview.h"
#include "cv/viewer/viewerhelpers.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/viewwindowcommands.h"
#include "gearkit/gdidevice.h"
#include "gearkit/iconmanager.h"
#include "gearkit/wpref.h"
#include "headlessapp.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "rowbitmap.h"
#include "testsupport.h"
#include "viewerapptest.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/pixmapbutton.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtresources.h"

namespace pulldownbuttons_test {

namespace {

// Names of the actions the viewer ran, in order. Record fills it through the handler SetUp gives
// to StartViewer, and SetUp empties it once the window stands, so a test finds just what its own
// selections ran.
std::vector<std::string> events;

VORNNode* Record(TYRNAction* action, TYRNObject*, int, VORNNode**) {
  events.push_back(action->GetNameRef());
  return nullptr;
}

// These two are globals because the find function is a plain function pointer and can't carry the
// fixture with it. SetUp must fill both before the first icon is looked up.
std::string gIconFolder;
IMPFindFileFunc gFormerFind = nullptr;

// The case's icons first, then where the program looks.
char* FindIcon(const char* folder, const char* name) {
  // A file in the case's folder wins over one of the same name elsewhere. The test for it is
  // simply whether it opens for reading.
  const std::string path = gIconFolder + "/" + name;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    return strdup(path.c_str());
  }
  if (gFormerFind) return gFormerFind(folder, name);
  // With no earlier function to pass the name to, the program's own search has to run. IMPFindFile
  // would come straight back here while this override stands, so it is lifted for the one call and
  // set again afterwards.
  IMPOverrideFindFileFunc(nullptr);
  char* found = IMPFindFile(folder, name);
  IMPOverrideFindFileFunc(FindIcon);
  return found;
}

// Packs the three colour planes into 0xRRGGBB, so a pixel of 7, 7, 7 reads 0x070707. The index
// counts pixels from the start of the planes and must lie inside the image.
uint32_t Pixel(const WUXImage* image, int at) {
  return uint32_t(image->GetRedData()[at]) << 16 | uint32_t(image->GetGreenData()[at]) << 8 | image->GetBlueData()[at];
}

// Gives the window the manager under test when the window asks for one. Manager() depends on this,
// since its cast yields null for a manager of another type.
class ManagedWindow : public TYRNViewWindow {
 public:
  using TYRNViewWindow::TYRNViewWindow;
  TYRNObject* CreateToolbarManager() override { return new PVDToolbarManager(this); }
};

// The order matters: an index here is the manager's slot number. Slots 0 to 3 are the colours and
// 4 to 7 the styles, each in the order symbol, line, area, text, so line owns slots 1 and 5.
const char* const kStyleNames[] = {"SetSymbolColor", "SetLineColor", "SetAreaColor", "SetTextColor",
                                   "SetSymbolStyle", "SetLineStyle", "SetAreaStyle", "SetTextStyle"};

class PulldownTest : public ViewerAppTest {
 protected:
  // The icons and the find function are in place before StartViewer, and the viewer before the map
  // and window. A skip in the base set-up does not stop this function by itself, hence the check
  // here and again in TearDown.
  void SetUp() override {
    LegacyTest::SetUp();
    if (IsSkipped()) return;
    gIconFolder = icons.path();
    CloseIconFiles();
    // The former function is kept twice: the member is what TearDown puts back, the global is what
    // FindIcon falls back on.
    formerFind = gFormerFind = IMPOverrideFindFileFunc(FindIcon);
    ALLRegister();
    // One pixel of a colour found in no other icon here, so that 0x010203 on a button proves this
    // picture was used.
    WriteFile(icons.file("cv_noicon.bmp"), RowBitmap({{1, 2, 3}}));
    // Pure red, the key colour and one that stays.
    for (const char* colour : {"cv_linecol.bmp", "cv_symbolcol.bmp", "cv_polycol.bmp", "cv_textcol.bmp"})
      WriteFile(icons.file(colour), RowBitmap({{255, 0, 0}, {0, 255, 255}, {7, 7, 7}}));
    // Each name listed becomes a command handled by Record, so selecting an item leaves a name in
    // events and enhances nothing.
    StartViewer({"NoEnhancement", "LinearEnhancement", "RootEnhancement", "AdaptiveEnhancement",
                 "EqualizationEnhancement", "InfrequencyEnhancement", "TailTrimEnhancement", "ExcMinMaxEnhancement",
                 "SetTrim_1.0", "SetTrim_2.0", "SetTrim_3.0", "SetTrim_4.0", "SetTrim_5.0"},
                Record);
    // NewMap also sets area, which Build needs two lines further on.
    map = NewMap("Map");
    window = new ManagedWindow(project, "Viewer");
    window->Build(project, map, area, "Viewer", 480, 320, 40, 40);
    // Lets the events queued by building the window run out first, so that nothing of them lands
    // in events after it is cleared.
    Pump();
    events.clear();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    // The station and its tool bars go while the application still stands. The find function is
    // put back only after the viewer is down, so a lookup during shutdown still reaches FindIcon.
    station.reset();
    ViewerAppTest::TearDown();
    IMPOverrideFindFileFunc(formerFind);
    CloseIconFiles();
  }
  // Makes a map whose single area covers the whole 200 by 200 paper. It overwrites the fixture's
  // area, so after a second call VectorLayer adds its layers to the newer map.
  TYRNMap* NewMap(const char* name) {
    auto* made = new TYRNMap(project, name);
    made->SetPaperSize(0, 0, 200, 200);
    area = new TYRNMapArea(made, 0, 0, 200, 200, 0, 0, 200, 200, 1000, "A", 1);
    made->AdoptArea(area);
    return made;
  }
  // The button's definition as its factory builds it for the window.
  XOMEvObject* Make(TBButton* button, JTPullIcon** icon = nullptr) {
    TYRNFactory* factory = button->GetFactory();
    EXPECT_NE(factory, nullptr) << button->GetNameRef();
    if (!factory) return nullptr;
    WUXResList resources;
    // The group passed here is the one the finished definition must report through BelongsToGroup.
    // The cast is needed because AddPtr takes a pointer to non-const.
    resources.AddPtr(YXTResGroup, const_cast<char*>("Tools"));
    XOMEvObject* made = static_cast<TBButtonFactory*>(factory)->CreateButton(window, &resources);
    if (icon && factory->Verify("TBPulldownButtonFactory"))
      *icon = static_cast<TBPulldownButtonFactory*>(factory)->GetPullIcon();
    return made;
  }
  // Each under a tool bar of its own: siblings of one name would be
  // renamed.
  JTPullIcon* Pulldown(const char* name) {
    JTPullIcon* icon = nullptr;
    Make(new TBPulldownButton(new TBToolbar(station.get(), "@@Tools"), name), &icon);
    return icon;
  }
  PVDToolbarManager* Manager() const { return dynamic_cast<PVDToolbarManager*>(window->GetToolbarManager()); }

  TempDir icons;
  IMPFindFileFunc formerFind = nullptr;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  ManagedWindow* window = nullptr;
  // Must stay above toolbar: members are initialised in the order they are declared, and toolbar's
  // initialiser uses the station. Both exist before SetUp runs, thus before the viewer is started.
  TYRNOwned<TBDockingStation> station{new TBDockingStation(nullptr, "DS0")};
  TBToolbar* toolbar = new TBToolbar(station.get(), "@@Tools");
};

// Lists the top level only. A submenu counts as one name, so the five children of SetTrim don't
// appear.
std::vector<std::string> Names(const JTPullIcon* icon) {
  std::vector<std::string> names;
  for (int i = 0; i < icon->GetItemCount(); ++i) names.push_back(icon->GetItem(i)->GetNameRef());
  return names;
}

TEST_F(PulldownTest, AnUnknownNameGivesNoButtonAndBothSelectionToolsTheirThreeModes) {
  JTPullIcon* none = nullptr;
  EXPECT_EQ(Make(new TBPulldownButton(toolbar, "NoSuchPulldown"), &none), nullptr);
  EXPECT_EQ(none, nullptr);
  for (const char* name : {"SelectionTools", "SYMSelectionTools"}) {
    SCOPED_TRACE(name);
    JTPullIcon* icon = Pulldown(name);
    ASSERT_NE(icon, nullptr);
    EXPECT_STREQ(icon->GetClassName(), "JTPEDPullIcon");
    EXPECT_EQ(Names(icon), (std::vector<std::string>{"PEDElement", "PEDSearchCircle", "PEDSearchArea"}));
    ASSERT_NE(icon->GetDefaultItem(), nullptr);
    EXPECT_STREQ(icon->GetDefaultItem()->GetNameRef(), "PEDElement") << "the remembered item";
    // The part after the hyphen is the window's name. Both selection tools give their definition
    // the same name, though the buttons are called differently.
    EXPECT_STREQ(icon->GetDefinition()->GetName(), "SelectionBBD-Viewer");
  }
}

TEST_F(PulldownTest, EnhanceHoldsItsItemsStartsWithoutAPictureAndRunsTheChosenItemsAction) {
  JTPullIcon* icon = Pulldown("Enhance");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(Names(icon),
            (std::vector<std::string>{"None", "Linear", "Root", "Adaptive", "Equalization", "Infrequency", "Separator1",
                                      "TailTrim", "ExcludeMinMax", "Separator1", "SetTrim"}));
  // Taken by index because both separators bear the name Separator1, so a search by name could not
  // tell them apart.
  EXPECT_EQ(icon->GetItem(6)->GetKind(), JTIconItem::kSeparator);
  EXPECT_EQ(icon->GetItem(7)->GetKind(), JTIconItem::kCheck);
  JTIconItem* trim = icon->FindItem("SetTrim");
  ASSERT_EQ(trim->GetKind(), JTIconItem::kSubMenu);
  ASSERT_EQ(trim->GetChildCount(), 5);
  for (int i = 0; i < 5; ++i) {
    // The children are numbered from one: index 0 is SetTrim1 and index 1, the one checked at the
    // start, is SetTrim2.
    EXPECT_EQ(trim->GetChildItem(i)->GetNameRef(), "SetTrim" + std::to_string(i + 1));
    EXPECT_EQ(trim->GetChildItem(i)->GetState(), i == 1) << "only the second starts checked";
  }
  YXTButconDefn* definition = icon->GetDefinition();
  EXPECT_STREQ(definition->GetName(), "EnhanceBBD-Viewer");
  EXPECT_EQ(definition->GetComboMode(), 1);
  EXPECT_TRUE(definition->BelongsToGroup("Tools"));
  ASSERT_NE(definition->GetImage(), nullptr);
  EXPECT_EQ(Pixel(definition->GetImage(), 0), 0x010203u) << "the no-icon picture";

  // An item's name is not its command's: SetTrim4 runs SetTrim_4.0. SetTrim4 is selected last on
  // purpose, for if check items took over the button, the current item would no longer be Linear.
  icon->SelectItem(icon->FindItem("TailTrim"), 1);
  icon->SelectItem(icon->FindItem("Linear"), 1);
  icon->SelectItem(icon->FindItem("SetTrim4"), 1);
  EXPECT_EQ(events, (std::vector<std::string>{"TailTrimEnhancement", "LinearEnhancement", "SetTrim_4.0"}));
  EXPECT_STREQ(icon->GetCurrentItem()->GetNameRef(), "Linear") << "a check item leaves the button's item";
  EXPECT_EQ(Pulldown("Contrast")->GetItemCount(), 3);
  EXPECT_EQ(Names(Pulldown("Brightness")),
            (std::vector<std::string>{"BrightnessUp", "BrightnessDwn", "BrightnessReset"}));
}

TEST_F(PulldownTest, MeasureUnitsStartFromThePreferencesAndAChosenUnitIsCheckedAloneAndWritten) {
  // The stored value and the item's name can differ: Degrees is shown as Decimal Degrees, while
  // Radian is the same in both. An absent and an empty preference both lead to Degrees.
  struct Case {
    const char* stored;  // null: absent
    const char* checked;
  } cases[] = {
      {"Degrees", "Decimal Degrees"}, {nullptr, "Decimal Degrees"}, {"", "Decimal Degrees"}, {"Radian", "Radian"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(absent)");
    WPrefSet("Meas-AngleUnit", c.stored);
    // A new pull-down for each case, since the preference is read when the button is made. Making
    // it also writes the default back, which is why the preference is checked again below: null
    // and the empty string have become Degrees, Radian is unchanged.
    JTPullIcon* icon = Pulldown("PEDMeasure");
    ASSERT_NE(icon, nullptr);
    JTIconItem* angles = icon->FindItem("AngleUnits");
    ASSERT_NE(angles, nullptr);
    for (int i = 0; i < angles->GetChildCount(); ++i)
      EXPECT_EQ(angles->GetChildItem(i)->GetState(), std::strcmp(angles->GetChildItem(i)->GetNameRef(), c.checked) == 0)
          << angles->GetChildItem(i)->GetNameRef();
    ASSERT_NE(WPrefFetch("Meas-AngleUnit"), nullptr);
    EXPECT_STREQ(WPrefFetch("Meas-AngleUnit"), c.stored && *c.stored ? c.stored : "Degrees");
  }

  // The last case left the angle preference at Radian, so choosing Decimal Degrees further down
  // has something to change.
  JTPullIcon* icon = Pulldown("PEDMeasure");
  EXPECT_EQ(Names(icon),
            (std::vector<std::string>{"MeasureLine", "MeasurePolygon", "MeasureRectangle", "MeasureEllipse",
                                      "Separator1", "LinearUnits", "AreaUnits", "AngleUnits"}));
  EXPECT_STREQ(icon->GetDefaultItem()->GetNameRef(), "MeasureLine");
  // A choice must show in three places: the check mark, which leaves the other units of the
  // submenu, the preference, and the measure units object that the program reads.
  icon->SelectItem(icon->FindItem("Hectares"), 1);
  JTIconItem* areas = icon->FindItem("AreaUnits");
  for (int i = 0; i < areas->GetChildCount(); ++i)
    EXPECT_EQ(areas->GetChildItem(i)->GetState(), std::strcmp(areas->GetChildItem(i)->GetNameRef(), "Hectares") == 0)
        << areas->GetChildItem(i)->GetNameRef();
  EXPECT_STREQ(WPrefFetch("Meas-AreaUnit"), "Hectares");
  EXPECT_STREQ(GetMeasureUnits()->GetAreaUnit(), "Hectares");
  icon->SelectItem(icon->FindItem("Decimal Degrees"), 1);
  EXPECT_STREQ(WPrefFetch("Meas-AngleUnit"), "Degrees") << "the angle item's own value";
}

TEST_F(PulldownTest, AddToSelectionStartsCheckedUnlessThePreferenceIsFalseAndQueryIsRemembered) {
  // Only a stored false unchecks the item, whether written with a capital or not; an absent
  // preference counts as true.
  struct Case {
    const char* stored;
    int checked;
  } cases[] = {{nullptr, 1}, {"True", 1}, {"False", 0}, {"false", 0}};
  for (const Case& c : cases) {
    WPrefSet("AddtoSelection", c.stored);
    JTPullIcon* icon = Pulldown("SpatialQuery");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->FindItem("AddToSelection")->GetState(), c.checked) << (c.stored ? c.stored : "(absent)");
    EXPECT_STREQ(icon->GetDefaultItem()->GetNameRef(), "Query");
  }
}

TEST_F(PulldownTest, TheEightStyleButtonsAreNamedForTheWindowAndHeldByItsManager) {
  PVDToolbarManager* manager = Manager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(Make(new TBSpecialOpButton(toolbar, "SetSymbolLineColour")), nullptr) << "a name it does not know";
  // Listed by slot and written out, because they don't follow from the button names: slot 0 has no
  // Set in front and slot 4 is ChooseSymbolBBD.
  const char* definitions[] = {"SymbolColorBBD",  "SetLineColorBBD", "SetAreaColorBBD", "SetTextColorBBD",
                               "ChooseSymbolBBD", "SetLineStyleBBD", "SetAreaStyleBBD", "SetTextStyleBBD"};
  for (int slot = 0; slot < 8; ++slot) {
    SCOPED_TRACE(kStyleNames[slot]);
    auto* definition = dynamic_cast<YXTButconDefn*>(Make(new TBSpecialOpButton(toolbar, kStyleNames[slot])));
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(std::string(definition->GetName()), std::string(definitions[slot]) + "-Viewer");
    EXPECT_EQ(definition->GetComboMode(), 1);
    EXPECT_EQ(definition->GetParent(), window->GetToolkitWindow());
    // Making the button is enough to enter its definition in the manager's slot; nothing here
    // registers it separately.
    EXPECT_EQ(manager->GetButtonDefinition(slot), definition);
  }
  // The combo arrow opens the chooser of its kind over the window the
  // button was made for.
  static std::vector<std::string> popups;
  popups.clear();
  TYRNStylePopupHooks hooks{};
  hooks.createColourPopup = [](const char* name, WUXParent*, const TYRNColor*) -> XOMEvObject* {
    popups.push_back(name);
    return nullptr;
  };
  hooks.createStylePopup = [](int type, WUXParent*, TYRNMap*) -> XOMEvObject* {
    popups.push_back("StylePopup " + std::to_string(type));
    return nullptr;
  };
  // The hooks live on this function's stack, so the former ones must be back before it returns.
  // Pump comes before that, so that presses still queued meet these hooks.
  const TYRNStylePopupHooks* formerPopups = TYRNSetStylePopupHooks(&hooks);
  // One slot of each kind: a colour slot must ask for a popup by name, a style slot by type
  // number. The order of the slots is also the order expected in popups.
  for (int slot : {PVDToolbarManager::kLineColour, PVDToolbarManager::kAreaStyle}) {
    YXTButconDefn* definition = manager->GetButtonDefinition(slot);
    definition->SendEvent(new WUXComboPressEvent(definition));
  }
  Pump();
  TYRNSetStylePopupHooks(formerPopups);
  EXPECT_EQ(popups, (std::vector<std::string>{"ColorLinePopup", "StylePopup 2"}));
  // A colour button's own picture: its icon, red kept as the colour.
  WUXImage* line = manager->GetButtonDefinition(PVDToolbarManager::kLineColour)->GetImage();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(Pixel(line, 0), 0xFF0000u);
  EXPECT_EQ(Pixel(line, 2), 0x070707u);
}

// The window's display tool bar with the eight buttons, built with the
// program's seams: the manager finds its buttons there.
class ManagerTest : public PulldownTest {
 protected:
  void SetUp() override {
    PulldownTest::SetUp();
    if (IsSkipped()) return;
    // Setting null returns the hooks that stood before. The main view's are read in the same way
    // and put straight back, so both sets are known before PVDInstallToolbarManager runs and
    // TearDown can restore them whatever it changes.
    formerStyle = TYRNSetStyleButtonHooks(nullptr);
    formerMain = TYRNSetMainViewHooks(nullptr);
    TYRNSetMainViewHooks(formerMain);
    PVDInstallToolbarManager();
    auto* display = new TBToolbar(station.get(), "@@Display");
    for (const char* name : kStyleNames) new TBSpecialOpButton(display, name);
    // The buttons are only described until now; building the station for the window makes the real
    // ones that GetButton returns.
    static_cast<TBDockingStationFactory*>(station->GetFactory())->BuildStation(window);
    Pump();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    TYRNSetStyleButtonHooks(formerStyle);
    TYRNSetMainViewHooks(formerMain);
    PulldownTest::TearDown();
  }
  // Makes a layer over a small in-memory database and puts it into whichever area is current. The
  // type is set before the layer object is made and joins the map; the tests pass 1 for lines.
  TypedVectorLayer* VectorLayer(unsigned type) {
    GDBLayer_t* gdb = GDBCreateLayer(GDBCreate(GDB_FORMAT_MEMORY, "styled", 10, 10, 0, 1, ""), "L", "D", "");
    GDBSetLayerType(gdb, type);
    auto* layer = new TypedVectorLayer(gdb);
    layer->ChangeParent(area);
    return layer;
  }
  // One character per slot: 1 sensitive, 0 not.
  std::string Sensitivity() const {
    std::string s;
    for (int slot = 0; slot < 8; ++slot) s += Manager()->GetButton(slot)->IsSensitive() ? '1' : '0';
    return s;
  }

  const TYRNStyleButtonHooks* formerStyle = nullptr;
  const TYRNMainViewHooks* formerMain = nullptr;
};

TEST_F(ManagerTest, ARasterLayerMakesAllEightInsensitiveAndALineLayerItsOwnTwoWithItsColour) {
  PVDToolbarManager* manager = Manager();
  // Sensitivity uses the buttons unchecked, so a missing one has to stop the test here.
  for (int slot = 0; slot < 8; ++slot) ASSERT_NE(manager->GetButton(slot), nullptr) << kStyleNames[slot];
  TypedVectorLayer* lines = VectorLayer(1);
  OMXColor2_t teal{};
  teal.space = OMX_RGB;
  // In hexadecimal 10, 200 and 30 are 0A, C8 and 1E, which is the 0x0AC81E expected of the
  // button's first pixel below.
  teal.c.byte[0] = 10, teal.c.byte[1] = 200, teal.c.byte[2] = 30;
  const TYRNColor chosen(nullptr, "Teal", teal);
  lines->SetColor(&chosen, 0, 0);
  manager->RefreshButtons();
  EXPECT_EQ(Sensitivity(), "01000100") << "line colour and line style";
  // The colour button shows its icon with red turned into the colour.
  const TYRNColor* colour = lines->GetColor();
  ASSERT_NE(colour, nullptr);
  // The layer's colour is brought back to RGB and compared with the button first, then the button
  // with the fixed number. A colour altered on its way into the layer thus shows in the second
  // check even if the first holds.
  OMXColor2_t device{}, rgb{};
  colour->ConvertToOMXColor2(&device);
  OMXConvertColor(&device, &rgb, OMX_RGB);
  WUXImage* shown = manager->GetButton(PVDToolbarManager::kLineColour)->GetImage();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(Pixel(shown, 0), uint32_t(rgb.c.byte[0]) << 16 | uint32_t(rgb.c.byte[1]) << 8 | rgb.c.byte[2]);
  EXPECT_EQ(Pixel(shown, 0), 0x0AC81Eu);
  EXPECT_EQ(Pixel(shown, 2), 0x070707u);

  // The line layer has to go so that the RGB layer becomes the map's current one, which the
  // assertion confirms before the event is sent.
  lines->DestroyNow();
  auto* rgbLayer = new TYRNMapRGBLayer();
  rgbLayer->ChangeParent(area);
  ASSERT_EQ(map->GetCurrentLayer("TYRNMapLayer"), rgbLayer);
  // The window's change of its active object reaches the manager from the
  // low queue.
  window->SendEvent(new JActiveObjectChangedEvent(window));
  Pump();
  EXPECT_EQ(Sensitivity(), "00000000");
}

TEST_F(ManagerTest, DestroyingTheMapLeavesNoneAndTheNextMapChangeBindsTheNewOne) {
  PVDToolbarManager* manager = Manager();
  ASSERT_EQ(manager->GetMap(), map);
  map->DestroyNow();
  // The manager must drop its pointer to the destroyed map once the queue has run, and stay
  // without one until the window shows another.
  Pump();
  EXPECT_EQ(manager->GetMap(), nullptr);
  TYRNMap* second = NewMap("Second");
  window->ShowArea(second, area);
  Pump();
  EXPECT_EQ(manager->GetMap(), second);
  // The new map's layer reaches the buttons.
  VectorLayer(1);
  // The selection change is sent by hand to have the manager look at the layer just added; the
  // buttons are compared only after the queue has run.
  second->SendEvent(new MAPSelectionChangedEvent(second));
  Pump();
  EXPECT_EQ(Sensitivity(), "01000100");
}

// The element of the name below the parent, at any depth.
WUXElement* FindElement(WUXParent* parent, const char* name) {
  if (!parent) return nullptr;
  const WUXArray& children = parent->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    WUXElement* child = children[i];
    if (child && child->GetName() && !strcmp(child->GetName(), name)) return child;
    if (child && child->IsParent())
      if (WUXElement* found = FindElement(static_cast<WUXParent*>(child), name)) return found;
  }
  return nullptr;
}

// The line colour button's arrow opens the palette over the window with
// the map's red pressed; the cell clicked becomes the map's line colour
// and the palette goes.
TEST_F(ManagerTest, TheLineColourArrowOpensThePaletteAndTheCellClickedColoursTheMapsLines) {
  ARTInitSystem();
  PVDInstallPopups();
  VectorLayer(1);
  OMXColor2_t red{};
  // The casts select the constructor that takes three bytes; plain integers would not match it
  // exactly.
  const TYRNColor pure(nullptr, "Red", static_cast<unsigned char>(255), static_cast<unsigned char>(0),
                       static_cast<unsigned char>(0));
  pure.ConvertToOMXColor2(&red);
  // Part 2 is the line part, read back after the click. It is set before the palette opens,
  // because the palette presses the cell of the colour the map holds at that moment.
  map->GetDrawingSettings().SetPartColor(2, &red, 1);
  ASSERT_NE(map->GetDrawingSettings().GetPartColor(2), nullptr);
  YXTButconDefn* definition = Manager()->GetButtonDefinition(PVDToolbarManager::kLineColour);
  ASSERT_NE(definition, nullptr);
  definition->SendEvent(new WUXComboPressEvent(definition));
  Pump();
  auto* area = dynamic_cast<WUXPixmap*>(FindElement(window->GetToolkitWindow(), "ColorLinePopup|PVDPopupP"));
  ASSERT_NE(area, nullptr) << "the palette is up";
  WUXPixmapButton* pressed = nullptr;
  WUXPixmapButton* light = nullptr;
  const WUXArray& cells = area->GetChildren();
  for (int i = 0; i < cells.GetCount(); ++i) {
    auto* button = dynamic_cast<WUXPixmapButton*>(cells[i]);
    if (!button) continue;
    if (button->GetPressed()) pressed = button;
    // A cell is known by its offset, in steps of 16. By the rows named in this test, y is 32 for
    // the second and 48 for the third; columns start at x 0, so the second is 16.
    if (button->GetXOff() == 0 && button->GetYOff() == 32) light = button;
  }
  ASSERT_NE(pressed, nullptr);
  EXPECT_EQ(pressed->GetXOff(), 16) << "red: third row, second column";
  EXPECT_EQ(pressed->GetYOff(), 48);
  ASSERT_NE(light, nullptr);
  light->SendEvent(new WUXSelectEvent(light));
  Pump();
  // Fetched again after the click, since the colour behind an earlier pointer may have been
  // replaced. It is converted before the comparison as it need not be stored as RGB.
  const OMXColor2_t* line = map->GetDrawingSettings().GetPartColor(2);
  ASSERT_NE(line, nullptr);
  OMXColor2_t rgb{};
  OMXConvertColor(line, &rgb, OMX_RGB);
  EXPECT_EQ(uint32_t(rgb.c.byte[0]) << 16 | uint32_t(rgb.c.byte[1]) << 8 | rgb.c.byte[2], 0xE1E1E1u)
      << "the second row's first colour";
  EXPECT_EQ(FindElement(window->GetToolkitWindow(), "ColorLinePopup|PVDPopupP"), nullptr) << "the palette went";
  TYRNSetStylePopupHooks(nullptr);
}

// Runs without the viewer, so it starts the style system and registers the devices and formats
// that drawing a preview needs.
TEST(PVDToolbarManagerIcons, TwoPreviewsAreTwoPicturesAndLeaveThePrivateTableWithoutTheStyle) {
  ARTInitSystem();
  GDIRegisterDevices();
  MRYRegister();
  OMXColor2_t blue{};
  blue.space = OMX_RGB;
  blue.c.byte[2] = 255;
  ARTStyle_t* style = ARTBuildStyle("area", 7, 0, 0, nullptr);
  ARTAddPart(style, REPCreatePolygonFillPart(1, &blue, 100));
  // The same style is drawn twice because the previews go through one shared table. If the first
  // left its style behind, the count of zero below would fail.
  WUXImage* first = PVDToolbarManager::MakeStyleIcon(style);
  WUXImage* second = PVDToolbarManager::MakeStyleIcon(style);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_NE(first->GetRedData(), second->GetRedData()) << "each picture holds its own pixels";
  EXPECT_EQ(first->GetXSize(), 24);
  EXPECT_EQ(first->GetYSize(), 22);
  ASSERT_NE(PVDToolbarManager::GetStyleTable(), nullptr);
  EXPECT_EQ(PVDToolbarManager::GetStyleTable()->GetNumREPStyles(), 0);
  EXPECT_EQ(PVDToolbarManager::MakeStyleIcon(nullptr), nullptr);
  // The pictures belong to the caller, and deleting both is right only because they share no
  // pixels. The style also remains the caller's, untouched by the previews.
  delete first;
  delete second;
  ARTDestroyStyle(style);
}

// The pixels of the window's view, as the screen shows them.
std::vector<uint32_t> ViewPixels(TYRNViewWindow* window) {
  std::vector<uint32_t> pixels;
  WUXPixmap* pixmap = window->GetPixmap();
  auto* hwnd = static_cast<NWHWND>(pixmap->GetNTVElement());
  for (int y = 0; y < pixmap->GetYSize(); ++y)
    for (int x = 0; x < pixmap->GetXSize(); ++x) pixels.push_back(NWTestWindowPixel(hwnd, x, y) & 0xFFFFFF);
  return pixels;
}

// The entry of the open list the user clicks, and whether it was.
int gEntry = -1;
bool gClicked = false;

void ClickEntry(void*) {
  NWRect r{};
  // This is called repeatedly while the menu idles. It does nothing until a list is open and the
  // entry has a rectangle, and after the first click it does nothing again, so the entry is
  // clicked once, at its centre.
  if (gClicked || NWTestMenuDepth() < 1 || !NWTestMenuItemRect(nullptr, 0, gEntry, &r)) return;
  gClicked = true;
  NWTestClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The user opens the pull-down's list with the combo arrow and clicks the
// item's entry.
void Choose(JTPullIcon* icon, const char* item) {
  gEntry = -1;
  // Separators count, so an item's index is also its row in the list. An unknown name ends only
  // this function, not the calling test, as the assertion returns from here.
  for (int i = 0; i < icon->GetItemCount(); ++i)
    if (std::string(icon->GetItem(i)->GetNameRef()) == item) gEntry = i;
  ASSERT_GE(gEntry, 0) << item;
  gClicked = false;
  // Has to be set before the press, for the open list waits for the user and only this callback
  // can click in it. It is removed once things have settled.
  NWTestOnMenuIdle(ClickEntry, nullptr);
  icon->GetDefinition()->SendEvent(new WUXComboPressEvent(icon->GetDefinition()));
  programstart::Settle();
  NWTestOnMenuIdle(nullptr, nullptr);
  EXPECT_TRUE(gClicked) << "the list of " << item << " never opened";
}

TEST(EnhanceInTheWorkbench, TheRasterBarsEnhanceListRunsItsItemsAndTailTrimChangesTheNextStretch) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    // A grey ramp with a few bright outliers: trimming the tails stretches
    // the ramp further.
    const std::string path = dir.file("ramp.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 64, 64, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) pixels[y * 64 + x] = static_cast<uint8_t>(y < 2 ? 250 : 60 + x);
    const int channel = 1;
    GDBByteChanIO(fp, 1, 0, 0, 64, 64, pixels.data(), 64, 64, 1, &channel);
    // Closed before the program starts, so that it opens a finished file.
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    ASSERT_NE(programstart::ShownRGBLayer(), nullptr);
    auto* window = dynamic_cast<TYRNMainView*>(GetTKVApp()->GetProject(0)->GetViewWindow());
    ASSERT_NE(window, nullptr);
    JTPullIcon* enhance = nullptr;
    for (int i = 0; i < window->GetChildCount() && !enhance; ++i)
      if (auto* icon = dynamic_cast<JTPullIcon*>(window->GetChild(i)))
        if (icon->GetDefinition() && std::string(icon->GetDefinition()->GetName()).rfind("EnhanceBBD-", 0) == 0)
          enhance = icon;
    ASSERT_NE(enhance, nullptr) << "the shipped Raster bar holds the enhancement pull-down";
    TBToolbar* raster = window->GetDockingManager()->FindToolbar("@@Raster");
    ASSERT_NE(raster, nullptr);
    ASSERT_NE(enhance->GetDefinition()->FindButcon(raster->GetElement()), nullptr) << "its button is on the bar";

    Choose(enhance, "Linear");
    const std::vector<uint32_t> trimmed = ViewPixels(window);
    const int before = TrimHolder::Instance()->tailTrim;
    // Tail Trim changes a setting and not the picture by itself, so Linear is chosen again before
    // the second capture. The two captures then differ by that setting alone.
    Choose(enhance, "TailTrim");
    EXPECT_NE(TrimHolder::Instance()->tailTrim, before) << "Tail Trim ran its command";
    Choose(enhance, "Linear");
    const std::vector<uint32_t> untrimmed = ViewPixels(window);
    ASSERT_EQ(trimmed.size(), untrimmed.size());
    size_t changed = 0;
    for (size_t i = 0; i < trimmed.size(); ++i) changed += trimmed[i] != untrimmed[i];
    // More than a tenth of the view must differ, over 1,000 of 10,000 pixels for instance, so that
    // a small change elsewhere in the view can't pass for a new stretch.
    EXPECT_GT(changed, trimmed.size() / 10) << "the stretch follows the tail trim";
  });
}

}  // namespace

}  // namespace pulldownbuttons_test
