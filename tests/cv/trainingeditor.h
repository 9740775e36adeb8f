// The program started on a five-channel file (three bands, the training
// channel 4 and the result channel 5) with a supervised session on it and
// the training-site editor open: the cases of the editor and of the
// windows its menus open.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "classmetafixture.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/session.h"
#include "cv/classification/trainp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/element.h"

namespace trainingeditor {

using classmetafixture::AnswerBox;
using classmetafixture::InstallMetaHooks;
using classmetafixture::StandInMeta;

// Builds a small five-channel scene, starts the program on it and leaves a supervised
// classification session with its training panel open, so that a case can work on the editor
// straight away. Editor::Start has to succeed before anything else is used, because the helpers
// dereference the session, panel, area and file handle it fills in. Cases then change classes or
// pixels, let Pump deliver the resulting events, and compare panel state with what the file holds.
// Pixel buffers are row by row, kWidth values to a row.
const int kWidth = 16, kHeight = 12;

using classmetafixture::AnswerBox;
using classmetafixture::gAnswer;
using classmetafixture::gQuestions;
using classmetafixture::InstallMetaHooks;
using classmetafixture::StandInMeta;

// Its three map layers in the shown area under a meta layer, and the panel.
struct Editor {
  TYRNProject* project = nullptr;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  // Borrowed from the project's file manager entry; the handle that StartIn creates the scene with
  // is closed before the program starts.
  FILE* fp = nullptr;
  TYRNSession* session = nullptr;
  StandInMeta* meta = nullptr;
  TYRNMapPCTLayer* training = nullptr;
  TYRNMapPCTLayer* result = nullptr;
  TYRNMapRGBLayer* rgb = nullptr;
  ClassChoice* panel = nullptr;

  bool Start(const TempDir& dir, const char* trainingDescription = nullptr) {
    return StartIn(dir, dir.path(), trainingDescription);
  }
  // The program works in the first folder, the file is in the second.
  bool StartIn(const TempDir& work, const std::string& folder, const char* trainingDescription = nullptr) {
    // Any false return can leave the later members null or unset, so a case has to stop there.
    const std::string path = folder + "/scene.zyq";
    ALLRegister();
    FILE* made = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kWidth, kHeight, 5, 1, "BAND");
    if (!made) return false;
    // Three bands with two well apart halves, so that each class has a
    // signature of its own.
    std::vector<uint8_t> band(static_cast<size_t>(kWidth) * kHeight);
    // The left half gets 40 and the right half 200, plus three times the band number and a ripple
    // of 0 to 4. In band 1, pixel (0,0) is 40+3+1=44 and (8,0) is 200+3+2=205; the largest
    // possible value, 213, still fits a byte.
    for (int b = 1; b <= 3; ++b) {
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          band[static_cast<size_t>(y) * kWidth + x] =
              static_cast<uint8_t>((x < kWidth / 2 ? 40 : 200) + b * 3 + (x * 7 + y * 3 + b) % 5);
      GDBByteChanIO(made, 1, 0, 0, kWidth, kHeight, band.data(), kWidth, kHeight, 1, &b);
    }
    // Written before the file is closed, so the program already finds the description when it
    // opens the scene. Longer text is cut to fit the buffer with its terminator.
    if (trainingDescription) {
      char text[GDB_DESCRIPTION_SIZE] = {};
      std::snprintf(text, sizeof text, "%s", trainingDescription);
      GDBChanDescIO(made, 1, 4, text);
    }
    GDBClose(made);
    if (!programstart::StartLikeTheProgram(work, "DefaultEnhancement: 1\n", path)) return false;
    rgb = programstart::ShownRGBLayer();
    if (!rgb) return false;
    project = ViewerProject();
    map = ViewerCurrentMap();
    area = map ? map->GetCurrentArea() : nullptr;
    // The lookup uses the same path string that the program was started with.
    FMGDBFile* entry = project ? project->GetFileManager()->FindByName(path.c_str()) : nullptr;
    fp = entry ? entry->GetGDBFile() : nullptr;
    if (!area || !fp) return false;
    InstallMetaHooks();
    WUXSetDialogShower(AnswerBox);
    TYRNFile* file = fp2TYRNFile(fp);
    auto image = [&](int channel) { return dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(2, channel)); };
    rgb->SetName("RGB Slot");
    result = new TYRNMapPCTLayer(image(5));
    result->SetName("Result Channel");
    map->AddLayerToArea(result, area, 0);
    training = new TYRNMapPCTLayer(image(4));
    training->SetName("Training Channel");
    map->AddLayerToArea(training, area, 0);
    meta = new StandInMeta(area);
    session = TYRNSession::OpenForLayer(file, image(4));
    if (!session) return false;
    // Mode, input channels, output channels, layers and class list are all set before the panel
    // opens on the session.
    session->SetSupervised(1);
    for (int c = 1; c <= 3; ++c) session->AddInputChannel(c);
    session->SetTrainingChannel(4);
    session->SetResultChannel(5);
    session->SetTrainingLayer(training);
    session->SetResultMapLayer(result);
    session->CreateClassList(nullptr, "|");
    OpenTrainingPanel(meta, training, session);
    panel = ClassChoice::GetInstance();
    Pump();
    return panel && panel->GetWindow();
  }
  // Delivers everything queued.
  static void Pump() {
    NWTestPumpUntilIdle(50);
    // Stops as soon as nothing more is dispatched; the bound keeps events that go on queueing
    // others from hanging the test.
    for (int i = 0; i < 100000 && gpoDispatcher->Dispatch(EvAllButLowest); ++i) {
    }
  }
  // A missing item fails the test and gives -1, which counts as true in a condition, so compare
  // the result with 0 or 1.
  int Sensitive(const char* name) const {
    WUXElement* e = panel->FindItem(name);
    EXPECT_NE(e, nullptr) << name;
    return e ? e->IsSensitive() : -1;
  }
  // Null when the class list adds no class. Events are pumped before returning, so the caller sees
  // their effects.
  TYRNClassInfo* AddClass(int value, XOMColor colour) {
    TYRNClassInfo* c = session->GetClassList()->AddClass(value, 1);
    if (c) c->SetColor(colour, 1);
    Pump();
    return c;
  }
  // Pixels of the training channel as the file holds them.
  std::vector<uint8_t> Training() const {
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    const int channel = 4;
    GDBByteChanIOLow(fp, 0, 0, 0, kWidth, kHeight, pixels.data(), kWidth, kHeight, 1, &channel);
    return pixels;
  }
  // Writes straight to the file and sends no event itself. The rectangle isn't clipped here, so it
  // must lie within the 16 by 12 image; the value is cut to a byte, 256 becoming 0.
  void Paint(const XOMRect& r, int value) {
    std::vector<uint8_t> pixels(static_cast<size_t>(r.width) * r.height, static_cast<uint8_t>(value));
    const int channel = 4;
    GDBByteChanIOLow(fp, 1, r.x, r.y, r.width, r.height, pixels.data(), r.width, r.height, 1, &channel);
  }
  std::string Description(int channel) const {
    // One byte more than the description size, all zero, so the text stays terminated even if
    // every description byte is filled.
    char text[GDB_DESCRIPTION_SIZE + 1] = {};
    GDBChanDescIO(fp, 0, channel, text);
    return text;
  }
  // Children that aren't map layers are passed over, so one standing after the layer doesn't
  // matter. With no map layer in the area, only null matches.
  int LastLayerIs(TYRNMapLayer* layer) const {
    TYRNObject* last = nullptr;
    for (int i = 0; i < area->GetChildCount(); ++i)
      if (dynamic_cast<TYRNMapLayer*>(area->GetChild(i))) last = area->GetChild(i);
    return last == layer;
  }
};

// Expects a whole-image buffer such as Training returns, and coordinates inside it: (3,2) reads
// index 2*16+3=35.
inline int Value(const std::vector<uint8_t>& pixels, int x, int y) {
  return pixels[static_cast<size_t>(y) * kWidth + x];
}

}  // namespace trainingeditor
