// A strip along one side of a module's body that holds one group of its
// ports (primary or secondary inputs or outputs) and lays them out.
#pragma once

#include "base/xom/events.h"

#include "model/m_bbox.h"

class MModule;
class MPort;
class PTNSubTree;

// The values are plain ints to the rest of the class: SetAttachment takes any int and stores it
// without a range check, so callers must pass one of these four.
enum MAttachment { kMLeft = 0, kMRight = 1, kMTop = 2, kMBottom = 3 };

class MPortArea : public XOMEvObject {
 public:
  MPortArea();
  ~MPortArea() override;

  const char* GetClassName() const override { return "MPortArea"; }
  int Validate() const override;

  // Stores the pointer only; the module's own list of areas is not touched here.
  void SetModule(MModule* module) { module_ = module; }
  MModule* GetModule() const { return module_; }
  void SetAreaType(int type) { areaType_ = type; }
  int GetAreaType() const { return areaType_; }
  // Any nonzero flag is stored as 1, so passing 4 makes IsSecondary() return 1 and callers may
  // compare with 1.
  void SetSecondary(int flag) { secondary_ = flag ? 1 : 0; }
  int IsSecondary() const { return secondary_; }
  void SetAttachment(int attachment) { attachment_ = attachment; }
  int GetAttachment() const { return attachment_; }
  // The reference is to the stored box, so one that is held on to shows the new values after a
  // later SetBBox().
  const MBBox& GetBBox() const { return box_; }
  void SetBBox(const MBBox& box) { box_ = box; }

  MPort* GetPort(int index) const;
  int GetPortCount() const { return ports_.GetCount(); }
  void AddPort(MPort* port);
  int RemovePort(MPort* port);
  int NextPortId() const;

  void PlaceArea(const MBBox& moduleBox, int thickness);
  void PlacePorts(int reverse);
  void PlacePortsCentered(int reverse);

  PTNSubTree* Serialize() const;
  void Initialize(const PTNSubTree* tree);

  static const char* ConvertPortAreaTypeToString(int type);
  static int ConvertStringToPortAreaType(const char* text);
  static const char* ConvertAttachmentToString(int attachment);
  static int ConvertStringToAttachment(const char* text);

 private:
  int PortThickness(const MPort* port) const;

  int areaType_ = 0;
  int secondary_ = 0;
  int attachment_ = kMLeft;
  XOMPackedArray ports_;
  // Starting rectangle, in force until a box is stored over it.
  MBBox box_{0, 0, 22, 60};
  MModule* module_ = nullptr;
};
