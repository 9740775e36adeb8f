// The binding tables of the HDF drivers: the libraries and entries each
// binds, in order, which of them are required, and the once-per-process
// outcome that every later registration call keeps.
#include "base/gdbfrmts/hdf/hdfbind.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/symbols.h"

namespace {

// Looks up library functions by name at run time, so a driver can be offered or withheld depending
// on what is installed. Each driver has one static Binding whose Bind fills a list of name and
// address pairs; the public register and bind functions run it at most once, guarded by the tried
// flag, and the Entry functions search the list afterwards. An Entry function therefore gives null
// until its driver's register or bind function has run. The outcome is shared by the whole
// process.
const char kBase[] = "HD413M.DLL";
const char kScientific[] = "HM413M.DLL";
const char kEos[] = "LIBHDF_P.DLL";

// A run of entries of one library; the first of a required run must be
// found.
struct Run {
  const char* library;
  bool required;
  std::initializer_list<const char*> names;
};

struct Binding {
  // Kept apart from bound so that a failed attempt counts as done: with tried set and bound false,
  // later calls do not search the libraries again.
  bool tried = false;
  bool bound = false;
  std::vector<std::pair<std::string, void*>> entries;

  // Binds every run once; answers the library of the first required entry
  // that was missing, or null when all were found.
  const char* Bind(std::initializer_list<Run> runs) {
    tried = true;
    const char* missing = nullptr;
    for (const Run& run : runs) {
      bool first = true;
      for (const char* name : run.names) {
        void* address = IMPGetSymbol(run.library, name);
        // A missing entry is stored too, with a null address, so an optional function the library
        // lacks leaves bound true and shows up only as a null from Find.
        entries.emplace_back(name, address);
        // Only the first name of a required run decides. In HDF4Register a missing Hopen makes the
        // binding fail, while a missing Hclose in the next run does not; once missing is set, a
        // later gap does not replace it.
        if (run.required && first && !address && !missing) missing = run.library;
        first = false;
      }
    }
    bound = missing == nullptr;
    return missing;
  }
  void* Find(const char* name) const {
    // A failed binding answers null even for names whose address was found, so a driver does not
    // get a partial set of functions.
    if (!bound) return nullptr;
    for (const auto& e : entries)
      if (e.first == name) return e.second;
    return nullptr;
  }
};

Binding gHDF4, gHEG, gHES, gSWF, gEOS;
const char* gEOSMissing = nullptr;

}  // namespace

void HDF4Register() {
  if (gHDF4.tried) {
    // A format table emptied since (a fresh start of the drivers) gets
    // the record again; the libraries are not bound twice.
    if (gHDF4.bound) HDF4RegisterDriver();
    return;
  }
  const char* missing = gHDF4.Bind({
      {kBase, true, {"Hopen"}},
      {kBase,
       false,
       {"Hclose", "DFPgetpal", "DFPnpals", "DFPputpal", "GRend", "GRendaccess", "GRfileinfo", "GRgetiminfo",
        "GRgetlutid", "GRgetlutinfo", "GRreadimage", "GRreadlut", "GRselect", "GRstart", "GRwriteimage", "GRwritelut"}},
      {kScientific, true, {"SDcreate"}},
      {kScientific,
       false,
       {"SDend", "SDendaccess", "SDfileinfo", "SDgetinfo", "SDreaddata", "SDselect", "SDstart", "SDwritedata",
        "SDgetdimid", "SDdiminfo"}},
      {kBase,
       false,
       {"Vattach", "Vdetach", "Vfinish", "Vgetid", "Vgetname", "Vinitialize", "VFfieldtype", "VSattach", "VSdetach",
        "VSfdefine", "VSfexist", "VSfindex", "VSgetfields", "VSgetid", "VSgetname", "VSread", "VSsetfields", "VSsizeof",
        "VSwrite"}},
  });
  if (missing) {
    IMPError(-1, IMP_WARNING,
             NLSLookup("@UnableFindHDF4Support_LIB_:Unable to find HDF4 support shared libraries (%s).\n"), missing);
    return;
  }
  HDF4RegisterDriver();
}

GDBInfo_s* HEGRegister() {
  if (!gHEG.tried)
    gHEG.Bind({
        {kEos, true, {"GDopen"}},
        {kEos,
         false,
         {"GDclose", "GDcreate", "GDdetach", "GDattach", "GDdeffield", "GDinqgrid", "GDgridinfo", "GDnentries",
          "GDinqfields", "GDfieldinfo", "GDreadfield", "GDwritefield", "GDprojinfo", "GDdefproj", "GDchkgdid"}},
        {kScientific, false, {"SDfindattr", "SDattrinfo", "SDreadattr"}},
    });
  // Unlike the search, the registration is repeated on each call while bound is true, and the
  // caller gets its record.
  return gHEG.bound ? HEGRegisterDriver() : nullptr;
}

GDBInfo_s* HESRegister() {
  if (!gHES.tried)
    gHES.Bind({
        {kEos, true, {"SWopen"}},
        {kEos,
         false,
         {"SWclose", "SWcreate", "SWdetach", "SWattach", "SWinqswath", "SWnentries", "SWinqdatafields", "SWfieldinfo",
          "SWreadfield", "SWwritefield", "SWdefgeofield", "SWdefdatafield", "SWdefdim", "SWdefdimmap", "SWmapinfo",
          "SWchkswid"}},
        {kScientific, false, {"SDfindattr", "SDattrinfo", "SDreadattr", "SDsetattr"}},
        {kEos, false, {"SWinqidxmaps", "SWidxmapinfo"}},
        {kBase, true, {"Hopen"}},
        {kBase,
         false,
         {"Hclose", "Vfinish", "Vinitialize", "VSattach", "VSdetach", "VSgetid", "VSread", "VSsetfields", "VSinquire",
          "VSseek", "VSfpack", "VFfieldtype", "VFfieldorder", "VFfieldisize"}},
    });
  return gHES.bound ? HESRegisterDriver() : nullptr;
}

bool SWFBind() {
  if (!gSWF.tried) {
    // Bind tests only SDstart, SDfindattr and Hopen, the first names of the required runs. The
    // loop after it goes through all stored addresses and clears bound when one is null, after
    // which SWFEntry answers null for every name.
    const char* missing = gSWF.Bind({
        {kScientific, true, {"SDstart"}},
        {kScientific,
         true,
         {"SDfindattr", "SDreadattr", "SDattrinfo", "SDnametoindex", "SDselect", "SDgetinfo", "SDreaddata",
          "SDendaccess", "SDend"}},
        {kBase, true, {"Hopen", "Hclose", "Vinitialize", "Vfinish"}},
    });
    // Every entry is needed: a missing one counts as missing libraries.
    for (const auto& e : gSWF.entries)
      if (!e.second) gSWF.bound = false;
    if (missing || !gSWF.bound)
      IMPError(-1, IMP_WARNING,
               NLSLookup("@UnableFindSeaWiFSsupportShared_LIB_:Unable to find SeaWiFS support shared libraries "
                         "(%s).\n"),
               kScientific);
  }
  return gSWF.bound;
}

const char* EOSBind() {
  if (!gEOS.tried)
    gEOSMissing = gEOS.Bind({
        {kEos, true, {"SWopen"}},
        {kEos,
         false,
         {"SWclose", "SWattach", "SWdetach", "SWinqswath", "SWnentries", "SWinqdatafields", "SWfieldinfo", "GDopen",
          "GDclose", "GDattach", "GDdetach", "GDinqgrid", "GDgridinfo", "GDnentries", "GDinqfields", "GDfieldinfo"}},
    });
  // The first outcome is kept in gEOSMissing because Bind runs once. Only SWopen decides: with
  // GDopen absent this still answers null, and EOSEntry gives null for GDopen.
  return gEOSMissing;
}

void* HDF4Entry(const char* name) { return gHDF4.Find(name); }
void* SWFEntry(const char* name) { return gSWF.Find(name); }
void* HEGEntry(const char* name) { return gHEG.Find(name); }
void* HESEntry(const char* name) { return gHES.Find(name); }
void* EOSEntry(const char* name) { return gEOS.Find(name); }
