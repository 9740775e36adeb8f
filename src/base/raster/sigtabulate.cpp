// Counting the confusion table line by line from the two byte channels, and the kappa coefficient with its
// deviation over the training rows.
#include "base/raster/sigtabulate.h"

#include <cmath>

#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"

// The empty parentheses zero both total arrays, which matters because the counting only
// increments.
SigConfusion::SigConfusion() : cells(256 * 256, 0), trainTotal(), resultTotal(), pixels(0) {}

// Adds to the counts already in the table but overwrites pixels, so each run needs a freshly
// constructed table.
int SigTabulate(FILE* fp, int resultChannel, int trainingChannel, SigConfusion* table) {
  return IMPTrapValue<int>(0, [&]() -> int {
    int width = 0, lines = 0;
    if (!GDBSizeInfo(fp, &width, &lines, nullptr)) return 0;
    table->pixels = static_cast<int64_t>(width) * lines;
    const int channels[2] = {resultChannel, trainingChannel};
    // Two interleaved bytes per pixel, result code first and training code second, in the order of
    // the channels array.
    std::vector<uint8_t> line(static_cast<size_t>(width) * 2);
    for (int y = 0; y < lines; ++y) {
      GDBByteChanIOLow(fp, 0, 0, y, width, 1, line.data(), width, 1, 2, channels);
      for (int x = 0; x < width; ++x) {
        const int r = line[2 * x], t = line[2 * x + 1];
        ++table->cells[static_cast<size_t>(t) * 256 + r];
        ++table->trainTotal[t];
        ++table->resultTotal[r];
      }
    }
    return 1;
  });
}

SigKappa SigKappaOf(const SigConfusion& table) {
  // Totals over the training pixels only: rows 1 to 255, every column.
  double rows[256] = {}, columns[256] = {}, n = 0, agree = 0;
  for (int t = 1; t < 256; ++t)
    for (int r = 0; r < 256; ++r) {
      const double v = static_cast<double>(table.At(t, r));
      rows[t] += v;
      columns[r] += v;
      n += v;
    }
  double chance = 0, theta3 = 0, theta4 = 0;
  for (int c = 0; c < 256; ++c) {
    // rows[0] stays 0, so result code 0 adds nothing to chance. Its pixels are still in n, and so
    // count as disagreement.
    chance += rows[c] * columns[c];
    if (c > 0) {
      agree += static_cast<double>(table.At(c, c));
      theta3 += static_cast<double>(table.At(c, c)) * (rows[c] + columns[c]);
    }
  }
  for (int t = 1; t < 256; ++t)
    for (int r = 0; r < 256; ++r)
      if (const int64_t v = table.At(t, r)) {
        // The indices are crossed on purpose: the variance formula pairs the row total of the
        // result code with the column total of the training code.
        const double s = rows[r] + columns[t];
        theta4 += static_cast<double>(v) * s * s;
      }
  SigKappa out{0.0, 0.0};
  // n * n equals chance when all training pixels share one code in both channels, which would make
  // the divisor 0.
  if (n <= 0 || n * n == chance) return out;
  // Two codes with rows 40, 10 and 10, 40 give n = 100, agree = 80 and chance = 5000, so kappa is
  // 3000 / 5000 = 0.6.
  out.kappa = (n * agree - chance) / (n * n - chance);
  const double t1 = agree / n, t2 = chance / (n * n), t3 = theta3 / (n * n), t4 = theta4 / (n * n * n);
  const double u = 1 - t2;
  const double v = (t1 * (1 - t1) / (u * u) + 2 * (1 - t1) * (2 * t1 * t2 - t3) / (u * u * u) +
                    (1 - t1) * (1 - t1) * (t4 - 4 * t2 * t2) / (u * u * u * u)) /
                   n;
  // Full agreement makes each term 0, and rounding could leave a value just below it, for which
  // sqrt would give NaN.
  out.deviation = v > 0 ? std::sqrt(v) : 0.0;
  return out;
}
