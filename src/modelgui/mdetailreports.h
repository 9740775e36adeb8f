// The layer detail reports of cached layers that are no picture: the
// neural-network segment, read within the report's bounds, and its report;
// the signature report; and the window that shows a report or a table.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/low/stringlist.h"
#include "base/xom/events.h"

class WUXArea;
class WUXElement;
class WUXWindow;
class YXTTViewTable;

struct MNeuralNet {
  struct Channel {
    int channel = 0, units = 0;
    double minimum = 0, maximum = 0;
  };
  int cycles = 0, samples = 0, maxBuffer = 0, maxBits = 0;
  double totalError = 0, maxError = 0, momentum = 0, learning = 0;
  std::vector<Channel> channels;
  // Units per layer: input, the hidden layers, output.
  std::vector<int> units;
  std::vector<int> bitmaps;
  std::vector<double> values;
  std::vector<double> weights;
};

enum { kMNetMaxChannels = 1024, kMNetMaxOutputs = 254 };

// Parses the segment's text fields of 16 characters; 0 when it is no
// neural network, or its counts lie beyond the report's bounds or beyond
// the data, so that nothing is sized from a count not checked.
int MParseNeuralNet(const char* data, int64_t length, MNeuralNet* net);
// The same on a binary segment of the file.
int ReadNeuralNetSegment(FILE* fp, int layer, MNeuralNet* net);
std::vector<std::string> MNeuralNetReportLines(const MNeuralNet& net);
// The report's lines, null when the segment is no neural network.
StringList NeuralNetReport(FILE* fp, int layer);
// The class signature's name, description, statistics and channel rows;
// null when the layer holds no signature.
StringList SignatureReport(FILE* fp, int layer);
// The georeferencing's projection description and, unless it is the
// identity of a projectable system, the image's corners and pixel size.
StringList GeoreferenceReport(FILE* fp, int layer);

// The window that shows a cached layer which is no picture as a report
// text; it goes when its window is closed.
class ViewDetailPanel : public XOMEvObject {
 public:
  ViewDetailPanel(FILE* fp, int layer, const char* title, int type, int width, int height);
  ~ViewDetailPanel() override;
  ViewDetailPanel(const ViewDetailPanel&) = delete;
  ViewDetailPanel& operator=(const ViewDetailPanel&) = delete;
  const char* GetClassName() const override { return "ViewDetailPanel"; }
  void Fill();
  void ShowText(StringList lines);
  // Reads a lookup, colour, break-point or control-point table into the
  // table view.
  void ShowTable();
  WUXWindow* GetWindow() const { return window_; }
  WUXElement* GetTextBlock() const { return text_; }
  YXTTViewTable* GetTable() const { return table_; }

 private:
  static void ManagerCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  FILE* fp_;
  int layer_, type_;
  WUXWindow* window_ = nullptr;
  WUXArea* area_ = nullptr;
  WUXElement* text_ = nullptr;
  YXTTViewTable* table_ = nullptr;
};

// The detail panel the cache viewers open.
XOMEvObject* MOpenViewDetailPanel(FILE* fp, int layer, const char* title, int type, int width, int height);
