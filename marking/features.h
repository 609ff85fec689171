#ifndef QUILLMARK_MARKING_FEATURES_H_
#define QUILLMARK_MARKING_FEATURES_H_

#include <array>
#include <cstddef>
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
  /// The tokens' texts, when `ids` holds only the features of each token's
  /// place (ComputePlaceFeatures): those of the texts alone (TextFeatures)
  /// are left to the tagger, which finds their weights once per text.
  std::vector<std::string_view> texts;
  /// With `texts`: the place features of one small value each (a position,
  /// a side, a count) as codes below kPlaceCodeCount, token i's from
  /// codes[code_offsets[i]] to codes[code_offsets[i + 1] - 1]; the feature of
  /// a code is PlaceCodeId(code).
  std::vector<std::uint16_t> codes;
  std::vector<std::uint32_t> code_offsets;
};

/// The number of codes of place features.
inline constexpr std::size_t kPlaceCodeCount = 64 * 128;

/// The feature id of a code of LineFeatures::codes.
std::uint64_t PlaceCodeId(std::uint16_t code);

/// The features a token's text gives by itself: its own (its word, affixes,
/// shape, character facts, word class, dictionary facts), those it gives the
/// token after it (as that one's previous token) and the token before it.
struct TextFeatures {
  std::array<std::uint64_t, 24> own;
  std::array<std::uint64_t, 12> of_previous;
  std::array<std::uint64_t, 12> of_next;
  std::size_t own_count = 0;
  std::size_t of_previous_count = 0;
  std::size_t of_next_count = 0;
};

/// Computes the features of `tokens` of `line`: the token's own word, shape,
/// affixes, punctuation and digits; its position in the line and relative to
/// the first year; its neighbours' words and shapes; word lists (months,
/// editor and page words, publisher words).
void ComputeFeatures(std::string_view line, const std::vector<Token>& tokens,
                     LineFeatures& features);

/// The features of `tokens` of `line` less those of the tokens' texts alone:
/// a token's ComputeFeatures are its ids here with its ComputeTextFeatures
/// own, the previous token's of_previous and the next token's of_next (the
/// ComputeEdgeFeatures at the line's ends). Sets `features.texts`.
void ComputePlaceFeatures(std::string_view line, const std::vector<Token>& tokens,
                          LineFeatures& features);

/// The features of one token's text alone (not empty).
void ComputeTextFeatures(std::string_view text, TextFeatures& features);

/// The features the line's start gives its first token (of_previous) and its
/// end the last token (of_next); own is empty.
void ComputeEdgeFeatures(TextFeatures& features);

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_FEATURES_H_
