// The model view: damage lists of erased and redrawn boxes, a full redraw,
// and the three-pass draw that repaints only the pipes and modules the
// damage reaches, in drawing order.
#include "modelgui/mmodelview.h"

#include <cmath>

#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_pipe.h"
#include "model/m_pipenet.h"
#include "model/m_point.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "modelgui/mcanvas.h"
#include "modelgui/mdrawprims.h"
#include "modelgui/mportview.h"
#include "wux/drawcontext.h"
#include "wux/pixmap.h"

namespace {

// Both corner cells of `inner` lie in `outer`.
bool Holds(const MBBox& outer, const MBBox& inner) {
  return outer.Contains(inner.x, inner.y) && outer.Contains(inner.x + inner.width - 1, inner.y + inner.height - 1);
}

bool Meets(const MBBox& a, const MBBox& b) { return a.Overlaps(b.x, b.y, b.width, b.height); }

}  // namespace

// ------------------------------------------------------------------ model

MModelView::MModelView(MCanvas* canvas)
    : canvas_(canvas), grid_(new MGridView(canvas)), modules_(new MModuleView(canvas)), pipes_(new MPipeView(canvas)) {}

MModelView::~MModelView() {
  delete grid_;
  delete pipes_;
  delete modules_;
}

void MModelView::DamageList::Add(const MBBox& box) {
  // A box outside the union cannot lie in a single entry, so the scan is skipped for it. A box
  // already covered by one entry is dropped; a larger newcomer does not remove the smaller ones it
  // covers.
  if (count > 0 && Holds(unionBox, box)) {
    for (int i = 0; i < count; ++i)
      if (Holds(boxes[i], box)) return;
  }
  // ResetDamage sets the count to 0 but keeps the vector, so old slots are overwritten before the
  // pool grows.
  if (count < static_cast<int>(boxes.size()))
    boxes[count] = box;
  else
    boxes.push_back(box);
  // The union left from before a reset is stale, so the first box replaces it instead of being
  // united with it.
  if (count == 0)
    unionBox = box;
  else
    unionBox.Unite(box);
  ++count;
}

int MModelView::DamageList::Overlaps(const MBBox& box) const {
  if (count == 0 || !Meets(unionBox, box)) return 0;
  for (int i = 0; i < count; ++i)
    if (Meets(boxes[i], box)) return 1;
  return 0;
}

void MModelView::AddEraseArea(const MBBox& box) { erase_.Add(box); }
void MModelView::AddRedrawArea(const MBBox& box) { redraw_.Add(box); }

// The selection frame is a line of fixed pixel width around the box, so the margin is converted to
// model units: 4 at scale 1, 8 at scale 0.5.
void MModelView::AddModuleEraseArea(MModule* module) {
  MBBox box = module->GetBBox();
  if (module->IsSelected()) {
    const double scale = canvas_->GetViewTransform()->GetScaleX();
    const int grow = MViewTransform::Round(4.0 / (scale > 0 ? scale : 1.0));
    // The centre is taken before the size changes. With x = 100, width 58 and grow 4, cx is 128
    // and the new box starts at 97 with width 62.
    const int cx = box.x + (box.width - 1) / 2, cy = box.y + (box.height - 1) / 2;
    box.width += grow;
    box.height += grow;
    box.x = cx - box.width / 2;
    box.y = cy - box.height / 2;
  }
  erase_.Add(box);
}

void MModelView::AddModuleRedrawArea(MModule* module) { redraw_.Add(module->GetBBox()); }

// Adding a box per segment and vertex keeps the damage of a bent pipe to its limbs instead of its
// whole bounding box. A path of three vertices adds two segment and three vertex boxes, and a
// marker box if the pipe shows its cache.
void MModelView::AddPipeBoxes(MPipe* pipe, DamageList& list) {
  MPipeNetwork* network = pipe->GetNetwork();
  for (int p = 0; network && p < network->GetPathCount(); ++p) {
    MPipePath* path = network->GetPath(p, 1);
    if (!path) continue;
    for (int v = 0; v < path->GetVertexCount(); ++v) {
      if (v + 1 < path->GetVertexCount()) list.Add(path->GetSegmentBox(v));
      list.Add(path->GetVertexBox(v));
    }
    if (pipe->HasValidData() && pipe->HasCacheMarker() && path->GetVertexCount() >= 2)
      list.Add(MPipeView::MarkerBox(pipe, path));
  }
}

void MModelView::AddPipeEraseArea(MPipe* pipe) { AddPipeBoxes(pipe, erase_); }
void MModelView::AddPipeRedrawArea(MPipe* pipe) { AddPipeBoxes(pipe, redraw_); }

void MModelView::ResetDamage() {
  erase_.count = 0;
  redraw_.count = 0;
  pipeMarks_.clear();
  moduleMarks_.clear();
}

namespace {

bool PipeMeets(MPipe* pipe, const MBBox& box) { return pipe->HitTestBox(box) || Meets(pipe->GetBBox(), box); }

}  // namespace

void MModelView::Draw(MModel* model) {
  if (!model) return;
  ++draws_;
  const MViewTransform* t = canvas_->GetViewTransform();
  // The pixmap's extent is brought back to model units, since DrawAllInBBox compares it with model
  // boxes.
  MBBox visible = canvas_->GetPixmapBBox();
  t->Inverse(visible);
  visible.Grow(1, 1, 1);
  WUXDrawContext* dc = canvas_->GetDrawContext();
  const XOMColor& bg = canvas_->GetBackgroundColour();
  for (int i = 0; i < erase_.count; ++i) {
    // Damage is stored in model units; a copy is transformed for the fill, and the grid gets the
    // untouched original.
    MBBox pixels = erase_.boxes[i];
    t->Forward(pixels);
    int empty = 0;
    pixels.Intersect(canvas_->GetPixmapBBox(), &empty);
    if (empty) continue;
    dc->Change(wuxDrawColor, &bg, wuxDrawFunction, WUXDrawCopy, wuxEnd);
    dc->FillRectangle(pixels.x, pixels.y, pixels.width, pixels.height);
    if (model->IsShowGrid()) grid_->Draw(model, erase_.boxes[i]);
  }
  // Pipes come first so that modules cover them. DrawPipes also adds the boxes of repainted pipes
  // to the redraw list, which DrawModules then reads, so the lists may be reset only after both.
  if (erase_.count > 0 || redraw_.count > 0) {
    DrawPipes(model);
    DrawModules(model);
    ResetDamage();
  } else {
    // Empty damage lists mean a full redraw, not nothing to do.
    DrawAllInBBox(model, visible);
  }
  WUXPixmap* pixmap = canvas_->GetPixmap();
  if (pixmap) {
    const MBBox& b = canvas_->GetPixmapBBox();
    pixmap->BackToFront(0, 0, 0, 0, b.width, b.height);
  }
}

void MModelView::DrawAllInBBox(MModel* model, const MBBox& box) {
  if (model->IsShowGrid()) grid_->Draw(model, box);
  for (int i = 0; i < model->GetPipeCount(); ++i) {
    MPipe* pipe = model->GetPipeAt(i, 1);
    if (pipe && PipeMeets(pipe, box)) pipes_->Draw(pipe);
  }
  for (int i = 0; i < model->GetModuleCount(); ++i) {
    MModule* module = model->GetModuleAt(i, 1);
    if (module && Meets(module->GetBBox(), box)) modules_->DrawModule(module);
  }
}

// The three passes of a damage-driven draw: what meets an erased box is
// marked and adds its area to the redraw list, then what meets a redraw
// box, adding its area (seen by the objects after it), then what meets
// one only now; the marked objects are drawn in drawing order.
template <class T, class Get, class Add, class Paint>
void MModelView::MarkAndDraw(int n, std::vector<char>& marks, Get get, Add add, Paint paint) {
  // Null objects keep a 0 mark and are thus not painted below.
  marks.assign(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    T* object = get(i);
    if (object && erase_.Overlaps(object->GetBBox())) {
      marks[i] = 1;
      add(object);
    }
  }
  // If damage reaches object 2, whose box also covers part of object 0, the first pass has already
  // gone by object 0 and the second one marks it. The second pass adds no areas, so the spreading
  // ends there.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < n; ++i) {
      T* object = get(i);
      if (!object || marks[i] || !redraw_.Overlaps(object->GetBBox())) continue;
      marks[i] = 1;
      if (pass == 0) add(object);
    }
  // Painting waits until the marking is done, so overlapping objects keep their stacking whichever
  // pass marked them.
  for (int i = 0; i < n; ++i)
    if (marks[i]) paint(get(i));
}

void MModelView::DrawPipes(MModel* model) {
  MarkAndDraw<MPipe>(
      model->GetPipeCount(), pipeMarks_, [model](int i) { return model->GetPipeAt(i, 1); },
      [this](MPipe* p) { AddPipeRedrawArea(p); }, [this](MPipe* p) { pipes_->Draw(p); });
}

void MModelView::DrawModules(MModel* model) {
  MarkAndDraw<MModule>(
      model->GetModuleCount(), moduleMarks_, [model](int i) { return model->GetModuleAt(i, 1); },
      [this](MModule* m) { AddModuleRedrawArea(m); }, [this](MModule* m) { modules_->DrawModule(m); });
}
