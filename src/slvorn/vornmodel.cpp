// Raster modelling: MODEL and ENDMODEL stepping a file in tiles of about
// 7000 pixels, model values and their operators over whole tiles, channel
// and bitmap windows with mirroring and edge repetition, the @ names, the
// history stamp and IF inside a model under pixel masks.
#include "slvorn/vornmodel.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/vocabulary.h"
#include "cv/shellbase/scriptrun.h"
#include "slvorn/vorndb.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornsymbols.h"

namespace {

// A goal for the size of a tile, not a limit: a window wider than this still gets tiles of one
// whole line.
constexpr int kTilePixels = 7000;
constexpr int kBitmapSegment = 101;

// The one model under way. A non-null file marks it as running; Model fills the state, NextTile
// moves it from tile to tile and VORNEndModel clears it. The tile is x0, y0, width and lines with
// a 0-based origin, while nextRow and remaining describe the rows not yet handed out. Channel
// reads, writes and the @ names all take their position and size from here.
struct ModelState {
  FILE* file = nullptr;
  int x0 = 0, y0 = 0, width = 0, lines = 0;
  int nextRow = 0, remaining = 0;
  // Script file numbers, not pointers, of the files the model opened itself. VORNEndModel looks
  // each one up again, so a number that no longer leads to a file is passed over.
  std::vector<int> opened;
  double upperLeftX = 0, upperLeftY = 0, pixelX = 1, pixelY = 1, meterX = 1, meterY = 1;
  bool maskedWrite = false;
};
ModelState gModel;
// The masks of the model IFs under way, innermost last.
std::vector<VORNNode*> gMasks;
// While nonzero, ReadWindow attaches a channel's no-data value to what it reads, and
// EvalModelOperation gives 0 wherever an operand holds that value.
int gNoData = 0;

bool IsNumber(const VORNNode* v) { return v && (v->kind == VORN_NUMBER || v->kind == VORN_INTEGER); }
// Only for nodes that pass IsNumber: a VORN_INTEGER keeps its value in code, a VORN_NUMBER in
// value.number.
double NumberOf(const VORNNode* v) { return v->kind == VORN_NUMBER ? v->value.number : v->code; }
bool IsModel(const VORNNode* v) { return v && (v->kind == VORN_CHANNEL_BUFFER || v->kind == VORN_CHANNEL_REF); }
// Widened before the multiplication, so a large tile does not overflow an int.
int64_t TilePixels() { return static_cast<int64_t>(gModel.width) * gModel.lines; }
// Does not test the element type. The caller must know that code is VT_FLOAT, since a BYTE value
// has only one byte per pixel.
float* Floats(VORNNode* v) { return static_cast<float*>(v->value.pointer.address); }
uint8_t* Bytes(VORNNode* v) { return static_cast<uint8_t*>(v->value.pointer.address); }
VORNNode* ActiveMask() { return gMasks.empty() ? nullptr : gMasks.back(); }

// A value read with the no-data switch on keeps the channel's no-data
// value as a number in its child.
bool NoDataOf(const VORNNode* v, float* noData) {
  // ReadWindow sets this child. Results of operations are new nodes without it, so the no-data
  // value is not carried on through a longer expression.
  if (!v || !v->child || v->child->kind != VORN_NUMBER) return false;
  *noData = static_cast<float>(v->child->value.number);
  return true;
}

FILE* OpenByName(const char* path) {
  FILE* file = nullptr;
  // Update access is tried first and read-only is the fallback, so a protected file can still be
  // modelled from; VORNWriteChannel refuses it when a statement tries to write.
  VORNQuietly([&] { file = GDBOpen(path, "r+"); });
  if (!file) VORNQuietly([&] { file = GDBOpen(path, "r"); });
  return file;
}

// A file the model opens by name is one of its own, closed at its end.
FILE* OpenModelFile(const char* path) {
  FILE* file = OpenByName(path);
  if (file) gModel.opened.push_back(RegisterScriptFile(file));
  return file;
}

// Looks at direct children only; a negative code accepts any code of the kind.
VORNNode* FirstOfKind(VORNNode* node, int kind, int code) {
  for (VORNNode* c = node ? node->child : nullptr; c; c = c->next)
    if (c->kind == kind && (code < 0 || c->code == code)) return c;
  return nullptr;
}

VORNNode* SkipBreakpoints(VORNNode* node) {
  while (node && node->kind == VORN_BREAKPOINT) node = node->next;
  return node;
}

// Null when the model has no block or the block holds nothing but breakpoints.
VORNNode* FirstStatement(VORNNode* model) {
  VORNNode* block = FirstOfKind(model, VORN_PROGRAM, -1);
  return block ? SkipBreakpoints(block->child) : nullptr;
}

// Moves the interpreter: the statement set here is the one the current context goes on with, and
// null means there is none.
void Continue(VORNNode* statement) { VORNSetContextStatement(VORNCurrentContext(), statement); }

// The lines of the next tile from the lines still to do.
void NextTile(int row) {
  // Whole lines only. A width of 1024 gives 7000 / 1024 = 6 lines; a width of 10000 gives 0,
  // raised to 1 below. When fewer rows remain than that, the last tile is just those rows. The
  // width must be at least 1, which Model checks before the first call.
  int lines = kTilePixels / gModel.width;
  if (gModel.remaining < std::max(lines, 1))
    lines = gModel.remaining;
  else if (lines < 1)
    lines = 1;
  gModel.y0 = row;
  gModel.lines = lines;
  gModel.nextRow = row + lines;
  gModel.remaining -= lines;
}

// The default database comes first, then the script parameter named FILE, whose text is opened as
// a path. Null when neither gives a file.
FILE* DefaultModelFile() {
  const int primary = VORNDefaultDatabase();
  if (primary > 0) {
    VORNNode number = {};
    number.kind = VORN_NUMBER;
    number.value.number = primary;
    // A database that was already open is returned without an entry in the opened list, so the end
    // of the model leaves it open.
    if (FILE* file = EvalFileSpecifier(&number, 0)) return file;
  }
  int id = FindSymbolId("FILE");
  if (id <= 0) return nullptr;
  VORNNode* entry = FindParameter(id);
  if (!entry) return nullptr;
  // A temporary identifier node, because the parameter's value is asked for by way of the node
  // that names it.
  VORNNode name = {};
  name.kind = VORN_IDENTIFIER;
  name.code = id;
  VORNNode* value = VORNParameterValue(entry, &name);
  FILE* file = nullptr;
  if (value && value->kind == VORN_STRING && value->value.text && *value->value.text)
    file = OpenModelFile(value->value.text);
  // Freed only after the open, as the path text belongs to the value.
  FreeValueNode(value);
  return file;
}

// Settles the file, the window and the georeferencing once, then sends the interpreter to the
// block's first statement for the first tile. ENDMODEL repeats the block without coming back here,
// so the ON and OVER expressions are evaluated a single time.
void Model(VORNNode* statement) {
  if (gModel.file) {
    ScriptError(607, "Nesting MODEL's illegal");
    return;
  }
  // Masks still on the stack would restrict the writes of the new model.
  for (VORNNode* mask : gMasks) FreeValueNode(mask);
  gMasks.clear();
  VORNNode* on = FirstOfKind(statement, VORN_KEYWORD, VK_ON);
  VORNNode* fileExpression = on ? on->child : nullptr;
  // OVER follows the file expression inside the ON clause, so a model without ON runs over the
  // whole default file.
  VORNNode* over = fileExpression ? fileExpression->next : nullptr;
  FILE* file = nullptr;
  if (fileExpression) {
    VORNNode* value = EvalExpressionProtected(fileExpression);
    if (!value || VORNGetErrorState()) {
      FreeValueNode(value);
      return;
    }
    // Done before the kind test, so that a character buffer can name the file too.
    CoerceBufferToString(value);
    if (value->kind != VORN_NUMBER && value->kind != VORN_STRING) {
      FreeValueNode(value);
      ScriptError(600, "Expecting file name string");
      return;
    }
    // A file the script already knows is preferred, and it stays open after the model. Only a
    // string that matches none is opened by name; a number without a file ends in the error below.
    file = EvalFileSpecifier(value, 0);
    if (!file && value->kind == VORN_STRING) {
      file = OpenModelFile(value->value.text);
      if (!file) {
        // The message uses the value's text, so the value is freed after it.
        ScriptError(609, "Unable to open file:%s", value->value.text);
        FreeValueNode(value);
        return;
      }
    }
    if (!file) {
      ScriptError(600, "Expecting file name string");
      FreeValueNode(value);
      return;
    }
    FreeValueNode(value);
  } else {
    file = DefaultModelFile();
    if (!file) {
      VORNEndModel();
      ScriptError(609, "No default database file");
      return;
    }
  }
  // From here on the model counts as running, so each way out that does not start a tile goes
  // through VORNEndModel. It also means that VORNModelVariable already answers names such as @dbx
  // while the OVER expressions are evaluated.
  gModel.file = file;
  gModel.x0 = 0;
  gModel.y0 = 0;
  VORNQuietly([&] {
    gModel.width = GDBChanXSize(file);
    gModel.remaining = GDBChanYSize(file);
  });
  if (over && over->kind == VORN_KEYWORD && over->code == VK_OVER) {
    std::vector<double> window;
    bool numeric = true;
    // Plain numbers and vectors may be mixed; a vector adds all its elements, whose number is in
    // its code. The first value that is neither ends the loop.
    for (VORNNode* c = over->child; c && numeric; c = c->next) {
      VORNNode* value = EvalExpressionProtected(c);
      if (IsNumber(value))
        window.push_back(NumberOf(value));
      else if (value && value->kind == VORN_VECTOR)
        window.insert(window.end(), value->value.vector, value->value.vector + value->code);
      else
        numeric = false;
      FreeValueNode(value);
    }
    if (!numeric || window.empty()) {
      VORNEndModel();
      // An evaluation that failed has reported its own error, which this one must not replace.
      if (!VORNGetErrorState()) ScriptError(600, "Expecting vector window specifier in OVER clause");
      return;
    }
    int* fields[] = {&gModel.x0, &gModel.y0, &gModel.width, &gModel.remaining};
    // The order is x offset, y offset, width, height, with 0-based offsets. Values left out keep
    // the image's defaults: 10, 20, 100 starts at column 10 and row 20, is 100 wide and keeps the
    // full image height as its rows to do. Values after the fourth are ignored.
    for (size_t i = 0; i < window.size() && i < 4; ++i) *fields[i] = static_cast<int>(window[i]);
  }
  char geosys[64] = {};
  VORNQuietly(
      [&] { GDBGeorefIO(file, 0, geosys, &gModel.upperLeftX, &gModel.pixelX, &gModel.upperLeftY, &gModel.pixelY); });
  // The georeferenced pixel size stands in for the size in metres unless the file has IDB
  // information to ask.
  gModel.meterX = gModel.pixelX;
  gModel.meterY = gModel.pixelY;
  if (IDBGetInfo(file)) {
    char unit[16] = {};
    VORNQuietly([&] { IDBPixelSize(file, 0, &gModel.meterX, &gModel.meterY, unit); });
  }
  // An empty window has no tile to run the block over.
  if (gModel.width < 1 || gModel.remaining < 1) {
    // Ending here also keeps NextTile from dividing by a width of 0.
    VORNEndModel();
    Continue(statement->next);
    return;
  }
  NextTile(gModel.y0);
  Continue(FirstStatement(statement));
}

void EndModelStatement(VORNNode* statement) {
  // ENDMODEL carries a jump back to its MODEL statement. With rows left, the next tile is set up
  // and the block starts again; otherwise the model is closed and the script goes on after the
  // MODEL node.
  VORNNode* jump = statement->child;
  VORNNode* model = jump && jump->kind == VORN_JUMP ? jump->value.target : nullptr;
  if (model && gModel.remaining > 0 && gModel.file) {
    NextTile(gModel.nextRow);
    Continue(FirstStatement(model));
    return;
  }
  VORNEndModel();
  Continue(model ? model->next : nullptr);
}

// The pixels start at zero, one byte each for VT_BYTE and a float for any other type. The node
// holds the element count, and FreeValueNode disposes of it. A count of 0 still allocates one
// element.
VORNNode* NewModel(int type, int64_t count) {
  VORNNode* v = NewNode(VORN_CHANNEL_BUFFER, type);
  const size_t size = type == VT_BYTE ? 1 : sizeof(float);
  v->value.pointer.count = static_cast<intptr_t>(count);
  v->value.pointer.address = std::calloc(static_cast<size_t>(std::max<int64_t>(count, 1)), size);
  return v;
}

// A FLOAT model value of the operand (a BYTE mask becomes 0 and 1).
VORNNode* AsFloats(VORNNode* v) {
  // The operand is used up: it is either returned itself or freed, so callers go on with the
  // result alone. Null means VORNToModelValue has reported an error.
  if (IsModel(v) && v->code == VT_BYTE) {
    VORNNode* f = NewModel(VT_FLOAT, v->value.pointer.count);
    for (intptr_t i = 0; i < v->value.pointer.count; ++i) Floats(f)[i] = Bytes(v)[i];
    FreeValueNode(v);
    return f;
  }
  return VORNToModelValue(v, VT_FLOAT);
}

VORNNode* AsMask(VORNNode* v) {
  if (IsModel(v) && v->code == VT_FLOAT) {
    VORNNode* m = NewModel(VT_BYTE, v->value.pointer.count);
    // Any nonzero pixel selects, so 0.5 and -1 both become 1.
    for (intptr_t i = 0; i < v->value.pointer.count; ++i) Bytes(m)[i] = Floats(v)[i] != 0;
    FreeValueNode(v);
    return m;
  }
  return VORNToModelValue(v, VT_BYTE);
}

// The operands must cover the same tile; a value of another size would
// read past its pixels.
bool SameSize(VORNNode* a, VORNNode* b) {
  // A missing operand passes, which lets callers hand in an absent mask or the absent right side
  // of '!' without a test.
  if (!a || !b || a->value.pointer.count == b->value.pointer.count) return true;
  ScriptError(600, "Unable to utilize value in model");
  return false;
}

// The origin of the tile and its size, set for the window subscript's
// evaluation at one corner and put back afterwards.
struct TileScope {
  // Taken before the constructor body changes the tile. Only origin and size are put back, so a
  // file that the evaluation adds to the opened list stays recorded.
  ModelState saved = gModel;
  TileScope(int x, int y) {
    gModel.x0 = x;
    gModel.y0 = y;
    // With a tile of one pixel, @x and @y collapse to plain numbers, which is what makes them
    // usable in a subscript.
    gModel.width = 1;
    gModel.lines = 1;
  }
  ~TileScope() {
    gModel.x0 = saved.x0;
    gModel.y0 = saved.y0;
    gModel.width = saved.width;
    gModel.lines = saved.lines;
  }
};

// A rectangle of the image with a 0-based origin. Its size may differ from the tile's. The mirror
// flags record that the subscript ran backwards, since the rectangle itself always has a positive
// size.
struct Window {
  int x = 0, y = 0, width = 0, height = 0;
  bool mirrorX = false, mirrorY = false;
};

bool IsWindowNode(const VORNNode* node) {
  return node && node->kind == VORN_KEYWORD && (node->code == '[' || node->code == '(');
}

// Without a subscript the window is the tile. Otherwise both expressions are evaluated at the
// tile's first and last pixel, and the window spans the two results. In a tile of columns 1 to
// 100, @x+5 gives 6 and 105: offset 5, width 100. 101-@x gives 100 and 1: offset 0, width 100,
// mirrored.
bool WindowOf(VORNNode* subscript, Window* window) {
  window->x = gModel.x0;
  window->y = gModel.y0;
  window->width = gModel.width;
  window->height = gModel.lines;
  if (!subscript) return true;
  VORNNode* xe = subscript->child;
  VORNNode* ye = xe ? xe->next : nullptr;
  int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Worked out before the scopes below, which shrink the tile to one pixel.
  const int lastX = gModel.x0 + gModel.width - 1, lastY = gModel.y0 + gModel.lines - 1;
  {
    TileScope first(gModel.x0, gModel.y0);
    x1 = EvalInteger(xe);
    y1 = EvalInteger(ye);
  }
  {
    TileScope last(lastX, lastY);
    x2 = EvalInteger(xe);
    y2 = EvalInteger(ye);
  }
  if (VORNGetErrorState()) return false;
  // Subscripts count from 1, the window from 0.
  window->x = static_cast<int>(std::min(x1, x2) - 1);
  window->y = static_cast<int>(std::min(y1, y2) - 1);
  window->width = static_cast<int>(std::llabs(x1 - x2) + 1);
  window->height = static_cast<int>(std::llabs(y1 - y2) + 1);
  window->mirrorX = x2 < x1;
  window->mirrorY = y2 < y1;
  return true;
}

// Works in place on a buffer of the given size. Applying it twice restores the data, so the same
// step serves reading and writing. Of 5 rows, 0 and 4 and then 1 and 3 change places while the
// middle one stays.
void Mirror(float* data, int width, int height, const Window& window) {
  if (window.mirrorX)
    for (int r = 0; r < height; ++r)
      std::reverse(data + static_cast<int64_t>(r) * width, data + static_cast<int64_t>(r + 1) * width);
  if (window.mirrorY)
    for (int r = 0; r < height / 2; ++r)
      std::swap_ranges(data + static_cast<int64_t>(r) * width, data + static_cast<int64_t>(r + 1) * width,
                       data + static_cast<int64_t>(height - 1 - r) * width);
}

// The parts of a channel expression: the file it names (null: the model
// file), the channel expression and the window subscript.
struct ChannelParts {
  VORNNode* file = nullptr;
  VORNNode* channel = nullptr;
  VORNNode* window = nullptr;
};

ChannelParts PartsOf(VORNNode* node) {
  ChannelParts parts;
  VORNNode* operands[2] = {};
  int count = 0;
  // A bracket node counts as the window only when it is the last child. Of the others, two mean
  // file and channel, one means the channel alone; further ones are ignored.
  for (VORNNode* c = node->child; c; c = c->next) {
    if (IsWindowNode(c) && !c->next)
      parts.window = c;
    else if (count < 2)
      operands[count++] = c;
  }
  parts.file = count == 2 ? operands[0] : nullptr;
  parts.channel = count == 2 ? operands[1] : operands[0];
  return parts;
}

// The file and number of a channel or bitmap expression; false after an
// error (reported).
bool ChannelTarget(VORNNode* node, const char* badFile, FILE** file, int* number, bool* bitmap) {
  const ChannelParts parts = PartsOf(node);
  *bitmap = node->code == VK_MVAR_REF;
  // The number is evaluated before the file, so an error in it stops the work before a file is
  // looked up.
  const int64_t n = EvalInteger(parts.channel);
  if (VORNGetErrorState()) return false;
  *file = gModel.file;
  if (parts.file) {
    VORNNode* value = EvalExpressionProtected(parts.file);
    if (!value || VORNGetErrorState()) {
      FreeValueNode(value);
      return false;
    }
    CoerceBufferToString(value);
    *file = value->kind == VORN_NUMBER || value->kind == VORN_STRING ? EvalFileSpecifier(value, 0) : nullptr;
    if (!*file) {
      if (value->kind == VORN_STRING && value->value.text && *value->value.text)
        ScriptError(609, "Bad file (%s) in channel assignment.", value->value.text);
      else
        ScriptError(609, "%s", badFile);
      FreeValueNode(value);
      return false;
    }
    FreeValueNode(value);
  }
  if (!*file) {
    ScriptError(609, "%s", badFile);
    return false;
  }
  if (*bitmap) {
    int exists = 0;
    VORNQuietly([&] { exists = GDBSegExist(*file, kBitmapSegment, static_cast<int>(n)); });
    if (!exists) {
      ScriptError(608, "Segment does not exist");
      return false;
    }
  } else {
    int pixels = 0, lines = 0, channels = 0;
    VORNQuietly([&] { GDBSizeInfo(*file, &pixels, &lines, &channels); });
    // Tested at 64 bits, before the number is narrowed to int, so a huge value cannot wrap round
    // to a valid channel.
    if (n < 1 || n > channels) {
      ScriptError(608, "Channel does not exist");
      return false;
    }
  }
  *number = static_cast<int>(n);
  return true;
}

// Reads or writes the window at the buffer's size; channel numbers below 0
// are bitmap segments.
bool WindowIO(FILE* file, int mode, const Window& w, float* buffer, int bufferWidth, int bufferHeight, int number) {
  // The result of VORNQuietly serves as the success flag, and the callers report the failure
  // themselves.
  return VORNQuietly([&] {
    if (number < 0)
      VORNBitmapIO(file, mode, w.x, w.y, w.width, w.height, buffer, bufferWidth, bufferHeight, -number);
    else
      GDBRealChanIOLow(file, mode, w.x, w.y, w.width, w.height, buffer, bufferWidth, bufferHeight, 1, &number);
  });
}

// The window into a buffer of the tile's size; the parts of the window
// outside the image repeat its nearest edge pixels.
bool ReadWindow(FILE* file, const Window& window, float* buffer, int number, VORNNode* result) {
  const int W = gModel.width, L = gModel.lines;
  // Only channels are asked, since bitmaps come with negative numbers. The entry's text is turned
  // into a number and kept as the child that NoDataOf reads; a missing or empty entry leaves no
  // child.
  if (gNoData && number > 0 && result) {
    const char* entry = nullptr;
    VORNQuietly([&] { entry = GDBFetchMetaDataEntry(file, GDB_LAYERTYPE_IMAGE, number, "NO_DATA_VALUE"); });
    if (entry && *entry) result->child = NewNumberValue(std::atof(entry));
  }
  int pixels = 0, lines = 0, channels = 0;
  VORNQuietly([&] { GDBSizeInfo(file, &pixels, &lines, &channels); });
  // A window wholly inside the image goes straight into the tile's buffer, without the clipping
  // and copying below.
  if (window.x >= 0 && window.y >= 0 && window.x + window.width <= pixels && window.y + window.height <= lines)
    return WindowIO(file, 0, window, buffer, W, L, number);
  DebugOver(2, "Request:%d,%d,%d,%d\n", window.x, window.y, window.width, window.height);
  // Clip each axis: the offset into the image, the cells before it, the
  // clipped size and the buffer cells it fills.
  auto clip = [](int offset, int size, int extent, int cells, int* clippedOffset, int* clippedSize, int* before,
                 int* bufferCells) {
    *clippedOffset = std::clamp(offset, 0, std::max(extent - 1, 0));
    // An offset of -3 with size 10 and 10 cells leaves 7 pixels from column 0, with 3 cells before
    // them. An offset of 95 in an image of 100 leaves 5 pixels, with 5 cells after them. A window
    // wholly outside still gets a length of 1, so the nearest edge pixel fills it.
    int length = size - std::max(0, -offset);
    length = std::min(length, extent - *clippedOffset);
    *clippedSize = std::max(length, 1);
    // Rounded up, so a partly covered cell is read too: 7 of 20 pixels into 10 cells give (70 +
    // 19) / 20 = 4 cells.
    const int64_t scaled = (static_cast<int64_t>(*clippedSize) * cells + size - 1) / size;
    *bufferCells = static_cast<int>(std::clamp<int64_t>(scaled, 1, cells));
    const int64_t lead = static_cast<int64_t>(std::max(0, -offset)) * cells / size;
    *before = static_cast<int>(lead);
  };
  Window part;
  int beforeX = 0, beforeY = 0, bw = 0, bh = 0;
  clip(window.x, window.width, pixels, W, &part.x, &part.width, &beforeX, &bw);
  clip(window.y, window.height, lines, L, &part.y, &part.height, &beforeY, &bh);
  DebugOver(2, "Read:%d,%d,%d,%d\n", part.x, part.y, part.width, part.height);
  // Holds only the cells that the clipped part covers; the loop below spreads them over the whole
  // tile.
  std::vector<float> small(static_cast<size_t>(bw) * bh);
  if (!WindowIO(file, 0, part, small.data(), bw, bh, number)) return false;
  DebugOver(2, "Buffer:%d,%d,%d,%d\n", beforeX, beforeY, bw, bh);
  for (int r = 0; r < L; ++r) {
    // The clamp does the repetition: rows before the part take its first row and rows after it
    // take its last, and the columns below work the same way.
    const int sr = std::clamp(r - beforeY, 0, bh - 1);
    for (int c = 0; c < W; ++c)
      buffer[static_cast<int64_t>(r) * W + c] =
          small[static_cast<size_t>(sr) * bw + std::clamp(c - beforeX, 0, bw - 1)];
  }
  return true;
}

// The running procedure's file name, or null for a typed command.
const char* ProcedurePath() {
  VORNNode* entry = VORNContextProcedure(VORNCurrentContext());
  // The entry is treated as a VORNProcedure only when its kind says so. The path returned belongs
  // to the procedure and must not be freed.
  if (!entry || entry->kind != 516) return nullptr;
  const char* path = reinterpret_cast<VORNProcedure*>(entry)->path;
  return path && *path ? path : nullptr;
}

// Runs a branch of a model IF in place: its statements one after the
// other, under the mask on top of the stack.
void RunBranch(VORNNode* branch) {
  branch = SkipBreakpoints(branch);
  VORNNode* first = branch && branch->kind == VORN_PROGRAM ? branch->child : branch;
  VORNContext* context = VORNCurrentContext();
  // A block is walked through its siblings, while a single statement ends the loop after one
  // round, so the statements that follow it are not run as part of the branch. An error stops the
  // branch.
  for (VORNNode* s = first; s && !VORNGetErrorState(); s = branch && branch->kind == VORN_PROGRAM ? s->next : nullptr) {
    if (s->kind != VORN_KEYWORD) continue;
    // The statement may move the context's position. Putting it back keeps the script going on
    // from the IF and not from inside the branch.
    VORNNode* resume = VORNContextStatement(context);
    VORNExecuteStatement(s);
    VORNSetContextStatement(context, resume);
  }
}

// Returns a BYTE mask that belongs to the caller, or null after an error.
VORNNode* ConditionMask(VORNNode* condition) {
  VORNNode* value = EvalExpressionProtected(condition);
  if (!value || VORNGetErrorState()) {
    FreeValueNode(value);
    return nullptr;
  }
  // A plain number decides for the whole tile at once: nonzero selects every pixel, 0 selects
  // none.
  if (IsNumber(value)) {
    const bool on = NumberOf(value) != 0;
    FreeValueNode(value);
    VORNNode* mask = NewModel(VT_BYTE, TilePixels());
    std::memset(Bytes(mask), on ? 1 : 0, static_cast<size_t>(TilePixels()));
    return mask;
  }
  if (!IsModel(value)) {
    FreeValueNode(value);
    ScriptError(600, "Unable to utilize value in model");
    return nullptr;
  }
  VORNNode* mask = AsMask(value);
  // ModelIfPart narrows and inverts its mask in place, which would change the script variable if
  // the pixels were shared.
  if (mask && mask->kind == VORN_CHANNEL_REF) {
    // A model variable's pixels are not the mask's to keep.
    VORNNode* own = NewModel(VT_BYTE, mask->value.pointer.count);
    std::memcpy(Bytes(own), Bytes(mask), static_cast<size_t>(mask->value.pointer.count));
    FreeValueNode(mask);
    mask = own;
  }
  return mask;
}

// An IF or ELSEIF node in a model: the condition, its THEN part under the
// condition's mask, then the rest under the pixels it left out.
void ModelIfPart(VORNNode* node) {
  VORNNode* mask = ConditionMask(node->child);
  if (!mask) return;
  if (!SameSize(mask, ActiveMask())) {
    FreeValueNode(mask);
    return;
  }
  VORNNode* outer = ActiveMask();
  const int64_t n = mask->value.pointer.count;
  // A nested IF can only narrow the selection: pixels the enclosing IF left out stay out.
  if (outer)
    for (int64_t i = 0; i < n; ++i) Bytes(mask)[i] &= Bytes(outer)[i];
  gMasks.push_back(mask);
  VORNNode* thenPart = node->child ? node->child->next : nullptr;
  RunBranch(thenPart);
  // A jump node in this place means that there is no further branch.
  VORNNode* elsePart = thenPart ? SkipBreakpoints(thenPart->next) : nullptr;
  if (elsePart && elsePart->kind != VORN_JUMP && !VORNGetErrorState()) {
    // ELSE: the pixels the condition left out, within the enclosing mask.
    const uint8_t* enclosing = outer ? Bytes(outer) : nullptr;
    // The mask is already narrowed, so inverting it alone would select pixels outside the
    // enclosing IF as well. A pixel with enclosing 0 has mask 0, and the second test keeps it at
    // 0.
    for (int64_t i = 0; i < n; ++i) Bytes(mask)[i] = !Bytes(mask)[i] && (!enclosing || enclosing[i]);
    if (elsePart->kind == VORN_KEYWORD && elsePart->code == VK_ELSEIF)
      ModelIfPart(elsePart);
    else
      RunBranch(elsePart);
  }
  gMasks.pop_back();
  FreeValueNode(mask);
}

// An element of typed storage, which need not be aligned for the type.
template <class T>
T ElementAt(const char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

int VORNModelActive() { return gModel.file != nullptr; }

FILE* VORNCurrentModelFile() { return gModel.file; }

int VORNModelTileLines() { return gModel.file ? gModel.lines : 0; }

// The current tile keeps its origin and size and runs to its end; ENDMODEL then finds no rows left
// and closes the model.
void VORNStopModelAfterTile() { gModel.remaining = 0; }

// Returns the former setting, so a caller can put it back.
int VORNSetModelNoData(int on) {
  const int former = gNoData;
  gNoData = on;
  return former;
}

// Clears the state and closes only the files in the opened list; files the script had open before
// remain so. Without a running model there is nothing to close, so error paths can call it at any
// point.
void VORNEndModel() {
  gModel.width = 0;
  gModel.lines = 0;
  gModel.remaining = 0;
  gModel.file = nullptr;
  gModel.maskedWrite = false;
  for (int number : gModel.opened) {
    VORNNode specifier = {};
    specifier.kind = VORN_NUMBER;
    specifier.value.number = number;
    FILE* file = EvalFileSpecifier(&specifier, 0);
    if (!file) continue;
    // Unregistered first, so that the script's file number does not go on naming a closed file.
    UnregisterScriptFile(file);
    VORNQuietly([&] { GDBClose(file); });
  }
  gModel.opened.clear();
  for (VORNNode* mask : gMasks) FreeValueNode(mask);
  gMasks.clear();
}

int VORNIsModelValue(const VORNNode* value) { return IsModel(value); }

VORNNode* VORNNewModelValue(int type) { return NewModel(type, TilePixels()); }

// Takes over the value and returns a model value or, after an error, null. An existing model value
// comes back as it is, whatever its element type, which is why AsFloats and AsMask convert between
// the types before they call this.
VORNNode* VORNToModelValue(VORNNode* value, int type) {
  if (IsModel(value)) return value;
  if (!gModel.file) {
    FreeValueNode(value);
    ScriptError(607, "Attempt to use channel expression outside model");
    return nullptr;
  }
  if (!IsNumber(value)) {
    FreeValueNode(value);
    ScriptError(600, "Unable to utilize value in model");
    return nullptr;
  }
  const double number = NumberOf(value);
  FreeValueNode(value);
  VORNNode* result = VORNNewModelValue(type);
  const int64_t n = TilePixels();
  // A BYTE fill keeps the low eight bits of the truncated number, so 300 becomes 44.
  if (type == VT_BYTE)
    std::memset(Bytes(result), static_cast<int>(static_cast<int64_t>(number) & 0xff), static_cast<size_t>(n));
  else
    std::fill(Floats(result), Floats(result) + n, static_cast<float>(number));
  return result;
}

// Uses every pixel of the index as a 1-based subscript into the array and returns the elements as
// FLOAT pixels. The index is freed on the way; the storage is only read.
VORNNode* VORNLoadModelElement(int typeCode, const void* storage, int64_t count, VORNNode* index) {
  const int base = typeCode & VORN_TYPE_MASK;
  const bool pointer = (typeCode & ~VORN_TYPE_MASK) != 0;
  size_t size = 0;
  // Type bits outside the base mask go to the default branch, which leaves the size at 0 and so
  // ends in the error below.
  switch (pointer ? 0 : base) {
    case VT_BYTE:
      size = 1;
      break;
    case VT_INT16S:
    case VT_INT16U:
      size = 2;
      break;
    case VT_INTEGER:
    case VT_FLOAT:
      size = 4;
      break;
    case VT_DOUBLE:
      size = 8;
      break;
    default:
      break;
  }
  if (!size) {
    FreeValueNode(index);
    if (!pointer && base == VT_CHAR)
      ScriptError(600, "Illegal modelling type.");
    else
      ScriptError(607, "Use of non-terminal modelling subscript.");
    return NewNumberValue(0);
  }
  VORNNode* pixels = AsFloats(index);
  const int64_t n = pixels->value.pointer.count;
  VORNNode* result = NewModel(VT_FLOAT, n);
  const char* at = static_cast<const char*>(storage);
  for (int64_t p = 0; p < n; ++p) {
    // Fractions are cut off, so 2.9 reads element 2. Anything below 1 reads the first element,
    // while an index above the count is an error.
    int64_t k = static_cast<int64_t>(Floats(pixels)[p]);
    if (k < 1) k = 1;
    // The array ends where its storage does: an index past it is the
    // subscript error of an element read, not a read of other memory.
    if (k > count || !at) {
      ScriptError(605, "Array subscript (%d) larger than array max (%d).", static_cast<int>(k),
                  static_cast<int>(count));
      FreeValueNode(pixels);
      FreeValueNode(result);
      return NewNumberValue(0);
    }
    const char* element = at + static_cast<size_t>(k - 1) * size;
    double value = 0;
    switch (base) {
      case VT_BYTE:
        value = ElementAt<uint8_t>(element);
        break;
      case VT_INT16S:
        value = ElementAt<int16_t>(element);
        break;
      case VT_INT16U:
        value = ElementAt<uint16_t>(element);
        break;
      case VT_INTEGER:
        value = ElementAt<int32_t>(element);
        break;
      case VT_FLOAT:
        value = ElementAt<float>(element);
        break;
      default:
        value = ElementAt<double>(element);
        break;
    }
    // Every type ends up as float, so large integers lose their last digits: 16777217 becomes
    // 16777216.
    Floats(result)[p] = static_cast<float>(value);
  }
  FreeValueNode(pixels);
  return result;
}

// Turns a one-pixel FLOAT value into a plain number, as window subscripts need. Anything else,
// null included, is returned unchanged.
VORNNode* VORNCollapseModelValue(VORNNode* value) {
  if (!IsModel(value) || value->code != VT_FLOAT || value->value.pointer.count != 1) return value;
  const double number = Floats(value)[0];
  FreeValueNode(value);
  return NewNumberValue(number);
}

// Uses up both operands on every path and always returns a node, the number 0 after an error.
// Plain numbers are first spread over the tile, so each operator is a loop over two arrays of
// equal length.
VORNNode* EvalModelOperation(int op, VORNNode* left, VORNNode* right) {
  float noA = 0, noB = 0;
  // Read before the conversions, which may free the operand that carries the value.
  const bool hasA = gNoData && NoDataOf(left, &noA), hasB = gNoData && NoDataOf(right, &noB);
  VORNNode* a = AsFloats(left);
  // When the left side fails, the right one still has to be freed here.
  VORNNode* b = a ? AsFloats(right) : (FreeValueNode(right), nullptr);
  if (!a || !b || !SameSize(a, b)) {
    FreeValueNode(a);
    FreeValueNode(b);
    return NewNumberValue(0);
  }
  const int64_t n = a->value.pointer.count;
  VORNNode* result = NewModel(VT_FLOAT, n);
  const float* x = Floats(a);
  const float* y = Floats(b);
  float* out = Floats(result);
  bool nan = false;
  switch (op) {
    case '*':
      for (int64_t i = 0; i < n; ++i) out[i] = x[i] * y[i];
      break;
    case '+':
      for (int64_t i = 0; i < n; ++i) out[i] = x[i] + y[i];
      break;
    case '-':
      for (int64_t i = 0; i < n; ++i) out[i] = x[i] - y[i];
      break;
    case '/':
      // Division by zero gives 0 instead of an infinity.
      for (int64_t i = 0; i < n; ++i) out[i] = y[i] == 0 ? 0.0f : x[i] / y[i];
      break;
    case '^':
      for (int64_t i = 0; i < n; ++i) {
        // A negative or NaN base with a fractional exponent has no real result. Such a pixel
        // becomes 0 and the error is raised once after the loop: -8 ^ 0.5 gives 0, while -2 ^ 3
        // still gives -8.
        if (!(x[i] >= 0) && y[i] != std::floor(y[i])) {
          out[i] = 0;
          nan = true;
        } else {
          out[i] = static_cast<float>(std::pow(static_cast<double>(x[i]), static_cast<double>(y[i])));
        }
      }
      break;
    default:
      FreeValueNode(a);
      FreeValueNode(b);
      FreeValueNode(result);
      ScriptError(604, "Illegal opcode in EvalModelOperation()");
      return NewNumberValue(0);
  }
  // Runs after the operation and overrides its result: with a no-data value of -9999, a pixel of
  // -9999 plus 5 gives 0, not -9994.
  if (hasA || hasB)
    for (int64_t i = 0; i < n; ++i)
      if ((hasA && x[i] == noA) || (hasB && y[i] == noB)) out[i] = 0;
  FreeValueNode(a);
  FreeValueNode(b);
  if (nan) ScriptError(613, "Modelling operator '^' encountered at least 1 NAN (Not-a-Number) result.");
  return result;
}

// Gives a BYTE mask that an IF in the model can use. The logical operators work on masks and the
// comparisons on floats, so the operands are converted according to the operator.
VORNNode* EvalModelLogOperation(int op, VORNNode* left, VORNNode* right) {
  const bool logical = op == '!' || op == '&' || op == '|';
  VORNNode* a = logical ? AsMask(left) : AsFloats(left);
  VORNNode* b = nullptr;
  if (op != '!') b = a ? (logical ? AsMask(right) : AsFloats(right)) : (FreeValueNode(right), nullptr);
  if (!a || (op != '!' && !b) || !SameSize(a, b)) {
    FreeValueNode(a);
    FreeValueNode(b);
    return NewNumberValue(0);
  }
  const int64_t n = a->value.pointer.count;
  VORNNode* result = NewModel(VT_BYTE, n);
  uint8_t* out = Bytes(result);
  if (logical) {
    const uint8_t* x = Bytes(a);
    const uint8_t* y = b ? Bytes(b) : nullptr;
    for (int64_t i = 0; i < n; ++i) out[i] = op == '!' ? x[i] == 0 : op == '&' ? (x[i] & y[i]) : (x[i] | y[i]);
  } else {
    const float* x = Floats(a);
    const float* y = Floats(b);
    // The negated forms decide what a NaN operand does: '<', '=' and VK_LE are then true, while
    // '>', VK_NE and VK_GE are false. Writing them the direct way would change those pixels.
    switch (op) {
      case '<':
        for (int64_t i = 0; i < n; ++i) out[i] = !(x[i] >= y[i]);
        break;
      case '=':
        for (int64_t i = 0; i < n; ++i) out[i] = !(x[i] < y[i] || x[i] > y[i]);
        break;
      case '>':
        for (int64_t i = 0; i < n; ++i) out[i] = x[i] > y[i];
        break;
      case VK_LE:
        for (int64_t i = 0; i < n; ++i) out[i] = !(x[i] > y[i]);
        break;
      case VK_NE:
        for (int64_t i = 0; i < n; ++i) out[i] = x[i] < y[i] || x[i] > y[i];
        break;
      case VK_GE:
        for (int64_t i = 0; i < n; ++i) out[i] = x[i] >= y[i];
        break;
      default:
        FreeValueNode(a);
        FreeValueNode(b);
        FreeValueNode(result);
        ScriptError(604, "Illegal opcode in EvalModelLogOperation()");
        return NewNumberValue(0);
    }
  }
  FreeValueNode(a);
  FreeValueNode(b);
  return result;
}

VORNNode* VORNModelVariable(VORNNode* node) {
  VORNNode* name = node->child;
  // Only a bare name is accepted, with neither a subscript nor a further operand.
  if (!name || name->kind != VORN_IDENTIFIER || name->child || name->next) {
    ScriptError(607, "Illegal modelling expression");
    return NewNumberValue(0);
  }
  if (!gModel.file) {
    ScriptError(607, "Attempt to use modelling expression outside model");
    return NewNumberValue(0);
  }
  const char* text = SymbolIdName(name->code);
  if (!text) text = "";
  const int W = gModel.width, L = gModel.lines;
  // Fills a FLOAT value of the tile's size from a function of column and row. Inside a TileScope
  // the single pixel comes back as a number.
  auto per = [&](auto f) {
    VORNNode* v = VORNNewModelValue(VT_FLOAT);
    for (int r = 0; r < L; ++r)
      for (int c = 0; c < W; ++c) Floats(v)[static_cast<int64_t>(r) * W + c] = static_cast<float>(f(c, r));
    return VORNCollapseModelValue(v);
  };
  int pixels = 0, lines = 0, channels = 0;
  VORNQuietly([&] { GDBSizeInfo(gModel.file, &pixels, &lines, &channels); });
  // Counts from 1 over the whole image, so the first column of a window at x0 = 100 is 101.
  if (!strcasecmp(text, "x")) return per([&](int c, int) { return gModel.x0 + c + 1.0; });
  if (!strcasecmp(text, "y")) return per([&](int, int r) { return gModel.y0 + r + 1.0; });
  // The 0.5 gives the centre of the pixel: with a left edge of 500000 and a pixel size of 30, the
  // first column is 500015.
  if (!strcasecmp(text, "geox"))
    return per([&](int c, int) { return gModel.upperLeftX + (gModel.x0 + c + 0.5) * gModel.pixelX; });
  if (!strcasecmp(text, "geoy"))
    return per([&](int, int r) { return gModel.upperLeftY + (gModel.y0 + r + 0.5) * gModel.pixelY; });
  // These are the same for the whole tile and so come back as plain numbers. The limits count from
  // 1 and are inclusive: x0 = 0 and a width of 100 give 1 and 100.
  const struct {
    const char* name;
    double value;
  } numbers[] = {{"dbx", static_cast<double>(pixels)},
                 {"dby", static_cast<double>(lines)},
                 {"meterx", gModel.meterX},
                 {"metery", gModel.meterY},
                 {"sizex", gModel.pixelX},
                 {"sizey", gModel.pixelY},
                 {"xmin", gModel.x0 + 1.0},
                 {"ymin", gModel.y0 + 1.0},
                 {"xmax", static_cast<double>(gModel.x0) + W},
                 {"ymax", static_cast<double>(gModel.y0) + L}};
  for (const auto& n : numbers)
    if (!strcasecmp(text, n.name)) return NewNumberValue(n.value);
  ScriptError(608, "Illegal expression:@%s\n", text);
  return NewNumberValue(0);
}

VORNNode* VORNReadChannel(VORNNode* node) {
  // Outside a model this returns null without raising an error; failures inside one return the
  // number 0.
  if (!gModel.file) return nullptr;
  FILE* file = nullptr;
  int number = 0;
  bool bitmap = false;
  if (!ChannelTarget(node, "Bad file in channel assignment.", &file, &number, &bitmap)) return NewNumberValue(0);
  Window window;
  if (!WindowOf(PartsOf(node).window, &window)) return NewNumberValue(0);
  VORNNode* result = VORNNewModelValue(VT_FLOAT);
  if (!ReadWindow(file, window, Floats(result), bitmap ? -number : number, result)) {
    FreeValueNode(result);
    ScriptError(609, "Bad file in channel assignment.");
    return NewNumberValue(0);
  }
  // The file is read in rising order, so a backwards subscript is put into effect afterwards, in
  // the tile's buffer.
  Mirror(Floats(result), gModel.width, gModel.lines, window);
  return result;
}

void VORNWriteChannel(VORNNode* target, VORNNode* value) {
  if (!gModel.file) {
    ScriptError(607, "Attempt to assign channel expression outside model");
    return;
  }
  FILE* file = nullptr;
  int number = 0;
  bool bitmap = false;
  if (!ChannelTarget(target, "Bad file in channel assignment", &file, &number, &bitmap)) return;
  // Tested before the window and the value are worked on, because OpenByName may have opened the
  // file for reading only.
  if (!fpTestFlag(file, FPF_WRITE)) {
    const char* name = fp2filename(file);
    ScriptError(608, "Attempt to write files opened for read-only access:\n%s\n", name ? name : "");
    return;
  }
  Window window;
  // Writing uses the window as it stands; the clipping and edge repetition of ReadWindow apply to
  // reading only.
  if (!WindowOf(PartsOf(target).window, &window)) return;
  const int64_t n = TilePixels();
  // The value is the caller's: mirroring and masking work on a copy.
  std::vector<float> pixels(static_cast<size_t>(n));
  if (IsNumber(value)) {
    std::fill(pixels.begin(), pixels.end(), static_cast<float>(NumberOf(value)));
  } else if (IsModel(value) && value->value.pointer.count == n) {
    if (value->code == VT_BYTE)
      for (int64_t i = 0; i < n; ++i) pixels[static_cast<size_t>(i)] = Bytes(value)[i];
    else
      std::memcpy(pixels.data(), Floats(value), static_cast<size_t>(n) * sizeof(float));
  } else {
    ScriptError(600, "Unable to utilize value in model");
    return;
  }
  Mirror(pixels.data(), gModel.width, gModel.lines, window);
  const int which = bitmap ? -number : number;
  // Called for each write in each tile; VORNStampHistory itself avoids repeated entries.
  VORNStampHistory(file, which);
  // No empty metadata write goes before the pixels: it would replace the
  // channel's metadata, its no-data value among it, by nothing.
  bool ok = true;
  // Under a mask the present pixels are read first, the selected ones are replaced, and the whole
  // window is written back, so unselected pixels keep their values. If that read fails, nothing is
  // written.
  if (VORNNode* mask = ActiveMask()) {
    std::vector<float> current(static_cast<size_t>(n));
    ok = WindowIO(file, 0, window, current.data(), gModel.width, gModel.lines, which);
    for (int64_t i = 0; i < n; ++i)
      if (Bytes(mask)[i]) current[static_cast<size_t>(i)] = pixels[static_cast<size_t>(i)];
    pixels.swap(current);
    gModel.maskedWrite = true;
  }
  if (ok) ok = WindowIO(file, 1, window, pixels.data(), gModel.width, gModel.lines, which);
  if (!ok) ScriptError(609, "Bad file in channel assignment");
}

void VORNBitmapIO(FILE* file, int mode, int x, int y, int width, int height, float* data, int bufferWidth,
                  int bufferHeight, int segment) {
  const int64_t n = static_cast<int64_t>(bufferWidth) * bufferHeight;
  // One bit per pixel without padding at the row ends, rounded up to whole bytes: 10 pixels take
  // 2.
  std::vector<uint8_t> bits(static_cast<size_t>((n + 7) / 8));
  if (mode == 1) {
    // Magnitudes up to 0.001 count as off and larger ones, negative included, as on. The highest
    // bit comes first: pixel 10 is in byte 1 under 0x80 >> 2 = 0x20.
    for (int64_t i = 0; i < n; ++i)
      if (std::fabs(data[i]) > 0.001f) bits[static_cast<size_t>(i / 8)] |= static_cast<uint8_t>(0x80 >> (i % 8));
    GDBBitmapIOLow(file, 1, segment, x, y, width, height, bits.data(), bufferWidth, bufferHeight);
    return;
  }
  GDBBitmapIOLow(file, 0, segment, x, y, width, height, bits.data(), bufferWidth, bufferHeight);
  for (int64_t i = 0; i < n; ++i) data[i] = (bits[static_cast<size_t>(i / 8)] & (0x80 >> (i % 8))) ? 1.0f : 0.0f;
}

void VORNStampHistory(FILE* file, int channel) {
  const char* path = ProcedurePath();
  // Typed commands have no path to record, and files without IDB information are left alone.
  if (!path || !IDBGetInfo(file)) return;
  std::string text = std::string("Model - ") + path;
  if (text.size() > 80) text.resize(80);
  char first[96] = {};
  VORNQuietly([&] {
    if (channel < 0)
      IDBSegReadHis(file, -channel, 1, first);
    else
      IDBChanReadHis(file, channel, 1, first);
  });
  // Compares the 56 characters that follow the first 8 of history entry 1 with the new text. Both
  // are padded with blanks, so short texts compare at full length. "Model - " takes 8 of them, so
  // paths that agree in their first 48 characters count as the same and add no new entry.
  std::string padded = text;
  padded.resize(56, ' ');
  std::string recorded(first[0] ? first : "");
  recorded.resize(64, ' ');
  if (strncasecmp(recorded.c_str() + 8, padded.c_str(), 56) == 0) return;
  VORNQuietly([&] {
    if (channel < 0)
      IDBSegWriteHis(file, -channel, text.c_str());
    else
      IDBChanWriteHis(file, channel, text.c_str());
  });
}

int64_t VORNModelTilePixels() { return gModel.file ? TilePixels() : 0; }

void VORNAssignModelVariable(float* pixels, int64_t count, VORNNode* value) {
  if (!gModel.file) {
    ScriptError(607, "Use of MODEL variable illegal outside model.");
    return;
  }
  const VORNNode* mask = ActiveMask();
  // All sizes and kinds are checked before the first pixel is stored, so a refused assignment
  // leaves the variable unchanged.
  if (count != TilePixels() || (mask && mask->value.pointer.count != count) ||
      (IsModel(value) && value->value.pointer.count != count) || (!IsModel(value) && !IsNumber(value))) {
    ScriptError(600, "Unable to utilize value in model");
    return;
  }
  const uint8_t* selected = mask ? static_cast<const uint8_t*>(mask->value.pointer.address) : nullptr;
  for (int64_t i = 0; i < count; ++i) {
    // Pixels outside the active mask keep their former value, which lets the branches of an IF
    // fill one variable between them.
    if (selected && !selected[i]) continue;
    if (!IsModel(value))
      pixels[i] = static_cast<float>(NumberOf(value));
    else if (value->code == VT_BYTE)
      pixels[i] = static_cast<const uint8_t*>(value->value.pointer.address)[i];
    else
      pixels[i] = static_cast<const float*>(value->value.pointer.address)[i];
  }
}

void VORNModelIf(VORNNode* statement) {
  if (!gModel.file) {
    ScriptError(607, "Attempt to use modelling expression outside model");
    return;
  }
  ModelIfPart(statement);
}

void VORNRegisterModelHandlers() {
  VORNSetStatementHandler(VK_MODEL, Model);
  VORNSetStatementHandler(VK_ENDMODEL, EndModelStatement);
}
