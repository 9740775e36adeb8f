// The drawn form of a module: its body, the four port areas along its
// sides, the bounding box, and the sensitivity the editor shows while a
// connection is dragged.
#include <algorithm>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/vocabulary.h"
#include "model/m_event.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "model/m_staticport.h"

namespace {

// Turns a module's position, look and chosen sides into the boxes that are drawn. UpdateLayout
// sizes the body around position_, places the port areas and their ports, and joins the parts into
// bbox_; changes to the geometry then reroute the attached pipes and send events. These four
// numbers index areas_, the columns of attach_ and the lists of sides, so their order must stay
// the same everywhere. Layout reads the areas through GetPortAreaAt, which asks the current
// module, so a mega module is drawn with the ports of its chosen inner module.
enum { kInputArea = 0, kOutputArea = 1, kSecInputArea = 2, kSecOutputArea = 3 };

bool Horizontal(int side) { return side == kMTop || side == kMBottom; }

// Unite changes its object, so a copy is joined and both arguments stay as they were.
MBBox Join(const MBBox& a, const MBBox& b) {
  MBBox joined(a);
  joined.Unite(b);
  return joined;
}

}  // namespace

void MModule::MakePortAreas() {
  for (int i = 0; i < 4; ++i) {
    areas_[i] = new MPortArea;
    areas_[i]->SetModule(this);
    areas_[i]->SetAreaType(i == kOutputArea || i == kSecOutputArea ? 1 : 0);
    areas_[i]->SetSecondary(i >= 2);
    // Row 0 of attach_ holds the sides of the full look and row 1 those of the compact look.
    areas_[i]->SetAttachment(attach_[0][i]);
  }
}

// Needs definition_ to be set. Template ports get no drawn port.
void MModule::MakePorts() {
  for (XOMArray* list : {&definition_->GetInputPorts(), &definition_->GetOutputPorts(),
                         &definition_->GetSecInputPorts(), &definition_->GetSecOutputPorts()})
    for (int i = 0; i < list->GetCount(); ++i) {
      auto* definition = static_cast<MStaticPort*>((*list)[i]);
      // The pointer is not kept here, so the port's constructor has to attach it to this module.
      if (!definition->IsTemplate()) new MPort(this, definition);
    }
}

MPortArea* MModule::GetPortAreaAt(int index) const { return GetCurrentModule()->GetOwnPortArea(index); }

// Adds 1 for output and 2 for secondary, so a secondary output gives index 3. This takes the
// module's own area, whereas GetPortAreaAt goes through the current module.
MPortArea* MModule::GetPortArea(int portType, int secondary) const {
  return areas_[(portType == kMOutputPortType ? 1 : 0) + (secondary ? 2 : 0)];
}

// The areas are searched in index order and the first match wins, so an input port hides a later
// port of the same name.
MPort* MModule::GetNamedPort(const char* name) const {
  if (!name) return nullptr;
  for (int a = 0; a < 4; ++a) {
    MPortArea* area = GetPortAreaAt(a);
    for (int i = 0; area && i < area->GetPortCount(); ++i)
      if (IMPSameName(area->GetPort(i)->GetName(), name)) return area->GetPort(i);
  }
  return nullptr;
}

MSRChunk* MModule::GetPortChunk(const char* name) const {
  MPort* port = GetNamedPort(name);
  return port ? port->GetChunk() : nullptr;
}

void MModule::PortChanged(MPort*) {
  UpdateSensitivity(0);
  SendEvent(new MPipeChangedEvent(this));
  SendEvent(new MModuleChangedEvent(this));
}

const char* MModule::ConvertAttachmentToString(int side) { return MPortArea::ConvertAttachmentToString(side); }
int MModule::ConvertStringToAttachment(const char* text) { return MPortArea::ConvertStringToAttachment(text); }

int MModule::GetNextAttachment(int side) {
  // Indexed by the side's number, so the order here and in the table below depends on the values
  // of the side constants. A number outside 0 to 3 gives kMLeft.
  static const int next[] = {kMTop, kMBottom, kMRight, kMLeft};
  return side >= 0 && side < 4 ? next[side] : kMLeft;
}

int MModule::GetPrevAttachment(int side) {
  static const int previous[] = {kMBottom, kMTop, kMLeft, kMRight};
  return side >= 0 && side < 4 ? previous[side] : kMLeft;
}

// Returns 0 and keeps the old sides when the combination is not allowed for the present look.
int MModule::SetAttachments(int input, int output, int secInput, int secOutput) {
  DebugOver(1, "<MModule::SetAttachments>\n");
  SendEvent(new MPreModuleChangeEvent(this));
  int sides[4] = {input, output, secInput, secOutput};
  if (compact_) {
    // In the compact look the two main areas take top and bottom and the secondary ones left and
    // right, each pair on opposite sides.
    if (!Horizontal(input) || !Horizontal(output) || Horizontal(secInput) || Horizontal(secOutput) || input == output ||
        secInput == secOutput)
      return 0;
  } else {
    // In the full look no two areas may share a side.
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j)
        if (sides[i] == sides[j]) return 0;
  }
  for (int i = 0; i < 4; ++i) {
    // Only the row of the present look is written, so each look remembers its own sides.
    attach_[compact_ ? 1 : 0][i] = sides[i];
    areas_[i]->SetAttachment(sides[i]);
  }
  // The layout must come before the pipes are rerouted, since it moves the ports they end at.
  UpdateLayout();
  SendEvent(new MModuleChangedEvent(this));
  RepositionPipes();
  return 1;
}

void MModule::Rotate(int clockwise) {
  if (IsComment()) return;
  int sides[4];
  for (int i = 0; i < 4; ++i) {
    int side = attach_[compact_ ? 1 : 0][i];
    // The compact look turns twice, because a single quarter turn would put the main areas on left
    // and right, which SetAttachments refuses.
    for (int step = 0; step < (compact_ ? 2 : 1); ++step)
      side = clockwise ? GetNextAttachment(side) : GetPrevAttachment(side);
    sides[i] = side;
  }
  SetAttachments(sides[0], sides[1], sides[2], sides[3]);
}

void MModule::SetCompactLook(int flag) {
  if (IsComment() || IMPSameName(shortName_.c_str(), "Merge") || IMPSameName(shortName_.c_str(), "Split")) return;
  // Reduced to 0 or 1 because it is compared with compact_ and used as a row index into attach_.
  flag = flag ? 1 : 0;
  if (flag == compact_) return;
  // No events here, as SetAttachments below sends its own.
  SetShadeWidth(flag ? 1 : 2, 0);
  // Must be set before SetAttachments, which checks and stores the sides according to compact_.
  compact_ = flag;
  const int* sides = attach_[flag];
  SetAttachments(sides[0], sides[1], sides[2], sides[3]);
}

void MModule::SetShadeWidth(int width, int withEvents) {
  if (withEvents) SendEvent(new MPreModuleChangeEvent(this));
  shadeWidth_ = width;
  if (withEvents) SendEvent(new MModuleChangedEvent(this));
}

void MModule::SetSelected(int flag) {
  if (flag == selected_) return;
  SendEvent(new MPreModuleChangeEvent(this));
  selected_ = flag;
  SendEvent(new MModuleChangedEvent(this));
}

void MModule::SetIconVisible(int flag) {
  if (flag == iconVisible_) return;
  iconVisible_ = flag;
  SendEvent(new MModuleChangedEvent(this));
}

void MModule::MoveTopLeft(const MPoint& point) {
  DebugOver(1, "<MModule::MoveTopLeft>\n");
  SendEvent(new MPreModuleChangeEvent(this));
  // The point is meant for the corner of bbox_, while position_ is the centre of the body, so the
  // centre moves by the difference. With the box at x 10 and the centre at x 50, a point at x 15
  // moves the centre to 55.
  position_.x += point.x - bbox_.x;
  position_.y += point.y - bbox_.y;
  UpdateLayout();
  RepositionPipes();
  SendEvent(new MModuleChangedEvent(this));
}

void MModule::UpdateMega() {
  DebugOver(1, "<MModule::UpdateMega>\n");
  SendEvent(new MPreModuleChangeEvent(this));
  UpdateLayout();
  RepositionPipes();
  SendEvent(new MModuleChangedEvent(this));
}

int MModule::IsComment() const { return IMPSameName(shortName_.c_str(), "Comment"); }

void MModule::LayoutMergeOrSplit(bool merge) {
  MPortArea* in = areas_[kInputArea];
  MPortArea* out = areas_[kOutputArea];
  // The side with many ports sets the length: the inputs of a merge, the outputs of a split.
  int n = merge ? in->GetPortCount() : out->GetPortCount();
  int inSide = GetInputAreaAttachment();
  int outSide = GetOutputAreaAttachment();
  // Three ports give 16 * 3 + 20 = 68. The other direction is fixed at 41, and the input side
  // decides which one is the width.
  int length = 16 * n + 20;
  int width = Horizontal(inSide) ? length : 41;
  int height = Horizontal(inSide) ? 41 : length;
  body_ = MBBox(position_.x - width / 2, position_.y - height / 2, width, height);
  in->PlaceArea(body_, 16);
  out->PlaceArea(body_, 16);
  UpdateBoundingBox();
  if (merge) {
    in->PlacePortsCentered(inSide == kMRight || inSide == kMTop);
    if (Horizontal(outSide))
      out->PlacePortsCentered(outSide == kMBottom);
    else
      out->PlacePorts(1);
  } else {
    if (Horizontal(inSide))
      in->PlacePortsCentered(inSide == kMTop);
    else
      in->PlacePorts(0);
    out->PlacePortsCentered(outSide == kMLeft || outSide == kMBottom);
  }
}

void MModule::UpdateLayout() {
  // An inner module is not laid out by itself; its areas are placed through the outer module that
  // shows it.
  if (parent_) return;
  if (IsComment()) {
    // Only a comment that is small in both directions grows to 80 by 50; one of 70 by 60 keeps its
    // size.
    if (body_.width < 80 && body_.height < 50) {
      body_.width = 80;
      body_.height = 50;
    }
    body_ = MBBox(position_.x - body_.width / 2, position_.y - body_.height / 2, body_.width, body_.height);
    bbox_ = body_;
  } else if (IMPSameName(shortName_.c_str(), "Merge") || IMPSameName(shortName_.c_str(), "Split")) {
    LayoutMergeOrSplit(IMPSameName(shortName_.c_str(), "Merge"));
  } else {
    // The areas have to be placed before the ports, which are set out inside them.
    ArrangePortAreas();
    int in = GetInputAreaAttachment();
    int flags[4];
    if (!compact_) {
      // The input tests the opposite sides from the other areas, so an input and output facing
      // each other get equal flags: left and right give 0 and 0, top and bottom give 1 and 1.
      // Their ports then run in the same direction.
      flags[0] = in == kMRight || in == kMTop;
      int others[3] = {GetOutputAreaAttachment(), GetSecInputAreaAttachment(), GetSecOutputAreaAttachment()};
      for (int i = 0; i < 3; ++i) flags[i + 1] = others[i] == kMLeft || others[i] == kMBottom;
    } else {
      bool top = in == kMTop;
      flags[0] = flags[1] = 0;
      flags[2] = flags[3] = top;
    }
    for (int i = 0; i < 4; ++i) GetPortAreaAt(i)->PlacePorts(flags[i]);
    UpdateBoundingBox();
    // A mega module leaves here and so does not make the model's area grow.
    if (IsMegaModule()) return;
  }
  EnsureInsideModelArea();
}

void MModule::ArrangePortAreas() {
  DebugOver(1, "<MModule::ArrangePortAreas>\n");
  MPortArea* areas[4];
  int counts[4];
  for (int i = 0; i < 4; ++i) {
    areas[i] = GetPortAreaAt(i);
    counts[i] = areas[i]->GetPortCount();
  }
  int width, height;
  if (compact_) {
    // Up to four ports fit the smallest size, and from five on each port takes 14. Five main ports
    // give a width of 72; five secondary ones give a height of 74 - 40 = 34.
    width = counts[0] <= 4 && counts[1] <= 4 ? 58 : 14 * std::max(counts[0], counts[1]) + 2;
    height = (counts[2] <= 4 && counts[3] <= 4 ? 60 : 14 * std::max(counts[2], counts[3]) + 4) - 40;
  } else {
    // In the full look, the counts that matter depend on where each area sits, so the larger count
    // is taken for each direction.
    int sideMost = 0, topMost = 0;
    for (int i = 0; i < 4; ++i) {
      if (Horizontal(areas[i]->GetAttachment()))
        topMost = std::max(topMost, counts[i]);
      else
        sideMost = std::max(sideMost, counts[i]);
    }
    // The smallest sizes equal the formulas at four ports: 14 * 4 + 4 = 60 and 14 * 4 + 6 = 62.
    // Six ports on one side give a height of 88.
    height = sideMost < 5 ? 60 : 14 * sideMost + 4;
    width = topMost < 5 ? 62 : 14 * topMost + 6;
  }
  body_ = MBBox(position_.x - width / 2, position_.y - height / 2, width, height);
  if (compact_) {
    areas[0]->PlaceArea(body_, 22);
    areas[1]->PlaceArea(body_, 22);
    // The secondary areas are placed against the body joined with both main areas, so those two
    // must have their boxes first.
    MBBox joined = Join(Join(body_, areas[0]->GetBBox()), areas[1]->GetBBox());
    areas[2]->PlaceArea(joined, 22);
    areas[3]->PlaceArea(joined, 22);
  } else {
    for (MPortArea* area : areas) area->PlaceArea(body_, 22);
  }
  UpdateBoundingBox();
}

void MModule::UpdateBoundingBox() {
  if (IsComment()) {
    bbox_ = body_;
    return;
  }
  const MModule* current = GetCurrentModule();
  const char* name = current->GetShortName();
  bbox_ = body_;
  MPortArea* in = GetPortAreaAt(kInputArea);
  MPortArea* out = GetPortAreaAt(kOutputArea);
  // An area without ports still counts in the compact look and for a few modules named here. These
  // names are those of the current module, while the merge and split test below uses the module's
  // own name.
  if (in->GetPortCount() > 0 || compact_ || IMPSameName(name, "Export")) bbox_.Unite(in->GetBBox());
  if (out->GetPortCount() > 0 || compact_ || IMPSameName(name, "Import") || IMPSameName(name, "Marshall"))
    bbox_.Unite(out->GetBBox());
  for (int i = kSecInputArea; i <= kSecOutputArea; ++i)
    if (GetPortAreaAt(i)->GetPortCount() > 0) bbox_.Unite(GetPortAreaAt(i)->GetBBox());
  if (IMPSameName(shortName_.c_str(), "Merge") || IMPSameName(shortName_.c_str(), "Split")) {
    if (Horizontal(GetInputAreaAttachment())) {
      // Adds 4 before and 5 after: a box from x 100 with width 68 becomes one from 96 with width
      // 77.
      bbox_.x -= 4;
      bbox_.width += 9;
    } else {
      bbox_.y -= 4;
      bbox_.height += 9;
    }
  }
}

void MModule::CollectPipes(XOMArray& into) const {
  for (int a = 0; a < 4; ++a) {
    MPortArea* area = GetPortAreaAt(a);
    for (int i = 0; area && i < area->GetPortCount(); ++i) {
      MPipe* pipe = area->GetPort(i)->GetPipe();
      // A pipe can be met at several ports of the same module; the member test lists it once, so
      // it is rerouted once.
      if (pipe && !into.IsMember(pipe)) into.Add(pipe);
    }
  }
}

void MModule::RepositionPipes() {
  DebugOver(2, "<MModule::RepositionPipes>\n");
  XOMArray pipes;
  CollectPipes(pipes);
  for (int i = 0; i < pipes.GetCount(); ++i) static_cast<MPipe*>(pipes[i])->UpdateRoute();
  pipes.Empty();
}

int MModule::ResizeComment(int width, int height) {
  if (!IsComment()) return 0;
  // A growing comment covers its old box completely, so the old extent is announced only when
  // either direction shrinks.
  if (width < body_.width || height < body_.height) SendEvent(new MPreModuleChangeEvent(this));
  body_ = MBBox(body_.x, body_.y, width, height);
  // The corner stays fixed, so the centre must follow before UpdateLayout, which places the body
  // around position_. From x 100, widening 80 to 120 moves the centre to 160, and 160 - 60 gives
  // 100 again.
  position_ = body_.GetCenter();
  UpdateLayout();
  SendEvent(new MModuleChangedEvent(this));
  return 1;
}

int MModule::IsOnCommentResizeHandle(const MPoint& point) const {
  if (!IsComment()) return 0;
  // The handle is the 10 by 10 corner at the bottom right; for a comment of 80 by 50 at the origin
  // it starts at (70, 40).
  MBBox handle(bbox_.x + bbox_.width - 10, bbox_.y + bbox_.height - 10, 10, 10);
  return handle.Contains(point.x, point.y);
}

void MModule::EnsureInsideModelArea() {
  if (!model_) return;
  const MBBox& area = model_->GetBBox();
  // Two opposite corners are enough for a rectangle. The - 1 gives the last point inside: x 10
  // with width 80 ends at 89.
  if (!area.Contains(bbox_.x, bbox_.y) || !area.Contains(bbox_.x + bbox_.width - 1, bbox_.y + bbox_.height - 1))
    model_->UpdateBBox();
}

void MModule::SetSensitive(int flag) {
  if (flag == sensitive_) return;
  DebugOver(1, "<MModule[%s]::SetSensitive(%d)>\n", shortName_.c_str(), flag);
  sensitive_ = flag;
  SendEvent(new MModuleChangedEvent(this));
}

void MModule::SetInputPortsSensitive(int flag) {
  for (int a : {kInputArea, kSecInputArea})
    for (int i = 0; i < GetPortAreaAt(a)->GetPortCount(); ++i) GetPortAreaAt(a)->GetPort(i)->SetSensitive(flag);
  UpdateSensitivity(0);
}

void MModule::SetOutputPortsSensitive(int flag) {
  for (int a : {kOutputArea, kSecOutputArea})
    for (int i = 0; i < GetPortAreaAt(a)->GetPortCount(); ++i) GetPortAreaAt(a)->GetPort(i)->SetSensitive(flag);
  UpdateSensitivity(0);
}

void MModule::SetPortsSensitive(int flag, MPort* except) {
  SetInputPortsSensitive(flag);
  SetOutputPortsSensitive(flag);
  if (except) {
    // The exception gets the opposite flag after all ports were set. With flag 0 it is the one
    // port left sensitive, which also keeps the module sensitive.
    except->SetSensitive(!flag);
    UpdateSensitivity(0);
  } else {
    // Passes the flag on so that a module without ports can follow it; the calls above passed 0.
    UpdateSensitivity(flag);
  }
}

void MModule::UpdateSensitivity(int flag) {
  // Without a model, or with permissions at 0, the sensitivity stays as it is.
  if (!model_ || model_->GetPermissions() == 0) return;
  bool anyPort = false, anySensitive = false;
  for (int a = 0; a < 4; ++a) {
    MPortArea* area = GetPortAreaAt(a);
    for (int i = 0; area && i < area->GetPortCount(); ++i) {
      anyPort = true;
      if (area->GetPort(i)->IsSensitive()) anySensitive = true;
    }
  }
  // One sensitive port makes the module sensitive. With ports but none sensitive the result is 0,
  // and the flag decides only when there are no ports at all.
  if (anySensitive)
    SetSensitive(1);
  else
    SetSensitive(!anyPort && flag ? 1 : 0);
}
