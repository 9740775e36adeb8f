/*
 * Checks how new and modified map layers are found, asked about and written when a project, an
 * area or a layer is closed or saved. A fixture puts layers into a map and replaces the question
 * dialog by a script, so a test lists button presses and then looks at what was asked, committed,
 * discarded or collected. Collected layers go through a criteria list, where each criteria gets a
 * destination, and then through the saver, which writes the file and points the map layer at it.
 * Later tests put a scripted save-as panel or project-save step in front of that path. Hooks are
 * process-wide, so the former ones are put back at the end.
 */
#include "cv/mapmodel/savelayers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "../../base/gdbfrmts/zyqdsk/zyqdsk_reader.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/projectsave.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/saveaspanel.h"
#include "cv/mapmodel/savecollected.h"
#include "cv/mapmodel/tyrnmap.h"
#include "eventlog.h"
#include "paneltestsupport.h"
#include "styletablefixture.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/window.h"
#include "wux/yxt/yxtcustomdialog.h"

namespace savelayers_test {

namespace {

using styletabletest::gCurrent;
using styletabletest::StyleFileProject;

// A file layer that nothing can write to (no handle), so a map layer
// drawing from it cannot be saved in place.
class LockedChannel : public TYRNLayer {
 public:
  LockedChannel() : TYRNLayer(nullptr, nullptr, "Channel", 1, 2) {}
};

// A map layer whose state the case sets and whose commits and discards it
// counts.
class StateLayer : public TYRNMapLayer {
 public:
  // The name doubles as the description, so a question can be recognised by it whichever of the
  // two the message shows.
  explicit StateLayer(const char* name, int isNew, int modified) : TYRNMapLayer(nullptr), modified(modified) {
    SetName(name);
    SetDescription(name);
    SetInMemory(isNew);
  }
  const char* GetTypeDescription() const override { return "Test"; }
  const char* const* GetSourcePortNames() const override { return nullptr; }
  ProjInfo_t* GetProjection() override { return nullptr; }
  // A new layer also reports itself modified, so code that sorts layers into the two kinds has to
  // look at the new state first.
  int IsModified() override { return IsInMemory() || modified; }
  // The modified state stays as it was after a commit or discard; only the counters tell that the
  // call came.
  int Commit() override {
    ++commits;
    return 1;
  }
  int DiscardChanges() override {
    ++discards;
    return 1;
  }
  // Binds the source to a port named RedImage, which makes it the layer this map layer draws from.
  void Lock(TYRNLayer* source) {
    auto* port = new TYRNMapLayerPort(this, "RedImage", 0, "TYRNLayer", nullptr);
    port->SetObject(source);
  }
  int modified;
  int commits = 0;
  int discards = 0;
};

// What each question showed, and the buttons the script presses in turn.
struct Shown {
  std::string element, title, message;
  int buttons;
};
// The two lists run in step: the press at index i answers the question recorded at index i. Clear
// gShown whenever gPresses gets a new script, or the answers start too far along.
std::vector<Shown> gShown;
std::vector<int> gPresses;

// Records the question first, so the size of gShown is already the number of this question: with
// presses {1, 5} the second question sees size 2 and takes index 1, which is 5. Past the end of
// the script it answers 0, a window closed without an answer. The texts are copied into strings
// because the dialog is deleted later.
int ScriptedAnswer(YXTCustomDialog* dialog) {
  WUXLabel* label = dialog->GetMessageLabel();
  gShown.push_back({dialog->GetName(), dialog->GetText() ? dialog->GetText() : "",
                    label && label->GetText() ? label->GetText() : "", dialog->GetButtonCount()});
  const int press = gShown.size() <= gPresses.size() ? gPresses[gShown.size() - 1] : 0;
  dialog->RequestDeferredDelete();
  return press;
}

class SaveLayersTest : public PanelTestBase {
 protected:
  void SetUp() override {
    PanelTestBase::SetUp();
    gShown.clear();
    gPresses.clear();
    // From here on no real dialog opens for a question; the former asker is kept for TearDown.
    former = SVLSetQuestionAsker(ScriptedAnswer);
    map = new TYRNMap(gCurrent, "Map");
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
  }
  void TearDown() override {
    SVLSetQuestionAsker(former);
    // The map goes before the sources, because the ports of its layers still point at them.
    map->DestroyNow();
    for (TYRNLayer* source : sources) source->DestroyNow();
    PanelTestBase::TearDown();
  }
  StateLayer* Add(const char* name, int isNew, int modified) {
    auto* layer = new StateLayer(name, isNew, modified);
    map->AddLayer(layer, area, 0, 0, 0);
    return layer;
  }
  // A new map layer over a vector segment of three points in a native
  // file of its own.
  TYRNMapVectorLayer* NewRoads() {
    TYRNInstallVectorLayerHooks();
    const std::string source = project.dir.file("roads.zyq");
    // The file is made on the first call only. A second call in the same test opens it again and
    // uses the segment number remembered in roadsSegment, so both layers draw from the same three
    // points.
    if (!DKCheck(source.c_str())) {
      FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, source.c_str(), 8, 8, 1, 1, "BAND");
      if (!fp) return nullptr;
      GDBLayer_t* created = GDBCreateLayer(fp, "Roads", "D", "");
      roadsSegment = GDBLayer2Segment(created);
      GDBSetLayerType(created, 5);
      for (double x : {1.0, 2.0, 3.0}) {
        const GDBVertex at{x, x, 0};
        GDBSetVertices(created, GDBCreateShape(created, -1), 1, &at);
      }
      // The writing handle is closed before the file manager opens the same file for the map
      // layer.
      GDBClose(fp);
    }
    auto* layer = new TYRNMapVectorLayer(project.Files()->OpenFile(source.c_str(), "r+"), roadsSegment, nullptr, 0);
    map->AddLayer(layer, area, 0, 0, 1);
    // Marks the layer as new although its data already lies in a file; this flag is what makes the
    // save code offer it.
    layer->SetInMemory(1);
    return layer;
  }
  // A new map layer of two named towns, over a native file of its own.
  TYRNMapVectorLayer* NewTowns() {
    TYRNInstallVectorLayerHooks();
    // The counter gives each call its own file, so a loop over cases never builds a layer on the
    // file of an earlier one.
    const std::string source = project.dir.file("towns" + std::to_string(++townFiles) + ".zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, source.c_str(), 8, 8, 1, 1, "BAND");
    if (!fp) return nullptr;
    GDBLayer_t* created = GDBCreateLayer(fp, "Towns", "D", "");
    const int segment = GDBLayer2Segment(created);
    GDBSetLayerType(created, 5);
    GDBAddField(created, "NAME", GDB_FIELD_STRING, nullptr);
    for (const auto& town : {std::make_pair(2.0, "Oldtown"), std::make_pair(5.0, "Newtown")}) {
      // The second coordinate is the first plus one, giving Oldtown (2, 3) and Newtown (5, 6). The
      // differing values would show swapped coordinates, and the listings expected further down
      // rely on them.
      const GDBVertex at{town.first, town.first + 1, 0};
      const int id = GDBCreateShape(created, -1);
      GDBSetVertices(created, id, 1, &at);
      GDBSetValueString(created, id, 0, town.second);
    }
    GDBClose(fp);
    auto* layer = new TYRNMapVectorLayer(project.Files()->OpenFile(source.c_str(), "r+"), segment, nullptr, 0);
    map->AddLayer(layer, area, 0, 0, 1);
    layer->SetInMemory(1);
    layer->SetDescription("Towns");
    return layer;
  }
  // Counts, then asks, as a close does.
  void Close(SVLLayerSaveQuery* query) {
    // The count has to come before the questions, since the query offers the "to all" buttons only
    // where its kind has more than one layer. With one new and two modified layers singleNew is 1
    // and singleModified is 0, so the first question has three buttons and the others five.
    SVLLayerCounter counter;
    TYRNLayerVisitor counting;
    counting.VisitMaps(&counter, gCurrent);
    query->singleNew = counter.newCount == 1;
    query->singleModified = counter.modifiedCount == 1;
    TYRNLayerVisitor asking;
    asking.VisitMaps(query, gCurrent);
  }

  StyleFileProject project;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  SVLQuestionAsker former = nullptr;
  // Layers that tests create as drawing sources outside any file; TearDown destroys them.
  std::vector<TYRNLayer*> sources;
  // Set when NewRoads makes its file and reused by later calls that find the file there.
  int roadsSegment = 0;
  int townFiles = 0;
};

}  // namespace

// Yes leads to two different ends: a layer that is new or has a locked source is collected for
// writing to a new file, while a layer that can be written is committed during the walk and never
// collected.
TEST_F(SaveLayersTest, NewAndModifiedLayersAreAskedWithTheirOwnButtonsAndAnswers) {
  StateLayer* fresh = Add("Roads", 1, 0);
  StateLayer* locked = Add("Rivers", 0, 1);
  sources.push_back(new LockedChannel);
  // The locked source is also held in sources, so it outlives the map layer that draws from it.
  locked->Lock(sources.back());
  StateLayer* writable = Add("Lakes", 0, 1);
  StateLayer* untouched = Add("Towns", 0, 0);
  // Never counted nor asked, in any letter case.
  Add("LABEL_LAYER_7", 1, 0);
  gPresses = {1, 1, 1};
  SVLLayerSaveQuery query;
  Close(&query);
  // Stops the test here on a wrong count, because the checks below index gShown directly.
  ASSERT_EQ(gShown.size(), 3u);
  EXPECT_EQ(gShown[0].element, "NewLayersDetectedD");
  EXPECT_EQ(gShown[0].buttons, 3) << "the only new layer gets Yes, No and Cancel";
  EXPECT_NE(gShown[0].message.find("\"Roads\""), std::string::npos) << gShown[0].message;
  for (int i : {1, 2}) {
    EXPECT_EQ(gShown[i].element, "ModifiedLayersDetectedD");
    EXPECT_EQ(gShown[i].buttons, 5) << "two modified layers get the \"to all\" answers";
  }
  EXPECT_EQ(query.cancelled, 0);
  ASSERT_EQ(query.layersToSave->GetCount(), 2);
  EXPECT_EQ((*query.layersToSave)[0], fresh);
  EXPECT_EQ((*query.layersToSave)[1], locked) << "a locked source needs a new file";
  EXPECT_EQ(writable->commits, 1) << "a writable layer is saved in place at once";
  EXPECT_EQ(locked->commits, 0);
  EXPECT_EQ(untouched->commits + untouched->discards, 0);
}

// With three new layers the dialog has five buttons: 1 Yes, 2 Yes To All, 3 No, 4 No To All, 5
// Cancel. For {3, 4} layer A is discarded by No and B and C by No To All, so two questions give
// three discards. For {1, 5} A is collected, B cancels and C is never asked about, and A stays in
// the list.
TEST_F(SaveLayersTest, ToAllAnswersNoAndCancelFollowTheirKind) {
  struct Case {
    std::vector<int> presses;
    size_t asked;
    int saved, discarded, cancelled;
  } cases[] = {
      {{2}, 1, 3, 0, 0},     // Yes To All on the first: all three after one question
      {{3, 4}, 2, 0, 3, 0},  // No, then No To All
      {{1, 5}, 2, 1, 0, 1},  // Cancel on the second stops the walk
      {{1, 0}, 2, 1, 0, 1},  // a window closed without an answer is Cancel
  };
  for (const Case& c : cases) {
    std::vector<StateLayer*> layers;
    for (const char* name : {"A", "B", "C"}) layers.push_back(Add(name, 1, 0));
    gShown.clear();
    gPresses = c.presses;
    SVLLayerSaveQuery query;
    Close(&query);
    int discarded = 0;
    for (StateLayer* layer : layers) discarded += layer->discards;
    EXPECT_EQ(gShown.size(), c.asked) << c.presses[0];
    EXPECT_EQ(query.layersToSave->GetCount(), c.saved) << c.presses[0];
    EXPECT_EQ(discarded, c.discarded) << c.presses[0];
    EXPECT_EQ(query.cancelled, c.cancelled) << c.presses[0];
    // Removes the layers of this case, so the next one again meets exactly three new layers.
    for (StateLayer* layer : layers) layer->DestroyNow();
  }
}

// Four layers go in and three are counted, as the label layer is skipped. A is new and so modified
// as well, yet only B may raise modifiedCount.
TEST_F(SaveLayersTest, CountsLeaveLabelLayersOut) {
  Add("A", 1, 0);
  Add("label_layer", 1, 0);
  Add("B", 0, 1);
  Add("C", 0, 0);
  SVLLayerCounter counter;
  TYRNLayerVisitor walker;
  walker.VisitMaps(&counter, gCurrent);
  EXPECT_EQ(counter.total, 3);
  EXPECT_EQ(counter.newCount, 1);
  EXPECT_EQ(counter.modifiedCount, 1);
}

TEST_F(SaveLayersTest, DestinationsAreCheckedAndNamed) {
  StateLayer* layer = Add("Roads", 1, 0);
  SVLLayerSaveCriteriaList list(gCurrent, nullptr);
  // A list made without a layer collects from the project by itself; one made with a layer, as in
  // later tests, holds that layer alone.
  ASSERT_EQ(list.GetChildCount(), 1) << "the new layer is collected";
  auto* criteria = static_cast<SVLLayerSaveCriteria*>(list.GetChild(0));
  EXPECT_EQ(criteria->GetMapLayer(), layer);
  // A save type of -1 means that no destination has been accepted yet.
  EXPECT_EQ(criteria->GetSaveType(), -1);

  const std::string dir = project.dir.file("");
  const std::string existing = project.dir.file("taken.zyq");
  FILE* f = fopen(existing.c_str(), "w");
  fputs("x", f);
  fclose(f);
  // The cases run in order on one criteria, and stored is the destination after the call, not just
  // the one passed in. A refused call keeps the last accepted one, so the existing file is refused
  // and roads.shp from the case before remains. A name without an extension gets .zyq; one with
  // .shp is left alone.
  struct Case {
    std::string path;
    int type, check, answer;
    std::string stored;
  } cases[] = {
      {"", 1, 0, 0, ""},
      {"   ", 1, 0, 0, ""},
      {dir, 1, 0, 0, ""},  // no file-name part
      {dir + "roads", 1, 0, 1, dir + "roads.zyq"},
      {dir + "roads.shp", 1, 0, 1, dir + "roads.shp"},
      {existing, 1, 1, 0, dir + "roads.shp"},  // a new file that exists is refused
      {existing, 0, 1, 0, dir + "roads.shp"},  // not a native file
      {dir + "fresh", 1, 1, 1, dir + "fresh.zyq"},
      {dir + "fresh", 7, 1, 0, dir + "fresh.zyq"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(criteria->SetDestination("Label", c.path.c_str(), c.type, c.check), c.answer) << c.path;
    // A missing file name and an empty one are treated alike.
    EXPECT_EQ(criteria->GetDestinationFileName() ? criteria->GetDestinationFileName() : "", c.stored) << c.path;
  }
  // The last call, with type 7, was refused, so the type is still the 1 of the call before it.
  EXPECT_EQ(criteria->GetSaveType(), 1);
  EXPECT_STREQ(criteria->GetLabel(), "Label");
  struct stat st;
  // The checked destination "fresh" was accepted, but accepting it may leave no file behind, with
  // or without the added extension.
  EXPECT_NE(stat((dir + "fresh").c_str(), &st), 0);
  EXPECT_NE(stat((dir + "fresh.zyq").c_str(), &st), 0) << "no empty trial file stays on disk";
  // Creating a trial file without a path or format is refused rather than attempted.
  EXPECT_EQ(SVLTestCreateFile(nullptr, nullptr), 0);
}

namespace {
// The vector segments a native file holds, read from its bytes.
int VectorSegments(const std::string& path) {
  // Segment numbers start at 1 and each table block holds 16 entries, so two blocks mean numbers 1
  // to 32. An entry counts only with state A or L and type 116, which leaves out free entries and
  // segments of other kinds.
  zyqtest::File f(path);
  int count = 0;
  for (int s = 1; s <= f.h.tableBlocks * 16; ++s) {
    const zyqtest::Entry e = f.entry(s);
    count += (e.state == 'A' || e.state == 'L') && e.type == 116;
  }
  return count;
}
}  // namespace

TEST_F(SaveLayersTest, NewLayersAreWrittenIntoNewAndExistingFilesAndShownFromThere) {
  TYRNMapVectorLayer* layer = NewRoads();
  ASSERT_NE(layer, nullptr);
  // A file of the chosen name exists: it is replaced, and only by a whole file.
  const std::string target = project.dir.file("saved.zyq");
  // Three bytes that are no native file, so a valid header afterwards proves that the file was
  // replaced and not extended.
  FILE* old = fopen(target.c_str(), "w");
  fputs("old", old);
  fclose(old);

  {
    SVLLayerSaveCriteriaList list(gCurrent, nullptr);
    ASSERT_EQ(list.GetChildCount(), 1);
    auto* criteria = static_cast<SVLLayerSaveCriteria*>(list.GetChild(0));
    // Type 1 asks for a new file. The last argument is 0, so the existing file is not checked for;
    // with 1 this call would be refused.
    ASSERT_EQ(criteria->SetDestination("Saved Roads", target.c_str(), 1, 0), 1);
    SVLNewLayersSaver saver(&list, gCurrent);
    saver.Run();
    // The run empties the list, so criteria is dangling from here on and must not be used.
    EXPECT_EQ(list.GetChildCount(), 0) << "every criteria goes after the run";
  }
  EXPECT_FALSE(layer->IsInMemory());
  EXPECT_STREQ(layer->GetDescription(), "Saved Roads");
  EXPECT_EQ(zyqtest::File(target).h.magic.substr(0, 3), std::string("ZYQ").substr(0, 3));
  EXPECT_EQ(VectorSegments(target), 1);
  EXPECT_FALSE(DKCheck((target + ".saving.zyq").c_str())) << "no trial file is left beside it";
  // Saving must also rebind the map layer: clearing the new flag alone would leave it drawing from
  // roads.zyq.
  TYRNLayer* shown = GetMainPortLayer(layer);
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(std::string(shown->GetFilename() ? shown->GetFilename() : "").find("saved.zyq"), std::string::npos)
      << "the map layer now shows the written file";

  // Into the existing file (type 0): the layer is added beside the first.
  TYRNMapVectorLayer* second = NewRoads();
  {
    // The list is limited to the second layer; the first is no longer new and needs no saving.
    SVLLayerSaveCriteriaList list(gCurrent, nullptr, second);
    auto* criteria = static_cast<SVLLayerSaveCriteria*>(list.GetChild(0));
    // Type 0 passes the check this time because the target is now a real native file, thanks to
    // the first half of the test.
    ASSERT_EQ(criteria->SetDestination("More Roads", target.c_str(), 0, 1), 1);
    SVLNewLayersSaver(&list, gCurrent).Run();
  }
  EXPECT_FALSE(second->IsInMemory());
  // One segment from the first save and one added by this one; a count of 1 would mean the file
  // was replaced.
  EXPECT_EQ(VectorSegments(target), 2);
}

namespace {
// What an outside reader finds in a data set: each feature's NAME and
// point, as ogrinfo lists them, in file order.
std::string ListedTowns(const std::string& path) {
  // Error output is merged into the listing, but only the two patterns below are picked out, so a
  // file that cannot be read gives an empty string.
  const std::string listed = CommandOutput("ogrinfo -ro -q -al " + ShellWord(path) + " 2>&1");
  std::string towns;
  for (const std::string& line : TextLines(listed)) {
    const size_t name = line.find("NAME (String) = ");
    // The pattern "NAME (String) = " is 16 characters long, so what follows is the value. A
    // feature named Oldtown at (2, 3) adds "Oldtown POINT (2 3); " to the result.
    if (name != std::string::npos) towns += line.substr(name + 16) + " ";
    const size_t point = line.find("POINT (");
    if (point != std::string::npos) towns += line.substr(point) + "; ";
  }
  return towns;
}

// Gives an empty string when the main port has no layer or its layer has no file name, so callers
// can compare without a null check.
std::string ShownFile(TYRNMapLayer* layer) {
  TYRNLayer* shown = GetMainPortLayer(layer);
  return shown && shown->GetFilename() ? shown->GetFilename() : "";
}
}  // namespace

// The destination the user named, in the format chosen, gets the layer's
// shapes and attributes; the map layer then shows the written layer and is
// no longer new. A shapefile already there is replaced whole.
TEST_F(SaveLayersTest, SaveCriteriaWritesTheChosenFormatAndTheMapShowsIt) {
  const std::string older = project.dir.file("older.shp");
  {
    // Three features named Gone, against two towns in the new layer: a feature that survives the
    // replacement shows up in the listing.
    FILE* fp = GDBCreate(SHP_FORMAT, older.c_str(), 512, 512, 0, 1, "");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* gdb = GDBCreateLayer(fp, "Old", "Old", "");
    GDBAddField(gdb, "NAME", GDB_FIELD_STRING, nullptr);
    for (double x : {7.0, 8.0, 9.0}) {
      const GDBVertex at{x, x, 0};
      const int id = GDBCreateShape(gdb, -1);
      GDBSetVertices(gdb, id, 1, &at);
      GDBSetValueString(gdb, id, 0, "Gone");
    }
    GDBClose(fp);
  }
  // Makes sure the old features can be read at all, otherwise their absence later would prove
  // nothing.
  ASSERT_NE(ListedTowns(older).find("Gone"), std::string::npos);
  // The paths cover a space in the name, a shapefile that already exists and a name with a second
  // dot, which must not be taken for the extension.
  struct Case {
    std::string path;
    int format;
  } cases[] = {
      {project.dir.file("towns out.shp"), SHP_FORMAT},
      {older, SHP_FORMAT},
      {project.dir.file("towns.v2.zyq"), GDB_FORMAT_NATIVE},
  };
  for (const Case& c : cases) {
    TYRNMapVectorLayer* layer = NewTowns();
    ASSERT_NE(layer, nullptr);
    Dialogs().clear();
    SVLLayerSaveCriteriaList list(gCurrent, nullptr, layer);
    auto* criteria = static_cast<SVLLayerSaveCriteria*>(list.GetChild(0));
    criteria->SetDestinationFormat(c.format);
    ASSERT_EQ(criteria->SetDestination("Saved Towns", c.path.c_str(), 1, 0), 1);
    // Calls the step for one criteria directly instead of Run, so the result is that of this layer
    // and the criteria is still valid in the messages.
    EXPECT_EQ(SVLNewLayersSaver(&list, gCurrent).SaveCriteria(criteria), 1) << c.path;
    EXPECT_TRUE(Dialogs().empty()) << c.path << ": " << (Dialogs().empty() ? "" : Dialogs()[0].text);
    EXPECT_FALSE(layer->IsInMemory()) << c.path;
    EXPECT_STREQ(layer->GetDescription(), "Saved Towns");
    EXPECT_EQ(ShownFile(layer), c.path) << "the map layer shows the written file";
    // A shapefile is read back with ogrinfo, down to names and points. The native file is checked
    // by counting its vector segments.
    if (c.format == SHP_FORMAT)
      EXPECT_EQ(ListedTowns(c.path), "Oldtown POINT (2 3); Newtown POINT (5 6); ") << c.path;
    else
      EXPECT_EQ(VectorSegments(c.path), 1);
  }
  // Nothing of the replacing stays beside the files.
  HeapList names(IMPDirectory(project.dir.path().c_str()));
  // The directory listing ends with a null pointer and may itself be null. Any name containing
  // "saving" would be a leftover of a temporary file.
  for (char** name = names.get(); name && *name; ++name)
    EXPECT_EQ(std::string(*name).find("saving"), std::string::npos) << *name;
}

// A destination that cannot be made is named to the user in one error box;
// the layer stays new and still shows its own data. Without a destination
// there is nothing to say.
TEST_F(SaveLayersTest, SaveCriteriaNamesAnUnwritableDestinationOnceAndKeepsTheLayer) {
  // An ordinary file used as a folder in a path makes creation fail for any user, including root.
  const std::string plain = project.dir.file("plain.txt");
  WriteFile(plain, "not a folder");
  const std::string locked = project.dir.file("locked");
  // Mode 0500 lets the owner list and enter the folder but not create files in it.
  ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
  struct Case {
    std::string path;
    int format;
    bool needsUser;  // a folder without write permission stops only other users
  } cases[] = {
      {plain + "/towns.shp", SHP_FORMAT, false},
      {project.dir.file("missing/towns.zyq"), GDB_FORMAT_NATIVE, false},
      {locked + "/towns.shp", SHP_FORMAT, true},
      {locked + "/towns.zyq", GDB_FORMAT_NATIVE, true},
  };
  for (const Case& c : cases) {
    // Root is not held back by folder permissions, so these cases would succeed there and are
    // skipped.
    if (c.needsUser && geteuid() == 0) continue;
    TYRNMapVectorLayer* layer = NewTowns();
    ASSERT_NE(layer, nullptr);
    const std::string before = ShownFile(layer);
    Dialogs().clear();
    SVLLayerSaveCriteriaList list(gCurrent, nullptr, layer);
    auto* criteria = static_cast<SVLLayerSaveCriteria*>(list.GetChild(0));
    criteria->SetDestinationFormat(c.format);
    // Without the check the destination is accepted although it cannot be made, which moves the
    // failure into the run, where it has to be reported.
    ASSERT_EQ(criteria->SetDestination("Saved Towns", c.path.c_str(), 1, 0), 1);
    EXPECT_EQ(SVLNewLayersSaver(&list, gCurrent).Run(), 0) << c.path;
    // Exactly one box: the layers of code below the saver must not add messages of their own for
    // the same failure.
    ASSERT_EQ(Dialogs().size(), 1u) << c.path;
    EXPECT_EQ(Dialogs()[0].title, "Error");
    EXPECT_NE(Dialogs()[0].text.find(c.path), std::string::npos) << Dialogs()[0].text;
    EXPECT_TRUE(layer->IsInMemory()) << c.path;
    // The port must still show the layer's own file, so a failed save may not rebind it before the
    // new file is complete.
    EXPECT_EQ(ShownFile(layer), before) << c.path;
    EXPECT_FALSE(DKCheck(c.path.c_str())) << c.path;
  }
  // A list whose first entry is null is an empty folder, so no partial or temporary file remains
  // either.
  HeapList left(IMPDirectory(locked.c_str()));
  EXPECT_EQ(left.get()[0], nullptr) << "nothing is left in the folder";
  chmod(locked.c_str(), 0700);

  TYRNMapVectorLayer* layer = NewTowns();
  Dialogs().clear();
  SVLLayerSaveCriteriaList list(gCurrent, nullptr, layer);
  auto* criteria = static_cast<SVLLayerSaveCriteria*>(list.GetChild(0));
  // No destination was set, so the save returns 0 like a failure but without a box.
  EXPECT_EQ(SVLNewLayersSaver(&list, gCurrent).SaveCriteria(criteria), 0);
  EXPECT_TRUE(Dialogs().empty()) << "a criteria nobody gave a destination says nothing";
}

namespace {
// The save-as panel as a user answers it: a round after it shows, every
// layer offered goes through its save criteria into the destination the
// case names, and the panel closes, saved or not.
struct Offer {
  // The case fills in destination and format; offered and saved are written by the panel functions
  // below and read by the test afterwards.
  std::string destination;
  int format = 0;
  int offered = 0;
  int saved = 0;
};
Offer gOffer;

void OfferRoundCB(XOMEvent* event) {
  auto* panel = static_cast<WUXWindow*>(event->GetTarget());
  // Removes itself first, so the save and the deletion of the layer list below happen once even if
  // further events reach the panel.
  panel->RemoveCallback(-1, OfferRoundCB, EvAny, panel, nullptr);
  auto* layers = static_cast<XOMArray*>(event->GetUserData());
  // Starts at 1 and is combined with each result, so a single failed layer leaves 0. It is settled
  // before the panel closes, as OfferFailed reads it.
  gOffer.saved = 1;
  for (int i = 0; i < layers->GetCount(); ++i) {
    SVLLayerSaveCriteriaList list(gCurrent, nullptr, static_cast<TYRNMapLayer*>((*layers)[i]));
    auto* criteria = static_cast<SVLLayerSaveCriteria*>(list.GetChild(0));
    criteria->SetDestinationFormat(gOffer.format);
    criteria->SetDestination("Towns", gOffer.destination.c_str(), 1, 0);
    gOffer.saved &= SVLNewLayersSaver(&list, gCurrent).Run() == 1;
  }
  // The array is the copy made by OfferPanel, and this callback is the one to free it.
  delete layers;
  panel->Popdown();
  panel->Destroy();
}

// Stands in for opening the panel: it only counts the layers and queues the work, and OfferRoundCB
// does the saving when the event arrives.
WUXWindow* OfferPanel(const XOMArray* layers, int) {
  gOffer.offered += layers->GetCount();
  auto* panel = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "SaveAsPanel", wuxEnd);
  auto* copy = new XOMArray;
  // Copies the pointers into an array of its own, because the callback gets it later and the
  // caller's array belongs to the caller.
  for (int i = 0; i < layers->GetCount(); ++i) copy->Add((*layers)[i]);
  panel->AddCallback(WUXGeometryEvent::Code, OfferRoundCB, EvNormal, panel, copy);
  panel->SendEvent(new WUXGeometryEvent);
  return panel;
}

// Reports failure as the inverse of saved, so it also reports one when no round has run.
int OfferFailed(WUXWindow*) { return !gOffer.saved; }

const LYRSaveAsPanelHooks kOfferPanel{nullptr, OfferFailed, OfferPanel};
}  // namespace

// As the project closes, Yes to the new layer hands it to the save-as
// panel; the close goes on once the layer was written where the panel
// says, and stops, with the failure named once, when it could not be. No
// and Cancel never open the panel.
TEST_F(SaveLayersTest, YesToANewLayerAtTheCloseWritesItWhereThePanelSays) {
  const LYRSaveAsPanelHooks* formerPanel = LYRSetSaveAsPanelHooks(&kOfferPanel);
  struct Case {
    int press;  // 1 Yes, 2 No, 3 Cancel
    // Only the folder "kept" is created below, so the path under "missing" is the one that fails.
    // That case expects one error box, no file and a stopped close.
    std::string destination;
    int goesOn, offered, written, boxes;
  } cases[] = {
      {1, project.dir.file("kept/towns.shp"), 1, 1, 1, 0},
      {1, project.dir.file("missing/towns.shp"), 0, 1, 0, 1},
      {2, project.dir.file("kept/no.shp"), 1, 0, 0, 0},
      {3, project.dir.file("kept/cancel.shp"), 0, 0, 0, 0},
  };
  ASSERT_EQ(mkdir(project.dir.file("kept").c_str(), 0700), 0);
  for (const Case& c : cases) {
    TYRNMapVectorLayer* layer = NewTowns();
    ASSERT_NE(layer, nullptr);
    gShown.clear();
    gPresses = {c.press};
    // Building a new Offer also sets offered and saved back to 0, so counts do not carry over from
    // the case before.
    gOffer = Offer{c.destination, SHP_FORMAT};
    Dialogs().clear();
    EXPECT_EQ(SVLAskAboutLayers(gCurrent), c.goesOn) << c.destination;
    // There is a single new layer, hence one question with the three buttons Yes, No and Cancel.
    EXPECT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gOffer.offered, c.offered) << c.destination;
    EXPECT_EQ(DKCheck(c.destination.c_str()), c.written) << c.destination;
    // The layer stops being new exactly when its file was written; after No, Cancel or a failed
    // save it still has the flag.
    EXPECT_EQ(!layer->IsInMemory(), c.written) << c.destination;
    if (c.written) EXPECT_EQ(ListedTowns(c.destination), "Oldtown POINT (2 3); Newtown POINT (5 6); ");
    ASSERT_EQ(static_cast<int>(Dialogs().size()), c.boxes) << c.destination;
    if (c.boxes) EXPECT_NE(Dialogs()[0].text.find(c.destination), std::string::npos) << Dialogs()[0].text;
    // The next case asks about its own layer alone.
    layer->DestroyNow();
    Pump();
  }
  LYRSetSaveAsPanelHooks(formerPanel);
}

// Closing one layer, or an area, asks the same questions: Yes to the new
// layer hands it to the save-as panel and the close goes on once it was
// written; a modified layer is saved in place; No drops the new layer's
// changes without the panel; Cancel keeps everything.
TEST_F(SaveLayersTest, ClosingALayerOrAnAreaAsksAboutItsLayersAndWritesThoseKept) {
  const LYRSaveAsPanelHooks* formerPanel = LYRSetSaveAsPanelHooks(&kOfferPanel);
  ASSERT_EQ(mkdir(project.dir.file("closed").c_str(), 0700), 0);
  // The field asked is the answer of SVLAskBeforeClose: 1 when a layer still has to be written
  // through the panel, 0 when the close can go on at once, and -1 on Cancel. In the case "no to
  // the new one" the modified layer is committed during the questions, so nothing is left for the
  // panel and the answer is 0.
  struct Case {
    const char* what;
    bool wholeArea;
    std::vector<int> presses;  // 1 Yes, 2 No, 3 Cancel, for the new layer, then the modified one
    int asked, questions, offered, written, commits;
  } cases[] = {
      {"the layer, yes", false, {1}, 1, 1, 1, 1, 0},
      {"the layer, cancel", false, {3}, -1, 1, 0, 0, 0},
      {"the area, yes to both", true, {1, 1}, 1, 2, 1, 1, 1},
      {"the area, no to the new one", true, {2, 1}, 0, 2, 0, 0, 1},
      {"the area, cancel", true, {3}, -1, 1, 0, 0, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TYRNMapVectorLayer* layer = NewTowns();
    ASSERT_NE(layer, nullptr);
    StateLayer* modified = c.wholeArea ? Add("Edited", 0, 1) : nullptr;
    gShown.clear();
    gPresses = c.presses;
    // The running number gives each case a file name of its own, so a file written earlier cannot
    // pass for this one's.
    gOffer = Offer{project.dir.file("closed/towns" + std::to_string(n++) + ".shp"), SHP_FORMAT};
    EXPECT_EQ(SVLAskBeforeClose(c.wholeArea ? static_cast<TYRNObject*>(area) : layer), c.asked);
    EXPECT_EQ(static_cast<int>(gShown.size()), c.questions);
    for (const Shown& shown : gShown) EXPECT_EQ(shown.buttons, 3) << "one layer of each kind: " << shown.title;
    // Static, since the callback below is a lambda without captures and could not reach an
    // ordinary local. It keeps its value between rounds and is therefore set back to -1 each time.
    static int saved;
    saved = -1;
    // Only the answer 1 calls for this second step. The result is read on the next line, so the
    // callback has to have run before the call returns.
    if (c.asked > 0) SVLSaveBeforeClose([](void*, int done) { saved = done; }, nullptr);
    EXPECT_EQ(saved, c.asked > 0 ? 1 : -1) << "the close goes on once the panel saved";
    EXPECT_EQ(gOffer.offered, c.offered);
    EXPECT_EQ(DKCheck(gOffer.destination.c_str()), c.written);
    if (c.written) EXPECT_EQ(ListedTowns(gOffer.destination), "Oldtown POINT (2 3); Newtown POINT (5 6); ");
    if (modified) EXPECT_EQ(modified->commits, c.commits);
    // Both layers go before the next case; otherwise closing the area would ask about them too.
    layer->DestroyNow();
    if (modified) modified->DestroyNow();
    Pump();
  }
  LYRSetSaveAsPanelHooks(formerPanel);
}

namespace {
// The new-items dialog as the user answers it: every layer collected goes
// to the target as a new file, and the dialog closes with OK.
std::string gTarget;
// Overwritten on each call and not summed, so the test sees the number offered by the latest save.
int gOffered = 0;
// Takes the place of the dialog's opening step: it names the destination for each collected layer
// and then tells the coordinator that the dialog has closed, which lets the save go on. The list
// of layers may be null, which counts as none offered.
void ChooseTarget(TYRNProject*) {
  const SVLProjectSaveLists* lists = SVLGetProjectSaveLists();
  gOffered = lists->layers ? lists->layers->GetChildCount() : 0;
  for (int i = 0; i < gOffered; ++i)
    static_cast<SVLLayerSaveCriteria*>(lists->layers->GetChild(i))
        ->SetDestination("Saved Roads", gTarget.c_str(), 1, 0);
  TYRNProjectSaveCoordinator::Current()->SaveAsClosed(0);
}
}  // namespace

TEST_F(SaveLayersTest, AProjectSaveWritesItsNewLayersAndTablesAndAFailedOneKeepsTheOldFile) {
  // The hooks are zeroed, the dialog step is set, and the real steps are then filled in around it.
  TYRNProjectSaveHooks steps{};
  steps.showSaveAs = ChooseTarget;
  SVLFillProjectSaveHooks(&steps);
  const TYRNProjectSaveHooks* formerSteps = TYRNSetProjectSaveHooks(&steps);
  // The new table's file takes its name from the project, so town.gpr leads to town.rst.
  gCurrent->SetName(project.dir.file("town.gpr").c_str());
  TYRNMapVectorLayer* layer = NewRoads();
  ASSERT_NE(layer, nullptr);
  auto* table = new RSTIndirect(1, "Roads", 0);
  map->AddRST(table);
  gTarget = project.dir.file("saved.zyq");
  WriteFile(gTarget, "old");
  // The new file cannot be made beside the old one: the save fails.
  ASSERT_EQ(mkdir((gTarget + ".saving.zyq").c_str(), 0700), 0);

  TYRNProjectSaveCoordinator::Instance()->SaveProject(gCurrent);
  EXPECT_EQ(gOffered, 1);
  EXPECT_EQ(ReadFile(gTarget), "old") << "the file that was there is kept";
  EXPECT_TRUE(layer->IsInMemory()) << "the layer stays new";
  // The table is saved although the layer failed: one part's failure does not hold back the other.
  EXPECT_TRUE(DKCheck(project.dir.file("town.rst").c_str())) << "the new table is named after the project";
  // A file id of -1 marks a table without a file, so any other value shows that it is no longer
  // new.
  EXPECT_NE(table->GetFileId(), -1);
  Pump();

  // Removing the folder frees the temporary name, so the same save can now succeed.
  ASSERT_EQ(rmdir((gTarget + ".saving.zyq").c_str()), 0);
  TYRNProjectSaveCoordinator::Instance()->SaveProject(gCurrent);
  // The layer stayed new after the failure and is therefore offered again.
  EXPECT_EQ(gOffered, 1);
  EXPECT_FALSE(layer->IsInMemory());
  EXPECT_EQ(VectorSegments(gTarget), 1);
  EXPECT_EQ(SVLGetProjectSaveLists()->layers, nullptr) << "the lists go with the save";
  Pump();
  // A coordinator may remain after the save; it is destroyed while the hooks, which live in a
  // local variable, are still in place.
  if (TYRNProjectSaveCoordinator* left = TYRNProjectSaveCoordinator::Current()) left->DestroyNow();
  TYRNSetProjectSaveHooks(formerSteps);
}

// The same channel feeds three ports in two layers, so one saved channel has to reach six
// bindings, three of them in another map.
TEST_F(SaveLayersTest, AGreyLayersThreePortsAndOtherMapsShowTheSavedChannel) {
  const std::string source = project.dir.file("grey.zyq");
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, source.c_str(), 8, 8, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  GDBClose(fp);
  FMFileManager* files = project.Files();
  const int id = files->OpenFile(source.c_str(), "r");
  auto* channel = dynamic_cast<TYRNRasterLayer*>(files->GetTYRNFile(id)->GetLayerRef(2, 1));
  ASSERT_NE(channel, nullptr);
  auto* grey = new TYRNMapRGBLayer(channel, channel, channel, 6);
  ASSERT_TRUE(grey->IsGreyLayer());
  map->AddLayer(grey, area, 0, 0, 1);
  grey->SetInMemory(1);
  auto* other = new TYRNMap(gCurrent, "Other");
  TYRNMapArea* otherArea = other->FindAreaByIndex(other->NewArea(-1, -1));
  // This layer is not marked new and not in the criteria list; it changes only because it draws
  // from the channel being saved.
  auto* elsewhere = new TYRNMapRGBLayer(channel, channel, channel, 6);
  other->AddLayer(elsewhere, otherArea, 0, 0, 1);

  const std::string target = project.dir.file("greysaved.zyq");
  {
    SVLLayerSaveCriteriaList list(gCurrent, nullptr, grey);
    ASSERT_EQ(list.GetChildCount(), 1);
    ASSERT_EQ(static_cast<SVLLayerSaveCriteria*>(list.GetChild(0))->SetDestination("Grey", target.c_str(), 1, 0), 1);
    SVLNewLayersSaver(&list, gCurrent).Run();
  }
  EXPECT_FALSE(grey->IsInMemory());
  // Returns an empty string if the port is missing, unbound or bound to something other than a
  // file layer, so such a case fails the comparison instead of crashing.
  auto shown = [](TYRNMapLayer* layer, const char* port) {
    TYRNMapLayerPort* bound = layer->FindPort(port);
    auto* shownLayer = bound ? dynamic_cast<TYRNLayer*>(bound->GetObject()) : nullptr;
    return shownLayer && shownLayer->GetFilename() ? std::string(shownLayer->GetFilename()) : std::string();
  };
  for (const char* port : {"RedImage", "GreenImage", "BlueImage"}) {
    EXPECT_EQ(shown(grey, port), target) << port;
    EXPECT_EQ(shown(elsewhere, port), target) << "the other map's layer, " << port;
  }
  // Writing the channel once per port would give 3 here.
  EXPECT_EQ(zyqtest::File(target).h.channels, 1) << "one channel for the three guns";
  // The fixture destroys only its own map, so the second one is removed by the test.
  other->DestroyNow();
}

}  // namespace savelayers_test
