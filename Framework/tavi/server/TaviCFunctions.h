#ifndef FRAMEWORK_TAVI_SERVER_TAVICFUNCTIONS_H
#define FRAMEWORK_TAVI_SERVER_TAVICFUNCTIONS_H

/* The C calling interface between the global instance and debug-protocol
 * plug-ins. A plug-in includes only this header. Messages are complete
 * U64JSON messages given by the address of their first 64-bit word; the
 * callee copies what it keeps. Every function returns 0 or a TaviErrorCode
 * and lets no exception out. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/** A message handler of a plug-in: (its context, the message) -> error code. */
typedef int (*TaviCHandleMessage)(void* context, uint64_t const* message);

/** A channel a plug-in registers: where the global instance delivers the
 * messages addressed to the instances registered through the channel. */
typedef struct TaviCChannelInfo
{
    uint64_t reserved; /**< not read */
    TaviCHandleMessage handleMessage;
    void* context; /**< passed back to handleMessage */
} TaviCChannelInfo;

/** The functions the global instance offers a plug-in. The table lives only
 * during the call of the entry point; the plug-in copies what it needs. The
 * context stays valid while the plug-in is loaded; every function may be
 * called from any thread. */
typedef struct TaviCFunctions
{
    uint64_t reserved; /**< 0 */
    void* context;     /**< first argument of every function below */
    /** Adds a channel; writes its id to *channelId. */
    int (*registerChannel)(void* context, TaviCChannelInfo const* info, uint64_t* channelId);
    /** Unregisters the instances bound to the channel, then removes it. */
    int (*unregisterChannel)(void* context, uint64_t channelId);
    /** Routes a message to its destination instance. */
    int (*handleMessage)(void* context, uint64_t const* message);
    /** Delivers the calling thread's queued messages; only the low byte of
     * waitForMessage counts. */
    int (*processAsyncMessages)(void* context, uint64_t waitForMessage);
} TaviCFunctions;

/** The entry point a plug-in library exports under the name "taviInitPlugin";
 * its result is ignored. */
typedef int (*TaviInitPluginFunction)(TaviCFunctions const* functions);

#ifdef __cplusplus
}
#endif

#endif
