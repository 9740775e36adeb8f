#include "cv/viewer/analysiscommands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shell/widgetfactories.h"
#include "cv/viewer/rastercommands.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewerhelpers.h"
#include "cv/viewer/viewwindow.h"
#include "postedmessages.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"

namespace analysiscommands_test {

namespace {

using programstart::PumpUntil;

std::vector<std::string> gBoxes;
int RecordBox(WUXDisplay*, WUXDialogType, const char* title, char** lines, char**, int) {
  std::string text = std::string(title ? title : "") + ":";
  for (char** line = lines; line && *line; ++line) text += std::string("\n") + *line;
  gBoxes.push_back(text);
  return 1;
}
// The boxes shown since the last call, joined.
std::string TakeBoxes() {
  std::string all;
  for (const std::string& box : gBoxes) all += box + "|";
  gBoxes.clear();
  return all;
}

void Invoke(const char* name, TYRNObject* target = nullptr, std::vector<VORNNode*> values = {}) {
  TYRNAction* action = FindAction(name);
  ASSERT_NE(action, nullptr) << name;
  FreeValueNode(action->Invoke(target, static_cast<int>(values.size()), values.data()));
  for (VORNNode* value : values) FreeValueNode(value);
}

// The window's query, standing in for the query panels: its panel leaves
// the distance and setting of the case.
double gDistance = 0;
int gSetting = 0;
int gPanels = 0, gRuns = 0;
struct Query : TYRNSpatialQuery {
  using TYRNSpatialQuery::TYRNSpatialQuery;
  double distance = 0;
  int setting = 0;
  double GetDistance() const override { return distance; }
  int GetDistanceSetting() const override { return setting; }
  void PopupPanel() override {
    ++gPanels;
    distance = gDistance;
    setting = gSetting;
  }
  void Run() override { ++gRuns; }
};

int gPyramidPanels = 0;
int gQuestions = 0;
int gActiveChanged = 0;
void ActiveChangedCB(XOMEvent*) { ++gActiveChanged; }

const int kWidth = 30, kHeight = 24;

std::vector<uint8_t> Pixels(int channel) {
  std::vector<uint8_t> pixels(kWidth * kHeight);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7 + channel * 31) % 251);
  return pixels;
}

int ValidOverviews(FILE* fp, int channel) {
  int count = 0, valid = 0;
  GDBOverview* overviews = GDBGetOverviews(fp, &count);
  for (int i = 0; i < count; ++i) valid += overviews[i].baseChannel == channel && overviews[i].valid;
  std::free(overviews);
  return valid;
}

TEST(AnalysisCommands, QueriesOverviewsAndTheAttributeTableInTheStartedProgram) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    // Three channels with overviews of the third alone.
    const std::string path = dir.file("scene.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kWidth, kHeight, 3, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    for (int channel = 1; channel <= 3; ++channel) {
      std::vector<uint8_t> pixels = Pixels(channel);
      GDBByteChanIO(fp, 1, 0, 0, kWidth, kHeight, pixels.data(), kWidth, kHeight, 1, &channel);
    }
    const int third = 3;
    ASSERT_EQ(GDBBuildOverviews(fp, 1, &third, 3, 0, "NEAREST", nullptr, nullptr), 1);
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    TYRNMapRGBLayer* layer = programstart::ShownRGBLayer();
    ASSERT_NE(layer, nullptr);
    WUXDialogShower former = WUXSetDialogShower(RecordBox);
    TYRNViewWindow* window = ViewerWindow();
    ASSERT_NE(window, nullptr);

    // Queries on an empty selection: only "fully within" asks for one.
    TYRNAnalysisHooks hooks{};
    hooks.newSpatialQuery = [](TYRNViewWindow* owner, int kind) -> TYRNSpatialQuery* { return new Query(owner, kind); };
    TYRNSetCommandPanel("TYRNPyramidPanel", [](TYRNPanelRequest*) { return ++gPyramidPanels, 1; });
    TYRNSetCommandPanel("CheckQuestionDialog", [](TYRNPanelRequest* request) {
      ++gQuestions;
      EXPECT_NE(std::string(request->question).find("No raster attributes exist."), std::string::npos);
      return 0;
    });
    TYRNSetAnalysisHooks(&hooks);
    Invoke("SQ_Intersect");
    EXPECT_EQ(TakeBoxes(), "");
    EXPECT_EQ(gRuns, 1);
    Invoke("SQ_FullyWithin");
    EXPECT_NE(TakeBoxes().find("Selection Needed:\nPlease select polygon(s) to run this operator."), std::string::npos);
    EXPECT_EQ(gRuns, 1);

    // A distance query sets itself up first; once its panel left a distance
    // and a setting it runs. One argument always brings the panel back.
    gPanels = 0;
    gRuns = 0;
    gDistance = 0;
    Invoke("SQ_WithinDistance");
    EXPECT_EQ(gPanels, 1);
    Invoke("SQ_WithinDistance");
    EXPECT_EQ(gPanels, 2) << "a zero distance ran";
    gDistance = 50;
    gSetting = 1;
    Invoke("SQ_WithinDistance");
    Invoke("SQ_WithinDistance");
    EXPECT_EQ(gPanels, 3);
    EXPECT_EQ(gRuns, 1);
    Invoke("SQ_Intersect", nullptr, {NewNumberValue(1)});
    EXPECT_EQ(gPanels, 4);
    EXPECT_EQ(gRuns, 1);
    EXPECT_EQ(window->GetChildCount("SpatialQuery", nullptr), 1) << "an old query was left behind";

    // Overviews: a channel without its own is refused; its own go, the
    // file is compacted and reads back whole.
    auto* red = dynamic_cast<TYRNRasterLayer*>(layer->FindPort("RedImage")->GetObject());
    ASSERT_NE(red, nullptr);
    FILE* file = red->GetFilePointer();
    TYRNLayer* thirdChannel = red->GetTYRNFile()->GetLayerRef(2, 3);
    auto* channel3 = dynamic_cast<TYRNRasterLayer*>(thirdChannel);
    ASSERT_NE(channel3, nullptr);
    channel3->SetLayerOverviews(1);
    window->AddCallback(JActiveObjectChangedEvent::Code, ActiveChangedCB, EvImmediate, nullptr, nullptr);
    Invoke("DeletePyramids", red);
    EXPECT_NE(TakeBoxes().find("Overview deletion is not supported"), std::string::npos);
    EXPECT_EQ(ValidOverviews(file, 3), 1);
    Invoke("DeletePyramids", channel3);
    EXPECT_EQ(TakeBoxes(), "");
    EXPECT_EQ(ValidOverviews(file, 3), 0);
    EXPECT_EQ(channel3->LayerHasOverviews(), 0);
    EXPECT_EQ(gActiveChanged, 1);
    EXPECT_EQ(ViewerBusyCursor::Depth(), 0);
    for (int channel = 1; channel <= 3; ++channel) {
      std::vector<uint8_t> back(kWidth * kHeight);
      GDBByteChanIO(file, 0, 0, 0, kWidth, kHeight, back.data(), kWidth, kHeight, 1, &channel);
      EXPECT_EQ(back, Pixels(channel)) << "channel " << channel;
    }

    // Building: a native file shows the panel; a format that cannot build
    // overviews warns.
    Invoke("BuildPyramids", red);
    EXPECT_EQ(gPyramidPanels, 1);
    FILE* memory = GDBCreate(GDB_FORMAT_MEMORY, "mem", 10, 10, 0, 1, "");
    ASSERT_NE(memory, nullptr);
    Invoke("BuildPyramids", fp2TYRNFile(memory));
    EXPECT_NE(TakeBoxes().find("Overview building is not supported"), std::string::npos);
    EXPECT_EQ(gPyramidPanels, 1);
    GDBClose(memory);

    // The attribute table of a channel without attributes asks first; a
    // refusal leaves the file without a join.
    Invoke("SpreadSheet", layer);
    EXPECT_EQ(gQuestions, 1);
    EXPECT_EQ(GDBGetNumberJoins(file, 2, 1), 0);
    TYRNSetAnalysisHooks(nullptr);
    TYRNSetCommandPanel("TYRNPyramidPanel", nullptr);
    TYRNSetCommandPanel("CheckQuestionDialog", nullptr);
    WUXSetDialogShower(former);
  });
}

// What the panel of a command was asked for.
std::vector<TYRNPanelRequest> gRequests;
std::string gQuestion;
int RecordRequest(TYRNPanelRequest* request) {
  gRequests.push_back(*request);
  return 1;
}

bool Sensitive(const char* name) {
  TYRNAction* action = FindAction(name);
  return action && action->IsSensitiveFor(nullptr);
}

// A command whose panel is missing is greyed and, run all the same, tells
// the message centre instead of doing nothing; with its panel it opens it
// on the viewer's element, titled with its label.
TEST(AnalysisCommands, PanelCommandsFindTheirPanelsByNameOrSayTheyAreNotAvailable) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNMapRGBLayer* layer = programstart::StartOnNewImage(dir, 16, 12, 3);
    ASSERT_NE(layer, nullptr);
    TYRNViewWindow* window = ViewerWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TYRNSetCommandPanel("NoSuchPanel", RecordRequest), nullptr);
    EXPECT_EQ(TYRNGetCommandPanel("NoSuchPanel"), nullptr);

    struct Case {
      const char* command;
      const char* slot;
    } const cases[] = {{"Buffer", "BufferWizard"},
                       {"Dissolve Attributes", "AttributeAggregationPanel"},
                       {"LayerOverlay", "LayerOverlayWizard"},
                       {"ImportAsciiTablePoint", "ImportAsciiTPWizard"},
                       {"Record Viewer", "YXTGDBRecView"},
                       {"BandCalculate", "BandCalculationPanel"}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.command);
      const size_t posted = PostedTexts().size();
      gRequests.clear();
      // A slot the program fills itself is emptied for the case.
      const TYRNPanelOpener filled = TYRNSetCommandPanel(c.slot, nullptr);
      EXPECT_FALSE(Sensitive(c.command));
      // Greyed, the command is not run through its action; its handler
      // reached all the same tells the user why nothing opens.
      TYRNAction* action = FindAction(c.command);
      ASSERT_NE(action, nullptr);
      FreeValueNode(action->GetHandler()(action, nullptr, 0, nullptr));
      EXPECT_TRUE(gRequests.empty());
      ASSERT_EQ(PostedTexts().size(), posted + 1);
      EXPECT_NE(PostedTexts().back().find("not available"), std::string::npos) << PostedTexts().back();

      TYRNSetCommandPanel(c.slot, RecordRequest);
      EXPECT_TRUE(Sensitive(c.command));
      Invoke(c.command, nullptr);
      ASSERT_EQ(gRequests.size(), 1u);
      EXPECT_STREQ(gRequests[0].command, c.command);
      EXPECT_EQ(gRequests[0].window, window);
      EXPECT_EQ(gRequests[0].element, static_cast<WUXParent*>(window->GetToolkitWindow()));
      EXPECT_EQ(PostedTexts().size(), posted + 1);
      TYRNSetCommandPanel(c.slot, filled);
    }
    TYRNSetCommandPanel("BufferWizard", RecordRequest);
    gRequests.clear();
    Invoke("Buffer");
    ASSERT_EQ(gRequests.size(), 1u);
    EXPECT_STREQ(gRequests[0].title, NLSLookup("@Buffer:Buffer..."));
    TYRNSetCommandPanel("BufferWizard", nullptr);

    // A band calculation works on the file entry of the active layer's data.
    TYRNSetCommandPanel("BandCalculationPanel", RecordRequest);
    gRequests.clear();
    auto* red = dynamic_cast<TYRNRasterLayer*>(layer->FindPort("RedImage")->GetObject());
    ASSERT_NE(red, nullptr);
    Invoke("BandCalculate", red);
    ASSERT_EQ(gRequests.size(), 1u);
    FMFileManager* files = layer->GetProject()->GetFileManager();
    EXPECT_EQ(gRequests[0].object, files->FindByHandle(red->GetFilePointer()));
    TYRNSetCommandPanel("BandCalculationPanel", nullptr);

    // The raster attributes are asked for, and made once the user agrees.
    FILE* file = red->GetFilePointer();
    ASSERT_EQ(GDBGetNumberJoins(file, 2, 1), 0);
    EXPECT_FALSE(Sensitive("SpreadSheet"));
    TYRNSetCommandPanel("CheckQuestionDialog", [](TYRNPanelRequest* request) {
      gQuestion = request->question;
      auto* channel = dynamic_cast<TYRNRasterLayer*>(request->object);
      EXPECT_TRUE(channel && GDBLayerNameToSeg(channel->GetFilePointer(), "Attribute") <= 0)
          << "the layer was made before the question";
      return 1;
    });
    Invoke("SpreadSheet", layer);
    EXPECT_EQ(gQuestion, "@CREATE_PREFERENCE_MESSAGE:No raster attributes exist.\nCreate default attributes?\n\n\n");
    EXPECT_GT(GDBLayerNameToSeg(file, "Attribute"), 0);
    // The table is filled with one record per class and joined to the
    // channel by its class value.
    GDBLayer_t* table = GDBRasterGetJoinLayer(file, 1, nullptr);
    ASSERT_NE(table, nullptr);
    EXPECT_GT(GDBGetNumShapes(table), 0);
    EXPECT_EQ(GDBGetFieldIndex(table, "PixelValue"), 0);
    EXPECT_GE(GDBGetFieldIndex(table, "Area"), 0);
    TYRNSetCommandPanel("CheckQuestionDialog", nullptr);
  });
}

// A classification meta layer as the classification tools will make it:
// its kind, whether it has a session, and its display flag.
struct MetaLayer : TYRNObject {
  MetaLayer(int kind, bool withSession) : TYRNObject(nullptr, "Meta"), kind(kind), withSession(withSession) {
    mcRegisterTYRNClass("TYRNClassMetaLayer", "TYRNObject", nullptr);
  }
  const char* GetClassName() const override { return "TYRNClassMetaLayer"; }
  int kind;
  bool withSession;
  int shown = 1;
};

// An atmospheric-correction meta layer that watches itself.
struct AtcorLayer : TYRNObject {
  AtcorLayer() : TYRNObject(nullptr, "Atcor") {
    mcRegisterTYRNClass("TYRNAtcorMetaLayer", "TYRNObject", nullptr);
    AddCallback(WUXPopupEvent::Code, SeenCB, EvImmediate, this, nullptr);
  }
  const char* GetClassName() const override { return "TYRNAtcorMetaLayer"; }
  static void SeenCB(XOMEvent* event) { ++static_cast<AtcorLayer*>(event->GetTarget())->seen; }
  int seen = 0;
};

// What the classification tools were asked to open, one line each.
std::vector<std::string> gOpened;
std::string NameOf(TYRNObject* object) {
  if (!object) return "none";
  if (auto* entry = dynamic_cast<FMGDBFile*>(object)) return std::string("file ") + (entry->GetPath() ? "entry" : "");
  return object->GetNameRef() ? object->GetNameRef() : "?";
}

TEST(AnalysisCommands, ClassificationToolsFindTheirLayerOrAskForFiles) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    TYRNMapRGBLayer* rgb = programstart::StartOnNewImage(dir, 8, 8, 3);
    ASSERT_NE(rgb, nullptr);
    InstallWidgetFactories();
    TYRNClassificationHooks hooks{};
    hooks.metaLayerKind = [](TYRNObject* object) {
      auto* meta = dynamic_cast<MetaLayer*>(object);
      return meta ? meta->kind : -1;
    };
    hooks.session = [](TYRNObject* meta) -> TYRNObject* {
      return static_cast<MetaLayer*>(meta)->withSession ? meta : nullptr;
    };
    hooks.selectSession = [](TYRNObject* layer, int supervised) {
      gOpened.push_back(std::string(supervised ? "supervised " : "unsupervised ") + NameOf(layer));
    };
    hooks.classPanel = [](const char* command, TYRNObject* meta, TYRNObject* file) {
      gOpened.push_back(std::string(command) + " " + NameOf(meta) + " " + NameOf(file));
    };
    hooks.deleteMetaLayer = [](TYRNObject*) { gOpened.push_back("deleted"); };
    hooks.displayFlag = [](TYRNObject* meta) { return static_cast<MetaLayer*>(meta)->shown; };
    hooks.setDisplayFlag = [](TYRNObject* meta, int flag) { static_cast<MetaLayer*>(meta)->shown = flag; };
    hooks.createClassifyPanel = [](TYRNObject*, TYRNObject* meta) {
      gOpened.push_back("new panel");
      new TYRNObject(meta, "ClassifyPanel");
    };
    hooks.roiEditConfig = [](TYRNObject* meta) { gOpened.push_back("roi " + NameOf(meta)); };
    TYRNSetClassificationHooks(&hooks);

    // A layer given: the session selection takes its red image; a meta
    // layer goes to the panel as it is.
    Invoke("SuperClass", rgb);
    auto* red = rgb->FindPort("RedImage")->GetObject();
    ASSERT_NE(red, nullptr);
    ASSERT_EQ(gOpened.size(), 1u);
    EXPECT_EQ(gOpened[0], "supervised " + NameOf(red));
    gOpened.clear();
    MetaLayer session(1, true), bare(6, false);
    Invoke("ClassLabelling", &session);
    Invoke("ClassAccuracy", &bare);
    EXPECT_EQ(gOpened, (std::vector<std::string>{"ClassLabelling Meta none", "ClassAccuracy Meta none"}));
    gOpened.clear();

    // No layer: the files chosen are opened and each gets the tool; one
    // that cannot be opened gets none.
    const std::string other = dir.file("other.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, other.c_str(), 4, 4, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBClose(fp);
    WUXFileSelector::PushResponse(other.c_str());
    Invoke("UnsuperClass");
    WUXFileSelector::PushResponse(dir.file("missing.zyq").c_str());
    Invoke("ClassAggregation");
    WUXFileSelector::PushResponse("<cancel>");
    Invoke("ClassEditing");
    PumpUntil([] { return true; });
    EXPECT_EQ(gOpened, (std::vector<std::string>{"unsupervised file entry"}));
    EXPECT_NE(ViewerProject()->GetFileManager()->FindByName(other.c_str()), nullptr);
    gOpened.clear();

    // The meta layer's own commands.
    Invoke("ClassToggleDisplay", &session);
    EXPECT_EQ(session.shown, 0);
    Invoke("ClassToggleDisplay", &session);
    EXPECT_EQ(session.shown, 1);
    Invoke("ClassifyPanel", &bare);
    Invoke("ClassifyPanel", &session);
    static int popups = 0;
    TYRNObject* panel = session.GetNamedChild("ClassifyPanel");
    ASSERT_NE(panel, nullptr);
    panel->AddCallback(
        WUXPopupEvent::Code, [](XOMEvent*) { ++popups; }, EvImmediate, nullptr, nullptr);
    Invoke("ClassifyPanel", &session);
    PumpUntil([] { return popups > 0; });
    EXPECT_EQ(popups, 1);
    Invoke("ROIEditConfig", &session);
    Invoke("ROIEditConfig", &bare);
    Invoke("ClassDeletion", &bare);
    EXPECT_EQ(gOpened, (std::vector<std::string>{"new panel", "roi none", "roi Meta", "deleted"}));
    gOpened.clear();

    // The spectral plot takes an RGB layer, an atmospheric correction or a
    // region-of-interest classification; anything else opens it bare. The
    // correction's removal first drops what it watched on itself.
    AtcorLayer atcor;
    TYRNRasterToolHooks tools{};
    tools.isAtcorMetaLayer = [](TYRNObject* object) { return dynamic_cast<AtcorLayer*>(object) ? 1 : 0; };
    tools.spectralPlot = [](TYRNObject* layer) { gOpened.push_back("plot " + NameOf(layer)); };
    tools.removeAtcorMetaLayer = [](TYRNObject* layer) {
      layer->SendEvent(new WUXPopupEvent(layer));
      gOpened.push_back("removed " + NameOf(layer));
    };
    TYRNSetRasterToolHooks(&tools);
    for (TYRNObject* layer : std::vector<TYRNObject*>{rgb, &atcor, &bare, &session}) Invoke("Spectralplot", layer);
    Invoke("AtcorDeletion", &atcor);
    PumpUntil([] { return true; });
    EXPECT_EQ(gOpened, (std::vector<std::string>{"plot " + NameOf(rgb), "plot Atcor", "plot Meta", "plot none",
                                                 "removed Atcor"}));
    EXPECT_EQ(atcor.seen, 0) << "the layer still heard its own events while removed";
    gOpened.clear();

    // The image mapper of a classification is that of its RGB layer.
    static TYRNObject* slot;
    slot = rgb;
    hooks.mapLayer = [](TYRNObject* meta, const char* name) -> TYRNObject* {
      return static_cast<MetaLayer*>(meta)->withSession && !strcmp(name, "RGB Slot") ? slot : nullptr;
    };
    tools.imageMapper = [](TYRNObject* layer) { gOpened.push_back("mapper " + NameOf(layer)); };
    Invoke("ImageMapper", &session);
    Invoke("ImageMapper", &bare);
    EXPECT_EQ(gOpened, (std::vector<std::string>{"mapper " + NameOf(rgb)}));

    // A tile view takes the enhancement with the trim settings itself.
    static std::string tiled;
    tools.tileViewEnhancement = [](TYRNViewWindow*, int type, double trim, int tail, int low, int high) {
      tiled = std::to_string(type) + " " + std::to_string(trim) + " " + std::to_string(tail) + std::to_string(low) +
              std::to_string(high);
      return 1;
    };
    const int requested = rgb->GetRequestedEnhancement();
    Invoke("SetTrim_2.0");
    Invoke("EqualizationEnhancement");
    const TrimHolder* trim = TrimHolder::Instance();
    EXPECT_EQ(tiled, "3 0.020000 " + std::to_string(trim->tailTrim) + std::to_string(trim->excludeMinimum) +
                         std::to_string(trim->excludeMaximum));
    EXPECT_EQ(rgb->GetRequestedEnhancement(), requested) << "the layer was enhanced as well";
    TYRNSetRasterToolHooks(nullptr);
    TYRNSetClassificationHooks(nullptr);
  });
}

}  // namespace

}  // namespace analysiscommands_test
