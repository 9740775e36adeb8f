// What a finished classification leaves on file and on the map: signature
// segments and their metadata, a pseudo-colour segment, the class colours
// of the session's map layers, and the text reports.
#include <strings.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_signatures.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptime.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/raster/sigclassify.h"
#include "base/raster/sigtabulate.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "cv/classification/classifypanel.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/session.h"
#include "cv/classification/sigobject.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "gearkit/questions.h"

namespace {

// Formats in two passes: the first vsnprintf writes nothing and returns the length, the second
// prints into the grown string. Each pass uses up an argument list, hence the copy taken before
// the first one.
void Append(std::string* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string* text, const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n > 0) {
    const size_t at = text->size();
    // One character more than the text needs is reserved, because vsnprintf also writes a
    // terminating null; the last resize cuts it off. Adding 4 characters to a string of 3 takes
    // the size from 3 to 8 to 7.
    text->resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(&(*text)[at], static_cast<size_t>(n) + 1, format, again);
    text->resize(at + static_cast<size_t>(n));
  }
  va_end(again);
}

// A whole of zero yields 0 instead of a division, so an empty total prints as 0.00; 25 of 200
// gives 12.5.
double Percent(double part, double whole) { return whole != 0 ? 100.0 * part / whole : 0.0; }

// A class name as the report lines show it: at most 13 characters.
std::string ShortName(TYRNClassInfo* c) {
  // A missing class or name becomes an empty string. The cut at 13 leaves at least two blanks in
  // the 15-character name columns.
  const char* name = c && c->GetName() ? c->GetName() : "";
  return std::string(name).substr(0, 13);
}

std::string Now() {
  char buffer[64] = "";
  IMPTime(buffer, 4);
  return buffer;
}

std::string FileName(FILE* fp) {
  const char* name = fp ? fp2filename(fp) : nullptr;
  return name ? name : "";
}

}  // namespace

// ---------------------------------------------------------------- reports

char* TYRNClassifyPanel::GetSupervisedReport(SigClassifyOptions* o) {
  // The report grows section by section: header, class table and, if training and result share a
  // class, confusion matrix, accuracies, kappa and one table per training site. Both exits return
  // a strdup copy, which the caller has to release with free.
  std::string text;
  TYRNClassInfoList* list = session ? session->GetClassList() : nullptr;
  auto classOf = [list](int code) { return list ? list->FindClass(code) : nullptr; };
  FILE* fp = o->inputFile;
  Debug("GetSupervisedReport() - Generating detail lines.\n");
  Append(&text, "Time: %s\n\n", Now().c_str());
  Append(&text, "File: %s\n\n", FileName(fp).c_str());
  if (warnings && warnings[0]) {
    Append(&text, "%s\n\n", "*****Errors****");
    for (int i = 0; warnings[i]; ++i) Append(&text, "%s\n\n", warnings[i]);
  }
  // Slot 0 is a placeholder, so the method number indexes the table directly. The range check
  // below keeps other numbers from reading outside it; they get no algorithm line.
  static const char* const kAlgorithms[] = {
      nullptr,
      "Classification Algorithm:         Minimum Distance\n",
      "Classification Algorithm:         Parallelpiped\n",
      "Classification Algorithm:         Maximum Likelihood (with NULL class)\n",
      "Classification Algorithm:         Maximum Likelihood\n",
      "Classification Algorithm:         Parallelpiped (with Maximum Likelihood Tie Resolution\n"};
  if (o->method >= 1 && o->method <= 5) text += kAlgorithms[o->method];
  text += "Classification Input Channels:    ";
  for (int i = 0; i < o->channelCount; ++i) Append(&text, i ? ",%d" : "%d", o->channels[i]);
  text += "\n";
  // Without a session the training channel is 0, which skips the tabulation further down, and the
  // result channel comes from the options instead.
  const int training = session ? session->GetTrainingChannel() : 0;
  const int result = session ? session->GetResultChannel() : o->outputChannel;
  Append(&text, "Classification Training Channel:  %d\n", training);
  Append(&text, "Classification Result Channel:    %d\n\n", result);
  text += " Name            Code      Pixels    %Image    Thres      Bias\n";
  const double total = static_cast<double>(o->classCounts[SIG_COUNT_TOTAL]);
  // The counts are indexed by the position of the signature in the options, not by class code, so
  // i picks both the signature and its pixel count.
  for (int i = 0; i < o->signatureCount && i < SIG_MAX_CLASSES; ++i) {
    TYRNClassInfo* c = classOf(o->signatures[i]->Encoding);
    // Signatures without a class, or with a reserved value, get no line, but their pixels still
    // enter the assigned sum below. The printed lines may therefore add up to less than the total.
    if (!c || TYRNClassInfo::IsReservedValue(c->GetValue())) continue;
    Append(&text, "%-15s%5d%12lld%10.2f%10.2f%10.2f\n", ShortName(c).c_str(), c->GetValue(),
           static_cast<long long>(o->classCounts[i]), Percent(static_cast<double>(o->classCounts[i]), total),
           o->signatures[i]->Threshold, o->signatures[i]->Bias);
  }
  Debug("GetSupervisedReport() - Computing size of NULL class.\n");
  // NULL is what remains of the total after all class slots: 1000 pixels with classes of 600 and
  // 300 leave 100, or 10.00 percent.
  int64_t assigned = 0;
  for (int i = 0; i < SIG_MAX_CLASSES; ++i) assigned += o->classCounts[i];
  const int64_t null = o->classCounts[SIG_COUNT_TOTAL] - assigned;
  Append(&text, "%-15s%5d%12lld%10.2f\n", "  NULL", 0, static_cast<long long>(null),
         Percent(static_cast<double>(null), total));
  if (o->method == kParallelepiped)
    Append(&text, "%-15s%5d%12lld%10.2f\n", "Overlap", 255, static_cast<long long>(o->classCounts[255]),
           Percent(static_cast<double>(o->classCounts[255]), total));
  Append(&text, "               Total%12lld%10.2f\n\n\n", static_cast<long long>(o->classCounts[SIG_COUNT_TOTAL]),
         100.0);

  Debug("GetSupervisedReport() - Computing subarea totalization.\n");
  SigConfusion table;
  // With no training channel the table stays as constructed, and the early return below relies on
  // its totals then being zero.
  if (training > 0) SigTabulate(fp, result, training, &table);
  // Result values that occur at all, in ascending order and including 0. They become the columns
  // of the confusion matrix.
  std::vector<int> codes;
  for (int r = 0; r < 256; ++r)
    if (table.resultTotal[r]) codes.push_back(r);
  // Everything after this needs at least one nonzero code that occurs in both the training and the
  // result channel; otherwise the report ends with the class table.
  bool trainedResult = false;
  for (int c : codes)
    if (c >= 1 && table.trainTotal[c]) trainedResult = true;
  if (!trainedResult) return strdup(text.c_str());

  Debug("GetSupervisedReport() - Computing Confusion matrix.\n");
  text += "\n  CONFUSION MATRIX  \n\n";
  text += "_____Areas_____  ___Percent Pixels Classified by Code____  \n\n";
  // A block holds at most nine code columns and repeats all the training rows, so 20 codes print
  // as blocks of 9, 9 and 2.
  for (size_t first = 0; first < codes.size(); first += 9) {
    const size_t last = std::min(first + 9, codes.size());
    if (first > 0) text += "\n\n";
    text += "Name               Code    Pixels";
    for (size_t j = first; j < last; ++j) Append(&text, " %5d ", codes[j]);
    text += "\n-------------------------";
    for (size_t j = first; j < last; ++j) text += "---------";
    text += "\n";
    // Rows start at 1 because 0 means no training site. A training code without a class in the
    // list is skipped here, though the site reports below show it as Unknown.
    for (int t = 1; t < 256; ++t) {
      TYRNClassInfo* c = classOf(t);
      if (!table.trainTotal[t] || !c) continue;
      Append(&text, "%-15s  %4d%12lld", ShortName(c).c_str(), t, static_cast<long long>(table.trainTotal[t]));
      // Cells are percentages of the row: if 45 of the 60 training pixels of class t carry this
      // result code, the cell reads 75.00.
      for (size_t j = first; j < last; ++j)
        Append(&text, "%7.2f",
               Percent(static_cast<double>(table.At(t, codes[j])), static_cast<double>(table.trainTotal[t])));
      text += "\n";
    }
  }

  // The average weighs every matched class alike, the overall figure weighs by pixels. With 90 of
  // 100 and 10 of 20 correct, the average is 70.00 and the overall accuracy 83.33.
  int matched = 0;
  double sum = 0, diagonal = 0, size = 0;
  for (int t = 1; t < 256; ++t) {
    // A training class whose code does not occur in the result is left out of both accuracies; it
    // does not count as 0 percent.
    if (!table.trainTotal[t] || !table.resultTotal[t]) continue;
    ++matched;
    diagonal += static_cast<double>(table.At(t, t));
    size += static_cast<double>(table.trainTotal[t]);
    sum += Percent(static_cast<double>(table.At(t, t)), static_cast<double>(table.trainTotal[t]));
  }
  if (matched > 0 && size > 0) {
    text += "\n\n";
    Append(&text, "Average accuracy =%6.2f %%\n", sum / matched);
    Append(&text, "Overall accuracy =%6.2f %%\n", Percent(diagonal, size));
  }

  Debug("GetSupervisedReport() - Computing Kappa coefficient and standard deviation.\n");
  const SigKappa k = SigKappaOf(table);
  text += "\n";
  Append(&text, "KAPPA COEFFICIENT = %7.5f  Standard Deviation = %7.5f \n", k.kappa, k.deviation);
  text += "\n";
  text += " Confidence Level :  \n";
  // The factors are the two-sided normal quantiles for each level; a deviation of 0.01 gives
  // margins of 0.02580, 0.01960 and 0.01645.
  Append(&text, " 99%% %7.5f +/- %7.5f\n", k.kappa, 2.58 * k.deviation);
  Append(&text, " 95%% %7.5f +/- %7.5f\n", k.kappa, 1.96 * k.deviation);
  Append(&text, " 90%% %7.5f +/- %7.5f\n", k.kappa, 1.645 * k.deviation);

  Debug("GetSupervisedReport() - Generating summary for each subarea.\n");
  // The %Image column of the site reports is relative to the pixels in the confusion table, not to
  // the classifier's own total used in the class table.
  const double pixels = static_cast<double>(table.pixels);
  text += "\nTOTALIZATION REPORT for Training Sites\n";
  // Unlike the matrix, this loop starts at 0, so pixels outside the training sites get a section
  // of their own, named NULL.
  for (int t = 0; t < 256; ++t) {
    if (!table.trainTotal[t]) continue;
    TYRNClassInfo* site = t ? classOf(t) : nullptr;
    const std::string name = t == 0 ? "NULL" : site ? ShortName(site) : "Unknown";
    Append(&text, "\nSUBTOTALIZATION REPORT for Training Site: %-15s  code: %d\n", name.c_str(), t);
    text += "\nName               Code    Pixels    %Train    %Image\n";
    const double train = static_cast<double>(table.trainTotal[t]);
    for (int r = 1; r < 256; ++r) {
      const int64_t n = table.At(t, r);
      if (!n) continue;
      TYRNClassInfo* c = classOf(r);
      // Under the parallelepiped method 255 marks overlap, so it is tested before the class list
      // is asked for a name.
      const std::string label = r == 255 && o->method == kParallelepiped ? "Overlap"
                                : c                                      ? ShortName(c)
                                                                         : std::string("Unknown");
      Append(&text, "%-15s   %4d   %8lld %9.2f %9.2f\n", label.c_str(), r, static_cast<long long>(n),
             Percent(static_cast<double>(n), train), Percent(static_cast<double>(n), pixels));
    }
    // Result code 0 was left out of the loop above so that unclassified pixels come last, just
    // before the totals.
    if (const int64_t n = table.At(t, 0))
      Append(&text, "%-15s      0   %8lld %9.2f %9.2f\n", "NULL", static_cast<long long>(n),
             Percent(static_cast<double>(n), train), Percent(static_cast<double>(n), pixels));
    text += "-----------------------------------------------------\n";
    Append(&text, "Totals            %15lld    100.00 %9.2f\n", static_cast<long long>(table.trainTotal[t]),
           Percent(train, pixels));
  }
  Debug("GetSupervisedReport() - complete.\n");
  return strdup(text.c_str());
}

// The sort below reorders the caller's array in place, and SaveSignatures walks the same array, so
// it also decides the order of segments saved afterwards. Being stable, it keeps clusters with
// equal means in their former order.
char* TYRNClassifyPanel::GetUnsupervisedReport(SigClassifyOptions* o, const char* description) {
  // K-means clusters are listed by their first-channel mean; ISODATA keeps
  // the order it produced.
  if (o->signatures && o->signatureCount > 1 && GetShownAlgorithm() != 2)
    std::stable_sort(o->signatures, o->signatures + o->signatureCount,
                     [](const SigRecord* a, const SigRecord* b) { return a->Mean[0] < b->Mean[0]; });
  std::string text;
  // These formats pass through NLSLookup, so a translated text must keep the same conversions in
  // the same order as the arguments.
  Append(&text, NLSLookup("@UnsupervisedReport-Time:Time: %s\n\n"), Now().c_str());
  Append(&text, NLSLookup("@UnsupervisedReport-File:File: %s\n\n"), FileName(o->inputFile).c_str());
  Append(&text, NLSLookup("@UnsupervisedReport-ClassAlgo:Classification Algorithm: %s\n"),
         description ? description : "");
  text += NLSLookup("@UnsupervisedReport-ClassInput:Classification Input Channels:   ");
  for (int i = 0; i < o->channelCount; ++i) Append(&text, i ? ",%d" : "%d", o->channels[i]);
  // The looked-up text begins with the newline that ends the channel list above.
  text += NLSLookup("@UnsupervisedReport-ClassResult:\nClassification Result Channel:  ");
  Append(&text, NLSLookup("@UnsupervisedReport-ResultChan: %d\n\n"), o->outputChannel);
  Append(&text, NLSLookup("@UnsupervisedReport-NumberClusters:Number of Clusters: %d\n\n"), o->signatureCount);
  text += NLSLookup("@UnsupervisedReport-TableHeader:Cluster        Pixels    Mean Position  Std Dev :\n\n");
  int64_t samples = 0;
  for (int i = 0; i < o->signatureCount; ++i) {
    const SigRecord* s = o->signatures[i];
    samples += s->Samples;
    Append(&text, "(%3d)   %12d  ", s->Encoding, s->Samples);
    // The first channel completes the cluster's line and each further channel takes an indented
    // line of its own, so three channels print three lines and then a blank one.
    for (int c = 0; c < o->channelCount; ++c)
      Append(&text, c == 0 ? " %10.5f        %-10.5f\n" : "                       %10.5f        %-10.5f\n", s->Mean[c],
             s->StdDev[c]);
    text += "\n";
  }
  text += "            --------\n";
  Append(&text, NLSLookup("@UnsupervisedReport-Total:Total        %-8lld"), static_cast<long long>(samples));
  text += "\n\n";
  return strdup(text.c_str());
}

// ---------------------------------------------------------------- results on file

void TYRNClassifyPanel::SaveSignatures(SigClassifyOptions* o, const char* description) {
  // Each signature becomes a new segment, and the metadata of the result channel is read once,
  // changed in memory and written back after the loop. Nothing here deletes segments of an earlier
  // save; the metadata just points to the newest ones.
  if (!session || !o->signatures) return;
  FILE* fp = session->GetFile();
  const int result = session->GetResultChannel();
  TYRNClassInfoList* list = session->GetClassList();
  StringList metadata = GDBMetaDataIO(fp, 0, GDB_LAYERTYPE_IMAGE, result, nullptr);
  // The colon must follow the key directly, so that a key which is merely the start of a longer
  // one does not match. The metadata is captured by reference, because adding an entry may replace
  // the list.
  auto hasKey = [&metadata](const std::string& key) {
    for (int i = 0; metadata && metadata[i]; ++i)
      if (!std::strncmp(metadata[i], key.c_str(), key.size()) && metadata[i][key.size()] == ':') return i;
    return -1;
  };
  auto set = [&](const std::string& key, const std::string& value) {
    const std::string entry = key + ": " + value;
    const int at = hasKey(key);
    if (at >= 0)
      ReplaceStringInList(metadata, entry.c_str(), at);
    else
      metadata = AddStringToList(metadata, entry.c_str());
  };
  for (int i = 0; i < o->signatureCount; ++i) {
    SigRecord* s = o->signatures[i];
    const int code = s->Encoding;
    TYRNClassInfo* c = list ? list->FindClass(code) : nullptr;
    const std::string full = c && c->GetName() ? c->GetName() : "";
    // Segment names are cut to 8 characters, so "Coniferous" becomes "Conifero"; the full class
    // name goes into the record's description below.
    const std::string name = c ? full.substr(0, 8) : std::string("MS-Sig");
    Debug("Creating signatures with %s : %s\n", name.c_str(), full.c_str());
    std::string segDescription(description ? description : "");
    segDescription += " Signature (" + std::to_string(code) + ")";
    const int segment = GDBSegCreate(fp, name.c_str(), segDescription.c_str(), GDB_SEG_SIGNATURE);
    // A signature whose segment can't be created is skipped before any metadata is set, so no
    // entry refers to a segment that does not exist.
    if (segment <= 0) continue;
    // The record owns its strings as malloc memory, so the old one is freed and the new one must
    // come from strdup, not from new.
    std::free(s->Name);
    s->Name = strdup(name.c_str());
    std::free(s->Description);
    s->Description = strdup((full + " - Encoding: " + std::to_string(code)).c_str());
    IDBSignatureIO(fp, 1, segment, s);
    // The text is cut to the field size and padded with nulls to one character more, which gives
    // the buffer its full length and a terminator whatever the length of the description.
    std::string seg = segDescription.substr(0, GDB_DESCRIPTION_SIZE);
    seg.resize(GDB_DESCRIPTION_SIZE + 1, '\0');
    IDBSegDescIO(fp, 1, GDB_SEG_SIGNATURE, segment, &seg[0]);
    const std::string nameKey = "Class_" + std::to_string(code) + "_Name";
    // A name already in the metadata is kept, while the segment reference below is replaced on
    // every save.
    if (hasKey(nameKey) < 0) set(nameKey, "Class-" + std::to_string(code));
    char* ref = GDBBuildREF(1, "", "", GDB_SEG_SIGNATURE, segment);
    set("Class_" + std::to_string(code) + "_SigSegment", ref ? ref : "");
    std::free(ref);
  }
  GDBMetaDataIO(fp, 1, GDB_LAYERTYPE_IMAGE, result, metadata);
  DestroyStringList(metadata);
  GDBSync(fp);
}

void TYRNClassifyPanel::CreatePCTSegment() {
  if (!session || !session->GetClassList()) return;
  FILE* fp = session->GetFile();
  const int segment = GDBSegCreate(fp, "NEWPCT", "Classification PCT", GDB_SEG_BREAKPOINT_PCT);
  if (segment <= 0) return;
  std::vector<TYRNPCTEntry> entries = session->GetClassList()->BuildPCTEntries();
  std::vector<GDBPctBreakPoint> points;
  for (const TYRNPCTEntry& e : entries) {
    GDBPctBreakPoint p;
    p.value = e.dfBoundary;
    p.red = e.red;
    p.green = e.green;
    p.blue = e.blue;
    points.push_back(p);
  }
  // The call takes all three by address. The data pointer refers to the vector's own storage, so
  // points has to stay alive and unchanged until the call returns.
  int kind = 1, count = static_cast<int>(points.size());
  GDBPctBreakPoint* data = points.data();
  GDBBreakPointPctIO(fp, 1, segment, &kind, &count, &data);
  GDBSync(fp);
}

// ---------------------------------------------------------------- results on the map

namespace {

// Serves as layer name, as channel name in the meta layer and as lookup key, so the text can't be
// changed in one of these roles alone.
const char kMaskName[] = "Bitmap Mask";

// Yields null for a null object as well as for one of another type; the callers test just the
// result.
TYRNMetaLayer* AsMetaLayer(TYRNObject* object) { return dynamic_cast<TYRNMetaLayer*>(object); }

// Takes a map layer out of its map (or area) and destroys it at once.
void DropMapLayer(TYRNMapLayer* layer) {
  // Removal comes before destruction, so that neither map nor area keeps a pointer to a dead
  // layer. A layer in neither is simply destroyed.
  if (TYRNMap* map = layer->GetMap())
    map->RemoveLayersOfSource(layer->GetLayerId());
  else if (TYRNMapArea* area = layer->GetArea())
    area->RemoveLayer(layer->GetLayerId());
  layer->DestroyNow();
}

// The report window is tied to the meta layer of the run it shows: it
// closes with the meta layer, and a closed window is forgotten.
struct ReportTie {
  // Both pointers are set or both are null; TieReport and the two callbacks change them together.
  ClassifyReport* report = nullptr;
  TYRNObject* metaLayer = nullptr;
};
// There is one tie for the whole program: TieReport takes the callbacks of the old pair off before
// it makes a new one.
ReportTie gTie;

void ReportGoneCB(XOMEvent* event);

void ReportMetaGoneCB(XOMEvent* event) {
  auto* report = static_cast<ClassifyReport*>(event->GetUserData());
  // An event for a report that is no longer the tied one is ignored.
  if (gTie.report != report) return;
  // The tie and the report's callback go first, because ReportGoneCB would otherwise run on the
  // event sent below and reach for a meta layer that is being destroyed.
  gTie = ReportTie();
  report->RemoveCallback(WObjectDestroyEvent::Code, ReportGoneCB, EvAny, nullptr, nullptr);
  report->SendEvent(new WObjectDestroyEvent(report));
}

void ReportGoneCB(XOMEvent*) {
  // The meta layer lives on after its report is closed, so its callback has to go, or it would
  // later run with a dead report pointer.
  if (gTie.metaLayer)
    gTie.metaLayer->RemoveCallback(WObjectDestroyEvent::Code, ReportMetaGoneCB, EvAny, nullptr, gTie.report);
  gTie = ReportTie();
}

void TieReport(ClassifyReport* report, TYRNObject* metaLayer) {
  // Tying the same pair again must not register the callbacks a second time.
  if (gTie.report == report && gTie.metaLayer == metaLayer) return;
  if (gTie.report) {
    gTie.report->RemoveCallback(WObjectDestroyEvent::Code, ReportGoneCB, EvAny, nullptr, nullptr);
    if (gTie.metaLayer)
      gTie.metaLayer->RemoveCallback(WObjectDestroyEvent::Code, ReportMetaGoneCB, EvAny, nullptr, gTie.report);
  }
  gTie = ReportTie();
  if (!report || !metaLayer) return;
  gTie.report = report;
  gTie.metaLayer = metaLayer;
  // The user data differs, null here and the report on the meta layer, and the RemoveCallback
  // calls above have to name the same values to match.
  report->AddCallback(WObjectDestroyEvent::Code, ReportGoneCB, EvImmediate, nullptr, nullptr);
  metaLayer->AddCallback(WObjectDestroyEvent::Code, ReportMetaGoneCB, EvImmediate, nullptr, report);
}

}  // namespace

void TYRNClassifyPanel::ArrangeLayers() {
  TYRNMetaLayer* meta = AsMetaLayer(metaLayer);
  if (!meta) return;
  // The session decides what kind of run this is; the panel's own setting counts when there is no
  // session.
  const int supervisedRun = session ? session->IsSupervised() : supervised;
  StringList names = nullptr;
  if (maskLayer) names = AddStringToList(names, kMaskName);
  for (const char* name : {"Result Channel", "RGB Slot", "Training Channel"})
    if (supervisedRun || std::strcmp(name, "Training Channel") != 0) names = AddStringToList(names, name);
  // Names the meta layer already had follow the fixed ones without duplicates. In an unsupervised
  // run an existing "Training Channel" is thus kept, but moves behind the others.
  for (char** old = meta->GetChannelNames(); old && *old; ++old)
    if (FindEntryInStringList(names, *old) < 0) names = AddStringToList(names, *old);
  meta->SetChannelNames(names);
  DestroyStringList(names);
  TYRNMapArea* area = meta->GetArea();
  if (!area) return;
  // The end of the order draws on top: the result over the image, the
  // mask over everything.
  std::vector<TYRNMapLayer*> order;
  if (supervisedRun) order.push_back(meta->FindMapLayer("Training Channel"));
  order.push_back(meta->FindMapLayer("RGB Slot"));
  order.push_back(meta->FindMapLayer("Result Channel"));
  order.push_back(maskLayer);
  // Each layer is moved to the end in turn, so the last one in the vector finishes on top. Missing
  // layers are null and skipped, as are those placed in another area.
  for (TYRNMapLayer* layer : order)
    if (layer && layer->GetParent() == area) area->MoveLayer(layer, nullptr, 1);
  if (maskLayer) maskLayer->SetWritable(0);
}

// All changes of maskLayer except the one in MaskLayerGoneCB go through here, so that exactly the
// current mask carries the destroy callback. Passing null stops the watch.
void TYRNClassifyPanel::WatchMaskLayer(TYRNMapLayer* layer) {
  if (layer == maskLayer) return;
  if (maskLayer) maskLayer->RemoveCallback(WObjectDestroyEvent::Code, MaskLayerGoneCB, EvAny, nullptr, this);
  maskLayer = layer;
  if (maskLayer) maskLayer->AddCallback(WObjectDestroyEvent::Code, MaskLayerGoneCB, EvImmediate, nullptr, this);
}

void TYRNClassifyPanel::MaskLayerGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNClassifyPanel*>(event->GetUserData());
  // The layer was destroyed from elsewhere; clearing the pointer keeps later calls from using it.
  self->maskLayer = nullptr;
}

void TYRNClassifyPanel::DropMaskLayer() {
  TYRNMetaLayer* meta = AsMetaLayer(metaLayer);
  TYRNMapLayer* layer = maskLayer;
  // A mask the project brought back is the meta layer's too.
  if (!layer && meta) {
    // A layer found by name is accepted if its meta layer name agrees, ignoring case, so the mask
    // of another meta layer stays untouched.
    layer = meta->FindMapLayer(kMaskName);
    if (layer && (!layer->GetMetaLayerName() || !meta->GetNameRef() ||
                  strcasecmp(layer->GetMetaLayerName(), meta->GetNameRef()) != 0))
      layer = nullptr;
  }
  // The watch ends before the layer is destroyed, so MaskLayerGoneCB does not run for a removal
  // made here; the local pointer still holds the layer.
  WatchMaskLayer(nullptr);
  if (layer) DropMapLayer(layer);
}

void TYRNClassifyPanel::ShowMaskLayer(int segment) {
  TYRNMetaLayer* meta = AsMetaLayer(metaLayer);
  TYRNMapArea* area = meta ? meta->GetArea() : nullptr;
  FILE* fp = session ? session->GetFile() : nullptr;
  TYRNFile* file = fp ? fp2TYRNFile(fp) : nullptr;
  if (!area || !file) return;
  // The old mask goes first, so a segment that yields no bitmap layer leaves the map without a
  // mask.
  DropMaskLayer();
  TYRNLayer* bitmap = IMPWithoutFatal([&] { return file->GetLayerRef(GDB_SEG_BITMAP, segment); });
  if (!bitmap) return;
  auto* layer = new TYRNMapBitmapLayer(bitmap);
  layer->SetName(kMaskName);
  layer->SetMetaLayerName(meta->GetNameRef(), kMaskName);
  if (TYRNMap* map = area->GetMap())
    map->AddLayerToArea(layer, area, 0);
  else
    area->AddLayer(layer, 0, 0);
  WatchMaskLayer(layer);
  // The mask's name goes to the front, and any earlier entry of it is dropped so that it appears
  // once.
  StringList names = AddStringToList(nullptr, kMaskName);
  for (char** old = meta->GetChannelNames(); old && *old; ++old)
    if (strcasecmp(*old, kMaskName) != 0) names = AddStringToList(names, *old);
  meta->SetChannelNames(names);
  DestroyStringList(names);
  area->MoveLayer(layer, nullptr, 1);
}

void TYRNClassifyPanel::RemoveMaskLayer() {
  TYRNMetaLayer* meta = AsMetaLayer(metaLayer);
  if (!meta) return;
  TYRNMapLayer* mask = maskLayer ? maskLayer : meta->FindMapLayer(kMaskName);
  if (!mask) return;
  // What the mask covered comes on top again: the result once a run made
  // one, the training sites before.
  auto* classMeta = dynamic_cast<TYRNClassMetaLayer*>(meta);
  const char* top = classMeta && classMeta->GetSessionKind() == 1 ? "Result Channel" : "Training Channel";
  // The layer is raised before the mask goes, and just if it lies directly in the meta layer's
  // area.
  if (TYRNMapLayer* layer = meta->FindMapLayer(top))
    if (meta->GetArea() && layer->GetParent() == meta->GetArea()) meta->GetArea()->MoveLayer(layer, nullptr, 1);
  DropMaskLayer();
  meta->RemoveChannelName(kMaskName);
}

void TYRNClassifyPanel::UpdateClassPCT() {
  ArrangeLayers();
  TYRNMapLayer* resultLayer = session ? session->GetResultMapLayer() : nullptr;
  if (resultLayer)
    if (TYRNProject* project = resultLayer->GetProject()) project->SetActiveObject(resultLayer);
  if (!session || !session->GetClassList()) return;
  std::vector<TYRNPCTEntry> entries = session->GetClassList()->BuildPCTEntries();
  // With no entries the existing colour tables stay as they are.
  if (entries.empty()) return;
  // Finds the colour table on the layer's PCT port, or creates one and sets it there. Null means
  // that there is no layer or no such port.
  auto tableOf = [](TYRNMapLayer* layer) -> TYRNPCT* {
    TYRNMapLayerPort* port = layer ? layer->FindPort("PCT") : nullptr;
    if (!port) return nullptr;
    if (TYRNPCT* pct = TYRNSession::AsPCTObject(port->GetObject())) return pct;
    auto* pct = new TYRNPCT(port, "ClassPCT");
    port->SetObject(pct);
    return pct;
  };
  TYRNMapLayer* trainingLayer = session->IsSupervised() ? nullptr : session->GetFirstMapLayer();
  TYRNPCT* training = tableOf(trainingLayer);
  TYRNPCT* result = tableOf(resultLayer);
  // The classifier wrote the channel behind the tiles' back.
  TYRNMapLayerPort* image = resultLayer ? resultLayer->FindPort("PCTImage") : nullptr;
  if (auto* raster = image ? dynamic_cast<TYRNRasterLayer*>(image->GetObject()) : nullptr)
    if (TYRNTileLayer* tiles = raster->GetTileLayerRef()) tiles->Invalidate(nullptr);
  // One table receives the class colours: the result layer's if there is one, otherwise the other
  // layer's.
  TYRNPCT* target = result ? result : training;
  if (target) target->SetEntries(static_cast<int>(entries.size()), entries.data());
}

void TYRNClassifyPanel::ShowReport(const char* text) {
  ClassifyReport* report = ShowClassificationReport(text ? text : "");
  TieReport(report, metaLayer);
}
