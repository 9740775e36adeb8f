#include "cv/classification/sessionselect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/raster/chanframe.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "cv/classification/jms_sesedit.h"
#include "cv/classification/session.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/viewer/analysiscommands.h"
#include "projectfixture.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/list.h"

namespace sessionselect_test {
namespace {

// Channel sessions on channels 2 (the training-site session), 3
// (supervised, training role), 4 (unsupervised, result role) and 5 (of
// another kind), and two "CSESSION" text segments beside a text segment
// of another name.
class SessionSelectTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    path = dir.file("sessions.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 5, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    Session(fp, 2, "ROISession", "Sites", "Supervised", "MS_Session_Training_REF");
    Session(fp, 3, "S3", "Forests", "Supervised", "MS_Session_Training_REF");
    Session(fp, 4, "S4", "Clusters", "Unsupervised", "MS_Session_Result_REF");
    Session(fp, 5, "S5", "Other", "Hybrid", nullptr);
    first = GDBSegCreate(fp, "CSESSION", "Saved one", 140);
    GDBSegCreate(fp, "NOTES", "Not a session", 140);
    second = GDBSegCreate(fp, "csession", "Saved two", 140);
    GDBClose(fp);
    id = Files()->OpenFile(path.c_str(), "r+");
    ASSERT_GE(id, 0);
    file = fp2TYRNFile(Files()->GetFileHandle(id));
  }
  void TearDown() override {
    if (TYRNSessionEditPanel* edit = TYRNSessionEditPanel::GetPanel()) edit->DestroyNow();
    if (TYRNSession* session = TYRNSession::GetCurrent()) {
      TYRNSession::SetCurrent(nullptr);
      session->DestroyNow();
    }
    ProjectFixture::TearDown();
  }
  void Session(FILE* fp, int channel, const char* name, const char* description, const char* type,
               const char* roleKey) {
    StringList md = nullptr;
    md = AddAuxEntry(md, "MS_Session_Name", name);
    md = AddAuxEntry(md, "MS_Session_Desc", description);
    md = AddAuxEntry(md, "MS_Session_Type", type);
    if (roleKey) {
      char* ref = GDBBuildREF(1, path.c_str(), path.c_str(), 2, channel);
      md = AddAuxEntry(md, roleKey, ref);
      free(ref);
    }
    GDBMetaDataIO(fp, 1, GDB_LAYERTYPE_IMAGE, channel, md);
    DestroyStringList(md);
  }
  // A panel for the file, filled as its queued popup is delivered.
  TYRNSessionSelectPanel* Open(int mode) {
    auto* panel = new TYRNSessionSelectPanel(file, nullptr, mode);
    projectfixture::Deliver();
    return panel;
  }
  static std::vector<std::string> Lines(TYRNSessionSelectPanel* panel) {
    std::vector<std::string> lines;
    for (char** l = panel->GetList()->GetList(); l && *l; ++l) lines.push_back(*l);
    return lines;
  }

  std::string path;
  int id = -1, first = 0, second = 0;
  TYRNFile* file = nullptr;
};

// Each mode lists the channel sessions it can work in, never the training
// sites' own session, and every "CSESSION" segment by its number.
TEST_F(SessionSelectTest, TheModeChoosesTheChannelSessionsListed) {
  const std::string one = std::string(first < 10 ? "  " : " ") + std::to_string(first) + " : Saved one";
  const std::string two = std::string(second < 10 ? "  " : " ") + std::to_string(second) + " : Saved two";
  const std::string forests = "  3 : Training Channel     :Forests";
  const std::string clusters = "  4 : Classification Result:Clusters";
  const std::string other = "  5 : Miscellaneous        :Other";
  const struct {
    int mode;
    std::vector<std::string> lines;
  } cases[] = {
      {1, {forests, other, one, two}}, {0, {clusters, other, one, two}}, {2, {forests, clusters, other, one, two}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TYRNSessionSelectPanel* panel = Open(c.mode);
    ASSERT_NE(panel->GetWindow(), nullptr);
    EXPECT_TRUE(panel->GetWindow()->IsShowing());
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Session Selection");
    EXPECT_EQ(Lines(panel), c.lines);
    EXPECT_FALSE(panel->GetAcceptButton()->IsSensitive()) << "nothing selected yet";
    panel->GetList()->SetSelection(0, 1, 1);
    EXPECT_TRUE(panel->GetAcceptButton()->IsSensitive());
    panel->Close();
  }
}

// A double click accepts the line: the session of its channel goes to the
// edit panel in the panel's mode, and the selection window goes.
TEST_F(SessionSelectTest, ADoubleClickAcceptsTheChannelsSession) {
  TYRNSessionSelectPanel* panel = Open(1);
  bool gone = false;
  panel->AddCallback(
      WObjectDestroyEvent::Code, [](XOMEvent* event) { *static_cast<bool*>(event->GetUserData()) = true; }, EvImmediate,
      nullptr, &gone);
  panel->GetList()->SetSelection(0, 0, 0);
  panel->GetList()->SendEvent(new WUXDoubleButtonPressEvent(panel->GetList()));
  projectfixture::Deliver();
  EXPECT_TRUE(gone);
  TYRNSessionEditPanel* edit = TYRNSessionEditPanel::GetPanel();
  ASSERT_NE(edit, nullptr);
  TYRNSession* session = TYRNSession::GetCurrent();
  ASSERT_EQ(edit->GetSession(), session);
  EXPECT_EQ(session->GetKeyLayer(), file->GetLayerRef(2, 3));
  EXPECT_EQ(edit->IsSupervised(), 1);
}

// New starts a session on the file in the panel's mode; Cancel only ends
// the window; a chosen file that does not open keeps the window as it is.
TEST_F(SessionSelectTest, NewCancelAndAFileThatDoesNotOpen) {
  TYRNSessionSelectPanel* panel = Open(0);
  WUXFileSelector::PushResponse(dir.file("missing.zyq").c_str());
  panel->OnFile();
  projectfixture::Deliver();
  ASSERT_NE(panel->GetWindow(), nullptr);
  EXPECT_TRUE(panel->GetWindow()->IsShowing()) << "the panel stays for a file that did not open";
  EXPECT_EQ(panel->GetFile(), file);
  panel->OnNew();
  projectfixture::Deliver();
  TYRNSessionEditPanel* edit = TYRNSessionEditPanel::GetPanel();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->IsSupervised(), 0);
  edit->DestroyNow();

  TYRNSessionSelectPanel* cancelled = Open(1);
  bool gone = false;
  cancelled->AddCallback(
      WObjectDestroyEvent::Code, [](XOMEvent* event) { *static_cast<bool*>(event->GetUserData()) = true; }, EvImmediate,
      nullptr, &gone);
  WUXWindow* window = cancelled->GetWindow();
  WUXElement* cancel = window->FindElement("CancelB");
  ASSERT_NE(cancel, nullptr);
  cancel->SendEvent(new WUXSelectEvent(cancel));
  projectfixture::Deliver();
  EXPECT_TRUE(gone);
  EXPECT_EQ(TYRNSessionEditPanel::GetPanel(), nullptr) << "Cancel opens no session";
}

// The viewer's classification commands open the selection window, on a
// file entry's file or on a layer's, in the command's mode; nothing is
// edited before a session is chosen there.
TEST_F(SessionSelectTest, TheClassificationCommandsOpenTheWindow) {
  const TYRNClassificationHooks* former = TYRNSetClassificationHooks(nullptr);
  TYRNInstallSessionEditHooks();
  const struct {
    bool layer;
    int supervised;
    int lines;
  } cases[] = {{false, 1, 4}, {true, 0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer ? "a layer" : "a file entry");
    TYRNObject* chosen =
        c.layer ? static_cast<TYRNObject*>(file->GetLayerRef(2, 2)) : static_cast<TYRNObject*>(Files()->FindById(id));
    TYRNGetClassificationHooks()->selectSession(chosen, c.supervised);
    projectfixture::Deliver();
    auto* window = dynamic_cast<WUXWindow*>(display->FindElement("SesselW"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShowing());
    auto* list = dynamic_cast<WUXList*>(window->FindElement("SessionListL"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(CountStringList(list->GetList()), c.lines);
    EXPECT_EQ(TYRNSessionEditPanel::GetPanel(), nullptr);
    WUXElement* cancel = window->FindElement("CancelB");
    ASSERT_NE(cancel, nullptr);
    cancel->SendEvent(new WUXSelectEvent(cancel));
    projectfixture::Deliver();
  }
  TYRNSetClassificationHooks(former);
}

}  // namespace
}  // namespace sessionselect_test
