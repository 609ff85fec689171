#include "output/export_keys.h"

#include <array>
#include <limits>

#include "parsing/windows1252.h"

namespace quillmark {

namespace {

constexpr std::uint64_t kFnvStart = 0xcbf29ce484222325ULL;

// One more byte of a 64-bit FNV-1a hash, so that the prints of all prefixes
// of a key come from one pass over it.
std::uint64_t Extend(std::uint64_t hash, char c) {
  return (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
}

// A fingerprint, never 0 (0 marks a free slot).
std::uint64_t Finish(std::uint64_t hash) { return hash == 0 ? 1 : hash; }

std::uint64_t Fingerprint(std::string_view text) {
  std::uint64_t hash = kFnvStart;
  for (const char c : text) hash = Extend(hash, c);
  return Finish(hash);
}

// The fingerprint's bits mixed, for a slot number.
std::size_t Spread(std::uint64_t print) {
  print ^= print >> 33;
  print *= 0xff51afd7ed558ccdULL;
  print ^= print >> 33;
  return static_cast<std::size_t>(print);
}

// Suffix number n stands for the letters of n + 1 in bijective base 26:
// 0 "a", 25 "z", 26 "aa", 27 "ab", ...
void AppendSuffix(std::uint64_t n, std::string& out) {
  const std::size_t at = out.size();
  for (std::uint64_t k = n + 1; k > 0; k = (k - 1) / 26) {
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(at),
               static_cast<char>('a' + (k - 1) % 26));
  }
}

// The number of suffix `letters` (all 'a' to 'z'); the largest number for
// one too long to be reached.
std::uint64_t SuffixNumber(std::string_view letters) {
  if (letters.size() > 13) return std::numeric_limits<std::uint64_t>::max();  // 26^14 > 2^64
  std::uint64_t k = 0;
  for (const char c : letters) k = k * 26 + static_cast<std::uint64_t>(c - 'a' + 1);
  return k - 1;
}

}  // namespace

void ExportKeys::TakeInto(std::string_view base, std::string& out) {
  if (!IsGiven(base)) {
    FindOrAdd(Fingerprint(base));
    out += base;
    return;
  }
  // Each base goes on from the suffix where it stopped, so many equal bases
  // stay cheap; a suffixed key that is given already (by a base that reads
  // as this one plus letters) is skipped.
  Slot& slot = FindOrAdd(Fingerprint(base));
  for (;; ++slot.suffixes) {
    candidate_.assign(base);
    AppendSuffix(slot.suffixes, candidate_);
    if (!IsGiven(candidate_)) {
      ++slot.suffixes;
      out += candidate_;
      return;
    }
  }
}

std::string ExportKeys::Take(std::string_view base) {
  std::string key;
  TakeInto(base, key);
  return key;
}

bool ExportKeys::IsGiven(std::string_view key) const {
  // A base met before.
  if (Find(Fingerprint(key)) != nullptr) return true;
  // Or a base met before plus one of its used-up suffixes. A suffix is
  // letters only, so the base holds every byte of the key up to its last
  // one that is not a lower-case letter, and at least one byte.
  std::size_t first = key.size();
  while (first > 1 && key[first - 1] >= 'a' && key[first - 1] <= 'z') --first;
  std::uint64_t hash = kFnvStart;
  for (std::size_t i = 0; i < first; ++i) hash = Extend(hash, key[i]);
  for (std::size_t length = first; length < key.size(); ++length) {
    if (length > 0) {
      const Slot* base = Find(Finish(hash));
      if (base != nullptr && SuffixNumber(key.substr(length)) < base->suffixes) return true;
    }
    hash = Extend(hash, key[length]);
  }
  return false;
}

const ExportKeys::Slot* ExportKeys::Find(std::uint64_t print) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = Spread(print) & mask;; i = (i + 1) & mask) {
    if (slots_[i].print == print) return &slots_[i];
    if (slots_[i].print == 0) return nullptr;
  }
}

ExportKeys::Slot& ExportKeys::FindOrAdd(std::uint64_t print) {
  if (4 * (used_ + 1) > 3 * slots_.size()) Grow();  // at most three quarters used
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = Spread(print) & mask;; i = (i + 1) & mask) {
    if (slots_[i].print == print) return slots_[i];
    if (slots_[i].print == 0) {
      slots_[i].print = print;
      ++used_;
      return slots_[i];
    }
  }
}

void ExportKeys::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.print == 0) continue;
    std::size_t i = Spread(slot.print) & mask;
    while (slots_[i].print != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void AppendKeyLetters(std::string_view name, std::string& key) {
  // Folds for the bytes 192 to 255.
  static constexpr std::array<std::string_view, 64> kFolds = {
      "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
      "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss",
      "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
      "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y"};
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z') {
      key += static_cast<char>(byte - 'A' + 'a');
    } else if (byte >= 'a' && byte <= 'z') {
      key += c;
    } else if (byte >= 192) {
      key += kFolds[byte - 192];
    } else if (byte == 0x8A || byte == 0x9A) {
      key += 's';
    } else if (byte == 0x8E || byte == 0x9E) {
      key += 'z';
    } else if (byte == 0x8C || byte == 0x9C) {
      key += "oe";
    } else if (byte == 0x9F) {
      key += 'y';
    }
  }
}

namespace {

// Greek (ISO 843, «ου» as "ou") and Cyrillic (the scientific transliteration)
// in ASCII, its háček and other marks folded away as for the Latin letters:
// U+03B1 to U+03C9 and U+0430 to U+045F; capitals as their small letters.
constexpr std::array<std::string_view, 25> kGreek = {"a", "v", "g", "d", "e",  "z",  "i", "th", "i",
                                                     "k", "l", "m", "n", "x",  "o",  "p", "r",  "s",
                                                     "s", "t", "y", "f", "ch", "ps", "o"};
constexpr std::array<std::string_view, 48> kCyrillic = {
    "a", "b", "v", "g", "d",  "e",  "z", "z",  "i", "j",  "k",  "l", "m", "n", "o",  "p",
    "r", "s", "t", "u", "f",  "x",  "c", "c",  "s", "sc", "",   "y", "",  "e", "ju", "ja",
    "e", "e", "d", "g", "je", "dz", "i", "ji", "j", "lj", "nj", "c", "k", "i", "u",  "dz"};

// The ASCII letters of a Greek or Cyrillic letter `c`, `next` the letter
// after it; the empty text for any other.
std::string_view Transliterated(char32_t c, char32_t next) {
  // The Greek letters with a tonos or dialytika, as their plain letters.
  switch (c) {
    case 0x386:
    case 0x3AC:
      c = 0x3B1;
      break;
    case 0x388:
    case 0x3AD:
      c = 0x3B5;
      break;
    case 0x389:
    case 0x3AE:
      c = 0x3B7;
      break;
    case 0x38A:
    case 0x3AF:
    case 0x390:
    case 0x3AA:
    case 0x3CA:
      c = 0x3B9;
      break;
    case 0x38C:
    case 0x3CC:
      c = 0x3BF;
      break;
    case 0x38E:
    case 0x3CD:
    case 0x3B0:
    case 0x3AB:
    case 0x3CB:
      c = 0x3C5;
      break;
    case 0x38F:
    case 0x3CE:
      c = 0x3C9;
      break;
    case 0x490:
    case 0x491:
      return "g";
    default:
      break;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) c += 0x20;
  if (c >= 0x3B1 && c <= 0x3C9) {
    const bool upsilon = next == 0x3C5 || next == 0x3A5 || next == 0x3CD || next == 0x38E;
    if (c == 0x3BF && upsilon) return "ou";  // the υ is then part of it
    return kGreek[c - 0x3B1];
  }
  if (c >= 0x410 && c <= 0x42F) c += 0x20;
  if (c >= 0x400 && c <= 0x40F) c += 0x50;
  if (c >= 0x430 && c <= 0x45F) return kCyrillic[c - 0x430];
  return {};
}

// The code point of the UTF-8 character at `i` of `text`, its length in `length`.
char32_t DecodeAt(std::string_view text, std::size_t i, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[i]);
  length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
    c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  }
  return c;
}

}  // namespace

void AppendKeyLettersUtf8(std::string_view name, std::string& key) {
  // Base letters of U+0100 to U+017F ("I" for ij, "O" for oe) and of the
  // Vietnamese letters U+1EA0 to U+1EF9.
  static constexpr std::string_view kExtendedA =
      "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiIIjjkkkllllllllllnnnnnnnnnooooooOOrrrrrr"
      "ssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
  static constexpr std::string_view kVietnamese =
      "aaaaaaaaaaaaaaaaaaaaaaaaeeeeeeeeeeeeeeeeiiiioooooooooooooooooooooooouuuuuuuuuuuuuuyyyyyyyy";
  bool skip = false;  // the υ of a «ου» already given
  for (std::size_t i = 0; i < name.size();) {
    std::size_t length = 0;
    const char32_t c = DecodeAt(name, i, length);
    i += length;
    char32_t next = 0;
    if (i < name.size()) next = DecodeAt(name, i, length);
    if (skip) {
      skip = false;
      continue;
    }
    if (const std::string_view letters = Transliterated(c, next); !letters.empty()) {
      key += letters;
      skip = letters == "ou";
    } else if (const int byte = UnicodeToWindows1252(c); byte >= 0) {
      const char one = static_cast<char>(byte);
      AppendKeyLetters(std::string_view(&one, 1), key);
    } else if (c >= 0x100 && c < 0x180) {
      const char base = kExtendedA[c - 0x100];
      key += base == 'I' ? std::string_view("ij") : base == 'O' ? "oe" : std::string_view(&base, 1);
    } else if (c >= 0x1EA0 && c < 0x1EFA) {
      key += kVietnamese[c - 0x1EA0];
    } else if (c == 0x1A0 || c == 0x1A1) {
      key += 'o';
    } else if (c == 0x1AF || c == 0x1B0) {
      key += 'u';
    }
  }
}

}  // namespace quillmark
