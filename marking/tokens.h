#ifndef QUILLMARK_MARKING_TOKENS_H_
#define QUILLMARK_MARKING_TOKENS_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace quillmark {

/// One token of a line: the bytes [begin, end) (0-based offsets).
struct Token {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

/// Splits `line` at blanks and control bytes (codes 0 to 32) into tokens;
/// the separators belong to no token. Replaces `tokens`.
void Tokenize(std::string_view line, std::vector<Token>& tokens);

/// The bytes of `token` in `line`.
inline std::string_view TokenText(std::string_view line, Token token) {
  return line.substr(token.begin, token.end - token.begin);
}

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_TOKENS_H_
