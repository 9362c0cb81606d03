/* Generic variable-length coding: code tables built from code lists, the decoders that walk them, the run-level encode
 * table and the block writers. */
#ifndef ZELVC_VLC_H
#define ZELVC_VLC_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
