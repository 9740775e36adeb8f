// Opening, creating, closing, freeing and duplicating hyperspectral data
// sets, and the translations between band index, channel and wavelength.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "spekra/hydatsetint.h"

namespace {

// HYOpen takes the position of the matching name as the HY_OM_ value, so the entries must stay in
// the order of those constants.
const HYNameDesc kOpenModes[] = {{"unknown", nullptr}, {"r", "read"}, {"r+", "read and write"}};
// With quality in use, HYSelectBands keeps only plot and bmask, the two entries described as
// valid.
const HYNameDesc kBandQual[] = {{"unknown", nullptr},
                                {"plot", "valid and may be plotted"},
                                {"skip", "invalid, replace by interpolation"},
                                {"mask", "invalid, do not replace by interpoation"},
                                {"bmask", "valid and immediately preceeds a masked band"}};

// Returns zeroed memory that std::free can release. No constructors run, so T must be a type for
// which all zero bytes are a valid start. A count of 0 still yields one element, so null means a
// failed allocation or a negative count.
template <class T>
T* AllocArray(int64_t count) {
  if (count < 0) return nullptr;
  return static_cast<T*>(std::calloc(count > 0 ? static_cast<size_t>(count) : 1, sizeof(T)));
}

// The cube description's handles and lists go; its sizes stay.
void ReleaseVQubeInfo(VQubeInfo_t* info) {
  // The sizes are saved before VQubeCleanUp and put back after it, so they survive whatever it
  // clears. The channel counts are not put back, because the lists they describe are gone.
  VQubeInfo_t kept = *info;
  VQubeCleanUp(info);
  info->nPixels = kept.nPixels;
  info->nLines = kept.nLines;
  info->nCodeVectors = kept.nCodeVectors;
  info->nDataType = kept.nDataType;
  info->nReserved = kept.nReserved;
  info->nBitsPerIndex = kept.nBitsPerIndex;
}

// A null list holds nothing, whatever its count says.
bool InList(const int32_t* list, int count, int value) {
  for (int i = 0; list && i < count; ++i)
    if (list[i] == value) return true;
  return false;
}

// The 32-bit wavelength key of the comparison: thousandths, rounded by
// adding a half and truncating, wrapped to 32 bits.
uint32_t WlenKey(float w) {
  double scaled = static_cast<double>(w) * 1000.0 + 0.5;
  // Converting NaN or infinity to an integer is undefined, so those get key 0.
  if (!std::isfinite(scaled)) return 0;
  // The remainder keeps the value within reach of the casts below. 550.1234 becomes 550123.9 and
  // then key 550123. A negative wavelength wraps: -1 becomes -999.5, then -999, then 4294966297.
  scaled = std::fmod(std::trunc(scaled), 4294967296.0);
  return static_cast<uint32_t>(static_cast<int64_t>(scaled));
}

// Copies one transform with its gains and offsets taken through the map.
HYRadTrans* RadTransDupl(const HYRadTrans* src, int count, const int* map) {
  const char* label = "RadTransDupl ()";
  auto* dup = static_cast<HYRadTrans*>(std::calloc(1, sizeof(HYRadTrans)));
  if (!dup) return IMPError(83, IMP_FATAL, "%s: pRadTrans == NULL, HMalloc() failed\n", label), nullptr;
  // From here a failed allocation frees the transform together with whatever it already holds.
  HYRadTransOwner owner(dup);
  dup->eRadQuant = src->eRadQuant;
  dup->pafGains = AllocArray<float>(count);
  if (!dup->pafGains)
    return IMPError(83, IMP_FATAL, "%s: pRadTransDupl->pafGains  == NULL, HMalloc() failed\n", label), nullptr;
  dup->pafOffsets = AllocArray<float>(count);
  if (!dup->pafOffsets)
    return IMPError(83, IMP_FATAL, "%s: pRadTransDupl->pafOffsets  == NULL, HMalloc() failed\n", label), nullptr;
  for (int i = 0; i < count; ++i) {
    // The map gives the source band for each copied band: with map {3, 1}, copied band 0 takes the
    // gain and offset of source band 3. The indexes are not checked here; HYDupl does that for a
    // caller's map.
    dup->pafGains[i] = src->pafGains[map[i]];
    dup->pafOffsets[i] = src->pafOffsets[map[i]];
  }
  return owner.release();
}

// Fills the copy's description from the source through the map; false
// after reporting.
bool DuplBands(const HYDataSet* src, int count, const int* map, HYDataSet* dup) {
  dup->pBandRefs = AllocArray<HYBandRef>(count);
  if (!dup->pBandRefs)
    return IMPError(83, IMP_FATAL, "%s: pBandRefs == NULL, HMalloc() failed\n", "BandRefsDupl ()"), false;
  // Set before the responses are allocated, because HYReleaseDescription uses this count to walk
  // them if a later step fails.
  dup->Sensor.nNumBands = count;
  for (int i = 0; i < count; ++i) {
    dup->pBandRefs[i] = src->pBandRefs[map[i]];
    // Channels are renumbered from 1 in the new order, so the source's numbers can no longer be
    // read from the copy. With map {4, 2} the two copied bands become channels 1 and 2.
    dup->pBandRefs[i].nChan = i + 1;
  }
  if (src->nNumRadTrans > 0) {
    dup->papRadTransSeq = AllocArray<HYRadTrans*>(src->nNumRadTrans);
    if (!dup->papRadTransSeq)
      return IMPError(83, IMP_FATAL, "%s: papRadTransSeq == NULL, HMalloc() failed\n", "HYRadTrans ()"), false;
    for (int k = 0; k < src->nNumRadTrans; ++k) {
      HYRadTrans* copy = RadTransDupl(src->papRadTransSeq[k], count, map);
      if (!copy) return IMPError(83, IMP_FATAL, "%s: *ppDst == NULL, RadTransDupl () failed\n", "HYRadTrans ()"), false;
      dup->papRadTransSeq[k] = copy;
      // The count grows only once a transform is in place, so a release after a failure meets
      // finished entries only.
      dup->nNumRadTrans = k + 1;
    }
  }
  if (src->Sensor.szModelName) dup->Sensor.szModelName = _HString(src->Sensor.szModelName);
  dup->Sensor.eType = src->Sensor.eType;
  dup->Sensor.fFOVLeft = src->Sensor.fFOVLeft;
  dup->Sensor.fFOVRight = src->Sensor.fFOVRight;
  dup->Sensor.fFOVFore = src->Sensor.fFOVFore;
  dup->Sensor.fFOVAft = src->Sensor.fFOVAft;
  if (src->Sensor.peBandQual) {
    dup->Sensor.peBandQual = AllocArray<int32_t>(count);
    if (!dup->Sensor.peBandQual)
      return IMPError(83, IMP_FATAL, "%s: paeBandQual == NULL, HMalloc() failed\n", "BandQualDupl ()"), false;
    for (int i = 0; i < count; ++i) dup->Sensor.peBandQual[i] = src->Sensor.peBandQual[map[i]];
  }
  if (src->Sensor.pBandResp) {
    const char* label = "BandRespDupl ()";
    dup->Sensor.pBandResp = AllocArray<HYBandResp>(count);
    if (!dup->Sensor.pBandResp)
      return IMPError(83, IMP_FATAL, "%s: pBandResp == NULL, HMalloc() failed\n", label), false;
    for (int i = 0; i < count; ++i) {
      const HYBandResp& from = src->Sensor.pBandResp[map[i]];
      HYBandResp& to = dup->Sensor.pBandResp[i];
      to = from;
      // The assignment above also copied the source's pointer. It is cleared at once, so that
      // releasing the copy cannot free samples that belong to the source.
      to.pafSamples = nullptr;
      // Only a custom response owns samples, and the release frees them only for that type, so for
      // the others the count is reset as well.
      if (from.eRespType != HY_RT_CUSTOM) {
        to.nNumSamples = 0;
        continue;
      }
      if (from.nNumSamples > 0 && from.pafSamples) {
        to.pafSamples = AllocArray<float>(from.nNumSamples);
        if (!to.pafSamples)
          return IMPError(83, IMP_FATAL, "%s: pDst[i].pafSamples == NULL, HMalloc() failed\n", label), false;
        std::memcpy(to.pafSamples, from.pafSamples, sizeof(float) * static_cast<size_t>(from.nNumSamples));
      } else {
        // A custom response without samples must not keep a count that promises some.
        to.nNumSamples = 0;
      }
    }
  }
  dup->Mission = src->Mission;
  const VQubeInfo_t& vq = src->VQubeInfo;
  dup->VQubeInfo.nPixels = vq.nPixels;
  dup->VQubeInfo.nLines = vq.nLines;
  dup->VQubeInfo.nDataType = vq.nDataType;
  dup->VQubeInfo.nReserved = vq.nReserved;
  // Only the counts are rebuilt for the chosen bands; the copy gets no channel lists. The lookup
  // uses the source's channel numbers, as the source's lists do. If the source quantises channels
  // 1 to 4 and stores 7 explicitly, choosing the bands of channels 2, 3 and 7 counts two quantised
  // and one explicit.
  for (int i = 0; i < count; ++i) {
    int chan = src->pBandRefs[map[i]].nChan;
    if (InList(vq.panVQChans, vq.nNumVQChans, chan))
      ++dup->VQubeInfo.nNumVQChans;
    else if (InList(vq.panExplChans, vq.nNumExplChans, chan))
      ++dup->VQubeInfo.nNumExplChans;
  }
  // The code book figures apply only while a quantised band remains; otherwise they stay zero.
  if (dup->VQubeInfo.nNumVQChans > 0) {
    dup->VQubeInfo.nCodeVectors = vq.nCodeVectors;
    dup->VQubeInfo.nBitsPerIndex = vq.nBitsPerIndex;
  }
  return true;
}

}  // namespace

const HYNameDesc* HYGetOpenModeTable() { return kOpenModes; }
const HYNameDesc* HYGetBandQualTable() { return kBandQual; }

// Empties the description but keeps the record, its file name, its image size and its open file.
// Each pointer is nulled and each count zeroed, so the record can be filled again or released a
// second time. The transform loop relies on HYDelRadTrans to lower the count.
void HYReleaseDescription(HYDataSet* ds) {
  std::free(ds->pBandRefs);
  ds->pBandRefs = nullptr;
  while (ds->nNumRadTrans > 0 && ds->papRadTransSeq) HYDelRadTrans(ds);
  std::free(ds->papRadTransSeq);
  ds->papRadTransSeq = nullptr;
  ds->nNumRadTrans = 0;
  for (int i = 0; ds->paAuxFiles && i < ds->nNumAuxFiles; ++i) {
    HYAuxFile& aux = ds->paAuxFiles[i];
    std::free(aux.szFileName);
    std::free(aux.szDesc);
    if (aux.fp) GDBClose(aux.fp);
  }
  std::free(ds->paAuxFiles);
  ds->paAuxFiles = nullptr;
  ds->nNumAuxFiles = 0;
  std::free(ds->Sensor.szModelName);
  ds->Sensor.szModelName = nullptr;
  std::free(ds->Sensor.peBandQual);
  ds->Sensor.peBandQual = nullptr;
  if (ds->Sensor.pBandResp) {
    // This needs the band count still intact, which is why it is zeroed only further down. The
    // samples are found by response type, so code that changes a custom type must free them first.
    for (int i = 0; i < ds->Sensor.nNumBands; ++i)
      if (ds->Sensor.pBandResp[i].eRespType == HY_RT_CUSTOM) std::free(ds->Sensor.pBandResp[i].pafSamples);
    std::free(ds->Sensor.pBandResp);
    ds->Sensor.pBandResp = nullptr;
  }
  ds->Sensor.nNumBands = 0;
  ReleaseVQubeInfo(&ds->VQubeInfo);
}

// Does not close GDBFile. HYClose and the owner inside HYOpen close it before coming here.
void HYFree(HYDataSet* pDataSet) {
  if (!pDataSet) return;
  HYReleaseDescription(pDataSet);
  std::free(pDataSet->szFileName);
  std::free(pDataSet);
}

// Checks the arguments and the file, opens it, then has HYReadMetadata fill the record. The caller
// gets a complete data set to pass to HYClose, or null.
HYDataSet* HYOpen(const char* szFileName, const char* szAccess) {
  const char* label = "HYOpen()";
  if (!szFileName) return IMPError(83, IMP_FATAL, "%s: szFileName == NULL.\n", label), nullptr;
  if (!szAccess) return IMPError(83, IMP_FATAL, "%s: szAccess == NULL.\n", label), nullptr;
  int mode = 0;
  // The position of the matching name becomes the mode. An access string that matches nothing
  // leaves 0, which the next test refuses, as it does the literal "unknown".
  for (int i = 0; i <= HY_OM_UPDATE; ++i)
    if (std::strcmp(szAccess, kOpenModes[i].pszName) == 0) mode = i;
  if (mode != HY_OM_READ && mode != HY_OM_UPDATE)
    return IMPError(83, IMP_FATAL, "%s: Invalid OpenMode value.\n", label), nullptr;
  if (!DKCheck(szFileName)) return IMPError(3, IMP_ERROR, "%s: FILE: %s\n", label, szFileName), nullptr;
  // A failed open must not keep the file it opened: the record's owner
  // closes it before freeing.
  struct OpenFree {
    void operator()(HYDataSet* ds) const {
      if (ds->GDBFile) GDBClose(ds->GDBFile);
      HYFree(ds);
    }
  };
  // The record starts zeroed, so a failure before GDBOpen succeeds finds no handle to close.
  std::unique_ptr<HYDataSet, OpenFree> ds(AllocArray<HYDataSet>(1));
  if (!ds) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL, HCalloc() failed.\n", label), nullptr;
  ImageRegister();
  ds->GDBFile = GDBOpen(szFileName, szAccess);
  if (!ds->GDBFile)
    return IMPError(83, IMP_FATAL, "%s: pDataSet->GDBFile == NULL, GDBOpen() failed.\n", label), nullptr;
  ds->eOpenMode = mode;
  ds->szFileName = _HString(szFileName);
  if (HYReadMetadata(ds.get()) != 0)
    return IMPError(83, IMP_FATAL, "%s: HYReadMetadata (pDataSet) failed.\n", label), nullptr;
  return ds.release();
}

// Checks the description the caller has filled in, then makes either a cube file or an ordinary
// image file from it. No metadata is written here. On failure the record still belongs to the
// caller.
int HYCreate(HYDataSet* pDataSet) {
  const char* label = "HYCreate";
  HYDataSet* ds = pDataSet;
  if (!ds) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL.\n", label), 1;
  if (!ds->szFileName || !*ds->szFileName)
    return IMPError(83, IMP_FATAL, "%s: pDataSet->szFileName == NULL or zero-length.\n", label), 1;
  // An existing file is refused rather than overwritten.
  if (DKCheck(ds->szFileName))
    return IMPError(83, IMP_FATAL, "%s: pDataSet->szFileName ('%s') already exists.\n", label, ds->szFileName), 1;
  if (ds->nXSize < 1) return IMPError(83, IMP_FATAL, "%s: pDataSet->nXSize (= %d) not set.\n", label, ds->nXSize), 1;
  if (ds->nYSize < 1) return IMPError(83, IMP_FATAL, "%s: pDataSet->nYSize (= %d) not set.\n", label, ds->nYSize), 1;
  if (ds->Sensor.nNumBands < 1)
    return IMPError(83, IMP_FATAL, "%s: pDataSet->pDataSet->Sensor.nNumBands (=%d) not set.\n", label,
                    ds->Sensor.nNumBands),
           1;
  if (!ds->pBandRefs) return IMPError(83, IMP_FATAL, "%s: pDataSet->pBandRefs == NULL.\n", label), 1;
  const VQubeInfo_t& vq = ds->VQubeInfo;
  // These limits apply only when quantised channels are declared. The index map holds 16-bit
  // entries, so larger indexes could not be stored.
  if (vq.nNumVQChans > 0) {
    if (vq.nCodeVectors < 1 || vq.nCodeVectors > 65535)
      return IMPError(83, IMP_FATAL,
                      "%s: pDataSet->VQubeInfo.nCodeVectors (=%d)\nmust be in the range of 1 to 65535.\n", label,
                      vq.nCodeVectors),
             1;
    if (vq.nBitsPerIndex < 1 || vq.nBitsPerIndex > 16)
      return IMPError(83, IMP_FATAL, "%s: pDataSet->VQubeInfo.nBitsPerIndex (=%d)\nmust be in the range of 1 to 16.\n",
                      label, vq.nBitsPerIndex),
             1;
  }
  int numVQ = 0;
  // Passing 0 counts the bands that are not explicit; with a null list only the number comes back.
  if (HYEvalBandMapFmt(ds, 0, nullptr, &numVQ) != 0)
    return IMPError(83, IMP_FATAL, "%s: HYEvalBandmapFmt () failed.\n", label), 1;
  // A cube is made only if the band references and the cube description both report quantised
  // bands and no explicit channels are declared. This path sets neither GDBFile nor eOpenMode.
  if (numVQ >= 1 && vq.nNumVQChans > 0 && vq.nNumExplChans == 0) {
    // A cube that could not be made is a failure, not a file.
    if (!VQubeCreate(ds->szFileName, ds->nXSize, ds->nYSize, ds->Sensor.nNumBands, vq.nCodeVectors, vq.nDataType))
      return IMPError(83, IMP_FATAL, "%s: VQubeCreate () failed.\n", label), 1;
    return 0;
  }
  int counts[4] = {0, 0, 0, 0};
  for (int i = 0; i < ds->Sensor.nNumBands; ++i) {
    int type = ds->pBandRefs[i].eChanType;
    // Types 1 to 3 go to slots 0 to 2 and anything else to slot 3. The types 1, 1, 4, 3 give the
    // counts 2, 0, 1, 1.
    ++counts[type >= 1 && type <= 3 ? type - 1 : 3];
  }
  ds->GDBFile = IDBCreate(ds->szFileName, ds->nXSize, ds->nYSize, counts[0], counts[1], counts[2], counts[3], "PIXEL");
  if (!ds->GDBFile) return IMPError(83, IMP_FATAL, "%s: IDBCreate () failed.\n", label), 1;
  // Update mode is what makes HYClose write the metadata for the new file.
  ds->eOpenMode = HY_OM_UPDATE;
  return 0;
}

// Writes the metadata while the file is still open, then closes the file and frees the record. If
// the write fails it returns 1 before closing, and the caller still holds the record and its open
// file.
int HYClose(HYDataSet* pDataSet) {
  const char* label = "HYClose ()";
  if (!pDataSet) return IMPError(83, IMP_FATAL, "%s pDataSet == NULL", label), 1;
  if (pDataSet->eOpenMode == HY_OM_UPDATE && HYWriteMetadata(pDataSet) != 0)
    return IMPError(83, IMP_FATAL, "%s Failed to update in-file metadata.", label), 1;
  if (pDataSet->GDBFile) {
    GDBClose(pDataSet->GDBFile);
    pDataSet->GDBFile = nullptr;
  }
  HYFree(pDataSet);
  return 0;
}

// Copies the description for the chosen bands, without the file name, open file, open mode or
// auxiliary files. The map may reorder or repeat bands. With a null map nNumBands is ignored and
// the bands are copied in their own order.
HYDataSet* HYDupl(const HYDataSet* pDataSet, int nNumBands, const int* panBandMap) {
  const char* label = "HYDupl ()";
  if (!pDataSet) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL.\n", label), nullptr;
  std::vector<int> all;
  const int* map = panBandMap;
  int count = nNumBands;
  if (!map) {
    count = pDataSet->Sensor.nNumBands;
    all.resize(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) all[i] = i;
    map = all.data();
  } else {
    // The map is checked in full before anything is allocated, since the copying code uses its
    // entries directly as indexes. A count of 0 is accepted and gives a copy without bands.
    if (count < 0) return IMPError(83, IMP_FATAL, "%s: input band map contains a bad value.\n", label), nullptr;
    for (int i = 0; i < count; ++i)
      if (map[i] < 0 || map[i] >= pDataSet->Sensor.nNumBands || !pDataSet->pBandRefs)
        return IMPError(83, IMP_FATAL, "%s: input band map contains a bad value.\n", label), nullptr;
  }
  HYDataSetOwner dup(AllocArray<HYDataSet>(1));
  if (!dup) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL, HCalloc() failed.\n", label), nullptr;
  dup->nXSize = pDataSet->nXSize;
  dup->nYSize = pDataSet->nYSize;
  // The error has already been reported there, and the owner frees whatever had been copied.
  if (!DuplBands(pDataSet, count, map, dup.get())) return nullptr;
  return dup.release();
}

// Collects the indexes of bands whose bExplicit equals the argument, by equality and not as a
// truth value. Either output may be null, so a first call can count and a second fill. The list
// needs room for the matches, at most nNumBands.
int HYEvalBandMapFmt(const HYDataSet* pDataSet, int bExplicit, int* panBands, int* pnNumBands) {
  const char* label = "HYEvalBandMapFmt ()";
  if (!pDataSet) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL.\n", label), 1;
  if (!pDataSet->pBandRefs && pDataSet->Sensor.nNumBands > 0)
    return IMPError(83, IMP_FATAL, "%s: pDataSet->pBandRefs == NULL && pDataSet->Sensor.nNumBands > 0.\n", label), 1;
  int n = 0;
  for (int i = 0; i < pDataSet->Sensor.nNumBands; ++i)
    if (pDataSet->pBandRefs[i].bExplicit == bExplicit) {
      if (panBands) panBands[n] = i;
      ++n;
    }
  if (pnNumBands) *pnNumBands = n;
  return 0;
}

// Passes each band through up to three filters, wavelength, quality and channel, then sorts the
// survivors by wavelength. A null argument or zero flag switches its filter off. An empty
// selection is a success with a count of 0 and a null list. Otherwise the caller owns the list.
int HYSelectBands(const HYDataSet* pDataSet, const float* pafWlenInt, int bUseQual, int nNumChans, const int* panChans,
                  int* pnNumSel, int** ppanSel) {
  const char* label = "HYSelectBands()";
  int count = 0;
  std::unique_ptr<int, HeapFree> list;
  // The outputs are stored on every path, the list only on success.
  auto finish = [&](int status) {
    // A caller who passes no ppanSel leaves the list with its holder, which frees it on return.
    if (pnNumSel) *pnNumSel = status == 0 ? count : 0;
    if (ppanSel) *ppanSel = status == 0 ? list.release() : nullptr;
    return status;
  };
  if (!pDataSet) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL.\n", label), finish(1);
  bool exclude = false;
  if (pafWlenInt) {
    float a = pafWlenInt[0], b = pafWlenInt[1];
    // Two non-negative ends select an interval and two negative ends exclude it: {500, 600} keeps
    // centres from 500 to 600, {-500, -600} drops them. {0, 0} takes this first branch.
    if (a >= 0 && b >= 0) {
      if (a > b)
        return IMPError(83, IMP_FATAL,
                        "%s: Both elements of pafWlenInt are positive\n         but element 0 > element 1.\n", label),
               finish(1);
    } else if (a <= 0 && b <= 0) {
      exclude = true;
      // Among negative values the larger magnitude is the smaller number, so this catches {-600,
      // -500}, whose magnitudes run the wrong way.
      if (a < b)
        return IMPError(83, IMP_FATAL,
                        "%s: Both elements of pafWlenInt are negative\n         but abs(element 0) > abs(element 1).\n",
                        label),
               finish(1);
    } else {
      return IMPError(83, IMP_FATAL, "%s: pafWlenInt elements not both positive nor\n         both negative\n.", label),
             finish(1);
    }
  }
  const int bands = pDataSet->Sensor.nNumBands;
  if (bands > 0 && !pDataSet->pBandRefs)
    return IMPError(83, IMP_FATAL, "%s: pDataSet->pBandRefs == NULL.\n", label), finish(1);
  const HYBandResp* resp = pDataSet->Sensor.pBandResp;
  std::vector<int> kept;
  for (int i = 0; i < bands; ++i) {
    // A band whose response is unknown has no centre to test, so it passes this filter in both
    // senses.
    if (pafWlenInt && resp && resp[i].eRespType != HY_RT_UNKNOWN) {
      float c = resp[i].fCentre;
      float lo = std::fabs(pafWlenInt[0]), hi = std::fabs(pafWlenInt[1]);
      bool within = c >= lo && c <= hi;
      // Drops the band if it is inside while excluding, or outside while selecting; the two flags
      // are equal in exactly those cases.
      if (exclude == within) continue;
    }
    if (bUseQual && pDataSet->Sensor.peBandQual) {
      int q = pDataSet->Sensor.peBandQual[i];
      if (q != HY_BQ_PLOT && q != HY_BQ_BMASK) continue;
    }
    if (panChans) {
      bool listed = false;
      // Only membership counts, so the order of panChans has no effect on the result. A list with
      // nNumChans of 0 keeps no band.
      for (int k = 0; k < nNumChans && !listed; ++k) listed = panChans[k] == pDataSet->pBandRefs[i].nChan;
      if (!listed) continue;
    }
    kept.push_back(i);
  }
  // The last band's response type stands for the whole sensor here; if it is unknown, the
  // selection stays in band order. Centres of 900, 450 and 670 for bands 0, 1 and 2 give the order
  // 1, 2, 0. Bands equal to a thousandth may come out in either order, since std::sort is not
  // stable.
  if (!kept.empty() && resp && resp[bands - 1].eRespType != HY_RT_UNKNOWN) {
    std::sort(kept.begin(), kept.end(), [&](int x, int y) { return HYWlenComp(resp[x].fCentre, resp[y].fCentre) < 0; });
  }
  count = static_cast<int>(kept.size());
  if (count > 0) {
    list.reset(AllocArray<int>(count));
    if (!list) return IMPError(83, IMP_FATAL, "%s: panSelBands == NULL, HMalloc() failed.\n", label), finish(1);
    std::copy(kept.begin(), kept.end(), list.get());
  }
  return finish(0);
}

// Returns the first band with this channel number. A channel that is not found gives -1 without an
// error report, so callers can use this as a test.
int HYChanToBand(const HYDataSet* pDataSet, int nChan) {
  if (!pDataSet) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL.\n", "HYChanToBand ()"), -1;
  for (int i = 0; pDataSet->pBandRefs && i < pDataSet->Sensor.nNumBands; ++i)
    if (pDataSet->pBandRefs[i].nChan == nChan) return i;
  return -1;
}

// The reverse of HYChanToBand, but here an index out of range is reported as an error. Band
// indexes start at 0, and -1 stands for failure.
int HYBandToChan(const HYDataSet* pDataSet, int nBandInd) {
  const char* label = "HYBandToChan ()";
  if (!pDataSet) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL.\n", label), -1;
  if (nBandInd < 0 || nBandInd >= pDataSet->Sensor.nNumBands || !pDataSet->pBandRefs)
    return IMPError(83, IMP_FATAL, "%s: nBandInd is outside of valid range.\n", label), -1;
  return pDataSet->pBandRefs[nBandInd].nChan;
}

// Returns the band's centre. An unknown response type is an error and gives -1, because its centre
// means nothing.
float HYBandToWlen(const HYDataSet* pDataSet, int nBandInd) {
  const char* label = "HYBandToWlen ()";
  if (!pDataSet) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL.\n", label), -1.0f;
  if (nBandInd < 0 || nBandInd >= pDataSet->Sensor.nNumBands || !pDataSet->Sensor.pBandResp)
    return IMPError(83, IMP_FATAL, "%s: nBandInd is outside of valid range.\n", label), -1.0f;
  if (pDataSet->Sensor.pBandResp[nBandInd].eRespType == HY_RT_UNKNOWN)
    return IMPError(83, IMP_FATAL, "%s: pDataSet->Sensor.pBandResp[%d].eRespType  == HY_RT_UNKNOWN\n", label, nBandInd),
           -1.0f;
  return pDataSet->Sensor.pBandResp[nBandInd].fCentre;
}

// Finds the first band whose centre equals the wavelength to a thousandth, so 550.0004 finds a
// centre of 550. An unknown response met before a match ends the search with an error; one after
// the match is not reached. No match gives -1 without a report.
int HYWlenToBand(const HYDataSet* pDataSet, float fWlen) {
  const char* label = "HYWlenToBand ()";
  if (!pDataSet) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL.\n", label), -1;
  for (int i = 0; pDataSet->Sensor.pBandResp && i < pDataSet->Sensor.nNumBands; ++i) {
    const HYBandResp& r = pDataSet->Sensor.pBandResp[i];
    if (r.eRespType == HY_RT_UNKNOWN)
      return IMPError(83, IMP_FATAL, "%s: pDataSet->Sensor.pBandResp[%d].eRespType  == HY_RT_UNKNOWN\n", label, i), -1;
    if (HYWlenComp(r.fCentre, fWlen) == 0) return i;
  }
  return -1;
}

// Orders by the rounded keys, so equality here agrees with the sort in HYSelectBands. The keys are
// compared and not subtracted, since an unsigned difference has no sign. Negative wavelengths have
// wrapped keys and come after the usual positive ones.
int HYWlenComp(float a, float b) {
  uint32_t ka = WlenKey(a), kb = WlenKey(b);
  return ka < kb ? -1 : ka > kb ? 1 : 0;
}

int HYDummyBandResp(HYDataSet* pDataSet) {
  const char* label = "HYDummyBandResp ()";
  if (!pDataSet) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL.\n", label), 1;
  if (!pDataSet->Sensor.pBandResp)
    return IMPError(83, IMP_FATAL, "%s: pDataSet->Sensor.pBandResp == NULL.\n", label), 1;
  for (int i = 0; i < pDataSet->Sensor.nNumBands; ++i) {
    HYBandResp& r = pDataSet->Sensor.pBandResp[i];
    // A custom response's samples would be lost to the release once the
    // type no longer says it owns them.
    if (r.eRespType == HY_RT_CUSTOM) {
      std::free(r.pafSamples);
      r.pafSamples = nullptr;
      r.nNumSamples = 0;
    }
    pDataSet->Sensor.pBandResp[i].eRespType = HY_RT_BOX;
    // Band 0 is centred on 1 and covers 0.5 to 1.5, band 1 covers 1.5 to 2.5, so neighbouring
    // boxes meet without a gap.
    pDataSet->Sensor.pBandResp[i].fCentre = static_cast<float>(i) + 1.0f;
    pDataSet->Sensor.pBandResp[i].fFWHM = 1.0f;
  }
  return 0;
}
