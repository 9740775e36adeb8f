// Linear scalings of real quantities stored in integer channels: a gain
// and an offset that turn a value into a digital number (DN), and the DN
// range encoded values are clamped into. The scaling is documented in the
// file's metadata (and, for the sensor angles, in channel history), and
// decoded by value = DN * decode gain + decode offset.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct ZYQ_API GCNScalingInfo {
  double gain;
  double offset;
  int min_dn;
  int max_dn;  // equal to min_dn: no clamping
};

// The channels of the five sensor angles (0 or less: not written), in the
// order satellite zenith, satellite azimuth, sun zenith, sun azimuth,
// relative azimuth.
struct ZYQ_API GCNAngleChannels {
  int satelliteZenith;
  int satelliteAzimuth;
  int sunZenith;
  int sunAzimuth;
  int relativeAzimuth;
};

// Gain 1, offset 0, no clamping; answers the record.
ZYQ_API GCNScalingInfo* GCNInitScalingInfo(GCNScalingInfo* info);
// An offset below 1e-9 in size is stored as 0.
ZYQ_API void GCNSetScalingInfo(GCNScalingInfo* info, double gain, double offset, int minDN, int maxDN);
// The scaling that maps a to minDN and b to maxDN.
ZYQ_API void GCNSetScalingInfoRange(GCNScalingInfo* info, double a, double b, int minDN, int maxDN);
// Reads "gain, offset, min, max"; a text of another number of parts is
// traced and sets the fields it has, in order.
ZYQ_API void GCNSetScalingInfoFromString(GCNScalingInfo* info, const char* text);
ZYQ_API void GCNPrintScalingInfo(const GCNScalingInfo* info);
// 1 when the gain exceeds 1e-9 in size.
ZYQ_API int GCNIsScalingInfoValid(const GCNScalingInfo* info);
// "%f, %f, %d, %d" in a rotating buffer (MkName): copy it to keep it.
ZYQ_API const char* GCNGetScalingInfoString(const GCNScalingInfo* info);
ZYQ_API double GCNEncodeScaling(const GCNScalingInfo* info, double value);
// 0 for a scaling without gain.
ZYQ_API double GCNDecodeScaling(const GCNScalingInfo* info, int dn);
// The file entry under fileKey and the channel's "Scaling_Encode",
// "Scaling_Decode_Gain" and "Scaling_Decode_Offset"; a null record writes
// the defaults.
ZYQ_API void GCNSetScalingMetadata(FILE* fp, int channel, const char* fileKey, const GCNScalingInfo* info);
ZYQ_API void GCNSetAngleGenerationMetadataHistory(FILE* fp, const GCNAngleChannels* channels,
                                                  const GCNScalingInfo* satelliteZenith,
                                                  const GCNScalingInfo* satelliteAzimuth,
                                                  const GCNScalingInfo* sunZenith, const GCNScalingInfo* sunAzimuth,
                                                  const GCNScalingInfo* relativeAzimuth);
ZYQ_API double GCNInterpolate2D(double fx, double fy, double z00, double z10, double z01, double z11);
// Fills every pixel of the n channels with their values, blockHeight
// lines at a time (0 or less: 10).
ZYQ_API void GCNClearChannels(FILE* fp, int n, const int* channels, const double* values, int blockHeight);
