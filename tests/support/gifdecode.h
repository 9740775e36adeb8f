// A reader of the few GIF fields the tests check, written from the format
// alone so that what our writer produces is judged from outside: the
// signature, the logical screen, the global colour table, comments and the
// LZW-coded pixels of the first image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// DecodeGIF moves one cursor forward through the bytes and fills a DecodedGIF as it goes, so an
// early return hands back whatever was read up to then with ok still false. The pixels stay colour
// indices, not RGB. ok turns true only when the first image yields exactly width times height
// pixels and the trailer byte 0x3B follows it directly.
struct DecodedGIF {
  std::string signature;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> table;  // 3 bytes per entry
  std::string comment;
  std::vector<uint8_t> pixels;
  bool ok = false;
};

inline DecodedGIF DecodeGIF(const std::vector<uint8_t>& f) {
  DecodedGIF g;
  size_t p = 0;
  auto need = [&](size_t n) { return p + n <= f.size(); };
  auto word = [&](size_t at) { return f[at] | (f[at + 1] << 8); };
  if (!need(13)) return g;
  g.signature.assign(f.begin(), f.begin() + 6);
  g.width = word(6);
  g.height = word(8);
  const int flags = f[10];
  p = 13;
  if (flags & 0x80) {
    // The low three bits give the table size: 1 means 3 << 2 = 12 bytes, or 4 colours, and 7 means
    // 768 bytes, or 256 colours.
    const size_t n = 3u << ((flags & 7) + 1);
    if (!need(n)) return g;
    g.table.assign(f.begin() + p, f.begin() + p + n);
    p += n;
  }
  // Joins length-prefixed pieces until a zero length; false means the bytes ran out before that
  // terminator.
  auto subBlocks = [&](std::vector<uint8_t>* into) {
    while (need(1)) {
      const size_t n = f[p++];
      if (n == 0) return true;
      if (!need(n)) return false;
      if (into) into->insert(into->end(), f.begin() + p, f.begin() + p + n);
      p += n;
    }
    return false;
  };
  while (need(1)) {
    const int block = f[p++];
    if (block == 0x21) {
      if (!need(1)) return g;
      const int label = f[p++];
      std::vector<uint8_t> data;
      if (!subBlocks(&data)) return g;
      if (label == 0xFE) g.comment.assign(data.begin(), data.end());
    } else if (block == 0x2C) {
      if (!need(10)) return g;
      const int w = word(p + 4), h = word(p + 6);
      p += 9;
      const int minSize = f[p++];
      std::vector<uint8_t> data;
      if (!subBlocks(&data)) return g;
      // LZW, codes packed from the least significant bit.
      const int clear = 1 << minSize, end = clear + 1;
      std::vector<int> prefix(4096), suffix(4096), length(4096);
      // Single-byte codes have prefix -1, which ends the walk in expand.
      for (int i = 0; i < clear; ++i) {
        prefix[i] = -1;
        suffix[i] = i;
        length[i] = 1;
      }
      int width = minSize + 1, next = clear + 2, previous = -1;
      size_t bit = 0;
      std::vector<uint8_t> out;
      std::vector<uint8_t> string;
      auto expand = [&](int code) {
        string.assign(length[code], 0);
        // The chain runs from the last byte to the first, so the string is filled from its back.
        for (int c = code, k = length[code] - 1; c >= 0; c = prefix[c], --k) string[k] = suffix[c];
      };
      for (;;) {
        if (bit + width > data.size() * 8) return g;
        int code = 0;
        for (int k = 0; k < width; ++k, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1) << k;
        if (code == clear) {
          width = minSize + 1;
          next = clear + 2;
          previous = -1;
          continue;
        }
        if (code == end) break;
        // The first code after a clear has no predecessor, so it must be a single byte and adds no
        // entry.
        if (previous < 0) {
          if (code >= clear) return g;
          expand(code);
        } else if (code < next) {
          expand(code);
          if (next < 4096) {
            prefix[next] = previous;
            suffix[next] = string[0];
            length[next] = length[previous] + 1;
            ++next;
          }
        } else if (code == next && next < 4096) {
          // The code names the entry being made now: the previous string plus its own first byte.
          // After 65, it gives 65 65.
          expand(previous);
          string.push_back(string[0]);
          prefix[next] = previous;
          suffix[next] = string[0];
          length[next] = length[previous] + 1;
          ++next;
        } else {
          return g;
        }
        out.insert(out.end(), string.begin(), string.end());
        previous = code;
        // Codes widen as soon as the next free one needs another bit: at 512, from 9 to 10 bits,
        // and never beyond 12.
        if (next == (1 << width) && width < 12) ++width;
      }
      if (out.size() != static_cast<size_t>(w) * h) return g;
      g.pixels = out;
      if (!need(1) || f[p] != 0x3B) return g;
      g.ok = true;
      return g;
    } else {
      return g;
    }
  }
  return g;
}
