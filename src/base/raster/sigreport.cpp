#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/low/imperror.h"
#include "base/raster/sigclassify.h"

namespace {

void Append(std::string* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string* text, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  *text += buffer;
}

double Ratio(double a, double b) { return b != 0 ? a / b : 0.0; }

class ReportWriter {
 public:
  explicit ReportWriter(const SigClassifyOptions& o) : o_(o), table_(256 * 256, 0), train_(256, 0), cls_(256, 0) {}

  const char* Name(int code) const {
    for (int i = 0; i < o_.signatureCount; ++i)
      if (o_.signatures[i]->Encoding == code) return o_.signatures[i]->Name ? o_.signatures[i]->Name : "";
    return "";
  }

  void Signatures() {
    const int total = o_.classCounts[SIG_COUNT_TOTAL];
    Append(&text_, " Name     Code      Pixels    %%Image    Thres      Bias\n");
    int64_t assigned = 0;
    for (int i = 0; i < o_.signatureCount; ++i) {
      const SigRecord& s = *o_.signatures[i];
      assigned += o_.classCounts[i];
      Append(&text_, "%-8s%5d%12d%10.2f%10.2f%10.2f\n", s.Name ? s.Name : "", s.Encoding, o_.classCounts[i],
             Ratio(o_.classCounts[i] * 100.0, total), s.Threshold, s.Bias);
    }
    const int64_t null = total - assigned;
    Append(&text_, "%-8s%5d%12d%10.2f\n", "  NULL", 0, static_cast<int>(null), Ratio(null * 100.0, total));
    Append(&text_, "        Total%12d%10.2f\n\n\n", total, 100.0);
  }

  void Tally(int trainingChannel) {
    int pixels = 0, lines = 0;
    GDBSizeInfo(o_.outputFile, &pixels, &lines, nullptr);
    pixels_ = static_cast<int64_t>(pixels) * lines;
    const int channels[2] = {o_.outputChannel, trainingChannel};
    std::vector<uint8_t> line(static_cast<size_t>(pixels) * 2);
    for (int y = 0; y < lines; ++y) {
      GDBByteChanIOLow(o_.outputFile, 0, 0, y, pixels, 1, line.data(), pixels, 1, 2, channels);
      for (int x = 0; x < pixels; ++x) {
        const int c = line[2 * x], t = line[2 * x + 1];
        ++table_[t * 256 + c];
        ++train_[t];
        ++cls_[c];
      }
    }
    for (int c = 0; c < 256; ++c)
      if (cls_[c] > 0) columns_.push_back(c);
    for (int t = 1; t < 256; ++t)
      if (train_[t] > 0) rows_.push_back(t);
    for (int c : columns_) {
      int64_t s = 0;
      for (int t : rows_) s += T(t, c);
      columnSum_.push_back(s);
    }
  }

  void Confusion() {
    Append(&text_, "\n  CONFUSION MATRIX  \n\n");
    Append(&text_, "_____Areas_____  ___Percent Pixels Classified by Code____  \n\n");
    const size_t q = columns_.size();
    for (size_t first = 0; first == 0 || first < q; first += 9) {
      const size_t last = std::min(first + 9, q);
      if (first > 0) text_ += "\n\n";
      text_ += "Name        Code    Pixels";
      for (size_t j = first; j < last; ++j) Append(&text_, " %4d ", columns_[j]);
      text_ += "\n------------------";
      for (size_t j = first; j < last; ++j) text_ += "-------";
      text_ += "\n";
      for (int t : rows_) {
        Append(&text_, "%-8s  %4d%12d", Name(t), t, static_cast<int>(train_[t]));
        for (size_t j = first; j < last; ++j) Append(&text_, "%6.2f", Ratio(T(t, columns_[j]) * 100.0, train_[t]));
        text_ += "\n";
      }
      if (q == 0) break;
    }
  }

  void Accuracy() {
    double sum = 0;
    int matched = 0;
    for (int t : rows_) {
      if (cls_[t] == 0) continue;
      correct_ += T(t, t);
      n_ += train_[t];
      sum += Ratio(T(t, t) * 100.0, train_[t]);
      ++matched;
    }
    if (matched == 0 || n_ == 0) return;
    text_ += "\n\n";
    Append(&text_, "Average accuracy =%6.2f %%\n", sum / matched);
    Append(&text_, "Overall accuracy =%6.2f %%\n", 100.0 * correct_ / n_);
  }

  void Kappa() {
    // Row r pairs with the column at Q - R + r; rows without a column (fewer
    // classified codes than training codes) add nothing.
    const int q = static_cast<int>(columns_.size()), r = static_cast<int>(rows_.size());
    double f = 0, g = 0, h = 0;
    for (int i = 0; i < r; ++i) {
      const int t = rows_[i], position = q - r + i;
      const double n = static_cast<double>(train_[t]);
      if (position >= 0) {
        f += n * columnSum_[position];
        g += T(t, columns_[position]) * (n + columnSum_[position]);
      }
      for (int j = std::max(q - r, 0); j < q; ++j) {
        const double s = n + columnSum_[j];
        h += T(t, columns_[j]) * s * s;
      }
    }
    const double n = static_cast<double>(n_), e = static_cast<double>(correct_);
    const double kappa = Ratio(n * e - f, n * n - f);
    const double t1 = Ratio(e, n), t2 = Ratio(f, n * n), t3 = Ratio(g, n * n), t4 = Ratio(h, n * n * n);
    const double u = 1 - t2;
    double v = 0;
    if (u != 0)
      v = t1 * (1 - t1) / (u * u) + 2 * (1 - t1) * (2 * t1 * t2 - t3) / (u * u * u) +
          (1 - t1) * (1 - t1) * (t4 - 4 * t2 * t2) / (u * u * u * u);
    const double sigma = v >= 0 && n > 0 ? std::sqrt(v / n) : 0.0;
    text_ += "\n";
    Append(&text_, "KAPPA COEFFICIENT = %7.5f  Standard Deviation = %7.5f \n", kappa, sigma);
    text_ += "\n";
    text_ += " Confidence Level :  \n";
    Append(&text_, " 99%% %7.5f +/- %7.5f\n", kappa, 2.58 * sigma);
    Append(&text_, " 95%% %7.5f +/- %7.5f\n", kappa, 1.96 * sigma);
    Append(&text_, " 90%% %7.5f +/- %7.5f\n", kappa, 1.645 * sigma);
  }

  void Sites() {
    text_ += "\nTOTALIZATION REPORT for Training Sites\n";
    const double p = static_cast<double>(pixels_);
    for (int t = 0; t < 256; ++t) {
      if (train_[t] == 0) continue;
      Append(&text_, "\nSUBTOTALIZATION REPORT for Training Site: %-8s  code: %d\n", t == 0 ? "NULL" : Name(t), t);
      text_ += "\nName        Code     Pixels   %Train     %Image\n";
      for (int c = 1; c < 256; ++c)
        if (T(t, c) > 0)
          Append(&text_, "%-8s   %4d   %8d %9.2f %9.2f\n", Name(c), c, static_cast<int>(T(t, c)),
                 Ratio(T(t, c) * 100.0, train_[t]), Ratio(T(t, c) * 100.0, p));
      if (T(t, 0) > 0)
        Append(&text_, "%-8s      0   %8d %9.2f %9.2f\n", "NULL", static_cast<int>(T(t, 0)),
               Ratio(T(t, 0) * 100.0, train_[t]), Ratio(T(t, 0) * 100.0, p));
      text_ += "-------------------------------------------------\n";
      Append(&text_, "Totals     %15d    100.00 %9.2f\n", static_cast<int>(train_[t]), Ratio(train_[t] * 100.0, p));
    }
  }

  char* Take() const { return strdup(text_.c_str()); }

 private:
  int64_t T(int t, int c) const { return table_[t * 256 + c]; }

  const SigClassifyOptions& o_;
  std::vector<int64_t> table_, train_, cls_, columnSum_;
  std::vector<int> columns_, rows_;
  int64_t pixels_ = 0, correct_ = 0, n_ = 0;
  std::string text_;
};

}  // namespace

char* SigClassifyReport(const SigClassifyOptions* options, int trainingChannel) {
  return IMPTrapValue<char*>(nullptr, [&]() -> char* {
    SigCheckLimits(options);
    ReportWriter report(*options);
    report.Signatures();
    report.Tally(trainingChannel);
    report.Confusion();
    report.Accuracy();
    report.Kappa();
    report.Sites();
    return report.Take();
  });
}
