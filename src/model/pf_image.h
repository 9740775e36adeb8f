// Image arithmetic and conditional routing: all but ImageIfPF run in the
// streaming frame, once per line on the float chunks of their ports.
#pragma once

class MModule;

int ImageAddPF(MModule* module, void* context);
int ImageSubPF(MModule* module, void* context);
int ImageMulPF(MModule* module, void* context);
int ImageDivPF(MModule* module, void* context);
int ImageSumPF(MModule* module, void* context);
int ImageNegPF(MModule* module, void* context);
int ImageInvPF(MModule* module, void* context);
int ImageSqrPF(MModule* module, void* context);
int ImageLg2PF(MModule* module, void* context);
int ImageSinPF(MModule* module, void* context);
int ImageCosPF(MModule* module, void* context);
int Image2IfPF(MModule* module, void* context);
// Reads and writes the rows itself.
int ImageIfPF(MModule* module, void* context);
// A comment module's function: nothing to do.
int CommentPf(MModule* module, void* context);
