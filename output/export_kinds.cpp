/*
 * Narrows the rough kind of a filled entry by cue words in its texts, and reads the report and
 * access statements a note may hold. RefineExportKind works on the entry in place: it may move a
 * bracket from the title to the genre, or a date from the note to month and day, so the other
 * fields must be filled before it runs. Thesis, bracket and press words are looked up in text put
 * through FoldedWords first. Report and access statements are matched in the text itself by
 * MatchWords, since what follows the cue is still to be read.
 */
#include "output/export_kinds.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "parsing/text.h"

namespace quillmark {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Both texts must be folded, with single blanks between words. The match has to begin and end at a
// blank or an end of the text, so "times" is not found in "sometimes"; a `word` of several parts,
// such as "ph d", works too. After a hit inside a longer word the search goes on one byte further.
bool HasWord(std::string_view folded, std::string_view word) {
  for (std::size_t at = folded.find(word); at != kNone; at = folded.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at == 0 || folded[at - 1] == ' ') && (end == folded.size() || folded[end] == ' ')) {
      return true;
    }
  }
  return false;
}

// Compares the whole text, unlike HasWord: "data" is one of the data set words, but "data
// analysis" is not.
bool IsOneOf(std::string_view folded, std::initializer_list<std::string_view> words) {
  for (const std::string_view word : words) {
    if (folded == word) return true;
  }
  return false;
}

struct ReportWords {
  std::initializer_list<std::string_view> words;  // lower case, each may end in a period
  bool needs_number;
};

// The words a report statement begins with; the plain ones only count with a
// number behind them.
const std::array<ReportWords, 18> kReportWords = {{
    {{"technical", "report"}, false},
    {{"tech", "report"}, false},
    {{"tech", "rep"}, false},
    {{"research", "report"}, false},
    {{"internal", "report"}, false},
    {{"technical", "memorandum"}, false},
    {{"tech", "memo"}, false},
    {{"technical", "note"}, false},
    {{"working", "paper"}, false},
    {{"discussion", "paper"}, false},
    {{"arbeitspapier"}, false},
    {{"arbeitsbericht"}, false},
    {{"forschungsbericht"}, false},
    {{"diskussionspapier"}, false},
    {{"rapport", "technique"}, false},
    {{"report"}, true},
    {{"bericht"}, true},
    {{"rapport"}, true},
}};

// The end of `words` matched at `at` of `text` (any case, a period after a
// word allowed, blanks between), or kNone.
std::size_t MatchWords(std::string_view text, std::size_t at,
                       std::initializer_list<std::string_view> words) {
  // «Tech. Rep. 12» against "tech", "rep" ends at 10: the first word ends at 4, its period and the
  // blank lead to 6, the second word ends at 9 and its period at 10.
  for (const std::string_view word : words) {
    while (at < text.size() && text[at] == ' ') ++at;
    // `at` must not lie beyond the end of the text, or this difference would wrap around to a huge
    // number.
    if (text.size() - at < word.size()) return kNone;
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (LowerAscii(text[at + k]) != word[k]) return kNone;
    }
    at += word.size();
    // A letter right behind refuses the word, so «Reports» is no "report"; a digit does not, so
    // «Report12» matches and the number can be read from there.
    if (at < text.size() && IsAsciiLetter(text[at])) return kNone;
    if (at < text.size() && text[at] == '.') ++at;
  }
  return at;
}

// The month (1 to 12) a lower-case word names, English, German, French or
// Spanish, in full or the English three-letter form; 0 for any other.
int MonthOf(std::string_view word) {
  static constexpr std::array<std::array<std::string_view, 5>, 12> kMonths = {{
      {"january", "jan", "januar", "janvier", "enero"},
      {"february", "feb", "februar", "febrero", ""},
      {"march", "mar", "mars", "marzo", ""},
      {"april", "apr", "avril", "abril", ""},
      {"may", "mai", "mayo", "", ""},
      {"june", "jun", "juni", "juin", "junio"},
      {"july", "jul", "juli", "juillet", "julio"},
      {"august", "aug", "agosto", "", ""},
      {"september", "sep", "sept", "septembre", "septiembre"},
      {"october", "oct", "oktober", "octobre", "octubre"},
      {"november", "nov", "novembre", "noviembre", ""},
      {"december", "dec", "dezember", "diciembre", ""},
  }};
  if (word.empty()) return 0;
  for (std::size_t m = 0; m < kMonths.size(); ++m) {
    for (const std::string_view name : kMonths[m]) {
      if (name == word) return static_cast<int>(m) + 1;
    }
  }
  return 0;
}

// A part that stays 0 was not given. ReadDateParts leaves it to its callers whether a year or a
// day is required.
struct DateParts {
  int year = 0;
  int month = 0;
  int day = 0;
};

// Reads `text` as a date alone, nothing else but blanks and punctuation: a
// month's name, perhaps a day (1 to 31) and a year of four digits beside it
// («2019, May 3», «15 April», «March 3rd 2020», «19-Oct-2017»); when
// `numeric`, also three numbers, the year first («2020-05-02») or, with
// periods or hyphens, last («2.5.2020»).
bool ReadDateParts(std::string_view text, bool numeric, DateParts& date) {
  date = DateParts();
  // Numbers of one or two digits wait here in the order met, as only the end of the text tells
  // which is the day and which the month.
  int small[2] = {};
  std::size_t smalls = 0;
  bool year_first = false;
  bool slash = false;
  bool after_day = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (!IsAsciiLetterOrDigit(c)) {
      if (std::string_view(" ,.-/").find(c) == kNone) return false;
      slash = slash || c == '/';
      ++i;
      continue;
    }
    const bool digits = c >= '0' && c <= '9';
    const std::size_t begin = i;
    // A token is all digits or all letters, so «3rd» comes as "3" and then "rd", and the ordinal
    // ending is accepted only after such a small number.
    while (i < text.size() && IsAsciiLetterOrDigit(text[i]) &&
           (text[i] >= '0' && text[i] <= '9') == digits) {
      ++i;
    }
    const std::string_view token = text.substr(begin, i - begin);
    if (digits) {
      after_day = false;
      // Only the first number of four digits is the year. A second one, or a number of three or
      // more than four digits, fits neither branch and refuses the text, which also keeps
      // std::stoi within range.
      if (token.size() == 4 && date.year == 0) {
        date.year = std::stoi(std::string(token));
        year_first = smalls == 0 && date.month == 0;
      } else if (token.size() <= 2 && smalls < 2) {
        small[smalls++] = std::stoi(std::string(token));
        after_day = true;
      } else {
        return false;
      }
      continue;
    }
    std::string word(token);
    for (char& letter : word) letter = LowerAscii(letter);
    if (after_day && IsOneOf(word, {"st", "nd", "rd", "th"})) {
      after_day = false;
      continue;
    }
    const int m = MonthOf(word);
    if (m == 0 || date.month != 0) return false;
    date.month = m;
    after_day = false;
  }
  // Beside a month's name a single small number can only be the day; with two of them the text is
  // no plain date.
  if (date.month != 0) {
    if (smalls > 1) return false;
    date.day = smalls == 1 ? small[0] : 0;
  } else if (numeric && smalls == 2 && date.year != 0 && (year_first || !slash)) {
    // «2020-05-02» has the year first, so 5 is the month and 2 the day; «2.5.2020» has it last, so
    // 2 is the day and 5 the month. «2/5/2020» does not get here, because with slashes the order
    // of day and month is open.
    date.month = year_first ? small[0] : small[1];
    date.day = year_first ? small[1] : small[0];
  } else {
    return false;
  }
  return date.month >= 1 && date.month <= 12 && date.day >= 0 && date.day <= 31;
}

// Reads `text` as a date alone with a month and a day («2019, May 3»).
bool ReadsAsDate(std::string_view text, std::string& month, std::string& day) {
  DateParts date;
  // Numeric dates are not taken here, only those with a month's name. `month` and `day` stay as
  // they were unless the whole text reads as a date.
  if (!ReadDateParts(text, false, date) || date.day == 0) return false;
  month = std::to_string(date.month);
  day = std::to_string(date.day);
  return true;
}

// The words an access date follows («Accessed», «Retrieved», «cited»,
// «abgerufen am», «consulté le»), lower case.
const std::array<std::initializer_list<std::string_view>, 19> kAccessCues = {{
    {"last", "accessed"}, {"accessed", "on"},   {"accessed"},
    {"retrieved", "on"},  {"retrieved"},        {"cited"},
    {"viewed"},           {"visited"},          {"consulted"},
    {"abgerufen", "am"},  {"abgerufen"},        {"zugegriffen", "am"},
    {"zugriff", "am"},    {"zugriff"},          {"consult\xC3\xA9", "le"},
    {"consult\xC3\xA9"},  {"consultado", "el"}, {"consultado"},
    {"accedido"},
}};

// The full date after the year's marker of `line` (up to the next marker or
// a closing bracket), else a part of the note before `other_end` that is a
// date alone, which leaves the note.
bool TakeDate(std::string_view line, std::size_t other_end, ExportEntry& entry) {
  if (!AllDigits(entry.year)) return false;  // a month and day go with the year's digits
  for (std::size_t i = line.find('*'); i != kNone && i + 1 < line.size();
       i = line.find('*', i + 1)) {
    // Only the first year marker counts: when the text behind it is no full date, the loop ends
    // and the note is tried instead.
    if (UpperAscii(line[i + 1]) != 'Y') continue;
    std::string_view stretch = line.substr(i + 2);
    stretch = stretch.substr(0, std::min(stretch.find('*'), stretch.find(')')));
    if (ReadsAsDate(stretch, entry.month, entry.day)) return true;
    break;
  }
  for (std::size_t begin = 0; begin < other_end;) {
    // Parts are tried one by one, and only those that begin before `other_end`; what follows in
    // the note is not looked at.
    std::size_t end = std::min(entry.note.find("; ", begin), other_end);
    if (ReadsAsDate(std::string_view(entry.note).substr(begin, end - begin), entry.month,
                    entry.day)) {
      // The part and its separator leave the note.
      if (end < entry.note.size()) {
        // «May 3; Online» becomes «Online»: the separator behind the part goes with it.
        entry.note.erase(begin, end + 2 - begin);
      } else {
        // The last part has no separator behind it, so the one before it goes: in «Online; May 3»
        // the part begins at 8 and the note is cut at 6.
        entry.note.erase(begin == 0 ? 0 : begin - 2);
      }
      return true;
    }
    begin = end + 2;
  }
  return false;
}

// A title that ends in a bracket naming a thesis, data set or software
// («American Community Survey [Data set]») gives it up for the genre.
void TakeTitleBracket(ExportEntry& entry) {
  std::string& title = entry.title;
  std::size_t end = title.size();
  while (end > 0 && (title[end - 1] == ' ' || title[end - 1] == '.')) --end;
  if (end == 0 || title[end - 1] != ']') return;
  const std::size_t open = title.rfind('[', end - 1);
  // A title that is nothing but the bracket keeps it, as no title would be left.
  if (open == kNone || open == 0) return;
  // For «X [Data set].» `open` is 2 and `end` is 12, just behind the bracket, so the 8 bytes from
  // 3 on are «Data set».
  const std::string_view inner = std::string_view(title).substr(open + 1, end - open - 2);
  // The genre is a text without formatting, so a bracket with a style mark inside stays in the
  // title.
  if (inner.find(kStyleMark) != kNone) return;
  const std::string folded = FoldedWords(inner);
  // Other brackets must stay in the title: RefineExportKind makes a report of an entry whose genre
  // is neither a thesis nor a bracketed kind.
  if (!NamesThesis(folded) && BracketedKind(folded) == ExportKind::kGeneric) return;
  // `inner` looks into the title, so it is copied before the title is cut.
  entry.genre.assign(inner);
  std::size_t cut = open;
  while (cut > 0 && title[cut - 1] == ' ') --cut;
  if (cut == 0) return;
  title.erase(cut);
}

// Such a link leads to a work and does not make the entry a web page. The case of letters is
// ignored; "doi.org/" may stand anywhere, ".pdf" only at the very end.
bool IsDoiOrPdfLink(std::string_view url) {
  std::string lower(url);
  for (char& c : lower) c = LowerAscii(c);
  return lower.find("doi.org/") != kNone || lower.ends_with(".pdf");
}

// A newspaper's or a magazine's name, folded: kNewspaper, kMagazine or
// kGeneric.
ExportKind PressKind(std::string_view folded) {
  // Magazine words go first, because a name may hold words of both lists: «The New York Times
  // Magazine» also has "times" and would otherwise be a newspaper.
  for (const std::string_view word :
       {"magazine", "magazin", "new yorker", "economist", "newsweek", "spiegel", "atlantic"}) {
    if (HasWord(folded, word)) return ExportKind::kMagazine;
  }
  for (const std::string_view word : {"times",
                                      "post",
                                      "guardian",
                                      "herald",
                                      "tribune",
                                      "telegraph",
                                      "gazette",
                                      "chronicle",
                                      "observer",
                                      "independent",
                                      "daily",
                                      "news",
                                      "wall street journal",
                                      "zeitung",
                                      "allgemeine",
                                      "monde",
                                      "figaro",
                                      "pais",
                                      "corriere",
                                      "repubblica",
                                      "stampa",
                                      "inquirer",
                                      "courier"}) {
    if (HasWord(folded, word)) return ExportKind::kNewspaper;
  }
  return ExportKind::kGeneric;
}

}  // namespace

// Turns UTF-8 text into lower-case words with one blank between them and none at the ends, the
// form HasWord and IsOneOf need: «Ph.D. Thesis» gives "ph d thesis", «Master's» gives "master s"
// and «Mémoire» gives "memoire".
std::string FoldedWords(std::string_view text) {
  std::string folded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    char kept = 0;
    if (IsAsciiLetterOrDigit(c)) {
      kept = LowerAscii(c);
    } else if (c == '&') {
      kept = '&';
    } else if (byte == 0xC3 && i + 1 < text.size() &&
               (text[i + 1] == '\xA9' || text[i + 1] == '\xA8' || text[i + 1] == '\x89')) {
      kept = 'e';
      ++i;
    } else if (byte == 0xE2 && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\x98' || text[i + 2] == '\x99')) {
      i += 2;  // a typographic apostrophe parts words as the typewriter one does
    } else if (byte >= 0x80 || c == '?') {
      // Each byte of such a letter gives one "~", which keeps the word whole: «Maß» becomes
      // "ma~~". As a blank it would leave the word "ma", which NamesMastersThesis takes for a
      // degree.
      kept = '~';  // a letter of no cue word, or one the code page lacks
    }
    if (kept != 0) {
      folded += kept;
    } else if (!folded.empty() && folded.back() != ' ') {
      folded += ' ';
    }
  }
  if (!folded.empty() && folded.back() == ' ') folded.pop_back();
  return folded;
}

bool NamesThesis(std::string_view folded) {
  // Words are counted as blanks plus one. More than eight are refused even with a cue word among
  // them, and so is «Dissertation Abstracts International», which would otherwise match by its
  // first word.
  std::size_t words = 1;
  for (const char c : folded) words += c == ' ' ? 1 : 0;
  if (words > 8 || HasWord(folded, "abstracts")) return false;
  for (const std::string_view word :
       {"thesis", "dissertation", "diss", "doctoral", "phd", "ph d", "masterarbeit", "doktorarbeit",
        "diplomarbeit", "magisterarbeit", "habilitation", "proefschrift", "these", "tesis",
        "tesi"}) {
    if (HasWord(folded, word)) return true;
  }
  return false;
}

bool ReadAccessDate(std::string_view text, std::string& iso) {
  // The first cue that matches decides, since a date that cannot be read ends the search. So a
  // longer cue must stand before its own beginning: with "accessed" first, «Accessed on 3 May
  // 2020» would leave «on 3 May 2020», which is no date.
  for (const std::initializer_list<std::string_view> cue : kAccessCues) {
    std::size_t at = MatchWords(text, 0, cue);
    if (at == kNone) continue;
    while (at < text.size() && (text[at] == ' ' || text[at] == ':')) ++at;
    std::string_view date = text.substr(at);
    // «…, from» or «… at» after the date, as the statement goes on to the address.
    for (const std::string_view word : {"from", "at", "via"}) {
      if (date.size() > word.size() && date.substr(date.size() - word.size()) == word &&
          date[date.size() - word.size() - 1] == ' ') {
        date.remove_suffix(word.size());
        break;
      }
    }
    DateParts parts;
    // The year is required here. An absent one is 0 and fails the test, and the limit also ensures
    // four digits in the result.
    if (!ReadDateParts(date, true, parts) || parts.year < 1000) return false;
    // Pads to two digits: «Accessed 2.5.2020» gives "2020-05-02", and «Retrieved May 2020» gives
    // "2020-05" without a day.
    const auto two = [](int value) { return (value < 10 ? "0" : "") + std::to_string(value); };
    iso = std::to_string(parts.year) + "-" + two(parts.month);
    if (parts.day != 0) iso += "-" + two(parts.day);
    return true;
  }
  return false;
}

bool ReadReport(std::string_view text, std::string& genre, std::string& number,
                std::string_view& rest) {
  // An issuer's initials may stand first («ALRC Report 123», «NBER Working Paper»).
  std::size_t start = 0;
  while (start < text.size() && text[start] >= 'A' && text[start] <= 'Z') ++start;
  // Initials are two or more capitals and a blank: «ALRC Report 123» is matched from 5 on, while
  // the single capital of «Technical» leaves the start at 0.
  start = start >= 2 && start < text.size() && text[start] == ' ' ? start + 1 : 0;
  for (const ReportWords& report : kReportWords) {
    const std::size_t end = MatchWords(text, start, report.words);
    if (end == kNone) continue;
    // The number: up to a comma, semicolon or sentence's end, after «No.», «Nr.» or «#».
    std::size_t at = end;
    while (at < text.size() && (text[at] == ' ' || text[at] == ':')) ++at;
    for (const std::string_view cue : {"no", "nr", "number"}) {
      const std::size_t after = MatchWords(text, at, {cue});
      // The cue must end in a period or be followed by a blank, so «No. 12» and «No 12» give "12",
      // while «No12» is kept whole as the number.
      if (after != kNone && after < text.size() && (text[after - 1] == '.' || text[after] == ' ')) {
        at = after;
        break;
      }
    }
    while (at < text.size() && (text[at] == ' ' || text[at] == '#')) ++at;
    // A period ends the number only with a blank behind it, so «12.3» stays in one piece.
    std::size_t stop = std::min(text.find_first_of(",;", at), text.find(". ", at));
    if (stop == kNone) stop = text.size();
    std::string_view value = text.substr(at, stop - at);
    while (!value.empty() && (value.back() == ' ' || value.back() == '.')) value.remove_suffix(1);
    std::size_t blanks = 0;
    bool digit = false;
    for (const char c : value) {
      blanks += c == ' ' ? 1 : 0;
      digit = digit || (c >= '0' && c <= '9');
    }
    // A number has a digit and at most two blanks: «TR 2019-05» is one, but «on the state of 3
    // rivers» has five blanks and is running text.
    const bool has_number = digit && blanks < 3;
    // With no number, nothing else may stand there either: «Technical report» alone is accepted,
    // «Technical report on fishing» is not. A plain word such as «Report» is refused even when it
    // stands alone.
    if (!has_number && (report.needs_number || !value.empty())) return false;
    std::string_view words = text.substr(0, end);
    while (!words.empty() && words.back() == ' ') words.remove_suffix(1);
    // The genre keeps the initials: «ALRC Report No. 123, Sydney» gives the genre «ALRC Report»,
    // the number "123" and the rest «Sydney». The outputs are set only on success, and `rest`
    // looks into `text`, so it lasts no longer than that text.
    genre.assign(words);
    number.assign(has_number ? value : std::string_view());
    rest = stop < text.size() ? text.substr(stop + 1) : std::string_view();
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return true;
  }
  return false;
}

// Takes the genre as written and folds it itself, while NamesThesis expects folded text.
// Bachelor's and licentiate degrees count here too. It does not test that the genre is a thesis at
// all.
bool NamesMastersThesis(std::string_view genre) {
  const std::string folded = FoldedWords(genre);
  for (const std::string_view word : {"master",
                                      "masters",
                                      "master s",
                                      "m s",
                                      "ms",
                                      "msc",
                                      "m sc",
                                      "m a",
                                      "ma",
                                      "mphil",
                                      "masterarbeit",
                                      "diplomarbeit",
                                      "magisterarbeit",
                                      "memoire",
                                      "bachelor",
                                      "bachelor s",
                                      "bachelorarbeit",
                                      "b a",
                                      "ba",
                                      "bsc",
                                      "b sc",
                                      "diploma",
                                      "licentiate"}) {
    if (HasWord(folded, word)) return true;
  }
  return false;
}

// The whole bracket must be one of these phrases, so «Software manual» gives kGeneric, which here
// means neither of the two kinds.
ExportKind BracketedKind(std::string_view folded) {
  if (IsOneOf(folded, {"data set", "dataset", "data", "data file", "data files", "datensatz"})) {
    return ExportKind::kDataset;
  }
  if (IsOneOf(folded, {"computer software", "software", "computer program", "computer programme",
                       "computer software and manual", "source code"})) {
    return ExportKind::kSoftware;
  }
  return ExportKind::kGeneric;
}

void RefineExportKind(std::string_view line, std::size_t other_end, ExportEntry& entry) {
  // An entry may be reused for many records, so the date of the one before must go even when no
  // new date is found.
  entry.month.clear();
  entry.day.clear();
  if (entry.kind == ExportKind::kArticle) {
    // A volume in digits or any issue marks a journal, whatever its name: a journal called «...
    // News» with volume 12 stays an article.
    if ((!entry.volume.empty() && AllDigits(entry.volume)) || !entry.issue.empty()) return;
    const ExportKind press = PressKind(FoldedWords(entry.container));
    // The name is tested first because TakeDate may take a part out of the note. A press name
    // without a full date leaves both the kind and the note as they were.
    if (press != ExportKind::kGeneric && TakeDate(line, other_end, entry)) entry.kind = press;
    return;
  }
  if (entry.kind != ExportKind::kBook && entry.kind != ExportKind::kGeneric) return;
  // A genre that is set already wins, and the title then keeps its bracket.
  if (entry.genre.empty()) TakeTitleBracket(entry);
  if (!entry.genre.empty()) {
    const std::string folded = FoldedWords(entry.genre);
    const ExportKind bracketed = BracketedKind(folded);
    if (NamesThesis(folded)) {
      entry.kind = ExportKind::kThesis;
    } else if (bracketed != ExportKind::kGeneric) {
      entry.kind = bracketed;
    } else {
      entry.kind = ExportKind::kReport;  // the only other genre of such an entry
    }
    return;
  }
  // Any of these fields speaks for a published work, so one of them is enough to leave the kind
  // alone.
  const bool numbers = !entry.volume.empty() || !entry.issue.empty() || HasPages(entry);
  if (entry.url.empty() || IsDoiOrPdfLink(entry.url) || !entry.doi.empty() ||
      !entry.container.empty() || !entry.publisher.empty() || !entry.editors.empty() ||
      !entry.edition.empty() || numbers) {
    return;
  }
  entry.kind = ExportKind::kWebpage;
  // The result is not needed: unlike a newspaper article, a web page keeps its kind without a
  // date.
  TakeDate(line, other_end, entry);
}

}  // namespace quillmark
