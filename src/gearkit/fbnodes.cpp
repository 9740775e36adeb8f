// The File Utility's tree nodes: their labels, icons and what each reads
// from its file.
#include "gearkit/fbnodes.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/core/textread.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/gdb/sensor/orbittext.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "gearkit/fbpanelviews.h"
#include "gearkit/textformat.h"

namespace {

// Native files are read in blocks of this many bytes. Buffers handed to ReadBlocks must hold count
// times this size, and sizes counted in blocks become megabytes when divided by 2048 and kilobytes
// when divided by 2.
constexpr int kBlock = 512;

// A null file answers false before its type is asked for, so callers need no null test of their
// own.
bool IsNative(FILE* file) { return file && fp2type(file) == GDB_FORMAT_NATIVE; }

// A fixed-width field of a header as a text: at most `width` bytes, up to
// the first NUL.
std::string Field(const char* bytes, int width) {
  // The width is tested before the byte, so a field filled to its last byte, with no NUL, is not
  // read past its end. Trailing blanks stay in the text; Trimmed takes them off where they matter.
  int n = 0;
  while (n < width && bytes[n]) ++n;
  return std::string(bytes, n);
}

std::string Trimmed(std::string text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  // A text of nothing but blanks has no first character to keep. Without this return, substr would
  // be given npos as its start and throw.
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Reads blocks of a native file; false (and a zeroed buffer) when the read
// fails, so that a damaged file shows empty texts.
bool ReadBlocks(FILE* file, int first, int count, char* buffer) {
  // The buffer is cleared before the read and again after a failed one, since a read that breaks
  // off may have left some bytes behind. Block numbers start at 1, so a start of 0, which a caller
  // has when its segment lookup failed, is refused without touching the file.
  std::memset(buffer, 0, static_cast<size_t>(count) * kBlock);
  IMPFatalScope quiet(0);
  const bool ok = first > 0 && DKGet(file, first, count, buffer) == 0;
  IMPSetErrno(0);
  if (!ok) std::memset(buffer, 0, static_cast<size_t>(count) * kBlock);
  return ok;
}

// Runs a data layer read that may fail without unwinding the caller; the
// runtime's error number is cleared afterwards.
template <class F>
void Quietly(F&& body) {
  // The outcome of the trapped call is dropped here. Callers learn of a failure only from their
  // own variables, so whatever the body sets must be given its failure value (0, null, an empty
  // list) before the call.
  IMPTrapCallHere(body);
  IMPSetErrno(0);
}

// Walks the type table to the row of the layer type or to the closing row of type -1. An unknown
// type returns null, but the index is still set and then names the closing row.
const GDBLayerTypeEntry* TypeRow(int layerType, int* index) {
  const GDBLayerTypeEntry* table = GDBGetTypeTable();
  int i = 0;
  while (table[i].type != -1 && table[i].type != layerType) ++i;
  if (index) *index = i;
  return table[i].type == -1 ? nullptr : &table[i];
}

// The texts of one layer type: the label heads a group of such layers, the name stands for a
// single one. Either may be null, and the lookup functions then put a fallback in its place.
struct TypeLabel {
  int type;
  const char* label;
  const char* name;
};

// LabelRow takes the first row that matches and needs the closing -1 row to stop. Plain and
// breakpoint tables carry the same texts (170 and 172, 171 and 173), so a merged group reads the
// same whichever kind it holds.
const TypeLabel kTypeLabels[] = {
    {1, "File", "File"},
    {2, "Image Channels", "Image Channel"},
    {150, "Georeferencing", "Georeferencing"},
    {170, "Look-Up Tables", "Look-Up Table"},
    {172, "Look-Up Tables", "Look-Up Table"},
    {101, "Bitmaps", "Bitmap"},
    {116, "Vectors/Polygons", "Vector/Polygon Segment"},
    {121, "Signatures", "Signature"},
    {140, "Text Segments", "Text Segment"},
    {171, "Pseudo-Color Tables", "Pseudo-Color Table"},
    {173, "Pseudo-Color Tables", "Pseudo-Color Table"},
    {160, "Orbit Segments", "Orbit Segment"},
    {180, "Binary Segments", "Binary Segment"},
    {181, "Array Segments", "Array Segment"},
    {214, "Ground Control Point Segments", "Ground Control Point Segment"},
    {213, "Ground Control Point (Old) Segments", "Ground Control Point (Old) Segment"},
    {182, "Hidden System Information Segments", nullptr},
    {-1, nullptr, nullptr},
};

// An unknown type gives the index of the closing row, whose texts are null, so the result can be
// used as an index without a check.
int LabelRow(int layerType) {
  int i = 0;
  while (kTypeLabels[i].type != -1 && kTypeLabels[i].type != layerType) ++i;
  return i;
}

// The icon of a layer type; groups and segments differ for channels and
// arrays and in what an unknown type shows.
const char* TypeIcon(int layerType, bool group) {
  switch (layerType) {
    case 2:
      return group ? "fb_raste.bmp" : "fb_blue.bmp";
    case 101:
      return "fb_bitma.bmp";
    case 116:
      return "fb_vecto.bmp";
    case 121:
      return "fb_signa.bmp";
    case 140:
      return "fb_text.bmp";
    case 150:
      return "fb_geore.bmp";
    case 160:
      return "fb_orbit.bmp";
    case 170:
    case 172:
      return "fb_lut.bmp";
    case 171:
    case 173:
      return "fb_pct.bmp";
    case 180:
      return "fb_binar.bmp";
    case 181:
      return group ? "fb_binar.bmp" : "fb_blue.bmp";
    case 214:
      return "fb_gcp.bmp";
    default:
      return group ? "fb_green.bmp" : "fb_blue.bmp";
  }
}

// Segment numbers alone do not tell the kind of a segment, so this walks the segments of one type
// and looks for the number. If the walk fails before the number turns up, the answer is false.
bool SegmentOfType(FILE* file, int layerType, int segment) {
  bool found = false;
  Quietly([&] {
    for (int s = GDBSegNext(file, layerType, 0); s > 0 && !found; s = GDBSegNext(file, layerType, s))
      found = s == segment;
  });
  return found;
}

}  // namespace

// ---- the base node ----

FBNode::FBNode(FBPanelViews* owner, FILE* handle, const char* text) : panel(owner), file(handle) {
  if (text) label = text;
}

FBNode::~FBNode() = default;

void FBNode::Select() { DebugOver(1, "FBNode::Select %s\n", GetText()); }

// Links both ways: the child learns its parent and the parent lists the child. From then on
// FBDeleteTree on the parent also deletes the child. A null child is ignored.
void FBNode::AddChild(FBNode* child) {
  if (!child) return;
  child->parent = this;
  children.Add(child);
}

// Looks at direct children only, not deeper in the tree, and returns the first of the type, or
// null when there is none.
FBNode* FBNode::FindChild(int nodeType) const {
  for (int i = 0; i < children.GetCount(); ++i)
    if (ChildAt(i)->GetNodeType() == nodeType) return ChildAt(i);
  return nullptr;
}

// Takes the child out of the list without deleting it; the caller still holds it and must dispose
// of it. The child's parent pointer is left as it was.
void FBNode::RemoveChild(FBNode* child) {
  if (children.Remove(child)) children.Pack();
}

int FBNode::IsWritable() const { return file && fpTestFlag(file, FPF_WRITE) ? 1 : 0; }

// ---- labels and tables ----

std::string BuildFileLabel(FILE* file) {
  std::string text = fp2name(file);
  if (!fpTestFlag(file, FPF_WRITE)) {
    text += " ";
    text += NLSLookup("@@(Read-Only)");
  }
  return text;
}

std::string BuildChannelLabel(int channel, int dataType, int writeLocked, const char* description) {
  // The tags are padded to five characters so that the colons of a channel list line up. Channel 3
  // of type 1 begins " 3  [8u]: ", and " 3L [8u]: " when write locked, the L taking the place of a
  // blank. A type outside 1 to 4 gets no tag at all.
  static const char* const kTags[] = {"", " [8u]", "[16s]", "[16u]", "[32r]"};
  const char* tag = dataType >= 1 && dataType <= 4 ? kTags[dataType] : "";
  return GKFormat(writeLocked ? "%2dL%s: %-50.50s" : "%2d %s: %-50.50s", channel, tag, description ? description : "");
}

std::string ConstructLayerDesc(int segment, int layerType, const char* name, const char* description) {
  const char* shortName = GDBLayerTypeToShortName(layerType);
  // The name is padded or cut to 8 characters and the description to 50, so that the columns of a
  // list line up. Null texts become empty ones, as a null must not reach a %s.
  return GKFormat("%d [%s]: %-8.8s: %-50.50s", segment, shortName ? shortName : "", name ? name : "",
                  description ? description : "");
}

const char* FBLayerTypeLabel(int layerType) {
  const TypeLabel& row = kTypeLabels[LabelRow(layerType)];
  return row.label ? row.label : "Unknown Layers";
}

const char* FBLayerTypeName(int layerType) {
  const TypeLabel& row = kTypeLabels[LabelRow(layerType)];
  return row.name ? row.name : "";
}

// Returns a layout code from 0 to 4 for the cases decided here, or -1 for a null or invalid file.
// The layout comes first from the native header or the driver's hint, and the file's _DBLayout
// metadata entry may then turn it into tiled. Both outputs are optional and start at -1, which
// means that nothing was stated.
int FBGetDBLayout(FILE* file, int* tileSize, int* compression) {
  if (tileSize) *tileSize = -1;
  if (compression) *compression = -1;
  if (!file || !fpValidate(file)) return -1;
  int layout = 0;
  if (IsNative(file)) {
    char block[kBlock];
    ReadBlocks(file, 1, 1, block);
    const std::string word = Trimmed(std::string(block + 360, 8));
    // The word is compared without regard to case. Anything else, including the zeroed block left
    // by a failed read, counts as pixel interleaved (0).
    layout = strcasecmp(word.c_str(), "BAND") == 0 ? 2 : strcasecmp(word.c_str(), "FILE") == 0 ? 3 : 0;
  } else {
    Quietly([&] { layout = GDBHint(file); });
  }
  const char* entry = nullptr;
  Quietly([&] { entry = GDBFetchMetaDataEntry(file, 1, 0, "_DBLayout"); });
  // Without the entry the layout found above stands, and tile size and compression stay at -1.
  if (!entry) return layout;
  const std::string value = Trimmed(entry);
  if (strncasecmp(value.c_str(), "TILED", 5) == 0) layout = 4;
  std::vector<std::string> tokens;
  // Splits the value at blanks and drops the empty pieces that runs of blanks leave. "TILED256
  // JPEG" gives two tokens, which end as layout 4, tile size 256 and compression 0.
  for (size_t at = 0; at < value.size();) {
    const size_t end = value.find(' ', at);
    const std::string token = value.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!token.empty()) tokens.push_back(token);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (!tokens.empty() && tokens[0].size() > 5 && tileSize) {
    // The digits follow directly on the five letters of the first token. A number below 1, or text
    // that is no number, for which atoi gives 0, leaves the tile size at -1, shown as the default
    // size.
    const int size = std::atoi(tokens[0].c_str() + 5);
    *tileSize = size < 1 ? -1 : size;
  }
  // Compression is taken only from an entry of exactly two tokens; another second word leaves it
  // at -1, which FBDBLayoutText shows as no compression.
  if (tokens.size() == 2 && compression) {
    if (strcasecmp(tokens[1].c_str(), "JPEG") == 0) *compression = 0;
    if (strcasecmp(tokens[1].c_str(), "RLE") == 0) *compression = 1;
  }
  return layout;
}

// Turns the three values of FBGetDBLayout into a text. Tile size and compression count for layout
// 4 alone: 4, 256 and 1 give "Tiled, 256x256 tile size, RLE compression". The -1 of an invalid
// file falls to the default case.
std::string FBDBLayoutText(int layout, int tileSize, int compression) {
  switch (layout) {
    case 0:
      return "Pixel interleaved";
    case 1:
      return "Line interleaved";
    case 2:
      return "Band interleaved";
    case 3:
      return "File interleaved";
    case 4: {
      const std::string tiles = tileSize == -1 ? "default tile size" : GKFormat("%dx%d tile size", tileSize, tileSize);
      const char* packing = compression == 0   ? "JPEG compression"
                            : compression == 1 ? "RLE compression"
                                               : "no compression";
      return GKFormat("Tiled, %s, %s", tiles.c_str(), packing);
    }
    default:
      return "Unknown";
  }
}

namespace {

std::vector<std::string> FromList(StringList list) {
  std::vector<std::string> out;
  // The list ends with a null pointer, and a null list is taken as an empty one. The strings are
  // copied, so the caller can destroy the list afterwards.
  for (int i = 0; list && list[i]; ++i) out.emplace_back(list[i]);
  return out;
}

StringList ToList(const std::vector<std::string>& lines) {
  StringList list = nullptr;
  // Adding may return a different list head, so the result must be stored each time. No lines at
  // all give a null list; otherwise the caller must free the result with DestroyStringList.
  for (const std::string& line : lines) list = AddStringToList(list, line.c_str());
  return list;
}

std::vector<std::string> ReadMetaData(FILE* file, int layerType, int number) {
  std::vector<std::string> out;
  Quietly([&] {
    StringList list = GDBMetaDataIO(file, 0, layerType, number, nullptr);
    // The entries are copied out before the list is destroyed. If the read fails, the result stays
    // empty, which looks the same as a layer without metadata.
    out = FromList(list);
    DestroyStringList(list);
  });
  return out;
}

}  // namespace

// Reads or writes the metadata of one layer. Entries that begin with an underscore are hidden:
// unless showHidden is set they are left out when reading and kept as stored when writing. A write
// returns an empty list and does not tell whether it succeeded.
std::vector<std::string> FBMetaDataIO(FILE* file, int write, int layerType, int number,
                                      const std::vector<std::string>& list, int showHidden) {
  if (!write) {
    std::vector<std::string> all = ReadMetaData(file, layerType, number);
    if (showHidden) return all;
    std::vector<std::string> visible;
    for (const std::string& entry : all)
      if (entry.empty() || entry[0] != '_') visible.push_back(entry);
    return visible;
  }
  std::vector<std::string> stored;
  // A caller that does not show hidden entries hands in a list without them. They are read back
  // from the file and put in front of the new list, so that saving an edited list does not lose
  // them. With showHidden set the list is taken as complete and written as it is.
  if (!showHidden) {
    for (const std::string& entry : ReadMetaData(file, layerType, number))
      if (!entry.empty() && entry[0] == '_') stored.push_back(entry);
  }
  stored.insert(stored.end(), list.begin(), list.end());
  StringList out = ToList(stored);
  Quietly([&] { GDBMetaDataIO(file, 1, layerType, number, out); });
  DestroyStringList(out);
  return {};
}

std::vector<std::string> FBReadHistory(FILE* file, int number, int channelFlag) {
  std::vector<std::string> lines;
  if (!IsNative(file)) return lines;
  Quietly([&] {
    int layerType = 2;
    // The history call needs the layer type as well as the number. Channels are type 2; for a
    // segment the type is looked up, because callers pass only its number.
    if (!channelFlag) {
      char state = 0;
      IDBSegInfo(file, number, &state, &layerType, nullptr, nullptr, nullptr);
    }
    for (int record = 1; record <= 8; ++record) {
      const char* text = IDBReadHistory(file, layerType, number, record);
      const std::string line = Trimmed(text ? text : "");
      // Records that are empty or a single character after trimming are skipped, so the result may
      // hold fewer than eight lines. The tree builder adds no history node when it is empty.
      if (line.size() > 1) lines.push_back(line);
    }
  });
  return lines;
}

// ---- the kinds of node ----

FBFileNode::FBFileNode(FBPanelViews* owner, FILE* handle) : FBNode(owner, handle) {
  label = BuildFileLabel(handle);
  // The file node reads at once rather than on first selection, which is why its Select shows it
  // without calling ReadIfNeeded.
  Read();
}

void FBFileNode::Select() {
  if (panel) panel->ShowFileTView(this);
}

void FBFileNode::Read() {
  const int format = fp2type(file);
  const GDBInfo_s* info = GDBGetFormatInfo(format);
  fileType = info ? GKFormat("%s (%s)", info->Description ? info->Description : "", info->ShortName) : "";
  int width = 0, height = 0, channels = 0;
  Quietly([&] { GDBSizeInfo(file, &width, &height, &channels); });
  imagery = GKFormat("%d Pixels by %d Lines by %d Channels", width, height, channels);
  // Cleared first because only native files fill these texts; for other formats they stay empty.
  version = fileSize = identification = facility = description1 = description2 = created = updated = "";
  if (IsNative(file)) {
    char block[kBlock];
    ReadBlocks(file, 1, 1, block);
    version = Field(block + 8, 8);
    // The header gives the size as text in blocks of 512 bytes, and 2048 of them make a megabyte:
    // "4096" shows as 2.00 MegaBytes. The copy into a string ends the number at its field, since
    // the header has no NUL there to rely on.
    fileSize = GKFormat("%.2f MegaBytes", std::atof(std::string(block + 16, 16).c_str()) / 2048.0);
    identification = Field(block + 48, 64);
    facility = Field(block + 112, 32);
    description1 = Field(block + 144, 64);
    description2 = Field(block + 208, 64);
    created = Field(block + 272, 16);
    updated = Field(block + 288, 16);
  }
  int tileSize = -1, compression = -1;
  const int layout = FBGetDBLayout(file, &tileSize, &compression);
  dbLayout = FBDBLayoutText(layout, tileSize, compression);
  read = 1;
}

FBLayerTypeNode::FBLayerTypeNode(FBPanelViews* owner, FILE* handle, int type)
    : FBNode(owner, handle, FBLayerTypeLabel(type)), layerType(type) {}

void FBLayerTypeNode::Select() {
  if (panel) panel->ShowLayerTypeTView(this);
}

const char* FBLayerTypeNode::GetBitmapName() const { return TypeIcon(layerType, true); }

// The blank label is a placeholder; Read builds the real one from the channel's type, lock and
// description.
FBRasterLayerNode::FBRasterLayerNode(FBPanelViews* owner, FILE* handle, int number)
    : FBNode(owner, handle, " "), channel(number) {}

void FBRasterLayerNode::Select() {
  ReadIfNeeded();
  if (panel) panel->ShowRasterLayerTView(this);
}

const char* FBRasterLayerNode::GetLockingText() const {
  return NLSLookup(writeLocked ? "@FBMain-RasterTVWriteLocked:Write Locked. Read only access to imagery."
                               : "@FBMain-RasterTVNotLocked:Not Locked. Read/Write access to imagery.");
}

void FBRasterLayerNode::Read() {
  int width = 0, height = 0, dataType = 0;
  // One byte longer than a description and zeroed, so the text ends with a NUL and is empty if the
  // read fails.
  char text[GDB_DESCRIPTION_SIZE + 1] = {};
  Quietly([&] {
    width = GDBChanXSize(file);
    height = GDBChanYSize(file);
    dataType = GDBChanType(file, channel);
    GDBChanDescIO(file, 0, channel, text);
  });
  size = GKFormat("%dP by %dL", width, height);
  static const char* const kTypes[] = {"", "8 bit unsigned integer", "16 bit signed integer", "16 bit unsigned integer",
                                       "32 bit real"};
  type = dataType >= 1 && dataType <= 4 ? kTypes[dataType] : "";
  description = text;
  created = updated = "";
  writeLocked = 0;
  // The dates and the write lock come from the native channel header. For other formats, or when
  // the header cannot be read, the dates stay empty and the channel counts as not locked.
  if (IsNative(file)) {
    char header[1024] = {};
    int ok = 0;
    Quietly([&] { ok = IDBImageHeaderIO(file, 0, channel, header); });
    if (ok) {
      created = GKFormat("%16.16s", Field(header + 128, 16).c_str());
      updated = GKFormat("%16.16s", Field(header + 144, 16).c_str());
      writeLocked = header[200] == 'W';
    }
  }
  label = BuildChannelLabel(channel, dataType, writeLocked, description.c_str());
  read = 1;
}

// The flag decides what the number means: a channel when it is set, a segment when it is 0. The
// two must be passed as a matching pair.
FBHistoryNode::FBHistoryNode(FBPanelViews* owner, FILE* handle, int isChannel, int which)
    : FBNode(owner, handle, "History"), channelFlag(isChannel), number(which) {}

void FBHistoryNode::Select() {
  ReadIfNeeded();
  if (panel) panel->ShowHistoryTView(this);
}

void FBHistoryNode::Read() {
  lines = FBReadHistory(file, number, channelFlag);
  read = 1;
}

FBSegmentLayerNode::FBSegmentLayerNode(FBPanelViews* owner, FILE* handle, int type, int number)
    : FBNode(owner, handle, " "), layerType(type), segment(number) {
  // Called only for the index it stores; an unknown type leaves the index of the closing row, not
  // an invalid one.
  TypeRow(layerType, &typeRow);
  nameRow = LabelRow(layerType);
}

void FBSegmentLayerNode::Select() {
  ReadIfNeeded();
  if (panel) panel->ShowSegmentLayerTView(this);
}

const char* FBSegmentLayerNode::GetBitmapName() const { return TypeIcon(layerType, false); }

const char* FBSegmentLayerNode::GetSegmentTypeName() const { return FBLayerTypeName(layerType); }

void FBSegmentLayerNode::Read() {
  char text[GDB_DESCRIPTION_SIZE + 1] = {};
  Quietly([&] { GDBSegDescIO(file, 0, layerType, segment, text); });
  description = text;
  name = size = created = updated = "";
  if (IsNative(file)) {
    char state = 0, segName[9] = {};
    int segType = 0, start = 0, blocks = 0;
    Quietly([&] { IDBSegInfo(file, segment, &state, &segType, segName, &start, &blocks); });
    name = GKFormat("%-8.8s", segName);
    // From 2048 blocks on, the size is shown in megabytes, below that in kilobytes: 3072 blocks
    // give 1.50 MegaBytes and 100 blocks give 50.00 KiloBytes.
    size = blocks >= 2048 ? GKFormat("%.2f MegaBytes", blocks / 2048.0) : GKFormat("%.2f KiloBytes", blocks / 2.0);
    char header[2 * kBlock];
    // If the segment lookup above failed, start is still 0 and ReadBlocks refuses it, so the dates
    // stay empty.
    if (ReadBlocks(file, start, 2, header)) {
      created = GKFormat("%16.16s", Field(header + 128, 16).c_str());
      updated = GKFormat("%16.16s", Field(header + 144, 16).c_str());
    }
  }
  const GDBLayerTypeEntry* row = TypeRow(layerType, nullptr);
  type = row ? GKFormat("%d %s/%s", layerType, row->shortName, NLSLookup(row->longName)) : GKFormat("%d", layerType);
  // The segment name comes from the native segment directory, so other formats show an empty name
  // column.
  label = ConstructLayerDesc(segment, layerType, IsNative(file) ? name.c_str() : "", description.c_str());
  read = 1;
}

FBMetaDataNode::FBMetaDataNode(FBPanelViews* owner, FILE* handle, int type, int which)
    : FBNode(owner, handle, "MetaData"), layerType(type), number(which) {}

void FBMetaDataNode::Select() {
  ReadIfNeeded();
  if (panel) panel->ShowMetaDataTView(this);
}

void FBMetaDataNode::Read() {
  keys.clear();
  values.clear();
  for (const std::string& entry : FBMetaDataIO(file, 0, layerType, number, {}, GetDebugMode() > 0)) {
    DebugOver(1, "MetaData:***%s***\n", entry.c_str());
    // An entry is split at its first colon, and one blank after it is dropped: "Note: a:b" gives
    // the key "Note" and the value "a:b". Entries without a colon are skipped in both lists, which
    // keeps keys and values matched by index.
    const size_t colon = entry.find(':');
    if (colon == std::string::npos) continue;
    keys.push_back(entry.substr(0, colon));
    size_t from = colon + 1;
    if (from < entry.size() && entry[from] == ' ') ++from;
    values.push_back(entry.substr(from));
  }
  read = 1;
}

FBGCPSegmentDataNode::FBGCPSegmentDataNode(FBPanelViews* owner, FILE* handle, int number)
    : FBNode(owner, handle, "Data"), segment(number) {}

void FBGCPSegmentDataNode::Select() {
  ReadIfNeeded();
  if (panel) panel->ShowGCPSegmentDataTView(this);
}

void FBGCPSegmentDataNode::Read() {
  // The data layer answers the true count without filling anything when
  // the arrays are too small; the arrays then grow to it and are read
  // again, so that no point is left behind.
  int room = kCapacity;
  // The first pass uses the standard capacity and suffices when the count fits. Otherwise the
  // second pass sizes the arrays to the count just learned and reads again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ids.assign(room, 0);
    for (auto* v : {&pixel, &line, &rasterElevation, &groundX, &groundY, &groundElevation}) v->assign(room, 0.0);
    char texts[4][64] = {};
    // The count goes in as the room in the arrays and comes back as the number of points, so it
    // has to be set anew before each pass.
    count = room;
    Quietly([&] {
      GDBGcpIO(file, 0, 0, segment, &count, texts[0], texts[1], texts[2], texts[3], ids.data(), pixel.data(),
               line.data(), rasterElevation.data(), groundX.data(), groundY.data(), groundElevation.data());
    });
    std::snprintf(rasterGeosys, sizeof rasterGeosys, "%.20s", texts[0]);
    std::snprintf(groundGeosys, sizeof groundGeosys, "%.20s", texts[1]);
    std::snprintf(rasterElevationUnit, sizeof rasterElevationUnit, "%.20s", texts[2]);
    std::snprintf(groundElevationUnit, sizeof groundElevationUnit, "%.20s", texts[3]);
    if (count <= room) break;
    room = count;
  }
  if (count < 0 || count > room) count = 0;
  read = 1;
}

int FBGCPSegmentDataNode::Write() {
  if (!IsEditable()) return 0;
  // The count is passed by pointer, so a copy goes in and the node's own count cannot be changed
  // by the write.
  int n = count;
  // Quietly is not used here because the caller needs the result of the trapped call. The error
  // number is still cleared afterwards, as Quietly would do.
  const int ok = IMPTrapCallHere([&] {
    GDBGcpIO(file, 1, 0, segment, &n, rasterGeosys, groundGeosys, rasterElevationUnit, groundElevationUnit, ids.data(),
             pixel.data(), line.data(), rasterElevation.data(), groundX.data(), groundY.data(), groundElevation.data());
  });
  IMPSetErrno(0);
  return ok;
}

FBLUTSegmentDataNode::FBLUTSegmentDataNode(FBPanelViews* owner, FILE* handle, int number)
    : FBNode(owner, handle, "Data") {
  data.segment = number;
}

void FBLUTSegmentDataNode::Select() {
  ReadIfNeeded();
  if (panel) panel->ShowLUTSegmentDataTView(this);
}

void FBLUTSegmentDataNode::Read() {
  // Everything is reset before the kind is known, so a second read that finds the other kind, or
  // fails, leaves nothing of the first.
  std::memset(data.table, 0, sizeof data.table);
  data.points.clear();
  data.pointCount = data.kind = 0;
  // The node is given only a segment number, so the kind is found by looking for it among the
  // breakpoint tables. A number not found there is read as a plain table.
  if (SegmentOfType(file, GDB_SEG_BREAKPOINT_LUT, data.segment)) {
    data.actualType = GDB_SEG_BREAKPOINT_LUT;
    GDBLutBreakPoint* points = nullptr;
    Quietly([&] { GDBBreakPointLutIO(file, 0, data.segment, &data.kind, &data.pointCount, &points); });
    // The points arrive in an allocated array that this method must free. They are copied into the
    // node first; a null array leaves the list empty, and free accepts null.
    if (points) data.points.assign(points, points + data.pointCount);
    std::free(points);
  } else {
    data.actualType = GDB_SEG_LUT;
    Quietly([&] { GDBLutIO(file, 0, data.segment, data.table); });
  }
  read = 1;
}

FBOrbitSegmentDataNode::FBOrbitSegmentDataNode(FBPanelViews* owner, FILE* handle, int number)
    : FBNode(owner, handle, "Data"), segment(number) {}

void FBOrbitSegmentDataNode::Select() {
  ReadIfNeeded();
  if (panel) panel->ShowOrbitSegmentDataTView(this);
}

void FBOrbitSegmentDataNode::Read() {
  lines.clear();
  auto record = std::make_unique<GDBSatEphemeris>();
  char** report = nullptr;
  Quietly([&] { report = OrbitToText(file, segment, record.get(), 2); });
  for (int i = 0; report && report[i]; ++i) {
    std::string text = report[i];
    // The line break is taken off each line but the last, which keeps its own. The test looks at
    // the next pointer, so the array must end with a null.
    if (report[i + 1] && !text.empty() && text.back() == '\n') text.pop_back();
    lines.push_back(text);
    // Each string is freed once copied, and the array itself after the loop; both belong to this
    // method once OrbitToText returns.
    std::free(report[i]);
  }
  std::free(report);
  read = 1;
}

FBPCTSegmentDataNode::FBPCTSegmentDataNode(FBPanelViews* owner, FILE* handle, int number)
    : FBNode(owner, handle, "Data") {
  data.segment = number;
}

void FBPCTSegmentDataNode::Select() {
  ReadIfNeeded();
  if (panel) panel->ShowPCTSegmentDataTView(this);
}

void FBPCTSegmentDataNode::Read() {
  std::memset(data.table, 0, sizeof data.table);
  data.points.clear();
  data.pointCount = data.kind = 0;
  // Works as for the look-up tables: the segment is sought among the breakpoint tables, and a
  // number not found there is read as a plain pseudo-color table.
  if (SegmentOfType(file, GDB_SEG_BREAKPOINT_PCT, data.segment)) {
    data.actualType = GDB_SEG_BREAKPOINT_PCT;
    GDBPctBreakPoint* points = nullptr;
    Quietly([&] { GDBBreakPointPctIO(file, 0, data.segment, &data.kind, &data.pointCount, &points); });
    if (points) data.points.assign(points, points + data.pointCount);
    std::free(points);
  } else {
    data.actualType = GDB_SEG_PCT;
    Quietly([&] { GDBPctIO(file, 0, data.segment, data.table); });
  }
  read = 1;
}

FBTextSegmentDataNode::FBTextSegmentDataNode(FBPanelViews* owner, FILE* handle, int number)
    : FBNode(owner, handle, "Data"), segment(number) {}

void FBTextSegmentDataNode::Select() {
  ReadIfNeeded();
  if (panel) panel->ShowTextSegmentDataTView(this);
}

void FBTextSegmentDataNode::Read() {
  buffer.clear();
  GDBTextHandle handle = {};
  int opened = 0;
  Quietly([&] { opened = GDBTextAccess(file, &handle, "r", segment, nullptr); });
  // When the segment cannot be opened, the method leaves before read is set, with an empty buffer.
  if (!opened) return;
  // The buffer grows with what is read, so a line of any length the data
  // layer hands over fits.
  char line[512];
  for (;;) {
    int got = 0;
    Quietly([&] { got = GDBTextRead(&handle, line, sizeof line); });
    if (!got) break;
    buffer += line;
    // Each piece read ends with a line break, added only when it is lacking. The empty test must
    // come first, because back() on an empty string is undefined.
    if (buffer.empty() || buffer.back() != '\n') buffer += '\n';
  }
  read = 1;
}

FBProjectionNode::FBProjectionNode(FBPanelViews* owner, FILE* handle, int type, int number)
    : FBNode(owner, handle, "Projection"), layerType(type), segment(number) {}

void FBProjectionNode::Select() {
  ReadIfNeeded();
  if (panel) panel->ShowProjectionTView(this);
}

FBRasterLinkNode::FBRasterLinkNode(FBPanelViews* owner, FILE* handle, int number)
    : FBNode(owner, handle, "Raw Format"), channel(number) {
  // Read at once because the label in the tree, "Link" or "Raw Format", depends on what the
  // channel refers to.
  Read();
}

void FBRasterLinkNode::Select() {
  if (panel) panel->ShowRasterLinkTView(this);
}

namespace {

// Tries to open the path for reading and closes it again at once. A failure of any kind leaves the
// handle null and answers false.
bool OpensAsDataFile(const std::string& path) {
  FILE* other = nullptr;
  Quietly([&] { other = GDBOpen(path.c_str(), "r"); });
  if (!other) return false;
  Quietly([&] { GDBClose(other); });
  return true;
}

}  // namespace

void FBRasterLinkNode::Read() {
  status.clear();
  linkFile.clear();
  isDataFile = 0;
  rawDefinable = 1;
  isLink = 0;
  char name[162] = {};
  int ok = 0;
  Quietly([&] {
    // One byte less than the buffer is offered, so the zeroed last byte always ends the name.
    ok = GDBGetChanInfo(file, channel, name, sizeof name - 1, &imageOffset, &pixelOffset, &lineOffset, &byteSwap);
  });
  if (ok) {
    linkFile = name;
  } else {
    char header[1024] = {};
    int got = 0;
    if (IsNative(file)) Quietly([&] { got = IDBImageHeaderIO(file, 0, channel, header); });
    if (got) {
      // The native header keeps a long name in two pieces, 64 bytes at offset 64 and 94 more at
      // offset 290. They are joined first and trimmed afterwards.
      linkFile = Trimmed(Field(header + 64, 64) + Field(header + 290, 94));
      linkChannel = std::atoi(std::string(header + 282, 8).c_str());
      // Four numbers of 8 characters each, at offsets 250, 258, 266 and 274; the link channel
      // follows at 282. Each is copied into its own string, so that atoi cannot run on into the
      // digits of the next field.
      for (int i = 0; i < 4; ++i) window[i] = std::atoi(std::string(header + 250 + 8 * i, 8).c_str());
    }
    isDataFile = 1;
    rawDefinable = 0;
  }
  const char* own = fp2filename(file);
  // A channel is a link when it names a file other than the one it belongs to. If the file's own
  // name is not known, any name at all counts as a link.
  isLink = !linkFile.empty() && !(own && IMPFilenameCompare(linkFile.c_str(), own));
  if (isLink) {
    std::string path = linkFile;
    bool exists = DKCheck(path.c_str()) == 1;
    // A link not found as written is tried again beside the file that holds it: with
    // "/data/scene.img" and the link "band1.raw" the second try is "/data/band1.raw". Only the
    // local path changes; linkFile keeps the stored name.
    if (!exists && own) {
      const char* slash = std::strrchr(own, '/');
      if (slash) {
        path = std::string(own, slash + 1 - own) + linkFile;
        exists = DKCheck(path.c_str()) == 1;
      }
    }
    // Replaces the value set above: for a link the flag tells whether the target exists and opens
    // as a data file. The open is not tried on a missing target.
    isDataFile = exists && OpensAsDataFile(path);
    if (isDataFile)
      status = rawDefinable ? "Link file is GDB and raw-definable " : "Link file is GDB but not raw-definable ";
    else
      status = exists ? "Link file is non-GDB " : "Unknown - link file not found ";
  }
  label = isLink ? "Link" : "Raw Format";
  read = 1;
}

FBRasterOverviewNode::FBRasterOverviewNode(FBPanelViews* owner, FILE* handle, int number)
    : FBNode(owner, handle, "Overview"), channel(number) {}

void FBRasterOverviewNode::Select() {
  ReadIfNeeded();
  if (panel) panel->ShowRasterOverviewTView(this);
}

void FBRasterOverviewNode::Read() {
  int total = 0;
  GDBOverview* list = nullptr;
  Quietly([&] { list = GDBGetOverviews(file, &total); });
  // Without a list the method leaves early, keeping the earlier levels and not setting read.
  if (!list) return;
  levels.clear();
  count = 0;
  for (int i = 0; i < total; ++i) {
    // The list covers the whole file, so the levels of other channels are passed over. A level of
    // 4 shows as " 1/4", with " (dirty)" added when it is not valid.
    if (list[i].baseChannel != channel) continue;
    std::string text = GKFormat(" 1/%d", static_cast<int>(std::lround(list[i].level)));
    if (!list[i].valid) text += " (dirty)";
    levels.push_back(text);
    ++count;
  }
  std::free(list);
  read = 1;
}

// ---- the tree of a file ----

namespace {

// Uses the same debug test as FBMetaDataNode::Read, so hidden entries alone bring up a metadata
// node only in debug mode, when the node would list them too.
bool HasVisibleMetaData(FILE* file, int layerType, int number) {
  return !FBMetaDataIO(file, 0, layerType, number, {}, GetDebugMode() > 0).empty();
}

// The numbers are collected before anything is done with them, so other reads of the file do not
// come between the steps of the walk. If the walk fails midway, the numbers found so far are kept.
std::vector<int> SegmentsOf(FILE* file, int layerType) {
  std::vector<int> segments;
  Quietly([&] {
    for (int s = GDBSegNext(file, layerType, 0); s > 0; s = GDBSegNext(file, layerType, s)) segments.push_back(s);
  });
  return segments;
}

// Returns the child, so a node can be created, attached and kept for its own children in one
// expression.
FBNode* Adopt(FBNode* parent, FBNode* child) {
  parent->AddChild(child);
  return child;
}

void BuildChannel(FBPanelViews* panel, FILE* file, FBNode* group, int channel) {
  FBNode* node = Adopt(group, new FBRasterLayerNode(panel, file, channel));
  char name[162] = {};
  int64_t offset = 0, pixel = 0, line = 0;
  int swap = 0, raw = 0;
  Quietly([&] { raw = GDBGetChanInfo(file, channel, name, sizeof name - 1, &offset, &pixel, &line, &swap); });
  // Native channels get this node even when the raw layout cannot be had, since it then reads the
  // link from the channel header.
  if (raw || IsNative(file)) Adopt(node, new FBRasterLinkNode(panel, file, channel));
  int total = 0;
  GDBOverview* list = nullptr;
  Quietly([&] { list = GDBGetOverviews(file, &total); });
  bool overviews = false;
  // One level of this channel is enough to add the node; the node itself fetches the list again
  // and picks out the levels.
  for (int i = 0; i < total && !overviews; ++i) overviews = list[i].baseChannel == channel;
  std::free(list);
  if (overviews) Adopt(node, new FBRasterOverviewNode(panel, file, channel));
  if (IsNative(file) && !FBReadHistory(file, channel, 1).empty())
    Adopt(node, new FBHistoryNode(panel, file, 1, channel));
  if (HasVisibleMetaData(file, 2, channel)) Adopt(node, new FBMetaDataNode(panel, file, 2, channel));
}

void BuildSegment(FBPanelViews* panel, FILE* file, FBNode* group, int layerType, int segment) {
  FBNode* node = Adopt(group, new FBSegmentLayerNode(panel, file, layerType, segment));
  if (IsNative(file) && !FBReadHistory(file, segment, 0).empty())
    Adopt(node, new FBHistoryNode(panel, file, 0, segment));
  if (HasVisibleMetaData(file, layerType, segment)) Adopt(node, new FBMetaDataNode(panel, file, layerType, segment));
  // The type chooses the node that shows the contents. Plain and breakpoint tables share one node
  // class, which works out the kind itself when read. Vectors get a projection node instead of
  // data, and types not listed get neither.
  switch (layerType) {
    case GDB_SEG_VECTOR:
      Adopt(node, new FBProjectionNode(panel, file, layerType, segment));
      break;
    case 140:
      Adopt(node, new FBTextSegmentDataNode(panel, file, segment));
      break;
    case GDB_SEG_ORBIT:
      Adopt(node, new FBOrbitSegmentDataNode(panel, file, segment));
      break;
    case GDB_SEG_LUT:
    case GDB_SEG_BREAKPOINT_LUT:
      Adopt(node, new FBLUTSegmentDataNode(panel, file, segment));
      break;
    case GDB_SEG_PCT:
    case GDB_SEG_BREAKPOINT_PCT:
      Adopt(node, new FBPCTSegmentDataNode(panel, file, segment));
      break;
    case GDB_SEG_GCP:
      Adopt(node, new FBGCPSegmentDataNode(panel, file, segment));
      break;
    default:
      break;
  }
}

}  // namespace

// Builds the whole tree below a new root: file metadata, then the channels, then a group for each
// segment type in the order of the type table. The caller owns the root and disposes of the tree
// with FBDeleteTree. Apart from file and link nodes, nodes read their contents later.
FBFileNode* FBBuildFileTree(FBPanelViews* panel, FILE* file, int showGeoSegments) {
  auto* root = new FBFileNode(panel, file);
  if (HasVisibleMetaData(file, 1, 0)) Adopt(root, new FBMetaDataNode(panel, file, 1, 0));
  int channels = 0;
  Quietly([&] { channels = GDBChanNum(file); });
  if (channels > 0) {
    FBNode* group = Adopt(root, new FBLayerTypeNode(panel, file, 2));
    for (int c = 1; c <= channels; ++c) BuildChannel(panel, file, group, c);
  }
  const GDBInfo_s* info = GDBGetFormatInfo(fp2type(file));
  // Tells whether the format's driver can supply georeferencing without a segment of its own in
  // the file.
  const bool driverGeoref = info && (info->GeorefIO || info->ProjectionIO);
  const GDBLayerTypeEntry* table = GDBGetTypeTable();
  // Starts at the third row, since the file and its channels have been dealt with above; the table
  // must therefore have at least two rows before its closing one.
  for (int row = 2; table[row].type != -1; ++row) {
    const int type = table[row].type;
    // Vector kinds are found again as vectors, and hidden system layers
    // are not the user's.
    if (type == GDB_SEG_SYSTEM || type > 0xFFFF) continue;
    // Breakpoint tables join the group of the plain ones when the file has any, so they head a
    // group of their own only when it has none. The same holds for the pseudo-color tables below.
    if (type == GDB_SEG_BREAKPOINT_LUT && !SegmentsOf(file, GDB_SEG_LUT).empty()) continue;
    if (type == GDB_SEG_BREAKPOINT_PCT && !SegmentsOf(file, GDB_SEG_PCT).empty()) continue;
    std::vector<int> segments = SegmentsOf(file, type);
    const bool georef = type == GDB_SEG_GEOREF;
    // Types without segments get no group, except georeferencing in a format that is not native
    // but whose driver can supply it.
    if (segments.empty() && !(georef && !IsNative(file) && driverGeoref)) continue;
    if (type == GDB_SEG_LUT) {
      const std::vector<int> more = SegmentsOf(file, GDB_SEG_BREAKPOINT_LUT);
      segments.insert(segments.end(), more.begin(), more.end());
    }
    if (type == GDB_SEG_PCT) {
      const std::vector<int> more = SegmentsOf(file, GDB_SEG_BREAKPOINT_PCT);
      segments.insert(segments.end(), more.begin(), more.end());
    }
    FBNode* group = Adopt(root, new FBLayerTypeNode(panel, file, type));
    // The georeferencing group stays without children unless the file is native and the caller
    // asked for its segments.
    if (georef && !(IsNative(file) && showGeoSegments)) continue;
    for (int segment : segments) {
      // A merged group holds both kinds, so each segment's real type is looked up before its node
      // is built; metadata is read by that type, and the node's description and label depend on
      // it.
      const int actual =
          type == GDB_SEG_LUT && SegmentOfType(file, GDB_SEG_BREAKPOINT_LUT, segment)   ? GDB_SEG_BREAKPOINT_LUT
          : type == GDB_SEG_PCT && SegmentOfType(file, GDB_SEG_BREAKPOINT_PCT, segment) ? GDB_SEG_BREAKPOINT_PCT
                                                                                        : type;
      BuildSegment(panel, file, group, actual, segment);
    }
  }
  return root;
}

void FBDeleteTree(FBNode* node) {
  if (!node) return;
  // Children go before their parent. Each is taken out of the list before it is deleted, so the
  // list does not hold a deleted node and the loop ends as the count falls to 0.
  while (node->ChildCount() > 0) {
    FBNode* child = node->ChildAt(0);
    node->RemoveChild(child);
    FBDeleteTree(child);
  }
  // Whatever shows the node (a tree item) hears of it going.
  node->DestroyNow();
}
