// Reading Laser-Scan IFF text files: the range and map descriptor of the
// header, layers counted at open and loaded into shape slots on first use,
// features split into one shape per part with their ChildList.
#include "base/gdbfrmts/iff/ifft.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/textlines.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Positions of the fields in a loaded record. AddFields must define its fields in this same order,
// because Loader indexes pasRecord with these values directly.
enum { kRepCode, kGroupId, kHeight, kAngle, kText, kChildList };

// Values from the header text. The ranges are held with the origin already added, and the two
// angles in decimal degrees, while the file stores ranges relative to the origin and angles
// packed. serial belongs to the writer, which numbers features with it.
struct IFFTHeader_t {
  uint16_t serial = 0;
  int projection = 0, units = 0, spheroid = 0;
  double zone = 0, originX = 0, originY = 0, scaleFactor = 1.0, scale = 1.0;
  double centralMeridian = 0, referenceLatitude = 0;
  double rangeMin[2] = {0, 0}, rangeMax[2] = {0, 0};
};

// A layer's private state, hung on pDriverData. A slot's index is the shape id that callers use,
// so a slot is emptied rather than erased, and slots stays empty until Loader has run.
struct IFFTLayer_t {
  bool loaded = false;
  int features = 0;              // counted at open
  std::vector<GDBShape*> slots;  // empty slots are null
  size_t firstLine = 0;          // the line after the layer's NO line
};

// One open file. The text stays in lines after the disk file is closed, because layers are parsed
// from it later, on first use. Segment n is layers[n - 1].
struct IFFTFile_t {
  IFFTFile_t* next = nullptr;
  FILE* handle = nullptr;
  std::string path;
  std::string access;
  std::vector<std::string> lines;
  IFFTHeader_t header;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
};

IFFTFile_t* gFiles = nullptr;

// Promote brings the matching record to the front of the list, so after a success gFiles is the
// record itself. A null handle or one that is not in the list gives null.
IFFTFile_t* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }
IFFTFile_t* OwnerOf(const GDBLayer_t* layer) { return layer ? Find(layer->fp) : nullptr; }
IFFTLayer_t* Info(const GDBLayer_t* layer) { return static_cast<IFFTLayer_t*>(layer->pDriverData); }

// Compares just the first two characters, ignoring case, so whatever follows the two-letter code
// does not matter. A line shorter than two characters never matches.
bool Begins(const std::string& line, const char* key) {
  return line.size() >= 2 && strncasecmp(line.c_str(), key, 2) == 0;
}

// Words of a line: blanks, tabs and '!' separate them.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::string word;
  for (char c : line) {
    // Treating '!' as a separator lets header lines parse like the others: "!MD LO 5 7" gives MD,
    // LO, 5, 7 and "!   SC 1" gives SC, 1.
    if (c == ' ' || c == '\t' || c == '!') {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

// The whole word must be numeric: "12" passes, while "12a" and an empty word fail.
bool Number(const std::string& word, double* value) {
  char* end = nullptr;
  *value = std::strtod(word.c_str(), &end);
  return end != word.c_str() && *end == '\0';
}

// The numbers after the line's keyword.
std::vector<double> Numbers(const std::string& line) {
  std::vector<double> out;
  std::vector<std::string> words = Words(line);
  for (size_t i = 1; i < words.size(); ++i) {
    double v;
    // The first word that is not a number ends the list, so callers must check the size before
    // they index the result.
    if (!Number(words[i], &v)) break;
    out.push_back(v);
  }
  return out;
}

// Splits an angle packed as degrees * 1000000 + minutes * 1000 + seconds. For 49030015 this gives
// 49 degrees, 30 minutes and 15 seconds, which is 49.504167. Truncation toward zero gives all
// three parts the sign of the input, so negative angles work too.
double Unpack(double v) {
  double degrees = std::trunc(v / 1000000.0);
  double rest = v - degrees * 1000000.0;
  double minutes = std::trunc(rest / 1000.0);
  double seconds = rest - minutes * 1000.0;
  return degrees + (minutes + seconds / 60.0) / 60.0;
}

// The inverse of Unpack: 49.5 becomes 49030000 and -2.5 becomes -2030000.
double Pack(double a) {
  double degrees = std::trunc(a);
  double minutes = std::trunc((a - degrees) * 60.0);
  double seconds = ((a - degrees) * 60.0 - minutes) * 60.0;
  return degrees * 1000000.0 + minutes * 1000.0 + seconds;
}

// The header up to the first NO line; false when it is not one.
bool ReadHeader(const std::vector<std::string>& lines, IFFTHeader_t* h, size_t* firstLayer) {
  if (lines.empty() || !Begins(lines[0], "RA")) return false;
  std::vector<double> range = Numbers(lines[0]);
  // The four numbers are min x, max x, min y, max y, in that order, not two corner points.
  if (range.size() < 4) return false;
  size_t i = 1;
  for (; i < lines.size() && !Begins(lines[i], "NO"); ++i) {
    std::vector<std::string> words = Words(lines[i]);
    // A blank line before the first NO line makes the whole header invalid.
    if (words.empty()) return false;
    size_t k = 0;
    // The first descriptor line carries MD before its own key, so there the key is the second
    // word. On the other lines it is the first.
    if (strcasecmp(words[0].c_str(), "MD") == 0) k = 1;
    if (k >= words.size()) continue;
    const std::string& key = words[k];
    // Reads the n numbers that follow the key. A missing or non-numeric word fails the header
    // instead of leaving a default in place.
    auto take = [&](size_t n, std::vector<double>* out) {
      for (size_t j = 1; j <= n; ++j) {
        double v;
        if (k + j >= words.size() || !Number(words[k + j], &v)) return false;
        out->push_back(v);
      }
      return true;
    };
    std::vector<double> v;
    if (strcasecmp(key.c_str(), "LO") == 0) {
      if (!take(2, &v)) return false;
      h->originX = v[0];
      h->originY = v[1];
    } else if (strcasecmp(key.c_str(), "SC") == 0) {
      if (!take(1, &v)) return false;
      h->scale = v[0];
    } else if (strcasecmp(key.c_str(), "PR") == 0 || strcasecmp(key.c_str(), "UN") == 0 ||
               strcasecmp(key.c_str(), "SP") == 0) {
      if (!take(1, &v)) return false;
      int* target = strcasecmp(key.c_str(), "PR") == 0   ? &h->projection
                    : strcasecmp(key.c_str(), "UN") == 0 ? &h->units
                                                         : &h->spheroid;
      *target = static_cast<int>(v[0]);
    } else if (strcasecmp(key.c_str(), "PA") == 0) {
      if (!take(3, &v)) return false;
      // The meaning of PA depends on the projection, so the PR line has to come before it. With
      // projection 9 the third number is the scale factor and the next line holds the two angles;
      // otherwise the third number is the zone.
      if (h->projection == 9) {
        h->scaleFactor = v[2];
        if (i + 1 >= lines.size()) return false;
        // Advancing i here consumes the continuation line, so the loop does not take it for a
        // keyword line. Its first word is ignored; the second and third are the packed central
        // meridian and reference latitude.
        std::vector<std::string> next = Words(lines[++i]);
        double cm, rl;
        if (next.size() < 3 || !Number(next[1], &cm) || !Number(next[2], &rl)) return false;
        h->centralMeridian = Unpack(cm);
        h->referenceLatitude = Unpack(rl);
      } else {
        h->zone = v[2];
      }
    }
  }
  if (i >= lines.size()) return false;
  // The range can be shifted only now, because RA is the first line and the origin arrives later
  // with LO. With RA 0 100 and an origin x of 5000, the stored x range is 5000 to 5100.
  h->rangeMin[0] = range[0] + h->originX;
  h->rangeMax[0] = range[1] + h->originX;
  h->rangeMin[1] = range[2] + h->originY;
  h->rangeMax[1] = range[3] + h->originY;
  *firstLayer = i;
  return true;
}

// Frees the layers and all they hold, leaving the record itself to the caller. The shapes go
// before their layer, since GDBShapeFree is given the layer to work with. The count and array are
// reset, so a second call finds nothing to free.
void Release(IFFTFile_t* f) {
  for (int i = 0; i < f->layerCount; ++i) {
    GDBLayer_t* layer = f->layers[i];
    if (IFFTLayer_t* info = Info(layer)) {
      for (GDBShape* s : info->slots) GDBShapeFree(layer, s);
      delete info;
      layer->pDriverData = nullptr;
    }
    GDBLayerFree(layer);
  }
  std::free(f->layers);
  f->layers = nullptr;
  f->layerCount = 0;
}

// Defines the fields in the order of the enum above, then ties each one by name to its special
// role. Layers made by IFFTCreateLayer do not pass through here.
void AddFields(GDBLayer_t* layer) {
  GDBDefineNewField(layer, "REPCode", nullptr, GDB_FIELD_INTEGER, nullptr, nullptr);
  GDBDefineNewField(layer, "GroupId", nullptr, GDB_FIELD_INTEGER, nullptr, nullptr);
  GDBDefineNewField(layer, "Height", nullptr, GDB_FIELD_FLOAT, nullptr, nullptr);
  GDBDefineNewField(layer, "Angle", nullptr, GDB_FIELD_FLOAT, nullptr, nullptr);
  GDBDefineNewField(layer, "TextString", nullptr, GDB_FIELD_STRING, nullptr, nullptr);
  GDBDefineNewField(layer, "ChildList", nullptr, GDB_FIELD_COUNTED_INT, nullptr, nullptr);
  GDBSetRepCodeField(layer, "REPCode");
  GDBSetGroupIdField(layer, "GroupId");
  GDBSetHeightField(layer, "Height");
  GDBSetAngleField(layer, "Angle");
  GDBSetTextField(layer, "TextString");
  GDBSetChildListField(layer, "ChildList");
}

// Reads the layer's features from the text into its slots. A file that
// ends before the counted features keeps those read and reports it.
class Loader {
 public:
  // The layer must already have its IFFTLayer_t, since the starting line is taken from it.
  Loader(IFFTFile_t* f, GDBLayer_t* layer) : f_(f), layer_(layer), info_(Info(layer)), at_(info_->firstLine) {}

  void Run() {
    Debug("[IFFT] Loading IFFTLayer %d in memory! [%s]\n", layer_->nSegment, f_->path.c_str());
    for (int n = 0; n < info_->features; ++n) {
      if (n % 10000 == 0) Debug("%d shape\n", n);
      if (!Feature()) {
        // Settling comes before the error is raised. The layer then counts as loaded with the
        // shapes it has, and a later call does not parse the text again and append the same shapes
        // twice.
        Settle();
        IMPError(11, IMP_ERROR, "%s", NLSLookup("@FileCorrupted:File corrupted.\n"));
      }
    }
    Settle();
  }

 private:
  bool Next(std::string* line) {
    if (at_ >= f_->lines.size()) return false;
    *line = f_->lines[at_++];
    return true;
  }
  bool SkipTo(std::initializer_list<const char*> keys, std::string* line) {
    while (Next(line)) {
      // For a blank line find_first_not_of returns npos, which substr would reject; the min turns
      // it into an empty string.
      std::string trimmed = line->substr(std::min(line->find_first_not_of(" \t"), line->size()));
      for (const char* k : keys)
        if (Begins(trimmed, k)) {
          *line = trimmed;
          return true;
        }
    }
    return false;
  }
  // Reads one point per line and appends it, so successive blocks of a feature collect in the same
  // vector. With two columns z stays 0; with three the third must be a number as well.
  bool Points(int n, int perLine, std::vector<GDBVertex>* out) {
    std::string line;
    for (int k = 0; k < n; ++k) {
      if (!Next(&line)) return false;
      std::vector<std::string> w = Words(line);
      double x, y, z = 0;
      if (w.size() < static_cast<size_t>(perLine) || !Number(w[0], &x) || !Number(w[1], &y) ||
          (perLine == 3 && !Number(w[2], &z)))
        return false;
      // Coordinates in the file are relative to the origin. WritePoints subtracts it again.
      out->push_back(GDBVertex{x + f_->header.originX, y + f_->header.originY, z});
    }
    return true;
  }
  // Counts refer to lines that follow; a count the rest of the file cannot
  // hold is damage.
  bool Count(const std::string& line, int* n) {
    std::vector<double> v = Numbers(line);
    // With 10 lines left, a count of 11 is refused before any point is read. Zero is accepted and
    // yields an empty block.
    if (v.empty() || v[0] < 0 || v[0] > static_cast<double>(f_->lines.size() - at_)) return false;
    *n = static_cast<int>(v[0]);
    return true;
  }

  // Reads one feature in two stages: attributes up to the first coordinate block, then further
  // blocks, rotation and text up to EF. False means the text ended early or a block was malformed;
  // the shape placed so far stays in its slot.
  bool Feature() {
    std::string line;
    if (!SkipTo({"NF"}, &line)) return false;
    std::vector<double> nf = Numbers(line);
    GDBShape* shape = GDBShapeAlloc(layer_);
    // The shape takes its slot before its contents are read, so it precedes its own parts and
    // survives if the text breaks off.
    Place(shape);
    shape->pasRecord[kGroupId].i = nf.empty() ? 0 : static_cast<int32_t>(nf[0]);
    if (!Next(&line) || !Begins(line, "FS"))
      IMPError(11, IMP_ERROR, "%s", NLSLookup("@FileCorrupted:File corrupted.\n"));
    std::vector<double> fs = Numbers(line);
    shape->pasRecord[kRepCode].i = fs.empty() ? 0 : static_cast<int32_t>(fs[0]);
    bool text = false;
    std::string words;
    std::vector<GDBVertex> points;
    std::vector<int> parts;
    // Up to the first coordinate line: ancillary codes, heights, text marks.
    for (;;) {
      if (!Next(&line)) return false;
      std::string t = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
      if (Begins(t, "AC")) {
        std::vector<double> v = Numbers(t);
        // Ancillary code 3 carries the height; lines with other codes are passed over.
        if (v.size() >= 2 && v[0] == 3) shape->pasRecord[kHeight].f = static_cast<float>(v[1]);
      } else if (Begins(t, "TS")) {
        text = true;
      } else if (Begins(t, "TH")) {
        std::vector<double> v = Numbers(t);
        // A zero TH leaves a height already taken from an AC line untouched, while a non-zero one
        // replaces it.
        if (!v.empty() && v[0] != 0) shape->pasRecord[kHeight].f = static_cast<float>(v[0]);
      } else if (Begins(t, "ST") || Begins(t, "ZS")) {
        int n;
        if (!Count(t, &n) || !Points(n, Begins(t, "ZS") ? 3 : 2, &points)) return false;
        break;
      } else if (Begins(t, "CB")) {
        // In a CB block the point count is on the NR line and the first point on the DA line
        // itself, after the keyword. That leaves n - 1 points on the lines below.
        if (!SkipTo({"NR"}, &line)) return false;
        int n;
        if (!Count(line, &n) || !SkipTo({"DA"}, &line)) return false;
        std::vector<std::string> w = Words(line);
        double x, y;
        if (n < 1 || w.size() < 3 || !Number(w[1], &x) || !Number(w[2], &y)) return false;
        points.push_back(GDBVertex{x + f_->header.originX, y + f_->header.originY, 0});
        if (!Points(n - 1, 2, &points)) return false;
        break;
      } else if (Begins(t, "EF")) {
        // Steps back one line so that the second loop meets the EF and ends a feature that has no
        // coordinates.
        --at_;
        break;
      }
    }
    for (;;) {
      if (!Next(&line)) return false;
      if (Begins(line, "EF")) break;
      if (Begins(line, "ST")) {
        std::vector<double> v = Numbers(line);
        int n;
        if (!Count(line, &n)) return false;
        // A second number of 0 on an ST line lifts the pen and starts a new part at the current
        // end of points; 1 continues the stroke. After "ST 200 0" and "ST 50 1", the line "ST 10
        // 0" records a part starting at index 250.
        if (v.size() >= 2 && v[1] == 0 && !points.empty()) parts.push_back(static_cast<int>(points.size()));
        if (!Points(n, 2, &points)) return false;
      } else if (Begins(line, "ZS")) {
        int n;
        // ZS blocks here have no pen test, so their points always extend the current part.
        if (!Count(line, &n) || !Points(n, 3, &points)) return false;
      } else if (Begins(line, "RO")) {
        std::vector<double> v = Numbers(line);
        double a = v.empty() ? 0 : v[0];
        // A text feature shows its direction by geometry: a second point is added one unit from
        // the last, at angle a in radians. Other features store the value in the Angle field.
        if (text && !points.empty()) {
          GDBVertex last = points.back();
          points.push_back(GDBVertex{last.x + std::cos(a), last.y + std::sin(a), last.z});
        } else if (!text) {
          shape->pasRecord[kAngle].f = static_cast<float>(a);
        }
      } else if (Begins(line, "TX")) {
        // The text starts after "TX" and one separator. In a text feature the pieces of several TX
        // lines are joined; otherwise the last line wins.
        std::string rest = line.size() > 3 ? line.substr(3) : std::string();
        if (text)
          words += rest;
        else
          SetText(shape, rest);
      }
    }
    if (text) SetText(shape, words);
    // Splitting comes last because each part is a copy of the shape and must inherit its finished
    // codes, height, angle and text.
    Split(shape, points, parts);
    return true;
  }

  // The record owns its string, so the former one is freed before the new copy takes its place.
  void SetText(GDBShape* shape, const std::string& text) {
    std::free(shape->pasRecord[kText].s);
    shape->pasRecord[kText].s = _HString(text.c_str());
  }

  // Replaces the vertex array with a copy of the given range. An empty range leaves a null array
  // and a count of 0.
  void SetVertices(GDBShape* shape, const GDBVertex* v, size_t n) {
    std::free(shape->pasVertices);
    shape->pasVertices = n ? GDBVertexCopy(v, static_cast<int>(n)) : nullptr;
    shape->nVertices = static_cast<int32_t>(n);
  }

  // Builds a counted list, with the number of entries first and the entries after it: {4, 5}
  // becomes 2, 4, 5.
  static int32_t* List(const std::vector<int32_t>& entries) {
    int32_t* l = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (entries.size() + 1)));
    l[0] = static_cast<int32_t>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) l[i + 1] = entries[i];
    return l;
  }

  // Every part after the first becomes a shape of its own that names the
  // feature's slot; the feature names itself and them.
  void Split(GDBShape* shape, const std::vector<GDBVertex>& points, const std::vector<int>& parts) {
    // The slot is saved first because Place overwrites slot_ for every child.
    int self = slot_;
    size_t firstEnd = parts.empty() ? points.size() : static_cast<size_t>(parts[0]);
    SetVertices(shape, points.data(), firstEnd);
    if (parts.empty()) return;
    std::vector<int32_t> children{self};
    for (size_t p = 0; p < parts.size(); ++p) {
      size_t from = static_cast<size_t>(parts[p]);
      // A part ends where the next begins, the last one at the end of the points. With 260 points
      // and a part at 250, a feature in slot 4 keeps 250 points and its child in slot 5 gets 10.
      // The child's list is 1, 4 and the feature's is 2, 4, 5.
      size_t to = p + 1 < parts.size() ? static_cast<size_t>(parts[p + 1]) : points.size();
      GDBShape* child = GDBShapeCopy(layer_, shape);
      SetVertices(child, points.data() + from, to - from);
      GDBFieldFree(GDB_FIELD_COUNTED_INT, &child->pasRecord[kChildList]);
      child->pasRecord[kChildList].l = List({self});
      // Growing the slots here does not invalidate shape, because the vector holds pointers and
      // not the shapes themselves.
      children.push_back(Place(child));
    }
    GDBFieldFree(GDB_FIELD_COUNTED_INT, &shape->pasRecord[kChildList]);
    shape->pasRecord[kChildList].l = List(children);
  }

  // Appends at the end and never fills a gap, so during loading slot numbers follow the order of
  // the text.
  int Place(GDBShape* shape) {
    info_->slots.push_back(shape);
    slot_ = static_cast<int>(info_->slots.size()) - 1;
    return slot_;
  }

  // Replaces the count made at open by the number of slots, which is larger when features have
  // several parts: three features, one of them with two parts, give four shapes.
  void Settle() {
    info_->loaded = true;
    _GDBSetNumShapes(layer_, static_cast<int>(info_->slots.size()));
  }

  IFFTFile_t* f_;
  GDBLayer_t* layer_;
  IFFTLayer_t* info_;
  size_t at_;
  int slot_ = -1;
};

// ---- writing ----

// The history line with the program's name and the time.
void WriteHistory(FILE* out, const char* format) {
  // The format must hold two %s, first for the program name and then for the time. If the local
  // time cannot be had, the time is printed as an empty string.
  std::time_t now = std::time(nullptr);
  struct tm local;
  char when[64] = "";
  if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%a %b %d %H:%M:%S %Y", &local);
  std::fprintf(out, format, program_invocation_short_name, when);
}

// Writes one part, with the origin taken off again. Each call starts with a pen flag of 0, which
// is how Loader recognises a new part when the file is read back.
void WritePoints(FILE* out, const IFFTHeader_t& h, const GDBShape* shape) {
  // Blocks of at most 200 points; every block after the first continues
  // the pen stroke.
  for (int at = 0; at < shape->nVertices; at += 200) {
    int n = shape->nVertices - at < 200 ? shape->nVertices - at : 200;
    // A part of 450 points gives "ST 200 0", "ST 200 1" and "ST 50 1".
    std::fprintf(out, "ST %d %d\n", n, at == 0 ? 0 : 1);
    for (int k = 0; k < n; ++k)
      std::fprintf(out, "  %.8lf %.8lf\n", shape->pasVertices[at + k].x - h.originX,
                   shape->pasVertices[at + k].y - h.originY);
  }
}

// The writer's fields of a layer by name and type (-1 where the layer
// lacks one): a layer made here has only the fields added to it.
struct WriterFields {
  explicit WriterFields(const GDBLayer_t* layer) {
    struct {
      int* index;
      const char* name;
      int type;
    } wanted[] = {{&repCode, "REPCode", GDB_FIELD_INTEGER}, {&groupId, "GroupId", GDB_FIELD_INTEGER},
                  {&height, "Height", GDB_FIELD_FLOAT},     {&angle, "Angle", GDB_FIELD_FLOAT},
                  {&text, "TextString", GDB_FIELD_STRING},  {&childList, "ChildList", GDB_FIELD_COUNTED_INT}};
    for (auto& w : wanted) {
      // The type is checked along with the name because WriteFeature reads the value through the
      // member for that type. A field of the same name but another type counts as absent.
      int i = GDBGetFieldIndex(layer, w.name);
      *w.index = i >= 0 && i < layer->nFields && layer->pasFieldDefn[i].nType == w.type ? i : -1;
    }
  }
  int repCode, groupId, height, angle, text, childList;
};

// Writes a feature together with the parts named in its ChildList, so a slot that belongs to
// another feature is passed over. The caller must not pass an empty slot.
void WriteFeature(FILE* out, IFFTFile_t* f, GDBLayer_t* layer, const WriterFields& w, int slot, int* nextFeature) {
  IFFTLayer_t* info = Info(layer);
  const GDBShape* shape = info->slots[static_cast<size_t>(slot)];
  const GDBField* r = shape->pasRecord;
  const int32_t* children = w.childList >= 0 && r ? r[w.childList].l : nullptr;
  // The first entry of a list names the slot that leads the feature. In slot 5 the list 1, 4
  // points to slot 4, so nothing is written here; in slot 4 the list 2, 4, 5 names itself and is
  // written.
  if (children && children[0] > 0 && children[1] != slot) return;  // its parent writes it
  // The serial wraps from 65535 to 1, so 0 is never written. A shape without vertices still uses
  // up a number.
  f->header.serial = static_cast<uint16_t>(f->header.serial == 65535 ? 1 : f->header.serial + 1);
  if (shape->nVertices < 1) {
    Debug("[IFFT] No Vertices information. Skipping...\n");
    return;
  }
  int group = w.groupId >= 0 && r ? r[w.groupId].i : 0;
  // A non-zero GroupId is kept as the feature number. The others take the layer's running number,
  // which starts at 0 and advances only when it is used.
  int feature = group != 0 ? group : (*nextFeature)++;
  const char* text = w.text >= 0 && r && r[w.text].s ? r[w.text].s : "";
  int code = w.repCode >= 0 && r ? r[w.repCode].i : 1;
  std::fprintf(out, "NF %d  %u \n", feature, static_cast<unsigned>(f->header.serial));
  if (shape->nVertices == 1)
    std::fprintf(out, *text ? "FS %d  0  -32768  0\n" : "FS %d  0  16384  0\n", code);
  else
    std::fprintf(out, "FS %d  0  0  0\n", code);
  double height = w.height >= 0 && r ? r[w.height].f : 0;
  std::fprintf(out, "AC 3 %f \n", height);
  // AC 3 and TH carry the same height, so whichever of them Loader reads last gives the same
  // result. TH is left out when the layer has no Height field.
  if (w.height >= 0) std::fprintf(out, "TH %f \n", height);
  WritePoints(out, f->header, shape);
  double angle = w.angle >= 0 && r ? r[w.angle].f : 0;
  if (angle != 0) std::fprintf(out, "RO %f \n", angle);
  if (*text) std::fprintf(out, "TX %s\n", text);
  // Runs from the last entry down to the second, since the first is the feature itself: the list
  // 3, 4, 5, 6 writes slot 6 and then slot 5. Entries out of range or emptied by a deletion are
  // skipped.
  for (int32_t k = children ? children[0] : 0; k >= 2; --k) {
    int child = children[k];
    if (child >= 0 && static_cast<size_t>(child) < info->slots.size() && info->slots[static_cast<size_t>(child)])
      WritePoints(out, f->header, info->slots[static_cast<size_t>(child)]);
  }
  std::fprintf(out, "EF \n");
}

// Rewrites the whole file from the layers in memory, through a file
// beside it that replaces it only once complete.
bool Rewrite(IFFTFile_t* f) {
  for (int i = 0; i < f->layerCount; ++i)
    if (!Info(f->layers[i])->loaded) {
      // Every layer has to be in memory first, because the new file is built from the slots alone
      // and an unloaded layer would come out empty. An error in loading is raised here, before the
      // disk is touched.
      Loader loader(f, f->layers[i]);
      loader.Run();
    }
  IFFTHeader_t& h = f->header;
  bool any = false;
  for (int i = 0; i < f->layerCount; ++i) {
    GDBVertex lo{0, 0, 0}, hi{0, 0, 0};
    if (!GDBCalcExtents(f->layers[i], &lo, &hi) || lo.x > hi.x) continue;
    // The first layer with an extent replaces the stored range and later ones widen it. If no
    // layer has one, the former range is written again.
    if (!any || lo.x < h.rangeMin[0]) h.rangeMin[0] = lo.x;
    if (!any || lo.y < h.rangeMin[1]) h.rangeMin[1] = lo.y;
    if (!any || hi.x > h.rangeMax[0]) h.rangeMax[0] = hi.x;
    if (!any || hi.y > h.rangeMax[1]) h.rangeMax[1] = hi.y;
    any = true;
  }
  std::string temporary = f->path + ".XXXXXX";
  // mkstemp fills in the six X characters in place. The name is in the target's own directory, so
  // the rename stays on one file system and swaps the files in one step.
  int descriptor = mkstemp(&temporary[0]);
  if (descriptor < 0) return false;
  struct stat former;
  // mkstemp creates a file that only its owner can use, so the permissions of the file being
  // replaced are carried over.
  if (stat(f->path.c_str(), &former) == 0) fchmod(descriptor, former.st_mode & 07777);
  FILE* out = fdopen(descriptor, "w");
  if (!out) {
    // When fdopen fails the descriptor still belongs to this function and must be closed here.
    close(descriptor);
    std::remove(temporary.c_str());
    return false;
  }
  std::fprintf(out, "RA %f %f %f %f\n", h.rangeMin[0] - h.originX, h.rangeMax[0] - h.originX, h.rangeMin[1] - h.originY,
               h.rangeMax[1] - h.originY);
  WriteHistory(out, "HI File created by %s on %s\n");
  std::fprintf(out, "!MD LO    %f    %f\n", h.originX, h.originY);
  std::fprintf(out, "!   SC    %f \n", h.scale);
  std::fprintf(out, "!   PR    %d \n", h.projection);
  std::fprintf(out, "!   UN    %d \n", h.units);
  std::fprintf(out, "!   SP    %d \n", h.spheroid);
  if (h.projection == 9) {
    // These two lines match what ReadHeader expects for projection 9: the scale factor third on
    // PA, then the packed angles as second and third words of the next line.
    std::fprintf(out, "!   PA    0.0     0.0   %f \n", h.scaleFactor);
    std::fprintf(out, "!         0.0     %f   %f \n", Pack(h.centralMeridian), Pack(h.referenceLatitude));
  } else {
    std::fprintf(out, "!   PA    0.0     0.0   %f \n", h.zone);
  }
  // Restarting at 0 gives the first feature serial 1 in each rewrite. Numbering then runs on
  // across layers.
  h.serial = 0;
  for (int i = 0; i < f->layerCount; ++i) {
    GDBLayer_t* layer = f->layers[i];
    std::fprintf(out, "NO %d 0\n", i + 1);
    int nextFeature = 0;
    IFFTLayer_t* info = Info(layer);
    WriterFields fields(layer);
    for (size_t slot = 0; slot < info->slots.size(); ++slot)
      if (info->slots[slot]) WriteFeature(out, f, layer, fields, static_cast<int>(slot), &nextFeature);
    std::fprintf(out, "EO \n");
  }
  std::fprintf(out, "EM \n");
  std::fprintf(out, "EJ \n");
  bool written = std::fflush(out) == 0 && !std::ferror(out);
  // fclose stands on the left so that it runs even after an earlier failure. Its own result counts
  // too, because buffered data may fail to reach the disk only then.
  written = std::fclose(out) == 0 && written;
  if (!written || std::rename(temporary.c_str(), f->path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

// The clean-up handed to FpRecordUnwind: it frees what the record holds, not the record itself.
void ReleaseRecord(IFFTFile_t* f) { Release(f); }

}  // namespace

// Accepts a file by its first bytes: RA at the start in either case, plus HI, MH or !MD in upper
// case somewhere in the header. The header must be null-terminated, since strstr ignores
// headerLength.
int IFFTTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength < 2) return 0;
  if (strncasecmp(probe->header, "RA", 2) != 0) return 0;
  const char* h = probe->header;
  return std::strstr(h, "HI") || std::strstr(h, "MH") || std::strstr(h, "!MD") ? 1 : 0;
}

// Reads the text whole, checks the header and makes one pass that creates the layers and counts
// their features. Shapes are not parsed here; that waits until a layer is first used.
FILE* IFFTOpen(const char* path, const char* access) {
  if (!access || (strcasecmp(access, "r") != 0 && strcasecmp(access, "r+") != 0))
    IMPErrChar(43, IMP_ERROR, "access", access ? access : "");
  FILE* in = DKOpen(path, GDB_FORMAT_PLAIN_FILE, "r");
  if (!in) IMPErrChar(19, IMP_ERROR, "DataSet", path);
  std::vector<std::string> lines;
  {
    DKCloser closer{in};
    DriverTextLines reader(in);
    std::string line;
    while (reader.Next(&line)) lines.push_back(line);
  }
  IFFTHeader_t header;
  size_t first = 0;
  // A text that is not IFF returns null without raising an error. It happens before the record
  // exists, so there is nothing to undo.
  if (!ReadHeader(lines, &header, &first)) return nullptr;

  // Until Keep is called the record belongs to unwind, so an error raised below releases it and
  // its layers.
  FpRecordUnwind<IFFTFile_t> unwind(&gFiles, path, IFFT_FORMAT, true, ReleaseRecord);
  IFFTFile_t* f = unwind.record();
  f->path = path;
  f->access = access;
  f->header = header;
  f->lines = std::move(lines);
  for (size_t i = first; i < f->lines.size(); ++i) {
    if (Begins(f->lines[i], "NO")) {
      // The array is passed by address because adding a layer may move it. Always go through
      // f->layers afterwards, not through a saved pointer to the array.
      GDBLayer_t* layer = GDBIncreaseLayerArray(f->handle, &f->layers, &f->layerCount);
      IFFTLayer_t* info = new IFFTLayer_t;
      info->firstLine = i + 1;
      layer->pDriverData = info;
      AddFields(layer);
      // Each layer starts with the range of the whole file, as the header has no range per layer.
      layer->sExtentMin = GDBVertex{header.rangeMin[0], header.rangeMin[1], 0};
      layer->sExtentMax = GDBVertex{header.rangeMax[0], header.rangeMax[1], 0};
    } else if (Begins(f->lines[i], "NF") && f->layerCount > 0) {
      // An NF line counts towards the latest NO line. Loader later reads exactly this many
      // features.
      ++Info(f->layers[f->layerCount - 1])->features;
    } else if (Begins(f->lines[i], "EJ")) {
      break;
    }
  }
  // A provisional count of features; Loader replaces it with the number of shapes, parts included.
  for (int i = 0; i < f->layerCount; ++i) _GDBSetNumShapes(f->layers[i], Info(f->layers[i])->features);
  if (strcasecmp(access, "r+") == 0) fpSETflag(f->handle, FPF_WRITE);
  if (RawDefine(f->handle, 512, 512, 0, 1, 2, 0) != 0) IMPErrChar(34, IMP_ERROR, "FILE", path);
  IFFTRegister();
  return unwind.Keep();
}

// Writes a header with no layers, then builds the matching record in memory without reading the
// file back. Layers come later through IFFTCreateLayer and reach the disk with IFFTSync.
FILE* IFFTCreate(const char* path, int /*pixels*/, int /*lines*/, int /*channels*/, int /*dataType*/,
                 const char* /*options*/) {
  FILE* out = std::fopen(path, "w");
  if (!out) IMPErrChar(19, IMP_ERROR, "DataSet", path);
  std::fprintf(out, "RA  0.0   1.0   0.0   1.0\n");
  WriteHistory(out, "HI  File created by %s on %s\n");
  std::fprintf(out, "!MD LO  0   0\n");
  std::fprintf(out, "!   SC     1 \n");
  std::fprintf(out, "!   PR     1 \n");
  std::fprintf(out, "!   UN     2 \n");
  std::fprintf(out, "!   SP     8 \n");
  std::fprintf(out, "!   PA     0.0     0.0     1 \n");
  std::fprintf(out, "!          0.0     0.0     0.0\n");
  if (std::fclose(out) != 0) IMPErrChar(19, IMP_ERROR, "DataSet", path);
  FpRecordUnwind<IFFTFile_t> unwind(&gFiles, path, IFFT_FORMAT, true, ReleaseRecord);
  IFFTFile_t* f = unwind.record();
  f->path = path;
  f->access = "r+";
  // These values repeat the header text written above. Change both together, or the first rewrite
  // will replace the header with different values.
  f->header.projection = 1;
  f->header.units = 2;
  f->header.spheroid = 8;
  f->header.zone = 1.0;
  f->header.rangeMax[0] = f->header.rangeMax[1] = 1.0;
  fpSETflag(f->handle, FPF_WRITE);
  if (RawDefine(f->handle, 512, 512, 0, 1, 2, 0) != 0) IMPErrChar(34, IMP_ERROR, "FILE", path);
  IFFTRegister();
  return unwind.Keep();
}

// Writes pending changes and frees everything. An error raised inside is caught by the trap and
// leaves the result at -1.
int IFFTClose(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    IFFTFile_t* f = IMPHandleValid(fp) ? Find(fp) : nullptr;
    if (!f) IMPErrChar(29, IMP_ERROR, "fp", "Invalid");
    // The record must still be linked at this point, because IFFTSync looks it up by its handle.
    IFFTSync(fp);
    UnlinkRecord(&gFiles, f);
    // The record is the handle's entry of the open-file table: the entry
    // goes with it whatever the engine says.
    struct Drop {
      IFFTFile_t* f;
      ~Drop() {
        // The handle is copied out because the record that holds it is deleted before fpDealloc
        // runs.
        FILE* handle = f->handle;
        Release(f);
        delete f;
        fpDealloc(handle);
      }
    } drop{f};
    // drop is destroyed when this block is left, so the raw engine closes while the handle's entry
    // still exists.
    if (RawPromote(fp)) RawClose(fp);
    result = 0;
  });
  return result;
}

// Segments are numbered from 1, and a previous of 0 starts the walk. With two layers, 0 gives 1, 1
// gives 2 and 2 gives -1. Segment types other than vector give -1 at once.
int IFFTSegNext(FILE* fp, int layerType, int previous) {
  IFFTFile_t* f = Find(fp);
  return f && layerType == GDB_SEG_VECTOR && previous >= 0 && previous < f->layerCount ? previous + 1 : -1;
}

GDBLayer_t* IFFTGetLayer(FILE* fp, int segment) {
  IFFTFile_t* f = Find(fp);
  return f && segment >= 1 && segment <= f->layerCount ? f->layers[segment - 1] : nullptr;
}

// Function 0 reads the description and 1 replaces it. For reading, text must have room for
// GDB_DESCRIPTION_SIZE characters. A layer without a description reports a name made from its
// number.
int IFFTSegDescIO(FILE* fp, int function, int layerType, int segment, char* text) {
  GDBLayer_t* layer = layerType == GDB_SEG_VECTOR ? IFFTGetLayer(fp, segment) : nullptr;
  if (!layer || !text) return 0;
  if (function == 0) {
    if (layer->pszDescription && *layer->pszDescription)
      std::snprintf(text, GDB_DESCRIPTION_SIZE, "%s", layer->pszDescription);
    else
      std::snprintf(text, GDB_DESCRIPTION_SIZE, "IFF Vector Layer %d", segment);
    return 1;
  }
  if (function == 1) {
    std::free(layer->pszDescription);
    layer->pszDescription = _HString(text);
    return 1;
  }
  return 0;
}

// Walks the occupied slots in order; a negative previous starts at slot 0. Other functions call it
// with -1 merely for its side effect of loading the layer.
int IFFTGetNextShapeId(GDBLayer_t* layer, int previous) {
  IFFTFile_t* f = OwnerOf(layer);
  if (!f || !Info(layer)) return -1;
  IFFTLayer_t* info = Info(layer);
  if (!info->loaded) {
    Loader loader(f, layer);
    loader.Run();
  }
  for (size_t s = static_cast<size_t>(previous < 0 ? 0 : previous + 1); s < info->slots.size(); ++s)
    if (info->slots[s]) return static_cast<int>(s);
  return -1;
}

// Returns the held shape itself, not a copy, so the layer still owns it. An empty slot gives null,
// whereas a slot out of range raises an error.
GDBShape* IFFTGetShape(GDBLayer_t* layer, int slot) {
  IFFTFile_t* f = OwnerOf(layer);
  if (!f || !Info(layer)) return nullptr;
  IFFTLayer_t* info = Info(layer);
  if (!info->loaded) IFFTGetNextShapeId(layer, -1);
  if (slot < 0 || static_cast<size_t>(slot) >= info->slots.size())
    IMPError(11, IMP_ERROR, "%s", NLSLookup("@ErrOnIFFTGetShape:Error on IFFTGetShape.\n"));
  return info->slots[static_cast<size_t>(slot)];
}

// The layers share one text file, so a change in any of them rewrites all of it. With nothing
// modified the disk is left alone and the result is 0.
int IFFTSync(FILE* fp) {
  IFFTFile_t* f = Find(fp);
  if (!f) return -1;
  bool modified = false;
  for (int i = 0; i < f->layerCount; ++i)
    if (f->layers[i]->nFlags & GDB_LAYER_MODIFIED) {
      modified = true;
      f->layers[i]->nFlags &= ~static_cast<uint32_t>(GDB_LAYER_MODIFIED);
    }
  if (!modified) return 0;
  return Rewrite(f) ? 0 : -1;
}

int IFFTSetShape(GDBLayer_t* layer, int slot, const GDBShape* shape) {
  IFFTFile_t* f = OwnerOf(layer);
  if (!f || !Info(layer) || !shape) return 0;
  IFFTLayer_t* info = Info(layer);
  if (!info->loaded) IFFTGetNextShapeId(layer, -1);
  if (slot < 0 || static_cast<size_t>(slot) >= info->slots.size())
    IMPError(11, IMP_ERROR, "%s", NLSLookup("@ErrOnIFFTSetShape:Error on IFFTSetShape.\n"));
  // A reference to the slot, so assigning to held below replaces the layer's own pointer.
  GDBShape*& held = info->slots[static_cast<size_t>(slot)];
  // The copy comes first: the shape given may be the one held.
  GDBShape* copy = GDBShapeCopy(layer, shape);
  GDBShapeFree(layer, held);
  held = copy;
  layer->nFlags |= GDB_LAYER_MODIFIED;
  return 1;
}

// Uses the wanted slot if it exists and is empty, otherwise the first empty one. The slot returned
// can therefore differ from the one asked for, and callers must use the result.
int IFFTCreateShape(GDBLayer_t* layer, int wanted) {
  IFFTFile_t* f = OwnerOf(layer);
  if (!f || !Info(layer)) return -1;
  IFFTLayer_t* info = Info(layer);
  if (!info->loaded) IFFTGetNextShapeId(layer, -1);
  size_t slot = 0;
  if (wanted >= 0 && static_cast<size_t>(wanted) < info->slots.size() && !info->slots[static_cast<size_t>(wanted)]) {
    slot = static_cast<size_t>(wanted);
  } else {
    while (slot < info->slots.size() && info->slots[slot]) ++slot;
    // slot is the old size here, so it becomes the first of the 100 new places: three full slots
    // grow to 103 and slot 3 is used.
    if (slot == info->slots.size()) info->slots.resize(info->slots.size() + 100, nullptr);
  }
  info->slots[slot] = GDBShapeAlloc(layer);
  // nShapes counts shapes and not slots, so it is adjusted by one instead of being taken from the
  // size of the vector.
  _GDBSetNumShapes(layer, layer->nShapes + 1);
  layer->nFlags |= GDB_LAYER_MODIFIED;
  return static_cast<int>(slot);
}

int IFFTDeleteShape(GDBLayer_t* layer, int slot) {
  IFFTFile_t* f = OwnerOf(layer);
  if (!f || !Info(layer)) return 0;
  IFFTLayer_t* info = Info(layer);
  if (!info->loaded) IFFTGetNextShapeId(layer, -1);
  if (slot < 0 || static_cast<size_t>(slot) >= info->slots.size() || !info->slots[static_cast<size_t>(slot)]) return 0;
  GDBShapeFree(layer, info->slots[static_cast<size_t>(slot)]);
  // The slot is emptied and not erased. Erasing would renumber every later shape and break the
  // slot numbers stored in ChildList fields.
  info->slots[static_cast<size_t>(slot)] = nullptr;
  _GDBSetNumShapes(layer, layer->nShapes - 1);
  layer->nFlags |= GDB_LAYER_MODIFIED;
  return 1;
}

GDBLayer_t* IFFTCreateLayer(FILE* fp, const char* /*name*/, const char* description, const char* /*options*/) {
  IFFTFile_t* f = Find(fp);
  if (!f) return nullptr;
  GDBLayer_t* layer = GDBIncreaseLayerArray(f->handle, &f->layers, &f->layerCount);
  IFFTLayer_t* info = new IFFTLayer_t;
  // There is no text to read for a new layer, so it counts as loaded from the start. It has no
  // fields yet either, which is why the writer looks fields up by name.
  info->loaded = true;
  layer->pDriverData = info;
  if (description && *description) {
    std::free(layer->pszDescription);
    layer->pszDescription = _HString(description);
  }
  // Marked as modified so that the layer is written even if no shape is ever added.
  layer->nFlags |= GDB_LAYER_MODIFIED;
  return layer;
}

// The held shape of a slot after loading, or null.
GDBShape* Held(GDBLayer_t* layer, int slot) {
  IFFTLayer_t* info = OwnerOf(layer) ? Info(layer) : nullptr;
  if (!info) return nullptr;
  if (!info->loaded) IFFTGetNextShapeId(layer, -1);
  // An empty slot and one out of range both give null without an error, unlike IFFTGetShape.
  return slot >= 0 && static_cast<size_t>(slot) < info->slots.size() ? info->slots[static_cast<size_t>(slot)] : nullptr;
}

// Returns the layer's own array, which the next IFFTSetVertices on this slot frees. A missing
// shape reports a count of 0.
GDBVertex* IFFTGetVertices(GDBLayer_t* layer, int slot, int* count) {
  GDBShape* shape = Held(layer, slot);
  if (count) *count = shape ? shape->nVertices : 0;
  return shape ? shape->pasVertices : nullptr;
}

int IFFTSetVertices(GDBLayer_t* layer, int slot, int count, const GDBVertex* vertices) {
  GDBShape* shape = Held(layer, slot);
  if (!shape || count < 0) return 0;
  // Copied before the old array is freed, because the caller may pass the array it got from
  // IFFTGetVertices. A count above 0 with null vertices empties the shape.
  GDBVertex* copy = count > 0 && vertices ? GDBVertexCopy(vertices, count) : nullptr;
  std::free(shape->pasVertices);
  shape->pasVertices = copy;
  shape->nVertices = copy ? count : 0;
  layer->nFlags |= GDB_LAYER_MODIFIED;
  return 1;
}

GDBField* IFFTGetRecord(GDBLayer_t* layer, int slot) {
  GDBShape* shape = Held(layer, slot);
  return shape ? shape->pasRecord : nullptr;
}

int IFFTSetRecord(GDBLayer_t* layer, int slot, const GDBField* record) {
  GDBShape* shape = Held(layer, slot);
  if (!shape || !record) return 0;
  // Copied before the old record is freed, for callers that pass back the record they got from
  // IFFTGetRecord.
  GDBField* copy = GDBRecordCopy(layer, record);
  GDBRecordFree(layer, shape->pasRecord);
  shape->pasRecord = copy;
  layer->nFlags |= GDB_LAYER_MODIFIED;
  return 1;
}

// Called before the layer's definitions grow: every held record gets the
// new field's default at the end.
int IFFTAddField(GDBLayer_t* layer, const char* /*name*/, int type, const GDBField* defaultValue) {
  IFFTLayer_t* info = OwnerOf(layer) ? Info(layer) : nullptr;
  if (!info) return 0;
  if (!info->loaded) IFFTGetNextShapeId(layer, -1);
  // Still the old number of fields, so it is also the index of the new one.
  const size_t fields = static_cast<size_t>(layer->nFields);
  for (GDBShape* shape : info->slots) {
    if (!shape) continue;
    GDBField* grown = static_cast<GDBField*>(std::calloc(fields + 1, sizeof(GDBField)));
    // The bytes are moved as they are, so strings and lists pass to the grown record. Only the old
    // array is freed afterwards; freeing it field by field would destroy values still in use.
    if (shape->pasRecord) std::memcpy(grown, shape->pasRecord, fields * sizeof(GDBField));
    GDBField zero = {};
    // Each record gets its own copy of the default, or of a zeroed field when none is given.
    grown[fields] = GDBFieldCopy(type, defaultValue ? defaultValue : &zero);
    std::free(shape->pasRecord);
    shape->pasRecord = grown;
  }
  layer->nFlags |= GDB_LAYER_MODIFIED;
  return 1;
}

int IFFTGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  IFFTFile_t* f = OwnerOf(layer);
  if (!f || !projection) return 0;
  const IFFTHeader_t& h = f->header;
  InitProjInfo(projection, 0);
  int pr = h.projection;
  // Codes 1 to 4, 7, 8 and 10 to 19 pass unchanged, 5 and 6 both become 5, and 100 becomes 0.
  // Everything else becomes 9, including 9 itself and 101.
  projection->gctp_sys = (pr >= 1 && pr <= 4) || pr == 7 || pr == 8 || (pr >= 10 && pr <= 19) ? pr
                         : pr == 5 || pr == 6                                                 ? 5
                         : pr == 100                                                          ? 0
                                                                                              : 9;
  projection->gctp_zone = static_cast<int>(h.zone);
  projection->gctp_units = h.units == 2 || h.units == 3 || h.units == 4 ? h.units : 0;
  int sp = h.spheroid;
  // Spheroids 1 to 11 and 13 to 19 keep their number and 22 becomes 12. The rest, 12 among them,
  // fall back to 0.
  projection->gctp_datum = (sp >= 1 && sp <= 11) || (sp >= 13 && sp <= 19) ? sp : sp == 22 ? 12 : 0;
  GCTP2ZYQ(projection);
  double* p = projection->parms;
  if (pr == 101 && h.units == 2 && h.spheroid == 9) {
    // The British national grid.
    p[2] = -2;
    p[3] = 49;
    p[8] = 0.9996012717;
    p[6] = 400000;
    p[7] = -100000;
  } else {
    // The same places in parms as in the fixed case above: longitude, latitude and scale factor,
    // then the x and y offsets, here taken from the header's origin.
    p[2] = h.centralMeridian;
    p[3] = h.referenceLatitude;
    p[8] = h.scaleFactor;
    p[6] = h.originX;
    p[7] = h.originY;
  }
  return DecodeGeosys(projection->geosys, projection->geosys);
}

GDBInfo_s* IFFTRegister() {
  GDBInfo_s* info = nullptr;
  // The trap turns an error in registration into a null result. Open and create call this function
  // as well, so it must stay harmless to run repeatedly.
  IMPTrap([&] { info = GDBRegister(IFFT_FORMAT); });
  if (!info) return nullptr;
  info->SizeInfo = RawSizeInfo;
  info->Test = IFFTTestOpen;
  info->Open = IFFTOpen;
  info->Close = IFFTClose;
  info->Create = IFFTCreate;
  info->SegNext = IFFTSegNext;
  info->SegDescIO = IFFTSegDescIO;
  info->GetLayer = IFFTGetLayer;
  info->GetNextShapeId = IFFTGetNextShapeId;
  info->GetShape = IFFTGetShape;
  info->SetShape = IFFTSetShape;
  info->CreateShape = IFFTCreateShape;
  info->DeleteShape = IFFTDeleteShape;
  info->Sync = IFFTSync;
  info->CreateLayer = IFFTCreateLayer;
  info->GetVertices = IFFTGetVertices;
  info->SetVertices = IFFTSetVertices;
  info->GetRecord = IFFTGetRecord;
  info->SetRecord = IFFTSetRecord;
  info->AddField = IFFTAddField;
  info->GetProjectionInfo = IFFTGetProjectionInfo;
  std::strcpy(info->ShortName, "IFF");
  info->Description = "Laser-Scan IFF Text";
  // The capability flags are addressed as a row of integers starting at HasGeometry, with
  // positions counted from 1. Reordering the members of Caps would silently change which flags are
  // set here.
  int32_t* words = &info->Caps.HasGeometry;
  for (int w : {1, 3, 5, 7, 8, 9, 10, 15, 16, 17, 18, 19, 20, 21}) words[w - 1] = 1;
  for (int w : {6, 12, 14, 22, 23, 26}) words[w - 1] = 0;
  return info;
}
