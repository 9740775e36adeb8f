#include "cv/classification/jms_sesedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/registration.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "classmetafixture.h"
#include "cv/classification/cellpainters.h"
#include "cv/classification/classlist.h"
#include "cv/classification/session.h"
#include "cv/classification/trainp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/analysiscommands.h"
#include "cv/viewer/viewercommands.h"
#include "guitestsupport.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/yxt/yxtcell.h"
#include "wux/yxt/yxttable.h"

namespace jms_sesedit_test {

// Delivers everything queued.
void Pump() {
  NWTestPumpUntilIdle(50);
  for (int i = 0; i < 100000 && gpoDispatcher->Dispatch(EvAllButLowest); ++i) {
  }
}

// A native file of the channels, and a session on its last channel.
struct SessionFile {
  explicit SessionFile(int channels, int supervised = 1) {
    ALLRegister();
    TYRNInstallDataAccessHooks();
    fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("s.zyq").c_str(), 8, 8, channels, 1, "BAND");
    TYRNFile* file = fp2TYRNFile(fp);
    session = new TYRNSession(file, file->GetLayerRef(2, channels));
    session->SetSupervised(supervised);
  }
  ~SessionFile() {
    session->DestroyNow();
    GDBClose(fp);
  }
  TempDir dir;
  FILE* fp = nullptr;
  TYRNSession* session = nullptr;
};

std::string Display(const TYRNSessionEditPanel& panel) {
  std::string marks;
  for (const auto& r : panel.GetRows())
    marks += std::string(r.red ? "R" : "") + (r.green ? "G" : "") + (r.blue ? "B" : "") + ".";
  return marks;
}

std::string Inputs(const TYRNSessionEditPanel& panel) {
  std::string marks;
  for (const auto& r : panel.GetRows()) marks += r.input ? "I" : "-";
  return marks;
}

// Without display channels in the session: 1, 2, 3 on three channels,
// 1, 2, 2 on two and 1, 1, 1 on one.
TEST(SessionEditPanel, DefaultDisplayChannels) {
  OwnDispatcher dispatcher;
  const struct {
    int channels;
    const char* marks;
  } cases[] = {{3, "R.G.B."}, {2, "R.GB."}, {1, "RGB."}, {5, "R.G.B..."}};
  for (const auto& c : cases) {
    SessionFile f(c.channels);
    TYRNSessionEditPanel panel(f.session, 1);
    panel.ResetFromSession();
    EXPECT_EQ(Display(panel), c.marks) << c.channels;
  }
}

// The Input heading marks every channel but the training and result
// channels, a second click clears all; the result channel marked as input
// loses the mark at once; Accept needs the display, input, result and (in
// a supervised session) training channels, none of them the same as an
// input.
TEST(SessionEditPanel, MarkingColumnsAndValidity) {
  OwnDispatcher dispatcher;
  SessionFile f(5);
  TYRNSessionEditPanel panel(f.session, 1);
  panel.ResetFromSession();
  EXPECT_FALSE(panel.IsValid());
  panel.ClickCell(panel.GetTrainingColumn(), 3);
  panel.ClickCell(panel.GetResultColumn(), 4);
  EXPECT_TRUE(panel.IsChanged());
  panel.ClickCell(TYRNSessionEditPanel::kInputColumn, -1);
  EXPECT_EQ(Inputs(panel), "III--");
  EXPECT_TRUE(panel.IsValid());
  panel.ClickCell(TYRNSessionEditPanel::kInputColumn, -1);
  EXPECT_EQ(Inputs(panel), "-----");
  EXPECT_FALSE(panel.IsValid());
  panel.ClickCell(TYRNSessionEditPanel::kInputColumn, 4);
  EXPECT_EQ(Inputs(panel), "-----") << "the result channel is never an input";
  panel.ClickCell(TYRNSessionEditPanel::kInputColumn, 1);
  EXPECT_EQ(Inputs(panel), "-I---");
  // The training channel moved onto an input takes its mark away.
  panel.ClickCell(panel.GetTrainingColumn(), 1);
  EXPECT_EQ(Inputs(panel), "-----");
  EXPECT_EQ(panel.GetRows()[1].training, 1);
  EXPECT_EQ(panel.GetRows()[3].training, 0);
  panel.ClickCell(TYRNSessionEditPanel::kBlueColumn, 0);
  EXPECT_EQ(Display(panel), "RB.G....");
  // Headings of the other columns and the description change nothing.
  panel.ClickCell(panel.GetResultColumn(), -1);
  EXPECT_EQ(panel.GetRows()[4].result, 1);
  panel.Reset();
  EXPECT_FALSE(panel.IsChanged());

  // Unsupervised: no training column, and none needed.
  SessionFile u(4, 0);
  TYRNSessionEditPanel plain(u.session, 0);
  plain.ResetFromSession();
  EXPECT_EQ(plain.GetTrainingColumn(), -1);
  EXPECT_EQ(plain.GetResultColumn(), 4);
  plain.ClickCell(plain.GetResultColumn(), 3);
  plain.ClickCell(TYRNSessionEditPanel::kInputColumn, -1);
  EXPECT_EQ(Inputs(plain), "III-");
  EXPECT_TRUE(plain.IsValid());
}

TEST(SessionEditPanel, PrependName) {
  StringList list = PrependName(nullptr, "Result Channel");
  list = PrependName(list, "RGB Slot");
  list = PrependName(list, "Training Channel");
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list[0], "Training Channel");
  EXPECT_STREQ(list[1], "RGB Slot");
  EXPECT_STREQ(list[2], "Result Channel");
  EXPECT_EQ(list[3], nullptr);
  DestroyStringList(list);
}

// Accept in a project without maps makes the square "Classification
// Map" with the session's three layers and one meta layer, writes the
// session into the training channel and opens the training-site editor.
TEST(SessionEditPanel, AcceptInAProjectWithoutMaps) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 5), nullptr);
    TYRNProject* project = ViewerProject();
    FMGDBFile* entry = project->GetFileManager()->FindByName(dir.file("scene.zyq").c_str());
    ASSERT_NE(entry, nullptr);
    FILE* fp = entry->GetGDBFile();
    while (TYRNObject* map = project->GetCurrentMap()) {
      map->ChangeParent(nullptr);
      map->DestroyNow();
    }
    Pump();
    classmetafixture::InstallMetaHooks();
    TYRNFile* file = fp2TYRNFile(fp);
    TYRNSession* session = TYRNSession::OpenForLayer(file, file->GetLayerRef(2, 4));
    ASSERT_NE(session, nullptr);
    session->SetSupervised(1);
    TYRNSessionEditPanel::Open(session, 1);
    Pump();
    TYRNSessionEditPanel* panel = TYRNSessionEditPanel::GetPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetWindow(), nullptr);
    EXPECT_TRUE(panel->GetWindow()->IsShowing());
    panel->ClickCell(panel->GetTrainingColumn(), 3);
    panel->ClickCell(panel->GetResultColumn(), 4);
    panel->ClickCell(TYRNSessionEditPanel::kInputColumn, -1);
    ASSERT_TRUE(panel->IsValid());
    // What the table shows: colour ticks on the display, training and
    // result channels, black ticks on the inputs, crosses of the
    // training (orange) and result (magenta) colours in the input column.
    YXTTable* table = panel->GetTable();
    ASSERT_NE(table, nullptr);
    table->Draw(1);
    Pump();
    struct Cell {
      int column, row;
      XOMColor ink;
      bool cross;
    } cells[] = {{0, 0, XOMColor(255, 0, 0), false},   {1, 1, XOMColor(0, 255, 0), false},
                 {2, 2, XOMColor(0, 0, 255), false},   {3, 0, XOMColor(0, 0, 0), false},
                 {4, 3, XOMColor(255, 155, 0), false}, {5, 4, XOMColor(255, 0, 255), false},
                 {3, 3, XOMColor(0, 0, 0), true},      {3, 4, XOMColor(0, 0, 0), true}};
    for (const Cell& c : cells) {
      YXTCell_t* cell = table->GetYXTCell(c.column, c.row);
      ASSERT_NE(cell, nullptr) << c.column << ", " << c.row;
      ASSERT_NE(cell->drawFunction, nullptr) << c.column << ", " << c.row;
      if (c.cross) {
        EXPECT_NE(cell->drawFunction, TYRNColorTickCellPainter) << c.row;
        continue;
      }
      EXPECT_EQ(cell->drawFunction, TYRNColorTickCellPainter) << c.column << ", " << c.row;
      ASSERT_NE(cell->foreground, nullptr);
      EXPECT_EQ(cell->foreground->red, c.ink.red) << c.column << ", " << c.row;
      EXPECT_EQ(cell->foreground->green, c.ink.green) << c.column << ", " << c.row;
      EXPECT_EQ(cell->foreground->blue, c.ink.blue) << c.column << ", " << c.row;
    }
    EXPECT_EQ(table->GetYXTCell(0, 1)->drawFunction, nullptr) << "channel 2 is not red";
    panel->Accept();
    Pump();
    EXPECT_EQ(TYRNSessionEditPanel::GetPanel(), nullptr) << "the panel closes after Accept";

    auto* map = dynamic_cast<TYRNMap*>(project->GetCurrentMap());
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->GetNameRef(), "Classification Map");
    TYRNPaperRect paper{};
    map->GetPaperRect(&paper);
    EXPECT_DOUBLE_EQ(paper.width, paper.height);
    TYRNMapArea* area = map->GetCurrentArea();
    ASSERT_NE(area, nullptr);
    std::vector<std::string> layers, metas;
    for (int i = 0; i < area->GetChildCount(); ++i) {
      TYRNObject* child = area->GetChild(i);
      if (dynamic_cast<TYRNMapLayer*>(child)) layers.push_back(child->GetNameRef());
      if (dynamic_cast<classmetafixture::StandInMeta*>(child)) metas.push_back(child->GetNameRef());
    }
    EXPECT_EQ(layers, (std::vector<std::string>{"Result Channel", "RGB Slot", "Training Channel"}));
    ASSERT_EQ(metas.size(), 1u) << "the meta layer is built once";
    auto* meta = static_cast<classmetafixture::StandInMeta*>(area->GetNamedChild("Classification MetaLayer"));
    EXPECT_EQ(meta->names, (std::vector<std::string>{"Training Channel", "RGB Slot", "Result Channel"}));
    EXPECT_EQ(meta->supervised, 1);
    EXPECT_EQ(session->GetTrainingChannel(), 4);
    EXPECT_EQ(session->GetResultChannel(), 5);
    EXPECT_TRUE(session->HasInputChannel(1) && session->HasInputChannel(3) && !session->HasInputChannel(4));
    EXPECT_STREQ(session->GetMetaLayerName(), "Classification MetaLayer");
    ClassChoice* editor = ClassChoice::GetInstance();
    ASSERT_NE(editor, nullptr) << "the training-site editor follows a supervised session";
    EXPECT_TRUE(editor->IsWindowUp());
    EXPECT_EQ(editor->GetTrainingMapLayer(), area->FindLayerByName("Training Channel"));
  });
}

}  // namespace jms_sesedit_test
