// The accuracy assessment windows: the panel that keeps reference samples of a classified image in a
// sample layer, the random sample panel that draws them, and the report panel that checks them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/events.h"
#include "cv/classification/accuracyreport.h"
#include "platform/export/zyqapi.h"

class PostEditLoadPanel;
class REPSliderTextField;
class TYRNClassInfoList;
class TYRNFile;
class TYRNMapArea;
class TYRNMapLayer;
class TYRNSession;
class TYRNYXTClassListTable;
class WUXCheckBox;
class WUXRadioManager;
class WUXTextBlock;
class WUXWindow;
class XOMEvent;
class YXTTabControl;
class YXTTable;
struct GDBLayer_t;

class ZYQ_API RandomSamplePanel : public XOMEvObject {
 public:
  enum { kStratified = 0, kSimple = 1 };
  explicit RandomSamplePanel(int classes);
  ~RandomSamplePanel() override;
  RandomSamplePanel(const RandomSamplePanel&) = delete;
  RandomSamplePanel& operator=(const RandomSamplePanel&) = delete;
  const char* GetClassName() const override { return "RandomSamplePanel"; }

  void Popup();
  // The slider's value: with fewer samples than classes only simple
  // random sampling may be chosen.
  void SetSampleCount(int n);
  void SetClassCount(int classes);
  // Stores the method, tells the owner (WDataChangeEvent) and goes.
  void Accept();

  int GetSampleCount() const { return samples; }
  int GetClassCount() const { return classCount; }
  int GetMethod() const { return method; }
  int IsWithoutNull() const;
  WUXWindow* GetWindow() const { return window; }
  WUXRadioManager* GetMethodChoice() const { return stratify; }
  WUXCheckBox* GetNullBox() const { return nullBox; }

 private:
  static void ButtonCB(XOMEvent* event);
  static void SliderCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  REPSliderTextField* slider = nullptr;
  WUXCheckBox* nullBox = nullptr;
  WUXRadioManager* stratify = nullptr;
  int samples = 1;
  int classCount = 0;
  int method = kSimple;
};

class ZYQ_API AccuracyReportPanel : public TYRNObject {
 public:
  enum { kListing = 0, kMatrix = 1, kStatistics = 2 };
  explicit AccuracyReportPanel(TYRNObject* assessment);
  ~AccuracyReportPanel() override;
  AccuracyReportPanel(const AccuracyReportPanel&) = delete;
  AccuracyReportPanel& operator=(const AccuracyReportPanel&) = delete;
  const char* GetClassName() const override { return "AccuracyReportPanel"; }
  void DestroyRespond() override;

  void SetSession(TYRNSession* fresh);
  void SetVecData(GDBLayer_t* samples);
  void SetClassList(TYRNClassInfoList* list);
  void Popup();
  // Fills the text block of the report: the listing, the error matrix or
  // the statistics.
  void Generate(int report);
  // The text of the report whose tab is shown.
  void WriteReport(FILE* file);
  const std::string& GetText(int report) const { return texts[report]; }
  void ShowTab(int report);
  void SetModeFilter(int report, int on);
  WUXWindow* GetWindow() const { return window; }

 private:
  void Build();
  static void ButtonCB(XOMEvent* event);
  static void WindowCB(XOMEvent* event);
  static void FollowedGoneCB(XOMEvent* event);
  static void WriteCB(XOMEvObject* owner, FILE* file);

  TYRNSession* session = nullptr;
  GDBLayer_t* samples = nullptr;
  TYRNClassInfoList* classList = nullptr;
  WUXWindow* window = nullptr;
  YXTTabControl* tabs = nullptr;
  WUXTextBlock* blocks[3] = {};
  WUXRadioManager* filters[3] = {};
  std::string texts[3];
};

class ZYQ_API JMSAccuracyAssessment : public TYRNObject {
 public:
  // Makes the one panel when there is none, then shows it.
  static JMSAccuracyAssessment* Open(TYRNFile* file, TYRNObject* metaLayer);
  static JMSAccuracyAssessment* GetPanel();
  // What the channel setup hands on: the panel on the classified layer's
  // file, which takes the layer over once the setup has gone.
  static void OpenFromSetup(TYRNMapLayer* classified, TYRNMapLayer* result, TYRNObject* metaLayer);

  JMSAccuracyAssessment(TYRNFile* file, TYRNObject* metaLayer);
  ~JMSAccuracyAssessment() override;
  JMSAccuracyAssessment(const JMSAccuracyAssessment&) = delete;
  JMSAccuracyAssessment& operator=(const JMSAccuracyAssessment&) = delete;
  const char* GetClassName() const override { return "JMSAccuracyAssessment"; }
  void DestroyRespond() override;

  // The fields through which samples are read and written.
  int GetClassField() const { return 0; }
  int GetReferenceField() const { return 1; }

  // A PCT layer of a classified channel becomes the "Classified Image" of
  // a new meta layer, with its session and classes.
  void SetClassifiedLayer(TYRNMapLayer* classified);
  // An accuracy meta layer's layers, session and samples taken up as they
  // are.
  void BindMetaLayer(TYRNObject* meta);
  // Adds n samples by the method; a seed other than 0 makes the draw
  // repeatable (0 takes one from the clock).
  void GenerateRandomSample(int n, int method, int withoutNull);
  void SetRandomSeed(int seed) { randomSeed = seed; }
  // The choosers of the classified channel, the reference image and the
  // vector segment, made on first use and popped up.
  PostEditLoadPanel* OpenChooser(int mode);
  PostEditLoadPanel* GetChooser(int mode) const;
  void ChooseClassifiedChannel(int channel);
  void LoadReferenceImage(int red, int green, int blue);
  // Copies the shapes of a vector segment of the image into the sample
  // layer, with the class and reference values of the fields given (-1
  // for none); 0 after a warning.
  int LoadSamplesFromSegment(int segment, int classField, int referenceField);
  // The highlighted sample row gets the first selected class.
  void Transfer();
  void SetCurrentRow(int row) { currentRow = row; }
  // A row of the sample table highlighted: it becomes the Transfer target
  // and its sample the selected shape.
  void SelectRow(int row);
  // Text typed into the Class (0) or Name (1) column of a listed row.
  void EditCell(int column, int row, const char* text);
  int GetCurrentRow() const { return currentRow; }
  void ClearSamples();
  // Records the fields with the samples and offers the sample layer's
  // save-as window.
  void Save();
  void OpenRandomPanel();
  void OpenReportPanel();
  void Close();

  // The samples in shape order and the image they are checked against.
  std::vector<AccuracySample> ReadSamples() const;
  AccuracyImage GetImage() const;
  std::vector<AccuracyClass> GetClasses() const;

  WUXWindow* GetWindow() const { return window; }
  TYRNClassInfoList* GetClassList() const { return classList; }
  TYRNSession* GetSession() const { return session; }
  TYRNYXTClassListTable* GetClassTable() const { return classTable; }
  GDBLayer_t* GetSampleData() const { return sampleLayer; }
  TYRNMapLayer* GetSampleMapLayer() const { return sampleMapLayer; }
  TYRNObject* GetMetaLayer() const { return metaLayer; }
  RandomSamplePanel* GetRandomPanel() const { return randomPanel; }
  AccuracyReportPanel* GetReportPanel() const { return reportPanel; }
  int GetClassifiedChannel() const { return classifiedChannel; }
  // The shape ids of the listed table rows.
  const std::vector<int>& GetRowIndex() const { return rowIndex; }
  const std::string& GetLastWarning() const { return lastWarning; }

 private:
  void Build();
  void UpdateButtons();
  void FillTable();
  void AddMapLayer(TYRNMapLayer* layer, const char* name);
  TYRNMapArea* GetMapAndArea();
  int CreateSampleLayer();
  void WriteFieldMetadata();
  void DropClassList();
  void TakeSession(TYRNSession* fresh);
  void WatchSampleMapLayer(TYRNMapLayer* layer);
  void DropSampleData();
  void Warn(const char* text);
  static void ButtonCB(XOMEvent* event);
  static void WindowCB(XOMEvent* event);
  static void EventCB(XOMEvent* event);
  static void RandomAcceptCB(XOMEvent* event);
  static void FollowedGoneCB(XOMEvent* event);
  static void AdoptCB(XOMEvent* event);
  static void ChooserCB(XOMEvent* event);
  static void TableCB(XOMEvent* event);
  static void SavedCB(XOMEvent* event);
  static void ClassTableCB(XOMEvent* event);

  TYRNFile* file = nullptr;
  TYRNMapLayer* pendingClassified = nullptr;
  TYRNObject* pendingMeta = nullptr;
  FILE* handle = nullptr;
  TYRNMapArea* area = nullptr;
  TYRNObject* map = nullptr;
  TYRNObject* metaLayer = nullptr;
  TYRNSession* session = nullptr;
  TYRNClassInfoList* classList = nullptr;
  int classifiedChannel = 0;
  TYRNMapLayer* classifiedLayer = nullptr;
  TYRNMapLayer* sampleMapLayer = nullptr;
  GDBLayer_t* sampleLayer = nullptr;
  int recordedClassField = 0;
  int recordedReferenceField = 1;
  std::vector<int> rowIndex;
  int tempFileId = -1;
  int modified = 0;
  int currentRow = -1;
  int randomSeed = 0;
  int sorting = 0;
  RandomSamplePanel* randomPanel = nullptr;
  AccuracyReportPanel* reportPanel = nullptr;
  PostEditLoadPanel* choosers[3] = {};
  TYRNMapLayer* referenceLayer = nullptr;
  WUXWindow* window = nullptr;
  YXTTable* sampleTable = nullptr;
  TYRNYXTClassListTable* classTable = nullptr;
  std::string lastWarning;
};
