// Georeferencing, projections, descriptions and metadata of raw files,
// kept as entries of the side file.
#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawinternal.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

using namespace rawengine;

namespace {

// A coordinate without a fractional part is written as an integer.
std::string Number(double v) {
  double whole = 0;
  // Whole values such as 500000 give "500000", while 0.5 takes the exponent form, padded on the
  // left to 24 characters. The test against 0 turns a negative zero into plain 0, which would
  // otherwise be written as "-0".
  if (std::modf(v, &whole) == 0.0 && std::fabs(v) < 1e15) return MkName("%.0f", v == 0 ? 0.0 : v);
  return MkName("%24.14E", v);
}

// Values are single lines of the side file: a line break in a caller's
// text would start an entry of its own.
std::string OneLine(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

// Stores one side file entry and marks the entries as changed. Every value written by this engine
// part passes through here, so OneLine keeps each on its own line. SetAuxEntry answers the list to
// go on with, hence the assignment back to the record.
void Set(RawFileInfo* r, const char* key, const std::string& value) {
  r->entries = SetAuxEntry(r->entries, key, OneLine(value.c_str()).c_str());
  r->entriesChanged = 1;
}

// The first 16 characters of a georeferencing text, terminated.
void CopyUnits(char* out, const char* value) {
  // strncpy leaves the text without a terminator when the value has 16 characters or more, so the
  // last byte is set by hand. The target must hold 17 bytes.
  std::strncpy(out, value, 16);
  out[16] = '\0';
}

// Georeferencing as callers see it: the upper left corner and a signed pixel size. The side file
// keeps two corners instead, and ReadGeoref and WriteGeoref convert between the two forms.
struct Georef {
  char units[20];
  double upperLeftX, upperLeftY, pixelWidth, pixelHeight;
};

// Starts from plain pixel coordinates (origin 0, size 1) and replaces whatever the entries give,
// so a file with no entries still gets usable values.
void ReadGeoref(const RawFileInfo* r, Georef* g) {
  std::strcpy(g->units, "PIXEL");
  g->upperLeftX = g->upperLeftY = 0;
  g->pixelWidth = g->pixelHeight = 1;
  if (const char* v = FetchAuxEntry(r->entries, "MapUnits")) CopyUnits(g->units, v);
  if (const char* v = FetchAuxEntry(r->entries, "UpLeftX")) g->upperLeftX = std::atof(v);
  if (const char* v = FetchAuxEntry(r->entries, "UpLeftY")) g->upperLeftY = std::atof(v);
  // The pixel size is the distance between the corners divided by the image size, so the upper
  // left corner must have been read before. With 100 pixels, UpLeftX 500000 and LoRightX 503000
  // the width is 30. A lower right Y below the upper left one gives a negative height.
  if (const char* v = FetchAuxEntry(r->entries, "LoRightX"))
    g->pixelWidth = (std::atof(v) - g->upperLeftX) / (r->pixels > 0 ? r->pixels : 1);
  if (const char* v = FetchAuxEntry(r->entries, "LoRightY"))
    g->pixelHeight = (std::atof(v) - g->upperLeftY) / (r->lines > 0 ? r->lines : 1);
}

// Writes the corners from which ReadGeoref derives the pixel size again. With 100 pixels of width
// 30 from 500000, LoRightX becomes 503000. The result depends on the record's pixels and lines,
// which must already be set.
void WriteGeoref(RawFileInfo* r, const char* units, double upperLeftX, double pixelWidth, double upperLeftY,
                 double pixelHeight) {
  Set(r, "MapUnits", units ? units : "");
  Set(r, "UpLeftX", Number(upperLeftX));
  Set(r, "UpLeftY", Number(upperLeftY));
  Set(r, "LoRightX", Number(r->pixels * pixelWidth + upperLeftX));
  Set(r, "LoRightY", Number(r->lines * pixelHeight + upperLeftY));
}

// The key prefix of an object's metadata entries.
std::string MetadataPrefix(int layerType, int object) {
  // The underscore after the object number ends the prefix, so that the entries of object 1 are
  // not taken for those of object 12.
  const char* code = GDBLayerTypeToShortName(layerType);
  if (code) return MkName("METADATA_%s_%d_", code, object);
  return MkName("METADATA_%d_%d_", layerType, object);
}

}  // namespace

// Reads the georeferencing when func is 0 and writes it otherwise. Answers the code DecodeGeosys
// gives for the units text, or 0 for an unknown handle or after a trapped error.
int RawGeorefIO(FILE* fp, int func, char* units, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                double* pixelHeight) {
  // Find answers an unknown handle quietly with 0; Known alone would raise a parameter error.
  if (!Find(fp)) return 0;
  int code = 0;
  if (!IMPTrap([&] {
        RawFileInfo* r = Known(fp, 11, "fp");
        if (func == 0) {
          Georef g;
          ReadGeoref(r, &g);
          // The caller's buffer needs room for 16 characters and the terminator.
          if (units) std::strcpy(units, g.units);
          if (upperLeftX) *upperLeftX = g.upperLeftX;
          if (upperLeftY) *upperLeftY = g.upperLeftY;
          if (pixelWidth) *pixelWidth = g.pixelWidth;
          if (pixelHeight) *pixelHeight = g.pixelHeight;
        } else {
          // Null pointers are allowed when writing: the origin then defaults to 0 and the pixel
          // size to 1.
          WriteGeoref(r, units, upperLeftX ? *upperLeftX : 0, pixelWidth ? *pixelWidth : 1,
                      upperLeftY ? *upperLeftY : 0, pixelHeight ? *pixelHeight : 1);
        }
        // After a read, units already holds the file's text, so the same line serves both
        // directions. When units is null the empty text is decoded, whatever the file says.
        code = DecodeGeosys(units ? units : "", nullptr);
      }))
    return 0;
  return code;
}

// Carries the same corner entries as RawGeorefIO, plus the projection parameters in "ProjParms".
// Answers the code of the geosys text, or 0 when the handle is unknown, the projection is null or
// an error was trapped.
int RawProjectionIO(FILE* fp, int func, ProjInfo_t* projection) {
  if (!Find(fp) || !projection) return 0;
  int code = 0;
  if (!IMPTrap([&] {
        RawFileInfo* r = Known(fp, 11, "fp");
        if (func == 0) {
          // The record is initialised before anything is filled in, and the parameters come last,
          // so a file without a "ProjParms" entry leaves them as InitProjInfo set them.
          InitProjInfo(projection, 3);
          Georef g;
          ReadGeoref(r, &g);
          std::strcpy(projection->geosys, g.units);
          projection->ul_x = g.upperLeftX;
          projection->ul_y = g.upperLeftY;
          projection->pixel_x = g.pixelWidth;
          projection->pixel_y = g.pixelHeight;
          if (const char* v = FetchAuxEntry(r->entries, "ProjParms")) ProjParms2Info(v, projection);
        } else {
          WriteGeoref(r, projection->geosys, projection->ul_x, projection->pixel_x, projection->ul_y,
                      projection->pixel_y);
          // The parameter text belongs to this function and is freed here, after Set has copied it
          // into the entry.
          char* parms = ProjInfo2Parms(projection);
          Set(r, "ProjParms", parms ? parms : "");
          std::free(parms);
        }
        code = DecodeGeosys(projection->geosys, nullptr);
      }))
    return 0;
  return code;
}

// Projection of a vector layer, from entries that carry its segment number, such as
// "Vector-3-MapUnits". Without a stored units text the extents of the shapes decide between metres
// and degrees.
int RawGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  FILE* fp = layer ? layer->fp : nullptr;
  if (!fp || !Find(fp) || !projection) return 0;
  int code = 0;
  if (!IMPTrap([&] {
        Geosys2ProjInfo(projection, "METER", 0, 0, 1, -1);
        const int n = layer->nSegment;
        RawFileInfo* r = Known(fp, 11, "fp");
        bool found = false;
        if (const char* v = FetchAuxEntry(r->entries, MkName("Vector-%d-MapUnits", n))) {
          CopyUnits(projection->geosys, v);
          found = true;
        }
        if (const char* v = FetchAuxEntry(r->entries, MkName("Vector-%d-ProjParms", n))) ProjParms2Info(v, projection);
        if (!found) {
          GDBVertex low{0, 0, 0}, high{0, 0, 0};
          GDBCalcExtents(layer, &low, &high);
          // The guess needs ordered extents that are not all zero, since zeros would also pass the
          // degree test. The limits leave one degree beyond 180 and 90: shapes from -10 to 40 and
          // 35 to 60 count as degrees, while coordinates near 500000 stay "METER".
          const bool known = low.x <= high.x && low.y <= high.y;
          const bool zero = std::fabs(low.x) < 1e-7 && std::fabs(low.y) < 1e-7 && std::fabs(high.x) < 1e-7 &&
                            std::fabs(high.y) < 1e-7;
          if (known && !zero && low.x > -181 && high.x < 181 && low.y > -91 && high.y < 91) {
            DebugOver(1, "<RawGetProjectionInfo(%s): range indicates this is likely lat/long dataset>\n", fp2name(fp));
            Geosys2ProjInfo(projection, "LONG D0", 0, 0, 1, -1);
          }
        }
        code = DecodeGeosys(projection->geosys, projection->geosys);
      }))
    return 0;
  return code;
}

// Stores the units and parameters that RawGetProjectionInfo looks for. The corner and pixel size
// of the projection are not kept for a layer.
int RawSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  FILE* fp = layer ? layer->fp : nullptr;
  if (!fp || !Find(fp) || !projection) return 0;
  return IMPTrap([&] {
    RawFileInfo* r = Known(fp, 11, "fp");
    const int n = layer->nSegment;
    Set(r, MkName("Vector-%d-MapUnits", n), projection->geosys);
    char* parms = ProjInfo2Parms(projection);
    Set(r, MkName("Vector-%d-ProjParms", n), parms ? parms : "");
    std::free(parms);
  });
}

// Reads or writes the text of one channel. An unknown handle is an error inside the trap, so the
// answer is then 0 and the text stays as it was.
int RawChanDescIO(FILE* fp, int func, int channel, char* text) {
  return IMPTrap([&] {
    RawFileInfo* r = Known(fp, 11, "fp");
    const char* key = MkName("ChanDesc-%d", channel);
    if (func == 0) {
      // A channel without an entry reads as a translated placeholder, where RawSegDescIO gives an
      // empty text. snprintf cuts a long description to the agreed buffer size.
      const char* v = FetchAuxEntry(r->entries, key);
      if (text)
        std::snprintf(text, GDB_DESCRIPTION_SIZE, "%s",
                      v ? v : NLSLookup("@ContentsNotSpecified:Contents Not Specified"));
    } else {
      Set(r, key, text ? text : "");
    }
  });
}

// Like RawChanDescIO, but the key holds both layer type and segment number. The answer is 0 even
// after a trapped error.
int RawSegDescIO(FILE* fp, int func, int layerType, int segment, char* text) {
  IMPTrap([&] {
    RawFileInfo* r = Known(fp, 11, "fp");
    const char* key = MkName("SegDesc-%d-%d", layerType, segment);
    if (func == 0) {
      const char* v = FetchAuxEntry(r->entries, key);
      if (text) std::snprintf(text, GDB_DESCRIPTION_SIZE, "%s", v ? v : "");
    } else {
      Set(r, key, text ? text : "");
    }
  });
  return 0;
}

// Reading collects the object's entries into a new list that the caller owns. Writing replaces the
// object's whole metadata with the given list and answers null, as a failed read does.
StringList RawMetaDataIO(FILE* fp, int func, int layerType, int object, StringList list) {
  StringList result = nullptr;
  // Releases a partly filled list if an error ends the collecting; keep is set once the list is
  // complete.
  struct Owner {
    StringList* list;
    bool keep = false;
    ~Owner() {
      if (!keep) DestroyStringList(*list);
    }
  } owner{&result};
  if (!IMPTrap([&] {
        RawFileInfo* r = Known(fp, 11, "fp");
        const std::string prefix = MetadataPrefix(layerType, object);
        if (func != 0) {
          // Old entries go first, so names absent from the new list disappear. Set marks the
          // changes it makes itself; the count compared below catches a write that only deletes,
          // such as one with an empty list.
          const int before = CountStringList(r->entries);
          r->entries = DeleteAuxEntries(r->entries, (prefix + "*").c_str(), nullptr, 0);
          for (int i = 0; list && list[i]; ++i) {
            // The name ends at the first colon and the value begins after the blank that follows:
            // "A: 5" gives "A" and "5". The test of colon[1] keeps the pointer from passing the
            // end of a text that stops at the colon.
            const char* colon = std::strchr(list[i], ':');
            if (!colon) continue;
            std::string name(list[i], static_cast<size_t>(colon - list[i]));
            // A name that would make the full key longer than 511 characters is left out without
            // an error.
            if (prefix.size() + name.size() > 511) continue;
            const char* value = colon[1] ? colon + 2 : colon + 1;
            Set(r, (prefix + name).c_str(), value);
          }
          if (CountStringList(r->entries) != before) r->entriesChanged = 1;
          return;
        }
        if (list) Debug("Expected NULL input string list to RawMetaDataIO\n");
        // The prefix is matched in any letter case and cut off, so callers get "name: value"
        // without knowing how the side file stores it.
        for (int i = 0; r->entries && r->entries[i]; ++i)
          if (strncasecmp(r->entries[i], prefix.c_str(), prefix.size()) == 0)
            result = AddStringToList(result, r->entries[i] + prefix.size());
        if (!result) result = DuplicateStringList(nullptr);
      }))
    return nullptr;
  owner.keep = true;
  return func == 0 ? result : nullptr;
}

// Adds a reference to a colour table when the metadata of object 1 of layer type 2 is read;
// segment 3 gives "gdb:{PCT:3}". The reference exists in the returned list only, not in the side
// file.
StringList RawMetaDataIOWithPCT(FILE* fp, int func, int layerType, int object, StringList list) {
  StringList result = RawMetaDataIO(fp, func, layerType, object, list);
  if (func == 0 && layerType == 2 && object == 1 && result) {
    int segment = GDBSegNext(fp, 171, 0);
    if (segment > 0) result = SetAuxEntry(result, "DEFAULT_PCT_REF", MkName("gdb:{PCT:%d}", segment));
  }
  return result;
}
