// What every shape write and read does besides storing: attribute values
// cross the driver boundary in stored units and reach callers in user
// units (each field's conversion factor; strings lose their outer blanks
// both ways; counted lists are never touched), read-only fields are
// guarded, and the Area, Length and Perimeter system fields follow the
// geometry.
#pragma once

struct GDBField;
struct GDBLayer_t;
struct GDBShape;

// Converts a record in place: stored -> user units multiplies by each
// field's factor (integers truncate toward zero), user -> stored divides
// (skipped for factors 1 and 0).
void GDBRecordToUserUnits(GDBLayer_t* layer, GDBField* record);
void GDBRecordToStoredUnits(GDBLayer_t* layer, GDBField* record);

// Frees the layer's user-unit copies of driver records; called before the
// field definitions change and when the layer goes.
void GDBFreeUserUnitRecords(GDBLayer_t* layer);

// Error 46 when the new shape changes a read-only field of the stored one
// (Length, Area and Perimeter are kept by the system and exempt); nothing
// while checks are off for the layer (GDB_LAYER_ALL_WRITABLE) or a
// transfer is in progress.
void GDBCheckReadOnlyFields(GDBLayer_t* layer, int id, const GDBShape* shape);

// Recomputes the shape's Area, Length and Perimeter fields (times their
// factors; no-data for 0). Area wins over Length: a shape with an area
// keeps its Length. Nothing on POINTS and TABLE layers or while a
// transfer is in progress.
void GDBSetGeometryFields(GDBLayer_t* layer, GDBShape* shape);

// The process-wide transfer switch: bulk layer copies raise it so that
// shape writes skip the read-only check and the system fields. Answers
// the former value.
int GDBSetTransferInProgress(int on);
int GDBGetTransferInProgress();
