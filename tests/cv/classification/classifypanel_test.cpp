// The classification panel on a small session image: its controls, its
// supervised and unsupervised runs into the result channel, the mask, the
// results on file and the reports.
#include "cv/classification/classifypanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../wux/win/pixfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_signatures.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/raster/clustering.h"
#include "base/raster/sigclassify.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/jms_sesedit.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/session.h"
#include "cv/classification/sigobject.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rastertransparency.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/legacylayer.h"
#include "guitestsupport.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/list.h"
#include "wux/monitor.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttable.h"

namespace classifypanel_test {
namespace {

// The width holds three column groups of eight, and the training sites fill the rows above 8.
// Channel numbers count from 1. 77 is no class code of this image, so a pixel still holding it was
// not written.
enum { kW = 24, kH = 16, kTraining = 3, kResult = 4, kUntouched = 77 };

// Used both to write the bitmap and to predict which pixels a masked run touches, so the two
// cannot drift apart.
bool MaskBit(int x, int y) { return (x + y) % 3 == 0; }

// Two bands of three well separated column groups (x / 8), training codes
// 1 to 3 over the upper half, and a result channel holding 77; a bitmap
// set where (x + y) % 3 == 0, whose segment number is answered.
int FillSessionFile(FILE* fp) {
  // Four bytes per pixel, one for each channel, in the order of the channel list passed to the
  // write below.
  std::vector<uint8_t> bands(static_cast<size_t>(kW) * kH * 4);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &bands[(static_cast<size_t>(y) * kW + x) * 4];
      // The remainder adds at most 10, so the groups span 20 to 30, 90 to 100 and 160 to 170 in
      // band 1. Band 2 spans 30 to 38, 80 to 88 and 130 to 138. With no overlap, a sound
      // classifier gives x / 8 + 1 at every pixel.
      p[0] = static_cast<uint8_t>(20 + 70 * (x / 8) + (x * 7 + y * 3) % 11);
      p[1] = static_cast<uint8_t>(30 + 50 * (x / 8) + (x * 5 + y * 13) % 9);
      // Code 0 marks a pixel outside the training sites.
      p[2] = y < 8 ? static_cast<uint8_t>(x / 8 + 1) : 0;
      p[3] = kUntouched;
    }
  const int all[4] = {1, 2, 3, 4};
  // The 1 after the file writes; the reads further down pass 0 there.
  GDBByteChanIOLow(fp, 1, 0, 0, kW, kH, bands.data(), kW, kH, 4, all);
  StringList md = nullptr;
  for (const char* e : {"Class_1_Name: Vegetation12", "Class_2_Name: Water", "Class_3_Name: Soil"})
    md = AddStringToList(md, e);
  // The class names belong to the training channel, from which the session's class list takes
  // them. The string list stays the caller's and is destroyed after the write.
  GDBMetaDataIO(fp, 1, GDB_LAYERTYPE_IMAGE, kTraining, md);
  DestroyStringList(md);
  const int mask = GDBSegCreate(fp, "MASK", "Lake mask", GDB_SEG_BITMAP);
  // One bit per pixel, rounded up to whole bytes: 24 * 16 / 8 = 48.
  std::vector<uint8_t> bits((kW * kH + 7) / 8, 0);
  // Bits run on from row to row with the highest bit first. Pixel (1, 2) is number 49, so it sets
  // 0x40 in byte 6.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (MaskBit(x, y)) bits[static_cast<size_t>(y * kW + x) / 8] |= 0x80 >> ((y * kW + x) % 8);
  GDBBitmapIO(fp, 1, mask, 0, 0, kW, kH, bits.data(), kW, kH);
  return mask;
}

// Owns a scratch directory, a file in it and a session on that file. The session is destroyed
// before the file is closed, and the directory member goes after both.
struct SessionImage {
  explicit SessionImage(int supervised = 1, int storedMethod = 0) {
    // The formats and data access hooks have to be in place before the file is created and its
    // layers are asked for.
    ALLRegister();
    TYRNInstallDataAccessHooks();
    fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("session.zyq").c_str(), kW, kH, 4, 1, "BAND");
    mask = FillSessionFile(fp);
    // The image data and class names were written just before, so the session finds a finished
    // training layer.
    TYRNFile* file = fp2TYRNFile(fp);
    session = new TYRNSession(file, file->GetLayerRef(GDB_LAYERTYPE_IMAGE, kTraining));
    session->SetSupervised(supervised);
    session->SetTrainingChannel(kTraining);
    session->SetResultChannel(kResult);
    session->AddInputChannel(1);
    session->AddInputChannel(2);
    // The class list is made after the training channel is set, as the classes come from there.
    session->CreateClassList(nullptr, "|");
    // 0 stands for no stored method and leaves the session's algorithm as it is.
    if (storedMethod) session->SetAlgorithm(storedMethod);
  }
  ~SessionImage() {
    // A case may have destroyed the session itself and cleared the pointer; the file, in contrast,
    // has to be open here.
    if (session) session->DestroyNow();
    GDBClose(fp);
  }
  // Reads the channel back through the file, so it shows what a run wrote and not what the panel
  // keeps in memory.
  std::vector<uint8_t> Result() const {
    std::vector<uint8_t> out(static_cast<size_t>(kW) * kH);
    const int channel = kResult;
    GDBByteChanIOLow(fp, 0, 0, 0, kW, kH, out.data(), kW, kH, 1, &channel);
    return out;
  }
  std::string Description() const {
    char text[GDB_DESCRIPTION_SIZE + 1] = "";
    GDBChanDescIO(fp, 0, kResult, text);
    return text;
  }
  // The walk starts at 0 and passes the last number found back in, until no further segment of the
  // type is answered.
  std::vector<int> Segments(int type) const {
    std::vector<int> out;
    for (int s = GDBSegNext(fp, type, 0); s > 0; s = GDBSegNext(fp, type, s)) out.push_back(s);
    return out;
  }

  TempDir dir;
  FILE* fp = nullptr;
  TYRNSession* session = nullptr;
  int mask = 0;
};

// Opens the panel on a fresh SessionImage and drives it through its named controls. The panel
// works on the image's session, so it must be gone before the image is replaced or released.
class ClassifyPanelTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    // A skip in the base returns from the base's function only, so it has to be asked for here
    // before a display is opened.
    if (IsSkipped()) return;
    OpenDisplay();
  }
  void TearDown() override {
    // The panel goes first because it uses the session, then the image; events still queued are
    // delivered while the base fixture is up.
    if (panel) panel->DestroyNow();
    panel = nullptr;
    image.reset();
    Deliver();
    PixmapTest::TearDown();
  }
  // Runs the queue in two passes, first all but the lowest priority and then the low ones, so that
  // queued work is done before the caller goes on.
  static void Deliver() {
    XOMGetDispatcher()->InstallAppDispatcher([](int) { return 0; });
    XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
    XOMGetDispatcher()->DispatchLoop(EvLow);
  }
  void Open(int supervised = 1, int storedMethod = 0) {
    // Replacing the image destroys the former session. A case that opens a second time has to
    // destroy its panel first.
    image.reset(new SessionImage(supervised, storedMethod));
    panel = TYRNClassifyPanel::Open(image->session, nullptr);
    // A failed assertion leaves this helper only; the calling case carries on.
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetWindow(), nullptr);
    // The runs of most cases check pixels and segments, so the report is switched off here; one
    // that wants it asks for the text directly.
    Box("ShowReportCheckBox")->SetPressed(0, 0);
  }
  // The cast is unchecked, so the name has to be that of a check box.
  WUXCheckBox* Box(const char* name) { return static_cast<WUXCheckBox*>(panel->GetControl(name)); }
  WUXElement* Control(const char* name) {
    WUXElement* e = panel->GetControl(name);
    EXPECT_NE(e, nullptr) << name;
    return e;
  }
  // Items are 0 parallelepiped, 1 minimum distance and 2 maximum likelihood. Setting the selection
  // is followed by an explicit SelectSupervised, which takes the item's text and brings the panel
  // up to date.
  void ChooseSupervised(int item) {
    Control("AlgSupervisedRM")->SetSelection(item, 0, 0);
    panel->SelectSupervised(Control("AlgSupervisedRM")->GetText());
  }
  // Entry 0 is "None" and the bitmaps follow from 1. For the second argument 0 means inside the
  // mask and 1 outside. It is set last, since the bitmap change is what makes that menu sensitive.
  void ChooseBitmap(int entry, int outside) {
    Control("BitmapMenu")->SetSelection(entry, 0, 0);
    panel->BitmapMenuChanged();
    Control("InOutMenu")->SetSelection(outside, 0, 0);
  }
  YXTTable* Table() { return static_cast<YXTTable*>(Control("TableParamsTBL")); }
  // Does what an edit by hand does: the text goes into the cell, then a change event names column
  // 0 and the row, one cell in size. The panel reads the cell on that event, not on SetCellValues.
  void Type(int row, const char* text) {
    Table()->SetCellValues(0, row, wuxText, text, wuxEnd);
    auto* e = new YXTCellChangeEvent(Table());
    e->rect = XOMRect(0, row, 1, 1);
    Table()->SendEvent(e);
  }
  std::string Cell(int row) {
    const char* t = static_cast<const char*>(Table()->GetCellValue(0, row, wuxText));
    return t ? t : "";
  }
  // Classify has to leave both buttons usable on every way out, so the cases ask this after good,
  // refused and failed runs.
  int ButtonsSensitive() { return Control("ClassifyB")->IsSensitive() && Control("CancelB")->IsSensitive(); }

  std::unique_ptr<SessionImage> image;
  TYRNClassifyPanel* panel = nullptr;
};

// The stored method picks the radio item; the boxes and the item give
// the method codes of the classifier with their descriptions.
TEST_F(ClassifyPanelTest, MethodsFollowTheControls) {
  if (IsSkipped()) return;
  // The stored 5 is the parallelepiped with tie resolution. It selects the radio item, but the tie
  // box still starts unpressed.
  Open(1, 5);
  EXPECT_STREQ(Control("AlgSupervisedRM")->GetText(), "Parallelepiped");
  EXPECT_FALSE(Box("WithMaxCheckBox")->GetPressed());
  EXPECT_TRUE(Box("WithMaxCheckBox")->IsVisible());
  EXPECT_FALSE(Box("WithNullCheckBox")->IsVisible());
  EXPECT_STREQ(Control("MainA")->GetText(), "Supervised");
  // A null box means that neither is pressed. Descriptions are compared letter by letter, as a run
  // also writes them to the result channel.
  struct Case {
    int item;
    const char* box;
    int code;
    const char* description;
  } cases[] = {
      {0, nullptr, 2, "Parallelpiped Classification"},
      {0, "WithMaxCheckBox", 5, "Parallelpiped Classification with MLC Tie Resolution"},
      {1, nullptr, 1, "Minimum Distance Classification"},
      {2, "WithNullCheckBox", 3, "Maximum Likelihood Classification (with NULL class"},
      {2, nullptr, 4, "Maximum Likelihood Classification"},
  };
  for (const Case& c : cases) {
    ChooseSupervised(c.item);
    // Both boxes are cleared first, or the one pressed for the previous entry would still count in
    // the next.
    Box("WithMaxCheckBox")->SetPressed(0, 0);
    Box("WithNullCheckBox")->SetPressed(0, 0);
    if (c.box) Box(c.box)->SetPressed(1, 0);
    const char* description = nullptr;
    EXPECT_EQ(c.code, panel->GetMethod(&description)) << c.item;
    EXPECT_STREQ(c.description, description);
  }
  ChooseSupervised(2);
  EXPECT_STREQ(Control("ParamsA")->GetText(), "Maximum Likelihood Parameters");
  EXPECT_TRUE(Box("WithNullCheckBox")->IsVisible());
  EXPECT_FALSE(Box("WithMaxCheckBox")->IsVisible());
}

// A supervised run writes every pixel of the result channel, its
// description and, with the mask, exactly the pixels inside or outside.
TEST_F(ClassifyPanelTest, SupervisedRunsWithAndWithoutMask) {
  if (IsSkipped()) return;
  Open();
  auto* menu = static_cast<WUXOptionMenu*>(Control("BitmapMenu"));
  // The menu answers allocated copies of its item texts, which are released with free below.
  char* first = menu->GetOptionItemName(0);
  char* second = menu->GetOptionItemName(1);
  EXPECT_STREQ(first, "None");
  // An entry reads as the segment number, a colon and the segment's description.
  EXPECT_EQ(std::string(second ? second : ""), std::to_string(image->mask) + ":Lake mask");
  std::free(first);
  std::free(second);
  // With "None" chosen there is no mask to be inside or outside of.
  EXPECT_FALSE(Control("InOutMenu")->IsSensitive());
  EXPECT_FALSE(Control("InOutLabel")->IsSensitive());

  // -1 runs without a mask, 0 inside it and 1 outside.
  for (int outside : {-1, 0, 1}) {
    SCOPED_TRACE(outside);
    const int all[1] = {kResult};
    // The channel is filled with 77 before each round; without that, codes left by the round
    // before would pass for this one's.
    std::vector<uint8_t> fill(static_cast<size_t>(kW) * kH, kUntouched);
    GDBByteChanIOLow(image->fp, 1, 0, 0, kW, kH, fill.data(), kW, kH, 1, all);
    // The popup event comes before the choices, as when the panel is shown anew, so report box,
    // algorithm and bitmap are set after it.
    panel->SendEvent(new WUXPopupEvent(panel));
    Box("ShowReportCheckBox")->SetPressed(0, 0);
    ChooseSupervised(1);
    if (outside >= 0) {
      ChooseBitmap(1, outside);
      EXPECT_TRUE(Control("InOutMenu")->IsSensitive());
    }
    panel->Classify();
    EXPECT_TRUE(ButtonsSensitive());
    EXPECT_EQ(image->Description(), "Minimum Distance Classification");
    const std::vector<uint8_t> result = image->Result();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // Pixel (1, 2) is in the bitmap: it becomes 1 in the inside round and stays 77 in the
        // outside round. Pixel (1, 0) is not in it and does the opposite.
        const bool classified = outside < 0 || MaskBit(x, y) == (outside == 0);
        ASSERT_EQ(result[static_cast<size_t>(y * kW + x)], classified ? x / 8 + 1 : kUntouched) << x << "," << y;
      }
    if (outside >= 0) EXPECT_NE(image->session->GetClassList()->FindClass(0), nullptr) << "the NULL class";
  }
  // The run leaves its method code in the session, where a panel opened later finds it.
  EXPECT_EQ(image->session->GetAlgorithm(), 1);
}

// Without signatures nothing is written.
TEST_F(ClassifyPanelTest, NothingToRunWithoutSignatures) {
  if (IsSkipped()) return;
  Open();
  // Without classes there are no signatures, so the run has to stop before it touches pixels or
  // description.
  image->session->GetClassList()->DestroyClasses();
  // An array and not a literal, as the same call also reads into its text argument.
  char before[] = "Before";
  GDBChanDescIO(image->fp, 1, kResult, before);
  panel->Classify();
  EXPECT_EQ(image->Description(), "Before");
  EXPECT_EQ(image->Result()[0], kUntouched);
  EXPECT_TRUE(ButtonsSensitive());

  // A run the classifier fails (an input channel the file lacks, with the
  // classes' signatures kept as they are) writes no pixel, leaves the
  // aborted run as the result channel's description (shaped like a
  // history record, which the native file would replace) and gives the
  // buttons back.
  image->session->ReloadClasses();
  int count = 0;
  // Asking for the signatures computes them from the good channels. The array is the caller's to
  // delete, while its records stay with the signature objects used below.
  delete[] image->session->GetSignatures(&count);
  Deliver();
  TYRNClassInfoList* list = image->session->GetClassList();
  // Marked as custom, the signatures are not computed again; otherwise the missing channel would
  // already matter there and not in the classifier.
  for (int i = 0; i < list->GetClassCount(); ++i) list->GetClass(i)->GetSigObject()->SetCustom(1);
  // The file has four channels, so 9 makes the classifier itself fail.
  image->session->AddInputChannel(9);
  ChooseSupervised(1);
  panel->Classify();
  EXPECT_TRUE(ButtonsSensitive());
  EXPECT_EQ(image->Result()[0], kUntouched);
  EXPECT_EQ(image->Description(), "Aborted: Minimum Distance Classification");
  // A history entry written afterwards must not replace the line that says the run was aborted.
  GDBWriteHistory(image->fp, GDB_LAYERTYPE_IMAGE, kResult, "Later");
  EXPECT_EQ(image->Description(), "Aborted: Minimum Distance Classification");
  EXPECT_TRUE(image->Segments(GDB_SEG_SIGNATURE).empty());
}

// The parameter table reads the number at the start of a cell and shows
// it again; each clustering algorithm keeps its own values, the
// background text is shared.
TEST_F(ClassifyPanelTest, ParameterTableAndBackground) {
  if (IsSkipped()) return;
  Open(0);
  EXPECT_STREQ(Control("MainA")->GetText(), "Unsupervised");
  EXPECT_STREQ(Control("ParamsA")->GetText(), "K-Means Parameters");
  // The K-means rows used here are 0 for the clusters, 3 for the sample size and 4 for the
  // background.
  EXPECT_EQ(Table()->GetRows(), 5);
  EXPECT_EQ(Cell(0), "16");
  EXPECT_EQ(Cell(2), "0.010000");
  // Reading stops at the first character that is no number, and the cell is rewritten from the
  // stored value, so the x disappears.
  Type(3, "1000x");
  EXPECT_EQ(panel->GetKMeansParms()->sampleSize, 1000);
  EXPECT_EQ(Cell(3), "1000");
  Type(0, "7");
  Type(4, "N/A");

  panel->SelectUnsupervised("IsoData");
  EXPECT_EQ(Table()->GetRows(), 10);
  EXPECT_EQ(Cell(0), "16");
  // The background sits in row 9 here and in row 4 for K-means, yet shows the same text typed
  // there.
  EXPECT_EQ(Cell(9), "N/A");
  Type(2, "4");
  EXPECT_EQ(panel->GetIsoDataParms()->numClusters, 4);
  panel->SelectUnsupervised("K-Means");
  // The 7 typed before the switch is back, untouched by the IsoData values in between.
  EXPECT_EQ(Cell(0), "7");
  EXPECT_EQ(Cell(3), "1000");

  // An empty text or one starting with N in either case means no background. "0" is a background
  // of zero and must not be taken for none.
  struct Case {
    const char* text;
    bool none;
    float value;
  } cases[] = {{"", true, 0}, {"N", true, 0}, {"n", true, 0}, {"0", false, 0.0f}, {"12.5 DN", false, 12.5f}};
  for (const Case& c : cases) {
    Type(4, c.text);
    ASSERT_TRUE(panel->PrepareOptions());
    // A null pointer says that there is no background value, which keeps 0 free as a value of its
    // own.
    const float* b = panel->GetOptions()->backgroundValue;
    EXPECT_EQ(c.none, b == nullptr) << c.text;
    if (b) EXPECT_EQ(*b, c.value) << c.text;
  }
  // Of the 40 characters typed, 31 are kept.
  Type(4, "0123456789012345678901234567890123456789");
  EXPECT_EQ(std::string(panel->GetBackgroundText()).size(), 31u);
}

// A clustering run whose parameters the generator refuses classifies and
// saves nothing; a good one classifies into the clusters and adds their
// classes.
TEST_F(ClassifyPanelTest, UnsupervisedRuns) {
  if (IsSkipped()) return;
  Open(0);
  Box("SaveSignaturesCheckBox")->SetPressed(1, 0);
  // One cluster is too few for the generator. The save box is pressed, so an empty segment list
  // shows that the refusal also stops the saving.
  Type(0, "1");
  panel->Classify();
  EXPECT_TRUE(ButtonsSensitive());
  EXPECT_EQ(image->Result()[0], kUntouched);
  EXPECT_TRUE(image->Segments(GDB_SEG_SIGNATURE).empty());

  Type(0, "3");
  panel->Classify();
  EXPECT_EQ(image->Description(), "K-Means Unsupervised");
  const std::vector<uint8_t> result = image->Result();
  // The three column groups fall into three different clusters.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // The numbering of the clusters is not fixed, so no group is tied to a code. Each pixel is
      // compared with the top row's pixel at its group's left edge: x = 13 looks at 13 / 8 * 8 =
      // 8.
      ASSERT_GE(result[static_cast<size_t>(y * kW + x)], 1);
      ASSERT_LE(result[static_cast<size_t>(y * kW + x)], 3);
      ASSERT_EQ(result[static_cast<size_t>(y * kW + x)], result[static_cast<size_t>(x / 8 * 8)]);
    }
  EXPECT_NE(result[0], result[8]);
  EXPECT_NE(result[8], result[16]);
  EXPECT_NE(result[0], result[16]);
  // The save box is still pressed from above, so this run leaves one signature segment per
  // cluster.
  EXPECT_EQ(image->Segments(GDB_SEG_SIGNATURE).size(), 3u);
  for (int code = 1; code <= 3; ++code) EXPECT_NE(image->session->GetClassList()->FindClass(code), nullptr);
}

// Saved signatures: the class name cut to eight characters, "MS-Sig"
// without a class, the run in the segment description, the class entries
// of the result channel; two PCT segments after two runs. The result
// channel and its table read back in a process of its own.
TEST_F(ClassifyPanelTest, ResultsOnFile) {
  if (IsSkipped()) return;
  Open();
  // A class name is already on the result channel, to see whether the run overwrites it.
  StringList md = AddStringToList(nullptr, "Class_1_Name: Kept");
  GDBMetaDataIO(image->fp, 1, GDB_LAYERTYPE_IMAGE, kResult, md);
  DestroyStringList(md);
  ChooseSupervised(1);
  Box("SaveSignaturesCheckBox")->SetPressed(1, 0);
  Box("CreatePCTCB")->SetPressed(1, 0);
  panel->Classify();
  panel->SendEvent(new WUXPopupEvent(panel));
  Box("ShowReportCheckBox")->SetPressed(0, 0);
  // The second run saves no signatures but makes another colour table, which is why two tables and
  // still three signatures are expected.
  Box("SaveSignaturesCheckBox")->SetPressed(0, 0);
  ChooseSupervised(1);
  Box("CreatePCTCB")->SetPressed(1, 0);
  panel->Classify();
  EXPECT_EQ(image->Segments(GDB_SEG_BREAKPOINT_PCT).size(), 2u);

  const std::vector<int> sigs = image->Segments(GDB_SEG_SIGNATURE);
  ASSERT_EQ(sigs.size(), 3u);
  SigRecord* r = SigCreate();
  ASSERT_TRUE(IDBSignatureIO(image->fp, 0, sigs[0], r));
  // "Vegetation12" cut to eight characters.
  EXPECT_STREQ(r->Name, "Vegetati");
  EXPECT_EQ(r->Encoding, 1);
  EXPECT_EQ(r->Channels, 2);
  SigFree(r);
  char description[GDB_DESCRIPTION_SIZE + 1] = "";
  GDBSegDescIO(image->fp, 0, GDB_SEG_SIGNATURE, sigs[0], description);
  // The number in brackets is the class code.
  EXPECT_STREQ(description, "Minimum Distance Classification Signature (1)");
  // A missing entry becomes "(none)", so it can be compared like a text.
  auto entry = [this](const char* key) {
    const char* v = GDBFetchMetaDataEntry(image->fp, GDB_LAYERTYPE_IMAGE, kResult, key);
    return std::string(v ? v : "(none)");
  };
  EXPECT_EQ(entry("Class_1_Name"), "Kept");
  // Missing names are filled in with the code, not with the training channel's "Water"; the name
  // already there stays.
  EXPECT_EQ(entry("Class_2_Name"), "Class-2");
  EXPECT_NE(entry("Class_3_SigSegment"), "(none)");

  // A code without a class.
  SigClassifyOptions o{};
  SigRecord* loose = SigCreate();
  // No class of the session has code 9, so the saved record gets the stand-by name.
  loose->Encoding = 9;
  SigRecord* one[1] = {loose};
  o.signatureCount = 1;
  o.signatures = one;
  panel->SaveSignatures(&o, "Run");
  SigFree(loose);
  const std::vector<int> after = image->Segments(GDB_SEG_SIGNATURE);
  ASSERT_EQ(after.size(), 4u);
  r = SigCreate();
  ASSERT_TRUE(IDBSignatureIO(image->fp, 0, after.back(), r));
  EXPECT_STREQ(r->Name, "MS-Sig");
  SigFree(r);

  // Path and colour are copied now, since the session and the class list behind them are destroyed
  // next.
  const std::string path = image->dir.file("session.zyq");
  XOMColor water = image->session->GetClassList()->FindClass(2)->GetColor();
  panel->DestroyNow();
  // The pointers are cleared so that TearDown and the image's destructor do not destroy the same
  // objects again.
  panel = nullptr;
  image->session->DestroyNow();
  image->session = nullptr;
  GDBClose(image->fp);
  image->fp = nullptr;
  // A new process has nothing of the session in memory, so it sees just what reached the disk.
  IN_FRESH_PROCESS([&] {
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> out(static_cast<size_t>(kW) * kH);
    const int channel = kResult;
    GDBByteChanIOLow(fp, 0, 0, 0, kW, kH, out.data(), kW, kH, 1, &channel);
    // Row 5 is enough: it crosses all three column groups.
    for (int x = 0; x < kW; ++x) EXPECT_EQ(out[static_cast<size_t>(5 * kW + x)], x / 8 + 1) << x;
    const int pct = GDBSegNext(fp, GDB_SEG_BREAKPOINT_PCT, 0);
    int kind = 0, count = 0;
    GDBPctBreakPoint* points = nullptr;
    ASSERT_TRUE(GDBBreakPointPctIO(fp, 0, pct, &kind, &count, &points));
    bool found = false;
    // The break point for class 2 is searched by its value and has to carry that class's colour.
    for (int i = 0; i < count; ++i)
      if (points[i].value == 2.0)
        found =
            points[i].red == water.GetRed() && points[i].green == water.GetGreen() && points[i].blue == water.GetBlue();
    EXPECT_TRUE(found) << "the colour of class 2";
    std::free(points);
    GDBClose(fp);
  });
  // SessionImage closes its file on the way out, so it is given an open one again.
  image->fp = GDBOpen(path.c_str(), "r+");
}

// ---------------------------------------------------------------- the meta layer

// The session's three map layers grouped by a class meta layer on an area
// of their own, as the session configuration leaves them.
struct MetaArea {
  // The layers are added in the order result, RGB, training, which puts the result at the bottom
  // of the drawing order. The cases below rely on that start to see the run lift it.
  explicit MetaArea(SessionImage& image) {
    TYRNFile* file = fp2TYRNFile(image.fp);
    auto channel = [file](int c) { return dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(2, c)); };
    // A no-data value the result layer would hide.
    TYRNSetLayerMetaDataEntry(image.fp, GDB_LAYERTYPE_IMAGE, kResult, "NO_DATA_VALUE", "0");
    area = new TYRNMapArea();
    result = Add(new TYRNMapPCTLayer(channel(kResult)), "Result Channel");
    channel(kResult)->GetTileLayerRef();
    // The image has two bands, so band 1 serves for red and for blue.
    Add(new TYRNMapRGBLayer(channel(1), channel(2), channel(1), 2), "RGB Slot");
    Add(new TYRNMapPCTLayer(channel(kTraining)), "Training Channel");
    meta = new TYRNClassMetaLayer(area, "Classification MetaLayer", 0, 1);
    // This list runs from the top layer down and ends with a null; the cast is needed because the
    // setter takes plain char pointers.
    const char* names[] = {"Training Channel", "RGB Slot", "Result Channel", nullptr};
    meta->SetChannelNames(const_cast<char**>(names));
    image.session->SetResultMapLayer(result);
  }
  ~MetaArea() {
    // The area may already be gone. Meta layer and map layers hang on it and are not destroyed one
    // by one.
    if (area) area->DestroyNow();
  }
  TYRNMapLayer* Add(TYRNMapLayer* layer, const char* name) {
    layer->SetName(name);
    layer->SetMetaLayerName("Classification MetaLayer", name);
    area->AddLayer(layer, 0, 0);
    return layer;
  }
  // The map layers from the bottom of the drawing order to its top.
  std::vector<std::string> Order() const {
    std::vector<std::string> out;
    for (int i = 0; i < area->GetChildCount(); ++i)
      if (auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i))) out.emplace_back(layer->GetNameRef());
    return out;
  }
  // The meta layer's own list, top first; Order runs the other way, so the same arrangement reads
  // reversed in the two.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (char** n = meta->GetChannelNames(); n && *n; ++n) out.emplace_back(*n);
    return out;
  }
  // Follows the mask layer's port to the bitmap it shows and answers that segment's number, or 0
  // if a link of the chain is missing.
  int MaskSegment() const {
    auto* mask = dynamic_cast<TYRNMapBitmapLayer*>(area->FindLayerByName("Bitmap Mask"));
    TYRNMapLayerPort* port = mask ? mask->FindPort("BitmapImage") : nullptr;
    auto* bitmap = port ? dynamic_cast<TYRNLayer*>(port->GetObject()) : nullptr;
    return bitmap ? bitmap->GetIndex() : 0;
  }
  TYRNMapArea* area = nullptr;
  TYRNMapLayer* result = nullptr;
  TYRNClassMetaLayer* meta = nullptr;
};

using Names = std::vector<std::string>;

// The bitmap chosen as mask stands over every layer as the meta layer's
// "Bitmap Mask", another choice replaces it and "None" takes it away;
// after a run the result stands over the image and the training sites,
// the mask over all, the no-data pixels of the result show and its table
// has the class colours; the panel goes with its meta layer.
int gone = 0;
TEST_F(ClassifyPanelTest, TheMetaLayersLayersAfterMasksAndARun) {
  if (IsSkipped()) return;
  image.reset(new SessionImage());
  // Made before the panel opens, so that the bitmap menu lists it as entry 2.
  const int other = GDBSegCreate(image->fp, "MASK2", "Other mask", GDB_SEG_BITMAP);
  // A local of the case: it is destroyed before TearDown runs, and so before the session it refers
  // to.
  MetaArea on(*image);
  panel = TYRNClassifyPanel::Open(image->session, on.meta);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(on.meta->GetNamedChild("ClassifyPanel"), panel);
  // The panel is the meta layer's child and goes with it.
  gone = 0;
  // The callback gets the address of the fixture's pointer and clears it at once when the panel is
  // destroyed, so TearDown does not destroy the panel a second time.
  panel->AddCallback(
      WObjectDestroyEvent::Code,
      [](XOMEvent* e) {
        *static_cast<TYRNClassifyPanel**>(e->GetUserData()) = nullptr;
        ++gone;
      },
      EvImmediate, nullptr, &panel);
  const Names before = on.Order();

  ChooseBitmap(1, 0);
  // The last name is the topmost, so the mask covers the other three.
  EXPECT_EQ(on.Order(), (Names{"Result Channel", "RGB Slot", "Training Channel", "Bitmap Mask"}));
  EXPECT_EQ(on.MaskSegment(), image->mask);
  EXPECT_EQ(on.Names(), (Names{"Bitmap Mask", "Training Channel", "RGB Slot", "Result Channel"}));
  TYRNMapLayer* mask = on.area->FindLayerByName("Bitmap Mask");
  ASSERT_NE(mask, nullptr);
  EXPECT_STREQ(mask->GetMetaLayerName(), "Classification MetaLayer");
  ChooseBitmap(2, 0);
  // The second entry shows the segment made above, and the layer count stays at four.
  EXPECT_EQ(on.MaskSegment(), other);
  EXPECT_EQ(on.Order().size(), 4u) << "the new mask replaces the former";
  EXPECT_EQ(on.Names().front(), "Bitmap Mask");
  EXPECT_EQ(on.Names().size(), 4u);
  ChooseBitmap(0, 0);
  EXPECT_EQ(on.Order(), before);
  EXPECT_EQ(on.Names(), (Names{"Training Channel", "RGB Slot", "Result Channel"}));
  EXPECT_EQ(on.area->FindLayerByName("Bitmap Mask"), nullptr);

  ChooseBitmap(1, 0);
  ChooseSupervised(1);
  EXPECT_EQ(on.meta->GetSessionKind(), 0);
  // Before the run the no-data pixels, value 0, are set up to be hidden: visibility 0 here and 1
  // after Classify.
  auto* shown = static_cast<TYRNMapRasterLayer*>(on.result);
  ASSERT_EQ(shown->ResyncNoData("PCTImage"), 1);
  shown->SetNoDataTransparent(1);
  auto* setup = dynamic_cast<TYRNMapRasterLayerTransparency*>(shown->GetTransparencySetup(0));
  ASSERT_NE(setup, nullptr);
  ImageNoDataValue* noData = setup->GetNoDataTransparency()->GetNoDataValueRef();
  ASSERT_NE(noData, nullptr);
  EXPECT_EQ(noData->GetVisibilityOnNoDataValue(), 0);
  panel->Classify();
  EXPECT_EQ(on.meta->GetSessionKind(), 1) << "the meta layer shows a result now";
  // The result has moved from the bottom to just below the mask, above the training sites that
  // would cover it.
  EXPECT_EQ(on.Order(), (Names{"Training Channel", "RGB Slot", "Result Channel", "Bitmap Mask"}));
  EXPECT_EQ(on.Names(), (Names{"Bitmap Mask", "Result Channel", "RGB Slot", "Training Channel"}));
  // Looked up again, since the layer found earlier was replaced and then removed.
  mask = on.area->FindLayerByName("Bitmap Mask");
  ASSERT_NE(mask, nullptr);
  EXPECT_FALSE(mask->IsWritable());
  EXPECT_EQ(noData->GetVisibilityOnNoDataValue(), 1);
  // The result's table has the class colours.
  TYRNMapLayerPort* port = on.result->FindPort("PCT");
  auto* pct = port ? TYRNSession::AsPCTObject(port->GetObject()) : nullptr;
  ASSERT_NE(pct, nullptr);
  const XOMColor water = image->session->GetClassList()->FindClass(2)->GetColor();
  unsigned char r = 0, g = 0, b = 0;
  // The table is asked for value 2, the code of the class whose colour was taken.
  pct->LookUp(2.0, &r, &g, &b, nullptr, nullptr);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{water.GetRed(), water.GetGreen(), water.GetBlue()}));

  // "None" after the run brings the result on top again.
  panel->SendEvent(new WUXPopupEvent(panel));
  ChooseBitmap(1, 0);
  // The training layer is put on top, so that the last place of the result can only come from
  // choosing "None".
  on.area->MoveLayer(on.area->FindLayerByName("Training Channel"), nullptr, 1);
  ChooseBitmap(0, 0);
  EXPECT_EQ(on.Order().back(), "Result Channel");

  // Destroying the meta layer has to take the panel with it exactly once, and the callback counts
  // that.
  on.meta->DestroyNow();
  on.meta = nullptr;
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(TYRNClassifyPanel::GetCurrent(), nullptr);
  EXPECT_EQ(on.area->FindLayerByName("Result Channel"), nullptr) << "the members went with the meta layer";
}

// What the started program's viewer shows: the pixels of its view's
// pixmap as 0xRRGGBB.
std::vector<uint32_t> ShownPixels() {
  TKVApp* app = GetTKVApp();
  auto* view = app ? dynamic_cast<TYRNWUXView*>(app->GetActiveWUXView()) : nullptr;
  std::vector<uint32_t> pixels;
  // No view or pixmap yet gives an empty list, which the waiting loop below takes as not drawn.
  if (!view || !view->GetPixmap()) return pixels;
  auto* hwnd = static_cast<NWHWND>(view->GetPixmap()->GetNTVElement());
  NWRect r{};
  NWGetClientRect(hwnd, &r);
  // Pixels are read row by row, and the top byte is masked off so that they compare with colours
  // packed from three bytes.
  for (int y = 0; y < r.bottom - r.top; ++y)
    for (int x = 0; x < r.right - r.left; ++x) pixels.push_back(NWTestWindowPixel(hwnd, x, y) & 0xFFFFFF);
  return pixels;
}

// How many of the pixels have the colour of one of the classes.
long ClassColoured(const std::vector<uint32_t>& pixels, const std::vector<uint32_t>& colours) {
  long n = 0;
  // Counts exact matches only; a pixel blended from two colours is not counted.
  for (uint32_t p : pixels) n += std::find(colours.begin(), colours.end(), p) != colours.end();
  return n;
}

// In the started program, through its own hooks: a supervised session
// configured, its panel opened by the meta layer's command, a run by
// minimum distance. The viewer then draws the classes over the whole image
// (the training sites covered its upper half only), the result layer is
// the active one and on top, and the report window goes when the meta
// layer is deleted.
TEST(ClassifyPanelInTheProgram, TheViewerShowsTheResultAndTheReportGoesWithItsMetaLayer) {
  // The whole program is started here, so it gets a process of its own and leaves no state to the
  // other cases.
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string path = dir.file("scene.zyq");
    ALLRegister();
    FILE* made = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kW, kH, 4, 1, "BAND");
    ASSERT_NE(made, nullptr);
    FillSessionFile(made);
    // Closed before the start, because the program opens the same path itself.
    GDBClose(made);
    unsetenv("DISPLAY");
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    ASSERT_NE(programstart::ShownRGBLayer(), nullptr);
    TYRNProject* project = ViewerProject();
    FMGDBFile* entry = project->GetFileManager()->FindByName(path.c_str());
    ASSERT_NE(entry, nullptr);
    TYRNFile* file = fp2TYRNFile(entry->GetGDBFile());
    TYRNSession* session = TYRNSession::OpenForLayer(file, file->GetLayerRef(2, kTraining));
    ASSERT_NE(session, nullptr);
    session->SetSupervised(1);
    TYRNSessionEditPanel::Open(session, 1);
    // The panel is built by queued events, so the queue is drained before it is asked for, and
    // again after Accept.
    OwnDispatcher::Drain();
    TYRNSessionEditPanel* configure = TYRNSessionEditPanel::GetPanel();
    ASSERT_NE(configure, nullptr);
    // Table rows count from 0 and channels from 1, so channel 3 is in row 2.
    configure->ClickCell(configure->GetTrainingColumn(), kTraining - 1);
    configure->ClickCell(configure->GetResultColumn(), kResult - 1);
    configure->ClickCell(TYRNSessionEditPanel::kInputColumn, -1);
    configure->Accept();
    OwnDispatcher::Drain();
    auto* map = dynamic_cast<TYRNMap*>(project->GetCurrentMap());
    ASSERT_NE(map, nullptr);
    TYRNMapArea* area = map->GetCurrentArea();
    ASSERT_NE(area, nullptr);
    auto* meta = dynamic_cast<TYRNClassMetaLayer*>(area->GetNamedChild("Classification MetaLayer"));
    ASSERT_NE(meta, nullptr);
    ASSERT_EQ(meta->GetSession(), session);
    TYRNAction* open = FindAction("ClassifyPanel");
    ASSERT_NE(open, nullptr);
    // Invoke answers a value node that belongs to the caller.
    FreeValueNode(open->Invoke(meta, 0, nullptr));
    TYRNClassifyPanel* panel = TYRNClassifyPanel::GetCurrent();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetMetaLayer(), meta);
    EXPECT_EQ(meta->GetNamedChild("ClassifyPanel"), panel);
    WUXElement* algorithms = panel->GetControl("AlgSupervisedRM");
    algorithms->SetSelection(1, 0, 0);
    panel->SelectSupervised(algorithms->GetText());

    std::vector<uint32_t> colours;
    for (int code = 1; code <= 3; ++code) {
      TYRNClassInfo* c = session->GetClassList()->FindClass(code);
      ASSERT_NE(c, nullptr) << code;
      const XOMColor k = c->GetColor();
      // Packed as 0xRRGGBB like ShownPixels; widening comes before the shift so that no bits are
      // lost.
      colours.push_back((uint32_t(k.GetRed()) << 16) | (uint32_t(k.GetGreen()) << 8) | k.GetBlue());
    }
    programstart::PumpUntil([] { return !ShownPixels().empty(); });
    // The training sites already show the class colours in the upper half. A result over the whole
    // image should about double the count, so one and a half times lies between: from 1000 the
    // count must pass 1500.
    const long before = ClassColoured(ShownPixels(), colours);
    panel->Classify();
    TYRNMapLayer* result = session->GetResultMapLayer();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(project->GetActiveObject(nullptr), result);
    std::vector<std::string> order;
    // Layers that belong to no meta layer are left out, so others in the area do not disturb the
    // order.
    for (int i = 0; i < area->GetChildCount(); ++i)
      if (auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i)))
        if (layer->GetMetaLayerName()) order.emplace_back(layer->GetNameRef());
    EXPECT_EQ(order, (std::vector<std::string>{"Training Channel", "RGB Slot", "Result Channel"}));
    long after = 0;
    // Drawing comes later than Classify, so events are pumped until the count has grown; the last
    // count is kept for the message.
    programstart::PumpUntil([&] { return (after = ClassColoured(ShownPixels(), colours)) > before * 3 / 2; });
    EXPECT_GT(after, before * 3 / 2) << "class colours before the run " << before;

    WUXDisplay* display = WUGetPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    // The report box was not cleared in this case, so the run opens the window.
    auto* report = dynamic_cast<WUXWindow*>(display->FindElement("ClassifyRepW"));
    ASSERT_NE(report, nullptr) << "the report window";
    EXPECT_TRUE(report->IsShowing());
    TYRNAction* remove = FindAction("ClassDeletion");
    ASSERT_NE(remove, nullptr);
    FreeValueNode(remove->Invoke(meta, 0, nullptr));
    // The window goes through queued events, so its absence is waited for and not asked for at
    // once.
    EXPECT_TRUE(programstart::PumpUntil([&] { return display->FindElement("ClassifyRepW") == nullptr; }))
        << "the report stays after its meta layer went";
    EXPECT_EQ(area->GetNamedChild("Classification MetaLayer"), nullptr);
    EXPECT_EQ(TYRNClassifyPanel::GetCurrent(), nullptr);
  });
}

// ---------------------------------------------------------------- reports

// The report of given training and result codes (row by row over the
// image), with one signature per class of the session and the counts of
// the classified pixels.
class ClassifyReportTest : public ClassifyPanelTest {
 protected:
  std::string Report(const std::vector<uint8_t>& training, const std::vector<uint8_t>& result, int method,
                     std::vector<std::string> names = {}) {
    // Makes a new image for each call. A case that asks for several reports destroys the panel in
    // between.
    Open();
    FILE* fp = image->fp;
    const int channels[2] = {kTraining, kResult};
    std::vector<uint8_t> both;
    // The two channels are interleaved pixel by pixel, in the order of the channel list.
    for (size_t i = 0; i < training.size(); ++i) both.push_back(training[i]), both.push_back(result[i]);
    GDBByteChanIOLow(fp, 1, 0, 0, kW, kH, both.data(), kW, kH, 2, channels);
    // Other names replace the training channel's entries, and the classes are read again; four
    // names give four classes.
    if (!names.empty()) {
      StringList md = nullptr;
      for (size_t i = 0; i < names.size(); ++i)
        md = AddStringToList(md, ("Class_" + std::to_string(i + 1) + "_Name: " + names[i]).c_str());
      GDBMetaDataIO(fp, 1, GDB_LAYERTYPE_IMAGE, kTraining, md);
      DestroyStringList(md);
      image->session->ReloadClasses();
    }
    TYRNClassInfoList* list = image->session->GetClassList();
    // The owners free the records of the former call, so the plain pointers to them are dropped as
    // well.
    owned.clear();
    sigs.clear();
    for (int i = 0; i < list->GetClassCount(); ++i) {
      SigRecord* r = SigCreate();
      // The code is the only field set. Threshold 3.00 and bias 1.00 in the expected text are what
      // SigCreate leaves.
      r->Encoding = list->GetClass(i)->GetValue();
      owned.emplace_back(r, SigFree);
      sigs.push_back(r);
    }
    SigClassifyOptions o{};
    o.method = method;
    o.inputFile = o.outputFile = fp;
    int32_t inputs[2] = {1, 2};
    o.channelCount = 2;
    o.channels = inputs;
    o.outputChannel = kResult;
    o.signatureCount = static_cast<int>(sigs.size());
    o.signatures = sigs.data();
    // Does the classifier's counting by hand. Counts are stored by position in the signature list,
    // not by code: with three classes a pixel of code 2 adds to entry 1. 255 and the total have
    // entries of their own.
    for (uint8_t r : result) {
      ++o.classCounts[SIG_COUNT_TOTAL];
      if (r == 255) ++o.classCounts[255];
      for (size_t i = 0; i < sigs.size(); ++i)
        if (sigs[i]->Encoding == r) ++o.classCounts[i];
    }
    char* text = panel->GetSupervisedReport(&o);
    return TakeText(text);
  }
  // The upper half trained with x / 8 + 1; the result the same except
  // column 0 of class 1 (as 2) and columns 8 and 9 of class 2 (as 3).
  static void Fixture(std::vector<uint8_t>* training, std::vector<uint8_t>* result) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // Over all 16 rows class 1 keeps 7 columns, class 2 has 6 and gains one, and class 3 has 8
        // and gains two. That makes 112, 112 and 160 pixels.
        const int t = x / 8 + 1;
        training->push_back(y < 8 ? static_cast<uint8_t>(t) : 0);
        result->push_back(static_cast<uint8_t>(x == 0 ? 2 : (x == 8 || x == 9) ? 3 : t));
      }
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // The report with its time and file lines masked.
  static std::string Masked(const std::string& text) {
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
      // Time and path differ from run to run, so their values are replaced before the whole text
      // is compared.
      if (line.rfind("Time: ", 0) == 0) line = "Time: *";
      if (line.rfind("File: ", 0) == 0) line = "File: *";
      out += line + "\n";
    }
    return out;
  }
  // Holds the records with SigFree as deleter, while sigs lists the same records as the plain
  // pointers that the options take.
  std::vector<std::unique_ptr<SigRecord, void (*)(SigRecord*)>> owned;
  std::vector<SigRecord*> sigs;
};

// A hand-computed table: 56 + 8 / 48 + 16 / 64 training pixels, kappa
// (192 * 168 - 12288) / (192^2 - 12288) = 0.8125.
TEST_F(ClassifyReportTest, SupervisedReportText) {
  if (IsSkipped()) return;
  std::vector<uint8_t> training, result;
  Fixture(&training, &result);
  const std::string text = Report(training, result, 1);
  // 168 of the 192 training pixels are right, hence 87.50 overall; the average is (87.5 + 75 +
  // 100) / 3. %Train divides by the site's pixels and %Image by 384: 56 gives 87.50 and 14.58 for
  // class 1. The confidence spans are the deviation times 2.58, 1.96 and 1.645.
  const char* expected = R"(Time: *

File: *

Classification Algorithm:         Minimum Distance
Classification Input Channels:    1,2
Classification Training Channel:  3
Classification Result Channel:    4

 Name            Code      Pixels    %Image    Thres      Bias
Vegetation12       1         112     29.17      3.00      1.00
Water              2         112     29.17      3.00      1.00
Soil               3         160     41.67      3.00      1.00
  NULL             0           0      0.00
               Total         384    100.00



  CONFUSION MATRIX  

_____Areas_____  ___Percent Pixels Classified by Code____  

Name               Code    Pixels     1      2      3 
----------------------------------------------------
Vegetation12        1          64  87.50  12.50   0.00
Water               2          64   0.00  75.00  25.00
Soil                3          64   0.00   0.00 100.00


Average accuracy = 87.50 %
Overall accuracy = 87.50 %

KAPPA COEFFICIENT = 0.81250  Standard Deviation = 0.03550 

 Confidence Level :  
 99% 0.81250 +/- 0.09159
 95% 0.81250 +/- 0.06958
 90% 0.81250 +/- 0.05840

TOTALIZATION REPORT for Training Sites

SUBTOTALIZATION REPORT for Training Site: NULL             code: 0

Name               Code    Pixels    %Train    %Image
Vegetation12         1         56     29.17     14.58
Water                2         56     29.17     14.58
Soil                 3         80     41.67     20.83
-----------------------------------------------------
Totals                        192    100.00     50.00

SUBTOTALIZATION REPORT for Training Site: Vegetation12     code: 1

Name               Code    Pixels    %Train    %Image
Vegetation12         1         56     87.50     14.58
Water                2          8     12.50      2.08
-----------------------------------------------------
Totals                         64    100.00     16.67

SUBTOTALIZATION REPORT for Training Site: Water            code: 2

Name               Code    Pixels    %Train    %Image
Water                2         48     75.00     12.50
Soil                 3         16     25.00      4.17
-----------------------------------------------------
Totals                         64    100.00     16.67

SUBTOTALIZATION REPORT for Training Site: Soil             code: 3

Name               Code    Pixels    %Train    %Image
Soil                 3         64    100.00     16.67
-----------------------------------------------------
Totals                         64    100.00     16.67
)";
  EXPECT_EQ(Masked(text), expected) << text;
}

// Kappa and its deviation against scikit-learn and statsmodels over the
// training pixels, with a result code outside the training codes.
TEST_F(ClassifyReportTest, KappaAgainstScikitLearnAndStatsmodels) {
  if (IsSkipped()) return;
  int status = 0;
  // Only the exit status counts here; messages are dropped.
  CommandOutput("/usr/bin/python3 -c 'import sklearn.metrics, statsmodels' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "python3-sklearn or python3-statsmodels is not installed";
  std::vector<uint8_t> training, result;
  std::string truth, guess;
  for (int i = 0; i < kW * kH; ++i) {
    // Most pixels keep their training code and the rest get 1 to 5. Pixel 9 has 9 % 7 = 2, so it
    // is trained as 2; 117 % 10 = 7 then gives it 1 + 63 % 5 = 4. Code 5 never occurs in the
    // training.
    const int t = i % 7 < 5 ? 1 + i % 4 : 0, r = (i * 13) % 10 < 7 ? (t ? t : 2) : 1 + (i * 7) % 5;
    training.push_back(static_cast<uint8_t>(t));
    result.push_back(static_cast<uint8_t>(r));
    // Untrained pixels are left out, as the report's kappa covers training pixels only.
    if (t) truth += std::to_string(t) + ",", guess += std::to_string(r) + ",";
  }
  const std::string text = Report(training, result, 1, {"A", "B", "C", "D"});
  const size_t at = text.find("KAPPA COEFFICIENT = ");
  ASSERT_NE(at, std::string::npos) << text;
  double kappa = 0, deviation = 0;
  ASSERT_EQ(2, std::sscanf(text.c_str() + at, "KAPPA COEFFICIENT = %lf  Standard Deviation = %lf", &kappa, &deviation));
  const std::string out = CommandOutput(
      "/usr/bin/python3 -c 'import numpy as np\nfrom sklearn.metrics import cohen_kappa_score, confusion_matrix\n"
      "from statsmodels.stats.inter_rater import cohens_kappa\nt=[" +
      truth + "]\nr=[" + guess +
      "]\nm=confusion_matrix(t, r)\nprint(cohen_kappa_score(t, r), cohens_kappa(m, return_results=True).std_kappa)'");
  double expectedKappa = -1, expectedDeviation = -1;
  ASSERT_EQ(2, std::sscanf(out.c_str(), "%lf %lf", &expectedKappa, &expectedDeviation)) << out;
  // The report prints five decimals, so rounding alone can move a figure by 5e-6.
  EXPECT_NEAR(kappa, expectedKappa, 6e-6);
  EXPECT_NEAR(deviation, expectedDeviation, 6e-6);
}

// Matrix pages of nine codes; the overlap line and name under method 2
// only; no training pixel at a result code ends the report at "Total"; a
// perfect classification.
TEST_F(ClassifyReportTest, PagesOverlapAndShortReports) {
  if (IsSkipped()) return;
  std::vector<uint8_t> training, result;
  for (int i = 0; i < kW * kH; ++i) {
    training.push_back(static_cast<uint8_t>(1 + i % 3));
    // Nineteen result codes make pages of nine, nine and one.
    result.push_back(static_cast<uint8_t>(1 + i % 19));
  }
  std::string text = Report(training, result, 1);
  // The matrix pages' heading lines and the codes each shows.
  std::vector<std::string> pages;
  // The totalization tables start their heading with the same words, but have "%Train" in it.
  for (const std::string& line : TextLines(text))
    if (line.rfind("Name               Code    Pixels ", 0) == 0 && line.find("%Train") == std::string::npos)
      pages.push_back(line.substr(33));
  ASSERT_EQ(pages.size(), 3u) << text;
  EXPECT_EQ(pages[0], "     1      2      3      4      5      6      7      8      9 ");
  EXPECT_EQ(pages[1], "    10     11     12     13     14     15     16     17     18 ");
  EXPECT_EQ(pages[2], "    19 ");
  // The next Report replaces the session, so the panel using it has to go first.
  panel->DestroyNow();
  panel = nullptr;

  training.assign(static_cast<size_t>(kW) * kH, 1);
  result.assign(static_cast<size_t>(kW) * kH, 255);
  // One pixel of class 1 and 384 - 1 = 383 pixels of 255.
  result[0] = 1;
  // Method 2 uses 255 for overlapping boxes. Under method 5 ties are resolved, so the same code is
  // listed as unknown.
  for (int method : {2, 5}) {
    text = Report(training, result, method);
    const bool overlap = method == 2;
    EXPECT_EQ(overlap, text.find("Overlap          255         383") != std::string::npos) << text;
    EXPECT_EQ(overlap, text.find("Overlap            255        383") != std::string::npos) << text;
    EXPECT_EQ(!overlap, text.find("Unknown            255        383") != std::string::npos) << text;
    panel->DestroyNow();
    panel = nullptr;
  }

  // All training pixels are 1 and all results 2, so no result code has a training site to be
  // compared with.
  result.assign(static_cast<size_t>(kW) * kH, 2);
  text = Report(training, result, 1);
  const std::string end = "               Total         384    100.00\n\n\n";
  // Checked first, because the subtraction below is unsigned and would wrap on a shorter text.
  ASSERT_GE(text.size(), end.size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
  EXPECT_EQ(text.find("CONFUSION"), std::string::npos);
  panel->DestroyNow();
  panel = nullptr;

  for (int i = 0; i < kW * kH; ++i) training[i] = result[i] = static_cast<uint8_t>(1 + i % 3);
  text = Report(training, result, 4);
  // The figures are six characters wide: 100.00 fills them, while 87.50 leaves the blank seen
  // after the equals sign in the other report.
  EXPECT_NE(text.find("Average accuracy =100.00 %\nOverall accuracy =100.00 %\n"), std::string::npos) << text;
}

// An ISODATA report keeps the clusters in the algorithm's order; a
// K-means one lists them by their first mean.
TEST_F(ClassifyReportTest, UnsupervisedReportOrder) {
  if (IsSkipped()) return;
  Open(0);
  std::vector<std::unique_ptr<SigRecord, void (*)(SigRecord*)>> keep;
  std::vector<SigRecord*> clusters;
  for (int code : {1, 2, 3}) {
    SigRecord* r = SigCreate();
    r->Encoding = code;
    r->Samples = 10 * code;
    // The means fall as the codes rise, 90, 80 and 70, so sorting by mean turns the order round
    // and the two algorithms can be told apart.
    r->Mean[0] = 100.0 - 10 * code;
    r->StdDev[0] = 1.5;
    keep.emplace_back(r, SigFree);
    clusters.push_back(r);
  }
  SigClassifyOptions o{};
  int32_t inputs[1] = {1};
  o.inputFile = image->fp;
  o.channelCount = 1;
  o.channels = inputs;
  o.outputChannel = kResult;
  o.signatureCount = 3;
  o.signatures = clusters.data();
  // The selected algorithm is changed together with the title passed in; the records stay the same
  // for both reports.
  panel->SelectUnsupervised("IsoData");
  std::string text = TakeText(panel->GetUnsupervisedReport(&o, "Isodata Unsupervised"));
  EXPECT_LT(text.find("(  1)"), text.find("(  2)"));
  EXPECT_LT(text.find("(  2)"), text.find("(  3)"));
  EXPECT_NE(text.find("Classification Algorithm: Isodata Unsupervised\n"), std::string::npos);
  EXPECT_NE(text.find("(  2)             20     80.00000        1.50000   \n"), std::string::npos) << text;
  // 10 + 20 + 30 samples.
  EXPECT_NE(text.find("Total        60      \n"), std::string::npos) << text;
  panel->SelectUnsupervised("K-Means");
  text = TakeText(panel->GetUnsupervisedReport(&o, "K-Means Unsupervised"));
  EXPECT_LT(text.find("(  3)"), text.find("(  2)"));
  EXPECT_LT(text.find("(  2)"), text.find("(  1)"));
}

// ---------------------------------------------------------------- against scikit-learn

// Four Gaussian classes of three bands in the quadrants of a 512 x 512
// image, trained on a 64 x 64 square in each, classified through the
// panel. Minimum distance is scikit-learn's nearest centroid pixel for
// pixel; maximum likelihood is its quadratic discriminant analysis (equal
// priors, as every bias is 1) wherever the decision is clearer than the
// n against n - 1 covariance normalisation can move it, and on at least
// 99.9 % of all pixels; the report's kappa and deviation are scikit-learn's
// and statsmodels' over the training pixels.
TEST_F(ClassifyPanelTest, AgreesWithScikitLearn) {
  if (IsSkipped()) return;
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import sklearn, statsmodels' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "python3-sklearn or python3-statsmodels is not installed";
  enum { kSide = 512, kHalf = 256 };
  // This case builds its own file and session instead of calling Open, so the registration is done
  // here too.
  ALLRegister();
  TYRNInstallDataAccessHooks();
  TempDir dir;
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("quadrants.zyq").c_str(), kSide, kSide, 5, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  const double means[4][3] = {{70, 90, 110}, {110, 75, 135}, {95, 130, 85}, {135, 115, 120}};
  const double spread[4][3] = {{14, 10, 12}, {9, 16, 11}, {12, 12, 18}, {17, 9, 10}};
  // The seed is fixed, but the standard leaves the normal distribution's method to the library.
  // The checks therefore compare with python on the same pixels and expect no particular values.
  std::mt19937 rng(1955);
  std::normal_distribution<double> z(0.0, 1.0);
  std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 5, 0);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // The quadrants are numbered 0 to 3: the lower half adds 2 and the right half 1.
      const int k = (y >= kHalf) * 2 + (x >= kHalf);
      // Three independent draws, mixed below. The weights' squares sum to 0.36 + 0.64 = 1 for the
      // second band and to 0.996 for the third, so the spreads stay about as given while the bands
      // become correlated.
      const double a = z(rng), b = z(rng), c = z(rng);
      // Correlated bands: the second and third share part of the first.
      const double v[3] = {means[k][0] + spread[k][0] * a, means[k][1] + spread[k][1] * (0.6 * a + 0.8 * b),
                           means[k][2] + spread[k][2] * (0.3 * a - 0.5 * b + 0.81 * c)};
      uint8_t* p = &pixels[(static_cast<size_t>(y) * kSide + x) * 5];
      // Rounded and limited to 0 to 255 before the cast, as a value beyond that range would not
      // survive the conversion to a byte.
      for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(std::min(255.0, std::max(0.0, std::round(v[i]))));
      const int qx = x % kHalf, qy = y % kHalf;
      // The square from 96 to 159 lies in the middle of its 256 pixel quadrant and gives 64 * 64 =
      // 4096 samples per class.
      p[3] = qx >= 96 && qx < 160 && qy >= 96 && qy < 160 ? static_cast<uint8_t>(k + 1) : 0;
    }
  const int all[5] = {1, 2, 3, 4, 5};
  GDBByteChanIOLow(fp, 1, 0, 0, kSide, kSide, pixels.data(), kSide, kSide, 5, all);
  StringList md = nullptr;
  for (const char* e :
       {"Class_1_Name: North west", "Class_2_Name: North east", "Class_3_Name: South west", "Class_4_Name: South east"})
    md = AddStringToList(md, e);
  GDBMetaDataIO(fp, 1, GDB_LAYERTYPE_IMAGE, 4, md);
  DestroyStringList(md);
  TYRNFile* file = fp2TYRNFile(fp);
  auto* session = new TYRNSession(file, file->GetLayerRef(GDB_LAYERTYPE_IMAGE, 4));
  session->SetTrainingChannel(4);
  session->SetResultChannel(5);
  for (int c : {1, 2, 3}) session->AddInputChannel(c);
  session->CreateClassList(nullptr, "|");
  // The panel is kept in the fixture's member, but session and file are locals and are released at
  // the end of the case.
  panel = TYRNClassifyPanel::Open(session, nullptr);
  ASSERT_NE(panel, nullptr);
  // Thresholds far out: every class is a likelihood candidate everywhere.
  int count = 0;
  // Computes the signatures now, so that thresholds can be set on them before the first run; only
  // the array is released.
  delete[] session->GetSignatures(&count);
  Deliver();
  ASSERT_EQ(count, 4);
  for (int i = 0; i < session->GetClassList()->GetClassCount(); ++i)
    session->GetClassList()->GetClass(i)->GetSigObject()->SetThreshold(1000.0);

  // Bands and training codes for the script, then one result per method.
  std::string bands;
  // Takes four of the five bytes per pixel, the bands and the training code; the scripts read the
  // file back in fours.
  for (size_t i = 0; i < pixels.size(); i += 5) bands.append(reinterpret_cast<const char*>(&pixels[i]), 4);
  WriteFile(dir.file("bands.raw"), bands);
  std::string kappaLine;
  for (int item : {1, 2}) {
    panel->SendEvent(new WUXPopupEvent(panel));
    Box("ShowReportCheckBox")->SetPressed(0, 0);
    ChooseSupervised(item);
    // Without the NULL class every pixel gets a class, as it does from the discriminant analysis.
    Box("WithNullCheckBox")->SetPressed(0, 0);
    panel->Classify();
    // The string serves as a byte buffer of one character per pixel, ready to be written out as it
    // is.
    std::string result(static_cast<size_t>(kSide) * kSide, '\0');
    const int channel = 5;
    GDBByteChanIOLow(fp, 0, 0, 0, kSide, kSide, reinterpret_cast<uint8_t*>(&result[0]), kSide, kSide, 1, &channel);
    WriteFile(dir.file(item == 1 ? "mindist.raw" : "maxlike.raw"), result);
    // Asked for right after the minimum distance run, while the panel's options still hold that
    // run's counts and signatures.
    if (item == 1) {
      const std::string report = TakeText(panel->GetSupervisedReport(panel->GetOptions()));
      const size_t at = report.find("KAPPA COEFFICIENT = ");
      ASSERT_NE(at, std::string::npos) << report;
      kappaLine = report.substr(at, report.find('\n', at) - at);
    }
  }
  // Parallelepiped without and with tie resolution and maximum likelihood
  // with the NULL class, at a threshold of 2.5: the records the runs use
  // go to the script, which applies the box, limit and overlap rules.
  for (int i = 0; i < session->GetClassList()->GetClassCount(); ++i)
    session->GetClassList()->GetClass(i)->GetSigObject()->SetThreshold(2.5);
  std::string records;
  {
    // Fetched again, so that the records carry the new threshold.
    SigRecord** sigs = session->GetSignatures(&count);
    char line[256];
    for (int i = 0; i < count; ++i) {
      const SigRecord& r = *sigs[i];
      // Seventeen significant digits bring a double back unchanged, so the script decides on the
      // very numbers the run used.
      std::snprintf(line, sizeof line, "%d %.17g %.17g %.17g", r.Encoding, r.Threshold, r.Bias, r.Determinant);
      records += line;
      // A line holds 4 + 4 * 3 + 6 = 22 numbers, and the script cuts its columns by these
      // positions. Any change of order here has to be made there too. The six last ones are the
      // triangular factor of the inverse covariance for three bands.
      for (const double* a : {r.Mean, r.StdDev, r.LowerPP, r.UpperPP})
        for (int c = 0; c < 3; ++c) std::snprintf(line, sizeof line, " %.17g", a[c]), records += line;
      for (int c = 0; c < 6; ++c) std::snprintf(line, sizeof line, " %.17g", r.ICovariance[c]), records += line;
      records += "\n";
    }
    delete[] sigs;
  }
  WriteFile(dir.file("records.txt"), records);
  struct Run {
    int item;
    const char* box;
    const char* file;
  } boxes[] = {{0, nullptr, "pp.raw"}, {0, "WithMaxCheckBox", "ties.raw"}, {2, "WithNullCheckBox", "null.raw"}};
  for (const Run& run : boxes) {
    panel->SendEvent(new WUXPopupEvent(panel));
    Box("ShowReportCheckBox")->SetPressed(0, 0);
    ChooseSupervised(run.item);
    // Both boxes are cleared before the one of this run is pressed, so the three runs differ only
    // as listed.
    Box("WithMaxCheckBox")->SetPressed(0, 0);
    Box("WithNullCheckBox")->SetPressed(0, 0);
    if (run.box) Box(run.box)->SetPressed(1, 0);
    panel->Classify();
    std::string result(static_cast<size_t>(kSide) * kSide, '\0');
    const int channel = 5;
    GDBByteChanIOLow(fp, 0, 0, 0, kSide, kSide, reinterpret_cast<uint8_t*>(&result[0]), kSide, kSide, 1, &channel);
    WriteFile(dir.file(run.file), result);
  }
  // A pixel in no box is 0 and in one box that class. In several it is 255 without tie resolution,
  // or else the class with the smallest g. With the NULL class a pixel must lie in the threshold's
  // box and have g at most T * T + g0, that is 6.25 above the class's constant; otherwise it is 0.
  WriteFile(dir.file("boxes.py"), R"(import numpy as np, sys
d = sys.argv[1]
X = np.fromfile(d + '/bands.raw', dtype=np.uint8).reshape(-1, 4)[:, :3].astype(float)
R = np.loadtxt(d + '/records.txt', ndmin=2)
code, T, bias, det = R[:, 0].astype(int), R[:, 1], R[:, 2], R[:, 3]
mean, sd, lo, hi, U = R[:, 4:7], R[:, 7:10], R[:, 10:13], R[:, 13:16], R[:, 16:22]
def inside(low, high):
    return np.stack([np.all((X >= low[i]) & (X <= high[i]), axis=1) for i in range(len(code))], 1)
pp = inside(mean - (lo * sd + 0.5), mean + hi * sd + 0.5)
tb = inside(mean - (T[:, None] * sd + 0.5), mean + T[:, None] * sd + 0.5)
g0 = np.log(det) - 2 * np.log(bias / bias.sum())
g = []
for i in range(len(code)):
    D = X - mean[i]
    u = U[i]
    a = u[0] * D[:, 0] + u[1] * D[:, 1] + u[2] * D[:, 2]
    b = u[3] * D[:, 1] + u[4] * D[:, 2]
    c = u[5] * D[:, 2]
    g.append(g0[i] + a * a + b * b + c * c)
g = np.stack(g, 1)
n = pp.sum(1)
only = code[np.argmax(pp, 1)]
p2 = np.where(n == 0, 0, np.where(n == 1, only, 255))
p5 = np.where(n == 0, 0, np.where(n == 1, only, code[np.argmin(g, 1)]))
ok = tb & (g <= (T * T + g0)[None, :])
p3 = np.where(ok.any(1), code[np.argmin(np.where(ok, g, np.inf), 1)], 0)
got = [np.fromfile(d + '/' + f, dtype=np.uint8).astype(int) for f in ('pp.raw', 'ties.raw', 'null.raw')]
print(*[int((a != b).sum()) for a, b in zip((p2, p5, p3), got)], int((p2 == 255).sum()), int((p3 == 0).sum()))
)");
  // Error output is joined in, so a script that fails shows its message when the numbers cannot be
  // read.
  const std::string second =
      CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("boxes.py")) + " " + ShellWord(dir.path()) + " 2>&1");
  // The mismatch counts start at -1 and the others at 0, so that a value never read cannot satisfy
  // its check.
  long ppMismatch = -1, tiesMismatch = -1, nullMismatch = -1, overlaps = 0, nulls = 0;
  ASSERT_EQ(5, std::sscanf(second.c_str(), "%ld %ld %ld %ld %ld", &ppMismatch, &tiesMismatch, &nullMismatch, &overlaps,
                           &nulls))
      << second;
  EXPECT_EQ(ppMismatch, 0) << "parallelepiped";
  EXPECT_EQ(tiesMismatch, 0) << "parallelepiped with ties resolved";
  EXPECT_EQ(nullMismatch, 0) << "maximum likelihood with the NULL class";
  // Without overlaps and without rejected pixels the three comparisons would hold without ever
  // using those rules.
  EXPECT_GT(overlaps, 0) << "the boxes overlap somewhere";
  EXPECT_GT(nulls, 0) << "some pixels are beyond every limit";

  // Dividing by n or by n - 1 shifts each class score a little. The two best scores can each move
  // towards the other, so the lead must exceed twice the largest shift: with a shift of 0.1 a lead
  // of 0.3 counts as clear and 0.15 does not.
  WriteFile(dir.file("check.py"), R"(import numpy as np, sys
from sklearn.neighbors import NearestCentroid
from sklearn.discriminant_analysis import QuadraticDiscriminantAnalysis as QDA
from sklearn.metrics import cohen_kappa_score, confusion_matrix
from statsmodels.stats.inter_rater import cohens_kappa
d = sys.argv[1]
px = np.fromfile(d + '/bands.raw', dtype=np.uint8).reshape(-1, 4)
X = px[:, :3].astype(float)
t = px[:, 3].astype(int)
train = t > 0
md = np.fromfile(d + '/mindist.raw', dtype=np.uint8).astype(int)
ml = np.fromfile(d + '/maxlike.raw', dtype=np.uint8).astype(int)
nc = NearestCentroid().fit(X[train], t[train]).predict(X)
qda = QDA(priors=[0.25] * 4).fit(X[train], t[train])
q = qda.predict(X)
# The class scores under both normalisations; the decision is exact where
# the margin exceeds twice the largest move between them.
def scores(bias):
    out = []
    for k in range(1, 5):
        S = X[t == k]
        m = S.mean(axis=0)
        C = np.cov(S.T, bias=bias)
        D = X - m
        out.append(-0.5 * np.log(np.linalg.det(C)) - 0.5 * np.einsum('ij,jk,ik->i', D, np.linalg.inv(C), D))
    return np.array(out).T
sample, population = scores(False), scores(True)
move = np.abs(sample - population).max(axis=1)
top = np.sort(sample, axis=1)
clear = (top[:, -1] - top[:, -2]) > 2 * move
print(int((nc != md).sum()), int(((q != ml) & clear).sum()), int(clear.sum()), float((q == ml).mean()),
      cohen_kappa_score(t[train], md[train]), cohens_kappa(confusion_matrix(t[train], md[train]), return_results=True).std_kappa)
)");
  // Run after both result files are written; it reads them and the bands from the directory given
  // as argument.
  const std::string out =
      CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("check.py")) + " " + ShellWord(dir.path()) + " 2>&1");
  long ncMismatch = -1, mlMismatch = -1, clear = 0;
  double agree = 0, kappa = 0, deviation = 0;
  ASSERT_EQ(6, std::sscanf(out.c_str(), "%ld %ld %ld %lf %lf %lf", &ncMismatch, &mlMismatch, &clear, &agree, &kappa,
                           &deviation))
      << out;
  EXPECT_EQ(ncMismatch, 0) << "minimum distance against NearestCentroid";
  EXPECT_EQ(mlMismatch, 0) << "maximum likelihood against QDA on " << clear << " clear pixels";
  // 512 * 512 * 9 / 10 = 235929: the clear pixels must be more than nine tenths, or the zero
  // mismatches above would say little.
  EXPECT_GT(clear, kSide * kSide * 9 / 10);
  EXPECT_GE(agree, 0.999);
  double ourKappa = 0, ourDeviation = 0;
  // Read from the line kept after the minimum distance run, since the panel has done four more
  // runs since then.
  ASSERT_EQ(
      2, std::sscanf(kappaLine.c_str(), "KAPPA COEFFICIENT = %lf  Standard Deviation = %lf", &ourKappa, &ourDeviation));
  EXPECT_NEAR(ourKappa, kappa, 6e-6);
  EXPECT_NEAR(ourDeviation, deviation, 6e-6);
  // The panel goes before the session it shows and the session before its file; the cleared
  // pointer keeps TearDown from destroying the panel again.
  panel->DestroyNow();
  panel = nullptr;
  session->DestroyNow();
  GDBClose(fp);
}

}  // namespace
}  // namespace classifypanel_test
