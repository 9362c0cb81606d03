/* VC-1: transforms, quantisation, interpolation, range mapping, overlap smoothing and deblocking. */
#ifndef ZELVC_VC1_H
#define ZELVC_VC1_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
