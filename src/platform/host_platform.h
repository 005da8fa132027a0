// The host platform of the system being built for: platform::HostPlatform,
// HostOptions and Interaction, from posix/ on Linux and windows/ on Windows.
// Programs and the library include this, never a host's own header.
#ifndef KORVAN_PLATFORM_HOST_PLATFORM_H_
#define KORVAN_PLATFORM_HOST_PLATFORM_H_

#ifdef _WIN32
#include "platform/windows/host_platform.h"
#else
#include "platform/posix/host_platform.h"
#endif

#endif  // KORVAN_PLATFORM_HOST_PLATFORM_H_
