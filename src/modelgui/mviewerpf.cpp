// The two viewer functions: the picture built from the base channels or
// their lookup tables, the bitmaps burnt in and the vectors handed over,
// the picture's size kept in proportion, and their registration.
#include "modelgui/mviewerpf.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "model/m_imexport.h"
#include "model/m_marshall.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticport.h"
#include "model/pfuncman.h"
#include "modelgui/mcacheview.h"

namespace {

// Accepts a null port, which is how the callers deal with a named port the module lacks. FileOf
// and NumberOf don't, so ask for the count before using them.
int Count(MPort* port) { return port ? port->GetLayerCount(kMDefaultLayers) : 0; }
FILE* FileOf(MPort* port, int i = 0) { return port->GetLayerFile(i, kMDefaultLayers); }
int NumberOf(MPort* port, int i = 0) { return port->GetLayerNumber(i, kMDefaultLayers); }

// These values share the low 16 bits 116 and differ above them: 131188 is 2 * 65536 + 116, and
// 262260 and 524404 have 4 and 8 there. 65652, with 1 there, is the table type that CollectInputs
// looks for, and is left out here and in IsRGBVector.
bool IsBWVector(int type) { return type == 116 || type == 131188 || type == 262260 || type == 524404; }
bool IsRGBVector(int type) { return (type & 0xffff) == kMPortVector && type != 65652; }

struct Inputs {
  std::vector<MPort*> vectors;
  bool table = false;
};

// Gathers the ports of the module's first port area that hold layers of a kind the given test
// accepts, in port order. Tables are only noted, so that the viewer functions can tell the user
// why nothing is drawn for them.
Inputs CollectInputs(MModule* module, bool (*isVector)(int)) {
  Inputs in;
  MPortArea* area = module->GetPortAreaAt(0);
  for (int i = 0; area && i < area->GetPortCount(); ++i) {
    MPort* port = area->GetPort(i);
    if (port->GetType() == 65652) in.table = true;
    if (Count(port) > 0 && isVector(port->GetType())) in.vectors.push_back(port);
  }
  return in;
}

// The fallback serves both a module without the parameter and a parameter without a value.
std::string Text(MModule* module, const char* name, const char* fallback) {
  MParameter* p = module->GetNamedParameter(name);
  return p && p->HasValue() ? p->GetValue() : fallback;
}

int Size(MModule* module, const char* name) {
  MParameter* p = module->GetNamedParameter(name);
  return p && p->HasValue() ? p->GetIntValue() : 256;
}

// The viewer keeps the picture's proportions inside the asked size.
void Adjust(FILE* picture, int* width, int* height) {
  const int w = GDBChanXSize(picture), h = GDBChanYSize(picture);
  if (w <= 0 || h <= 0) return;
  // With 256 by 256 asked, a picture of 2000 by 1000 gives r = 2 and a height of 128, and one of
  // 500 by 1000 gives r = 0.5 and a width of 128. Only one side ever shrinks, and a square picture
  // changes neither.
  const double r = static_cast<double>(w) / h;
  if (r > 1) *height = static_cast<int>(*height / r);
  if (r < 1) *width = static_cast<int>(*width * r);
}

// Flattens the ports into one list of file and layer number, keeping port order and then layer
// order. The list holds plain file handles, so the ports must keep their layers while it is in
// use.
std::vector<MCompatibleLayer> VectorLayers(const std::vector<MPort*>& ports) {
  std::vector<MCompatibleLayer> layers;
  for (MPort* port : ports)
    for (int i = 0; i < Count(port); ++i) layers.push_back({FileOf(port, i), NumberOf(port, i)});
  return layers;
}

std::vector<unsigned char> ReadLut(MPort* port, int i) {
  std::vector<unsigned char> table(256);
  int read = 0;
  IMPTrapCallHere([&] { read = IDBLutIO(FileOf(port, i), 0, NumberOf(port, i), table.data()); });
  // A negative result is returned as an empty table, which the callers take as a sign to keep the
  // identity table.
  if (read < 0) table.clear();
  return table;
}

// Maps each value to itself, so a channel without a lookup table of its own passes through
// unchanged.
std::vector<unsigned char> Identity() {
  std::vector<unsigned char> table(256);
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  return table;
}

// Copies channels of the base file into the picture's three channels.
void CopyBase(FILE* picture, FILE* base, const int channels[3]) {
  const int width = GDBChanXSize(picture), height = GDBChanYSize(picture);
  // One line buffer serves each channel in turn, so memory stays at one row however large the
  // picture is. The same source channel may be given three times, which makes a grey picture.
  std::vector<uint8_t> line(static_cast<size_t>(width));
  IMPTrapCallHere([&] {
    for (int y = 0; y < height; ++y)
      for (int c = 0; c < 3; ++c) {
        int source = channels[c], destination = c + 1;
        GDBByteChanIO(base, 0, 0, y, width, 1, line.data(), width, 1, 1, &source);
        GDBByteChanIO(picture, 1, 0, y, width, 1, line.data(), width, 1, 1, &destination);
      }
  });
}

void BurnAll(FILE* picture, MPort* bitmaps) {
  int n = 0;
  // Goes from the last bitmap to the first while n counts up from 0. With three bitmaps, layer 2
  // is burnt with n = 0, layer 1 with n = 1 and layer 0 with n = 2, so the port's first bitmap is
  // burnt last.
  for (int i = Count(bitmaps) - 1; i >= 0; --i, ++n) MBurnBitmap(picture, FileOf(bitmaps, i), NumberOf(bitmaps, i), n);
}

void Finish(MModule* module, bool table) {
  if (table) module->WriteToLog("\nTable layers are not supported for image viewing.", 0);
}

XOMEvObject* ShowPicture(FILE* picture, int flags, int red, int green, int blue, const std::string& name, int width,
                         int height, MFileViewRequest* request) {
  // Only these fields are set; the model and any colour or lookup tables that the caller put into
  // the request beforehand stay in it.
  request->file = fp2name(picture) ? fp2name(picture) : "";
  request->flags = flags;
  request->red = red, request->green = green, request->blue = blue;
  request->title = name;
  request->width = width, request->height = height;
  // The asked size goes into the request first because Adjust changes it in place.
  Adjust(picture, &request->width, &request->height);
  return MShowInFileViewer(*request, picture);
}

// Without a raster: the bitmaps painted over black, else a black picture
// under the vectors.
XOMEvObject* ShowWithoutRaster(MPort* bits, const std::vector<MPort*>& vectors, int vectorFlags,
                               const std::string& name, int width, int height, MFileViewRequest* request) {
  // Bitmaps take precedence over the dummy picture. The burnt picture has three channels, shown as
  // 1, 2, 3, while the dummy uses channel 1 for each colour.
  if (Count(bits)) {
    FILE* picture = BurnBitmapInFile(nullptr, bits, 300);
    return picture ? ShowPicture(picture, 0, 1, 2, 3, name, width, height, request) : nullptr;
  }
  FILE* picture = CreateDummyFile(vectors);
  return picture ? ShowPicture(picture, vectorFlags, 1, 1, 1, name, width, height, request) : nullptr;
}

}  // namespace

// Mode 100 copies the base's first layer into the three channels before burning. With other modes
// the base isn't touched and may be null, and the first bitmap gives the picture its size. Null
// comes back when there are no bitmaps, no layer to size from, or no new file.
FILE* BurnBitmapInFile(MPort* base, MPort* bitmaps, int mode) {
  DebugOver(1, "<BurnBitmapInFile>\n");
  MPort* source = mode == 100 ? base : bitmaps;
  if (!Count(source) || !Count(bitmaps)) return nullptr;
  FILE* file = FileOf(source);
  FILE* picture = MNewViewFile(GDBChanXSize(file), GDBChanYSize(file), 3, file);
  if (!picture) return nullptr;
  if (mode == 100) {
    const int c = NumberOf(base);
    const int channels[3] = {c, c, c};
    CopyBase(picture, file, channels);
  }
  BurnAll(picture, bitmaps);
  return picture;
}

// This form takes an open file and three channel numbers, which lets ViewRGBPF burn onto a linked
// file as well as onto a single one. The channels are copied, so the base itself isn't painted on.
FILE* BurnBitmapInFile(FILE* base, int red, int green, int blue, MPort* bitmaps) {
  DebugOver(1, "<BurnBitmapInFile>\n");
  if (!base) return nullptr;
  FILE* picture = MNewViewFile(GDBChanXSize(base), GDBChanYSize(base), 3, base);
  if (!picture) return nullptr;
  const int channels[3] = {red, green, blue};
  CopyBase(picture, base, channels);
  BurnAll(picture, bitmaps);
  return picture;
}

FILE* CreateDummyFile(const std::vector<MPort*>& ports) {
  DebugOver(1, "<CreateDummyFile>\n");
  std::vector<MCompatibleLayer> shown;
  return MCreateVectorViewFile(VectorLayers(ports), shown);
}

// Shows one raster in grey or through a table, with bitmaps burnt into a copy and vectors added on
// top. Without a raster it falls back to ShowWithoutRaster. Once past the early returns the result
// is 1, even where an unsupported table has marked the module as failed.
int ViewBWPF(MModule* module, void*) {
  Inputs in = CollectInputs(module, IsBWVector);
  MPort* input = module->GetNamedPort("Input1");
  MPort* pct = module->GetNamedPort("InputPCT");
  MPort* lut = module->GetNamedPort("InputLUT");
  MPort* bits = module->GetNamedPort("InputBIT");
  if (!Count(bits) && !Count(input) && in.vectors.empty()) {
    DebugOver(1, "<No layers currently available, view failed.>\n");
    if (in.table) {
      module->SetFailed(1);
      module->WriteToLog("\nTable layers are not supported for image viewing.", 0);
    } else {
      module->WriteToLog("No layers currently available, view failed.", 0);
    }
    return 0;
  }
  const std::string name = Text(module, "ViewerName", "BW Viewer");
  const int width = Size(module, "ViewerXSize"), height = Size(module, "ViewerYSize");
  MFileViewRequest request;
  request.model = module->GetModel();
  XOMEvObject* viewer = nullptr;
  if (Count(input)) {
    FILE* file = FileOf(input);
    // Checked before any table is read or picture made, as a file without a size can't be shown.
    if (GDBChanXSize(file) <= 0 || GDBChanYSize(file) <= 0) {
      module->WriteToLog("\n\nImage Window was NULL.  Unable to open viewer.", 0);
      module->SetFailed(1);
      return 0;
    }
    const int n = NumberOf(input);
    if (Count(pct)) {
      if (pct->GetLayerType(0, kMDefaultLayers) == 171) {
        request.pct.resize(768);
        IMPTrapCallHere([&] { IDBPctIO(FileOf(pct), 0, NumberOf(pct), request.pct.data()); });
      } else {
        module->WriteToLog("\n BPCTs (Breakpoint PCT)layers are not supported for image viewing.", 0);
        module->SetFailed(1);
      }
    }
    if (Count(lut)) {
      // The identity comes first, so a table that can't be read leaves the values as they are. One
      // that can be read goes to all three colours, which keeps a grey picture grey.
      for (auto& table : request.lut) table = Identity();
      if (lut->GetLayerType(0, kMDefaultLayers) == 170) {
        std::vector<unsigned char> table = ReadLut(lut, 0);
        if (!table.empty())
          for (auto& t : request.lut) t = table;
      } else {
        module->WriteToLog("\n BLUTs (Breakpoint LUT)layers are not supported for image viewing.", 0);
        module->SetFailed(1);
      }
    }
    if (Count(bits)) {
      FILE* picture = BurnBitmapInFile(input, bits, 100);
      if (picture) viewer = ShowPicture(picture, 16, 1, 2, 3, name, width, height, &request);
    } else {
      request.file = fp2name(file) ? fp2name(file) : "";
      // A colour table wins over a lookup table when both are connected.
      request.flags = Count(pct) ? 4 : Count(lut) ? 16 : 0;
      request.red = request.green = request.blue = n;
      request.title = name;
      request.width = width, request.height = height;
      // The raster's own file is shown here, so no picture handle is passed, unlike in
      // ShowPicture.
      viewer = MShowInFileViewer(request, nullptr);
    }
  } else {
    viewer = ShowWithoutRaster(bits, in.vectors, 16, name, width, height, &request);
  }
  // Vectors come after the viewer exists, since they are handed to it and aren't drawn into the
  // picture.
  MShowVectors(viewer, VectorLayers(in.vectors));
  Finish(module, in.table);
  return 1;
}

// Shows three channels as red, green and blue. They come from three ports or from the first port
// alone, and link brings them into one file, since the viewer request names a single file. Lookup
// tables, bitmaps and vectors are then handled much as in ViewBWPF.
int ViewRGBPF(MModule* module, void*) {
  Inputs in = CollectInputs(module, IsRGBVector);
  MPort* ports[3] = {module->GetNamedPort("Input1"), module->GetNamedPort("Input2"), module->GetNamedPort("Input3")};
  MPort* luts[3] = {module->GetNamedPort("InputLUTRed"), module->GetNamedPort("InputLUTGreen"),
                    module->GetNamedPort("InputLUTBlue")};
  MPort* bits = module->GetNamedPort("InputBIT");
  const bool any = Count(ports[0]) || Count(ports[1]) || Count(ports[2]);
  if (!any && !Count(bits) && in.vectors.empty()) {
    module->SetFailed(1);
    module->WriteToLog(in.table ? "\nTable layers are not supported for image viewing."
                                : "\nNo layers currently available, view failed.",
                       0);
    return 0;
  }
  const std::string name = Text(module, "ViewerName", "RGB Viewer");
  const int width = Size(module, "ViewerXSize"), height = Size(module, "ViewerYSize");
  if (Count(ports[0])) IMPTrapCallHere([&] { GDBSync(FileOf(ports[0])); });
  const int flags = Count(luts[0]) || Count(luts[1]) || Count(luts[2]) ? 16 : 0;
  MFileViewRequest request;
  request.model = module->GetModel();
  XOMEvObject* viewer = nullptr;
  if (any) {
    FILE* chosen = nullptr;
    int channels[3] = {0, 0, 0};
    bool copied = false;
    DBMarshall marshall;
    auto link = [&](FILE* const files[3], const int numbers[3]) {
      // Three channels of the same file are used in place under their own numbers. Otherwise they
      // are linked into one file, where they become 1, 2 and 3: channel 4 of one file with 2 and 7
      // of another is shown as 1, 2, 3.
      if (files[0] == files[1] && files[1] == files[2]) {
        chosen = files[0];
        for (int c = 0; c < 3; ++c) channels[c] = numbers[c];
        return;
      }
      marshall.Reset(nullptr);
      for (int c = 0; c < 3; ++c) marshall.AddChannelLink(files[c], numbers[c]);
      chosen = marshall.Create();
      channels[0] = 1, channels[1] = 2, channels[2] = 3;
      copied = true;
    };
    if (Count(ports[0]) && Count(ports[1]) && Count(ports[2])) {
      FILE* const files[3] = {FileOf(ports[0]), FileOf(ports[1]), FileOf(ports[2])};
      const int numbers[3] = {NumberOf(ports[0]), NumberOf(ports[1]), NumberOf(ports[2])};
      link(files, numbers);
    } else {
      MPort* first = ports[0];
      const int n = Count(first);
      const bool oneFile = n >= 3 && FileOf(first, 0) == FileOf(first, 1) && FileOf(first, 1) == FileOf(first, 2);
      // Exactly three layers may come from different files, but with more than three the first
      // three must share a file. Two layers in the first port and none elsewhere is refused.
      if (n < 3 || (n > 3 && !oneFile)) {
        module->WriteToLog("\nYou must have either 3 or more raster layers", 0);
        module->WriteToLog("\nin the first port or 1 layer in every raster port\n.", 0);
        module->SetFailed(1);
        return 0;
      }
      const int second = Count(ports[1]) ? 0 : 1, third = Count(ports[2]) ? 0 : 2;
      FILE* const files[3] = {FileOf(first, 0), FileOf(first, second), FileOf(first, third)};
      const int numbers[3] = {NumberOf(first, 0), NumberOf(first, second), NumberOf(first, third)};
      link(files, numbers);
    }
    if (!chosen || GDBChanXSize(chosen) <= 0 || GDBChanYSize(chosen) <= 0) {
      module->WriteToLog(copied ? "\n\nImage Window was NULL. Unable to open viewer."
                                : "\n\nImage Window was NULL.  Unable to open viewer.",
                         0);
      module->SetFailed(1);
      return 0;
    }
    const int r = Count(luts[0]), g = Count(luts[1]), b = Count(luts[2]);
    if (r + g + b > 3) {
      module->WriteToLog("\n\n Unable to use more than 3 LUTs.", 0);
      module->SetFailed(1);
      return 0;
    }
    // Two or more tables in the first port are read as a set for red, green and blue, so a further
    // table on another port would leave its colour unclear.
    if (r >= 2 && (g || b)) {
      module->WriteToLog(
          "\n\n Unable to identify LUTs. Please, connect three LUTs to three ports or connect all LUTs to 1st port.",
          0);
      module->SetFailed(1);
      return 0;
    }
    if (r || g || b) {
      const bool readable = luts[0]->GetLayerType(0, kMDefaultLayers) == 170 || !r;
      for (int c = 0; c < 3; ++c) {
        request.lut[c] = Identity();
        // With several tables in the first port, colour c takes layer c; otherwise each colour
        // takes the first layer of its own port. Two tables on the first port thus serve red and
        // green, and blue keeps the identity.
        MPort* port = r >= 2 ? luts[0] : luts[c];
        const int i = r >= 2 ? c : 0;
        if (Count(port) > i && readable) {
          std::vector<unsigned char> table = ReadLut(port, i);
          if (!table.empty()) request.lut[c] = table;
        }
      }
    }
    if (Count(bits)) {
      if (FILE* picture = BurnBitmapInFile(chosen, channels[0], channels[1], channels[2], bits))
        viewer = ShowPicture(picture, 0, 1, 2, 3, name, width, height, &request);
    } else {
      request.file = fp2name(chosen) ? fp2name(chosen) : "";
      request.flags = flags;
      request.red = channels[0], request.green = channels[1], request.blue = channels[2];
      request.title = name;
      request.width = width, request.height = height;
      viewer = MShowInFileViewer(request, nullptr);
    }
    // Closed only after the viewer or the burnt copy has been made, because chosen may be the
    // linked file that marshall created.
    marshall.Close();
  } else {
    viewer = ShowWithoutRaster(bits, in.vectors, 0, name, width, height, &request);
  }
  MShowVectors(viewer, VectorLayers(in.vectors));
  Finish(module, in.table);
  return 1;
}

int ImageViewBWConfigPF(MModule* module, void*) {
  // Passes the module on to MKeepOneFreeVectorInput and reports success whatever that call did.
  MKeepOneFreeVectorInput(module);
  return 1;
}

// Ties the three functions to the names they are registered under. Each must keep the shape of
// taking a module and an unused pointer and returning an int.
void RegisterViewerProcessFunctions() {
  RegisterProcessFunction("ViewBWPF", "", ViewBWPF);
  RegisterProcessFunction("ViewRGBPF", "", ViewRGBPF);
  RegisterProcessFunction("ImageViewBWConfigPF", "", ImageViewBWConfigPF);
}
