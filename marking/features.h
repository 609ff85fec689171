#ifndef QUILLMARK_MARKING_FEATURES_H_
#define QUILLMARK_MARKING_FEATURES_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "marking/tokens.h"

namespace quillmark {

/// The features of every token of a line, flattened: the features of token i
/// are ids[offsets[i]] to ids[offsets[i + 1] - 1]. A feature is a 64-bit hash
/// of its kind and value, the same on every machine.
struct LineFeatures {
  std::vector<std::uint64_t> ids;
  std::vector<std::uint32_t> offsets;
  /// Features of the whole line, which weigh the kinds of the reference
  /// (journal article, part of a larger work, whole work).
  std::vector<std::uint64_t> line_ids;
  /// The class of the seam before each token (marking/seams.h), which picks
  /// the transitions into it; empty reads as class 0 everywhere.
  std::vector<std::uint8_t> seams;
};

/// Computes the features of `tokens` of `line`: the token's own word, shape,
/// affixes, punctuation and digits; its position in the line and relative to
/// the first year; its neighbours' words and shapes; word lists (months,
/// editor and page words, publisher words).
void ComputeFeatures(std::string_view line, const std::vector<Token>& tokens,
                     LineFeatures& features);

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_FEATURES_H_
