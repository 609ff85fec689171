#ifndef QUILLMARK_MARKING_FEATURE_IDS_H_
#define QUILLMARK_MARKING_FEATURE_IDS_H_

// The ids of the marker's features: a kind and a value hashed together. The
// model is keyed on these ids, so a kind's number and the hash of its values
// stay as they are; marking/features.cpp computes which features a token has.

#include <cstdint>
#include <string_view>

namespace quillmark::feature_ids {

// Kinds of features; each kind's id goes into its hash, so equal values of
// different kinds never meet.
enum FeatureKind : unsigned char {
  kBias = 1,
  kWord,
  kPrefix,
  kSuffix,
  kShape,
  kFlags,
  kYearToken,
  kPosition,
  kRelative,
  kPrevWord,
  kNextWord,
  kPrevShape,
  kNextShape,
  kPrevLast,
  kNextFirst,
  kYearSide,
  kYearSideShape,
  kQuoted,
  kBracketed,
  kSegment,
  kWordClass,
  kPrevClass,
  kNextClass,
  kPrevWordPair,
  kNextWordPair,
  kFromEnd,
  kAfterIn,
  kLineCue,
  kEdgeBytes,
  kPrevLastShape,
  kKindBias,
  kKindWordUnused,  // the line's words, left out: they memorised training lines
  kKindShape,
  kKindCue,
  kQuoteEdge,
  kAfterQuote,
  kJournalRun,
  kJournalPlace,
  kJournalAbbreviatedWord,
  kJournalAfter,
  kKindJournal,
  kCapitalRun,
  kQuoteYearSide,
  kDictionary,
  kDictionaryShape,
  kSeamShape,
};

inline constexpr std::uint64_t kFnvOffset = 1469598103934665603ULL;
inline constexpr std::uint64_t kFnvPrime = 1099511628211ULL;

inline std::uint64_t Hash(FeatureKind kind, std::string_view value) {
  std::uint64_t h = kFnvOffset;
  h = (h ^ kind) * kFnvPrime;
  for (unsigned char c : value) h = (h ^ c) * kFnvPrime;
  return h;
}

inline std::uint64_t Hash(FeatureKind kind, int value) {
  std::uint64_t h = kFnvOffset;
  h = (h ^ kind) * kFnvPrime;
  const auto v = static_cast<std::uint32_t>(value);
  // A value of one byte: its three zero bytes only multiply by the prime.
  if (v < 256) return (h ^ v) * (kFnvPrime * kFnvPrime * kFnvPrime * kFnvPrime);
  for (int shift = 0; shift < 32; shift += 8) h = (h ^ ((v >> shift) & 0xFF)) * kFnvPrime;
  return h;
}

inline std::uint64_t Hash(FeatureKind kind, int a, std::string_view value) {
  std::uint64_t h = Hash(kind, a);
  h = (h ^ 0xFF) * kFnvPrime;
  for (unsigned char c : value) h = (h ^ c) * kFnvPrime;
  return h;
}

// Hash(kind, a, first + "|" + second), without building the joined text.
inline std::uint64_t Hash(FeatureKind kind, int a, std::string_view first,
                          std::string_view second) {
  std::uint64_t h = Hash(kind, a, first);
  h = (h ^ static_cast<unsigned char>('|')) * kFnvPrime;
  for (unsigned char c : second) h = (h ^ c) * kFnvPrime;
  return h;
}

}  // namespace quillmark::feature_ids

#endif  // QUILLMARK_MARKING_FEATURE_IDS_H_
