// The corrections to the model's labels and spans that MarkReference makes
// before it plans the markers.
#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "marking/marker_detail.h"
#include "marking/names.h"
#include "marking/word_shape.h"
#include "parsing/text.h"

namespace quillmark::marker_detail {

namespace {

// True when `text` begins with `prefix`, letter case aside.
bool StartsWithUpper(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (IsLowerAscii(c)) c = static_cast<char>(c - 32);
    if (c != prefix[i]) return false;
  }
  return true;
}

bool IsWebAddress(std::string_view token) {
  std::size_t b = 0;
  while (b < token.size() && (token[b] == '(' || token[b] == '<' || token[b] == '[')) ++b;
  const std::string_view t = token.substr(b);
  return StartsWithUpper(t, "HTTP://") || StartsWithUpper(t, "HTTPS://") ||
         StartsWithUpper(t, "WWW.") || StartsWithUpper(t, "URL:HTTP");
}

bool IsTextLabel(Label label) {
  return label == Label::kTitle || label == Label::kJournal || label == Label::kContainer ||
         label == Label::kPublisher || label == Label::kLocation || label == Label::kOther;
}

bool StartsWithCapital(std::string_view t) {
  const auto u = t.empty() ? 0 : static_cast<unsigned char>(t.front());
  return (u >= 'A' && u <= 'Z') || (u >= 192 && u <= 222 && u != 215);
}

// Words that begin a name of two words or more («Las Vegas», «New York»).
bool IsNamePrefix(std::string_view w) {
  static constexpr std::string_view kWords[] = {
      "Las",   "Los",   "San",  "Santa",  "Sao",   "New",   "The",  "El",   "St.",
      "Saint", "Fort",  "Port", "Mount",  "North", "South", "East", "West", "Great",
      "Upper", "Lower", "Palo", "Buenos", "Rio",   "Hong",  "Tel",  "Den",  "Des"};
  for (std::string_view k : kWords) {
    if (w == k) return true;
  }
  return false;
}

// Words that end the name of a newspaper or a publisher («Times», «Press»).
bool IsNameSuffix(std::string_view w) {
  static constexpr std::string_view kWords[] = {"Times",      "Post",       "Herald", "Tribune",
                                                "Gazette",    "Press",      "Books",  "Verlag",
                                                "Publishers", "Publishing", "City"};
  std::size_t e = w.size();
  while (e > 0 && !kLetters.Contains(w[e - 1])) --e;
  for (std::string_view k : kWords) {
    if (w.substr(0, e) == k) return true;
  }
  return false;
}

// «Phys.», «Rev.», «Nucl.», «Lett.»: an abbreviated word of a journal's name
// (a capital, one to four small letters, a period).
bool IsJournalAbbreviation(std::string_view w) {
  if (w.size() < 3 || w.size() > 6 || w.back() != '.' || w.front() < 'A' || w.front() > 'Z') {
    return false;
  }
  for (std::size_t i = 1; i + 1 < w.size(); ++i) {
    if (w[i] < 'a' || w[i] > 'z') return false;
  }
  return true;
}

// «2011;144(5):646-674.», «2001 Feb 15;409(6822):860-921.»: a year, then
// after a semicolon the volume, its issue and pages. The date goes to
// [year, volume) and the volume with its numbers to [volume, end).
struct YearFirstVolume {
  std::size_t year = std::string_view::npos;
  std::size_t volume = 0;
  std::size_t end = 0;
};

YearFirstVolume FindYearFirstVolume(std::string_view line) {
  YearFirstVolume found;
  for (std::size_t semi = line.find(';'); semi != std::string_view::npos;
       semi = line.find(';', semi + 1)) {
    std::size_t v = semi + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    if (v >= line.size() || !IsDigit(line[v])) continue;
    // Back from the semicolon: an optional day and month, then the year.
    std::size_t b = semi;
    while (b > 0 && line[b - 1] == ' ') --b;
    std::size_t year = std::string_view::npos;
    if (b < 4) continue;
    for (std::size_t look = b - 4; semi - look <= 16; --look) {
      const std::size_t y = YearAt(line, look, look + 4);
      if (y == look && (look == 0 || !IsDigit(line[look - 1])) &&
          (look + 4 == line.size() || !IsDigit(line[look + 4]))) {
        year = look;
        break;
      }
      if (look == 0) break;
    }
    if (year == std::string_view::npos) continue;
    // Between the year and the semicolon only a month and a day.
    bool plain = true;
    for (std::size_t k = year + 4; k < semi; ++k) {
      const char c = line[k];
      if (!(c == ' ' || c == '.' || c == '-' || IsDigit(c) || kLetters.Contains(c))) plain = false;
    }
    if (!plain) continue;
    std::size_t end = v;
    while (end < line.size() && line[end] != ' ') ++end;
    found.year = year;
    found.volume = v;
    found.end = end;
    return found;
  }
  return found;
}

}  // namespace

std::vector<Span> Spans(std::string_view line, const std::vector<Token>& tokens,
                        const std::vector<Label>& labels, const std::vector<int>& margins) {
  std::vector<Span> spans;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // A token of punctuation alone («###», «–») is no field of its own: it
    // goes on the field before, unless it carries the container's label.
    const bool punctuation =
        !spans.empty() && labels[i] != Label::kJournal && labels[i] != Label::kContainer &&
        labels[i] != Label::kTitle && (i + 1 == tokens.size() || labels[i + 1] != labels[i]) &&
        (i == 0 || labels[i - 1] != labels[i]) && StripEdges(TokenText(line, tokens[i])).empty();
    if (!spans.empty() && (spans.back().label == labels[i] || punctuation)) {
      spans.back().end = tokens[i].end;
      spans.back().margin = std::min(spans.back().margin, margins[i]);
      continue;
    }
    spans.push_back({labels[i], tokens[i].begin, tokens[i].end, margins[i]});
  }
  return spans;
}

// «[12]», «[Smith2006]», «12.», «(12)», «12)», «8056.» as the first token of a line of
// several: the citation number, whatever the model said (a year in
// brackets aside).
void LabelCitationNumber(std::string_view line, const std::vector<Token>& tokens,
                         std::vector<Label>& labels) {
  if (tokens.size() < 3 || labels[0] == Label::kCitation) return;
  const std::string_view t = TokenText(line, tokens[0]);
  bool number = false;
  if (t.size() >= 3 && t.front() == '[' && t.back() == ']') {
    // «[2006]», «[2006a]» is a year.
    const bool year = t.size() <= 7 &&
                      YearAt(line, tokens[0].begin + 1, tokens[0].begin + 5) == tokens[0].begin + 1;
    number = !year;
  } else {
    std::size_t b = t.starts_with('(') ? 1 : 0, e = t.size();
    if (e > b && (t[e - 1] == '.' || t[e - 1] == ')')) --e;
    // Four digits only when they cannot be a year («8056.», not «2010.»).
    const bool four = e - b == 4 && YearAt(line, tokens[0].begin + b, tokens[0].begin + e) ==
                                        std::string_view::npos;
    number = e > b && (e - b <= 3 || four) && (e < t.size() || b == 0);
    for (std::size_t i = b; i < e; ++i) number = number && IsDigit(t[i]);
    if (b == 1) number = number && e < t.size() && t[e] == ')';
  }
  if (number) labels[0] = Label::kCitation;
}

// Links are whole tokens: a DOI («doi:10.…», «10.1000/…», an https
// doi.org address) or a web address gets its own label, whatever the model
// said, so that no marker lands inside it.
void LabelLinks(std::string_view line, const std::vector<Token>& tokens, std::vector<Label>& labels,
                std::vector<int>& margins) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view t = TokenText(line, tokens[i]);
    Label label = labels[i];
    if (IsWebAddress(t)) {
      // An «http://» address is the parser's field U whatever follows; an
      // «https://doi.org/» address is the DOI.
      label = DoiPrefix(t) != std::string_view::npos &&
                      FindUpper(t, "HTTPS://") != std::string_view::npos &&
                      FindUpper(t, "DOI.ORG/") != std::string_view::npos
                  ? Label::kDoi
                  : Label::kUrl;
    } else if (DoiPrefix(t) != std::string_view::npos) {
      label = Label::kDoi;
    } else if ((StartsWithUpper(t, "DOI") && t.size() <= 4) && i + 1 < tokens.size() &&
               DoiPrefix(TokenText(line, tokens[i + 1])) == 0) {
      label = Label::kDoi;  // «doi: 10.1000/x»
    }
    if (label != labels[i]) {
      labels[i] = label;
      margins[i] = kDoubtfulMargin;
    }
  }
  // «DOI: https://doi.org/10.…»: the word before the address is the DOI's.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const std::string_view t = TokenText(line, tokens[i]);
    if (StartsWithUpper(t, "DOI") && t.size() <= 4 && labels[i + 1] == Label::kDoi) {
      labels[i] = Label::kDoi;
    }
  }
}

// Physics lists without titles («A. Smith and B. Jones, Phys. Rev. 47, 777»):
// the abbreviated words right before the journal belong to it, not to the
// names or a title; a family name that the journal took from the end of the
// names («& T. Stanev Phys. Rev.») goes back to the names.
void JoinJournalAbbreviations(std::string_view line, const std::vector<Token>& tokens,
                              std::vector<Label>& labels) {
  std::size_t first = 0;
  while (first < tokens.size() && labels[first] != Label::kJournal) ++first;
  if (first == tokens.size()) return;
  std::size_t i = first;
  // Only onto a journal that itself begins abbreviated («Rev.», not
  // «Operations Research» after a title's last word «Input.»).
  while (i > 0 && (labels[i - 1] == Label::kTitle || labels[i - 1] == Label::kAuthor) &&
         IsJournalAbbreviation(TokenText(line, tokens[i])) &&
         IsJournalAbbreviation(TokenText(line, tokens[i - 1]))) {
    labels[--i] = Label::kJournal;
  }
  // «& T. Stanev Phys. Rev.»: the last person after «&» or «and».
  const auto joins = [&line, &tokens](std::size_t k) {
    const std::string_view t = TokenText(line, tokens[k]);
    return t == "&" || t == "and";
  };
  if (i > 1 && labels[i - 1] == Label::kAuthor && i + 1 < tokens.size() &&
      labels[i + 1] == Label::kJournal && IsInitial(TokenText(line, tokens[i - 1])) &&
      joins(i - 2)) {
    const std::string_view name = TokenText(line, tokens[i]);
    bool family = name.size() >= 2 && name.front() >= 'A' && name.front() <= 'Z';
    for (std::size_t k = 1; k < name.size(); ++k)
      family = family && name[k] >= 'a' && name[k] <= 'z';
    if (family && IsJournalAbbreviation(TokenText(line, tokens[i + 1]))) labels[i] = Label::kAuthor;
  }
}

// No field boundary inside a bracket or a name: the tokens of a bracketed
// group of words («(Master's thesis)») get one label, and of two capitalised
// words with nothing between them («Las Vegas», «New York Times») the less
// sure one takes the other's label.
void SmoothLabels(std::string_view line, const std::vector<Token>& tokens,
                  std::vector<Label>& labels, const std::vector<int>& margins) {
  // «( 1996)»: an opening bracket standing alone belongs to what follows;
  // «(Hrsg. ):»: a closing one, with its punctuation, to what precedes.
  for (std::size_t i = tokens.size(); i-- > 1;) {
    const std::string_view t = TokenText(line, tokens[i - 1]);
    if (t.find_first_not_of("([") == std::string_view::npos) labels[i - 1] = labels[i];
  }
  // «u. a.», «et al.» and a bracketed editor word («(Hg.):») after a name
  // close the name list; the editor word then makes its persons the editors.
  const auto is_name = [](Label l) { return l == Label::kAuthor || l == Label::kEditor; };
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (!is_name(labels[i - 1])) continue;
    const std::string_view t = TokenText(line, tokens[i]);
    const std::string_view next = i + 1 < tokens.size() ? TokenText(line, tokens[i + 1]) : "";
    if ((t == "u." && next.starts_with("a.")) || (t == "et" && next.starts_with("al."))) {
      labels[i] = labels[i + 1] = labels[i - 1];
    } else if (t.front() == '(' && TrailingCue(t) == 0) {
      labels[i] = labels[i - 1];
    }
  }
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const std::string_view t = TokenText(line, tokens[i]);
    if ((t.front() == ')' || t.front() == ']') &&
        t.find_first_not_of(")].,:;") == std::string_view::npos) {
      labels[i] = labels[i - 1];
    }
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (TokenText(line, tokens[i]).front() != '(') continue;
    int depth = 0;
    std::size_t j = i;
    for (; j < tokens.size() && j < i + 8; ++j) {
      for (char c : TokenText(line, tokens[j])) depth += c == '(' ? 1 : c == ')' ? -1 : 0;
      if (depth <= 0) break;
    }
    if (j == i || j >= tokens.size() || depth != 0) {
      continue;
    }
    bool text = true, mixed = false;
    std::size_t best = i;
    for (std::size_t k = i; k <= j; ++k) {
      // «(Delhi: Ajanta Publications)» holds two fields.
      const std::string_view t = TokenText(line, tokens[k]);
      text = text && IsTextLabel(labels[k]) && t.find_first_of(",:;") == std::string_view::npos;
      mixed = mixed || labels[k] != labels[i];
      if (margins[k] > margins[best]) best = k;
    }
    if (text && mixed) {
      for (std::size_t k = i; k <= j; ++k) labels[k] = labels[best];
    }
    i = j;
  }
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const std::string_view left = TokenText(line, tokens[i - 1]);
    const std::string_view right = TokenText(line, tokens[i]);
    if (labels[i - 1] == labels[i] || !StartsWithCapital(left) || !StartsWithCapital(right) ||
        !kLetters.Contains(left.back())) {
      continue;
    }
    if (!IsNamePrefix(left) && !IsNameSuffix(right)) continue;
    const auto place = [](Label l) {
      return l == Label::kJournal || l == Label::kPublisher || l == Label::kLocation ||
             l == Label::kOther;
    };
    if (!place(labels[i - 1]) || !place(labels[i])) continue;
    if (margins[i] < margins[i - 1]) {
      labels[i] = labels[i - 1];
    } else {
      labels[i - 1] = labels[i];
    }
  }
}

// Replaces the spans over a year-first volume by a date span and a volume
// span (the model labels such a token as one field), unless that would leave
// the reference without its container.
void SplitYearFirstVolume(std::string_view line, std::vector<Span>& spans, Kind kind) {
  const YearFirstVolume found = FindYearFirstVolume(line);
  if (found.year == std::string_view::npos) return;
  // A whole work takes its title, other text or publisher for the container
  // when it has no title; the split keeps one of them.
  const auto container = [kind](Label l) {
    return kind == Kind::kJournal ? l == Label::kJournal
           : kind == Kind::kInWork
               ? l == Label::kContainer
               : l == Label::kTitle || l == Label::kOther || l == Label::kPublisher;
  };
  bool kept = false;
  for (const Span& s : spans) {
    kept = kept || (container(s.label) && (s.end <= found.year || s.begin >= found.end));
  }
  if (!kept) return;
  std::vector<Span> out;
  int margin = kDoubtfulMargin * 4;
  for (const Span& s : spans) {
    if (s.end <= found.year || s.begin >= found.end) {
      out.push_back(s);
      continue;
    }
    if (s.label == Label::kTitle || s.label == Label::kJournal || s.label == Label::kAuthor) {
      return;  // a semicolon inside a title or a name list: no date of this kind
    }
    margin = std::min(margin, s.margin);
    if (s.begin < found.year) out.push_back({s.label, s.begin, found.year, s.margin});
    if (s.end > found.end) out.push_back({s.label, found.end, s.end, s.margin});
  }
  // «J Clin Oncol. Jan 1 2011;29(1):61-8»: a month and day the model took
  // for the volume right before the year are the date's, no field's.
  for (Span& s : out) {
    std::size_t end = s.end;
    while (end < found.year && line[end] == ' ') ++end;
    const std::string_view text = line.substr(s.begin, s.end - s.begin);
    const std::size_t blank = text.find(' ');
    if (s.label == Label::kVolume && end == found.year && ClassOf(text.substr(0, blank)) == 1 &&
        (blank == std::string_view::npos || DigitRuns(text, blank, text.size()).size() == 1)) {
      s.label = Label::kOther;
    }
  }
  const auto at = std::find_if(out.begin(), out.end(),
                               [&found](const Span& s) { return s.begin >= found.end; });
  const std::size_t index = static_cast<std::size_t>(at - out.begin());
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(index),
             {Span{Label::kDate, found.year, found.volume, margin},
              Span{Label::kVolume, found.volume, found.end, margin}});
  // «…Interview Survey, 1993. … Vital Health Stat 1995;10:144-9»: an earlier
  // date of another year that closes a title is the title's; the parser
  // would read it first.
  for (std::size_t i = 1; i < index; ++i) {
    const Span& d = out[i];
    if (d.label != Label::kDate || out[i - 1].label != Label::kTitle) continue;
    const std::size_t year = YearAt(line, d.begin, d.end);
    if (year == std::string_view::npos || line.compare(year, 4, line, found.year, 4) == 0 ||
        line[d.begin] == '(' || line[d.begin] == '[') {
      continue;
    }
    out[i - 1].end = d.end;
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
    if (out[i].label == Label::kTitle) {
      out[i - 1].end = out[i].end;
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
    }
    break;
  }
  spans = std::move(out);
}

// «Phys. Rev.D53», «Phys. Lett.85»: a volume written onto the journal's
// last abbreviated word becomes a volume span of its own, when the line has
// none.
void SplitGluedVolume(std::string_view line, std::vector<Span>& spans) {
  for (const Span& s : spans) {
    if (s.label == Label::kVolume) return;
  }
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const Span s = spans[i];
    if (s.label != Label::kJournal) continue;
    std::size_t b = s.end;
    while (b > s.begin && IsDigit(line[b - 1])) --b;
    if (b == s.end || b == s.begin) return;
    if (line[b - 1] >= 'A' && line[b - 1] <= 'Z' && b - 1 > s.begin) --b;
    if (line[b - 1] != '.' || b - 1 == s.begin || !kLetters.Contains(line[b - 2])) return;
    spans[i].end = b;
    spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                 Span{Label::kVolume, b, s.end, s.margin});
    return;
  }
}

}  // namespace quillmark::marker_detail
