// The panel that opens a spectral library file, lists its spectra and
// hands the chosen ones to the spectral plot that owns it.
#pragma once

#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNSpecFile;
class WUXList;
class WUXWindow;
class XOMEvent;
class YXTFileComboSelector;

class ZYQ_API SelectSpectrumPanel : public TYRNObject {
 public:
  // A child of the owner; the owner hears a WDataChangeEvent from the
  // panel when spectra were chosen.
  explicit SelectSpectrumPanel(TYRNObject* owner);
  ~SelectSpectrumPanel() override;
  const char* GetClassName() const override { return "SelectSpectrumPanel"; }

  void Popup();
  // Reads the library; the list holds its spectra. 0 when it did.
  int LoadFile(const char* fileName);
  // What "Add To Plot" does: the list's chosen lines are kept and
  // announced; nothing without a chosen line.
  void AddToPlot();

  const std::vector<int>& GetChosen() const { return chosen; }
  const char* GetLoadedName() const { return loadedName.empty() ? nullptr : loadedName.c_str(); }
  TYRNSpecFile* GetSpecFile() const { return specFile; }
  WUXWindow* GetWindow() const { return window; }
  YXTFileComboSelector* GetFileSelector() const { return fileSelector; }
  WUXList* GetList() const { return list; }

 private:
  static void ControlCB(XOMEvent* event);
  void Forget();

  WUXWindow* window = nullptr;
  YXTFileComboSelector* fileSelector = nullptr;
  WUXList* list = nullptr;
  std::vector<int> chosen;
  std::string loadedName;
  TYRNSpecFile* specFile = nullptr;
  int fileId = -1;
};
