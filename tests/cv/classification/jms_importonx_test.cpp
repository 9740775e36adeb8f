// The training-site editor's import entries driven by a person at the X
// server: Class > Import > Bitmap(s) opens "Import Bitmaps", a click on the
// segment's line and Import burn it as a new class; Class > Import >
// Vector(s) opens "Import Vectors".
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../panels/onscreen.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "classmetafixture.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/jms_impbit.h"
#include "cv/classification/jms_impvec.h"
#include "cv/classification/session.h"
#include "cv/classification/trainp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/list.h"
#include "wux/window.h"

namespace jms_importonx_test {
namespace {

using screenperson::Person;

// Channel 4 is the last of the four channels in the new image and receives the training pixels;
// channels 1 to 3 become the session's inputs.
const int kWidth = 16, kHeight = 12, kTraining = 4;

// The element is looked up and measured through OnProgramOr, and only the resulting screen point
// is used for the click. A missing element or one without a usable middle fails here, but the
// assertion leaves only this helper.
void ClickElement(const Person& p, const std::function<WUXElement*()>& find) {
  NWPoint at{};
  ASSERT_TRUE(screenperson::OnProgramOr(
      [&] {
        WUXElement* element = find();
        return element && onscreen::Middle(element, &at);
      },
      false));
  p.Click(at.x, at.y);
}

TEST(TrainingImportOnX, TheEditorsImportEntriesOpenTheirPanelsAndABitmapBecomesAClass) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir* dir = new TempDir();  // the program keeps its files for the process
    ASSERT_NE(programstart::StartOnNewImage(*dir, kWidth, kHeight, 4), nullptr);
    TYRNProject* project = ViewerProject();
    TYRNMap* map = ViewerCurrentMap();
    TYRNMapArea* area = map->GetCurrentArea();
    FMGDBFile* entry = project->GetFileManager()->FindByName(dir->file("scene.zyq").c_str());
    ASSERT_NE(entry, nullptr);
    // The file handle belongs to the project's entry. The segment is written and the training
    // channel later read back through this same handle, so the test does not close it.
    FILE* fp = entry->GetGDBFile();
    TYRNFile* file = fp2TYRNFile(fp);
    // A bitmap of the left half's top rows.
    const int seg = GDBSegCreate(fp, "FIELDS", "Fields by hand", 101);
    std::vector<uint8_t> bits((kWidth * kHeight + 7) / 8, 0);
    // Rows are 16 pixels wide, so the left half of a row is exactly one byte. The loop over k
    // below 48 fills bytes 0, 2 and 4 and leaves the others at zero.
    for (int k = 0; k < kWidth * 3; ++k)
      if (k % kWidth < kWidth / 2) bits[static_cast<size_t>(k / 8)] |= static_cast<uint8_t>(0x80 >> (k % 8));
    GDBBitmapIO(fp, 1, seg, 0, 0, kWidth, kHeight, bits.data(), kWidth, kHeight);
    classmetafixture::InstallMetaHooks();
    auto* image = dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(2, kTraining));
    auto* training = new TYRNMapPCTLayer(image);
    training->SetName("Training Channel");
    map->AddLayerToArea(training, area, 0);
    auto* meta = new classmetafixture::StandInMeta(area);
    // The session gets its inputs, training channel, layer and class list before the training
    // panel opens on it. No class is added here, so the imported one is expected to take value 1.
    TYRNSession* session = TYRNSession::OpenForLayer(file, image);
    ASSERT_NE(session, nullptr);
    session->SetSupervised(1);
    for (int c = 1; c <= 3; ++c) session->AddInputChannel(c);
    session->SetTrainingChannel(kTraining);
    session->SetTrainingLayer(training);
    session->CreateClassList(nullptr, "|");
    OpenTrainingPanel(meta, training, session);
    programstart::Settle();
    ASSERT_NE(ClassChoice::GetInstance(), nullptr);
    // Looks the window up afresh on each call and gives null when the editor is gone, so no stale
    // pointer is kept between the two menu choices.
    auto editor = [] { return ClassChoice::GetInstance() ? ClassChoice::GetInstance()->GetWindow() : nullptr; };
    // In this part the test plays the user. Panel, session and file are read through OnProgramOr,
    // whose last argument is the answer to fall back on.
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(onscreen::ChooseFromWindowMenu(p, editor, "Class", std::vector<std::string>{"Import", "Bitmap(s)"}));
      ASSERT_NE(p.WaitForWindow("Import Bitmaps").xid, 0u);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      // The window may still be settling its layout: the line is looked up
      // again before each click.
      const auto selected = [] {
        return screenperson::OnProgramOr(
            [] {
              JMSImpBit* panel = JMSImpBit::GetOpenPanel();
              return panel && panel->GetList()->GetSelection() == 0;
            },
            false);
      };
      // Up to four clicks, each followed by a wait of at most two seconds. The loop ends as soon
      // as the line is selected, so a click that landed is not repeated.
      for (int attempt = 0; attempt < 4 && !selected(); ++attempt) {
        NWPoint line{};
        ASSERT_TRUE(screenperson::OnProgramOr(
            [&] {
              JMSImpBit* panel = JMSImpBit::GetOpenPanel();
              return panel && onscreen::LineMiddle(panel->GetList(), 0, &line);
            },
            false));
        p.Click(line.x, line.y);
        Person::WaitUntil(selected, std::chrono::seconds(2));
      }
      EXPECT_TRUE(selected()) << "the click did not select the segment's line";
      // Neither the target class nor the overwrite option is touched, so this import runs with the
      // panel's opening settings, which must lead to a new class.
      ClickElement(p, [] {
        JMSImpBit* panel = JMSImpBit::GetOpenPanel();
        return panel ? dynamic_cast<WUXElement*>(panel->GetWindow()->FindElement("ImportB")) : nullptr;
      });
      // The click returns before the import is known to be done, so the class list is polled for
      // up to ten seconds. The name is compared as well, since it must come from the segment.
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            return screenperson::OnProgramOr(
                [&] {
                  TYRNClassInfo* made = session->GetClassList()->FindClass(1);
                  return made && std::string(made->GetName()) == "FIELDS";
                },
                false);
          },
          std::chrono::seconds(10)))
          << "Import made no class from the bitmap";
      // The pixels are read back from the file, not from the layer on screen; the 0 after the
      // handle selects reading. If the call cannot be carried out, the empty vector fails the size
      // check before any pixel is indexed.
      const std::vector<uint8_t> pixels = screenperson::OnProgramOr(
          [&] {
            std::vector<uint8_t> read(static_cast<size_t>(kWidth) * kHeight);
            GDBByteChanIO(fp, 0, 0, 0, kWidth, kHeight, read.data(), kWidth, kHeight, 1, &kTraining);
            return read;
          },
          std::vector<uint8_t>());
      ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
      // The first 8 columns of the top 3 rows, 24 pixels in all, must hold class 1 and the
      // remaining ones 0.
      for (int k = 0; k < kWidth * kHeight; ++k)
        EXPECT_EQ(pixels[k], k < kWidth * 3 && k % kWidth < kWidth / 2 ? 1 : 0) << k % kWidth << "," << k / kWidth;

      // For vectors only the opening of the window is checked; nothing is imported.
      ASSERT_TRUE(onscreen::ChooseFromWindowMenu(p, editor, "Class", std::vector<std::string>{"Import", "Vector(s)"}));
      EXPECT_NE(p.WaitForWindow("Import Vectors").xid, 0u);
    });
  });
}

}  // namespace
}  // namespace jms_importonx_test
