#ifndef QUILLMARK_MARKING_SEAMS_H_
#define QUILLMARK_MARKING_SEAMS_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "marking/tokens.h"

namespace quillmark {

/// The seam between two neighbouring tokens: the last two punctuation bytes
/// of `left` and the first of `right` (0 where there is none), so «1997).»
/// before «Self-efficacy» and «Smith,» before «J.» are seams of their own.
std::uint32_t SeamOf(std::string_view left, std::string_view right);

/// The tagger's transitions depend on the seam they cross, in a few classes
/// by what ends the left token: nothing (class 0, also the line start),
/// «,», «.,», «.», «:», «;», «)», «).», «),», «):», a closing quotation
/// mark, «&», a dash, other punctuation.
inline constexpr int kSeamClasses = 14;

/// The class of a seam (SeamOf's).
std::uint8_t SeamClassOf(std::uint32_t seam);

/// `classes[t]` is the class of the seam before token t (0 for the first).
void FindSeamClasses(std::string_view line, const std::vector<Token>& tokens,
                     std::vector<std::uint8_t>& classes);

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_SEAMS_H_
