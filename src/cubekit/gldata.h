// Blocks of cube samples, the description of a sub-cube, and the data
// providers that read a raster file or a hyperspectral data set once into a
// thinned in-memory cube and hand out sub-cubes of it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/xom/object.h"
#include "cubekit/cbkapi.h"

class WUXParent;
class WUXMonitor;
struct HYDataSet;
struct HYCbk;
struct HYWinIM;
struct HYWinEx;

// A cube may hold at most this many samples, so that every index into it
// stays in range and a request far beyond memory is refused before any
// allocation is tried.
constexpr uint64_t kGLMaxSamples = INT32_MAX;

// One block of samples of a data type (1 8-bit unsigned, 2 16-bit signed,
// 3 16-bit unsigned, 4 32-bit real), pixel-interleaved: sample (x, y, z)
// at (y * x size + x) * z size + z.
class CBK_API GLData : public XOMObject {
 public:
  explicit GLData(uint16_t type = 0, uint32_t xSize = 0, uint32_t ySize = 0, uint32_t zSize = 0);
  ~GLData() override;
  GLData(const GLData&) = delete;
  GLData& operator=(const GLData&) = delete;
  const char* GetClassName() const override { return "GLData"; }

  // The bytes of one sample of a type: 1, 2 for types 2 and 3, else 4.
  static int SampleWidth(int type);
  // (Re)allocates the zeroed buffer for the sizes; nothing for an empty or
  // oversized block. Non-zero when a buffer is held.
  int Allocate();
  void* GetData() const { return data; }
  uint16_t GetDataType() const { return type; }
  void GetSize(uint32_t* x, uint32_t* y, uint32_t* z) const;
  uint32_t GetXSize() const { return xSize; }
  uint32_t GetYSize() const { return ySize; }
  uint32_t GetZSize() const { return zSize; }
  // Sample i of the buffer as a double, in the block's type.
  double GetValue(uint64_t index) const;

 private:
  unsigned char* data = nullptr;
  uint16_t type;
  uint32_t xSize, ySize, zSize;
};

// A sub-cube: offsets, sizes and sampling intervals on the three axes.
class CBK_API GLDataExtents : public XOMObject {
 public:
  GLDataExtents() = default;
  GLDataExtents(uint32_t xOff, uint32_t xSize, uint32_t yOff, uint32_t ySize, uint32_t zOff, uint32_t zSize,
                uint32_t xSample, uint32_t ySample, uint32_t zSample);
  const char* GetClassName() const override { return "GLDataExtents"; }

  void Init(uint32_t xOff, uint32_t xSize, uint32_t yOff, uint32_t ySize, uint32_t zOff, uint32_t zSize,
            uint32_t xSample, uint32_t ySample, uint32_t zSample);
  void SetExtents(uint32_t xOff, uint32_t xSize, uint32_t yOff, uint32_t ySize, uint32_t zOff, uint32_t zSize,
                  uint32_t xSample, uint32_t ySample, uint32_t zSample) {
    Init(xOff, xSize, yOff, ySize, zOff, zSize, xSample, ySample, zSample);
  }
  void GetExtents(uint32_t* xOff, uint32_t* xSize, uint32_t* yOff, uint32_t* ySize, uint32_t* zOff, uint32_t* zSize,
                  uint32_t* xSample, uint32_t* ySample, uint32_t* zSample) const;
  void GetSize(uint32_t* x, uint32_t* y, uint32_t* z) const;

#define GLDATAEXTENTS_FIELD(Name)             \
  uint32_t Get##Name() const { return Name; } \
  void Get##Name(uint32_t* v) const {         \
    if (v) *v = Name;                         \
  }                                           \
  void Set##Name(uint32_t v) { Name = v; }
  GLDATAEXTENTS_FIELD(XOff)
  GLDATAEXTENTS_FIELD(XSize)
  GLDATAEXTENTS_FIELD(YOff)
  GLDATAEXTENTS_FIELD(YSize)
  GLDATAEXTENTS_FIELD(ZOff)
  GLDATAEXTENTS_FIELD(ZSize)
  GLDATAEXTENTS_FIELD(XSample)
  GLDATAEXTENTS_FIELD(YSample)
  GLDATAEXTENTS_FIELD(ZSample)
#undef GLDATAEXTENTS_FIELD

 private:
  uint32_t XOff = 0, XSize = 0, YOff = 0, YSize = 0, ZOff = 0, ZSize = 0;
  uint32_t XSample = 1, YSample = 1, ZSample = 1;
};

// What the texture providers read from: a loaded cube of reduced x by
// reduced y positions with one sample per channel or band.
class CBK_API GLDataProvider : public XOMObject {
 public:
  ~GLDataProvider() override;
  GLDataProvider(const GLDataProvider&) = delete;
  GLDataProvider& operator=(const GLDataProvider&) = delete;
  const char* GetClassName() const override { return "GLDataProvider"; }
  // A new block of the sampled sub-cube, the caller's; null for a null
  // argument or on failure.
  virtual GLData* GetData(GLDataExtents* extents) = 0;

  double GetDataMin() const { return dataMin; }
  double GetDataMax() const { return dataMax; }
  uint16_t GetDataType() const { return dataType; }
  int GetChanTypeSize() const { return sampleWidth; }
  void GetDataSize(uint32_t* x, uint32_t* y, uint32_t* z) const;
  int IsDataSetOpened() const { return opened; }
  int IsDataSetLoaded() const { return loaded; }
  int IsScheduledForDestruction() const { return scheduledForDestruction; }

 protected:
  explicit GLDataProvider(WUXParent* parent);

  // The data type of a list of channel types: the first, or 4 once two
  // differ; sets the sample width. 0 for a type outside 1 to 4.
  int SetTypeFromChannels(const int* types, int count);
  // The window {x offset, y offset, x size, y size} and intervals give the
  // reduced sizes; 0 when an interval is below 1.
  int SetReducedSizes();
  // The cube buffer for reduced x by reduced y by count samples; 0 (and
  // the trace) when it cannot be had.
  int AllocateCube(const char* who);
  // Stores a sample of a kept position in the data type and widens the
  // data range.
  void Keep(uint64_t index, double value);
  // The sub-cube of the loaded cube (or of CodedSample where there is no
  // buffer) that the extents select.
  GLData* Extract(GLDataExtents* extents, const char* who);
  // The end of a constructor: a provider not both opened and loaded is
  // marked for destruction.
  void EndConstruction(const char* who);
  // The sample of a cube that is held coded instead of in a buffer.
  virtual double CodedSample(uint32_t x, uint32_t y, uint32_t z) const;
  // The progress monitor and the warning dialog, both under the parent
  // (none without one).
  WUXMonitor* NewMonitor(const char* name, const char* text);
  // 0 when the user asked to stop.
  static int Progress(WUXMonitor* monitor, double fraction);
  void Warn(const char* text);
  // The kept rows and columns of strip line r (0-based in the window): the
  // reduced row it becomes, or -1 when it is skipped.
  int64_t KeptRow(int64_t r) const;

  WUXParent* parent;
  // The range of the kept samples; it starts empty so that any data,
  // however large or small, set both ends.
  double dataMin;
  double dataMax;
  uint16_t dataType = 0;
  int sampleWidth = 4;
  int window[4] = {0, 0, 0, 0};
  int xInterval = 1, yInterval = 1;
  uint32_t reducedX = 0, reducedY = 0;
  uint32_t count = 0;
  int linesPerStrip = 10;
  unsigned char* cube = nullptr;
  int opened = 0, loaded = 0, scheduledForDestruction = 0;
  char* fileName = nullptr;
};

// A raster file read through the data access layer.
class CBK_API GLGDBDataSrc : public GLDataProvider {
 public:
  // window: x offset, y offset, x size, y size, or null for the whole file;
  // channels: count 1-based numbers, or null for all. Null unless the file
  // opened and loaded.
  static GLGDBDataSrc* CreateInstance(WUXParent* parent, const char* fileName, const int* window, int count,
                                      const int* channels, int xInterval, int yInterval);
  ~GLGDBDataSrc() override;
  const char* GetClassName() const override { return "GLGDBDataSrc"; }
  GLData* GetData(GLDataExtents* extents) override;

 private:
  GLGDBDataSrc(WUXParent* parent, const char* fileName, const int* window, int count, const int* channels,
               int xInterval, int yInterval);
  int OpenDataset();
  int LoadData();
  int LoadStrips(WUXMonitor* monitor, int* cancelled);

  FILE* fp = nullptr;
  int* mpanDBIC = nullptr;
};

// A hyperspectral data set read through the hyperspectral library, as
// explicit samples or, when every band is vector-quantised, as a code book
// and an index map decoded on request.
class CBK_API GLHYDataSrc : public GLDataProvider {
 public:
  // The channel count and list are accepted and not used: the bands are
  // those HYSelectBands picks by the wavelength interval and the flag.
  static GLHYDataSrc* CreateInstance(WUXParent* parent, const char* fileName, const int* window, int count,
                                     const int* channels, const float* wavelengths, int selectByQuality, int xInterval,
                                     int yInterval);
  ~GLHYDataSrc() override;
  const char* GetClassName() const override { return "GLHYDataSrc"; }
  GLData* GetData(GLDataExtents* extents) override;
  void GetFullDataSize(uint32_t* x, uint32_t* y, uint32_t* z) const;
  int GetBand(int channel) const;
  int IsQuantised() const { return allQuantised; }

 private:
  GLHYDataSrc(WUXParent* parent, const char* fileName, const int* window, const float* wavelengths, int selectByQuality,
              int xInterval, int yInterval);
  int OpenDataset();
  int LoadData();
  int LoadCoded();
  int LoadExplicit(WUXMonitor* monitor, int* cancelled);
  void FreeLoad();
  double CodedSample(uint32_t x, uint32_t y, uint32_t z) const override;

  HYDataSet* dataSet = nullptr;
  int* channels = nullptr;
  int bandCount = 0;
  float wavelengthInterval[2] = {0, 0};
  int haveWavelengths = 0;
  int selectByQuality = 0;
  int* selected = nullptr;
  int allQuantised = 0;
  HYCbk* codeBook;
  HYWinIM* indexMap;
  HYWinEx* explicitWindow;
};
