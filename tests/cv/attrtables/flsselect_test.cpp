// The file and layer selector on a project's files: which files and layers
// it lists, the file a browse adds, the answer OK gives, and its end with
// and without an answer.
#include "cv/attrtables/flsselect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/vocabulary.h"
#include "cv/mapmodel/filemanager.h"
#include "projectfixture.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/window.h"

namespace flsselect_test {
namespace {

using projectfixture::Deliver;

std::vector<std::string> Entries(WUXList* list) {
  std::vector<std::string> out;
  for (char** e = list ? list->GetList() : nullptr; e && *e; ++e) out.push_back(*e);
  return out;
}

struct Heard : XOMEvObject {
  const char* GetClassName() const override { return "Heard"; }
  std::vector<int> codes;
  std::string result;
  static void CB(XOMEvent* event) {
    auto* self = static_cast<Heard*>(event->GetTarget());
    self->codes.push_back(event->GetCode());
    if (event->GetCode() == WUXSelectEvent::Code)
      if (const char* r = static_cast<FLSSelect*>(event->GetSource())->GetResult()) self->result = r;
  }
  void Listen(FLSSelect* dialog) {
    for (int code : {int{WUXSelectEvent::Code}, int{WUXPopdownEvent::Code}})
      dialog->AddCallback(code, CB, EvImmediate, this, nullptr);
  }
};

class FLSSelectTest : public projectfixture::ProjectFixture {
 protected:
  // A native file with the named vector layers, each of one point.
  std::string NativeFile(const std::string& name, const std::vector<std::string>& layers) {
    const std::string path = dir.file(name);
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
    EXPECT_NE(fp, nullptr);
    for (const std::string& l : layers) {
      GDBLayer_t* layer = GDBCreateLayer(fp, l.c_str(), (l + " layer").c_str(), "");
      const GDBVertex at{1, 1, 0};
      GDBSetVertices(layer, GDBCreateShape(layer, -1), 1, &at);
    }
    GDBClose(fp);
    return path;
  }
};

TEST_F(FLSSelectTest, ListsTheProjectsDataFilesAndTheChosenFilesVectorLayers) {
  const std::string roads = NativeFile("roads.zyq", {"Roads", "Rails"});
  const std::string plain = NativeFile("plain.zyq", {});
  const std::string marks = NativeFile("marks.SYM", {"Marks"});
  for (const std::string& p : {roads, plain, marks}) ASSERT_GE(Files()->OpenFile(p.c_str(), "r"), 0);
  auto* dialog = new FLSSelect(window, 1);
  // Symbol sets hold no layers to pick.
  EXPECT_EQ(Entries(dialog->GetFileList()), (std::vector<std::string>{roads, plain}));
  EXPECT_EQ(dialog->GetFileList()->GetSelection(), 0);
  const std::vector<std::string> layers = Entries(dialog->GetLayerList());
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_NE(layers[0].find("Roads"), std::string::npos) << layers[0];
  EXPECT_EQ(dialog->GetLayerList()->GetSelection(), 0);
  EXPECT_TRUE(dialog->GetLayerList()->IsSensitive());

  // A file without vector layers: nothing to pick.
  dialog->GetFileList()->SetSelection(1, 1, 0);
  Deliver();
  EXPECT_TRUE(Entries(dialog->GetLayerList()).empty());
  EXPECT_FALSE(dialog->GetLayerList()->IsSensitive());

  // Browsing a listed file selects it; a new one is appended.
  ASSERT_EQ(dialog->AddFile(roads.c_str()), 1);
  EXPECT_EQ(CountStringList(dialog->GetFileNames()), 2);
  EXPECT_EQ(dialog->GetFileList()->GetSelection(), 0);
  const std::string more = NativeFile("more.zyq", {"More"});
  ASSERT_EQ(dialog->AddFile(more.c_str()), 1);
  EXPECT_EQ(Entries(dialog->GetFileList()), (std::vector<std::string>{roads, plain, more}));
  EXPECT_EQ(dialog->GetFileList()->GetSelection(), 2);
  EXPECT_EQ(Entries(dialog->GetLayerList()).size(), 1u);
  EXPECT_EQ(dialog->AddFile(dir.file("missing.zyq").c_str()), 0);
  dialog->DestroyNow();
  Deliver();
}

TEST_F(FLSSelectTest, OkAnswersWithTheFileLayerAndSegmentUntilTheDialogGoes) {
  // A comma in the folder does not confuse the answer's parts.
  const std::string roads = NativeFile("a,b.zyq", {"Roads", "Rails"});
  ASSERT_GE(Files()->OpenFile(roads.c_str(), "r"), 0);
  auto* dialog = new FLSSelect(window, 1);
  Heard heard;
  heard.Listen(dialog);
  dialog->GetLayerList()->SetSelection(1, 0, 0);
  dialog->Accept();
  ASSERT_EQ(heard.codes, std::vector<int>{WUXSelectEvent::Code});
  EXPECT_EQ(heard.result, roads + ",LayName:Rails,SegNum:3");
  // Still the dialog's after the answer, until it goes.
  EXPECT_STREQ(dialog->GetResult(), heard.result.c_str());
  std::string path, name;
  int segment = 0;
  ASSERT_TRUE(FLSSelect::ParseResult(dialog->GetResult(), &path, &name, &segment));
  EXPECT_EQ(path, roads);
  EXPECT_EQ(name, "Rails");
  EXPECT_EQ(segment, 3);
  EXPECT_FALSE(FLSSelect::ParseResult("", &path, &name, &segment));
  EXPECT_FALSE(FLSSelect::ParseResult("x,LayName:y,SegNum:", &path, &name, &segment));
  dialog->RequestDeferredDelete();
  Deliver();
}

TEST_F(FLSSelectTest, WithoutFilesOkAnswersEmptyAndAnEndWithoutAnswerLeavesNothingBehind) {
  auto* dialog = new FLSSelect(window, 1);
  EXPECT_TRUE(Entries(dialog->GetFileList()).empty());
  EXPECT_FALSE(dialog->GetLayerList()->IsSensitive());
  Heard heard;
  heard.Listen(dialog);
  dialog->Accept();
  EXPECT_EQ(heard.result, "");
  EXPECT_STREQ(dialog->GetResult(), "");
  dialog->Cancel();
  EXPECT_EQ(heard.codes, (std::vector<int>{WUXSelectEvent::Code, WUXPopdownEvent::Code}));
  // Destroyed without OK: no answer, and the window's own pop-down, when
  // it goes, reaches nothing of the dialog (the sanitiser watches).
  auto* unanswered = new FLSSelect(window, 1);
  EXPECT_EQ(unanswered->GetResult(), nullptr);
  WUXWindow* own = unanswered->GetWindow();
  unanswered->DestroyNow();
  own->Popdown();
  dialog->DestroyNow();
  Deliver();
}

TEST_F(FLSSelectTest, ClosingTheWindowEndsTheDialogWithoutAnAnswer) {
  auto* dialog = new FLSSelect(window, 1);
  Heard heard;
  heard.Listen(dialog);
  struct Gone : XOMEvObject {
    const char* GetClassName() const override { return "Gone"; }
    int gone = 0;
    static void CB(XOMEvent* e) { ++static_cast<Gone*>(e->GetTarget())->gone; }
  } watcher;
  dialog->AddCallback(WObjectDestroyEvent::Code, Gone::CB, EvImmediate, &watcher, nullptr);
  // What the window says when its frame closed it.
  dialog->GetWindow()->SendEvent(new WUXPopdownEvent);
  Deliver();
  EXPECT_EQ(watcher.gone, 1);
  EXPECT_TRUE(heard.codes.empty());
}

}  // namespace
}  // namespace flsselect_test
