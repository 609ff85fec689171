#include "output/name_format.h"

#include <array>

#include "parsing/text.h"

namespace quillmark {

namespace {

// The separator texts in the order in which the format lists them.
enum Separator : int { kInitials = 0, kSurname, kPair, kFirst, kInner, kLast, kSeparatorCount };

using Separators = std::array<std::string_view, kSeparatorCount>;

// Each separator text runs from behind the previous "!" up to the next one.
// A text whose "!" is missing runs to the end of the format; texts beyond the
// end of the format are empty.
Separators ReadSeparators(std::string_view format) {
  Separators separators{};
  Pos start = 5;
  for (std::string_view& separator : separators) {
    if (start > Len(format)) break;
    const Pos bang = FindByte(format, '!', start);
    if (bang == 0) {
      separator = From(format, start);
      break;
    }
    separator = Mid(format, start, bang - start);
    start = bang + 1;
  }
  return separators;
}

std::string_view TrimView(std::string_view text) {
  while (!text.empty() && IsControlOrBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsControlOrBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Commas at positions 2 to length - 1 separate entries; a comma at either end
// belongs to its entry.
Pos CountEntries(std::string_view names) {
  Pos count = 1;
  for (Pos i = 2; i < Len(names); ++i) {
    if (CharAt(names, i) == ',') ++count;
  }
  return count;
}

// Appends `entry` to `out` in the order the flag asks for. The last blank
// that is neither the first nor the last byte divides surname and initials;
// an entry without one is copied as it stands, leading blank included.
void AppendEntry(std::string_view entry, char order_flag, const Separators& separators,
                 std::string& initials, std::string& out) {
  Pos k = 0;
  for (Pos i = Len(entry) - 1; i >= 2; --i) {
    if (CharAt(entry, i) == ' ') {
      k = i;
      break;
    }
  }
  if (k == 0) {
    out.append(entry);
    return;
  }
  const std::string_view surname = TrimView(Mid(entry, 1, k - 1));
  // Periods pass through "*" so that the initials separator may hold
  // periods: every "." is replaced by "*", then every "*" by the separator.
  // Done in one pass here, each "." and "*" becoming the separator, which is
  // the same: the first replacement yields no "." and the separator's own
  // bytes are not searched again (a separator holding "*" is searched behind
  // it). The initials run to the end of the entry, however long.
  // Before the hyphen of a double initial the separator loses its trailing
  // blanks: «J.-P.» becomes «J.-P.», never «J. -P.».
  initials.clear();
  const std::string_view given = From(entry, k + 1);
  std::string_view joined = separators[kInitials];
  while (!joined.empty() && joined.back() == ' ') joined.remove_suffix(1);
  std::size_t copied = 0;  // bytes of `given` already in `initials`
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (given[i] == '.' || given[i] == '*') {
      const bool hyphen_next = i + 1 < given.size() && given[i + 1] == '-';
      initials.append(given.substr(copied, i - copied))
          .append(hyphen_next ? joined : separators[kInitials]);
      copied = i + 1;
    }
  }
  initials.append(given.substr(copied));
  const std::string_view trimmed = TrimView(initials);
  if (surname.empty()) {
    // Initials alone («, M.» where the list lost a surname) take no
    // separator of a surname that is not there.
    out.append(trimmed);
  } else if (order_flag == '0') {
    out.append(trimmed);
    out += ' ';
    out.append(surname);
  } else {
    out.append(surname);
    out.append(separators[kSurname]);
    out.append(trimmed);
  }
}

// «et al.» closing or inside a list stands for names not given; it is no
// surname with initials and is written as it stands.
bool IsEtAl(std::string_view entry) { return TrimView(entry) == "et al."; }

// «Jr.», «Sr.», «II», «III» as an entry of their own belong to the name
// before them: written as they stand, after the inner separator, as «et al.».
bool IsNameSuffix(std::string_view entry) {
  const std::string_view word = TrimView(entry);
  return word == "Jr." || word == "Jr" || word == "Sr." || word == "Sr" || word == "II" ||
         word == "III" || word == "IV";
}

// An entry that names a body («World Health Organization», «Bureau of Labor
// Statistics») holds one of these words, capitalised; it is no surname with
// a given name and is written as it stands, not «World Health, Organization».
constexpr std::array<std::string_view, 34> kBodyWords{
    "Academy",    "Administration", "Agency",     "Association", "Authority",     "Bank",
    "Board",      "Bureau",         "Center",     "Centre",      "Collaboration", "Commission",
    "Committee",  "Company",        "Consortium", "Corporation", "Council",       "Department",
    "Federation", "Foundation",     "Group",      "Inc",         "Institute",     "Ltd",
    "Ministry",   "Nations",        "Network",    "Office",      "Organisation",  "Organization",
    "Service",    "Services",       "Society",    "University"};

bool IsWordByte(unsigned char c) {
  return IsAsciiLetter(static_cast<char>(c)) || (c >= 0xc0 && c != 0xd7 && c != 0xf7);
}

bool IsLowerVowel(unsigned char c) {
  return std::string_view("aeiouy").find(static_cast<char>(c)) != std::string_view::npos ||
         (c >= 0xe0 && c != 0xf7);
}

// The period that closes a list behind a written-out name («Tillion,
// Germaine.», «Aristotle.») ends the list and belongs to no initial: it is
// left out, so that the style's own punctuation follows the name («Tillion,
// Germaine,» rather than «Tillion, Germaine.,»). A written-out word has three
// letters or more, one of them a lower-case vowel; «Chr.», «Wm.», «Jr.»,
// «Inc.» keep their period.
std::string_view WithoutClosingPeriod(std::string_view entry) {
  std::string_view text = entry;
  while (!text.empty() && IsControlOrBlank(text.back())) text.remove_suffix(1);
  if (!text.ends_with('.')) return entry;
  text.remove_suffix(1);
  std::size_t start = text.size();
  bool vowel = false;
  while (start > 0 && IsWordByte(static_cast<unsigned char>(text[start - 1]))) {
    --start;
    vowel = vowel || IsLowerVowel(static_cast<unsigned char>(text[start]));
  }
  const bool word_start = start == 0 || IsControlOrBlank(text[start - 1]) || text[start - 1] == '-';
  return word_start && text.size() - start >= 3 && vowel ? text : entry;
}

}  // namespace

bool NamesABody(std::string_view entry) {
  std::size_t begin = 0;
  while (begin < entry.size()) {
    std::size_t end = entry.find(' ', begin);
    if (end == std::string_view::npos) end = entry.size();
    std::string_view word = entry.substr(begin, end - begin);
    begin = end + 1;
    while (!word.empty() && (word.back() == '.' || word.back() == ',')) word.remove_suffix(1);
    if (word.empty() || !IsAsciiLetter(word[0]) || LowerAscii(word[0]) == word[0]) continue;
    for (const std::string_view body : kBodyWords) {
      if (word.size() != body.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < word.size() && same; ++i)
        same = LowerAscii(word[i]) == LowerAscii(body[i]);
      if (same) return true;
    }
  }
  return false;
}

void FormatNames(std::string& names, std::string_view format) {
  if (names.empty()) return;
  const Separators separators = ReadSeparators(format);
  const Pos count = CountEntries(names);

  // Scratch texts reused across calls, so that formatting a list does not
  // allocate once their capacity has grown.
  thread_local std::string result;
  thread_local std::string initials;
  result.clear();

  std::string_view remainder = names;
  for (Pos j = 1; j <= count; ++j) {
    const bool last = j == count;
    const char order_flag = j == 1 ? CharAt(format, 1)
                            : last ? CharAt(format, 3)
                                   : CharAt(format, 2);

    std::string_view entry = remainder;
    if (!last) {
      const Pos comma = Find(remainder, ",");
      // The remainder is kept whole, however long the list: cutting it (to
      // 999 bytes, as a fixed buffer would) loses the last names while they
      // are still counted. Without a comma the entry takes what is left.
      entry = comma == 0 ? remainder : Mid(remainder, 1, comma - 1);
      remainder = comma == 0 ? std::string_view() : From(remainder, comma + 1);
    }

    // A closing «et al.» joins the list as an inner entry does («Smith, J.,
    // et al.», not «Smith, J., & et al.»).
    const bool et_al = IsEtAl(entry);
    const bool suffix = j > 1 && IsNameSuffix(entry);
    if (suffix || (j > 1 && last && et_al)) {
      result.append(separators[kInner]);
    } else if (j == 2) {
      result.append(separators[count == 2 ? kPair : kFirst]);
    } else if (j > 2) {
      result.append(separators[last ? kLast : kInner]);
    }
    if (et_al || suffix) {
      result.append(TrimView(entry));
    } else if (NamesABody(entry)) {
      result.append(last ? WithoutClosingPeriod(entry) : entry);
    } else {
      AppendEntry(last ? WithoutClosingPeriod(entry) : entry, order_flag, separators, initials,
                  result);
    }
  }
  names.assign(result);
}

}  // namespace quillmark
