// CEOS records of AVHRR products (volume directory, leader, image and
// trailer files): parsed records, their metadata entries and the data set
// header of a product taken from its leader file.
#pragma once

#include <cstdint>

#include "base/gdbfrmts/avhrr/tkvosfields.h"
#include "platform/export/zyqapi.h"

typedef char** StringList;
struct AVHDataSetHeader;

// The twelve bytes that open every CEOS record.
struct TKVOSRecordHeader {
  int32_t RecSequenceNum, FirstRecSubTypeCode, RecTypeCode, SecondRecSubTypeCode, ThirdRecSubTypeCode, RecLen;
};

#define TKVOS_TEXT_SLOT(member, byte, width) char member[(width) + 1];
#define TKVOS_KEYED_SLOT(member, key, byte, width) char member[(width) + 1];
#define TKVOS_BYTES_SLOT(member, byte, count) uint8_t member[count];

#define TKVOS_RECORD(type, list)                             \
  struct type {                                              \
    TKVOSRecordHeader Header;                                \
    list(TKVOS_TEXT_SLOT, TKVOS_TEXT_SLOT, TKVOS_KEYED_SLOT) \
  };
#define TKVOS_SEGMENT(type, list)                            \
  struct type {                                              \
    list(TKVOS_TEXT_SLOT, TKVOS_TEXT_SLOT, TKVOS_KEYED_SLOT) \
  };

TKVOS_RECORD(TKVOSVolumeDescriptorRecord, TKVOS_VDR_FIELDS)
TKVOS_RECORD(TKVOSFilePointerRecord, TKVOS_FPR_FIELDS)
TKVOS_RECORD(TKVOSTextRecord, TKVOS_TEXT_FIELDS)
TKVOS_RECORD(TKVOSFileDescriptorRecord, TKVOS_FDR_FIELDS)
TKVOS_SEGMENT(TKVOSLeaderFileDescriptorSegment, TKVOS_LFDVS_FIELDS)
TKVOS_SEGMENT(TKVOSImageFileDescriptorSegment, TKVOS_IFDVS_FIELDS)
TKVOS_SEGMENT(TKVOSTrailerFileDescriptorSegment, TKVOS_TFDVS_FIELDS)
TKVOS_RECORD(TKVOSHeaderRecord, TKVOS_HEADER_FIELDS)
TKVOS_RECORD(TKVOSMapProjectionRecord, TKVOS_MPR_FIELDS)
TKVOS_RECORD(TKVOSEphemerisRecord, TKVOS_EPHEMERIS_FIELDS)

struct TKVOSGroundControlPointRecord {
  TKVOSRecordHeader Header;
};
struct TKVOSRadiometricCalibrationRecord {
  TKVOSRecordHeader Header;
};
struct TKVOSTrailerRecord {
  TKVOSRecordHeader Header;
  TKVOS_TRAILER_FIELDS(TKVOS_TEXT_SLOT, TKVOS_BYTES_SLOT)
};

// One scan line of the image file; the blocks keep the file's byte order.
struct TKVOSImageDataRecord {
  TKVOSRecordHeader Header;
  int32_t Value12, Value16;
  int32_t Byte20, Byte21, Byte22, Byte23;
  int32_t ScanLineMilli, Value28, Value32;
  uint8_t Data[5][4096];
  uint8_t Block20516[10];
  uint8_t Words20526[5][2];
  uint8_t Value20536[4];
  int32_t Value20540;
  uint8_t TimeCode[8];
  uint8_t Block20552[100];
  uint8_t Blocks20652[3][10];
  uint8_t Block20682[100];
  uint8_t Value20782[2];
  uint8_t Value20784[4];
  uint8_t Block20788[1040];
  uint8_t Block21828[40];
  uint8_t Value21868[4];
};

// The leader file's records as the driver keeps them.
struct TKVOSLeaderFile {
  TKVOSFileDescriptorRecord DescriptorRecord;
  TKVOSLeaderFileDescriptorSegment DescriptorSegment;
  TKVOSHeaderRecord HeaderRecord;
  TKVOSMapProjectionRecord MapProjectionRecord;
  TKVOSGroundControlPointRecord GCPRecord;
  TKVOSEphemerisRecord EphemerisRecord;
  TKVOSRadiometricCalibrationRecord RadCalRecord;
};

// The volume directory's records as the driver keeps them.
struct TKVOSVolumeDirectory {
  TKVOSVolumeDescriptorRecord DescriptorRecord;
  TKVOSFilePointerRecord LeaderPointerRecord, ImagePointerRecord, TrailerPointerRecord;
  TKVOSTextRecord TextRecord;
};

// Raw bytes each setter reads; a record of its kind must hold at least
// this many (the variable segments count from byte 180 of their record).
enum {
  TKVOS_VDR_SIZE = 360,
  TKVOS_FPR_SIZE = 360,
  TKVOS_TEXT_SIZE = 216,
  TKVOS_FDR_SIZE = 180,
  TKVOS_LFDVS_SIZE = 180,
  TKVOS_IFDVS_SIZE = 529,
  TKVOS_TFDVS_SIZE = 68,
  TKVOS_HEADER_SIZE = 2520,
  TKVOS_MPR_SIZE = 2520,
  TKVOS_EPHEMERIS_SIZE = 729,
  TKVOS_TRAILER_SIZE = 4140,
  TKVOS_IMAGE_DATA_SIZE = 21872
};

// The record lengths come from the file: 1 when the `available` bytes read
// hold the whole record its header states and that length covers the
// `needed` bytes its setter reads; otherwise error 11 naming the kind.
int TKVOSCheckRecord(const uint8_t* raw, int64_t available, int needed, const char* kind);

// Characters from..to (counted from 1) of a text, as an integer; 0 when
// the text is shorter.
int TKVOSDigits(const char* text, int from, int to);

// Field k (from 1) of the map projection record's block of 16-character
// latitudes and longitudes, as a real ("D" exponents accepted); 0 past the
// block's text.
double TKVOSLatLongDegrees(const TKVOSMapProjectionRecord* record, int k);

ZYQ_API int32_t TKVOSReadInt32(const uint8_t* p);
ZYQ_API double TKVOSConvertTimeCodeToSeconds(const uint8_t* code);

ZYQ_API void TKVOSSetVolumeDescriptorRecord(const uint8_t* raw, TKVOSVolumeDescriptorRecord* record);
ZYQ_API void TKVOSSetFilePointerRecord(const uint8_t* raw, TKVOSFilePointerRecord* record);
ZYQ_API void TKVOSSetTextRecord(const uint8_t* raw, TKVOSTextRecord* record);
ZYQ_API void TKVOSSetFileDescriptorRecord(const uint8_t* raw, TKVOSFileDescriptorRecord* record);
ZYQ_API void TKVOSSetHeaderRecord(const uint8_t* raw, TKVOSHeaderRecord* record);
ZYQ_API void TKVOSSetMapProjectionRecord(const uint8_t* raw, TKVOSMapProjectionRecord* record);
ZYQ_API void TKVOSSetGroundControlPointRecord(const uint8_t* raw, TKVOSGroundControlPointRecord* record);
ZYQ_API void TKVOSSetEphemerisRecord(const uint8_t* raw, TKVOSEphemerisRecord* record);
ZYQ_API void TKVOSSetRadiometricCalibrationRecord(const uint8_t* raw, TKVOSRadiometricCalibrationRecord* record);
ZYQ_API void TKVOSSetImageDataRecord(const uint8_t* raw, TKVOSImageDataRecord* record);
ZYQ_API void TKVOSSetTrailerRecord(const uint8_t* raw, TKVOSTrailerRecord* record);
ZYQ_API void TKVOSSetLeaderFileDescriptorVariableSegment(const uint8_t* raw, TKVOSLeaderFileDescriptorSegment* segment);
ZYQ_API void TKVOSSetImageFileDescVarSegment(const uint8_t* raw, TKVOSImageFileDescriptorSegment* segment);
ZYQ_API void TKVOSSetTrailerFileDescVarSegment(const uint8_t* raw, TKVOSTrailerFileDescriptorSegment* segment);

ZYQ_API StringList TKVOSAddVolDescRecMetadata(const char* prefix, const TKVOSVolumeDescriptorRecord* r, StringList l);
ZYQ_API StringList TKVOSAddFilePtrRecMetadata(const char* prefix, const TKVOSFilePointerRecord* r, StringList l);
ZYQ_API StringList TKVOSAddTextRecMetadata(const char* prefix, const TKVOSTextRecord* r, StringList l);
ZYQ_API StringList TKVOSAddFileDescRecMetadata(const char* prefix, const TKVOSFileDescriptorRecord* r, StringList l);
ZYQ_API StringList TKVOSAddLeaderFileDescVarSegMetadata(const char* prefix, const TKVOSLeaderFileDescriptorSegment* s,
                                                        StringList l);
ZYQ_API StringList TKVOSAddHeaderRecMetadata(const char* prefix, const TKVOSHeaderRecord* r, StringList l);
ZYQ_API StringList TKVOSAddMapProjRecMetadata(const char* prefix, const TKVOSMapProjectionRecord* r, StringList l);
ZYQ_API StringList TKVOSAddGCPRecMetadata(const char* prefix, const TKVOSGroundControlPointRecord* r, StringList l);
ZYQ_API StringList TKVOSAddEphemerisRecMetadata(const char* prefix, const TKVOSEphemerisRecord* r, StringList l);
ZYQ_API StringList TKVOSAddRadCalRecMetadata(const char* prefix, const TKVOSRadiometricCalibrationRecord* r,
                                             StringList l);
ZYQ_API StringList TKVOSAddImageFileDescVarSegMetadata(const char* prefix, const TKVOSImageFileDescriptorSegment* s,
                                                       StringList l);
ZYQ_API StringList TKVOSAddTrailerFileDescVarSegMetadata(const char* prefix, const TKVOSTrailerFileDescriptorSegment* s,
                                                         StringList l);
ZYQ_API StringList TKVOSAddTrailerRecMetadata(const char* prefix, const TKVOSTrailerRecord* r, StringList l);

ZYQ_API void AVHSetDataSetHeaderUsingLeaderFile(AVHDataSetHeader* header, const TKVOSLeaderFile* leader);
