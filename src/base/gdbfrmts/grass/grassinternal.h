// What the GRASS driver's modules share: the record of an open data set
// with its layers, and the element paths of a mapset.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct GRSLayer_t {
  FILE* cell = nullptr;     // opened on first use
  bool diskHandle = false;  // the cell handle is the driver's own disk handle
  std::string name;
  std::string mapset;  // the mapset's path, ending in a separator
  int32_t dataType = 1;
  int32_t compression = -1;     // -1: the header does not say
  std::vector<uint32_t> index;  // rows + 1 offsets of a compressed layer
  int32_t hasColours = 0;
};

// The shapes of a loaded vector segment: per shape its vertex count, type
// code (1 line, 2 point), kind letter, attribute and first vertex in one
// array of (x, y) pairs.
struct GRSShapes_t {
  char units[17] = "METRE";
  std::vector<int32_t> counts, types, kinds, attributes;
  std::vector<int64_t> first;
  std::vector<double> xy;
  double xMin = 0, xMax = 0, yMax = 0, yMin = 0;
  bool hasExtent = false;
  int32_t Count() const { return static_cast<int32_t>(counts.size()); }
};

// The header of a vector map, binary or text.
struct GRSDigHeader_t {
  std::string organization, digitDate, digitName, mapName, mapDate, other;
  uint8_t scale[4] = {};
  uint8_t threshold[8] = {};
  int32_t zone = 0;
  double west = 1e37, east = -1e37, south = 1e37, north = -1e37;
};

struct GRSVector_t {
  int32_t segmentCount = 0;
  std::string mapset, name;
  bool binary = false;
  bool loaded = false;
  bool checked = false;  // the modification time was compared since the last recheck request
  int64_t modified = 0;  // of the map file when it was loaded, in nanoseconds
  GRSShapes_t shapes;
  GRSDigHeader_t header;
  FILE* map = nullptr;  // output streams, open from the first write to the close
  FILE* labels = nullptr;
  int64_t mapPosition = 0, labelPosition = 0;
};

struct GRSInfo_t {
  GRSInfo_t* next = nullptr;
  FILE* handle = nullptr;
  bool georefChanged = false;
  int32_t layerCount = 0;
  int32_t fileType = 1;
  int32_t columns = 512, rows = 512;
  int32_t projection = 1, zone = 0;
  bool update = false;
  double west = 0, north = 0, east = 512, south = 512;
  std::vector<GRSLayer_t> layers;
  bool coloursKnown = false;
  GRSVector_t vector;
};

extern GRSInfo_t* gGRSFiles;

// The record of a handle of this driver, moved to the head of the list;
// null for any other handle.
GRSInfo_t* GRSFind(const void* fp);
// "%s%s/%s": the mapset path, the element and the map name.
std::string GRSElementPath(const char* element, const std::string& mapset, const std::string& name);
// Opens the layer's cell file (`layer` from 1) when it is not open yet.
void GRSOpenCellLayer(GRSInfo_t* r, int layer);
// Closes the layer's cell handle; a file written is given its exact size.
void GRSCloseCellLayer(GRSInfo_t* r, GRSLayer_t& layer);
int GRSCellSize(int dataType);
// A layer of four-byte cells, opened as a read-only channel of reals.
void GRSOpenWideLayer(GRSInfo_t* r, GRSLayer_t& layer, int number, const std::string& path, const char* mode,
                      bool marker);
// The whole of a small text file; a file that cannot be read is error 159.
std::string GRSReadText(const std::string& path);
// The lines of a text, without their line ends.
std::vector<std::string> GRSLines(const std::string& text);
// Replaces the file with the text.
void GRSWriteText(const std::string& path, const std::string& text);

// The vector side (grsvector.cpp): a map opened from its "dig" or
// "dig_ascii" path, and the outputs finished at close.
void GRSOpenVector(GRSInfo_t* r, const std::string& mapset, const std::string& name, bool binary);
void GRSCloseVector(GRSInfo_t* r);
