// The spectra selection panel: its window, the loading of a spectral
// library through the project's files, and the hand-over of the chosen
// spectra to the spectral plot.
#include "cv/classification/selectspectrum.h"

#include <cstdlib>
#include <cstring>

#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/classification/tyrnspectrum.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "gearkit/compat.h"
#include "gearkit/wuevents.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxtfilecombo.h"
#include "wux/yxt/yxthelp.h"

// Runs a panel in which a user opens a spectral library and picks spectra for a plot. The
// selector, the buttons and the window's close request all arrive in ControlCB, which passes a
// file name to LoadFile and the add button to AddToPlot. LoadFile opens the file through the
// project's file manager, reads it and fills the list; AddToPlot stores the selected positions and
// then announces them by an event. The reader, the file id, the loaded name and the chosen
// positions describe one library and are reset together by Forget.
SelectSpectrumPanel::SelectSpectrumPanel(TYRNObject* owner) : TYRNObject(owner, "SelectSpectrumPanel") {
  mcRegisterTYRNClass("SelectSpectrumPanel", "TYRNObject", nullptr);
  SetSerializable(0);
  window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "SelSpecW", wuxTitle,
                         "@SpecSelW: Select Spectra from Library", wuxEnd);
  // The first text of each pair is the element name that ControlCB compares, so a renamed button
  // needs the same change there.
  for (const char* const* b :
       {(const char* const[]){"CloseB", "@@Close"}, (const char* const[]){"AddToFileB", "@SpecSelAddB: Add To Plot"},
        (const char* const[]){"HelpB", "@@Help"}})
    window->AddActionButton(b[0], wuxText, b[1], wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, ControlCB,
                            wuxCallbackData, this, wuxEnd);
  auto* area = new WUXArea(window, "SpecSelA", wuxTitle, "@SpecSelA:Spectra File", wuxEnd);
  fileSelector =
      new YXTFileComboSelector(area, "LayerSelectorFileOM", "*.*|*.spl|*.xls|*.spc|*.txt", YXTResEditable, 1, wuxEnd);
  fileSelector->Resize(320, fileSelector->GetYSize());
  list = new WUXList(window, "SpecSelLST", wuxWidthInChars, 40, wuxHeightInChars, 8, wuxListStyle, WUXLSMulti,
                     wuxTopAttach, area, wuxEnd);
  // Both selector events end in LoadFile; when both come for one name, the second returns at once
  // because the name is already loaded.
  fileSelector->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, nullptr, this);
  fileSelector->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXCloseRequestEvent::Code, ControlCB, EvImmediate, nullptr, this);
}

SelectSpectrumPanel::~SelectSpectrumPanel() {
  Forget();
  if (window) {
    // The window's deletion is only requested here and can happen after the panel is gone, so the
    // callbacks holding this pointer go first, before Popdown can send anything.
    window->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    fileSelector->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
  }
}

void SelectSpectrumPanel::Popup() {
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Works from the inside out: the spectra, then their reader, then the file the reader was built
// on. It may be called with nothing loaded.
void SelectSpectrumPanel::Forget() {
  // The listed spectra are the panel's: the plot reads its own copies.
  if (specFile) {
    XOMArray* spectra = specFile->GetSpectra();
    for (int i = 0; i < spectra->GetMaxIndex(); ++i)
      if (auto* s = static_cast<TYRNObject*>((*spectra)[i])) s->DestroyNow();
    specFile->DestroyNow();
  }
  specFile = nullptr;
  // The manager is looked up only for an open file, and without a manager the close is skipped.
  if (FMFileManager* files = fileId >= 0 ? GetProjectFileManager() : nullptr) files->CloseFile(fileId, 0);
  fileId = -1;
  loadedName.clear();
  chosen.clear();
}

// Returns 0 when the library is loaded or was loaded already, and 1 when the name is empty or the
// file is refused. An empty name also clears the panel and its list.
int SelectSpectrumPanel::LoadFile(const char* fileName) {
  if (!fileName || !*fileName) {
    Forget();
    list->SetList(0, wuxStringList, nullptr, wuxEnd);
    return 1;
  }
  // This compares the text, not the pointers, since loadedName is a std::string.
  if (fileName == loadedName) return 0;
  FMFileManager* files = GetProjectFileManager();
  const int id = files ? files->OpenFileRelative(fileName, "r") : -1;
  TYRNFile* opened = id >= 0 ? files->GetTYRNFile(id) : nullptr;
  if (!opened) {
    PopupWarning("@SpecSelPanel-BadFile:File cannot be opened.\n", nullptr);
    fileSelector->SetText("", 0);
    return 1;
  }
  auto* read = new TYRNSpecFile(opened->GetFilePointer());
  // A file that yields no layer is not a spectral library. The reader goes before the file it
  // reads from is closed.
  if (!read->GetLayer()) {
    read->DestroyNow();
    files->CloseFile(id, 0);
    PopupWarning("@SpecSelPanel-SpectralLibrary:Selected file is not a spectra file.\n", nullptr);
    fileSelector->SetText("", 0);
    return 1;
  }
  // The former library is dropped only now that the new one has been read, and before the members
  // are set, because Forget would clear them again.
  Forget();
  specFile = read;
  fileId = id;
  loadedName = fileName;
  std::vector<std::string> lines;
  XOMArray* spectra = specFile->GetSpectra();
  for (int i = 0; i < spectra->GetMaxIndex(); ++i) {
    auto* s = static_cast<TYRNHYSpectrum*>((*spectra)[i]);
    if (!s) continue;
    const char* name = s->GetSpectrumName() ? s->GetSpectrumName() : "";
    const char* source = s->GetSourceFile();
    // A spectrum "oak" with source "a.pix" is listed as "oak from a.pix image", and without a
    // source as "oak".
    lines.push_back(source && *source ? std::string(name) + " from " + source + " image" : name);
  }
  // The pointers are taken once all lines are in place, as a growing vector would move the
  // strings. The null ends the list.
  std::vector<const char*> pointers;
  for (const std::string& line : lines) pointers.push_back(line.c_str());
  pointers.push_back(nullptr);
  list->SetList(0, wuxStringList, pointers.data(), wuxEnd);
  return 0;
}

void SelectSpectrumPanel::AddToPlot() {
  int* selections = nullptr;
  list->GetSelection(&selections);
  std::vector<int> picked;
  // A negative position ends the selection.
  for (int i = 0; selections && selections[i] >= 0; ++i) picked.push_back(selections[i]);
  std::free(selections);
  if (picked.empty()) return;
  // The choice is stored before the event goes out, so the owner can read it with GetChosen. An
  // empty selection has returned above and leaves the former choice alone.
  chosen = picked;
  SendEvent(new WDataChangeEvent(this));
}

void SelectSpectrumPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<SelectSpectrumPanel*>(event->GetUserData());
  auto* element = dynamic_cast<WUXElement*>(event->GetSource());
  // The close request comes from the window itself, whereas the buttons are told apart by name
  // further down.
  if (element == self->window) {
    self->window->Popdown();
    return;
  }
  if (element == self->fileSelector) {
    self->LoadFile(self->fileSelector->GetText());
    return;
  }
  // A source that is no element, or has no name, becomes an empty text that matches no button.
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "CloseB"))
    self->window->Popdown();
  else if (!std::strcmp(name, "AddToFileB"))
    self->AddToPlot();
  else if (!std::strcmp(name, "HelpB"))
    YXTShowHelp("Vezide_Rozezi|Select_Spectrum_Panel");
}
