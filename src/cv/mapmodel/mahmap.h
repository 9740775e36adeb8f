// A map read from a MAH map file: sections of key and value lines that
// give the map, its data files, its areas, its vector and raster layers
// and the surround of an area. Once read it is an ordinary map; a project
// restores it as one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cv/mapmodel/tyrnmap.h"
#include "platform/export/zyqapi.h"

class TYRNProject;

class ZYQ_API MahMap : public TYRNMap {
 public:
  explicit MahMap(TYRNObject* project);
  ~MahMap() override;
  const char* GetClassName() const override { return "MahMap"; }
  void DestroyRespond() override;
  int Open(const char* path, void* argument) override;
  int Close() override;
  // Non-null once the file is read; a section that fails reports its own
  // problem and the others are read all the same.
  void* Load() override;
  int CloseFile() override;

  // The file id of the n-th entry of [FILES] (from 1), -1 for one that did
  // not open or is not there.
  int32_t GetFileOfEntry(int n) const;
  int GetFileCount() const { return static_cast<int>(fileIds.size()); }

 private:
  struct Section;
  void ReadMapSection(const Section& section);
  void ReadFilesSection(const Section& section);
  void ReadAreasSection(const Section& section);
  void ReadAreaSection(const Section& section, int count);
  void ReadVectorSection(const Section& section, int count);
  void ReadRasterSection(const Section& section, int count);
  void ReadSurroundSection(const Section& section);
  TYRNMapArea* AreaOfEntry(int n) const;
  void StoreArea(int n, int32_t areaId);
  RSTAbstract* StyleTableOf(const char* reference, int vector);

  FILE* file = nullptr;
  std::string path;
  std::vector<int32_t> fileIds;
  // Area ids by the file's area numbers (from 1), only while reading.
  std::vector<int32_t> areaIds;
};

// The project's loader makes these for files whose first line begins
// "[MAP"; a restored map of this class comes back as a plain map.
ZYQ_API TYRNObject* MahMapCreate(TYRNProject* project);
