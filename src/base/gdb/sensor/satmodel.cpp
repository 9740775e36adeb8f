// Model segments. Numbers are printed as by sprintf, each followed by a
// NUL that the next field overwrites, and read back with the runtime's
// scanners, which also take "D" exponents.
#include "base/gdb/sensor/satmodel.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/fixedfields.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/gdb/sensor/segdata.h"
#include "base/gdb/sensor/sensorcode.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Converts satellite model and rational function records to and from binary segments made of text
// fields at fixed byte offsets. Each record kind has an encoder and a decoder, and ModelIO puts
// either pair behind the same checks, segment creation and reading or writing. Encoders start from
// an image full of blanks and print into it; decoders work on a copy padded with blanks to its
// full size, so that short data can be read at any offset. A satellite model also carries its
// orbit segment's image directly after its own header. Offsets and widths appear on both sides and
// have to be changed together.
enum : size_t { kNumber = 22, kGcpBlock = 1536, kGcpSize = 30, kGcpsPerBlock = 17, kParms = 256 };

// Eight bytes with the padding blanks, which the decoders compare as well. The same text is the
// name of a newly created segment.
const char kModelTag[] = "MODEL   ";
const char kRFTag[] = "RFMODEL ";

using Bytes = std::unique_ptr<uint8_t, HeapFree>;
// Lets a decoder that leaves early give back a half-filled record together with the parts it
// already owns.
struct SRITFree {
  void operator()(GDBSRITInfo* r) const { GDBFreeSRITInfo(r); }
};
struct RFFree {
  void operator()(GDBRFInfo* r) const { RFDeallocate(r); }
};

// Prints a field as sprintf would, the NUL after it included, but never
// past its width or the end of the image.
void Print(uint8_t* image, size_t size, size_t at, size_t width, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// The NUL falls on the first byte after the field, so adjoining fields must be printed in
// ascending order: DS at 22 puts a NUL at 24, which the number printed at 24 then replaces. The
// satellite model passes its header size as the limit, which keeps the NUL out of the orbit part.
void Print(uint8_t* image, size_t size, size_t at, size_t width, const char* format, ...) {
  char text[64];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  const size_t end = at + GDBPutField(image + at, width, "%s", text);
  if (end < size) image[end] = '\0';
}

// Blanks rather than zeros, so bytes that no field covers read as empty text.
Bytes NewImage(size_t size) {
  Bytes image(static_cast<uint8_t*>(std::malloc(size)));
  if (!image) IMPErrMsg(6, IMP_ERROR);
  std::memset(image.get(), ' ', size);
  return image;
}

// The fixed part of an image, blanks where the data ends early.
std::vector<uint8_t> FixedPart(int length, const uint8_t* data, size_t size) {
  std::vector<uint8_t> fixed(size, ' ');
  if (data && length > 0) std::memcpy(fixed.data(), data, std::min<size_t>(static_cast<size_t>(length), size));
  return fixed;
}

// The number stands in bytes 24 to 26, behind the letters DS in either case. Without the letters
// the value is 1.
int DsValue(const uint8_t* b) {
  if ((b[22] == 'D' || b[22] == 'd') && (b[23] == 'S' || b[23] == 's')) return GDBGetFieldInt(b + 24, 3);
  return 1;
}

bool NeedsParms(const char* geosys) { return RequiresProjInfo(DecodeGeosys(geosys, nullptr)) != 0; }

// Builds a projection from the units text and adds the stored parameters where that system needs
// them. A null parmsTag means the format has no tag to check, as for rational functions; satellite
// models must show ProjInfo there. The caller owns the result and releases it with free.
ProjInfo_t* ProjectionOf(const char* geosys, const uint8_t* parmsTag, const uint8_t* parms) {
  auto* projection = static_cast<ProjInfo_t*>(std::calloc(1, sizeof(ProjInfo_t)));
  if (!projection) IMPErrMsg(6, IMP_ERROR);
  InitProjInfo(projection, 0);
  Geosys2ProjInfo(projection, geosys, 0.0, 0.0, 1.0, 1.0);
  if (NeedsParms(geosys) && (!parmsTag || std::memcmp(parmsTag, "ProjInfo", 8) == 0)) {
    char text[kParms + 1];
    GDBGetFieldText(text, parms, kParms);
    ProjParms2Info(text, projection);
  }
  return projection;
}

// Writes up to 256 bytes, the length ProjectionOf reads back. The parameter text is on the heap
// and is released by HeapText.
void PutParms(uint8_t* at, const ProjInfo_t* projection) {
  HeapText parms(projection ? ProjInfo2Parms(projection) : nullptr);
  GDBPutFieldText(at, parms.get(), kParms);
}

// Seventeen points of 30 bytes take 510 of each 512-byte block, and the last two bytes stay unused
// so that no point straddles blocks. Point 16 is at 2016, point 17 at 2048 and point 20 at 1536 +
// 512 + 90 = 2138.
size_t GcpAt(int k) { return kGcpBlock + 512 * (k / kGcpsPerBlock) + kGcpSize * (k % kGcpsPerBlock); }

// Mode 1 writes the record and answers it; mode 0 reads into the given record, or answers a new
// one, owned by the caller, when none is given. Errors are trapped here and give null, whereas the
// encoders and decoders called directly raise them to their caller.
template <class Record, class Decode, class Encode, class Move>
Record* ModelIO(FILE* fp, int mode, int segment, Record* record, const char* tag, const char* description,
                const char* invalid, Decode decode, Encode encode, Move move) {
  return IMPTrapValue<Record*>(nullptr, [&]() -> Record* {
    GDBHandleInfo(fp, 46);
    if (mode != 0 && mode != 1) IMPErrInt(11, IMP_ERROR, "func", mode, -1);
    if (mode == 1) {
      if (!fpTestFlag(fp, FPF_WRITE)) IMPErrChar(46, IMP_ERROR, "fp", fp2name(fp));
      if (!record) IMPErrChar(11, IMP_ERROR, "record", fp2name(fp));
      int length = 0;
      // Encoded before a segment is created, so a record the encoder refuses leaves no empty
      // segment behind.
      Bytes image(encode(record, &length));
      if (segment < 1) segment = GDBSegCreate(fp, tag, description, GDB_SEG_BINARY);
      if (segment < 1) IMPErrChar(338, IMP_ERROR, "GDBSegCreate", fp2name(fp));
      GDBBinaryIO(fp, 1, segment, 0, length, image.get());
      return record;
    }
    if (!GDBSegExist(fp, GDB_SEG_BINARY, segment)) IMPError(20, IMP_ERROR, NLSLookup(invalid), segment);
    const int64_t length = std::max<int64_t>(GDBGetBinaryLength(fp, segment), 0);
    // The decoders take an int, so a longer segment is refused before the length is narrowed.
    if (length > INT32_MAX) IMPError(20, IMP_ERROR, NLSLookup(invalid), segment);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (length > 0) GDBBinaryIO(fp, 0, segment, 0, length, bytes.data());
    Record* read = decode(static_cast<int>(length), bytes.data());
    if (!record) return read;
    // Reached only after decoding has succeeded, so a failed read leaves the caller's record as it
    // was. The move also disposes of the temporary record.
    move(record, read);
    return record;
  });
}

}  // namespace

// The result comes from malloc and belongs to the caller. Its length is the header plus the orbit
// image, so it varies with the orbit.
uint8_t* GDBSRITInfoToBinary(const GDBSRITInfo* r, int* length) {
  if (!r) IMPErrChar(11, IMP_ERROR, "record", "");
  if (!r->Orbit) IMPErrChar(11, IMP_ERROR, "orbit", "");
  if (r->GCPCount < 0 || r->GCPCount > GDB_SRIT_MAX_GCPS) IMPErrInt(11, IMP_ERROR, "GCPCount", r->GCPCount, -1);
  int orbitLength = 0;
  Bytes orbit(GDBEphemerisToBinary(r->Orbit, &orbitLength));
  const size_t size = GDB_SRIT_HEADER_SIZE + static_cast<size_t>(orbitLength);
  Bytes image = NewImage(size);
  uint8_t* b = image.get();
  const size_t h = GDB_SRIT_HEADER_SIZE;
  Print(b, h, 0, 11, "%s", "MODEL   9.0");
  Print(b, h, 22, 2, "%s", "DS");
  Print(b, h, 24, 3, "%3d", r->DSValue);
  for (size_t k = 0; k < 23; ++k) Print(b, h, 512 + kNumber * k, kNumber, "%22.14e", r->Parameters[k]);
  Print(b, h, 1024, 10, "%10d", r->GCPCount);
  Print(b, h, 1034, 10, "%s", "2");
  const GDBOrbitLine* holder = r->Orbit->OrbitLine;
  const bool attitude =
      r->Orbit->Type == GDB_ORBIT_ATTITUDE && holder && holder->AttitudeSeg && holder->AttitudeSeg->NumberData != 0;
  Print(b, h, 1044, 10, "%s", attitude ? "3" : "0");
  Print(b, h, 1054, 16, "%16.16s", r->GCPUnit);
  Print(b, h, 1073, 1, "%s", "M");
  // Starting values beyond any real elevation, so the first point replaces both. Elevations 120
  // and 180 are then stored as mean 150, minimum 120 and maximum 180.
  double minimum = 1e38, maximum = -1e38;
  for (int i = 0; i < r->GCPCount; ++i) {
    minimum = std::min(minimum, r->GCPElevations[i]);
    maximum = std::max(maximum, r->GCPElevations[i]);
  }
  // Without points the loop never runs, and the starting values would be written as if they were
  // elevations.
  if (r->GCPCount == 0) {
    minimum = r->MinElevation;
    maximum = 0;
  }
  Print(b, h, 1074, kNumber, "%22.14e", (maximum + minimum) / 2);
  Print(b, h, 1096, kNumber, "%22.14e", minimum);
  Print(b, h, 1118, kNumber, "%22.14e", maximum);
  Print(b, h, 1140, 6, "%s", "NEWGCP");
  // These 312 bytes end at 1536, where the points begin. Code text, tag and parameters lie inside:
  // the 256 parameter bytes from 1279 end at 1535.
  std::memset(b + 1224, ' ', 312);
  GDBPutFieldText(b + 1249, r->CodeText, 16);
  if (NeedsParms(r->GCPUnit)) std::memcpy(b + 1269, "ProjInfo: ", 10);
  PutParms(b + 1279, r->Projection);
  for (int k = 0; k < r->GCPCount; ++k) {
    const size_t at = GcpAt(k);
    Print(b, h, at, 5, "%5d", r->GCPIds[k]);
    // Pixel and line get five characters each, because the decoder splits them at a fixed offset
    // of 15 within the point.
    Print(b, h, at + 10, 10, "%5d%5d", r->GCPPixels[k], r->GCPLines[k]);
    Print(b, h, at + 20, 10, "%10.4f", r->GCPElevations[k]);
  }
  std::memcpy(b + h, orbit.get(), static_cast<size_t>(orbitLength));
  if (length) *length = static_cast<int>(size);
  return image.release();
}

// The record is zeroed and held by SRITFree until the end, so fields that are not read stay 0 and
// an early exit releases what was built.
GDBSRITInfo* GDBBinaryToSRITInfo(int length, const uint8_t* data) {
  const std::vector<uint8_t> fixed = FixedPart(length, data, GDB_SRIT_HEADER_SIZE);
  const uint8_t* b = fixed.data();
  if (std::memcmp(b, kModelTag, 8) != 0) IMPErrMsg(20, IMP_ERROR);
  const int gcps = GDBGetFieldInt(b + 1024, 10);
  if (gcps < 0 || gcps > GDB_SRIT_MAX_GCPS) IMPErrInt(20, IMP_ERROR, "GCPCount", gcps, -1);

  std::unique_ptr<GDBSRITInfo, SRITFree> record(static_cast<GDBSRITInfo*>(std::calloc(1, sizeof(GDBSRITInfo))));
  if (!record) IMPErrMsg(6, IMP_ERROR);
  GDBSRITInfo* r = record.get();
  r->DSValue = DsValue(b);
  // Version 9 models keep the sensor-specific terms 20 to 22 to themselves.
  const size_t parameters = b[8] == '9' ? 20 : 23;
  for (size_t k = 0; k < parameters; ++k) r->Parameters[k] = GDBGetFieldDouble(b + 512 + kNumber * k, kNumber);
  r->GCPCount = gcps;
  r->ModelKind = GDBGetFieldInt(b + 1034, 10);
  r->AttitudeKind = GDBGetFieldInt(b + 1044, 10);
  // The unit was printed right-justified: its leading blanks are padding.
  char unit[17];
  GDBGetFieldText(unit, b + 1054, 16);
  const char* start = unit + std::strspn(unit, " ");
  // Source and target overlap within the same buffer, which rules out memcpy. The extra byte
  // carries the NUL along.
  std::memmove(unit, start, std::strlen(start) + 1);
  std::strcpy(r->GCPUnit, unit);
  r->MeanElevation = GDBGetFieldDouble(b + 1074, kNumber);
  r->MinElevation = GDBGetFieldDouble(b + 1096, kNumber);
  r->MaxElevation = GDBGetFieldDouble(b + 1118, kNumber);
  GDBGetFieldText(r->CodeText, b + 1249, 16);
  r->Projection = ProjectionOf(r->GCPUnit, b + 1269, b + 1279);
  for (int k = 0; k < gcps; ++k) {
    const size_t at = GcpAt(k);
    r->GCPIds[k] = GDBGetFieldInt(b + at, 5);
    r->GCPPixels[k] = GDBGetFieldInt(b + at + 10, 5);
    r->GCPLines[k] = GDBGetFieldInt(b + at + 15, 5);
    r->GCPElevations[k] = GDBGetFieldDouble(b + at + 20, 10);
  }
  // Data that ends within the header gives 0, and the orbit decoder then gets a null pointer
  // instead of an address past the data.
  const int orbitLength = std::max(length - static_cast<int>(GDB_SRIT_HEADER_SIZE), 0);
  r->Orbit = GDBBinaryToEphemeris(orbitLength, orbitLength ? data + GDB_SRIT_HEADER_SIZE : nullptr);
  std::memcpy(r->SensorName, r->Orbit->SatelliteSensor, 16);
  r->SensorCode = GDB_SENSOR_UNKNOWN;
  // An error in GetSensor is trapped here, which leaves the code at unknown. Both ways of failing
  // thus end in the same error 11 on the next line.
  IMPTrapHere([&] { r->SensorCode = GetSensor(r->Orbit); });
  if (r->SensorCode == GDB_SENSOR_UNKNOWN) IMPErrInt(11, IMP_ERROR, "nSensor", r->SensorCode, -1);
  const GDBOrbitLine* holder = r->Orbit->OrbitLine;
  if (r->Orbit->Type == GDB_ORBIT_ATTITUDE && holder && holder->AttitudeSeg && holder->AttitudeSeg->Line) {
    const AttSeg* att = holder->AttitudeSeg;
    const size_t n = static_cast<size_t>(att->NumberData);
    // The two arrays run parallel to the attitude rows. At least one element is requested, since
    // calloc may answer null for none and that would be taken for lack of memory.
    r->AttitudeChanges = static_cast<double*>(std::calloc(std::max<size_t>(n, 1), sizeof(double)));
    r->DistanceChanges = static_cast<double*>(std::calloc(std::max<size_t>(n, 1), sizeof(double)));
    if (!r->AttitudeChanges || !r->DistanceChanges) IMPErrMsg(6, IMP_ERROR);
    for (size_t i = 0; i < n; ++i) {
      r->AttitudeChanges[i] = att->Line[i].ChangeInAttitude;
      r->DistanceChanges[i] = att->Line[i].ChangeEarthSatelliteDist;
    }
  }
  return record.release();
}

// The image always has GDB_RFMODEL_SIZE bytes, whatever the number of terms. The caller frees it.
uint8_t* GDBRFInfoToBinary(const GDBRFInfo* r, int* length) {
  if (!r) IMPErrChar(11, IMP_ERROR, "record", "");
  if (r->terms < 0 || r->terms > GDB_RF_MAX_TERMS) IMPErrInt(11, IMP_ERROR, "terms", r->terms, -1);
  const size_t size = GDB_RFMODEL_SIZE;
  Bytes image = NewImage(size);
  uint8_t* b = image.get();
  Print(b, size, 0, 8, "%s", kRFTag);
  Print(b, size, 8, 1, "%s", r->flag == 0 ? "0" : "1");
  Print(b, size, 22, 2, "%s", "DS");
  Print(b, size, 24, 3, "%3d", r->dsNumber);
  Print(b, size, 512, kNumber, "%22d", r->terms);
  Print(b, size, 534, kNumber, "%22d", r->imagePixels);
  Print(b, size, 556, kNumber, "%22d", r->imageLines);
  for (size_t k = 0; k < 16; ++k) Print(b, size, 578 + kNumber * k, kNumber, "%22.14e", r->parameters[k]);
  const double* arrays[4] = {r->sampleNumerator, r->sampleDenominator, r->lineNumerator, r->lineDenominator};
  // Each coefficient array has its own 512 bytes from 1024 on; 23 numbers of 22 bytes take 506 of
  // them. A null array leaves its block blank.
  for (size_t a = 0; a < 4; ++a)
    for (int k = 0; arrays[a] && k < r->terms; ++k)
      Print(b, size, 1024 + 512 * a + kNumber * static_cast<size_t>(k), kNumber, "%22.14e", arrays[a][k]);
  GDBPutFieldText(b + 3072, r->geosys, 16);
  PutParms(b + 3328, r->projection);
  if (length) *length = static_cast<int>(size);
  return image.release();
}

GDBRFInfo* GDBBinaryToRFInfo(int length, const uint8_t* data) {
  const std::vector<uint8_t> fixed = FixedPart(length, data, GDB_RFMODEL_SIZE);
  const uint8_t* b = fixed.data();
  if (std::memcmp(b, kRFTag, 8) != 0) IMPErrMsg(20, IMP_ERROR);
  // More than 23 coefficients would not fit their block.
  const int terms = GDBGetFieldInt(b + 512, kNumber);
  if (terms < 0 || terms > GDB_RF_MAX_TERMS) IMPErrInt(20, IMP_ERROR, "terms", terms, -1);
  std::unique_ptr<GDBRFInfo, RFFree> record(RFAllocate(nullptr, terms));
  GDBRFInfo* r = record.get();
  // RFAllocate supplies the arrays, geosys and projection along with the record, so these are
  // tested before anything is stored through them.
  if (!r || !r->sampleNumerator || !r->geosys || !r->projection) IMPErrMsg(6, IMP_ERROR);
  r->flag = b[8] == '0' ? 0 : 1;
  r->dsNumber = DsValue(b);
  r->imagePixels = GDBGetFieldInt(b + 534, kNumber);
  r->imageLines = GDBGetFieldInt(b + 556, kNumber);
  for (size_t k = 0; k < 16; ++k) r->parameters[k] = GDBGetFieldDouble(b + 578 + kNumber * k, kNumber);
  double* arrays[4] = {r->sampleNumerator, r->sampleDenominator, r->lineNumerator, r->lineDenominator};
  for (size_t a = 0; a < 4; ++a)
    for (int k = 0; k < terms; ++k)
      arrays[a][k] = GDBGetFieldDouble(b + 1024 + 512 * a + kNumber * static_cast<size_t>(k), kNumber);
  GDBGetFieldText(r->geosys, b + 3072, 16);
  // The projection from RFAllocate gives way to one built from the stored units. The pointer is
  // cleared in between, so that an error in ProjectionOf does not make RFFree release the old one
  // twice.
  std::free(r->projection);
  r->projection = nullptr;
  r->projection = ProjectionOf(r->geosys, nullptr, b + 3328);
  return record.release();
}

// GDBSatEphemerisFree releases what the orbit holds but not the orbit record, which needs its own
// free afterwards. A null record is accepted.
void GDBFreeSRITInfo(GDBSRITInfo* record) {
  if (!record) return;
  std::free(record->DistanceChanges);
  std::free(record->AttitudeChanges);
  std::free(record->Projection);
  GDBSatEphemerisFree(record->Orbit);
  std::free(record->Orbit);
  std::free(record);
}

void GDBFreeRFInfo(GDBRFInfo* record) { RFDeallocate(record); }

GDBSRITInfo* GDBSatModelIO(FILE* fp, int mode, int segment, GDBSRITInfo* record) {
  return ModelIO(fp, mode, segment, record, kModelTag, "Satellite Model Segment",
                 "@InvalidMODEL_SEG_:Invalid MODEL segment %d\n", GDBBinaryToSRITInfo, GDBSRITInfoToBinary,
                 [](GDBSRITInfo* to, GDBSRITInfo* from) {
                   *to = *from;
                   // Only the shell goes: the copied pointers now belong to the caller's record.
                   // That record is simply overwritten, without a look at its old contents.
                   std::free(from);
                 });
}

GDBRFInfo* GDBRFModelIO(FILE* fp, int mode, int segment, GDBRFInfo* record) {
  return ModelIO(fp, mode, segment, record, kRFTag, "Rational Function Segment",
                 "@InvalidRFMODEL_SEG_:Invalid RFMODEL segment %d\n", GDBBinaryToRFInfo, GDBRFInfoToBinary,
                 [](GDBRFInfo* to, GDBRFInfo* from) {
                   // Records come from RFAllocate alone, so what the caller's
                   // held can be given back.
                   GDBRFInfo old = *to;
                   *to = *from;
                   // The caller's former parts are freed from the saved copy, after the new
                   // pointers are in place. This requires a record whose pointers are valid or
                   // null, so an uninitialised one must not be passed for reading.
                   std::free(old.sampleNumerator);
                   std::free(old.sampleDenominator);
                   std::free(old.lineNumerator);
                   std::free(old.lineDenominator);
                   std::free(old.geosys);
                   std::free(old.projection);
                   std::free(from);
                 });
}
