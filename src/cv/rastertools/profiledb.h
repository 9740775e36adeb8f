// The profile of one raster map layer along a line drawn in the viewer:
// the pixels the line crosses, their map positions and distances, and each
// channel's value there with its display settings. One per map layer, the
// layer's child "TYRNProfileDB"; the profile views read it and follow its
// change events.
#pragma once

#include <cstdio>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/color.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBVertex;
class TYRNMapArea;
class TYRNMapLayer;
class TYRNMapVectorLayer;
class TYRNRasterLayer;
class XOMEvent;

struct ZYQ_API ProfileChannelRecord {
  int shown = 1;
  XOMColor colour;
  int dataType = 1;
  char label[16] = {};
  std::vector<double> values;
  void SetColour(const XOMColor& c) { colour.SetRGB(c.GetRed(), c.GetGreen(), c.GetBlue()); }
};

struct ZYQ_API ProfileSample {
  char label[16] = {};
  double pixel = 0;
  double line = 0;
  double pieceLength = 0;
  double mapX = 0;
  double mapY = 0;
  double distance = 0;
  void GetMapXY(double* x, double* y) const {
    *x = mapX;
    *y = mapY;
  }
  void SetMapXY(double x, double y) {
    mapX = x;
    mapY = y;
  }
};

// A pixel a polyline in raster coordinates crosses: its centre and the
// length of the line inside it, in pixels.
struct ProfileTracedPixel {
  double pixel;
  double line;
  double pieceLength;
};
// The pixels of the polyline in order, each once where two segments meet;
// a Bresenham walk of each segment between the pixels of its ends.
ZYQ_API std::vector<ProfileTracedPixel> TracePolylinePixels(const double* xs, const double* ys, int count);

class ZYQ_API TYRNProfileDB : public TYRNObject {
 public:
  explicit TYRNProfileDB(TYRNMapLayer* layer);
  ~TYRNProfileDB() override;
  const char* GetClassName() const override { return "TYRNProfileDB"; }

  static TYRNProfileDB* GetOrCreate(TYRNMapLayer* layer);
  static TYRNProfileDB* Acquire(TYRNObject* layer);
  static void Release(TYRNObject* layer);

  void SetDistanceAxis(int flag);
  void SetCurrentChannel(int index);
  void SetChannelShown(int index, int flag);
  int IsChannelShown(int index) const;
  ProfileChannelRecord* GetChannelRecord(int index);
  double GetChannelMinimum(int index) const;
  double GetChannelMaximum(int index) const;
  double GetChannelMean(int index) const;
  double GetChannelLineIntegral(int index) const;
  int GetGeosysKind() const;
  FILE* GetFileHandle() const;
  GDBLayer_t* GetProfileLayerHandle() const;

  int GetChannelCount() const { return channelCount; }
  int GetSampleCount() const { return sampleCount; }
  const ProfileSample* GetSample(int index) const;
  const std::vector<int>& GetOrder() const { return order; }
  int GetDistanceAxis() const { return distanceAxis; }
  int GetCurrentChannel() const { return currentChannel; }
  int GetUserCount() const { return userCount; }
  TYRNMapLayer* GetLayer() const { return layer; }
  TYRNMapVectorLayer* GetProfileLayer() const { return profileLayer; }
  int GetShapeId() const { return shapeId; }
  TYRNRasterLayer* GetChannel(int index) const;

  // A profile runs towards larger x, then larger y: the vertices are
  // reversed in place when the first lies beyond the last (or, for a
  // closed line, beyond the second).
  static void OrderVertices(GDBVertex* vertices, int count);

  void Reset();
  void Rebuild();
  void ComputeSamples();
  void FollowSelection();
  void DestroyRespond();

 private:
  void CollectChannels();
  void CreateProfileLayer();
  void FreeProfile();
  void Hook();
  void Unhook(int forget);
  void LayerRemoved(int layerId);
  static void TileChangedCB(XOMEvent* event);
  static void LineChangedCB(XOMEvent* event);
  static void SelectionChangedCB(XOMEvent* event);
  static void ProfileLayerDestroyedCB(XOMEvent* event);
  static void AreaDestroyedCB(XOMEvent* event);
  static void AreaLayerRemovedCB(XOMEvent* event);

  int userCount = 0;
  TYRNMapLayer* layer = nullptr;
  int ownsProfileLayer = 0;
  TYRNMapVectorLayer* profileLayer = nullptr;
  int profileLayerId = -1;
  // The id of the line layer the database made; it alone is removed with
  // the database, never a user's layer whose line it came to follow.
  int ownedLayerId = -1;
  int shapeId = -1;
  TYRNMapArea* area = nullptr;
  std::vector<TYRNRasterLayer*> channels;
  std::vector<ProfileChannelRecord> records;
  std::vector<ProfileSample> samples;
  std::vector<int> order;
  int distanceAxis = 1;
  int currentChannel = 0;
  int channelCount = 0;
  int sampleCount = 0;
  std::vector<XOMColor> savedColours;
  std::vector<int> savedShown;
  int savedCount = 0;
  int savedCurrentChannel = 0;
  // What Hook registered with, so that Unhook reaches the same objects
  // even after the profile line moved to another layer.
  std::vector<XOMEvObject*> hookedTiles;
  XOMEvObject* hookedVector = nullptr;
  XOMEvObject* hookedSelection = nullptr;
  int destroying = 0;
};
