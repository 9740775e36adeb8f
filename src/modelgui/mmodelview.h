// How the canvas turns a model into pixels: the model view redraws a whole
// model or only what its damage lists name; the module, pipe and grid
// views draw one object each through the canvas's view transform.
#pragma once

#include <vector>

#include "base/xom/events.h"
#include "model/m_bbox.h"

class MCanvas;
class MModel;
class MModule;
class MPipe;
class MPortView;
class MViewTransform;
class WUXDrawContext;

class MModuleView : public XOMEvObject {
 public:
  explicit MModuleView(MCanvas* canvas);
  // A view bound to no canvas; canvas colours are white.
  MModuleView(WUXDrawContext* dc, const MViewTransform* transform);
  ~MModuleView() override;
  const char* GetClassName() const override { return "MModuleView"; }

  void DrawModule(MModule* module);
  void DrawStandardModule(MModule* module);

 private:
  void DrawBox(const MBBox& box, int colour, int fill, int light, int dark, int bevel);
  // The run state along the bottom of the body, with the progress of a
  // running module.
  void DrawStatusStrip(MModule* module);
  MCanvas* canvas_ = nullptr;
  WUXDrawContext* dc_;
  const MViewTransform* transform_;
  MPortView* ports_;
};

class MPipeView : public XOMEvObject {
 public:
  explicit MPipeView(MCanvas* canvas);
  const char* GetClassName() const override { return "MPipeView"; }
  void Draw(MPipe* pipe);

 private:
  void DrawTube(int px, int py, int qx, int qy, int horizontal, int colour, int highlighted, int halfWidth);
  MCanvas* canvas_;
};

class MGridView : public XOMEvObject {
 public:
  explicit MGridView(MCanvas* canvas) : canvas_(canvas) {}
  const char* GetClassName() const override { return "MGridView"; }
  // The model's grid points inside the box (model units).
  void Draw(MModel* model, const MBBox& box);

 private:
  MCanvas* canvas_;
};

class MModelView : public XOMEvObject {
 public:
  explicit MModelView(MCanvas* canvas);
  ~MModelView() override;
  const char* GetClassName() const override { return "MModelView"; }

  void Draw(MModel* model);
  void DrawAllInBBox(MModel* model, const MBBox& box);
  void DrawPipes(MModel* model);
  void DrawModules(MModel* model);

  void AddModuleEraseArea(MModule* module);
  void AddPipeEraseArea(MPipe* pipe);
  void AddEraseArea(const MBBox& box);
  void AddModuleRedrawArea(MModule* module);
  void AddPipeRedrawArea(MPipe* pipe);
  void AddRedrawArea(const MBBox& box);
  void ResetDamage();

  int GetEraseCount() const { return erase_.count; }
  int GetRedrawCount() const { return redraw_.count; }
  // How often Draw painted, for checking that bursts paint once.
  int GetDrawCount() const { return draws_; }
  MModuleView* GetModuleView() const { return modules_; }

 private:
  struct DamageList {
    std::vector<MBBox> boxes;  // the pool; the first `count` are in use
    int count = 0;
    MBBox unionBox;
    void Add(const MBBox& box);
    int Overlaps(const MBBox& box) const;
  };
  void AddPipeBoxes(MPipe* pipe, DamageList& list);
  template <class T, class Get, class Add, class Paint>
  void MarkAndDraw(int n, std::vector<char>& marks, Get get, Add add, Paint paint);

  MCanvas* canvas_;
  DamageList erase_, redraw_;
  std::vector<char> pipeMarks_, moduleMarks_;
  MGridView* grid_;
  MModuleView* modules_;
  MPipeView* pipes_;
  int draws_ = 0;
};
