// The profile graph with its measuring markers and the profile table with
// its report export, both drawn from the layer's profile database.
#include "cv/rastertools/profileviews.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "cv/app/mapevents.h"
#include "cv/rastertools/profiledb.h"
#include "gearkit/compat.h"
#include "gearkit/wuevents.h"
#include "wux/events.h"
#include "wux/yxt/yxtevents.h"

// Draws the layer's profile as a graph with two measuring bars and as a table, and writes the
// profile to a text file. Graph, table and bars each acquire the owner's database in their
// constructor and release it in their destructor, unless a gone callback has cleared the pointer
// first. Database changes arrive as events that make graph and table recompute their extent and
// redraw. The bars are painted when the graph is exposed, and drags and repaints send a recompute
// event that lets the surrounding panel refresh its readouts.
TYRNProfileDB* AcquireProfileDB(TYRNObject* owner) { return TYRNProfileDB::Acquire(owner); }

// Pairs with a successful AcquireProfileDB. Holders remove their callbacks and null their pointer
// before calling it, so nothing comes back to them if the database goes.
void ReleaseProfileDB(TYRNObject* owner) { TYRNProfileDB::Release(owner); }

// Reads the current channel's value at an axis position; 0 also stands for no current channel or
// no samples. On the sample axis x is truncated and clamped to an existing sample, so 3.7 reads
// sample 3; on the distance axis the value is interpolated linearly.
double ProfileValueAtX(const TYRNProfileDB* db, double x) {
  const int channel = db ? db->GetCurrentChannel() : -1;
  if (!db || channel < 0 || channel >= db->GetChannelCount() || db->GetSampleCount() == 0) return 0;
  const std::vector<double>& values = const_cast<TYRNProfileDB*>(db)->GetChannelRecord(channel)->values;
  const int count = db->GetSampleCount();
  if (!db->GetDistanceAxis()) {
    const int index = std::min(std::max(static_cast<int>(x), 0), count - 1);
    return values[static_cast<size_t>(index)];
  }
  int index = count - 1;
  // Finds the first sample at or beyond x. If there is none, the last index remains and the final
  // segment's slope is continued.
  for (int k = 0; k < count; ++k)
    if (db->GetSample(k)->distance >= x) {
      index = k;
      break;
    }
  if (index == 0) return values[0];
  const double dPrev = db->GetSample(index - 1)->distance, dThis = db->GetSample(index)->distance;
  const double vPrev = values[static_cast<size_t>(index - 1)], vThis = values[static_cast<size_t>(index)];
  // Two neighbours at the same distance would make the interpolation divide by zero.
  if (dThis == dPrev) return vPrev;
  // With distances 10 and 20 holding the values 15 and 35, x = 12 gives 15 + 2 * 20 / 10 = 19.
  return vPrev + (x - dPrev) * (vThis - vPrev) / (dThis - dPrev);
}

// ------------------------------------------------------------ markers

Mensuration::Mensuration(YXTProfileGraph* g, TYRNObject* o) : graph(g), owner(o) {
  db = AcquireProfileDB(owner);
  if (db) {
    db->AddCallback(WObjectDestroyEvent::Code, DatabaseGoneCB, EvImmediate, this, nullptr);
    db->AddCallback(ARELayerRemovedEvent::Code, DatabaseGoneCB, EvImmediate, this, nullptr);
    // On the distance axis the bars start on the first two samples, so at least two must exist;
    // otherwise the markers keep their initial values.
    if (db->GetDistanceAxis() && db->GetSampleCount() > 1) {
      marker1 = db->GetSample(0)->distance;
      marker2 = db->GetSample(1)->distance;
    }
  }
  if (graph) {
    graph->AddCallback(WUXButtonPressEvent::Code, PressCB, EvImmediate, this, nullptr);
    graph->AddCallback(WUXButtonMotionEvent::Code, MotionCB, EvNormal, this, nullptr);
    graph->AddCallback(WUXButtonReleaseEvent::Code, ReleaseCB, EvNormal, this, nullptr);
    graph->AddCallback(YXTGraphExposeEvent::Code, ExposeCB, EvNormal, this, nullptr);
    SetMarkers();
    graph->Refresh(0);
  }
}

Mensuration::~Mensuration() {
  if (graph) graph->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (db) {
    db->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    db = nullptr;
    ReleaseProfileDB(owner);
  }
}

// Without the pointer no bars are drawn any more, and the destructor skips the release.
void Mensuration::DatabaseGoneCB(XOMEvent* event) {
  auto* self = static_cast<Mensuration*>(event->GetTarget());
  if (self->db) self->db->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  self->db = nullptr;
}

// The bars need a current channel that exists and is shown. DrawBars, PressCB and GetMarkerValues
// all depend on this test, which also covers a missing database.
int Mensuration::CurrentShown() const {
  return db && db->GetCurrentChannel() >= 0 && db->GetCurrentChannel() < db->GetChannelCount() &&
         db->IsChannelShown(db->GetCurrentChannel());
}

double Mensuration::GetValueAtX(double x) const { return ProfileValueAtX(db, x); }

// On a return of 0 the outputs are left untouched, so callers must initialise them or test the
// result.
int Mensuration::GetMarkerValues(double* x1, double* y1, double* x2, double* y2) const {
  if (!CurrentShown()) return 0;
  *x1 = marker1;
  *y1 = GetValueAtX(marker1);
  *x2 = marker2;
  *y2 = GetValueAtX(marker2);
  return 1;
}

void Mensuration::SetMarkers() {
  if (!graph) return;
  const double markers[2] = {marker1, marker2};
  graph->SetXMarkers(2, markers);
}

// Keeps the bar one unit inside the visible range: with a range of 0 to 11, a drag to 15 stops at
// 10. On the sample axis the position is then rounded to the nearest sample, 3.6 to 4. A position
// equal to the other bar's is refused, so dragging cannot put both on the same x.
void Mensuration::DragMarker(int which, double x) {
  if (which != 1 && which != 2) return;
  if (graph) {
    double low = 0, high = 0;
    graph->GetCurXRange(&low, &high);
    x = std::min(std::max(x, low + 1), high - 1);
  }
  if (db && !db->GetDistanceAxis()) x = std::floor(x + 0.5);
  double& moving = which == 1 ? marker1 : marker2;
  const double other = which == 1 ? marker2 : marker1;
  if (x != other) moving = x;
  SetMarkers();
  SendEvent(new WRecomputeEvent(this));
}

// For each bar a horizontal line runs from 0 to the bar at the curve's value, and a vertical one
// spans the visible y range. The closing event makes the readouts follow what was just drawn.
void Mensuration::DrawBars() {
  if (!graph || !CurrentShown()) return;
  XOMColor white(255, 255, 255);
  double low = 0, high = 0;
  graph->GetCurYRange(&low, &high);
  for (double x : {marker1, marker2}) {
    const double y = GetValueAtX(x);
    graph->DrawLine(0, y, x, y, &white, 1);
    graph->DrawLine(x, low, x, high, &white, 1);
  }
  SendEvent(new WRecomputeEvent(this));
}

// Starts a drag when the press lies in the plot, extended by 4 pixels at the bottom, and within 5
// pixels of a bar. If both bars are that close, marker 1 wins because the loop stops at the first
// hit.
void Mensuration::PressCB(XOMEvent* event) {
  auto* self = static_cast<Mensuration*>(event->GetTarget());
  auto* press = static_cast<WUXButtonEvent*>(event);
  if (!self->graph || !self->CurrentShown()) return;
  const XOMRect plot = self->graph->GetPlotRect();
  const int px = press->GetXPos(), py = press->GetYPos();
  if (px < plot.x || px > plot.x + plot.width || py < plot.y || py > plot.y + plot.height + 4) return;
  self->active = 0;
  for (int i = 1; i <= 2 && !self->active; ++i) {
    double mx = i == 1 ? self->marker1 : self->marker2, my = 0;
    self->graph->Graph2Pixmap(&mx, &my);
    if (std::fabs(mx - px) <= 5) self->active = i;
  }
  // Zooming stays off while a bar is dragged. ReleaseCB turns it on again, and only when a drag
  // was active.
  if (self->active) self->graph->SetZoom(0);
}

void Mensuration::MotionCB(XOMEvent* event) {
  auto* self = static_cast<Mensuration*>(event->GetTarget());
  if (!self->active || !self->graph) return;
  auto* motion = static_cast<WUXButtonEvent*>(event);
  double x = motion->GetXPos(), y = motion->GetYPos();
  self->graph->Pixmap2Graph(&x, &y);
  self->DragMarker(self->active, x);
  self->graph->Refresh(0);
}

void Mensuration::ReleaseCB(XOMEvent* event) {
  auto* self = static_cast<Mensuration*>(event->GetTarget());
  if (!self->active) return;
  self->active = 0;
  self->SetMarkers();
  if (self->graph) self->graph->SetZoom(1);
}

void Mensuration::ExposeCB(XOMEvent* event) {
  auto* self = static_cast<Mensuration*>(event->GetTarget());
  if (!self->graph || !self->db) return;
  double low = 0, high = 0;
  self->graph->GetCurXRange(&low, &high);
  const int mode = self->db->GetDistanceAxis();
  // An axis switch changes the unit the markers are measured in, and a change of range can leave
  // them out of view; both cases pull them back inside.
  const bool inside = [&] {
    for (double m : {self->marker1, self->marker2})
      if (m < low || m > high) return false;
    return true;
  }();
  if (mode != self->drawnMode || !inside) {
    // With three samples on the sample axis the full range is 0 to 4, so the bars may stand from 1
    // to 3.
    if (self->db->GetSampleCount() >= 3) {
      self->marker1 = std::min(std::max(self->marker1, low + 1), high - 1);
      self->marker2 = std::min(std::max(self->marker2, low + 1), high - 1);
    }
    self->SetMarkers();
    self->drawnMode = mode;
  }
  self->DrawBars();
}

// ------------------------------------------------------------ graph

YXTProfileGraph::YXTProfileGraph(TYRNObject* o, WUXParent* parent, const char* name, const WUXResList& resources)
    : YXTGraph(parent, name, resources), owner(o) {
  db = AcquireProfileDB(owner);
  if (db) {
    db->AddCallback(WDBChangeEvent::Code, ChangeCB, EvNormal, this, nullptr);
    db->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, nullptr);
    db->AddCallback(ARELayerRemovedEvent::Code, GoneCB, EvImmediate, this, nullptr);
  }
  AddCallback(YXTGraphExposeEvent::Code, ExposeCB, EvImmediate, this, nullptr);
  SetYAxisTitle(NLSLookup("@Profile-Graph-GreyValues:Gray Values"));
  SetLegendTitle(NLSLookup("@@Legend"));
  SetLegendTitle(NLSLookup("@@Scale"));
  // Sent through the database, so the first Update runs through ChangeCB like any later one; the
  // callbacks must already be in place.
  if (db) db->SendEvent(new WDBChangeEvent(db));
}

YXTProfileGraph::~YXTProfileGraph() {
  RemoveCallback(-1, ExposeCB, EvAny, this, nullptr);
  if (db) {
    Drop();
    ReleaseProfileDB(owner);
  }
}

// Leaves the release to the caller: the destructor follows it with ReleaseProfileDB, while GoneCB
// does not, since the database is then going by itself.
void YXTProfileGraph::Drop() {
  if (db) db->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  db = nullptr;
}

const char* YXTProfileGraph::DistanceUnit(int unitsCode) {
  if (unitsCode == 5) return "p";
  if (unitsCode == 6 || unitsCode == 43 || unitsCode == 44) return "ft";
  return "m";
}

void YXTProfileGraph::GoneCB(XOMEvent* event) {
  auto* self = static_cast<YXTProfileGraph*>(event->GetTarget());
  const bool removed = event->GetCode() == ARELayerRemovedEvent::Code;
  self->Drop();
  // The panel around the graph closes with the profile's layer.
  if (removed) self->SendEvent(new ARELayerRemovedEvent(self));
}

// Drops the change events still queued for this graph, so a burst of changes costs one Update
// instead of one each.
void YXTProfileGraph::ChangeCB(XOMEvent* event) {
  auto* self = static_cast<YXTProfileGraph*>(event->GetTarget());
  DestroyMatchingEvents(EvNormal, WDBChangeEvent::Code, self->db, self, ChangeCB, nullptr);
  self->Update();
}

void YXTProfileGraph::Update() {
  if (!db) return;
  char title[128];
  if (db->GetDistanceAxis())
    std::snprintf(title, sizeof title, "%s (%s)", NLSLookup("@@Distance"), DistanceUnit(db->GetGeosysKind()));
  else
    std::snprintf(title, sizeof title, "%s", NLSLookup("@SamplePoints:Sample Points"));
  SetXAxisTitle(title);
  std::vector<std::string> legend;
  for (int i = 0; i < db->GetChannelCount(); ++i)
    if (db->IsChannelShown(i)) legend.push_back(std::string(NLSLookup("@@Channel")) + " " + std::to_string(i + 1));
  std::vector<const char*> texts;
  // Pointers are taken only once legend is complete, as a growing vector may move its strings and
  // leave them dangling. The null pointer marks the end of the list.
  for (const std::string& text : legend) texts.push_back(text.c_str());
  texts.push_back(nullptr);
  SetLegendText(texts.data());
  const int samples = db->GetSampleCount();
  if (samples > 0) {
    // Leaves one unit of room at the right: 10 samples give 0 to 11, and a last distance of 250
    // gives 0 to 251. In the full view DragMarker's limit of high - 1 then falls on that last
    // distance.
    const double last = db->GetDistanceAxis() ? db->GetSample(samples - 1)->distance + 1 : samples + 1;
    SetXRange(0, last);
    double low = 0, high = 10;
    // The range covers hidden channels too. Minima of 12 and 5 with maxima of 200 and 90 give 5 to
    // 201.
    if (db->GetChannelCount() > 0) {
      low = db->GetChannelMinimum(0);
      high = db->GetChannelMaximum(0);
      for (int i = 1; i < db->GetChannelCount(); ++i) {
        low = std::min(low, db->GetChannelMinimum(i));
        high = std::max(high, db->GetChannelMaximum(i));
      }
      high += 1;
    }
    SetYRange(low, high);
  }
  Refresh(0);
}

void YXTProfileGraph::ExposeCB(XOMEvent* event) { static_cast<YXTProfileGraph*>(event->GetTarget())->DrawProfile(); }

// The array holds x and y in turn, and the count passed on is that of the doubles: 3 samples give
// 6. A channel needs at least 2 samples to form a line.
void YXTProfileGraph::DrawProfile() {
  if (!db) return;
  const int samples = db->GetSampleCount();
  std::vector<double> points;
  for (int i = 0; i < db->GetChannelCount(); ++i) {
    ProfileChannelRecord* record = db->GetChannelRecord(i);
    if (!record->shown || samples < 2) continue;
    points.clear();
    for (int k = 0; k < samples; ++k) {
      points.push_back(db->GetDistanceAxis() ? db->GetSample(k)->distance : k);
      points.push_back(record->values[static_cast<size_t>(k)]);
    }
    DrawLineArray(points.data(), static_cast<int>(points.size()), &record->colour);
  }
  XOMColor black(0, 0, 0);
  SetColor(&black);
}

// ------------------------------------------------------------ table

YXTProfileTable::YXTProfileTable(TYRNObject* o, WUXParent* parent, const char* name, const WUXResList& resources)
    : YXTTable(parent, name, resources, 0), owner(o) {
  db = AcquireProfileDB(owner);
  const int channels = db ? db->GetChannelCount() : 0, samples = db ? db->GetSampleCount() : 0;
  // The 4 extra columns hold pixel/line, x, y and distance. All channels are counted here; the
  // change event sent below lets Rejuvenate narrow the table to the shown ones.
  SetSize(channels + 4, samples);
  sizedWidth = channels + 4;
  sizedHeight = samples;
  AddCallback(YXTTableDataFetchEvent::Code, FetchCB, EvImmediate, this, nullptr);
  if (db) {
    db->AddCallback(WDBChangeEvent::Code, ChangeCB, EvNormal, this, nullptr);
    db->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, nullptr);
    db->AddCallback(ARELayerRemovedEvent::Code, GoneCB, EvImmediate, this, nullptr);
    db->SendEvent(new WDBChangeEvent(db));
  }
}

YXTProfileTable::~YXTProfileTable() {
  RemoveCallback(-1, FetchCB, EvAny, this, nullptr);
  if (db) {
    Drop();
    ReleaseProfileDB(owner);
  }
}

void YXTProfileTable::Drop() {
  if (db) db->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  db = nullptr;
}

void YXTProfileTable::GoneCB(XOMEvent* event) {
  auto* self = static_cast<YXTProfileTable*>(event->GetTarget());
  const bool removed = event->GetCode() == ARELayerRemovedEvent::Code;
  self->Drop();
  if (removed) self->SendEvent(new ARELayerRemovedEvent(self));
}

void YXTProfileTable::ChangeCB(XOMEvent* event) {
  auto* self = static_cast<YXTProfileTable*>(event->GetTarget());
  DestroyMatchingEvents(EvNormal, WDBChangeEvent::Code, self->db, self, ChangeCB, nullptr);
  self->Rejuvenate();
}

// Sets a new size only when the number of shown channels or samples differs from the last one set;
// hiding one of 3 channels takes the width from 7 to 6.
void YXTProfileTable::Rejuvenate() {
  ::DebugOver(2, "<YXTProfileTable::Rejuvenate()>\n");
  if (!db) return;
  int shown = 0;
  for (int i = 0; i < db->GetChannelCount(); ++i) shown += db->IsChannelShown(i) ? 1 : 0;
  if (shown + 4 != sizedWidth || db->GetSampleCount() != sizedHeight) {
    sizedWidth = shown + 4;
    sizedHeight = db->GetSampleCount();
    SetSize(sizedWidth, sizedHeight);
  }
  Draw(0);
}

// Shown channels fill the first columns and the four position columns follow; negative indices ask
// for headings. With channels 0 and 2 shown, column 1 is channel 2 and column 2 is pixel/line.
std::string YXTProfileTable::CellText(int column, int row) const {
  if (!db) return "";
  if (column < 0 && row < 0) return NLSLookup("@@Sample");
  std::vector<int> shown;
  for (int i = 0; i < db->GetChannelCount(); ++i)
    if (db->IsChannelShown(i)) shown.push_back(i);
  const int n = static_cast<int>(shown.size());
  static const char* const kHeads[] = {"@Profile-Table-PixelLine:Pixel/Line", "@Profile-Table-XPosition:X Position",
                                       "@Profile-Table-YPosition:Y Position", "Distance"};
  if (row < 0) {
    if (column < n) return const_cast<TYRNProfileDB*>(db)->GetChannelRecord(shown[static_cast<size_t>(column)])->label;
    return column - n < 4 ? NLSLookup(kHeads[column - n]) : "";
  }
  const ProfileSample* sample = db->GetSample(row);
  if (!sample) return "";
  if (column < 0) return sample->label;
  // While channel 0 has no values the body cells stay blank, position columns included.
  ProfileChannelRecord* first = const_cast<TYRNProfileDB*>(db)->GetChannelRecord(0);
  if (!first || first->values.empty()) return "";
  char text[64] = "";
  if (column < n) {
    ProfileChannelRecord* record = const_cast<TYRNProfileDB*>(db)->GetChannelRecord(shown[static_cast<size_t>(column)]);
    const double value = record->values[static_cast<size_t>(row)];
    // Only data type 4 keeps its fraction; other values are cut to whole numbers, 12.9 to 12.
    if (record->dataType == 4)
      std::snprintf(text, sizeof text, "%.4lf", value);
    else
      std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return text;
  }
  const char* position = db->GetGeosysKind() == 3 ? "%.4f" : "%.1f";
  switch (column - n) {
    case 0:
      // Stored positions count from 0, displayed ones from 1.
      std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(sample->pixel + 1),
                    static_cast<int>(sample->line + 1));
      break;
    case 1:
      std::snprintf(text, sizeof text, position, sample->mapX);
      break;
    case 2:
      std::snprintf(text, sizeof text, position, sample->mapY);
      break;
    case 3:
      std::snprintf(text, sizeof text, "%.1lf", sample->distance);
      break;
    default:
      break;
  }
  return text;
}

void YXTProfileTable::FetchCB(XOMEvent* event) {
  auto* self = static_cast<YXTProfileTable*>(event->GetTarget());
  auto* fetch = static_cast<YXTDataFetchEvent*>(event);
  for (int row = fetch->firstRow; row <= fetch->lastRow; ++row)
    for (int column = fetch->firstColumn; column <= fetch->lastColumn; ++column) {
      const std::string text = self->CellText(column, row);
      self->SetCellValues(column, row, wuxText, text.c_str(), wuxEnd);
    }
}

std::string YXTProfileTable::ReportName(const char* name) {
  std::string target = name ? name : "";
  // Only the base name's dot counts: a folder may hold dots of its own.
  const size_t slash = target.find_last_of("/\\");
  const size_t dot = target.rfind('.');
  // In data.v2/run the last dot lies before the slash, so the name becomes data.v2/run.txt;
  // run.csv keeps its own ending.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) target += ".txt";
  return target;
}

// Missing data, an empty name, a declined overwrite or a failed open all return 0, and the caller
// is not told which it was.
int YXTProfileTable::SaveProfileReport(TYRNProfileDB* db, const char* name) {
  if (!db || db->GetSampleCount() < 1 || db->GetChannelCount() < 1 || !name || !*name) return 0;
  const std::string target = ReportName(name);
  struct stat st {};
  if (stat(target.c_str(), &st) == 0) {
    if (PopupQuestion("You are about to overwrite the Report file data.", "@@Overwrite", "@@Cancel", nullptr) != 1)
      return 0;
    // The old file must go first, because the mode wx below refuses to open a name that exists.
    unlink(target.c_str());
  }
  // Written straight to the name the user chose, created afresh: no
  // temporary file another user could guess or replace on the way.
  FILE* out = std::fopen(target.c_str(), "wx");
  if (!out) return 0;
  std::vector<int> shown;
  for (int i = 0; i < db->GetChannelCount(); ++i)
    if (db->IsChannelShown(i)) shown.push_back(i);
  std::vector<std::string> fields;
  for (int i : shown) {
    std::string field = db->GetChannelRecord(i)->label;
    // The fields are separated by tabs, so a tab or line break inside a label would shift the
    // columns. The cast is needed because isalnum is undefined for negative char values.
    for (char& c : field)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = ' ';
    fields.push_back(field);
  }
  // Pixel and line are separate fields here, unlike the table's joined column, so two shown
  // channels give seven fields; each data row below must write the same number.
  for (const char* f : {"Pixel", "Line", "X Position", "Y Position", "Distance"}) fields.emplace_back(f);
  for (size_t f = 0; f < fields.size(); ++f) std::fprintf(out, "%s%s", f ? "\t" : "", fields[f].c_str());
  std::fputc('\n', out);
  const char* position = db->GetGeosysKind() == 3 ? "%.4f" : "%.1f";
  for (int k = 0; k < db->GetSampleCount(); ++k) {
    const ProfileSample* s = db->GetSample(k);
    for (int i : shown) {
      const ProfileChannelRecord* record = db->GetChannelRecord(i);
      const double value = record->values[static_cast<size_t>(k)];
      if (record->dataType == 4)
        std::fprintf(out, "%f\t", value);
      else
        std::fprintf(out, "%d\t", static_cast<int>(value));
    }
    std::fprintf(out, "%d\t%d\t", static_cast<int>(s->pixel + 1), static_cast<int>(s->line + 1));
    std::fprintf(out, position, s->mapX);
    std::fputc('\t', out);
    std::fprintf(out, position, s->mapY);
    std::fprintf(out, "\t%f\n", s->distance);
  }
  // Closing writes out what is still buffered, so its result decides the return value.
  return std::fclose(out) == 0 ? 1 : 0;
}
