// The legend box at the right edge of a chart: a frame, a title and one row
// per entry, each a coloured square and a label. It lists the series (base
// type 0) or the data points of the longest series (any other base type).
#pragma once

#include "platform/export/zyqapi.h"

#include <functional>

#include "base/omxrst/vds.h"
#include "base/render/objects/tyrnobject.h"
#include "base/render/renderers/chartconfig.h"
#include "base/xom/rect.h"

class TYRNChartDataInfoIF;

class ZYQ_API TYRNChartLegendItem : public TYRNObject {
 public:
  explicit TYRNChartLegendItem(TYRNChartDataInfoIF* info);
  ~TYRNChartLegendItem() override;
  const char* GetClassName() const override { return "TYRNChartLegendItem"; }

  virtual void Draw(VDS_t* vds, XOMTRect<double>* rect) = 0;
  virtual int GetNumber() = 0;
  virtual double GetMaxLegendLength(VDS_t* vds) = 0;
  virtual double GetLegendItemHeight() = 0;

  // Entry i of the rectangle: its box filled in the colour, its label.
  void DrawSymbol(VDS_t* vds, int item, const XOMTRect<double>* rect, const XOMColorEx* color);
  void DrawLabel(VDS_t* vds, int item, const XOMTRect<double>* rect, TYRNConfigChartLabel* label, const char* text);

 protected:
  // Draws every entry that the function describes.
  using Entry =
      std::function<void(int item, const XOMColorEx** color, TYRNConfigChartLabel** label, const char** text)>;
  void DrawEntries(VDS_t* vds, const XOMTRect<double>* rect, const Entry& entry);

  TYRNChartDataInfoIF* info;
};

class ZYQ_API TYRNChartSeriesLegendItem : public TYRNChartLegendItem {
 public:
  explicit TYRNChartSeriesLegendItem(TYRNChartDataInfoIF* data) : TYRNChartLegendItem(data) {}
  const char* GetClassName() const override { return "TYRNChartSeriesLegendItem"; }
  void Draw(VDS_t* vds, XOMTRect<double>* rect) override;
  int GetNumber() override;
  double GetMaxLegendLength(VDS_t* vds) override;
  double GetLegendItemHeight() override;
};

class ZYQ_API TYRNChartDataLegendItem : public TYRNChartLegendItem {
 public:
  explicit TYRNChartDataLegendItem(TYRNChartDataInfoIF* data) : TYRNChartLegendItem(data) {}
  const char* GetClassName() const override { return "TYRNChartDataLegendItem"; }
  void Draw(VDS_t* vds, XOMTRect<double>* rect) override;
  int GetNumber() override;
  double GetMaxLegendLength(VDS_t* vds) override;
  double GetLegendItemHeight() override;
};

class ZYQ_API TYRNChartLegend : public TYRNObject {
 public:
  // A null configuration makes one of the legend's own. The item kind
  // follows the chart's base type now and stays.
  TYRNChartLegend(TYRNChartDataInfoIF* info, TYRNConfigChartLegend* config);
  TYRNChartLegend(const TYRNChartLegend&) = delete;
  TYRNChartLegend& operator=(const TYRNChartLegend&) = delete;
  ~TYRNChartLegend() override;
  const char* GetClassName() const override { return "TYRNChartLegend"; }
  // The configuration, straight into the tree.
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;

  // Draws the legend at the right edge of the chart's surface and answers
  // its width.
  double Draw(VDS_t* vds);
  TYRNConfigChartLegend* GetConfig() const { return config; }
  TYRNChartLegendItem* GetItem() const { return item.get(); }

 private:
  void DrawOutline(VDS_t* vds, const XOMTRect<double>& rect);
  void DrawTitle(VDS_t* vds, const XOMTRect<double>& rect);

  TYRNChartDataInfoIF* info;
  TYRNOwned<TYRNChartLegendItem> item;
  TYRNConfigChartLegend* config;
  TYRNOwned<TYRNConfigChartLegend> ownConfig;
};
