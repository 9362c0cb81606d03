/* zelvc: stateless video-codec building blocks. Include this header for all of them. */
#ifndef ZELVC_H
#define ZELVC_H

#include "avs.h"
#include "dv.h"
#include "frame.h"
#include "general.h"
#include "h264_inter.h"
#include "h264_residual.h"
#include "mpeg12.h"
#include "mpeg4.h"
#include "types.h"
#include "vc1.h"
#include "vlc.h"

#endif
