// Stand-ins of the process-function tests: small native rasters of reals
// written and read line by line, and module definitions of the streaming
// and batch kinds made from parse-tree text.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/dispatcher.h"
#include "model/m_modkinds.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_streaming.h"
#include "modeltest.h"

namespace pftest {

inline std::string Key(const std::string& key, const std::string& type, const std::string& value) {
  return "(" + key + " " + type + " \"" + value + "\")\n";
}
inline std::string Tree(const std::string& name, const std::string& body) {
  return "(" + name + " SubTree\n" + body + ")\n";
}
// A port definition; a master names the port whose layers it follows.
inline std::string Port(const char* name, const char* type = "Raster", const char* master = nullptr) {
  std::string body = Key("Name", "String", name) + Key("Type", "String", type) + "(LayerMax Integer 1024)\n";
  if (master) body += Key("MasterPort", "String", master);
  return Tree("MStaticPort", body);
}
inline std::string Parameters(const std::vector<const char*>& names) {
  std::string list;
  for (const char* name : names)
    list += Tree("MStaticParameter", Key("Name", "String", name) + "(IsMandatory Bool FALSE)\n");
  return Tree("InputParameters", list);
}

// A streaming definition whose extra text holds its function keys.
inline std::unique_ptr<MSStreamingModule> Streaming(const std::string& keys, const std::string& common) {
  std::unique_ptr<PTNSubTree> tree(
      modeltest::ParseText(Tree("MSStreamingModule", keys + Tree("MStaticModule", common))));
  return std::unique_ptr<MSStreamingModule>(static_cast<MSStreamingModule*>(MReadStreamingModule(tree.get())));
}
inline std::unique_ptr<MSBatchModule> Batch(const char* function, const std::string& common) {
  std::unique_ptr<PTNSubTree> tree(modeltest::ParseText(
      Tree("MSBatchModule", Key("ProcessFunc", "String", function) + Tree("MStaticModule", common))));
  return std::unique_ptr<MSBatchModule>(static_cast<MSBatchModule*>(MReadBatchModule(tree.get())));
}

// The shipped module library's folder.
inline std::string ShareDir() {
  std::string share = __FILE__;
  for (int i = 0; i < 3; ++i) share = share.substr(0, share.rfind('/'));
  return share + "/share/modeller/";
}

// The definition the shipped library gives the process function, null
// when it has none.
inline std::unique_ptr<MSBatchModule> Shipped(const char* function) {
  const std::string library = ReadFile(ShareDir() + "modules.def");
  const size_t key = library.find("(ProcessFunc String \"" + std::string(function) + "\")");
  if (key == std::string::npos) return nullptr;
  const size_t begin = library.rfind("\n  (MSBatchModule SubTree", key) + 1;
  const size_t end = library.find("\n  )\n", key) + 5;
  std::unique_ptr<PTNSubTree> tree(modeltest::ParseText(library.substr(begin, end - begin)));
  return std::unique_ptr<MSBatchModule>(static_cast<MSBatchModule*>(MReadBatchModule(tree.get())));
}

// A native file of `layers` channels of the type, every pixel from the
// function of (layer from 1, x, y).
template <class F>
void WriteRaster(const std::string& path, int width, int height, int layers, int type, F value) {
  IDBRegister();
  FILE* fp = GDBCreate(3, path.c_str(), width, height, layers, type, "BAND");
  for (int c = 1; c <= layers; ++c)
    for (int y = 0; y < height; ++y) {
      std::vector<float> line(width);
      for (int x = 0; x < width; ++x) line[x] = value(c, x, y);
      GDBRealChanIO(fp, 1, 0, y, width, 1, line.data(), width, 1, 1, &c);
    }
  GDBClose(fp);
}

// A one-channel native raster of square pixels of the size, every pixel
// from the function of (x, y).
template <class F>
void WriteGrid(const std::string& path, int width, int height, double pixel, F value, int type = 4,
               const char* geosys = "METRE") {
  WriteRaster(path, width, height, 1, type, [&](int, int x, int y) { return static_cast<float>(value(x, y)); });
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, geosys, 1000, 2000, pixel, -pixel, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  GDBClose(fp);
}

inline std::vector<float> ReadLayer(FILE* fp, int channel) {
  int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
  std::vector<float> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    GDBRealChanIO(fp, 0, 0, y, width, 1, pixels.data() + static_cast<size_t>(y) * width, width, 1, 1, &channel);
  return pixels;
}

// Every channel of the file as layers of the port.
inline void GiveFile(MPort* port, const std::string& path) {
  FILE* fp = GDBOpen(path.c_str(), "r");
  for (int c = 1; c <= GDBChanNum(fp); ++c) port->SetLayer(fp, c, 2, c - 1, kMDefaultLayers);
  GDBClose(fp);
}

// A vector layer of the shapes (each a vertex list) made in the file,
// with its "LAYER_TYPE" when one is given; its segment.
inline int AddShapes(FILE* fp, const char* name, const std::vector<std::vector<GDBVertex>>& shapes,
                     const ProjInfo_t* georef = nullptr, int layerType = -1) {
  GDBLayer_t* layer = GDBCreateLayer(fp, name, name, nullptr);
  if (layerType >= 0) GDBSetLayerType(layer, static_cast<unsigned>(layerType));
  if (georef) GDBSetProjectionInfo(layer, const_cast<ProjInfo_t*>(georef));
  for (const std::vector<GDBVertex>& v : shapes) {
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, static_cast<int>(v.size()), v.data());
  }
  GDBSyncLayer(layer);
  return layer->nSegment;
}

// The vertices of each shape of the port's layer at that position, in
// shape order, as "x,y x,y".
inline std::vector<std::string> PortShapes(MPort* port, int index = 0) {
  std::vector<std::string> shapes;
  if (port->GetLayerCount(kMDefaultLayers) <= index) return shapes;
  GDBLayer_t* layer =
      GDBGetLayer(port->GetLayerFile(index, kMDefaultLayers), port->GetLayerNumber(index, kMDefaultLayers));
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
    std::string text;
    for (int k = 0; k < count; ++k) {
      char point[64];
      std::snprintf(point, sizeof point, "%s%g,%g", k ? " " : "", v[k].x, v[k].y);
      text += point;
    }
    shapes.push_back(text);
  }
  return shapes;
}

// The dispatcher the modules' events go through.
struct Dispatching {
  XOMDispatcher dispatcher;
  Dispatching() {
    dispatcher.InstallAppDispatcher([](int) { return 0; });
  }
  ~Dispatching() { dispatcher.DispatchLoop(EvAllButLowest); }
};

// Model file text: a module with its parameter values and port areas,
// and a pipe between two modules' ports.
inline std::string StringKey(const std::string& k, const std::string& v) { return Key(k, "String", v); }

inline std::string ModelModule(int id, const char* name, const std::string& body) {
  return Tree("MModule", StringKey("Name", name) + "(ModuleId Integer " + std::to_string(id) + ")\n" + body);
}

inline std::string ModelValues(const std::vector<std::pair<const char*, std::string>>& list) {
  std::string text;
  for (auto& [name, value] : list) text += Tree("MParameter", StringKey("Name", name) + StringKey("Value", value));
  return Tree("InputParameters", text);
}

inline std::string ModelArea(const char* which, const char* staticName, const char* name, const char* type = "Raster") {
  return Tree(which,
              Tree("PortArea", Tree("Ports", Tree("MPort", StringKey("StaticName", staticName) +
                                                               StringKey("Name", name) + StringKey("Type", type)))));
}

inline std::string ModelPipe(int id, const char* from, int fromModule, const char* to, int toModule,
                             const char* type = "Raster") {
  return Tree("MPipe", "(PipeId Integer " + std::to_string(id) + ")\n" + StringKey("PortDataType", type) +
                           StringKey("IncomingPortName", from) + "(IncomingModuleId Integer " +
                           std::to_string(fromModule) + ")\n" + StringKey("OutgoingPortName", to) +
                           "(OutgoingModuleId Integer " + std::to_string(toModule) + ")\n");
}

#ifdef ZYQ_MODEL_RUNNER
// Runs the model text with the shipped library in an installation of its
// own under the folder; the runner's output, its status in `status`.
inline std::string RunModelText(TempDir& dir, const std::string& model, int* status) {
  for (const char* folder : {"install", "install/etc", "home"}) mkdir(dir.file(folder).c_str(), 0755);
  WriteFile(dir.file("install/etc/modules.def"), "(Root SubTree\n)\n");
  WriteFile(dir.file("library.def"), ReadFile(ShareDir() + "modules.def"));
  WriteFile(dir.file("run.mod"), model);
  return CommandOutput("HOME='" + dir.file("home") + "' " ZYQ_MODEL_RUNNER " '" + dir.file("install") + "' '" +
                           dir.file("library.def") + "' '" + dir.file("run.mod") + "' 2>&1",
                       status);
}
#endif

}  // namespace pftest
