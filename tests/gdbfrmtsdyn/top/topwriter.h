// For the tests of the topology reader and driver: a small VEMBL vector map
// held in memory and written as a .top and .vtx pair in any of the three
// variants, field by field from the record layouts.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "testsupport.h"

namespace topwriter {

enum Variant { kDOS = 0, kAlpha = 1, kBigEndian = 2 };

using XY = std::vector<std::pair<int32_t, int32_t>>;

struct Node {
  int32_t x = 0, y = 0;
  std::vector<int32_t> arcs;
};
struct Arc {
  int32_t start = 0, end = 0, left = 0, right = 0;
  XY xy;
};
// An area (or island) record: in a topology map its boundary arc list, in
// a whole-polygon map its vertices.
struct Area {
  float value = 1;
  int32_t link = 0;
  std::vector<int32_t> islands, boundary;
  XY xy;
};

struct Map {
  std::string version = " v5.000";
  uint16_t flags = 0;
  std::vector<Node> nodes;
  std::vector<Arc> arcs;
  std::vector<Area> areas;  // topology maps: record 0 is the outside area
  std::vector<Area> islands;
};

class Out {
 public:
  explicit Out(Variant v) : v_(v) {}
  std::string bytes;
  void Raw32(uint32_t x) {
    uint8_t b[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x >> 16),
                    static_cast<uint8_t>(x >> 24)};
    if (v_ == kBigEndian) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
    bytes.append(reinterpret_cast<const char*>(b), 4);
  }
  void Short(uint32_t x) {
    if (v_ == kDOS) {
      bytes += static_cast<char>(x & 0xFF);
      bytes += static_cast<char>((x >> 8) & 0xFF);
    } else {
      Raw32(x & 0xFFFF);
    }
  }
  void Int(int32_t x) { Raw32(static_cast<uint32_t>(x)); }
  void Long(uint32_t x, uint32_t high = 0) {
    Raw32(x);
    if (v_ == kAlpha) Raw32(high);
  }
  void Float(float f) {
    uint32_t x;
    std::memcpy(&x, &f, 4);
    Raw32(x);
  }

 private:
  Variant v_;
};

inline int HeaderStart(Variant v) { return v == kDOS ? 60 : v == kAlpha ? 96 : 72; }
inline int NodeSize(Variant v) { return v == kDOS ? 26 : v == kAlpha ? 44 : 28; }
inline int ArcSize(Variant v) { return v == kDOS ? 54 : v == kAlpha ? 80 : 56; }
inline int AreaSize(Variant v) { return v == kDOS ? 50 : v == kAlpha ? 80 : 52; }

// Writes base + ".top" and base + ".vtx". The Alpha high half of every
// long may be set through `alphaHigh` to make a value too large.
inline void Write(const Map& m, Variant v, const std::string& base, uint32_t alphaHigh = 0) {
  const bool topology = (m.flags & 0x8000) != 0;
  const uint32_t nodesAt = static_cast<uint32_t>(HeaderStart(v));
  const uint32_t arcsAt = nodesAt + static_cast<uint32_t>(m.nodes.size() * NodeSize(v));
  const uint32_t areasAt = arcsAt + static_cast<uint32_t>(m.arcs.size() * ArcSize(v));
  const uint32_t islandsAt = areasAt + static_cast<uint32_t>(m.areas.size() * AreaSize(v));
  uint32_t listAt = islandsAt + static_cast<uint32_t>(m.islands.size() * AreaSize(v));
  Out lists(v), vtx(v);
  auto list = [&](const std::vector<int32_t>& ids) {
    const uint32_t at = listAt + static_cast<uint32_t>(lists.bytes.size());
    for (int32_t id : ids) lists.Int(id);
    return at;
  };
  auto vertices = [&](const XY& xy, bool wide) {
    const uint32_t at = static_cast<uint32_t>(vtx.bytes.size());
    for (const auto& p : xy) {
      if (wide) {
        vtx.Long(static_cast<uint32_t>(p.first)), vtx.Long(static_cast<uint32_t>(p.second));
      } else {
        vtx.Int(p.first), vtx.Int(p.second);
      }
    }
    return at;
  };
  Out top(v);
  top.bytes.append(m.version.substr(0, 8));
  top.bytes.resize(8, '\0');
  top.Short(m.flags);
  const int32_t areaCount = static_cast<int32_t>(m.areas.size());
  top.Int(static_cast<int32_t>(m.nodes.size()));
  top.Short(0), top.Short(0);
  top.Long(m.nodes.empty() ? 0 : nodesAt, alphaHigh);
  top.Int(0), top.Short(0), top.Long(0);
  top.Int(static_cast<int32_t>(m.arcs.size())), top.Short(0), top.Long(m.arcs.empty() ? 0 : arcsAt);
  top.Int(areaCount), top.Short(0), top.Long(m.areas.empty() ? 0 : areasAt);
  top.Int(static_cast<int32_t>(m.islands.size())), top.Long(m.islands.empty() ? 0 : islandsAt);
  top.bytes.resize(static_cast<size_t>(HeaderStart(v)), '\0');
  for (const Node& n : m.nodes) {
    top.Long(0), top.Int(0), top.Short(0);
    top.Int(static_cast<int32_t>(n.arcs.size())), top.Long(list(n.arcs));
    top.Long(static_cast<uint32_t>(n.x)), top.Long(static_cast<uint32_t>(n.y));
  }
  for (const Arc& a : m.arcs) {
    top.Long(0), top.Int(0), top.Short(0);
    top.Int(a.start), top.Int(a.end), top.Int(a.left), top.Int(a.right);
    for (int k = 0; k < 4; ++k) top.Long(0);
    top.Int(0), top.Int(static_cast<int32_t>(a.xy.size())), top.Long(vertices(a.xy, false));
  }
  for (const std::vector<Area>* records : {&m.areas, &m.islands})
    for (const Area& a : *records) {
      top.Long(0), top.Int(0), top.Short(0);
      for (int k = 0; k < 4; ++k) top.Long(0);
      top.Float(a.value), top.Int(a.link);
      top.Int(static_cast<int32_t>(a.islands.size())), top.Long(list(a.islands));
      if (topology) {
        top.Int(static_cast<int32_t>(a.boundary.size())), top.Long(list(a.boundary));
      } else {
        top.Int(static_cast<int32_t>(a.xy.size())), top.Long(vertices(a.xy, v == kAlpha));
      }
    }
  WriteFile(base + ".top", top.bytes + lists.bytes);
  WriteFile(base + ".vtx", vtx.bytes);
}

// The study area's parameter file "curparam.dat" in the folder: corners
// (x0, y0, x1, y1), projection text, quad unit and the storage word 0
// (attribute tables are internal).
inline void WriteStudyAreaParameters(const std::string& dir, const double corners[4], const char* projection) {
  std::string b(240, '\0');
  std::memcpy(&b[0], corners, 32);
  std::memcpy(&b[32], projection, std::strlen(projection));
  const double unit = 0.5;
  std::memcpy(&b[103], &unit, 8);
  WriteFile(dir + "/curparam.dat", b);
}

// A square of side 1000 split by a vertical arc into a left area 1 and a
// right area 2, with a square island (area 3, island record 1) inside the
// left one. Nodes 1 (500, 0) and 2 (500, 1000) join arcs 1 (the split,
// going up), 2 (round the left, from node 2 to node 1) and 3 (round the
// right, node 1 to node 2); arc 4 is the island's ring, with node 3.
inline Map Squares() {
  Map m;
  m.flags = 0x8000 | 0x0080 | 0x0020 | 0x0010;
  m.nodes = {{500, 0, {1, -2, 3}}, {500, 1000, {-1, 2, -3}}, {100, 100, {4, -4}}};
  Arc split{1, 2, 1, 2, {{500, 0}, {500, 1000}}};
  Arc left{2, 1, 1, 0, {{500, 1000}, {0, 1000}, {0, 0}, {500, 0}}};
  Arc right{1, 2, 2, 0, {{500, 0}, {1000, 0}, {1000, 1000}, {500, 1000}}};
  Arc ring{3, 3, 1, 3, {{100, 100}, {100, 300}, {300, 300}, {300, 100}, {100, 100}}};
  m.arcs = {split, left, right, ring};
  Area outside;
  outside.boundary = {2, 3};
  Area a1;  // clockwise: each arc, in the direction its entry gives, has the area on its right
  a1.boundary = {-1, -2};
  a1.islands = {1};
  Area a2;
  a2.boundary = {1, -3};
  Area a3;
  a3.boundary = {4};
  m.areas = {outside, a1, a2, a3};
  Area island;
  island.link = 1;
  island.boundary = {4};
  m.islands = {island};
  return m;
}

}  // namespace topwriter
