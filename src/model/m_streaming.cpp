// The streamed line buffers of a port and the streaming kind itself: its
// library keys, its supported data types and the line-by-line run that
// moves each port's lines in and out around the process function.
#include "model/m_streaming.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/vocabulary.h"
#include "base/xom/parsetree.h"
#include "model/m_keys.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticport.h"

// Takes over the buffer, which the destructor releases with free, so it must come from malloc or
// calloc and hold layerCount * width * height samples of sampleSize bytes.
MSRChunk::MSRChunk(int layerCount, int width, int height, const ProjInfo_t* projection, void* buffer, int sampleSize)
    : width_(width),
      height_(height),
      layerCount_(layerCount),
      stride_(width * height),
      buffer_(buffer),
      sampleSize_(sampleSize) {
  if (projection) {
    projection_ = *projection;
  } else {
    // Without a projection the chunk gets a plain pixel grid with its origin at 0,0 and pixels of
    // size 1.
    InitProjInfo(&projection_, 0);
    std::snprintf(projection_.geosys, sizeof projection_.geosys, "%-16s", "PIXEL");
    std::snprintf(projection_.grid_units, sizeof projection_.grid_units, "PIXEL");
    projection_.ul_x = 0;
    projection_.ul_y = 0;
    projection_.pixel_x = 1;
    projection_.pixel_y = 1;
  }
}

MSRChunk::~MSRChunk() {
  std::free(buffer_);
  std::free(extra_);
}

// Layers lie one after another, stride_ samples each: in a chunk 100 wide and 1 high, layer 2
// starts at sample 200. A layer out of range or another sample size gives null.
unsigned char* MSRChunk::GetByteBuffer(int layer) const {
  if (sampleSize_ != 1 || layer < 0 || layer >= layerCount_) return nullptr;
  return static_cast<unsigned char*>(buffer_) + static_cast<size_t>(layer) * stride_;
}

float* MSRChunk::GetFloatBuffer(int layer) const {
  if (sampleSize_ != 4 || layer < 0 || layer >= layerCount_) return nullptr;
  return static_cast<float*>(buffer_) + static_cast<size_t>(layer) * stride_;
}

void MSRChunk::SetExtraBuffer(void* buffer) {
  // Passing the buffer already held must not free it; any other pointer, null included, releases
  // the former one.
  if (buffer == extra_) return;
  std::free(extra_);
  extra_ = buffer;
}

namespace {

// A line of every layer of the port, in or out of the chunk.
void TransferLine(MPort* port, MSRChunk* chunk, int line, int mode) {
  int width = chunk->GetWidth();
  for (int i = 0; i < chunk->GetLayerCount(); ++i) {
    FILE* fp = port->GetLayerFile(i, kMDefaultLayers);
    int number = port->GetLayerNumber(i, kMDefaultLayers);
    if (chunk->GetSampleSize() == 1)
      GDBByteChanIO(fp, mode, 0, line, width, 1, chunk->GetByteBuffer(i), width, 1, 1, &number);
    else
      GDBRealChanIO(fp, mode, 0, line, width, 1, chunk->GetFloatBuffer(i), width, 1, 1, &number);
  }
}

}  // namespace

MSStreamingModule::MSStreamingModule(const PTNSubTree* subtree) {
  const XOMArray& children = subtree->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    const char* key = node->GetName();
    bool isText = MIsLeaf(node, "PTNString");
    // Points at the member that receives the function. A name that is not found leaves it null,
    // which Execute treats as failure for the process function but as nothing to do for the other
    // two.
    ProcessFunction* slot = nullptr;
    if (isText && IMPSameName(key, "InitializeFunc")) slot = &initialize_;
    if (isText && IMPSameName(key, "ProcessFunc")) slot = &process_;
    if (isText && IMPSameName(key, "CleanupFunc")) slot = &cleanup_;
    if (IMPSameName(key, "MStaticModule") && MIsLeaf(node, "PTNSubTree")) {
      Initialize(static_cast<const PTNSubTree*>(node));
    } else if (slot) {
      *slot = FindProcessFunction(MLeafText(node), "");
      if (!*slot) DebugOver(2, "<MSStreamModule %s's function %s not found>\n", GetShortName(), MLeafText(node));
    } else if (isText && IMPSameName(key, "StreamingPort")) {
      port_ = MLeafText(node);
    } else if (IMPSameName(key, "StreamingDataTypes") && MIsLeaf(node, "PTNStringList")) {
      dataTypes_.reset(DuplicateStringList(static_cast<const PTNStringList*>(node)->GetValue()));
    } else {
      DebugOver(0, "<MSStreamingModule::Initialize - Unknown token in modules.dat>\n");
    }
  }
}

MSStreamingModule::~MSStreamingModule() = default;

const char* MSStreamingModule::GetClassName() const {
  DebugOver(2, "<MSStreamingModule::GetClassName>\n");
  return "MSStreamingModule";
}

int MSStreamingModule::Validate() const {
  if (port_.empty()) return 0;
  auto* port = static_cast<MStaticPort*>(GetNamedPort(port_.c_str()));
  // Only the plain raster and vector codes pass: a "Line" port, 262260, is refused although it
  // belongs to the vector family.
  if (!port || (port->GetType() != kMPortRaster && port->GetType() != kMPortVector)) return 0;
  return MStaticModule::Validate();
}

PTNSubTree* MSStreamingModule::Serialize() const {
  auto* tree = new PTNSubTree("MSStreamingModule");
  tree->AddChild(MStaticModule::Serialize());
  auto name = [](ProcessFunction function) {
    const char* text = function ? GetProcessFunctionName(function) : nullptr;
    return text ? text : "";
  };
  tree->AddChild(new PTNString("ProcessFunc", name(process_)));
  tree->AddChild(new PTNString("InitializeFunc", name(initialize_)));
  tree->AddChild(new PTNString("CleanupFunc", name(cleanup_)));
  if (!port_.empty()) tree->AddChild(new PTNString("StreamingPort", port_.c_str()));
  if (dataTypes_) tree->AddChild(new PTNStringList("StreamingDataTypes", dataTypes_.get()));
  return tree;
}

int MSStreamingModule::IsDataTypeSupported(const char* type) const {
  // A missing list supports every type, while an empty one supports none.
  if (!dataTypes_) return 1;
  for (StringList entry = dataTypes_.get(); *entry; ++entry)
    if (IMPSameName(*entry, type)) return 1;
  return 0;
}

// Initialize, stream and cleanup run in that order and the first failure ends the run, so cleanup
// is reached only after a complete stream, and its result is then the module's.
int MSStreamingModule::Execute(MModule* module) {
  if (!process_) return 0;
  if (initialize_ && !PFTExecute(initialize_, module, nullptr)) return 0;
  auto* port = port_.empty() ? nullptr : static_cast<MStaticPort*>(GetNamedPort(port_.c_str()));
  int type = port ? port->GetType() : 0;
  if (type != kMPortRaster && type != kMPortVector) return 0;
  int streamed;
  {
    IMPFatalScope trappable(0);
    streamed = type == kMPortRaster ? ProcessRaster(module) : ProcessVectors(module);
  }
  if (!streamed) return 0;
  return cleanup_ ? PFTExecute(cleanup_, module, nullptr) : 1;
}

int MSStreamingModule::ProcessVectors(MModule*) {
  DebugOver(1, "<MSStreamingModule::ProcessVectors>\n");
  return 0;
}

int MSStreamingModule::ProcessRaster(MModule* module) {
  MModule* current = module->GetCurrentModule();
  MPort* stream = current->GetNamedPort(port_.c_str());
  if (!stream) return 0;
  // The two vectors run in parallel: inputs[p] tells whether ports[p] came from area 0, the input
  // side.
  std::vector<MPort*> ports;
  std::vector<bool> inputs;
  for (int area = 0; area < 2; ++area) {
    MPortArea* ports_area = current->GetPortAreaAt(area);
    for (int i = 0; ports_area && i < ports_area->GetPortCount(); ++i) {
      MPort* port = ports_area->GetPort(i);
      MStaticPort* definition = port->GetStaticPort();
      // A port is streamed when it is the streaming port itself or when its definition names that
      // port as master.
      bool streamed = port == stream ||
                      (definition && stream->GetStaticPort() && definition->GetMasterPort() == stream->GetStaticPort());
      if (!streamed) continue;
      ports.push_back(port);
      inputs.push_back(area == 0);
    }
  }
  // One sample size serves all the ports: bytes when "8U" is supported, which a missing list also
  // means, otherwise 4-byte floats.
  const int sampleSize = IsDataTypeSupported("8U") ? 1 : 4;
  // Chunks still hanging when an error unwinds come off their ports here.
  auto unhang = [&] {
    for (MPort* port : ports) delete port->TakeChunk();
  };
  // Stays 0 until the last line is done, so each early return from the body counts as failure.
  int result = 0;
  bool trapped = !IMPTrapCallBody([&] {
    FILE* first = stream->GetLayerFile(0, kMDefaultLayers);
    if (!first) return;
    // The first layer of the streaming port sets the width and height used for all the ports.
    const int width = GDBChanXSize(first), height = GDBChanYSize(first);
    for (int line = 0; line < height; ++line) {
      for (size_t p = 0; p < ports.size(); ++p) {
        int layers = ports[p]->GetLayerCount(kMDefaultLayers);
        // At least one layer is counted, because calloc of zero bytes may return null and would
        // look like a lack of memory. Three layers of 500 floats take 6000 bytes. Samples the
        // process function leaves alone in an output stay 0.
        void* buffer = std::calloc(static_cast<size_t>(layers > 0 ? layers : 1) * width, sampleSize);
        if (!buffer) IMPError(-1, IMP_ERROR, "Out of memory streaming %d pixels.\n", width);
        auto* chunk = new MSRChunk(layers, width, 1, nullptr, buffer, sampleSize);
        // Hung on the port before the line is read, so that unhang can find and free it if reading
        // fails.
        ports[p]->SetChunk(chunk);
        if (inputs[p]) TransferLine(ports[p], chunk, line, 0);
      }
      // All the streamed ports have their chunks by now, so the function can combine lines across
      // ports. If it fails, this line is not written, but earlier ones already are.
      if (!PFTExecute(process_, module, nullptr)) {
        unhang();
        return;
      }
      for (size_t p = 0; p < ports.size(); ++p) {
        std::unique_ptr<MSRChunk> chunk(ports[p]->TakeChunk());
        if (chunk && !inputs[p]) TransferLine(ports[p], chunk.get(), line, 1);
      }
      double done = (static_cast<double>(line) + 1) / height;
      // The chunks of this line are already off their ports, so stopping here needs no unhang.
      if (!module->SetProgress(done, module->GetShortName())) {
        DebugOver(1, "<MStreamingModule[%s]::Terminated at user request>\n", GetShortName());
        return;
      }
    }
    result = 1;
  });
  if (trapped) {
    unhang();
    return 0;
  }
  return result;
}

MStaticModule* MReadStreamingModule(const PTNSubTree* subtree) { return new MSStreamingModule(subtree); }
