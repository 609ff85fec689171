// Corrections to the model's labels at field boundaries that no punctuation
// backs: a field does not end on a joining word or in the middle of a name
// without a comma, and a date's bracket closes inside the date.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "marking/marker_detail.h"
#include "marking/tagger.h"
#include "marking/word_shape.h"
#include "parsing/text.h"

namespace quillmark::marker_detail {

bool IsLetter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 192 && u != 215 && u != 247);
}

bool HasDigit(std::string_view t) {
  for (char c : t) {
    if (IsDigit(c)) return true;
  }
  return false;
}

// The word class (WordClass) of a token without its edges, in lower case.
int ClassOf(std::string_view token) {
  thread_local std::string lower;
  LowerCase(StripEdges(token), lower);
  return WordClass(lower);
}

// An initial, its comma aside («J.», «J.-P.,», «D.»).
bool IsInitialToken(std::string_view t) {
  if (t.ends_with(',') || t.ends_with(';')) t.remove_suffix(1);
  return IsInitial(t);
}

bool IsCapitalLetter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 192 && u <= 222 && u != 215);
}

// A family name as a word: a capital, then letters, apostrophes or hyphens,
// and at most a period or comma («Touretzky», «O'Toole,»).
bool IsFamilyWord(std::string_view t) {
  if (t.ends_with(',') || t.ends_with('.')) t.remove_suffix(1);
  if (t.size() < 2 || !IsCapitalLetter(t.front())) return false;
  bool small = false;
  for (char c : t.substr(1)) {
    if (!IsLetter(c) && c != '\'' && c != '-' && static_cast<unsigned char>(c) != 0x92)
      return false;
    small = small || !IsCapitalLetter(c);
  }
  return small;
}

namespace {

// Small words after which a title or a name of a journal, book or publisher goes on
// («Fuzzy Sets and», «Revue Histoire de»); «in» is left out, as it mostly
// opens the next field.
bool IsJoiningWord(std::string_view token) {
  static constexpr std::string_view kWords[] = {
      "and", "&",   "of",     "the", "for", "on",  "to", "with", "und",   "der", "des",
      "die", "du",  "de",     "la",  "le",  "les", "di", "del",  "della", "et",  "y",
      "zur", "zum", "f\xfcr", "van", "von", "e",   "a",  "an",   "am",    "im",  "vs."};
  return IsOneOf(token, kWords);
}

// «XI», «IV»: a roman number, which stands for a volume.
bool IsRoman(std::string_view t) {
  t = StripEdges(t);
  if (t.empty()) return false;
  for (char c : t) {
    if (std::string_view("IVXLCDM").find(c) == std::string_view::npos) return false;
  }
  return true;
}

bool IsNameOfWork(Label l) {
  return l == Label::kJournal || l == Label::kContainer || l == Label::kPublisher;
}

// A token that may go on a name of a journal or book: letters, no digits,
// and none of the words that open a field of their own (a volume or page
// word, a month, «In», an editor word, a roman number).
bool MayContinueName(std::string_view token) {
  if (token.empty() || !IsLetter(token.front()) || HasDigit(token) || IsRoman(token)) return false;
  // «suppl.», «ser.», «pt.»: an abbreviated small word is a cue.
  if (IsLowerAscii(token.front()) && token.back() == '.') return false;
  const int c = ClassOf(token);
  if (c != 0 && c != 9 && c != 13) return false;
  // «May-June», «Juli/August»: months joined by a dash or slash.
  const std::string_view word = StripEdges(token);
  if (word.find_first_of("-/") == std::string_view::npos) return true;
  for (std::size_t b = 0; b <= word.size();) {
    std::size_t e = word.find_first_of("-/", b);
    if (e == std::string_view::npos) e = word.size();
    if (e > b && ClassOf(word.substr(b, e - b)) == 1) return false;
    b = e + 1;
  }
  return true;
}

}  // namespace

// «Jounal of Spacecraft and | Rockets.», «Education | Week.», «Ecarts |
// d'identité, 97»: where a journal, book or publisher is followed with no
// punctuation between by a word the model gave to a volume, a date, text of
// no role or a second title, and that word has no digits, opens no field
// and leads into no volume number («Special Paper 302»), the name goes on
// over it. A name or title ending in a joining word
// («and», «of», «de», «vs.») goes on over the next word whatever its label,
// links, numbers and names aside (but for a lone name word after names
// earlier in the line: «Spacecraft and | Rockets.»).
void MendFieldBoundaries(std::string_view line, const std::vector<Token>& tokens,
                         std::vector<Label>& labels) {
  MendNameBoundaries(line, tokens, labels);
  bool title_before = false;  // a title before the name: a second one is text of no role
  bool names_before = false;  // names before the name: a lone one after it is the model's slip
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    title_before = title_before || labels[i - 1] == Label::kTitle;
    names_before = names_before ||
                   (labels[i - 1] == Label::kAuthor && i >= 2 && labels[i - 2] == Label::kAuthor);
    const Label before = labels[i - 1];
    if (!(IsNameOfWork(before) || before == Label::kTitle) || labels[i] == before) continue;
    const std::string_view left = TokenText(line, tokens[i - 1]);
    const std::string_view token = TokenText(line, tokens[i]);
    if (!IsLetter(left.back()) && left != "&" && left != "vs.") continue;
    const Label l = labels[i];
    bool join = false;
    // «Special Paper 302»: words that lead into the volume's number stay its
    // (not the name's last word before a bracket, «encyclopedia of mental |
    // disorders (Vol. 1, pp. 226-228)»).
    const std::string_view next = i + 1 < tokens.size() ? TokenText(line, tokens[i + 1]) : "";
    const bool volume_words = l == Label::kVolume && i + 1 < tokens.size() &&
                              labels[i + 1] == Label::kVolume && !HasDigit(next) &&
                              !token.ends_with(',') && !next.starts_with('(');
    if (IsNameOfWork(before) && !volume_words &&
        (l == Label::kVolume || l == Label::kOther || l == Label::kDate ||
         (l == Label::kTitle && title_before))) {
      join = before != Label::kPublisher && MayContinueName(token);
    }
    const bool lone_name = l == Label::kAuthor && names_before &&
                           (i + 1 == tokens.size() || labels[i + 1] != Label::kAuthor);
    if (!join && IsJoiningWord(left) && (l != Label::kAuthor || lone_name) && l != Label::kEditor &&
        l != Label::kDoi && l != Label::kUrl) {
      join = MayContinueName(token) && IsLetter(token.front());
    }
    if (join) labels[i] = before;
  }
  // «(1996, August | 15). Title»: the bracket a date opens closes in it,
  // when only a day or a word stands before the closing bracket.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (labels[i] != Label::kDate || labels[i + 1] == Label::kDate) continue;
    int depth = 0;
    for (std::size_t k = i + 1; k-- > 0 && labels[k] == Label::kDate;) {
      for (char c : TokenText(line, tokens[k])) depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    }
    if (depth != 1) continue;
    for (std::size_t k = i + 1; k < tokens.size() && k <= i + 2; ++k) {
      const std::string_view t = TokenText(line, tokens[k]);
      const std::string_view word = StripEdges(t);
      const bool text = labels[k] == Label::kTitle || labels[k] == Label::kOther;
      if (!text || t.find('(') != std::string_view::npos || word.size() > 12 ||
          word.find_first_of(":;-/") != std::string_view::npos ||
          (HasDigit(word) && word.size() > 2)) {
        break;
      }
      if (t.find(')') == std::string_view::npos) continue;
      for (std::size_t j = i + 1; j <= k; ++j) labels[j] = Label::kDate;
      break;
    }
  }
}

// «Hans Eberwein: Konsequenzen der …»: a line without names whose title
// begins with two to four name words, the last before a colon, begins with
// its names, when the model's own scores of those words lean to the names
// (by kLeadingNamesLean a word against the title).
void TakeLeadingNames(std::string_view line, const std::vector<Token>& tokens,
                      const std::vector<std::int32_t>& emissions, std::vector<Label>& labels) {
  const std::size_t n = tokens.size();
  constexpr std::size_t kRow = Tagger::kEmissionRow;
  if (emissions.size() < n * kRow ||
      std::find(labels.begin(), labels.end(), Label::kAuthor) != labels.end()) {
    return;
  }
  const std::size_t b = n > 0 && labels[0] == Label::kCitation ? 1 : 0;
  std::size_t k = b;
  while (k < n && k < b + 4 && (labels[k] == Label::kTitle || labels[k] == Label::kOther) &&
         (IsFamilyWord(TokenText(line, tokens[k])) || IsInitialToken(TokenText(line, tokens[k]))) &&
         !TokenText(line, tokens[k]).ends_with(':')) {
    ++k;
  }
  const std::string_view last = k < n ? TokenText(line, tokens[k]) : "";
  if (k == b || k + 1 >= n || last.size() < 3 || !last.ends_with(':') ||
      !IsFamilyWord(last.substr(0, last.size() - 1)) || labels[k] != labels[b] ||
      labels[k + 1] != labels[b]) {
    return;
  }
  std::int64_t lean = 0;
  for (std::size_t j = b; j <= k; ++j) {
    lean += emissions[j * kRow + static_cast<std::size_t>(Label::kAuthor)] -
            emissions[j * kRow + static_cast<std::size_t>(labels[j])];
  }
  if (lean / static_cast<std::int64_t>(k - b + 1) < kLeadingNamesLean) return;
  for (std::size_t j = b; j <= k; ++j) labels[j] = Label::kAuthor;
}

// «Masson, Pisa, Italy», «Thessaloniki: Turnhout», «Baker Book House, Staten
// Island»: a place and a publisher the model gave one label. When a book or
// a chapter with editors has the one label and not the other, the run is cut at the comma
// or colon where the model's own scores of its tokens for publisher against
// place differ most between the two sides, if they differ by at least
// kPlaceOrPublisherLead a token; the side that leans to the other label takes it.
void SplitPlaceAndPublisher(std::string_view line, const std::vector<Token>& tokens,
                            const std::vector<std::int32_t>& emissions, Kind kind,
                            std::vector<Label>& labels) {
  const std::size_t n = tokens.size();
  constexpr std::size_t kRow = Tagger::kEmissionRow;
  if (emissions.size() < n * kRow || kind == Kind::kJournal) return;
  std::size_t places = 0, publishers = 0, editors = 0;
  for (const Label l : labels) {
    places += l == Label::kLocation;
    publishers += l == Label::kPublisher;
    editors += l == Label::kEditor;
  }
  // A conference paper names the meeting's place and mostly no publisher.
  if ((places == 0) == (publishers == 0) || (kind == Kind::kInWork && editors == 0)) return;
  const Label held = places > 0 ? Label::kLocation : Label::kPublisher;
  const Label other = held == Label::kLocation ? Label::kPublisher : Label::kLocation;
  // How much token k leans to the publisher's label against the place's.
  const auto lean = [&emissions](std::size_t k) {
    const std::int64_t p = emissions[k * kRow + static_cast<std::size_t>(Label::kPublisher)];
    const std::int64_t c = emissions[k * kRow + static_cast<std::size_t>(Label::kLocation)];
    return p - c;
  };
  std::size_t b = 0;
  while (b < n && labels[b] != held) ++b;
  std::size_t e = b;
  while (e < n && labels[e] == held) ++e;
  if (e - b < 2) return;
  std::size_t best_cut = 0;
  std::int64_t best = 0;
  for (std::size_t cut = b + 1; cut < e; ++cut) {
    const std::string_view t = TokenText(line, tokens[cut - 1]);
    if (!t.ends_with(',') && !t.ends_with(':')) continue;
    std::int64_t left = 0, right = 0;
    for (std::size_t k = b; k < cut; ++k) left += lean(k);
    for (std::size_t k = cut; k < e; ++k) right += lean(k);
    const std::int64_t diff =
        left / static_cast<std::int64_t>(cut - b) - right / static_cast<std::int64_t>(e - cut);
    if (diff > best || -diff > best) {
      best = diff > 0 ? diff : -diff;
      best_cut = cut;
    }
  }
  if (best_cut == 0 || best < kPlaceOrPublisherLead) return;
  std::int64_t left = 0, right = 0;
  for (std::size_t k = b; k < best_cut; ++k) left += lean(k);
  for (std::size_t k = best_cut; k < e; ++k) right += lean(k);
  const bool left_publisher = left / static_cast<std::int64_t>(best_cut - b) >
                              right / static_cast<std::int64_t>(e - best_cut);
  // The side that leans to the label the reference lacks takes it; a state
  // or a country's code («OR», «D. C.») is no publisher.
  const bool left_other = (other == Label::kPublisher) == left_publisher;
  const bool left_publisher_side = left_other == (other == Label::kPublisher);
  bool code = true;
  for (std::size_t k = left_publisher_side ? b : best_cut; k < (left_publisher_side ? best_cut : e);
       ++k) {
    const std::string_view t = StripEdges(TokenText(line, tokens[k]));
    code = code && t.size() <= 2 && !t.empty() && IsCapitalLetter(t.front()) &&
           (t.size() == 1 || IsCapitalLetter(t[1]));
  }
  if (code) return;
  for (std::size_t k = b; k < e; ++k) {
    if ((k < best_cut) == left_other) labels[k] = other;
  }
}

// «MA», «D.C.», «USA,»: a state's or country's code, which goes on a place.
bool IsPlaceCode(std::string_view t) {
  if (t.ends_with(',') || t.ends_with(':')) t.remove_suffix(1);
  if (t.empty() || t.size() > 4) return false;
  for (const char c : t) {
    if (!IsCapitalLetter(c) && c != '.') return false;
  }
  return true;
}

}  // namespace quillmark::marker_detail

namespace quillmark::marker_detail {

namespace {

// A token that closes a sentence before a place: a word of three small
// letters or more, a number of two digits or more or a bracket before its
// period («Melville.», «2012.», «13).»), or a closing bracket; not an
// abbreviation («Univ.» aside, which looks alike), an initial, «Jr.» or an
// edition's number («4. Aufl.»).
bool ClosesSentence(std::string_view t) {
  if (t.ends_with(')')) return true;
  if (!t.ends_with('.') || t.size() < 2) return false;
  const std::string_view w = t.substr(0, t.size() - 1);
  if (w.back() == ')') return true;
  // A year, a count or a series' number («2012.», «CCSL 29.»), not an
  // edition's number («4. Aufl.»).
  if (IsDigit(w.back())) return w.size() >= 2 && IsDigit(w[w.size() - 2]);
  return w.size() >= 3 && IsLowerAscii(w[w.size() - 1]) && IsLowerAscii(w[w.size() - 2]) &&
         IsLowerAscii(w[w.size() - 3]);
}

// The small words inside names of places: «Frankfurt am Main», «Newcastle
// upon Tyne», «Castellón de la Plana».
bool IsPlaceWord(std::string_view t) {
  if (t.ends_with(',') || t.ends_with(':')) t.remove_suffix(1);
  static constexpr std::string_view kWords[] = {"am", "an", "upon", "on",  "de", "la", "del",
                                                "di", "im", "en",   "and", "&",  "et"};
  return IsOneOf(t, kWords);
}

}  // namespace

void MendPlaceStart(std::string_view line, const std::vector<Token>& tokens,
                    std::vector<Label>& labels) {
  const std::size_t n = tokens.size();
  for (std::size_t b = 0; b < n;) {
    if (labels[b] != Label::kLocation) {
      ++b;
      continue;
    }
    std::size_t e = b;
    while (e < n && labels[e] == Label::kLocation) ++e;
    // A run that opens a sentence of its own is taken as it is («Logik.
    // Amsterdam. New York»); one that opens inside a field («Brown, Cooper,
    // and Melville. Cambridge:», «translated by A. Sheridan. New York:») begins
    // after the last sentence it holds.
    const std::string_view before = b > 0 ? TokenText(line, tokens[b - 1]) : std::string_view();
    if (before.empty() || ((before.ends_with('.') || before.ends_with(':') ||
                            before.ends_with(';') || before.ends_with('"')) &&
                           !IsInitialToken(before))) {
      b = e;
      continue;
    }
    std::size_t cut = b;
    for (std::size_t k = b; k + 1 < e; ++k) {
      const std::string_view next = TokenText(line, tokens[k + 1]);
      if (ClosesSentence(TokenText(line, tokens[k])) && IsCapitalLetter(next.front()) &&
          !IsPlaceCode(next)) {
        cut = k + 1;
      }
    }
    // What is left must read as a place: capitalised words and the small
    // words of names of places («Frankfurt am Main»), not «Disponible sur:».
    for (std::size_t k = cut; cut > b && k < e; ++k) {
      const std::string_view t = TokenText(line, tokens[k]);
      if (!IsCapitalLetter(t.front()) && !IsPlaceWord(t)) cut = b;
    }
    if (cut > b) {
      // The words before it go back to the field they close; names and a
      // date take none, as their lists and digits are read by rules of their own.
      Label back = b > 0 ? labels[b - 1] : Label::kOther;
      if (back == Label::kAuthor || back == Label::kDate || back == Label::kCitation ||
          back == Label::kVolume || back == Label::kPages || back == Label::kDoi ||
          back == Label::kUrl) {
        back = Label::kOther;
      }
      for (std::size_t k = b; k < cut; ++k) labels[k] = back;
    }
    b = e;
  }
}

}  // namespace quillmark::marker_detail

namespace quillmark::marker_detail {

namespace {

// «5th», «2nd», «8e», «9.», «(5.», «Third», «Revised»: the number of an edition.
bool IsEditionNumber(std::string_view t) {
  if (t.starts_with('(')) t.remove_prefix(1);
  std::size_t digits = 0;
  while (digits < t.size() && IsDigit(t[digits])) ++digits;
  if (digits > 0 && digits <= 2) {
    const std::string_view rest = t.substr(digits);
    return rest.empty() || rest == "." || rest == "st" || rest == "nd" || rest == "rd" ||
           rest == "th" || rest == "e" || rest == "er" || rest == "\xe8me";
  }
  thread_local std::string lower;
  LowerCase(t, lower);
  static constexpr std::string_view kWords[] = {"first", "second", "third",   "fourth",
                                                "fifth", "sixth",  "revised", "new"};
  return IsOneOf(lower, kWords);
}

// «ed.», «edn», «Edition.», «éd.», «Aufl.,», «Auflage», «Ed.)»: an edition's word.
bool IsEditionWord(std::string_view t) {
  while (!t.empty() && (t.back() == ',' || t.back() == ')' || t.back() == ';')) t.remove_suffix(1);
  thread_local std::string lower;
  LowerCase(t, lower);
  static constexpr std::string_view kWords[] = {"ed.",
                                                "edn",
                                                "edn.",
                                                "edition",
                                                "edition.",
                                                "\xe9"
                                                "d.",
                                                "\xe9"
                                                "dition",
                                                "\xe9"
                                                "dition.",
                                                "aufl.",
                                                "auflage",
                                                "auflage."};
  return IsOneOf(lower, kWords);
}

bool IsNameOfWorkOrImprint(Label l) {
  return l == Label::kTitle || l == Label::kContainer || l == Label::kPublisher ||
         l == Label::kLocation;
}

}  // namespace

void TakeEditionOut(std::string_view line, const std::vector<Token>& tokens,
                    std::vector<Label>& labels) {
  const std::size_t n = tokens.size();
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const Label l = labels[k];
    if (!IsNameOfWorkOrImprint(l) || labels[k + 1] != l ||
        !IsEditionNumber(TokenText(line, tokens[k])) ||
        !IsEditionWord(TokenText(line, tokens[k + 1]))) {
      continue;
    }
    // Only at an edge of its field: «Seeds, 2nd edn.», «Third Edition. Texas Tech».
    const bool first = k == 0 || labels[k - 1] != l;
    const bool last = k + 2 == n || labels[k + 2] != l;
    if (!first && !last) continue;
    labels[k] = labels[k + 1] = Label::kOther;
  }
}

}  // namespace quillmark::marker_detail

namespace quillmark::marker_detail {

void TakePublisherAfterPlace(std::string_view line, const std::vector<Token>& tokens,
                             std::vector<Label>& labels) {
  const std::size_t n = tokens.size();
  // The publisher's run right after a place and its colon («Cambridge: |
  // CUP.»), where an earlier run took the label too («Canto Edition.»).
  std::size_t after = n;
  for (std::size_t k = 1; k < n; ++k) {
    if (labels[k] == Label::kPublisher && labels[k - 1] == Label::kLocation &&
        TokenText(line, tokens[k - 1]).ends_with(':')) {
      after = k;
      break;
    }
  }
  if (after == n) return;
  for (std::size_t k = 0; k < after; ++k) {
    if (labels[k] == Label::kPublisher) labels[k] = Label::kOther;
  }
}

}  // namespace quillmark::marker_detail
