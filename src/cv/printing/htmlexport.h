// Web publishing export: a small HTML page with a title, the map picture
// (written beside it by the raster export) and a sub-title.
#pragma once

#include "platform/export/zyqapi.h"

#include <string>

#include "cv/printing/rasterexport.h"

class WUXArea;
class WUXButton;
class WUXCheckBox;
class WUXRadioManager;

class ZYQ_API TKVExportHTML : public TKVExportRaster {
 public:
  enum { kPrintScreen = 0, kPageSize = 1, kUserSpecified = 2 };
  enum { kPictureJPEG = 0, kPictureTIFF = 1 };

  TKVExportHTML(WUXParent* manager, TYRNViewWindow* window);
  const char* GetClassName() const override { return "TKVExportHTML"; }
  int Export(const char* fileName) override;
  void Show(int visible) override;
  TKVRasterParams_t* GetRasterParameters() override;
  const char* GetExtension() override { return "htm"; }
  const char* GetDescription() override { return "@TKVExport-WebPublishing:Web publishing (HTML)"; }

  // The panel's rules, as the fields' callbacks run them.
  void CheckCaptions();
  void CheckSize();
  void ResetDefault();
  void SelectMode();

  // The credit line the captions start with: the preferences
  // "WebPageCreditText" and "WebPageCreditAddress", empty unless set.
  static std::string DefaultTitle();
  static std::string DefaultSubTitle();
  // The picture's name: the page's with its extension replaced.
  static std::string PictureName(const char* pageName, int pictureFormat);

  WUXTextField* GetTitleField() const { return title; }
  WUXTextField* GetSubTitleField() const { return subTitle; }
  WUXOptionMenu* GetPictureMenu() const { return picture; }
  WUXRadioManager* GetModes() const { return modes; }
  WUXArea* GetUserArea() const { return userArea; }
  WUXTextField* GetPixelsField() const { return pixelsField; }
  WUXTextField* GetLinesField() const { return linesField; }
  WUXCheckBox* GetFixResolution() const { return fixResolution; }
  int GetDefaultPixels() const { return defaultPixels; }
  int GetDefaultLines() const { return defaultLines; }

 private:
  // The picture written for the page; empty when an old one stays.
  std::string WritePicture(const char* pageName);
  int WritePage(const char* pageName, const std::string& pictureName);

  WUXTextField* title = nullptr;
  WUXTextField* subTitle = nullptr;
  WUXOptionMenu* picture = nullptr;
  WUXRadioManager* modes = nullptr;
  WUXArea* userArea = nullptr;
  WUXTextField* pixelsField = nullptr;
  WUXTextField* linesField = nullptr;
  WUXCheckBox* fixResolution = nullptr;
  WUXButton* reset = nullptr;
  int defaultPixels = 0;
  int defaultLines = 0;
  int region[4] = {0, 0, 0, 0};
};
