/** @file
 * The macro that marks a declaration as part of libveq's public surface.
 *
 * The library is built with every symbol hidden; only what carries
 * VEQ_EXPORT (and matches the linker's version script) is exported from
 * libveq.so. A program never needs to define anything to use it.
 */
#ifndef VEQ_EXPORT_H_
#define VEQ_EXPORT_H_

/** @def VEQ_EXPORT
 * Marks a declaration of the public API: exported from the library. */
#if defined(_WIN32)
#if defined(VEQ_STATIC)
#define VEQ_EXPORT
#elif defined(VEQ_BUILDING_LIBRARY)
#define VEQ_EXPORT __declspec(dllexport)
#else
#define VEQ_EXPORT __declspec(dllimport)
#endif
#else
#define VEQ_EXPORT __attribute__((visibility("default")))
#endif

#endif /* VEQ_EXPORT_H_ */
