/* Codes a few generated moving pictures the way an H.264 encoder's inner loop does, one call per block:
 *   motion search    full-sample SADs, then quarter-sample refinement on the interpolated prediction,
 *   residual         difference, forward 4x4 transform and quantisation,
 *   reconstruction   the decoder's inverse transform added to the prediction, macroblock by macroblock,
 *   deblocking       the in-loop filter over every macroblock's edges,
 * and the deblocked picture, its border filled by edge replication, predicts the next one. Luma only, one QP,
 * no entropy coding: the nonzero levels printed stand in for the bits a real encoder would spend.
 * Prints the loaded build, the PSNR of every picture and the coding speed; exits with 1 at the first failed
 * call. Plain C99 on the public interface. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <zelvc/zelvc.h>

enum { Width = 352, Height = 288, Border = 32, Step = Width + 2 * Border, Frames = 30, Qp = 28, SearchRange = 8 };
enum { MbColumns = Width / 16, MbRows = Height / 16, BlockColumns = Width / 4 };

/* H.264 tables 8-16 and 8-17 at indexA = indexB = 28 (= Qp, no offsets): alpha, beta and tc0 for bS 1, 2. */
static const uint8_t Alpha[2] = {20, 20}, Beta[2] = {7, 7}, Tc0ForBs[3] = {0, 1, 1};

/* The coding-scan index of each raster position of a 4x4 block (zigzag). */
static const int16_t ScanIndex[16] = {0, 1, 5, 6, 2, 4, 7, 12, 3, 8, 11, 13, 9, 10, 14, 15};

static void check(ZelStatus status, const char* call) {
  if (status < 0) {
    fprintf(stderr, "%s failed with status %d\n", call, (int)status);
    exit(1);
  }
}
#define CHECK(call) check(call, #call)

/* A panning texture with a shaded disc crossing it, both at fractional speeds. */
static void generate(uint8_t* picture, int t) {
  for (int y = 0; y < Height; y++) {
    for (int x = 0; x < Width; x++) {
      double u = x - 1.5 * t, v = y - 0.75 * t;
      double value = 128 + 48 * sin(u / 9) * cos(v / 13) + 24 * sin((u + 2 * v) / 6);
      double dx = x - (250 - 2.25 * t), dy = y - (70 + 1.25 * t), d = sqrt(dx * dx + dy * dy);
      if (d < 48) value = 230 - 2 * d;
      picture[y * Width + x] = (uint8_t)(value < 0 ? 0 : value > 255 ? 255 : value);
    }
  }
}

/* The full-sample offset of a quarter-sample vector component, rounded down, and its fraction 0..3. */
static int whole(int q) { return q >= 0 ? q / 4 : -((3 - q) / 4); }
static int fraction(int q) { return q - 4 * whole(q); }

/* The 16x16 prediction of the macroblock at (x, y) from the reference, by the H.264 6-tap interpolation. */
static void predict(const uint8_t* ref, int x, int y, MotionVector mv, uint8_t* dst, int32_t dstStep) {
  const Size size = {16, 16};
  CHECK(zeliInterpolateLuma_H264_8u_C1R(ref + (y + whole(mv.y)) * Step + x + whole(mv.x), Step, dst, dstStep,
                                        fraction(mv.x), fraction(mv.y), size));
}

/* The vector of least SAD: every full-sample position within SearchRange, then the quarter-sample positions
 * around the best of them. */
static MotionVector search(const uint8_t* picture, const uint8_t* ref, int x, int y) {
  const uint8_t* src = picture + y * Width + x;
  MotionVector best = {0, 0};
  int32_t bestSad, sad;
  CHECK(zeliSAD16x16_8u32s(src, Width, ref + y * Step + x, Step, &bestSad, 0)); /* ties keep the zero vector */
  for (int my = -SearchRange; my <= SearchRange; my++) {
    for (int mx = -SearchRange; mx <= SearchRange; mx++) {
      CHECK(zeliSAD16x16_8u32s(src, Width, ref + (y + my) * Step + x + mx, Step, &sad, 0));
      if (sad < bestSad) {
        best.x = (int16_t)(4 * mx), best.y = (int16_t)(4 * my);
        bestSad = sad;
      }
    }
  }
  const MotionVector centre = best;
  uint8_t prediction[16 * 16];
  for (int qy = -3; qy <= 3; qy++) {
    for (int qx = -3; qx <= 3; qx++) {
      MotionVector mv = {(int16_t)(centre.x + qx), (int16_t)(centre.y + qy)};
      predict(ref, x, y, mv, prediction, 16);
      CHECK(zeliSAD16x16_8u32s(src, Width, prediction, 16, &sad, 0));
      if (sad < bestSad) {
        best = mv;
        bestSad = sad;
      }
    }
  }
  return best;
}

/* Codes one macroblock into the reconstruction: prediction, levels, then the decoder's reconstruction.
 * coded[] gets, per 4x4 block of the picture, whether it has levels. Returns the count of nonzero levels. */
static int code_macroblock(const uint8_t* src, const uint8_t* ref, uint8_t* rec, int x, int y, MotionVector mv,
                           uint8_t* coded) {
  uint8_t* out = rec + y * Step + x;
  predict(ref, x, y, mv, out, Step);

  int16_t levels[16 * 16], *next = levels; /* the coded blocks' levels, back to back, in decoding order */
  uint32_t cbp = 0;
  int count = 0;
  for (int n = 0; n < 16; n++) {
    const int bx = 8 * ((n / 4) % 2) + 4 * (n % 2), by = 8 * (n / 8) + 4 * ((n / 2) % 2);
    int16_t residual[16];
    int32_t numLevels, lastPos; /* lastPos: where an entropy coder would stop */
    CHECK(zeliSub4x4_8u16s_C1R(src + (y + by) * Width + x + bx, Width, out + by * Step + bx, Step, residual, 8));
    CHECK(zeliTransformQuantFwd4x4_H264_16s_C1(residual, next, Qp, &numLevels, 0, ScanIndex, &lastPos, NULL));
    coded[((y + by) / 4) * BlockColumns + (x + bx) / 4] = numLevels != 0;
    if (numLevels != 0) {
      cbp |= 1u << (n + 1);
      count += abs(numLevels);
      next += 16;
    }
  }
  int16_t* stream = levels;
  CHECK(zeliReconstructLumaInterMB_H264_16s8u_C1R(&stream, out, Step, cbp, Qp));
  return count;
}

/* bS of the edge between the 4x4 blocks p and q, at block columns and rows of the picture (H.264 8.7.2.1, for
 * inter blocks of one reference picture); 0 at the picture's edge, which is not filtered. */
static uint8_t strength(const uint8_t* coded, const MotionVector* mvs, int px, int py, int qx, int qy) {
  if (px < 0 || py < 0) return 0;
  if (coded[py * BlockColumns + px] || coded[qy * BlockColumns + qx]) return 2;
  const MotionVector p = mvs[(py / 4) * MbColumns + px / 4], q = mvs[(qy / 4) * MbColumns + qx / 4];
  return abs(p.x - q.x) >= 4 || abs(p.y - q.y) >= 4;
}

/* Filters the vertical, then the horizontal edges of every macroblock, in raster order. */
static void deblock(uint8_t* rec, const uint8_t* coded, const MotionVector* mvs) {
  for (int my = 0; my < MbRows; my++) {
    for (int mx = 0; mx < MbColumns; mx++) {
      uint8_t bsVertical[16], bsHorizontal[16], tcVertical[16], tcHorizontal[16];
      for (int e = 0; e < 4; e++) {
        for (int k = 0; k < 4; k++) { /* group k of edge e: the k-th block along it */
          const int i = 4 * e + k, across = 4 * mx + e, down = 4 * my + e;
          bsVertical[i] = strength(coded, mvs, across - 1, 4 * my + k, across, 4 * my + k);
          bsHorizontal[i] = strength(coded, mvs, 4 * mx + k, down - 1, 4 * mx + k, down);
          tcVertical[i] = Tc0ForBs[bsVertical[i]];
          tcHorizontal[i] = Tc0ForBs[bsHorizontal[i]];
        }
      }
      uint8_t* mb = rec + 16 * my * Step + 16 * mx;
      CHECK(zeliFilterDeblockingLuma_VerEdge_H264_8u_C1IR(mb, Step, Alpha, Beta, tcVertical, bsVertical));
      CHECK(zeliFilterDeblockingLuma_HorEdge_H264_8u_C1IR(mb, Step, Alpha, Beta, tcHorizontal, bsHorizontal));
    }
  }
}

static double psnr(const uint8_t* src, const uint8_t* rec) {
  double sum = 0;
  for (int y = 0; y < Height; y += 16) {
    for (int x = 0; x < Width; x += 16) {
      int32_t ssd;
      CHECK(zeliSqrDiff16x16_8u32s(src + y * Width + x, Width, rec + y * Step + x, Step, 0, &ssd));
      sum += ssd;
    }
  }
  return sum == 0 ? 99.0 : 10 * log10(255.0 * 255.0 * Width * Height / sum);
}

int main(void) {
  const VersionRecord* version = zelvcGetLibVersion();
  printf("zelvc %s, processor code %s\n", version->versionText, version->processorCode);

  static uint8_t src[Width * Height], planes[2][Step * (Height + 2 * Border)], coded[(Height / 4) * BlockColumns];
  static MotionVector mvs[MbRows * MbColumns];
  uint8_t *ref = planes[0] + Border * Step + Border, *rec = planes[1] + Border * Step + Border;
  memset(planes[0], 128, sizeof planes[0]); /* the first picture is predicted from mid-grey */

  clock_t coding = 0;
  double psnrSum = 0;
  for (int t = 0; t < Frames; t++) {
    generate(src, t);
    const clock_t start = clock();
    int levels = 0;
    for (int y = 0; y < Height; y += 16) {
      for (int x = 0; x < Width; x += 16) {
        MotionVector* mv = &mvs[(y / 16) * MbColumns + x / 16];
        *mv = search(src, ref, x, y);
        levels += code_macroblock(src, ref, rec, x, y, *mv, coded);
      }
    }
    deblock(rec, coded, mvs);
    CHECK(zeliExpandPlane_H264_8u_C1R(rec, Width, Height, Step, Border, ZelExpandFrame));
    coding += clock() - start;

    const double quality = psnr(src, rec);
    psnrSum += quality;
    const MotionVector centre = mvs[(MbRows / 2) * MbColumns + MbColumns / 2];
    printf("picture %2d  PSNR %5.2f dB  %6d nonzero levels  vector of the centre macroblock (%d, %d)/4\n", t, quality,
           levels, centre.x, centre.y);
    uint8_t* swap = ref;
    ref = rec, rec = swap;
  }

  const double seconds = (double)coding / CLOCKS_PER_SEC;
  printf("%d pictures of %dx%d at QP %d: mean PSNR %.2f dB\n", Frames, Width, Height, Qp, psnrSum / Frames);
  printf("%.0f pictures/s, %.0f macroblocks/s (search, transform, reconstruction, deblocking; one thread)\n",
         Frames / seconds, Frames * MbRows * MbColumns / seconds);
  return 0;
}
