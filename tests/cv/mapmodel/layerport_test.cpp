/*
 * Checks how a layer port binds an object, records its file, type and index, tells its owner, and
 * saves and restores the binding. The fixture sets up an application and a table of owner hooks,
 * and each test makes a project with a fake layer that logs what the hooks tell it. Raster
 * channels come from files written to a temporary directory and opened through the current
 * project's file manager, so a layer has to be made before the manager is used. Event counters and
 * the owner's log show who was told of a change.
 */
#include "cv/mapmodel/layerport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanpid.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/imperror.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "fmtestsupport.h"
#include "styletablefixture.h"

namespace layerport_test {

namespace {

// The application's current project is the fixture's.
using styletabletest::gArgv;
using styletabletest::gCurrent;
using styletabletest::kAppLinks;

// The owner layer as the ports see it: what it was told, and how it
// answers.
class FakeLayer : public TYRNObject {
 public:
  using TYRNObject::TYRNObject;
  // SetUp registers this name as a kind of TYRNObject, so the two must stay the same.
  const char* GetClassName() const override { return "PortOwnerDouble"; }
  std::vector<std::string> log;
  int rgbKind = 0;
  // Makes the PortChanged hook raise an error, after it has logged the call.
  bool failInPortChanged = false;
  // What the port answered as its object while the hook was running, not after the bind was over.
  TYRNObject* seenBound = nullptr;
};

// The cast is unchecked: every owner that reaches the hooks must be a FakeLayer.
FakeLayer* AsFake(TYRNObject* owner) { return static_cast<FakeLayer*>(owner); }

// The lambdas capture nothing, so that they convert to plain function pointers; all per-test state
// is reached through the owner argument.
const TYRNPortOwnerHooks kHooks = [] {
  TYRNPortOwnerHooks hooks{};
  hooks.PortChanged = [](TYRNObject* owner, TYRNMapLayerPort* port, TYRNObject*) {
    AsFake(owner)->seenBound = port->GetObject();
    AsFake(owner)->log.push_back(std::string("changed ") + port->GetNameRef());
    if (AsFake(owner)->failInPortChanged) IMPError(-1, IMP_ERROR, "the owner cannot take it");
  };
  hooks.RGBKind = [](TYRNObject* owner) { return AsFake(owner)->rgbKind; };
  hooks.RemoveLayer = [](TYRNObject* owner) { AsFake(owner)->log.push_back("removed"); };
  // A test offers a map table by giving the owner a child named MapTable; otherwise the hook finds
  // none.
  hooks.MapRSTForVectorLayer = [](TYRNObject* owner, TYRNObject*) { return owner->GetNamedChild("MapTable"); };
  return hooks;
}();

// Counts LYRModifiedEvent sent by a source.
struct Modified {
  int count = 0;
  XOMEvObject* source;
  // The counter's own address is the user data, which is how the callback finds it and how the
  // destructor picks out its registration. The counter must not be copied or outlive its source.
  explicit Modified(XOMEvObject* source) : source(source) {
    source->AddCallback(
        LYRModifiedEvent::Code, [](XOMEvent* e) { ++static_cast<Modified*>(e->GetUserData())->count; }, EvImmediate,
        nullptr, this);
  }
  ~Modified() { source->RemoveCallback(-1, nullptr, EvAny, nullptr, this); }
};

class LayerPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ALLRegister();
    GetTYRNRegistry()->RegisterClass(nullptr, "PortOwnerDouble", "TYRNObject", nullptr);
    // Each global that is replaced here has its former value kept, so that TearDown can put it
    // back.
    formerAppLinks = TYRNSetProjectAppHooks(&kAppLinks);
    app = new TKVApp("Test", 1, gArgv);
    formerApp = SetTKVApp(app);
    // The former hooks are kept as a copy in the fixture, taken before the new ones go in.
    formerHooks = TYRNGetPortOwnerHooks();
    TYRNSetPortOwnerHooks(&kHooks);
    GetMessageCentre()->ClearMessages();
  }
  void TearDown() override {
    TYRNSetPortOwnerHooks(&formerHooks);
    // The project goes before the application it was created under. A test that destroys its
    // project itself must also clear gCurrent, or the project would be destroyed a second time
    // here.
    if (gCurrent) gCurrent->DestroyNow();
    gCurrent = nullptr;
    SetTKVApp(formerApp);
    app->DestroyNow();
    TYRNSetProjectAppHooks(formerAppLinks);
  }
  // A project of the name with a layer in an area; its file manager.
  FakeLayer* NewLayer(const char* projectName = "<unnamed project>") {
    // The former pointer is overwritten, not destroyed, so a test that calls this twice must first
    // destroy the earlier project.
    gCurrent = new TYRNProject(app, projectName);
    area = new TYRNObject(gCurrent, "Area");
    return new FakeLayer(area, "Layer");
  }
  FMFileManager* Manager() { return GetProjectFileManager(); }
  std::string Native(const std::string& name, int channels) { return WriteNativeFile(dir, name, channels); }
  // The 2 is the layer type that a port reports once it is bound to a channel. The file must be
  // open, as the result of the file lookup is used unchecked.
  TYRNLayer* Channel(int id, int channel) { return Manager()->GetTYRNFile(id)->GetLayerRef(2, channel); }

  TempDir dir;
  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  TYRNObject* area = nullptr;
  const TYRNProjectAppHooks* formerAppLinks = nullptr;
  TYRNPortOwnerHooks formerHooks{};
};

TEST_F(LayerPortTest, BindingRecordsWhereTheObjectCameFromAndRebindingTheSameSendsNothing) {
  FakeLayer* layer = NewLayer();
  const int id = Manager()->OpenFile(Native("a.zyq", 2).c_str(), "r+");
  ASSERT_NE(id, -1);
  auto* port = new TYRNMapLayerPort(layer, "RedImage", 1, "TYRNRasterLayer|TYRNBitmapLayer", nullptr);
  // TYRNImageLayer is not in the port's list of accepted names, yet it must pass, so the check is
  // more than a comparison of names.
  EXPECT_TRUE(port->AcceptsClass("TYRNImageLayer"));
  EXPECT_FALSE(port->AcceptsClass("TYRNVectorLayer"));
  EXPECT_EQ(port->GetFileId(), -1);

  TYRNLayer* channel = Channel(id, 2);
  // Two counters, because both the port and its owner have to send the event.
  Modified fromPort(port), fromOwner(layer);
  EXPECT_EQ(port->SetObject(channel), 1);
  EXPECT_EQ(layer->seenBound, channel);  // the owner sees the new object while told
  EXPECT_EQ(port->GetObject(), channel);
  EXPECT_EQ(port->GetLink("Uses", 0), channel);
  EXPECT_EQ(port->GetFileId(), id);
  EXPECT_EQ(port->GetLayerType(), 2);
  EXPECT_EQ(port->GetLayerIndex(), 2);
  EXPECT_STREQ(port->GetFileName(), Manager()->GetFileName(id));
  EXPECT_EQ(fromPort.count, 1);
  EXPECT_EQ(fromOwner.count, 1);

  // Binding the same object again still answers success, but the event count stays at 1 and the
  // owner's log at one entry.
  EXPECT_EQ(port->SetObject(channel), 1);
  EXPECT_EQ(fromPort.count, 1);
  EXPECT_EQ(layer->log.size(), 1u);

  // Unbinding also clears the record of origin, so the file id and the index go back to -1.
  EXPECT_EQ(port->SetObject(nullptr), 1);
  EXPECT_EQ(port->GetFileId(), -1);
  EXPECT_EQ(port->GetLayerIndex(), -1);
  EXPECT_EQ(port->GetLink("Uses", 0), nullptr);
}

TEST_F(LayerPortTest, ABoundStyleTableRecordsItsFileAndFollowsItToANewOne) {
  FakeLayer* layer = NewLayer();
  ARTInitSystem();
  const std::string path = dir.file("Rivers.rst");
  styletabletest::WriteRiversStyleFile(path);
  TYRNOwned<RSTIndirect> table(new RSTIndirect(path.c_str(), styletabletest::kStyleLayer));
  ASSERT_NE(table->GetFileId(), -1);
  auto* port = new TYRNMapLayerPort(layer, "RSTIndirect", 0, "RST", nullptr);
  ASSERT_EQ(port->SetObject(table.get()), 1);
  EXPECT_EQ(port->GetFileId(), table->GetFileId());
  // For a style table the port records type 116, against 2 for a raster channel.
  EXPECT_EQ(port->GetLayerType(), 116);
  EXPECT_EQ(port->GetLayerIndex(), styletabletest::kStyleLayer);
  EXPECT_STREQ(port->GetFileName(), path.c_str());

  const std::string copy = dir.file("Copy.rst");
  // Saving under another name moves the table to a new file. The port is not bound again here, so
  // it has to learn of the move by itself.
  ASSERT_EQ(table->Save(copy.c_str()), 1);
  EXPECT_EQ(port->GetFileId(), table->GetFileId());
  EXPECT_STREQ(port->GetFileName(), copy.c_str());
  // The port lives until TearDown, but the table is destroyed when this test returns, so the port
  // has to let go of it first.
  port->SetObject(nullptr);
}

TEST_F(LayerPortTest, AnErrorInTheOwnersReactionAnswersZero) {
  FakeLayer* layer = NewLayer();
  const int id = Manager()->OpenFile(Native("a.zyq", 1).c_str(), "r+");
  auto* port = new TYRNMapLayerPort(layer, "RedImage", 1, "TYRNRasterLayer", nullptr);
  // Set before the bind, so the error is raised in the middle of SetObject, when the owner has
  // already been told.
  layer->failInPortChanged = true;
  EXPECT_EQ(port->SetObject(Channel(id, 1)), 0);
  // A failed bind must not leave the new object behind, although the hook could see it there.
  EXPECT_EQ(port->GetObject(), nullptr);
}

TEST_F(LayerPortTest, LosingTheObjectClosesTheLayerOnlyForARequiredPort) {
  // Each pass has its own project and its own file name, so the second is not affected by the file
  // closed in the first.
  for (int required : {0, 1}) {
    FakeLayer* layer = NewLayer();
    const int id = Manager()->OpenFile(Native("lost" + std::to_string(required) + ".zyq", 1).c_str(), "r+");
    auto* port = new TYRNMapLayerPort(layer, "RedImage", required, "TYRNRasterLayer", nullptr);
    ASSERT_EQ(port->SetObject(Channel(id, 1)), 1);
    // Drops the entry that the bind itself logged, so that only what the close causes is looked
    // at.
    layer->log.clear();
    // Closing the file takes the bound channel away from under the port.
    Manager()->CloseFile(id, 1);
    EXPECT_EQ(port->GetObject(), nullptr) << required;
    // The emptiness check comes first because calling back() on an empty vector is undefined.
    const bool removed = !layer->log.empty() && layer->log.back() == "removed";
    EXPECT_EQ(removed, required == 1);
    // The next pass overwrites gCurrent, so this project is destroyed now; clearing the pointer
    // keeps TearDown from destroying it again.
    gCurrent->DestroyNow();
    gCurrent = nullptr;
  }
}

// The subtree a saved port leaves in its layer's tree.
PTNSubTree* Saved(PTNSubTree* tree, const char* port) {
  // The cast gives null both when the child is missing and when it is not a subtree.
  return dynamic_cast<PTNSubTree*>(tree->GetChild(port, "PTNSubTree"));
}

TEST_F(LayerPortTest, SavingWritesTheFileRelativeToANamedProjectAndOnlyTheChannelId) {
  struct Case {
    const char* project;
    bool relative;
  } cases[] = {{"<unnamed project>", false}, {nullptr, true}};
  for (const Case& c : cases) {
    const std::string projectPath = dir.file("p.gpr");
    // The null case uses a project file in the same directory as the raster file, so the relative
    // name of sub_1.zyq needs no slash. The unnamed project has no place to be relative to, so the
    // manager's own file name is written.
    FakeLayer* layer = NewLayer(c.project ? c.project : projectPath.c_str());
    const std::string path = Native("sub_" + std::to_string(c.relative) + ".zyq", 1);
    const int id = Manager()->OpenFile(path.c_str(), "r+");
    auto* port = new TYRNMapLayerPort(layer, "RedImage", 1, "TYRNRasterLayer", nullptr);
    TYRNLayer* channel = Channel(id, 1);
    ASSERT_EQ(port->SetObject(channel), 1);
    // The user's held edits stay held: saving the project only gives the
    // channel its id.
    static int commits;
    // The counter is static so that a lambda without captures can reach it; it therefore keeps its
    // value between passes and is reset here.
    commits = 0;
    channel->AddCallback(
        JLayerCommitedEvent::Code, [](XOMEvent*) { ++commits; }, EvImmediate, nullptr, nullptr);

    PTNSubTree tree("Layer");
    ASSERT_EQ(port->SerializeBinding(&tree), 1);
    PTNSubTree* saved = Saved(&tree, "RedImage");
    ASSERT_NE(saved, nullptr);
    const std::string written = saved->GetChildAsString("Filename");
    if (c.relative)
      EXPECT_EQ(written.find('/'), std::string::npos) << written;
    else
      EXPECT_EQ(written, Manager()->GetFileName(id));
    EXPECT_STREQ(saved->GetChildAsString("LayerType"), "IMG");
    EXPECT_EQ(saved->GetChildAsInteger("LayerIndex"), 1);
    uint32_t pid = 0;
    // The id is read from the file itself, which shows that saving the binding stored it there and
    // not just in the tree.
    EXPECT_TRUE(GDBGetChanPID(channel->GetFilePointer(), 1, &pid));
    // A blank channel's checksum is 0, which names no channel.
    if (pid) {
      // A 32-bit value needs at most 2 + 8 characters and the terminator, 11 in all, so 16 are
      // enough.
      char text[16];
      snprintf(text, sizeof text, "0x%x", pid);
      EXPECT_STREQ(saved->GetChildAsString("LayerPID"), text);
    } else {
      EXPECT_EQ(saved->GetChild("LayerPID"), nullptr);
    }
    EXPECT_EQ(commits, 0);
    channel->RemoveCallback(JLayerCommitedEvent::Code, nullptr, EvAny, nullptr, nullptr);
    gCurrent->DestroyNow();
    gCurrent = nullptr;
  }
}

// A port subtree as a saved project holds it.
PTNSubTree* PortTree(PTNSubTree* tree, const char* port, const std::string& file, int channel, const char* pid,
                     const char* description) {
  auto* sub = new PTNSubTree(port);
  sub->AddChild(new PTNString("Filename", file.c_str()));
  sub->AddChild(new PTNString("LayerType", "IMG"));
  sub->AddChild(new PTNInteger("LayerIndex", channel));
  // A null description or id leaves its entry out altogether, which imitates a project saved
  // without it.
  if (description) sub->AddChild(new PTNString("LayerDesc", description));
  if (pid) sub->AddChild(new PTNString("LayerPID", pid));
  tree->AddChild(sub);
  return sub;
}

TEST_F(LayerPortTest, RestoringAPortWhoseFileIsNotOpenFailsOnlyARequiredPort) {
  FakeLayer* layer = NewLayer();
  auto* optional = new TYRNMapLayerPort(layer, "GreenImage", 0, "TYRNRasterLayer", nullptr);
  auto* required = new TYRNMapLayerPort(layer, "RedImage", 1, "TYRNRasterLayer", nullptr);
  PTNSubTree tree("Layer");
  // The file is never written or opened, so neither port can find its channel. Both trees are
  // alike, and only the required flag makes the results differ.
  PortTree(&tree, "GreenImage", dir.file("gone.zyq"), 1, nullptr, "x");
  PortTree(&tree, "RedImage", dir.file("gone.zyq"), 1, nullptr, "x");
  TYRNMessage message(nullptr, nullptr);
  EXPECT_EQ(optional->RestoreBinding(&tree, &message), 1);
  EXPECT_EQ(optional->GetObject(), nullptr);
  EXPECT_EQ(required->RestoreBinding(&tree, &message), 0);
  // A port the tree does not mention is left unbound, and that is fine.
  auto* blue = new TYRNMapLayerPort(layer, "BlueImage", 1, "TYRNRasterLayer", nullptr);
  EXPECT_EQ(blue->RestoreBinding(&tree, &message), 1);
}

TEST_F(LayerPortTest, AGreyLayersGreenTableWithoutOneOfItsOwnSharesTheRedTable) {
  FakeLayer* layer = NewLayer();
  // The RGBKind hook passes this on, and it is what makes the owner count as a grey layer.
  layer->rgbKind = 1;
  auto* red = new TYRNMapLayerPort(layer, "RedLUT", 0, "TYRNObject", nullptr);
  auto* table = new TYRNObject(red, "Table");
  // The red port must be bound before the green one is restored, since its object is the one to be
  // shared.
  ASSERT_EQ(red->SetObject(table), 1);
  auto* green = new TYRNMapLayerPort(layer, "GreenLUT", 0, "TYRNObject", nullptr);
  PTNSubTree tree("Layer");
  // The tree does mention the green port but holds nothing under it. This differs from a port the
  // tree leaves out, which stays unbound.
  tree.AddChild(new PTNSubTree("GreenLUT"));
  EXPECT_EQ(green->RestoreBinding(&tree, nullptr), 1);
  EXPECT_EQ(green->GetObject(), table);
}

// An object the registry counts as a vector layer.
class PortTestVector : public TYRNObject {
 public:
  using TYRNObject::TYRNObject;
  const char* GetClassName() const override { return "PortTestVector"; }
};

TEST_F(LayerPortTest, AnIndirectStylePortGivenAVectorLayerBindsTheMapsTableForIt) {
  // In C++ the class derives only from TYRNObject; this registration is what makes it a vector
  // layer to checks that go through the registry.
  GetTYRNRegistry()->RegisterClass(nullptr, "PortTestVector", "TYRNVectorLayer", nullptr);
  FakeLayer* layer = NewLayer();
  auto* table = new TYRNObject(layer, "MapTable");
  TYRNOwned<PortTestVector> vector(new PortTestVector(nullptr, "Vector"));
  auto* port = new TYRNMapRSTLayerPort(layer, "rstindirect", 0, "TYRNObject", nullptr);
  EXPECT_EQ(port->SetObject(vector.get()), 1);
  // The port ends up with the table that the MapRSTForVectorLayer hook found, not with the vector
  // it was handed.
  EXPECT_EQ(port->GetObject(), table);
}

std::string Lines(TYRNMessage& message) {
  std::string text;
  // The lines end at a null pointer, and a message without lines gives an empty string.
  for (char** line = message.GetLinesRef(); line && *line; ++line) text += std::string(*line) + "\n";
  return text;
}

TEST_F(LayerPortTest, AChannelWhoseIdMovedIsFollowedAndReported) {
  FakeLayer* layer = NewLayer();
  // Five channels are written because the id has to turn up again on channel 5.
  const std::string path = Native("moved.zyq", 5);
  const int id = Manager()->OpenFile(path.c_str(), "r+");
  FILE* fp = Manager()->GetFileHandle(id);
  // Channel 2 was saved with the id that now belongs to channel 5.
  ASSERT_EQ(GDBSetMetaDataEntry(fp, 2, 2, "LAYER_CRC", "0x1111"), 0);
  ASSERT_EQ(GDBSetMetaDataEntry(fp, 2, 5, "LAYER_CRC", "0x2222"), 0);
  auto* port = new TYRNMapLayerPort(layer, "RedImage", 1, "TYRNRasterLayer", nullptr);
  PTNSubTree tree("Layer");
  // The tree asks for channel 2 with id 0x2222. Channel 2 now carries 0x1111 and channel 5 carries
  // 0x2222, so the id outweighs the index and the port binds channel 5.
  PortTree(&tree, "RedImage", path, 2, "0x2222", nullptr);
  TYRNMessage message(nullptr, nullptr);
  EXPECT_EQ(port->RestoreBinding(&tree, &message), 1);
  EXPECT_EQ(port->GetLayerIndex(), 5);
  const std::string text = Lines(message);
  // The user has to be told of the switch, so the message names both the channel asked for and the
  // one used.
  EXPECT_NE(text.find("Requested Channel: 2"), std::string::npos) << text;
  EXPECT_NE(text.find("Using Channel:     5"), std::string::npos) << text;
}

TEST_F(LayerPortTest, RestoringFromAReadOnlyFileBindsTheChannelAndWritesNoIds) {
  FakeLayer* layer = NewLayer();
  const std::string path = Native("ro.zyq", 2);
  const int id = Manager()->OpenFile(path.c_str(), "r");
  ASSERT_NE(id, -1);
  ASSERT_NE(Channel(id, 1), nullptr);
  auto* port = new TYRNMapLayerPort(layer, "RedImage", 1, "TYRNRasterLayer", nullptr);
  PTNSubTree tree("Layer");
  // No id is given, so the index of 1 is all there is to find the channel by.
  PortTree(&tree, "RedImage", path, 1, nullptr, nullptr);
  EXPECT_EQ(port->RestoreBinding(&tree, nullptr), 1);
  EXPECT_EQ(port->GetLayerIndex(), 1);
  uint32_t pid = 0;
  // Still no id on the channel after the restore: a file opened with "r" must come through it
  // unchanged.
  EXPECT_FALSE(GDBGetChanPID(Manager()->GetFileHandle(id), 1, &pid));
}

}  // namespace

}  // namespace layerport_test
