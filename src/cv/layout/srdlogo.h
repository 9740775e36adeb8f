// A raster image, the logo, placed on the map sheet: its generation area
// is a map area of its own, scaled so that the image covers the logo's
// width on the paper, and its generation layer shows the logo file. The
// size on the paper follows from the image's pixels and a resolution in
// dots per inch, or from a width and height the user sets.
#pragma once

#include <cstdint>
#include <string>

#include "cv/layout/srdpositioned.h"
#include "cv/layout/srdquickstyle.h"

class ZYQ_API SRDLogo : public SRDPositionable {
 public:
  SRDLogo(TYRNObject* parent, const char* name);
  // The source's file, size, units and resolution; the defaults without.
  SRDLogo(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName, RSTAbstract* rst,
          TYRNObject* symbolSource, int createStyles);
  // The given file (the default one when null) 25 mm square until its
  // resolution sizes it.
  SRDLogo(TYRNObject* parent, const char* name, void* unused, TYRNObject* symbolSource, double offsetX, double offsetY,
          int32_t masterAnchor, int32_t myAnchor, int32_t moved, int32_t resized, int32_t rescaled, int32_t deleted,
          const char* logoFile);

  const char* GetClassName() const override { return "SRDLogo"; }
  void DestroyRespond() override;
  TYRNFactory* CreateFactory() override { return CreateRegisteredFactory("FCTRYLogoUI"); }
  int CopyOverAllMyREPStyles(SRDObject*) override { return 1; }
  int CreateObjectShapes() override;
  int UpdatePreview() override { return 1; }
  int IsScaleIndependent() const override { return 1; }
  TYRNMapLayer* CreateGenerationLayer(TYRNMapArea* area) override;
  TYRNMapArea* CreateGenerationArea() override;
  int FitGenArea2GenLayer() override { return 1; }
  int CalcGenLyrRepresentationBBoxPaper(double* low, double* high) override;
  void ReleaseOwnedResource() override;
  int CommonSerialize(PTNSubTree* tree) const override;
  int CommonDeserialize(const PTNSubTree* tree) override;
  int SRDSurroundSerialize(PTNSubTree* tree) const override;
  int SRDSurroundDeserialize(const PTNSubTree* tree) override;
  int QuickStyleSerialize(PTNSubTree* tree) const override;
  int QuickStyleDeserialize(const PTNSubTree* tree) override;
  int SetFromQuickStyle(TYRNObject* quickStyle) override;

  void Init(const char* file, double width, double height, const char* units, double dpi);
  // 1 when the file (or, missing, the default file) was opened and its
  // size read; the path stays as it was otherwise.
  int LoadLogoFile(const char* path);
  void SetLogoFile(const char* path);
  void SetLogoWidth(double value);
  void SetLogoHeight(double value);
  void SetLogoUnits(const char* word);
  void SetDPI(double dpi, int recompute);
  double GetDefaultDPI() const;
  // The resolution that makes an image of that width fit the area's sheet.
  static double DefaultDPIFor(TYRNMapArea* area, int imageWidth);
  const std::string& GetLogoFile() const { return logoFile; }
  double GetLogoWidth() const { return width; }
  double GetLogoHeight() const { return height; }
  const std::string& GetLogoUnits() const { return units; }
  double GetDPI() const { return dpi; }
  int GetImageWidth() const { return imageWidth; }
  int GetImageHeight() const { return imageHeight; }
  int32_t GetVersion() const { return version; }
  // The logo file the installation brings, expanded.
  static std::string GetDefaultLogoFile();

  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 protected:
  // Resizing the logo on the sheet changes its resolution.
  void GenerationAreaRescaledCB() override;

 private:
  void RegisterClass();
  // The width in millimetres of paper.
  double WidthInMillimetres() const;
  // The directory relative paths of the project's files are taken from.
  std::string ProjectDirectory() const;

  int32_t version = 31;
  double dpi = -1;
  int imageWidth = 0;
  int imageHeight = 0;
  std::string units = "@@Millimeters";
  std::string logoFile;
  double width = 25.0;
  double height = 25.0;
};

class ZYQ_API QSTLogo : public SRDQuickStyle {
 public:
  QSTLogo(TYRNObject* parent, const char* name, SRDObject* element, int deletable);
  // Empty, to be read from a tree.
  QSTLogo(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "QSTLogo"; }
  const char* GetFileBaseName() const override { return "qst_lg"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  // Also the quick style's own copy of the logo.
  void DeleteFiles() override;
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  int32_t copyPending = 1;
};
