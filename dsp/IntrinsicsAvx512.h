#pragma once
// <immintrin.h> for the AVX-512 sources, which include this header before any other. GCC 12's
// AVX-512 intrinsics make their undefined vectors by initialising them from themselves, which
// its own -Wuninitialized then reports wherever one is inlined; the report is silenced for the
// intrinsics' header only.

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif
