// How faithfully a project's maps draw symbol details at their paper size:
// On (all details true to size), Off (none) or Custom (a free choice of
// widths and fills, patterns and text), plus whether symbols scale when
// zooming. One object per project, its child "Wysiwyg", saved with it and
// handed to the vector renderers, which ask it for their drawing-speed
// bits.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

#include "base/render/objects/tyrnobject.h"
#include "base/render/renderers/renderer.h"

class PTNSubTree;
class TYRNProject;

class ZYQ_API TYRNWysiwyg : public TYRNObject, public WysiwygIF {
 public:
  // Modes, in the order of the display options panel's radio buttons.
  enum { ModeOn = 0, ModeOff = 1, ModeCustom = 2 };

  // Under a project the object becomes the project's settings object and
  // starts with the defaults.
  TYRNWysiwyg(TYRNObject* parent, const char* name);
  ~TYRNWysiwyg() override;
  // The create function of project files: null when the tree is refused.
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

  const char* GetClassName() const override { return "TYRNWysiwyg"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;

  int GetMode() const;
  void SetMode(int mode);
  int GetWidthFill() const { return (level & 4) != 0; }
  int GetPattern() const { return (level & 8) != 0; }
  int GetText() const { return (level & 16) != 0; }
  void SetWidthFill(int on) { SetDetail(4, on); }
  void SetPattern(int on) { SetDetail(8, on); }
  void SetText(int on) { SetDetail(16, on); }
  int GetScaleMode() const { return scaleMode; }
  void SetScaleMode(int value);
  int32_t GetLevel() const { return level; }
  int32_t IsChanged() const { return changed; }
  // Tells the project's maps to redraw once something changed, when the
  // project is the application's current one.
  void NotifyIfChanged();

  // The drawing-speed bits a renderer hands to its graphics context.
  int GetSpeed() const;
  int GetFlags() override { return GetSpeed(); }

 private:
  void SetDetail(int32_t bit, int on);

  int32_t level = 30;
  int32_t scaleMode = 0;
  int32_t changed = 0;
};

// The project's settings object (the current project's for null), made
// when it has none; null without a project.
ZYQ_API TYRNWysiwyg* GetProjectWysiwyg(TYRNProject* project);
