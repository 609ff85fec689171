#include "parsing/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "parsing/number_rule.h"

namespace quillmark {

namespace {

// A four-byte window can reach 1455..2099 by the number rule only as four
// decimal digits starting with 1 or 2, or as "$", "x" or "X" and three hex
// digits; a leading blank, a sign, "0" or "0x" leaves at most three digits.
// The prefilter skips the other windows without changing the result.
bool IsYearWindow(std::string_view window) {
  const char first = window[0];
  if (first != '1' && first != '2' && first != '$' && first != 'x' && first != 'X') return false;
  std::int32_t value = 0;
  return ConvertNumber(window, value) && value > 1454 && value < 2100;
}

// How often a byte is to be expected in reference text, higher is more
// often: blanks and lower-case letters lead, punctuation is rare.
constexpr std::array<unsigned char, 256> MakeByteFrequencies() {
  std::array<unsigned char, 256> rank{};
  for (int c = 'A'; c <= 'Z'; ++c) rank[static_cast<std::size_t>(c)] = 20;
  for (int c = '0'; c <= '9'; ++c) rank[static_cast<std::size_t>(c)] = 30;
  // Lower-case letters from the rarest to the most frequent in English.
  constexpr std::string_view kLower = "zqxjkvbpygfwmucldrhsnioate";
  for (std::size_t i = 0; i < kLower.size(); ++i) {
    rank[static_cast<unsigned char>(kLower[i])] = static_cast<unsigned char>(40 + i * 8);
  }
  rank[' '] = 255;
  rank['.'] = 15;
  rank[','] = 15;
  return rank;
}
constexpr std::array<unsigned char, 256> kByteFrequencies = MakeByteFrequencies();

// 0-based index of the first occurrence of `search` in `text` at or after
// `start`, or npos: the result of std::string_view::find. The candidates are
// visited by the position of the byte of `search` expected least often,
// from left to right, so the first full match is the leftmost occurrence;
// a search text beginning with a blank thus does not stop at every word.
std::size_t FindBytes(std::string_view text, std::string_view search, std::size_t start) {
  const std::size_t n = search.size();
  if (n == 0 || start > text.size() || text.size() - start < n) return std::string_view::npos;
  std::size_t anchor = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (kByteFrequencies[static_cast<unsigned char>(search[i])] <
        kByteFrequencies[static_cast<unsigned char>(search[anchor])]) {
      anchor = i;
    }
  }
  const char* const base = text.data();
  const char* scan = base + start + anchor;
  const char* const last = base + (text.size() - n) + anchor;  // the last possible anchor
  while (scan <= last) {
    const void* hit = std::memchr(scan, search[anchor], static_cast<std::size_t>(last - scan) + 1);
    if (hit == nullptr) break;
    const char* const candidate = static_cast<const char*>(hit) - anchor;
    if (std::memcmp(candidate, search.data(), n) == 0) {
      return static_cast<std::size_t>(candidate - base);
    }
    scan = static_cast<const char*>(hit) + 1;
  }
  return std::string_view::npos;
}

// std::string_view::find for a search text of one or two bytes, the markers
// ("*J") and the asterisk: memchr skips to each candidate first byte, left to
// right, and the second byte is compared in place, so the first candidate
// that matches is the leftmost occurrence, as with find, whose loop tests
// every byte. REQUIRES: 1 <= |search| <= 2.
std::size_t FindShort(std::string_view text, std::string_view search, std::size_t start) {
  const std::size_t n = search.size();
  if (start > text.size() || text.size() - start < n) return std::string_view::npos;
  const char* const base = text.data();
  const char* scan = base + start;
  const char* const last = base + (text.size() - n);  // the last possible start
  while (scan <= last) {
    const void* hit = std::memchr(scan, search[0], static_cast<std::size_t>(last - scan) + 1);
    if (hit == nullptr) break;
    const char* const candidate = static_cast<const char*>(hit);
    if (n == 1 || candidate[1] == search[1]) return static_cast<std::size_t>(candidate - base);
    scan = candidate + 1;
  }
  return std::string_view::npos;
}

}  // namespace

Pos Find(std::string_view text, std::string_view search, Pos start) noexcept {
  if (text.empty() || search.empty()) return 0;
  if (start < 1) start = 1;
  if (start > Len(text)) return 0;
  const std::size_t p = search.size() <= 2
                            ? FindShort(text, search, static_cast<std::size_t>(start - 1))
                            : text.find(search, static_cast<std::size_t>(start - 1));
  return p == std::string_view::npos ? 0 : static_cast<Pos>(p) + 1;
}

void SetCharAt(std::string& s, Pos pos, char c) noexcept {
  if (pos >= 1 && pos <= Len(s)) s[static_cast<std::size_t>(pos - 1)] = c;
}

void InsertAt(std::string& s, Pos pos, std::string_view what) {
  if (pos < 1) pos = 1;
  if (pos > Len(s)) {
    s.append(what);
  } else {
    s.insert(static_cast<std::size_t>(pos - 1), what);
  }
}

void DeleteAt(std::string& s, Pos pos, Pos count) noexcept {
  if (pos < 1 || pos > Len(s) || count <= 0) return;
  s.erase(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(count));
}

void Trim(std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsControlOrBlank(text[begin])) ++begin;
  while (end > begin && IsControlOrBlank(text[end - 1])) --end;
  if (end < text.size()) text.resize(end);
  if (begin > 0) text.erase(0, begin);
}

void TrimRight(std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && IsControlOrBlank(text[end - 1])) --end;
  text.resize(end);
}

void ReplaceAll(std::string& text, std::string_view search, std::string_view replacement) {
  if (text.empty() || search.empty()) return;
  std::size_t found = FindBytes(text, search, 0);
  if (found == std::string::npos) return;

  // The changed text is `out` followed by the bytes of `text` from `cursor`
  // on; it is built once, from left to right, instead of being rebuilt at
  // every occurrence. `from` is where the next search in the changed text
  // starts. A search from its beginning would find the same occurrence: the
  // text before `from` holds none (see below).
  const std::size_t n = search.size();
  const bool finds_itself = replacement.find(search) != std::string_view::npos;
  // A scratch text reused from call to call; it trades buffers with `text`
  // at the end, so neither allocates once their capacity has grown.
  thread_local std::string out;
  out.clear();
  out.reserve(text.size());
  out.append(text, 0, found);
  std::size_t cursor = found;
  std::size_t from = found;
  std::size_t next = found;  // an occurrence in `text` already found, or npos
  const auto byte_at = [&](std::size_t k) {
    return k < out.size() ? out[k] : text[cursor + (k - out.size())];
  };
  const auto matches_at = [&](std::size_t k) {
    if (k + n > out.size() + (text.size() - cursor)) return false;
    for (std::size_t i = 0; i < n; ++i) {
      if (byte_at(k + i) != search[i]) return false;
    }
    return true;
  };
  for (;;) {
    // 1. The first occurrence at or after `from`: among the few bytes of
    // `out` behind `from` (those around the last replacement), else in the
    // untouched rest of `text`.
    std::size_t p = std::string::npos;
    for (std::size_t k = from; k < out.size(); ++k) {
      if (matches_at(k)) {
        p = k;
        break;
      }
    }
    if (p == std::string::npos) {
      const std::size_t q = next != std::string::npos ? next : FindBytes(text, search, cursor);
      next = std::string::npos;
      if (q == std::string::npos) break;
      out.append(text, cursor, q - cursor);
      cursor = q;
      p = out.size();
    }

    // 2. The occurrence becomes the replacement; what followed it stays.
    const std::size_t end = p + n;
    if (end <= out.size()) {
      out.replace(p, n, replacement);
    } else {
      cursor += end - out.size();
      out.resize(p);
      out.append(replacement);
    }

    // 3. The text before p held no occurrence, so a new one (formed with
    // the replacement) cannot start earlier than |search| - 1 bytes before
    // p. A replacement that holds the search text would be found again
    // without end: the search then continues behind it.
    from = finds_itself ? p + replacement.size() : (p + 1 >= n ? p + 1 - n : 0);
  }
  out.append(text, cursor, std::string::npos);
  text.swap(out);
}

Pos FindYear(std::string_view text) {
  const Pos length = Len(text);
  for (Pos i = 1; i + 3 <= length; ++i) {
    if (IsYearWindow(Mid(text, i, 4))) return i;
  }
  return 0;
}

void TrimEdges(std::string& text, bool keep_period) {
  if (text.empty()) return;
  // Front: every leading EdgeChars byte goes.
  std::size_t first = 0;
  while (first < text.size() && kEdgeChars.Contains(text[first])) ++first;
  if (first > 0) text.erase(0, first);
  // Back: b ends on the last byte outside EdgeChars (0 for an empty text).
  const Pos length = Len(text);
  Pos b = length;
  while (b > 1 && kEdgeChars.Contains(CharAt(text, b))) --b;
  if (b < length && keep_period && CharAt(text, b + 1) == '.') ++b;
  text.resize(static_cast<std::size_t>(b));
}

void KeepDigitSpan(std::string& text) {
  if (Len(text) < 2) return;
  Pos first = 0;
  Pos last = 0;
  for (Pos i = 1; i <= Len(text); ++i) {
    if (kDigits.Contains(CharAt(text, i))) {
      if (first == 0) first = i;
      last = i;
    }
  }
  if (first == 0) {
    text.clear();
    return;
  }
  const Pos begin = first == 1 ? 1 : first - 1;
  text = std::string(Mid(text, begin, last - begin + 1));
}

int HasMarker(std::string_view marker, std::string_view line) noexcept {
  return Find(line, marker) > 0 ? 1 : 0;
}

}  // namespace quillmark
