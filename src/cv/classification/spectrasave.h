// Saving spectra to spectral library files: the library formats by file
// name, the band lists typed as channel or wavelength ranges, the regions
// of saved spectra written as bitmap segments, and the save panel.
#pragma once

#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNBaseSpectrum;
class TYRNHYDataSet;
class WUXCheckBox;
class WUXRadioManager;
class WUXWindow;
class XOMEvent;
class YXTFileComboSelector;
struct HYSTSchema;

// The library format a file name asks for by its extension (any case):
// "spl" 29, "xls" 153, "txt" 73; 0 for any other name.
ZYQ_API int SpectraLibraryFormat(const char* fileName);

// Appends to channels (room for capacity entries, the rest dropped) the
// channels a range text names: comma-separated tokens of one number or
// two joined by "-", white space ignored; tokens not starting with a digit
// and tokens of more than two numbers add nothing. In channel mode the
// numbers are channels; in wavelength mode a range takes the bands whose
// centre lies in it and a single number the band nearest to it. The count
// appended.
ZYQ_API int ParseSpectraRanges(const char* text, int wavelengthMode, const TYRNHYDataSet* dataSet, int* channels,
                               int capacity);

// Writes each spectrum's region into a new bitmap segment of the file,
// named after the spectrum, and records the segment in the region and the
// file as the spectrum's region file. A point region is written as its
// full square about its centre.
ZYQ_API void WriteSpectraRegions(FILE* fp, const char* fileName, const std::vector<TYRNBaseSpectrum*>& spectra);

// Writes the spectra with the schema into a library file of the format
// its name asks for, replacing one that exists; 0 on success.
ZYQ_API int SaveSpectraLibrary(const char* fileName, const HYSTSchema* schema,
                               const std::vector<TYRNBaseSpectrum*>& spectra);

class ZYQ_API ROISaveSpecPanel : public TYRNObject {
 public:
  explicit ROISaveSpecPanel(TYRNObject* owner);
  ~ROISaveSpecPanel() override;
  const char* GetClassName() const override { return "ROISaveSpecPanel"; }

  // The one save panel, or null.
  static ROISaveSpecPanel* Current();
  void Popup();
  void Close();
  // What "Save" runs; 0 when a file was written.
  int Save();

  WUXWindow* GetWindow() const { return window; }
  YXTFileComboSelector* GetFileSelector() const { return fileSelector; }
  WUXRadioManager* GetSpectraChoice() const { return spectraChoice; }
  WUXCheckBox* GetSaveROIs() const { return saveROIs; }
  TYRNObject* GetOwner() const { return owner; }

 private:
  static void ControlCB(XOMEvent* event);
  static void OwnerGoneCB(XOMEvent* event);
  void FileNameChanged();

  TYRNObject* owner = nullptr;
  WUXWindow* window = nullptr;
  YXTFileComboSelector* fileSelector = nullptr;
  WUXRadioManager* spectraChoice = nullptr;
  WUXCheckBox* saveROIs = nullptr;
  int closing = 0;
};

// The save panel for the owner (a spectral plot panel), made when there is
// none, popped up.
ZYQ_API ROISaveSpecPanel* OpenROISaveSpecPanel(TYRNObject* owner);
