// The filter job on a small native file: its size rule against scipy's
// uniform filter, the edge detectors' and the Gaussian's kernels, the new
// output channel, the gap fill, the outcome its creator hears, and what a
// layer of the project shows once the job is done.
#include "cv/classification/vornfilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/renderers/layerrenderers.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maprgblayer.h"
#include "projectfixture.h"
#include "testsupport.h"

namespace vornfilter_test {

namespace {

// The sides differ, so a mix-up of x and y changes the result. One channel holds 23 * 17 = 391
// pixels.
constexpr int kWidth = 23, kHeight = 17;

std::vector<std::string> gWarnings;
// A null text is kept as an empty string, since building a std::string from a null pointer is
// undefined. The warning still counts in the size of the list.
void Warned(const char* text) { gWarnings.emplace_back(text ? text : ""); }

// Channel 1 8-bit with a pseudo-random pattern, channel 2 32-bit real.
std::string MakeFile(const TempDir& dir, int realChannels, std::vector<float>* values) {
  IDBRegister();
  const std::string name = dir.file("dem.zyq");
  // With realChannels 0 the file holds channel 1 alone, so a channel added later becomes number 2.
  FILE* fp = IDBCreate(name.c_str(), kWidth, kHeight, 1, 0, 0, realChannels, "BAND");
  EXPECT_NE(fp, nullptr) << IMPErrString();
  values->resize(static_cast<size_t>(kWidth) * kHeight);
  unsigned seed = 250;
  // The unsigned product wraps modulo 2^32 and the top eight bits are kept, so the values are
  // whole numbers from 0 to 255 that an 8-bit channel stores exactly. The fixed seed gives each
  // file the same pattern: the first step leaves 1000916651, which shifted by 24 is 59.
  for (float& v : *values) v = static_cast<float>((seed = seed * 1103515245u + 12345u) >> 24);
  int channel = 1;
  // The 1 after the file pointer writes, where Read passes 0 to read.
  GDBRealChanIO(fp, 1, 0, 0, kWidth, kHeight, values->data(), kWidth, kHeight, 1, &channel);
  GDBClose(fp);
  return name;
}

// Opens the file by name on a handle of its own, so it sees what was stored and not what a layer
// holds. If the open fails, the test is marked as failed and the zeros of the fresh vector come
// back.
std::vector<float> Read(const std::string& name, int channel) {
  std::vector<float> values(static_cast<size_t>(kWidth) * kHeight);
  FILE* fp = GDBOpen(name.c_str(), "r");
  EXPECT_NE(fp, nullptr);
  if (!fp) return values;
  GDBRealChanIO(fp, 0, 0, 0, kWidth, kHeight, values.data(), kWidth, kHeight, 1, &channel);
  GDBClose(fp);
  return values;
}

// Runs the job to its end; answers the outcome it sent.
int RunJob(TYRNVornFilter* job, const std::vector<TYRNVornFilter::ChannelRecord>& records) {
  // Static, so the lambda can set it without a capture. It keeps its value between calls and must
  // be reset, or the loop below would end at once on the previous job's outcome.
  static int outcome;
  outcome = 0;
  job->AddCallback(
      JGenPtrEvent::Code, [](XOMEvent* e) { outcome = static_cast<JGenPtrEvent*>(e)->values[0]; }, EvImmediate, nullptr,
      nullptr);
  job->Begin(records, 0);
  // Zero means that no outcome has come yet. After 100 rounds the loop gives up and 0 is returned,
  // which fails the callers' check for 1 instead of hanging the test.
  for (int i = 0; i < 100 && outcome == 0; ++i) gpoDispatcher->DispatchLoop(EvAllButLowest);
  return outcome;
}

// The same pixels go to the job through the native file and to scipy through a bare file of
// floats. The two results are then compared pixel by pixel.
TEST(VornFilter, TheAverageEqualsScipysUniformFilterInsideTheBorderAtTheSizeUsed) {
  int status = 0;
  // Only the exit status of the import counts here. Without scipy there is no reference, so the
  // test is skipped and not failed.
  CommandOutput("/usr/bin/python3 -c 'import scipy.ndimage' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "python3-scipy is not installed";
  struct Case {
    int width, height;  // asked for
    // Even sizes go up to the next odd number and 1 goes up to 3: 4x2 is filtered as 5x3 and 1x5
    // as 3x5. Each changed size brings one warning that names the size used.
    int usedWidth, usedHeight;
    const char* warning;  // part of the warning, or null for none
  } const cases[] = {{3, 3, 3, 3, nullptr}, {4, 2, 5, 3, "It is not set to 5,3"}, {1, 5, 3, 5, "It is not set to 3,5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    TempDir dir;
    std::vector<float> input;
    const std::string name = MakeFile(dir, 1, &input);
    FILE* raw = std::fopen(dir.file("in.f32").c_str(), "wb");
    std::fwrite(input.data(), sizeof(float), input.size(), raw);
    std::fclose(raw);
    // numpy puts rows first, so both the shape and the window are given as height, then width:
    // (17, 23) and, for the second case, (3, 5). The mean is taken in double and only the result
    // is cut to 32 bits.
    CommandOutput(
        "/usr/bin/python3 -c 'import numpy as np, scipy.ndimage as nd, sys; "
        "a = np.fromfile(sys.argv[1], np.float32).reshape(" +
        std::to_string(kHeight) + ", " + std::to_string(kWidth) +
        ").astype(np.float64); "
        "nd.uniform_filter(a, size=(" +
        std::to_string(c.usedHeight) + ", " + std::to_string(c.usedWidth) +
        ")).astype(np.float32).tofile(sys.argv[2])' " + ShellWord(dir.file("in.f32")) + " " +
        ShellWord(dir.file("ref.f32")));
    std::vector<float> expected(input.size());
    raw = std::fopen(dir.file("ref.f32").c_str(), "rb");
    ASSERT_NE(raw, nullptr);
    // A script that failed half way leaves fewer than 391 floats, and this stops the case before
    // it compares against zeros.
    ASSERT_EQ(std::fread(expected.data(), sizeof(float), expected.size(), raw), expected.size());
    std::fclose(raw);

    gWarnings.clear();
    // Installed before the job is made, so that warnings from the constructor and from the run
    // both reach the list. It is popped after the run so that later tests do not write here.
    InstallIMPWarningHandler(Warned);
    auto* job = new TYRNVornFilter(nullptr, nullptr, 1, c.width, c.height);
    // The job counts as running from its construction, before Begin is called, and no longer does
    // once its outcome has been sent.
    EXPECT_TRUE(TYRNVornFilter::IsRunning());
    TYRNVornFilter::ChannelRecord record;
    record.inputFile = record.outputFile = name;
    record.inputChannel = 1;
    record.outputChannel = 2;
    EXPECT_EQ(RunJob(job, {record}), 1);
    PopIMPWarningHandler();
    EXPECT_FALSE(TYRNVornFilter::IsRunning());
    if (c.warning) {
      ASSERT_EQ(gWarnings.size(), 1u);
      EXPECT_NE(gWarnings[0].find(c.warning), std::string::npos) << gWarnings[0];
    } else {
      EXPECT_TRUE(gWarnings.empty());
    }
    const std::vector<float> got = Read(name, 2);
    // Half the window is left out on each side, because there the window reaches over the image
    // edge. For 5x3 this gives bx = 2 and by = 1, so x runs from 2 to 20 and y from 1 to 15.
    const int bx = c.usedWidth / 2, by = c.usedHeight / 2;
    for (int y = by; y < kHeight - by; ++y)
      for (int x = bx; x < kWidth - bx; ++x) {
        const size_t k = static_cast<size_t>(y) * kWidth + x;
        // Channel 2 is real, so the averages keep their fractions. The tolerance covers float
        // rounding only.
        ASSERT_NEAR(got[k], expected[k], 1e-3) << x << "," << y;
      }
  }
}

TEST(VornFilter, EdgeDetectorAndGaussianKernels) {
  // The weights of either kernel sum to 0, so a flat area gives 0. Type 1 uses the four direct
  // neighbours, type 2 the eight around the pixel and the opposite sign.
  EXPECT_EQ(TYRNVornFilter::LaplacianKernel(1, 3, 3), (std::vector<float>{0, 1, 0, 1, -4, 1, 0, 1, 0}));
  EXPECT_EQ(TYRNVornFilter::LaplacianKernel(2, 3, 3), (std::vector<float>{-1, -1, -1, -1, 8, -1, -1, -1, -1}));
  const std::vector<float> g = TYRNVornFilter::GaussianKernel(5);
  ASSERT_EQ(g.size(), 5u);
  // The kernel is one-dimensional with its centre at index 2. The weight at distance d is exp(-d *
  // d / 8) of the centre's, which is a sigma of 2: distance 2 gives exp(-4 / 8), distance 1 gives
  // exp(-1 / 8).
  EXPECT_NEAR(g[0] / g[2], std::exp(-4.0 / 8), 1e-5);
  EXPECT_NEAR(g[1] / g[2], std::exp(-1.0 / 8), 1e-5);
  EXPECT_EQ(g[0], g[4]);
  EXPECT_EQ(g[1], g[3]);
  // Compared exactly, so the weights must be normalised such that their float sum in this order is
  // 1. A change in how they are rounded can fail here while the ratios above still pass.
  EXPECT_EQ(g[0] + g[1] + g[2] + g[3] + g[4], 1.0f);
}

TEST(VornFilter, OutputChannelMinusOneAddsAChannelOfTheInputsTypeFirst) {
  TempDir dir;
  std::vector<float> input;
  const std::string name = MakeFile(dir, 0, &input);
  auto* job = new TYRNVornFilter(nullptr, nullptr, 1, 3, 3);
  TYRNVornFilter::ChannelRecord record;
  record.inputFile = record.outputFile = name;
  record.inputChannel = 1;
  record.outputChannel = -1;
  record.description = "Average 3x3";
  EXPECT_EQ(RunJob(job, {record}), 1);
  FILE* fp = GDBOpen(name.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(GDBChanNum(fp), 2);
  EXPECT_EQ(GDBChanType(fp, 2), 1);
  char description[128] = {};
  GDBChanDescIO(fp, 0, 2, description);
  EXPECT_EQ(std::string(description), "Average 3x3");
  GDBClose(fp);
  const std::vector<float> got = Read(name, 2);
  // The mean of rows 0 to 2 and columns 0 to 2 belongs to pixel (1, 1), the first one whose 3x3
  // window lies inside the image.
  float sum = 0;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) sum += input[static_cast<size_t>(y) * kWidth + x];
  // The new channel holds whole numbers, so the mean is rounded to the nearest: a sum of 1000
  // gives 111.11, plus 0.5 is 111.61, stored as 111.
  EXPECT_EQ(got[static_cast<size_t>(1) * kWidth + 1], std::floor(sum / 9 + 0.5f)) << "filtered into the new channel";
}

// Code 13 fills the pixels of the fail value from their neighbours and
// leaves every other pixel as it was.
TEST(VornFilter, TheGapFillFillsFailedPixelsOnly) {
  TempDir dir;
  std::vector<float> input;
  const std::string name = MakeFile(dir, 0, &input);
  // The fail value is taken from the data, so at least pixel (5, 5) is a gap. Other pixels that
  // happen to have the same value are gaps too, which is why the loop at the end skips by value
  // and not by position.
  const float failed = input[static_cast<size_t>(5) * kWidth + 5];
  auto* job = new TYRNVornFilter(nullptr, nullptr, 13, 3, 3);
  job->SetFailValue(failed);
  TYRNVornFilter::ChannelRecord record;
  record.inputFile = record.outputFile = name;
  record.inputChannel = 1;
  record.outputChannel = -1;
  EXPECT_EQ(RunJob(job, {record}), 1);
  const std::vector<float> got = Read(name, 2);
  EXPECT_NE(got[static_cast<size_t>(5) * kWidth + 5], failed);
  for (size_t k = 0; k < input.size(); ++k)
    if (input[k] != failed) ASSERT_EQ(got[k], input[k]) << k;
}

TEST(VornFilter, CancellingBeforeAcceptingSaysSo) {
  auto* job = new TYRNVornFilter(nullptr, nullptr, 1, 3, 3);
  static int outcome;
  outcome = 0;
  job->AddCallback(
      JGenPtrEvent::Code, [](XOMEvent* e) { outcome = static_cast<JGenPtrEvent*>(e)->values[0]; }, EvImmediate, nullptr,
      nullptr);
  // Begin has not been called. The outcome 2 is there as soon as the call returns, before the
  // dispatcher runs.
  job->Cancelled();
  EXPECT_EQ(outcome, 2);
  EXPECT_FALSE(TYRNVornFilter::IsRunning());
  // Runs what the cancelled job may have left in the queue, so that it does not reach the next
  // test.
  gpoDispatcher->DispatchLoop(EvAllButLowest);
}

class VornFilterInProject : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    projectfixture::ProjectFixture::SetUp();
    TYRNInstallDataAccessHooks();
    TYRNInstallRasterLayerHooks();
    TYRNInstallHistogramHooks();
    // The default manager is shared by the whole process, so it is made only if an earlier test
    // has not done so.
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
  }
};

int gTilesModified = 0;
void TilesModified(XOMEvent*) { ++gTilesModified; }

// The grey layer shows channel 1, its tiles read before the run. Written
// over, the shown channel's tiles give the filtered values; written into
// a new channel with "Load Filtered Layer", the layer shows that channel.
TEST_F(VornFilterInProject, TheLayerShowsTheFilteredValuesOnceTheJobIsDone) {
  struct Case {
    const char* what;
    int outputChannel;
    int showResults;
    int shownAfter;  // the channel the layer shows afterwards
  } const cases[] = {{"over the shown channel", 1, 0, 1}, {"into a new channel, loaded", -1, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir files;
    std::vector<float> input;
    const std::string name = MakeFile(files, 0, &input);
    TYRNFile* file = Files()->GetTYRNFile(Files()->OpenFile(name.c_str(), "r+"));
    ASSERT_NE(file, nullptr);
    auto* shown = static_cast<TYRNRasterLayer*>(file->GetLayerRef(2, 1));
    // The same raster layer feeds the three colour inputs, so the picture is grey.
    auto* grey = new TYRNMapRGBLayer(shown, shown, shown, -1);
    grey->SetLayerColourMode(1);
    TYRNTileLayer* tiles = shown->GetTileLayerRef(-1, -1);
    int validity = 0;
    // Index 23 + 1 = 24 is pixel (1, 1). Reading it brings the old values into the tile layer, so
    // a run that did not refresh them would show up in the comparison below.
    ASSERT_EQ(tiles->GetValue(1, 1, &validity), input[static_cast<size_t>(kWidth) + 1]);
    gTilesModified = 0;
    tiles->AddCallback(JTileModifiedEvent::Code, TilesModified, EvImmediate, nullptr, nullptr);

    // Unlike the jobs above, this one is given the window and the map layer, which it needs to
    // change what is shown.
    auto* job = new TYRNVornFilter(window, grey, 1, 3, 3);
    TYRNVornFilter::ChannelRecord record;
    record.inputFile = record.outputFile = name;
    record.inputChannel = 1;
    record.outputChannel = c.outputChannel;
    static int outcome;
    outcome = 0;
    job->AddCallback(
        JGenPtrEvent::Code, [](XOMEvent* e) { outcome = static_cast<JGenPtrEvent*>(e)->values[0]; }, EvImmediate,
        nullptr, nullptr);
    job->Begin({record}, c.showResults);
    for (int i = 0; i < 100 && outcome == 0; ++i) gpoDispatcher->DispatchLoop(EvAllButLowest);
    ASSERT_EQ(outcome, 1);
    tiles->RemoveCallback(JTileModifiedEvent::Code, TilesModified, EvAny, nullptr, nullptr);
    // Only writing over channel 1 changes the pixels behind these tiles. With a new channel they
    // stay valid, so no event is expected.
    EXPECT_EQ(gTilesModified, c.outputChannel == 1 ? 1 : 0) << "the shown channel's tiles are told once";

    // Asked from the port again, because after loading the result the port holds another raster
    // layer than the one in shown.
    auto* now = dynamic_cast<TYRNRasterLayer*>(grey->FindPort("RedImage")->GetObject());
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetIndex(), c.shownAfter);
    const std::vector<float> written = Read(name, c.shownAfter);
    TYRNTileLayer* showing = now->GetTileLayerRef(-1, -1);
    int changed = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const size_t k = static_cast<size_t>(y) * kWidth + x;
        ASSERT_EQ(showing->GetValue(x, y, &validity), written[k]) << x << "," << y;
        changed += written[k] != input[k];
      }
    // 391 / 2 is 195, so at least 196 pixels must differ. Without this, a job that wrote its input
    // back unchanged would pass the comparison above.
    EXPECT_GT(changed, kWidth * kHeight / 2) << "the average changed most pixels";
    // The map layer goes first, as it still refers to the file's raster layers. Then the file is
    // closed, and the events queued by both are delivered before the temporary directory is
    // removed.
    grey->DestroyNow();
    Files()->CloseFile(Files()->FindFileIdByName(name.c_str()), 1);
    projectfixture::Deliver();
  }
}

}  // namespace

}  // namespace vornfilter_test
