// The bitmap import panel's window, its list of the session file's bitmap segments, the strip-wise burning
// of a segment into the training channel and the class texts taken from the segment.
#include "cv/classification/jms_impbit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/jms_impvec.h"
#include "cv/classification/session.h"
#include "cv/classification/sessionevents.h"
#include "cv/classification/trainp.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace {

// Lets the user burn a bitmap segment into the training channel as a new class or as the current
// one. Open makes or reuses the panel held here and pops it up, and Refresh lists the segments as
// text lines that begin with the segment number. ImportCB reads that number back, picks or adds
// the target class and hands both to RasterizeBitmap. Names, events and the reload follow only
// when pixels were set; otherwise a class added for the import is destroyed again. A callback on
// the session's class list keeps the current-class button in step.
JMSImpBit* gImpBit = nullptr;

// Upper bound for one strip at one byte per pixel; a row wider than this is still handled, as a
// strip of one row.
const int kStripBytes = 1048576;

JMSImpBit* PanelOf(XOMEvent* event) { return static_cast<JMSImpBit*>(event->GetUserData()); }

// The wait cursor for the life of a scope, on every path out of it.
class WaitCursor {
 public:
  WaitCursor() {
    if (TKVApp* app = GetTKVApp()) app->SetCursor(1, 0);
  }
  ~WaitCursor() {
    if (TKVApp* app = GetTKVApp()) app->SetCursor(0, 0);
  }
  // A copy would reset the cursor a second time when it went out of scope, so copying is ruled
  // out.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

JMSImpBit* JMSImpBit::GetOpenPanel() { return gImpBit; }

// Returns null only when there is no panel yet and no session to build one from. With a panel
// already open, the session argument is ignored and the existing panel is popped up again.
JMSImpBit* JMSImpBit::Open(TYRNSession* session) {
  if (!gImpBit) {
    if (!session) return nullptr;
    gImpBit = new JMSImpBit(session);
  }
  gImpBit->SendEvent(new WPopupEvent(gImpBit));
  return gImpBit;
}

JMSImpBit::JMSImpBit(TYRNSession* s) : JMSImportPanel("JMSImpBit", s, "Vezide_Rozezi|Import_Bitmaps_Panel") {
  mcRegisterTYRNClass("JMSImpBit", "TYRNObject", nullptr);
  if (MakeWindow("ImpBitW", "@MSIB-Imp:Import Bitmaps")) {
    label = new WUXLabel(window, "ImportL", wuxText, "@MSIB-ImportAs:Import As:", wuxEnd);
    radio = new WUXRadioManager(window, "RadioMan", wuxEnd);
    newClass = new WUXRadioButton(window, "NewClassR", wuxText, "@NewClass:New Class", wuxEnd);
    currentClass = new WUXRadioButton(window, "CurrentClassR", wuxText, "@MSIB-CurrentClass:Current Class", wuxEnd);
    // The order of adding sets the selection index: 0 is New Class and 1 is Current Class.
    // ImportCB and SetClassTextsFromSegment compare against 1, so swapping these two lines would
    // swap their meaning.
    radio->AddRadioButton(newClass);
    radio->AddRadioButton(currentClass);
    radio->SetSelection(0, 0, 0);
    list = new WUXList(window, "ImpBitL", wuxHeightInChars, 7, wuxWidthInChars, 56, wuxEnd);
    Listen(list, WUXDoubleButtonPressEvent::Code);
    overwrite = new WUXCheckBox(window, "ImpBitOverrideC", wuxText, "@MSIB-Overwrite:Overwrite existing training areas",
                                wuxEnd);
    WUXResList actions;
    for (WUXElement* button : MakeActionButtons("@@Import")) actions.AddPtr(wuxElement, button);
    WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, label, wuxElement, newClass, wuxElement, currentClass,
                   wuxElement, list, wuxElement, overwrite, wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, actions);
    window->AddCallback(WUXGeometryEvent::Code, LayoutCB, EvImmediate, nullptr, this);
  }
  ListenToEvents();
  if (TYRNClassInfoList* classes = session ? session->GetClassList() : nullptr)
    classes->AddCallback(WCurrentClassChangeEvent::Code, CurrentClassCB, EvNormal, nullptr, this);
}

// Takes the panel off the class list, which would otherwise go on calling CurrentClassCB with a
// deleted object. The global is cleared only if it still points here, since Leave may have
// released it and Open may have made a successor.
JMSImpBit::~JMSImpBit() {
  if (gImpBit == this) gImpBit = nullptr;
  if (TYRNClassInfoList* classes = session ? session->GetClassList() : nullptr)
    classes->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
}

void JMSImpBit::Leave() {
  if (gImpBit == this) gImpBit = nullptr;
}

// A double click on a list line imports at once, the same way as the action button that ends in
// Run.
void JMSImpBit::OnControl(WUXElement* element) {
  if (element == list) ImportCB();
}

// Without a current class the button is disabled and the choice falls back to New Class, so that
// the radio cannot stay on a target that does not exist. Returns early when the window was not
// made.
void JMSImpBit::UpdateCurrentClass() {
  if (!currentClass) return;
  TYRNClassInfoList* classes = session ? session->GetClassList() : nullptr;
  TYRNClassInfo* current = classes ? classes->GetCurrentClass() : nullptr;
  if (current) {
    char text[256];
    std::snprintf(text, sizeof text, "%s  - %s  %d", NLSLookup("@@Current"),
                  current->GetName() ? current->GetName() : "", current->GetValue());
    currentClass->SetText(text, 0);
    currentClass->SetSensitive(1);
  } else {
    currentClass->SetText("@@Current", 0);
    currentClass->SetSensitive(0);
    if (radio) radio->SetSelection(0, 0, 0);
  }
}

// Rebuilds the list from the file and resets the choice to New Class. The segment walk starts from
// 0 and ends when the next number is no longer positive; without a file the list becomes empty.
void JMSImpBit::Refresh() {
  UpdateCurrentClass();
  if (radio) radio->SetSelection(0, 0, 0);
  StringList lines = nullptr;
  if (fp)
    for (int seg = GDBSegNext(fp, GDB_SEG_BITMAP, 0); seg > 0; seg = GDBSegNext(fp, GDB_SEG_BITMAP, seg)) {
      char name[16] = "";
      IDBSegInfo(fp, seg, nullptr, nullptr, name, nullptr, nullptr);
      char description[GDB_DESCRIPTION_SIZE + 1] = "";
      GDBSegDescIO(fp, 0, GDB_SEG_BITMAP, seg, description);
      char line[128];
      // The number must come first, because ImportCB recovers the segment with atoi. Segment 12
      // named ROADS gives " 12[ROADS   ]: " and then up to 40 characters of description.
      std::snprintf(line, sizeof line, "%3d[%-8s]: %-40.40s", seg, name, description);
      lines = AddStringToList(lines, line);
    }
  if (list) {
    list->SetList(0, wuxStringList, lines, wuxEnd);
    // Clears the selection, so ImportCB does nothing until the user picks a line from the new
    // list.
    list->SetSelection(-1, 0, 0);
  }
  DestroyStringList(lines);
}

// Works through the image in strips: read the training bytes and the bitmap bits, set the marked
// pixels, write the strip back if it changed. Returns 0 on missing input, an empty image or when
// no pixel was set.
int JMSImpBit::RasterizeBitmap(int segment, TYRNClassInfo* classInfo, int overwriteOn) {
  if (!fp || !session || !classInfo) return 0;
  const int width = GDBChanXSize(fp);
  const int height = GDBChanYSize(fp);
  const int channel = session->GetTrainingChannel();
  if (width <= 0 || height <= 0) return 0;
  WaitCursor wait;
  // With 1000 columns and 3000 rows this gives 1048 rows, so the strips start at 0, 1048 and 2096
  // and the last one has 904 rows.
  const int strip = std::max(1, std::min(height, kStripBytes / width));
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * strip);
  std::vector<uint8_t> bits((static_cast<size_t>(width) * strip + 7) / 8);
  // Clamped to what a byte can hold before the cast below, so 300 becomes 255 instead of wrapping
  // round to 44.
  const int value = std::max(0, std::min(255, static_cast<int>(std::lround(classInfo->GetValue()))));
  int written = 0;
  for (int y0 = 0; y0 < height; y0 += strip) {
    const int rows = std::min(strip, height - y0);
    const size_t pixels = static_cast<size_t>(width) * rows;
    // Cleared for each strip, so that bits from the previous strip cannot mark pixels in this one.
    std::fill(bits.begin(), bits.end(), 0);
    GDBByteChanIO(fp, 0, 0, y0, width, rows, bytes.data(), width, rows, 1, &channel);
    GDBBitmapIOLow(fp, 0, segment, 0, y0, width, rows, bits.data(), width, rows);
    int changed = 0;
    for (size_t k = 0; k < pixels; ++k) {
      // Bits run on from row to row without padding, highest bit first: pixel 10 is in byte 1
      // under mask 0x20.
      if (!(bits[k >> 3] & (0x80 >> (k & 7)))) continue;
      const double source = bytes[k];
      // Without overwrite only pixels holding 0 are free. Pixels that already carry this same
      // class are skipped too, so importing the same bitmap twice reports failure the second time.
      if (!overwriteOn && bytes[k] != 0) {
        DebugOver(3, "IMPBIT Another class: fSrcValue = %f\n", source);
        continue;
      }
      if (!overwriteOn) DebugOver(3, "IMPBIT: fSrcValue = %f\n", source);
      DebugOver(3, "IMPBIT: Setting a pixel\n");
      bytes[k] = static_cast<uint8_t>(value);
      // Turns the index within the strip back into image coordinates: with width 1000 and y0 1048,
      // k = 2005 is column 5, row 1050.
      classInfo->GetTrainingExtent().Grow(static_cast<int>(k % static_cast<size_t>(width)),
                                          y0 + static_cast<int>(k / static_cast<size_t>(width)));
      changed = 1;
    }
    if (changed) {
      GDBByteChanIO(fp, 1, 0, y0, width, rows, bytes.data(), width, rows, 1, &channel);
      written = 1;
    }
  }
  return written;
}

void JMSImpBit::SetClassTextsFromSegment(TYRNClassInfo* classInfo, int segment) {
  if (!classInfo || !fp) return;
  const int asCurrent = radio && radio->GetSelection() == 1;
  // An existing class keeps its name and description unless overwrite is pressed; a new class
  // takes them from the segment regardless.
  if (asCurrent && !(overwrite && overwrite->GetPressed())) return;
  char name[16] = "";
  IDBSegInfo(fp, segment, nullptr, nullptr, name, nullptr, nullptr);
  name[8] = '\0';
  // The pointer entry pads the name with blanks.
  for (int i = static_cast<int>(std::strlen(name)) - 1; i >= 0 && name[i] == ' '; --i) name[i] = '\0';
  char description[GDB_DESCRIPTION_SIZE + 1] = "";
  GDBSegDescIO(fp, 0, GDB_SEG_BITMAP, segment, description);
  classInfo->SetName(name, 1);
  classInfo->SetDescription(description, 1);
}

void JMSImpBit::ImportCB() {
  if (!list || !session || closing) return;
  const int chosen = list->GetSelection();
  char** lines = list->GetList();
  if (chosen < 0 || !lines) return;
  // The list ends with a null entry, so the entries before the chosen one are checked first to
  // avoid indexing past that end.
  for (int i = 0; i < chosen; ++i)
    if (!lines[i]) return;
  if (!lines[chosen]) return;
  const int segment = std::atoi(lines[chosen]);
  TYRNClassInfoList* classes = session->GetClassList();
  if (!classes) return;
  const int asCurrent = radio && radio->GetSelection() == 1;
  // A new class has to exist before the burning, because RasterizeBitmap takes the pixel value
  // from it and grows its training extent.
  TYRNClassInfo* target = asCurrent ? classes->GetCurrentClass() : classes->AddClass(-1, 0);
  if (!target) return;
  const int overwriteOn = overwrite && overwrite->GetPressed();
  if (RasterizeBitmap(segment, target, overwriteOn)) {
    SetClassTextsFromSegment(target, segment);
    TYRNFile* file = fp2TYRNFile(fp);
    if (TYRNLayer* layer = file ? file->GetLayerRef(GDB_LAYERTYPE_IMAGE, session->GetTrainingChannel()) : nullptr) {
      layer->Commit();
      layer->FlushReadCache();
    }
    // Announced after the texts are set, so listeners see the class with its name and description
    // in place.
    if (!asCurrent) {
      auto* created = new JClassCreationEvent();
      created->classInfo = target;
      classes->SendEvent(created);
    }
    SendEvent(new WMSLoadAreaEvent(this));
    return;
  }
  if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay())
    display->PopupDialog(0, "@MSIB-ImpBit:Import Bitmap",
                         "@MSIB-NoRasterize:Did not import bitmap data.\nBitmap may be empty or Overwrite option "
                         "should be used.",
                         "@@OK", 1);
  // Nothing was burnt, so the class added above has no pixels and is removed; a current class
  // stays as it was.
  if (!asCurrent) target->DestroyNow();
}

void JMSImpBit::CurrentClassCB(XOMEvent* event) { PanelOf(event)->UpdateCurrentClass(); }

// Gives the list the height left between its top and the action buttons. With item 20, indent 6,
// list top 60 and buttons at 300, the list gets 208 and the check box sits at 274, ending 6 above
// the buttons.
void JMSImpBit::LayoutCB(XOMEvent* event) {
  JMSImpBit* self = PanelOf(event);
  WUXWindow* window = self->window;
  if (!window || !self->list || !self->overwrite || !self->currentClass) return;
  const int item = std::max(1, self->overwrite->GetYSize());
  // Keeps the client area at least seven items high. The difference between window and client
  // height is added back because Resize takes the outer size: item 20, client 100 and window 130
  // give 170.
  if (window->GetClientYSize() < 7 * item) {
    window->Resize(window->GetXSize(), 7 * item + window->GetYSize() - window->GetClientYSize());
    return;
  }
  WUXElement* firstAction = window->FindElement("ImportB");
  const int indent = WUXDisplay::GetDefaultDisplay() ? WUXDisplay::GetDefaultDisplay()->GetIndent() : 6;
  const int bottom = firstAction ? firstAction->GetYOff() : window->GetClientYSize();
  const int listTop = self->list->GetYOff();
  const int listHeight = std::max(item, bottom - listTop - item - 2 * indent);
  self->list->Resize(self->list->GetXSize(), listHeight);
  self->overwrite->Move(self->overwrite->GetXOff(), listTop + listHeight + indent);
  const int right = self->list->GetXOff() + self->list->GetXSize();
  self->currentClass->Resize(std::max(1, right - self->currentClass->GetXOff()), self->currentClass->GetYSize());
}

void TYRNInstallTrainingImportOpeners() {
  // Both openers do nothing for a null panel or one without a session.
  RegisterTrainingPanelOpener("BitmapImport", [](ClassChoice* panel) {
    if (TYRNSession* session = panel ? panel->GetSession() : nullptr) JMSImpBit::Open(session);
  });
  RegisterTrainingPanelOpener("VectorImport", [](ClassChoice* panel) {
    if (TYRNSession* session = panel ? panel->GetSession() : nullptr) JMSImpVec::Open(session);
  });
}
