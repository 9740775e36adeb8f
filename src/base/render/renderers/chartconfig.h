// The look of a chart: titles, labels, fonts, colours, outlines, axes and
// ticks, legend, series and data items. These objects hold no values and
// draw nothing; each writes itself into a parse tree and reads itself back,
// so that a chart description can be kept with a project or a layout.
//
// Ownership: a configuration owns its colours, labels and axis
// configurations, and also every series, data and tick configuration in its
// lists; charts, series and data points only point into those lists. Copies
// are deep throughout.
#pragma once

#include "platform/export/zyqapi.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/omxrst/vds.h"
#include "base/render/objects/tyrnobject.h"
#include "base/xom/color.h"
#include "base/xom/omxcolor.h"

class PTNSubTree;

// An owning list of configurations. The same object may stand in it more
// than once (data lists allow that) and entries may be null; each object is
// released once, and a copy keeps the pattern of repeats with new objects.
template <class T>
class TYRNChartConfigList {
 public:
  TYRNChartConfigList() = default;
  TYRNChartConfigList(const TYRNChartConfigList& other) { CopyFrom(other); }
  TYRNChartConfigList& operator=(const TYRNChartConfigList& other) {
    if (this != &other) {
      TYRNChartConfigList copy(other);
      Clear();
      items.swap(copy.items);
    }
    return *this;
  }
  ~TYRNChartConfigList() { Clear(); }

  int Count() const { return static_cast<int>(items.size()); }
  T* At(int index) const { return index >= 0 && index < Count() ? items[index] : nullptr; }
  int Contains(const T* item) const {
    for (T* p : items)
      if (p == item) return 1;
    return 0;
  }
  void Append(T* item) { items.push_back(item); }
  // Drops every occurrence without releasing; the number dropped.
  int Drop(const T* item) {
    const size_t before = items.size();
    for (size_t i = items.size(); i-- > 0;)
      if (items[i] == item) items.erase(items.begin() + i);
    return static_cast<int>(before - items.size());
  }
  void Clear() {
    std::vector<T*> gone;
    gone.swap(items);
    for (size_t i = 0; i < gone.size(); ++i) {
      if (!gone[i]) continue;
      bool seen = false;
      for (size_t j = 0; j < i && !seen; ++j) seen = gone[j] == gone[i];
      if (!seen) gone[i]->DestroyNow();
    }
  }

 private:
  void CopyFrom(const TYRNChartConfigList& other) {
    std::unordered_map<const T*, T*> made;
    for (T* p : other.items) {
      if (!p) {
        items.push_back(nullptr);
        continue;
      }
      auto found = made.find(p);
      T* copy = found != made.end() ? found->second : new T(*p);
      made[p] = copy;
      items.push_back(copy);
    }
  }

  std::vector<T*> items;
};

// A colour that a configuration owns. Setting it replaces the held object
// with a copy of the given colour (grey 0 for none); copies are deep.
class ZYQ_API TYRNChartColor {
 public:
  TYRNChartColor(unsigned char red, unsigned char green, unsigned char blue)
      : color(new XOMColorEx(red, green, blue)) {}
  TYRNChartColor(const TYRNChartColor& other) : color(new XOMColorEx(*other.color)) {}
  TYRNChartColor& operator=(const TYRNChartColor& other) {
    if (this != &other) Set(other.color.get());
    return *this;
  }
  void Set(const XOMColorEx* from) {
    color.reset(from ? new XOMColorEx(*from) : new XOMColorEx(static_cast<const ColorIF*>(nullptr)));
  }
  XOMColorEx* Get() const { return color.get(); }

 private:
  std::unique_ptr<XOMColorEx> color;
};

// A configuration owned by another one; copies are deep.
template <class T>
class TYRNChartConfigOwned {
 public:
  explicit TYRNChartConfigOwned(T* made) : object(made) {}
  TYRNChartConfigOwned(const TYRNChartConfigOwned& other) : object(new T(*other.object)) {}
  TYRNChartConfigOwned& operator=(const TYRNChartConfigOwned& other) {
    if (this != &other) Reset(new T(*other.object));
    return *this;
  }
  ~TYRNChartConfigOwned() { Reset(nullptr); }
  void Reset(T* made) {
    T* old = object;
    object = made;
    if (old) old->DestroyNow();
  }
  T* Get() const { return object; }

 private:
  T* object;
};

// Configurations stand outside the object tree, so unlike other tree
// objects they can be copied: a copy is another free-standing object.
class ZYQ_API TYRNChartConfigObject : public TYRNObject {
 protected:
  TYRNChartConfigObject() : TYRNObject(nullptr, nullptr) {}
  TYRNChartConfigObject(const TYRNChartConfigObject&) : TYRNObject(nullptr, nullptr) {}
  TYRNChartConfigObject& operator=(const TYRNChartConfigObject&) { return *this; }
};

// A text with its display flag, colour, font, size and anchor.
class ZYQ_API TYRNConfigChartLabel {
 public:
  // A null text gives an empty one.
  explicit TYRNConfigChartLabel(const char* text = nullptr);
  TYRNConfigChartLabel(const TYRNConfigChartLabel& other) = default;
  TYRNConfigChartLabel& operator=(const TYRNConfigChartLabel& other) = default;
  virtual ~TYRNConfigChartLabel();
  virtual int Serialize(PTNSubTree* tree) const;
  virtual int Deserialize(const PTNSubTree* tree);
  const char* GetClassName() const { return "TYRNConfigChartLabel"; }

  void SetText(const char* value) { text = value ? value : ""; }
  const char* GetText() const { return text.c_str(); }
  void SetDisplay(int on) { display = on; }
  int IsDisplay() const { return display; }
  void SetColor(const XOMColorEx* value) { color.Set(value); }
  XOMColorEx* GetColor() const { return color.Get(); }
  void SetFont(const char* value) { font = value ? value : ""; }
  const char* GetFont() const { return font.c_str(); }
  void SetFontSize(double size) { fontSize = size; }
  double GetFontSize() const { return fontSize; }
  // Copies the code and the value into the label's own record.
  void SetAnchor(const OMXAnchor2_t* value);
  OMXAnchor2_t* GetAnchor() { return &anchor; }
  const OMXAnchor2_t* GetAnchor() const { return &anchor; }

 private:
  std::string text;
  int display = 1;
  TYRNChartColor color{0, 0, 0};
  std::string font;
  double fontSize = 12.0;
  OMXAnchor2_t anchor{0, 0.0};
};

class ZYQ_API TYRNConfigChartSeries : public TYRNChartConfigObject {
 public:
  TYRNConfigChartSeries();
  TYRNConfigChartSeries(const TYRNConfigChartSeries& other) = default;
  TYRNConfigChartSeries& operator=(const TYRNConfigChartSeries& other) = default;
  ~TYRNConfigChartSeries() override;
  const char* GetClassName() const override { return "TYRNConfigChartSeries"; }
  int Serialize(PTNSubTree* tree) const override;
  // A missing colour keeps the present one.
  int Deserialize(const PTNSubTree* tree) override;

  void SetColor(const XOMColorEx* value) { color.Set(value); }
  XOMColorEx* GetColor() const { return color.Get(); }
  void SetLabel(const char* text) { label.SetText(text); }
  const char* GetLabel() const { return label.GetText(); }
  TYRNConfigChartLabel* GetLabelConfig() { return &label; }

 private:
  TYRNChartColor color{0, 0, 0};
  TYRNConfigChartLabel label{"Serie Label"};
};

class ZYQ_API TYRNConfigChartData : public TYRNChartConfigObject {
 public:
  // Both may be null: an empty label, a black colour. The colour is copied.
  explicit TYRNConfigChartData(const char* text = nullptr, const XOMColorEx* value = nullptr);
  TYRNConfigChartData(const TYRNConfigChartData& other) = default;
  TYRNConfigChartData& operator=(const TYRNConfigChartData& other) = default;
  ~TYRNConfigChartData() override;
  const char* GetClassName() const override { return "TYRNConfigChartData"; }
  int Serialize(PTNSubTree* tree) const override;
  // A missing colour keeps the present one.
  int Deserialize(const PTNSubTree* tree) override;

  // A copy, like every colour setter: the caller keeps its colour.
  void SetColor(const XOMColorEx* value) { color.Set(value); }
  XOMColorEx* GetColor() const { return color.Get(); }
  void SetLabel(const char* text) { label.SetText(text); }
  const char* GetLabel() const { return label.GetText(); }
  TYRNConfigChartLabel* GetLabelConfig() { return &label; }

 private:
  TYRNChartColor color{0, 0, 0};
  TYRNConfigChartLabel label;
};

class ZYQ_API TYRNConfigChartLegend : public TYRNChartConfigObject {
 public:
  TYRNConfigChartLegend();
  TYRNConfigChartLegend(const TYRNConfigChartLegend& other) = default;
  TYRNConfigChartLegend& operator=(const TYRNConfigChartLegend& other) = default;
  ~TYRNConfigChartLegend() override;
  const char* GetClassName() const override { return "TYRNConfigChartLegend"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;

  TYRNConfigChartLabel* GetTitleConfig() { return &title; }
  void SetDisplayOutline(int on) { outlineDisplay = on; }
  int IsOutlineDisplay() const { return outlineDisplay; }
  void SetOutlineColor(const XOMColorEx* value) { outlineColor.Set(value); }
  XOMColorEx* GetOutlineColor() const { return outlineColor.Get(); }
  void SetOutlineWidth(double width) { outlineWidth = width; }
  double GetOutlineWidth() const { return outlineWidth; }

 private:
  TYRNConfigChartLabel title{"Legend Title"};
  int outlineDisplay = 1;
  TYRNChartColor outlineColor{0, 0, 0};
  double outlineWidth = 1.0;
};

// The ticks of one axis. Its orientation is the axis's opposite: 1 for the
// ticks of the horizontal axis, 0 for those of the vertical one.
class ZYQ_API TYRNConfigChartXYAxisTick : public TYRNChartConfigObject {
 public:
  explicit TYRNConfigChartXYAxisTick(int orientation = 0);
  TYRNConfigChartXYAxisTick(const TYRNConfigChartXYAxisTick& other) = default;
  TYRNConfigChartXYAxisTick& operator=(const TYRNConfigChartXYAxisTick& other) = default;
  ~TYRNConfigChartXYAxisTick() override;
  const char* GetClassName() const override { return "TYRNConfigChartXYAxisTick"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;

  TYRNConfigChartLabel* GetTickLabelConfig() { return &label; }
  int IsDisplayTickLabel() const { return label.IsDisplay(); }
  void SetAxisTickColor(const XOMColorEx* value) { tickColor.Set(value); }
  XOMColorEx* GetAxisTickColor() const { return tickColor.Get(); }
  void SetAxisTickWidth(double width) { tickWidth = width; }
  double GetAxisTickWidth() const { return tickWidth; }
  void SetAxisTickLength(double length) { tickLength = length; }
  double GetAxisTickLength() const { return tickLength; }
  void SetOrientation(int value) { orientation = value; }
  int GetOrientation() const { return orientation; }
  void SetNumTicks(int count) { numTicks = count; }
  int GetNumTicks() const { return numTicks; }
  void SetMinTick(int value) { minTick = value; }
  int GetMinTick() const { return minTick; }
  void SetMaxTick(int value) { maxTick = value; }
  int GetMaxTick() const { return maxTick; }
  void SetTickSpace(int value) { tickSpace = value; }
  int GetTickSpace() const { return tickSpace; }
  void SetTickSetManually(int on) { tickSetManually = on; }
  int IsTickSetManually() const { return tickSetManually; }
  void SetIsGridLines(int on) { gridLines = on; }
  int IsGridLines() const { return gridLines; }
  void SetGridLineColor(const XOMColorEx* value) { gridLineColor.Set(value); }
  XOMColorEx* GetGridLineColor() const { return gridLineColor.Get(); }
  void SetGridLineWidth(double width) { gridLineWidth = width; }
  double GetGridLineWidth() const { return gridLineWidth; }

 private:
  TYRNConfigChartLabel label{"Axis Tick"};
  TYRNChartColor tickColor{0, 0, 0};
  double tickWidth = 1.0;
  double tickLength = 5.0;
  int orientation;
  int numTicks = 10;
  int minTick = 0;
  int maxTick = 100;
  int tickSpace = 10;
  int tickSetManually = 0;
  int gridLines = 1;
  TYRNChartColor gridLineColor{0, 0, 0};
  double gridLineWidth = 1.0;
};

// One axis: 0 the horizontal (x) axis, 1 the vertical (y) axis.
class ZYQ_API TYRNConfigChartXYAxis : public TYRNChartConfigObject {
 public:
  explicit TYRNConfigChartXYAxis(int orientation = 0);
  TYRNConfigChartXYAxis(const TYRNConfigChartXYAxis& other) = default;
  TYRNConfigChartXYAxis& operator=(const TYRNConfigChartXYAxis& other) = default;
  ~TYRNConfigChartXYAxis() override;
  const char* GetClassName() const override { return "TYRNConfigChartXYAxis"; }
  int Serialize(PTNSubTree* tree) const override;
  // Appends the stored tick configurations and counts them.
  int Deserialize(const PTNSubTree* tree) override;

  TYRNConfigChartLabel* GetAxisLabelConfig() { return &label; }
  int IsAxisLabelDisplay() const { return label.IsDisplay(); }
  void SetAxisColor(const XOMColorEx* value) { axisColor.Set(value); }
  XOMColorEx* GetAxisColor() const { return axisColor.Get(); }
  void SetAxisWidth(double width) { axisWidth = width; }
  double GetAxisWidth() const { return axisWidth; }
  void SetOrientation(int value) { orientation = value; }
  int GetOrientation() const { return orientation; }
  void SetNumTicksType(int count) { numTicksType = count; }
  int GetNumTicksType() const { return numTicksType; }

  // The tick configuration at the index; past the list, a new one of the
  // opposite orientation, appended and counted.
  TYRNConfigChartXYAxisTick* GetTickConfig(int index);
  // Appends (the axis owns it from then on) and counts it.
  void AddTicksType(TYRNConfigChartXYAxisTick* tick);
  // Destroys the tick configuration and uncounts it when the list holds it.
  void RemoveTicksType(TYRNConfigChartXYAxisTick* tick);
  // The extremes of all tick ranges and 0.
  double GetMaxTick() const;
  double GetMinTick() const;

 private:
  TYRNChartConfigList<TYRNConfigChartXYAxisTick> ticks;
  TYRNConfigChartLabel label{"TEST AXIS"};
  TYRNChartColor axisColor{0, 0, 0};
  double axisWidth = 1.0;
  int orientation;
  int numTicksType = 0;
};

class ZYQ_API TYRNConfigChart : public TYRNChartConfigObject {
 public:
  TYRNConfigChart();
  TYRNConfigChart(const TYRNConfigChart& other) = default;
  TYRNConfigChart& operator=(const TYRNConfigChart& other) = default;
  ~TYRNConfigChart() override;
  const char* GetClassName() const override { return "TYRNConfigChart"; }
  int Serialize(PTNSubTree* tree) const override;
  // Appends the stored series and data configurations to the lists.
  int Deserialize(const PTNSubTree* tree) override;

  TYRNConfigChartLabel* GetTitleConfig() { return &title; }
  int IsTitleDisplay() const { return title.IsDisplay(); }
  void SetLegendDisplay(int on) { legendDisplay = on; }
  int IsLegendDisplay() const { return legendDisplay; }
  void SetBackgroundColor(const XOMColorEx* value) { backgroundColor.Set(value); }
  XOMColorEx* GetBackgroundColor() const { return backgroundColor.Get(); }
  void SetDisplayOutline(int on) { outlineDisplay = on; }
  int IsOutlineDisplay() const { return outlineDisplay; }
  void SetOutlineColor(const XOMColorEx* value) { outlineColor.Set(value); }
  XOMColorEx* GetOutlineColor() const { return outlineColor.Get(); }
  void SetOutlineWidth(double width) { outlineWidth = width; }
  double GetOutlineWidth() const { return outlineWidth; }

  int GetConfigSeriesCount() const { return series.Count(); }
  TYRNConfigChartSeries* GetConfigSeries(int index) const { return series.At(index); }
  int IsConfigSeriesExist(const TYRNConfigChartSeries* config) const { return series.Contains(config); }
  // Appends unless that very object is listed already; the list owns it.
  void AddSeriesConfig(TYRNConfigChartSeries* config);
  void RemoveConfigSeries(int index);

  int GetConfigDataCount() const { return data.Count(); }
  TYRNConfigChartData* GetConfigData(int index) const { return data.At(index); }
  // Appends always, repeats included; the list owns it.
  void AddDataConfig(TYRNConfigChartData* config) { data.Append(config); }
  void RemoveConfigData(int index);
  // Destroys the configuration when the list holds it.
  void RemoveConfigData(TYRNConfigChartData* config);

 private:
  TYRNChartConfigList<TYRNConfigChartSeries> series;
  TYRNChartConfigList<TYRNConfigChartData> data;
  TYRNConfigChartLabel title{"TEST GRAPH"};
  TYRNChartColor backgroundColor{255, 255, 255};
  int outlineDisplay = 1;
  TYRNChartColor outlineColor{0, 0, 0};
  double outlineWidth = 5.0;
  int titleAlignment = 0;
  int legendDisplay = 1;
};

class ZYQ_API TYRNConfigChartXY : public TYRNConfigChart {
 public:
  TYRNConfigChartXY();
  TYRNConfigChartXY(const TYRNConfigChartXY& other) = default;
  TYRNConfigChartXY& operator=(const TYRNConfigChartXY& other) = default;
  ~TYRNConfigChartXY() override;
  const char* GetClassName() const override { return "TYRNConfigChartXY"; }
  int Serialize(PTNSubTree* tree) const override;
  // Both axis configurations are replaced by ones read afresh.
  int Deserialize(const PTNSubTree* tree) override;

  TYRNConfigChartXYAxis* GetXAxisConfig() const { return xAxis.Get(); }
  TYRNConfigChartXYAxis* GetYAxisConfig() const { return yAxis.Get(); }
  void SetXAxisAlignment(int value) { xAxisAlignment = value; }
  int GetXAxisAlignment() const { return xAxisAlignment; }
  void SetChartQuadType(int value) { chartQuadType = value; }
  int GetChartQuadType() const { return chartQuadType; }
  void SetManuallyQuad(int on) { quadSetManually = on; }
  int IsQuadSetManually() const { return quadSetManually; }
  void SetChartAlignment(int value) { chartAlignment = value; }
  int GetChartAlignment() const { return chartAlignment; }
  int IsDisplayXAxisLabel() const { return xAxis.Get()->IsAxisLabelDisplay(); }
  int IsDisplayYAxisLabel() const { return yAxis.Get()->IsAxisLabelDisplay(); }

 private:
  TYRNChartConfigOwned<TYRNConfigChartXYAxis> xAxis;
  TYRNChartConfigOwned<TYRNConfigChartXYAxis> yAxis;
  int xAxisAlignment = 0;
  int chartQuadType = 1;
  int quadSetManually = 0;
  int chartAlignment = 0;
};

class ZYQ_API TYRNConfigChartBar : public TYRNConfigChartXY {
 public:
  TYRNConfigChartBar() = default;
  TYRNConfigChartBar(const TYRNConfigChartBar& other) = default;
  TYRNConfigChartBar& operator=(const TYRNConfigChartBar& other) = default;
  ~TYRNConfigChartBar() override;
  const char* GetClassName() const override { return "TYRNConfigChartBar"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
};

// The node settings that line and scatter charts share; none is stored.
class ZYQ_API TYRNChartNodeStyle {
 public:
  void SetNodeWidth(double width) { nodeWidth = width; }
  double GetNodeWidth() const { return nodeWidth; }
  void SetNodeOutlineColor(OMXColor_t color) { nodeOutlineColor = color; }
  OMXColor_t GetNodeOutlineColor() const { return nodeOutlineColor; }
  void SetNodeOutlineWidth(double width) { nodeOutlineWidth = width; }
  double GetNodeOutlineWidth() const { return nodeOutlineWidth; }
  void SetNodeCenterColor(OMXColor_t color) { nodeCenterColor = color; }
  OMXColor_t GetNodeCenterColor() const { return nodeCenterColor; }
  void SetNodeCenterWidth(double width) { nodeCenterWidth = width; }
  double GetNodeCenterWidth() const { return nodeCenterWidth; }

 private:
  double nodeWidth = 7.0;
  OMXColor_t nodeOutlineColor{0, 0, 0};
  double nodeOutlineWidth = 1.0;
  OMXColor_t nodeCenterColor{255, 0, 0};
  double nodeCenterWidth = 4.0;
};

// None of the line settings is stored: a configuration read back has their
// defaults. The same holds for the scatter settings.
class ZYQ_API TYRNConfigChartLine : public TYRNConfigChartXY, public TYRNChartNodeStyle {
 public:
  TYRNConfigChartLine();
  TYRNConfigChartLine(const TYRNConfigChartLine& other) = default;
  TYRNConfigChartLine& operator=(const TYRNConfigChartLine& other) = default;
  ~TYRNConfigChartLine() override;
  const char* GetClassName() const override { return "TYRNConfigChartLine"; }

  void SetLineWidth(double width) { lineWidth = width; }
  double GetLineWidth() const { return lineWidth; }
  void SetLineNode(int on) { lineNode = on; }
  int IsLineHasNode() const { return lineNode; }

 private:
  double lineWidth = 1.0;
  int lineNode = 1;
};

class ZYQ_API TYRNConfigChartStacked : public TYRNConfigChartXY {
 public:
  TYRNConfigChartStacked();
  TYRNConfigChartStacked(const TYRNConfigChartStacked& other) = default;
  TYRNConfigChartStacked& operator=(const TYRNConfigChartStacked& other) = default;
  ~TYRNConfigChartStacked() override;
  const char* GetClassName() const override { return "TYRNConfigChartStacked"; }
};

class ZYQ_API TYRNConfigChartScatter : public TYRNConfigChartXY, public TYRNChartNodeStyle {
 public:
  TYRNConfigChartScatter();
  TYRNConfigChartScatter(const TYRNConfigChartScatter& other) = default;
  TYRNConfigChartScatter& operator=(const TYRNConfigChartScatter& other) = default;
  ~TYRNConfigChartScatter() override;
  const char* GetClassName() const override { return "TYRNConfigChartScatter"; }

  void SetScatterType(int value) { scatterType = value; }
  int GetScatterType() const { return scatterType; }
  void SetScatterLineWidth(double width) { scatterLineWidth = width; }
  double GetScatterLineWidth() const { return scatterLineWidth; }

 private:
  int scatterType = 1;
  double scatterLineWidth = 1.0;
};

class ZYQ_API TYRNConfigChartPie : public TYRNConfigChart {
 public:
  TYRNConfigChartPie();
  TYRNConfigChartPie(const TYRNConfigChartPie& other) = default;
  TYRNConfigChartPie& operator=(const TYRNConfigChartPie& other) = default;
  ~TYRNConfigChartPie() override;
  const char* GetClassName() const override { return "TYRNConfigChartPie"; }

  TYRNConfigChartLabel* GetDataLabelConfig() { return &dataLabel; }
  TYRNConfigChartLabel* GetLabelConfig() { return &pieLabel; }
  int IsDataLabelDisplay() const { return dataLabel.IsDisplay(); }
  int IsPieLabelDisplay() const { return pieLabel.IsDisplay(); }
  void SetDisplayPieOutline(int on) { pieOutlineDisplay = on; }
  int IsPieOutlineDisplay() const { return pieOutlineDisplay; }
  void SetPieOutlineColor(const XOMColorEx* value) { pieOutlineColor.Set(value); }
  XOMColorEx* GetPieOutlineColor() const { return pieOutlineColor.Get(); }
  void SetPieOutlineWidth(double width) { pieOutlineWidth = width; }
  double GetPieOutlineWidth() const { return pieOutlineWidth; }
  void SetDisplayDataLine(int on) { dataLineDisplay = on; }
  int IsDataLineDisplay() const { return dataLineDisplay; }
  void SetDataLineColor(const XOMColorEx* value) { dataLineColor.Set(value); }
  XOMColorEx* GetDataLineColor() const { return dataLineColor.Get(); }
  void SetDataLineWidth(double width) { dataLineWidth = width; }
  double GetDataLineWidth() const { return dataLineWidth; }
  void SetDisplayGridLine(int on) { gridLineDisplay = on; }
  int IsGridLineDisplay() const { return gridLineDisplay; }
  void SetGridLineColor(const XOMColorEx* value) { gridLineColor.Set(value); }
  XOMColorEx* GetGridLineColor() const { return gridLineColor.Get(); }
  void SetGridLineWidth(double width) { gridLineWidth = width; }
  double GetGridLineWidth() const { return gridLineWidth; }

 private:
  TYRNConfigChartLabel dataLabel{"Pie Label"};
  TYRNConfigChartLabel pieLabel{"Pie Label Label"};
  int pieOutlineDisplay = 1;
  TYRNChartColor pieOutlineColor{0, 0, 0};
  double pieOutlineWidth = 1.0;
  int dataLineDisplay = 1;
  TYRNChartColor dataLineColor{0, 0, 0};
  double dataLineWidth = 1.0;
  int gridLineDisplay = 1;
  TYRNChartColor gridLineColor{0, 0, 0};
  double gridLineWidth = 2.0;
};

// Makes the chart and chart-configuration class names known to the class
// registry; the program calls it once at start-up.
ZYQ_API void RegisterChartClasses();
