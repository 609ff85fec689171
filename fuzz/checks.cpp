#include "fuzz/checks.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "control/control_file.h"
#include "engine/encoding.h"
#include "engine/typed_line.h"
#include "marking/marker.h"
#include "output/name_format.h"
#include "output/rtf.h"
#include "output/rtf_escape.h"
#include "output/split_forms.h"
#include "output/template_render.h"
#include "parsing/line_parser.h"
#include "parsing/line_reader.h"
#include "parsing/name_normalizer.h"
#include "parsing/reference_record.h"
#include "parsing/text.h"
#include "runflow/run.h"
#include "tests/runflow/fake_platform.h"

namespace quillmark::fuzz {

namespace {

// Shows a text in a failure description with unprintable bytes escaped, cut
// to a readable length.
std::string Show(std::string_view text) {
  std::string shown = "\"";
  for (std::size_t i = 0; i < text.size() && i < 200; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    }
  }
  if (text.size() > 200) shown += "...";
  return shown + "\"";
}

// Splits `text` at every `separator`, keeping empty parts.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsControlOrBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsControlOrBlank(text.back())) text.remove_suffix(1);
  return text;
}

// True for the bytes the reference line filter keeps: the letters and
// digits, printable ASCII, the dashes and the soft hyphen, and the letters
// Š Œ Ž š œ ž Ÿ.
bool FilterKeeps(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  constexpr std::string_view kSigns = "\x80\xa3\xa7\xaa\xb0\xb1\xb2\xb3\xb5\xb7\xb9\xba\xd7\xff";
  return kAlphaNumerics.Contains(c) || (code >= 32 && code <= 126) || code == 150 || code == 151 ||
         code == 173 || code == 138 || code == 140 || code == 142 || code == 154 || code == 156 ||
         code == 158 || code == 159 || kSigns.find(c) != std::string_view::npos;
}

bool InWord(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  return kLetters.Contains(c) || code == 138 || code == 140 || code == 142 || code == 154 ||
         code == 156 || code == 158 || code == 159 || code == 255;
}

// The line as the parser's filter leaves it: a tab or no-break space as a
// blank, ‘ and ’ only between two letters as typed.
std::string Filtered(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t' || c == '\xa0') {
      out += ' ';
    } else if (c == '\x91' || c == '\x92') {
      if (i > 0 && i + 1 < line.size() && InWord(line[i - 1]) && InWord(line[i + 1])) out += c;
    } else if (FilterKeeps(c)) {
      out += c;
    }
  }
  return out;
}

// The ends of a finished field: no edge character (the blank included) at
// either end, except one period kept right after the text.
bool EdgesTrimmed(std::string_view text, bool keep_period) {
  if (text.empty()) return true;
  if (kEdgeChars.Contains(text.front())) return false;
  const char last = text.back();
  if (!kEdgeChars.Contains(last)) return true;
  return keep_period && last == '.' && text.size() >= 2 &&
         !kEdgeChars.Contains(text[text.size() - 2]);
}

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

// ---------------------------------------------------------------- parsing

std::string CheckRecordShape(std::string_view line, const ReferenceRecord& record) {
  if (record.IsUnsplit()) {
    const std::string expected = Filtered(line) + '*';
    if (record[kUnsplit] != expected) {
      return "slot 0 " + Show(record[kUnsplit]) + " is not the filtered line plus \"*\"";
    }
    for (int slot = 1; slot < kSlotCount; ++slot) {
      if (!record[slot].empty())
        return "slot 0 and slot " + std::to_string(slot) + " both hold text";
    }
    return {};
  }
  const int containers =
      !record[kJournal].empty() + !record[kInBook].empty() + !record[kBook].empty();
  if (containers > 1) return "more than one container field: " + DebugString(record);
  for (int slot = 1; slot < kSlotCount; ++slot) {
    const std::string& value = record[slot];
    for (char c : value) {
      if (c == '*' || !(FilterKeeps(c) || c == '\x91' || c == '\x92')) {
        return "slot " + std::to_string(slot) + " holds byte " + Show(std::string(1, c));
      }
    }
    const bool number = slot == kYear || (slot >= kVolume && slot <= 15);
    if (number) {
      if (value.size() >= 2 && !kDigits.Contains(value.back())) {
        return "number field " + std::to_string(slot) + " " + Show(value) + " ends in no digit";
      }
    } else if (!EdgesTrimmed(value, slot == kNames || slot == kJournal || slot == kEditors)) {
      return "field " + std::to_string(slot) + " " + Show(value) + " has untrimmed edges";
    }
  }
  return {};
}

// ------------------------------------------------------------ name lists

struct FormatRules {
  std::array<std::string_view, 6> separators;
};

// The result of FormatNames read straight from the rules, or false when the
// names or the format leave the rules' limits.
bool FormatByRules(std::string_view names, std::string_view format, std::string& result) {
  FormatRules rules;
  Pos start = 5;
  for (std::string_view& separator : rules.separators) {
    const Pos bang = Find(format, "!", start);
    if (bang == 0 || start > Len(format)) return false;
    separator = Mid(format, start, bang - start);
    start = bang + 1;
  }
  if (rules.separators[0].find('*') != std::string_view::npos) return false;

  Pos count = 1;
  for (Pos i = 2; i < Len(names); ++i) count += CharAt(names, i) == ',';
  std::string remainder(names);
  result.clear();
  for (Pos j = 1; j <= count; ++j) {
    const char flag = CharAt(format, j == 1 ? 1 : j == count ? 3 : 2);
    std::string entry;
    if (j == count) {
      entry = remainder;
    } else {
      const std::size_t comma = remainder.find(',');
      if (comma == std::string::npos) return false;
      entry = remainder.substr(0, comma);
      remainder = remainder.substr(comma + 1);  // kept whole, however long the list
    }
    // «et al.» (blanks and control bytes at its edges aside) is written as it
    // stands; closing a list of two or more it follows the inner separator.
    const bool et_al = Trimmed(entry) == "et al.";
    // The last entry ending in a written-out word and "." (three letters or
    // more, a lower-case vowel among them, after a blank, a hyphen or nothing)
    // loses the period and the blanks behind it.
    if (j == count && !et_al) {
      std::string text = entry;
      while (!text.empty() && IsControlOrBlank(text.back())) text.pop_back();
      if (text.size() >= 4 && text.back() == '.') {
        text.pop_back();
        std::size_t cut = text.size();
        while (cut > 0 && !IsControlOrBlank(text[cut - 1]) && text[cut - 1] != '-') --cut;
        const std::string word = text.substr(cut);
        const bool letters = std::all_of(word.begin(), word.end(), [](char c) {
          const int b = static_cast<unsigned char>(c);
          return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                 (b >= 192 && b != 215 && b != 247);
        });
        const bool vowel = std::any_of(word.begin(), word.end(), [](char c) {
          const int b = static_cast<unsigned char>(c);
          return std::string_view("aeiouy").find(c) != std::string_view::npos ||
                 (b >= 224 && b != 247);
        });
        if (letters && vowel && word.size() >= 3) entry = text;
      }
    }
    if (et_al) {
      if (j > 1) result.append(rules.separators[j == 2 && count > 2 ? 3 : 4]);
      result.append(Trimmed(entry));
      continue;
    }
    // «Jr.», «Jr», «Sr.», «Sr», «II», «III», «IV» after the first entry follow
    // the inner separator and stand as they are.
    static const std::set<std::string> kSuffixes{"Jr.", "Jr", "Sr.", "Sr", "II", "III", "IV"};
    if (j > 1 && kSuffixes.count(std::string(Trimmed(entry))) > 0) {
      result.append(rules.separators[4]);
      result.append(Trimmed(entry));
      continue;
    }
    if (entry.size() < 2) return false;
    std::size_t blank = 0;  // 1-based
    for (std::size_t k = entry.size() - 1; k >= 2; --k) {
      if (entry[k - 1] == ' ') {
        blank = k;
        break;
      }
    }
    // An entry with a capitalised word that names a body stands as it is.
    static const std::set<std::string> kBodies{"academy",     "administration", "agency",
                                               "association", "authority",      "bank",
                                               "board",       "bureau",         "center",
                                               "centre",      "collaboration",  "commission",
                                               "committee",   "company",        "consortium",
                                               "corporation", "council",        "department",
                                               "federation",  "foundation",     "group",
                                               "inc",         "institute",      "ltd",
                                               "ministry",    "nations",        "network",
                                               "office",      "organisation",   "organization",
                                               "service",     "services",       "society",
                                               "university"};
    bool body = false;
    std::stringstream words(entry);
    for (std::string word; std::getline(words, word, ' ');) {
      while (!word.empty() && (word.back() == '.' || word.back() == ',')) word.pop_back();
      if (word.empty() || word[0] < 'A' || word[0] > 'Z') continue;
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      body = body || kBodies.count(word) > 0;
    }
    std::string formatted;
    if (blank == 0 || body) {
      formatted = entry;
    } else {
      const std::string surname(Trimmed(std::string_view(entry).substr(0, blank - 1)));
      // Before a hyphen the initials separator has no trailing blanks.
      std::string initials;
      const std::string given = entry.substr(blank);
      for (std::size_t k = 0; k < given.size(); ++k) {
        const char c = given[k];
        if (c == '.' || c == '*') {
          std::string_view separator = rules.separators[0];
          if (k + 1 < given.size() && given[k + 1] == '-') {
            while (separator.ends_with(' ')) separator.remove_suffix(1);
          }
          initials.append(separator);
        } else {
          initials += c;
        }
      }
      const std::string trimmed(Trimmed(initials));
      formatted = surname.empty() ? trimmed
                  : flag == '0'   ? trimmed + " " + surname
                                  : surname + std::string(rules.separators[1]) + trimmed;
    }
    if (j == 2) {
      result.append(rules.separators[count == 2 ? 2 : 3]);
    } else if (j > 2) {
      result.append(rules.separators[j == count ? 5 : 4]);
    }
    result += formatted;
  }
  return true;
}

// ------------------------------------------------------------- templates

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

// ----------------------------------------------------------- RTF lines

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
    if (line.size() >= 2 && kEdgeChars.Contains(line[line.size() - 2])) {
      line.erase(line.size() - 2, 1);
    }
  }
  for (const auto& escape : kEscapes) PlainReplaceAll(line, escape[0], escape[1]);
  line = std::string(Trimmed(line)) + "\\par";
}

// ------------------------------------------------------- RTF as data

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

// True when a paragraph's text before "\par" closes no group it did not
// open, leaves none open and does not end in a lone backslash.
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

// -------------------------------------------------------------- the run

constexpr std::string_view kOutputNames[] = {"refs.rtf", "refs_m.txt", "refs_t.txt", "refs.xls"};

// Every line of a written document ends with CR LF.
bool LinesEnded(std::string_view text) {
  if (text.empty()) return true;
  if (!text.ends_with("\r\n")) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

std::string CheckStyleDocument(std::string_view document) {
  const std::string header = std::string(kRtfHeader) + "\r\n";
  const std::string trailer = std::string(kRtfTrailer) + "\r\n";
  if (!document.starts_with(header)) return "style document without the RTF header";
  if (!document.ends_with(trailer) || document.size() < header.size() + trailer.size()) {
    return "style document without the RTF trailer";
  }
  std::string_view body =
      document.substr(header.size(), document.size() - header.size() - trailer.size());
  while (!body.empty()) {
    const std::size_t end = body.find("\r\n");
    if (end == std::string_view::npos) return "unended line in a style document";
    if (!body.substr(0, end).ends_with("\\par")) {
      return "paragraph " + Show(body.substr(0, end)) + " without \\par";
    }
    if (!Balanced(body.substr(0, end))) {
      return "paragraph " + Show(body.substr(0, end)) + " is not balanced";
    }
    body.remove_prefix(end + 2);
  }
  return {};
}

// ------------------------------------------------------------- encodings

// Hands out its bytes in pieces of the given sizes, taken in turn, so that
// sequences straddle reads.
class PieceSource : public ByteSource {
 public:
  PieceSource(std::string_view bytes, const std::vector<std::size_t>& pieces)
      : bytes_(bytes), pieces_(pieces) {}
  std::size_t Read(char* buffer, std::size_t capacity) override {
    const std::size_t piece = pieces_[next_++ % pieces_.size()];
    const std::size_t n = std::min({capacity, piece, bytes_.size() - offset_});
    std::memcpy(buffer, bytes_.data() + offset_, n);
    offset_ += n;
    return n;
  }

 private:
  std::string_view bytes_;
  const std::vector<std::size_t>& pieces_;
  std::size_t next_ = 0;
  std::size_t offset_ = 0;
};

// Piece sizes from 1 to 16 taken from the input's own bytes.
std::vector<std::size_t> PiecesOf(std::string_view input) {
  std::vector<std::size_t> pieces;
  for (std::size_t i = 0; i < input.size() && i < 64; ++i) {
    pieces.push_back(1 + (static_cast<unsigned char>(input[i]) & 15));
  }
  if (pieces.empty()) pieces.push_back(1);
  return pieces;
}

struct Transcoded {
  std::string text;
  std::size_t unmappable = 0;
  bool operator==(const Transcoded&) const = default;
};

Transcoded Transcode(std::string_view bytes, TextEncoding encoding,
                     const std::vector<std::size_t>& pieces, std::size_t capacity) {
  TranscodingSource source(std::make_unique<PieceSource>(bytes, pieces), encoding);
  Transcoded out;
  std::string buffer(capacity, '\0');
  while (std::size_t n = source.Read(buffer.data(), capacity)) {
    if (n > capacity) {
      out.text = "(read past its capacity)";
      return out;
    }
    out.text.append(buffer.data(), n);
  }
  out.unmappable = source.unmappable_count();
  return out;
}

std::string_view NameOf(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kWindows1252:
      return "windows-1252";
    case TextEncoding::kUtf8:
      return "utf-8";
    case TextEncoding::kUtf16LE:
      return "utf-16le";
    case TextEncoding::kUtf16BE:
      return "utf-16be";
  }
  return "?";
}

// The code points of the Windows-1252 bytes 0x80 to 0x9F, the five bytes the
// code page leaves undefined as the C1 controls of the same number.
constexpr std::array<char32_t, 32> kCodePoints80{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t CodePointOf(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x80 && b <= 0x9F ? kCodePoints80[b - 0x80] : b;
}

std::string ToUtf8(std::string_view text) {
  std::string out;
  for (char c : text) {
    const char32_t u = CodePointOf(c);
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// Every Windows-1252 character lies in the Basic Multilingual Plane, so each
// is one UTF-16 unit.
std::string ToUtf16(std::string_view text, bool little) {
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : text) {
    const char32_t u = CodePointOf(c);
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    out += little ? low : high;
    out += little ? high : low;
  }
  return out;
}

// Bytes fed after the detector settled, none of which may change its mind:
// a plain byte, lead and continuation bytes, marks, malformed sequences.
constexpr std::string_view kLateTails[] = {
    "a", "\x80", "\xC3", "\xC3\xA9", "\xEF\xBB\xBF", "\xFF\xFE", "\xED\xA0\x80", "\xF4\x90"};

std::string CheckDetector(std::string_view input, const std::vector<std::size_t>& pieces) {
  EncodingDetector whole;
  whole.Feed(input);
  const TextEncoding expected = whole.Result();

  EncodingDetector split;
  for (std::size_t at = 0, i = 0; at < input.size(); ++i) {
    const std::size_t n = std::min(pieces[i % pieces.size()], input.size() - at);
    split.Feed(input.substr(at, n));
    at += n;
  }
  if (split.Result() != expected) {
    return "fed in pieces, detected " + std::string(NameOf(split.Result())) + ", whole " +
           std::string(NameOf(expected));
  }

  EncodingDetector bytewise;
  bool settled = false;
  TextEncoding settled_as = TextEncoding::kWindows1252;
  std::size_t settled_at = 0;
  for (std::size_t i = 0; i <= input.size(); ++i) {
    if (i > 0) bytewise.Feed(input.substr(i - 1, 1));
    if (settled) {
      if (!bytewise.Settled())
        return "settled after byte " + std::to_string(settled_at) + ", unsettled after " +
               std::to_string(i);
      if (bytewise.Result() != settled_as) {
        return "settled after byte " + std::to_string(settled_at) + " as " +
               std::string(NameOf(settled_as)) + ", byte " + std::to_string(i) + " made it " +
               std::string(NameOf(bytewise.Result()));
      }
    } else if (bytewise.Settled()) {
      settled = true;
      settled_as = bytewise.Result();
      settled_at = i;
      for (std::string_view tail : kLateTails) {
        EncodingDetector later = bytewise;
        later.Feed(tail);
        if (later.Result() != settled_as) {
          return "settled after byte " + std::to_string(i) + " as " +
                 std::string(NameOf(settled_as)) + ", then " + Show(tail) + " made it " +
                 std::string(NameOf(later.Result()));
        }
      }
    }
  }
  if (bytewise.Result() != expected) return "fed byte by byte, the detected encoding differs";
  return {};
}

std::string CheckTranscoding(std::string_view input, const std::vector<std::size_t>& pieces) {
  const std::vector<std::size_t> whole{input.size() + 1};
  for (TextEncoding encoding : {TextEncoding::kWindows1252, TextEncoding::kUtf8,
                                TextEncoding::kUtf16LE, TextEncoding::kUtf16BE}) {
    const std::string name(NameOf(encoding));
    const Transcoded expected = Transcode(input, encoding, whole, 4096);
    // A ligature of two UTF-16 bytes gives up to three letters; every other
    // character gives at most one byte per byte read.
    const bool utf16 = encoding == TextEncoding::kUtf16LE || encoding == TextEncoding::kUtf16BE;
    const std::size_t bound = utf16 ? input.size() / 2 * 3 + 1 : input.size();
    if (expected.text.size() > bound) {
      return name + " yields " + std::to_string(expected.text.size()) + " bytes from " +
             std::to_string(input.size());
    }
    if (expected.unmappable > expected.text.size()) {
      return name + " counts more unmappable characters than it yields";
    }
    if (encoding == TextEncoding::kWindows1252 &&
        (expected.text != input || expected.unmappable != 0)) {
      return "windows-1252 changed the bytes to " + Show(expected.text);
    }
    for (std::size_t capacity : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      const Transcoded got = Transcode(input, encoding, pieces, capacity);
      if (!(got == expected)) {
        return name + " read in pieces with capacity " + std::to_string(capacity) + " gave " +
               Show(got.text) + " (" + std::to_string(got.unmappable) + " unmappable), whole " +
               Show(expected.text) + " (" + std::to_string(expected.unmappable) + ")";
      }
    }
  }
  return {};
}

std::string CheckRoundTrip(std::string_view input, const std::vector<std::size_t>& pieces) {
  std::string expected(input);
  std::replace(expected.begin(), expected.end(), '\xA0', ' ');
  const std::string utf8 = ToUtf8(input);
  const std::string forms[] = {utf8, "\xEF\xBB\xBF" + utf8, ToUtf16(input, true),
                               ToUtf16(input, false)};
  for (const std::string& bytes : forms) {
    EncodingDetector detector;
    detector.Feed(bytes);
    const Transcoded got = Transcode(bytes, detector.Result(), pieces, 7);
    if (got.text != expected || got.unmappable != 0) {
      return "encoded as " + Show(bytes) + ", read as " + std::string(NameOf(detector.Result())) +
             ": " + Show(got.text) + " (" + std::to_string(got.unmappable) + " unmappable)";
    }
  }
  return {};
}

}  // namespace

std::string CheckParseReference(std::string_view input) {
  ReferenceRecord record;
  ParseReference(input, record);
  if (std::string failure = CheckRecordShape(input, record); !failure.empty()) return failure;

  // A record refilled from a used one holds nothing of the earlier record.
  ReferenceRecord reused;
  for (int slot = 0; slot < kSlotCount; ++slot) reused[slot] = "stale*";
  ParseReference(input, reused);
  if (!(reused == record)) return "a reused record differs: " + DebugString(reused);

  if (!record.IsUnsplit()) {
    std::string table;
    WriteReferenceTable(record, table);
    StringByteSource bytes(table);
    LineReader reader(bytes);
    std::string first;
    reader.ReadLine(first);
    ReferenceRecord read_back;
    ReadReferenceTable(reader, read_back);
    if (first != "***" || !(read_back == record)) {
      return "reference table " + Show(table) + " reads back as " + DebugString(read_back);
    }
  }
  return {};
}

namespace {

// The line without its asterisk-and-field-letter pairs.
std::string WithoutMarkers(std::string_view marked) {
  std::string out;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    if (marked[i] == '*' && i + 1 < marked.size() && SlotOf(marked[i + 1]) != 0) {
      ++i;
      continue;
    }
    out += marked[i];
  }
  return out;
}

// The runs of letters and digits of a text, sorted.
std::vector<std::string> SortedWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !kAlphaNumerics.Contains(text[i])) ++i;
    const std::size_t b = i;
    while (i < text.size() && kAlphaNumerics.Contains(text[i])) ++i;
    if (i > b) words.emplace_back(text.substr(b, i - b));
  }
  std::sort(words.begin(), words.end());
  return words;
}

// The letters and digits of a text, sorted, without those of the words that
// join two persons («and», «und», «y»…), which the name rewrite may turn into
// «&»; the rewrite may also reorder names and put periods between initials.
std::string SortedLetters(std::string_view text) {
  static constexpr std::string_view kJoining[] = {"and", "und", "et", "y", "e", "i", "og"};
  std::string letters;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !kAlphaNumerics.Contains(text[i])) ++i;
    const std::size_t b = i;
    while (i < text.size() && kAlphaNumerics.Contains(text[i])) ++i;
    const std::string_view word = text.substr(b, i - b);
    if (std::find(std::begin(kJoining), std::end(kJoining), word) == std::end(kJoining)) {
      letters.append(word);
    }
  }
  std::sort(letters.begin(), letters.end());
  return letters;
}

}  // namespace

namespace {

// The input as a typed UTF-8 line, marked as the conversion reads it: the
// copy reads as the marked line, and is UTF-8 when the input is.
std::string CheckMarkedCopy(std::string_view input) {
  TypedLine line;
  line.Assign(input, TextEncoding::kUtf8);
  if (TypedLine::ReadLength(input, TextEncoding::kUtf8) != line.read().size()) {
    return "the read length of " + Show(input) + " is not that of its line as read";
  }
  const MarkResult result = MarkReference(line.read(), MarkContext{});
  if (!result.marked) return {};
  std::string copy;
  line.AppendMarked(result.line, copy);
  TypedLine again;
  again.Assign(copy, TextEncoding::kUtf8);
  if (again.read() != result.line) {
    return "the typed copy " + Show(copy) + " reads as " + Show(again.read()) + ", not as " +
           Show(result.line);
  }
  if (IsWellFormedUtf8(input) && !IsWellFormedUtf8(copy)) {
    return "the typed copy " + Show(copy) + " is no longer UTF-8";
  }
  return {};
}

}  // namespace

std::string CheckMarkReference(std::string_view input) {
  const MarkResult result = MarkReference(input, MarkContext{});
  if (!result.marked) {
    if (result.line != input) return "a line left alone changed into " + Show(result.line);
    return {};
  }
  const std::string bare = WithoutMarkers(result.line);
  if (bare != input && SortedLetters(bare) != SortedLetters(input)) {
    return "the marked line " + Show(result.line) + " lost or gained bytes";
  }
  ReferenceRecord record;
  ParseReference(result.line, record);
  if (record.IsUnsplit()) return "the marked line " + Show(result.line) + " is not split";
  const MarkResult again = MarkReference(result.line, MarkContext{});
  if (again.line != result.line) return "marking " + Show(result.line) + " again changed it";
  return CheckMarkedCopy(input);
}

namespace {

bool IsNameDelimiter(char c) { return c == ' ' || c == '*' || c == ',' || c == '.'; }

// A letter or digit of Windows-1252: what a one-character last word must be
// to be taken as an initial.
bool IsLetterOrDigit(char byte) {
  const int c = static_cast<unsigned char>(byte);
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 138 ||
         c == 140 || c == 142 || c == 154 || c == 156 || c == 158 || c == 159 ||
         (c >= 191 && c != 215 && c != 247);
}

// NormalizeNames read straight from the rules: the eight replacements, each
// searching again from the start after every replacement; the period pass;
// the terminator; the tokens; the assembly; the trimmed edges. The last word
// of the list is kept: in an entry with a surname, a one-character letter or
// digit becomes an initial, another one-character word is left out, a longer
// word joins the surname.
std::string NormalizeByRules(std::string_view raw) {
  static constexpr std::pair<std::string_view, std::string_view> kPairs[] = {
      {" & ", " and "}, {", and ", ", "}, {" and ", ", "}, {";", ","},
      {",,", ","},      {"  ", " "},      {". ", "."},     {", ", ","}};
  std::string t(raw);
  for (const auto& [search, replacement] : kPairs) {
    for (std::size_t at = t.find(search); at != std::string::npos; at = t.find(search)) {
      t.replace(at, search.size(), replacement);
    }
  }

  std::string marked = t.substr(0, 2);
  for (std::size_t i = 0; i + 2 < t.size(); ++i) {
    if (IsNameDelimiter(t[i]) && !IsNameDelimiter(t[i + 1]) && t[i + 2] == ',') marked += '.';
    marked += t[i + 2];
  }
  marked += '*';

  std::vector<std::pair<std::string, std::string>> table;
  std::string surname, initials, word;
  for (std::size_t at = 0; at < marked.size(); ++at) {
    const char c = marked[at];
    if (!IsNameDelimiter(c)) {
      word += c;
      continue;
    }
    // «et al.» ends the entry before it, comma or not.
    if (word == "et" && c == ' ' && marked.compare(at + 1, 3, "al.") == 0 &&
        !(surname.empty() && initials.empty())) {
      table.emplace_back(surname, initials);
      surname.clear();
      initials.clear();
    }
    if (!word.empty()) {
      if (c == '.') {
        initials += word + ".";
      } else if (c == '*' && word.size() == 1 && !IsLetterOrDigit(word[0])) {
        // a lone punctuation character at the end is no name
      } else if (surname.empty()) {
        surname = word;
      } else if (c != '*' || word.size() > 1) {
        surname += " " + word;
      } else {
        initials += word + ".";
      }
    }
    word.clear();
    if (c == '*' || (c == ',' && !initials.empty())) {
      table.emplace_back(surname, initials);
      surname.clear();
      initials.clear();
      if (c == '*') break;
    }
  }

  std::string result;
  for (std::size_t k = 0; k < table.size(); ++k) {
    if (k > 0) result += ", ";
    result += table[k].first;
    if (!table[k].second.empty() || k + 1 == table.size()) result += " " + table[k].second;
  }
  TrimEdges(result, true);
  return result;
}

// The words of a text (runs of letters and digits) up to its first "*",
// sorted, without the word "and", which the joiners remove.
std::vector<std::string> NameWords(std::string_view text) {
  std::vector<std::string> words = SortedWords(text.substr(0, text.find('*')));
  std::erase(words, "and");
  return words;
}

}  // namespace

std::string CheckNormalizeNames(std::string_view input) {
  std::string names(input);
  NormalizeNames(names);
  if (const std::string expected = NormalizeByRules(input); names != expected) {
    return "normalized " + Show(input) + " gave " + Show(names) + ", the rules give " +
           Show(expected);
  }
  if (NameWords(names) != NameWords(input)) {
    return "normalized " + Show(input) + " gave " + Show(names) + ", which lost or gained a word";
  }
  if (names.find('*') != std::string::npos) return "normalized " + Show(names) + " holds \"*\"";
  if (names.find(';') != std::string::npos) return "normalized " + Show(names) + " holds \";\"";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == ',' && (i + 1 == names.size() || names[i + 1] != ' ')) {
      return "normalized " + Show(names) + " has a comma without a blank after it";
    }
  }
  if (!EdgesTrimmed(names, true)) {
    return "normalized " + Show(names) + " has untrimmed edges";
  }
  // An entry of a one-byte word and a comma («C,») grows at most to «C.,  ».
  if (names.size() > 3 * input.size() + 3) return "normalized " + Show(names) + " grew too much";
  return {};
}

std::string CheckFormatNames(std::string_view input) {
  if (input.empty()) return {};
  const bool normalize = (static_cast<unsigned char>(input[0]) & 1) != 0;
  input.remove_prefix(1);
  const std::size_t line_end = input.find('\n');
  const std::string_view format = input.substr(0, line_end);
  std::string names(line_end == std::string_view::npos ? std::string_view()
                                                       : input.substr(line_end + 1));
  if (normalize) NormalizeNames(names);

  const std::string before = names;
  FormatNames(names, format);
  if (before.empty()) {
    return names.empty() ? std::string() : "an empty list became " + Show(names);
  }
  if (names.size() > 2 * (before.size() + 1) * (format.size() + 1)) {
    return "formatted list of " + std::to_string(names.size()) + " bytes is too long";
  }
  Pos commas = 0;
  for (Pos i = 2; i < Len(before); ++i) commas += CharAt(before, i) == ',';
  const bool inner_blank =
      before.size() > 2 && before.substr(1, before.size() - 2).find(' ') != std::string::npos;
  // A single entry stays as it is, but for the period that closes a list
  // behind a written-out name.
  const bool closing_period = names.size() < before.size() && before.starts_with(names) &&
                              Trimmed(std::string_view(before).substr(names.size())) == ".";
  if (commas == 0 && !inner_blank && names != before && !closing_period) {
    return "single entry " + Show(before) + " without blank became " + Show(names);
  }
  std::string expected;
  if (FormatByRules(before, format, expected) && names != expected) {
    return "list " + Show(before) + " by " + Show(format) + " gave " + Show(names) +
           ", the rules give " + Show(expected);
  }
  return {};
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

std::string CheckWholeRun(std::string_view input) {
  if (input.empty()) return {};
  const unsigned flags = static_cast<unsigned char>(input[0]);
  input.remove_prefix(1);
  const std::vector<std::string_view> parts = Split(input, '\xFE');
  const std::string control(parts[0]);
  const std::string source(parts.size() > 1 ? parts[1] : std::string_view());
  const std::string answers(parts.size() > 2 ? parts[2] : std::string_view());

  FakePlatform platform;
  platform.folders.insert("/work/sub");
  std::vector<std::string> args;
  std::string source_path = "/work/refs.txt";
  std::string control_path = "/work/Quillmark.txt";
  switch (flags & 3) {
    case 0:
      args = {"refs.txt"};
      break;
    case 1:
      args = {"/work/sub/refs.txt"};
      source_path = "/work/sub/refs.txt";
      control_path = "/work/sub/Quillmark.txt";
      break;
    case 2:
      source_path = "/work/ZRW1994-2013test.txt";
      break;
    default:
      args = {"/missing/refs.txt"};
      break;
  }
  if ((flags & 64) == 0) platform.files[control_path] = control;
  if ((flags & 128) == 0) platform.files[source_path] = source;
  const std::string folder = control_path.substr(0, control_path.rfind('/') + 1);
  for (std::string_view name : kOutputNames) {
    const std::string path = folder + std::string(name);
    if ((flags & 4) != 0) platform.files[path] = "old " + std::string(name);
    if ((flags & 8) != 0) platform.full.insert(path);
  }
  if ((flags & 16) != 0) platform.locked.insert(source_path);
  if ((flags & 32) != 0) platform.locked.insert(control_path);
  const std::map<std::string, std::string> files_before = platform.files;

  std::istringstream in(answers);
  std::ostringstream out;
  std::ostringstream err;
  const int status = Run(args, platform, in, out, err);
  const std::string console = out.str();
  const std::string errors = err.str();

  if (status != 0 && status != 1) return "exit status " + std::to_string(status);
  if (!errors.empty()) {
    if (status != 1) return "error text " + Show(errors) + " with exit status 0";
    if (!errors.starts_with("quillmark: ") || errors.find('\n') != errors.size() - 1) {
      return "error text " + Show(errors) + " is not one line \"quillmark: ...\"";
    }
  } else if (status == 1 && console.find("ENTER for escape") == std::string::npos) {
    return "exit status 1 without message or error text";
  }

  std::vector<std::string> changed;
  for (const auto& [path, bytes] : platform.files) {
    const auto before = files_before.find(path);
    if (before == files_before.end() || before->second != bytes) changed.push_back(path);
  }
  if (files_before.size() > platform.files.size()) return "a file disappeared";
  for (const std::string& path : changed) {
    if (path == source_path || path == control_path) return "the input " + path + " was changed";
  }
  const bool finished = console.ends_with(" Everything done, Press ENTER:");
  if (finished && status != 0) return "finished run with exit status " + std::to_string(status);
  if (changed.size() > 1) return std::to_string(changed.size()) + " files changed";
  if (!finished && !changed.empty()) return "run that ended early changed " + changed.front();
  if (finished) {
    // An output that existed and was emptied without writes shows as "changed"
    // only when it held bytes; the written document always holds some or is
    // the empty split form.
    const std::string written = changed.empty() ? std::string() : platform.files[changed.front()];
    if (!LinesEnded(written)) return "document " + Show(written) + " has an unended line";
    const bool split = console.find(" Available substyles") != std::string::npos;
    if (!split) {
      if (changed.empty()) return "style run wrote no document";
      if (std::string failure = CheckStyleDocument(written); !failure.empty()) return failure;
    }
  }
  return {};
}

std::string CheckTranscode(std::string_view input) {
  const std::vector<std::size_t> pieces = PiecesOf(input);
  if (std::string failure = CheckDetector(input, pieces); !failure.empty()) return failure;
  if (std::string failure = CheckTranscoding(input, pieces); !failure.empty()) return failure;
  return CheckRoundTrip(input, pieces);
}

}  // namespace quillmark::fuzz
