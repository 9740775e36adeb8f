// Finding, asking about and recording the layers that hold unsaved work
// when a map layer, an area, a map or the project closes or is saved: a
// counter and a question callback for the layer walks, and the save
// criteria that record, per layer, which file it goes into and which
// source layers feed it, and that re-point the maps' ports once the data
// was transferred.
#pragma once

#include <cstdio>
#include <string>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/events.h"
#include "cv/mapmodel/layervisitor.h"
#include "platform/export/zyqapi.h"

class FMFileManager;
class SRDObject;
class TYRNFile;
class TYRNLayer;
class TYRNMapArea;
class TYRNMapLayer;
class TYRNMapLayerPort;
class TYRNProject;
class XOMArray;
class XOMBag;
class YXTCustomDialog;
struct GDBTransferInfo;
struct GDBTransferLayerInfo;

// Shows a built question and answers the number of the pressed button (0:
// closed without one), taking the dialog down as YXTCustomDialog's
// PopupDialog does. Null restores the dialog's own wait; answers the former.
typedef int (*SVLQuestionAsker)(YXTCustomDialog* dialog);
ZYQ_API SVLQuestionAsker SVLSetQuestionAsker(SVLQuestionAsker asker);
// Asks the built question through the installed asker.
ZYQ_API int SVLAskQuestion(YXTCustomDialog* dialog);

// Whether a layer may be counted, asked about and saved at all: not part of
// a layout surround, not an area's clip bitmap, not a label layer.
ZYQ_API int SVLIsSaveable(TYRNObject* layer);

class ZYQ_API SVLLayerCounter : public TYRNLayerCallback {
 public:
  int Test(TYRNObject* layer) override;
  int Visit(TYRNObject* layer) override;
  int total = 0;
  int newCount = 0;
  int modifiedCount = 0;
};

class ZYQ_API SVLLayerSaveQuery : public TYRNLayerCallback {
 public:
  SVLLayerSaveQuery();
  ~SVLLayerSaveQuery() override;
  SVLLayerSaveQuery(const SVLLayerSaveQuery&) = delete;
  SVLLayerSaveQuery& operator=(const SVLLayerSaveQuery&) = delete;
  int Test(TYRNObject* layer) override;
  int Visit(TYRNObject* layer) override;

  int cancelled = 0;
  // The layers that need a new file; not owned.
  XOMArray* layersToSave;
  int singleNew = 0;
  int yesToAllNew = 0;
  int noToAllNew = 0;
  int singleModified = 0;
  int yesToAllModified = 0;
  int noToAllModified = 0;
};

class ZYQ_API SVLDestinationFile : public TYRNObject {
 public:
  SVLDestinationFile(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "SVLDestinationFile"; }
  void DestroyRespond() override;
  // A name without extension gets "zyq"; answers the stored name.
  const char* SetFileName(const char* name);
  const char* GetFileName() const { return fileName; }

  // -1 none, 0 into an existing native file, 1 into a new one.
  int saveType = -1;
  // The format a new file is made in: the native raster file unless the
  // user chose another.
  int format = 3;
  // The creation options of a new file, as its format's driver reads them.
  std::string options;

 private:
  char* fileName = nullptr;
};

class ZYQ_API SVLLayerPortPair : public TYRNObject {
 public:
  SVLLayerPortPair(TYRNObject* criteria, TYRNMapLayerPort* port);
  const char* GetClassName() const override { return "SVLLayerPortPair"; }
  void DestroyRespond() override;
  virtual GDBTransferLayerInfo* AddTransferLayer(GDBTransferInfo* transfer, TYRNLayer* layer, TYRNFile* destination);
  GDBTransferLayerInfo* PrepareTransfer(GDBTransferInfo* transfer, TYRNFile* destination);
  // Binds the port (and every port elsewhere that showed the old layer) to
  // the transferred layer of the destination file.
  void CompleteTransfer(TYRNFile* destination, TYRNMapArea* area);
  TYRNFile* GetSourceFile() const;
  TYRNLayer* GetSourceLayer() const { return sourceLayer; }
  TYRNMapLayerPort* GetPort() const { return port; }
  GDBTransferLayerInfo* GetTransferItem() const { return transferItem; }

 private:
  static void OnLayerDestroyed(XOMEvent* event);
  void ForgetSource();

  TYRNLayer* sourceLayer = nullptr;
  TYRNMapLayerPort* port = nullptr;
  GDBTransferLayerInfo* transferItem = nullptr;
};

class ZYQ_API SVLImageLayerPortPair : public SVLLayerPortPair {
 public:
  SVLImageLayerPortPair(TYRNObject* criteria, TYRNMapLayerPort* port);
  const char* GetClassName() const override { return "SVLImageLayerPortPair"; }
  GDBTransferLayerInfo* AddTransferLayer(GDBTransferInfo* transfer, TYRNLayer* layer, TYRNFile* destination) override;
};

class ZYQ_API SVLLayerSaveCriteria : public TYRNObject {
 public:
  SVLLayerSaveCriteria(TYRNObject* list, TYRNMapLayer* mapLayer);
  const char* GetClassName() const override { return "SVLLayerSaveCriteria"; }
  void DestroyRespond() override;

  // 0 (nothing changed) for a blank path or, with check, a destination
  // that cannot take the layer.
  int SetDestination(const char* label, const char* path, int type, int check);
  void SetSaveType(int type);
  void SetLabel(const char* text);
  void SetDestinationFileName(const char* name);
  void SetDestinationFormat(int format);
  int GetDestinationFormat() const;
  void SetDestinationOptions(const char* options);
  const char* GetDestinationOptions() const;
  int GetSaveType() const;
  const char* GetDestinationFileName() const;
  const char* GetLabel() const { return label; }
  TYRNMapLayer* GetMapLayer() const { return mapLayer; }
  SRDObject* GetSurround() const;
  int IsClipBitmapLayer() const;
  int IsLabelLayer() const;
  // A new bag of the pairs' source files, once each; the caller destroys it.
  XOMBag* GetSourceFiles() const;
  void ReleaseSourceFiles(FMFileManager* manager);

 private:
  void BuildPortPairs();

  TYRNMapLayer* mapLayer = nullptr;
  char* label = nullptr;
  SVLDestinationFile* destination = nullptr;
};

// 1 when a native file can be created at the path (it is removed again
// at once); 0 when the path is taken or creation fails. The file gives
// the trial's size, 512 by 512 without one.
ZYQ_API int SVLTestCreateFile(FILE* file, const char* path);

// A surround's proposed file for its layers: a new name (the caller frees
// it). Null until the layout's surrounds come in.
typedef char* (*SVLSurroundNamer)(SRDObject* surround, const char* projectFileName);
typedef int (*SVLSurroundFileId)(SRDObject* surround);
struct SVLSurroundHooks {
  SVLSurroundNamer proposeFileName;
  SVLSurroundFileId getFileId;
};
ZYQ_API const SVLSurroundHooks* SVLSetSurroundHooks(const SVLSurroundHooks* hooks);

class ZYQ_API SVLLayerSaveCriteriaList : public TYRNObject {
 public:
  // Every layer of the project's maps that is new, or modified and cannot
  // be saved in place.
  SVLLayerSaveCriteriaList(TYRNProject* project, const char* projectFileName);
  SVLLayerSaveCriteriaList(TYRNProject* project, const char* projectFileName, TYRNMapLayer* layer);
  const char* GetClassName() const override { return "SVLLayerSaveCriteriaList"; }
  void DestroyRespond() override;
  void AddLayer(TYRNObject* layer);
  const char* FindDestinationFileName(SRDObject* surround) const;
  TYRNProject* GetOwner() const { return owner; }

 private:
  void CollectLayers();

  TYRNProject* owner = nullptr;
  const char* projectFileName = nullptr;
};

class ZYQ_API SVLCriteriaIterator {
 public:
  SVLCriteriaIterator(SVLLayerSaveCriteriaList* list, int skip);
  ~SVLCriteriaIterator();
  SVLCriteriaIterator(const SVLCriteriaIterator&) = delete;
  SVLCriteriaIterator& operator=(const SVLCriteriaIterator&) = delete;
  SVLLayerSaveCriteria* First();
  SVLLayerSaveCriteria* Next();
  void End();

 private:
  SVLLayerSaveCriteria* Pass();
  SVLLayerSaveCriteriaList* list;
  int index = 0;
  int skip;
};

// The file layer bound to the map layer's main port (its vector, red,
// pseudo-colour or bitmap source), or null.
ZYQ_API TYRNLayer* GetMainPortLayer(TYRNMapLayer* layer);

class FMGDBFile;

// Where a new file that replaces an existing one is written until it is
// complete, so that a failed save leaves the old one as it was. A
// destination that is not a new file is written in place, and nothing of
// it is ever removed here. Unless committed, what was written at Path()
// is removed when the owner goes.
class ZYQ_API SVLStagedOutput {
 public:
  SVLStagedOutput(const char* target, int format, int newFile);
  ~SVLStagedOutput();
  SVLStagedOutput(const SVLStagedOutput&) = delete;
  SVLStagedOutput& operator=(const SVLStagedOutput&) = delete;

  // Null when no place to write could be made.
  const char* Path() const { return written.empty() ? nullptr : written.c_str(); }
  // Puts the complete data set, closed, in the target's place: 1 done.
  int Commit();
  // Removes what an unfinished write left.
  void Discard();
  // Where a name written at Path() (or inside it) lies once committed.
  std::string Placed(const std::string& name) const;

 private:
  std::string target, written, directory, folder;
  int format;
  int replacing;
  int done;
};

// Writes the chosen layers into their destination files through their
// save criteria, re-points the maps' ports at the written layers, then
// releases and destroys every criteria of the list. A new file that
// replaces an existing one is written beside it and takes its place only
// once it is complete.
class ZYQ_API SVLNewLayersSaver : public XOMEvObject {
 public:
  SVLNewLayersSaver(SVLLayerSaveCriteriaList* list, TYRNProject* project) : list(list), project(project) {}
  const char* GetClassName() const override { return "SVLNewLayersSaver"; }
  // The number of criteria whose layer was written.
  int Run();
  // 1 when the criteria's layer was written. A destination that could not
  // be made or written is named to the user in one error box; a criteria
  // without a destination answers 0 silently.
  int SaveCriteria(SVLLayerSaveCriteria* criteria);

 private:
  int Write(SVLLayerSaveCriteria* criteria, const char* target, int type);
  FMGDBFile* OpenDestination(SVLLayerSaveCriteria* criteria);
  FMGDBFile* CreateDestination(SVLLayerSaveCriteria* criteria, const char* path);
  // The request that ran, for the ports to be re-pointed; null on failure.
  GDBTransferInfo* Transfer(SVLLayerSaveCriteria* criteria, FMGDBFile* destination, int newFile);
  FMFileManager* Files() const;

  SVLLayerSaveCriteriaList* list;
  TYRNProject* project;
};
