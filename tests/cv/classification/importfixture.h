// A training session for the import panels' cases: a native file of
// three 8-bit bands and the training channel 4, on a UTM grid whose pixel
// (c, r) spans easting kEast + c ... + 1 and northing kNorth + height - r - 1
// ... + 1,
// with a supervised session on channel 4 and the screen the panels'
// windows go to.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../wux/win/pixfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/xom/dispatcher.h"
#include "classmetafixture.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/session.h"
#include "testsupport.h"
#include "wux/display.h"

namespace importfixture {

const int kWidth = 16, kHeight = 12, kTraining = 4;
const double kEast = 500000, kNorth = 4000000;

class ImportTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    if (IsSkipped()) return;
    OpenDisplay();
    ALLRegister();
    path = dir.file("scene.zyq");
    fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kWidth, kHeight, 4, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    ProjInfo_t proj{};
    Geosys2ProjInfo2(&proj, "UTM 11 D000", kEast, kNorth + kHeight, 1, -1, 0, 0);
    GDBProjectionIO(fp, 1, &proj);
    TYRNFile* file = fp2TYRNFile(fp);
    session = new TYRNSession(file, file->GetLayerRef(GDB_LAYERTYPE_IMAGE, kTraining));
    session->SetSupervised(1);
    for (int c = 1; c <= 3; ++c) session->AddInputChannel(c);
    session->SetTrainingChannel(kTraining);
    session->CreateClassList(nullptr, "|");
    // Nothing pending, so that no panel asks to commit first.
    file->GetLayerRef(GDB_LAYERTYPE_IMAGE, kTraining)->Commit();
    classmetafixture::gQuestions.clear();
    classmetafixture::gAnswer = 1;
    formerShower = WUXSetDialogShower(classmetafixture::AnswerBox);
  }
  void TearDown() override {
    if (session) session->DestroyNow();
    Deliver();
    if (fp) GDBClose(fp);
    WUXSetDialogShower(formerShower);
    PixmapTest::TearDown();
  }
  static void Deliver() {
    XOMGetDispatcher()->InstallAppDispatcher([](int) { return 0; });
    XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
    XOMGetDispatcher()->DispatchLoop(EvLow);
  }
  TYRNClassInfoList* Classes() const { return session->GetClassList(); }
  std::vector<uint8_t> Training() const {
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    GDBByteChanIO(fp, 0, 0, 0, kWidth, kHeight, pixels.data(), kWidth, kHeight, 1, &kTraining);
    return pixels;
  }
  void Paint(int x, int y, int width, int height, int value) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, static_cast<uint8_t>(value));
    GDBByteChanIO(fp, 1, x, y, width, height, pixels.data(), width, height, 1, &kTraining);
  }
  static int At(const std::vector<uint8_t>& pixels, int x, int y) {
    return pixels[static_cast<size_t>(y) * kWidth + x];
  }

  TempDir dir;
  std::string path;
  FILE* fp = nullptr;
  TYRNSession* session = nullptr;
  WUXDialogShower formerShower = nullptr;
};

}  // namespace importfixture
