// The program on a small three-band file with its region-of-interest meta
// layer in the maps tree, and the region editor opened from the meta
// layer's row as a user does: the cases of the editor and of the windows
// it opens.
#pragma once

#include <gtest/gtest.h>

#include "cv/classification/roieditpanel.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/xom/dispatcher.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/roiminibitmap.h"
#include "cv/classification/session.h"
#include "cv/classification/tyrnspectrum.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/rastertools/spectralpanel.h"
#include "cv/viewer/metalayertreeitems.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/wuevents.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/element.h"
#include "wux/menu.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace roieditorfixture {

// The training channel comes right after the bands, so kTraining must stay kBands + 1, the number
// of channels the file is created with.
const int kWidth = 12, kHeight = 8, kBands = 3, kTraining = 4;
const char kMetaName[] = "Hyperspectral MetaLayer";

// The band value of a pixel: every band and pixel different.
inline int BandValue(int band, int x, int y) { return 10 * band + 3 * x + y; }

// The element of that name anywhere below the parent.
inline WUXElement* Find(WUXParent* parent, const char* name) {
  // Searches depth first and returns the first match. A null parent ends the loop at once, which
  // also stops the recursion at elements that are no parents, since their cast gives null.
  // Elements without a name are passed over before strcmp, but their children are still searched.
  for (int i = 0; parent && i < parent->GetChildren().GetCount(); ++i) {
    WUXElement* child = parent->GetChildren()[i];
    if (child->GetName() && !std::strcmp(child->GetName(), name)) return child;
    if (WUXElement* found = Find(dynamic_cast<WUXParent*>(child), name)) return found;
  }
  return nullptr;
}

// Lets the native window events run out first, then dispatches the queued program events until
// none is left above the lowest priority. The limit of 100000 rounds keeps events that queue new
// ones from hanging a test.
inline void Pump() {
  NWTestPumpUntilIdle(50);
  for (int i = 0; i < 100000 && gpoDispatcher->Dispatch(EvAllButLowest); ++i) {
  }
}

// The program on a three-band file with an empty training channel 4, its
// region-of-interest meta layer in the tree, the editor opened from the
// meta layer's row as a user does.
struct Fixture {
  // Belongs to the project's file manager, from which Start takes it, so the fixture never closes
  // it. This and the pointers below stay null until Start reaches the step that sets them.
  FILE* fp = nullptr;
  TYRNMapArea* area = nullptr;
  TYRNClassMetaLayer* meta = nullptr;
  TYRNMapPCTLayer* training = nullptr;
  ROIEditPanel* panel = nullptr;

  // Builds everything in order and gives up with false at the first step that fails, so a test
  // must check the result before it uses the members. A null description leaves the training
  // channel's text as created.
  bool Start(const TempDir& dir, const char* trainingDescription = nullptr) {
    const std::string path = dir.file("cube.zyq");
    ALLRegister();
    FILE* made = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kWidth, kHeight, kBands + 1, 1, "BAND");
    if (!made) return false;
    std::vector<uint8_t> band(static_cast<size_t>(kWidth) * kHeight);
    // Rows follow one another in the buffer: x = 2, y = 1 is at 1 * 12 + 2 = 14 and gets 20 + 6 +
    // 1 = 27 in band 2. The highest value, 30 + 33 + 7 = 70, fits in a byte. The loop ends at
    // kBands, so channel 4 is not written.
    for (int b = 1; b <= kBands; ++b) {
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) band[static_cast<size_t>(y) * kWidth + x] = uint8_t(BandValue(b, x, y));
      GDBByteChanIO(made, 1, 0, 0, kWidth, kHeight, band.data(), kWidth, kHeight, 1, &b);
    }
    if (trainingDescription) {
      // The description goes through a zeroed buffer of the full field size. A longer text is cut
      // by snprintf, which keeps the closing null.
      char text[GDB_DESCRIPTION_SIZE] = {};
      std::snprintf(text, sizeof text, "%s", trainingDescription);
      GDBChanDescIO(made, 1, kTraining, text);
    }
    // Closed before the program starts, so that the program opens the finished file itself. The fp
    // taken below is the program's own handle, not this one.
    GDBClose(made);
    if (!programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path)) return false;
    TYRNMapRGBLayer* rgb = programstart::ShownRGBLayer();
    TYRNProject* project = ViewerProject();
    TYRNMap* map = ViewerCurrentMap();
    area = map ? map->GetCurrentArea() : nullptr;
    FMGDBFile* entry = project ? project->GetFileManager()->FindByName(path.c_str()) : nullptr;
    fp = entry ? entry->GetGDBFile() : nullptr;
    if (!rgb || !area || !fp) return false;
    auto* image = dynamic_cast<TYRNRasterLayer*>(fp2TYRNFile(fp)->GetLayerRef(2, kTraining));
    // The layer names, the slot names given to SetMetaLayerName and the list passed to
    // SetChannelNames have to agree, as they are what ties the two layers to the meta layer.
    rgb->SetName("RGB Slot");
    rgb->SetMetaLayerName(kMetaName, "RGB Slot");
    training = new TYRNMapPCTLayer(image);
    training->SetName("Training Channel");
    training->SetMetaLayerName(kMetaName, "Training Channel");
    map->AddLayerToArea(training, area, 0);
    meta = new TYRNClassMetaLayer(area, kMetaName, 6, 1);
    // Writable arrays, because the list is one of plain char pointers. The training channel comes
    // first, the composite second, and a null ends the list.
    char t[] = "Training Channel", r[] = "RGB Slot";
    char* slots[] = {t, r, nullptr};
    meta->SetChannelNames(slots);
    // The tree needs its pending events handled before it can have a row for the new meta layer.
    programstart::Settle();
    GenericItem* row = Row(meta);
    if (!row) return false;
    row->BuildPopupMenu();
    WUXPopupItem* popup = row->GetPopupMenu();
    if (!popup) return false;
    // The menu's own "Spectra Extraction" entry (an action of the same
    // name may stand before it).
    WUXElement* spectra = nullptr;
    // Runs on after a match, so the last child of that name wins. With an action at one index and
    // the menu entry at a later one, the entry is taken.
    for (int i = 0; i < popup->GetChildren().GetCount(); ++i)
      if (const char* name = popup->GetChildren()[i]->GetName(); name && !std::strcmp(name, "ROIEditPI"))
        spectra = popup->GetChildren()[i];
    if (!spectra) return false;
    spectra->SendEvent(new WUXSelectEvent(spectra));
    Pump();
    panel = dynamic_cast<ROIEditPanel*>(ClassChoice::GetInstance());
    return panel && panel->GetWindow();
  }
  // Looks the object up in the first tree of the project view. Null comes back when the view, the
  // tree, its root or the row is missing.
  static GenericItem* Row(const TYRNObject* object) {
    TYRNProjectView* view = TYRNGetProjectView(ViewerWindow());
    YXTTree* tree = view ? view->GetTree(0) : nullptr;
    auto* root = tree ? dynamic_cast<GenericItem*>(tree->GetRoot()) : nullptr;
    return root ? root->FindItemFor(object) : nullptr;
  }
  // The assertion leaves only this method when the entry is missing. The caller goes on, with the
  // failure recorded.
  void Select(const char* entryName) const {
    WUXElement* e = panel->FindItem(entryName);
    ASSERT_NE(e, nullptr) << entryName;
    e->SendEvent(new WUXSelectEvent(e));
    Pump();
  }
  // Compares the count before and after the menu command. A region is returned only if the list
  // has grown, and then it is the last one; otherwise the result is null.
  TYRNClassInfo* NewRegion() const {
    TYRNClassInfoList* list = panel->GetClassList();
    const int before = list->GetClassCount();
    Select("NewMI");
    return list->GetClassCount() > before ? list->GetClass(list->GetClassCount() - 1) : nullptr;
  }
  // A stroke of the drawing tools: the pixels written, the edited
  // rectangle announced by the training layer's tiles.
  void Stroke(TYRNClassInfo* region, const XOMRect& painted, const XOMRect& announced) const {
    // The region is highlighted first and the events pumped, so that the editor has it as its
    // current region when the edit is announced.
    panel->GetTable()->HighlightClass(region, 1, 1);
    Pump();
    // One byte per painted pixel, each holding the region's value: a 3 by 2 rectangle gives six
    // equal bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(painted.width) * painted.height, uint8_t(region->GetValue()));
    GDBByteChanIOLow(fp, 1, painted.x, painted.y, painted.width, painted.height, pixels.data(), painted.width,
                     painted.height, 1, &kTraining);
    TYRNTileLayer* tiles = dynamic_cast<TYRNRasterLayer*>(panel->GetTrainingImageLayer())->GetTileLayerRef();
    // The pixels were written to the file and not through the tile layer, so its tiles are
    // invalidated before anyone hears of the change. Otherwise listeners could read the old
    // pixels.
    tiles->Invalidate(nullptr);
    auto* event = new JTileModifiedEvent(tiles);
    // The announced rectangle is separate from the painted one, so a test can report an area other
    // than the one it wrote. It must be set before the event is sent.
    event->rect = announced;
    tiles->SendEvent(event);
    Pump();
  }
  std::string Description() const {
    // One byte more than the field, and zeroed, so the text is terminated even when the
    // description fills the whole field.
    char text[GDB_DESCRIPTION_SIZE + 1] = {};
    GDBChanDescIO(fp, 0, kTraining, text);
    return text;
  }
};

}  // namespace roieditorfixture
