#include "engine/typed_line.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "parsing/reference_record.h"
#include "parsing/text.h"

namespace quillmark {

namespace {

// Words are cut at blanks and ASCII punctuation; "?" stands for a letter
// that Windows-1252 lacks.
bool IsSeparator(char c) {
  return static_cast<unsigned char>(c) < 0x80 && !IsAsciiLetterOrDigit(c) && c != '?';
}

// A byte written as it stands where no typed character accounts for it:
// ASCII but "?", which stands for any character that Windows-1252 lacks.
bool ReadsAsTyped(char c) { return static_cast<unsigned char>(c) < 0x80 && c != '?'; }

bool IsFieldLetter(char c) {
  c = UpperAscii(c);
  return c >= 'A' && c <= 'Z' && SlotOf(c) != 0;
}

// Runs of non-separators in [begin, end) of `text`, as [begin, end) pairs.
std::vector<std::pair<std::size_t, std::size_t>> Words(std::string_view text, std::size_t begin,
                                                       std::size_t end) {
  std::vector<std::pair<std::size_t, std::size_t>> words;
  std::size_t i = begin;
  while (i < end) {
    if (IsSeparator(text[i])) {
      ++i;
      continue;
    }
    const std::size_t b = i;
    while (i < end && !IsSeparator(text[i])) ++i;
    words.emplace_back(b, i);
  }
  return words;
}

}  // namespace

std::size_t TypedLine::ReadLength(std::string_view typed, TextEncoding encoding) {
  std::size_t length = 0;
  std::size_t at = 0;
  while (at < typed.size()) {
    const TypedCharacter c = ReadTypedCharacter(typed.substr(at), encoding);
    at += c.length;
    if (!(c.count == 1 && c.bytes[0] == '\r')) length += c.count;
  }
  return length;
}

void TypedLine::Assign(std::string_view typed, TextEncoding encoding) {
  typed_.assign(typed);
  encoding_ = encoding;
  read_.clear();
  begins_.clear();
  ends_.clear();
  unmappable_ = 0;
  std::size_t at = 0;
  while (at < typed_.size()) {
    const TypedCharacter c = ReadTypedCharacter(std::string_view(typed_).substr(at), encoding);
    const std::size_t begin = at;
    at += c.length;
    if (c.unmappable) ++unmappable_;
    if (c.count == 1 && c.bytes[0] == '\r') continue;  // as LineReader drops it
    for (std::size_t k = 0; k < c.count; ++k) {
      read_ += c.bytes[k];
      begins_.push_back(begin);
      ends_.push_back(at);
    }
  }
}

void TypedLine::Starts(std::vector<std::size_t>& starts) const {
  starts.clear();
  for (std::size_t i = 0; i < read_.size(); ++i) starts.push_back(i == 0 ? 0 : ends_[i - 1]);
  starts.push_back(read_.empty() ? 0 : ends_.back());
}

std::string_view TypedLine::TypedSpan(std::size_t i) const {
  // A ligature's letters after its first end where it ends: they add none.
  const std::size_t from = i == 0 ? 0 : ends_[i - 1];
  return std::string_view(typed_).substr(from, ends_[i] - from);
}

std::string_view TypedLine::OwnSpan(std::size_t i) const {
  return std::string_view(typed_).substr(begins_[i], ends_[i] - begins_[i]);
}

void TypedLine::AppendStretch(std::string_view stretch, std::size_t read_begin,
                              std::size_t read_end, std::size_t& marker, std::string& out) {
  // The stretch's words that read() holds in [read_begin, read_end), each
  // typed word used once, in order.
  const auto read_words = Words(read_, read_begin, read_end);
  const auto stretch_words = Words(stretch, 0, stretch.size());
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_text;
  for (std::size_t w = read_words.size(); w-- > 0;) {
    const auto [b, e] = read_words[w];
    by_text[std::string_view(read_).substr(b, e - b)].push_back(w);
  }
  std::vector<bool> taken(read_words.size(), false);
  std::vector<std::size_t> match(stretch_words.size(), read_words.size());
  for (std::size_t w = 0; w < stretch_words.size(); ++w) {
    const auto [b, e] = stretch_words[w];
    auto found = by_text.find(stretch.substr(b, e - b));
    if (found == by_text.end() || found->second.empty()) continue;
    match[w] = found->second.back();
    found->second.pop_back();
    taken[match[w]] = true;
  }
  // Where each byte first stands in the stretch of read(), for characters
  // that no word accounts for.
  std::array<std::size_t, 256> first_at;
  first_at.fill(read_end);
  for (std::size_t i = read_end; i-- > read_begin;) {
    first_at[static_cast<unsigned char>(read_[i])] = i;
  }

  std::size_t w = 0;
  std::size_t source_word = read_words.size();  // the typed word an unmatched word comes from
  std::size_t cursor = 0;                       // the next character of it
  std::size_t last_word_end = 0;                // of the last word written anew
  for (std::size_t k = 0; k < stretch.size(); ++k) {
    AppendMarkers(read_begin + k, marker, out);
    if (k == 0 && read_begin < read_end) {
      // What yields nothing before the stretch stays before it.
      const std::size_t gap_from = read_begin == 0 ? 0 : ends_[read_begin - 1];
      out.append(std::string_view(typed_).substr(gap_from, begins_[read_begin] - gap_from));
    }
    while (w < stretch_words.size() && stretch_words[w].second <= k) ++w;
    const bool in_word = w < stretch_words.size() && stretch_words[w].first <= k;
    const char c = stretch[k];
    if (in_word && match[w] < read_words.size()) {
      const std::size_t i = read_words[match[w]].first + (k - stretch_words[w].first);
      out.append(k == stretch_words[w].first ? OwnSpan(i) : TypedSpan(i));
      continue;
    }
    if (in_word && k == stretch_words[w].first) {
      // A word written anew (initials) comes from the first typed word left
      // over that begins with its character; one joined to the last by
      // punctuation alone («A.Ś.») goes on in the same typed word.
      const std::string_view between = stretch.substr(last_word_end, k - last_word_end);
      const bool joined =
          k > 0 && last_word_end > 0 && between.find_first_of(" ,;") == std::string_view::npos;
      if (!joined || source_word == read_words.size()) {
        source_word = read_words.size();
        for (std::size_t r = 0; r < read_words.size(); ++r) {
          if (!taken[r] && read_[read_words[r].first] == c) {
            source_word = r;
            taken[r] = true;
            break;
          }
        }
        cursor = source_word < read_words.size() ? read_words[source_word].first : 0;
      }
      last_word_end = stretch_words[w].second;
    }
    std::size_t from = read_end;
    if (in_word && source_word < read_words.size()) {
      for (std::size_t i = cursor; i < read_words[source_word].second; ++i) {
        if (read_[i] == c) {
          from = i;
          cursor = i + 1;
          break;
        }
      }
    }
    if (ReadsAsTyped(c)) {
      out += c;
    } else if (from < read_end) {
      out.append(OwnSpan(from));
    } else if (first_at[static_cast<unsigned char>(c)] < read_end) {
      out.append(OwnSpan(first_at[static_cast<unsigned char>(c)]));
    } else {
      AppendAsTyped(std::string_view(&stretch[k], 1), encoding_, out);
    }
  }
}

void TypedLine::AppendMarked(std::string_view marked, std::string& out) {
  // 1. The markers, and what `marked` holds besides them.
  stripped_.clear();
  marker_at_.clear();
  markers_.clear();
  for (std::size_t j = 0; j < marked.size(); ++j) {
    if (marked[j] == '*' && j + 1 < marked.size() && IsFieldLetter(marked[j + 1])) {
      marker_at_.push_back(stripped_.size());
      markers_ += marked[++j];
      continue;
    }
    stripped_ += marked[j];
  }

  // 2. The stretch where that differs from read(), widened to whole words.
  const std::string_view s = stripped_;
  const std::size_t n = read_.size();
  const std::size_t m = s.size();
  std::size_t prefix = 0;
  while (prefix < std::min(n, m) && read_[prefix] == s[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < std::min(n, m) - prefix && read_[n - 1 - suffix] == s[m - 1 - suffix]) ++suffix;
  if (prefix < n || prefix < m) {
    auto inside_word = [](std::string_view text, std::size_t at) {
      return at < text.size() && !IsSeparator(text[at]);
    };
    while (prefix > 0 && !IsSeparator(read_[prefix - 1]) &&
           (inside_word(read_, prefix) || inside_word(s, prefix))) {
      --prefix;
    }
    while (suffix > 0 && !IsSeparator(read_[n - suffix]) &&
           ((n - suffix > prefix && !IsSeparator(read_[n - suffix - 1])) ||
            (m - suffix > prefix && !IsSeparator(s[m - suffix - 1])))) {
      --suffix;
    }
  }

  // 3. The typed line: the same text as typed before and after the stretch.
  std::size_t marker = 0;
  for (std::size_t k = 0; k < prefix; ++k) {
    AppendMarkers(k, marker, out);
    out.append(TypedSpan(k));
  }
  AppendStretch(s.substr(prefix, m - suffix - prefix), prefix, n - suffix, marker, out);
  for (std::size_t k = m - suffix; k < m; ++k) {
    AppendMarkers(k, marker, out);
    out.append(TypedSpan(k - m + n));
  }
  AppendMarkers(m, marker, out);
  const std::size_t tail_from = n == 0 ? 0 : ends_[n - 1];
  out.append(std::string_view(typed_).substr(tail_from));
}

void TypedLine::AppendMarkers(std::size_t at, std::size_t& marker, std::string& out) const {
  for (; marker < marker_at_.size() && marker_at_[marker] == at; ++marker) {
    out += '*';
    out += markers_[marker];
  }
}

}  // namespace quillmark
