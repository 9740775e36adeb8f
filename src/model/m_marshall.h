// Gathers layers scattered over many files into one new native file for
// programs and scripts that need them together: image channels become
// links to their sources (no pixels are copied), segments are copied, and
// maps tell where each added layer ended up. The file is temporary.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/low/progress.h"
#include "base/proj/projinfo.h"

class DBMarshall {
 public:
  // The most channel links and segment copies one file maps.
  enum { kMaxLayers = 1024 };

  DBMarshall();
  ~DBMarshall();
  DBMarshall(const DBMarshall&) = delete;
  DBMarshall& operator=(const DBMarshall&) = delete;

  // As new, with the file name given or a new temporary one.
  void Reset(const char* name);
  void Setup(const char* name);
  void SetProgress(IMPProgressFunc callback, const char* text, void* data);
  // The 1-based position of the link; 0 when the file or channel is not
  // valid or the maps are full.
  int AddChannelLink(FILE* fp, int channel);
  // Position + 1, the way scripts count segments; 0 when refused.
  int AddSegmentCopy(FILE* fp, int segment, int layerType);
  FILE* Create();
  FILE* GetFP();
  void Close();
  int RemapChannel(int position) const;
  int RemapSegment(int position) const;
  // Closes and deletes the file (at program exit when it cannot go now)
  // and lets go of the sources.
  void Destroy();
  const char* GetFileName() const { return name_.c_str(); }
  bool IsOpen() const { return fp_ != nullptr; }

 private:
  struct Layer {
    FILE* fp;
    int number;
    int type;
  };
  void ReleaseSources();

  std::string name_;
  int pixels_ = -1;
  int lines_ = -1;
  ProjInfo_t georef_{};
  std::vector<Layer> links_;
  std::vector<Layer> copies_;
  FILE* fp_ = nullptr;
  std::vector<int> channelMap_;
  std::vector<int> segmentMap_;
  IMPProgressFunc progress_ = nullptr;
  void* progressData_ = nullptr;
  std::string progressText_;
};

// The file goes when the program ends (kept when it cannot be deleted then
// either).
void RegisterFileToDelete(const char* name);
// Offers RegisterFileToDelete to scripts as "RegisterFileToDelete" and the
// marshaller as the script class "DBMarshall"; once, and only when an
// interpreter is there.
void MRegisterMarshallIntrinsics();
// Links the destination channel to where the source channel's pixels are:
// a raw file directly, the data set a linked channel points to, or else the
// source file itself by its path relative to the destination. 1, or 0
// after a trapped error.
int LinkChannelFromFile(FILE* source, int channel, FILE* destination, int position);
// Copies one layer into a file and answers its number there: a
// georeferencing layer (150) into the given segment or a new one named by
// its projection, any other layer through a transfer with the options
// given, or in the keep-data form the options that keep (or leave out) the
// layer's contents. The destination is flushed.
int CopyLayerToFile(FILE* source, int layerType, int layer, FILE* destination, int destinationLayer, bool keepData);
int CopyLayerToFile(FILE* source, int layerType, int layer, FILE* destination, int destinationLayer,
                    int transferOptions);
