// Polygon rasters: a channel of polygon ids joined to a vector layer of
// tags and attribute records, read and written pixel by pixel, walked
// polygon by polygon, and searched for the pixel extent of a query.
#pragma once

#include <string>

#include "base/raster/ratimage.h"
#include "platform/export/zyqapi.h"

struct GDBDefn;
struct GDBField;
struct GDBLayer_t;
struct GDBShape;

class ZYQ_API RATPolygon : public RATProcessingImage {
 public:
  RATPolygon(FILE* fp, int channel, TYRNObject* parent, const char* name, int slots);
  const char* GetClassName() const override { return "RATPolygon"; }

  // Sets the join up when it is missing; 1 when there is one.
  int IsInitalized();

  GDBField* GetRecordRef(double id);
  GDBField* GetRecordRef(int pixel, int line);
  GDBField* GetRecord(double id);
  GDBField* GetRecord(int pixel, int line);
  void RecordFree(GDBField* record);
  void SetRecord(const GDBField* record);
  GDBShape* GetTagRef(int pixel, int line);
  GDBShape* GetTag(double id);
  GDBShape* GetTag(int pixel, int line);
  void FreeTag(GDBShape* shape);
  void SetTag(const GDBShape* shape);

  GDBDefn* GetFieldDefn(int index);
  int GetNumFields();
  int GetKeyFieldIndex() const { return keyField_; }
  int GetAttributeIndex(const char* name);
  int CreateAttribute(const char* name, int type, const GDBField* defaultValue);
  GDBLayer_t* GetTagLayer();
  int GetFirstTag();
  int GetNextTag(int id);

  // The field as text, in a buffer of this raster that the next call
  // overwrites; "" without a join, null for no polygon or another type.
  const char* GetAttrValueString(int pixel, int line, int field);
  int GetAttrValueNumeric(int pixel, int line, int field, double& value);
  int SetAttrValueNumeric(int pixel, int line, int field, double& value);
  int SetAttrValueNumeric(double id, int field, double& value);
  int SetAttrValueString(int pixel, int line, int field, const char* text);
  int GetExtentsWithQuerry(int& firstPixel, int& firstLine, int& lastPixel, int& lastLine, const char* query);

 private:
  // The polygon id of the pixel; false for none (unreadable or no-data).
  bool IdAt(int pixel, int line, double& id);
  bool NamesNone(double id) const;
  int FieldType(int field);
  int StoreNumber(GDBField* record, int field, double& value);

  GDBLayer_t* tags_ = nullptr;
  int keyField_ = -1;
  std::string text_;
};
