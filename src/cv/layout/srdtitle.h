// A title and a subtitle below it, placed on the map sheet as one block by
// anchors and offsets; one pair of text styles per alignment.
#pragma once

#include <cstdint>
#include <string>

#include "base/gdb/vector/gdbvertex.h"
#include "cv/layout/srdpositioned.h"

class ZYQ_API SRDTitle : public SRDPositionable {
 public:
  SRDTitle(TYRNObject* parent, const char* name);
  SRDTitle(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName, RSTAbstract* rst,
           TYRNObject* symbolSource, int createStyles);
  SRDTitle(TYRNObject* parent, const char* name, void* unused, double offsetX, double offsetY, int32_t masterAnchor,
           int32_t myAnchor, int32_t moved, int32_t resized, int32_t rescaled, int32_t deleted, const char* title,
           const char* subtitle, double spacing, int32_t alignment);
  ~SRDTitle() override;

  const char* GetClassName() const override { return "SRDTitle"; }
  TYRNFactory* CreateFactory() override { return CreateRegisteredFactory("FCTRYTitleUI"); }
  int CreateObjectShapes() override;
  int UpdatePreview() override { return UpdatePreview(1); }
  virtual int UpdatePreview(int on);
  int IsScaleIndependent() const override { return 1; }
  void AdjustRepresentationBBox(double* low, double* high) override;
  int CommonSerialize(PTNSubTree* tree) const override;
  int CommonDeserialize(const PTNSubTree* tree) override;
  int SRDSurroundSerialize(PTNSubTree* tree) const override;
  int SRDSurroundDeserialize(const PTNSubTree* tree) override;
  int SetFromQuickStyle(TYRNObject* quickStyle) override;

  void SetTitle(const std::string& text);
  void SetSubtitle(const std::string& text);
  void SetSpacing(double value);
  void SetAlignment(int32_t value);
  // A null title becomes the map's description, a null subtitle the apply
  // area's; stored without marks or events.
  void SetTitleValues(const char* title, const char* subtitle, double spacing, int32_t alignment);
  const std::string& GetTitle() const { return title; }
  const std::string& GetSubtitle() const { return subtitle; }
  double GetSpacing() const { return spacing; }
  int32_t GetAlignment() const { return alignment; }
  // The virtual keys of the current alignment.
  const char* GetTitleKey() const;
  const char* GetSubtitleKey() const;

  static int MakeStyles(RSTAbstract* rst, NameValueList* keys, const char* symbolFileName);
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  int TextBox(int shapeId, GDBVertex* low, GDBVertex* high) const;

  double spacing = 2.64;
  int32_t alignment = 1;
  std::string title = "Title";
  std::string subtitle = "Subtitle";
};
