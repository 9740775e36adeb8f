// The thematic generator: fills a layer's style table with one style per
// class of the values of a field, of the shape ids or of the pixel values
// (unique values, ranged classes or standard-deviation classes).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class TYRNHistogram;
class TYRNMapLayer;
struct ARTStyle_t;
struct GDBLayer_t;
struct TKVLutGroup_t;

// The geometry a generator classifies: the vector layer's type (1 to 7),
// 4 for a thematic raster layer, 0 for any other layer.
ZYQ_API int THMGeometryKind(TYRNMapLayer* layer, GDBLayer_t* vectorLayer);

class ZYQ_API THMGenerator : public TYRNObject {
 public:
  // Ranged run types.
  enum { EqualInterval = 0, EqualCount = 1, EqualArea = 3, EqualLength = 4, DefinedInterval = 5 };
  // Above this many values a unique run asks before it starts, and shows
  // a monitor; strings ask above kManyStrings already.
  static constexpr int kManyValues = 30000;
  static constexpr int kManyStrings = 10000;

  struct ValueRecord {
    int count = 0;
    double area = 0.0;
    double length = 0.0;
  };

  THMGenerator(TYRNMapLayer* layer, GDBLayer_t* vectorLayer, RSTAbstract* target, int geometryKind);
  ~THMGenerator() override;
  const char* GetClassName() const override { return "THMGenerator"; }

  void SetTargetTable(RSTAbstract* table) { target = table; }
  RSTAbstract* GetTargetTable() const { return target; }
  TYRNMapLayer* GetLayer() const { return layer; }
  GDBLayer_t* GetVectorLayer() const { return vectorLayer; }
  int GetGeometryKind() const { return geometryKind; }

  void SetFieldIndex(int index);
  void SetFieldName(const char* name);
  int GetFieldIndex() const { return fieldIndex; }
  const char* GetFieldName() const { return hasFieldName ? fieldName.c_str() : nullptr; }
  void InvalidateStatistics() { statisticsValid = 0; }

  // ---- parameters ----
  void SetBaseStyle(const ARTStyle_t* style);
  const ARTStyle_t* GetBaseStyle() const { return baseStyle; }
  void SetSizeStart(double value) { sizeStart = value; }
  void SetSizeStep(double value) { sizeStep = value; }
  void SetVaryColour(int on) { varyColour = on; }
  void SetVarySize(int on) { varySize = on; }
  void SetRampNumber(int number) { rampNumber = number; }
  void SetMode(int value) { mode = value; }
  void SetMethod(int value) { method = value; }
  void SetClassCount(int count) { classCount = count; }
  void SetDeviationFraction(int fraction) { deviationFraction = fraction; }
  void SetUseDataRange(int on) { useDataRange = on; }
  void SetUserRange(double minimum, double maximum) {
    userMinimum = minimum;
    userMaximum = maximum;
  }
  void SetDefinedStep(double step) { definedStep = step; }
  int GetMode() const { return mode; }
  int GetMethod() const { return method; }
  int GetClassCount() const { return classCount; }
  int GetDeviationFraction() const { return deviationFraction; }
  int GetUseDataRange() const { return useDataRange; }
  double GetUserMinimum() const { return userMinimum; }
  double GetUserMaximum() const { return userMaximum; }
  double GetDefinedStep() const { return definedStep; }
  int GetVaryColour() const { return varyColour; }
  int GetVarySize() const { return varySize; }
  int GetRampNumber() const { return rampNumber; }
  double GetSizeStart() const { return sizeStart; }
  double GetSizeStep() const { return sizeStep; }

  // ---- statistics ----
  // 1 when the statistics could be gathered.
  int ComputeStatistics();
  int AreStatisticsValid() const { return statisticsValid; }
  double GetMinimum() const { return minimum; }
  double GetMaximum() const { return maximum; }
  double GetMean() const { return mean; }
  double GetStandardDeviation() const { return standardDeviation; }
  int GetValueCount() const { return valueCount; }
  const std::map<double, ValueRecord>& GetValueTable() const { return values; }

  // ---- runs; each answers 1 on success ----
  int GenerateRangedClasses(int groupId, int type);
  int GenerateStdDevClasses(int groupId, int blend);
  int GenerateUniqueNumeric(int groupId);
  int GenerateUniqueShapeIds(int groupId);
  int GenerateUniquePixels(int groupId);
  int GenerateUniqueStrings(int groupId);
  int CollectStrings();
  const std::vector<std::string>& GetStrings() const { return strings; }
  // 1 when the last unique run showed its progress monitor.
  int ShowedMonitor() const { return showedMonitor; }

  // The text of a value in a class key (white space stripped).
  static std::string FormatClassValue(int fieldType, const char* format, double value);
  // The group that receives the class styles, made when the table has
  // none; null without a table.
  static TKVLutGroup_t* GetThematicGroup(RSTAbstract* table, int groupId);
  // -1: every group; answers 0 without a table or that group.
  static int ClearThematicGroups(RSTAbstract* table, int groupId);
  // A new style for the next class; null when the kind has no default
  // style and no base style is set.
  ARTStyle_t* MakeClassStyle(int kind, RSTAbstract* table, int groupId, int transparent);
  void NextRampColour(unsigned char* red, unsigned char* green, unsigned char* blue);
  // Starts a run's colours and sizes over that many classes.
  void StartClasses(int total);

 private:
  int IsImage() const;
  // The type and format the class texts of a run use.
  void ValueFormat(int* type, std::string* format);
  std::string FormatValue(double value);
  double RoundStep(double step);
  void FinishRun(const char* source);
  int ComputeVectorStatistics();
  int ComputeRasterStatistics();
  void ReadMeasures(int id, double* area, double* length);

  RSTAbstract* target = nullptr;
  TYRNMapLayer* layer = nullptr;
  GDBLayer_t* vectorLayer = nullptr;
  int fieldIndex = -1;
  std::string fieldName;
  int hasFieldName = 0;
  int rampNumber = 0;
  unsigned char ramp[3][256] = {};
  int colourCounter = 0;
  int classTotal = 0;
  int geometryKind = 0;
  int mode = 2;
  int method = 0;
  int classCount = 5;
  int deviationFraction = 0;
  int useDataRange = 1;
  double userMinimum = 0.0;
  double userMaximum = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  double standardDeviation = 0.0;
  double mean = 0.0;
  int valueCount = 0;
  std::map<double, ValueRecord> values;
  std::vector<std::string> strings;
  std::vector<int> stringCounts;
  int statisticsValid = 0;
  TYRNHistogram* histogram = nullptr;
  double sizeStart = 1.0;
  double sizeStep = 1.0;
  double currentSize = 1.0;
  ARTStyle_t* baseStyle = nullptr;
  int varyColour = 1;
  int varySize = 0;
  double definedStep = 0.0;
  int showedMonitor = 0;
};
