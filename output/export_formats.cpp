#include "output/export_formats.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quillmark {

namespace {

constexpr std::string_view kEnd = "\r\n";

// ---- CSL JSON ----

// Bytes a JSON string holds as they are: all but control characters, the
// quote and the backslash.
constexpr std::array<bool, 256> kJsonPlain = [] {
  std::array<bool, 256> plain{};
  for (std::size_t c = 0x20; c < 256; ++c) plain[c] = c != '"' && c != '\\';
  return plain;
}();

// Whether a word of eight bytes holds one that a JSON string must escape:
// a control character (below 0x20), a quote or a backslash. Each test sets
// the high bit of a byte that matches (and of no byte when none does).
bool NeedsJsonEscape(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  const auto has_zero = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighBits; };
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighBits;
  return (below_space | has_zero(word ^ (kOnes * '"')) | has_zero(word ^ (kOnes * '\\'))) != 0;
}

// `text` inside a JSON string, escaped. Runs of characters that need no
// escape are copied whole, found a word of eight bytes at a time.
void AppendJsonChars(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (i + 8 <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      if (!NeedsJsonEscape(word)) {
        i += 8;
        continue;
      }
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!kJsonPlain[byte]) {
      out.append(text, run, i - run);
      run = i + 1;
      if (byte >= 0x20) {
        const char escaped[] = {'\\', static_cast<char>(byte)};
        out.append(escaped, 2);
      } else {
        const char escaped[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
        out.append(escaped, 6);
      }
    }
    ++i;
  }
  out.append(text, run, text.size() - run);
}

void AppendJsonString(std::string_view text, std::string& out) {
  out += '"';
  AppendJsonChars(text, out);
  out += '"';
}

class JsonItem {
 public:
  explicit JsonItem(std::string& out) : out_(out) { out_ += "\r\n  {"; }
  ~JsonItem() { out_ += "\r\n  }"; }
  JsonItem(const JsonItem&) = delete;
  JsonItem& operator=(const JsonItem&) = delete;

  // Starts a member whose value the caller appends as JSON.
  std::string& Raw(std::string_view name) {
    Name(name);
    return out_;
  }
  void Text(std::string_view name, std::string_view text) {
    if (text.empty()) return;
    Name(name);
    AppendJsonString(text, out_);
  }
  void Names(std::string_view name, const std::vector<ExportName>& names) {
    if (names.empty()) return;
    Name(name);
    out_ += '[';
    for (std::size_t i = 0; i < names.size(); ++i) {
      out_ += i == 0 ? std::string_view("{\"family\": ") : std::string_view(", {\"family\": ");
      AppendJsonString(names[i].family, out_);
      if (!names[i].given.empty()) {
        out_ += std::string_view(", \"given\": ");
        AppendJsonString(names[i].given, out_);
      }
      out_ += '}';
    }
    out_ += ']';
  }

 private:
  void Name(std::string_view name) {
    out_ += first_ ? std::string_view("\r\n    \"") : std::string_view(",\r\n    \"");
    first_ = false;
    out_ += name;  // member names need no escapes
    out_ += std::string_view("\": ");
  }

  std::string& out_;
  bool first_ = true;
};

std::string_view CslType(ExportKind kind) {
  static constexpr std::array<std::string_view, 5> kTypes = {"article-journal", "paper-conference",
                                                             "chapter", "book", "document"};
  return kTypes[static_cast<std::size_t>(kind)];
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Calls `append(text)` for the parts of the pages: the article number, or
// "S", "F", or "S" `dash` "F".
template <typename Append>
void AppendPages(const ExportEntry& entry, std::string_view dash, std::string& out, Append append) {
  if (!entry.article_number.empty()) {
    append(entry.article_number);
    return;
  }
  append(entry.start_page);
  if (!entry.start_page.empty() && !entry.final_page.empty()) out += dash;
  append(entry.final_page);
}

bool HasPages(const ExportEntry& entry) {
  return !entry.article_number.empty() || !entry.start_page.empty() || !entry.final_page.empty();
}

void AppendCslJson(const ExportEntry& e, std::string_view key, std::string& out) {
  JsonItem item(out);
  std::string& id = item.Raw("id");
  id += '"';
  id += key;  // a key needs no escapes
  id += '"';
  item.Text("type", CslType(e.kind));
  item.Names("author", e.authors);
  item.Names("editor", e.editors);
  if (AllDigits(e.year)) {
    // The digits as a JSON number: no leading zeros.
    const std::size_t first = std::min(e.year.find_first_not_of('0'), e.year.size() - 1);
    std::string& issued = item.Raw("issued");
    issued += std::string_view("{\"date-parts\": [[");
    issued.append(e.year, first);
    issued += std::string_view("]]}");
  } else if (!e.year.empty()) {
    std::string& issued = item.Raw("issued");
    issued += std::string_view("{\"literal\": ");
    AppendJsonString(e.year, issued);
    issued += '}';
  }
  item.Text("title", e.title);
  item.Text("container-title", e.container);
  item.Text("container-title-short", e.container_short);
  item.Text("volume", e.volume);
  item.Text("issue", e.issue);
  if (HasPages(e)) {
    std::string& page = item.Raw("page");
    page += '"';
    AppendPages(e, "\xE2\x80\x93", page,  // an en dash
                [&](std::string_view part) { AppendJsonChars(part, page); });
    page += '"';
  }
  item.Text("publisher", e.publisher);
  item.Text("publisher-place", e.place);
  item.Text("DOI", e.doi);
  item.Text("URL", e.url);
}

// ---- BibTeX ----

// Appends `text` inside a braced field value: what TeX reserves is escaped
// so that readers give back the very characters.
void AppendTex(std::string_view text, std::string& out) {
  static constexpr std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> special{};
    for (int c = 0; c < 0x20; ++c) special[static_cast<std::size_t>(c)] = true;
    for (const char c : std::string_view("-{}&%#$_~^\\")) {
      special[static_cast<unsigned char>(c)] = true;
    }
    return special;
  }();
  // Runs of plain characters are copied whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!kSpecial[static_cast<unsigned char>(c)]) continue;
    const bool control = static_cast<unsigned char>(c) < 0x20;
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
      case '-':
        // "--" would read as an en dash.
        out += i + 1 < text.size() && text[i + 1] == '-' ? std::string_view("-{}")
                                                         : std::string_view("-");
        break;
      case '~':
        out += std::string_view("\\textasciitilde{}");
        break;
      case '^':
        out += std::string_view("\\textasciicircum{}");
        break;
      case '\\':
        out += std::string_view("\\textbackslash{}");
        break;
      default:
        if (control) {
          out += ' ';
        } else {
          out += '\\';
          out += c;
        }
        break;
    }
  }
  out.append(text, run, text.size() - run);
}

// True when `family` holds the word "and" in any case, which BibTeX would
// take as the separator of two names.
bool HoldsAnd(std::string_view family) {
  std::size_t begin = 0;
  while (begin <= family.size()) {
    std::size_t end = family.find(' ', begin);
    if (end == std::string_view::npos) end = family.size();
    const std::string_view word = family.substr(begin, end - begin);
    if (word.size() == 3 && (word[0] | 0x20) == 'a' && (word[1] | 0x20) == 'n' &&
        (word[2] | 0x20) == 'd') {
      return true;
    }
    begin = end + 1;
  }
  return false;
}

void AppendBibNames(const std::vector<ExportName>& names, std::string& out) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    const ExportName& name = names[i];
    if (i > 0) out += std::string_view(" and ");
    // A name without initials is one whole (a body such as "World Health").
    const bool whole = name.given.empty() || HoldsAnd(name.family);
    if (whole) out += '{';
    AppendTex(name.family, out);
    if (whole) out += '}';
    if (!name.given.empty()) {
      out += std::string_view(", ");
      AppendTex(name.given, out);
    }
  }
}

// Appends a URL or DOI as BibTeX readers take it, verbatim: only braces,
// which would unbalance the field, are written in their URL form.
void AppendVerbatim(std::string_view text, std::string& out) {
  for (const char c : text) {
    if (c == '{') {
      out += std::string_view("%7B");
    } else if (c == '}') {
      out += std::string_view("%7D");
    } else {
      out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
  }
}

// Appends a title in a second pair of braces, so that readers keep its case
// as written instead of making it sentence or title case.
void AppendKeptCase(std::string_view text, std::string& out) {
  out += '{';
  AppendTex(text, out);
  out += '}';
}

// The field `name` when `present`, its value appended by `append(out)`.
// Every value of a present field is written as at least one byte.
template <typename Append>
void BibField(std::string_view name, bool present, std::string& out, Append append) {
  if (!present) return;
  out += std::string_view(",\r\n  ");
  out += name;
  out += std::string_view(" = {");
  append(out);
  out += '}';
}

void BibText(std::string_view name, std::string_view text, std::string& out) {
  BibField(name, !text.empty(), out, [&](std::string& o) { AppendTex(text, o); });
}

void BibTitle(std::string_view name, std::string_view text, std::string& out) {
  BibField(name, !text.empty(), out, [&](std::string& o) { AppendKeptCase(text, o); });
}

void BibVerbatim(std::string_view name, std::string_view text, std::string& out) {
  BibField(name, !text.empty(), out, [&](std::string& o) { AppendVerbatim(text, o); });
}

void AppendBibtex(const ExportEntry& e, std::string_view key, std::string& out) {
  static constexpr std::array<std::string_view, 5> kTypes = {"article", "inproceedings",
                                                             "incollection", "book", "misc"};
  out += '@';
  out += kTypes[static_cast<std::size_t>(e.kind)];
  out += '{';
  out += key;
  BibField("author", !e.authors.empty(), out,
           [&](std::string& o) { AppendBibNames(e.authors, o); });
  BibField("editor", !e.editors.empty(), out,
           [&](std::string& o) { AppendBibNames(e.editors, o); });
  BibText("year", e.year, out);
  BibTitle("title", e.title, out);
  if (e.kind == ExportKind::kArticle) {
    BibTitle("journal", e.container, out);
    BibTitle("shortjournal", e.container_short, out);
  } else {
    BibTitle("booktitle", e.container, out);
  }
  BibText("volume", e.volume, out);
  BibText("number", e.issue, out);
  // The range's "--" is BibTeX's en dash; the numbers themselves are escaped.
  BibField("pages", HasPages(e), out, [&](std::string& o) {
    AppendPages(e, "--", o, [&](std::string_view part) { AppendTex(part, o); });
  });
  BibText("publisher", e.publisher, out);
  BibText("address", e.place, out);
  BibVerbatim("doi", e.doi, out);
  BibVerbatim("url", e.url, out);
  out += std::string_view("\r\n}\r\n");
}

// ---- RIS ----

void RisTag(std::string_view tag, std::string_view value, std::string& out) {
  if (value.empty()) return;
  out += tag;
  out += std::string_view("  - ");
  const std::size_t start = out.size();
  out += value;
  for (std::size_t i = start; i < out.size(); ++i) {
    if (static_cast<unsigned char>(out[i]) < 0x20) out[i] = ' ';
  }
  out += kEnd;
}

void RisNames(std::string_view tag, const std::vector<ExportName>& names, std::string& out) {
  for (const ExportName& name : names) {
    if (name.given.empty()) {
      RisTag(tag, name.family, out);
      continue;
    }
    // "Family, Given" in place, as RisTag writes it.
    out += tag;
    out += std::string_view("  - ");
    const std::size_t start = out.size();
    out += name.family;
    out += std::string_view(", ");
    out += name.given;
    for (std::size_t i = start; i < out.size(); ++i) {
      if (static_cast<unsigned char>(out[i]) < 0x20) out[i] = ' ';
    }
    out += kEnd;
  }
}

void AppendRis(const ExportEntry& e, std::string_view key, std::string& out) {
  static constexpr std::array<std::string_view, 5> kTypes = {"JOUR", "CONF", "CHAP", "BOOK", "GEN"};
  RisTag("TY", kTypes[static_cast<std::size_t>(e.kind)], out);
  out += std::string_view("ID  - ");  // a key needs no escapes
  out += key;
  out += kEnd;
  RisNames("AU", e.authors, out);
  RisNames("ED", e.editors, out);
  RisTag("PY", e.year, out);
  RisTag("TI", e.title, out);
  if (e.kind == ExportKind::kArticle) {
    RisTag("JF", e.container, out);
    RisTag("J2", e.container_short, out);
  } else {
    RisTag("BT", e.container, out);
  }
  RisTag("VL", e.volume, out);
  RisTag("IS", e.issue, out);
  if (!e.article_number.empty()) {
    RisTag("SP", e.article_number, out);
  } else {
    RisTag("SP", e.start_page, out);
    RisTag("EP", e.final_page, out);
  }
  RisTag("PB", e.publisher, out);
  RisTag("CY", e.place, out);
  RisTag("DO", e.doi, out);
  RisTag("UR", e.url, out);
  out += std::string_view("ER  - ");
  out += kEnd;
}

}  // namespace

std::string_view DocumentStart(ExportFormat format) {
  return format == ExportFormat::kCslJson ? "[" : "";
}

std::string_view EntrySeparator(ExportFormat format) {
  return format == ExportFormat::kCslJson ? "," : kEnd;
}

std::string_view DocumentEnd(ExportFormat format) {
  return format == ExportFormat::kCslJson ? "\r\n]\r\n" : "";
}

void AppendEntry(ExportFormat format, const ExportEntry& entry, std::string_view key,
                 std::string& out) {
  switch (format) {
    case ExportFormat::kCslJson:
      AppendCslJson(entry, key, out);
      break;
    case ExportFormat::kBibtex:
      AppendBibtex(entry, key, out);
      break;
    case ExportFormat::kRis:
      AppendRis(entry, key, out);
      break;
  }
}

}  // namespace quillmark
