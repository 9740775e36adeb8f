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

XOMRect ToPixels(const MViewTransform* t, const MBBox& box) {
  MBBox b = box;
  if (t) t->Forward(b);
  return XOMRect(b.x, b.y, b.width, b.height);
}

// Both corner cells of `inner` lie in `outer`.
bool Holds(const MBBox& outer, const MBBox& inner) {
  return outer.Contains(inner.x, inner.y) && outer.Contains(inner.x + inner.width - 1, inner.y + inner.height - 1);
}

bool Meets(const MBBox& a, const MBBox& b) { return a.Overlaps(b.x, b.y, b.width, b.height); }

}  // namespace

// ---------------------------------------------------------------- modules

MModuleView::MModuleView(MCanvas* canvas)
    : canvas_(canvas),
      dc_(canvas->GetDrawContext()),
      transform_(canvas->GetViewTransform()),
      ports_(new MPortView(dc_, transform_)) {}

MModuleView::MModuleView(WUXDrawContext* dc, const MViewTransform* transform)
    : dc_(dc), transform_(transform), ports_(new MPortView(dc, transform)) {}

MModuleView::~MModuleView() { delete ports_; }

void MModuleView::DrawBox(const MBBox& box, int colour, int fill, int light, int dark, int bevel) {
  const XOMRect r = ToPixels(transform_, box);
  SetShadedColour(dc_, colour, fill);
  FillRectangle(dc_, r);
  DrawBevel(dc_, r, bevel, colour, light, dark);
}

void MModuleView::DrawStatusStrip(MModule* module) {
  const int state = module->GetExecutionState();
  const bool logged = module->GetLog()[0] != '\0';
  int colour = 0;
  switch (state) {
    case MModule::kNotRunnable:
      colour = 3;
      break;
    case MModule::kRunnable:
      colour = logged ? 6 : 4;
      break;
    case MModule::kRunning:
      colour = 1;
      break;
    case MModule::kFinished:
      colour = logged ? 6 : 2;
      break;
    default:
      break;
  }
  const MBBox& centre = module->GetBody();
  const int shade = module->GetShadeWidth();
  const XOMRect r =
      ToPixels(transform_, MBBox(centre.x + shade, centre.y + centre.height - shade - 5, centre.width - 2 * shade, 5));
  SetShadedColour(dc_, colour, 0);
  FillRectangle(dc_, r);
  SetShadedColour(dc_, 0, 0);
  SetLineWidth(dc_, 0);
  DrawRectangle(dc_, r);
  if (state != MModule::kRunning) return;
  double f = module->GetProgressFraction();
  // A fraction past the whole counts round again.
  if (f > 1.01) f -= std::floor(f);
  const int length = static_cast<int>(f * (r.width - 2));
  if (length <= 0 || r.height <= 2) return;
  SetShadedColour(dc_, logged ? 6 : 5, 0);
  FillRectangle(dc_, XOMRect(r.x + 1, r.y + 1, length, r.height - 2));
}

void MModuleView::DrawModule(MModule* module) {
  if (!module || !dc_) return;
  DrawStandardModule(module);
}

void MModuleView::DrawStandardModule(MModule* module) {
  const int colour = canvas_ ? canvas_->GetModuleColourIndex() : 1;
  const bool on = module->IsSensitive();
  const int light = on ? 25 : 105, fill = on ? 65 : 145, dark = on ? 130 : 185;
  const int bevel = module->GetShadeWidth();
  DrawBox(module->GetBody(), colour, fill, light, dark, bevel);
  for (int a = 0; a < 4; ++a) {
    MPortArea* area = module->GetPortAreaAt(a);
    if (area && area->GetPortCount() > 0) DrawBox(area->GetBBox(), colour, fill, light, dark, bevel);
  }
  for (int a = 0; a < 4; ++a) {
    MPortArea* area = module->GetPortAreaAt(a);
    for (int i = 0; area && i < area->GetPortCount(); ++i) ports_->Draw(area->GetPort(i), 1);
  }
  DrawStatusStrip(module);
  if (module->IsFailed()) {
    const XOMRect body = ToPixels(transform_, module->GetBody());
    SetShadedColour(dc_, 3, 0);
    SetLineWidth(dc_, 2);
    dc_->DrawLine(body.x + 2, body.y + 2, body.x + body.width - 3, body.y + body.height - 3);
    dc_->DrawLine(body.x + body.width - 3, body.y + 2, body.x + 2, body.y + body.height - 3);
    SetLineWidth(dc_, 0);
  }
  if (module->IsSelected()) {
    SetShadedColour(dc_, canvas_ ? canvas_->GetModuleSelectionColourIndex() : 1, 0);
    SetLineWidth(dc_, 2);
    DrawRectangle(dc_, ToPixels(transform_, module->GetBBox()));
    SetLineWidth(dc_, 0);
  }
}

// ------------------------------------------------------------------ pipes

MPipeView::MPipeView(MCanvas* canvas) : canvas_(canvas) {}

void MPipeView::DrawTube(int px, int py, int qx, int qy, int horizontal, int colour, int highlighted, int halfWidth) {
  WUXDrawContext* dc = canvas_->GetDrawContext();
  const double scale = canvas_->GetViewTransform()->GetScaleX();
  const int n = static_cast<int>(scale * halfWidth + 0.01);
  const int step = n < 2 ? 0 : 190 / (n - 1);
  SetLineWidth(dc, 0);
  for (int i = 0; i < n; ++i) {
    const bool edge = highlighted && i == n - 1;
    if (edge) {
      SetShadedColour(dc, canvas_->GetPipeSelectionColourIndex(), 0);
      SetLineWidth(dc, 2);
    } else {
      SetShadedColour(dc, colour, i * step);
    }
    const int dx = horizontal ? 0 : i, dy = horizontal ? i : 0;
    dc->DrawLine(px + dx, py + dy, qx + dx, qy + dy);
    if (i > 0) dc->DrawLine(px - dx, py - dy, qx - dx, qy - dy);
    if (edge) SetLineWidth(dc, 0);
  }
}

void MPipeView::Draw(MPipe* pipe) {
  MPipeNetwork* network = pipe ? pipe->GetNetwork() : nullptr;
  if (!network) return;
  const int colour = pipe->IsInvalid() ? 2 : canvas_->GetPipeColourIndex(pipe->GetPortDataType());
  MPort* source = pipe->GetIncomingPort();
  int layers = source ? source->GetLayerCount(0) : 0;
  if (pipe->HasValidData() && layers < pipe->GetLayerCount()) layers = pipe->GetLayerCount();
  const int halfWidth = pipe->IsFat() && layers > 1 ? 5 : 4;
  const MViewTransform* t = canvas_->GetViewTransform();
  for (int p = 0; p < network->GetPathCount(); ++p) {
    MPipePath* path = network->GetPath(p, 1);
    if (!path || !path->IsActive() || path->GetVertexCount() < 2) continue;
    MPoint a = path->GetVertex(0);
    t->Forward(a);
    for (int v = 1; v < path->GetVertexCount(); ++v) {
      MPoint b = path->GetVertex(v);
      t->Forward(b);
      DrawTube(a.x, a.y, b.x, b.y, a.y == b.y, colour, path->IsSelected(), halfWidth);
      a = b;
    }
  }
}

// ------------------------------------------------------------------- grid

void MGridView::Draw(MModel* model, const MBBox& box) {
  int dx = 0, dy = 0;
  model->GetGridSpacing(&dx, &dy);
  if (dx <= 0 || dy <= 0) return;
  const MViewTransform* t = canvas_->GetViewTransform();
  MBBox pixels = box;
  t->Forward(pixels);
  int gx = static_cast<int>(std::floor(static_cast<double>(box.x) / dx)) * dx;
  if (gx < box.x) gx += dx;
  int gy = static_cast<int>(std::floor(static_cast<double>(box.y) / dy)) * dy;
  if (gy < box.y) gy += dy;
  double x0 = gx, y0 = gy;
  t->Forward(x0, y0);
  const double sx = dx * t->GetScaleX(), sy = dy * t->GetScaleY();
  WUXDrawContext* dc = canvas_->GetDrawContext();
  SetShadedColour(dc, canvas_->GetGridColourIndex(), 0);
  const double right = pixels.x + pixels.width - 1 + 0.01, bottom = pixels.y + pixels.height - 1 + 0.5;
  for (double x = x0; x < right; x += sx)
    for (double y = y0; y < bottom; y += sy) dc->DrawPoint(MViewTransform::Round(x), MViewTransform::Round(y));
}

// ------------------------------------------------------------------ model

MModelView::MModelView(MCanvas* canvas)
    : canvas_(canvas), grid_(new MGridView(canvas)), modules_(new MModuleView(canvas)), pipes_(new MPipeView(canvas)) {}

MModelView::~MModelView() {
  delete grid_;
  delete pipes_;
  delete modules_;
}

void MModelView::DamageList::Add(const MBBox& box) {
  if (count > 0 && Holds(unionBox, box)) {
    for (int i = 0; i < count; ++i)
      if (Holds(boxes[i], box)) return;
  }
  if (count < static_cast<int>(boxes.size()))
    boxes[count] = box;
  else
    boxes.push_back(box);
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

void MModelView::AddModuleEraseArea(MModule* module) {
  MBBox box = module->GetBBox();
  if (module->IsSelected()) {
    const double scale = canvas_->GetViewTransform()->GetScaleX();
    const int grow = MViewTransform::Round(4.0 / (scale > 0 ? scale : 1.0));
    const int cx = box.x + (box.width - 1) / 2, cy = box.y + (box.height - 1) / 2;
    box.width += grow;
    box.height += grow;
    box.x = cx - box.width / 2;
    box.y = cy - box.height / 2;
  }
  erase_.Add(box);
}

void MModelView::AddModuleRedrawArea(MModule* module) { redraw_.Add(module->GetBBox()); }

void MModelView::AddPipeBoxes(MPipe* pipe, DamageList& list) {
  MPipeNetwork* network = pipe->GetNetwork();
  for (int p = 0; network && p < network->GetPathCount(); ++p) {
    MPipePath* path = network->GetPath(p, 1);
    if (!path) continue;
    for (int v = 0; v < path->GetVertexCount(); ++v) {
      if (v + 1 < path->GetVertexCount()) list.Add(path->GetSegmentBox(v));
      list.Add(path->GetVertexBox(v));
    }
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
  MBBox visible = canvas_->GetPixmapBBox();
  t->Inverse(visible);
  visible.Grow(1, 1, 1);
  WUXDrawContext* dc = canvas_->GetDrawContext();
  const XOMColor& bg = canvas_->GetBackgroundColour();
  for (int i = 0; i < erase_.count; ++i) {
    MBBox pixels = erase_.boxes[i];
    t->Forward(pixels);
    int empty = 0;
    pixels.Intersect(canvas_->GetPixmapBBox(), &empty);
    if (empty) continue;
    dc->Change(wuxDrawColor, &bg, wuxDrawFunction, WUXDrawCopy, wuxEnd);
    dc->FillRectangle(pixels.x, pixels.y, pixels.width, pixels.height);
    if (model->IsShowGrid()) grid_->Draw(model, erase_.boxes[i]);
  }
  if (erase_.count > 0 || redraw_.count > 0) {
    DrawPipes(model);
    DrawModules(model);
    ResetDamage();
  } else {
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
  marks.assign(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    T* object = get(i);
    if (object && erase_.Overlaps(object->GetBBox())) {
      marks[i] = 1;
      add(object);
    }
  }
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < n; ++i) {
      T* object = get(i);
      if (!object || marks[i] || !redraw_.Overlaps(object->GetBBox())) continue;
      marks[i] = 1;
      if (pass == 0) add(object);
    }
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
