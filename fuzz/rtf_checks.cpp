// The template and RTF-line targets: a rendered reference, a finished line,
// its balancing and the escaping of source text, each against a direct
// reading of the rules.

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "control/control_file.h"
#include "fuzz/check_detail.h"
#include "fuzz/checks.h"
#include "output/rtf.h"
#include "output/rtf_escape.h"
#include "output/template_render.h"
#include "parsing/reference_record.h"
#include "parsing/text.h"

namespace quillmark::fuzz {

namespace {

// Replaces every occurrence exactly as the rules put it: each search starts
// again at the first byte, and everything behind an occurrence is kept.
// Deliberately plain; quadratic.
// REQUIRES: `replacement` does not contain `search`.
void PlainReplaceAll(std::string& text, std::string_view search, std::string_view replacement) {
  if (text.empty() || search.empty()) return;
  for (;;) {
    const std::size_t p = text.find(search);
    if (p == std::string::npos) return;
    text = text.substr(0, p) + std::string(replacement) + text.substr(p + search.size());
  }
}

// The rendered line read straight from the rules, or false when the selected
// template leaves them (no final "!", shorter than two bytes).
bool RenderByRules(const ReferenceRecord& record, const StyleEntry& entry, std::string& result) {
  const std::string* chosen = nullptr;
  if (!record[kJournal].empty()) {
    chosen = &entry.lines[StyleEntry::kJournalTemplate];
  } else if (!record[kInBook].empty()) {
    chosen = &entry.lines[StyleEntry::kInBookTemplate];
  } else if (!record[kBook].empty()) {
    chosen = &entry.lines[StyleEntry::kBookTemplate];
  } else {
    result = record[kUnsplit] + " *";
    return true;
  }
  const std::string& text = *chosen;
  if (text.size() < 2 || text.back() != '!') return false;
  result.clear();
  std::size_t scan = 0;  // 0-based index of the last "!" taken
  char left_out = 0;     // the separator opening the prefix of the last segment left out
  while (scan + 1 < text.size()) {
    const std::size_t bang = text.find('!', scan + 1);
    const std::string segment = text.substr(scan + 1, bang - scan);  // "!" included
    scan = bang;
    const std::size_t star = segment.find('*');
    const std::size_t letter = star == std::string::npos ? 0 : star + 1;  // 0-based
    const std::string& value = record[SlotOf(segment[letter])];
    const std::string prefix = segment.substr(0, letter == 0 ? 0 : letter - 1);
    if (value.empty()) {
      // A left-out field passes the separator its prefix opens with to the
      // next field rendered behind a lone blank.
      if (!prefix.empty() && std::string_view(".,;:").find(prefix[0]) != std::string_view::npos) {
        left_out = prefix[0];
      }
      continue;
    }
    if (left_out != 0 && prefix == " ") result += left_out;
    left_out = 0;
    // A segment whose field letter is its own "!" has no emphasis and no suffix.
    const char code = letter + 1 < segment.size() ? segment[letter + 1] : '!';
    const std::size_t suffix_from = letter + 1 + (code == 'b' || code == 'i');
    const std::string suffix = suffix_from + 1 <= segment.size()
                                   ? segment.substr(suffix_from, segment.size() - 1 - suffix_from)
                                   : std::string();
    // Before a URL a prefix ending in "http:" is dropped for a URL with its
    // scheme and followed by "//" for one that begins with a letter or digit
    // and has no ":" before its first "/".
    std::string lower_prefix = prefix;
    for (char& c : lower_prefix) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (SlotOf(segment[letter]) == kUrl && lower_prefix.ends_with("http:")) {
      std::size_t k = 0;
      const auto letter_at = [&](std::size_t i) {
        return i < value.size() && std::isalpha(static_cast<unsigned char>(value[i])) != 0;
      };
      bool scheme = letter_at(0);
      if (scheme) {
        k = 1;
        while (k < value.size() && (std::isalnum(static_cast<unsigned char>(value[k])) != 0 ||
                                    value[k] == '+' || value[k] == '.' || value[k] == '-')) {
          ++k;
        }
        scheme = value.compare(k, 3, "://") == 0;
      }
      if (scheme) {
        result += prefix.substr(0, prefix.size() - 5);
      } else {
        result += prefix;
        const std::string host = value.substr(0, value.find('/'));
        if (!value.empty() && std::isalnum(static_cast<unsigned char>(value[0])) != 0 &&
            host.find(':') == std::string::npos) {
          result += "//";
        }
      }
    } else {
      result += prefix;
    }
    // A journal or larger work beginning «in » or «in:» takes a capital
    // where the text before it (closing quotes and blanks aside) ends a
    // sentence or is empty.
    std::string shown = value;
    const int slot = SlotOf(segment[letter]);
    if ((slot == kJournal || slot == kInBook) &&
        (shown.rfind("in ", 0) == 0 || shown.rfind("in:", 0) == 0)) {
      std::string before = result;
      while (!before.empty() &&
             std::string_view(" \"'\x92\x94").find(before.back()) != std::string_view::npos) {
        before.pop_back();
      }
      if (before.empty() || before.back() == '.' || before.back() == '?' || before.back() == '!') {
        shown[0] = 'I';
      }
    }
    // One beginning «In » or «In:» goes on in small letters behind a comma
    // (closing quotes and blanks aside).
    if ((slot == kJournal || slot == kInBook) &&
        (shown.rfind("In ", 0) == 0 || shown.rfind("In:", 0) == 0)) {
      std::string before = result;
      while (!before.empty() &&
             std::string_view(" \"'\x92\x94").find(before.back()) != std::string_view::npos) {
        before.pop_back();
      }
      if (!before.empty() && before.back() == ',') shown[0] = 'i';
    }
    if (code == 'b') {
      result += "\\b " + shown + "\\b0 ";
    } else if (code == 'i') {
      result += "\\i " + shown + "\\i0 ";
    } else {
      result += shown;
    }
    result += suffix;
  }
  result += '.';
  return true;
}

// The line finished straight from the rules. Its tables are written out here
// again on purpose: the oracle shares nothing with the code it checks.
void FinishByRules(std::string& line) {
  static constexpr std::array<std::array<std::string_view, 2>, 12> kCleanUp{{
      {".. ", ". "},
      {"..,", ".,"},
      {"..;", ".;"},
      {"..:", ".:"},
      {". .", "."},
      {",,", ","},
      {" .", "."},
      {" ,", ","},
      {":,", ","},
      {":.", "."},
      {":;", ";"},
      {";.", "."},
  }};
  static constexpr std::array<std::array<std::string_view, 2>, 12> kEscapes{{
      {"#x", "*"},
      {"#N", "#"},
      {"#-", "\\endash "},
      {"#A", "\\'c4"},
      {"#O", "\\'d6"},
      {"#U", "\\'dc"},
      {"#a", "\\'e4"},
      {"#o", "\\'f6"},
      {"#u", "\\'fc"},
      {"#<", "\\sub "},
      {"#>", "\\super "},
      {"#=", "\\nosupersub "},
  }};
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& pair : kCleanUp) PlainReplaceAll(line, pair[0], pair[1]);
    // Behind "?" or "!", also across "\i0" and "\b0", a "." or "," goes; behind
    // a control word it turns into the blank that ends the word.
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '?' && line[i] != '!') continue;
      std::size_t j = i + 1;
      while (line.substr(j, 3) == "\\i0" || line.substr(j, 3) == "\\b0") j += 3;
      if (j < line.size() && (line[j] == '.' || line[j] == ',')) {
        if (j == i + 1) {
          line.erase(j, 1);
        } else {
          line[j] = ' ';
        }
      }
    }
    // Behind "." and at least one "\i0" or "\b0", a "." turns into the blank
    // that ends the control word.
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '.') continue;
      std::size_t j = i + 1;
      while (line.substr(j, 3) == "\\i0" || line.substr(j, 3) == "\\b0") j += 3;
      if (j > i + 1 && j < line.size() && line[j] == '.') line[j] = ' ';
    }
    if (line.size() >= 2 && kEdgeChars.Contains(line[line.size() - 2])) {
      line.erase(line.size() - 2, 1);
    }
  }
  for (const auto& escape : kEscapes) PlainReplaceAll(line, escape[0], escape[1]);
  line = std::string(Trimmed(line)) + "\\par";
}

// The paragraph read straight from the rule: its text before "\par" in
// tokens (a control symbol of a backslash and "{", "}" or a backslash, a
// lone backslash, an opening or a closing brace, any other byte); each
// closing brace matched with the nearest unmatched opening one before it; a
// backslash put before the unmatched braces and a lone backslash at the end.
std::string BalanceByRules(std::string_view paragraph) {
  const bool marked = paragraph.ends_with("\\par");
  const std::string_view body = paragraph.substr(0, paragraph.size() - (marked ? 4 : 0));
  struct Token {
    std::size_t at;
    char kind;  // 's' symbol, '\\' lone backslash, '{', '}', 'x' other
    bool matched = false;
  };
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\\' && i + 1 < body.size() &&
        std::string_view("{}\\").find(body[i + 1]) != std::string_view::npos) {
      tokens.push_back({i, 's'});
      ++i;
    } else if (body[i] == '\\' || body[i] == '{' || body[i] == '}') {
      tokens.push_back({i, body[i]});
    } else {
      tokens.push_back({i, 'x'});
    }
  }
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (tokens[k].kind != '}') continue;
    for (std::size_t j = k; j-- > 0;) {
      if (tokens[j].kind == '{' && !tokens[j].matched) {
        tokens[j].matched = tokens[k].matched = true;
        break;
      }
      // Braces inside a matched pair are matched already; the nearest
      // unmatched "{" is the innermost open group.
    }
  }
  std::string result;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    const bool escape = ((t.kind == '{' || t.kind == '}') && !t.matched) ||
                        (t.kind == '\\' && k + 1 == tokens.size());
    if (escape) result += '\\';
    result += body.substr(t.at, t.kind == 's' ? 2 : 1);
  }
  return result + (marked ? "\\par" : "");
}

// Where a backslash of source text begins a kept formatting command, its
// length (backslash included), else 0. Written out here again on purpose.
std::size_t KeptCommandAt(std::string_view text, std::size_t at) {
  static constexpr std::string_view kWords[] = {
      "i",      "i0",     "b",      "b0",         "ul",        "ul0",
      "ulnone", "sub",    "super",  "nosupersub", "scaps",     "scaps0",
      "endash", "emdash", "lquote", "rquote",     "ldblquote", "rdblquote"};
  const std::string_view rest = text.substr(at + 1);
  if (rest.empty()) return 0;
  if (std::string_view("~-_{}\\").find(rest[0]) != std::string_view::npos) return 2;
  const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  if (rest[0] == '\'') return rest.size() >= 3 && hex(rest[1]) && hex(rest[2]) ? 4 : 0;
  const auto word_byte = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  std::size_t n = 0;
  while (n < rest.size() && word_byte(rest[n])) ++n;
  for (std::string_view word : kWords) {
    if (rest.substr(0, n) == word) return n + 1;
  }
  return 0;
}

// Checks the source-text escaping of `input`: each backslash that begins no
// kept command gets a second one, nothing else changes, and escaping again
// changes nothing.
std::string CheckSourceEscaping(std::string_view input) {
  std::string expected;
  for (std::size_t i = 0; i < input.size();) {
    if (input[i] != '\\') {
      expected += input[i++];
      continue;
    }
    const std::size_t kept = KeptCommandAt(input, i);
    expected += kept > 0 ? std::string(input.substr(i, kept)) : "\\\\";
    i += kept > 0 ? kept : 1;
  }
  std::string escaped(input);
  EscapeSourceBackslashes(escaped);
  if (escaped != expected) {
    return "source text escaped as " + Show(escaped) + ", the rules give " + Show(expected);
  }
  EscapeSourceBackslashes(escaped);
  if (escaped != expected) return "escaping twice gave " + Show(escaped);
  return {};
}

}  // namespace

bool Balanced(std::string_view paragraph) {
  if (paragraph.ends_with("\\par")) paragraph.remove_suffix(4);
  int depth = 0;
  for (std::size_t i = 0; i < paragraph.size(); ++i) {
    const char c = paragraph[i];
    if (c == '\\') {
      if (i + 1 == paragraph.size()) return false;
      if (std::string_view("{}\\").find(paragraph[i + 1]) != std::string_view::npos) ++i;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth < 0) {
      return false;
    }
  }
  return depth == 0;
}

std::string CheckRenderTemplate(std::string_view input) {
  const std::vector<std::string_view> lines = Split(input, '\n');
  StyleEntry entry;
  for (int i = 0; i < 3 && i < static_cast<int>(lines.size()); ++i) {
    entry.lines[static_cast<std::size_t>(StyleEntry::kJournalTemplate + i)] = lines[i];
  }
  ReferenceRecord record;
  std::size_t longest = 0;
  for (std::size_t i = 3; i < lines.size() && i - 3 < kSlotCount; ++i) {
    record[static_cast<int>(i - 3)] = lines[i];
    longest = std::max(longest, lines[i].size());
  }
  std::string line = "stale";
  RenderTemplate(record, entry, line);

  const bool has_container =
      !record[kJournal].empty() || !record[kInBook].empty() || !record[kBook].empty();
  if (!has_container) {
    return line == record[kUnsplit] + " *" ? std::string()
                                           : "unsplit record rendered as " + Show(line);
  }
  if (line.empty() || line.back() != '.')
    return "rendered line " + Show(line) + " lacks its period";
  std::size_t template_size = 0;
  for (int i = 0; i < 3 && i < static_cast<int>(lines.size()); ++i) {
    template_size = std::max(template_size, lines[static_cast<std::size_t>(i)].size());
  }
  if (line.size() > template_size * (longest + 9) + 1) {
    return "rendered line of " + std::to_string(line.size()) + " bytes is too long";
  }
  std::string expected;
  if (RenderByRules(record, entry, expected) && line != expected) {
    return "rendered " + Show(line) + ", the rules give " + Show(expected);
  }
  return {};
}

std::string CheckFinishRtfLine(std::string_view input) {
  std::string line(input);
  FinishRtfLine(line);
  if (!line.ends_with("\\par")) return "finished line " + Show(line) + " does not end with \\par";
  const std::string_view content = std::string_view(line).substr(0, line.size() - 4);
  if (!content.empty() && (IsControlOrBlank(content.front()) || IsControlOrBlank(content.back()))) {
    return "finished line " + Show(line) + " is not trimmed";
  }
  if (line.size() > 6 * input.size() + 4) return "finished line grew too much";
  bool plain = true;
  for (char c : input) plain = plain && !kEdgeChars.Contains(c) && c != '#' && !IsControlOrBlank(c);
  if (plain && line != std::string(input) + "\\par") {
    return "plain line " + Show(input) + " became " + Show(line);
  }
  if (input.size() <= 1024) {
    std::string expected(input);
    FinishByRules(expected);
    if (line != expected) return "finished " + Show(line) + ", the rules give " + Show(expected);
  }

  // The finished line made safe for the document: as the rule reads, then
  // balanced, and unchanged when it was balanced already.
  std::string balanced = line;
  BalanceRtfParagraph(balanced);
  if (const std::string expected = BalanceByRules(line); balanced != expected) {
    return "balanced " + Show(balanced) + ", the rules give " + Show(expected);
  }
  if (!Balanced(balanced)) return "balanced paragraph " + Show(balanced) + " is not balanced";
  if (Balanced(line) && balanced != line) return "balanced paragraph " + Show(line) + " changed";
  return CheckSourceEscaping(input);
}

}  // namespace quillmark::fuzz
