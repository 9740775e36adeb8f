// The neural-network segment's fields and the lines of its report, the
// signature report, and the panel that shows a report or a table.
#include "modelgui/mdetailreports.h"

#include <strings.h>

#include <cmath>
#include <cstdarg>
#include <cstdlib>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/core/textread.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/sensor/segdata.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_georef.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_signatures.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/angles.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/proj/projprm.h"
#include "gearkit/yxttviewtable.h"
#include "modelgui/modelapp.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/textblock.h"
#include "wux/window.h"

namespace {

// The neural-network segment is read as a run of fields of this many bytes, numbers included, and
// its signature fills the first one.
constexpr int kField = 16;
// Far beyond any real network, small enough that the weight count of a
// layer pair cannot overflow.
constexpr int kMaxLayers = 64;
// One layer pair can need (65536 + 1) * 65536 weights, more than an int holds, so the products and
// their sum are kept in 64 bits.
constexpr int kMaxUnits = 1 << 16;

// A cursor over the segment's text fields. A read that would pass the end returns false and leaves
// both the value and the position alone. Holds lets a caller check a whole block beforehand and
// then read it without testing each field.
class Fields {
 public:
  Fields(const char* data, int64_t length) : data_(data), length_(length) {}
  bool Int(int* value) {
    if (!Room()) return false;
    *value = ScanInt(data_ + at_, kField);
    at_ += kField;
    return true;
  }
  bool Real(double* value) {
    if (!Room()) return false;
    *value = ScanDouble(data_ + at_, kField);
    at_ += kField;
    return true;
  }
  // Whether count further fields fit.
  bool Holds(int64_t count) const { return count >= 0 && at_ + count * kField <= length_; }

 private:
  bool Room() const { return at_ + kField <= length_; }
  const char* data_;
  int64_t length_;
  // Starts behind the signature, which MParseNeuralNet has compared by then.
  int64_t at_ = kField;
};

// The separate declaration carries the attribute that lets the compiler check the arguments
// against the format, because GCC does not take it in this place on a definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // Text beyond 255 characters is cut by vsnprintf, so one call suits a line or two and not a
  // longer passage.
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// The limit of 2e9 lies below the largest int, so the callers can cast such a value without
// overflow. A NaN or an infinity is not whole and is printed as a real.
bool Whole(double v) { return std::floor(v) == v && std::fabs(v) < 2e9; }

}  // namespace

// Reads strictly in file order: the learning figures, the channels, the unit counts, the outputs
// and the weights. Counts are checked before they are used to size or read anything. A wrong
// signature leaves net alone, while a later failure returns 0 with net partly filled, so callers
// must go by the result.
int MParseNeuralNet(const char* data, int64_t length, MNeuralNet* net) {
  if (!data || !net || length < kField || strncasecmp(data, "ZYQ neural net  ", kField) != 0) return 0;
  *net = MNeuralNet();
  Fields f(data, length);
  int layers = 0, inputs = 0;
  if (!f.Int(&net->cycles) || !f.Int(&net->samples) || !f.Int(&net->maxBuffer) || !f.Int(&net->maxBits) ||
      !f.Real(&net->totalError) || !f.Real(&net->maxError) || !f.Real(&net->momentum) || !f.Real(&net->learning) ||
      !f.Int(&layers) || !f.Int(&inputs))
    return 0;
  // A net needs at least an input and an output layer. A channel takes four fields, so 3 channels
  // need 12 fields or 192 bytes. With that checked here, the reads in the loop cannot run out.
  if (layers < 2 || layers > kMaxLayers || inputs < 0 || inputs > kMNetMaxChannels || !f.Holds(4LL * inputs)) return 0;
  int inputUnits = 0;
  for (int c = 0; c < inputs; ++c) {
    MNeuralNet::Channel ch;
    f.Int(&ch.channel);
    f.Int(&ch.units);
    f.Real(&ch.minimum);
    f.Real(&ch.maximum);
    if (ch.units < 0 || ch.units > kMaxUnits) return 0;
    inputUnits += ch.units;
    net->channels.push_back(ch);
  }
  if (inputUnits > kMaxUnits) return 0;
  // The size of the input layer is not stored but summed from the channels: units of 8, 8 and 4
  // make 20. The file gives counts for the layers after it, which is why the next loop starts at
  // 1.
  net->units.push_back(inputUnits);
  for (int k = 1; k < layers; ++k) {
    int n = 0;
    if (!f.Int(&n) || n < 0 || n > kMaxUnits) return 0;
    net->units.push_back(n);
  }
  const int outputs = net->units.back();
  if (outputs > kMNetMaxOutputs || !f.Holds(2LL * outputs)) return 0;
  for (int u = 0; u < outputs; ++u) {
    int bitmap = 0;
    double value = 0;
    f.Int(&bitmap);
    f.Real(&value);
    net->bitmaps.push_back(bitmap);
    net->values.push_back(value);
  }
  int64_t expected = 0;
  // Each unit of the next layer has one weight per unit before it plus a threshold, hence the + 1.
  // Layers of 4, 3 and 2 units give 5 * 3 + 4 * 2 = 23.
  for (int k = 0; k + 1 < layers; ++k) expected += static_cast<int64_t>(net->units[k] + 1) * net->units[k + 1];
  int total = 0;
  // The stored count must agree with the layers, and the fields must be present, before the vector
  // is sized. A false count therefore cannot cause a huge allocation.
  if (!f.Int(&total) || total != expected || !f.Holds(expected)) return 0;
  net->weights.resize(static_cast<size_t>(expected));
  for (double& w : net->weights) f.Real(&w);
  return 1;
}

int ReadNeuralNetSegment(FILE* fp, int layer, MNeuralNet* net) {
  std::vector<char> data;
  // The early return inside the trapped call still counts as a completed call, so an empty buffer
  // is tested as well. A failed read clears the buffer for the same reason.
  const int read = IMPTrapCallHere([&] {
    const int64_t length = GDBGetBinaryLength(fp, layer);
    if (length <= 0) return;
    data.resize(static_cast<size_t>(length));
    if (!GDBBinaryIO(fp, 0, layer, 0, length, data.data())) data.clear();
  });
  if (!read || data.empty()) return 0;
  return MParseNeuralNet(data.data(), static_cast<int64_t>(data.size()), net);
}

// Expects at least two layers and matching weights, as MParseNeuralNet leaves them. Some lines
// carry a line break of their own, which shows as a blank line once ShowText adds its break.
std::vector<std::string> MNeuralNetReportLines(const MNeuralNet& n) {
  std::vector<std::string> out;
  const int hidden = static_cast<int>(n.units.size()) - 2;
  out.push_back(Format(" Number of learning cycles to date  : %10d", n.cycles));
  // A zero here and in the next two figures is shown as the default instead of as a number.
  out.push_back(n.samples ? Format(" Number of samples used from        : %10d", n.samples)
                          : " Number of samples used from        :    Default");
  out.push_back(n.maxBuffer ? Format("  Max number of samples (buffer)    : %10d", n.maxBuffer)
                            : "  Max number of samples (buffer)    :    Default\n");
  out.push_back(n.maxBits ? Format("   Max number of samples (bits set) : %10d", n.maxBits)
                          : "   Max number of samples (bits set) :    Default\n");
  // Without a learning cycle there is no error to report, so both errors read N/A.
  if (n.cycles) {
    out.push_back(Format(" Normalized total error to date     : %10.7f", n.totalError));
    out.push_back(Format(" Maximum individual error to date   : %10.7f", n.maxError));
  } else {
    out.push_back(" Normalized total error to date     :        N/A");
    out.push_back(" Maximum individual error to date   :        N/A");
  }
  out.push_back(Format(" Momentum rate                      : %10.7f", n.momentum));
  out.push_back(Format(" Learning rate                      : %10.7f", n.learning));
  out.push_back(Format("\n Number of units in the input  layer:  %d", n.units.front()));
  for (int h = 1; h <= hidden; ++h) out.push_back(Format("                    hidden layer %3d:  %d", h, n.units[h]));
  out.push_back(Format("                    the output layer:  %d", n.units.back()));
  out.push_back("\n  Input         Input       Channel Scale Range");
  out.push_back(" Channel        Units       Minimum     Maximum");
  // Counts the input units already given out, so that channels get consecutive ranges: units of 8
  // and 4 are listed as 1 to 8 and 9 to 12.
  int s = 0;
  for (const MNeuralNet::Channel& c : n.channels) {
    // A scale range with both ends at zero is shown as the default.
    if (c.minimum == 0 && c.maximum == 0)
      out.push_back(Format(" %4d       %3d to %3d      Default     Default", c.channel, s + 1, s + c.units));
    else
      out.push_back(Format(" %4d       %3d to %3d    %10f  %10f", c.channel, s + 1, s + c.units, c.minimum, c.maximum));
    s += c.units;
  }
  out.push_back("\n Training      Output        Output");
  out.push_back("  Bitmap        Unit          Value");
  // This is a count, and the bitmap column is filled for that many outputs from the first on.
  // Bitmaps 5, 7 and 0 give 2, so units 1 and 2 show theirs and unit 3 has a blank column.
  int withBitmap = 0;
  for (int b : n.bitmaps) withBitmap += b > 0 ? 1 : 0;
  for (size_t i = 0; i < n.values.size(); ++i) {
    const int u = static_cast<int>(i) + 1;
    const double v = n.values[i];
    if (u <= withBitmap)
      out.push_back(Whole(v) ? Format(" %4d          %4d       %10d", n.bitmaps[i], u, static_cast<int>(v))
                             : Format(" %4d          %4d       %10f", n.bitmaps[i], u, v));
    else
      out.push_back(Whole(v) ? Format("               %4d       %10d", u, static_cast<int>(v))
                             : Format("               %4d       %10f", u, v));
  }
  // One index runs through all weights in the order the file has them: for each unit its incoming
  // weights, then its threshold. With layers of 4, 3 and 2 units, the first hidden unit takes
  // weights 0 to 3 and threshold 4, and the second starts at 5.
  size_t w = 0;
  for (int k = 0; k <= hidden; ++k) {
    // In a net without hidden layers the first pass is also the last, so the heading names the
    // output layer together with the input layer.
    const bool output = k == hidden;
    for (int u = 1; u <= n.units[k + 1]; ++u) {
      std::string head = output ? Format("\n Weights between unit %d of the output layer", u)
                                : Format("\n Weights between unit %d of hidden layer %d", u, k + 1);
      head += k == 0 ? " and units of the input layer" : Format(" and units of hidden layer %d", k);
      out.push_back(head);
      for (int i = 0; i < n.units[k] && w < n.weights.size(); ++i) out.push_back(Format(" %f", n.weights[w++]));
      // Should the weights run out, the threshold is printed as 0 instead of reading past the end.
      const double threshold = w < n.weights.size() ? n.weights[w++] : 0;
      out.push_back(output ? Format(" Threshold of unit %d of the output layer is %f", u, threshold)
                           : Format(" Threshold of unit %d of hidden layer %d is %f", u, k + 1, threshold));
    }
  }
  return out;
}

// A segment that cannot be read or parsed gives a null list. Otherwise the list belongs to the
// caller, as in Fill, which destroys it after showing it.
StringList NeuralNetReport(FILE* fp, int layer) {
  MNeuralNet net;
  if (!ReadNeuralNetSegment(fp, layer, &net)) return nullptr;
  StringList list = nullptr;
  for (const std::string& line : MNeuralNetReportLines(net)) list = AddStringToList(list, line.c_str());
  return list;
}

StringList SignatureReport(FILE* fp, int layer) {
  SigRecord* signature = SigCreate();
  if (!signature) return nullptr;
  int read = 0;
  // The result is stored through the captured variable, so an error trapped during the read leaves
  // it 0 and the report null. The record is freed below on both paths.
  IMPTrapCallHere([&] { read = IDBSignatureIO(fp, 0, layer, signature); });
  StringList list = nullptr;
  if (read) {
    const SigRecord& g = *signature;
    list = AddStringToList(list, Format("Name: %s", g.Name ? g.Name : "").c_str());
    list = AddStringToList(list, Format("Description: %s", g.Description ? g.Description : "").c_str());
    list = AddStringToList(list, Format("Sample Size:%d  Encoding:%d  Threshold:%7.2f   Bias:%8.2f ", g.Samples,
                                        g.Encoding, g.Threshold, g.Bias)
                                     .c_str());
    list = AddStringToList(list, "Channel      Mean           Deviation       Lo-Limit     Up-Limit");
    // The stored channel count is held between 0 and SIG_MAX_CHANNELS before it indexes the arrays
    // of the record.
    const int channels = g.Channels < 0 ? 0 : (g.Channels > SIG_MAX_CHANNELS ? SIG_MAX_CHANNELS : g.Channels);
    for (int c = 0; c < channels; ++c)
      list = AddStringToList(list, Format(" %d  %15.7f  %15.7f  %12.3f  %12.3f", g.ChannelList[c], g.Mean[c],
                                          g.StdDev[c], g.LowerPP[c], g.UpperPP[c])
                                       .c_str());
  }
  SigFree(signature);
  return list;
}

namespace {

// A head line of the projection description: its label padded or cut to
// 36 characters with a ':' in column 31, then the value after the first
// ':' without the colons and blanks before it.
std::string HeadLine(const std::string& line) {
  const size_t colon = line.find(':');
  std::string label = line.substr(0, colon);
  // "Projection: UTM" becomes "Projection", 21 blanks, the colon at index 31, four blanks and
  // "UTM". A label of 32 characters or more would be overwritten by that colon, so it is only
  // padded or cut to 36. A line without a colon is all label and has no value.
  if (label.size() < 32) {
    label.resize(36, ' ');
    label[31] = ':';
  } else {
    label.resize(36, ' ');
  }
  std::string value;
  if (colon != std::string::npos) {
    size_t at = colon + 1;
    while (at < line.size() && (line[at] == ':' || line[at] == ' ')) ++at;
    value = line.substr(at);
  }
  return label + value;
}

// The order has to match the coordinate arrays xs and ys in GeoreferenceReport, which are walked
// with the same index.
const char* const kCornerLabels[5] = {
    " Upper Left  Corner             :", " Upper Right Corner             :", " Image Centre                   :",
    " Lower Left  Corner             :", " Lower Right Corner             :"};

std::string Dms(double value, int form) {
  // The zeroed buffer makes the result an empty string if the conversion writes nothing.
  char text[64] = {};
  DecToDMS(value, form, text);
  return text;
}

}  // namespace

// The report has three parts: the head of the projection description, the corner coordinates with
// the pixel size, and the rest of the description. File access and projection calls are trapped
// separately, so one that fails leaves its defaults and the report goes on.
StringList GeoreferenceReport(FILE* fp, int layer) {
  if (!fp) return nullptr;
  ProjInfo_t info{};
  InitProjInfo(&info, 0);
  int read = 0;
  IMPTrapCallHere([&] {
    // A native file has its projection in the given segment. Other formats are asked for the
    // projection of the file, without a layer number.
    read = fp2type(fp) == GDB_FORMAT_NATIVE ? IDBProjectionIO(fp, 0, layer, &info) : GDBProjectionIO(fp, 0, &info);
  });
  int width = 0, height = 0;
  IMPTrapCallHere([&] {
    width = GDBChanXSize(fp);
    height = GDBChanYSize(fp);
  });
  const char* xLabel = " E  ";
  const char* yLabel = " N  ";
  // The kind of system selects the unit labels, which are all four characters wide to keep the
  // columns straight. Only kind 3 also changes the layout, to degrees, minutes and seconds.
  const int kind = DecodeGeosys(info.geosys, nullptr);
  const bool longLat = kind == 3;
  if (longLat) {
    xLabel = " Lon";
    yLabel = " Lat";
  } else if (kind == 4) {
    xLabel = "m X ";
    yLabel = "m Y ";
  } else if (kind == 5) {
    xLabel = " X  ";
    yLabel = " Y  ";
  } else if (kind == 6 || kind == 43 || kind == 44) {
    xLabel = "ft X";
    yLabel = "ft Y";
  }
  const double ulx = info.ul_x, uly = info.ul_y;
  // The pixel sizes carry their sign. With 800 rows of -30 below an upper edge of 4000000, the
  // lower edge is 3976000. If the image size could not be read, it is 0 and the corners coincide.
  const double lrx = width * info.pixel_x + ulx, lry = height * info.pixel_y + uly;

  std::vector<std::string> description;
  StringList proj = nullptr;
  IMPTrapCallHere([&] { proj = ProjReport(&info); });
  // The lines are copied because the list they came in is destroyed right after.
  for (StringList l = proj; l && *l; ++l) description.push_back(*l);
  DestroyStringList(proj);
  int head = -1;
  const std::string markers[3] = {NLSLookup("@ge_ellipsoid:Datum - Ellipsoid"), NLSLookup("@@Projection"),
                                  NLSLookup("@ge_units:Georeference Units")};
  // The search runs backwards, so head becomes the last line that holds one of the markers. An
  // empty marker is skipped because it would be found in any line. With no match head stays -1,
  // and the whole description is printed at the end.
  for (int i = static_cast<int>(description.size()) - 1; i >= 0 && head < 0; --i)
    for (const std::string& m : markers)
      if (!m.empty() && description[i].find(m) != std::string::npos) head = i;

  StringList list = nullptr;
  auto add = [&](const std::string& line) { list = AddStringToList(list, line.c_str()); };
  for (int i = 0; i <= head; ++i) add(HeadLine(description[i]));
  add("\n");
  // An origin of 0, 0 with pixels of size 1 places the image nowhere in particular. The corners
  // are left out only when the system is projectable as well, since other systems may really use
  // such plain pixel coordinates.
  const bool identity = ulx == 0 && info.pixel_x == 1 && uly == 0 && info.pixel_y == 1;
  const bool projectable = read && IsProjectable(info.geosys, &info);
  if (!projectable || !identity) {
    const double cx = (lrx + ulx) / 2, cy = (lry + uly) / 2;
    const double xs[5] = {ulx, lrx, cx, ulx, lrx}, ys[5] = {uly, uly, cy, lry, lry};
    if (longLat) {
      for (int i = 0; i < 5; ++i)
        add(Format("%s    %16s%4s  %16s%4s\n", kCornerLabels[i], Dms(xs[i], 5).c_str(), xLabel, Dms(ys[i], 2).c_str(),
                   yLabel));
      // The sizes in degrees, minutes and seconds without a hemisphere.
      std::string dx = Dms(std::fabs(info.pixel_x), 5), dy = Dms(std::fabs(info.pixel_y), 2);
      // The character at index 14 is where the hemisphere would stand. The length test keeps a
      // shorter text from being written past its end.
      for (std::string* d : {&dx, &dy})
        if (d->size() > 14) (*d)[14] = ' ';
      add(Format(
          " Pixel Size (in Degrees)        :    %16.5f%4s  %16.5f%4s\n   (Equivalent Deg,Min,Sec)     :      %16s "
          "     %16s\n",
          std::fabs(info.pixel_x), xLabel, std::fabs(info.pixel_y), yLabel, dx.c_str(), dy.c_str()));
    } else {
      for (int i = 0; i < 5; ++i)
        add(Format("%s    %16.3f%4s  %16.3f%4s%s", kCornerLabels[i], xs[i], xLabel, ys[i], yLabel, i == 4 ? "\n" : ""));
      add(Format(" Pixel Size                     :    %16.3f%4s  %16.3f%4s\n", std::fabs(info.pixel_x), xLabel,
                 std::fabs(info.pixel_y), yLabel));
      // For a projectable system the same five points are listed once more in longitude and
      // latitude.
      if (projectable) {
        ProjInfo_t lonLat{};
        const bool target = LongLatProjInfo(info.geosys, &info, &lonLat) != 0;
        for (int i = 0; i < 5; ++i) {
          double lon = 0, lat = 0;
          int done = 0;
          // Each point is transformed in a trapped call of its own, so a point that cannot be
          // converted keeps its label without values and the others are still shown.
          if (target) IMPTrapCallHere([&] { done = GCTPTransform(&info, xs[i], ys[i], &lonLat, &lon, &lat); });
          const char* end = i == 4 ? "\n" : "";
          if (done)
            add(Format("%s    %16s%4s  %16s%4s%s", kCornerLabels[i], Dms(lon, 5).c_str(), " Lon", Dms(lat, 2).c_str(),
                       " Lat", end));
          else
            add(std::string(kCornerLabels[i]) + end);
        }
      }
    }
  }
  // When no head was found this starts at 0. The sum is made as an int before it becomes a size_t,
  // so -1 + 1 does not wrap.
  for (size_t i = head + 1; i < description.size(); ++i) add(Format(" %s\n", description[i].c_str()));
  return list;
}

// ------------------------------------------------------------------ panel

namespace {

// These types get a text block, the rest a table. The list has to stay in step with the cases in
// Fill, or a text type would be given a table that cannot show it.
bool IsTextLayer(int type) { return type == 121 || type == 140 || type == 150 || type == 180; }

void WarnNotShown() {
  DebugOver(1, "<Attempt to view a non-raster cache not supported yet.>\n");
  IMPError(-1, IMP_WARNING, "%s",
           NLSLookup("@MCanvas-NonRasterCache:Attempt to view a non-raster cache not supported yet."));
}

// A break-point table read whole into the table view; the read's array is
// the caller's to free.
template <class Point>
void ShowBreakPoints(FILE* fp, int layer, int (*read)(FILE*, int, int, int*, int*, Point**), YXTTViewTable* table,
                     void (YXTTViewTable::*setup)(const Point*, int, int)) {
  // The reader and the setter are parameters, so one body serves both kinds of break-point table.
  // The pointer starts as null, which makes the free at the end harmless when the read was trapped
  // before it allocated.
  int kind = 0, count = 0;
  Point* points = nullptr;
  IMPTrapCallHere([&] { read(fp, 0, layer, &kind, &count, &points); });
  if (points && count > 0) (table->*setup)(points, count, 0);
  std::free(points);
}

}  // namespace

// Without an application display the constructor returns before making a window, and the contents
// are not read. Otherwise the callbacks are attached before Fill, because the geometry event that
// Fill sends makes GeometryCB fit the contents to the window.
ViewDetailPanel::ViewDetailPanel(FILE* fp, int layer, const char* title, int type, int width, int height)
    : fp_(fp), layer_(layer), type_(type) {
  WUXDisplay* display = FindModelApp() ? FindModelApp()->GetDisplay() : nullptr;
  if (!display) return;
  const std::string name = std::string(title ? title : "") + "_ViewDetailPaneW";
  window_ = new WUXWindow(display, name.c_str(), wuxTitle, title ? title : "", wuxXSize, width, wuxYSize, height,
                          wuxResizable, WUXOBoth, wuxEnd);
  area_ = new WUXArea(window_, "ViewDetailA", wuxResizable, WUXOBoth, wuxEnd);
  if (IsTextLayer(type_)) {
    text_ = new WUXTextBlock(area_, "ViewTextTB", wuxXSize, 60, wuxYSize, 20, wuxResizable, WUXOBoth, wuxEnd);
  } else {
    table_ =
        new YXTTViewTable(area_, "FBMainTViewT",
                          WUXResList(wuxKeyFromList, wuxXSize, width, wuxYSize, height, wuxResizable, 3, wuxEnd), 0);
    table_->Reset();
  }
  window_->AddCallback(WUXCloseRequestEvent::Code, ManagerCB, EvImmediate, this, this);
  window_->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvNormal, this, this);
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  Fill();
}

ViewDetailPanel::~ViewDetailPanel() {
  if (window_) {
    // The callbacks come off before the window is destroyed, so none of its last events can reach
    // a panel that is going away.
    window_->RemoveCallback(-1, nullptr, EvAny, this, this);
    window_->DestroyNow();
  }
}

// Lines are joined with a break after each. A null list, as the reports return on failure, gives
// an empty text.
void ViewDetailPanel::ShowText(StringList lines) {
  std::string text;
  for (StringList l = lines; l && *l; ++l) text += std::string(*l) + "\n";
  if (text_) text_->SetText(text.c_str(), 0);
}

void ViewDetailPanel::ShowTable() {
  if (!table_ || !fp_) return;
  switch (type_) {
    case 170: {
      // The zeroed buffers here and in the next case mean that a failed read shows a table of
      // zeros and not stray memory. 768 is 256 entries of three components.
      uint8_t lut[256] = {};
      IMPTrapCallHere([&] { GDBLutIO(fp_, 0, layer_, lut); });
      table_->SetupLUT(lut, 0);
      break;
    }
    case 171: {
      uint8_t pct[768] = {};
      IMPTrapCallHere([&] { GDBPctIO(fp_, 0, layer_, pct); });
      table_->SetupPCT(pct, 0);
      break;
    }
    case 172:
      ShowBreakPoints(fp_, layer_, GDBBreakPointLutIO, table_, &YXTTViewTable::SetupBreakPointLUT);
      break;
    case 173:
      ShowBreakPoints(fp_, layer_, GDBBreakPointPctIO, table_, &YXTTViewTable::SetupBreakPointPCT);
      break;
    case 214: {
      // Room for 256 points; a segment that says it holds more shows its
      // first 256.
      constexpr int kRoom = 256;
      // Passes in the room available and is read afterwards as the number of points, which is why
      // it is clamped before use: 300 becomes 256 and a negative count becomes 0.
      int count = kRoom;
      std::vector<int> ids(kRoom, 0);
      std::vector<double> v[6];
      for (auto& column : v) column.assign(kRoom, 0.0);
      char units[4][64] = {{0}};
      // A trapped error sets the count to 0, so a half-read set of points is not shown.
      if (!IMPTrapCallHere([&] {
            GDBGcpIO(fp_, 0, 0, layer_, &count, units[0], units[1], units[2], units[3], ids.data(), v[0].data(),
                     v[1].data(), v[2].data(), v[3].data(), v[4].data(), v[5].data());
          }))
        count = 0;
      count = count < 0 ? 0 : (count > kRoom ? kRoom : count);
      // The table takes the unit texts in another order than the reader fills them: 0, 2, 1, 3.
      if (count > 0)
        table_->SetupGCPTable(0, units[0], units[2], units[1], units[3], count, ids.data(), v[0].data(), v[1].data(),
                              v[2].data(), v[3].data(), v[4].data(), v[5].data());
      break;
    }
    default:
      WarnNotShown();
      break;
  }
  table_->FitToSize();
}

void ViewDetailPanel::Fill() {
  if (!fp_) return;
  if (table_) {
    ShowTable();
    // The event makes GeometryCB run once more, now that the contents are there.
    if (window_) window_->SendEvent(new WUXGeometryEvent(window_));
    return;
  }
  if (!text_) return;
  switch (type_) {
    case 121: {
      StringList lines = SignatureReport(fp_, layer_);
      ShowText(lines);
      DestroyStringList(lines);
      break;
    }
    case 140: {
      // The text is declared outside the trapped call, so lines read before an error are still
      // shown.
      std::string text;
      IMPTrapCallHere([&] {
        GDBTextHandle handle{};
        if (!GDBTextAccess(fp_, &handle, "r", layer_, nullptr)) return;
        char line[512];
        while (GDBTextRead(&handle, line, sizeof line)) {
          text += line;
          text += "\n";
        }
      });
      text_->SetText(text.c_str(), 0);
      break;
    }
    case 150: {
      StringList lines = GeoreferenceReport(fp_, layer_);
      ShowText(lines);
      DestroyStringList(lines);
      break;
    }
    case 180: {
      StringList lines = NeuralNetReport(fp_, layer_);
      ShowText(lines);
      DestroyStringList(lines);
      break;
    }
    default:
      WarnNotShown();
      break;
  }
  if (window_) window_->SendEvent(new WUXGeometryEvent(window_));
}

void ViewDetailPanel::ManagerCB(XOMEvent* event) {
  auto* panel = static_cast<ViewDetailPanel*>(event->GetUserData());
  if (event->GetCode() != WUXCloseRequestEvent::Code) {
    DebugOver(2, "<Unhandled event in ViewDetailPanel::ManagerCB()>\n");
    return;
  }
  // The request comes from the panel's own window, so the panel uses Destroy here and not the
  // immediate DestroyNow.
  panel->Destroy();
}

void ViewDetailPanel::GeometryCB(XOMEvent* event) {
  auto* panel = static_cast<ViewDetailPanel*>(event->GetUserData());
  if (!panel->window_ || !panel->area_) return;
  const int w = panel->window_->GetClientXSize(), h = panel->window_->GetClientYSize();
  // The area is 4 smaller than the window and its contents 8 smaller. A client area of 300 by 200
  // gives 296 by 196 and 292 by 192, and sizes too small for that are held at 1.
  panel->area_->Resize(w > 4 ? w - 4 : 1, h > 4 ? h - 4 : 1);
  if (panel->text_) panel->text_->Resize(w > 8 ? w - 8 : 1, h > 8 ? h - 8 : 1);
  if (panel->table_) panel->table_->Resize(w > 8 ? w - 8 : 1, h > 8 ? h - 8 : 1);
}

// The panel is returned even when no window could be made. Once shown, it destroys itself when the
// user closes its window.
XOMEvObject* MOpenViewDetailPanel(FILE* fp, int layer, const char* title, int type, int width, int height) {
  return new ViewDetailPanel(fp, layer, title, type, width, height);
}
