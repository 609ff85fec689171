// Positions in a reference line that the corrections and the marker plan
// look for: a DOI's prefix, runs of digits, a year, a text in either letter
// case, the start of a web address.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "marking/marker_detail.h"

namespace quillmark::marker_detail {

// The position of «10.» followed by four digits and a slash (a DOI's
// prefix) in `text`, or npos.
std::size_t DoiPrefix(std::string_view text) {
  for (std::size_t i = text.find("10."); i != std::string_view::npos; i = text.find("10.", i + 1)) {
    std::size_t j = i + 3;
    while (j < text.size() && IsDigit(text[j])) ++j;
    if (j - i - 3 >= 4 && j < text.size() && text[j] == '/') return i;
  }
  return std::string_view::npos;
}

// Runs of digits in [begin, end) of the line, as [begin, end) pairs.
std::vector<std::pair<std::size_t, std::size_t>> DigitRuns(std::string_view line, std::size_t begin,
                                                           std::size_t end) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  std::size_t i = begin;
  while (i < end) {
    if (!IsDigit(line[i])) {
      ++i;
      continue;
    }
    const std::size_t b = i;
    while (i < end && IsDigit(line[i])) ++i;
    runs.emplace_back(b, i);
  }
  return runs;
}

// The first run of exactly four digits from 1455 to 2099 in [begin, end).
std::size_t YearAt(std::string_view line, std::size_t begin, std::size_t end) {
  for (const auto& [b, e] : DigitRuns(line, begin, end)) {
    if (e - b != 4) continue;
    const int v = (line[b] - '0') * 1000 + (line[b + 1] - '0') * 100 + (line[b + 2] - '0') * 10 +
                  (line[b + 3] - '0');
    if (v >= 1455 && v <= 2099) return b;
  }
  return std::string_view::npos;
}

// The first position of `what` (in capitals) in `line`, the letter case of
// `line` aside, or npos.
std::size_t FindUpper(std::string_view line, std::string_view what) {
  if (what.empty() || what.size() > line.size()) return std::string_view::npos;
  const char first = what.front();
  // Eight bytes at a time, those with no byte that may begin `what` are
  // passed over: b & 0xDF == first where the xor below has a zero byte.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  const std::uint64_t firsts = kOnes * static_cast<unsigned char>(first);
  for (std::size_t i = 0; i + what.size() <= line.size(); ++i) {
    if (i % 8 == 0 && i + 8 <= line.size()) {
      std::uint64_t bytes;
      std::memcpy(&bytes, line.data() + i, sizeof bytes);
      const std::uint64_t x = (bytes & (kOnes * 0xDF)) ^ firsts;
      if (((x - kOnes) & ~x & (kOnes * 0x80)) == 0) {
        i += 7;
        continue;
      }
    }
    if ((line[i] & '\xDF') != first) continue;  // neither the capital nor the small letter
    std::size_t k = 1;
    while (k < what.size()) {
      char c = line[i + k];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (c != what[k]) break;
      ++k;
    }
    if (k == what.size()) return i;
  }
  return std::string_view::npos;
}

// Where the web address in a URL field's text begins: the scheme before its
// «://», or a word that begins with «www.»; npos when there is none.
std::size_t AddressStart(std::string_view text) {
  std::size_t at = text.find("://");
  if (at == std::string_view::npos) {
    at = FindUpper(text, "WWW.");
    if (at == std::string_view::npos || (at > 0 && text[at - 1] != ' ')) {
      return std::string_view::npos;
    }
    return at;
  }
  const auto scheme = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '.' || c == '-';
  };
  while (at > 0 && scheme(text[at - 1])) --at;
  return at;
}

}  // namespace quillmark::marker_detail
