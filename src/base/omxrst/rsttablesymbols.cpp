// Sizes of a table's parts, its symbol files, copies of symbols and styles
// between tables, and shortcuts that build one-part styles.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/mat3d.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/textutil.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artcolortable.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/geometry.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"

namespace {

// IsSymbolTable compares this without regard to case. In CopySymbol a source layer whose table
// bears another name has its shape codes looked up in the global symbol table instead.
const char kSymbolTableName[] = "SymbolRST";

// A parameter of the part, or the fallback when its primitive lacks it.
double Param(const ARTPart_t* part, int id, double fallback = 0.0) {
  double value = 0.0;
  return ARTGetPartParam(part, id, &value) == 0 ? value : fallback;
}

// Null covers two cases, a part without the parameter and a parameter that holds no symbol, so
// callers test the result before reading it.
const ARTSymbolStruct_t* SymbolOf(const ARTPart_t* part) {
  const ARTSymbolStruct_t* symbol = nullptr;
  return ARTGetPartParam(part, ART_PARAM_SYMBOLID, &symbol) == 0 ? symbol : nullptr;
}

// This asks the primitive's declaration, not the part's value: a part can pass here and still
// yield a null from SymbolOf. A null part answers false.
bool HasParam(const ARTPart_t* part, int id) {
  return part && ARTGetPrimParamIndex(ARTGetPrimitiveById(part->primitive), id) >= 0;
}

bool HasSymbolParam(const ARTPart_t* part) { return HasParam(part, ART_PARAM_SYMBOLID); }

int Family(const ARTPart_t* part) { return part ? ARTGetPrimType(part->primitive) : 0; }

// The range check takes the -1 of a failed file lookup as well, so a lookup result can be passed
// straight in and gives null.
GDBLayer_t* LayerAt(const ARTStyleList_t* list, int index) {
  return list && index >= 0 && index < list->symbolCount ? list->symbols[index].layer : nullptr;
}

bool IsSymbolTable(const ARTStyleList_t* table) {
  return table && table->name && strcasecmp(table->name, kSymbolTableName) == 0;
}

// Gives the layer a table; the driver keeps a copy of what it is given, so
// it is handed a copy of its own table rather than the table itself.
void PutTable(GDBLayer_t* layer, const ARTStyleList_t* table) {
  ARTStyleList_t* copy = ARTCopyStyleList(table);
  // The trap lets the destroy below run even when the driver raises an error, so the copy is not
  // leaked.
  IMPTrapHere([&] { GDBSetRepTable(layer, copy); });
  ARTDestroyStyleList(copy);
}

}  // namespace

// ---- sizes and extents ----

void RSTAbstract::GetTextBBoxFromSymbolRepCode(GDBLayer_t*, int, GDBVertex*, GDBVertex*, GDBVertex*, double) const {}

// Low and high stay as they came in when there is no part, no symbol file, or the symbol names a
// file that is not linked. Callers therefore zero both corners first.
void RSTAbstract::GetSymbolPartBBox(ARTPart_t* part, GDBVertex& low, GDBVertex& high) const {
  if (!part || GetNumberOfSymbolFiles() <= 0) return;
  const double scale = Param(part, ART_PARAM_SCALE, 1.0);
  const int32_t* shapes = nullptr;
  // Index 0 is the default, so a symbol without a file name is looked up in the first symbol file.
  int count = 0, index = 0, symbolId = -1;
  if (HasSymbolParam(part)) {
    const ARTSymbolStruct_t* symbol = SymbolOf(part);
    if (symbol) {
      if (symbol->fileName && *symbol->fileName) index = GetSymbolFileIndex(symbol->fileName);
      if (index < 0) return;
      symbolId = symbol->id;
      shapes = ARTGetSymbolUsingIndex(mpStyleList, symbolId, &count, index);
    }
  }
  GDBLayer_t* layer = LayerAt(mpStyleList, index);
  // With nothing to measure, the box is a square of side scale centred on the origin: scale 3
  // gives -1.5 to 1.5 on both axes.
  if (!shapes || count <= 0 || !layer) {
    low.x = low.y = -scale / 2;
    high.x = high.y = scale / 2;
    return;
  }
  // The corners start inverted and far out, so that the first shape merged in replaces both.
  low.x = low.y = 1e35;
  high.x = high.y = -1e35;
  Mat3D scaling;
  scaling.SetScaling(scale, scale, 1, 0, 0, 0);
  for (int i = 0; i < count; ++i) {
    GDBShape* shape = nullptr;
    IMPTrapHere([&] { shape = GDBGetShape(layer, shapes[i]); });
    if (!shape) continue;
    // Only the fetched shape in memory is scaled, and it is freed at the end of the pass. The old
    // z is put back after the matrix product, so just x and y change.
    if (scale != 1.0)
      for (int v = 0; v < shape->nVertices; ++v) {
        const double z = shape->pasVertices[v].z;
        shape->pasVertices[v] = shape->pasVertices[v] * scaling;
        shape->pasVertices[v].z = z;
      }
    GDBVertex shapeLow{}, shapeHigh{};
    GDBFindExtents(shape->pasVertices, shape->nVertices, &shapeLow, &shapeHigh);
    UpdateBBox(&low, &high, &shapeLow, &shapeHigh);
    // GetTextBBoxFromSymbolRepCode has an empty body in this class, so as it stands a one-vertex
    // shape adds no more than its point to the box.
    if (shape->nVertices == 1) GetTextBBoxFromSymbolRepCode(layer, shapes[i], &low, &high, &shapeLow, scale);
    GDBShapeFree(layer, shape);
  }
  Debug("<<<<<<<<<< BBox of symbol %d is %f, %f, %f, %f >>>>>>>>>>>\n", symbolId, low.x, low.y, high.x, high.y);
}

// Extents are reaches from the line's axis, not full widths. Width 2 and distance 3 give a base of
// 4, and a symbol reaching 6 in x makes the x extent 10. Either output pointer may be null.
void RSTAbstract::GetLinePartBBox(ARTPart_t* part, double* xExtent, double* yExtent) const {
  if (!part) return;
  const double width = Param(part, ART_PARAM_WIDTH);
  const double distance = Param(part, ART_PARAM_DISTANCE);
  // The diameter counts for primitive 40 alone, where half of it is added to the base: a diameter
  // of 4 adds 2.
  const double diameter = part->primitive == 40 ? Param(part, ART_PARAM_DIAMETER) : 0.0;
  double sx = 0, sy = 0;
  if (HasSymbolParam(part)) {
    GDBVertex low{}, high{};
    GetSymbolPartBBox(part, low, high);
    // The larger of the span and the two distances from the origin is taken, so a symbol lying off
    // to one side counts in full: x from 4 to 5 gives 5, not 1.
    sx = std::max({std::fabs(high.x - low.x), std::fabs(high.x), std::fabs(low.x)});
    sy = std::max({std::fabs(high.y - low.y), std::fabs(high.y), std::fabs(low.y)});
  }
  double base = width / 2 + distance;
  if (diameter > 0) base += diameter / 2;
  if (xExtent) *xExtent = sx > 0 ? base + sx : base;
  if (yExtent) *yExtent = sy > 0 ? base + sy : base;
}

// Width and height are running maxima that this raises but does not lower, so the caller must set
// them beforehand. A part that is neither point nor line contributes 0.
void RSTAbstract::GetMaxWidthHeigth(ARTPart_t* part, double* width, double* height) const {
  if (!part || !width || !height) return;
  double w = 0, h = 0;
  if (Family(part) == ART_PRIM_POINT) {
    GDBVertex low{}, high{};
    GetSymbolPartBBox(part, low, high);
    w = high.x - low.x;
    h = high.y - low.y;
  } else if (Family(part) == ART_PRIM_LINE) {
    GetLinePartBBox(part, &w, &h);
  }
  *width = std::max(*width, w);
  *height = std::max(*height, h);
}

// Only the first part of a style is measured, unlike GetStylesMaxSize, which goes through all
// parts. The outputs are again raised from the values the caller put in.
void RSTAbstract::GetMaxWidthHeigth(double* width, double* height) const {
  if (!width || !height) return;
  double w = 0, h = 0;
  for (ARTStyle_t* s = GetFirstStyle(); s; s = GetNextStyle(s)) {
    GetMaxWidthHeigth(ARTGetPart(s, 0), &w, &h);
    *width = std::max(*width, w);
    *height = std::max(*height, h);
  }
}

// Which parameter counts as the size depends on the primitive: 1010 and 25 use the width, 30 and
// 50 the scale, other lines the diameter. A parameter the primitive lacks gives 0, whereas
// GetSymbolPartBBox takes a missing scale as 1.
double RSTAbstract::GetPartSize(ARTPart_t* part) const {
  if (!part) return 0;
  switch (Family(part)) {
    case ART_PRIM_POINT:
      return Param(part, ART_PARAM_SCALE);
    case ART_PRIM_LINE:
      if (part->primitive == 1010 || part->primitive == 25) return Param(part, ART_PARAM_WIDTH);
      if (part->primitive == 30 || part->primitive == 50) return Param(part, ART_PARAM_SCALE);
      return Param(part, ART_PARAM_DIAMETER);
    case ART_PRIM_POLYGON:
      return part->primitive == 110 ? Param(part, ART_PARAM_SCALE) : 0;
    default:
      return 0;
  }
}

// The maximum starts at 0, so a table without styles, or with negative sizes only, answers 0.
double RSTAbstract::GetStylesMaxSize() const {
  double size = 0;
  for (ARTStyle_t* s = GetFirstStyle(); s; s = GetNextStyle(s))
    for (int i = 0; i < s->partCount; ++i) size = std::max(size, GetPartSize(s->parts[i]));
  return size;
}

// The two maxima are taken separately and may come from different parts, which makes the result an
// upper bound. Parts with width 4 at distance 0 and width 1 at distance 3 give 2 + 3 = 5, although
// the farthest edge lies at 3.5.
double RSTAbstract::GetStylesMaxDistanceFromCentre(const char* key) const {
  ARTStyle_t* style = key ? GetStyleByKey(key) : nullptr;
  if (!style) return 0;
  double width = 0, distance = 0;
  for (int i = 0; i < style->partCount; ++i) {
    width = std::max(width, std::fabs(Param(style->parts[i], ART_PARAM_WIDTH)));
    distance = std::max(distance, std::fabs(Param(style->parts[i], ART_PARAM_DISTANCE)));
  }
  return width / 2 + distance;
}

// A positive distance moves a part towards the left. Width 2 at distance 3 has half width 1, so
// left is 4 and right would be -2, which ends as 0. On a 0 answer both outputs are untouched. Only
// the first part is checked for being a line.
int RSTAbstract::GetLeftRightLineWidth(const char* key, double* left, double* right) {
  if (LSCIsEmptyString(key) || !left || !right) return 0;
  ARTStyle_t* style = GetStyleByKey(key);
  if (!style || GetPrimitiveType(style, 0) != ART_PRIM_LINE) return 0;
  *left = *right = 0;
  for (int i = 0; i < style->partCount; ++i) {
    ARTPart_t* part = style->parts[i];
    const double w = Param(part, ART_PARAM_WIDTH), d = Param(part, ART_PARAM_DISTANCE);
    const double dia = Param(part, ART_PARAM_DIAMETER);
    double s = 0;
    if (HasSymbolParam(part)) {
      GDBVertex low{}, high{};
      GetSymbolPartBBox(part, low, high);
      // The symbol's height stands for its extent across the line; its x extent plays no role
      // here.
      s = high.y - low.y;
    }
    // The half width is the largest of the three halves, not their sum as in GetLinePartBBox:
    // width 2, diameter 6 and symbol height 4 give 3.
    double h = w / 2;
    if (dia > 0 && dia / 2 > h) h = dia / 2;
    if (s > 0 && s / 2 > h) h = s / 2;
    *left = std::max(*left, h + d);
    *right = std::max(*right, h - d);
  }
  *left = std::max(*left, 0.0);
  *right = std::max(*right, 0.0);
  return 1;
}

// ---- symbol files ----

int RSTAbstract::GetNumberOfSymbolFiles() const { return mpStyleList ? ARTGetNumberOfSymbolFiles(mpStyleList) : -1; }

// A missing table or name gives -1, which LayerAt turns into null and UnlinkSymbolDataSet takes as
// already unlinked.
int RSTAbstract::GetSymbolFileIndex(const char* name) const {
  return mpStyleList && name ? ARTGetSymbolFileIndex(mpStyleList, name) : -1;
}

const char* RSTAbstract::GetSymbolFileName(int index) const {
  return mpStyleList ? ARTGetSymbolFileName(mpStyleList, index) : nullptr;
}

GDBLayer_t* RSTAbstract::GetSymbolGDBLayer(const char* name) const {
  return LayerAt(mpStyleList, GetSymbolFileIndex(name));
}

int RSTAbstract::SymbolExists(int symbolId) const { return mpStyleList ? ARTSymbolExist(mpStyleList, symbolId) : 0; }

// A file that is already linked answers 1 at once, without an event and without marking the table
// modified.
int RSTAbstract::LinkSymbolDataSet(const char* name) {
  if (!name || !mpStyleList) return 0;
  if (GetSymbolFileIndex(name) >= 0) return 1;
  int opened = 0;
  {
    // A missing or unreadable file only answers 0.
    IMPFatalScope quiet(0);
    // The flag keeps its 0 when an error cuts the call short, so neither the event nor the
    // modified flag follows.
    IMPTrap([&] { opened = ARTOpenSymbolDataSet(mpStyleList, name, "r+"); });
  }
  if (opened) {
    SendEvent(new RSTSymbolFilesModifiedEvent());
    SetModifiedFlag(1);
  }
  return opened;
}

// A symbol without a file name refers to the first symbol file, so there is nothing to link and
// the answer is 0.
int RSTAbstract::LinkPartSymbolDataSet(ARTPart_t* part) {
  const ARTSymbolStruct_t* symbol = HasSymbolParam(part) ? SymbolOf(part) : nullptr;
  return symbol && symbol->fileName && *symbol->fileName ? LinkSymbolDataSet(symbol->fileName) : 0;
}

// The answer is 1 whatever the single links returned, and for a null style too. A caller that
// needs a certain file must check it with GetSymbolFileIndex.
int RSTAbstract::LinkStyleSymbolDataSet(ARTStyle_t* style) {
  for (int i = 0; style && i < style->partCount; ++i) LinkPartSymbolDataSet(style->parts[i]);
  return 1;
}

// A file that is not linked answers 1, because the state asked for already holds.
int RSTAbstract::UnlinkSymbolDataSet(const char* name) {
  if (!mpStyleList || GetSymbolFileIndex(name) < 0) return 1;
  // The name may point into the list entry that is about to be closed, so a copy is used for the
  // call.
  const std::string file(name);
  ARTCloseSymbolDataSetUsingName(mpStyleList, file.c_str());
  SetModifiedFlag(1);
  SendEvent(new RSTSymbolFilesModifiedEvent());
  return 1;
}

int RSTAbstract::UnlinkSymbolDataSet(int index) {
  const char* name = GetSymbolFileName(index);
  if (!name) return 0;
  const std::string file(name);
  return UnlinkSymbolDataSet(file.c_str());
}

// Index 0 is unlinked again and again, since the remaining files move down. The loop stops if the
// count does not fall, because it would otherwise run forever on a file that refuses to close.
void RSTAbstract::UnlinkAllSymbolDataSet() {
  while (GetNumberOfSymbolFiles() > 0) {
    const int before = GetNumberOfSymbolFiles();
    UnlinkSymbolDataSet(0);
    if (GetNumberOfSymbolFiles() >= before) break;
  }
}

int RSTAbstract::SaveSymbolFile(const char* name, int option) {
  const int index = GetSymbolFileIndex(name);
  return index < 0 ? 0 : SaveSymbolFileByIndex(index, option);
}

// A symbol file counts as new while its layer is held in the memory format. SaveAsSymbolFile ends
// that state by putting a layer in the native format in its place.
int RSTAbstract::IsNewSymbols(int index) const {
  GDBLayer_t* layer = LayerAt(mpStyleList, index);
  return layer && layer->fp && fp2type(layer->fp) == GDB_FORMAT_MEMORY ? 1 : 0;
}

// The copy is completed first and only then put into the symbol list, so a failure leaves the old
// layer in use and the table unmodified.
int RSTAbstract::SaveAsSymbolFile(int index, const char* fileName) {
  GDBLayer_t* old = LayerAt(mpStyleList, index);
  if (!old || !fileName) return 0;
  FILE* fp = nullptr;
  GDBLayer_t* layer = nullptr;
  const int ran = IMPTrapHere([&] {
    fp = GDBCreate(GDB_FORMAT_NATIVE, fileName, 512, 512, 0, 1, nullptr);
    if (!fp) return;
    layer = GDBCreateLayer(fp, "Symbol", "Symbol-Layer", nullptr);
    if (!layer) return;
    // The structure goes over before the shapes, which are copied into a layer that must already
    // have it.
    GDBCopyLayerStructure(old, layer);
    GDBVectorCopy(old->fp, old->nSegment, fp, layer->nSegment, nullptr, nullptr, nullptr);
    GDBSync(fp);
  });
  // The new file may be open even though the layer could not be made or the copy failed, so it is
  // closed here under its own trap.
  if (!ran || !layer) {
    if (fp) IMPTrapHere([&] { GDBClose(fp); });
    return 0;
  }
  // From here the list entry refers to the new layer, so its file is left open.
  ARTModifySymbolInfo(mpStyleList, index, fileName, layer);
  SetModifiedFlag(1);
  SendEvent(new RSTSymbolFilesModifiedEvent());
  return 1;
}

// The result is one more than the last id in the walk, so ids 3, 7 and 9 give 10. It is a free id
// only as long as the walk runs in ascending order. An empty or unlinked file gives -1.
int RSTAbstract::GetNewSymbolId(const char* fileName) const {
  const int index = GetSymbolFileIndex(fileName);
  if (index < 0) return -1;
  int last = -1;
  for (int id = ARTGetFirstSymbolUsingIndex(mpStyleList, index); id != -1;
       id = ARTGetNextSymbolUsingIndex(mpStyleList, id, index))
    last = id;
  return last == -1 ? -1 : last + 1;
}

// Copies the symbol's shapes, then their styles if both layers have a table, and last registers
// the new shapes as a symbol. The answer is the id in the target file, which can differ from the
// one asked for, or -1 on failure. Callers must use the returned id.
int RSTAbstract::CopySymbol(int symbolId, const char* sourceFileName, const char* targetFileName,
                            RSTAbstract* sourceTable) {
  RSTAbstract* source = sourceTable ? sourceTable : this;
  if (!sourceFileName || !targetFileName || !mpStyleList || !source->mpStyleList) return -1;
  const int sourceIndex = source->GetSymbolFileIndex(sourceFileName);
  const int targetIndex = GetSymbolFileIndex(targetFileName);
  if (sourceIndex < 0 || targetIndex < 0 || !ARTSymbolFileCanBeModifiedUsingIndex(mpStyleList, targetIndex)) return -1;
  int count = 0;
  const int32_t* found = ARTGetSymbolUsingIndex(source->mpStyleList, symbolId, &count, sourceIndex);
  if (!found || count <= 0) return -1;
  // The shape ids are copied out, so that later calls on the symbol list cannot disturb the loop,
  // even when source and target are the same table.
  const std::vector<int32_t> shapes(found, found + count);
  // The id is kept if the target file does not use it yet. If symbol 5 is already there and the
  // last id is 12, the copy becomes 13.
  int id = symbolId;
  if (ARTSymbolExistUsingIndex(mpStyleList, symbolId, targetIndex)) id = GetNewSymbolId(targetFileName);
  if (id < 0) return -1;
  GDBLayer_t* sourceLayer = LayerAt(source->mpStyleList, sourceIndex);
  GDBLayer_t* targetLayer = LayerAt(mpStyleList, targetIndex);

  ARTStyleList_t* sourceStyles = GDBGetRepTable(sourceLayer);
  // A table that is not a symbol table cannot explain the shapes' codes, so the global one takes
  // its place. A null table stays null and switches style copying off.
  if (sourceStyles && !IsSymbolTable(sourceStyles)) sourceStyles = ARTGetGlobalSymbolART();
  ARTStyleList_t* targetStyles = nullptr;
  const GDBInfo_s* driver = targetLayer->psInfo;
  // The driver must be able both to read and to write a table. Otherwise targetStyles stays null
  // and the shapes go over without styles.
  if (driver && driver->GetRst && driver->SetRst) {
    targetStyles = GDBGetRepTable(targetLayer);
    if (!IsSymbolTable(targetStyles)) {
      PutTable(targetLayer, ARTGetGlobalSymbolART());
      // The table is fetched again because the driver now holds its own copy, and the styles below
      // must go into that one.
      targetStyles = GDBGetRepTable(targetLayer);
    }
  }
  const bool copyStyles = sourceStyles && targetStyles;

  std::vector<int32_t> created;
  bool styleAdded = false;
  for (int32_t shapeId : shapes) {
    int newId = -1;
    IMPTrapHere([&] { newId = GDBCreateShape(targetLayer, -1); });
    if (newId < 0) return -1;
    created.push_back(newId);
    IMPTrapHere([&] {
      GDBFatShape* fat = GDBGetFatShape(sourceLayer, shapeId);
      if (fat) GDBSetFatShape(targetLayer, newId, fat, nullptr);
      GDBFatShapeFree(fat);
    });
    if (!copyStyles) continue;
    const ARTStyle_t* style = ARTGetStyleById(sourceStyles, GDBGetRepCode(sourceLayer, shapeId));
    if (!style) continue;
    ARTStyle_t* copy = ARTCreateStyleCopy(style);
    // The group follows the family of the first part: 0 for lines, 1 for polygons, 2 for text.
    // Other families keep the group of the source style.
    switch (Family(ARTGetPart(copy, 0))) {
      case ART_PRIM_LINE:
        copy->group = 0;
        break;
      case ART_PRIM_POLYGON:
        copy->group = 1;
        break;
      case ART_PRIM_TEXT:
        copy->group = 2;
        break;
      default:
        break;
    }
    // A different style already under the code keeps it: the copy takes
    // the next free code rather than sharing one.
    const ARTStyle_t* held = ARTGetStyleById(targetStyles, copy->id);
    // With code 7 held by a different style and 20 as the highest id, the copy gets 21. An equal
    // style leaves the code as it is, so the shapes of both share it.
    if (held && ARTCompare2Style(held, copy) != 0) copy->id = targetStyles->highestId + 1;
    // The code is read before the style is added, because the copy belongs to the table afterwards
    // and should not be read through this pointer.
    const int code = copy->id;
    ARTAddStyle(targetStyles, copy);
    IMPTrapHere([&] { GDBSetRepCode(targetLayer, newId, code); });
    styleAdded = true;
  }
  const char* name = ARTGetSymbolNameUsingIndex(source->mpStyleList, symbolId, sourceIndex);
  const std::string symbolName(name ? name : "");
  // The symbol is registered only after the loop, when the full list of new shape ids is known.
  ARTSetSymbolUsingIndex(mpStyleList, id, symbolName.c_str(), created.data(), static_cast<int>(created.size()),
                         targetIndex);
  if (copyStyles) {
    // The lookup entries are rebuilt once the new styles are in, and before PutTable, so that the
    // copy given to the driver contains them.
    RSTFreeLut(targetStyles);
    RSTExtractLut(targetStyles);
    if (styleAdded) PutTable(targetLayer, targetStyles);
  }
  return id;
}

// ---- copies ----

int RSTAbstract::CopySymbolStyle(RSTAbstract* sourceTable, const char* symbolFile, ARTStyle_t* sourceStyle,
                                 ARTStyle_t* targetStyle) {
  // A missing argument answers 1, as there is nothing to copy. Part i of the source must
  // correspond to part i of the target, since the new symbol is set by the same index.
  if (!sourceTable || !symbolFile || !sourceStyle || !targetStyle) return 1;
  for (int i = 0; i < sourceStyle->partCount; ++i) {
    ARTPart_t* part = sourceStyle->parts[i];
    if (!part) return 0;
    const ARTPrimitiveDeclr_t* prim = ARTGetPrimitiveById(part->primitive);
    // The primitive's declared parameters are searched by type, so symbol parameters are found
    // under whatever id they have.
    for (int p = 0; prim && p < prim->paramCount; ++p) {
      const int param = prim->params[p];
      if (ARTGetParamType(param) != ART_TYPE_SYMBOL) continue;
      const ARTSymbolStruct_t* symbol = nullptr;
      if (ARTGetStyleParam(sourceStyle, i, param, &symbol) != 0 || !symbol) return 0;
      const int symbolId = symbol->id;
      std::string from;
      if (symbol->fileName && *symbol->fileName) {
        from = symbol->fileName;
      } else {
        // A symbol without a file name comes from the source table's first symbol file. If that
        // table has none, the parameter is skipped.
        const char* first = sourceTable->GetSymbolFileName(0);
        if (!first) continue;
        from = first;
      }
      const int copied = CopySymbol(symbolId, from.c_str(), symbolFile, sourceTable);
      // The symbol value takes a writable name pointer, hence the local string rather than the
      // const argument.
      std::string target(symbolFile);
      ARTSymbolStruct_t value{copied, &target[0]};
      ARTSetStyleParam(targetStyle, i, param, ART_TYPE_SYMBOL, ARTValue_t::Ptr(&value));
    }
  }
  return 1;
}

// The result is an array of one style and a closing null. The caller frees the array and owns the
// style separately, as DuplicateStyle shows.
ARTStyle_t** RSTAbstract::CreateVectorStyleCopyFromRaster(const ARTStyle_t* style) const {
  if (!style) return nullptr;
  ARTStyle_t* copy = ARTBuildStyle(style->name, style->id, style->group, 0, nullptr);
  for (int i = 0; i < style->partCount; ++i) {
    const ARTPart_t* part = style->parts[i];
    if (!part) continue;
    ARTPart_t* made = nullptr;
    // Raster parts are translated by primitive name, and other parts are copied as they are. A
    // raster primitive with neither of the two names below yields no part, so the copy can have
    // fewer parts than the source.
    if (Family(part) == ART_PRIM_RASTER) {
      const char* name = ARTGetPrimNameById(part->primitive);
      const OMXColor2_t* color = nullptr;
      ARTGetPartParam(part, ART_PARAM_COLOR, &color);
      std::vector<ARTParamArg_t> args;
      const char* target = nullptr;
      if (name && strcasecmp(name, "Raster - Fill") == 0) {
        target = "Polygon - Fill";
        args = {{"Color", ART_TYPE_COLOR, ARTValue_t::Ptr(color)},
                {"Opacity", ART_TYPE_DOUBLE, ARTValue_t::Double(Param(part, ART_PARAM_OPACITY, 100.0))}};
      } else if (name && strcasecmp(name, "Raster - Pattern Fill") == 0) {
        target = "Polygon - Patterned Fill";
        // Spacings that the raster part lacks become 0, and the scale is set to 1.0 whatever the
        // source holds.
        args = {{"Color", ART_TYPE_COLOR, ARTValue_t::Ptr(color)},
                {"SymbolId", ART_TYPE_SYMBOL, ARTValue_t::Ptr(SymbolOf(part))},
                {"XSpacing", ART_TYPE_DOUBLE, ARTValue_t::Double(Param(part, ART_PARAM_XSPACING))},
                {"YSpacing", ART_TYPE_DOUBLE, ARTValue_t::Double(Param(part, ART_PARAM_YSPACING))},
                {"Scale", ART_TYPE_DOUBLE, ARTValue_t::Double(1.0)}};
      }
      // A colour or symbol the raster part leaves at its default keeps the
      // new primitive's default.
      args.erase(std::remove_if(args.begin(), args.end(),
                                [](const ARTParamArg_t& a) { return a.type != ART_TYPE_DOUBLE && !a.value.p; }),
                 args.end());
      const ARTPrimitiveDeclr_t* prim = target ? ARTGetPrimitiveByName(target) : nullptr;
      if (prim) {
        // The count is taken before the closing empty entry is added, so it covers the real
        // arguments only.
        const int n = static_cast<int>(args.size());
        args.push_back(ARTParamArg_t{nullptr, 0, ARTValue_t{}});
        made = ARTBuildPart(part->priority, prim->id, n, args.data());
      }
    } else {
      made = ARTCopyPart(part);
    }
    if (made) ARTAddPart(copy, made);
  }
  ARTStyle_t** array = static_cast<ARTStyle_t**>(std::calloc(2, sizeof(ARTStyle_t*)));
  array[0] = copy;
  return array;
}

// Gives the target the parts and description of the source while it keeps its own code and group.
// Both keys must already exist. Raster styles are converted for a vector table, but a vector
// source is refused for a raster table.
int RSTAbstract::DuplicateStyle(RSTAbstract* sourceTable, const char* sourceKey, const char* targetKey,
                                const char* symbolFile, int send) {
  if (!sourceKey || !targetKey) return 0;
  // Symbols are copied only if a source table was passed explicitly and the symbol file is already
  // linked to this table.
  const bool withSymbols = sourceTable && symbolFile && GetSymbolFileIndex(symbolFile) >= 0;
  RSTAbstract* source = sourceTable ? sourceTable : this;
  // Copying a style onto itself must stop here, because the target's parts are removed below and
  // the source would lose them too.
  if (source == this && strcasecmp(sourceKey, targetKey) == 0) return 1;
  TKVLutEntry_t* targetEntry = GetEntryByKey(targetKey);
  TKVLutEntry_t* sourceEntry = source->GetEntryByKey(sourceKey);
  ARTStyle_t* target = GetStyleByKey(targetKey);
  if (!targetEntry || !sourceEntry || !target) return 0;
  ARTStyle_t* sourceStyle = source->GetStyleByKey(sourceKey);
  // Checked before the target loses its parts, so that a refused copy
  // leaves the target as it was.
  if (!sourceStyle || (source->IsVectorRST() && IsRasterRST())) return 0;
  // Parts are removed from the last to the first, so the remaining indexes stay valid.
  for (int i = target->partCount - 1; i >= 0; --i) RemovePart(target, target->parts[i], send);
  // Code and group are saved now because ModifyStyle may replace the target, after which the old
  // pointer must not be read. Later steps look the style up again by code or key.
  const int code = target->id, group = target->group;
  const std::string sourceDescription(sourceEntry->description ? sourceEntry->description : "");
  // The flag keeps a null description apart from an empty one, a difference the string alone would
  // lose.
  const bool hasDescription = sourceEntry->description != nullptr;
  if (source->IsRasterRST() && IsVectorRST()) {
    ARTStyle_t** made = CreateVectorStyleCopyFromRaster(sourceStyle);
    ARTStyle_t* copy = made[0];
    std::free(made);
    copy->id = code;
    copy->group = group;
    // A nonzero answer means the table did not take the copy, so it is destroyed here. After 0 the
    // table owns it.
    if (ModifyStyle(copy, 1) != 0) ARTDestroyStyle(copy);
    if (withSymbols && !CopySymbolStyle(source, symbolFile, sourceStyle, GetStyleById(code))) return 0;
    ReplaceDescription(targetKey, hasDescription ? sourceDescription.c_str() : nullptr);
  } else {
    ARTStyle_t* copy = CreateStyleCopy(sourceStyle);
    copy->id = code;
    copy->group = group;
    const int parts = sourceStyle->partCount;
    if (ModifyStyle(copy, send) != 0) ARTDestroyStyle(copy);
    for (int i = 0; send && i < parts; ++i) SendEvent(new RSTAddREPCodePartEvent(code, targetKey, i, -1, nullptr));
    ReplaceDescription(targetKey, hasDescription ? sourceDescription.c_str() : nullptr);
    if (withSymbols && !CopySymbolStyle(source, symbolFile, sourceStyle, GetStyleById(code))) return 0;
  }
  ARTStyle_t* result = GetStyleByKey(targetKey);
  if (!result) return 1;
  for (int i = 0; i < result->partCount; ++i) {
    const OMXColor2_t* color = nullptr;
    // A palette index has meaning only in the source table's own colours, so it is replaced by the
    // colour it stands for there. An index of 3 in a table of three colours is out of range and
    // ends the copy with 0.
    if (ARTGetPartParam(result->parts[i], ART_PARAM_COLOR, &color) != 0 || !color || color->space != OMX_PALETTE)
      continue;
    const int index = color->c.index[0];
    if (!source->mpStyleList || index < 0 || index >= source->mpStyleList->colorCount) return 0;
    ARTSetPartParam(result, i, ART_PARAM_COLOR, ART_TYPE_COLOR,
                    ARTValue_t::Ptr(ARTGetColor(source->mpStyleList, index)));
  }
  return 1;
}

void RSTAbstract::ReplaceDescription(const char* key, const char* description) {
  TKVLutEntry_t* entry = GetEntryByKey(key);
  if (!entry) return;
  // The new text is made before the old one is freed, so the argument may point at the entry's own
  // description. A null clears it.
  char* copy = description ? _HString(description) : nullptr;
  std::free(entry->description);
  entry->description = copy;
}

// Returns the key that holds the copy, or null on failure. The code and group passed in serve only
// to create a missing target; an existing one keeps its own.
const char* RSTAbstract::CloneStyleOrCopyOverExisting(RSTAbstract* sourceTable, const char* sourceKey, int groupId,
                                                      const char* targetKey, const char* symbolFile, int code,
                                                      int send) {
  if (!sourceKey || !targetKey) return nullptr;
  RSTAbstract* source = sourceTable ? sourceTable : this;
  if (source == this && strcasecmp(sourceKey, targetKey) == 0) return targetKey;
  SendEvent(new RSTStartCloneStyleEvent());
  const char* key = GetEntryByKey(targetKey) ? targetKey : CreateDefaultREPStyle(targetKey, groupId, code, 1);
  // The original sourceTable is passed on, null included, because DuplicateStyle reads null as a
  // copy within this table without symbols. The end event is sent on this path too, so that
  // listeners see every start closed.
  if (!key || !DuplicateStyle(sourceTable, sourceKey, key, symbolFile, send)) {
    SendEvent(new RSTEndCloneStyleEvent());
    return nullptr;
  }
  SendEvent(new RSTCloneStyleEvent(sourceKey, key, source, this, nullptr));
  SetModifiedFlag(1);
  SendEvent(new RSTEndCloneStyleEvent());
  return key;
}

// ---- style shortcuts ----

ARTStyle_t* RSTAbstract::SetPointStyle(int primitiveId, int code, const char* name, int, const OMXColor2_t* color,
                                       double scale, const ARTSymbolStruct_t* symbol, double angleOffset) {
  // The style goes into the table's first group, so a table without groups gives null, as does any
  // primitive other than 1200.
  TKVLutGroup_t* group = GetFirstGroup();
  if (!group || primitiveId != 1200) return nullptr;
  return REPCreatePointSymbol(name, code, 0, 0, group->id, nullptr, color, scale, symbol, angleOffset);
}

ARTStyle_t* RSTAbstract::SetLineStyle(int primitiveId, int code, const char* name, int passThrough,
                                      const OMXColor2_t* color, double width, double distanceFromAxis, int endStyle,
                                      int joinStyle, double dashLength, double spaceLength, double offset,
                                      const ARTSymbolStruct_t* symbol, double scale, double step,
                                      ARTOrientation orientation, ARTArrowEndStyle arrowEnd, double angle,
                                      double diameter) {
  TKVLutGroup_t* group = GetFirstGroup();
  if (!group) return nullptr;
  const int g = group->id;
  // The primitive decides which arguments count and the others are ignored: 40 uses diameter and
  // step but not width, while 1010 uses width with the end and join styles.
  switch (primitiveId) {
    case 25:
      return REPCreateDashedLine(name, code, passThrough, 0, g, nullptr, color, width, dashLength, spaceLength, offset,
                                 distanceFromAxis);
    case 30:
      return REPCreateLineSpacedSymbols(name, code, passThrough, 0, g, nullptr, color, symbol, scale, step, orientation,
                                        angle, offset, distanceFromAxis);
    case 40:
      return REPCreateDottedLine(name, code, passThrough, 0, g, nullptr, color, diameter, step, offset,
                                 distanceFromAxis);
    case 50:
      return REPCreateLineArrowhead(name, code, passThrough, 0, g, nullptr, color, symbol, scale, orientation, arrowEnd,
                                    angle, distanceFromAxis);
    case 1010:
      return REPCreateLineSolid(name, code, passThrough, 0, g, nullptr, color, width, endStyle, joinStyle,
                                distanceFromAxis);
    default:
      return nullptr;
  }
}

ARTStyle_t* RSTAbstract::SetAreaStyle(int primitiveId, int code, const char* name, int, const OMXColor2_t* color,
                                      double opacity, const ARTSymbolStruct_t* symbol, double scale, double xSpacing,
                                      double ySpacing, double xOffset, double yOffset) {
  TKVLutGroup_t* group = GetFirstGroup();
  if (!group) return nullptr;
  // A patterned fill ignores the opacity, and the plain fill below uses nothing but colour and
  // opacity.
  if (primitiveId == 110)
    return REPCreatePatternedFill(name, code, 0, 0, group->id, nullptr, color, symbol, scale, xSpacing, ySpacing,
                                  xOffset, yOffset);
  if (primitiveId == 1100) return REPCreatePolygonFill(name, code, 0, 0, group->id, nullptr, color, opacity);
  return nullptr;
}
