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
