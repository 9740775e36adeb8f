// The image chain between the pixels read from a file and the caller's buffer: its links, their preparation
// and application, and the contrast stretch that maps 2-byte images down to 1-byte pixels window by window.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gdbfrmtsdyn/ssi/imglib.h"

namespace {

// Converts pixels from the depth an image stores to the depth its caller receives, through link
// slots held in the image record. For the mapdown, slot 0 builds a stretch table from the window's
// own pixels and slot 9 sends the pixels through that table. A load calls
// img_chain_prepare_operations, reads into the buffer and layout it returns, then calls
// img_apply_img_chain, which runs the links in rising slot order and ends the preparation. When
// the read fails, img_chain_release_work takes the place of the apply. With an empty chain the
// pixels are read straight into the caller's buffer.
int BytesOf(int bits) { return (bits - 1) / 8 + 1; }

unsigned Sample(const unsigned char* p, int bytes) {
  if (bytes == 1) return *p;
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Remaps every pixel of the window through the table; a value past its last entry takes the last entry.
int RemapThroughTable(const img_lut_desc* lut, const void* in, const img_buffer_def* inDef, void* out,
                      const img_buffer_def* outDef) {
  const unsigned last = static_cast<unsigned>(lut->entries - 1);
  for (int i = 0; i < inDef->lines; ++i) {
    const unsigned char* src = static_cast<const unsigned char*>(in) + int64_t{i} * inDef->stride * inDef->bytes;
    unsigned char* dst = static_cast<unsigned char*>(out) + int64_t{i} * outDef->stride * outDef->bytes;
    if (inDef->bytes == 2 && outDef->bytes == 1) {
      // The mapdown's own case, without the per-pixel choices below.
      for (int j = 0; j < inDef->samples; ++j) {
        uint16_t v;
        std::memcpy(&v, src + int64_t{j} * 2, 2);
        dst[j] = static_cast<unsigned char>(lut->table[v > last ? last : v] & 0xff);
      }
      continue;
    }
    for (int j = 0; j < inDef->samples; ++j) {
      unsigned v = Sample(src + int64_t{j} * inDef->bytes, inDef->bytes);
      const uint16_t entry = lut->table[v > last ? last : v];
      if (outDef->bytes == 1)
        dst[j] = static_cast<unsigned char>(entry & 0xff);
      else
        std::memcpy(dst + int64_t{j} * 2, &entry, 2);
    }
  }
  return 0;
}

// Derives the input a table needs from the output it must deliver: the same window and stride at
// the table's input depth. Returns -1 when the output is not of the table's depth, 1 when the
// depth changes and 0 when it does not, which lets the preparation choose between a separate
// output buffer and work in place.
int LutInputDefinition(const img_lut_desc* lut, const img_buffer_def* out, img_buffer_def* in) {
  if (out->bits != lut->bitsOut) return -1;
  *in = *out;
  in->bits = lut->bitsIn;
  in->bytes = BytesOf(in->bits);
  return in->bits != out->bits ? 1 : 0;
}

// Has to run after a link is set or cleared, as empty and outBits are derived from the links. The
// last remap in slot order decides outBits; a creation link makes the chain non-empty but leaves
// the depth alone.
void Recompute(img_image* img) {
  img_chain& c = img->chain;
  c.empty = 1;
  c.outBits = img->bitsPerPixel;
  for (const img_chain_link& link : c.links) {
    if (link.kind == IMG_LINK_NONE) continue;
    c.empty = 0;
    if (link.kind == IMG_LINK_REMAP) c.outBits = link.outBits;
  }
}

// Removing a creation link also removes its paired remap, which would otherwise keep pointing at
// the freed table. The pair is read before the reset wipes it, and the slot is reset before the
// recursive call.
void RemoveLink(img_image* img, int position) {
  img_chain_link& link = img->chain.links[position];
  if (link.kind == IMG_LINK_LUT_CREATE) {
    const int pair = link.pair;
    std::free(link.lut);
    link = img_chain_link{};
    if (pair >= 0 && pair < IMG_CHAIN_LINKS && pair != position) RemoveLink(img, pair);
  } else if (link.kind == IMG_LINK_REMAP) {
    // The table itself belongs to the paired creation link.
    if (link.ownsData) delete link.data;
    link = img_chain_link{};
  }
  Recompute(img);
}

// The bins the stretch counts and cuts between, of a histogram of n bins.
void StretchBins(int n, int& lo, int& hi) {
  // For n = 4096, (204.8 + 0.5) * 0.1 = 20.53 gives lo = 20 and (40550.4 + 0.5) * 0.1 = 4055.09
  // gives hi = 4055; bin hi itself is not counted.
  lo = static_cast<int>((n * 0.005 * 10 + 0.5) * 0.1);
  hi = static_cast<int>((n * 0.99 * 10 + 0.5) * 0.1);
}

// The table of a histogram whose count from bin lo up to bin hi is total.
void FillStretch(const uint32_t* histogram, int bitsIn, int bitsOut, uint64_t total, uint16_t* table) {
  const int n = 1 << bitsIn;
  int lo = 0, hi = 0;
  StretchBins(n, lo, hi);
  // A total of 10000 gives cuts of 50 and 9900 samples. A total of 0 makes both cuts 0, so neither
  // loop runs, i and j stay at lo, and the gain falls back to 1.
  const uint64_t lowCut = static_cast<uint64_t>(static_cast<double>(total) * 0.005);
  const uint64_t highCut = static_cast<uint64_t>(static_cast<double>(total) * 0.99);
  // The first step counts bin lo a second time; the sums reach the cuts by bin hi at the latest.
  uint64_t f = histogram[lo];
  int i = lo;
  while (f < lowCut && i < n) f += histogram[i++];
  int j = i;
  while (f < highCut && j < n) f += histogram[j++];
  // The gain spreads the span from i to j over the whole input range, and the shift brings the
  // result down to the output depth. With 12 bits in, 8 out, i = 100 and j = 1124, the gain is
  // 4096 / 1024 = 4: entry 612 becomes 512 * 4 = 2048, then 2048 >> 4 = 128, and entry 1120 is the
  // first to reach 255.
  const double gain = j == i ? 1.0 : static_cast<double>(n) / (j - i);
  const int shift = bitsIn - bitsOut;
  const int64_t top = (int64_t{1} << bitsOut) - 1;
  // The entries never fall as k grows (the gain is positive): 0 up to bin i, then a ramp, and once the ramp
  // reaches the top, the top to the end; only the ramp is worked out entry by entry.
  int k = std::min(n, i + 1);
  std::fill(table, table + k, uint16_t{0});
  for (; k < n; ++k) {
    int64_t v = static_cast<int64_t>((k - i) * gain);
    v = shift >= 0 ? v >> shift : v << -shift;
    v = v < 0 ? 0 : v > top ? top : v;
    table[k] = static_cast<uint16_t>(v);
    if (v == top) {
      // Steps past the entry just written so that the closing fill starts after it. If the ramp
      // never reaches the top, k ends at n and that fill covers nothing.
      ++k;
      break;
    }
  }
  std::fill(table + k, table + n, static_cast<uint16_t>(top));
}

// A histogram of 2^16 zero bins kept for the windows a thread maps down, with the bins a window counted in:
// a window's samples are far fewer than the bins, so clearing only those is cheaper than a fresh histogram.
struct WindowHistogram {
  // Must be all zero between windows: the function that counts in it clears it again before
  // returning.
  uint32_t* bins = nullptr;
  // Room for 2^16 indexes is enough, because a bin is listed when its count leaves zero and so
  // once per window.
  int* counted = nullptr;
  ~WindowHistogram() {
    std::free(bins);
    std::free(counted);
  }
  bool Ready() {
    if (!bins) bins = static_cast<uint32_t*>(std::calloc(size_t{1} << 16, sizeof(uint32_t)));
    if (!counted) counted = static_cast<int*>(std::malloc((size_t{1} << 16) * sizeof(int)));
    return bins && counted;
  }
};

}  // namespace

// Overwrites the links without freeing them, so it suits a new image whose chain owns nothing yet.
// bitsPerPixel must already be set, since it becomes the output depth.
void img_chain_init(img_image* img) {
  img_chain& c = img->chain;
  for (img_chain_link& link : c.links) link = img_chain_link{};
  c.empty = 1;
  c.prepared = 0;
  c.work = nullptr;
  c.workOwned = 0;
  c.outBits = img->bitsPerPixel;
}

void img_chain_release_work(img_image* img) {
  img_chain& c = img->chain;
  if (c.workOwned) std::free(c.work);
  c.work = nullptr;
  c.workOwned = 0;
  c.prepared = 0;
}

void img_chain_release(img_image* img) {
  img_chain_release_work(img);
  for (int i = 0; i < IMG_CHAIN_LINKS; ++i) RemoveLink(img, i);
}

// Both links share one table of 2^bitsPerPixel entries, 4096 for 12 bits: the creation link owns
// the table, the remap link the descriptor. Slot 0 comes before slot 9, so the table is filled
// before pixels pass through it. The slots are emptied first, so a repeated call frees the earlier
// table and a failed allocation leaves neither link behind.
int img_set_auto_16to8bit_mapdown(img_image* img) {
  RemoveLink(img, 0);
  RemoveLink(img, 9);
  const int bits = img->bitsPerPixel;
  const int entries = 1 << bits;
  uint16_t* table = static_cast<uint16_t*>(std::calloc(static_cast<size_t>(entries), sizeof(uint16_t)));
  img_lut_desc* desc = table ? new (std::nothrow) img_lut_desc : nullptr;
  if (!desc) {
    std::free(table);
    std::fprintf(stderr, "img_chain_add_lut_create_link: error mallocing lut!!!\n");
    return -1;
  }
  img_chain_link& create = img->chain.links[0];
  create.kind = IMG_LINK_LUT_CREATE;
  create.create = img_chain_create_16to8_lut;
  create.createBits = 8;
  create.lut = table;
  create.pair = 9;
  *desc = img_lut_desc{bits, 8, entries, table, 1};
  img_chain_link& remap = img->chain.links[9];
  remap.kind = IMG_LINK_REMAP;
  remap.data = desc;
  remap.ownsData = 1;
  remap.outBits = 8;
  remap.apply = RemapThroughTable;
  remap.inputDef = LutInputDefinition;
  Recompute(img);
  return 0;
}

// Walks the links from last to first, starting at the caller's layout and asking each remap what
// input it needs, until the layout of the pixels to read is known. An 8-bit caller of a 12-bit
// image with the mapdown is thus given a 2-byte buffer to read into. Returns null on failure, with
// the chain left unprepared.
void* img_chain_prepare_operations(int handle, void* callerBuffer, const img_buffer_def* callerDef,
                                   img_buffer_def* readDef) {
  img_image* img = img_image_of(handle);
  if (!img) return nullptr;
  img_chain& c = img->chain;
  if (c.empty) {
    *readDef = *callerDef;
    return callerBuffer;
  }
  if (c.prepared) img_chain_release_work(img);
  c.prepared = 1;
  if (callerDef->bits != c.outBits) {
    std::fprintf(stderr, "img_chain_prepare_operations:  output bits of image chain dont match output buffer!\n");
    c.prepared = 0;
    return nullptr;
  }
  img_buffer_def current = *callerDef;
  c.maxBits = current.bits;
  for (int position = IMG_CHAIN_LINKS - 1; position >= 0; --position) {
    img_chain_link& link = c.links[position];
    link.out = current;
    link.changed = 0;
    if (link.kind != IMG_LINK_REMAP) continue;
    if (link.outBits != current.bits) {
      std::fprintf(stderr, "img_chain_prepare_operations: Inconsistent output bits in image chain!\n");
      c.prepared = 0;
      return nullptr;
    }
    img_buffer_def in;
    const int changed = link.inputDef(link.data, &link.out, &in);
    if (changed < 0) {
      std::fprintf(stderr, "img_chain_prepare_operations: get_input_definition() failed!!\n");
      c.prepared = 0;
      return nullptr;
    }
    link.changed = changed;
    current = in;
    if (current.bits > c.maxBits) c.maxBits = current.bits;
  }
  current.bits = img->bitsPerPixel;
  current.bytes = BytesOf(current.bits);
  c.caller = callerBuffer;
  c.callerDef = *callerDef;
  // Equal layouts let the read go directly into the caller's buffer. Otherwise a packed buffer is
  // allocated, its stride equal to its samples: 100 lines of 200 samples at 2 bytes take 40000
  // bytes.
  if (current.lines == callerDef->lines && current.samples == callerDef->samples && current.bytes == callerDef->bytes &&
      current.stride == callerDef->stride) {
    c.work = callerBuffer;
    c.workOwned = 0;
  } else {
    const size_t size =
        static_cast<size_t>(current.lines) * static_cast<size_t>(current.samples) * static_cast<size_t>(current.bytes);
    // An empty window still asks for one byte, because malloc(0) may return null and would pass
    // for a failure.
    c.work = std::malloc(size ? size : 1);
    if (!c.work) {
      c.prepared = 0;
      return nullptr;
    }
    c.workOwned = 1;
    current.stride = current.samples;
    if (current.bytes > callerDef->bytes) current.fill = callerDef->fill;
  }
  c.workDef = current;
  *readDef = current;
  // The last format-changing link writes the caller's buffer; earlier ones a fresh buffer; the rest in place.
  int lastChanging = -1;
  for (int position = 0; position < IMG_CHAIN_LINKS; ++position)
    if (c.links[position].kind != IMG_LINK_NONE && c.links[position].changed) lastChanging = position;
  // The first link that changes the format is the last to need the working buffer, so it is the
  // one marked to free it.
  bool workPending = c.workOwned != 0;
  for (int position = 0; position < IMG_CHAIN_LINKS; ++position) {
    img_chain_link& link = c.links[position];
    if (link.kind == IMG_LINK_NONE) continue;
    link.freeInput = 0;
    if (!link.changed) {
      link.outChoice = IMG_OUT_IN_PLACE;
      continue;
    }
    link.outChoice = position == lastChanging ? IMG_OUT_CALLER : IMG_OUT_FRESH;
    if (workPending) {
      link.freeInput = 1;
      workPending = false;
    }
  }
  return c.work;
}

// Passes the output of one link to the next as its input. A preparation serves one call: the
// release at the end clears prepared, so applying a non-empty chain again without preparing
// returns -1. A failing link ends the loop, but the buffers are still released below.
int img_apply_img_chain(int handle) {
  img_image* img = img_image_of(handle);
  if (!img) return -1;
  img_chain& c = img->chain;
  if (c.empty) return 0;
  if (!c.prepared) return -1;
  void* buffer = c.work;
  img_buffer_def def = c.workDef;
  void* fresh = nullptr;  // a buffer of this call other than the working one
  int result = 0;
  for (img_chain_link& link : c.links) {
    if (link.kind == IMG_LINK_NONE) continue;
    if (link.kind == IMG_LINK_LUT_CREATE) {
      if (link.create(buffer, &def, link.lut, link.createBits) != 0) {
        std::fprintf(stderr, "img_apply_img_chain: Error in IMG_CHAIN_LUT_FCN\n");
        result = -1;
        break;
      }
    } else {
      void* out = buffer;
      if (link.outChoice == IMG_OUT_CALLER) {
        out = c.caller;
      } else if (link.outChoice == IMG_OUT_FRESH) {
        out = std::malloc(static_cast<size_t>(link.out.lines) * static_cast<size_t>(link.out.stride) *
                              static_cast<size_t>(link.out.bytes) +
                          1);
      }
      if (!out || link.apply(link.data, buffer, &def, out, &link.out) != 0) {
        std::fprintf(stderr, "img_apply_img_chain: Error in IMG_CHAIN_REMAP_FCN\n");
        if (out != c.caller && out != buffer) std::free(out);
        result = -1;
        break;
      }
      if (out != buffer) {
        if (buffer == fresh) {
          std::free(fresh);
          fresh = nullptr;
        } else if (link.freeInput && buffer == c.work && c.workOwned) {
          // Clearing the pointer and the flag keeps img_chain_release_work from freeing this
          // buffer a second time.
          std::free(c.work);
          c.work = nullptr;
          c.workOwned = 0;
        }
        if (out != c.caller) fresh = out;
      }
      buffer = out;
      def = link.out;
    }
  }
  std::free(fresh);
  img_chain_release_work(img);
  return result;
}

// Builds the table from one window, counting every fourth sample of each line. The cuts come from
// that window alone, so the same stored value can map to different results in two windows.
int img_chain_create_16to8_lut(const void* buffer, const img_buffer_def* def, uint16_t* table, int bitsOut) {
  const int bits = def->bits;
  if (bits > 16) {
    std::fprintf(stderr, "img_chain_create_16to8_lut:image resolution overflow\n");
    return -1;
  }
  if (bits < 1) {
    const uint32_t none = 0;
    // A depth below 1 is passed on so that the argument check there reports it and returns -1; the
    // histogram is not read.
    return img_chain_compute_stretch_lut(&none, bits, nullptr, table);
  }
  thread_local WindowHistogram histogram;
  if (!histogram.Ready()) {
    std::perror("img_chain_create_stretch_lut_from_buffer:calloc");
    return -1;
  }
  uint32_t* bins = histogram.bins;
  int counted = 0;
  const unsigned last = static_cast<unsigned>((1 << bits) - 1);
  for (int i = 0; i < def->lines; ++i) {
    const unsigned char* line = static_cast<const unsigned char*>(buffer) + int64_t{i} * def->stride * def->bytes;
    for (int j = 0; j < def->samples; j += 4) {
      const unsigned v = Sample(line + int64_t{j} * def->bytes, def->bytes);
      const unsigned bin = v > last ? last : v;
      if (bins[bin]++ == 0) histogram.counted[counted++] = static_cast<int>(bin);
    }
  }
  // Pixels painted with the fill value around the image would otherwise pull the cuts towards it;
  // real pixels of that value drop out too.
  bins[def->fill > last ? last : def->fill] = 0;
  int lo = 0, hi = 0;
  StretchBins(1 << bits, lo, hi);
  uint64_t total = 0;
  for (int c = 0; c < counted; ++c) {
    const int bin = histogram.counted[c];
    if (bin >= lo && bin < hi) total += bins[bin];
  }
  FillStretch(bins, bits, bitsOut, total, table);
  // Restores the zero bins that the next window on this thread relies on; no return may be added
  // between the counting and this loop.
  for (int c = 0; c < counted; ++c) bins[histogram.counted[c]] = 0;
  return 0;
}

// Applies the same stretch to a ready histogram; it and the table both need 2^bitsIn entries.
// Without a descriptor the output keeps the input depth. The fill value is not taken out here, so
// the caller has to leave it uncounted if it should not weigh in.
int img_chain_compute_stretch_lut(const uint32_t* histogram, int bitsIn, const img_lut_desc* lut, uint16_t* table) {
  if (bitsIn < 1 || bitsIn > 16 || !histogram) {
    std::fprintf(stderr, "img_chain_compute_stretch_lut: Invalid arguments\n");
    return -1;
  }
  if (lut && lut->bitsIn != bitsIn) {
    std::fprintf(stderr, "img_chain_compute_stretch_lut: histogram doesnt match lut bits_in\n");
    return -1;
  }
  int lo = 0, hi = 0;
  StretchBins(1 << bitsIn, lo, hi);
  uint64_t total = 0;
  for (int k = lo; k < hi; ++k) total += histogram[k];
  FillStretch(histogram, bitsIn, lut ? lut->bitsOut : bitsIn, total, table);
  return 0;
}
