/*
 * The public C interface of libTidewellEngine: terminal handles, options, input and output,
 * window requests, the session log, processes on pseudo-terminals and key validation.
 */
#ifndef TIDEWELL_KX_H
#define TIDEWELL_KX_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KX_BUILDING_ENGINE)
#define KX_API __attribute__((visibility("default")))
#else
#define KX_API
#endif

#ifdef __cplusplus
}
#endif

#endif
