// The name-list targets: the normalizer and the formatter, each against a
// direct reading of its rules.

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/check_detail.h"
#include "fuzz/checks.h"
#include "output/name_format.h"
#include "parsing/name_normalizer.h"
#include "parsing/text.h"

namespace quillmark::fuzz {

namespace {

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

}  // namespace quillmark::fuzz
