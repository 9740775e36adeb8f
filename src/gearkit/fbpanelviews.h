// The File Utility's main panel as its tree nodes see it: the view
// operations a selected node asks for, one per kind of node.
#pragma once

class FBNode;
class FBFileNode;
class FBLayerTypeNode;
class FBRasterLayerNode;
class FBHistoryNode;
class FBSegmentLayerNode;
class FBMetaDataNode;
class FBGCPSegmentDataNode;
class FBLUTSegmentDataNode;
class FBOrbitSegmentDataNode;
class FBPCTSegmentDataNode;
class FBTextSegmentDataNode;
class FBProjectionNode;
class FBRasterLinkNode;
class FBRasterOverviewNode;

// Each view operation shows the information view of the node it is given;
// a panel that has no view for a kind leaves the operation as it is here.
class FBPanelViews {
 public:
  virtual ~FBPanelViews() = default;

  virtual void ShowFileTView(FBFileNode*) {}
  virtual void ShowLayerTypeTView(FBLayerTypeNode*) {}
  virtual void ShowRasterLayerTView(FBRasterLayerNode*) {}
  virtual void ShowHistoryTView(FBHistoryNode*) {}
  virtual void ShowSegmentLayerTView(FBSegmentLayerNode*) {}
  virtual void ShowMetaDataTView(FBMetaDataNode*) {}
  virtual void ShowGCPSegmentDataTView(FBGCPSegmentDataNode*) {}
  virtual void ShowLUTSegmentDataTView(FBLUTSegmentDataNode*) {}
  virtual void ShowOrbitSegmentDataTView(FBOrbitSegmentDataNode*) {}
  virtual void ShowPCTSegmentDataTView(FBPCTSegmentDataNode*) {}
  virtual void ShowTextSegmentDataTView(FBTextSegmentDataNode*) {}
  virtual void ShowProjectionTView(FBProjectionNode*) {}
  virtual void ShowRasterLinkTView(FBRasterLinkNode*) {}
  virtual void ShowRasterOverviewTView(FBRasterOverviewNode*) {}
};
