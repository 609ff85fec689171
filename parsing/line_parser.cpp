#include "parsing/line_parser.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "parsing/name_normalizer.h"
#include "parsing/text.h"

namespace quillmark {

namespace {

// Bytes that survive the line filter whatever stands around them:
// AlphaNumerics (the Windows-1252 letters included), printable ASCII, en dash,
// em dash and soft hyphen, the letters Š Œ Ž š œ ž Ÿ ÿ that Windows-1252 puts
// outside Letters, and the signs € £ § ª ° ± ² ³ µ · ¹ º ×, which carry
// meaning in references («§ 823», «20 °C», «3 × 4»).
constexpr ByteSet kKeptChars = kAlphaNumerics.Union(
    ByteSet{"", {32,  126, 150, 151, 173, 173, 138, 138, 140, 140, 142, 142, 154,
                 154, 156, 156, 158, 159, 255, 255, 128, 128, 163, 163, 167, 167,
                 170, 170, 176, 179, 181, 181, 183, 183, 185, 186, 215, 215}});

// Bytes the filter turns into a blank: a tab and a no-break space stand
// between two words, which would otherwise run together.
constexpr ByteSet kBlankChars{"\t\xa0"};

// The typographic apostrophes ‘ and ’ stay only inside a word («children’s»,
// «L’Œuvre»): when the bytes on both sides of them are letters.
constexpr ByteSet kApostrophes{"\x91\x92"};
constexpr ByteSet kWordLetters = kLetters.Union(
    ByteSet{"", {138, 138, 140, 140, 142, 142, 154, 154, 156, 156, 158, 159, 255, 255}});

// Slot of a field letter, for the tables below.
constexpr int FieldSlot(char letter) { return static_cast<int>(kFieldLetters.find(letter)) + 1; }

struct MarkedSlot {
  std::string_view marker;
  int slot;
};

// Container markers in the order they are tested; the slot is the
// ContainerKind.
constexpr std::array<MarkedSlot, 3> kContainers{
    {{"*J", FieldSlot('J')}, {"*D", FieldSlot('D')}, {"*B", FieldSlot('B')}}};

// Texts taken before everything else, so that their digits and words are not
// seen by the searches for a year, a number or a name.
constexpr std::array<MarkedSlot, 5> kEarlyTexts{{{"*K", FieldSlot('K')},
                                                 {"*X", FieldSlot('X')},
                                                 {"*Z", FieldSlot('Z')},
                                                 {"*O", FieldSlot('O')},
                                                 {"*U", FieldSlot('U')}}};

constexpr std::array<MarkedSlot, 7> kMarkedNumbers{{{"*Y", FieldSlot('Y')},
                                                    {"*V", FieldSlot('V')},
                                                    {"*N", FieldSlot('N')},
                                                    {"*S", FieldSlot('S')},
                                                    {"*F", FieldSlot('F')},
                                                    {"*R", FieldSlot('R')},
                                                    {"*L", FieldSlot('L')}}};

// The rewritten container marker "*W" has no slot of its own; it fills the
// slot of the ContainerKind.
constexpr int kContainerSlot = 0;
constexpr std::array<MarkedSlot, 6> kLateTexts{{{"*A", FieldSlot('A')},
                                                {"*T", FieldSlot('T')},
                                                {"*W", kContainerSlot},
                                                {"*E", FieldSlot('E')},
                                                {"*P", FieldSlot('P')},
                                                {"*C", FieldSlot('C')}}};

// Fields cut down to their digits at finishing.
constexpr std::string_view kNumberFields = "YVNSFRL";

// A recognised text, found case-insensitively, becomes a marker by
// overwriting its first `rewritten` bytes with "*", the letter and blanks.
struct RecognisedText {
  std::string_view upper_text;
  char letter;
  Pos rewritten;
};
constexpr std::array<RecognisedText, 3> kRecognisedTexts{{
    {"DOI:", 'O', 4},
    {"HTTP://", 'U', 5},  // the two slashes stay
    {"AVAILABLE AT: HTTP://", 'U', 21},
}};

bool IsDigitAt(std::string_view s, Pos pos) { return kDigits.Contains(CharAt(s, pos)); }

// True when the filter keeps every byte of `line`, so the line can be copied
// whole; most lines drop nothing. The test only reads, without a branch per
// byte, which is cheaper than the filter's write per byte.
bool KeepsEveryByte(std::string_view line) {
  bool all_kept = true;
  for (const char c : line) all_kept &= kKeptChars.Contains(c);
  return all_kept;
}

void FilterLine(std::string_view line, std::string& filtered) {
  // The filtered line is never longer than the line; room for the markers
  // added later is reserved as well.
  filtered.reserve(line.size() + 8);
  if (KeepsEveryByte(line)) {
    filtered.assign(line);
    return;
  }
  filtered.resize(line.size());
  char* const out = filtered.data();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (kKeptChars.Contains(c)) {
      out[kept++] = c;
    } else if (kBlankChars.Contains(c)) {
      out[kept++] = ' ';
    } else if (kApostrophes.Contains(c) && i > 0 && i + 1 < line.size() &&
               kWordLetters.Contains(line[i - 1]) && kWordLetters.Contains(line[i + 1])) {
      out[kept++] = c;
    }
  }
  filtered.resize(kept);
}

// 1-based position of the first occurrence of `upper_text` in the upper-case
// copy of `line` (only 'a' to 'z' are upper-cased), or 0. The candidates are
// visited by the first ":" of `upper_text`, a byte that upper-casing leaves
// alone, from left to right, so the first full match is the leftmost one.
// REQUIRES: `upper_text` holds a ":".
Pos FindInUpperCase(std::string_view line, std::string_view upper_text) {
  const std::size_t n = upper_text.size();
  if (line.size() < n) return 0;
  const std::size_t anchor = upper_text.find(':');
  const std::size_t last = line.size() - n + anchor;  // the last possible anchor
  for (std::size_t from = anchor; from <= last;) {
    const void* hit = std::memchr(line.data() + from, ':', last - from + 1);
    if (hit == nullptr) return 0;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - line.data());
    const std::size_t start = at - anchor;
    std::size_t k = 0;
    while (k < n && UpperAscii(line[start + k]) == upper_text[k]) ++k;
    if (k == n) return static_cast<Pos>(start) + 1;
    from = at + 1;
  }
  return 0;
}

// The bytes that follow an asterisk somewhere in `working`: a marker "*L"
// occurs in it exactly when `L` is among them. The take routines leave a
// line unchanged when their marker does not occur, so they are skipped then.
class MarkerLetters {
 public:
  explicit MarkerLetters(std::string_view working) { Collect(working); }

  void Collect(std::string_view working) {
    present_.fill(false);
    for (std::size_t k = working.find('*'); k != std::string_view::npos && k + 1 < working.size();
         k = working.find('*', k + 1)) {
      present_[static_cast<unsigned char>(working[k + 1])] = true;
    }
  }

  bool Has(std::string_view marker) const {
    return present_[static_cast<unsigned char>(marker[1])];
  }

 private:
  std::array<bool, 256> present_{};
};

// Takes the text of each marker of `texts` that occurs, in order; `letters`
// is brought up to date after every change of the line.
template <std::size_t N>
void TakeMarkedTexts(const std::array<MarkedSlot, N>& texts, int container_kind,
                     std::string& working, MarkerLetters& letters, ReferenceRecord& record) {
  for (const MarkedSlot& t : texts) {
    if (!letters.Has(t.marker)) continue;
    TakeMarkedText(working, t.marker, record[t.slot == kContainerSlot ? container_kind : t.slot]);
    letters.Collect(working);
  }
}

// Marks the year of the head (the line up to its second asterisk) with "*Y",
// dropping parentheses around it; failing that, a year in the stretch from
// just before the line's last run of digits. Returns true when it inserted
// the marker. REQUIRES: `working` holds at least two asterisks.
bool MarkYear(std::string& working) {
  // 1. The head ends with the second asterisk.
  const Pos second_asterisk = Find(working, "*", Find(working, "*") + 1);
  const Pos y = FindYear(Mid(working, 1, second_asterisk));

  // 2. A year in the head: the marker goes directly before it.
  if (y > 0) {
    InsertAt(working, y, "*Y");
    if (CharAt(working, y + 6) == ')') DeleteAt(working, y + 6, 1);
    if (y > 1 && CharAt(working, y - 1) == '(') DeleteAt(working, y - 1, 1);
    return true;
  }

  // 3. Fallback: the tail starts just before the last run of digits and
  // runs to the end of the line.
  Pos e = Len(working);
  while (!IsDigitAt(working, e) && e > 1) --e;
  while (IsDigitAt(working, e) && e > 1) --e;
  const Pos tail_year = FindYear(From(working, e));
  if (tail_year == 0) return false;
  InsertAt(working, e - 1 + tail_year, "*Y");
  return true;
}

// Puts "*T" behind the year marked by "*Y" when that year stands before the
// container. A marker the parser inserted stands right before the four year
// bytes. A "*Y" the line already held may be followed by a blank
// (" *Y 2001", as marked paragraphs write it), so there "*T" follows the
// first run of digits behind "*Y" and before the next asterisk; without such
// digits it goes four bytes behind the marker, or right before that next
// asterisk when it comes sooner, so that it never lands inside a marker.
void MarkTitle(std::string& working, bool year_marker_inserted) {
  const Pos y = Find(working, "*Y");
  if (Find(working, "*T") > 0 || y == 0 || y >= Find(working, "*W")) return;
  Pos title = y + 6;
  if (!year_marker_inserted) {
    Pos j = y + 2;
    while (j <= Len(working) && CharAt(working, j) != '*' && !IsDigitAt(working, j)) ++j;
    if (IsDigitAt(working, j)) {
      while (IsDigitAt(working, j)) ++j;
      title = j;
    } else {
      title = std::min(title, j);
    }
  }
  InsertAt(working, title, "*T");
}

}  // namespace

void TakeMarkedText(std::string& working, std::string_view marker, std::string& field) {
  // 1. The first occurrence of the marker.
  const Pos p = Find(working, marker);
  if (p == 0) return;

  // 2. The text runs up to the next asterisk, or to the end of the line.
  const std::string_view rest = From(working, p + 2);
  const Pos asterisk = Find(rest, "*");
  const Pos a = asterisk > 0 ? asterisk - 1 : Len(rest);

  // 3. Trailing blanks go now, leading ones at finishing.
  field.assign(Mid(working, p + 2, a));
  TrimRight(field);

  // 4. Marker and text leave the line; the ending asterisk stays.
  DeleteAt(working, p, a + 2);
}

void TakeMarkedNumber(std::string& working, std::string_view marker, std::string& field) {
  // 1. The first occurrence of the marker.
  const Pos p = Find(working, marker);
  const Pos length = Len(working);
  if (p == 0) return;

  // 2. The first digit after the marker, over later markers if need be.
  Pos j = p + 2;
  while (!IsDigitAt(working, j) && j < length) ++j;

  // 3. No digit after the marker: the field is empty, and the marker leaves
  // the line with its own text, up to the next asterisk (which stays), so
  // the later fields are read as usual.
  if (!IsDigitAt(working, j)) {
    const Pos asterisk = Find(working, "*", p + 2);
    DeleteAt(working, p, (asterisk > 0 ? asterisk : length + 1) - p);
    field.clear();
    return;
  }

  // 4. j goes right behind the run of digits.
  while (IsDigitAt(working, j) && j < length) ++j;

  // 5. The number takes the letters and digits attached to its front, but
  // never the marker letter.
  Pos i = j - 1;
  while (kAlphaNumerics.Contains(CharAt(working, i))) --i;
  if (i < p + 1) i = p + 1;

  // 6. The number moves into the field; the marker stays.
  field.assign(Mid(working, i + 1, j - 1 - i));
  DeleteAt(working, i + 1, j - 1 - i);
}

void TakeTrailingNumber(std::string& working, std::string_view prefix, std::string& field) {
  // 1. A number already taken wins.
  if (!field.empty()) return;

  // 2. Only the last 12 bytes are looked at.
  const Pos length = Len(working);
  const Pos w = std::max<Pos>(length - 12, 1);

  // 3. The last digit among positions w + 1 to the end.
  Pos e = length;
  while (e > w && !IsDigitAt(working, e)) --e;
  if (e == w) return;
  const Pos last_digit = e;

  // 4. b stops just before the run of digits (or at position 1).
  Pos b = last_digit;
  while (b > 1 && IsDigitAt(working, b)) --b;

  // 5. One letter directly in front belongs to the number («e1234»).
  const Pos s = kLetters.Contains(CharAt(working, b)) ? b : b + 1;

  // 6. The number moves into the field.
  field.assign(Mid(working, s, last_digit - s + 1));
  DeleteAt(working, s, last_digit - s + 1);

  // 7. A prefix among the |prefix| + 2 bytes before the number goes, with
  // the rest of its word and the blanks before that word, up to the number;
  // bytes of the window that belong to an earlier word stay («, p. 45» keeps
  // the comma, «pp. 45» loses «pp. », «Nature p.45» keeps «Nature»).
  if (prefix.empty()) return;
  const Pos n = Len(prefix) + 2;
  const Pos window = s - n;
  if (window < 1) return;
  const Pos found = Find(Mid(working, window, n), prefix);
  if (found == 0) return;
  Pos cut = window + found - 1;
  while (cut > window && kLetters.Contains(CharAt(working, cut - 1))) --cut;
  while (cut > window && CharAt(working, cut - 1) == ' ') --cut;
  DeleteAt(working, cut, s - cut);
}

bool KeptByLineFilter(char c) noexcept { return kKeptChars.Contains(c) || kBlankChars.Contains(c); }

void ParseReference(std::string_view line, ReferenceRecord& record) {
  // 1. Clear the record. The working line lives in slot 0, which a split
  // record leaves empty, so its buffer is reused from line to line.
  record.Clear();
  std::string& working = record[kUnsplit];

  // 2. Filter: a tab or no-break space becomes a blank, an apostrophe stays
  // inside a word, other bytes outside kKeptChars are dropped.
  FilterLine(line, working);

  // 3. The saved text (filtered line and "*") is only needed for a rejected
  // line; since `line` is unchanged it is rebuilt then (step 6).

  // 4. Marker letters: the byte after every asterisk is upper-cased. The
  // asterisks themselves never change, so doing it in place reads the same
  // bytes as an upper-case copy taken beforehand would.
  for (Pos k = Find(working, "*"); k > 0 && k < Len(working); k = Find(working, "*", k + 1)) {
    SetCharAt(working, k + 1, UpperAscii(CharAt(working, k + 1)));
  }

  // 5. Recognised texts become markers. They are searched in the line as it
  // was before any of them was rewritten (case aside, which the search
  // ignores), so all three positions are found first.
  std::array<Pos, kRecognisedTexts.size()> found{};
  for (std::size_t r = 0; r < kRecognisedTexts.size(); ++r) {
    found[r] = FindInUpperCase(working, kRecognisedTexts[r].upper_text);
  }
  for (std::size_t r = 0; r < kRecognisedTexts.size(); ++r) {
    const Pos p = found[r];
    if (p == 0) continue;
    SetCharAt(working, p, '*');
    SetCharAt(working, p + 1, kRecognisedTexts[r].letter);
    for (Pos k = p + 2; k < p + kRecognisedTexts[r].rewritten; ++k) SetCharAt(working, k, ' ');
  }

  // 6. Container test: exactly one kind of container marker.
  int kinds = 0;
  const MarkedSlot* container = nullptr;
  MarkerLetters letters(working);
  for (const MarkedSlot& c : kContainers) {
    if (!letters.Has(c.marker)) continue;  // the kind does not occur
    ++kinds;
    container = &c;
  }
  if (kinds != 1) {
    FilterLine(line, working);
    working += '*';
    return;
  }

  // 7. Container rewrite: the first occurrence of the one kind present
  // becomes "*W".
  SetCharAt(working, Find(working, container->marker) + 1, 'W');
  const int container_kind = container->slot;

  // 8. Early fields.
  letters.Collect(working);
  TakeMarkedTexts(kEarlyTexts, container_kind, working, letters, record);

  // 9. The text before the first marker is the name list.
  if (!letters.Has("*A")) InsertAt(working, 1, "*A");

  // 10. The line ends with an asterisk.
  if (CharAt(working, Len(working)) != '*') working += '*';

  // 11. Year search, 12. title marker.
  bool year_marker_inserted = false;
  if (Find(working, "*Y") == 0) year_marker_inserted = MarkYear(working);
  MarkTitle(working, year_marker_inserted);

  // 13. Marked numbers.
  letters.Collect(working);
  for (const MarkedSlot& m : kMarkedNumbers) {
    if (!letters.Has(m.marker)) continue;
    TakeMarkedNumber(working, m.marker, record[m.slot]);
    letters.Collect(working);
  }

  // 14. Numbers at the end of the line: final page, start page, volume. A
  // book takes none, and a range keeps both pages from the end.
  if (container_kind != kBook) {
    if (record[kRange].empty()) TakeTrailingNumber(working, "", record[kFinalPage]);
    if (record[kRange].empty()) TakeTrailingNumber(working, "p.", record[kStartPage]);
    TakeTrailingNumber(working, "Vol.", record[kVolume]);
  }

  // 15. Other text fields.
  letters.Collect(working);
  TakeMarkedTexts(kLateTexts, container_kind, working, letters, record);

  // 16. Finishing; what is left of the working line is dropped.
  for (int s = 1; s < kSlotCount; ++s) {
    std::string& v = record[s];
    if (v.empty()) continue;  // every finishing step leaves an empty field empty
    const char letter = LetterOf(s);
    Trim(v);
    TrimEdges(v, letter == 'A' || letter == 'J' || letter == 'E');
    if (kNumberFields.find(letter) != std::string_view::npos) KeepDigitSpan(v);
    // An empty list stays empty; skipping it saves the work on absent lists.
    if ((letter == 'A' || letter == 'E') && !v.empty()) NormalizeNames(v);
  }
  working.clear();
}

}  // namespace quillmark
