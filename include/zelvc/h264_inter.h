/* H.264 inter prediction and deblocking: interpolation, edge replication, averaging, weighting, plane expansion, loop
 * filters. */
#ifndef ZELVC_H264_INTER_H
#define ZELVC_H264_INTER_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
