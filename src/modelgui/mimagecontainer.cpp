// The images and their queue of scaled copies, nearest-pixel scaling, the
// replacement colour applied to every copy, and the container's register
// of base images by name.
#include "modelgui/mimagecontainer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdbfrmts/registration.h"
#include "base/low/cchcache.h"
#include "base/low/debug.h"
#include "gearkit/iconmanager.h"
#include "modelgui/mdrawprims.h"
#include "wux/image.h"

namespace {

MImageContainer* gContainer = nullptr;

// How much darker the highlighted twin of a copy is.
const int kDarkenAmount = 80;

// Adding 0.5 before the cast rounds to the nearest pixel: 15 at scale 0.5 gives 8. A small enough
// product gives 0, which Scale refuses.
int RoundedSize(int base, double scale) { return static_cast<int>(base * scale + 0.5); }

}  // namespace

MImageContainer* MGetImageContainer() { return gContainer; }
void MSetImageContainer(MImageContainer* container) { gContainer = container; }

// Scale 1.0 means the registered size, not the picture's own: a 64x64 picture registered as 32x32
// is queued as 32x32. The picture itself is kept unscaled as the source of later copies.
MImage::MImage(const char* name, WUXImage* picture, int width, int height)
    : name_(strdup(name ? name : "")), base_(picture), width_(width), height_(height) {
  MakeCopy(1.0, width, height, 0);
}

MImage::~MImage() {
  for (int i = 0; i < count_; ++i) {
    Entry& e = queue_[(oldest_ + i) % kQueueSize];
    delete e.image;
    delete e.darkened;
  }
  delete base_;
  std::free(name_);
}

double MImage::GetQueuedScale(int fromOldest) const {
  return fromOldest >= 0 && fromOldest < count_ ? queue_[(oldest_ + fromOldest) % kQueueSize].scale : 0.0;
}

// Scales from the untouched base picture, so neither scaling losses nor earlier replacement
// colours build up. The queue owns both the copy and its twin; the pointer returned is only lent
// and dies when the entry is pushed out. Null, with nothing queued, when Scale refuses.
WUXImage* MImage::MakeCopy(double scale, int width, int height, int darkened) {
  WUXImage* copy = Scale(base_, width, height);
  if (!copy) return nullptr;
  ReplaceColour(copy, toReplace_, current_);
  WUXImage* dark = DarkenImage(copy, kDarkenAmount);
  // A full ring gives up its oldest entry first. With oldest_ at 3, slot 3 is freed, oldest_
  // becomes 4 and count_ 9, so the new entry goes to (4 + 9) % 10 = 3, the freed slot.
  if (count_ == kQueueSize) {
    delete queue_[oldest_].image;
    delete queue_[oldest_].darkened;
    oldest_ = (oldest_ + 1) % kQueueSize;
    --count_;
  }
  queue_[(oldest_ + count_) % kQueueSize] = Entry{scale, copy, dark};
  ++count_;
  return darkened ? dark : copy;
}

// Searches from the oldest entry on, and the first close one wins. With 1.0 queued, 1.08 reuses
// that copy and so does 0.995, but 0.95 has a new one made, so a reused copy is hardly ever larger
// than asked for.
WUXImage* MImage::GetImage(double scale, int darkened) {
  WUXImage* found = nullptr;
  for (int i = 0; i < count_ && !found; ++i) {
    const Entry& e = queue_[(oldest_ + i) % kQueueSize];
    // A request a little above a queued scale reuses the smaller copy.
    if ((scale >= e.scale && scale - e.scale <= 0.1) || std::fabs(scale - e.scale) < 0.01)
      found = darkened ? e.darkened : e.image;
  }
  if (!found) found = MakeCopy(scale, RoundedSize(width_, scale), RoundedSize(height_, scale), darkened);
  if (GetDebugMode() > 2) {
    std::string text = "QUEUE CONTENTS: ";
    char one[32];
    for (int i = 0; i < count_; ++i) {
      std::snprintf(one, sizeof one, "%5.1f", GetQueuedScale(i));
      text += one;
    }
    DebugOver(3, "%s\n", text.c_str());
  }
  return found;
}

// The caller owns the result, which is why an equal size still gives a new image. Formats other
// than RGB and sizes below 1 give null.
WUXImage* MImage::Scale(const WUXImage* picture, int width, int height) {
  if (!picture || width <= 0 || height <= 0 || picture->GetFormat() != WUXImageRGB) return nullptr;
  const int pw = picture->GetXSize(), ph = picture->GetYSize();
  if (pw == width && ph == height) return new WUXImage(*picture);
  auto* scaled = new WUXImage(WUXImageRGB, width, height, nullptr, nullptr, nullptr, 0);
  const unsigned char* from[3] = {picture->GetRedData(), picture->GetGreenData(), picture->GetBlueData()};
  unsigned char* to[3] = {scaled->GetRedData(), scaled->GetGreenData(), scaled->GetBlueData()};
  for (int i = 0; i < height; ++i) {
    // Truncation picks the source row: row 3 of 16 taken from 32 rows reads row 6. The 64-bit
    // product keeps large images from overflowing.
    int sy = static_cast<int>(static_cast<int64_t>(i) * ph / height);
    if (sy >= ph) sy = ph - 1;
    for (int j = 0; j < width; ++j) {
      int sx = static_cast<int>(static_cast<int64_t>(j) * pw / width);
      if (sx >= pw) sx = pw - 1;
      for (int c = 0; c < 3; ++c)
        to[c][static_cast<int64_t>(i) * width + j] = from[c][static_cast<int64_t>(sy) * pw + sx];
    }
  }
  return scaled;
}

// Changes the pixels in place, and only where all three channels match exactly; near shades stay.
void MImage::ReplaceColour(WUXImage* image, const XOMColor& from, const XOMColor& to) {
  if (!image || image->GetFormat() != WUXImageRGB) return;
  if (from.GetRed() == to.GetRed() && from.GetGreen() == to.GetGreen() && from.GetBlue() == to.GetBlue()) return;
  unsigned char *r = image->GetRedData(), *g = image->GetGreenData(), *b = image->GetBlueData();
  const int64_t n = static_cast<int64_t>(image->GetXSize()) * image->GetYSize();
  for (int64_t i = 0; i < n; ++i)
    if (r[i] == from.GetRed() && g[i] == from.GetGreen() && b[i] == from.GetBlue()) {
      r[i] = static_cast<unsigned char>(to.GetRed());
      g[i] = static_cast<unsigned char>(to.GetGreen());
      b[i] = static_cast<unsigned char>(to.GetBlue());
    }
}

// Only notes the colour; queued copies change in RecolourQueue. One step of history is kept, so
// RecolourQueue has to run between two calls, or previous_ no longer names the colour the queued
// pixels have.
void MImage::SetReplacementColour(const XOMColor& colour) {
  previous_ = current_;
  current_ = colour;
}

void MImage::RecolourQueue() {
  if (previous_.GetRed() == current_.GetRed() && previous_.GetGreen() == current_.GetGreen() &&
      previous_.GetBlue() == current_.GetBlue())
    return;
  for (int i = 0; i < count_; ++i) {
    Entry& e = queue_[(oldest_ + i) % kQueueSize];
    ReplaceColour(e.image, previous_, current_);
    // The twin is rebuilt from the recoloured copy because its darkened pixels no longer equal
    // previous_. Darkened pointers handed out earlier end here, while plain copies keep their
    // address.
    delete e.darkened;
    e.darkened = DarkenImage(e.image, kDarkenAmount);
  }
}

MImageContainer::MImageContainer() { ImageRegister(); }

MImageContainer::~MImageContainer() {
  if (cache_) CCHDeleteCache(cache_);
  images_.DestroyContents();
  if (gContainer == this) gContainer = nullptr;
}

int MImageContainer::AddBaseImage(const char* name, const char* fileName, int width, int height,
                                  const XOMColor* replace, const XOMColor* with) {
  // Testing the name first saves loading a file in vain, and guarantees that the overload called
  // below takes the picture over.
  if (!name || GetBaseImage(name)) return 0;
  WUXImage* picture = replace && with ? PrepareIconRecolored(fileName, replace, with) : PrepareIcon(fileName);
  if (!picture) {
    DebugOver(2, "<MImageContainer::AddBaseImage>: Failed to prepare icon file, %s.\n", fileName ? fileName : "");
    // All three bytes hold 190 (0xBEBEBE), so the grey is the same in either channel order.
    picture = CreateSolidImage(width, height, 190 | (190 << 8) | (190 << 16));
  }
  return AddBaseImage(name, picture, width, height);
}

// images_ holds the images for their destruction, while the cache, made at the first addition,
// only finds them by name.
int MImageContainer::AddBaseImage(const char* name, WUXImage* picture, int width, int height) {
  if (!name || GetBaseImage(name)) return 0;
  auto* image = new MImage(name, picture, width, height);
  images_.Add(image);
  if (!cache_) cache_ = CCHCreateCache(50, CCH_KEY_TEXT | CCH_KEEP_VALUES, nullptr, nullptr);
  CCHUpdate(cache_, name, image);
  return 1;
}

MImage* MImageContainer::GetBaseImage(const char* name) const {
  return cache_ && name ? static_cast<MImage*>(CCHFind(cache_, name)) : nullptr;
}

// The image stays the property of the queue it came from. Null for an unknown name.
WUXImage* MImageContainer::GetImage(const char* name, double scale, int darkened) {
  MImage* image = GetBaseImage(name);
  return image ? image->GetImage(scale, darkened) : nullptr;
}

void MImageContainer::SetReplacementColour(const char* name, const XOMColor& colour) {
  if (MImage* image = GetBaseImage(name)) image->SetReplacementColour(colour);
}

void MImageContainer::ApplyReplacementColour(const char* name) {
  if (MImage* image = GetBaseImage(name)) image->RecolourQueue();
}
