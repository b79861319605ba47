// The one way a plug-in exports a symbol: C linkage and default visibility.
// Everything else in a plug-in stays hidden, so that the copies of the host
// binding in several plug-ins of one process never meet.
#pragma once

#define QUOR_EXPORT extern "C" __attribute__((visibility("default")))
