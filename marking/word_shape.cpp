/*
 * Answers small questions about a token's spelling in Windows-1252, where one byte is one
 * character. The byte predicates feed a table built at compile time, from which LowerCase,
 * CollapsedShape and CharFlags read; HoldsYear and IsInitial walk runs with the predicates
 * themselves. WordClass probes a word index, also built at compile time, and compares bytes
 * exactly, so a caller strips the edges and lowers the case first: «April,» becomes «april», class
 * 1. No call leaves anything behind for the next.
 */
#include "marking/word_shape.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "parsing/text.h"

namespace quillmark {

namespace {

// 192 to 222 are accented capitals, but 215 among them is the multiplication sign. Codes 128 to
// 191 count as neither capital nor small letter.
constexpr bool IsUpper(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 192 && c <= 222 && c != 215);
}
// Starts at 223, the sharp s, which has no capital 32 codes below it; 247 is the division sign.
constexpr bool IsLower(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 223 && c != 247); }
constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// What each byte is, looked up once per byte by the functions below.
enum ByteClass : unsigned char {
  kDigit = 1,
  kUpper = 2,
  kLower = 4,
  kBracket = 8,  // ( ) [ ]
  kDash = 16,    // - – —
  kSlash = 32,
  kQuote = 64,  // " “ ” ‘ ’
};

struct ByteTables {
  unsigned char byte_class[256];
  char lower[256];  // the byte in lower case
  char shape[256];  // "A", "a", "9" or the byte itself
};

constexpr ByteTables MakeByteTables() {
  ByteTables t{};
  for (int i = 0; i < 256; ++i) {
    const auto u = static_cast<unsigned char>(i);
    const char c = static_cast<char>(i);
    int k = 0;
    if (IsDigit(u)) k |= kDigit;
    if (IsUpper(u)) k |= kUpper;
    if (IsLower(u)) k |= kLower;
    if (c == '(' || c == ')' || c == '[' || c == ']') k |= kBracket;
    if (c == '-' || u == 150 || u == 151) k |= kDash;
    if (c == '/') k |= kSlash;
    if (c == '"' || u == 0x93 || u == 0x94 || u == 0x91 || u == 0x92) k |= kQuote;
    t.byte_class[i] = static_cast<unsigned char>(k);
    // Capitals lie 32 codes below their small letters in both ranges: 'A' 65 gives 97, 0xC9 gives
    // 0xE9.
    t.lower[i] = IsUpper(u) ? static_cast<char>(u + 32) : c;
    t.shape[i] = IsUpper(u) ? 'A' : IsLower(u) ? 'a' : IsDigit(u) ? '9' : c;
  }
  return t;
}

constexpr ByteTables kBytes = MakeByteTables();

// The cast matters where char is signed: 0xE9 would otherwise index at -23.
unsigned ClassOf(char c) { return kBytes.byte_class[static_cast<unsigned char>(c)]; }

}  // namespace

void LowerCase(std::string_view text, std::string& out) {
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out[i] = kBytes.lower[static_cast<unsigned char>(text[i])];
  }
}

// The result is a view into the caller's bytes and must not outlive them. Text without a letter or
// digit gives an empty view, as the first loop runs b up to e.
std::string_view StripEdges(std::string_view text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && !kAlphaNumerics.Contains(text[b])) ++b;
  while (e > b && !kAlphaNumerics.Contains(text[e - 1])) --e;
  return text.substr(b, e - b);
}

void CollapsedShape(std::string_view text, std::string& shape) {
  char out[12];
  std::size_t size = 0;
  for (char c : text) {
    const char s = kBytes.shape[static_cast<unsigned char>(c)];
    // Runs are compared by shape, not by byte: «pp.12-15» gives «a.9-9».
    if (size == 0 || out[size - 1] != s) out[size++] = s;
    // Leaves before a thirteenth byte could be written past the end of `out`.
    if (size == 12) break;
  }
  shape.assign(out, size);
}

int CharFlags(std::string_view text) {
  unsigned any = 0;
  // Starts with the digit bit alone, which survives only while each byte is a digit. It also stays
  // set for empty text, hence the empty test below.
  unsigned all = kDigit;
  for (char c : text) {
    const unsigned k = ClassOf(c);
    any |= k;
    all &= k;
  }
  // «(IJCAI-91)» gives 1 + 8 + 32 + 64 = 105: a digit, no small letter, brackets and a dash; its
  // first byte is a bracket, so there is no leading capital.
  int flags = 0;
  if (any & kDigit) flags |= 1;
  if (!text.empty() && (all & kDigit)) flags |= 1 << 1;
  if (!text.empty() && (ClassOf(text.front()) & kUpper)) flags |= 1 << 2;
  if ((any & (kUpper | kLower)) && !(any & kLower)) flags |= 1 << 3;
  if (any & kBracket) flags |= 1 << 5;
  if (any & kDash) flags |= 1 << 6;
  if (any & kSlash) flags |= 1 << 7;
  if (any & kQuote) flags |= 1 << 8;
  if (!text.empty()) {
    const char last = text.back();
    if (last == '.') flags |= 1 << 9;
    if (last == ',') flags |= 1 << 10;
    if (last == ':' || last == ';') flags |= 1 << 11;
  }
  return flags;
}

bool HoldsYear(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsDigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    std::size_t j = i;
    int value = 0;
    while (j < text.size() && IsDigit(static_cast<unsigned char>(text[j]))) {
      // Adds up five digits at most, so a long run cannot overflow; its length rules it out
      // anyway.
      if (j - i < 5) value = value * 10 + (text[j] - '0');
      ++j;
    }
    // Only whole runs count: «1998a» passes, «19981» does not, and i = j below keeps its last four
    // digits from being tried alone.
    if (j - i == 4 && value >= 1455 && value <= 2099) return true;
    i = j;
  }
  return false;
}

bool IsInitial(std::string_view text) {
  std::size_t i = 0;
  bool any = false;
  while (i < text.size()) {
    std::size_t letters = 0;
    // A small letter counts only behind a capital, so «Th.» passes while «p.» yields no letters
    // and fails.
    while (i < text.size() && (IsUpper(static_cast<unsigned char>(text[i])) ||
                               (letters > 0 && IsLower(static_cast<unsigned char>(text[i]))))) {
      ++i;
      ++letters;
    }
    // Each group needs its own period: «J» fails at the end of the text, «Jan.» with three
    // letters, «J-P.» at its hyphen.
    if (letters == 0 || letters > 2 || i >= text.size() || text[i] != '.') return false;
    ++i;
    any = true;
    if (i < text.size() && text[i] == '-') ++i;
  }
  return any;
}

namespace {

// The word lists of WordClass.
constexpr std::pair<std::string_view, int> kWords[] = {
    {"abgerufen", 12},
    {"abril", 1},
    {"accessed", 12},
    {"actas", 10},
    {"actes", 10},
    {"agosto", 1},
    {"al", 7},
    {"and", 9},
    {"ao\xfb"
     "t",
     1},
    {"apr", 1},
    {"april", 1},
    {"aprile", 1},
    {"atti", 10},
    {"aug", 1},
    {"august", 1},
    {"autumn", 1},
    {"available", 12},
    {"avril", 1},
    {"band", 5},
    {"bd", 5},
    {"books", 8},
    {"co", 8},
    {"comp", 3},
    {"company", 8},
    {"conference", 10},
    {"congreso", 10},
    {"congress", 10},
    {"congr\xe8"
     "s",
     10},
    {"consult\xe9", 12},
    {"coord", 3},
    {"cura", 3},
    {"da", 13},
    {"dans", 2},
    {"de", 13},
    {"dec", 1},
    {"december", 1},
    {"del", 13},
    {"della", 13},
    {"den", 13},
    {"der", 13},
    {"dezember", 1},
    {"di", 13},
    {"dicembre", 1},
    {"diciembre", 1},
    {"dir", 3},
    {"diss", 10},
    {"dissertation", 10},
    {"doctoral", 10},
    {"doi", 11},
    {"dos", 13},
    {"du", 13},
    {"d\xe9"
     "cembre",
     1},
    {"e", 9},
    {"ed", 3},
    {"edd", 3},
    {"edited", 3},
    {"editions", 8},
    {"editor", 3},
    {"editora", 8},
    {"editorial", 8},
    {"editors", 3},
    {"edizioni", 8},
    {"eds", 3},
    {"en", 2},
    {"enero", 1},
    {"et", 7},
    {"fall", 1},
    {"fasc", 6},
    {"feb", 1},
    {"febbraio", 1},
    {"febrero", 1},
    {"februar", 1},
    {"february", 1},
    {"f\xe9"
     "vrier",
     1},
    {"gennaio", 1},
    {"giugno", 1},
    {"gmbh", 8},
    {"heft", 6},
    {"herausgegeben", 3},
    {"hg", 3},
    {"hrsg", 3},
    {"http", 12},
    {"https", 12},
    {"i", 9},
    {"im", 2},
    {"in", 2},
    {"inc", 8},
    {"issue", 6},
    {"jan", 1},
    {"januar", 1},
    {"january", 1},
    {"janvier", 1},
    {"jg", 5},
    {"juillet", 1},
    {"juin", 1},
    {"jul", 1},
    {"juli", 1},
    {"julio", 1},
    {"july", 1},
    {"jun", 1},
    {"june", 1},
    {"juni", 1},
    {"junio", 1},
    {"kongress", 10},
    {"ltd", 8},
    {"luglio", 1},
    {"maggio", 1},
    {"mai", 1},
    {"mar", 1},
    {"march", 1},
    {"mars", 1},
    {"marzo", 1},
    {"master", 10},
    {"may", 1},
    {"mayo", 1},
    {"m\xe4"
     "rz",
     1},
    {"m\xe9"
     "moire",
     10},
    {"n", 6},
    {"nel", 2},
    {"no", 6},
    {"nov", 1},
    {"november", 1},
    {"novembre", 1},
    {"noviembre", 1},
    {"nr", 6},
    {"num", 6},
    {"n\xfa"
     "m",
     6},
    {"oct", 1},
    {"october", 1},
    {"octobre", 1},
    {"octubre", 1},
    {"og", 9},
    {"oktober", 1},
    {"online", 12},
    {"ottobre", 1},
    {"p", 4},
    {"page", 4},
    {"pages", 4},
    {"pgs", 4},
    {"phd", 10},
    {"pp", 4},
    {"press", 8},
    {"presses", 8},
    {"proceedings", 10},
    {"pub", 8},
    {"publ", 8},
    {"publications", 8},
    {"publishers", 8},
    {"publishing", 8},
    {"p\xe1"
     "g",
     4},
    {"p\xe1"
     "gs",
     4},
    {"report", 10},
    {"retrieved", 12},
    {"s", 4},
    {"seiten", 4},
    {"sep", 1},
    {"sept", 1},
    {"september", 1},
    {"septembre", 1},
    {"septiembre", 1},
    {"settembre", 1},
    {"spring", 1},
    {"summer", 1},
    {"symposium", 10},
    {"tagung", 10},
    {"ten", 13},
    {"ter", 13},
    {"tesi", 10},
    {"tesis", 10},
    {"thesis", 10},
    {"th\xe8"
     "se",
     10},
    {"tome", 5},
    {"trad", 3},
    {"trans", 3},
    {"transl", 3},
    {"translated", 3},
    {"und", 9},
    {"universitaires", 8},
    {"university", 8},
    {"url", 12},
    {"van", 13},
    {"verlag", 8},
    {"vol", 5},
    {"vols", 5},
    {"volume", 5},
    {"von", 13},
    {"winter", 1},
    {"workshop", 10},
    {"www", 12},
    {"y", 9},
    {"zu", 13},
    {"zugriff", 12},
    {"\xe9"
     "d",
     3},
    {"\xe9"
     "ditions",
     8},
    {"\xe9"
     "ds",
     3},
};

// An open-addressed index of kWords, made by the compiler: a word is found
// from its length and three of its bytes with a compare or two.
constexpr std::size_t kWordSlots = 512;

// Mixes the length with the first, last and second bytes: «in» gives 81006 + 3255 + 770 + 14410 =
// 99441, slot 113. The mask needs kWordSlots to be a power of two.
constexpr std::size_t WordSlot(std::string_view w) {
  std::size_t h = w.size() * 40503;
  if (!w.empty()) {
    h += static_cast<unsigned char>(w.front()) * 31 + static_cast<unsigned char>(w.back()) * 7;
    if (w.size() > 1) h += static_cast<unsigned char>(w[1]) * 131;
  }
  return h & (kWordSlots - 1);
}

constexpr std::array<std::int16_t, kWordSlots> MakeWordIndex() {
  std::array<std::int16_t, kWordSlots> index{};
  // -1 marks a free slot, since 0 is the index of the first word.
  index.fill(-1);
  for (std::size_t i = 0; i < std::size(kWords); ++i) {
    // A taken slot sends the word on to the next free one, wrapping at the end; WordClass must
    // step the same way to find it.
    std::size_t s = WordSlot(kWords[i].first);
    while (index[s] >= 0) s = (s + 1) & (kWordSlots - 1);
    index[s] = static_cast<std::int16_t>(i);
  }
  return index;
}

constexpr std::array<std::int16_t, kWordSlots> kWordIndex = MakeWordIndex();
// Under half full, the index has free slots that end the probing here and in WordClass.
static_assert(std::size(kWords) < kWordSlots / 2);

}  // namespace

int WordClass(std::string_view w) {
  // Reaching a free slot proves the word is not listed, because insertion would have filled that
  // slot.
  for (std::size_t s = WordSlot(w); kWordIndex[s] >= 0; s = (s + 1) & (kWordSlots - 1)) {
    const auto& entry = kWords[static_cast<std::size_t>(kWordIndex[s])];
    if (entry.first == w) return entry.second;
  }
  return 0;
}

}  // namespace quillmark
