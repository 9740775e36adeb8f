// What the map driver's files share: the open-map record, the private
// record of each vector layer with its feature-class filter, and the
// layer functions the driver record points at.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/gdbfrmts/mavro/gdaraster.h"
#include "base/gdbfrmts/mavro/gdatable.h"
#include "base/proj/projinfo.h"

struct GDBLayer_t;
struct GDBShape;

// Layer kinds.
enum { GDA_KIND_POLYGON_TABLE = 1, GDA_KIND_POINTS = 2, GDA_KIND_VECTORS = 3, GDA_KIND_MISC = 10345 };

struct GDAClassRange {
  int include;
  int low, high;
};

// A named filter over all elements: levels, graphic, analysis and
// cartographic indexes, element types.
struct GDAFeatureClass {
  std::string name;
  std::vector<GDAClassRange> lists[5];
};

struct GDALayerInfo {
  int kind = 0;
  int level = 0;  // the table number of a polygon table, -1 for a class
  int hasElements = 0;
  int isClass = 0;
  GDAFeatureClass filter;
  int tableKind = 0;
  int tablePresent = 0;
  GDATableInfo table{};
  TableAccessor* accessor = nullptr;
  std::vector<int> fieldMap;  // per layer field, the table field or -1
  std::vector<int32_t> ids;   // element addresses or record numbers; -2 deleted
  int loaded = 0;
};

struct GDAFileInfo {
  GDAFileInfo* next = nullptr;
  FILE* handle = nullptr;
  MapRecord* map = nullptr;
  std::string headerPath;
  std::vector<GDACoverInfo> covers;
  std::vector<RasterAccessor*> accessors;
  std::vector<GDBLayer_t*> layers;
  ProjInfo_t projection{};
  double scale = 1;
  double extents[6] = {};
  int pixels = -1, lines = -1;
};

// Parses one class line; false for an empty line.
bool GDAParseFeatureClass(const std::string& line, GDAFeatureClass* out);
bool GDAClassPasses(const std::vector<GDAClassRange>& list, int value);
// The element type's layer kind.
int GDALayerKindOf(int type);

void GDABuildLayers(GDAFileInfo* file);

// The driver's write interface, which its record does not reach: a map
// opened for writing, vector layers on its levels, attribute tables made
// for layers, and channels over new surface covers.
FILE* GDAOpenWritable(const char* path);
GDAFileInfo* GDAFileOf(FILE* fp);
GDBLayer_t* GDACreateLayer(FILE* fp, const char* name, const char* description, const char* type);
void GDACreateTable(GDBLayer_t* layer);
// As GDACreateTable for a layer of a record already taken off the list of
// open maps (at Close).
void GDACreateTableIn(GDAFileInfo* file, GDBLayer_t* layer);
void GDAChanAdd(FILE* fp, int pixels, int lines, int count, int channelType, const char* text);
void GDAFreeLayers(GDAFileInfo* file);
GDAFileInfo* GDAFileOfLayer(GDBLayer_t* layer);
GDBLayer_t* GDAGetLayer(FILE* fp, int id);
int GDAGetNextShapeId(GDBLayer_t* layer, int previous);
GDBShape* GDAGetShape(GDBLayer_t* layer, int id);
int GDAGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection);
void GDALoadLayer(GDBLayer_t* layer, int reload);
