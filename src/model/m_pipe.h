// A pipe carries the layers of one output port to the input ports of other
// modules and keeps them as its cache between runs.
#pragma once

#include "base/xom/events.h"

#include <cstdio>
#include <vector>

#include "model/m_bbox.h"

class MModel;
class MPipeNetwork;
class MPort;
class PTNSubTree;

class MPipe : public XOMEvObject {
 public:
  MPipe(MModel* model, int pipeId, MPort* incoming, MPort* outgoing);
  MPipe(MModel* model, const PTNSubTree* tree);
  ~MPipe() override;

  const char* GetClassName() const override { return "MPipe"; }
  int Validate() const override;
  PTNSubTree* Serialize() const;
  void Initialize(const PTNSubTree* tree);

  MModel* GetModel() const { return model_; }
  void SetModel(MModel* model) { model_ = model; }
  int GetPipeId() const { return pipeId_; }
  MPort* GetIncomingPort() const { return incoming_; }
  MPort* GetOutgoingPort(int index) const;
  int GetOutgoingPortCount() const { return static_cast<int>(outgoing_.size()); }
  void CollectOutgoingPorts(XOMArray& into) const;
  void AddOutgoingPort(MPort* port, int send);
  void RemovePort(MPort* port);
  void RemoveSelectedPorts();
  int GetPortDataType() const { return type_; }
  void SetPortDataType(int type);
  int IsFat() const { return fat_; }
  int IsInvalid() const { return invalid_; }
  void SetInvalid(int flag);
  // Paths read this flag when they route and when they are hit-tested. With it off, the end stub
  // shrinks from 38 to 15, or from 44 to 18 on a fat pipe.
  int HasArrow() const { return arrow_; }
  // Whether the canvas marks the pipe's cache on its routes.
  int HasCacheMarker() const { return cacheMarker_; }
  void SetCacheMarker(int flag) { cacheMarker_ = flag; }
  // Only stores the flag. Arrow hit tests follow it at once, but the vertices keep their old end
  // stub until the paths are recomputed, as MPipeNetwork::Update does.
  void SetArrow(int flag) { arrow_ = flag; }
  MPipeNetwork* GetNetwork() const { return network_; }
  const MBBox& GetBBox() const { return box_; }

  // The layer cache.
  void ClearLayers();
  int SetLayer(FILE* fp, int number, int type, int index);
  int GetLayerCount() const { return static_cast<int>(files_.size()); }
  FILE* GetLayerFile(int i) const;
  int GetLayerNumber(int i) const;
  int GetLayerType(int i) const;
  // Layers that are present but stale do not count; for those, BuildNodes falls back to the layer
  // count of the incoming port.
  int HasValidData() const { return GetLayerCount() > 0 && !stale_; }
  int IsStale() const { return stale_; }
  void SetStale(int flag);
  void CopyFromPort();
  int SetupCacheFromPort();

  // Drawing and picking.
  void UpdateRoute();
  void SelectAll(int flag);
  int SelectAt(const MPoint& point, int activeOnly);
  void SetHighlighted(int flag);
  int HitTest(const MPoint& point) const;
  int HitTestBox(const MBBox& box) const;
  int ArrowHitTest(const MPoint& point) const;
  int AreAllPathsSelected() const;
  int IsAnyPathActive() const;
  MPoint GetArrowCenter() const;
  int GetEndPoint(int fromModule, const char* fromPort, int toModule, const char* toPort, MPoint* point) const;
  void SetLabelOrigin(const MPoint& point);
  const MBBox& GetLabelBox() const { return labelBox_; }

  static int ConvertStringToPortDataType(const char* name);

 private:
  void Connect();
  void Disconnect();
  void DropOutgoing(MPort* port);
  static void CachedChangedCB(XOMEvent* event);
  void StopWatchingUpstream();
  static void UpstreamChangedCB(XOMEvent* event);

  MModel* model_;
  // The network's constructor reads the ports and the fat and arrow flags back from the pipe, so
  // these need their values before it is created.
  MPipeNetwork* network_ = nullptr;
  MBBox box_;
  MBBox labelBox_{0, 0, 1, 1};
  int pipeId_ = -1;
  MPort* incoming_ = nullptr;
  // The module the upstream callback is registered on.
  XOMEvObject* watched_ = nullptr;
  // The order here becomes the order of the paths when a network is built.
  std::vector<MPort*> outgoing_;
  int type_ = 1;
  // An MPipePath takes its sizes from this flag once, in its constructor, so a later change
  // reaches only paths made afterwards, while BuildNodes reads it on every build.
  int fat_ = 0;
  int invalid_ = 0;
  int destroying_ = 0;
  int arrow_ = 1;
  int cacheMarker_ = 1;
  // Starts set, so a new pipe reports no valid data until the flag is cleared, even if layers have
  // been stored.
  int stale_ = 1;
  std::vector<FILE*> files_;
  std::vector<int> numbers_;
  std::vector<int> types_;
};
