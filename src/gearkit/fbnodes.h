// The nodes of the File Utility's tree: one per file, layer-type group,
// channel, segment and the data under them, each reading its own texts
// and tables from the data file on demand.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"

class FBPanelViews;

// The base of every node: the owner panel, the file (not owned), the
// label, the parent and the children (not owned by the node either).
class FBNode : public XOMEvObject {
 public:
  FBNode(FBPanelViews* panel, FILE* file, const char* label = nullptr);
  ~FBNode() override;
  const char* GetClassName() const override { return "FBNode"; }

  virtual int GetNodeType() const { return 0; }
  virtual int IsLeaf() const { return 0; }
  virtual void Select();
  virtual void Read() { read = 1; }
  virtual const char* GetBitmapName() const { return "fb_red.bmp"; }

  void AddChild(FBNode* child);
  FBNode* FindChild(int nodeType) const;
  void RemoveChild(FBNode* child);
  int ChildCount() const { return children.GetCount(); }
  FBNode* ChildAt(int index) const { return static_cast<FBNode*>(children[index]); }
  FBNode* GetParent() const { return parent; }

  const char* GetText() const { return label.empty() ? secondary.c_str() : label.c_str(); }
  int IsWritable() const;
  int IsRead() const { return read; }
  FILE* GetFile() const { return file; }
  FBPanelViews* GetPanel() const { return panel; }

 protected:
  // Reads the node once before its view is shown.
  void ReadIfNeeded() {
    if (!read) Read();
  }

  FBPanelViews* panel;
  FILE* file;
  std::string label;
  std::string secondary = " ";
  FBNode* parent = nullptr;
  XOMArray children;
  int read = 0;
};

class FBFileNode : public FBNode {
 public:
  FBFileNode(FBPanelViews* panel, FILE* file);
  const char* GetClassName() const override { return "FBFileNode"; }
  int GetNodeType() const override { return 1; }
  void Select() override;
  void Read() override;
  const char* GetBitmapName() const override { return "fb_file.bmp"; }

  std::string fileType, imagery, dbLayout, version, fileSize, created, updated, identification, facility, description1,
      description2;
};

class FBLayerTypeNode : public FBNode {
 public:
  FBLayerTypeNode(FBPanelViews* panel, FILE* file, int layerType);
  const char* GetClassName() const override { return "FBLayerTypeNode"; }
  int GetNodeType() const override { return 2; }
  void Select() override;
  const char* GetBitmapName() const override;
  int GetLayerType() const { return layerType; }

 private:
  int layerType;
};

class FBRasterLayerNode : public FBNode {
 public:
  FBRasterLayerNode(FBPanelViews* panel, FILE* file, int channel);
  const char* GetClassName() const override { return "FBRasterLayerNode"; }
  int GetNodeType() const override { return 3; }
  void Select() override;
  void Read() override;
  const char* GetBitmapName() const override { return "fb_raste.bmp"; }
  const char* GetLockingText() const;

  int channel;
  int writeLocked = 0;
  std::string size, type, description, created, updated;
};

class FBHistoryNode : public FBNode {
 public:
  FBHistoryNode(FBPanelViews* panel, FILE* file, int channelFlag, int number);
  const char* GetClassName() const override { return "FBHistoryNode"; }
  int GetNodeType() const override { return 4; }
  void Select() override;
  void Read() override;
  const char* GetBitmapName() const override { return "fb_cyan.bmp"; }

  int channelFlag, number;
  std::vector<std::string> lines;
};

class FBSegmentLayerNode : public FBNode {
 public:
  FBSegmentLayerNode(FBPanelViews* panel, FILE* file, int layerType, int segment);
  const char* GetClassName() const override { return "FBSegmentLayerNode"; }
  int GetNodeType() const override { return 5; }
  void Select() override;
  void Read() override;
  const char* GetBitmapName() const override;
  const char* GetSegmentTypeName() const;

  int layerType, segment;
  int typeRow, nameRow;
  std::string description, name, size, type, created, updated;
};

class FBMetaDataNode : public FBNode {
 public:
  FBMetaDataNode(FBPanelViews* panel, FILE* file, int layerType, int number);
  const char* GetClassName() const override { return "FBMetaDataNode"; }
  int GetNodeType() const override { return 6; }
  void Select() override;
  void Read() override;
  const char* GetBitmapName() const override { return "fb_cyan.bmp"; }

  int layerType, number;
  std::vector<std::string> keys, values;
};

// The classic point set of a GCP segment. Arrays hold as many points as
// the segment has. The classic form writes at most kCapacity points, so a
// larger set is shown read-only and never written back cut short.
class FBGCPSegmentDataNode : public FBNode {
 public:
  FBGCPSegmentDataNode(FBPanelViews* panel, FILE* file, int segment);
  const char* GetClassName() const override { return "FBGCPSegmentDataNode"; }
  int GetNodeType() const override { return 7; }
  void Select() override;
  void Read() override;
  const char* GetBitmapName() const override { return "fb_cyan.bmp"; }
  // Writes the node's points and texts to the segment: 1, or 0 when the
  // set is not editable or the data layer refused.
  int Write();
  int IsEditable() const { return IsWritable() && count <= kCapacity; }

  enum { kCapacity = 256, kTextSize = 20 };
  int segment;
  int count = 0;
  char rasterGeosys[kTextSize + 1] = {}, groundGeosys[kTextSize + 1] = {};
  char rasterElevationUnit[kTextSize + 1] = {}, groundElevationUnit[kTextSize + 1] = {};
  std::vector<int> ids;
  std::vector<double> pixel, line, rasterElevation, groundX, groundY, groundElevation;
};

// What a LUT and a PCT node share: the segment's actual type and its table
// in the classic or break-point form.
template <class Point, int TableSize>
struct FBTableData {
  int segment = 0;
  int actualType = 0;
  uint8_t table[TableSize] = {};
  int kind = 0;
  int pointCount = 0;
  std::vector<Point> points;
};

class FBLUTSegmentDataNode : public FBNode {
 public:
  FBLUTSegmentDataNode(FBPanelViews* panel, FILE* file, int segment);
  const char* GetClassName() const override { return "FBLUTSegmentDataNode"; }
  int GetNodeType() const override { return 8; }
  void Select() override;
  void Read() override;
  const char* GetBitmapName() const override { return "fb_cyan.bmp"; }

  FBTableData<GDBLutBreakPoint, 256> data;
};

class FBOrbitSegmentDataNode : public FBNode {
 public:
  FBOrbitSegmentDataNode(FBPanelViews* panel, FILE* file, int segment);
  const char* GetClassName() const override { return "FBOrbitSegmentDataNode"; }
  int GetNodeType() const override { return 9; }
  void Select() override;
  void Read() override;
  const char* GetBitmapName() const override { return "fb_cyan.bmp"; }

  int segment;
  std::vector<std::string> lines;
};

class FBPCTSegmentDataNode : public FBNode {
 public:
  FBPCTSegmentDataNode(FBPanelViews* panel, FILE* file, int segment);
  const char* GetClassName() const override { return "FBPCTSegmentDataNode"; }
  int GetNodeType() const override { return 10; }
  void Select() override;
  void Read() override;
  const char* GetBitmapName() const override { return "fb_cyan.bmp"; }

  FBTableData<GDBPctBreakPoint, 768> data;
};

class FBTextSegmentDataNode : public FBNode {
 public:
  FBTextSegmentDataNode(FBPanelViews* panel, FILE* file, int segment);
  const char* GetClassName() const override { return "FBTextSegmentDataNode"; }
  int GetNodeType() const override { return 11; }
  void Select() override;
  void Read() override;
  const char* GetBitmapName() const override { return "fb_cyan.bmp"; }
  const char* GetBuffer() const { return buffer.c_str(); }

  int segment;

 private:
  std::string buffer;
};

class FBProjectionNode : public FBNode {
 public:
  FBProjectionNode(FBPanelViews* panel, FILE* file, int layerType, int segment);
  const char* GetClassName() const override { return "FBProjectionNode"; }
  int GetNodeType() const override { return 12; }
  void Select() override;
  const char* GetBitmapName() const override { return "fb_cyan.bmp"; }

  int layerType, segment;
};

class FBRasterLinkNode : public FBNode {
 public:
  FBRasterLinkNode(FBPanelViews* panel, FILE* file, int channel);
  const char* GetClassName() const override { return "FBRasterLinkNode"; }
  int GetNodeType() const override { return 13; }
  void Select() override;
  void Read() override;
  const char* GetBitmapName() const override { return "fb_cyan.bmp"; }

  int channel;
  std::string linkFile;
  int64_t imageOffset = 0;
  int64_t pixelOffset = 0, lineOffset = 0;
  int byteSwap = 0;
  int linkChannel = 0;
  int window[4] = {};
  int isLink = 0, isDataFile = 0, rawDefinable = 1;
  std::string status;
};

class FBRasterOverviewNode : public FBNode {
 public:
  FBRasterOverviewNode(FBPanelViews* panel, FILE* file, int channel);
  const char* GetClassName() const override { return "FBRasterOverviewNode"; }
  int GetNodeType() const override { return 14; }
  void Select() override;
  void Read() override;
  const char* GetBitmapName() const override { return "fb_cyan.bmp"; }

  int channel;
  int count = 0;
  std::vector<std::string> levels;
};

// The file node's label: the file name, and "(Read-Only)" behind it when
// the handle is not open for update.
std::string BuildFileLabel(FILE* file);
// A channel's label from its number, data type, lock and description.
std::string BuildChannelLabel(int channel, int dataType, int writeLocked, const char* description);
// A segment's label from its number, layer type, name and description.
std::string ConstructLayerDesc(int segment, int layerType, const char* name, const char* description);
// The group label of a layer type ("Unknown Layers" when not listed) and
// the singular name ("" when not listed).
const char* FBLayerTypeLabel(int layerType);
const char* FBLayerTypeName(int layerType);

// The file's layout: 0 pixel, 1 line, 2 band, 3 file interleaved, 4 tiled
// (with the tile size, -1 for the default, and the compression, 0 JPEG, 1
// RLE, -1 none); -1 for an invalid handle.
int FBGetDBLayout(FILE* file, int* tileSize = nullptr, int* compression = nullptr);
// The text of a layout FBGetDBLayout gives.
std::string FBDBLayoutText(int layout, int tileSize, int compression);
// Reads (write 0) or writes (write 1) a layer's metadata. Unless hidden
// entries are shown, a read leaves out the "_" entries and a write keeps
// the stored ones in front of the given list.
std::vector<std::string> FBMetaDataIO(FILE* file, int write, int layerType, int number,
                                      const std::vector<std::string>& list, int showHidden);
// The history records of a channel (channelFlag 1) or segment of a native
// file, in record order, without the empty ones.
std::vector<std::string> FBReadHistory(FILE* file, int number, int channelFlag);

// Builds the tree of an open file as the File Utility shows it: the file
// node with its groups, layers and their data nodes, in file order. The
// georeferencing group lists its segments only for native files and when
// asked to.
FBFileNode* FBBuildFileTree(FBPanelViews* panel, FILE* file, int showGeoSegments);
// Deletes a node and everything under it, children first.
void FBDeleteTree(FBNode* node);
