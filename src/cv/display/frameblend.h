// The mix of two rendered frames, written straight in the pixel layout of
// the display so that the toolkit draws it without converting it. One class
// per layout: 24-, 16- and 32-bit direct colour, and three planes for every
// other layout. The planes belong to the blend strategy.
#pragma once

#include <cstdint>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

struct PMHPreferPixmap;
class TYRNBlendStrategy;
class WUXImage;

class ZYQ_API TYRNBitBlits : public TYRNObject {
 public:
  TYRNBitBlits(TYRNObject* parent, const char* name, const PMHPreferPixmap* layout);
  const char* GetClassName() const override { return "TYRNBitBlits"; }
  // Composes the stored planes and draws them through the parent blend
  // strategy.
  virtual void Compose() = 0;
  const PMHPreferPixmap* GetLayout() const { return layout; }

 protected:
  const PMHPreferPixmap* layout;
};

class ZYQ_API TYRNBlend : public TYRNBitBlits {
 public:
  TYRNBlend(TYRNObject* parent, const char* name, const PMHPreferPixmap* layout);
  const char* GetClassName() const override { return "TYRNBlend"; }
  void Compose() override {}
  void SetUp(unsigned char* red1, unsigned char* green1, unsigned char* blue1, unsigned char* red2,
             unsigned char* green2, unsigned char* blue2, const XOMRect* rect, double percentage);
  // The composed image of the stored planes (null when this class does not
  // match the layout); the caller deletes it, and the buffer through
  // FreeImage.
  virtual WUXImage* MakeImage() { return nullptr; }
  static void FreeImage(WUXImage* image);

 protected:
  // Sends the image to the parent strategy and frees it.
  void Draw(WUXImage* image);
  unsigned char* planes[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  XOMRect rect{-1, -1, -1, -1};
  double percentage = 0;
};

// Packed direct-colour pixels of bytesPerPixel (2, 3 or 4).
class ZYQ_API TYRNBlendPacked : public TYRNBlend {
 public:
  TYRNBlendPacked(TYRNObject* parent, const char* name, const PMHPreferPixmap* layout, int bytesPerPixel);
  void Compose() override;
  WUXImage* MakeImage() override;

 private:
  int bytes;
};

class ZYQ_API TYRNBlend24Bit : public TYRNBlendPacked {
 public:
  TYRNBlend24Bit(TYRNObject* parent, const char* name, const PMHPreferPixmap* layout);
  const char* GetClassName() const override { return "TYRNBlend24Bit"; }
};

class ZYQ_API TYRNBlend16Bit : public TYRNBlendPacked {
 public:
  TYRNBlend16Bit(TYRNObject* parent, const char* name, const PMHPreferPixmap* layout);
  const char* GetClassName() const override { return "TYRNBlend16Bit"; }
};

class ZYQ_API TYRNBlend32Bit : public TYRNBlendPacked {
 public:
  TYRNBlend32Bit(TYRNObject* parent, const char* name, const PMHPreferPixmap* layout);
  const char* GetClassName() const override { return "TYRNBlend32Bit"; }
};

class ZYQ_API TYRNBlendOther : public TYRNBlend {
 public:
  TYRNBlendOther(TYRNObject* parent, const char* name, const PMHPreferPixmap* layout);
  const char* GetClassName() const override { return "TYRNBlendOther"; }
  void Compose() override;
  WUXImage* MakeImage() override;
};

// The blend object for the layout, a child of parent under the layout's
// name ("24BitBlend", "16BitBlend", "32BitBlend" or "OtherBitBlend").
ZYQ_API TYRNBlend* TYRNCreateBlend(TYRNObject* parent, const PMHPreferPixmap* layout);
