// The two register lists, vector and table formats then raster formats, with the slots of drivers not yet in the
// library and the checks that decide whether Oracle, SDS and Titan register at all.
#include "base/gdbfrmts/registration.h"

#include "base/low/paths.h"

#include <cstddef>
#include <iterator>

#include "base/gdb/core/deferredstubs.h"
#include "base/gdb/core/pluginstubs.h"
#include "base/gdbfrmts/abg/abg.h"
#include "base/gdbfrmts/adrg/adrg.h"
#include "base/gdbfrmts/adri/adri.h"
#include "base/gdbfrmts/age/age.h"
#include "base/gdbfrmts/aib/aib.h"
#include "base/gdbfrmts/aigrid/aigrid.h"
#include "base/gdbfrmts/aries/aries.h"
#include "base/gdbfrmts/avhrr/avhrr.h"
#include "base/gdbfrmts/bil/bil.h"
#include "base/gdbfrmts/bmp/bmp.h"
#include "base/gdbfrmts/ccogif/ccogif.h"
#include "base/gdbfrmts/cgm/cgm.h"
#include "base/gdbfrmts/cmb/cmb.h"
#include "base/gdbfrmts/coastwatch/coastwatch.h"
#include "base/gdbfrmts/dafif/dafif.h"
#include "base/gdbfrmts/dbf/dbf.h"
#include "base/gdbfrmts/dem/usgsdem.h"
#include "base/gdbfrmts/dfad/dfad.h"
#include "base/gdbfrmts/dgn/dgn.h"
#include "base/gdbfrmts/dieps/dieps.h"
#include "base/gdbfrmts/dlg/dlg.h"
#include "base/gdbfrmts/doq/doq.h"
#include "base/gdbfrmts/dte/dte.h"
#include "base/gdbfrmts/dted/dted.h"
#include "base/gdbfrmts/dvd/dvd.h"
#include "base/gdbfrmts/dvof/dvof.h"
#include "base/gdbfrmts/dxf/dxf.h"
#include "base/gdbfrmts/e00/aii.h"
#include "base/gdbfrmts/elas/elas.h"
#include "base/gdbfrmts/envi/envi.h"
#include "base/gdbfrmts/envisat/envisat.h"
#include "base/gdbfrmts/erdas/erdas.h"
#include "base/gdbfrmts/ermapper/ermapper.h"
#include "base/gdbfrmts/fast/fast.h"
#include "base/gdbfrmts/gav/gav.h"
#include "base/gdbfrmts/geosoft/geosoft.h"
#include "base/gdbfrmts/ggj/ggj.h"
#include "base/gdbfrmts/gif/gif.h"
#include "base/gdbfrmts/gina/gina.h"
#include "base/gdbfrmts/grass/grass.h"
#include "base/gdbfrmts/gte/gte.h"
#include "base/gdbfrmts/gtopo30/gtopo30.h"
#include "base/gdbfrmts/gxf/gxf.h"
#include "base/gdbfrmts/hdf/hdfbind.h"
#include "base/gdbfrmts/hdf/seawifs.h"
#include "base/gdbfrmts/hdfeos/hdfeos.h"
#include "base/gdbfrmts/hibr/hibr.h"
#include "base/gdbfrmts/idrisi/idrisi.h"
#include "base/gdbfrmts/idrisi/idrisivec.h"
#include "base/gdbfrmts/iff/ifft.h"
#include "base/gdbfrmts/iis/iis.h"
#include "base/gdbfrmts/ilwis/ilwis.h"
#include "base/gdbfrmts/ilwis/ilwismaps.h"
#include "base/gdbfrmts/ilwis/ilwisvec.h"
#include "base/gdbfrmts/info/info.h"
#include "base/gdbfrmts/intergraph/intergraph.h"
#include "base/gdbfrmts/jpeg/jpegdb.h"
#include "base/gdbfrmts/las/las.h"
#include "base/gdbfrmts/laserscan/laserscan.h"
#include "base/gdbfrmts/lgsowg/lgsowg.h"
#include "base/gdbfrmts/lips/lips.h"
#include "base/gdbfrmts/lol/lol.h"
#include "base/gdbfrmts/mapinfo/mif.h"
#include "base/gdbfrmts/mavro/gdaopen.h"
#include "base/gdbfrmts/memdem/memdem.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/mff/mff.h"
#include "base/gdbfrmts/ncsahdf/ncsahdf.h"
#include "base/gdbfrmts/nitf/nitf.h"
#include "base/gdbfrmts/nlaps/nlaps.h"
#include "base/gdbfrmts/ntf/ntf.h"
#include "base/gdbfrmts/ntf/ntfproduct.h"
#include "base/gdbfrmts/ntx/ntx.h"
#include "base/gdbfrmts/orbimage/orbimage.h"
#include "base/gdbfrmts/othg/othg.h"
#include "base/gdbfrmts/pcx/pcx.h"
#include "base/gdbfrmts/plt/plt.h"
#include "base/gdbfrmts/ppm/ppm.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/gdbfrmts/sicad/sicad.h"
#include "base/gdbfrmts/socet/socet.h"
#include "base/gdbfrmts/socet/socetobj.h"
#include "base/gdbfrmts/spl/isdas.h"
#include "base/gdbfrmts/spl/spl.h"
#include "base/gdbfrmts/spotsar/spotsar.h"
#include "base/gdbfrmts/sun/sun.h"
#include "base/gdbfrmts/tga/tga.h"
#include "base/gdbfrmts/tin/tin.h"
#include "base/gdbfrmts/vembl/quadtree.h"
#include "base/gdbfrmts/vembl/rnh.h"
#include "base/gdbfrmts/vembl/tba.h"
#include "base/gdbfrmts/vembl/tbb.h"
#include "base/gdbfrmts/vembl/veh.h"
#include "base/gdbfrmts/vicar/vicar.h"
#include "base/gdbfrmts/xbm/xbm.h"
#include "base/gdbfrmts/xwd/xwd.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"

namespace {

// ---- conditions of list entries --------------------------------------------------------

bool OracleHomeKnown() {
  // Either place is enough, and the environment is asked only when the registry gives nothing.
  // What is found is not examined: any answer lets the Oracle slots of both lists run.
  return IMPGetRegistry("HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\ORACLE_HOME") || IMPGetEnv("ORACLE_HOME");
}

// Only a null answer means disabled. The text of the value is not looked at, so "0" enables SDS as
// much as "1" does.
bool SdsEnabled() { return IMPGetEnv("SDS_ENABLED") != nullptr; }

// The installation's program folder holds the plug-in file of that base
// name.
bool PlugInInstalled(const char* base) { return DKCheck(IMPMunge("$ZYQHOME/exe/%s_%d.so", base, GDB_PLUGIN_RELEASE)); }
// With a release of 910 this looks for $ZYQHOME/exe/sdslink_910.so. Only the raster list asks it;
// the vector list goes by SdsEnabled, so one SDSRegister can be skipped in one list and run in the
// other.
bool SdsPlugInInstalled() { return PlugInInstalled("sdslink"); }
bool TitanPlugInInstalled() { return PlugInInstalled("titanlink"); }
// The system ships without the tiled image library: a start without it
// skips the Socet Set formats quietly.
bool SsiPlugInInstalled() { return PlugInInstalled("ssilink"); }

// ---- the lists -------------------------------------------------------------------------

void (*gTileLayerFormatRegister)() = nullptr;

// The lists are constant and name their functions at build time, while this function arrives at
// run time. The slot therefore holds this wrapper, which reads the pointer when the raster list
// reaches it.
void TileLayerFormat() {
  // With nothing handed over the slot does nothing and writes no debug line, since RunList sees an
  // ordinary function. The list still counts as finished, so a function handed over later is not
  // called by it.
  if (gTileLayerFormatRegister) gTileLayerFormatRegister();
}

// Register functions answer their record, a flag or nothing; the lists
// only call them.
typedef void (*RegisterFunc)();
// Each register function used as F gives a separate function of the one type RegisterFunc. Casting
// the register functions to that type instead would mean calling some of them through a wrong
// type, which C++ leaves undefined.
template <auto F>
void Run() {
  // An answer, if there is one, is dropped here. A register function can stop the list only by
  // raising an error, not by what it returns.
  F();
}

// The slot of a driver whose code is not part of the library yet: the
// list passes over it, and its formats stay absent from the table until
// the driver's register function takes the slot.
constexpr RegisterFunc kNotBuilt = nullptr;

// One entry of a list. Entries written with two values leave the condition null, which means they
// run unconditionally.
struct Slot {
  // Used only in the debug lines of RunList, so it need not match the function: "MAVRORegister"
  // runs GDARegister, and "TileLayerFormatRegister" runs the local wrapper.
  const char* name;
  // RunList tests this before the condition, so the condition of an empty slot is never asked.
  RegisterFunc function;          // kNotBuilt: not in the library yet
  // Asked when the list reaches the slot, not when the program loads, so the environment and the
  // installed files count as they are at that moment.
  bool (*condition)() = nullptr;  // registers only when this answers true
};

// A driver may be registered earlier than its slot suggests: SHPRegister calls DBFRegister before
// it reserves its own number, so the DBFRegister slot after it finds its format already taken.
// Moving an entry can change which driver gets a contested number.
const Slot kVectorList[] = {
    {"ARTInitSystem", kNotBuilt},
    {"IDBRegister", Run<IDBRegister>},
    {"AGERegister", Run<AGERegister>},
    {"DGNRegister", Run<DGNRegister>},
    {"SHPRegister", Run<SHPRegister>},
    {"DBFRegister", Run<DBFRegister>},
    {"DVCRegister", Run<DVCRegister>},
    {"DLGRegister", Run<DLGRegister>},
    {"NTFRegister", Run<NTFRegister>},
    {"NTFLLRegister", Run<NTFLLRegister>},
    {"NTFCTRegister", Run<NTFCTRegister>},
    {"NTFSTRegister", Run<NTFSTRegister>},
    {"NTFOSRegister", Run<NTFOSRegister>},
    {"NTFBDRegister", Run<NTFBDRegister>},
    {"NTFBLRegister", Run<NTFBLRegister>},
    {"NTFAPRegister", Run<NTFAPRegister>},
    {"NTFMDRegister", Run<NTFMDRegister>},
    {"SQDRegister", Run<SQDRegister>},
    {"CCGRegister", Run<CCGRegister>},
    {"MRYRegister", Run<MRYRegister>},
    {"GAVRegister", Run<GAVRegister>},
    {"MIFRegister", Run<MIFRegister>},
    {"AIBRegister", Run<AIBRegister>},
    {"INFRegister", Run<INFRegister>},
    {"TINRegister", Run<TINRegister>},
    {"AIIRegister", Run<AIIRegister>},
    {"GRSRegister", Run<GRSRegister>},
    {"OBJRegister", Run<OBJRegister>},
    {"GIARegister", Run<GIARegister>},
    {"MPPRegister", Run<MPPRegister>},
    {"MPSRegister", Run<MPSRegister>},
    {"GRFRegister", Run<GRFRegister>},
    {"MPARegister", Run<MPARegister>},
    {"TBTRegister", Run<TBTRegister>},
    {"GGJRegister", Run<GGJRegister>},
    {"CMBRegister", Run<CMBRegister>},
    {"TBBRegister", Run<TBBRegister>},
    {"VEHRegister", Run<VEHRegister>},
    {"TBARegister", Run<TBARegister>},
    {"VTXRegister", Run<VTXRegister>},
    {"SDTSRegister", Run<SDTSRegister>},
    {"OTHGRegister", Run<OTHGRegister>},
    {"MITABRegister", Run<MITABRegister>},
    {"HIBRRegister", Run<HIBRRegister>},
    {"CGMRegister", Run<CGMRegister>},
    {"DVDRegister", Run<DVDRegister>},
    {"LOLRegister", Run<LOLRegister>},
    {"SPCRegister", Run<SPCRegister>},
    {"SPCBRegister", Run<SPCBRegister>},
    {"GDBDXFRegister", Run<GDBDXFRegister>},
    {"IFFTRegister", Run<IFFTRegister>},
    {"NTXRegister", Run<NTXRegister>},
    {"GTERegister", Run<GTERegister>},
    {"ORARegister", Run<ORARegister>, OracleHomeKnown},
    {"OGDIRegister", Run<OGDIRegister>},
    {"PLTRegister", Run<PLTRegister>},
    {"VDRegister", kNotBuilt},
    {"ADORegister", Run<ADORegister>},
    {"XLSDAORegister", Run<XLSDAORegister>},
    {"MDBDAORegister", Run<MDBDAORegister>},
    {"DBADORegister", Run<DBADORegister>},
    {"SDSRegister", Run<SDSRegister>, SdsEnabled},
    {"SDERegister", Run<SDERegister>},
    {"DFADRegister", Run<DFADRegister>},
    {"DAFIFRegister", Run<DAFIFRegister>},
    {"DVOFRegister", Run<DVOFRegister>},
    {"BIGIDEARegister", Run<BIGIDEARegister>},
    {"URLRegister", Run<URLRegister>},
    {"WMSRegister", Run<WMSRegister>},
    {"WCSRegister", Run<WCSRegister>},
    {"DWGRegister", Run<DWGRegister>},
};
// IDB, DGN, NTF, GRS, SDTS, Oracle and others stand in the vector list too, because either list
// can be run alone. SDS differs by its condition: with SDS_ENABLED unset but the plug-in file
// installed, the vector list skips it and this list registers it.
const Slot kImageList[] = {
    {"RawRegister", Run<RawRegister>},
    {"IDBRegister", Run<IDBRegister>},
    {"EPHRegister", Run<EPHRegister>},
    {"LIMRegister", Run<LIMRegister>},
    {"ERDRegister", Run<ERDRegister>},
    {"XWDRegister", Run<XWDRegister>},
    {"NDBRegister", Run<NDBRegister>},
    {"NDBRGBRegister", Run<NDBRGBRegister>},
    {"SUNRegister", Run<SUNRegister>},
    {"DOQRegister", Run<DOQRegister>},
    {"DO2Register", Run<DO2Register>},
    {"UNIRegister", Run<UNIRegister>},
    {"ARSRegister", Run<ARSRegister>},
    {"DGNRegister", Run<DGNRegister>},
    {"HIRegister", Run<HIRegister>},
    {"CIMRegister", Run<CIMRegister>},
    {"MEMRegister", Run<MEMRegister>},
    {"SPVRegister", Run<SPVRegister>},
    {"LASRegister", Run<LASRegister>},
    {"WMPRegister", Run<WMPRegister>},
    {"PPMDBRegister", Run<PPMDBRegister>},
    {"ADRGRegister", Run<ADRGRegister>},
    {"DTEDRegister", Run<DTEDRegister>},
    {"NITFRegister", Run<NITFRegister>},
    {"TGARegister", Run<TGARegister>},
    {"EFFRegister", Run<EFFRegister>},
    {"HDF4Register", Run<HDF4Register>},
    {"HDFRegister", Run<HDFRegister>},
    {"DEMRegister", Run<DEMRegister>},
    {"NTFRegister", Run<NTFRegister>},
    {"LSCRegister", Run<LSCRegister>},
    {"GRDRegister", Run<GRDRegister>},
    {"VICARRegister", Run<VICARRegister>},
    {"LIPRegister", Run<LIPRegister>},
    {"GXFRegister", Run<GXFRegister>},
    {"EIIRegister", Run<EIIRegister>},
    {"BMPDBRegister", Run<BMPDBRegister>},
    {"MFFRegister", Run<MFFRegister>},
    {"GGFRegister", Run<GGFRegister>},
    {"AVHRegister", Run<AVHRegister>},
    {"XBMRegister", Run<XBMRegister>},
    {"NDFRegister", Run<NDFRegister>},
    {"DRIRegister", Run<DRIRegister>},
    {"GRSRegister", Run<GRSRegister>},
    {"DTERegister", Run<DTERegister>},
    {"SSIRegister", Run<SSIRegister>, SsiPlugInInstalled},
    {"SWFRegister", Run<SWFRegister>},
    {"SPSRegister", Run<SPSRegister>},
    {"ORBRegister", Run<ORBRegister>},
    {"IISRegister", Run<IISRegister>},
    // The HDF-EOS directory driver registers the grid and swath drivers
    // after itself.
    {"EOSRegister", Run<EOSRegister>},
    {"MPRRegister", Run<MPRRegister>},
    {"GIFRegister", Run<GIFRegister>},
    {"NVIRegister", Run<NVIRegister>},
    {"PCXRegister", Run<PCXRegister>},
    {"GTORegister", Run<GTORegister>},
    {"ELASRegister", Run<ELASRegister>},
    {"IDRRegister", Run<IDRRegister>},
    {"AIIRegister", Run<AIIRegister>},
    {"TileLayerFormatRegister", TileLayerFormat},
    {"BILRegister", Run<BILRegister>},
    {"BIPRegister", Run<BIPRegister>},
    {"ERSRegister", Run<ERSRegister>},
    {"HIBRRegister", Run<HIBRRegister>},
    {"SDTSRegister", Run<SDTSRegister>},
    {"ABGRegister", Run<ABGRegister>},
    {"ESIRegister", Run<ESIRegister>},
    {"STKRegister", Run<STKRegister>},
    {"JP2Register", Run<JP2Register>},
    {"FAKRegister", Run<FAKRegister>},
    {"RPFRegister", Run<RPFRegister>},
    {"SIDRegister", Run<SIDRegister>},
    {"ECWRegister", Run<ECWRegister>},
    {"URLRegister", Run<URLRegister>},
    {"WMSRegister", Run<WMSRegister>},
    {"WCSRegister", Run<WCSRegister>},
    {"TitanRegister", Run<TitanRegister>, TitanPlugInInstalled},
    {"SDSRegister", Run<SDSRegister>, SdsPlugInInstalled},
    {"TDBRegister", Run<TDBRegister>},
    {"QuadtreeRegister", Run<QuadtreeRegister>},
    {"RNHRegister", Run<RNHRegister>},
    {"MAVRORegister", Run<GDARegister>},
    {"JDBRegister", Run<JDBRegister>},
    {"VDRegister", kNotBuilt},
    {"ORARegister", Run<ORARegister>, OracleHomeKnown},
    {"OGDIRegister", Run<OGDIRegister>},
};

// Counts slots, not drivers that register: the two kNotBuilt entries and the two with a condition
// are among the 71. Giving an empty slot its function leaves the number alone; adding or removing
// a line means changing it here.
static_assert(std::size(kVectorList) == 71, "the vector list has 71 register functions");
// The 86 include one kNotBuilt entry and four with a condition, so a run calls between 81 and 85
// functions.
static_assert(std::size(kImageList) == 86, "the raster list has 86 register functions");

// One flag per list, so that a failure in the raster list does not make the finished vector list
// run again.
bool gVectorDone = false;
bool gImageDone = false;

// Runs the list unless it ran to its end before. An error raised by a
// register function leaves the trap (this one, or the caller's when one
// is armed) and the list unfinished.
void RunList(const char* list, const Slot* slots, size_t count, bool* done) {
  // Makes repeated calls cheap, and also means that a condition which becomes true after the list
  // has finished is not noticed in this process.
  if (*done) return;
  // The flag is set as the last step inside the trap: an error leaves the lambda before that line,
  // and the flag stays false.
  IMPTrap([&] {
    // A repeated run starts at the first slot again, not at the one that failed. Functions that
    // succeeded before are called once more and must bear it; SHPRegister, for one, returns when
    // GDBRegister gives it no record.
    for (size_t i = 0; i < count; ++i) {
      const Slot& slot = slots[i];
      // This test must come before the call below, which would otherwise go through a null
      // pointer. An empty slot does not keep the list from finishing.
      if (!slot.function) {
        DebugOver(3, "<%s: %s is not built>\n", list, slot.name);
        continue;
      }
      // A null condition means no condition, so it has to be tested before it is called.
      if (slot.condition && !slot.condition()) {
        DebugOver(2, "<%s: %s skipped>\n", list, slot.name);
        continue;
      }
      // An error raised in here skips all later slots of the list, so a driver placed early can
      // keep the ones after it from registering.
      slot.function();
    }
    *done = true;
  });
}

}  // namespace

// Only stores the pointer, so it has to be called before ImageRegister runs to its end. A later
// call replaces the function, and null makes the slot do nothing again.
void SetTileLayerFormatRegister(void (*registerFunction)()) { gTileLayerFormatRegister = registerFunction; }

// Returns nothing, so a caller without a trap of its own cannot tell a finished list from one that
// an error cut short; ALLRegister can.
void VectorRegister() { RunList("VectorRegister", kVectorList, std::size(kVectorList), &gVectorDone); }

void ImageRegister() { RunList("ImageRegister", kImageList, std::size(kImageList), &gImageDone); }

// After an error in the vector list the answer is 1 and both flags are false, so the next call
// starts over. After an error in the raster list gVectorDone is already true, and the next call
// repeats only the raster list.
int ALLRegister() {
  // This trap must enclose both calls. Without it each list would catch its own error, the raster
  // list would run after a failed vector list, and the answer would be 0.
  return IMPTrap([] {
    VectorRegister();
    ImageRegister();
  })
             ? 0
             : 1;
}

// Does the full registration in spite of its name; only the order differs. The raw driver comes
// before all vector formats here, whereas under ALLRegister alone its slot is reached after the
// whole vector list.
int CheapRegister() {
  // This call and the next run before ALLRegister arms its trap, so an error in either goes to the
  // caller's trap and does not become the answer 1. No flag guards them: they run on every call,
  // and again from their slots in the lists.
  IDBRegister();
  RawRegister();
  return ALLRegister();
}
