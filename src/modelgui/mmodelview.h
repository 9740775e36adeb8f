// How the canvas turns a model into pixels: the model view redraws a whole
// model or only what its damage lists name; the module, pipe and grid
// views draw one object each through the canvas's view transform.
#pragma once

#include <string>
#include <vector>

#include "base/xom/rect.h"

#include "base/xom/events.h"
#include "model/m_bbox.h"

class MCanvas;
class MModel;
class MModule;
class MPipe;
class MPipeNetwork;
class MPipeNode;
class MPipePath;
class MPortView;
class MViewTransform;
class WUXDrawContext;

class MImageContainer;
class WUXElement;
class WUXImage;
struct WUXPoint;

// A model box in pixels: its first and last cells go through the
// transform (none: unchanged).
XOMRect MBoxToPixels(const MViewTransform* transform, const MBBox& box);

class MModuleView : public XOMEvObject {
 public:
  explicit MModuleView(MCanvas* canvas);
  // A view bound to no canvas (the librarian's preview); canvas colours
  // are white there.
  MModuleView(WUXDrawContext* dc, const MViewTransform* transform, WUXElement* font);
  ~MModuleView() override;
  const char* GetClassName() const override { return "MModuleView"; }

  void DrawModule(MModule* module);
  void DrawStandardModule(MModule* module);
  void DrawMegaModule(MModule* module);
  void DrawCommentModule(MModule* module);
  void DrawMergeModule(MModule* module);
  // The hover label under the module; its box (pixels) is kept in the
  // module so that the canvas can erase it.
  void DrawNameLabel(MModule* module);
  MPortView* GetPortView() const { return ports_; }

 private:
  double Scale() const;
  int ModuleColour() const;
  // The standard look of a module showing `current` (itself, or a mega
  // module's inner module).
  void DrawBoxedModule(MModule* module, MModule* current);
  void DrawBox(const MBBox& box, int colour, int fill, int light, int dark, int bevel);
  // A bevelled box without the full edge lines on its joined sides.
  void DrawJoinedBox(const MBBox& box, int colour, int sensitive, int bevel, const int joined[4]);
  // `shape` names the type whose port areas always show (an inner module
  // of a mega module).
  void DrawBodyAndAreas(MModule* module, MModule* shape);
  void DrawPorts(MModule* module, int areas);
  void DrawIconArea(MModule* module);
  // The run state of `state` along the bottom of the module's body.
  void DrawStatusStrip(MModule* module, MModule* state);
  void DrawFailureMark(const MBBox& box);
  void DrawSelection(const MBBox& box, int index);
  void DrawImage(WUXImage* image, int x, int y, int w, int h);
  void DrawPlainText(const XOMRect& row, const char* text);

  MCanvas* canvas_ = nullptr;
  WUXDrawContext* dc_;
  const MViewTransform* transform_;
  WUXElement* font_ = nullptr;
  MPortView* ports_;
  // Grown to the largest polygon drawn and reused.
  std::vector<WUXPoint> points_;
};

// The module type's icon and name image into the store, once per module.
void LoadModuleIcons(MImageContainer* store, MModule* module);
// A new 58 x 8 picture of the type name in the editor's bitmap font.
WUXImage* MakeModuleNameImage(const char* typeName);
// A comment's text cut into lines no wider than the width by the measure.
std::vector<std::string> MWrapCommentText(const char* text, int width, int (*measure)(const std::string&, void*),
                                          void* client);

class MPipeView : public XOMEvObject {
 public:
  explicit MPipeView(MCanvas* canvas);
  const char* GetClassName() const override { return "MPipeView"; }
  void Draw(MPipe* pipe);
  // The model box a path's cache marker covers.
  static MBBox MarkerBox(MPipe* pipe, MPipePath* path);

 private:
  void DrawTube(int px, int py, int qx, int qy, int horizontal, int colour, int highlighted);
  void DrawCacheMarker(int px, int py, int qx, int qy, int colour, int highlighted);
  void DrawJunctions(MPipeNetwork* network, int colour);
  void DrawJunction(const MPipeNode& node, int colour, int highlighted);
  MCanvas* canvas_;
  int selection_ = 5;
  int junctions_ = 1;
  int halfWidth_ = 4, markerLength_ = 14, markerBulge_ = 6, markerGap_ = 5;
  std::vector<const MPipeNode*> nodes_;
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
