// The pipe's network of paths: adding and dropping a path per outgoing
// port, finding the junction nodes shared by its routes, and selection,
// highlight and hit tests over all its paths.
#include "model/m_pipenet.h"

#include <algorithm>

#include "base/low/debug.h"
#include "base/low/vocabulary.h"
#include "model/m_event.h"
#include "model/m_module.h"
#include "model/m_pipe.h"
#include "model/m_port.h"

// A null pipe gives an empty network that sends no events. Otherwise paths are made in the order
// of the outgoing ports, and Update then adds the nodes and the bounding box.
MPipeNetwork::MPipeNetwork(MPipe* pipe) : pipe_(pipe) {
  for (int i = 0; pipe && i < pipe->GetOutgoingPortCount(); ++i) AddPath(pipe->GetOutgoingPort(i));
  Update();
}

// paths_ owns the paths; drawOrder_ and the nodes hold the same pointers and must not delete them.
MPipeNetwork::~MPipeNetwork() {
  for (MPipePath* path : paths_) delete path;
}

// The path routes itself on construction, but the network's nodes and bounding box do not know of
// it until the next Update.
MPipePath* MPipeNetwork::AddPath(MPort* to) {
  auto* path = new MPipePath(pipe_, pipe_ ? pipe_->GetIncomingPort() : nullptr, to);
  paths_.push_back(path);
  drawOrder_.push_back(path);
  return path;
}

// Nodes keep their pointers to the path until BuildNodes runs again, so call Update before reading
// paths from nodes.
void MPipeNetwork::DeletePipePath(MPipePath* path) {
  DebugOver(3, "<MPipeNetwork::DeletePipePath(MPipePath*)>");
  auto found = std::find(paths_.begin(), paths_.end(), path);
  if (found == paths_.end()) return;
  paths_.erase(found);
  // The search cannot fail here: AddPath puts a path in both lists, and selection only reorders
  // this one.
  drawOrder_.erase(std::find(drawOrder_.begin(), drawOrder_.end(), path));
  delete path;
}

void MPipeNetwork::RemoveOutgoingPort(MPort* port) {
  DebugOver(3, "<MPipeNetwork::RemoveOutgoingPort(%d:%s)>", pipe_ ? pipe_->GetPipeId() : -1,
            port ? port->GetName() : "");
  for (MPipePath* path : paths_)
    if (path->GetToPort() == port) {
      // The call erases from the vector being looped over, which invalidates the loop's iterator,
      // so the return must follow directly. One call therefore removes at most one path.
      DeletePipePath(path);
      return;
    }
}

MPipePath* MPipeNetwork::GetPath(int index, int drawingOrder) const {
  const std::vector<MPipePath*>& list = drawingOrder ? drawOrder_ : paths_;
  return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : nullptr;
}

// Checks against nodeCount_ and not the vector's size, because nodes left from a larger build stay
// in the vector.
MPipeNode* MPipeNetwork::GetNode(int index) { return index >= 0 && index < nodeCount_ ? &nodes_[index] : nullptr; }

void MPipeNetwork::Update() {
  // Goes out before the geometry changes, so the old bounding box is still in place at this point.
  if (pipe_) pipe_->SendEvent(new MPrePipeChangeEvent(pipe_));
  for (size_t i = 0; i < paths_.size(); ++i) {
    paths_[i]->Recompute();
    if (i == 0)
      bbox_ = paths_[i]->GetBBox();
    else
      bbox_.Unite(paths_[i]->GetBBox());
  }
  BuildNodes();
  if (pipe_) pipe_->SendEvent(new MPipeChangedEvent(pipe_));
}

// Growing the vector may move the nodes, so a reference from an earlier call must not be used
// after this one.
MPipeNode& MPipeNetwork::NewNode(const MPoint& point) {
  if (nodeCount_ == static_cast<int>(nodes_.size())) nodes_.emplace_back();
  MPipeNode& node = nodes_[nodeCount_++];
  node.Reset(point);
  return node;
}

MPipeNode* MPipeNetwork::NodeAt(const MPoint& point) {
  for (int i = 0; i < nodeCount_; ++i)
    if (nodes_[i].GetPoint() == point) return &nodes_[i];
  return nullptr;
}

// Walks the paths in order and merges equal vertices into one node until a path parts from the
// earlier ones. Say path 0 runs (0,0), (0,50), (100,50), (100,100) and path 1 runs (0,0), (0,50),
// (60,50), (60,100). The first two nodes are shared; (60,50) lies inside path 0's segment, so it
// becomes a three-way node with left, right and down, and (60,100) gets a node of its own.
void MPipeNetwork::BuildNodes() {
  nodeCount_ = 0;
  auto addNeighbours = [](MPipeNode& node, MPipePath* path, int i) {
    if (i > 0) node.AddDirection(path->GetVertex(i - 1));
    if (i + 1 < path->GetVertexCount()) node.AddDirection(path->GetVertex(i + 1));
    node.AddPath(path);
  };
  for (size_t j = 0; j < paths_.size(); ++j) {
    MPipePath* path = paths_[j];
    int n = path->GetVertexCount();
    for (int i = 0; i < n; ++i) {
      const MPoint& vertex = path->GetVertex(i);
      if (MPipeNode* node = NodeAt(vertex)) {
        addNeighbours(*node, path, i);
        continue;
      }
      int created = nodeCount_;
      addNeighbours(NewNode(vertex), path, i);
      if (j == 0) continue;
      bool parted = false;
      for (size_t e = 0; e < j && !parted; ++e) parted = nodes_[created].LiesOnSegment(paths_[e], i - 1, i);
      // The opposite case: the earlier path turns first, so its corner lies inside this path's
      // longer segment and that older node takes the extra directions.
      for (size_t e = 0; e < j && !parted; ++e) {
        if (i >= paths_[e]->GetVertexCount()) continue;
        MPipeNode* other = NodeAt(paths_[e]->GetVertex(i));
        if (other) parted = other->LiesOnSegment(path, i - 1, i);
      }
      if (parted) {
        // Past the parting no lookup is made, so these nodes stay separate even where they
        // coincide with earlier ones.
        for (int k = i + 1; k < n; ++k) addNeighbours(NewNode(path->GetVertex(k)), path, k);
        break;
      }
    }
  }
  int fat = 0;
  if (pipe_ && pipe_->IsFat()) {
    MPort* in = pipe_->GetIncomingPort();
    int inCount = in ? in->GetLayerCount(kMDefaultLayers) : 0;
    // The cache counts only when it is valid and holds more layers than the port. With one port
    // layer and three valid cached ones the nodes are fat; with a stale cache they are not.
    int layers = pipe_->HasValidData() && pipe_->GetLayerCount() > inCount ? pipe_->GetLayerCount() : inCount;
    fat = layers > 1;
  }
  // Shapes come last because later paths can still add directions to nodes made for earlier ones.
  for (int i = 0; i < nodeCount_; ++i) nodes_[i].ComputeShape(fat);
}

void MPipeNetwork::SelectAll(int flag) {
  // Sent before it is known whether anything changes, so listeners may get it without a changed
  // event after it.
  if (pipe_) pipe_->SendEvent(new MPrePipeChangeEvent(pipe_));
  bool changed = false;
  for (MPipePath* path : paths_)
    if (path->IsSelected() != flag) {
      path->SetSelected(flag);
      changed = true;
    }
  if (changed && pipe_) pipe_->SendEvent(new MPipeChangedEvent(pipe_));
}

// Replaces the selection: paths under the point become selected and the others deselected, except
// that activeOnly leaves inactive paths as they are. Returns 1 if any path changed.
int MPipeNetwork::SelectAt(const MPoint& point, int activeOnly) {
  if (pipe_) pipe_->SendEvent(new MPrePipeChangeEvent(pipe_));
  bool changed = false;
  for (MPipePath* path : paths_) {
    if (activeOnly && !path->IsActive()) continue;
    int hit = path->HitTest(point);
    if (hit != path->IsSelected()) {
      path->SetSelected(hit);
      changed = true;
    }
  }
  if (!changed) return 0;
  // Moves selected paths to the end of the drawing order and keeps the relative order otherwise:
  // A, B, C with A selected becomes B, C, A. paths_ is untouched, so node building is unaffected.
  std::stable_partition(drawOrder_.begin(), drawOrder_.end(), [](MPipePath* p) { return !p->IsSelected(); });
  if (pipe_) pipe_->SendEvent(new MPipeChangedEvent(pipe_));
  return 1;
}

void MPipeNetwork::SetHighlighted(int flag) {
  if (pipe_) pipe_->SendEvent(new MPrePipeChangeEvent(pipe_));
  if (flag == highlight_) return;
  highlight_ = flag;
  if (pipe_) pipe_->SendEvent(new MPipeChangedEvent(pipe_));
}

// An empty network counts as fully selected.
int MPipeNetwork::AreAllPathsSelected() const {
  for (MPipePath* path : paths_)
    if (!path->IsSelected()) return 0;
  return 1;
}

int MPipeNetwork::IsAnyPathActive() const {
  for (MPipePath* path : paths_)
    if (path->IsActive()) return 1;
  return 0;
}

int MPipeNetwork::HitTest(const MPoint& point) const {
  for (MPipePath* path : paths_)
    if (path->HitTest(point)) return 1;
  return 0;
}

int MPipeNetwork::HitTestBox(const MBBox& box) const {
  for (MPipePath* path : paths_)
    if (path->HitTestBox(box)) return 1;
  return 0;
}

int MPipeNetwork::ArrowHitTest(const MPoint& point) const {
  for (MPipePath* path : paths_)
    if (path->ArrowHitTest(point)) return 1;
  return 0;
}

// Writes to point only when it returns 1.
int MPipeNetwork::FindEndPoint(int fromModule, const char* fromPort, int toModule, const char* toPort,
                               MPoint* point) const {
  for (MPipePath* path : paths_) {
    MPort* from = path->GetFromPort();
    MPort* to = path->GetToPort();
    if (!from || !to || !from->GetModule() || !to->GetModule()) continue;
    if (from->GetModule()->GetModuleId() == fromModule && IMPSameName(from->GetName(), fromPort) &&
        to->GetModule()->GetModuleId() == toModule && IMPSameName(to->GetName(), toPort)) {
      *point = path->GetEndPointBack();
      return 1;
    }
  }
  return 0;
}
