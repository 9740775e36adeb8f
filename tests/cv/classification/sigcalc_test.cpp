#include "cv/classification/sigcalc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/cml/cml.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/raster/sigclassify.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/session.h"
#include "cv/classification/sessionevents.h"
#include "cv/classification/sigobject.h"
#include "guitestsupport.h"
#include "testsupport.h"
#include "wholeclassify.h"

namespace sigcalc_test {

enum { kWidth = 70, kHeight = 100, kTraining = 3 };

// Two input channels of uneven values and a training channel holding
// class 1 in (10, 10, 20, 20) and class 2 in (50, 0, 10, 100); class 3 is
// named but has no pixels.
struct SessionFile {
  // flat: class 4 too, over pixels of one colour, whose signature the
  // generator must force.
  explicit SessionFile(bool flat = false) {
    ALLRegister();
    TYRNInstallDataAccessHooks();
    fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("classes.zyq").c_str(), kWidth, kHeight, 3, 1, "BAND");
    std::vector<uint8_t> bands(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint8_t* p = &bands[(static_cast<size_t>(y) * kWidth + x) * 3];
        p[0] = static_cast<uint8_t>((x * 7 + y * 13 + (x * y) % 11) % 97 + (x >= 50 ? 120 : 0));
        p[1] = static_cast<uint8_t>((x * 3 + y * 5 + (x * x + y) % 17) % 61 + (x >= 50 ? 0 : 100));
        p[2] = (x >= 10 && x < 30 && y >= 10 && y < 30) ? 1 : (x >= 50 && x < 60) ? 2 : 0;
        if (flat && x < 5 && y >= 40 && y < 45) {
          p[0] = 50;
          p[1] = 60;
          p[2] = 4;
        }
      }
    const int all[3] = {1, 2, 3};
    GDBByteChanIOLow(fp, 1, 0, 0, kWidth, kHeight, bands.data(), kWidth, kHeight, 3, all);
    StringList md = nullptr;
    for (const char* e : {"Class_1_Name: Forest", "Class_2_Name: Water", "Class_3_Name: Empty"})
      md = AddStringToList(md, e);
    if (flat) md = AddStringToList(md, "Class_4_Name: Flat");
    GDBMetaDataIO(fp, 1, GDB_LAYERTYPE_IMAGE, kTraining, md);
    DestroyStringList(md);
    TYRNFile* file = fp2TYRNFile(fp);
    session = new TYRNSession(file, file->GetLayerRef(GDB_LAYERTYPE_IMAGE, kTraining));
    session->SetTrainingChannel(kTraining);
    session->AddInputChannel(1);
    session->AddInputChannel(2);
    session->CreateClassList(nullptr, "|");
    pixels = bands;
  }
  ~SessionFile() {
    session->DestroyNow();
    OwnDispatcher::Drain();
    GDBClose(fp);
  }
  TYRNSigObject* Sig(int value) { return session->GetClassList()->FindClass(value)->GetSigObject(); }

  // Mean and packed population covariance of a class, two passes.
  void Expected(int value, double mean[2], double cov[3]) const {
    double n = 0, s[2] = {0, 0};
    for (size_t i = 0; i < pixels.size(); i += 3)
      if (pixels[i + 2] == value) {
        ++n;
        s[0] += pixels[i];
        s[1] += pixels[i + 1];
      }
    mean[0] = s[0] / n;
    mean[1] = s[1] / n;
    cov[0] = cov[1] = cov[2] = 0;
    for (size_t i = 0; i < pixels.size(); i += 3)
      if (pixels[i + 2] == value) {
        const double a = pixels[i] - mean[0], b = pixels[i + 1] - mean[1];
        cov[0] += a * a / n;
        cov[1] += a * b / n;
        cov[2] += b * b / n;
      }
  }
  void ExpectComputed(int value) {
    SCOPED_TRACE(value);
    TYRNSigObject* sig = Sig(value);
    ASSERT_TRUE(sig->IsValid());
    const SigRecord* r = sig->GetSignature();
    ASSERT_NE(r, nullptr);
    double mean[2], cov[3];
    Expected(value, mean, cov);
    EXPECT_EQ(r->Channels, 2);
    EXPECT_EQ(r->ChannelList[0], 1);
    EXPECT_EQ(r->ChannelList[1], 2);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(r->Mean[i], mean[i], 1e-9);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r->Covariance[i], cov[i], 1e-6 * (1 + std::abs(cov[i])));
  }

  TempDir dir;
  FILE* fp = nullptr;
  TYRNSession* session = nullptr;
  std::vector<uint8_t> pixels;
};

struct Counter {
  static void CB(XOMEvent* e) { ++static_cast<Counter*>(e->GetUserData())->count; }
  int count = 0;
};

// The window is the union of the queued classes' training extents; the
// signatures are the statistics of their training pixels, in one call and
// row by row through the dispatcher.
TEST(SigCalcTest, SignaturesOverTheTrainingPixels) {
  OwnDispatcher dispatcher;
  for (int synchronous : {1, 0}) {
    SCOPED_TRACE(synchronous);
    SessionFile f;
    f.session->InvalidateSignatures();
    f.Sig(3)->SetCustom(1);
    TYRNSigCalc* calc = TYRNSigCalc::Open(f.session, nullptr, synchronous);
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->GetExtent().x, 10);
    EXPECT_EQ(calc->GetExtent().y, 0);
    EXPECT_EQ(calc->GetExtent().width, 50);
    EXPECT_EQ(calc->GetExtent().height, 100);
    EXPECT_EQ(calc->GetQueuedCount(), 2) << "the customised class is not queued";
    EXPECT_EQ(calc->IsFinished(), synchronous);
    dispatcher.Drain();
    EXPECT_TRUE(calc->IsFinished());
    f.ExpectComputed(1);
    f.ExpectComputed(2);
  }
}

TEST(SigCalcTest, SingleClassesAndClassesWithoutPixels) {
  OwnDispatcher dispatcher;
  SessionFile f;
  TYRNSigCalc* one = TYRNSigCalc::Open(f.session, f.session->GetClassList()->FindClass(1), 1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->GetExtent().x, 10);
  EXPECT_EQ(one->GetExtent().width, 20);
  f.ExpectComputed(1);
  EXPECT_FALSE(f.Sig(2)->IsValid());

  TYRNSigCalc* empty = TYRNSigCalc::Open(f.session, f.session->GetClassList()->FindClass(3), 1);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetExtent().width, 0);
  EXPECT_TRUE(empty->IsFinished()) << "no rows to read";
  EXPECT_TRUE(f.Sig(3)->IsValid());
  EXPECT_EQ(f.Sig(3)->GetSignature()->Samples, 0);

  f.Sig(2)->SetCustom(1);
  EXPECT_EQ(TYRNSigCalc::Open(f.session, f.session->GetClassList()->FindClass(2), 1), nullptr);
  EXPECT_EQ(TYRNSigCalc::GetCurrent(), nullptr);
}

// A result that arrives after its signature was invalidated is dropped
// and asked for again.
TEST(SigCalcTest, StaleResultsAreDropped) {
  OwnDispatcher dispatcher;
  SessionFile f;
  f.session->InvalidateSignatures();
  Counter invalid;
  f.Sig(1)->AddCallback(WSigInvalidEvent::Code, Counter::CB, EvImmediate, nullptr, &invalid);
  ASSERT_NE(TYRNSigCalc::Open(f.session, nullptr, 0), nullptr);
  f.Sig(1)->SetValid(0);
  dispatcher.Drain();
  EXPECT_EQ(invalid.count, 1);
  EXPECT_FALSE(f.Sig(1)->IsValid());
  f.ExpectComputed(2);
}

std::vector<std::string> gWarnings;

// The warnings of the finishing step reach the installed handler and the
// signatures are delivered all the same.
TEST(SigCalcTest, WarningsGoToTheHandlerAndDeliveryGoesOn) {
  OwnDispatcher dispatcher;
  SessionFile f(true);
  gWarnings.clear();
  IMPReportHandler former = TYRNSetClassWarningHandler([](const char* text) { gWarnings.push_back(text); });
  ASSERT_NE(TYRNSigCalc::Open(f.session, nullptr, 1), nullptr);
  TYRNSetClassWarningHandler(former);
  EXPECT_FALSE(gWarnings.empty());
  EXPECT_TRUE(f.Sig(4)->IsValid());
  EXPECT_EQ(f.Sig(4)->GetSignature()->Samples, 25);
  EXPECT_DOUBLE_EQ(f.Sig(4)->GetSignature()->Mean[0], 50);
  f.ExpectComputed(1);
}

TEST(SigCalcTest, DestroyingTheListStopsTheCalculation) {
  OwnDispatcher dispatcher;
  SessionFile f;
  f.session->InvalidateSignatures();
  ASSERT_NE(TYRNSigCalc::Open(f.session, nullptr, 0), nullptr);
  f.session->CreateClassList(nullptr, "|");
  EXPECT_EQ(TYRNSigCalc::GetCurrent(), nullptr);
  dispatcher.Drain();
}

// ---- the supervised process ----

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
  }
  TYRNTileLayer* Layer(int width, int height, int tile) {
    TYRNGeoref* g = new TYRNGeoref(nullptr, "G");
    g->SetXYSize(width, height);
    auto* layer = new TYRNTileLayer(nullptr, "Result", g, 1, 3, 0, tile, tile);
    g->DestroyNow();
    return layer;
  }
  // One whole-image classification of the file.
  static std::vector<uint8_t> Whole(SessionFile& f, int method) {
    return ClassifyWholeImage(f.fp, f.session, method, {1, 2}, kWidth, kHeight);
  }
  OwnDispatcher dispatcher;
};

// The program's start-up makes a saved process restorable and lets the
// class lists see sessions.
TEST(SupervisedProcessStartup, TheMapModelRegistersTheProcess) {
  IN_FRESH_PROCESS([] {
    TKVAppInstallMapModel();
    HeapList names(GetTYRNRegistry()->GetClassList("TYRNProcess", 1));
    bool found = false;
    for (char** n = names.get(); n && *n; ++n) found = found || std::string(*n) == "SupervisedClassProcess";
    EXPECT_TRUE(found);
    EXPECT_NE(TYRNGetClassSessionHooks()->IsSession, nullptr);
  });
}

TEST_F(ProcessTest, SavedAlgorithmIsRestored) {
  TYRNOwned<SupervisedClassProcess> p(new SupervisedClassProcess(nullptr, "Process", nullptr, 4));
  std::unique_ptr<PTNSubTree> tree(p->SerializeTree());
  ASSERT_NE(tree, nullptr);
  SupervisedClassProcess::RegisterClass();
  TYRNObject* back = GetTYRNRegistry()->CreateSerializedObject(tree.get(), nullptr);
  auto* restored = dynamic_cast<SupervisedClassProcess*>(back);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetAlgorithm(), 4);
  restored->DestroyNow();
}

// Every tile, the edge ones included, holds what one classification of
// the whole image gives, also after the signatures were recomputed
// between two regions; columns past the image hold no data.
TEST_F(ProcessTest, RegionsMatchAWholeImageClassification) {
  SessionFile f;
  TYRNOwned<TYRNTileLayer> layer(Layer(kWidth + 10, kHeight, 32));
  TYRNOwned<SupervisedClassProcess> p(new SupervisedClassProcess(nullptr, "Process", f.session, 4));
  p->AddOutputLayer(layer.get(), 0);
  const std::vector<uint8_t> whole = Whole(f, 4);
  Counter starts, ends;
  p->AddCallback(JClassProcessStartEvent::Code, Counter::CB, EvImmediate, nullptr, &starts);
  p->AddCallback(JClassProcessEndEvent::Code, Counter::CB, EvImmediate, nullptr, &ends);

  XOMRect first(0, 0, 1, 1);
  layer->GetTileRegion(&first, 1, nullptr, 0, 1)->DestroyNow();
  EXPECT_EQ(starts.count, 1);
  f.session->InvalidateSignatures();
  delete[] f.session->GetSignatures(nullptr);
  layer->GetTileRegion(nullptr, 1, nullptr, 0, 1)->DestroyNow();
  EXPECT_EQ(ends.count, starts.count);

  int mismatches = 0, classified[3] = {0, 0, 0};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth + 10; ++x) {
      int valid = 0;
      const double value = layer->GetValue(x, y, &valid);
      if (valid != (x < kWidth)) ++mismatches;
      if (x >= kWidth) continue;
      const int got = static_cast<int>(value);
      const int want = whole[static_cast<size_t>(y) * kWidth + x];
      if (got != want && mismatches++ < 5) ADD_FAILURE() << x << ", " << y << ": " << got << " not " << want;
      if (got >= 0 && got < 3) ++classified[got];
    }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(classified[1], 0);
  EXPECT_GT(classified[2], 0);
  // The training pixels of each class are classified as it.
  EXPECT_EQ(static_cast<int>(layer->GetValue(15, 15, nullptr)), 1);
  EXPECT_EQ(static_cast<int>(layer->GetValue(55, 80, nullptr)), 2);
}

TEST_F(ProcessTest, EmptyClassListLeavesTheRegion) {
  SessionFile f;
  f.session->GetClassList()->DeleteAllClasses();
  dispatcher.Drain();
  TYRNOwned<TYRNTileLayer> layer(Layer(kWidth, kHeight, 32));
  TYRNOwned<SupervisedClassProcess> p(new SupervisedClassProcess(nullptr, "Process", f.session, 4));
  p->AddOutputLayer(layer.get(), 0);
  Counter events;
  p->AddCallback(JClassProcessStartEvent::Code, Counter::CB, EvImmediate, nullptr, &events);
  p->AddCallback(JClassProcessEndEvent::Code, Counter::CB, EvImmediate, nullptr, &events);
  layer->GetTileRegion(nullptr, 1, nullptr, 0, 1)->DestroyNow();
  EXPECT_EQ(events.count, 0);
  EXPECT_FALSE(layer->GetTileRef2(0, 0)->IsValid());
}

}  // namespace sigcalc_test
