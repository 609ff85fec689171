#ifndef QUILLMARK_MARKING_SIMD_TARGETS_H_
#define QUILLMARK_MARKING_SIMD_TARGETS_H_

// The marker's hot loops (the tagger's decoding and its emission sums) are
// compiled three times: for any x86-64 processor, with SSE4.1 and with AVX2;
// the one the processor can run is chosen when the program runs. Their parts
// are inlined into each. Not AVX2 on Windows, where the compiler does not
// align the stack for 32-byte values.
#define QUILLMARK_INLINE [[gnu::always_inline]] inline
#if defined(__x86_64__) || defined(__i386__)
#define QUILLMARK_SSE41 1
#if !defined(_WIN32)
#define QUILLMARK_AVX2 1
#endif
#endif

#endif  // QUILLMARK_MARKING_SIMD_TARGETS_H_
