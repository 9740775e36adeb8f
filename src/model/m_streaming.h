// The streaming module kind: a raster is walked one line at a time, the
// current line of each streamed port hangs on the port as a chunk, and the
// process function runs once per line on those chunks.
#pragma once

#include <memory>
#include <string>

#include "base/low/stringlist.h"
#include "base/proj/projinfo.h"
#include "base/xom/object.h"
#include "model/m_staticmodule.h"

class PTNSubTree;

// One piece of raster data of one port: all its layers, one after another.
class MSRChunk : public XOMObject {
 public:
  // Owns the buffer from now on; a null projection makes the pixel system
  // with origin 0, 0 and pixel size 1.
  MSRChunk(int layerCount, int width, int height, const ProjInfo_t* projection, void* buffer, int sampleSize);
  ~MSRChunk() override;
  MSRChunk(const MSRChunk&) = delete;
  MSRChunk& operator=(const MSRChunk&) = delete;
  const char* GetClassName() const override { return "MSRChunk"; }

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  int GetLayerCount() const { return layerCount_; }
  int GetLayerStride() const { return stride_; }
  int GetSampleSize() const { return sampleSize_; }
  const ProjInfo_t& GetProjection() const { return projection_; }
  void* GetBuffer() const { return buffer_; }
  unsigned char* GetByteBuffer(int layer) const;
  // The layer's samples when they are 32-bit reals, else null.
  float* GetFloatBuffer(int layer) const;
  void* GetExtraBuffer() const { return extra_; }
  // Takes a buffer the chunk frees with itself.
  void SetExtraBuffer(void* buffer);

 private:
  int width_;
  int height_;
  int layerCount_;
  int stride_;
  ProjInfo_t projection_;
  void* buffer_;
  int sampleSize_;
  void* extra_ = nullptr;
};

class MSStreamingModule : public MStaticModule {
 public:
  explicit MSStreamingModule(const PTNSubTree* subtree);
  ~MSStreamingModule() override;
  int Validate() const override;
  const char* GetClassName() const override;
  PTNSubTree* Serialize() const override;
  int Execute(MModule* module) override;

  // True without a list of data types, else when the word is in it.
  int IsDataTypeSupported(const char* type) const;
  const char* GetStreamingPort() const { return port_.empty() ? nullptr : port_.c_str(); }
  ProcessFunction GetProcessFunction() const { return process_; }
  ProcessFunction GetInitializeFunction() const { return initialize_; }
  ProcessFunction GetCleanupFunction() const { return cleanup_; }

  int ProcessRaster(MModule* module);
  int ProcessVectors(MModule* module);

 private:
  ProcessFunction initialize_ = nullptr;
  ProcessFunction process_ = nullptr;
  ProcessFunction cleanup_ = nullptr;
  std::string port_;
  HeapList dataTypes_;
};

MStaticModule* MReadStreamingModule(const PTNSubTree* subtree);
