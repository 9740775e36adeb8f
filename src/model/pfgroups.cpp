// The registration of each group's process functions under their library
// names; groups whose families are not written yet register nothing.
#include "model/pfgroups.h"

#include "model/pf_centroid.h"
#include "model/pf_classify.h"
#include "model/pf_clipareas.h"
#include "model/pf_clipwin.h"
#include "model/pf_colour.h"
#include "model/pf_dip.h"
#include "model/pf_distance.h"
#include "model/pf_edgematch.h"
#include "model/pf_filters.h"
#include "model/pf_formnet.h"
#include "model/pf_hydro.h"
#include "model/pf_image.h"
#include "model/pf_invdist.h"
#include "model/pf_pointsurf.h"
#include "model/pf_polyref.h"
#include "model/pf_reproject.h"
#include "model/pf_rpselect.h"
#include "model/pf_shapestats.h"
#include "model/pf_smooth.h"
#include "model/pf_surface.h"
#include "model/pf_terrain.h"
#include "model/pf_thematic.h"
#include "model/pf_thmconvert.h"
#include "model/pf_thmmerge.h"
#include "model/pf_thmvector.h"
#include "model/pf_tolv.h"
#include "model/pf_vecclean.h"
#include "model/pf_vecgrid.h"
#include "model/pf_vecply.h"
#include "model/pfuncman.h"

// Each group registers its functions in the order of the library's list;
// a family registers its names here when it is written.
void RegisterImageProcessFunctions() {
  // The table keeps each name as spelled here, while the index holds it in lower case, so
  // COMMENTPF and commentpf both find this entry. On an empty table CommentPf takes position 0 and
  // Image2IfPF, the last of this group, position 16.
  RegisterProcessFunction("CommentPf", "", CommentPf);
  RegisterProcessFunction("ImageAddPF", "", ImageAddPF);
  RegisterProcessFunction("ImageSumPF", "", ImageSumPF);
  RegisterProcessFunction("ImageSqrPF", "", ImageSqrPF);
  RegisterProcessFunction("ImageSubPF", "", ImageSubPF);
  RegisterProcessFunction("ImageMulPF", "", ImageMulPF);
  RegisterProcessFunction("ImageDivPF", "", ImageDivPF);
  RegisterProcessFunction("ImageNegPF", "", ImageNegPF);
  RegisterProcessFunction("ImageInvPF", "", ImageInvPF);
  RegisterProcessFunction("ImageLg2PF", "", ImageLg2PF);
  RegisterProcessFunction("ImageSinPF", "", ImageSinPF);
  RegisterProcessFunction("ImageCosPF", "", ImageCosPF);
  RegisterProcessFunction("IHSPF", "", IHSPF);
  RegisterProcessFunction("RGBPF", "", RGBPF);
  RegisterProcessFunction("MTEPF", "", MTEPF);
  RegisterProcessFunction("ImageIfPF", "", ImageIfPF);
  RegisterProcessFunction("Image2IfPF", "", Image2IfPF);
}

// Adds one table entry per call. A name the table already holds is passed over, so running this
// twice adds nothing, and a name taken by an earlier group keeps the earlier function even if only
// the case differs. Each pointer must have the ProcessFunction form, since PFTExecute calls it
// with a module and a context.
void RegisterGISProcessFunctions() {
  // Lookups match the whole name, so the ending matters: CalcDistance and Classify are registered
  // without PF, and asking for CalcDistancePF does not reach this entry.
  RegisterProcessFunction("CalcDistance", "", CalcDistance);
  RegisterProcessFunction("BuffersAroundVectors", "", BuffersAroundVectors);
  RegisterProcessFunction("DistanceFromFeatures", "", DistanceFromFeatures);
  RegisterProcessFunction("ThiessenPolygons", "", ThiessenPolygons);
  RegisterProcessFunction("ThiessenPF", "", ThiessenPF);
  RegisterProcessFunction("Classify", "", Classify);
  RegisterProcessFunction("OverSurfOnShapes", "", OverSurfOnShapes);
  RegisterProcessFunction("OverDEMOnShapes", "", OverDEMOnShapes);
  RegisterProcessFunction("OverlayShapesDEMOnPoly", "", OverlayShapesDEMOnPoly);
  RegisterProcessFunction("OverlayShapesRasterOnPoly", "", OverlayShapesRasterOnPoly);
  RegisterProcessFunction("RPReportPF", "", RPReportPF);
  RegisterProcessFunction("RPSelectPF", "", RPSelectPF);
  RegisterProcessFunction("RPSelectNPF", "", RPSelectNPF);
  RegisterProcessFunction("RPSelectNPPF", "", RPSelectNPPF);
  RegisterProcessFunction("PolyRefPF", "", PolyRefPF);
  RegisterProcessFunction("PolyRefConfigPF", "", PolyRefConfigPF);
  RegisterProcessFunction("GRDPOLPF", "", GRDPOLPF);
  RegisterProcessFunction("GRDVECPF", "", GRDVECPF);
  RegisterProcessFunction("MapSurPF", "", MapSurPF);
  RegisterProcessFunction("TININTPF", "", TININTPF);
  RegisterProcessFunction("AreasInfPF", "", AreasInfPF);
  RegisterProcessFunction("AreaProbPF", "", AreaProbPF);
  RegisterProcessFunction("DensityPF", "", DensityPF);
  // AreaCrosPF and the next name, AreaRepPF, lead to the same function, so either name runs the
  // same work. The order of the two calls shows in the reverse lookup: GetProcessFunctionName
  // returns the first entry with a matching pointer, so it answers AreaCrosPF for this function,
  // also in the error text of PFTExecute.
  RegisterProcessFunction("AreaCrosPF", "", AreaRepPF);
  RegisterProcessFunction("AreaRepPF", "", AreaRepPF);
  RegisterProcessFunction("ThmrCMBPF", "", ThmrCMBPF);
  RegisterProcessFunction("RflovrPF", "", RflovrPF);
  RegisterProcessFunction("ConditionDEMPF", "", ConditionDEMPF);
  RegisterProcessFunction("SumRasterDirectionalyPF", "", SumRasterDirectionalyPF);
  RegisterProcessFunction("CreateFlowDirectionRasterPF", "", CreateFlowDirectionRasterPF);
  RegisterProcessFunction("FindRiverMouthsPF", "", FindRiverMouthsPF);
  RegisterProcessFunction("CreateRiversPF", "", CreateRiversPF);
  RegisterProcessFunction("MaskPerimeterPF", "", MaskPerimeterPF);
  RegisterProcessFunction("CreateClippingAreaFromBitmapsPF", "", CreateClippingAreaFromBitmapsPF);
  RegisterProcessFunction("CreateClippingAreaFromImagesPF", "", CreateClippingAreaFromImagesPF);
  // FindEntry lower-cases names shorter than 128 characters in a stack buffer. This one has 32, so
  // looking it up builds no string; a longer name would still be found, through a std::string.
  RegisterProcessFunction("CreateClippingAreaFromPolygonsPF", "", CreateClippingAreaFromPolygonsPF);
  RegisterProcessFunction("CreateClippingAreaFromVectorsPF", "", CreateClippingAreaFromVectorsPF);
  RegisterProcessFunction("ClipAreasPF", "", ClipAreasPF);
  RegisterProcessFunction("InviewPF", "", InviewPF);
  RegisterProcessFunction("PerspectiveViewPF", "", PerspectiveViewPF);
  RegisterProcessFunction("VECWEEDPF", "", VECWEEDPF);
  RegisterProcessFunction("FormNetPF", "", FormNetPF);
  RegisterProcessFunction("VecOverPF", "", VecOverPF);
  RegisterProcessFunction("VecCleanPF", "", VecCleanPF);
  RegisterProcessFunction("SmMcMastPF", "", SmMcMastPF);
  RegisterProcessFunction("SmBoylePF", "", SmBoylePF);
  RegisterProcessFunction("SmChaikPF", "", SmChaikPF);
  RegisterProcessFunction("EdMatchPF", "", EdMatchPF);
  RegisterProcessFunction("PXUNIQUEPF", "", PXUNIQUEPF);
  RegisterProcessFunction("Ras2PntPF", "", Ras2PntPF);
  RegisterProcessFunction("MapStatsPF", "", MapStatsPF);
  RegisterProcessFunction("RAS2BitPF", "", RAS2BitPF);
  RegisterProcessFunction("THMR2RasPF", "", THMR2RasPF);
  RegisterProcessFunction("THMRMerPF", "", THMRMerPF);
  RegisterProcessFunction("THMR2ArePF", "", THMR2ArePF);
  RegisterProcessFunction("THMR2ArcPF", "", THMR2ArcPF);
  RegisterProcessFunction("GDBCentrPF", "", GDBCentrPF);
  // A further function needs its own call like this one. Without it FindProcessFunction returns
  // null unless a named library supplies the function, and PFTExecute given null returns 1, which
  // counts as success, without doing any work.
  RegisterProcessFunction("VecplyPF", "", VecplyPF);
}
// Appends its entries after whatever the table holds at the time of the call. The position matters
// to walks in order only, since lookups by name go through the hashed index.
void RegisterMiscProcessFunctions() {
  RegisterProcessFunction("ReprojectImagePF", "", ReprojectImagePF);
  RegisterProcessFunction("MVBufferPF", "", MVBufferPF);
}
// Groups are not separate name spaces. A name added here has to differ, ignoring case, from the
// names of the groups registered before it, or its call leaves the table unchanged without a
// message.
void RegisterGeophysicsProcessFunctions() {
  RegisterProcessFunction("FTFPF", "", FTFPF);
  RegisterProcessFunction("FTIPF", "", FTIPF);
  RegisterProcessFunction("FFREQPF", "", FFREQPF);
  RegisterProcessFunction("FCONTPF", "", FCONTPF);
  RegisterProcessFunction("FVDIFPF", "", FVDIFPF);
  RegisterProcessFunction("FRD2PPF", "", FRD2PPF);
  RegisterProcessFunction("IDINTPF", "", IDINTPF);
  RegisterProcessFunction("IDINTConfigPF", "", IDINTConfigPF);
  RegisterProcessFunction("VectorConfigPF", "", VectorConfigPF);
  RegisterProcessFunction("NNINTPF", "", NNINTPF);
  RegisterProcessFunction("TPSINTPF", "", TPSINTPF);
  RegisterProcessFunction("MQSINTPF", "", MQSINTPF);
  RegisterProcessFunction("VDEMINTPF", "", VDEMINTPF);
  RegisterProcessFunction("SETELEVPF", "", SETELEVPF);
  RegisterProcessFunction("GCPELEVPF", "", GCPELEVPF);
  RegisterProcessFunction("CONTACTXPF", "", CONTACTXPF);
  RegisterProcessFunction("VECPROPF", "", VECPROPF);
  RegisterProcessFunction("SARFILTPF", "", SARFILTPF);
  RegisterProcessFunction("TEXPF", "", TEXPF);
  RegisterProcessFunction("RELCPF", "", RELCPF);
  RegisterProcessFunction("DIPPF", "", DIPPF);
}

// These names share the one index with the other groups although they carry no PF ending.
// Registered names are searched before a library is opened, so a lookup of "sam" that also names a
// library still returns the function registered here.
void RegisterHyperspectralProcessFunctions() {
  RegisterProcessFunction("APPLRT", "", APPLRT);
  RegisterProcessFunction("DRSUB", "", DRSUB);
  RegisterProcessFunction("FTLOC", "", FTLOC);
  RegisterProcessFunction("LINTRN", "", LINTRN);
  RegisterProcessFunction("ROLLCOR", "", ROLLCOR);
  RegisterProcessFunction("SAM", "", SAM);
  RegisterProcessFunction("SPUNMIX", "", SPUNMIX);
  RegisterProcessFunction("PANSHARP", "", PANSHARP);
  RegisterProcessFunction("RESRLUT", "", RESRLUT);
  RegisterProcessFunction("GENRLUT", "", GENRLUT);
  RegisterProcessFunction("GENTP5", "", GENTP5);
  RegisterProcessFunction("RLUTSP", "", RLUTSP);
  RegisterProcessFunction("SMSPEC", "", SMSPEC);
  RegisterProcessFunction("ATRLUT", "", ATRLUT);
}
