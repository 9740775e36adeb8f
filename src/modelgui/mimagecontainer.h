// The editor's store of small images (module icons, port bitmaps, status
// images): each kept once under a name at its registered size, and handed
// out scaled to the canvas zoom with a darkened twin for highlighting. The
// scaled copies of an image are kept in a short queue so that redrawing at
// a steady zoom scales nothing.
#pragma once

#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"

struct CCHCache;
class WUXImage;

class MImage : public XOMObject {
 public:
  enum { kQueueSize = 10 };
  // Takes the picture over; the first copy, at scale 1.0, is made here.
  MImage(const char* name, WUXImage* picture, int width, int height);
  ~MImage() override;
  MImage(const MImage&) = delete;
  MImage& operator=(const MImage&) = delete;
  const char* GetClassName() const override { return "MImage"; }

  const char* GetName() const { return name_; }
  WUXImage* GetBaseImage() const { return base_; }
  int GetBaseWidth() const { return width_; }
  int GetBaseHeight() const { return height_; }
  // The copy at the scale, made and queued when no queued one is close.
  WUXImage* GetImage(double scale, int darkened);
  int GetQueueCount() const { return count_; }
  double GetQueuedScale(int fromOldest) const;

  void SetReplacementColour(const XOMColor& colour);
  void RecolourQueue();

  // Nearest-neighbour scaling; a new image, null for a null picture.
  static WUXImage* Scale(const WUXImage* picture, int width, int height);
  static void ReplaceColour(WUXImage* image, const XOMColor& from, const XOMColor& to);

 private:
  struct Entry {
    double scale;
    WUXImage* image;
    WUXImage* darkened;
  };
  WUXImage* MakeCopy(double scale, int width, int height, int darkened);

  char* name_ = nullptr;
  WUXImage* base_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  Entry queue_[kQueueSize] = {};
  int count_ = 0;
  int oldest_ = 0;
  XOMColor toReplace_{255, 255, 255};
  XOMColor previous_{255, 255, 255};
  XOMColor current_{255, 255, 255};
};

class MImageContainer : public XOMEvObject {
 public:
  MImageContainer();
  ~MImageContainer() override;
  MImageContainer(const MImageContainer&) = delete;
  MImageContainer& operator=(const MImageContainer&) = delete;
  const char* GetClassName() const override { return "MImageContainer"; }

  // 0 when the name is held already. A file that cannot be loaded gives a
  // grey (190, 190, 190) picture of the registered size.
  int AddBaseImage(const char* name, const char* fileName, int width, int height, const XOMColor* replace = nullptr,
                   const XOMColor* with = nullptr);
  // Takes the picture over when it returns 1; 0 (the caller keeps it) when
  // the name is held.
  int AddBaseImage(const char* name, WUXImage* picture, int width, int height);
  WUXImage* GetImage(const char* name, double scale, int darkened);
  MImage* GetBaseImage(const char* name) const;
  void SetReplacementColour(const char* name, const XOMColor& colour);
  void ApplyReplacementColour(const char* name);

 private:
  XOMArray images_;
  CCHCache* cache_ = nullptr;
};

// The editor's single container, made and deleted by ModelApp; null while
// there is none.
MImageContainer* MGetImageContainer();
void MSetImageContainer(MImageContainer* container);
