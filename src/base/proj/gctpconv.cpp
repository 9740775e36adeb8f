// The two halves of a projection record: our parameters in decimal degrees
// and metres, and the GCTP block the projection engine computes from.
#include "base/proj/gctpconv.h"

#include <strings.h>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "base/proj/datum.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/proj/userproj.h"

namespace {

// Latitude of true scale, 81 degrees 6 minutes 52.3 seconds, that matches the UPS scale factor of
// 0.994 at the pole. GCTP's polar stereographic set-up takes this latitude and has no argument for
// the factor.
const double kUPSLatitude = 81.11452777683735;

double Pack(double v) { return PAK2ZYQ(v, 1); }
double Unpack(double v) { return PAK2ZYQ(v, 0); }

// Works in three steps: the earth model, the units code, then one case per system that lays P out
// in the slots SetUpGCTP reads. Errors leave through IMPErrChar, so it has to run inside the
// IMPTrap of ZYQ2GCTP. Bit 1 of flags must already be set.
int FillGCTP(ProjInfo_t* info) {
  if (!(info->flags & 1)) IMPErrChar(11, IMP_FATAL, "proj_info", "in ZYQ2GCTP");
  InitProjInfo(info, 2);

  char norm[20];
  int c = DecodeGeosys(info->geosys, norm);
  if (c == 0) IMPErrChar(32, IMP_ERROR, "UNITS", info->geosys);

  int zone = 0;
  bool zoned = c == 1 || c == 2 || c == 37 || c == 43 || c == 44;
  // The zone is scanned from the five characters at index 5 of the normalized name; the row letter
  // of a UTM or UPS name is at index 10.
  if (zoned) zone = ScanInt(norm + 5, 5);

  int spheroid = -1;
  double a = 0, b = 0;
  // An earth model missing from the tables must not quietly become GCTP's
  // default spheroid: it is handled like one given only by its axes.
  if (!GetEllipsoidData(norm, &spheroid, &a, &b)) spheroid = -1;
  // -1 tells the engine to take the axes from G[0] and G[1]; a code of 0 or more makes it use its
  // own spheroid table and ignore them.
  info->gctp_datum = spheroid;
  double* P = info->parms;
  // The systems excluded here go on without axes in P. For the others, axes found by
  // GetEllipsoidData replace those in P; otherwise P must already hold a positive major axis, or
  // error 331 ends the conversion.
  if (spheroid == -1 && !(c == 0 || (c >= 3 && c <= 7) || c == 37 || c == 43 || c == 44)) {
    if (a > 0) {
      P[0] = a;
      P[1] = b;
    }
    if (!(P[0] > 0)) {
      IMPErrReal(331, IMP_WARNING, "DEarth1", P[0], 1);
      IMPErrReal(331, IMP_WARNING, "DEarth2", P[1], 2);
      IMPErrChar(331, IMP_ERROR, "Ellips", norm);
    }
  }

  // The codes index the engine's kUnitFactors: 1 US survey foot, 2 metre, 4 degree, 5
  // international foot. -1 means that no unit was recognized, which becomes metres for most
  // systems but is kept for state plane, where the system itself decides below.
  int u = -1;
  if (IsProjectable(nullptr, info)) {
    if (strcasecmp(info->grid_units, "FOOT") == 0)
      u = 1;
    else if (strcasecmp(info->grid_units, "INTL FOOT") == 0)
      u = 5;
    else if (strcasecmp(info->grid_units, "METRE") == 0)
      u = 2;
  }
  int units;
  if (c == 6)
    units = 1;
  else if (c == 3 || c == 37 || c == 43 || c == 44)
    units = u;
  else
    units = u == -1 ? 2 : u;

  double* G = info->gctp_parms;
  for (int i = 0; i < 15; i++) G[i] = 0;
  // G[4] and G[5] are angles and must be packed, because the engine unpacks them with
  // PackedToRadians. G[6] and G[7] are the false easting and northing and go over unchanged.
  auto standardTail = [&] {
    G[4] = Pack(P[2]);
    G[5] = Pack(P[3]);
    G[6] = P[6];
    G[7] = P[7];
  };
  // For the systems whose set-up takes a central longitude but no latitude; G[5] stays 0.
  auto shortTail = [&] {
    G[4] = Pack(P[2]);
    G[6] = P[6];
    G[7] = P[7];
  };
  // Standard parallels go to G[2] and G[3], the slots that the Albers, Lambert conic and
  // equidistant conic set-ups read.
  auto parallels = [&] {
    G[0] = P[0];
    G[1] = P[1];
    G[2] = Pack(P[4]);
    G[3] = Pack(P[5]);
    standardTail();
  };

  int sys = -1;
  switch (c) {
    case 1:
    case 2: {
      char row = norm[10];
      sys = 1;
      if (row == 'A' || row == 'B' || row == 'Y' || row == 'Z') {
        char letter[2] = {row, 0};
        IMPErrChar(108, IMP_WARNING, "gridzone", letter);
        zone = 0;
        sys = -1;
      } else if (row == 'I' || row == 'O') {
        char letter[2] = {row, 0};
        IMPErrChar(43, IMP_WARNING, "gridzone", letter);
        zone = 0;
        sys = -1;
      } else if (row >= 'C' && row <= 'M' && zone > 0) {
        zone = -zone;
      }
      int z = zone < 0 ? -zone : zone;
      // A valid zone is written out as a transverse Mercator, system 9. Zone 33 gives the central
      // meridian 6 * 33 - 183 = 15 degrees, packed as 15000000; a southern zone adds a false
      // northing of 10000000. System 1 is left only for a number outside 1 to 60.
      if (z >= 1 && z <= 60) {
        sys = 9;
        G[0] = P[0];
        G[1] = P[1];
        G[2] = 0.9996;
        G[4] = Pack(6.0 * z - 183);
        G[5] = Pack(0);
        G[6] = 500000;
        G[7] = zone < 0 ? 10000000 : 0;
      }
      break;
    }
    case 3:
      sys = 0;
      // Geographic coordinates are set to degrees whatever grid_units held, and the record's text
      // is changed to agree with the code.
      units = 4;
      strcpy(info->grid_units, "DEGREE");
      break;
    case 8: {
      sys = 6;
      G[0] = P[0];
      G[1] = P[1];
      char row = norm[10];
      // A polar row letter selects UPS: rows A and B take the southern latitude, Y and Z the
      // northern, both with false origins of 2000000. Without such a letter the record's own
      // parameters are used.
      if (row == 'A' || row == 'B' || row == 'Y' || row == 'Z') {
        G[4] = Pack(0);
        G[5] = Pack(row == 'A' || row == 'B' ? -kUPSLatitude : kUPSLatitude);
        G[6] = G[7] = 2000000;
      } else {
        standardTail();
      }
      break;
    }
    case 20:
      sys = 3;
      parallels();
      break;
    case 21:
      sys = 12;
      G[0] = P[0];
      standardTail();
      break;
    case 22:
      sys = 8;
      parallels();
      // G[8] chooses between one and two standard parallels. A second parallel of 0 counts as
      // absent, and GCTP2ZYQ clears P[5] again when this flag is 0.
      G[8] = P[5] != 0 ? 1.0 : 0;
      break;
    case 23:
      sys = 17;
      G[0] = P[0];
      standardTail();
      break;
    case 24:
      sys = 13;
      G[0] = P[0];
      standardTail();
      break;
    case 25:
      sys = 15;
      G[0] = P[0];
      // P[9] is the height of the viewpoint, a length, so it is not packed.
      G[2] = P[9];
      standardTail();
      break;
    case 26:
      sys = 11;
      G[0] = P[0];
      standardTail();
      break;
    case 27:
      sys = 4;
      parallels();
      break;
    case 28:
      sys = 18;
      G[0] = P[0];
      shortTail();
      break;
    case 29:
      sys = 5;
      G[0] = P[0];
      G[1] = P[1];
      standardTail();
      break;
    case 30:
      sys = 14;
      G[0] = P[0];
      standardTail();
      break;
    case 31:
      sys = 20;
      G[0] = P[0];
      G[1] = P[1];
      G[2] = P[8];
      G[3] = Pack(P[14]);
      standardTail();
      G[8] = Pack(P[10]);
      G[9] = Pack(P[11]);
      G[10] = Pack(P[12]);
      G[11] = Pack(P[13]);
      // With all four point coordinates 0 the line is defined by the azimuth in G[3] and the
      // central longitude; otherwise the flag is 0 and two points on the line define it.
      G[12] = (P[10] == 0 && P[11] == 0 && P[12] == 0 && P[13] == 0) ? 1.0 : 0;
      break;
    case 32:
      sys = 7;
      G[0] = P[0];
      G[1] = P[1];
      standardTail();
      break;
    case 33:
      sys = 6;
      G[0] = P[0];
      G[1] = P[1];
      standardTail();
      break;
    case 34:
      sys = 21;
      G[0] = P[0];
      shortTail();
      break;
    case 35:
      sys = 10;
      G[0] = P[0];
      standardTail();
      break;
    case 36:
      sys = 16;
      G[0] = P[0];
      shortTail();
      break;
    case 37:
    case 43:
    case 44:
      sys = 2;
      // No projection parameters are filled, since the engine gets them from the state plane layer
      // by zone. A recognized foot or metre unit wins; otherwise 37 means metres, 43 US feet and
      // 44 international feet.
      if (units != 1 && units != 2 && units != 5) units = c == 37 ? 2 : c == 43 ? 1 : 5;
      break;
    case 38:
      sys = 9;
      G[0] = P[0];
      G[1] = P[1];
      G[2] = P[8];
      standardTail();
      break;
    case 39:
      sys = 19;
      G[0] = P[0];
      shortTail();
      break;
    case 40:
      sys = 22;
      G[0] = P[0];
      G[1] = P[1];
      G[2] = info->lsat_number;
      G[3] = info->path_number;
      G[6] = P[6];
      G[7] = P[7];
      break;
    case 41:
      sys = 23;
      G[0] = P[0];
      G[1] = P[1];
      G[6] = P[6];
      G[7] = P[7];
      break;
    default:
      sys = -1;
      break;
  }

  info->gctp_units = units;
  info->gctp_sys = sys;
  // Systems without zones get a number above 60, because ComputePoint refuses a projected system
  // other than UTM with a zone of 60 or less. System 4 gives 10004.
  info->gctp_zone = zoned ? zone : 10000 + sys;
  // Bit 2 marks the GCTP block as filled. It is set even when the answer is -1, so callers must
  // also look at gctp_sys.
  info->flags |= 2;
  return sys;
}

}  // namespace

// The packed form is DDDMMMSSS.SS, with the sign taken off first and put back last so that
// negative angles truncate toward zero. -10.2625 splits into 10, 15 and 45 and packs to -10015045;
// unpacking gives 10 + 15/60 + 45/3600 and the sign again.
double PAK2ZYQ(double angle, int pack) {
  double s = angle >= 0 ? 1.0 : -1.0;
  double a = std::fabs(angle);
  if (pack) {
    double whole = std::trunc(a);
    // Whole turns are dropped, so 360 packs to 0 and 370 to 10000000.
    double d = std::fmod(whole, 360.0);
    double m = 60 * (a - whole);
    double M = std::trunc(m);
    double S = 60 * (m - M);
    return s * (S + 1000 * M + 1000000 * d);
  }
  double D = std::trunc(a * 0.000001);
  double r = a - 1000000 * D;
  double M = std::trunc(r * 0.001);
  double S = r - 1000 * M;
  return s * (D + M / 60 + S / 3600);
}

// A result of -1 stands both for an error caught by IMPTrap and for a system with no GCTP
// counterpart.
int ZYQ2GCTP(ProjInfo_t* info) {
  int result = -1;
  if (!IMPTrap([&] { result = FillGCTP(info); })) return -1;
  return result;
}

// Rebuilds the name and P from the GCTP block, undoing FillGCTP's slot layout. The result depends
// on gctp_sys, gctp_zone, gctp_units and gctp_datum, so these must be set first. An unexpected
// system is only traced, with no error returned.
void GCTP2ZYQ(ProjInfo_t* info) {
  InitProjInfo(info, 1);
  const double* G = info->gctp_parms;
  double* P = info->parms;
  int sph = info->gctp_datum;
  char* name = info->geosys;
  const size_t size = sizeof(info->geosys);

  auto conic = [&] {
    P[0] = G[0];
    P[1] = G[1];
    P[4] = Unpack(G[2]);
    P[5] = Unpack(G[3]);
    P[2] = Unpack(G[4]);
    P[3] = Unpack(G[5]);
    P[6] = G[6];
    P[7] = G[7];
  };
  auto cylinder = [&] {
    P[0] = G[0];
    P[1] = G[1];
    P[2] = Unpack(G[4]);
    P[3] = Unpack(G[5]);
    P[6] = G[6];
    P[7] = G[7];
  };
  // Just one axis is copied, because the engine computes these projections on a sphere.
  auto azimuthal = [&] {
    P[0] = G[0];
    P[2] = Unpack(G[4]);
    P[3] = Unpack(G[5]);
    P[6] = G[6];
    P[7] = G[7];
  };
  auto pseudo = [&] {
    P[0] = G[0];
    P[2] = Unpack(G[4]);
    P[6] = G[6];
    P[7] = G[7];
  };

  switch (info->gctp_sys) {
    case 0:
      snprintf(name, size, "LONG        E%03d", sph);
      break;
    case 1:
      // The zone is padded to four columns so that it lands where FillGCTP scans it: zone 33 with
      // spheroid 12 gives "UTM    33   E012".
      snprintf(name, size, "UTM  %4d   E%03d", info->gctp_zone, sph);
      break;
    case 2:
      // The unit is part of the system's name here, the reverse of the fallback that FillGCTP uses
      // for 37, 43 and 44.
      snprintf(name, size, "%s %4d   E%03d",
               info->gctp_units == 1   ? "SPAF"
               : info->gctp_units == 5 ? "SPIF"
                                       : "SPCS",
               info->gctp_zone, sph);
      break;
    case 3:
      snprintf(name, size, "ACEA       E%03d", sph);
      conic();
      break;
    case 4:
      snprintf(name, size, "LCC        E%03d", sph);
      conic();
      break;
    case 5:
      snprintf(name, size, "MER        E%03d", sph);
      cylinder();
      break;
    case 6:
      snprintf(name, size, "PS         E%03d", sph);
      cylinder();
      break;
    case 7:
      snprintf(name, size, "PC         E%03d", sph);
      cylinder();
      break;
    case 8:
      snprintf(name, size, "EC         E%03d", sph);
      conic();
      if (G[8] == 0) P[5] = 0;
      break;
    case 9:
      // A UTM record that FillGCTP wrote as system 9 also comes back here, as TM with its scale
      // factor 0.9996 in P[8].
      snprintf(name, size, "TM         E%03d", sph);
      cylinder();
      P[8] = G[2];
      break;
    case 10:
      snprintf(name, size, "SG         E%03d", sph);
      azimuthal();
      break;
    case 11:
      snprintf(name, size, "LAEA       E%03d", sph);
      azimuthal();
      break;
    case 12:
      snprintf(name, size, "AE       E%03d", sph);
      azimuthal();
      break;
    case 13:
      snprintf(name, size, "GNO      E%03d", sph);
      azimuthal();
      break;
    case 14:
      snprintf(name, size, "OG       E%03d", sph);
      azimuthal();
      break;
    case 15:
      snprintf(name, size, "GVNP     E%03d", sph);
      azimuthal();
      P[9] = G[2];
      break;
    case 16:
      snprintf(name, size, "SIN      E%03d", sph);
      pseudo();
      break;
    case 17:
      snprintf(name, size, "ER       E%03d", sph);
      azimuthal();
      break;
    case 18:
      snprintf(name, size, "MC       E%03d", sph);
      pseudo();
      break;
    case 19:
      snprintf(name, size, "VDG      E%03d", sph);
      pseudo();
      break;
    case 20:
      snprintf(name, size, "OM         E%03d", sph);
      cylinder();
      P[8] = G[2];
      P[14] = Unpack(G[3]);
      P[10] = Unpack(G[8]);
      P[11] = Unpack(G[9]);
      P[12] = Unpack(G[10]);
      P[13] = Unpack(G[11]);
      break;
    case 21:
      snprintf(name, size, "ROB      E%03d", sph);
      pseudo();
      break;
    case 22:
      snprintf(name, size, "SOM      E%03d", sph);
      P[0] = G[0];
      P[1] = G[1];
      // GCTP carries the satellite and path numbers as doubles; the record holds them as integers.
      info->lsat_number = (int)std::trunc(G[2]);
      info->path_number = (int)std::trunc(G[3]);
      P[6] = G[6];
      P[7] = G[7];
      break;
    case 23:
      snprintf(name, size, "MSC      E%03d", sph);
      P[0] = G[0];
      P[1] = G[1];
      P[6] = G[6];
      P[7] = G[7];
      break;
    default:
      Debug(" <Unexpected projection in GCTP2ZYQ()> ");
      break;
  }
}

int Geosys2ProjInfo(ProjInfo_t* info, const char* geosys, double upperLeftX, double upperLeftY, double pixelWidth,
                    double pixelHeight) {
  return Geosys2ProjInfo2(info, geosys, upperLeftX, upperLeftY, pixelWidth, pixelHeight, 0, 0);
}

int Geosys2ProjInfo2(ProjInfo_t* info, const char* geosys, double upperLeftX, double upperLeftY, double pixelWidth,
                     double pixelHeight, double rotation1, double rotation2) {
  char text[20];
  // The name is cut to 16 characters and copied before InitProjInfo runs, so geosys may point into
  // info itself. Null is taken as an empty name.
  snprintf(text, 17, "%s", geosys ? geosys : "");
  InitProjInfo(info, 0);
  info->ul_x = upperLeftX;
  info->ul_y = upperLeftY;
  info->pixel_x = pixelWidth;
  info->pixel_y = pixelHeight;
  info->rot_x = rotation1;
  info->rot_y = rotation2;
  memcpy(info->geosys, text, 17);
  // This early return skips the parameter defaults and the setting of flags below.
  if (ProjNormalize(info)) return 1;
  int c = DecodeGeosys(info->geosys, info->geosys);
  // Defaults for values that a name cannot carry: a viewpoint height of 1000000 for 25, and a
  // scale factor of 1, which FillGCTP passes on as G[2] for 31 and 38.
  if (c == 25) info->parms[9] = 1000000;
  if (c == 31 || c == 38 || c == 46 || c == 48 || c == 49) info->parms[8] = 1.0;
  if (c == 40) {
    info->lsat_number = 5;
    info->path_number = 15;
  }
  // The assignment sets bit 1, which FillGCTP demands, and clears bit 2, so a GCTP block filled
  // earlier no longer counts as current.
  info->flags = 1;
  switch (c) {
    case 2:
    case 3:
    case 8:
    case 37:
    case 42:
    case 43:
    case 44:
    case 47:
    case 51:
      return 1;
    default:
      return 0;
  }
}
