// AVHRR scenes written byte by byte for the tests: level-1b files with the archive header, KLM files with the ARS
// header, HRPT frame files and station files, their samples following one formula.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace avhrrscenes {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, size_t at, int v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}
inline void PutText(Bytes& b, size_t at, const std::string& t) { std::memcpy(b.data() + at, t.data(), t.size()); }

// Sample of file channel c at pixel p of line k.
inline int Sample(int k, int p, int c) { return (k * 7 + p * 3 + c * 101) % 1024; }

// Packs 10-bit samples three to a big-endian word.
inline void PutPacked(Bytes& b, size_t at, const std::vector<int>& samples) {
  for (size_t i = 0; i < samples.size(); i += 3) {
    uint32_t w = 0;
    for (size_t j = 0; j < 3; ++j) w = w << 10 | uint32_t(i + j < samples.size() ? samples[i + j] : 0);
    Put32(b, at + 4 * (i / 3), w);
  }
}

struct Level1b {
  int recordSize = 14800;
  bool lac = true;
  bool packed = true;
  std::vector<int> channels;  // selected channels; none: no selection
  int lines = 3;
  int firstNumber = 1;
  std::vector<int> millis;  // per line; empty: 1000 * line
  int epochYear = 95, epochDay = 56, epochMilli = 0;
};

// A level-1b file with the archive header, one (LAC) or two (GAC) header
// records and the data records: time, 51 earth locations, a synced packed
// frame and the image samples.
inline std::string Level1bFile(const Level1b& f) {
  const int header = f.lac ? f.recordSize : 2 * f.recordSize;
  Bytes b(122 + header + size_t(f.lines) * f.recordSize, 0);
  PutText(b, 30, std::string("NSS.") + (f.lac ? "HRPT" : "GHRR") + ".NH.D95056.S1116.E1126.B3125252.GC");
  if (!f.channels.empty()) {
    b[96] = 'Y';
    for (int c : f.channels) b[97 + c - 1] = 1;
  }
  // Data set header: NOAA-14 LAC, start 1995 day 56, the epoch.
  b[122] = 3;
  b[123] = f.lac ? 0x10 : 0x20;
  Put16(b, 124, 95 << 9 | 56);
  Put32(b, 126, 0);
  Put16(b, 130, f.lines);
  Put16(b, 122 + 84, f.epochYear);
  Put16(b, 122 + 86, f.epochDay);
  Put32(b, 122 + 88, uint32_t(f.epochMilli));
  const int channels = f.channels.empty() ? 5 : int(f.channels.size());
  const int pixels = f.lac ? 2048 : 409;
  for (int k = 0; k < f.lines; ++k) {
    const size_t r = 122 + header + size_t(k) * f.recordSize;
    Put16(b, r, f.firstNumber + k);
    Put16(b, r + 2, 95 << 9 | 56);
    Put32(b, r + 4, uint32_t(f.millis.empty() ? 1000 * k : f.millis[size_t(k)]));
    b[r + 52] = 51;
    for (int e = 0; e < 51; ++e) {
      Put16(b, r + 104 + 4 * e, (40 * 128 + k * 16 - e * 8) & 0xffff);
      Put16(b, r + 106 + 4 * e, (-(70 * 128) + e * 32) & 0xffff);
    }
    std::vector<int> frame(103, 0);
    frame[0] = 644, frame[1] = 367, frame[2] = 860;
    frame[18] = k % 5 == 0 ? 5 : 400 + k;
    for (int i = 22; i < 103; ++i) frame[size_t(i)] = 900 + i;
    PutPacked(b, r + 308, frame);
    std::vector<int> samples;
    for (int p = 0; p < pixels; ++p)
      for (int c = 0; c < channels; ++c) samples.push_back(Sample(k, p, c));
    if (f.packed) {
      PutPacked(b, r + 448, samples);
    } else {
      for (size_t i = 0; i < samples.size() && r + 448 + 2 * i + 1 < r + f.recordSize; ++i)
        Put16(b, r + 448 + 2 * i, samples[i]);
    }
  }
  return std::string(b.begin(), b.end());
}

struct Klm {
  int recordSize = 15872;
  std::string select = "YYYYY";
  int spacecraft = 2;  // NOAA-16
  int channel3 = 1;    // 3A
  int lines = 3;
  bool eightBit = false;
};

// A KLM level-1b file: the ARS header, the header record and the data
// records with packed samples (15,872 bytes) or 16-bit words.
inline std::string KlmFile(const Klm& f) {
  Bytes b(512 + size_t(f.recordSize) * (1 + f.lines), 0);
  PutText(b, 30, "NSS.LHRR.NL.D01001.S0000.E0010.B1234567.GC");
  PutText(b, 97, f.select);
  PutText(b, 161, "NOAA Level 1b");
  char size[8];
  std::snprintf(size, sizeof size, "%6d", f.recordSize);
  PutText(b, 181, size);
  const size_t h = 512;
  PutText(b, h + 22, "NSS.LHRR.NL.D01001.S0000.E0010.B1234567.GC");
  Put16(b, h + 72, f.spacecraft);
  Put16(b, h + 84, 2001);
  Put16(b, h + 86, 1);
  int channels = 0;
  for (char c : f.select) channels += c == 'Y';
  for (int k = 0; k < f.lines; ++k) {
    const size_t r = 512 + size_t(f.recordSize) * (1 + k);
    Put16(b, r, k + 1);
    Put16(b, r + 2, 2001);
    Put16(b, r + 4, 1);
    Put32(b, r + 8, uint32_t(1000 * k));
    Put16(b, r + 12, f.channel3);
    std::vector<int> samples;
    for (int p = 0; p < 2048; ++p)
      for (int c = 0; c < channels; ++c) samples.push_back(Sample(k, p, c));
    if (f.recordSize == 15872) {
      PutPacked(b, r + 1264, samples);
    } else if (f.eightBit) {
      for (size_t i = 0; i < samples.size() && 1264 + i < size_t(f.recordSize); ++i)
        b[r + 1264 + i] = uint8_t(samples[i]);
    } else {
      for (size_t i = 0; i < samples.size() && 1264 + 2 * i + 1 < size_t(f.recordSize); ++i)
        Put16(b, r + 1264 + 2 * i, samples[i]);
    }
  }
  return std::string(b.begin(), b.end());
}

// HRPT minor frames of 22,180 bytes, little-endian words.
inline std::string HrptFile(int frames) {
  Bytes b(size_t(frames) * 22180, 0);
  for (int k = 0; k < frames; ++k) {
    const size_t r = size_t(k) * 22180;
    const uint8_t sync[6] = {0x84, 0x02, 0x6F, 0x01, 0x5C, 0x03};
    std::memcpy(b.data() + r, sync, 6);
    for (int i = 0; i < 2048 * 5; ++i) {
      const int v = Sample(k, i / 5, i % 5);
      b[r + 1500 + 2 * i] = uint8_t(v);
      b[r + 1501 + 2 * i] = uint8_t(v >> 8);
    }
  }
  return std::string(b.begin(), b.end());
}

// A station file: its own header of `header` bytes, then frames of
// 22,180 bytes beginning with the little-endian frame sync and carrying
// the image samples from byte 1500.
inline std::string StationFile(const std::string& header, int frames) {
  std::string frameBytes = HrptFile(frames);
  return header + frameBytes;
}

inline std::string Padded(std::string text, size_t size) {
  text.resize(size, '\0');
  return text;
}

// Dartcom frames of 22,016 bytes, each beginning 95 00, the samples as
// little-endian words from byte 1490.
inline std::string DartcomFile(int frames) {
  Bytes b(size_t(frames) * 22016, 0);
  for (int k = 0; k < frames; ++k) {
    const size_t r = size_t(k) * 22016;
    b[r] = 0x95;
    for (int i = 0; i < 2048 * 5; ++i) {
      const int v = Sample(k, i / 5, i % 5);
      b[r + 1490 + 2 * i] = uint8_t(v);
      b[r + 1491 + 2 * i] = uint8_t(v >> 8);
    }
  }
  return std::string(b.begin(), b.end());
}

inline const char* const kTle1 = "1 23455U 94089A   99056.50000000  .00000100  00000-0  50000-4 0  9991";
inline const char* const kTle2 = "2 23455  99.0000 120.0000 0010000  90.0000 270.0000 14.12000000100001";

}  // namespace avhrrscenes
