// Stub drivers of the data-source and raster plug-ins that are loaded the
// first time a data set of their format is met: OGDI, Oracle, RPF, ArcSDE,
// SDS, SDTS, MrSID, TIFF, Titan, the VEMBL topology files and the OGC URL,
// WCS and WMS servers.
//
// Each registration reserves its format number and fills a stub record: a
// probe that recognises the format's data sets, placeholder slots that
// make the format look like a raster or vector format in file selectors
// before its plug-in is loaded, short code, description and capability
// words. When the probe recognises a data set (or a data set of the format
// is created), the plug-in "<base>_910.so" is loaded from the installation
// and its entry fills the very same record, so the open that follows
// already goes to the plug-in. A missing plug-in is warned about once per
// file name (LoadGDBDynFormat) and the probe declines, so other drivers are
// tried; the load is tried again at the next data set.
//
// The Open placeholder of most stubs answers no handle, so GDBOpen tries
// the next driver; those of OGDI and the topology files report that the
// format has not been correctly registered. RPF has no Open placeholder
// at all: it only takes part in opening once a probe loaded its plug-in.
#pragma once

#include <string>

#include "platform/export/zyqapi.h"

struct GDBInfo_s;

// Each answers the record it registered, or null when its format number
// was already taken (the record is then left alone).
ZYQ_API GDBInfo_s* OGDIRegister();  // 118 OGDI data servers (ogdilink)
ZYQ_API GDBInfo_s* ORARegister();   // 70 Oracle tables (oralink)
ZYQ_API GDBInfo_s* RPFRegister();   // 181 RPF tables of contents (rpflink)
ZYQ_API GDBInfo_s* SDERegister();   // 154 ArcSDE (sdelink)
ZYQ_API GDBInfo_s* SDSRegister();   // 174 SDS files (sdslink)
ZYQ_API GDBInfo_s* SDTSRegister();  // 133 SDTS transfers (sdtslink)
ZYQ_API GDBInfo_s* SIDRegister();   // 125 MrSID rasters (mrsidlink)
ZYQ_API GDBInfo_s* TDBRegister();   // 7 TIFF (tifflink)
// 178 Titan rasters, then 177 Titan raster layers (titanlink): the record
// of the last number it could reserve.
ZYQ_API GDBInfo_s* TitanRegister();
ZYQ_API GDBInfo_s* VTXRegister();  // 63 VEMBL topology and vector files (toplink)
ZYQ_API GDBInfo_s* URLRegister();  // 166 OGC URL (urllink)
ZYQ_API GDBInfo_s* WCSRegister();  // 167 OGC web coverage servers (urllink)
ZYQ_API GDBInfo_s* WMSRegister();  // 164 OGC web map servers (urllink)

// The OGDI address of a local path, shared by the probe and the plug-in:
// "gltp:/<kind>/<data set>" for a VRF library (a folder holding "cat", or
// the "cat" file itself) or a DTED tree (a folder beside "DMED", or the
// "DMED" file), followed by any "::Matrix:"/"::Image:" part of the path;
// "" when the path is neither.
ZYQ_API std::string OGDIAddress(const char* path);
