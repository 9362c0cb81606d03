/* MPEG-1 and MPEG-2: block decoding and reconstruction, the transposed inverse DCT, quantisation and the MC family of
 * motion compensation. */
#ifndef ZELVC_MPEG12_H
#define ZELVC_MPEG12_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
