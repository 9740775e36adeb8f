// The application-wide template from which every vector map layer's
// default style table is made: one default table, a working copy of it
// that the style editors change, three cycle-colour switches and a colour.
// It is kept in the settings file "initialdisplay" and written back when
// the user commits the working copy.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "base/xom/omxcolor.h"
#include "cv/mapmodel/defaultcolour.h"
#include "platform/export/zyqapi.h"

struct ARTStyle_t;
class PTNSubTree;
class RSTDefault;

class ZYQ_API TYRNInitialDisplay : public TYRNObject {
 public:
  ~TYRNInitialDisplay() override;
  const char* GetClassName() const override { return "TYRNInitialDisplay"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* node) override;
  void PostDeserializeChildren(const PTNSubTree* node) override;

  // The single object, made on first call under the application object.
  static TYRNInitialDisplay* GetInitialDisplay();
  // The single object when it exists.
  static TYRNInitialDisplay* GetIfAny();
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);
  static TYRNInitialDisplay* Initialize();
  // The settings the program starts with: the "initialdisplay" file, or a
  // fresh template (written when there is no file yet).
  static TYRNInitialDisplay* ReadAtStartup();
  static TYRNInitialDisplay* LoadConfigured(const char* name);
  static int SettingsFileExists(const char* name);
  // A new path the caller frees, or null. With mustExist clear the place a
  // new file would go when none exists is not answered either: Save
  // chooses it.
  static char* FindSettingsFile(const char* name, int mustExist);

  void Setup();
  TYRNInitialDisplay* Load(const char* name);
  int Save(const char* name);
  int Commit();
  void CommitWorkingDefault();

  RSTDefault* GetDefaultRST() const;
  RSTDefault* GetWorkingDefault();
  ARTStyle_t* GetWorkingPointStyle();
  ARTStyle_t* GetWorkingLineStyle();
  ARTStyle_t* GetWorkingPolygonStyle();
  void GetColour(OMXColor2_t* out) const;
  int GetPointCycleColour() const { return pointCycleColour; }
  int GetLineCycleColour() const { return lineCycleColour; }
  int GetAreaCycleColour() const { return areaCycleColour; }
  // Kind 0 points, 1 lines, 2 polygons.
  void SetCycleColour(int kind, int flag);
  // The colour the cycle gives next, without moving on; 0 without a
  // colour pool.
  int GetNextCycleColour(OMXColor2_t* out) const;
  const char* GetFileName() const { return fileName; }
  char** GetHeaderLines() const { return headerLines; }

 private:
  TYRNInitialDisplay();

  RSTDefault* defaultRST = nullptr;
  RSTDefault* workingDefault = nullptr;
  int pointCycleColour = 1;
  int lineCycleColour = 1;
  int areaCycleColour = 1;
  TYRNIndex colourCycle;
  char* fileName = nullptr;
  OMXColor2_t colour{};
  char** headerLines = nullptr;
};
