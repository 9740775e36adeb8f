// AVHRR level-1b records of the KLM satellites: the ARS header, the header
// record and the scan-line data records, with their metadata entries.
#pragma once

#include <cstdint>

#include "base/gdbfrmts/avhrr/avhfields.h"
#include "platform/export/zyqapi.h"

// Describes the KLM record layouts once, as field lists, and derives the parsed structs from them.
// The lists are macros that take other macros as arguments: here they are expanded into struct
// members, and the source file expands them again into AVHField tables with the matching offsets.
// The setters fill a struct from raw bytes, and the Add functions turn a filled struct into
// metadata entries. AKLMDataRecord is declared by hand and has to be kept in step with
// AKLMSetDataRecord.
struct AVHDataSetHeader;

// Record lengths of KLM data records; the largest is also the room kept
// for one record's sensor data.
enum { AKLM_GAC_RECORD = 4608, AKLM_LAC_RECORD = 15872, AKLM_FRAC_RECORD = 22528, AKLM_SENSOR_DATA = 22528 };

// A row is (name, byte, width), with the byte counted from the start of the ARS header. The byte
// column is needed because fields do not all adjoin: ChannelSelectFlags ends before 117 and the
// next field starts at 146. The last field ends at 187 + 6 = 193, which sets the number of raw
// bytes required.
#define AKLM_ARS_FIELDS(T)         \
  T(CostNumber, 0, 6)              \
  T(SAANumber, 6, 8)               \
  T(OrderCreationYear, 14, 4)      \
  T(OrderCreationDayOfYear, 18, 3) \
  T(ProcessingSiteCode, 21, 1)     \
  T(ProcessingSoftwareID, 22, 8)   \
  T(DataSetName, 30, 42)           \
  T(SelectFlag, 74, 1)             \
  T(BeginningLatitude, 75, 3)      \
  T(EndingLatitude, 78, 3)         \
  T(BeginningLongitude, 81, 4)     \
  T(EndingLongitude, 85, 4)        \
  T(StartHour, 89, 2)              \
  T(StartMinute, 91, 2)            \
  T(NumMinutes, 93, 3)             \
  T(AppendedDataFlag, 96, 1)       \
  T(ChannelSelectFlags, 97, 20)    \
  T(AscendDescendFlag, 146, 1)     \
  T(FirstLatitude, 147, 3)         \
  T(LastLatitude, 150, 3)          \
  T(FirstLongitude, 153, 4)        \
  T(LastLongitude, 157, 4)         \
  T(DataFormat, 161, 20)           \
  T(SizeOfRecords, 181, 6)         \
  T(NumRecords, 187, 6)

// T text (name, byte, width), N number (name, byte, kind), L list (name,
// byte, kind, count).
#define AKLM_DSH_FIELDS(T, N, L)                          \
  T(GI_DataSetCreationSiteID, 0, 3)                       \
  N(GI_Level1bFormatVersionNumber, 4, U16)                \
  N(GI_Level1bFormatVersionYear, 6, U16)                  \
  N(GI_Level1bFormatVersionDayOfYear, 8, U16)             \
  N(GI_ReservedLogicalRecordLength, 10, U16)              \
  N(GI_ReservedBlockSize, 12, U16)                        \
  N(GI_CountOfHeaderRecords, 14, U16)                     \
  T(GI_DataSetName, 22, 42)                               \
  T(GI_ProcessingBlockIdent, 64, 8)                       \
  N(GI_NOAASpacecraftIdentCode, 72, U16)                  \
  N(GI_InstrumentID, 74, U16)                             \
  N(GI_DataTypeCode, 76, U16)                             \
  N(GI_TIPSourceCode, 78, U16)                            \
  N(GI_StartOfDataSetDayCount, 80, U32)                   \
  N(GI_StartOfDataSetYear, 84, U16)                       \
  N(GI_StartOfDataSetDayOfYear, 86, U16)                  \
  N(GI_StartOfDataSetUTCTimeOfDayMsec, 88, U32)           \
  N(GI_EndOfDataSetDayCount, 92, U32)                     \
  N(GI_EndOfDataSetYear, 96, U16)                         \
  N(GI_EndOfDataSetDayOfYear, 98, U16)                    \
  N(GI_EndOfDataSetUTCTimeOfDayMsec, 100, U32)            \
  N(GI_YearOfLastCPIDSUpdate, 104, U16)                   \
  N(GI_DayOfYearOfLastCPIDSUpdate, 106, U16)              \
  N(DQI_InstrumentStatus, 116, U32)                       \
  N(DQI_RecordNumberofStatusChange, 122, U16)             \
  N(DQI_SecondInstrumentStatus, 124, U32)                 \
  N(DQI_CountOfDataRecords, 128, U16)                     \
  N(DQI_CountOfCalibEarthLocatedScanLines, 130, U16)      \
  N(DQI_CountOfMissingScanLines, 132, U16)                \
  N(DQI_CountOfDataGaps, 134, U16)                        \
  N(DQI_CountOfDataFramesWithoutErrors, 136, U16)         \
  N(DQI_CountOfPACSDetectedTIPParityErrors, 138, U16)     \
  N(DQI_SumOfAllAuxSyncErrorsDetected, 140, U16)          \
  N(DQI_TimeSequenceError, 142, U16)                      \
  N(DQI_TimeSequenceErrorCode, 144, U16)                  \
  N(DQI_SOCCClockUpdateIndicator, 146, U16)               \
  N(DQI_EarthLocationErrorIndicator, 148, U16)            \
  N(DQI_EarthLocationErrorCode, 150, U16)                 \
  N(DQI_PACSStatusBitField, 152, U16)                     \
  N(DQI_PACSDataSource, 154, U16)                         \
  N(CAL_RampAutoCalibIndicators, 186, U16)                \
  N(CAL_YearOfMostRecentSolarChanCalib, 188, U16)         \
  N(CAL_DayOfYearOfMostRecentSolarChanCalib, 190, U16)    \
  N(CAL_PrimaryCalibAlgorithmID, 192, U16)                \
  N(CAL_PrimaryCalibAlgorithmSelectedOptions, 194, U16)   \
  N(CAL_SecondaryCalibAlgorithmID, 196, U16)              \
  N(CAL_SecondaryCalibAlgorithmSelectedOptions, 198, U16) \
  L(CAL_IRTargetTemp1ConvCoeffs, 200, I16, 6)             \
  L(CAL_IRTargetTemp2ConvCoeffs, 212, I16, 6)             \
  L(CAL_IRTargetTemp3ConvCoeffs, 224, I16, 6)             \
  L(CAL_IRTargetTemp4ConvCoeffs, 236, I16, 6)             \
  N(RC_Ch1SolarFilteredIrradiance, 256, I32)              \
  N(RC_Ch1EquivFilterWidth, 260, I32)                     \
  N(RC_Ch2SolarFilteredIrradiance, 264, I32)              \
  N(RC_Ch2EquivFilterWidth, 268, I32)                     \
  N(RC_Ch3aSolarFilteredIrradiance, 272, I32)             \
  N(RC_Ch3aEquivFilterWidth, 276, I32)                    \
  N(RC_Ch3bCentralWavenumber, 280, I32)                   \
  N(RC_Ch3bConstant1, 284, I32)                           \
  N(RC_Ch3bConstant2, 288, I32)                           \
  N(RC_Ch4CentralWavenumber, 292, I32)                    \
  N(RC_Ch4Constant1, 296, I32)                            \
  N(RC_Ch4Constant2, 300, I32)                            \
  N(RC_Ch5CentralWavenumber, 304, I32)                    \
  N(RC_Ch5Constant1, 308, I32)                            \
  N(RC_Ch5Constant2, 312, I32)                            \
  T(NAV_RefEllipsoidModelID, 328, 8)                      \
  N(NAV_NadirEarthLocToleranceKm, 336, U16)               \
  N(NAV_EarthLocationBitField, 338, U16)                  \
  N(NAV_ConstRollAttitudeErrorDeg, 342, I16)              \
  N(NAV_ConstPitchAttitudeErrorDeg, 344, I16)             \
  N(NAV_ConstYawAttitudeErrorDeg, 346, I16)               \
  N(NAV_EpochYearForOrbitVector, 348, U16)                \
  N(NAV_DayOfEpochYearForOrbitVector, 350, U16)           \
  N(NAV_EpochUTCTimeOfDayMsecForOrbitVector, 352, U32)    \
  N(NAV_SemiMajorAxisKm, 356, I32)                        \
  N(NAV_Eccentricity, 360, I32)                           \
  N(NAV_Inclination, 364, I32)                            \
  N(NAV_ArgumentOfPerigeeDeg, 368, I32)                   \
  N(NAV_RAANDeg, 372, I32)                                \
  N(NAV_MeanAnomalyDeg, 376, I32)                         \
  N(NAV_PosVectorXKm, 380, I32)                           \
  N(NAV_PosVectorYKm, 384, I32)                           \
  N(NAV_PosVectorZKm, 388, I32)                           \
  N(NAV_VelVectorXDotKms, 392, I32)                       \
  N(NAV_VelVectorYDotKms, 396, I32)                       \
  N(NAV_VelVectorZDotKms, 400, I32)                       \
  N(NAV_EarthSunDistanceRatio, 404, U32)                  \
  L(ATC_PatchTempConvCoeffs, 424, I16, 5)                 \
  L(ATC_PatchTempExtConvCoeffs, 436, I16, 5)              \
  L(ATC_PatchPowerConvCoeffs, 448, I16, 5)                \
  L(ATC_RadiatorTempConvCoeffs, 460, I16, 5)              \
  L(ATC_BlackbodyTemp1ConvCoeffs, 472, I16, 5)            \
  L(ATC_BlackbodyTemp2ConvCoeffs, 484, I16, 5)            \
  L(ATC_BlackbodyTemp3ConvCoeffs, 496, I16, 5)            \
  L(ATC_BlackbodyTemp4ConvCoeffs, 508, I16, 5)            \
  L(ATC_ElectronicsCurrentConvCoeffs, 520, I16, 5)        \
  L(ATC_MotorCurrentConvCoeffs, 532, I16, 5)              \
  L(ATC_EarthShieldPositionConvCoeffs, 544, I16, 5)       \
  L(ATC_ElectronicsTempConvCoeffs, 556, I16, 5)           \
  L(ATC_CoolerHousingTempConvCoeffs, 568, I16, 5)         \
  L(ATC_BaseplateTempConvCoeffs, 580, I16, 5)             \
  L(ATC_MotorHousingTempConvCoeffs, 592, I16, 5)          \
  L(ATC_ADConverterTempConvCoeffs, 604, I16, 5)           \
  L(ATC_Detector4BiasVoltageConvCoeffs, 616, I16, 5)      \
  L(ATC_Detector5BiasVoltageConvCoeffs, 628, I16, 5)      \
  L(ATC_Ch3bBlackbodyViewConvCoeffs, 640, I16, 5)         \
  L(ATC_Ch4BlackbodyViewConvCoeffs, 652, I16, 5)          \
  L(ATC_Ch5BlackbodyViewConvCoeffs, 664, I16, 5)          \
  L(ATC_ReferenceVoltageConvCoeffs, 676, I16, 5)

// The extra character holds the terminating zero, so a six-character SizeOfRecords takes seven
// bytes and can be handed to strtol or atoi.
#define AKLM_TEXT_SLOT(name, byte, width) char name[(width) + 1];
// The kind is pasted onto AVH_CTYPE_, so a number row needs a kind with such a define. U16 and I16
// both widen to int32_t; U32 stays unsigned.
#define AKLM_NUMBER_SLOT(name, byte, kind) AVH_CTYPE_##kind name;
// List slots are int32_t whatever the kind, and the lists above are all I16, whose values fit.
// AVHFillFields steps through the slots four bytes at a time and depends on this width.
#define AKLM_LIST_SLOT(name, byte, kind, count) int32_t name[count];

// Holds only terminated character arrays. The table takes offsetof on the members and the setter
// clears the struct bytewise, so it must remain a plain struct without constructors or virtual
// functions.
struct AKLMArsHeader {
  AKLM_ARS_FIELDS(AKLM_TEXT_SLOT)
};

// Keeps the numbers as the file stores them; AVHSetDataSetHeaderUsingKLMHeader applies the scale
// factors to the orbital elements. The same plain-struct rule holds here, since it is filled
// through byte offsets.
struct AKLMDataSetHeader {
  AKLM_DSH_FIELDS(AKLM_TEXT_SLOT, AKLM_NUMBER_SLOT, AKLM_LIST_SLOT)
};

// One scan line's record after parsing. It carries over 22 KB of sensor bytes, so it is better
// kept on the heap, as SetUpKlm does. Fields that a record length does not provide are zero.
struct AKLMDataRecord {
  // The layout length given to the setter, which need not be the record size in the file: SetUpKlm
  // passes 22528 for channel-selected and 8-bit records.
  int32_t RecordLength;
  // ClockDriftMsec is read as a signed value, the other three as unsigned 16-bit values.
  int32_t ScanLineNumber, Year, DayOfYear, ClockDriftMsec;
  uint32_t UTCTimeOfDayMsec;
  // AscendFlag and Channel3Select are copies of bit 15 and bits 0 to 1 of ScanLineBitField, taken
  // when the record is filled; changing the bit field later does not update them.
  int32_t ScanLineBitField, AscendFlag, Channel3Select;
  uint32_t QualityIndicatorBitField, ScanLineQualityFlags;
  int32_t CalibQualityFlags[3];
  int32_t BitErrorsInFrameSync;
  int32_t VisCoeffs[15][3];  // value e of channels 1, 2, 3A
  int32_t IRCoeffs[6][3];    // value e of channels 3B, 4, 5
  uint32_t NavigationStatusBitField, TimeAssocWithTIPEulerAngles;
  // Signed 16-bit values as stored; the metadata entry lists them unscaled.
  int32_t TIPEulerAngles[3];
  int32_t SpacecraftAltitude;
  // Signed 16-bit values from bytes 328 to 633, widened to int32_t.
  int32_t AngularRelationships[153];
  // Signed 32-bit values from bytes 640 to 1047.
  int32_t EarthLocations[102];
  // These runs adjoin in the file from byte 1056: 6 + 2 + 4 + 10 + 30 + 50 words make 204 bytes,
  // so Telemetry7 follows at 1260.
  int32_t Telemetry1[6], Telemetry2[2], Telemetry3[4], Telemetry4[10], Telemetry5[30], Telemetry6[50];
  int32_t Telemetry7;
  // The record's bytes from 1264 on, still undecoded. The array is as long as the largest whole
  // record, so the part behind the copied bytes stays zero: a GAC record fills 3344 bytes.
  uint8_t SensorData[AKLM_SENSOR_DATA];
  // From here to the end the fields come from the trailing block of LAC and FRAC records and are
  // zero for GAC.
  int32_t InvalidWordBitFlags, DigitalBData;
  uint32_t TIPInvalidWordBitFlags;
  // One raw byte per element, taken from 20 to 41 bytes into the trailing block.
  int32_t TrailingBytes[22];
  uint32_t CLAVRStatusBitField;
  // Unsigned 16-bit words starting 56 bytes into the trailing block.
  int32_t TrailingWords[256];
};

// Needs 193 bytes.
ZYQ_API void AKLMSetArsHeader(const uint8_t* raw, AKLMArsHeader* header);
// Needs 686 bytes.
ZYQ_API void AKLMSetDataSetHeader(const uint8_t* raw, AKLMDataSetHeader* header);
// Fills the record from a raw record of `length` bytes. A length other
// than 4,608, 15,872 or 22,528 is error 11 (the record is left zeroed);
// answers 1 when the record was filled.
ZYQ_API int AKLMSetDataRecord(const uint8_t* raw, AKLMDataRecord* record, int length);
// The prefix goes in front of every entry name, so several records can share one list. Callers
// must go on with the returned list and not the one they passed in.
ZYQ_API StringList AKLMAddArsHeaderMetadata(const char* prefix, const AKLMArsHeader* header, StringList list);
ZYQ_API StringList AKLMAddDataSetHeaderMetadata(const char* prefix, const AKLMDataSetHeader* header, StringList list);
// Expects a record filled by AKLMSetDataRecord. A zeroed record still yields the full set of
// entries, with zero values.
ZYQ_API StringList AKLMAddDataRecordMetadata(const char* prefix, const AKLMDataRecord* record, StringList list);
// Clears the target first, so values set in it earlier are lost. The KLM header must already be
// parsed.
ZYQ_API void AVHSetDataSetHeaderUsingKLMHeader(AVHDataSetHeader* header, const AKLMDataSetHeader* klm);

// The data record length of the ARS header's "SizeOfRecords" text; 0 when
// the text is not one of the KLM record lengths.
int AKLMRecordLength(const AKLMArsHeader* header);
