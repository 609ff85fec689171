#include "marking/features.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "marking/feature_ids.h"
#include "marking/journal_names.h"
#include "marking/seams.h"
#include "marking/word_lists.h"
#include "marking/word_shape.h"
#include "parsing/text.h"

namespace quillmark {

namespace {

using namespace feature_ids;

constexpr int kLineCues = 6;

// Quotation marks of the languages in Windows-1252: " “ ” „ ‘ ’ « » ‹ ›.
bool IsQuoteMark(char c) {
  const auto u = static_cast<unsigned char>(c);
  return c == '"' || u == 0x93 || u == 0x94 || u == 0x84 || u == 0x91 || u == 0x92 || u == 0xAB ||
         u == 0xBB || u == 0x8B || u == 0x9B;
}

// Whether the token ends with a quotation mark, before its closing punctuation.
bool EndsWithQuote(std::string_view text) {
  std::size_t e = text.size();
  while (e > 0 && (text[e - 1] == '.' || text[e - 1] == ',' || text[e - 1] == ';' ||
                   text[e - 1] == ':' || text[e - 1] == ')' || text[e - 1] == ']')) {
    --e;
  }
  return e > 0 && IsQuoteMark(text[e - 1]);
}

// Whether a collapsed shape holds a capital followed by a small letter.
bool HoldsCapitalised(std::string_view shape) {
  for (std::size_t i = 1; i < shape.size(); ++i) {
    if (shape[i - 1] == 'A' && shape[i] == 'a') return true;
  }
  return false;
}

// What the features need of one token's text, computed once.
struct TokenView {
  std::string word;   // lower case, edge punctuation removed
  std::string shape;  // collapsed shape of the token
  char first = 0;     // the token's first and last bytes in lower case
  char last = 0;
  int word_class = 0;
  std::uint8_t dictionary = 0;  // DictionaryCode bits
  bool year = false;
  bool sentence_end = false;  // ends with a period and is no initial
  bool capitalised = false;   // a capital, then a small letter
};

// The neighbour of the first and the last token.
const TokenView& Edge() {
  static const TokenView edge{"<edge>", "<edge>", '<', '>', 0, 0, false, false, false};
  return edge;
}

// The view of `text`; its dictionary facts only when `own` (no feature of a
// token's place reads them).
void ViewOf(std::string_view text, TokenView& v, bool own) {
  LowerCase(StripEdges(text), v.word);
  // A letter at an edge is the word's edge (capitals are letters); any
  // other byte has no case.
  v.first = kAlphaNumerics.Contains(text.front()) ? v.word.front() : text.front();
  v.last = kAlphaNumerics.Contains(text.back()) ? v.word.back() : text.back();
  CollapsedShape(text, v.shape);
  v.word_class = WordClass(v.word);
  v.dictionary = own ? DictionaryFacts(text) : 0;
  v.year = HoldsYear(text);
  v.sentence_end = text.size() > 2 && text.back() == '.' && !IsInitial(text);
  v.capitalised = v.shape.size() >= 2 && (v.shape[0] == 'A' || v.shape[1] == 'A') &&
                  HoldsCapitalised(v.shape) && !IsInitial(text);
}

// The groups of a token's features: those of its own text, those of the
// previous or the next token's text alone, and those of its place in the
// line (its position, its neighbours together with it, the line's state).
// kPlaceCodes: the place features of one small value go out as codes.
enum Group : unsigned {
  kOwn = 1,
  kOfPrevious = 2,
  kOfNext = 4,
  kOfPlace = 8,
  kAll = 15,
  kPlaceCodes = 16
};

constexpr int kCodeValues = 128;  // values of a kind's codes: kind * kCodeValues + value
static_assert(kDictionaryShape < kPlaceCodeCount / kCodeValues &&
              kSeamShape < kPlaceCodeCount / kCodeValues);

// Where AddTokenFeatures writes: ids, and the codes of kPlaceCodes.
struct Out {
  std::uint64_t* ids;
  std::size_t& count;
  std::uint16_t* codes = nullptr;
  std::size_t code_count = 0;
};

// What the place features of a token need of the line.
struct Place {
  std::size_t i = 0;  // the token's index among n
  std::size_t n = 1;
  int year_side = 0;
  bool quote_now = false;
  bool opens_quote = false;
  bool closes_quote = false;
  bool after_quote = false;
  bool bracketed = false;
  bool seen_in = false;
  int segment = 0;
  int line_cues = 0;
  std::uint8_t journal = 0;       // the token's JournalNameCode
  std::uint8_t journal_prev = 0;  // the previous token's, 0 at the start
  std::uint8_t capital_run = 0;
  bool capital_first = false;
  int quote_year_side = 0;
  std::uint8_t seam = 0;  // the class of the seam before the token
};

// Appends the features of group set G of the token `text` (view `v`,
// neighbours `prev` and `next`) to ids[count...], in one fixed order (the
// trainer sums them in it). A token has fewer than 48: at most 40 of its
// own and 6 line cues.
template <unsigned G>
void AddTokenFeatures(std::string_view text, const TokenView& v, const TokenView& prev,
                      const TokenView& next, const Place& p, Out& out) {
  constexpr bool own = (G & kOwn) != 0;
  constexpr bool of_prev = (G & kOfPrevious) != 0;
  constexpr bool of_next = (G & kOfNext) != 0;
  constexpr bool of_place = (G & kOfPlace) != 0;
  auto add = [&out](std::uint64_t id) { out.ids[out.count++] = id; };
  // A feature of one small value (below kCodeValues).
  auto add_value = [&out](FeatureKind kind, int value) {
    if constexpr ((G & kPlaceCodes) != 0) {
      out.codes[out.code_count++] = static_cast<std::uint16_t>(kind * kCodeValues + value);
    } else {
      out.ids[out.count++] = Hash(kind, value);
    }
  };
  const std::string_view shape2 = std::string_view(v.shape).substr(0, 2);
  if constexpr (own) {
    add(Hash(kBias, 0));
    add(Hash(kWord, v.word));
    add(Hash(kPrefix, std::string_view(v.word).substr(0, 3)));
    add(Hash(kSuffix, v.word.size() > 3 ? std::string_view(v.word).substr(v.word.size() - 3)
                                        : std::string_view(v.word)));
    add(Hash(kShape, v.shape));
    add(Hash(kFlags, CharFlags(text)));
    if (v.year) add(Hash(kYearToken, 1));
  }
  if constexpr (of_place) {
    add_value(kPosition, p.i < 3 ? static_cast<int>(p.i) : (p.i + 1 == p.n ? 9 : 3));
    add_value(kRelative, static_cast<int>(p.i * 8 / p.n));
  }
  if constexpr (of_prev) add(Hash(kPrevWord, prev.word));
  if constexpr (of_next) add(Hash(kNextWord, next.word));
  if constexpr (of_prev) add(Hash(kPrevShape, prev.shape));
  if constexpr (of_next) add(Hash(kNextShape, next.shape));
  if constexpr (of_prev) add(Hash(kPrevLast, std::string_view(&prev.last, 1)));
  if constexpr (of_next) add(Hash(kNextFirst, std::string_view(&next.first, 1)));
  if constexpr (of_place) {
    add_value(kYearSide, p.year_side);
    add(Hash(kYearSideShape, p.year_side, v.shape));
    add_value(kQuoted, p.quote_now ? 1 : 0);
    add_value(kBracketed, p.bracketed ? 1 : 0);
    add_value(kSegment, std::min(p.segment, 6));
  }
  if constexpr (own) add(Hash(kWordClass, v.word_class));
  if constexpr (of_prev) add(Hash(kPrevClass, prev.word_class));
  if constexpr (of_next) add(Hash(kNextClass, next.word_class));
  if constexpr (of_place) {
    add(Hash(kPrevWordPair, 0, prev.word, v.word));
    add(Hash(kNextWordPair, 0, v.word, next.word));
    add_value(kFromEnd, static_cast<int>(std::min<std::size_t>(p.n - 1 - p.i, 4)));
    // What the token starts: after which punctuation, with which shape.
    add(Hash(kPrevLastShape, 0, std::string_view(&prev.last, 1),
             std::string_view(v.shape).substr(0, 3)));
    add_value(kAfterIn, p.seen_in ? 1 : 0);
    add_value(kQuoteEdge, (p.opens_quote ? 1 : 0) + (p.closes_quote ? 2 : 0));
    if (p.after_quote) add(Hash(kAfterQuote, shape2));
  }
  if constexpr (own) {
    const char edges[2] = {text.front(), text.back()};
    add(Hash(kEdgeBytes, std::string_view(edges, 2)));
  }
  if constexpr (of_place) {
    for (int cue = 0; cue < kLineCues; ++cue) {
      if (p.line_cues & (1 << cue)) add(Hash(kLineCue, cue, shape2));
    }
    // Known journal names: the token's place in one, the form and length of
    // the name, a word only abbreviations hold, what follows a name.
    const std::uint8_t code = p.journal;
    if ((code & JournalNameCode::kPlace) != 0) {
      add_value(kJournalRun, code & ~JournalNameCode::kAbbreviatedWord);
      add_value(kJournalPlace, code & JournalNameCode::kPlace);
    }
    if ((code & JournalNameCode::kAbbreviatedWord) != 0) {
      add_value(kJournalAbbreviatedWord, text.back() == '.' ? 1 : 0);
    }
    if ((p.journal_prev & JournalNameCode::kPlace) == 1 ||
        (p.journal_prev & JournalNameCode::kPlace) == 4) {
      add(Hash(kJournalAfter, (p.journal_prev & JournalNameCode::kLength) != 0 ? 1 : 0, shape2));
    }
    // A title-case run; the side of the first quotation with the sentence
    // against the year's (one feature: both are layouts of a few values).
    if (p.capital_run > 0) add_value(kCapitalRun, p.capital_run * 2 + (p.capital_first ? 1 : 0));
    add_value(kQuoteYearSide, p.quote_year_side);
  }
  if constexpr (own) {
    // Dictionary words: a title is mostly words of a language, a family
    // name mostly not; with the shape, a capitalised word of the language
    // (a title in title case) against an unknown one (a name).
    add(Hash(kDictionary, v.dictionary));
    add(Hash(kDictionaryShape, v.dictionary, shape2));
  }
  if constexpr (of_place) {
    // What the token begins with after the punctuation that ends the one
    // before (a capital after «.» or «:», a digit after «,»).
    add(Hash(kSeamShape, p.seam, shape2));
  }
}

// The features of group set G of every token of the line.
template <unsigned G>
void ComputeLine(std::string_view line, const std::vector<Token>& tokens, LineFeatures& features) {
  features.ids.clear();
  features.offsets.clear();
  features.line_ids.clear();
  features.texts.clear();
  features.codes.clear();
  features.code_offsets.assign((G & kPlaceCodes) != 0 ? 1 : 0, 0);
  FindSeamClasses(line, tokens, features.seams);
  const std::size_t n = tokens.size();
  // Made per line: kept per thread, its strings crashed the Windows build's
  // worker threads (a page fault under Wine with four threads).
  std::vector<TokenView> views;
  views.resize(n);
  std::ptrdiff_t first_year = -1;
  for (std::size_t i = 0; i < n; ++i) {
    TokenView& v = views[i];
    ViewOf(TokenText(line, tokens[i]), v, (G & kOwn) != 0);
    if (v.year && first_year < 0) first_year = static_cast<std::ptrdiff_t>(i);
  }

  std::vector<std::uint8_t> journal;
  FindJournalNames(line, tokens, journal);

  // Runs of capitalised words, as a title in title case has them (small
  // words of three letters or fewer inside a run do not end it): each
  // token's run length, 0 outside.
  std::vector<std::uint8_t> capital_run(n, 0);
  for (std::size_t i = 0; i < n;) {
    if (!views[i].capitalised) {
      ++i;
      continue;
    }
    std::size_t last = i;
    for (std::size_t j = i + 1; j < n; ++j) {
      if (views[j - 1].sentence_end || TokenText(line, tokens[j - 1]).back() == ',') break;
      if (views[j].capitalised) {
        last = j;
      } else if (!(views[j].word.size() <= 3 && !views[j].word.empty() && views[j].shape == "a")) {
        break;
      }
    }
    const std::size_t length = last - i + 1;
    for (std::size_t t = i; t <= last; ++t) {
      capital_run[t] = static_cast<std::uint8_t>(std::min<std::size_t>(length, 6));
    }
    i = last + 1;
  }
  // The first quotation and the sentence (by periods after words) that holds
  // the first year.
  std::ptrdiff_t quote_open = -1;
  std::ptrdiff_t quote_close = -1;
  int year_sentence = -1;
  {
    int sentence = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string_view text = TokenText(line, tokens[i]);
      if (quote_open < 0 && IsQuoteMark(text.front())) quote_open = static_cast<std::ptrdiff_t>(i);
      if (quote_open >= 0 && quote_close < 0 && EndsWithQuote(text) &&
          !(static_cast<std::ptrdiff_t>(i) == quote_open && text.size() == 1)) {
        quote_close = static_cast<std::ptrdiff_t>(i);
      }
      if (views[i].year && year_sentence < 0) year_sentence = sentence;
      if (views[i].sentence_end) ++sentence;
    }
  }

  // Cues of the whole line: an «In», an editor word, a publisher word, a
  // volume-like number with an issue, a page word, a quotation.
  int line_cues = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int c = views[i].word_class;
    if (c == 2 && i > 0) line_cues |= 1;
    if (c == 3) line_cues |= 2;
    if (c == 8) line_cues |= 4;
    if (c == 4) line_cues |= 16;
    const std::string& shape = views[i].shape;
    if (shape.starts_with("9(9)")) line_cues |= 8;
    if (IsQuoteMark(TokenText(line, tokens[i]).front())) line_cues |= 32;
  }
  // The line's own features: its shapes with digits, cues and journal names.
  features.line_ids.push_back(Hash(kKindBias, 0));
  for (int cue = 0; cue < kLineCues; ++cue) {
    if (line_cues & (1 << cue)) features.line_ids.push_back(Hash(kKindCue, cue));
  }
  for (std::size_t i = 0; i < n; ++i) {
    // A known journal name of two tokens or more, by its form.
    if ((journal[i] & JournalNameCode::kLength) != 0) {
      features.line_ids.push_back(
          Hash(kKindJournal,
               journal[i] & (JournalNameCode::kFullTitle | JournalNameCode::kAbbreviation)));
    }
    if (std::find(views[i].shape.begin(), views[i].shape.end(), '9') != views[i].shape.end()) {
      features.line_ids.push_back(Hash(kKindShape, views[i].shape));
    }
  }
  std::sort(features.line_ids.begin(), features.line_ids.end());
  features.line_ids.erase(std::unique(features.line_ids.begin(), features.line_ids.end()),
                          features.line_ids.end());

  Place p;
  p.n = n;
  p.line_cues = line_cues;
  int brackets = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < n; ++i) {
    features.offsets.push_back(static_cast<std::uint32_t>(features.ids.size()));
    const std::string_view text = TokenText(line, tokens[i]);
    if constexpr (G != kAll) features.texts.push_back(text);
    const TokenView& v = views[i];
    // A quotation opens at a token that starts with a quotation mark and
    // closes after one that ends with one.
    p.i = i;
    p.opens_quote = !quoted && IsQuoteMark(text.front());
    p.quote_now = quoted || p.opens_quote;
    p.closes_quote = p.quote_now && EndsWithQuote(text) && !(p.opens_quote && text.size() == 1);
    p.year_side = 0;  // no year in the line
    if (first_year >= 0) {
      const std::ptrdiff_t d = static_cast<std::ptrdiff_t>(i) - first_year;
      p.year_side = d < -1 ? 1 : d == -1 ? 2 : d == 0 ? 3 : d == 1 ? 4 : 5;
    }
    p.bracketed = brackets > 0;
    p.journal = journal[i];
    p.journal_prev = i > 0 ? journal[i - 1] : 0;
    p.capital_run = capital_run[i];
    p.capital_first = i == 0 || capital_run[i - 1] == 0 || views[i - 1].sentence_end;
    {
      const auto at = static_cast<std::ptrdiff_t>(i);
      const int quote_side = quote_open < 0                         ? 0
                             : at < quote_open                      ? 1
                             : quote_close < 0 || at <= quote_close ? 2
                                                                    : 3;
      const int sentence = year_sentence < 0 ? 6 : std::clamp(p.segment - year_sentence, -2, 3) + 2;
      p.quote_year_side = quote_side * 8 + sentence;
    }
    p.seam = features.seams[i];
    std::uint64_t ids[48];
    std::uint16_t codes[24];
    std::size_t count = 0;
    Out out{ids, count, codes};
    AddTokenFeatures<G>(text, v, i > 0 ? views[i - 1] : Edge(), i + 1 < n ? views[i + 1] : Edge(),
                        p, out);
    features.ids.insert(features.ids.end(), ids, ids + count);
    if constexpr ((G & kPlaceCodes) != 0) {
      features.codes.insert(features.codes.end(), codes, codes + out.code_count);
      features.code_offsets.push_back(static_cast<std::uint32_t>(features.codes.size()));
    }

    // State carried to the next token.
    for (char c : text) {
      if (c == '(' || c == '[') ++brackets;
      if ((c == ')' || c == ']') && brackets > 0) --brackets;
    }
    quoted = p.quote_now && !p.closes_quote;
    p.after_quote = p.closes_quote;
    if (v.sentence_end) ++p.segment;
    if (v.word_class == 2 && i > 0) p.seen_in = true;
  }
  features.offsets.push_back(static_cast<std::uint32_t>(features.ids.size()));
}

}  // namespace

void ComputeFeatures(std::string_view line, const std::vector<Token>& tokens,
                     LineFeatures& features) {
  ComputeLine<kAll>(line, tokens, features);
}

void ComputePlaceFeatures(std::string_view line, const std::vector<Token>& tokens,
                          LineFeatures& features) {
  ComputeLine<kOfPlace | kPlaceCodes>(line, tokens, features);
}

void ComputeTextFeatures(std::string_view text, TextFeatures& features) {
  TokenView v;
  ViewOf(text, v, true);
  const Place p;
  features.own_count = 0;
  Out own{features.own.data(), features.own_count};
  AddTokenFeatures<kOwn>(text, v, Edge(), Edge(), p, own);
  features.of_previous_count = 0;
  Out of_previous{features.of_previous.data(), features.of_previous_count};
  AddTokenFeatures<kOfPrevious>(text, Edge(), v, Edge(), p, of_previous);
  features.of_next_count = 0;
  Out of_next{features.of_next.data(), features.of_next_count};
  AddTokenFeatures<kOfNext>(text, Edge(), Edge(), v, p, of_next);
}

void ComputeEdgeFeatures(TextFeatures& features) {
  const Place p;
  features.own_count = 0;
  features.of_previous_count = 0;
  Out of_previous{features.of_previous.data(), features.of_previous_count};
  AddTokenFeatures<kOfPrevious>("<", Edge(), Edge(), Edge(), p, of_previous);
  features.of_next_count = 0;
  Out of_next{features.of_next.data(), features.of_next_count};
  AddTokenFeatures<kOfNext>("<", Edge(), Edge(), Edge(), p, of_next);
}

std::uint64_t PlaceCodeId(std::uint16_t code) {
  return Hash(static_cast<FeatureKind>(code / kCodeValues), code % kCodeValues);
}

}  // namespace quillmark
