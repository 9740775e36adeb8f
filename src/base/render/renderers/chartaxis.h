// The axes of the charts with two axes and their tick sets. An axis draws
// its line and its label; a tick set draws the marks and their labels and,
// on a value axis, works out the value range and step from the chart's
// data. Coordinates are the drawing context's vector coordinates, with the
// chart's origin where the axes meet.
//
// The anchor is the chart's quad type: 1 no negative values, 2 negative x
// only, 3 negative y only, 4 both. A horizontal axis is centred on the
// origin under anchors 2 and 4, a vertical one under 3 and 4; otherwise an
// axis starts at the origin.
#pragma once

#include "platform/export/zyqapi.h"

#include <vector>

#include "base/omxrst/vds.h"
#include "base/render/objects/tyrnobject.h"
#include "base/render/renderers/chartconfig.h"

class TYRNChartDataInfoIF;

class ZYQ_API TYRNChartAxisTick : public TYRNObject {
 public:
  // A null configuration makes one of the tick set's own (orientation 0).
  TYRNChartAxisTick(VDS_t* vds, TYRNConfigChartXYAxisTick* config, TYRNChartDataInfoIF* info);
  ~TYRNChartAxisTick() override;
  const char* GetClassName() const override { return "TYRNChartAxisTick"; }

  virtual void SetVDS(VDS_t* value) { vds = value; }
  // The marks and labels along an axis of that length.
  virtual void Draw(double length);
  // The distance between neighbouring ticks; 0 when there are no ticks.
  virtual double GetTickScale(double length) = 0;
  virtual void ComputeTickLimits() = 0;
  // The text lasts until the next call; callers copy it.
  virtual const char* GetTickLabel(int tick) = 0;
  virtual void DrawTick(double x, double y, double spacing, int tick);
  virtual void DrawTickLabel(double x, double y, double spacing, const char* text);

  void SetAnchor(int value) { anchor = value; }
  int GetAnchor() const { return anchor; }
  int GetOrientation() const { return config->GetOrientation(); }
  void SetOrientation(int) {}
  TYRNConfigChartXYAxisTick* GetConfig() const { return config; }

 protected:
  // Ticks lie on the horizontal axis (their own orientation is 1).
  bool OnHorizontalAxis() const { return config->GetOrientation() == 1; }
  // Where the axis line starts along the axis: -length/2 when centred.
  double AxisStart(double length) const;
  // One tick at that distance along the axis from the origin.
  void DrawTickAt(double along, double spacing, int tick);

  TYRNChartDataInfoIF* info;
  TYRNConfigChartXYAxisTick* config;
  int anchor = 1;
  VDS_t* vds;

 private:
  TYRNOwned<TYRNConfigChartXYAxisTick> ownConfig;
};

// Ticks of a value axis: ten steps of a round space over the data's range,
// unless the configuration is set by hand.
class ZYQ_API TYRNChartAxisNumericTick : public TYRNChartAxisTick {
 public:
  TYRNChartAxisNumericTick(VDS_t* vds, TYRNConfigChartXYAxisTick* config, TYRNChartDataInfoIF* info)
      : TYRNChartAxisTick(vds, config, info) {}
  const char* GetClassName() const override { return "TYRNChartAxisNumericTick"; }
  void Draw(double length) override;
  double GetTickScale(double length) override;
  void ComputeTickLimits() override;
  const char* GetTickLabel(int tick) override;
};

// Ticks of a category axis: one per group, at the centre of its category.
class ZYQ_API TYRNChartAxisDataTick : public TYRNChartAxisTick {
 public:
  TYRNChartAxisDataTick(VDS_t* vds, TYRNConfigChartXYAxisTick* config, TYRNChartDataInfoIF* info)
      : TYRNChartAxisTick(vds, config, info) {}
  const char* GetClassName() const override { return "TYRNChartAxisDataTick"; }
  double GetTickScale(double length) override;
  void ComputeTickLimits() override;
  const char* GetTickLabel(int tick) override;
};

class ZYQ_API TYRNChartAxisAbstract : public TYRNObject {
 public:
  // A null configuration makes one of the axis's own (orientation 0).
  TYRNChartAxisAbstract(VDS_t* vds, TYRNConfigChartXYAxis* config, TYRNChartDataInfoIF* info);
  ~TYRNChartAxisAbstract() override;
  const char* GetClassName() const override { return "TYRNChartAxisAbstract"; }

  virtual void SetVDS(VDS_t* value);
  virtual void Draw();
  virtual void DrawAxis();
  virtual void DrawAxisLabel();
  // A line parallel to the axis, as long as it, moved by a along the axis
  // and placed at b across it.
  virtual void DrawGridLine(double a, double b);

  void SetLength(double value) { length = value; }
  double GetLength() const { return length; }
  void SetAxisAnchor(int value);
  int GetAxisAnchor() const { return anchor; }
  int GetOrientation() const { return config->GetOrientation(); }
  void SetOrientation(int) {}
  TYRNConfigChartXYAxis* GetConfig() const { return config; }
  int GetTickCount() const { return static_cast<int>(ticks.size()); }
  TYRNChartAxisTick* GetTick(int index) const;

 protected:
  bool IsHorizontal() const { return config->GetOrientation() == 0; }
  // Where the axis line starts and ends along the axis.
  double Start() const;
  double End() const;
  // The axis owns the tick set from then on.
  void AddTick(TYRNChartAxisTick* tick);

  TYRNChartDataInfoIF* info;
  TYRNConfigChartXYAxis* config;
  int anchor = 1;
  double length = 100.0;
  VDS_t* vds;

 private:
  std::vector<TYRNChartAxisTick*> ticks;
  TYRNOwned<TYRNConfigChartXYAxis> ownConfig;
};

class ZYQ_API TYRNChartNumericAxis : public TYRNChartAxisAbstract {
 public:
  TYRNChartNumericAxis(VDS_t* vds, TYRNConfigChartXYAxis* config, TYRNChartDataInfoIF* info);
  ~TYRNChartNumericAxis() override;
  const char* GetClassName() const override { return "TYRNChartNumericAxis"; }
};

class ZYQ_API TYRNChartDataAxis : public TYRNChartAxisAbstract {
 public:
  TYRNChartDataAxis(VDS_t* vds, TYRNConfigChartXYAxis* config, TYRNChartDataInfoIF* info);
  ~TYRNChartDataAxis() override;
  const char* GetClassName() const override { return "TYRNChartDataAxis"; }
};
