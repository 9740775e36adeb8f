// ogdilink: data served through the OGDI client library, named by gltp:
// URLs, read as one raster of its Matrix layers and as vector layers of
// its Area, Line, Point and Text layers. The stub driver of the format
// loads this module and calls its one entry, OGDIFullRegister.
#include <ecs.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/deferredstubs.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/cchcache.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "gdbfrmtsdyn/ogdi/ogdiobject.h"
#include "gdbfrmtsdyn/ogdi/ogdiproj.h"

namespace {

constexpr int kFormat = 118;

// Family codes start at 1, so the table is read at family minus one and its order must follow the
// ecs_Family values. A code outside 1 to 10 gives "Unknown" instead of reading past the table.
const char* FamilyName(int family) {
  static const char* const kNames[] = {"Area", "Line", "Point", "Matrix", "Image",
                                       "Text", "Edge", "Face",  "Node",   "Ring"};
  return family >= 1 && family <= 10 ? kNames[family - 1] : "Unknown";
}

// Same indexing as FamilyName. The text ends up in file names, channel descriptions and segment
// descriptions, so for the six layer families it has to stay in a form SplitSuffix can take apart
// again.
const char* FamilySuffix(int family) {
  static const char* const kSuffixes[] = {
      "::Area:", "::Line:", "::Point:", "::Matrix:", "::Image:", "::Text:", "::Edge", "::Face", "::Node", "::Ring"};
  return family >= 1 && family <= 10 ? kSuffixes[family - 1] : "";
}

// Decides which catalogue entries become vector layers in OpenOnce and which names get "(*)" in
// SelectLayer. Matrix entries become raster channels instead.
bool IsVectorFamily(int family) { return family == Area || family == Line || family == Point || family == Text; }

// One layer as the server lists it. The name is the very text sent back in a selection, so the
// "@prefix" part must stay in it.
struct Entry {
  int family = 0;
  std::string name;    // with "@" and the prefix when the server groups layers
  std::string prefix;  // "" when none
};

// What the driver knows of a vector layer beyond its GDBLayer_t. Entry i of OgdiFile::links
// describes OgdiFile::layers[i], which is segment i + 1 for callers.
struct LayerLink {
  int family = 0;
  std::string name;
  int position = 0;  // in the catalogue
  bool loaded = false;
  // Id of the object the scan read last, -1 before the first. OGDIGetNextShapeId goes on without a
  // rewind only when the caller's previous id equals it.
  int lastId = -1;
  GDBShape* kept = nullptr;  // the shape of lastId, until handed out
  int added = 0;             // fields added by the plug-in (RingStart, TextString)
};

// State of one open data set. Several files may share one client, and the client has just one
// region, one layer selection and one read position, so the region and selection kept here are
// this file's belief about the client and hold only while SelectorOf(client) names this file.
struct OgdiFile {
  OgdiFile* next = nullptr;
  FILE* handle = nullptr;
  int client = -1;
  std::vector<Entry> catalogue;
  // Stays 512 by 512 for a data set without Matrix layers, because OpenOnce computes a size only
  // when there are rasters.
  int width = 512, height = 512;
  std::vector<int> rasters;  // catalogue positions of the Matrix layers
  // Holds the georeferencing from the open onwards; the projection proper is filled in by
  // FetchProjection at the first request.
  ProjInfo_t projection{};
  bool projectionFetched = false, projectionFailed = false;
  // A thousandth of the pixel width. It has to be recomputed through Tolerance whenever the
  // region's resolution changes.
  double tolerance = 0;
  // region is the extent and pixel size of the whole data set; sent is the one last given to the
  // client, which may be a raster window or a query window.
  ecs_Region region{}, sent{};
  bool regionSent = false;
  // Catalogue position of the client's current layer, or -1 to make the next SelectLayer select
  // again.
  int selected = -1;
  // True while the client's read position belongs to an OGDIGetNextShapeId scan that can be
  // continued.
  bool scanning = false;
  std::string selection;
  int selectionFamily = 0;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  std::vector<LayerLink> links;
  CCHCache* cache = nullptr;  // shapes of the last spatial query, by id
  std::string name;
};

OgdiFile* gFiles = nullptr;

// The one shared client and what was learned of it.
int gClient = -1;
std::string gClientURL;
std::string gProjectionText;
// The client gProjectionText was asked of, so that files sharing a client ask the server once; -1
// when there is no text to reuse.
int gProjectionClient = -1;
bool gExitHook = false;
// Running number of the object read last, handed to OGDIShapeId together with the object. It is
// set to -1 where a scan starts, so the first object counts as 0.
int gSequence = -1;

// Which file made the last selection on each client: a file sharing the
// client with another must select again before it reads.
struct Selector {
  int client;
  OgdiFile* file;
};
std::vector<Selector> gSelectors;

// A successful Promote leaves the file of this handle at the head of gFiles, which is why the head
// is returned. The order of the list therefore changes with use, and a null handle or one not in
// the list gives null.
OgdiFile* Find(FILE* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

// Gives the slot itself, so that callers can read and assign it. The reference points into
// gSelectors and lasts only until another client is added. Slots are never removed; DestroyClient
// just empties the pointer.
OgdiFile*& SelectorOf(int client) {
  for (Selector& s : gSelectors)
    if (s.client == client) return s.file;
  gSelectors.push_back({client, nullptr});
  return gSelectors.back().file;
}

// A failed call ends the operation through the error trap.
ecs_Result* Check(ecs_Result* r) {
  // Error code 1 is a failure here. Code 2 passes through, so the readers of cln_GetNextObject
  // test for it first and take it as the end of the objects.
  if (!r) IMPError(-1, IMP_ERROR, "%s", "OGDI call gave no result.");
  if (r->error == 1) IMPError(-1, IMP_ERROR, "%s", r->message ? r->message : "OGDI error");
  return r;
}

// Looks at the files still linked in gFiles, so a file that is going away must be unlinked before
// this is asked on its behalf.
bool ClientInUse(int client) {
  for (OgdiFile* f = gFiles; f; f = f->next)
    if (f->client == client) return true;
  return false;
}

// The selector is emptied because a client number may be given out again, and a later file on the
// same number must not be taken for the one that selected last.
void DestroyClient(int client) {
  Debug("cln_DestroyClient(%d)\n", client);
  cln_DestroyClient(client);
  for (Selector& s : gSelectors)
    if (s.client == client) s.file = nullptr;
}

// Runs at process exit. The shared client outlives its last file so that the next open can reuse
// it, which leaves it to be destroyed here; one that an open file still uses is left alone.
void AtExit() {
  if (gClient >= 0 && !ClientInUse(gClient)) cln_DestroyClient(gClient);
  gClient = -1;
  gClientURL.clear();
  gProjectionText.clear();
}

// ---- URLs ---------------------------------------------------------------------------------

struct Suffix {
  const char* keyword;
  int family;
};
constexpr Suffix kSuffixes[] = {{"::area:", Area},   {"::line:", Line},     {"::text:", Text},
                                {"::point:", Point}, {"::matrix:", Matrix}, {"::image:", Image}};

// Splits a layer suffix off the URL: the family, or 0 when none.
int SplitSuffix(std::string* url, std::string* layer) {
  for (size_t at = url->find("::"); at != std::string::npos; at = url->find("::", at + 1))
    for (const Suffix& s : kSuffixes)
      if (strncasecmp(url->c_str() + at, s.keyword, std::strlen(s.keyword)) == 0) {
        *layer = url->substr(at + std::strlen(s.keyword));
        url->erase(at);
        return s.family;
      }
  return 0;
}

bool Starts(const std::string& text, const char* lead) {
  return strncasecmp(text.c_str(), lead, std::strlen(lead)) == 0;
}

// A server on another machine: "gltp://host/driver/path". A local path
// after the driver may hold "//" of its own ("gltp:/adrg//data").
bool IsRemote(const std::string& url) { return Starts(url, "gltp://"); }

// Where the driver part of the URL's path starts and how long it is:
// after "gltp:" and, for a remote URL, after its host.
void DriverSpan(const std::string& url, size_t* at, size_t* length) {
  size_t from = 5;  // past "gltp:"
  if (IsRemote(url)) {
    from = url.find('/', 7);
    if (from == std::string::npos) from = url.size();
  }
  *at = url.find_first_not_of('/', from);
  if (*at == std::string::npos) *at = url.size();
  // The driver ends at the next slash or at the end of the URL. In "gltp:/adrg//data" it starts at
  // 6 and ends at 10, and the double slash stays with the path.
  const size_t end = url.find('/', *at);
  *length = (end == std::string::npos ? url.size() : end) - *at;
}

std::string DriverOf(const std::string& url) {
  size_t at = 0, length = 0;
  DriverSpan(url, &at, &length);
  return url.substr(at, length);
}

// The URL as the client library takes it: its drivers are files named in
// lower case, and a converted local path names them in upper case.
std::string ServerURL(std::string url) {
  size_t at = 0, length = 0;
  DriverSpan(url, &at, &length);
  // Only the driver's letters change, since the path after it may name files on a system that
  // tells case apart. The unsigned char cast keeps tolower defined for bytes above 127.
  for (size_t k = at; k < at + length; ++k)
    url[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(url[k])));
  return url;
}

// ---- the catalogue --------------------------------------------------------------------------

// Entries without a prefix first, then by prefix and by the whole text,
// both without case; a new entry goes after its equals.
void Insert(std::vector<Entry>* list, Entry e) {
  // True for an element that has to stand behind the new one; inserting before the first such
  // element keeps the list sorted. An unprefixed "roads" therefore goes ahead of "rivers@east",
  // because the missing prefix is compared before the names.
  auto after = [&](const Entry& a) {
    if (a.prefix.empty() != e.prefix.empty()) return !a.prefix.empty();
    const int byPrefix = strcasecmp(a.prefix.c_str(), e.prefix.c_str());
    if (byPrefix != 0) return byPrefix > 0;
    return strcasecmp(a.name.c_str(), e.name.c_str()) > 0;
  };
  auto at = std::find_if(list->begin(), list->end(), after);
  list->insert(at, std::move(e));
}

// The elements of a list text; an empty vector for an absent text.
std::vector<std::string> Elements(const char* text) {
  std::vector<std::string> out;
  if (!text) return out;
  // ecs_SplitList takes a char pointer that is not const, so it works on a private copy and the
  // caller's text stays untouched.
  std::string copy = text;
  int count = 0;
  char** items = nullptr;
  if (ecs_SplitList(&copy[0], &count, &items) != 1 || !items) return out;
  // The strings are copied out before the item array is freed. A text that cannot be split gives
  // an empty vector, the same as an absent one.
  for (int i = 0; i < count; ++i) out.emplace_back(items[i]);
  std::free(items);
  return out;
}

void AddNames(std::vector<Entry>* list, const std::string& names, int family, const std::string& prefix) {
  for (const std::string& n : Elements(names.c_str())) {
    Entry e;
    e.family = family;
    e.prefix = prefix;
    // A layer "lake" in the group "east" becomes "lake@east", which is the name selections send to
    // the server and descriptions show.
    e.name = prefix.empty() ? n : n + "@" + prefix;
    Insert(list, std::move(e));
  }
}

// Fills the catalogue from the server's dictionary. The layout of that text depends on the driver,
// so the driver's name first picks one of the layouts below. Insert sorts as it goes, so catalogue
// positions, and with them channel and segment numbers, do not depend on the order within the
// server's answer.
void BuildCatalogue(OgdiFile* f, const std::string& url) {
  const std::string driver = DriverOf(url);
  struct Kind {
    const char* lead;
    int kind;
  };
  enum { kShape, kSkeleton, kFirstMatrix, kAllMatrix, kNothing, kGrouped };
  static const Kind kKinds[] = {{"shapefile", kShape},   {"shp", kShape},           {"skeleton", kSkeleton},
                                {"mrsid", kFirstMatrix}, {"geotiff", kFirstMatrix}, {"cwogdi", kGrouped},
                                {"vrf", kGrouped},       {"vpf", kNothing},         {"lanthry", kGrouped},
                                {"dted", kAllMatrix},    {"adrg", kAllMatrix},      {"rpf", kAllMatrix}};
  int kind = -1;
  // A match on the lead is enough, so a driver whose name goes on after "dted" is read as dted. No
  // lead in the table is the beginning of another, so the order of the rows does not matter.
  for (const Kind& k : kKinds)
    if (Starts(driver, k.lead)) {
      kind = k.kind;
      break;
    }
  if (kind < 0) {
    IMPError(177, IMP_ERROR, "URL `%s' uses an unknown driver.\n", url.c_str());
    return;
  }
  char request[16];
  // The vrf driver is asked for "cat_list", which fits the 16 bytes; the rest pass the same buffer
  // with nothing in it.
  std::snprintf(request, sizeof request, "%s", Starts(driver, "vrf") ? "cat_list" : "");
  ecs_Result* r = cln_UpdateDictionary(f->client, request);
  // A dictionary that cannot be had is no error at this point: the catalogue stays empty and the
  // open goes on without layers.
  if (!r || r->error != 0 || ECSRESULTTYPE(r) != AText || !ECSTEXT(r)) return;
  const std::vector<std::string> elements = Elements(ECSTEXT(r));
  for (size_t i = 0; i < elements.size(); ++i) {
    const std::string& element = elements[i];
    switch (kind) {
      case kShape: {
        static const int kFamilies[] = {Area, Line, Point, Text};
        // The place in the list gives the family: the first four elements hold the Area, Line,
        // Point and Text names, and further ones are ignored.
        if (i < 4) AddNames(&f->catalogue, element, kFamilies[i], "");
        break;
      }
      case kSkeleton: {
        static const int kFamilies[] = {Matrix, Area, Line, Point, Text};
        if (i >= 5) break;
        // Here Matrix comes first in the family order. Names that begin with "layername" are left
        // out of the catalogue.
        for (const std::string& n : Elements(element.c_str()))
          if (!Starts(n, "layername")) Insert(&f->catalogue, Entry{kFamilies[i], n, ""});
        break;
      }
      case kFirstMatrix:
        if (i == 0) AddNames(&f->catalogue, element, Matrix, "");
        break;
      case kAllMatrix:
        AddNames(&f->catalogue, element, Matrix, "");
        break;
      case kGrouped: {
        static const int kFamilies[] = {Area, Line, Text, Point, Matrix};
        const std::vector<std::string> items = Elements(element.c_str());
        if (items.empty()) break;
        // Each element describes one group: item 0 is its name, item 1 is skipped, and items 2 to
        // 6 are the name lists of the five families in the order above. Item 4, for instance,
        // reads kFamilies[2], the Text layers. A shorter element just supplies fewer families.
        for (size_t k = 2; k < items.size() && k < 7; ++k)
          AddNames(&f->catalogue, items[k], kFamilies[k - 2], items[0]);
        break;
      }
      default:
        break;
    }
  }
}

// ---- selection ----------------------------------------------------------------------------

void ReleaseSelection(OgdiFile* f) {
  f->selected = -1;
  f->scanning = false;
}

void Tolerance(OgdiFile* f) { f->tolerance = 0.001 * f->region.ew_res; }

// Lets differences from rounding pass, so a region is not sent again for nothing. With a pixel
// width of 0.01 the tolerance is 0.00001 for the edges and 0.000002 for the two resolutions.
bool Differs(const ecs_Region& a, const ecs_Region& b, double tolerance) {
  return std::fabs(a.north - b.north) > tolerance || std::fabs(a.south - b.south) > tolerance ||
         std::fabs(a.east - b.east) > tolerance || std::fabs(a.west - b.west) > tolerance ||
         std::fabs(a.ns_res - b.ns_res) > 0.2 * tolerance || std::fabs(a.ew_res - b.ew_res) > 0.2 * tolerance;
}

// Exact on purpose, unlike Differs: it decides whether the server's answer replaces the data set's
// own region, where even a small change has to be taken over.
bool SameRegion(const ecs_Region& a, const ecs_Region& b) {
  return a.north == b.north && a.south == b.south && a.east == b.east && a.west == b.west && a.ns_res == b.ns_res &&
         a.ew_res == b.ew_res;
}

// Drops the shapes a spatial query left for the shape requests after it.
void DropCache(OgdiFile* f) {
  if (!f->cache) return;
  // The flush hands the held shapes to the function given at creation before the cache itself
  // goes. The pointer is cleared, so a second call does nothing.
  CCHFlushCache(f->cache);
  CCHDeleteCache(f->cache);
  f->cache = nullptr;
}

// Selects a catalogue layer with the region (the data set's when none is
// given); resetting reading drops the shape cache and, for a spatial
// query, makes a new one for the layer.
void SelectLayer(OgdiFile* f, int position, const ecs_Region* given, bool reset, GDBLayer_t* cacheFor = nullptr) {
  OgdiFile*& selector = SelectorOf(f->client);
  if (selector != f) {
    // Another file moved the client's selection and region: a scan of
    // this one starts again.
    f->regionSent = false;
    // Forces both steps below, region and layer, to be sent again. OGDIGetNextShapeId sees
    // scanning false after its call and rewinds, instead of reading on from the other file's
    // position.
    f->selected = -1;
    f->scanning = false;
  }
  // Taken by value because callers often pass &f->sent to keep the region in force, and f->sent is
  // assigned further down.
  ecs_Region region = given ? *given : f->region;
  bool sentNow = false;
  if (!f->regionSent || Differs(region, f->sent, f->tolerance)) {
    Debug("cln_SelectRegion(%d, %11.6f - %11.6f by %f,\n                    %11.6f - %11.6f by %f)\n", f->client,
          region.north, region.south, region.ns_res, region.west, region.east, region.ew_res);
    Check(cln_SelectRegion(f->client, &region));
    // Recorded only after Check has let the call pass, so a refused region is not remembered as
    // sent.
    f->sent = region;
    f->regionSent = true;
    sentNow = true;
  }
  selector = f;
  const Entry& e = f->catalogue[static_cast<size_t>(position)];
  const bool parenthesised = !e.name.empty() && e.name.back() == ')';
  // The client already has this layer and region. The return also leaves the scan and the shape
  // cache alone, even with reset set, so a caller that needs a rewind puts selected to -1 first. A
  // new region always leads to a new selection, and so does a name ending in ")", which carries
  // its own request.
  if (position == f->selected && !sentNow && !parenthesised) return;
  // "(*)" asks a feature server for every feature of a vector layer; the
  // raster servers take the bare name and cannot hold a longer one.
  std::string text = parenthesised || !IsVectorFamily(e.family) ? e.name : e.name + "(*)";
  if (position == f->selected)
    Debug("cln_SelectLayer(%d, %s (Family %d - %s))  [reselect]\n", f->client, text.c_str(), e.family,
          FamilyName(e.family));
  else
    Debug("cln_SelectLayer(%d, %s (Family %d - %s))  [deselect %s]\n", f->client, text.c_str(), e.family,
          FamilyName(e.family),
          f->selected >= 0 ? f->catalogue[static_cast<size_t>(f->selected)].name.c_str() : "None");
  ecs_LayerSelection ls;
  // The selection points into text, which must live until cln_SelectLayer has returned.
  ls.Select = &text[0];
  ls.F = static_cast<ecs_Family>(e.family);
  ecs_Result* r = Check(cln_SelectLayer(f->client, &ls));
  f->selection = text;
  f->selectionFamily = e.family;
  // The server may answer a selection with the layer's own region. It becomes the data set's
  // region, and sent follows it so that a later selection with that region is not taken for a
  // change.
  if (ECSRESULTTYPE(r) == GeoRegion && !SameRegion(ECSREGION(r), f->region)) {
    f->region = ECSREGION(r);
    f->sent = f->region;
    Tolerance(f);
  } else if (f->name.find("cwogdi") != std::string::npos) {
    // For a cwogdi name without a new region in the answer, the pixel size is set to 1/3600 in
    // both directions, in sent as well, so that the two do not differ. The tolerance becomes about
    // 0.00000028.
    f->region.ns_res = f->region.ew_res = f->sent.ns_res = f->sent.ew_res = 1.0 / 3600;
    Tolerance(f);
  }
  f->selected = position;
  if (reset) {
    // Reading starts over, so shapes kept from an earlier query are dropped. A new cache is made
    // just when the caller names a layer, which the spatial queries do before they read objects.
    f->scanning = false;
    DropCache(f);
    if (cacheFor) f->cache = CCHCreateCache(200, CCH_BOUNDED, GDBReadCacheFlushFunc, cacheFor);
  }
}

// ---- open and close ----------------------------------------------------------------------

void FreeFile(OgdiFile* f) {
  // The cache goes first because its flush function was given a layer, which must still exist at
  // that moment. For the same reason a kept shape is freed before its layer.
  DropCache(f);
  for (int i = 0; i < f->layerCount; ++i) {
    LayerLink& l = f->links[static_cast<size_t>(i)];
    if (l.kept) GDBShapeFree(f->layers[i], l.kept);
    l.kept = nullptr;
    GDBLayerFree(f->layers[i]);
  }
  std::free(f->layers);
  f->layers = nullptr;
  f->layerCount = 0;
}

void Unlink(OgdiFile* f) {
  for (OgdiFile** link = &gFiles; *link; link = &(*link)->next)
    if (*link == f) {
      *link = f->next;
      return;
    }
  for (Selector& s : gSelectors)
    if (s.file == f) s.file = nullptr;
}

// Ends a file: its raw definition, layers and handle; its client when no
// open file and not the shared slot hold it any longer.
void Discard(OgdiFile* f) {
  // Unlinking comes first, so that ClientInUse below no longer counts this file. The handle and
  // the client number are copied out because f is deleted before they are used.
  Unlink(f);
  FILE* fp = f->handle;
  IMPTrapCallHere([&] {
    // The test covers an open that failed before RawDefine, when there is no raw definition to
    // close. The trap keeps a failing RawClose from stopping the rest of the clean-up.
    if (RawPromote(fp)) RawClose(fp);
  });
  FreeFile(f);
  const int client = f->client;
  delete f;
  fpDealloc(fp);
  // The client in the shared slot is kept even without files, for the next open of the same URL.
  if (client >= 0 && client != gClient && !ClientInUse(client)) DestroyClient(client);
}

// A fresh shared client for the URL, or the shared one when it serves it
// already: whether it was created now.
bool ShareClient(const std::string& url, bool fresh) {
  // The URLs are compared without case and without the layer suffix, which OGDIOpen has already
  // split off.
  if (!fresh && gClient >= 0 && strcasecmp(url.c_str(), gClientURL.c_str()) == 0) {
    Debug("Using %d for Client %s\n", gClient, url.c_str());
    return false;
  }
  if (gClient >= 0) {
    const int old = gClient;
    gClient = -1;
    // A client still serving open files stays until the last one closes.
    if (!ClientInUse(old)) DestroyClient(old);
  }
  Debug("cln_CreateClient(%s)\n", url.c_str());
  std::string copy = ServerURL(url);
  int client = -1;
  // The slot was emptied above and is filled only after this call has passed, so a failed creation
  // leaves no shared client. The stored URL is the caller's, not the one with the lowered driver
  // name, so that the comparison at the next open works.
  Check(cln_CreateClient(&client, &copy[0]));
  gClient = client;
  gClientURL = url;
  gProjectionText.clear();
  gProjectionClient = -1;
  // A number the library gives out again may still have a slot from an earlier client.
  SelectorOf(client) = nullptr;
  if (!gExitHook) {
    std::atexit(AtExit);
    gExitHook = true;
  }
  return true;
}

// One attempt at opening. A URL with a layer suffix takes a fresh client and gets a catalogue of
// that single layer; otherwise the server's dictionary is read. The order matters: the catalogue
// gives the rasters, selecting the first raster may replace the region, and the raster size and
// layer extents are then derived from the final region.
FILE* OpenOnce(const char* path, const std::string& url, int family, const std::string& layer, bool fresh,
               bool* created) {
  *created = ShareClient(url, fresh || family != 0);
  auto* f = new OgdiFile;
  f->next = gFiles;
  gFiles = f;
  f->client = gClient;
  if (family != 0)
    f->name = url + FamilySuffix(family) + layer;
  else
    f->name = Starts(path, "gltp:") ? url : path;
  f->handle = static_cast<FILE*>(fpAlloc(f->name.c_str(), kFormat, nullptr));
  fpSETflag(f->handle, FPF_SHARE | FPF_GDB);
  // Until unwind.f is cleared at the end, leaving this function in any way discards the half-built
  // file, with its handle, layers and, where nothing else holds it, its client.
  struct Unwind {
    OgdiFile* f;
    ~Unwind() {
      if (f) Discard(f);
    }
  } unwind{f};
  // Done for a client created by this open; a reused one is not set up again.
  if (IsRemote(url) && *created) {
    Debug("cln_SetCompression(%d, cachesize = %d)\n", f->client, 40);
    ecs_Compression compression{40, 0, 0, 0, 0, 0};
    Check(cln_SetCompression(f->client, &compression));
  }
  if (family != 0)
    f->catalogue.push_back(Entry{family, layer, ""});
  else
    BuildCatalogue(f, url);
  // Channel c is rasters[c - 1], so channels follow the sorted order of the catalogue.
  for (size_t i = 0; i < f->catalogue.size(); ++i)
    if (f->catalogue[i].family == Matrix) f->rasters.push_back(static_cast<int>(i));
  Debug("cln_GetGlobalBound(%d)\n", f->client);
  ecs_Result* bound = Check(cln_GetGlobalBound(f->client));
  if (ECSRESULTTYPE(bound) == GeoRegion) f->region = ECSREGION(bound);
  Tolerance(f);
  // Must come before the size is computed, because the server's answer may put the layer's own
  // region and pixel size in place of the global bound.
  if (!f->rasters.empty()) SelectLayer(f, f->rasters[0], nullptr, true);
  if (GDBCurrentAreaHasFixedExtents()) {
    GDBVertex low{}, high{};
    GDBGetCurrentAreaExtents(&low, &high);
    ecs_Region& r = f->region;
    // The counts are taken before the edges move, since the pixel size is stretched to keep them.
    // With 0 to 10 at 0.1 there are 100 columns; an area of 0 to 20 then gives a pixel width of
    // 0.2.
    const double columns = (r.east - r.west) / r.ew_res, rows = (r.north - r.south) / r.ns_res;
    r.west = low.x;
    r.east = high.x;
    r.south = low.y;
    r.north = high.y;
    if (columns > 0) r.ew_res = (r.east - r.west) / columns;
    if (rows > 0) r.ns_res = (r.north - r.south) / rows;
    Tolerance(f);
  }
  const ecs_Region& r = f->region;
  if (!f->rasters.empty()) {
    // Checked before the divisions below, whose results are converted to int.
    if (r.ew_res <= 0 || r.ns_res <= 0)
      IMPError(-1, IMP_ERROR, "OGDI data set `%s' has no pixel size.\n", f->name.c_str());
    // Rounds to the nearest whole count, so a quotient of 99.9999 from inexact coordinates gives
    // 100 columns and not 99.
    f->width = static_cast<int>(std::floor((r.east - r.west) / r.ew_res + 0.5));
    f->height = static_cast<int>(std::floor((r.north - r.south) / r.ns_res + 0.5));
  }
  InitProjInfo(&f->projection, 0);
  f->projection.ul_x = r.west;
  f->projection.ul_y = r.north;
  f->projection.pixel_x = r.ew_res;
  // Lines run from north to south, so the pixel height is negative in the projection record and in
  // the raw georeferencing.
  f->projection.pixel_y = -r.ns_res;
  // The raw definition carries one 8-bit channel for each Matrix layer, or none for a purely
  // vector data set. The raw functions registered for size, type, overviews and metadata work on
  // it, while pixels are read through OGDIIntChanIO.
  if (RawDefine(f->handle, f->width, f->height, static_cast<int>(f->rasters.size()), GDB_CHAN_8U, RAW_INTERLEAVE_BAND,
                0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  char units[] = "METER";
  double west = r.west, ew = r.ew_res, north = r.north, ns = -r.ns_res;
  RawGeorefIO(f->handle, 1, units, &west, &ew, &north, &ns);
  // Every vector layer gets the extents of the whole data set; the server is not asked for the
  // bounds of single layers.
  const GDBVertex low{r.west, r.south, 0}, high{r.east, r.north, 0};
  for (size_t i = 0; i < f->catalogue.size(); ++i) {
    const Entry& e = f->catalogue[i];
    if (!IsVectorFamily(e.family)) continue;
    // The layer and its link are added in the same pass, which keeps layers and links parallel.
    // Fields are not loaded here but at the first use of the layer.
    GDBLayer_t* l = GDBIncreaseLayerArray(f->handle, &f->layers, &f->layerCount);
    std::free(l->pszName);
    l->pszName = _HString(e.name.c_str());
    std::free(l->pszDescription);
    l->pszDescription = _HString(e.name.c_str());
    _GDBSetExtents(l, &low, &high);
    LayerLink link;
    link.family = e.family;
    link.name = e.name;
    link.position = static_cast<int>(i);
    f->links.push_back(link);
  }
  // From here on the file belongs to the caller, who ends it through OGDIClose.
  unwind.f = nullptr;
  return f->handle;
}

// OGDI's ADRG and RPF servers take the folder of a data set; handed one
// of its files they end the process. Such a URL is refused first.
void RefuseRasterFile(const std::string& url) {
  if (IsRemote(url)) return;
  const std::string driver = DriverOf(url);
  // Compared in full, not by its beginning as BuildCatalogue does.
  if (strcasecmp(driver.c_str(), "adrg") != 0 && strcasecmp(driver.c_str(), "rpf") != 0) return;
  size_t at = 0, length = 0;
  DriverSpan(url, &at, &length);
  // For "gltp:/adrg/data/x" this is "/data/x". A path that does not exist is let through, and the
  // client library reports on it.
  const std::string path = url.substr(at + length);
  struct stat status;
  if (!path.empty() && stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode))
    IMPError(177, IMP_ERROR, "URL `%s' names a file; %s data sets are named by their folder.\n", url.c_str(),
             driver.c_str());
}

FILE* OGDIOpen(const char* path, const char* mode) {
  if (!path) return nullptr;
  return IMPTrapCallValue<FILE*>(nullptr, [&]() -> FILE* {
    std::string url = path;
    // A plain path is turned into a URL by OGDIAddress; an empty answer means the path is not for
    // this driver.
    if (!Starts(url, "gltp:")) url = OGDIAddress(path);
    if (url.empty()) IMPError(177, IMP_ERROR, "`%s' is not an OGDI GLTP URL.\n", path);
    if (!mode || strcasecmp(mode, "r") != 0)
      IMPError(43, IMP_ERROR, "OGDI (gltp:) datasets may not be accessed for update.\nURL = `%s'.\n", url.c_str());
    std::string layer;
    // The suffix has to go before RefuseRasterFile, which would otherwise look for a file whose
    // name includes "::Matrix:" and the layer.
    const int family = SplitSuffix(&url, &layer);
    RefuseRasterFile(url);
    bool created = false;
    FILE* fp = nullptr;
    // Trapped on its own, so that a failure comes back here and can be followed by a second
    // attempt. The failed attempt has already discarded its file.
    const bool ok = IMPTrapCallHere([&] { fp = OpenOnce(path, url, family, layer, false, &created); });
    if (ok) return fp;
    // A reused client may have gone stale: one more try with a new one.
    if (created) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
    // Not trapped separately: a second failure goes to the outer trap, and the caller gets null.
    return OpenOnce(path, url, family, layer, true, &created);
  });
}

int OGDIClose(FILE* fp) {
  return IMPTrapCallValue(-1, [&] {
    OgdiFile* f = Find(fp);
    if (!f) IMPErrChar(177, IMP_ERROR, "fp", "");
    Discard(f);
    return 0;
  });
}

// ---- rasters ------------------------------------------------------------------------------

int OGDIIntChanIO(FILE* fp, int mode, int x0, int y0, int w, int h, int32_t* buffer, int bw, int bh, int n,
                  const int* channels) {
  return IMPTrapCallValue(0, [&] {
    OgdiFile* f = Find(fp);
    if (!f) IMPErrChar(177, IMP_ERROR, "fp", "");
    if (mode != 0) IMPError(43, IMP_ERROR, "OGDI datasets cannot be written to.\n");
    if (!buffer || bw <= 0 || bh <= 0 || n <= 0 || !channels) return 0;
    const ecs_Region& d = f->region;
    ecs_Region region;
    // An example with west 0, pixel width 1, x0 0, w 100 and bw 50: the resolution is 2, west
    // becomes 1 and east 1 + 50.5 * 2 = 102. The server counts (102 - 1) / 2 = 50.5, cut to 50
    // columns, and samples at 1, 3, 5 and so on.
    region.ew_res = w * d.ew_res / bw;
    region.ns_res = h * d.ns_res / bh;
    // The server samples at the region's edge and counts the columns and
    // lines it gives by truncation: the window moves by half a buffer
    // pixel, so that each sample falls in its pixel's middle, and reaches
    // half a pixel further, so that rounding cannot cost the last one.
    region.west = d.west + x0 * d.ew_res + 0.5 * region.ew_res;
    region.east = region.west + (bw + 0.5) * region.ew_res;
    region.north = d.north - y0 * d.ns_res - 0.5 * region.ns_res;
    region.south = region.north - (bh + 0.5) * region.ns_res;
    for (int k = 0; k < n; ++k) {
      const int c = channels[k];
      // A channel number below 1 is skipped, and its places in the buffer keep what the caller had
      // there.
      if (c < 1) continue;
      if (c > static_cast<int>(f->rasters.size())) IMPErrInt(23, IMP_ERROR, "channel", c, 0);
      SelectLayer(f, f->rasters[static_cast<size_t>(c - 1)], &region, true);
      for (int i = 0; i < bh; ++i) {
        Debug("cln_GetNextObject(%d) -", f->client);
        ecs_Result* r = cln_GetNextObject(f->client);
        // Code 2 or no result ends this channel. The lines not yet read are left as they were in
        // the buffer, and the call still counts as done.
        if (!r || r->error == 2) {
          Debug("  Premature end of raster.\n");
          break;
        }
        Check(r);
        Debug(" Line %d\n", i);
        const u_int count = ECSGEOM(r).matrix.x.x_len;
        const u_int* values = ECSGEOM(r).matrix.x.x_val;
        int32_t* line = buffer + static_cast<int64_t>(i) * bw * n;
        // The plain case of one channel and a full line needs no stride and no length test. The
        // general loop below writes 0 where the server's line is shorter than the buffer's.
        if (n == 1 && count >= static_cast<u_int>(bw)) {
          for (int p = 0; p < bw; ++p) line[p] = static_cast<int32_t>(values[p]);
        } else {
          for (int p = 0; p < bw; ++p)
            line[static_cast<int64_t>(p) * n + k] = static_cast<u_int>(p) < count ? static_cast<int32_t>(values[p]) : 0;
        }
      }
      // Makes the next channel or the next read select its layer again, so that it starts at the
      // first line of its window.
      ReleaseSelection(f);
    }
    return 1;
  });
}

int OGDIChanDescIO(FILE* fp, int mode, int channel, char* text) {
  return IMPTrapCallValue(0, [&] {
    OgdiFile* f = Find(fp);
    if (!f) IMPErrChar(177, IMP_ERROR, "fp", "");
    if (mode != 0)
      IMPError(43, IMP_ERROR, "OGDI (gltp:) datasets may not be accessed for update.\nURL = `%s'.\n", f->name.c_str());
    if (channel < 1 || channel > static_cast<int>(f->rasters.size())) IMPErrInt(23, IMP_ERROR, "channel", channel, 0);
    const std::string& name = f->catalogue[static_cast<size_t>(f->rasters[static_cast<size_t>(channel - 1)])].name;
    // The caller's text must hold 65 bytes; a longer name is cut to 64 characters.
    if (text) std::snprintf(text, 65, "::Matrix:%s", name.c_str());
    return 1;
  });
}

// ---- overviews ------------------------------------------------------------------------------

constexpr int kOverviewFormat = 126;

// Links an overview handle to the channel of the parent it is read from. No pixels are stored:
// each read of an overview goes to the parent at a reduced resolution.
struct Overview {
  FILE* handle;
  FILE* parent;
  int channel;
  int factor;
  bool mask;
};
std::vector<Overview> gOverviews;

// A window of the overview read as the same window of the parent; a
// mask's non-zero values read 255.
int OverviewIntChanIO(FILE* fp, int mode, int x0, int y0, int w, int h, int32_t* buffer, int bw, int bh, int n,
                      const int* channels) {
  if (mode != 0 || n != 1 || !channels || channels[0] != 1) return 0;
  const auto it = std::find_if(gOverviews.begin(), gOverviews.end(), [&](const Overview& o) { return o.handle == fp; });
  if (it == gOverviews.end()) return 0;
  const Overview o = *it;
  OgdiFile* parent = Find(o.parent);
  if (!parent) return 0;
  // With factor 4 an overview window at column 10 of width 20 is the parent window at column 40 of
  // width 80, still read into the bw by bh buffer. The width and height are cut at the parent's
  // edge, and a window wholly outside gives 0.
  const int px = x0 * o.factor, py = y0 * o.factor;
  const int pw = std::min(w * o.factor, parent->width - px), ph = std::min(h * o.factor, parent->height - py);
  if (pw <= 0 || ph <= 0) return 0;
  const int done = OGDIIntChanIO(o.parent, 0, px, py, pw, ph, buffer, bw, bh, 1, &o.channel);
  if (o.mask)
    for (int64_t k = 0; k < static_cast<int64_t>(bw) * bh; ++k)
      if (buffer[k] != 0) buffer[k] = 255;
  return done;
}

int OverviewClose(FILE* fp) {
  const auto it = std::find_if(gOverviews.begin(), gOverviews.end(), [&](const Overview& o) { return o.handle == fp; });
  if (it == gOverviews.end()) return -1;
  // The entry goes first, so that no lookup finds a handle that is being closed.
  gOverviews.erase(it);
  IMPTrapCallHere([&] {
    if (RawPromote(fp)) RawClose(fp);
  });
  fpDealloc(fp);
  return 0;
}

void RegisterOverviewFormat() {
  // Called for every data set that builds overviews; the format is registered just the first time.
  if (GDBGetFormatInfo(kOverviewFormat)) return;
  GDBInfo_s* info = GDBRegister(kOverviewFormat);
  if (!info) return;
  info->SizeInfo = RawSizeInfo;
  info->ChanType = RawChanType;
  info->Hint = RawHint;
  info->Close = OverviewClose;
  info->IntChanIO = OverviewIntChanIO;
  std::snprintf(info->ShortName, sizeof info->ShortName, "%s", "ORO");
  info->Description = "OGDI Raster Overview";
  info->Caps.NoCreateList = 1;
}

// Reduction levels: factors 2 to 2^L, L growing with the raster past 4.
int Levels(const OgdiFile& f) {
  // A longer side of 20000 gives q 39, whose logarithm 5.29 rounds up to 6 levels, so factors 64
  // down to 2. A side of 4000 gives 3, which the minimum raises to 4. A side below 512 gives q 0
  // and returns before the logarithm.
  const int q = std::max(f.width, f.height) / 512;
  if (q == 0) return 4;
  const int l = static_cast<int>(std::ceil(std::log2(static_cast<double>(q))));
  return l >= 5 ? l : 4;
}

GDBOverview* OGDIGetOverviews(FILE* fp, int* count) {
  if (count) *count = 0;
  OgdiFile* f = Find(fp);
  if (!f) return nullptr;
  GDBOverview* list = nullptr;
  IMPTrapCallHere([&] {
    int have = 0;
    RawGetOverviews(fp, &have);
    // Overviews are defined at the first request; later calls find them in the raw definition and
    // just return the list.
    if (have == 0 && !f->rasters.empty()) {
      RegisterOverviewFormat();
      const int levels = Levels(*f);
      const bool detect = f->name.find("cwogdi") == std::string::npos;
      for (int c = 1; c <= static_cast<int>(f->rasters.size()); ++c) {
        std::vector<int32_t> seen;  // distinct non-zero values, up to two
        for (int step = 0; step < levels; ++step) {
          // The coarsest factor comes first: with 4 levels it runs 16, 8, 4, 2.
          const int factor = 1 << (levels - step);
          const int w = f->width / factor, h = f->height / factor;
          // A raster smaller than the factor has no such overview.
          if (w <= 0 || h <= 0) continue;
          FILE* handle =
              static_cast<FILE*>(fpAlloc(MkName("%s:%d:%d", fp2filename(fp), c, factor), kOverviewFormat, nullptr));
          fpSETflag(handle, FPF_GDB);
          // Entered before the sampling, and nothing in between adds another entry, so
          // gOverviews.back() below is still this overview.
          gOverviews.push_back({handle, fp, c, factor, false});
          if (RawDefine(handle, w, h, 1, RawChanType(fp, c), RAW_INTERLEAVE_BAND, 0) != 0)
            IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
          if (detect && seen.size() < 2) {
            // A few lines from the top are read at the overview's resolution. With 4 levels the
            // first pass reads 4 lines, covering 64 lines of the parent. The window w * factor
            // cannot exceed the parent, since w came from a division rounded down.
            const int lines = std::min(levels - step, h);
            std::vector<int32_t> sample(static_cast<size_t>(w) * lines, 0);
            OGDIIntChanIO(fp, 0, 0, 0, w * factor, lines * factor, sample.data(), w, lines, 1, &c);
            for (int32_t v : sample)
              if (v != 0 && seen.size() < 2 && std::find(seen.begin(), seen.end(), v) == seen.end()) seen.push_back(v);
          }
          // Zero or one distinct non-zero value so far makes this level a mask, whose non-zero
          // pixels read 255. The values seen carry over from the coarser levels, and the sampling
          // of a channel stops once two are known.
          const bool mask = detect && seen.size() <= 1;
          gOverviews.back().mask = mask;
          RawSetChanOverview(fp, c, handle, 1, 1, mask ? 0 : 1);
          // The parent's list holds the overview from here on and closes it
          // with the parent.
          fpDereference(handle);
        }
      }
    }
    list = reinterpret_cast<GDBOverview*>(RawGetOverviews(fp, count));
  });
  return list;
}

// ---- vectors ------------------------------------------------------------------------------

int LinkIndex(OgdiFile* f, const GDBLayer_t* layer) {
  for (int i = 0; i < f->layerCount; ++i)
    if (f->layers[i] == layer) return i;
  return -1;
}

// Sets the index for use with layers and links. Null means that the layer's file is not open here
// or does not hold that layer, and the index is then not to be used.
OgdiFile* OwnerOf(const GDBLayer_t* layer, int* index) {
  OgdiFile* f = layer ? Find(layer->fp) : nullptr;
  if (!f) return nullptr;
  *index = LinkIndex(f, layer);
  return *index >= 0 ? f : nullptr;
}

std::string SegmentText(const OgdiFile& f, int segment) {
  const LayerLink& l = f.links[static_cast<size_t>(segment - 1)];
  return std::string("  ") + FamilySuffix(l.family) + l.name;
}

int OGDISegDescIO(FILE* fp, int mode, int type, int segment, char* text) {
  return IMPTrapCallValue(0, [&] {
    OgdiFile* f = Find(fp);
    if (!f) IMPErrChar(177, IMP_ERROR, "fp", "");
    if (mode != 0)
      IMPError(43, IMP_ERROR, "OGDI (gltp:) datasets may not be accessed for update.\nURL = `%s'.\n", f->name.c_str());
    if (!text) return 0;
    // Segment 0 is answered with an empty text for any type, before the type and range are tested.
    if (segment == 0) {
      text[0] = 0;
      return 1;
    }
    if (type != GDB_SEG_VECTOR || segment < 1 || segment > f->layerCount) return 0;
    std::snprintf(text, 65, "%s", SegmentText(*f, segment).c_str());
    return 1;
  });
}

int OGDISegNext(FILE* fp, int type, int after) {
  OgdiFile* f = Find(fp);
  if (!f || type != GDB_SEG_VECTOR) return -1;
  // A value of 0 or below starts at segment 1. With three layers, after 2 gives 3 and after 3
  // gives -1, the end.
  const int next = std::max(after, 0) + 1;
  return next <= f->layerCount ? next : -1;
}

void LoadFields(OgdiFile* f, int index) {
  LayerLink& l = f->links[static_cast<size_t>(index)];
  GDBLayer_t* layer = f->layers[index];
  // Marked before the calls that can fail, so a load that broke off half way is not run again,
  // which would define its first fields twice.
  l.loaded = true;
  l.lastId = -1;
  SelectLayer(f, l.position, nullptr, true);
  Debug("cln_GetAttributesFormat(%d)\n", f->client);
  ecs_Result* r = Check(cln_GetAttributesFormat(f->client));
  if (ECSRESULTTYPE(r) == objAttributeFormat) {
    const ecs_ObjAttributeFormat& format = ECSRESULT(r).oaf;
    for (u_int k = 0; k < format.oa.oa_len; ++k) {
      const ecs_ObjAttribute& a = format.oa.oa_val[k];
      int type = GDB_FIELD_STRING, width = 0, precision = 0;
      // Codes 1 to 3 become strings, 6 and 7 integers, and 4, 5 and 8 to 10 doubles with a
      // precision. Any other code stays a string with width 0.
      if (a.type >= 1 && a.type <= 3) {
        width = a.lenght;
      } else if (a.type == 6 || a.type == 7) {
        type = GDB_FIELD_INTEGER;
        width = a.lenght;
      } else if (a.type == 4 || a.type == 5 || (a.type >= 8 && a.type <= 10)) {
        type = GDB_FIELD_DOUBLE;
        width = a.lenght;
        precision = a.precision;
      }
      GDBDefineNewField(layer, a.name ? a.name : "", nullptr, type, nullptr,
                        GDBGenFieldFormat(type, width, precision, 0));
    }
  }
  // These fields come after the server's own, and their count goes to OGDIObjectToShape with each
  // object. Area and Text layers have one; the other families have none.
  if (l.family == Area) {
    GDBAddAttInfo(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    l.added = 1;
  } else if (l.family == Text) {
    GDBAddAttInfo(layer, "TextString", GDB_FIELD_STRING, nullptr);
    l.added = 1;
  }
}

GDBLayer_t* OGDIGetLayer(FILE* fp, int segment) {
  return IMPTrapCallValue<GDBLayer_t*>(nullptr, [&]() -> GDBLayer_t* {
    OgdiFile* f = Find(fp);
    if (!f || segment < 1 || segment > f->layerCount) return nullptr;
    // Asking for the fields is put off until the layer is first wanted, so opening a data set with
    // many layers stays cheap.
    if (!f->links[static_cast<size_t>(segment - 1)].loaded) LoadFields(f, segment - 1);
    return f->layers[segment - 1];
  });
}

int NextObject(OgdiFile* f, ecs_Result** out) {
  // Counted before the read, so the first object after a reset to -1 has number 0.
  ++gSequence;
  Debug("cln_GetNextObject(%d) - [#%d", f->client, gSequence);
  ecs_Result* r = cln_GetNextObject(f->client);
  // The end of the objects is reported as -1 and leaves *out as it was, so the result may be used
  // only after a different id. A real failure goes on to Check.
  if (!r || r->error == 2) {
    Debug(" Id NULL]\n");
    return -1;
  }
  Check(r);
  const int id = OGDIShapeId(ECSOBJECT(r), gSequence);
  Debug(" Id %d]\n", id);
  *out = r;
  return id;
}

int OGDIGetNextShapeId(GDBLayer_t* layer, int previous) {
  return IMPTrapCallValue(-1, [&] {
    int index = 0;
    OgdiFile* f = OwnerOf(layer, &index);
    if (!f) return -1;
    LayerLink& l = f->links[static_cast<size_t>(index)];
    if (!l.loaded) LoadFields(f, index);
    // Selects with the region in force. If another file used the client in between, this also
    // clears scanning, which leads to the rewind below.
    SelectLayer(f, l.position, &f->sent, false);
    if (!f->scanning || previous != l.lastId) {
      Debug("cln_SelectLayer(%d, %s (Family %d - %s)) for rewind.\n", f->client, f->selection.c_str(), l.family,
            FamilyName(l.family));
      // Needed for the rewind: with the layer still marked as selected, SelectLayer would return
      // early and the client would read on from where it stood.
      f->selected = -1;
      SelectLayer(f, l.position, &f->sent, true);
      f->scanning = true;
      l.lastId = -1;
    }
    if (l.lastId == -1) gSequence = -1;
    ecs_Result* r = nullptr;
    // After a rewind, reads forward until the object with the previous id has gone by. With
    // previous -1 or an unbroken scan the loop does not run; an id that never turns up ends the
    // call with -1.
    for (int last = l.lastId; last != previous;) {
      last = NextObject(f, &r);
      if (last == -1) return -1;
    }
    const int id = NextObject(f, &r);
    if (id == -1) {
      // The objects are used up, so the next call has to start over.
      ReleaseSelection(f);
      return -1;
    }
    l.lastId = id;
    if (l.kept) GDBShapeFree(layer, l.kept);
    // Callers tend to fetch the shape right after its id, so the object just read is converted and
    // kept for OGDIGetShape, which then needs no request to the server.
    l.kept = OGDIObjectToShape(layer, l.family, l.added, ECSOBJECT(r));
    return id;
  });
}

GDBShape* OGDIGetShape(GDBLayer_t* layer, int id) {
  return IMPTrapCallValue<GDBShape*>(nullptr, [&]() -> GDBShape* {
    int index = 0;
    OgdiFile* f = OwnerOf(layer, &index);
    if (!f) return nullptr;
    LayerLink& l = f->links[static_cast<size_t>(index)];
    if (!l.loaded) LoadFields(f, index);
    if (id == l.lastId && l.kept) {
      // The kept shape changes hands: the pointer is cleared so that neither the scan nor FreeFile
      // frees what the caller now owns. A second request for the same id takes the longer way
      // below.
      GDBShape* shape = l.kept;
      l.kept = nullptr;
      return shape;
    }
    // A direct request breaks the scan, so the next OGDIGetNextShapeId rewinds and searches for
    // its place again.
    f->scanning = false;
    SelectLayer(f, l.position, &f->sent, false);
    // Shapes from the last spatial query are found by id. The caller gets a copy, because the
    // cache keeps and later releases its own. On a miss the server is asked.
    if (f->cache)
      if (auto* cached = static_cast<GDBShape*>(CCHFind(f->cache, reinterpret_cast<const void*>(intptr_t{id}))))
        return GDBShapeCopy(layer, cached);
    // The server takes the id as text; 16 bytes hold any 32-bit number with its sign.
    char text[16];
    std::snprintf(text, sizeof text, "%d", id);
    Debug("cln_GetObject(%d, %s)\n", f->client, text);
    ecs_Result* r = Check(cln_GetObject(f->client, text));
    if (ECSRESULTTYPE(r) != Object) return nullptr;
    return OGDIObjectToShape(layer, l.family, l.added, ECSOBJECT(r));
  });
}

// ---- spatial queries ----------------------------------------------------------------------

// Every object of the selection, its shape kept in the cache: the ids.
std::vector<int> ReadAll(OgdiFile* f, GDBLayer_t* layer, const LayerLink& l) {
  std::vector<int> ids;
  gSequence = -1;
  for (;;) {
    ecs_Result* r = nullptr;
    const int id = NextObject(f, &r);
    if (id == -1) break;
    // Grows the list in its own steps: capacity 0 becomes 25, then 55, then 91.
    if (ids.size() == ids.capacity()) ids.reserve(static_cast<size_t>(ids.capacity() * 1.2 + 25));
    ids.push_back(id);
    GDBShape* shape = OGDIObjectToShape(layer, l.family, l.added, ECSOBJECT(r));
    if (shape && f->cache) {
      // The cache takes over the shape. If it already held one under the same id, that one comes
      // back and is freed here.
      if (auto* old = static_cast<GDBShape*>(CCHUpdate(f->cache, reinterpret_cast<const void*>(intptr_t{id}), shape)))
        GDBShapeFree(layer, old);
    } else if (shape) {
      GDBShapeFree(layer, shape);
    }
  }
  ReleaseSelection(f);
  return ids;
}

int ObjectAt(OgdiFile* f, const GDBVertex& at) {
  Debug("cln_GetObjectIdFromCoord(%d, %f, %f)", f->client, at.x, at.y);
  ecs_Coordinate c{at.x, at.y};
  ecs_Result* r = Check(cln_GetObjectIdFromCoord(f->client, &c));
  // The server answers with the id as text; any other kind of result counts as no object.
  return ECSRESULTTYPE(r) == AText && ECSTEXT(r) ? std::atoi(ECSTEXT(r)) : -1;
}

// Runs one query by narrowing the client's region and reading what the server then delivers. The
// arguments in args depend on the kind: one point for 1, a point and a distance for 4 and 16, two
// corners for 5. They must be taken in just that order and type.
std::vector<int> Query(OgdiFile* f, GDBLayer_t* layer, LayerLink& l, const int* candidates, int kind, va_list args) {
  if (candidates) IMPError(-1, IMP_ERROR, "OGDISpatialQuery does not handle input shape lists.");
  // The distance of l from the first link is the layer's index.
  if (!l.loaded) LoadFields(f, static_cast<int>(&l - &f->links[0]));
  std::vector<int> ids;
  ecs_Region region{};
  // The query window takes the tolerance, a thousandth of a data set pixel, as its resolution.
  region.ns_res = region.ew_res = f->tolerance;
  switch (kind) {
    case 1: {
      const GDBVertex* p = va_arg(args, const GDBVertex*);
      SelectLayer(f, l.position, nullptr, true, layer);
      if (p) ids.push_back(ObjectAt(f, *p));
      break;
    }
    case 4:
    case 16: {
      const GDBVertex* p = va_arg(args, const GDBVertex*);
      const double d = va_arg(args, double);
      if (!p) break;
      // A square around the point: for (10, 20) and distance 0.5 it runs from 9.5 to 10.5 and from
      // 19.5 to 20.5. The ids are those of the objects the server gives for that square, with no
      // test of the true distance.
      region.north = p->y + d;
      region.south = p->y - d;
      region.east = p->x + d;
      region.west = p->x - d;
      SelectLayer(f, l.position, &region, true, layer);
      ids = ReadAll(f, layer, l);
      if (kind == 16 && ids.size() > 1) {
        // ReadAll has released the selection, so the layer is selected again for the coordinate
        // request. Without reset the shapes just cached stay.
        SelectLayer(f, l.position, &region, false);
        const int nearest = ObjectAt(f, *p);
        auto at = std::find(ids.begin(), ids.end(), nearest);
        // Kind 16 puts the object the server names for the point first, by swapping it with the
        // first id. If it is not among the ids, the order stays.
        if (at != ids.end()) std::iter_swap(ids.begin(), at);
      }
      break;
    }
    case 5: {
      const GDBVertex* a = va_arg(args, const GDBVertex*);
      const GDBVertex* b = va_arg(args, const GDBVertex*);
      if (!a || !b) break;
      // Corners in either order make the same rectangle.
      region.north = std::max(a->y, b->y);
      region.south = std::min(a->y, b->y);
      region.east = std::max(a->x, b->x);
      region.west = std::min(a->x, b->x);
      SelectLayer(f, l.position, &region, true, layer);
      ids = ReadAll(f, layer, l);
      break;
    }
    default:
      IMPError(-1, IMP_ERROR, "OGDISpatialQuery does not handle search type %d", kind);
  }
  // Puts the region of the whole data set back, since later scans and shape requests reuse
  // whatever region was sent last and would otherwise see just the query window. Without reset the
  // cache survives for the OGDIGetShape calls that follow.
  SelectLayer(f, l.position, &f->region, false);
  return ids;
}

// A failed query hands the search back to the data access layer, which
// runs it over the shapes itself when told so by error 201.
int* OGDISpatialQuery(GDBLayer_t* layer, int* count, const int* candidates, int, int kind, va_list args) {
  if (count) *count = 0;
  int index = 0;
  OgdiFile* f = OwnerOf(layer, &index);
  if (!f) IMPError(201, IMP_ERROR, "%s", "OGDISpatialQuery: not an OGDI layer.");
  std::vector<int> ids;
  va_list copy;
  // Query consumes the copy, so the caller's own argument list is not advanced here. The trap
  // returns in both cases, so va_end is reached after a failure too.
  va_copy(copy, args);
  const bool ok =
      IMPTrapCallHere([&] { ids = Query(f, layer, f->links[static_cast<size_t>(index)], candidates, kind, copy); });
  va_end(copy);
  if (!ok) IMPError(201, IMP_ERROR, "%s", IMPErrString());
  if (count) *count = static_cast<int>(ids.size());
  if (ids.empty()) return nullptr;
  // Allocated with malloc and handed to the caller. An empty result is null with a count of 0.
  auto* list = static_cast<int*>(std::malloc(sizeof(int) * ids.size()));
  std::copy(ids.begin(), ids.end(), list);
  return list;
}

// ---- metadata and projections --------------------------------------------------------------

StringList ClassEntries(OgdiFile* f, int channel) {
  // cln_GetRasterInfo answers for the selected layer, so the channel's layer is selected first.
  SelectLayer(f, f->rasters[static_cast<size_t>(channel - 1)], nullptr, true);
  Debug("cln_GetRasterInfo(%d)\n", f->client);
  ecs_Result* r = Check(cln_GetRasterInfo(f->client));
  return ECSRESULTTYPE(r) == RasterInfo ? OGDIClassEntries(ECSRASTERINFO(r)) : nullptr;
}

StringList OGDIMetaDataIO(FILE* fp, int mode, int type, int object, StringList entries) {
  return IMPTrapCallValue<StringList>(nullptr, [&]() -> StringList {
    OgdiFile* f = Find(fp);
    if (!f) return nullptr;
    if (mode == 1) {
      StringList copy = AddStringList(nullptr, entries);
      // These keys are produced afresh at each read below. They are taken out before storing, so
      // that an old copy in the raw metadata does not come back beside the fresh value. The work
      // is done on a copy, and the caller gets the same list back.
      for (const char* key : {"Class_*_Name", "Class_*_Desc", "Class_*_Color", "LAYER_TYPE", "Text_FieldID"})
        copy = DeleteAuxEntries(copy, key, nullptr, 0);
      RawMetaDataIO(fp, 1, type, object, copy);
      DestroyStringList(copy);
      return entries;
    }
    StringList list = nullptr;
    if (type == 2 && object >= 1 && object <= static_cast<int>(f->rasters.size())) list = ClassEntries(f, object);
    if (type == GDB_SEG_VECTOR && object >= 1 && object <= f->layerCount) {
      const int family = f->links[static_cast<size_t>(object - 1)].family;
      // Area layers are announced as whole polygons and Line layers as arcs; Point and Text layers
      // both count as points. For Text the field named here is the one LoadFields adds.
      list = SetAuxEntry(list, "LAYER_TYPE", family == Area ? "WHOLE_POLYGONS" : family == Line ? "ARCS" : "POINTS");
      if (family == Text) list = SetAuxEntry(list, "Text_FieldID", "TextString");
    }
    StringList stored = RawMetaDataIO(fp, 0, type, object, nullptr);
    if (stored) {
      list = AddStringList(list, stored);
      DestroyStringList(stored);
    }
    return list;
  });
}

// The data set's projection, fetched once; for a server whose text says
// nothing usable, the failed default of the kind of request.
void FetchProjection(OgdiFile* f, bool vector, ProjInfo_t* out) {
  if (!f->projectionFetched) {
    // Another file on the same client may have asked already, and then its text is reused without
    // a request.
    if (f->client == gProjectionClient) {
      Debug("Using projection %s for client %d\n", gProjectionText.c_str(), f->client);
    } else {
      Debug("cln_GetServerProjection(%d)\n", f->client);
      ecs_Result* r = Check(cln_GetServerProjection(f->client));
      gProjectionText = ECSRESULTTYPE(r) == AText && ECSTEXT(r) ? ECSTEXT(r) : "";
      gProjectionClient = f->client;
    }
    // The conversion writes into the same record, so the corner and pixel size set at the open are
    // saved before it and put back after it, whether or not the text could be read.
    const ProjInfo_t georeferencing = f->projection;
    f->projectionFailed = OGDIProjectionToProjInfo(gProjectionText.c_str(), &f->projection) == 0;
    f->projection.ul_x = georeferencing.ul_x;
    f->projection.ul_y = georeferencing.ul_y;
    f->projection.pixel_x = georeferencing.pixel_x;
    f->projection.pixel_y = georeferencing.pixel_y;
    f->projectionFetched = true;
  }
  *out = f->projection;
  // Changes the caller's record and not the stored one, so raster and vector requests each get
  // their own default from the same failed fetch. A raster request yields "UTM     9 N E000".
  if (f->projectionFailed)
    std::snprintf(out->geosys, sizeof out->geosys, "%-4s %4s %1s E%03d", vector ? "LONG" : "UTM", vector ? "" : "9",
                  vector ? "" : "N", 0);
}

int OGDIProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  return IMPTrapCallValue(0, [&] {
    OgdiFile* f = Find(fp);
    if (!f) IMPErrChar(177, IMP_ERROR, "fp", "");
    if (mode != 0) IMPError(43, IMP_ERROR, "OGDI datasets cannot be written to.\n");
    if (!projection) return 0;
    FetchProjection(f, false, projection);
    return DecodeGeosys(projection->geosys, nullptr);
  });
}

int OGDIGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  return IMPTrapCallValue(0, [&] {
    int index = 0;
    OgdiFile* f = OwnerOf(layer, &index);
    if (!f || !projection) return 0;
    FetchProjection(f, true, projection);
    return DecodeGeosys(projection->geosys, nullptr);
  });
}

// ---- layer lists --------------------------------------------------------------------------

// An empty entry, then a line per vector layer or per raster layer.
StringList LayerLines(OgdiFile* f, int vector) {
  // The empty entry at index 0 makes the list index equal to the channel or segment number.
  StringList list = AddStringToList(nullptr, "");
  char line[96], text[65];
  const int count = vector ? f->layerCount : static_cast<int>(f->rasters.size());
  for (int i = 1; i <= count; ++i) {
    if (vector)
      std::snprintf(text, sizeof text, "%s", SegmentText(*f, i).c_str());
    else
      OGDIChanDescIO(f->handle, 0, i, text);
    // Gives lines such as "  1 [8U] ::Matrix:dem". The buffer has room for the longest text, and
    // the line is then cut to 64 characters.
    std::snprintf(line, sizeof line, "%3d [%s] %s", i, vector ? "VEC" : "8U", text);
    line[64] = 0;
    list = AddStringToList(list, line);
  }
  return list;
}

StringList OGDILayerList(FILE* fp, int vector) {
  OgdiFile* f = Find(fp);
  return f ? LayerLines(f, vector) : nullptr;
}

StringList OGDIListNames(const char* path, int kind) {
  if (!path || kind != 2) return nullptr;
  return IMPTrapCallValue<StringList>(nullptr, [&]() -> StringList {
    OgdiFile* f = nullptr;
    // An open file of the same name is used as it is; otherwise the data set is opened for the
    // listing and closed again below.
    for (OgdiFile* g = gFiles; g; g = g->next)
      if (g->name == path) f = g;
    FILE* opened = nullptr;
    if (!f) {
      opened = OGDIOpen(path, "r");
      f = Find(opened);
    }
    StringList list = nullptr;
    // With fewer than two rasters there is nothing to choose between, and the result is null. The
    // copy starts at 1 to leave out the empty first entry.
    if (f && f->rasters.size() >= 2) {
      StringList lines = LayerLines(f, 0);
      for (int i = 1; lines && lines[i]; ++i) list = AddStringToList(list, lines[i]);
      DestroyStringList(lines);
    }
    if (opened) OGDIClose(opened);
    return list;
  });
}

}  // namespace

// Fills the caller's format record with this module's functions and hands the same record back;
// null is passed through. Size, type and hint come straight from the raw engine, which works
// because OpenOnce gives each handle a raw definition.
extern "C" __attribute__((visibility("default"))) GDBInfo_s* OGDIFullRegister(GDBInfo_s* record) {
  if (!record) return record;
  record->SizeInfo = RawSizeInfo;
  record->ChanType = RawChanType;
  record->Hint = RawHint;
  record->Open = OGDIOpen;
  record->Close = OGDIClose;
  record->IntChanIO = OGDIIntChanIO;
  record->ChanDescIO = OGDIChanDescIO;
  record->SegDescIO = OGDISegDescIO;
  record->SegNext = OGDISegNext;
  record->MetaDataIO = OGDIMetaDataIO;
  record->ProjectionIO = OGDIProjectionIO;
  record->GetProjectionInfo = OGDIGetProjectionInfo;
  record->GetOverviews = OGDIGetOverviews;
  record->GetLayer = OGDIGetLayer;
  record->GetNextShapeId = OGDIGetNextShapeId;
  record->GetShape = OGDIGetShape;
  record->TypedQuery = OGDISpatialQuery;
  // The slot has a generic function type, hence the cast. Whoever calls it must convert it back to
  // the signature of OGDILayerList.
  record->QuerySlotB = reinterpret_cast<GDBGenericSlot>(OGDILayerList);
  record->ListNames = OGDIListNames;
  // Words counted from 1: 1 and 3 set, 5 to 10, 12, 14 to 16, 22, 27 and
  // 28 cleared, 17 to 20, 23, 32 and 33 set; read-only data sets whose
  // shapes belong to the caller.
  GDBCaps_t& c = record->Caps;
  c.HasGeometry = c.HasAttributes = 1;
  c.CapWord4 = c.CapWord5 = c.CapWord6 = c.CanModifyShapes = c.UpdateModeDefault = c.CanModifyAttributes = 0;
  c.MaxLayers = 0;
  c.CanModifyOverlayOutput = c.CapWord14 = c.CapWord15 = 0;
  c.CapWord16 = c.CapWord17 = c.CapWord18 = c.CapWord19 = 1;
  c.CapWord21 = 0;
  // Matches OGDIGetShape, where each way out gives the caller a shape of its own: the kept one, a
  // copy from the cache or a new one.
  c.ShapesHandedOver = 1;
  c.CapWord26 = c.CapWord27 = 0;
  c.TypedQueryPushDown = c.QueryPushDown = 1;
  return record;
}
