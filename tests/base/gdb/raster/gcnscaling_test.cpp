/*
 * Checks the linear scaling between physical values and stored numbers, stored = value * gain +
 * offset, limited to a range. The first two tests work on the scaling record alone: setting,
 * encoding, decoding and its text form. The third writes scalings into a file's metadata and
 * history, closes it and reads them back through a new handle. The last fills channels block by
 * block against a recording driver, so the calls can be checked as well as the samples.
 */
#include "base/gdb/raster/gcnscaling.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/render/objects/tyrnfile.h"
#include "chanfakes.h"
#include "testsupport.h"

namespace gcnscaling_test {

TEST(GCNScaling, RangesEncodeClampedAndDecodeBack) {
  GCNScalingInfo info;
  // The gain is 9000 / 90 = 100, so 45.5 becomes 4550. 95 would give 9500 and -1 would give -100,
  // and both are clamped to the ends of the range.
  GCNSetScalingInfoRange(&info, 0, 90, 0, 9000);
  EXPECT_DOUBLE_EQ(info.gain, 100);
  EXPECT_DOUBLE_EQ(info.offset, 0);
  EXPECT_DOUBLE_EQ(GCNEncodeScaling(&info, 45.5), 4550);
  EXPECT_DOUBLE_EQ(GCNEncodeScaling(&info, 95), 9000);
  EXPECT_DOUBLE_EQ(GCNEncodeScaling(&info, -1), 0);
  EXPECT_DOUBLE_EQ(GCNDecodeScaling(&info, 4550), 45.5);

  GCNInitScalingInfo(&info);
  GCNSetScalingInfo(&info, 2, 1e-12, 0, 0);
  EXPECT_EQ(info.offset, 0) << "a vanishing offset is stored as 0";
  EXPECT_DOUBLE_EQ(GCNEncodeScaling(&info, -50), -100) << "min = max: no clamping";
  // At the middle of the cell the four corners weigh the same: (1 + 2 + 3 + 6) / 4 = 3.
  EXPECT_DOUBLE_EQ(GCNInterpolate2D(0.5, 0.5, 1, 2, 3, 6), 3);

  GCNSetScalingInfo(&info, 0, 3, 0, 10);
  EXPECT_EQ(GCNIsScalingInfoValid(&info), 0);
  EXPECT_EQ(GCNDecodeScaling(&info, 7), 0) << "no division by a zero gain";
}

TEST(GCNScaling, TextFormReadsTheFieldsItHas) {
  GCNScalingInfo info;
  GCNSetScalingInfo(GCNInitScalingInfo(&info), 100, -5, 1, 9000);
  EXPECT_STREQ(GCNGetScalingInfoString(&info), "100.000000, -5.000000, 1, 9000");

  TraceCapture trace(1);
  // Two fields replace the gain and offset and leave the range as it was, yet the text is still
  // traced as invalid.
  GCNSetScalingInfoFromString(&info, "2.5, 10");
  EXPECT_DOUBLE_EQ(info.gain, 2.5);
  EXPECT_DOUBLE_EQ(info.offset, 10);
  EXPECT_EQ(info.min_dn, 1);
  EXPECT_EQ(info.max_dn, 9000);
  EXPECT_NE(trace.text().find("GCNSetScalingInfoFromString: Invalid string format: 2.5, 10\n"), std::string::npos)
      << trace.text();
  trace.clear();
  GCNSetScalingInfoFromString(&info, "0.5,1,2,3");
  EXPECT_EQ(info.max_dn, 3);
  EXPECT_EQ(trace.text(), "");
}

TEST(GCNScaling, MetadataAndHistoryDocumentTheScaling) {
  // Other suites of this program take the file objects' services away.
  TYRNInstallDataAccessHooks();
  TempDir dir;
  const std::string path = dir.file("angles.zyq");
  FILE* created = IDBCreate(path.c_str(), 4, 4, 0, 0, 3, 0, "");
  ASSERT_NE(created, nullptr) << imp_errstring;
  IDBClose(created);
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  GCNScalingInfo zenith, azimuth;
  GCNSetScalingInfoRange(&zenith, 0, 90, 0, 9000);
  GCNSetScalingInfo(&azimuth, 50, 9000, 0, 18000);
  // The sun zenith goes to channel 2 and the sun azimuth to channel 3; 0 and -1 name no channel.
  GCNAngleChannels channels = {0, 0, 2, 3, -1};
  GCNSetAngleGenerationMetadataHistory(fp, &channels, nullptr, nullptr, &zenith, &azimuth, nullptr);
  // Closed before the file is read again, so the entries below come from the file and not from
  // this handle.
  GDBClose(fp);

  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  auto entry = [fp](int type, int index, const char* key) {
    const char* v = GDBFetchMetaDataEntry(fp, type, index, key);
    return std::string(v ? v : "(none)");
  };
  EXPECT_EQ(entry(1, 0, "GCN_ANGLE_Scaling_Encode_SUN_ZENITH"), "100.000000, 0.000000, 0, 9000");
  EXPECT_EQ(entry(2, 2, "Scaling_Encode"), "100.000000, 0.000000, 0, 9000");
  EXPECT_EQ(entry(2, 2, "Scaling_Decode_Gain"), " 1.0000000000e-02") << "%17.10e keeps its leading blank";
  EXPECT_EQ(entry(2, 2, "Scaling_Decode_Offset"), "0.0");
  // Decoding is stored as a gain and offset of its own: the offset is -9000 / 50 = -180. This text
  // fills all 17 places, so it has no leading blank.
  EXPECT_EQ(entry(2, 3, "Scaling_Decode_Offset"), "-1.8000000000e+02");
  EXPECT_EQ(entry(1, 0, "GCN_ANGLE_Scaling_Encode_SATELLITE_ZENITH"), "(none)");
  EXPECT_EQ(entry(2, 1, "Scaling_Encode"), "(none)");
  GDBClose(fp);
  FILE* raw = IDBOpen(path.c_str(), "r");
  ASSERT_NE(raw, nullptr);
  char history[128] = {};
  IDBChanReadHis(raw, 3, 1, history);
  EXPECT_NE(std::string(history).find("SUN AZIMUTH - S:50.000,9000.000,0,18000"), std::string::npos) << history;
  IDBClose(raw);
}

class GCNClear : public chanfakes::ChanTest {};

TEST_F(GCNClear, ChannelsAreFilledInBlocksOfLines) {
  FILE* fp = Open(chanfakes::kReals, 6, 25, 3);
  const int channels[] = {3, 1};
  const double values[] = {7.5, -2};
  GCNClearChannels(fp, 2, channels, values, 10);
  const auto& calls = chanfakes::Calls();
  ASSERT_EQ(calls.size(), 3u);
  const int heights[] = {10, 10, 5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(calls[static_cast<size_t>(i)].mode, 1);
    EXPECT_EQ(calls[static_cast<size_t>(i)].y, 10 * i);
    EXPECT_EQ(calls[static_cast<size_t>(i)].h, heights[i]);
    EXPECT_EQ(calls[static_cast<size_t>(i)].w, 6);
  }
  chanfakes::Image& image = chanfakes::Images()[fp];
  // The last pixel of the last line, which proves that the short block was filled too.
  EXPECT_EQ(image.at(3, 5, 24), 7.5);
  EXPECT_EQ(image.at(1, 0, 0), -2);
  EXPECT_EQ(image.at(2, 3, 3), 0) << "channels not listed stay";
}

}  // namespace gcnscaling_test
