// The file and layer combo boxes of the processing, save and export
// panels: a file combo that also lists what the project has open (all
// data files, only style tables, or only symbol files), a layer combo of
// the layers of the file another element names, and a combo of layer
// names a caller gives, with "New Layer" when the target can be written.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/export/zyqapi.h"
#include "wux/yxt/yxtcombobox.h"
#include "wux/yxt/yxtfilecombo.h"

class FMFileManager;
class FMGDBFile;
class FMLayerInfo;
class TYRNFile;
class TYRNLayer;
class XOMEvent;
class YXTFormatComboSelector;
struct ProjInfo_t;

class ZYQ_API YXTFMFileComboSelector : public YXTFileComboSelector {
 public:
  template <class... A>
  YXTFMFileComboSelector(WUXParent* parent, const char* name, const char* extension, A... args)
      : YXTFMFileComboSelector(parent, name, extension, ParseResources(args...)) {}
  YXTFMFileComboSelector(WUXParent* parent, const char* name, const char* extension, const WUXResList& resources);
  ~YXTFMFileComboSelector() override;
  YXTFMFileComboSelector(const YXTFMFileComboSelector&) = delete;
  YXTFMFileComboSelector& operator=(const YXTFMFileComboSelector&) = delete;

  // The project's entry of the file named in the box, or null.
  FMGDBFile* GetFileEntry();
  // The entry of an existing file, opened for display when it is not yet
  // open (it then counts one use more); null otherwise.
  FMGDBFile* FindOpenEntry(const char* path);
  void SetFileSelectionOptions(int options) override;
  void SetListOpenFiles(int on);
  // A chosen open file must have this file's raster size.
  void SetReferenceFile(TYRNFile* file);
  void SetReferenceFileName(const char* name);
  void SetReferenceElement(WUXElement* element);
  // A chosen open file must be compatible with this projection.
  void SetReferenceProjection(const ProjInfo_t* projection);
  // The box takes the extension of the format the selector shows.
  void SetFormatSelector(YXTFormatComboSelector* selector);
  TYRNFile* GetReferenceFile() const { return reference; }
  const std::vector<std::string>& GetOpenFiles() const { return openFiles; }
  // How many times the open files were listed again.
  int GetRebuildCount() const { return rebuilds; }

 protected:
  // Bits added to every selection option set.
  YXTFMFileComboSelector(WUXParent* parent, const char* name, const char* extension, const WUXResList& resources,
                         int extraOptions);
  // Whether an open file of the format and name belongs in the list.
  virtual int ListsOpenFile(int format, const char* name) const;
  void _InsertString(const char* name, int interactive) override;
  void BuildUserFileList(int notify) override;
  int CheckFormat(WUXDisplay* display, const char* name) override;
  int CloseAndDeleteFile(const char* name) override;
  // A variant's constructor lists again: while the base was built, its
  // own choice of files was not in place yet.
  void BuildOpenFileList();

 private:
  void ForgetReference();
  void UnlinkReferenceElement();
  void UnlinkFormatSelector();
  static void FilesChangedCB(XOMEvent* event);
  static void ManagerGoneCB(XOMEvent* event);
  static void ReferenceGoneCB(XOMEvent* event);
  static void ReferenceElementCB(XOMEvent* event);
  static void ReferenceElementGoneCB(XOMEvent* event);
  static void FormatChangedCB(XOMEvent* event);
  static void FormatGoneCB(XOMEvent* event);

  std::vector<std::string> openFiles;
  int listOpenFiles = 1;
  FMFileManager* files = nullptr;
  std::vector<int> idsToRelease;
  TYRNFile* reference = nullptr;
  WUXElement* referenceElement = nullptr;
  YXTFormatComboSelector* formatSelector = nullptr;
  std::unique_ptr<ProjInfo_t> referenceProjection;
  int extraOptions = 0;
  int rebuilds = 0;
};

// Only the open style-table files.
class ZYQ_API YXTFMRSTFileComboSelector : public YXTFMFileComboSelector {
 public:
  template <class... A>
  YXTFMRSTFileComboSelector(WUXParent* parent, const char* name, const char* extension, A... args)
      : YXTFMRSTFileComboSelector(parent, name, extension, ParseResources(args...)) {}
  YXTFMRSTFileComboSelector(WUXParent* parent, const char* name, const char* extension, const WUXResList& resources);

 protected:
  int ListsOpenFile(int format, const char* name) const override;
};

// Only the open symbol files.
class ZYQ_API YXTFMSymbolFileComboSelector : public YXTFMFileComboSelector {
 public:
  template <class... A>
  YXTFMSymbolFileComboSelector(WUXParent* parent, const char* name, const char* extension, A... args)
      : YXTFMSymbolFileComboSelector(parent, name, extension, ParseResources(args...)) {}
  YXTFMSymbolFileComboSelector(WUXParent* parent, const char* name, const char* extension, const WUXResList& resources);

 protected:
  int ListsOpenFile(int format, const char* name) const override;
};

class ZYQ_API YXTFMLayerComboSelector : public YXTComboBox {
 public:
  template <class... A>
  YXTFMLayerComboSelector(WUXParent* parent, const char* name, WUXElement* fileElement, A... args)
      : YXTFMLayerComboSelector(parent, name, fileElement, ParseResources(args...)) {}
  YXTFMLayerComboSelector(WUXParent* parent, const char* name, WUXElement* fileElement, const WUXResList& resources);
  ~YXTFMLayerComboSelector() override;
  YXTFMLayerComboSelector(const YXTFMLayerComboSelector&) = delete;
  YXTFMLayerComboSelector& operator=(const YXTFMLayerComboSelector&) = delete;

  using YXTComboBox::SetList;
  void SetList(int notify, const WUXResList& resources) override;
  int Validate(WUXElement* display, const char* text) override;
  // 1 for a new layer name or an existing layer of an accepted kind that
  // is not the input layer; the refusals are told when a display is given.
  virtual int ValidateLayer(WUXElement* display, const char* text);
  virtual void AddName(const char* text, int select);

  void SetText(const char* text) { YXTComboBox::SetText(text, 1); }
  const char* GetValidText();
  FMLayerInfo* GetLayerEntry();
  FMLayerInfo* FindLayerEntry(const char* text);
  void SetFileName(const char* name);
  void SetFileElement(WUXElement* element);
  void SetLayerKind(int kind) { SetLayerKinds(&kind, 1); }
  void SetLayerKinds(const int* kinds, int count);
  void SetInputLayer(TYRNLayer* layer);
  void SetInputLayerName(const char* text);
  void SetInputElement(WUXElement* element);
  void SetOfferNewLayer(int on);
  void SetIncludeFileLayers(int on);
  const std::vector<std::string>& GetFileLayers() const { return fileLayers; }

 private:
  void RebuildFileLayers();
  void UpdateList(int notify);
  // The file's entry, opened for display when it is not open yet; null
  // when there is no such data file.
  FMGDBFile* FileEntry();
  void UnlinkFileElement();
  void UnlinkInputElement();
  static void OwnTextCB(XOMEvent* event);
  static void FileElementCB(XOMEvent* event);
  static void FileElementGoneCB(XOMEvent* event);
  static void InputElementCB(XOMEvent* event);
  static void InputElementGoneCB(XOMEvent* event);
  static void InputLayerGoneCB(XOMEvent* event);

  std::vector<std::string> fileLayers;
  int includeFileLayers = 1;
  std::vector<std::string> userList;
  int offerNewLayer = 1;
  FMFileManager* files = nullptr;
  std::string fileName;
  int hasFileName = 0;
  WUXElement* fileElement = nullptr;
  std::vector<int> kinds{1};
  TYRNLayer* inputLayer = nullptr;
  WUXElement* inputElement = nullptr;
};

class ZYQ_API YXTLayerComboSelector : public YXTComboBox {
 public:
  template <class... A>
  YXTLayerComboSelector(WUXParent* parent, const char* name, const int* kinds, int count, A... args)
      : YXTLayerComboSelector(parent, name, kinds, count, ParseResources(args...)) {}
  YXTLayerComboSelector(WUXParent* parent, const char* name, const int* kinds, int count, const WUXResList& resources);

  void InsertString(const char* text) override;
  using YXTComboBox::SetList;
  void SetList(int notify, const WUXResList& resources) override;
  int Validate(WUXElement* display, const char* text) override;

  void SetFileName(const char* name);
  int IsFileWritable() const;
  int IsNewLayerChosen() const { return newLayerChosen; }
  const std::vector<std::string>& GetNames() const { return names; }

 private:
  void UpdateList(int notify);
  static void OwnTextCB(XOMEvent* event);

  int offerNewLayer = 1;
  int newLayerChosen = 1;
  std::vector<std::string> names;
  std::string fileName;
  std::vector<int> kinds;
};
