/** @file
 * The version of the libveq headers a program was compiled with.
 *
 * The library's own version at run time is veq_version() (C) or
 * veq::Version() (C++); a program may compare the two. The promise that
 * the major version carries is written in docs/sdk.md ("What a version
 * promises"): a program built against major N runs with every later N.x.
 */
#ifndef VEQ_VERSION_H_
#define VEQ_VERSION_H_

/** Moves with a change that breaks callers (and the soname with it). */
#define VEQ_VERSION_MAJOR 1
/** Moves when something is added. */
#define VEQ_VERSION_MINOR 2
/** Moves with a fix that changes no promise. */
#define VEQ_VERSION_PATCH 0
/** "1.2.0" */
#define VEQ_VERSION_STRING "1.2.0"
/** major * 1000000 + minor * 1000 + patch: 1002000 for 1.2.0. */
#define VEQ_VERSION_NUMBER \
  (VEQ_VERSION_MAJOR * 1000000 + VEQ_VERSION_MINOR * 1000 + VEQ_VERSION_PATCH)

#endif /* VEQ_VERSION_H_ */
