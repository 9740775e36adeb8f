// The drawn geometry of a pipe: one orthogonal route per outgoing port,
// its hit boxes and arrow head, and the junction nodes where the routes of
// a fan-out part.
#pragma once

#include "base/xom/object.h"

#include <vector>

#include "model/m_bbox.h"
#include "model/m_point.h"

class MPipe;
class MPort;
class MPipePath;

// Routes from the anchor p on side ds to the anchor q on side de with the
// given stubs (sides as the port areas give them); at most six vertices.
void MRoutePipe(const MPoint& p, int ds, const MPoint& q, int de, int startStub, int endStub,
                std::vector<MPoint>& vertices);

class MPipePath : public XOMObject {
 public:
  MPipePath(MPipe* pipe, MPort* from, MPort* to);
  const char* GetClassName() const override { return "MPipePath"; }

  void Recompute();
  // Routes between anchors directly, for a path whose ports are not
  // placed by modules.
  void ComputeFrom(const MPoint& p, int ds, const MPoint& q, int de);
  int HitTest(const MPoint& point) const;
  int HitTestBox(const MBBox& box) const;
  int ArrowHitTest(const MPoint& point) const;
  MPoint GetEndPointBack() const;

  MPort* GetFromPort() const { return from_; }
  MPort* GetToPort() const { return to_; }
  int GetVertexCount() const { return static_cast<int>(vertices_.size()); }
  const MPoint& GetVertex(int i) const { return vertices_[i]; }
  const MBBox& GetSegmentBox(int i) const { return segmentBoxes_[i]; }
  const MBBox& GetVertexBox(int i) const { return vertexBoxes_[i]; }
  const MBBox& GetArrowBox() const { return arrowBox_; }
  const MBBox& GetBBox() const { return bbox_; }
  int IsSelected() const { return selected_; }
  void SetSelected(int flag) { selected_ = flag; }
  int IsActive() const { return active_; }
  void SetActive(int flag) { active_ = flag; }

 private:
  int HasArrow() const;
  void ComputePath();
  void FinishBoxes();
  void ComputeSegmentBoxes();
  void ComputeVertexBoxes();
  void ComputeArrowBox();
  void UpdateBBox();

  MPipe* pipe_;
  MPort* from_;
  MPort* to_;
  // Kept between computations so that a move reuses their storage.
  std::vector<MPoint> vertices_;
  std::vector<MBBox> segmentBoxes_;
  std::vector<MBBox> vertexBoxes_;
  int selected_ = 0;
  int active_ = 1;
  MBBox arrowBox_;
  MBBox bbox_;
  int halfThickness_, vertexWidth_, vertexHeight_, arrowLength_, arrowHalfWidth_, arrowOffset_, startStub_, endStub_;
};

class MPipeNode {
 public:
  void Reset(const MPoint& point);
  void AddDirection(const MPoint& neighbour);
  int LiesOnSegment(MPipePath* path, int a, int b);
  void AddPath(MPipePath* path);
  void ComputeShape(int fat);
  int GetPathCount() const { return static_cast<int>(paths_.size()); }
  MPipePath* GetPath(int i) const { return paths_[i]; }
  const MPoint& GetPoint() const { return point_; }
  const MBBox& GetBBox() const { return box_; }
  int GetKind() const { return kind_; }
  int GetOrientation() const { return orientation_; }

 private:
  MPoint point_;
  MBBox box_;
  int kind_ = 1;
  int orientation_ = 0;
  int value_ = -1;
  int left_ = 0, right_ = 0, up_ = 0, down_ = 0;
  std::vector<MPipePath*> paths_;
};

class MPipeNetwork : public XOMObject {
 public:
  explicit MPipeNetwork(MPipe* pipe);
  ~MPipeNetwork() override;
  const char* GetClassName() const override { return "MPipeNetwork"; }

  MPipePath* AddPath(MPort* to);
  void DeletePipePath(MPipePath* path);
  void RemoveOutgoingPort(MPort* port);
  MPipePath* GetPath(int index, int drawingOrder) const;
  int GetPathCount() const { return static_cast<int>(paths_.size()); }
  MPipeNode* GetNode(int index);
  int GetNodeCount() const { return nodeCount_; }
  const MBBox& GetBBox() const { return bbox_; }

  void Update();
  void SelectAll(int flag);
  int SelectAt(const MPoint& point, int activeOnly);
  void SetHighlighted(int flag);
  int AreAllPathsSelected() const;
  int IsAnyPathActive() const;
  int HitTest(const MPoint& point) const;
  int HitTestBox(const MBBox& box) const;
  int ArrowHitTest(const MPoint& point) const;
  int FindEndPoint(int fromModule, const char* fromPort, int toModule, const char* toPort, MPoint* point) const;
  void BuildNodes();

 private:
  MPipeNode& NewNode(const MPoint& point);
  MPipeNode* NodeAt(const MPoint& point);

  MPipe* pipe_;
  MBBox bbox_;
  std::vector<MPipePath*> paths_;
  std::vector<MPipePath*> drawOrder_;
  int highlight_ = 1;
  // Nodes are recycled: the first nodeCount_ are in use.
  std::vector<MPipeNode> nodes_;
  int nodeCount_ = 0;
};
