// The writing half of the Survey of India driver: a new set as a directory
// of section files beside the named path, whose features are appended as
// they are set, the count in DATAFIL's header kept up after each.
#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/dvd/dvd.h"
#include "base/gdbfrmts/dvd/dvdfile.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// printf into a string, through the runtime's heap formatter.
template <class... A>
std::string Format(const char* format, A... values) {
  // The arguments go through printf's varargs, so a std::string has to be passed as c_str(). A
  // null result from the formatter becomes an empty string.
  HeapText text(HSPrintf(format, values...));
  return text ? text.get() : "";
}

// Writes at the tracked end of the section and moves that end on by the text's size, so successive
// calls lay lines one after another. A section without an open file is skipped and its end stays
// 0.
void Append(DVDOutFile* out, const std::string& text) {
  if (!out->fp) return;
  DKWrite(out->fp, text.data(), out->end, static_cast<int64_t>(text.size()));
  out->end += static_cast<int64_t>(text.size());
}

// Overwrites the count in place, so the field must keep the same 12 columns that
// WriteSectionHeader gave it; another width would run into the neighbouring columns. Until the
// header is written countPosition is -1 and nothing happens.
void WriteCount(DVDOutFile* out, int count) {
  if (!out->fp || out->countPosition < 0 || count <= 1) return;
  std::string field = Format("%12d", count);
  DKWrite(out->fp, field.data(), out->countPosition, static_cast<int64_t>(field.size()));
}

int CurrentYear() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t.tm_year + 1900;
}

// A null answer stands for a missing key; the helpers below turn it into their fallback.
const char* Meta(const DVDFileInfo* file, const char* key) { return FetchAuxEntry(file->metadata, key); }
std::string MetaOr(const DVDFileInfo* file, const char* key, const char* fallback) {
  const char* v = Meta(file, key);
  return v ? v : fallback;
}
// The fallback serves only a missing key: a value that is present but does not start with a number
// reads as 0.
int MetaInt(const DVDFileInfo* file, const char* key, int fallback) {
  const char* v = Meta(file, key);
  return v ? std::atoi(v) : fallback;
}
double MetaReal(const DVDFileInfo* file, const char* key, double fallback) {
  const char* v = Meta(file, key);
  return v ? std::atof(v) : fallback;
}
// An empty value also takes the fallback here, whereas MetaOr keeps an empty value as it is.
char FirstLetter(const DVDFileInfo* file, const char* key, char fallback) {
  const char* v = Meta(file, key);
  return v && *v ? *v : fallback;
}

// Writes the two lines that open a section, each 72 columns plus the newline, and notes where the
// line count sits so that WriteCount can replace it later.
void WriteSectionHeader(DVDFileInfo* file, DVDOutFile* out, const char* section) {
  Append(out, Format("%-60.60s%4d%8d\n", MetaOr(file, "Topo sheet number", "Unknown").c_str(),
                     MetaInt(file, "Edition number", 1), MetaInt(file, "Edition year", CurrentYear())));
  std::string second = Format("%7.7s  %6.6d   %6d", section, 1, 0);
  // The count follows the 24 columns built so far, and this must be computed while end still
  // points at the start of the second line. With a 73-byte first line, end is 73 and the count
  // lies at 97.
  out->countPosition = out->end + static_cast<int64_t>(second.size());
  // The count starts as 2, the header lines themselves.
  second += Format("%12d%6d%30.30s\n", 2, std::strstr(section, "DATA") ? 1 : 0, "");
  Append(out, second);
}

// Returns the section's line total, the two header lines included, as the other body writers do: 2
// + 2 = 4.
int WriteVolumeBody(DVDOutFile* out) {
  Append(out, Format("%6d%6d%6d%6d%6d%42.42s\n", 1, 1, 0, 0, 0, ""));
  Append(out, Format("%6d    %-50.50s%6d%6d\n", 1, "", 0, 0));
  return 4;
}

// The code is the position in the table counted from 1, so "secret" gives 3. The whole text must
// match, in any case; null or unknown text gives 0.
int SecurityCode(const char* text) {
  static const char* const kTexts[] = {"Restricted", "Restricted and for Defense Forces only", "Secret", "Top Secret"};
  for (int i = 0; text && i < 4; ++i)
    if (strcasecmp(text, kTexts[i]) == 0) return i + 1;
  return 0;
}

// Writes the general information from the metadata and the projection fields of the file record.
// The order of the lines is fixed, and a line added or dropped here must also change the constant
// in the returned total.
int WriteGeneralBody(DVDFileInfo* file, DVDOutFile* out) {
  std::vector<std::string> states;
  // The numbering must run without gaps from 1: with State_1 and State_3 but no State_2, only the
  // first is taken.
  for (int i = 1;; ++i) {
    const char* s = Meta(file, Format("State_%d", i).c_str());
    if (!s) break;
    states.push_back(s);
  }
  int scale = MetaInt(file, "Scale", 250000);
  Append(out,
         Format("%-60.60s %1d %9d\n",
                file->description.empty() ? "SOI Digital Topographic Data - ZYQ Qelvar" : file->description.c_str(),
                static_cast<int>(states.size()), scale));
  // The districts are collected while the state lines go out, because all state lines come before
  // the first district line. Each state line carries its number of districts, which is what ties
  // the later lines to their state.
  std::vector<std::vector<std::string>> districts(states.size());
  int districtCount = 0;
  for (size_t s = 0; s < states.size(); ++s) {
    for (int d = 1;; ++d) {
      // The key holds the state's full name, not its number, as in "Punjab_District_1"; here too
      // the first gap ends the list.
      const char* v = Meta(file, Format("%s_District_%d", states[s].c_str(), d).c_str());
      if (!v) break;
      districts[s].push_back(v);
    }
    districtCount += static_cast<int>(districts[s].size());
    Append(out, Format("%-68.68s%4d\n", states[s].c_str(), static_cast<int>(districts[s].size())));
  }
  for (const auto& list : districts)
    for (const std::string& d : list) Append(out, Format("%-72.72s\n", d.c_str()));
  Append(out, Format("%-60.60s        %4d\n", MetaOr(file, "Surveyed Year", "Unknown").c_str(),
                     SecurityCode(Meta(file, "Security Classification"))));
  // Control points are gathered before the next line is written, since that line states how many
  // there are. The raw list is walked because their labels are not known in advance.
  std::vector<std::pair<std::string, std::string>> controls;
  for (int i = 0; file->metadata && file->metadata[i]; ++i) {
    std::string entry = file->metadata[i];
    if (strncasecmp(entry.c_str(), "Control point", 13) != 0) continue;
    size_t colon = entry.find(':');
    if (colon == std::string::npos) continue;
    std::string label = entry.substr(0, colon);
    // "Control point" and one separator take 14 characters, so "Control point A1" leaves the label
    // "A1". A shorter key leaves an empty label.
    label = label.size() > 14 ? label.substr(14) : std::string();
    std::string value = entry.substr(colon + 1);
    controls.push_back({label, value});
  }
  // The real number scales with the map: 6.25 at 250000, 1.25 at 50000. The state name is filled
  // in only at scale 250000.
  Append(out,
         Format("%6d  %-4.4s  %-6.6s  %8.2f%6d%6d     %-25.25s\n", 1, file->projection, "METRES", 6.25 * scale / 250000,
                0, static_cast<int>(controls.size()), scale == 250000 && !states.empty() ? states[0].c_str() : ""));
  // Three reals of 24 columns fill the 72-column line exactly.
  Append(out,
         DVDExponentForm(file->centralLatitude) + DVDExponentForm(file->centralLongitude) + DVDExponentForm(0) + "\n");
  for (int i = 0; i < 2; ++i) Append(out, DVDExponentForm(0) + DVDExponentForm(0) + DVDExponentForm(0) + "\n");
  Append(out, Format("%12.2f%12.2f%48.48s\n", file->falseEasting, file->falseNorthing, ""));
  // A text such as "1d 30m" gives 1 and 30; parts that do not match leave their zeros.
  int degrees = 0, minutes = 0;
  if (const char* g = Meta(file, "Mean grid North alignment")) std::sscanf(g, "%dd %dm", &degrees, &minutes);
  Append(out,
         Format("%6.2f %1c%4d  %-6d%-24.24s%6d%6d%3d%3d  %1c  %-5.5s\n",
                MetaReal(file, "Magnetic variation from True North", 0),
                FirstLetter(file, "Magnetic variation E or W of True North", 'E'),
                MetaInt(file, "Annual change in magnetic variation", 0),
                MetaInt(file, "Year of magnetic variation", 1975), MetaOr(file, "Copyright", "(C) Copyright").c_str(),
                MetaInt(file, "Year of copyright", CurrentYear()), MetaInt(file, "Contour interval", 50), degrees,
                minutes, FirstLetter(file, "East or west of True North", 'E'), MetaOr(file, "Grid name", "").c_str()));
  // A missing key or any word other than the expected one counts as no; letter case does not
  // matter.
  auto yes = [&](const char* key, const char* word) {
    const char* v = Meta(file, key);
    return v && strcasecmp(v, word) == 0;
  };
  Append(out, Format("%-64.64s%2d  %1c  %1c\n", MetaOr(file, "Surveyor General", "Surveyor General of India").c_str(),
                     yes("Administrative boundary verification remark", "Verified") ? 1 : 0,
                     yes("Heights adjusted", "Yes") ? 'Y' : 'N', yes("Includes territorial water", "Yes") ? 'Y' : 'N'));
  Append(out, Format("%-72.72s\n", MetaOr(file, "Adjoining sheets(NW to E)", "X,X,X,X").c_str()));
  Append(out, Format("%-72.72s\n", MetaOr(file, "Adjoining sheets(SE to W)", "X,X,X,X").c_str()));
  Append(out, Format("%-72.72s\n", MetaOr(file, "Adjoining international sheets", "Y,Y,Y,Y,Y,Y,Y,Y,Y").c_str()));
  for (const auto& c : controls) {
    // The zeros stand in for numbers the entry lacks. A line is written even for an incomplete
    // entry, because the point has already been counted above.
    double lat = 0, lon = 0, x = 0, y = 0;
    std::sscanf(c.second.c_str(), "%lf %lf %lf %lf", &lat, &lon, &x, &y);
    Append(out, Format("%2.2s    %12.6f%12.6f      %12.2f%12.2f%12.12s\n", c.first.c_str(), lat, lon, x, y, ""));
  }
  // The 14 covers the two header lines and the twelve lines written whatever the metadata holds.
  // One state with two districts and three control points gives 3 + 1 + 2 + 14 = 20.
  return static_cast<int>(controls.size() + states.size()) + districtCount + 14;
}

// Lists the two-digit major codes named in the metadata, in ascending order. They are collected
// first because their number precedes them.
int WriteCatalogueBody(DVDFileInfo* file, DVDOutFile* out) {
  std::vector<std::pair<int, std::string>> codes;
  for (int code = 10; code <= 99; ++code)
    if (const char* name = Meta(file, Format("Major Code %d", code).c_str())) {
      std::string n = name;
      while (!n.empty() && n.back() == ' ') n.pop_back();
      codes.push_back({code, n});
    }
  Append(out, Format("%6d%6d%60.60s\n", 0, static_cast<int>(codes.size()), ""));
  for (const auto& c : codes) Append(out, Format("%2d      %-64.64s\n", c.first, c.second.c_str()));
  Append(out, Format("%8d%8d%8d%8d%40.40s\n", 0, 0, 0, 0, ""));
  // The 4 is the two header lines, the line with the number of codes and the closing line.
  return static_cast<int>(codes.size()) + 4;
}

// Relies on outFiles having the same order as kDVDSections. The pointer leads into the vector, so
// it would dangle if outFiles were resized; null means no such section, or a set without output
// records.
DVDOutFile* Section(DVDFileInfo* file, const char* name) {
  for (size_t i = 0; i < DVD_SECTION_COUNT && i < file->outFiles.size(); ++i)
    if (std::strcmp(kDVDSections[i], name) == 0) return &file->outFiles[i];
  return nullptr;
}

// The member read has to agree with the field's type; whatever is neither integer nor float is
// read as a double. A role no field plays (-1) or a null record gives the fallback.
double FieldReal(const GDBLayer_t* layer, const GDBField* record, int field, double fallback) {
  if (field < 0 || !record) return fallback;
  int type = GDBGetFieldType(layer, field);
  return type == GDB_FIELD_INTEGER ? record[field].i : type == GDB_FIELD_FLOAT ? record[field].f : record[field].d;
}

// Real values are cut toward zero, so 12.9 becomes 12.
int FieldInt(const GDBLayer_t* layer, const GDBField* record, int field, int fallback) {
  if (field < 0 || !record) return fallback;
  return GDBGetFieldType(layer, field) == GDB_FIELD_INTEGER
             ? record[field].i
             : static_cast<int>(FieldReal(layer, record, field, fallback));
}

}  // namespace

// Scales the value so that its first significant digit follows the point: 28.5 becomes 0.285 with
// exponent 2, written 0.285000000000000D+02 and padded on the left.
std::string DVDExponentForm(double value) {
  int exponent = 0;
  double mantissa = 0;
  // Zero has no logarithm, so it keeps mantissa 0 and exponent 0.
  if (value != 0) {
    // Rounding down, not toward zero, is what makes small values work: 0.05 has logarithm -1.3,
    // floored to -2, so the exponent is -1 and the mantissa 0.5.
    exponent = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
    mantissa = std::fabs(value) / std::pow(10.0, exponent);
    // Rounding to fifteen digits may reach 1.0: the exponent moves up.
    if (std::stod(Format("%.15f", mantissa)) >= 1.0) {
      // For 0.9999999999999999 the fifteen digits round to 1.000000000000000, so it is written as
      // 0.1 with exponent 1.
      ++exponent;
      mantissa /= 10;
    }
  }
  std::string digits = Format("%.15f", mantissa);  // "0.ddddddddddddddd"
  std::string text =
      std::string(value < 0 ? "-" : " ") + digits + Format("D%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return Format("%24s", text.c_str());
}

// Prepares the directory and opens the sections but writes no line yet; the headers wait for the
// first shape in DVDSetShape. The path "maps/k43.dat" leads to files such as
// "maps/k43/DATAFIL.dat".
FILE* DVDCreate(const char* path, int /*pixels*/, int /*lines*/, int /*channels*/, int /*dataType*/,
                const char* /*options*/) {
  std::string p = path ? path : "";
  size_t slash = p.find_last_of("/\\");
  std::string directory = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  // The name is tested after its extension is cut: "..." leaves "..", which would turn the parent
  // directory into the set, and ".dat" leaves nothing.
  if (base.empty() || base == "." || base == "..") return nullptr;
  // The set lives in a directory named after the file, beside it: never
  // anywhere the name does not lead.
  std::string set = directory + base;
  // A directory that already exists is used as it is; anything else found under that name ends the
  // creation.
  if (IMPIsDirectory(set.c_str())) {
  } else if (DKCheck(set.c_str())) {
    return nullptr;
  } else if (!IMPMkDirectory(set.c_str())) {
    return nullptr;
  }
  auto* file = new DVDFileInfo;
  file->outFiles.resize(DVD_SECTION_COUNT);
  for (size_t i = 0; i < DVD_SECTION_COUNT; ++i) {
    DVDOutFile& out = file->outFiles[i];
    out.name = set + "/" + kDVDSections[i] + (extension.empty() ? "" : "." + extension);
    const std::string section = kDVDSections[i];
    // All eight sections get a record, keeping the indexes in step with kDVDSections, but only
    // these four are opened. The null fp of the others makes the writing code pass over them.
    if (section != "VOLDTRY" && section != "GENINFO" && section != "DATACAT" && section != "DATAFIL") continue;
    IMPTrapHere([&] { out.fp = DKOpen(out.name.c_str(), DVD_FORMAT, "w+u"); });
  }
  // The first section's handle stands for the whole set: callers get it back, and later calls find
  // the record through it.
  file->handle = file->outFiles[0].fp;
  if (!file->handle) {
    // Without that handle the set cannot be found again, so the sections that did open are closed
    // before the record goes. It has not been put in the list yet.
    for (DVDOutFile& out : file->outFiles)
      if (out.fp) IMPTrapHere([&] { DKClose(out.fp); });
    delete file;
    return nullptr;
  }
  file->handleIsFile = 1;
  file->writable = 1;
  file->expectedLines = 0;
  DVDAddFile(file);
  return file->handle;
}

// Only a path to the VOLDTRY file removes the whole set; a path to another file removes just that
// file. A missing path or a directory answers 0.
int DVDDelete(const char* path) {
  if (!path || !DKCheck(path) || IMPIsDirectory(path)) return 0;
  std::string p = path;
  size_t slash = p.find_last_of("/\\");
  std::string directory = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  // The extension keeps its dot here, unlike in DVDCreate, so it can be appended to the section
  // names directly.
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  if (strcasecmp(base.c_str(), "VOLDTRY") != 0) return DKDelete(path);
  // Sections that do not exist are passed over, and the directory itself stays.
  for (const char* section : kDVDSections) {
    std::string one = directory + section + extension;
    if (DKCheck(one.c_str())) DKDelete(one.c_str());
  }
  return 1;
}

GDBLayer_t* DVDCreateLayer(FILE* fp, const char* name, const char* description, const char* /*options*/) {
  DVDFileInfo* file = DVDFindFile(fp);
  if (!file || !file->writable) return nullptr;
  // Shapes held back in earlier layers must be out before the new layer joins the list:
  // DVDSetShape writes the section headers only while the set has a single layer.
  for (GDBLayer_t* l : file->layers) GDBFlushCache(l);
  GDBLayer_t* layer = GDBLayerAlloc(fp);
  // Segments are numbered from 1 in order of creation.
  layer->nSegment = static_cast<int>(file->layers.size()) + 1;
  std::free(layer->pszName);
  layer->pszName = _HString(name ? name : "");
  std::free(layer->pszDescription);
  layer->pszDescription = _HString(description ? description : "");
  auto* info = new DVDLayerInfo;
  info->kind = -2;
  layer->pDriverData = info;
  layer->nFlags |= GDB_LAYER_WRITABLE;
  file->layers.push_back(layer);
  return layer;
}

// Accepts only fields that play a role in the records and answers 0 for other names. DVDSetShape
// later chooses the record kind from the roles noted here.
int DVDAddField(GDBLayer_t* layer, const char* name, int type, const GDBField* /*defaultValue*/) {
  DVDLayerInfo* info = DVDLayerOf(layer);
  if (!info || !DVDFindFile(layer->fp)->writable || !name) return 0;
  // Both spellings of a name lead to the same role. "Height" depends on the type: a double is the
  // real height, an integer the integer height, and any other type is refused.
  static const struct {
    const char* name;
    int role;
    int type;  // 0: any
  } kRoles[] = {{"MajorCode", DVD_MAJOR, 0},
                {"Major Code", DVD_MAJOR, 0},
                {"MinorCode", DVD_MINOR, 0},
                {"Minor Code", DVD_MINOR, 0},
                {"Orientation", DVD_ORIENTATION, 0},
                {"Angle", DVD_ANGLE, 0},
                {"Spot Height", DVD_REAL_HEIGHT, 0},
                {"SpotHeight", DVD_REAL_HEIGHT, 0},
                {"Line Height", DVD_REAL_HEIGHT, 0},
                {"LineHeight", DVD_REAL_HEIGHT, 0},
                {"Height", DVD_REAL_HEIGHT, GDB_FIELD_DOUBLE},
                {"Height", DVD_INT_HEIGHT, GDB_FIELD_INTEGER},
                {"Text", DVD_TEXT, 0},
                {"Justification", DVD_JUSTIFICATION, 0}};
  for (const auto& r : kRoles)
    if (strcasecmp(name, r.name) == 0 && (r.type == 0 || r.type == type)) {
      // The current field count serves as the new field's index, so this must run before the layer
      // counts the field. A second field for the same role replaces the first.
      info->roles[r.role] = layer->nFields;
      return 1;
    }
  return 0;
}

// Hands out ids from 0 and writes nothing; the record reaches the file in DVDSetShape.
int DVDCreateShape(GDBLayer_t* layer, int /*requested*/) {
  DVDLayerInfo* info = DVDLayerOf(layer);
  if (!info) IMPErrChar(177, IMP_ERROR, "file", layer ? fp2name(layer->fp) : "");
  return info->shapeCount++;
}

// Turns the shape into one header line and its data lines, appends them to DATAFIL and then raises
// the count there. Records lie in the order of the calls; the id serves only to recognise the
// first shape.
int DVDSetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  DVDLayerInfo* info = DVDLayerOf(layer);
  if (!info) IMPErrChar(177, IMP_ERROR, "file", layer ? fp2name(layer->fp) : "");
  DVDFileInfo* file = DVDFindFile(layer->fp);
  DVDOutFile* data = Section(file, "DATAFIL");
  if (!file->writable || !data || !shape) return 0;
  // The headers are written this late so that they can take in the metadata, description and
  // projection set since the file was created. Changes to these after the first shape do not alter
  // the lines already written. The test on end keeps the headers from being written twice.
  if (id == 0 && file->layers.size() == 1 && data->end == 0) {
    for (size_t i = 0; i < file->outFiles.size(); ++i) {
      DVDOutFile& out = file->outFiles[i];
      if (!out.fp) continue;
      const std::string section = kDVDSections[i];
      WriteSectionHeader(file, &out, kDVDSections[i]);
      int count = 2;
      if (section == "VOLDTRY") count = WriteVolumeBody(&out);
      if (section == "GENINFO") count = WriteGeneralBody(file, &out);
      if (section == "DATACAT") count = WriteCatalogueBody(file, &out);
      // The data section has only its header lines so far; from here on expectedLines is the
      // running total.
      if (section == "DATAFIL") file->expectedLines = 2;
      WriteCount(&out, count);
    }
  }
  const int* roles = info->roles;
  const GDBField* record = shape->pasRecord;
  int n = shape->nVertices;
  // A shape without vertices counts as done but leaves no record.
  if (n < 1) return 1;
  // Several vertices make a line (0), and a single one in a layer with a text field makes a text
  // (5). Other points start at 1, plus 1 for an orientation field and 2 for a height field, so 4
  // has both. The layer's fields decide this, not the values in the record.
  int kind;
  if (n > 1)
    kind = 0;
  else if (roles[DVD_TEXT] >= 0)
    kind = 5;
  else
    kind =
        1 + (roles[DVD_ORIENTATION] >= 0 ? 1 : 0) + (roles[DVD_REAL_HEIGHT] >= 0 || roles[DVD_INT_HEIGHT] >= 0 ? 2 : 0);
  int major = FieldInt(layer, record, roles[DVD_MAJOR], 10);
  // The default minor code differs for lines (2200) and everything else (2100).
  int minor = FieldInt(layer, record, roles[DVD_MINOR], kind == 0 ? 2200 : 2100);
  double orientation = FieldReal(layer, record, roles[DVD_ORIENTATION], 0);
  // The real height wins when the layer has both; the text branch below prefers the integer one.
  double height = roles[DVD_REAL_HEIGHT] >= 0 ? FieldReal(layer, record, roles[DVD_REAL_HEIGHT], 0)
                                              : FieldReal(layer, record, roles[DVD_INT_HEIGHT], 0);
  const GDBVertex* v = shape->pasVertices;
  std::string text;
  int lines = 1;
  if (kind == 0) {
    text = Format("%6d%6d%6d%8.2f%6d%6d%6d%12.2f%12.2f    \n", major, minor, kind, height, n, 0, 0, 0.0, 0.0);
    for (int i = 0; i < n; ++i) {
      text += Format("%12.2f%12.2f", v[i].x, v[i].y);
      // Three vertices of 24 columns fill a line, and the last vertex closes a shorter one. Seven
      // vertices break after the third, sixth and seventh, so with the header line the record has
      // 4 lines.
      if (i % 3 == 2 || i == n - 1) {
        text += "\n";
        ++lines;
      }
    }
  } else if (kind == 5) {
    const char* s = roles[DVD_TEXT] >= 0 && record && record[roles[DVD_TEXT]].s ? record[roles[DVD_TEXT]].s : "";
    int length = static_cast<int>(std::strlen(s));
    // The text has a single 72-column line, and the header must state the length actually written.
    if (length > 72) length = 72;
    int justification = 0;
    if (roles[DVD_JUSTIFICATION] >= 0) {
      justification = FieldInt(layer, record, roles[DVD_JUSTIFICATION], 0);
    } else if (roles[DVD_TEXT] >= 0) {
      // Without a justification field, the text field's display format decides: one that starts
      // with a number of zero or more, as "12s", gives 1; "-12s" or no leading number gives 0.
      const char* f = GDBGetFieldFormat(layer, roles[DVD_TEXT]);
      char* end = nullptr;
      long number = f ? std::strtol(f, &end, 10) : -1;
      justification = f && end != f && number >= 0 ? 1 : 0;
    }
    // Here the height fields give the size of the text, a whole number with 7 as default; a real
    // height is cut toward zero.
    int textHeight = roles[DVD_INT_HEIGHT] >= 0 ? FieldInt(layer, record, roles[DVD_INT_HEIGHT], 7)
                     : roles[DVD_REAL_HEIGHT] >= 0
                         ? static_cast<int>(FieldReal(layer, record, roles[DVD_REAL_HEIGHT], 7))
                         : 7;
    // A text has its position in the header line, unlike the other points, whose coordinates
    // follow on the second line.
    text = Format("%6d%6d%6d%8.2f%6d%6d%6d%12.2f%12.2f    \n", major, minor, kind,
                  FieldReal(layer, record, roles[DVD_ANGLE], 0), length, justification, textHeight, v[0].x, v[0].y);
    text += Format("%-72.*s\n", length, s);
    lines = 2;
  } else {
    // The position columns stay zero because the coordinates go on the next line, padded with
    // blanks to 72 columns for each kind.
    text = Format("%6d%6d%6d%8.2f%6d%6d%6d%12.2f%12.2f    \n", major, minor, kind, 0.0, 1, 0, 0, 0.0, 0.0);
    if (kind == 1) text += Format("%12.2f%12.2f%48.48s\n", v[0].x, v[0].y, "");
    if (kind == 2) text += Format("%12.2f%12.2f%12.2f%36.36s\n", v[0].x, v[0].y, orientation, "");
    if (kind == 3) text += Format("%12.2f%12.2f%12.2f%36.36s\n", v[0].x, v[0].y, height, "");
    // Orientation comes before height when both are present.
    if (kind == 4) text += Format("%12.2f%12.2f%12.2f%12.2f%24.24s\n", v[0].x, v[0].y, orientation, height, "");
    lines = 2;
  }
  Append(data, text);
  // The seven-vertex line above would raise a fresh total from 2 to 6, and the count in the header
  // is overwritten at once.
  file->expectedLines += lines;
  WriteCount(data, file->expectedLines);
  return 1;
}

// Changes only the file record; the values reach GENINFO when the first shape triggers the
// headers, so this has to be called before that.
int DVDSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  DVDFileInfo* file = layer ? DVDFindFile(layer->fp) : nullptr;
  if (!file) IMPErrChar(177, IMP_ERROR, "file", layer ? fp2name(layer->fp) : "");
  char name[20] = {};
  DecodeGeosys(projection->geosys, name);
  bool lambert = std::strncmp(name, "LCC", 3) == 0, polyconic = std::strncmp(name, "PC", 2) == 0;
  if (!lambert && !polyconic)
    IMPError(-1, IMP_ERROR, "%s %s. %s.\n", "@DVDInvalidProjection:Invalid projection string:", name,
             "@DVDValidProjectionNames:DVD only supports Polyconic and Lambert Conical Orthomorphic");
  // Empty units are accepted; otherwise the first five letters must spell metre or meter, in any
  // case.
  if (projection->grid_units[0] && strncasecmp(projection->grid_units, "METRE", 5) != 0 &&
      strncasecmp(projection->grid_units, "METER", 5) != 0)
    IMPError(-1, IMP_ERROR, "%s", "@DVDInvalidProjectionUnit:Meters is the only valid projection unit for DVD");
  if (lambert) {
    // Four letters and the terminator fill the five-character array exactly, so no longer name
    // would fit.
    std::strcpy(file->projection, "LAMB");
  } else {
    std::strcpy(file->projection, "POLY");
    file->centralLatitude = projection->parms[3];
    file->centralLongitude = projection->parms[2];
    file->falseEasting = projection->parms[6];
    file->falseNorthing = projection->parms[7];
  }
  return 1;
}
