// A map read from a VEMBL map command file (".cmd", first line "PARAMS"):
// one area with the study area's vector, label, raster, RGB and quadtree
// layers, style tables built from its legend tables, the surround of the
// area and named regions for its windows. A map restored from a project is
// built from its saved keys, not from the command file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cv/mapmodel/tyrnmap.h"
#include "platform/export/zyqapi.h"

class TYRNMapVectorLayer;
class TYRNProject;

// The surround elements and named regions of an area come from the layout
// model and the viewer windows; a null entry, or no table, makes that
// line fail with its message. Each element entry answers 1 when the
// element was made and shown.
struct CmdMapHooks {
  int (*title)(TYRNMapArea* area, const char* text);
  // The symbol code of symbol "TNSym" in the table "cvna.rst".
  int (*northArrow)(TYRNMapArea* area, const char* symbolCode);
  int (*scaleBar)(TYRNMapArea* area, int barStyle);
  int (*legend)(TYRNMapArea* area);
  int (*border)(TYRNMapArea* area);
  // extent: x0, y0, x1, y1 of the window.
  void (*namedRegion)(TYRNMapArea* area, const double* extent, const char* description);
};
// Answers the table installed before.
ZYQ_API const CmdMapHooks* CmdMapSetHooks(const CmdMapHooks* hooks);

// One part of a line style of a VEMBL line type, as the line builder takes
// it: primitive, width, dash, space and offset, line symbol number (0 for
// none), scale, step and orientation.
struct CmdMapLinePart {
  int primitive;
  double width;
  double dash;
  double space;
  double offset;
  int symbol;
  double scale;
  double step;
  int orientation;
};
// The parts (none, one or two) of a line type at a line width in units of
// 0.15 mm.
int CmdMapLineParts(int type, double lineWidth, CmdMapLinePart parts[2]);
// The symbol code of a VEMBL symbol number (kind 0 point, 1 line) and the
// name of its symbol file; -1 when the number has no symbol.
int CmdMapSymbolCode(int kind, int number, const char** fileName);
// The configuration file of that name (new heap text), or, when none has
// exactly that name, one whose name differs only in letter case: the
// format's files come from systems that do not tell case apart. Null
// when there is neither.
char* CmdMapFindFile(const char* name);
// The symbol code of a north arrow style.
const char* CmdMapNorthArrowSymbol(int style);
// The palette colour of a colour number; numbers outside 0 to 255 give
// black.
void CmdMapPaletteColour(int index, unsigned char rgb[3]);
// A line split at blanks, tabs, line ends, commas and "="; a token that
// opens with a double quote runs to the next one, blanks and all.
std::vector<std::string> CmdMapTokens(const char* line);

class ZYQ_API CmdMap : public TYRNMap {
 public:
  CmdMap();
  CmdMap(TYRNObject* project, const char* name);
  ~CmdMap() override;
  const char* GetClassName() const override { return "CmdMap"; }
  void DestroyRespond() override;
  int Open(const char* path, void* argument) override;
  int Close() override;
  // Non-null once the file is read; a failed line posts its message and
  // the others are read all the same.
  void* Load() override;
  int CloseFile() override;
  // The three header lines; 0 (the file closed) when one is wrong.
  virtual int ReadHeader();

  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

  TYRNMapArea* GetArea() const;

 private:
  struct Line;
  void Construct();
  static void AreaGoneCB(XOMEvent* event);
  TYRNMapLayer* OpenLayer(const std::string& layerPath, int kind, int number, int displayable);
  TYRNMapVectorLayer* OpenVectorLayer(const Line& line, const char* extension, int number);
  void StyleVectorLayer(TYRNMapVectorLayer* layer, const Line& line, int kind);
  void StyleLabelLayer(TYRNMapVectorLayer* layer);
  TYRNMapLayer* OpenRasterLayer(const std::string& name, int band, int displayable, int index);
  int OpenRGBLayer(const Line& line);
  // The study area's basemap, when its file is there, masks a quadtree
  // layer: its first channel is the layer's area of interest.
  void MaskByBasemap(TYRNMapLayer* layer);
  FILE* AccessFile();
  std::string Directory() const;

  FILE* file = nullptr;
  std::string path;
  int separateFiles = 0;
  int accessFileId = -1;
  int32_t areaId = -1;
  TYRNMapArea* area = nullptr;
  double titleX = 0;
  double titleY = 0;
};

// The project's loader makes these for files whose first line begins
// "PARAMS", named after the file.
ZYQ_API TYRNObject* CmdMapCreate(TYRNProject* project, const char* name);
