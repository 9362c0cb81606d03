/* H.264 residual coding and macroblock reconstruction: CAVLC, Exp-Golomb, transforms, quantisation, intra prediction.
 */
#ifndef ZELVC_H264_RESIDUAL_H
#define ZELVC_H264_RESIDUAL_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ==== CAVLC and Exp-Golomb coding, forward transforms and quantisation ==== */

/* ==== Inverse transforms, intra prediction and macroblock reconstruction ==== */

#ifdef __cplusplus
}
#endif

#endif
