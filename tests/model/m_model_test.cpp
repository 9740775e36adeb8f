/*
 * Builds small models from text definitions and checks their ids, connection rules, selection,
 * change events and the layer caches of their pipes. The fixture gives each test a dispatcher, two
 * module definitions and an empty model, which Add fills. Change events and deletions can wait in
 * the dispatcher's queue, so Drain has to run before their effect is checked. The cache tests hand
 * layers along step by step: SetLayer on the upstream pipe, FetchLayersFromPipe on the module's
 * input, then SetupCacheFromPort on the pipe behind its output.
 */
#include "model/m_model.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/dispatcher.h"
#include "model/m_event.h"
#include "model/m_module.h"
#include "model/m_pipe.h"
#include "model/m_pipenet.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticport.h"
#include "modeltest.h"
#include "testsupport.h"

namespace m_model_test {

namespace {

using modeltest::MakeDefinition;
using modeltest::PortList;

// Record is registered as a plain function and the tests pass it no data, so its log has to be
// global. SetUp empties it, and the tests empty it again right before the change they look at.
std::vector<std::string> gLog;
void Record(XOMEvent* event) {
  // This check has to come before the cast: the callback is added with code -1 rather than for
  // these two events, and only they are treated as region events.
  if (event->GetCode() != MModelChangedEvent::Code && event->GetCode() != MModelPreChangeEvent::Code) return;
  auto* region = static_cast<MModelRegionEvent*>(event);
  gLog.push_back(std::to_string(event->GetCode()) +
                 (region->rectSet
                      ? " rect " + std::to_string(region->rect.width) + "x" + std::to_string(region->rect.height)
                      : " objects " + std::to_string(region->objects.GetCount())));
}

// A model with a dispatcher of its own, for the queued relays and the
// deferred deletions.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    // The dispatcher has to be there before the model, whose events and deletions go through it.
    dispatcher = new XOMDispatcher;
    dispatcher->InstallAppDispatcher([](int) { return 0; });
    const std::string kind = "(Type String \"Raster\")\n";
    filter.reset(MakeDefinition("(Name String \"Filter\")\n" + PortList("InputPorts", 2, "In", kind) +
                                PortList("OutputPorts", 1, "Out", kind)));
    // The primary ports carry tables, and the secondary ones take any type, for the tests in which
    // a pipe finds its type from the other end.
    lut.reset(
        MakeDefinition("(Name String \"Tables\")\n" + PortList("InputPorts", 1, "Lut", "(Type String \"LUT\")\n") +
                       PortList("OutputPorts", 1, "Break", "(Type String \"LUT\")\n") +
                       PortList("SecInputPorts", 1, "Any", "(Type String \"Any\")\n(IsSecondary Bool TRUE)\n") +
                       PortList("SecOutputPorts", 1, "Spare", "(Type String \"Any\")\n(IsSecondary Bool TRUE)\n")));
    model.reset(new MModel(nullptr, "work.mod"));
  }
  void TearDown() override {
    // The order matters. Taking down the model can queue deletions, Drain carries them out, and
    // only then may the dispatcher go.
    model.reset();
    Drain();
    delete dispatcher;
  }
  void Drain() { dispatcher->DispatchLoop(EvAllButLowest); }
  // The position is set before the layout, and both before the module joins the model, so that its
  // box and ports have their places when pipes are routed to them. The tests do not delete the
  // module afterwards.
  MModule* Add(MStaticModule* definition, int id, MPoint at) {
    auto* module = new MModule(id, definition, nullptr);
    module->SetPosition(at);
    module->UpdateLayout();
    model->AddModule(module);
    return module;
  }
  // Area 0 holds the inputs and area 1 the outputs. The secondary inputs and outputs are areas 2
  // and 3, which the tests reach directly.
  static MPort* In(MModule* m, int i) { return m->GetPortAreaAt(0)->GetPort(i); }
  static MPort* Out(MModule* m) { return m->GetPortAreaAt(1)->GetPort(0); }

  XOMDispatcher* dispatcher = nullptr;
  // Declared before the model and so destroyed after it, since the modules are built on these
  // definitions.
  std::unique_ptr<modeltest::StandInKind> filter, lut;
  std::unique_ptr<MModel> model;
};

}  // namespace

TEST_F(ModelTest, IdsNamesAndMembership) {
  // An empty model starts at 0. Later the new id is one above the highest in use: with 0, 3 and 7
  // it is 8, and the gaps are not filled.
  EXPECT_EQ(model->GetNewModuleId(), 0);
  for (int id : {0, 3, 7}) Add(filter.get(), id, MPoint(100 * id, 100));
  EXPECT_EQ(model->GetNewModuleId(), 8);
  EXPECT_EQ(model->GetModuleViaId(3)->GetModuleId(), 3);
  // The lookup ignores case, and of three modules with the same name it gives the first one added.
  EXPECT_EQ(model->GetModuleViaName("FILTER")->GetModuleId(), 0);

  model->SetModified(0);
  // This module lives on the stack and was not added. DeleteModule has to leave it alone, without
  // touching the count or the modified flag; freeing it would corrupt memory.
  MModule stranger(9, filter.get(), nullptr);
  model->DeleteModule(&stranger);
  EXPECT_EQ(model->GetModuleCount(), 3);
  EXPECT_FALSE(model->IsModified());

  // The match is on the start of the name and ignores case, so "Untitled3.mod" counts and
  // "MyUntitled.mod" does not. A model without a name counts as untitled too.
  struct Case {
    const char* name;
    int untitled;
  } names[] = {{"Untitled3.mod", 1}, {"untitled.mod", 1}, {"__single.mod", 1},
               {"__CLIPBD.mod", 1},  {"work.mod", 0},     {"MyUntitled.mod", 0}};
  for (const Case& c : names) EXPECT_EQ(MModel(nullptr, c.name).IsUntitled(), c.untitled) << c.name;
  EXPECT_TRUE(MModel(nullptr, nullptr).IsUntitled());
}

TEST_F(ModelTest, ConnectionRules) {
  MModule* a = Add(filter.get(), 0, MPoint(100, 100));
  MModule* b = Add(filter.get(), 1, MPoint(300, 150));
  MModule* c = Add(filter.get(), 2, MPoint(300, 300));
  // Two inputs cannot be joined: one end has to be an output.
  EXPECT_FALSE(model->ConnectPorts(In(a, 0), In(b, 0)));
  // Seen from the pipe, a module's output is the incoming port and the inputs it feeds are the
  // outgoing ports. The ports may be given in either order, as the next call shows, and a second
  // connection from the same output joins the existing pipe instead of making another.
  ASSERT_TRUE(model->ConnectPorts(Out(a), In(b, 0)));
  ASSERT_TRUE(model->ConnectPorts(In(c, 1), Out(a)));
  EXPECT_EQ(model->GetPipeCount(), 1);
  MPipe* pipe = Out(a)->GetPipe();
  EXPECT_EQ(pipe->GetOutgoingPortCount(), 2);
  EXPECT_EQ(In(c, 1)->GetPipe(), pipe);
  EXPECT_EQ(pipe->GetPortDataType(), kMPortRaster);
  // An input that already has its pipe, and a loop back to a.
  EXPECT_FALSE(model->ConnectPorts(Out(c), In(b, 0)));
  EXPECT_FALSE(model->ConnectPorts(Out(b), In(a, 0)));
  // The question has a direction: a feeds c, but nothing leads from c to a.
  EXPECT_TRUE(model->AreModulesForwardConnected(a, c));
  EXPECT_FALSE(model->AreModulesForwardConnected(c, a));

  // The two routes share their start and part at a T.
  MPipeNetwork* network = pipe->GetNetwork();
  // The network holds one path for each outgoing port.
  ASSERT_EQ(network->GetPathCount(), 2);
  // Kind 2 is the T. A node on both paths belongs to the shared stretch, which has at least two:
  // its start and the T.
  int tees = 0, shared = 0;
  for (int i = 0; i < network->GetNodeCount(); ++i) {
    tees += network->GetNode(i)->GetKind() == 2;
    shared += network->GetNode(i)->GetPathCount() == 2;
  }
  EXPECT_EQ(tees, 1);
  EXPECT_GE(shared, 2);

  // One of two outgoing ports goes: the pipe stays; the incoming port
  // goes: every outgoing port is let go and the pipe with them.
  pipe->RemovePort(In(b, 0));
  EXPECT_EQ(model->GetPipeCount(), 1);
  EXPECT_FALSE(In(b, 0)->IsConnected());
  EXPECT_EQ(network->GetPathCount(), 1);
  ASSERT_TRUE(model->ConnectPorts(Out(a), In(b, 0)));
  pipe->RemovePort(Out(a));
  // The pipe is gone from the model, so pipe and network are not used from here on; the checks ask
  // the model and the ports.
  EXPECT_EQ(model->GetPipeCount(), 0);
  EXPECT_FALSE(In(b, 0)->IsConnected());
  EXPECT_FALSE(In(c, 1)->IsConnected());
  EXPECT_FALSE(Out(a)->IsConnected());
  Drain();
}

TEST_F(ModelTest, BreakpointTablesAndAnyPortsTakeTheTypeTheyAreGiven) {
  MModule* from = Add(lut.get(), 0, MPoint(100, 100));
  MModule* to = Add(lut.get(), 1, MPoint(300, 100));
  // The definition says LUT for both ports. The output is turned into a breakpoint table before
  // connecting, and the input then takes over that type.
  Out(from)->SetType(kMPortLUTBreak, 0);
  ASSERT_TRUE(model->ConnectPorts(Out(from), In(to, 0)));
  EXPECT_EQ(In(to, 0)->GetType(), kMPortLUTBreak);
  MModule* raster = Add(filter.get(), 2, MPoint(100, 300));
  MPort* any = to->GetPortAreaAt(2)->GetPort(0);
  ASSERT_NE(any, nullptr);
  ASSERT_TRUE(model->ConnectPorts(Out(raster), any));
  EXPECT_EQ(any->GetPipe()->GetPortDataType(), kMPortRaster);
  // From an Any output the pipe takes the type of the input it feeds.
  MPort* spare = from->GetPortAreaAt(3)->GetPort(0);
  // The second input is free, and no loop arises: from feeds raster and to, and raster feeds to.
  ASSERT_TRUE(model->ConnectPorts(spare, In(raster, 1)));
  EXPECT_EQ(spare->GetPipe()->GetPortDataType(), kMPortRaster);
}

TEST_F(ModelTest, SelectionByBoxAndTheRegionEventsOfAMove) {
  MModule* a = Add(filter.get(), 0, MPoint(100, 100));
  MModule* b = Add(filter.get(), 1, MPoint(400, 100));
  const MBBox& box = a->GetBBox();
  // The box is moved out by 1 and made 2 larger, so it encloses a with a margin of 1 on every
  // side. With 0 as the last argument a module has to lie wholly inside.
  model->SelectModulesInBBox(MBBox(box.x - 1, box.y - 1, box.width + 2, box.height + 2), 0);
  EXPECT_EQ(model->GetSelectedModuleCount(), 1);
  EXPECT_TRUE(a->IsSelected());
  // Cutting b's box only selects it when touching counts.
  const MBBox& other = b->GetBBox();
  MBBox part(other.x + 5, other.y + 5, 10, 10);
  model->SelectModulesInBBox(part, 0);
  EXPECT_FALSE(b->IsSelected());
  model->SelectModulesInBBox(part, 1);
  EXPECT_TRUE(b->IsSelected());
  model->DeselectAll();
  EXPECT_EQ(model->GetSelectedModuleCount(), 0);
  // Events still queued from adding and selecting are delivered now, so that they do not reach the
  // callback added next.
  Drain();

  model->AddCallback(-1, Record, EvImmediate, nullptr, nullptr);
  gLog.clear();
  model->MoveModule(a, MPoint(10, 10));
  Drain();
  // A move is announced twice, 2202 before the change and 2203 after it, and both events name the
  // module instead of a rectangle.
  std::vector<std::string> moved{"2202 objects 1", "2203 objects 1"};
  EXPECT_EQ(gLog, moved);

  // Progress steps of a running module come as the bar below its body.
  gLog.clear();
  a->SetProgressFunction(IMPDummyProgress, nullptr, 10);
  a->SetProgress(0.5, nullptr);
  Drain();
  // Only the strip of the bar is reported, 58 wide and 5 high, and without a pre-change event.
  std::vector<std::string> bar{"2203 rect 58x5"};
  EXPECT_EQ(gLog, bar);
  // A compact module draws no bar: the change names the module.
  a->SetCompactLook(1);
  // Changing the look can queue events of its own. They are delivered and cleared away, so that
  // the log shows the progress step alone.
  Drain();
  gLog.clear();
  a->SetProgress(0.9, nullptr);
  Drain();
  std::vector<std::string> whole{"2203 objects 1"};
  EXPECT_EQ(gLog, whole);
  // Removed here so that taking down the model no longer reaches Record.
  model->RemoveCallback(-1, Record, EvAny, nullptr, nullptr);
}

TEST_F(ModelTest, APipeCachesLayersShapedAfterItsModulesMasterInput) {
  TempDir dir;
  IDBRegister();
  // PortList numbers the names it is given, so the input made from "Source" is called "Source1",
  // and MasterPort has to use that name. LayerMax 4 leaves room for the two layers used below.
  std::unique_ptr<modeltest::StandInKind> up(
      MakeDefinition("(Name String \"Up\")\n" +
                     PortList("InputPorts", 1, "Source", "(Type String \"Raster\")\n(LayerMax Integer 4)\n") +
                     PortList("OutputPorts", 1, "Result",
                              "(Type String \"Raster\")\n(LayerMax Integer 4)\n(MasterPort String \"Source1\")\n")));
  MModule* feed = Add(filter.get(), 0, MPoint(100, 100));
  MModule* middle = Add(up.get(), 1, MPoint(300, 100));
  MModule* down = Add(filter.get(), 2, MPoint(500, 100));
  ASSERT_TRUE(model->ConnectPorts(Out(feed), In(middle, 0)));
  ASSERT_TRUE(model->ConnectPorts(Out(middle), In(down, 0)));
  // The module in the middle is the one under test: source brings its input, and cache holds what
  // it would write.
  MPipe* source = Out(feed)->GetPipe();
  MPipe* cache = Out(middle)->GetPipe();
  FILE* image = GDBCreate(3, dir.file("two.pix").c_str(), 8, 8, 2, 1, "BAND");
  ASSERT_NE(image, nullptr);
  // Channels count from 1 but the layer slots of a pipe from 0, so channel 1 goes to slot 0 and
  // channel 2 to slot 1.
  ASSERT_EQ(source->SetLayer(image, 1, kMPortRaster, 0), 1);
  ASSERT_EQ(source->SetLayer(image, 2, kMPortRaster, 1), 1);
  // The pipe keeps its own hold on the file, so the layers still serve after the test closes its
  // handle.
  GDBClose(image);
  // The cache is shaped after the layers of the master port, so the port has to have fetched them
  // before SetupCacheFromPort.
  ASSERT_EQ(In(middle, 0)->FetchLayersFromPipe(), 1);

  ASSERT_EQ(cache->SetupCacheFromPort(), 1);
  ASSERT_EQ(cache->GetLayerCount(), 2);
  FILE* made = cache->GetLayerFile(0);
  // Copied into a string, since the name is still needed after the file has been closed and
  // deleted.
  std::string name = fp2filename(made);
  EXPECT_TRUE(MIsOwnTemporaryFile(name.c_str()));
  // Nothing changed upstream: the same files serve again.
  ASSERT_EQ(cache->SetupCacheFromPort(), 1);
  EXPECT_EQ(cache->GetLayerFile(0), made);
  // Both layers lie in one file, so slot 1 gives the same handle as slot 0.
  EXPECT_EQ(cache->GetLayerFile(1), made);
  // Built but not yet valid until the upstream module succeeded.
  EXPECT_EQ(cache->HasValidData(), 0);
  cache->SetStale(0);
  EXPECT_EQ(cache->HasValidData(), 1);

  // A port downstream holds the files on after the cache lets go.
  ASSERT_EQ(In(down, 0)->SetLayer(made, 1, kMPortRaster, 0, kMExternalLayers), 1);
  cache->ClearLayers();
  EXPECT_EQ(cache->HasValidData(), 0);
  struct stat info;
  EXPECT_EQ(stat(name.c_str(), &info), 0);
  // This was the last hold on the temporary file, which is deleted with it.
  In(down, 0)->ClearLayers(kMExternalLayers);
  EXPECT_NE(stat(name.c_str(), &info), 0);
  // The folder goes at the end of the test body, before TearDown, so the remaining holds on its
  // image are given up here.
  In(middle, 0)->ClearLayers(kMExternalLayers);
  source->ClearLayers();
}

TEST_F(ModelTest, VectorAndBitmapCachesTakeAfterTheMasterLayer) {
  TempDir dir;
  IDBRegister();
  // This module has no inputs, yet its output is still found in area 1.
  std::unique_ptr<modeltest::StandInKind> feedLines(
      MakeDefinition("(Name String \"Roads\")\n" + PortList("OutputPorts", 1, "V", "(Type String \"Vector\")\n")));
  std::unique_ptr<modeltest::StandInKind> trace(
      MakeDefinition("(Name String \"Trace\")\n" + PortList("InputPorts", 1, "Roads", "(Type String \"Vector\")\n") +
                     PortList("OutputPorts", 1, "Lines", "(Type String \"Line\")\n(MasterPort String \"Roads1\")\n")));
  // The mask port names no LayerMax, unlike the image port, which takes up to 4 layers.
  std::unique_ptr<modeltest::StandInKind> threshold(
      MakeDefinition("(Name String \"Threshold\")\n" +
                     PortList("InputPorts", 1, "Image", "(Type String \"Raster\")\n(LayerMax Integer 4)\n") +
                     PortList("OutputPorts", 1, "Mask", "(Type String \"Bitmap\")\n(MasterPort String \"Image1\")\n")));
  MModule* roads = Add(feedLines.get(), 0, MPoint(100, 100));
  MModule* tracer = Add(trace.get(), 1, MPoint(300, 100));
  MModule* down = Add(trace.get(), 2, MPoint(500, 100));
  MModule* image = Add(filter.get(), 3, MPoint(100, 300));
  MModule* masker = Add(threshold.get(), 4, MPoint(300, 300));
  ASSERT_TRUE(model->ConnectPorts(Out(roads), In(tracer, 0)));
  // A Line output may feed a Vector input.
  ASSERT_TRUE(model->ConnectPorts(Out(tracer), In(down, 0)));
  ASSERT_TRUE(model->ConnectPorts(Out(image), In(masker, 0)));
  // The bitmaps go on to a port that takes any layer.
  std::unique_ptr<modeltest::StandInKind> sink(
      MakeDefinition("(Name String \"Sink\")\n" + PortList("InputPorts", 1, "All", "(Type String \"Any\")\n")));
  MModule* any = Add(sink.get(), 5, MPoint(500, 300));
  // An output has a pipe only once it is connected; without this there would be no pipe to set up
  // for the mask.
  ASSERT_TRUE(model->ConnectPorts(Out(masker), In(any, 0)));

  FILE* fp = GDBCreate(3, dir.file("master.pix").c_str(), 8, 6, 2, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  ProjInfo_t utm{};
  Geosys2ProjInfo(&utm, "UTM 11 E000", 400000, 5000000, 30, -30);
  // The georeference is written twice: here for the file, which the bitmap cache follows, and
  // below for the vector layer, which the line cache follows.
  GDBProjectionIO(fp, 1, &utm);
  GDBLayer_t* layer = GDBCreateLayer(fp, "roads", "", "");
  ASSERT_NE(layer, nullptr);
  GDBSetProjectionInfo(layer, &utm);
  // A vector layer is named by its segment number, a raster by its channel number.
  ASSERT_EQ(Out(roads)->GetPipe()->SetLayer(fp, layer->nSegment, kMPortLine, 0), 1);
  ASSERT_EQ(Out(image)->GetPipe()->SetLayer(fp, 1, kMPortRaster, 0), 1);
  ASSERT_EQ(Out(image)->GetPipe()->SetLayer(fp, 2, kMPortRaster, 1), 1);
  GDBClose(fp);
  ASSERT_EQ(In(tracer, 0)->FetchLayersFromPipe(), 1);
  ASSERT_EQ(In(masker, 0)->FetchLayersFromPipe(), 1);

  MPipe* lines = Out(tracer)->GetPipe();
  ASSERT_EQ(lines->SetupCacheFromPort(), 1);
  ASSERT_EQ(lines->GetLayerCount(), 1);
  EXPECT_EQ(lines->GetLayerType(0), kMPortLine);
  FILE* made = lines->GetLayerFile(0);
  GDBLayer_t* cached = GDBGetLayer(made, lines->GetLayerNumber(0));
  ASSERT_NE(cached, nullptr);
  // The new layer does not take the name "roads" from its master; the projection is what carries
  // over.
  EXPECT_STREQ(cached->pszName, "0");
  EXPECT_STREQ(GDBFetchMetaDataEntry(made, kMPortVector, lines->GetLayerNumber(0), "LAYER_TYPE"), "ARCS");
  ProjInfo_t projection;
  GDBGetProjectionInfo(cached, &projection);
  EXPECT_STREQ(projection.geosys, utm.geosys);
  std::string vectorFile = fp2filename(made);
  EXPECT_TRUE(MIsOwnTemporaryFile(vectorFile.c_str()));

  // One bitmap (the port's limit) of the master's size and place.
  MPipe* mask = Out(masker)->GetPipe();
  ASSERT_EQ(mask->SetupCacheFromPort(), 1);
  ASSERT_EQ(mask->GetLayerCount(), 1);
  EXPECT_EQ(mask->GetLayerType(0), kMPortBitmap);
  made = mask->GetLayerFile(0);
  EXPECT_EQ(GDBChanXSize(made), 8);
  EXPECT_EQ(GDBChanYSize(made), 6);
  // The bitmap is not stored as an image channel, so the file has none although it has a size.
  EXPECT_EQ(GDBChanNum(made), 0);
  ProjInfo_t georef;
  GDBProjectionIO(made, 0, &georef);
  EXPECT_EQ(georef.ul_y, 5000000);
  EXPECT_EQ(georef.pixel_x, 30);
  std::string bitmapFile = fp2filename(made);

  // No port downstream has taken layers from these two caches, so clearing them deletes the files
  // at once.
  lines->ClearLayers();
  mask->ClearLayers();
  struct stat info;
  EXPECT_NE(stat(vectorFile.c_str(), &info), 0);
  EXPECT_NE(stat(bitmapFile.c_str(), &info), 0);
  In(tracer, 0)->ClearLayers(kMExternalLayers);
  In(masker, 0)->ClearLayers(kMExternalLayers);
  Out(roads)->GetPipe()->ClearLayers();
  Out(image)->GetPipe()->ClearLayers();
}

}  // namespace m_model_test
