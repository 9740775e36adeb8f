// The property tab of a logo: its raster file, the file's size in pixels,
// the size on paper as width and height or as dots per inch (each follows
// from the other through the pixels), and a preview of the image.
#pragma once

#include <string>

#include "cv/layout/srdelementtab.h"
#include "platform/export/zyqapi.h"

class SelectFilePanel;
class UpdateUnitsWidget;
class WUXButton;
class WUXCheckBox;
class WUXDrawContext;
class WUXImage;
class WUXLabel;
class WUXOptionMenu;
class WUXPixmap;
class WUXTextField;

class ZYQ_API SRDLogoTab : public SurroundElementTab {
 public:
  // The preview's side in pixels.
  static constexpr int kPreviewSize = 200;

  SRDLogoTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
             SRDQuickStyleManager* manager, int withApply, int regenerateOnApply);
  ~SRDLogoTab() override;
  const char* GetClassName() const override { return "SRDLogoTab"; }
  void DestroyRespond() override;

  void LoadValues() override;
  void ApplyToElement(SRDObject* element) override;
  // A quick style needs a logo file.
  int CanAddQuickStyle() const override { return !path.empty(); }

  // Loads the file shown in the path field; with recompute the resolution
  // becomes the logo's default for the area.
  void LoadFile(const char* file, int recompute);
  // Opens the file selection.
  void Browse();
  void SetDPI(double value, int update);
  // Shows the size in another paper unit.
  void SetUnits(const char* units);
  void DrawPreview();

  const std::string& GetPath() const { return path; }
  double GetResolution() const { return resolution; }
  int GetPixelWidth() const { return pixelWidth; }
  int GetPixelHeight() const { return pixelHeight; }
  // The preview image's place inside the preview.
  int GetPreviewWidth() const { return previewWidth; }
  int GetPreviewHeight() const { return previewHeight; }
  int GetPreviewX() const { return previewX; }
  int GetPreviewY() const { return previewY; }
  WUXTextField* GetFileField() const { return fileField; }
  WUXTextField* GetWidthField() const { return widthField; }
  WUXTextField* GetHeightField() const { return heightField; }
  WUXTextField* GetDPIField() const { return dpiField; }
  WUXLabel* GetPixelLabel(int which) const { return pixelLabels[which]; }
  WUXCheckBox* GetPreviewBox() const { return previewBox; }
  WUXPixmap* GetPreview() const { return preview; }
  SelectFilePanel* GetFilePanel() const { return filePanel; }

 protected:
  void CreateElementPages() override;

 private:
  void LoadGeneral(int fromElement);
  void WriteGeneral(SRDObject* element);
  // 1 when the file was read; the tab keeps what it had otherwise.
  int LoadImage(const char* file);
  void FitPreview(int width, int height);
  void SetPixelWidth(int count, int update);
  void SetPixelHeight(int count, int update);
  void SizeChanged(int height);
  void UpdateSizeFields(const char* units);
  const char* ShownUnits() const;
  void CloseFilePanel();

  static void FileFieldCB(XOMEvent* event);
  static void SizeCB(XOMEvent* event);
  static void DPICB(XOMEvent* event);
  static void UnitsCB(XOMEvent* event);
  static void PreviewCB(XOMEvent* event);
  static void BrowseCB(XOMEvent* event);
  static void FileChosenCB(XOMEvent* event);
  static void FilePanelGoneCB(XOMEvent* event);
  static void ExposeCB(XOMEvent* event);

  WUXTextField* fileField = nullptr;
  WUXButton* browseButton = nullptr;
  WUXLabel* pixelLabels[2] = {};
  WUXTextField* widthField = nullptr;
  WUXTextField* heightField = nullptr;
  WUXOptionMenu* unitsMenu = nullptr;
  WUXLabel* unitsLabel = nullptr;
  WUXTextField* dpiField = nullptr;
  WUXPixmap* preview = nullptr;
  WUXCheckBox* previewBox = nullptr;
  WUXDrawContext* context = nullptr;
  WUXImage* image = nullptr;
  UpdateUnitsWidget* units = nullptr;
  SelectFilePanel* filePanel = nullptr;
  std::string path;
  int pixelWidth = 0;
  int pixelHeight = 0;
  double resolution = 0.0;
  int previewWidth = 0;
  int previewHeight = 0;
  int previewX = 0;
  int previewY = 0;
  int updating = 0;
};

// Registers the tab with the surround element tabs.
ZYQ_API void SRDRegisterLogoTab();
