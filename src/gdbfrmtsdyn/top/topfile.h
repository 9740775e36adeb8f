// The reader of VEMBL vector maps kept as a topology file (.top) and a
// vertex file (.vtx): the pair's three binary variants, its header, node,
// arc, area and island records, id lists and vertices, with the rules that
// decide in which direction a boundary is returned. Nothing is ever written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Status results of the reader.
enum {
  TOP_OK = 0,
  TOP_CANNOT_OPEN = -9002,  // the .top or .vtx file cannot be opened
  TOP_READ_FAILED = -9004,  // a seek or read failed or came back short
  TOP_BAD_ID = -9005,       // an id outside its range, or a mode other than "r"
  TOP_NOT_VEMBL = -9006,    // version text, flag bits, variant or a negative count
  TOP_EMPTY = -9008         // empty, or none of the nodes, arcs or areas bits
};

enum TopVariant { TOP_VARIANT_DOS = 0, TOP_VARIANT_ALPHA = 1, TOP_VARIANT_BIG_ENDIAN = 2 };

enum {
  TOP_FLAG_TOPOLOGY = 0x8000,
  TOP_FLAG_REJECT_4 = 0x1000,
  TOP_FLAG_REJECT_6 = 0x0400,
  TOP_FLAG_SIGNED_AREAS = 0x0200,
  TOP_FLAG_FIXED_ORIENTATION = 0x0100,
  TOP_FLAG_NODES = 0x0080,
  TOP_FLAG_ARCS = 0x0020,
  TOP_FLAG_AREAS = 0x0010,
  TOP_FLAG_NETWORK = 0x0008
};

// Orientation bits of area and island records.
enum { TOP_REVERSE_STORED = 1, TOP_REVERSE_ASKED = 2 };

struct TopHeader {
  char Version[9];
  uint16_t Flags;
  int32_t NodeCount, NodeWord1, NodeWord2;
  int64_t NodeOffset;
  int32_t Spare2Count, Spare2Word;
  int64_t Spare2Offset;
  int32_t ArcCount, ArcWord;
  int64_t ArcOffset;
  int32_t AreaCount, AreaWord;
  int64_t AreaOffset;
  int32_t IslandCount;
  int64_t IslandOffset;
};

struct TopNode {
  int32_t Id;
  int64_t Value0;
  int32_t Value1, Value2;
  int32_t ArcCount;
  int64_t ArcListOffset;
  int32_t X, Y;
};

struct TopArc {
  int32_t Id;  // negative for an arc read in reverse
  int64_t Value0;
  int32_t Value1, Value2;
  int32_t StartNodeId, EndNodeId, LeftAreaId, RightAreaId;
  int64_t Bound[4];
  int32_t Value3;
  int32_t VertexCount;
  int64_t VertexOffset;
};

// Areas and islands share one layout; an island's id is negative.
struct TopArea {
  int32_t Id;
  int64_t Value0;
  int32_t Value1, Value2;
  int64_t Bound[4];
  float AreaValue;
  int32_t LinkId;
  int32_t IslandCount;
  int64_t IslandListOffset;
  int32_t BoundaryCount;
  int64_t BoundaryOffset;
  int32_t Orientation;  // TOP_REVERSE_STORED | TOP_REVERSE_ASKED
};

struct TopFile {
  FILE* top = nullptr;
  FILE* vtx = nullptr;
  int variant = TOP_VARIANT_DOS;
  bool swap = false;
  int64_t topSize = 0, vtxSize = 0;
  TopHeader header{};
  std::string baseName;  // for messages and the arc cache
};

// Opens the pair of the path (either file's name, or the name without
// extension) for reading; mode must be "r". May raise the runtime error
// about Alpha values too large for 32 bits.
int TopOpenPair(const char* path, const char* mode, TopFile* file);
void TopClosePair(TopFile* file);

// One record by id, with its id and, for areas and islands, the
// orientation bits set. A status.
int TopReadNode(TopFile* file, int id, TopNode* node);
int TopReadArc(TopFile* file, int signedId, TopArc* arc);
int TopReadArea(TopFile* file, int id, TopArea* area, bool wantReverse);
int TopReadIsland(TopFile* file, int id, TopArea* island, bool wantReverse);

// Entry i (from 0) of a list into *entry: 1 read, 0 when i is past the
// end, -1 on failure (and, for nodes, in a file without topology or
// nodes).
int TopNodeArc(TopFile* file, const TopNode& node, int i, int32_t* entry);
int TopAreaIsland(TopFile* file, const TopArea& area, int i, int32_t* entry);
// In the record's effective orientation.
int TopBoundaryArc(TopFile* file, const TopArea& area, int i, int32_t* entry);

// Up to maxCount (x, y) pairs from vertex first in the effective
// direction: the number read, 0 when first is at or past the end, -1 on
// failure or in a file without topology.
int TopArcVertices(TopFile* file, const TopArc& arc, int first, int maxCount, int32_t* xy);
// The vertices of an area of a whole-polygon file.
int TopAreaVertexCount(TopFile* file, const TopArea& area);
int TopAreaVertices(TopFile* file, const TopArea& area, int first, int maxCount, int32_t* xy);
