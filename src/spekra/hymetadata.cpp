// The hyperspectral description of a file as text entries of its
// metadata: one list for the file (sensor, acquisition, number of
// transforms) and one per band channel (identity, quality, response, the
// band's gain and offset in every transform).
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "spekra/hydatsetint.h"

namespace {

// File-level lists are asked for with channel 0, channel-level lists with the channel's number
// from 1.
constexpr int kFileLevel = 1;
constexpr int kChannelLevel = 2;
// More transforms than this are a damaged entry, not a calibration chain.
constexpr int kMaxRadTrans = 1024;

// The position is the code kept in Sensor.eType, for reading through NameIndex and for writing by
// direct index. Position 0 stands for no known type and has no text, so the order must not change
// without the codes.
const char* const kSensorTypes[] = {nullptr, "whiskbroom", "pushbroom", "frame"};
// Indexed by eRespType in the same way. An unknown text here fails the read in ReadBands, while an
// unknown sensor type only becomes 0.
const char* const kRespTypes[] = {nullptr, "gaussian", "triangular", "box"};

// An integer entry as atoi reads it, but bounded to 32 bits.
int32_t EntryInt(const char* text) {
  errno = 0;
  long long v = std::strtoll(text, nullptr, 10);
  // strtoll itself stops at the limits of long long, so any longer number also ends up here:
  // "3000000000" gives 2147483647. Text without leading digits gives 0.
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

double EntryReal(const char* text) { return std::atof(text); }

// The index of the text among names[1 .. count - 1] compared exactly, 0
// when none.
int NameIndex(const char* text, const char* const* names, int count) {
  // The search starts at 1 because names[0] is null and must not reach strcmp.
  for (int i = 1; i < count; ++i)
    if (std::strcmp(text, names[i]) == 0) return i;
  return 0;
}

std::string Format(const char* format, double value) {
  // 64 bytes are enough for what the writers pass: the largest float with six decimals takes 47
  // characters with its sign.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string Key(const char* stem, int k) { return std::string(stem) + std::to_string(k); }

// Every entry of the key removed, then the one new entry.
void Replace(HeapList& list, const std::string& key, const std::string& value) {
  // The owner gives up its pointer before the edit and takes the one that comes back, so it does
  // not hold a list that the two calls may have replaced.
  StringList l = DeleteAuxEntries(list.release(), key.c_str(), nullptr, 0);
  list.reset(AddAuxEntry(l, key.c_str(), value.c_str()));
}

const char* ReadLabel() { return "HYReadMetadata()"; }

// The bands' channel lists, read once for all the keys taken from them.
std::vector<HeapList> ChannelLists(FILE* fp, int channels) {
  std::vector<HeapList> lists;
  lists.reserve(static_cast<size_t>(channels));
  // Entry c - 1 holds the list of channel c, so every lookup by channel number subtracts 1. The
  // vector owns the lists, and texts fetched from them are used only while it lives.
  for (int c = 1; c <= channels; ++c) lists.emplace_back(GDBMetaDataIO(fp, 0, kChannelLevel, c, nullptr));
  return lists;
}

void ResetRecord(HYDataSet* ds) {
  // The old description is released before the defaults go in. Each default below that
  // WriteFileEntries tests lies outside the range it accepts, such as latitude 1000 against [-90,
  // 90] or height -10000 against 0 and up. An entry absent from the file is therefore still absent
  // after the record is written back.
  HYReleaseDescription(ds);
  ds->Sensor.fFOVLeft = ds->Sensor.fFOVRight = ds->Sensor.fFOVFore = ds->Sensor.fFOVAft = -1.0f;
  ds->Sensor.eType = 0;
  ds->Mission.dLatitude = ds->Mission.dLongitude = 1000.0;
  ds->Mission.nYear = ds->Mission.nMonth = ds->Mission.nDay = ds->Mission.nHour = ds->Mission.nMinute = -1;
  ds->Mission.nSecond = -1;
  ds->Mission.fHeight = -10000.0f;
  ds->Mission.fHeading = ds->Mission.fTilt = 1000.0f;
  ds->VQubeInfo = VQubeInfo_t{};
}

// The file-level entries into the record; the number of transforms to
// read, or -1 after reporting.
int ReadFileEntries(HYDataSet* ds) {
  // Every key is optional: a field is assigned only when its entry exists and otherwise keeps the
  // marker from ResetRecord. So ResetRecord must have run before this.
  HeapList list(GDBMetaDataIO(ds->GDBFile, 0, kFileLevel, 0, nullptr));
  StringList l = list.get();
  if (const char* v = FetchAuxEntry(l, "SensorModelName")) ds->Sensor.szModelName = _HString(v);
  if (const char* v = FetchAuxEntry(l, "SensorType")) ds->Sensor.eType = NameIndex(v, kSensorTypes, 4);
  struct IntKey {
    const char* key;
    int32_t* field;
  } ints[] = {{"NominalTime_Year", &ds->Mission.nYear},
              {"NominalTime_Month", &ds->Mission.nMonth},
              {"NominalTime_Day", &ds->Mission.nDay},
              {"NominalTime_Hour", &ds->Mission.nHour},
              {"NominalTime_Minute", &ds->Mission.nMinute}};
  for (auto& k : ints)
    if (const char* v = FetchAuxEntry(l, k.key)) *k.field = EntryInt(v);
  if (const char* v = FetchAuxEntry(l, "NominalLocation_Latitude")) ds->Mission.dLatitude = EntryReal(v);
  if (const char* v = FetchAuxEntry(l, "NominalLocation_Longitude")) ds->Mission.dLongitude = EntryReal(v);
  struct FloatKey {
    const char* key;
    float* field;
  } floats[] = {{"NominalLocation_Height", &ds->Mission.fHeight},
                {"NominalHeading", &ds->Mission.fHeading},
                {"ForeAftTilt", &ds->Mission.fTilt},
                {"FieldOfView_Left", &ds->Sensor.fFOVLeft},
                {"FieldOfView_Right", &ds->Sensor.fFOVRight},
                {"FieldOfView_Fore", &ds->Sensor.fFOVFore},
                {"FieldOfView_Aft", &ds->Sensor.fFOVAft}};
  for (auto& k : floats)
    if (const char* v = FetchAuxEntry(l, k.key)) *k.field = static_cast<float>(EntryReal(v));
  int count = 0;
  if (const char* v = FetchAuxEntry(l, "NumberOfRadTrans")) count = EntryInt(v);
  // A negative count names no transform; an absurd one would make that
  // many records from a single damaged entry.
  if (count < 0) count = 0;
  if (count > kMaxRadTrans)
    return IMPError(83, IMP_FATAL, "%s: NumberOfRadTrans (%d) is more than %d.\n", ReadLabel(), count, kMaxRadTrans),
           -1;
  return count;
}

// The bands, their qualities and responses; false after reporting.
bool ReadBands(HYDataSet* ds, const std::vector<HeapList>& lists) {
  // A band is a channel that has an "ID" entry; when no channel has one, every channel is a band.
  // With five channels and IDs on 2 and 4, band 0 is channel 2 and band 1 is channel 4.
  // HYReadMetadata calls this only with at least one channel, so there is at least one band and
  // the arrays are not empty.
  const char* label = ReadLabel();
  const int channels = static_cast<int>(lists.size());
  std::vector<int> bandChans;
  for (int c = 1; c <= channels; ++c)
    if (FetchAuxEntry(lists[c - 1].get(), "ID")) bandChans.push_back(c);
  const bool withIDs = !bandChans.empty();
  if (!withIDs)
    for (int c = 1; c <= channels; ++c) bandChans.push_back(c);
  const int bands = static_cast<int>(bandChans.size());
  ds->pBandRefs = static_cast<HYBandRef*>(std::calloc(static_cast<size_t>(bands), sizeof(HYBandRef)));
  if (!ds->pBandRefs)
    return IMPError(83, IMP_FATAL, "%s failed to allocate memory for pDataSet->pBandRefs\n", label), false;
  ds->Sensor.peBandQual = static_cast<int32_t*>(std::calloc(static_cast<size_t>(bands), sizeof(int32_t)));
  if (!ds->Sensor.peBandQual)
    return IMPError(83, IMP_FATAL, "   %s  pDataSet->Sensor.peBandQual == NULL, HMalloc() failed.\n", label), false;
  ds->Sensor.pBandResp = static_cast<HYBandResp*>(std::calloc(static_cast<size_t>(bands), sizeof(HYBandResp)));
  if (!ds->Sensor.pBandResp)
    return IMPError(83, IMP_FATAL, "%s pDataSet->Sensor.pBandResp == NULL, HMalloc() failed.\n", label), false;
  // Set only once all three arrays exist, since later code indexes them up to this count.
  ds->Sensor.nNumBands = bands;
  const VQubeInfo_t& vq = ds->VQubeInfo;
  for (int i = 0; i < bands; ++i) {
    const int chan = bandChans[i];
    StringList l = lists[chan - 1].get();
    HYBandRef& ref = ds->pBandRefs[i];
    ref.nChan = chan;
    // The fetch cannot miss here, because with IDs present only channels that have the entry were
    // collected. The -1 of the other case is not positive, so WriteBandEntries writes no ID for
    // it.
    ref.nID = withIDs ? EntryInt(FetchAuxEntry(l, "ID")) : -1;
    ref.eChanType = GDBChanType(ds->GDBFile, chan);
    // A band counts as explicit unless its channel is listed among the vector-quantised ones.
    // VQubeInfo must therefore be filled before the bands are read, as HYReadMetadata does.
    ref.bExplicit = 1;
    for (int k = 0; vq.panVQChans && k < vq.nNumVQChans; ++k)
      if (vq.panVQChans[k] == chan) ref.bExplicit = 0;
    const char* q = FetchAuxEntry(l, "Quality");
    // An absent or unknown quality is no error: it stays 0 through the search and becomes
    // HY_BQ_PLOT below.
    int quality = 0;
    for (int k = HY_BQ_PLOT; q && k <= HY_BQ_BMASK; ++k)
      if (std::strcmp(q, aHYBandQual[k].pszName) == 0) quality = k;
    ds->Sensor.peBandQual[i] = quality ? quality : HY_BQ_PLOT;
    HYBandResp& r = ds->Sensor.pBandResp[i];
    // A band without this entry keeps type 0 from calloc, which WriteBandEntries takes as no
    // response to write. A text that is present but not in kRespTypes fails the whole read;
    // "triangular" gives 2.
    if (const char* t = FetchAuxEntry(l, "ResponseProfile_Type")) {
      r.eRespType = NameIndex(t, kRespTypes, 4);
      if (!r.eRespType)
        return IMPError(382, IMP_ERROR,
                        "%s ResponseProfile_Type for band %d is %s, not one of \"gaussian,\" \"triangular,\" or "
                        "\"box.\"\n",
                        label, i, t),
               false;
    }
    const char* centre = FetchAuxEntry(l, "ResponseProfile_Centre");
    const char* fwhm = FetchAuxEntry(l, "ResponseProfile_FWHM");
    // Centre and width are read whatever the type is, and -1 marks the one that is missing.
    r.fCentre = centre ? static_cast<float>(EntryReal(centre)) : -1.0f;
    r.fFWHM = fwhm ? static_cast<float>(EntryReal(fwhm)) : -1.0f;
  }
  return true;
}

// Transforms 1 ... count from the bands' lists; false after reporting.
bool ReadTransforms(HYDataSet* ds, const std::vector<HeapList>& lists, int count) {
  const char* label = ReadLabel();
  const int bands = ds->Sensor.nNumBands;
  for (int k = 1; k <= count; ++k) {
    // The owner frees the transform on each early return below, until the data set has taken it
    // over.
    HYRadTransOwner trans(HYCreateRadTrans(bands));
    if (!trans) return IMPError(83, IMP_FATAL, "%s HYCreateRadTrans() failed.", label), false;
    const std::string quantKey = Key("RadiometricTrans_Quantity_", k);
    const std::string gainKey = Key("RadiometricTrans_Gain_", k);
    const std::string offsetKey = Key("RadiometricTrans_Offset_", k);
    for (int i = 0; i < bands; ++i) {
      StringList l = lists[ds->pBandRefs[i].nChan - 1].get();
      // A band without a quantity entry counts as HY_RQ_ADJ_NO_UNITS and still takes part in the
      // comparison between bands. If band 0 says "refl" and band 1 has no entry, the read fails.
      int quant = HY_RQ_ADJ_NO_UNITS;
      if (const char* t = FetchAuxEntry(l, quantKey.c_str())) {
        // Cleared so that 0 can mean no match: the loop ends at the first name found, and a text
        // matching none is reported.
        quant = 0;
        for (int q = HY_RQ_UNCAL; q <= HY_RQ_REFL && !quant; ++q)
          if (std::strcmp(t, aHYRadQuant[q].pszName) == 0) quant = q;
        if (!quant)
          return IMPError(382, IMP_ERROR, "%s Bad value for RadiometricTrans_Quantity_%d for band %d: %s\n", label, k,
                          ds->pBandRefs[i].nChan, t),
                 false;
      }
      // A transform has a single quantity for all its bands. Band 0 sets it and the others must
      // agree.
      if (i == 0)
        trans->eRadQuant = quant;
      else if (quant != trans->eRadQuant)
        return IMPError(382, IMP_ERROR, "%s RadiometricTrans_Quantity_%d inconsistent across bands\n", label, k), false;
      const char* g = FetchAuxEntry(l, gainKey.c_str());
      const char* o = FetchAuxEntry(l, offsetKey.c_str());
      // Missing values become the identity, gain 1 and offset 0. Both must be set for every band,
      // because HYCreateRadTrans leaves the arrays uninitialised.
      trans->pafGains[i] = g ? static_cast<float>(EntryReal(g)) : 1.0f;
      trans->pafOffsets[i] = o ? static_cast<float>(EntryReal(o)) : 0.0f;
    }
    if (HYAddRadTrans(ds, trans.get()) != 0) return IMPError(83, IMP_FATAL, "%s HYAddRadTrans() failed.", label), false;
    // The sequence now holds the pointer, so the owner must let go or the transform would be freed
    // while in use. When HYAddRadTrans fails it keeps nothing, and the owner frees the transform
    // on return.
    trans.release();
  }
  return true;
}

// Everything the writer would refuse, before anything is written; false
// after reporting.
bool WritableRecord(const HYDataSet* ds) {
  // The functions that write index name tables and follow pointers without testing them again, so
  // what they rely on is checked here.
  const char* label = "HYWriteMetadata";
  // eType indexes the four entries of kSensorTypes, which limits it to 0 through 3.
  if (ds->Sensor.eType < 0 || ds->Sensor.eType > 3)
    return IMPError(83, IMP_FATAL, "%s: Unrecognized pDataSet->Sensor.eType value\n", label), false;
  struct Range {
    int32_t value, lo, hi;
    const char* message;
  } ranges[] = {{ds->Mission.nMonth, 1, 12, "%s: pDataSet->Mission.nMonth value is not in [1,12]\n"},
                {ds->Mission.nDay, 1, 31, "%s: pDataSet->Mission.nDay value is not in [1,31]\n"},
                {ds->Mission.nHour, 0, 23, "%s: pDataSet->Mission.nHour value is not in [0,23]\n"},
                {ds->Mission.nMinute, 0, 59, "%s: pDataSet->Mission.nMinute value is not in [0,59]\n"}};
  // A negative value means not set and passes, since it will not be written. A month of 0 or 13 is
  // refused, while hour 0 and minute 0 are valid.
  for (const Range& r : ranges)
    if (r.value >= 0 && (r.value < r.lo || r.value > r.hi)) return IMPError(83, IMP_FATAL, r.message, label), false;
  if (ds->Sensor.nNumBands > 0 && !ds->pBandRefs)
    return IMPError(83, IMP_FATAL, "%s: pDataSet->pBandRefs == NULL\n", label), false;
  const int channels = GDBChanNum(ds->GDBFile);
  for (int i = 0; i < ds->Sensor.nNumBands; ++i) {
    if (ds->pBandRefs[i].nChan < 1 || ds->pBandRefs[i].nChan > channels)
      return IMPError(83, IMP_FATAL, "%s: pDataSet->pBandRefs[%d].nChan is not a channel of the file\n", label, i),
             false;
    // A null pBandResp is allowed and means that no band has a response to write.
    if (ds->Sensor.pBandResp && (ds->Sensor.pBandResp[i].eRespType < 0 || ds->Sensor.pBandResp[i].eRespType > 3))
      return IMPError(83, IMP_FATAL, "%s: pDataSet->Sensor.pBandResp[%d].eRespType value is not supported", label, i),
             false;
  }
  // Each transform is followed and its quantity used as an index for every band, so a null entry,
  // or a null sequence with a count above 0, is refused here.
  for (int k = 0; k < ds->nNumRadTrans; ++k) {
    const HYRadTrans* t = ds->papRadTransSeq ? ds->papRadTransSeq[k] : nullptr;
    if (!t || t->eRadQuant < HY_RQ_UNCAL || t->eRadQuant > HY_RQ_REFL)
      return IMPError(83, IMP_FATAL, "%s: pDataSet->papRadTransSeq[%d]->eRadQuant value is not recognized\n", label, k),
             false;
  }
  return true;
}

void WriteFileEntries(const HYDataSet* ds) {
  // The list is read first and edited, so entries this function does not touch are written back
  // with it. A field that is not set leaves an older entry of its key in place instead of removing
  // it.
  HeapList list(GDBMetaDataIO(ds->GDBFile, 0, kFileLevel, 0, nullptr));
  const HYSensor& s = ds->Sensor;
  const HYMission& m = ds->Mission;
  if (s.eType != 0) Replace(list, "SensorType", kSensorTypes[s.eType]);
  if (m.nYear >= 0) Replace(list, "NominalTime_Year", std::to_string(m.nYear));
  if (m.nMonth >= 0) Replace(list, "NominalTime_Month", std::to_string(m.nMonth));
  if (m.nDay >= 0) Replace(list, "NominalTime_Day", std::to_string(m.nDay));
  if (m.nHour >= 0) Replace(list, "NominalTime_Hour", std::to_string(m.nHour));
  if (m.nMinute >= 0) Replace(list, "NominalTime_Minute", std::to_string(m.nMinute));
  // The range tests also filter out the markers for unset values: a latitude of 1000 is not
  // written. 12.3456789 is stored as "12.345679".
  if (m.dLatitude >= -90 && m.dLatitude <= 90) Replace(list, "NominalLocation_Latitude", Format("%.6f", m.dLatitude));
  if (m.dLongitude >= -180 && m.dLongitude <= 180)
    Replace(list, "NominalLocation_Longitude", Format("%.6f", m.dLongitude));
  if (m.fHeight >= 0.0f) Replace(list, "NominalLocation_Height", Format("%.3f", m.fHeight));
  if (m.fHeading >= -360 && m.fHeading <= 360) Replace(list, "NominalHeading", Format("%.1f", m.fHeading));
  if (m.fTilt >= -90 && m.fTilt <= 90) Replace(list, "ForeAftTilt", Format("%.3f", m.fTilt));
  if (s.fFOVLeft >= 0.0f) Replace(list, "FieldOfView_Left", Format("%.1f", s.fFOVLeft));
  if (s.fFOVRight >= 0.0f) Replace(list, "FieldOfView_Right", Format("%.1f", s.fFOVRight));
  if (s.fFOVFore >= 0.0f) Replace(list, "FieldOfView_Fore", Format("%.1f", s.fFOVFore));
  // Written even when it is 0. ReadTransforms stops at this count, so numbered channel entries
  // left from a longer sequence are not read back as transforms.
  Replace(list, "NumberOfRadTrans", std::to_string(ds->nNumRadTrans));
  if (s.fFOVAft >= 0.0f) Replace(list, "FieldOfView_Aft", Format("%.1f", s.fFOVAft));
  GDBMetaDataIO(ds->GDBFile, 1, kFileLevel, 0, list.get());
}

void WriteBandEntries(const HYDataSet* ds, int band) {
  const int chan = ds->pBandRefs[band].nChan;
  // As at file level, the channel's present list is read, edited and written back whole, which
  // keeps its other entries.
  HeapList list(GDBMetaDataIO(ds->GDBFile, 0, kChannelLevel, chan, nullptr));
  // ReadBands gives -1 to bands of a file without IDs. Storing an ID for one of them would change
  // which channels the next read takes as bands.
  if (ds->pBandRefs[band].nID > 0) Replace(list, "ID", std::to_string(ds->pBandRefs[band].nID));
  // Removed before the test below, so a band that now has no response does not keep its former
  // type in the file.
  list.reset(DeleteAuxEntries(list.release(), "ResponseProfile_Type", nullptr, 0));
  if (ds->Sensor.pBandResp) {
    const HYBandResp& r = ds->Sensor.pBandResp[band];
    if (r.eRespType >= HY_RT_GAUSSIAN && r.eRespType <= HY_RT_BOX) {
      // Three decimals: the resolution of a stored wavelength is 0.001.
      const int precision = static_cast<int>(0.5 - std::log10(0.001));
      char centre[64], fwhm[64];
      // The precision works out as 3: -log10(0.001) is 3, and the added 0.5 makes the cast round
      // to the nearest whole number instead of cutting a 2.9999 down to 2. A centre of 0.5504 is
      // stored as "0.550".
      std::snprintf(centre, sizeof centre, "%.*f", precision, static_cast<double>(r.fCentre));
      std::snprintf(fwhm, sizeof fwhm, "%.*f", precision, static_cast<double>(r.fFWHM));
      Replace(list, "ResponseProfile_Type", kRespTypes[r.eRespType]);
      Replace(list, "ResponseProfile_Centre", centre);
      Replace(list, "ResponseProfile_FWHM", fwhm);
    }
  }
  // Keys count transforms from 1 and the sequence from 0, so papRadTransSeq[0] goes to
  // "RadiometricTrans_Gain_1" and its companions, the numbering ReadTransforms expects.
  for (int k = 1; k <= ds->nNumRadTrans; ++k) {
    const HYRadTrans* t = ds->papRadTransSeq[k - 1];
    Replace(list, Key("RadiometricTrans_Quantity_", k), aHYRadQuant[t->eRadQuant].pszName);
    // Six decimals are kept, so a gain of 0.0123456 is stored as "0.012346".
    Replace(list, Key("RadiometricTrans_Gain_", k), Format("%.6f", t->pafGains[band]));
    Replace(list, Key("RadiometricTrans_Offset_", k), Format("%.6f", t->pafOffsets[band]));
  }
  GDBMetaDataIO(ds->GDBFile, 1, kChannelLevel, chan, list.get());
}

}  // namespace

// Fills the record from the open file and answers 0 on success, 1 after reporting. The steps
// depend on each other: the reset clears old values, the file entries give the transform count,
// VQubeInfo decides which bands are explicit, and the transforms need the band table. A failure in
// a later step leaves the results of the earlier ones in the record.
int HYReadMetadata(HYDataSet* pDataSet) {
  const char* label = ReadLabel();
  if (!pDataSet) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL\n", label), 1;
  if (!pDataSet->GDBFile) return IMPError(83, IMP_FATAL, "%s: pDataSet->GDBFile == NULL\n", label), 1;
  HYDataSet* ds = pDataSet;
  ResetRecord(ds);
  ds->nXSize = GDBChanXSize(ds->GDBFile);
  ds->nYSize = GDBChanYSize(ds->GDBFile);
  int transforms = ReadFileEntries(ds);
  if (transforms < 0) return 1;
  int channels = GDBChanNum(ds->GDBFile);
  // A file without channels is a success with the file-level fields filled and no bands. The band
  // arrays are not allocated for it.
  if (channels < 1) return 0;
  // The sizes are compared only when there is at least one code vector. They must then equal the
  // size of the file, or the read fails.
  if (VQubeGetInfo(ds->GDBFile, &ds->VQubeInfo) && ds->VQubeInfo.nCodeVectors >= 1) {
    if (ds->VQubeInfo.nPixels != ds->nXSize)
      return IMPError(83, IMP_FATAL, "%s: pDataSet->nXSize != pDataSet->VQubeInfo.nPixels\n", label), 1;
    if (ds->VQubeInfo.nLines != ds->nYSize)
      return IMPError(83, IMP_FATAL, "%s: pDataSet->nYSize != pDataSet->VQubeInfo.nLines\n", label), 1;
  }
  // The lists are fetched once and shared by both readers. ReadBands must come first, as
  // ReadTransforms takes the band count and channel numbers from it.
  std::vector<HeapList> lists = ChannelLists(ds->GDBFile, channels);
  if (!ReadBands(ds, lists)) return 1;
  if (!ReadTransforms(ds, lists, transforms)) return 1;
  return 0;
}

int HYWriteMetadata(HYDataSet* pDataSet) {
  const char* label = "HYWriteMetadata";
  if (!pDataSet) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL\n", label), 1;
  if (!pDataSet->GDBFile) return IMPError(83, IMP_FATAL, "%s: pDataSet->GDBFile == NULL\n", label), 1;
  // Checked whole before the first list is written, so that a record the
  // writer refuses never leaves the file half described.
  if (!WritableRecord(pDataSet)) return 1;
  // File entries go first, then one list per band. The calls that store the lists are not tested,
  // so the 0 below says that the record was accepted and handed over.
  WriteFileEntries(pDataSet);
  for (int i = 0; i < pDataSet->Sensor.nNumBands; ++i) WriteBandEntries(pDataSet, i);
  return 0;
}

int HYRefreshMetadata(HYDataSet* pDataSet) {
  const char* label = "HYRefreshMetadata()";
  if (!pDataSet) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL\n", label), 1;
  // The record is rebuilt from the file, so values set only in memory are lost: a Mission.nYear
  // that was not written returns to the file's entry, or to -1 without one.
  HYReleaseDescription(pDataSet);
  if (HYReadMetadata(pDataSet) != 0) return IMPError(83, IMP_FATAL, "%s: HYReadMetadata() failed\n", label), 1;
  return 0;
}
