// Saving spectra to spectral library files: formats by name, range texts,
// the regions written as bitmap segments, and the save panel.
#include "cv/classification/spectrasave.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/classification/postclasssetup.h"
#include "cv/classification/tyrnspectrum.h"
#include "cv/rastertools/spectralpanel.h"
#include "gearkit/wuevents.h"
#include "spekra/hyroi.h"
#include "spekra/hyspec.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxtfilecombo.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtresources.h"

namespace {

// The one save panel, or null. OpenROISaveSpecPanel sets it, and both Close and the destructor
// clear it, so a closed panel is not popped up again.
ROISaveSpecPanel* gSavePanel = nullptr;

// The numbers of a token split at "-"; a part without digits reads as 0.
std::vector<double> Parts(const std::string& token) {
  // "400-700" gives 400 and 700, "5" gives 5 alone, and "5-" gives 5 and 0. A dash is always a
  // separator and not a sign, so "1-2-3" yields three parts, which the caller rejects.
  std::vector<double> parts;
  size_t start = 0;
  while (true) {
    const size_t dash = token.find('-', start);
    parts.push_back(std::strtod(token.substr(start, dash - start).c_str(), nullptr));
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  return parts;
}

}  // namespace

// Returns the format code that GDBDelete and HYWriteSpectraLayer are called with, or 0 for a name
// that is not a supported library. Case does not matter: "A.SPL" gives 29.
int SpectraLibraryFormat(const char* fileName) {
  if (!fileName) return 0;
  const char* base = std::strrchr(fileName, '/');
  const char* back = std::strrchr(fileName, '\\');
  // The later of the two kinds of separator starts the base name. The extension is looked for only
  // there, so the dot in "/data.v2/lib" does not count and the result is 0.
  if (back && (!base || back > base)) base = back;
  base = base ? base + 1 : fileName;
  const char* dot = std::strrchr(base, '.');
  if (!dot) return 0;
  if (!strcasecmp(dot + 1, "spl")) return 29;
  if (!strcasecmp(dot + 1, "xls")) return 153;
  if (!strcasecmp(dot + 1, "txt")) return 73;
  return 0;
}

// Writes channel numbers to the caller's array and returns how many. They stay in the order of the
// text and duplicates are kept: "3,2-4" gives 3, 2, 3, 4.
int ParseSpectraRanges(const char* text, int wavelengthMode, const TYRNHYDataSet* dataSet, int* channels,
                       int capacity) {
  if (!text || !channels || capacity <= 0) return 0;
  // All white space goes before the text is split, so "3 - 5" reads as "3-5", and "1 0" as 10.
  std::string compact;
  for (const char* c = text; *c; ++c)
    if (!std::strchr(" \t\n\r\v\f", *c)) compact += *c;
  int count = 0;
  auto append = [&](int channel) {
    // Channels beyond the capacity are dropped silently; parsing continues, but the count does not
    // grow further.
    if (count < capacity) channels[count++] = channel;
  };
  size_t start = 0;
  // The last token sets start one past the size, which ends the loop. An empty text or a trailing
  // comma passes once more with an empty token, which is skipped.
  while (start <= compact.size()) {
    const size_t comma = compact.find(',', start);
    const std::string token = compact.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    start = comma == std::string::npos ? compact.size() + 1 : comma + 1;
    // A token has to begin with a digit, so "-5", ".5" and words are ignored without stopping the
    // rest.
    if (token.empty() || !std::isdigit(static_cast<unsigned char>(token[0]))) continue;
    const std::vector<double> parts = Parts(token);
    if (parts.size() > 2) continue;
    if (parts.size() == 2) {
      if (!wavelengthMode) {
        // Both ends are included: "3-5" adds 3, 4 and 5. A reversed range such as "7-3" adds
        // nothing.
        for (int c = static_cast<int>(parts[0]); c <= static_cast<int>(parts[1]); ++c) append(c);
      } else if (dataSet) {
        const float interval[2] = {static_cast<float>(parts[0]), static_cast<float>(parts[1])};
        int n = 0;
        // PickBands allocates this array and the caller frees it; starting from null keeps the
        // free valid if nothing was allocated. The bands it returns are turned into channel
        // numbers one by one.
        int* bands = nullptr;
        dataSet->PickBands(interval, 0, 0, nullptr, &n, &bands);
        for (int i = 0; i < n; ++i) append(dataSet->BandToChan(bands[i]));
        std::free(bands);
      }
    } else if (!wavelengthMode) {
      append(static_cast<int>(parts[0]));
    } else if (dataSet) {
      const int channel = dataSet->FindChannel(static_cast<float>(parts[0]));
      // Zero or less means that no channel was found for the wavelength, and the token is dropped.
      if (channel > 0) append(channel);
    }
  }
  return count;
}

// Writes one bitmap segment per spectrum that has a region of positive size, and notes the segment
// number in the region. A null file writes nothing.
void WriteSpectraRegions(FILE* fp, const char* fileName, const std::vector<TYRNBaseSpectrum*>& spectra) {
  if (!fp) return;
  for (TYRNBaseSpectrum* s : spectra) {
    HYROI* roi = s ? s->GetROI() : nullptr;
    if (!roi || roi->nXSize <= 0 || roi->nYSize <= 0) continue;
    int x = roi->nXOff, y = roi->nYOff, w = roi->nXSize, h = roi->nYSize;
    std::vector<uint8_t> bits;
    if (roi->eROIType == HY_ROI_POINT) {
      // A point's offsets are its centre and its size the side of its
      // square: every pixel of that square belongs to it.
      w = h = roi->nXSize;
      // Moves from the centre to the upper left corner. With offset 10, size 3 covers 9 to 11, and
      // size 4 covers 8 to 11.
      x -= w / 2;
      y -= h / 2;
      bits.assign(static_cast<size_t>(HYROIBitmapBytes(w, h)), 0);
      // The highest bit of a byte is the first pixel, and rows follow each other without padding:
      // a 3 x 3 square sets 0xFF in the first byte and 0x80 in the second.
      for (int64_t bit = 0; bit < static_cast<int64_t>(w) * h; ++bit) bits[bit / 8] |= 0x80u >> (bit % 8);
    } else if (roi->pbyBitmap) {
      bits.assign(roi->pbyBitmap, roi->pbyBitmap + HYROIBitmapBytes(w, h));
    } else {
      // A region without a bitmap is its full rectangle, so every pixel is set.
      bits.assign(static_cast<size_t>(HYROIBitmapBytes(w, h)), 0xFF);
    }
    const int segment = GDBSegCreate(fp, "BitMap", s->GetSpectrumName() ? s->GetSpectrumName() : "", 101);
    // If the segment cannot be created, this region is left as it was and the others are still
    // written.
    if (segment <= 0) continue;
    GDBBitmapIO(fp, 1, segment, x, y, w, h, bits.data(), w, h);
    // Segment number and file name are stored on the spectrum's side here, and Save calls this
    // before SaveSpectraLibrary, so they are in place when the spectra are added to the library.
    roi->nBitmapSeg = segment;
    if (auto* hy = dynamic_cast<TYRNHYSpectrum*>(s)) hy->SetROIFile(fileName);
  }
}

// Returns 0 on success and nonzero on failure, including an unsupported name, no schema or no
// spectra.
int SaveSpectraLibrary(const char* fileName, const HYSTSchema* schema, const std::vector<TYRNBaseSpectrum*>& spectra) {
  const int format = SpectraLibraryFormat(fileName);
  if (!format || !schema || spectra.empty()) return 1;
  struct stat st {};
  // A file of the same name is removed first, so the save replaces a library and does not extend
  // it.
  if (stat(fileName, &st) == 0) GDBDelete(format, fileName);
  // A library that cannot be written (a format whose writer is missing
  // here, a folder without rights) is a failed save, not the program's end.
  GDBLayer_t* layer = nullptr;
  int status = 1;
  // The layer and the status are declared outside the trapped call, so they are still known when
  // an error breaks it off and the layer can be closed below.
  const int ran = IMPTrapCallHere([&] {
    layer = HYCreateSpectraLayer(const_cast<HYSTSchema*>(schema));
    if (!layer) return;
    status = 0;
    // Spectra of other types are passed over. The results are combined with OR, so one failed
    // addition is enough to keep the library from being written.
    for (TYRNBaseSpectrum* s : spectra)
      if (auto* hy = dynamic_cast<TYRNHYSpectrum*>(s)) status |= hy->AddToLayer(layer, schema);
    if (status == 0) status = HYWriteSpectraLayer(fileName, layer, format);
  });
  if (layer) GDBClose(GDBLayer2fp(layer));
  // When the call was broken off, status may still be 0 from the steps before the error, so it is
  // not trusted and 1 is returned.
  return ran ? status : 1;
}

// ------------------------------------------------------------- the panel

ROISaveSpecPanel* ROISaveSpecPanel::Current() { return gSavePanel; }

// The widgets pass this panel as user data, while the owner's destroy event passes it as target;
// the two handlers and the later RemoveCallback calls rely on that difference.
ROISaveSpecPanel::ROISaveSpecPanel(TYRNObject* o) : TYRNObject(nullptr, "ROISaveSpecPanel"), owner(o) {
  mcRegisterTYRNClass("ROISaveSpecPanel", "TYRNObject", nullptr);
  SetSerializable(0);
  window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "ROISaveSpecPanelW", wuxTitle,
                         "@ROISaveSpecPanel:Save Spectra to Library", wuxEnd);
  for (const char* const* b : {(const char* const[]){"SaveB", "@@Save"}, (const char* const[]){"CancelB", "@@Cancel"},
                               (const char* const[]){"HelpB", "@@Help"}})
    window->AddActionButton(b[0], wuxText, b[1], wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, ControlCB,
                            wuxCallbackData, this, wuxEnd);
  auto* saveArea = new WUXArea(window, "ROISaveSpecA", wuxTitle, "@ROISaveSpecA:Save Spectra", wuxEnd);
  fileSelector = new YXTFileComboSelector(saveArea, "ROISaveSpecFile", "*.spl|*.xls|*.txt", YXTResEditable, 1, wuxEnd);
  fileSelector->Resize(320, fileSelector->GetYSize());
  auto* spectraArea = new WUXArea(window, "ROISaveSpecA-SpectraA", wuxTitle, "@ROISaveSpecA-SpectraA:Spectra to Save",
                                  wuxTopAttach, saveArea, wuxEnd);
  // The order of the choices matters: Save takes index 0 as "Save Selected".
  spectraChoice = new WUXRadioManager(spectraArea, "SpectraRM", wuxTokenString, "Save Selected|Save All", wuxEnd);
  auto* outputArea = new WUXArea(window, "ROISaveSpecA-OutputA", wuxTitle, "@ROISaveSpecA-OuputA:Output ROIs",
                                 wuxTopAttach, spectraArea, wuxEnd);
  saveROIs = new WUXCheckBox(outputArea, "SaveROICheckBox", wuxText, "@ROISavespec-CheckBox:Save ROIs to Bitmap Layers",
                             wuxEnd);
  // Regions can only go into an image file, so the option is preset when the owner is a spectral
  // panel with a file, and otherwise released and disabled.
  auto* plot = dynamic_cast<TYRNSpectralPanel*>(owner);
  if (plot && plot->GetFile()) {
    saveROIs->SetPressed(1, 0);
  } else {
    saveROIs->SetPressed(0, 0);
    outputArea->SetSensitive(0);
  }
  fileSelector->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, nullptr, this);
  fileSelector->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXCloseRequestEvent::Code, ControlCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXPopdownEvent::Code, ControlCB, EvImmediate, nullptr, this);
  if (owner) owner->AddCallback(WObjectDestroyEvent::Code, OwnerGoneCB, EvImmediate, this, nullptr);
}

ROISaveSpecPanel::~ROISaveSpecPanel() {
  if (gSavePanel == this) gSavePanel = nullptr;
  // Needed when the panel is destroyed without Close; after Close the owner is already null.
  if (owner) owner->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

void ROISaveSpecPanel::Popup() { window->Popup(0, static_cast<const WUXArray*>(nullptr)); }

// Callbacks are removed before Popdown, so that its event does not lead back here. The window is
// deleted later because this often runs inside one of its own callbacks. DestroyNow comes last:
// the object is gone afterwards and callers must not touch it.
void ROISaveSpecPanel::Close() {
  if (closing) return;
  closing = 1;
  if (gSavePanel == this) gSavePanel = nullptr;
  if (owner) owner->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  owner = nullptr;
  window->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  fileSelector->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  if (window->IsShowing()) window->Popdown();
  window->RequestDeferredDelete();
  DestroyNow();
}

void ROISaveSpecPanel::FileNameChanged() {
  const char* name = fileSelector->GetText();
  // An unsupported name is cleared. An empty one is left alone, which also ends any further round
  // if clearing the text raises another change event.
  if (name && *name && !SpectraLibraryFormat(name)) fileSelector->SetText("", 0);
}

int ROISaveSpecPanel::Save() {
  const char* name = fileSelector->GetText();
  if (!name || !*name || !SpectraLibraryFormat(name)) return 1;
  // Copied because the name is needed again after the regions are written.
  const std::string fileName = name;
  auto* plot = dynamic_cast<TYRNSpectralPanel*>(owner);
  if (!plot) return 1;
  const int selectedOnly = spectraChoice->GetSelection() == 0;
  const HYSTSchema* schema = plot->GetSaveSchema(selectedOnly);
  std::vector<TYRNBaseSpectrum*> spectra;
  // "Save Selected" with an empty selection falls through to all spectra of the panel.
  if (selectedOnly && plot->GetSelectedSpectra()->GetCount() > 0) {
    XOMArray* chosen = plot->GetSelectedSpectra();
    // Walks up to the highest index, not a count, since the array can have empty slots; those are
    // skipped.
    for (int i = 0; i < chosen->GetMaxIndex(); ++i)
      if (auto* s = static_cast<TYRNBaseSpectrum*>((*chosen)[i])) spectra.push_back(s);
  } else {
    for (int i = 0; i < plot->GetSpectrumCount(); ++i) spectra.push_back(plot->GetSpectrum(i));
  }
  if (!schema || spectra.empty()) return 1;
  if (saveROIs->GetPressed() && plot->GetFile()) {
    // The viewer may hold the image for reading only: the regions go in
    // through a handle of their own.
    FILE* image = plot->GetFile()->GetFilePointer();
    const std::string imageName = plot->GetFile()->GetFilename() ? plot->GetFile()->GetFilename() : "";
    // If the image cannot be opened for update, the null handle makes WriteSpectraRegions do
    // nothing and the library is still saved.
    FILE* writable = fpTestFlag(image, FPF_WRITE) ? image : OpenFileForUpdate(imageName.c_str());
    WriteSpectraRegions(writable, imageName.c_str(), spectra);
    // Only the handle opened here is closed; the viewer's own stays open.
    if (writable && writable != image) GDBClose(writable);
  }
  const int status = SaveSpectraLibrary(fileName.c_str(), schema, spectra);
  // The popdown event can run ControlCB and Close at once and so destroy this panel. Only the
  // local status may be used after this line.
  if (window->IsShowing()) window->Popdown();
  return status;
}

void ROISaveSpecPanel::OwnerGoneCB(XOMEvent* event) { static_cast<ROISaveSpecPanel*>(event->GetTarget())->Close(); }

void ROISaveSpecPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<ROISaveSpecPanel*>(event->GetUserData());
  auto* element = dynamic_cast<WUXElement*>(event->GetSource());
  // The window itself as source means a close request or a popdown. It is tested first and returns
  // at once, because the panel no longer exists after Close.
  if (element == self->window) return self->Close();
  if (element == self->fileSelector) return self->FileNameChanged();
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "SaveB"))
    self->Save();
  else if (!std::strcmp(name, "CancelB"))
    self->Close();
  else if (!std::strcmp(name, "HelpB"))
    YXTShowHelp("Vezide_Rozezi|SaveSpectra");
}

// There is one panel at a time: while it is open, another call only pops it up again, and the
// owner passed in counts only when a panel is created.
ROISaveSpecPanel* OpenROISaveSpecPanel(TYRNObject* owner) {
  if (!gSavePanel) gSavePanel = new ROISaveSpecPanel(owner);
  gSavePanel->Popup();
  return gSavePanel;
}
