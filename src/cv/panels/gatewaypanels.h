// The properties panel of a data file or of one of its layers (an image
// channel or a segment): the General page of facts and the editable
// description and vector segment name, the History page, the editable
// MetaData page and, for files and vector segments, the Projection page;
// one panel per object as its child "Properties".
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"

class TYRNGeoref;
class TYRNLayer;
class WUXArea;
class WUXButton;
class WUXCheckBox;
class WUXElement;
class WUXLabel;
class WUXTextField;
class XOMEvent;
class YXTTabControl;
class YXTGeoEdit;
class YXTTable;
struct GDBInfo_s;

typedef char** StringList;

// Opens the panel of a file or a file's layer, or raises the one it has.
ZYQ_API void ShowPropertiesPanel(TYRNObject* object);
// The metadata list of a channel or segment (a new list), without the
// entries whose names begin with "_" or "Field_" unless showAll is set.
ZYQ_API StringList ReadVisibleMetaData(FILE* fp, int layerType, int number, int showAll);
// "1.50 Megabytes (1 572 864 bytes)": the size in its largest unit of at
// least one, and its digits in groups of three. Answers the buffer.
ZYQ_API char* FormatDiskSize(char* buffer, size_t size, double bytes);
// A 16-character header date "HH:MM DDMMMYYYY" as "HH:MM  DD MMM YYYY"; a
// field holding "-" as it is. Answers the buffer.
ZYQ_API char* FormatHeaderDate(char* buffer, size_t size, const char* field);

class ZYQ_API TYRNGatewayPropertiesPanel : public TYRNPropertiesPanel {
 public:
  ~TYRNGatewayPropertiesPanel() override;
  const char* GetClassName() const override { return "TYRNGatewayPropertiesPanel"; }

  void Apply() override;
  virtual void BuildPages();
  virtual void BuildGeneralPage();
  virtual void FillGeneralPage();

  void SetHelpOwner(const char* owner);
  void FillHistoryPage();
  void FillMetaDataPage();
  void InsertMetaDataRow();
  void DeleteMetaDataRow();
  void DeleteAllMetaDataRows();
  void UpdateMetaDataButtons();

  // ---- what a person sees and the tests read ----
  TYRNLayer* GetSubject() const { return subject; }
  int IsModified() const { return modified; }
  YXTTabControl* GetTabControl() const { return tabControl; }
  YXTTable* GetHistoryTable() const { return historyTable; }
  YXTTable* GetMetaDataTable() const { return metaDataTable; }
  int GetHistoryCount() const { return historyCount; }
  const HelpTopicTable& GetHelpTopics() const { return helpTopics; }
  // The text a label or field of the panel shows, "" when it has none.
  std::string TextOf(const char* elementName) const;
  // The Projection page's editor and the copy it edits (file and vector
  // panels only).
  YXTGeoEdit* GetGeorefEditor() const { return georefEditor; }
  TYRNGeoref* GetGeorefCopy() const { return georefCopy; }

 protected:
  TYRNGatewayPropertiesPanel(TYRNLayer* subject, const char* title, const char* helpTopic);
  // A row of the General page: the head label with its text and a value
  // label 50 characters wide, both joined to the page's grid unless join
  // is 0. The head label is stored in *head when asked for.
  WUXLabel* AddGeneralRow(const char* headName, const char* headText, const char* valueName, WUXLabel** head = nullptr,
                          int join = 1);
  // Lays the General page's rows out again in two columns.
  void ArrangeGeneralPage();
  void SetInfo(WUXLabel* label, const char* text);
  int IsWritableFile() const;
  int IsNativeFile() const;
  // The Projection page: the georeferencing editor on a copy of the
  // object's georeferencing, which follows the object until the user edits
  // it and which Apply writes back.
  void AddProjectionPage(TYRNGeoref* original, int editorFlags, const char* helpOwnerName, const char* helpTopic);
  void OnGeorefChanged(XOMEvent* event);

  TYRNLayer* subject = nullptr;
  GDBInfo_s* driverRecord = nullptr;
  int modified = 0;
  HelpTopicTable helpTopics;
  std::vector<WUXElement*> gridElements;
  std::string helpOwner;
  YXTTabControl* tabControl = nullptr;
  WUXArea* generalPage = nullptr;
  WUXTextField* descriptionField = nullptr;
  WUXTextField* nameField = nullptr;
  WUXLabel* typeInfo = nullptr;
  WUXLabel* diskSizeInfo = nullptr;
  WUXLabel* creationDateInfo = nullptr;
  WUXLabel* lastUpdateInfo = nullptr;
  WUXArea* historyPage = nullptr;
  YXTTable* historyTable = nullptr;
  int historyCount = 0;
  WUXArea* metaDataPage = nullptr;
  YXTTable* metaDataTable = nullptr;
  int metaDataCount = 0;
  // The MetaData page lists the system entries too.
  int showingAll = 0;
  WUXButton* addButton = nullptr;
  WUXButton* deleteButton = nullptr;
  WUXButton* deleteAllButton = nullptr;
  WUXArea* projectionPage = nullptr;
  YXTGeoEdit* georefEditor = nullptr;
  TYRNGeoref* georefCopy = nullptr;
  TYRNGeoref* watchedGeoref = nullptr;

 private:
  void ForgetProjectionPage();
  static void GeorefChangedCB(XOMEvent* event);
  static void GeorefGoneCB(XOMEvent* event);
  void BuildHistoryPage();
  void BuildMetaDataPage();
  void SetMetaDataRow(int row, const char* name, const char* value, int editable);
  static void ChangedCB(XOMEvent* event);
  static void SubjectChangedCB(XOMEvent* event);
  static void MetaDataButtonCB(XOMEvent* event);
  static void MetaDataUpdateCB(XOMEvent* event);
  static void HelpCB(XOMEvent* event);
};

class ZYQ_API TYRNFilePropertiesPanel : public TYRNGatewayPropertiesPanel {
 public:
  TYRNFilePropertiesPanel(TYRNLayer* file, const char* title);
  const char* GetClassName() const override { return "TYRNFilePropertiesPanel"; }
  void Apply() override;
  void BuildPages() override;
  void BuildGeneralPage() override;
  void FillGeneralPage() override;
  virtual void BuildProjectionPage();

 private:
  int fileId = -1;
  std::string fileName;
  WUXLabel* rasterSizeInfo = nullptr;
  WUXLabel* interleaveInfo = nullptr;
  WUXLabel* pathInfo = nullptr;
};

class ZYQ_API TYRNImageLayerPropertiesPanel : public TYRNGatewayPropertiesPanel {
 public:
  TYRNImageLayerPropertiesPanel(TYRNLayer* channel, const char* title);
  const char* GetClassName() const override { return "TYRNImageLayerPropertiesPanel"; }
  void Apply() override;
  void BuildGeneralPage() override;
  void FillGeneralPage() override;
  int GetLockState() const { return lockState; }
  WUXCheckBox* GetLockingBox() const { return lockingBox; }

 private:
  static void LockToggledCB(XOMEvent* event);

  int lockState = 0;
  WUXCheckBox* lockingBox = nullptr;
  WUXLabel* rasterSizeInfo = nullptr;
  WUXLabel* dataTypeInfo = nullptr;
  WUXLabel* overviewInfo = nullptr;
};

class ZYQ_API TYRNBitmapLayerPropertiesPanel : public TYRNGatewayPropertiesPanel {
 public:
  TYRNBitmapLayerPropertiesPanel(TYRNLayer* bitmap, const char* title);
  const char* GetClassName() const override { return "TYRNBitmapLayerPropertiesPanel"; }
  void BuildGeneralPage() override;
  void FillGeneralPage() override;

 private:
  WUXLabel* rasterSizeInfo = nullptr;
};

class ZYQ_API TYRNVectorLayerPropertiesPanel : public TYRNGatewayPropertiesPanel {
 public:
  TYRNVectorLayerPropertiesPanel(TYRNLayer* vector, const char* title);
  const char* GetClassName() const override { return "TYRNVectorLayerPropertiesPanel"; }
  void Apply() override;
  void BuildPages() override;
  void BuildGeneralPage() override;
  void FillGeneralPage() override;
  virtual void BuildProjectionPage();
  // Back on the General tab the reference rows of a segment outside a
  // topology stay hidden.
  void OnTabSelected();
  int IsTopological() const { return topological; }

 private:
  static void TabSelectedCB(XOMEvent* event);
  // Shows the full description of the segment the entry refers to, or
  // hides the row when the segment has no such entry.
  void FillReferenceRow(WUXLabel* head, WUXLabel* info, const char* entry);

  int topological = 0;
  WUXLabel* layerTypeInfo = nullptr;
  WUXLabel* shapeCountInfo = nullptr;
  WUXLabel* nodeRefHead = nullptr;
  WUXLabel* nodeRefInfo = nullptr;
  WUXLabel* arcRefHead = nullptr;
  WUXLabel* arcRefInfo = nullptr;
  WUXLabel* areaRefHead = nullptr;
  WUXLabel* areaRefInfo = nullptr;
};

class ZYQ_API TYRNGCPLayerPropertiesPanel : public TYRNGatewayPropertiesPanel {
 public:
  TYRNGCPLayerPropertiesPanel(TYRNLayer* gcps, const char* title);
  const char* GetClassName() const override { return "TYRNGCPLayerPropertiesPanel"; }
  void BuildGeneralPage() override;
  void FillGeneralPage() override;

 private:
  WUXLabel* gcpCountInfo = nullptr;
};

class ZYQ_API TYRNGenericLayerPropertiesPanel : public TYRNGatewayPropertiesPanel {
 public:
  TYRNGenericLayerPropertiesPanel(TYRNLayer* layer, const char* title);
  const char* GetClassName() const override { return "TYRNGenericLayerPropertiesPanel"; }
};
