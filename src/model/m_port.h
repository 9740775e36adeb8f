// One connection point of a module: the layers it receives or delivers,
// held as open files with layer numbers and types, in an external list
// (what the pipe, a file or a caller gave) and an internal one (what the
// process function reads after the layers were fitted to the module's
// region).
#pragma once

#include "base/xom/events.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "model/m_bbox.h"

class MModule;
class MPipe;
class MPortArea;
class MSRChunk;
class MStaticPort;
class PTNSubTree;
struct ProjInfo_t;

// List selectors: the internal list, the external list, and whichever of
// the two the port's default names.
enum { kMInternalLayers = 1, kMExternalLayers = 2, kMDefaultLayers = 3 };

class MPort : public XOMEvObject {
 public:
  // Null for the static port only while a model file names it later.
  MPort(MModule* module, MStaticPort* staticPort);
  ~MPort() override;

  const char* GetClassName() const override { return "MPort"; }
  int Validate() const override;

  PTNSubTree* Serialize() const;
  void Initialize(const PTNSubTree* tree);

  MModule* GetModule() const { return module_; }
  MStaticPort* GetStaticPort() const { return staticPort_; }
  MStaticPort* FindStaticPort(const char* name) const;
  // The area the port's definition puts it in.
  MPortArea* GetArea() const;
  const char* GetName() const { return name_.c_str(); }
  void SetName(const char* name) { name_ = name ? name : ""; }
  int GetPortId() const { return portId_; }
  int GetType() const { return type_; }
  int IsConnected() const { return connected_; }
  // A port of a module run by itself has no pipe: the panel marks it
  // connected when the user gave it layers. Refused while a pipe holds it.
  void SetConnected(int flag) {
    if (!pipe_) connected_ = flag ? 1 : 0;
  }
  int IsMandatory() const { return mandatory_; }
  int IsFat() const { return fat_; }
  int IsSensitive() const { return sensitive_; }
  int IsHighlighted() const { return highlighted_; }
  int IsInvalid() const { return invalid_; }
  int IsRequired() const { return required_; }
  int IsLayersGiven() const { return layersGiven_; }
  int IsOutput() const;
  MPipe* GetPipe() const { return pipe_; }
  int GetAttachedPipeId() const { return pipeId_; }

  // Layer lists; an index outside the list answers null, 0 and -1.
  int GetLayerCount(int selector) const;
  FILE* GetLayerFile(int index, int selector) const;
  int GetLayerNumber(int index, int selector) const;
  int GetLayerType(int index, int selector) const;
  const int* GetLayerNumbers(int selector) const;
  int SetLayer(FILE* fp, int number, int type, int index, int selector);
  void ClearLayers(int selector);
  void CopyLayers(int from, int to);
  void SetPLDefault(int selector);
  int GetPLDefault() const { return defaultList_; }
  int GetSegmentType() const;
  int SupportsMasterResampling() const;

  // New temporary layers for process functions and for outputs made after
  // the master port.
  int SetupRasterLayers(int count, int pixels, int lines, int channelType, const ProjInfo_t* georef);
  // Segments of a port type (bitmaps, vector layers, tables and the like)
  // in a new temporary file; a vector georeferencing, when given, goes to
  // the vector layers in place of the raster one.
  int SetupSegmentLayers(int count, int type, int pixels, int lines, const char* name, const char* description,
                         const ProjInfo_t* georef, const ProjInfo_t* vectorGeoref);
  int SetupLayersBasedOnMaster(int temporary, int format, const char* fileName, int count);
  // Fits the external layers to the region of the master port's first
  // layer (1) or fails the module (0).
  int SetInternalLayers();

  // The chunk a streaming run hangs on the port for the current line; the
  // port frees one still hanging when it goes.
  MSRChunk* GetChunk() const { return chunk_; }
  void SetChunk(MSRChunk* chunk);
  MSRChunk* TakeChunk();

  int AttachPipe(MPipe* pipe);
  void DetachPipe(int tellPipe);
  int FetchLayersFromPipe();
  int IsSatisfied(int mode) const;

  void SetType(int type, int renumber);
  void MakeTemplateName(int n);
  void SetFat(int flag);
  void SetHighlighted(int flag);
  void SetSensitive(int flag) { sensitive_ = flag; }
  // How the editor shows the port: chosen by the user, or switched off.
  int IsSelected() const { return selected_; }
  void SetSelected(int flag) { selected_ = flag; }
  int IsDisabled() const { return disabled_; }
  void SetDisabled(int flag) { disabled_ = flag; }
  // Where the editor drew the port's label, in window pixels.
  const MBBox& GetLabelRect() const { return labelRect_; }
  void SetLabelRect(const MBBox& rect) { labelRect_ = rect; }
  void SetInvalid(int flag);

  void Move(const MPoint& point);
  void Resize(int width, int height);
  int ContainsPoint(const MPoint& point) const;
  const MBBox& GetBBox() const { return box_; }

 private:
  struct LayerList {
    std::vector<FILE*> files;
    std::vector<int> numbers;
    std::vector<int> types;
    int Count() const { return static_cast<int>(files.size()); }
  };
  LayerList& List(int selector);
  const LayerList& List(int selector) const;
  int ZeroDependentConnected() const;
  int ResampleInto(const ProjInfo_t& georef, int pixels, int lines, bool bitmaps);
  void ForgetFile(FILE* fp);
  static void FileGoneCB(XOMEvent* event);
  static void ChangedCB(XOMEvent* event);

  MModule* module_;
  MStaticPort* staticPort_;
  MSRChunk* chunk_ = nullptr;
  int portId_ = 0;
  std::string name_;
  int type_;
  int connected_ = 0;
  int mandatory_ = 1;
  int layersGiven_ = 0;
  int sensitive_ = 1;
  int highlighted_ = 0;
  int required_ = 0;
  int invalid_ = 0;
  int fat_ = 0;
  int selected_ = 0;
  int disabled_ = 0;
  MBBox labelRect_;
  MPipe* pipe_ = nullptr;
  int pipeId_ = -1;
  int defaultList_ = kMExternalLayers;
  LayerList external_;
  LayerList internal_;
  MBBox box_{0, 0, 12, 12};
  // The file objects whose going clears the slots of their handle.
  std::vector<std::pair<XOMEvObject*, FILE*>> watchedFiles_;
};

struct WarpOptions;
typedef int (*MMosaicFunc)(WarpOptions* options);
// The sub- and supersetting step tried before a reprojection; until the
// image library offers one it answers failure. Null puts that back.
void MSetMosaicImage(MMosaicFunc function);
int MMosaicImage(WarpOptions* options);
// The warning shown when a layer file cannot be made.
void MWarnFileNotCreated(const char* name);
// A new layer file (format 0 is the native one, a null name a new
// temporary name); null after the warning.
FILE* MCreateLayerFile(int format, const char* name, int pixels, int lines, int channels, int channelType,
                       const char* options);
// The georeferencing of a layer: a vector layer's own, else its file's.
// 0 when there is none to read.
int MLayerGeoref(FILE* fp, int number, int type, ProjInfo_t* georef);
// A new vector layer of the port type in the file, marked with the type's
// "LAYER_TYPE" keyword and given the georeferencing (an empty one for
// null): its segment number, or -1.
int MAddVectorLayer(FILE* fp, const char* name, const char* description, int type, const ProjInfo_t* georef);
// A layer count brought within a port definition's limits.
int MClampLayerCount(const MStaticPort* port, int count);

// Drops one reference on a layer file; the last one closes it and, when
// this process made it as a temporary file, deletes it with its side file.
void MReleaseLayerFile(FILE* fp);
// Writes zeros to every line of a channel of type 1 to 4.
void ZeroFillChannel(FILE* fp, int channel, int channelType);
// A temporary file name of the engine, registered as one this process may
// delete; the caller frees it.
char* MNewTemporaryLayerName();
// Whether the name is one of the engine's own temporary files.
int MIsOwnTemporaryFile(const char* name);
// Sets the file-level mark of a temporary layer file.
void MMarkTemporaryFile(FILE* fp);
