/* MPEG-4 Part 2, H.263 and H.261: coefficient coding, quantisation, prediction, sprite warping, filters and resampling.
 */
#ifndef ZELVC_MPEG4_H
#define ZELVC_MPEG4_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ==== Coefficient coding and quantisation ==== */

/* ==== Prediction, sprite warping, filters and resampling ==== */

#ifdef __cplusplus
}
#endif

#endif
