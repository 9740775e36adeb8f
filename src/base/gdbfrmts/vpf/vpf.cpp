// The VPF driver: library and tile selection at open, coverages as vector
// segments, and entity nodes and edges read tile by tile with their
// attribute from the coverage's feature tables.
#include "base/gdbfrmts/vpf/vpf.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/vpf/vpftable.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// Serves vector shapes from a tiled VPF database, with one record per open handle. Opening picks a
// library by the window, then lists its coverages and the tiles the window meets, and segment
// numbers and tile indexes refer to these lists from then on. Describing a segment counts the rows
// of each tile and stores running shape ranges in the record; reading uses those ranges to turn a
// shape number into a tile and a row. A segment therefore has to be described before it is read,
// and the ranges belong to the segment described last.
struct VPFFile_t {
  VPFFile_t* next = nullptr;
  FILE* handle = nullptr;
  double window[4] = {0, 0, 0, 0};   // x min, y min, x max, y max
  double extents[4] = {0, 0, 0, 0};  // x min, x max, y min, y max
  std::string databasePath;
  std::string libraryName;
  // Kept in catalogue row order, so segment n is element n - 1.
  std::vector<std::string> coverages;
  std::string libraryPath;
  int tileCount = 0;
  int currentTile = 0;
  // First and last shape number of each tile, both inclusive and counted from 0; a tile without
  // shapes has its last one below its first.
  std::vector<int> tileFirst;
  std::vector<int> tileLast;
  std::vector<std::string> tileNames;
  int cursor = -1;
};

VPFFile_t* gFiles = nullptr;

// A successful Promote leaves the wanted record at the head of the list, which is why the head is
// returned.
VPFFile_t* Known(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

// A table opened for reading that closes itself.
struct Table {
  explicit Table(const std::string& path) : t(vpf_open_table(path.c_str(), 1, "rb", nullptr)) {}
  ~Table() { vpf_release_table(&t); }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  bool ok() const { return t.status == 1; }
  VPFTable_t t;
};

// A row that frees itself.
struct Row {
  // The row may be null, so users test row.row before reading cells. The table is held by
  // reference and is needed again to free the row, so it must outlive this object; declaring the
  // Table first ensures that.
  Row(VPFRow_t r, const VPFTable_t& t) : row(r), table(t) {}
  ~Row() { vpf_free_row(row, table); }
  Row(const Row&) = delete;
  Row& operator=(const Row&) = delete;
  VPFRow_t row;
  const VPFTable_t& table;
};

// The reader hands back either an allocated string, which is freed here, or null with a single
// character left in the small buffer. Rows count from 1, columns from 0.
std::string CellText(const VPFTable_t& table, int column, int row) {
  char one[2] = {0, 0};
  int32_t n = 0;
  char* text = static_cast<char*>(vpf_cell_value(column, row, table, one, &n));
  std::string out = text ? std::string(text) : std::string(one);
  std::free(text);
  return out;
}

// A numeric cell of any numeric type as a real.
double CellNumber(const VPFTable_t& table, VPFRow_t row, int column) {
  // A missing row, column or value reads as 0, which callers can't tell from a stored 0. Row
  // numbers start at 1, so a 0 used as a row reference means no row.
  if (!row || column < 0 || column >= table.fieldCount) return 0;
  const void* v = row[column].values;
  if (!v || row[column].count < 1) return 0;
  switch (table.fields[column].type) {
    case 'S':
      return *static_cast<const int16_t*>(v);
    case 'I':
      return *static_cast<const int32_t*>(v);
    case 'F':
      return *static_cast<const float*>(v);
    case 'R':
      return *static_cast<const double*>(v);
    case 'K':
      return static_cast<const VPFKey_t*>(v)->id;
    case 'T':
      return std::atof(static_cast<const char*>(v));
  }
  return 0;
}

bool Inside(double x, double y, double x1, double y1, double x2, double y2) {
  return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

bool Exists(const std::string& path) {
  // DKStat answers nonzero on success, the reverse of the POSIX stat call.
  struct stat st;
  return DKStat(path.c_str(), &st) != 0;
}

std::string Expanded(const std::string& path) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, "%s", path.c_str());
  CDPathExpand(buffer, sizeof buffer);
  return buffer;
}

// Takes the first row of the library table whose box meets the window and whose directory exists;
// later matches are not looked at. A table that can't be opened skips the loop and ends in the
// same error as no match.
void SelectLibrary(VPFFile_t* file) {
  std::string lat = Expanded(file->databasePath + "/lat");
  if (!Exists(lat)) std::fprintf(stderr, "%s\n", lat.c_str());
  Table table(lat);
  for (int r = 1; table.ok() && r <= table.t.rowCount; ++r) {
    Row row(vpf_fetch_row(r, table.t), table.t);
    if (!row.row) continue;
    char one[2] = {0, 0};
    int32_t n = 0;
    char* text = static_cast<char*>(vpf_row_value(1, row.row, table.t, one, &n));
    std::string name = text ? text : one;
    std::free(text);
    if (name.compare(0, 6, "BROWSE") == 0) continue;
    // Text cells are padded with blanks, and the name becomes a directory name, so it is cut at
    // the first blank.
    size_t blank = name.find(' ');
    if (blank != std::string::npos) name.resize(blank);
    double box[4];
    // Columns 2 to 5 hold x min, y min, x max, y max. The extents below are stored in another
    // order, x pair first, hence the crossed indexes.
    for (int k = 0; k < 4; ++k) box[k] = CellNumber(table.t, row.row, 2 + k);
    const double* w = file->window;
    if (!VPFWindowMeets(w[0], w[1], w[2], w[3], box[0], box[1], box[2], box[3])) continue;
    struct stat st;
    std::string dir = file->databasePath + "/" + name + "/";
    if (!DKStat(dir.c_str(), &st) || !S_ISDIR(st.st_mode)) continue;
    file->libraryName = name.substr(0, 127);
    file->libraryPath = (file->databasePath + "/" + file->libraryName).substr(0, 127);
    file->extents[0] = box[0];
    file->extents[1] = box[2];
    file->extents[2] = box[1];
    file->extents[3] = box[3];
    return;
  }
  IMPErrChar(177, IMP_ERROR, "Library", "Invalid");
}

// Needs the library path, so it runs after SelectLibrary. If the catalogue can't be opened the
// list stays empty and the file has no segments, without an error.
void ReadCoverages(VPFFile_t* file) {
  Table cat(file->libraryPath + "/cat");
  for (int r = 1; cat.ok() && r <= cat.t.rowCount; ++r) {
    std::string name = CellText(cat.t, 1, r);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // Every catalogue row is added, even one with an empty name, to keep segment numbers equal to
    // row numbers.
    file->coverages.push_back(name);
  }
}

// Joins two tables: the box table gives each tile's bounds and id, and that id is the row number
// of the tile's name in the attribute table.
void SelectTiles(VPFFile_t* file) {
  Table fbr(file->libraryPath + "/tileref/fbr");
  Table aft(file->libraryPath + "/tileref/tileref.aft");
  for (int r = 1; fbr.ok() && aft.ok() && r <= fbr.t.rowCount; ++r) {
    Row row(vpf_fetch_row(r, fbr.t), fbr.t);
    if (!row.row) continue;
    int id = static_cast<int>(CellNumber(fbr.t, row.row, 0));
    double b[4];
    for (int k = 0; k < 4; ++k) b[k] = CellNumber(fbr.t, row.row, 1 + k);
    const double* w = file->window;
    if (!VPFWindowMeets(w[0], w[1], w[2], w[3], b[0], b[1], b[2], b[3])) continue;
    std::string name = CellText(aft.t, 1, id);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // Stored names may separate directories with backslashes; the name is used as part of a path,
    // so G\J\12 becomes G/J/12.
    for (char& c : name)
      if (c == '\\') c = '/';
    file->tileNames.push_back(name.substr(0, 127));
  }
  file->tileCount = static_cast<int>(file->tileNames.size());
  if (file->tileCount == 0) IMPErrChar(177, IMP_ERROR, "TileRef", "Invalid");
  // Starting with ranges 0 to -1 marks every tile as empty, so a read finds no shape until
  // VPFVectorInfo has filled them.
  file->tileFirst.assign(static_cast<size_t>(file->tileCount), 0);
  file->tileLast.assign(static_cast<size_t>(file->tileCount), -1);
}

// Callers use the result without a null test, so they depend on the error calls not returning.
// Segments count from 1.
VPFFile_t* CheckedSegment(FILE* fp, int segment) {
  VPFFile_t* file = Known(fp);
  if (!file) IMPErrChar(4012, IMP_ERROR, "file", "Invalid");
  if (segment < 1 || segment > static_cast<int>(file->coverages.size()))
    IMPErrInt(25, IMP_ERROR, "segment", segment, 0);
  return file;
}

// Coverage directories are named by the coverage's first two characters,
// tile directories by the first six of the tile's name.
std::string TilePath(const VPFFile_t* file, const std::string& coverage, int tile, const char* table) {
  // Library db/LIB, coverage HYDRO and tile G/J/12 with table edg give db/LIB/HY/G/J/12/edg.
  return file->libraryPath + "/" + coverage.substr(0, 2) + "/" +
         file->tileNames[static_cast<size_t>(tile)].substr(0, 6) + "/" + table;
}

// The coordinates sit in the last column of the node and edge tables, so its count is the number
// of vertices.
int LastColumnCount(const VPFTable_t& table, VPFRow_t row) {
  return row && table.fieldCount > 0 ? row[table.fieldCount - 1].count : 0;
}

// The value 99999 is not converted but becomes -99999, the same attribute a node without a feature
// row gets. Others are cut toward zero: 1000 feet give 304, not 305.
int ConvertFeet(double value) {
  if (value == 99999) return -99999;
  return static_cast<int>(value * 0.3048);
}

}  // namespace

int VPFWindowMeets(double wx1, double wy1, double wx2, double wy2, double bx1, double by1, double bx2, double by2) {
  // A box whose west edge is greater than its east edge is unrolled past 180: 170 to -170 becomes
  // 170 to 190, so a window from 175 to 178 has its corners inside. Edges that only touch count as
  // meeting.
  if (wx1 > wx2) wx2 += 360;
  if (bx1 > bx2) bx2 += 360;
  return Inside(wx1, wy1, bx1, by1, bx2, by2) || Inside(wx1, wy2, bx1, by1, bx2, by2) ||
         Inside(wx2, wy1, bx1, by1, bx2, by2) || Inside(wx2, wy2, bx1, by1, bx2, by2) ||
         Inside(bx1, by1, wx1, wy1, wx2, wy2) || Inside(bx1, by2, wx1, wy1, wx2, wy2) ||
         Inside(bx2, by1, wx1, wy1, wx2, wy2) || Inside(bx2, by2, wx1, wy1, wx2, wy2);
}

FILE* VPFOpen(const char* name, const char* access) {
  FILE* result = nullptr;
  // Errors raised inside end the block and leave the result null, so the caller sees a failed open
  // as a null handle.
  IMPTrapHere([&] {
    if (!access || strcasecmp(access, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", access ? access : "");
    StringList words = Tokenize(name);
    std::vector<std::string> w;
    for (StringList t = words; t && *t; ++t) w.push_back(*t);
    DestroyStringList(words);
    if (w.size() < 5) IMPErrChar(177, IMP_ERROR, "filename", name ? name : "");
    double x1 = std::atof(w[1].c_str()), y1 = std::atof(w[2].c_str());
    double x2 = std::atof(w[3].c_str()), y2 = std::atof(w[4].c_str());
    std::string database = w[0];
    for (char& c : database)
      if (c == '\\') c = '/';
    while (database.size() > 1 && database.back() == '/') database.pop_back();
    std::string dht = Expanded(database + "/dht");
    if (!Exists(dht)) IMPErrChar(3, IMP_ERROR, "database", dht.c_str());
    FILE* fp = DKOpen(dht.c_str(), VPF_FORMAT, "r");
    if (!fp) IMPErrChar(3, IMP_ERROR, "database", dht.c_str());
    // From here the handle and its record belong to the unwinder until Keep; anything that can
    // fail after the open has to stay between the two.
    OpenUnwind<VPFFile_t> unwind(&gFiles, fp);
    VPFFile_t* file = unwind.NewRecord();
    // The two corners may come in any order: 20 10 5 0 is stored as x 5 to 20, y 0 to 10.
    file->window[0] = x1 < x2 ? x1 : x2;
    file->window[2] = x1 < x2 ? x2 : x1;
    file->window[1] = y1 < y2 ? y1 : y2;
    file->window[3] = y1 < y2 ? y2 : y1;
    file->databasePath = database.substr(0, 127);
    // This order is fixed: the library sets the path from which the coverage and tile tables are
    // read.
    SelectLibrary(file);
    ReadCoverages(file);
    SelectTiles(file);
    if (RawDefine(fp, 512, 512, 0, 1, 0, 0) != 0) IMPErrChar(34, IMP_ERROR, "FILE", dht.c_str());
    VPFRegister();
    result = unwind.Keep();
  });
  return result;
}

int VPFClose(FILE* fp) {
  // Stays -1 if the handle is unknown, because the error leaves the block before the result is
  // set.
  int result = -1;
  IMPTrapHere([&] {
    VPFFile_t* file = IMPHandleValid(fp) ? Known(fp) : nullptr;
    if (!file) IMPErrChar(29, IMP_ERROR, "fp", "Invalid");
    CloseRecord(&gFiles, file, [](VPFFile_t&) {});
    result = 0;
  });
  return result;
}

// Pass 0 to get the first segment. With three coverages, 0 gives 1, 2 gives 3, and 3 gives -1 for
// the end.
int VPFSegNext(FILE* fp, int layerType, int previous) {
  VPFFile_t* file = Known(fp);
  if (!file || layerType != GDB_SEG_VECTOR || previous < 0) return -1;
  return previous < static_cast<int>(file->coverages.size()) ? previous + 1 : -1;
}

int VPFSegDescIO(FILE* fp, int function, int /*layerType*/, int segment, char* text) {
  VPFFile_t* file = Known(fp);
  if (!file || function != 0 || !text || segment < 1 || segment > static_cast<int>(file->coverages.size())) return 0;
  // The caller's buffer must hold 81 bytes, the terminator included.
  std::snprintf(text, 81, "%s", file->coverages[static_cast<size_t>(segment - 1)].c_str());
  return 1;
}

int VPFVectorInfo(FILE* fp, int function, int segment, GDBVecInfo* info) {
  VPFFile_t* file = CheckedSegment(fp, segment);
  if (function != 0 && function != 1) IMPErrInt(43, IMP_ERROR, "func", function, 0);
  // A null info only checks the handle, segment and function; the tile ranges stay as they were.
  if (!info) return 1;
  if (function == 0) {
    const std::string& coverage = file->coverages[static_cast<size_t>(segment - 1)];
    int shapes = 0, vertices = 0;
    for (int tile = 0; tile < file->tileCount; ++tile) {
      // With 10 shapes in the first tile, none in the second and 5 in the third, the ranges are 0
      // to 9, 10 to 9 and 10 to 14. Tables that are absent or won't open add nothing, and
      // VPFVectorIO skips them by the same tests, which keeps the numbering in step.
      file->tileFirst[static_cast<size_t>(tile)] = shapes;
      for (const char* name : {"edg", "end"}) {
        std::string path = TilePath(file, coverage, tile, name);
        if (!DKCheck(path.c_str())) continue;
        Table t(path);
        if (!t.ok()) continue;
        shapes += t.t.rowCount;
        // The vertex total needs every row of every tile, so describing a segment costs about as
        // much input as reading it.
        for (int r = 1; r <= t.t.rowCount; ++r) {
          Row row(vpf_fetch_row(r, t.t), t.t);
          vertices += LastColumnCount(t.t, row.row);
        }
      }
      file->tileLast[static_cast<size_t>(tile)] = shapes - 1;
    }
    info->structureCount = shapes;
    info->vertexCount = vertices;
    info->xMin = file->extents[0] < file->extents[1] ? file->extents[0] : file->extents[1];
    info->xMax = file->extents[0] < file->extents[1] ? file->extents[1] : file->extents[0];
    info->yMin = file->extents[2] < file->extents[3] ? file->extents[2] : file->extents[3];
    info->yMax = file->extents[2] < file->extents[3] ? file->extents[3] : file->extents[2];
    std::snprintf(info->geosys, sizeof info->geosys, "%s", "LONG/LAT");
  } else {
    info->structureCount = 0;
  }
  info->fp = fp;
  info->segment = segment;
  // One past the last shape, so 1 when there are none.
  info->currentStructure = info->structureCount + 1;
  return 1;
}

// Returns how many shapes were delivered, which may be fewer than asked for; the caller goes on at
// first plus that number. Within a tile the nodes come before the edges.
int VPFVectorIO(GDBVecInfo* info, int function, int first, int count, int* vertexCounts, int* kinds, int* groups,
                int* attributes, double** vertexPointers, double* buffer, int capacity) {
  if (!info || !IMPHandleValid(info->fp)) IMPErrChar(12, IMP_ERROR, "vinfo->fp", "Invalid");
  if (function == 0) {
    if (first < 0 || first >= info->structureCount) IMPErrInt(25, IMP_ERROR, "first_struct", first, 0);
  } else if (function == 1) {
    if (first < 0 || first > info->structureCount) IMPErrInt(25, IMP_ERROR, "first_struct", first, 0);
  } else {
    IMPErrInt(43, IMP_ERROR, "func", function, 0);
  }
  VPFFile_t* file = CheckedSegment(info->fp, info->segment);
  if (function == 1) {
    std::printf("Unsupported operation!\n");
    return 0;
  }
  if (first <= file->cursor) {
    file->cursor = -1;
    file->currentTile = 0;
  }
  int tile = 0;
  while (tile < file->tileCount && first > file->tileLast[static_cast<size_t>(tile)]) ++tile;
  if (tile >= file->tileCount) return 0;
  file->currentTile = tile;
  const std::string& coverage = file->coverages[static_cast<size_t>(info->segment - 1)];
  std::string cv = coverage.substr(0, 2);
  bool elevation = cv == "HY" || cv == "HS";
  bool political = cv == "PO";

  int offset = first - file->tileFirst[static_cast<size_t>(tile)];
  int delivered = 0;
  int usedReals = 0;
  bool full = false;
  // Only the starting tile is entered part way; the offset is cleared so that later tiles begin at
  // their first row.
  for (; tile < file->tileCount && delivered < count && !full; ++tile, offset = 0) {
    file->currentTile = tile;
    std::string endPath = TilePath(file, coverage, tile, "end");
    std::string edgPath = TilePath(file, coverage, tile, "edg");
    int nodeRows = 0;
    for (int phase = 0; phase < 2 && delivered < count && !full; ++phase) {
      const std::string& path = phase == 0 ? endPath : edgPath;
      if (!DKCheck(path.c_str())) continue;
      Table t(path);
      if (!t.ok()) continue;
      if (phase == 0) nodeRows = t.t.rowCount;
      // Edges are numbered after the tile's nodes. With 4 nodes and offset 6, the node phase would
      // start at row 7 and is skipped, and the edge phase starts at row 6 - 4 + 1 = 3. With offset
      // 2, nodes start at row 3 and the edge result of -1 is raised to 1.
      int startRow = phase == 0 ? offset + 1 : offset - nodeRows + 1;
      if (startRow < 1) startRow = 1;
      if (startRow > t.t.rowCount) continue;
      std::string featurePath;
      // Nodes have an attribute table only in HY and HS, edges also in PO. These tables lie in the
      // coverage directory and serve all its tiles.
      bool attributeTable = phase == 0 ? elevation : (elevation || political);
      if (attributeTable)
        featurePath = file->libraryPath + "/" + cv + "/" + cv + (phase == 0 ? "point.pft" : "line.lft");
      std::unique_ptr<Table> features;
      if (attributeTable && DKCheck(featurePath.c_str())) features.reset(new Table(featurePath));
      for (int r = startRow; r <= t.t.rowCount && delivered < count; ++r) {
        Row row(vpf_fetch_row(r, t.t), t.t);
        if (!row.row) break;
        int column = t.t.fieldCount - 1;
        int n = LastColumnCount(t.t, row.row);
        // A column defined with a count of 1 holds a single coordinate, so the row's own count is
        // not used.
        if (t.t.fields[column].count == 1) n = 1;
        // Capacity counts doubles, two to a vertex. With 6 used and room for 10, a shape of 3
        // vertices needs 12 and ends the read. Shapes are never split, so the result is 0 if the
        // first one doesn't fit.
        if (usedReals + 2 * n > capacity) {
          full = true;
          break;
        }
        int i = delivered;
        kinds[i] = phase == 0 ? 2 : 1;
        groups[i] = 0;
        vertexCounts[i] = n;
        double* out = buffer + usedReals;
        const void* v = row.row[column].values;
        char type = t.t.fields[column].type;
        for (int k = 0; k < n && v; ++k) {
          // C and Z are float pairs and triples, B and Y the double forms. Triples are stepped by
          // three and their third value is dropped, as the output is x and y only.
          if (type == 'C') {
            out[2 * k] = static_cast<const float*>(v)[2 * k];
            out[2 * k + 1] = static_cast<const float*>(v)[2 * k + 1];
          } else if (type == 'Z') {
            out[2 * k] = static_cast<const float*>(v)[3 * k];
            out[2 * k + 1] = static_cast<const float*>(v)[3 * k + 1];
          } else if (type == 'B') {
            out[2 * k] = static_cast<const double*>(v)[2 * k];
            out[2 * k + 1] = static_cast<const double*>(v)[2 * k + 1];
          } else if (type == 'Y') {
            out[2 * k] = static_cast<const double*>(v)[3 * k];
            out[2 * k + 1] = static_cast<const double*>(v)[3 * k + 1];
          } else {
            out[2 * k] = out[2 * k + 1] = 0;
          }
        }
        // Points into the caller's buffer, so it is valid only as long as that buffer is.
        vertexPointers[i] = out;
        usedReals += 2 * n;
        // Kept when there is no feature table or no matching feature row.
        int attribute = phase == 0 ? -99999 : 0;
        if (features && features->ok()) {
          // Column 1 of the node or edge row is the row number of its feature; a value outside the
          // feature table leaves the default in place.
          int featureRow = static_cast<int>(CellNumber(t.t, row.row, 1));
          Row feature(
              featureRow >= 1 && featureRow <= features->t.rowCount ? vpf_fetch_row(featureRow, features->t) : nullptr,
              features->t);
          if (feature.row) {
            if (elevation) {
              // The elevation column differs by table: for HY it is 2 for points and 1 for lines,
              // for HS the other way round.
              int col = phase == 0 ? (cv == "HY" ? 2 : 1) : (cv == "HY" ? 1 : 2);
              attribute = ConvertFeet(CellNumber(features->t, feature.row, col));
            } else {
              attribute = static_cast<int>(CellNumber(features->t, feature.row, 1));
              // These three codes are reported as 0, the same as an edge without a feature.
              if (attribute == 7 || attribute == 10 || attribute == 12) attribute = 0;
            }
          }
        }
        attributes[i] = attribute;
        ++delivered;
        file->cursor = first + delivered - 1;
      }
    }
  }
  return delivered;
}

// Gives null if registration fails. Each successful VPFOpen comes through here as well, setting
// the same values again.
GDBInfo_s* VPFRegister() {
  GDBInfo_s* info = nullptr;
  IMPTrap([&] { info = GDBRegister(VPF_FORMAT); });
  if (!info) return nullptr;
  info->SizeInfo = RawSizeInfo;
  info->ChanType = nullptr;
  info->ByteChanIO = nullptr;
  info->GeorefIO = nullptr;
  info->Hint = nullptr;
  info->Open = VPFOpen;
  info->Close = VPFClose;
  info->VectorInfo = VPFVectorInfo;
  info->VectorIO = VPFVectorIO;
  info->SegNext = VPFSegNext;
  std::strcpy(info->ShortName, "DCW");
  info->Description = "Digital Chart of the World";
  return info;
}
