// The signature import panel: only segments of the session's channels in
// the same order are offered, and an import replaces the class's
// signature.
#include "cv/classification/importsigpanel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../wux/win/pixfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_signatures.h"
#include "base/low/debug.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/session.h"
#include "cv/classification/sigobject.h"
#include "testsupport.h"
#include "wux/list.h"

namespace importsigpanel_test {
namespace {

// Checks which signature segments the import panel offers for a class and what an import does to
// that class's signature. SetUp makes a four-channel file whose channel 4 metadata names class 1.
// Each case then writes its segments with Segment, calls MakeSession and opens the panel last,
// because the candidates are counted right after opening. The cases share fp and session, and
// TearDown destroys the session and runs the queued events before it closes the file they refer
// to.
class ImportSigPanelTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    if (IsSkipped()) return;
    OpenDisplay();
    ALLRegister();
    TYRNInstallDataAccessHooks();
    fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("sigs.zyq").c_str(), 8, 8, 4, 1, "BAND");
    // The case that imports looks up class 1 and expects to find it. This entry sits on channel 4,
    // which MakeSession makes the training channel.
    StringList md = AddStringToList(nullptr, "Class_1_Name: Forest");
    GDBMetaDataIO(fp, 1, GDB_LAYERTYPE_IMAGE, 4, md);
    DestroyStringList(md);
  }
  void TearDown() override {
    if (session) session->DestroyNow();
    // Events still queued after the session went are run here, the low ones in a second pass,
    // while fp is still open.
    XOMGetDispatcher()->InstallAppDispatcher([](int) { return 0; });
    XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
    XOMGetDispatcher()->DispatchLoop(EvLow);
    if (fp) GDBClose(fp);
    PixmapTest::TearDown();
  }
  int Segment(const char* name, std::vector<int> channels, double mean) {
    const int seg = GDBSegCreate(fp, name, (std::string(name) + " stats").c_str(), GDB_SEG_SIGNATURE);
    SigRecord* r = SigCreate();
    r->Channels = static_cast<int>(channels.size());
    // The list keeps the order given, so {1, 3, 2} and {1, 2, 3} make different signatures. One
    // mean serves for each channel and later tells which segment was imported.
    for (size_t i = 0; i < channels.size(); ++i) r->ChannelList[i] = channels[i], r->Mean[i] = mean;
    r->Encoding = 1;
    // The record's own strings are freed before they are replaced, and strdup keeps the new ones
    // on the same heap.
    std::free(r->Name);
    r->Name = strdup(name);
    std::free(r->Description);
    r->Description = strdup((std::string(name) + " stats").c_str());
    IDBSignatureIO(fp, 1, seg, r);
    SigFree(r);
    return seg;
  }
  void MakeSession() {
    TYRNFile* file = fp2TYRNFile(fp);
    session = new TYRNSession(file, file->GetLayerRef(GDB_LAYERTYPE_IMAGE, 4));
    session->SetTrainingChannel(4);
    for (int c : {1, 2, 3}) session->AddInputChannel(c);
    session->CreateClassList(nullptr, "|");
  }
  TempDir dir;
  FILE* fp = nullptr;
  TYRNSession* session = nullptr;
};

// Four has a channel too many and Other has the right channels in another order, which leaves Good
// as the single candidate.
TEST_F(ImportSigPanelTest, CandidatesAndImport) {
  if (IsSkipped()) return;
  Segment("Four", {1, 2, 3, 4}, 1.0);
  Segment("Other", {1, 3, 2}, 2.0);
  const int good = Segment("Good", {1, 2, 3}, 42.0);
  MakeSession();
  TYRNClassInfo* forest = session->GetClassList()->FindClass(1);
  ASSERT_NE(forest, nullptr);
  JMSImportSigPanel* panel = JMSImportSigPanel::Open(forest, session);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(JMSImportSigPanel::Open(forest, session), panel) << "one panel per class";
  EXPECT_EQ(panel->GetCandidateCount(), 1);
  EXPECT_EQ(panel->GetCandidateSegment(0), good);
  ASSERT_NE(panel->GetList()->GetList(), nullptr);
  char line[64];
  // The name is padded to eight characters; segment 5 would read "  5[Good    ]: Good stats". Just
  // this prefix is compared, so text after it does not matter.
  std::snprintf(line, sizeof line, "%3d[Good    ]: Good stats", good);
  EXPECT_EQ(std::string(panel->GetList()->GetList()[0]).substr(0, std::strlen(line)), line);

  SigRecord* before = forest->GetSigObject()->GetSignature();
  panel->GetList()->SetSelection(-1, 0, 0);
  panel->Import();
  EXPECT_EQ(forest->GetSigObject()->GetSignature(), before) << "nothing selected";
  panel->GetList()->SetSelection(0, 0, 0);
  panel->Import();
  SigRecord* now = forest->GetSigObject()->GetSignature();
  ASSERT_NE(now, nullptr);
  // 42 is the mean given to Good; the refused segments carry 1 and 2.
  EXPECT_EQ(now->Mean[0], 42.0);
  EXPECT_TRUE(forest->GetSigObject()->IsCustom());
}

TEST_F(ImportSigPanelTest, FourChannelSegmentsForThreeChannels) {
  if (IsSkipped()) return;
  const int a = Segment("A", {1, 2, 3, 4}, 1.0);
  const int b = Segment("B", {2, 3, 4, 1}, 1.0);
  MakeSession();
  JMSImportSigPanel* panel = JMSImportSigPanel::Open(session->GetClassList()->FindClass(1), session);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetCandidateCount(), 0);
  // An empty list may be a null pointer, which counts as no lines.
  EXPECT_EQ(panel->GetList()->GetList() ? CountStringList(panel->GetList()->GetList()) : 0, 0);

  // With the panel's traces on, each refused segment leaves one line.
  static std::string trace;
  // The string is static so that the handler, a lambda without captures, can reach it. It
  // therefore outlives one run of the case and has to be emptied.
  trace.clear();
  const int wasOn = DebugON();
  GetTYRNRegistry()->SetDebugMode("JMSImportSigPanel", 1);
  DebugHandler former = InstallDebugHandler([](const char* text) { trace += text; });
  panel->FillList();
  InstallDebugHandler(former);
  GetTYRNRegistry()->SetDebugMode("JMSImportSigPanel", 0);
  if (!wasOn) DebugOFF();
  std::vector<std::string> refused;
  // Each hit is cut at its line end and the search resumes one character further on, so the lines
  // are collected in the order they were traced.
  for (size_t at = trace.find("Sig Segment "); at != std::string::npos; at = trace.find("Sig Segment ", at + 1))
    refused.push_back(trace.substr(at, trace.find('\n', at) - at));
  EXPECT_EQ(refused, (std::vector<std::string>{"Sig Segment " + std::to_string(a) + " Invalid",
                                               "Sig Segment " + std::to_string(b) + " Invalid"}));
}

}  // namespace
}  // namespace importsigpanel_test
