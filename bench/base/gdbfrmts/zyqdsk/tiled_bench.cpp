// Tiled ZYQDSK files of 20,000 x 20,000 8U pixels (400 MB): the whole image
// written and then read through GDBByteChanIO in strips of 256 lines, with
// plain, run-length and JPEG75 tiles of 256 x 256 (range(0): 0 NONE, 1
// RLE, 2 JPEG75), against the same image in a BAND file; and one sync of
// the tile directory (6,241 tiles) after a tile changed. Throughput is the
// image's bytes per second of wall time.
//
// Baseline of the JPEG tiles: libjpeg-turbo itself coding and decoding the
// same 256 x 256 tiles at quality 75, in memory (what tjbench measures).
// The image is a smooth ramp with a little noise, as imagery tends to be.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_tiled.h"
#include "benchdir.h"

namespace tiled_bench {

namespace {

const int kSide = 20000, kStrip = 256, kTile = 256;
const int64_t kBytes = int64_t{kSide} * kSide;
const char* const kOptions[] = {"TILED256", "TILED256 RLE", "TILED256 JPEG75", "BAND"};

void Strip(int y, int lines, uint8_t* out) {
  uint32_t noise = 12345u + static_cast<uint32_t>(y);
  for (int j = 0; j < lines; ++j)
    for (int x = 0; x < kSide; ++x) {
      noise = noise * 1103515245u + 12345u;
      out[static_cast<size_t>(j) * kSide + x] =
          static_cast<uint8_t>(((x / 80 + (y + j) / 120) & 0xFF) ^ ((noise >> 28) & 3));
    }
}

void WriteRead(benchmark::State& state, const char* options, const std::string& path) {
  std::vector<uint8_t> strip(static_cast<size_t>(kStrip) * kSide);
  const int channel = 1;
  for (auto _ : state) {
    std::remove(path.c_str());
    gbSuppressIDBCreateGeoref = 1;
    FILE* fp = IDBCreate(path.c_str(), kSide, kSide, 1, 0, 0, 0, options);
    if (!fp) {
      state.SkipWithError("create failed");
      return;
    }
    for (int y = 0; y < kSide; y += kStrip) {
      const int lines = std::min(kStrip, kSide - y);
      state.PauseTiming();
      Strip(y, lines, strip.data());
      state.ResumeTiming();
      GDBByteChanIO(fp, 1, 0, y, kSide, lines, strip.data(), kSide, lines, 1, &channel);
    }
    IDBClose(fp);
    fp = GDBOpen(path.c_str(), "r");
    for (int y = 0; y < kSide; y += kStrip) {
      const int lines = std::min(kStrip, kSide - y);
      GDBByteChanIO(fp, 0, 0, y, kSide, lines, strip.data(), kSide, lines, 1, &channel);
    }
    GDBClose(fp);
  }
  state.SetBytesProcessed(state.iterations() * kBytes * 2);
}

void BM_TiledWriteRead(benchmark::State& state) {
  WriteRead(state, kOptions[state.range(0)], BenchDir() + "/tiled" + std::to_string(state.range(0)) + ".zyq");
}
BENCHMARK(BM_TiledWriteRead)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BandWriteRead(benchmark::State& state) { WriteRead(state, kOptions[3], BenchDir() + "/band.zyq"); }
BENCHMARK(BM_BandWriteRead)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// libjpeg-turbo coding and decoding every 256 x 256 tile of the image.
void BM_LibjpegTiles(benchmark::State& state) {
  std::vector<uint8_t> strip(static_cast<size_t>(kTile) * kSide), tile(kTile * kTile), back(kTile * kTile);
  std::vector<uint8_t> stream(2 * kTile * kTile + 1000);
  int64_t done = 0;
  for (auto _ : state) {
    for (int y = 0; y < kSide; y += kTile) {
      const int lines = std::min(kTile, kSide - y);
      state.PauseTiming();
      Strip(y, lines, strip.data());
      state.ResumeTiming();
      for (int x = 0; x < kSide; x += kTile) {
        std::memset(tile.data(), 0, tile.size());
        for (int j = 0; j < lines; ++j)
          std::memcpy(tile.data() + j * kTile, strip.data() + static_cast<size_t>(j) * kSide + x,
                      static_cast<size_t>(std::min(kTile, kSide - x)));
        jpeg_compress_struct c;
        jpeg_error_mgr errors;
        c.err = jpeg_std_error(&errors);
        jpeg_create_compress(&c);
        unsigned char* out = stream.data();
        unsigned long size = stream.size();
        jpeg_mem_dest(&c, &out, &size);
        c.image_width = c.image_height = kTile;
        c.input_components = 1;
        c.in_color_space = JCS_GRAYSCALE;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 75, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height) {
          JSAMPROW row = tile.data() + c.next_scanline * kTile;
          jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        jpeg_decompress_struct d;
        d.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, out, size);
        jpeg_read_header(&d, TRUE);
        jpeg_start_decompress(&d);
        while (d.output_scanline < d.output_height) {
          JSAMPROW row = back.data() + d.output_scanline * kTile;
          jpeg_read_scanlines(&d, &row, 1);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
        if (out != stream.data()) free(out);
        done += kTile * kTile;
      }
    }
  }
  state.SetBytesProcessed(done * 2);
}
BENCHMARK(BM_LibjpegTiles)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One directory sync of the run-length tiled image after a tile changed
// its stored size (a flat tile and a ramp in turn).
void BM_TileDirectorySync(benchmark::State& state) {
  const std::string path = BenchDir() + "/tiled1.zyq";
  const std::string layer = path + "/SIS=0";
  FILE* fp = GDBOpen(layer.c_str(), "r+");
  if (!fp) {
    state.SkipWithError("run BM_TiledWriteRead/1 first");
    return;
  }
  std::vector<uint8_t> window(kTile * kTile, 7);
  const int channel = 1;
  int turn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < window.size(); ++i) window[i] = static_cast<uint8_t>(turn % 2 ? i * 7 : 7);
    ++turn;
    GDBByteChanIO(fp, 1, 0, 0, kTile, kTile, window.data(), kTile, kTile, 1, &channel);
    state.ResumeTiming();
    SISSync(fp);
  }
  GDBClose(fp);
}
BENCHMARK(BM_TileDirectorySync)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace tiled_bench
