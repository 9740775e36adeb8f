// Line-like regions of a binary byte image (255 foreground, 0 background)
// turned into pixel curves, in place: thinned to one-pixel lines, their
// junctions cut so that only the two straightest branches stay joined, and
// each line followed from one end to the other.
#pragma once

// Receives one curve: count pixel columns and rows in path order, valid
// during the call only.
typedef void (*PixelCurveFunc)(int count, const int* xs, const int* ys);

void Skeleton(int width, int height, unsigned char* image);
void CutBranch(int width, int height, unsigned char* image);
void FindPixelCurves(int width, int height, unsigned char* image, PixelCurveFunc callback);

// Follows the chain from path[0] while exactly one neighbour (offsets in
// the order E, NE, N, NW, W, SW, S, SE) is 255, up to maxLength pixels;
// answers the length. The image is left as it was.
int TracePixelChain(unsigned char* image, const int* neighbourOffsets, int maxLength, long* path);
