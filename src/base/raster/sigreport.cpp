// The text report of a classification (SigClassifyReport of sigclassify.h): pixels per signature and, against a
// training channel, the confusion matrix, accuracies, kappa with its confidence bounds, and per-site subtotals.
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/common/sigrecord.h"
#include "base/low/imperror.h"
#include "base/raster/sigclassify.h"
#include "base/raster/sigtabulate.h"

namespace {

// Formats into a fixed buffer, so one call adds at most 255 characters and cuts the rest. Longer
// text needs several calls.
void Append(std::string* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string* text, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  *text += buffer;
}

// Turns a zero divisor into 0, so an empty image or class prints 0.00 instead of inf or nan.
double Ratio(double a, double b) { return b != 0 ? a / b : 0.0; }

// Builds the report in text_, one section per method. Signatures works from the option counts
// alone. Confusion, Accuracy, Kappa and Sites read what Tally stores and have to follow it. The
// options are held by reference and must outlive the writer.
class ReportWriter {
 public:
  explicit ReportWriter(const SigClassifyOptions& o) : o_(o), train_(256, 0), cls_(256, 0) {}

  // The first signature with the code wins. An unknown code or a null name gives an empty string,
  // so the result can go straight to a %s.
  const char* Name(int code) const {
    for (int i = 0; i < o_.signatureCount; ++i)
      if (o_.signatures[i]->Encoding == code) return o_.signatures[i]->Name ? o_.signatures[i]->Name : "";
    return "";
  }

  void Signatures() {
    const int64_t total = o_.classCounts[SIG_COUNT_TOTAL];
    Append(&text_, " Name     Code      Pixels    %%Image    Thres      Bias\n");
    int64_t assigned = 0;
    for (int i = 0; i < o_.signatureCount; ++i) {
      const SigRecord& s = *o_.signatures[i];
      assigned += o_.classCounts[i];
      Append(&text_, "%-8s%5d%12lld%10.2f%10.2f%10.2f\n", s.Name ? s.Name : "", s.Encoding,
             static_cast<long long>(o_.classCounts[i]), Ratio(o_.classCounts[i] * 100.0, total), s.Threshold, s.Bias);
    }
    // Pixels that no signature received. With a total of 1000 and class counts of 600 and 300, the
    // NULL line shows 100 pixels and 10.00 percent.
    const int64_t null = total - assigned;
    Append(&text_, "%-8s%5d%12lld%10.2f\n", "  NULL", 0, static_cast<long long>(null), Ratio(null * 100.0, total));
    Append(&text_, "        Total%12lld%10.2f\n\n\n", static_cast<long long>(total), 100.0);
  }

  void Tally(int trainingChannel) {
    SigTabulate(o_.outputFile, o_.outputChannel, trainingChannel, &table_);
    pixels_ = table_.pixels;
    for (int c = 0; c < 256; ++c) {
      train_[c] = table_.trainTotal[c];
      cls_[c] = table_.resultTotal[c];
    }
    // Columns include result code 0, while rows start at training code 1, because code 0 means a
    // pixel outside the training areas. The totals cover the whole image, so a code assigned only
    // outside those areas still gets a column, with 0.00 in each row.
    for (int c = 0; c < 256; ++c)
      if (cls_[c] > 0) columns_.push_back(c);
    for (int t = 1; t < 256; ++t)
      if (train_[t] > 0) rows_.push_back(t);
  }

  void Confusion() {
    Append(&text_, "\n  CONFUSION MATRIX  \n\n");
    Append(&text_, "_____Areas_____  ___Percent Pixels Classified by Code____  \n\n");
    const size_t q = columns_.size();
    // Prints at most nine columns per block and repeats the row names in each: 20 codes give
    // blocks of 9, 9 and 2. The first == 0 test lets the heading and rows appear even without
    // columns.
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
        // Percent of the row's training pixels, so a row adds up to about 100 across its blocks,
        // not within one.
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
      // A training code that never occurs as a result is left out of both accuracies, not counted
      // as 0 percent.
      if (cls_[t] == 0) continue;
      correct_ += T(t, t);
      n_ += train_[t];
      sum += Ratio(T(t, t) * 100.0, train_[t]);
      ++matched;
    }
    if (matched == 0 || n_ == 0) return;
    text_ += "\n\n";
    // The average weighs each code equally, the overall figure weighs each pixel. With 90 of 100
    // and 10 of 50 pixels correct they are 55.00 and 66.67.
    Append(&text_, "Average accuracy =%6.2f %%\n", sum / matched);
    Append(&text_, "Overall accuracy =%6.2f %%\n", 100.0 * correct_ / n_);
  }

  void Kappa() {
    const SigKappa k = SigKappaOf(table_);
    const double kappa = k.kappa, sigma = k.deviation;
    text_ += "\n";
    Append(&text_, "KAPPA COEFFICIENT = %7.5f  Standard Deviation = %7.5f \n", kappa, sigma);
    text_ += "\n";
    text_ += " Confidence Level :  \n";
    // Half-widths are the two-sided normal factors times the deviation: a sigma of 0.01 gives
    // 0.0196 at 95 percent.
    Append(&text_, " 99%% %7.5f +/- %7.5f\n", kappa, 2.58 * sigma);
    Append(&text_, " 95%% %7.5f +/- %7.5f\n", kappa, 1.96 * sigma);
    Append(&text_, " 90%% %7.5f +/- %7.5f\n", kappa, 1.645 * sigma);
  }

  void Sites() {
    text_ += "\nTOTALIZATION REPORT for Training Sites\n";
    const double p = static_cast<double>(pixels_);
    // Starts at 0, unlike the matrix, so the pixels outside all training areas get a subtotal of
    // their own, titled NULL.
    for (int t = 0; t < 256; ++t) {
      if (train_[t] == 0) continue;
      Append(&text_, "\nSUBTOTALIZATION REPORT for Training Site: %-8s  code: %d\n", t == 0 ? "NULL" : Name(t), t);
      // Added without formatting, so a single percent sign is right here. In an Append format it
      // has to be doubled.
      text_ += "\nName        Code     Pixels   %Train     %Image\n";
      for (int c = 1; c < 256; ++c)
        if (T(t, c) > 0)
          Append(&text_, "%-8s   %4d   %8d %9.2f %9.2f\n", Name(c), c, static_cast<int>(T(t, c)),
                 Ratio(T(t, c) * 100.0, train_[t]), Ratio(T(t, c) * 100.0, p));
      // Result code 0 is left out of the loop above so that the unclassified pixels come last,
      // just before the totals.
      if (T(t, 0) > 0)
        Append(&text_, "%-8s      0   %8d %9.2f %9.2f\n", "NULL", static_cast<int>(T(t, 0)),
               Ratio(T(t, 0) * 100.0, train_[t]), Ratio(T(t, 0) * 100.0, p));
      text_ += "-------------------------------------------------\n";
      Append(&text_, "Totals     %15d    100.00 %9.2f\n", static_cast<int>(train_[t]), Ratio(train_[t] * 100.0, p));
    }
  }

  // The copy is allocated by strdup, outlives the writer and is to be released with free.
  char* Take() const { return strdup(text_.c_str()); }

 private:
  int64_t T(int t, int c) const { return table_.At(t, c); }

  const SigClassifyOptions& o_;
  SigConfusion table_;
  std::vector<int64_t> train_, cls_;
  std::vector<int> columns_, rows_;
  int64_t pixels_ = 0, correct_ = 0, n_ = 0;
  std::string text_;
};

}  // namespace

char* SigClassifyReport(const SigClassifyOptions* options, int trainingChannel) {
  // nullptr is the answer when an error is trapped; the text gathered so far is then dropped.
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
