/* AVS: block decoding, reconstruction, deblocking, luma interpolation and weighted prediction. */
#ifndef ZELVC_AVS_H
#define ZELVC_AVS_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
