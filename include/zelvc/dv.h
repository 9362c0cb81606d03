/* DV and DV100: segment decoding, dequantisation and weighting, the 2-4-8 transforms and conversion to packed 4:2:2. */
#ifndef ZELVC_DV_H
#define ZELVC_DV_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
