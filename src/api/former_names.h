// The names that libveq 1.0 exported for the reads that have since become
// const member functions. A program built against 1.0 links the non-const
// name ("_ZN3veq5Store5Query..."), the current one is the const name
// ("_ZNK3veq5Store5Query..."); each former name is kept as a second name of
// the same code, so such a program still runs (docs/sdk.md, "What a
// version promises"). A member function's code is the same whether or not
// it is const: `this` comes first either way.
#ifndef KORVAN_API_FORMER_NAMES_H_
#define KORVAN_API_FORMER_NAMES_H_

#include "veq/export.h"

#define VEQ_JOIN_NAME(a, b) a##b

// Exports _ZN<tail> as a second name of _ZNK<tail>, which must be defined
// in the same file. <tail> is the rest of the mangled name after "_ZN".
#define VEQ_FORMER_NON_CONST_NAME(tail)                                          \
  _Pragma("GCC diagnostic push") _Pragma(                                        \
      "GCC diagnostic ignored \"-Wattribute-alias\"") extern "C" VEQ_EXPORT void \
      VEQ_JOIN_NAME(_ZN, tail)() __attribute__((alias("_ZNK" #tail)));           \
  _Pragma("GCC diagnostic pop")

#endif  // KORVAN_API_FORMER_NAMES_H_
