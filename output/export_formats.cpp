#include "output/export_formats.h"

#include <array>
#include <vector>

namespace quillmark {

namespace {

constexpr std::string_view kEnd = "\r\n";

// ---- CSL JSON ----

void AppendJsonString(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // Runs of characters that need no escape are copied whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    out.append(text, run, i - run);
    run = i + 1;
    if (byte >= 0x20) {
      out += '\\';
      out += static_cast<char>(byte);
    } else {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  out.append(text, run, text.size() - run);
  out += '"';
}

class JsonItem {
 public:
  explicit JsonItem(std::string& out) : out_(out) { out_ += "\r\n  {"; }
  ~JsonItem() { out_ += "\r\n  }"; }
  JsonItem(const JsonItem&) = delete;
  JsonItem& operator=(const JsonItem&) = delete;

  // A member whose value is already JSON.
  void Raw(std::string_view name, std::string_view json) {
    Name(name);
    out_ += json;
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
      out_ += i == 0 ? "{" : ", {";
      out_ += "\"family\": ";
      AppendJsonString(names[i].family, out_);
      if (!names[i].given.empty()) {
        out_ += ", \"given\": ";
        AppendJsonString(names[i].given, out_);
      }
      out_ += '}';
    }
    out_ += ']';
  }

 private:
  void Name(std::string_view name) {
    out_ += first_ ? "\r\n    " : ",\r\n    ";
    first_ = false;
    AppendJsonString(name, out_);
    out_ += ": ";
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

// "S–F", "S", or the article number.
std::string PageText(const ExportEntry& entry, std::string_view dash) {
  if (!entry.article_number.empty()) return entry.article_number;
  if (entry.start_page.empty() || entry.final_page.empty()) {
    return entry.start_page + entry.final_page;
  }
  return entry.start_page + std::string(dash) + entry.final_page;
}

void AppendCslJson(const ExportEntry& e, std::string_view key, std::string& out) {
  JsonItem item(out);
  item.Raw("id", "\"" + std::string(key) + "\"");  // a key needs no escapes
  item.Text("type", CslType(e.kind));
  item.Names("author", e.authors);
  item.Names("editor", e.editors);
  if (AllDigits(e.year)) {
    // The digits as a JSON number: no leading zeros.
    const std::size_t first = std::min(e.year.find_first_not_of('0'), e.year.size() - 1);
    item.Raw("issued", "{\"date-parts\": [[" + e.year.substr(first) + "]]}");
  } else if (!e.year.empty()) {
    std::string literal;
    AppendJsonString(e.year, literal);
    item.Raw("issued", "{\"literal\": " + literal + "}");
  }
  item.Text("title", e.title);
  item.Text("container-title", e.container);
  item.Text("container-title-short", e.container_short);
  item.Text("volume", e.volume);
  item.Text("issue", e.issue);
  item.Text("page", PageText(e, "\xE2\x80\x93"));  // an en dash
  item.Text("publisher", e.publisher);
  item.Text("publisher-place", e.place);
  item.Text("DOI", e.doi);
  item.Text("URL", e.url);
}

// ---- BibTeX ----

// `text` inside a braced field value: what TeX reserves is escaped so that
// readers give back the very characters.
std::string TexText(std::string_view text) {
  static constexpr std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> special{};
    for (int c = 0; c < 0x20; ++c) special[static_cast<std::size_t>(c)] = true;
    for (const char c : std::string_view("-{}&%#$_~^\\")) {
      special[static_cast<unsigned char>(c)] = true;
    }
    return special;
  }();
  std::string out;
  out.reserve(text.size() + 8);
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
        out += i + 1 < text.size() && text[i + 1] == '-' ? "-{}" : "-";
        break;
      case '~':
        out += "\\textasciitilde{}";
        break;
      case '^':
        out += "\\textasciicircum{}";
        break;
      case '\\':
        out += "\\textbackslash{}";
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
  return out;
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

std::string BibNames(const std::vector<ExportName>& names) {
  std::string out;
  for (const ExportName& name : names) {
    if (!out.empty()) out += " and ";
    // A name without initials is one whole (a body such as "World Health").
    const bool whole = name.given.empty() || HoldsAnd(name.family);
    out += whole ? "{" + TexText(name.family) + "}" : TexText(name.family);
    if (!name.given.empty()) out += ", " + TexText(name.given);
  }
  return out;
}

// A URL or DOI as BibTeX readers take it, verbatim: only braces, which
// would unbalance the field, are written in their URL form.
std::string VerbatimText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '{') {
      out += "%7B";
    } else if (c == '}') {
      out += "%7D";
    } else {
      out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
  }
  return out;
}

// A title in a second pair of braces, so that readers keep its case as
// written instead of making it sentence or title case.
std::string KeptCase(std::string_view text) {
  return text.empty() ? std::string() : "{" + TexText(text) + "}";
}

void BibField(std::string_view name, std::string_view value, std::string& out) {
  if (value.empty()) return;
  out += ",\r\n  ";
  out += name;
  out += " = {";
  out += value;
  out += '}';
}

void AppendBibtex(const ExportEntry& e, std::string_view key, std::string& out) {
  static constexpr std::array<std::string_view, 5> kTypes = {"article", "inproceedings",
                                                             "incollection", "book", "misc"};
  out += '@';
  out += kTypes[static_cast<std::size_t>(e.kind)];
  out += '{';
  out += key;
  BibField("author", BibNames(e.authors), out);
  BibField("editor", BibNames(e.editors), out);
  BibField("year", TexText(e.year), out);
  BibField("title", KeptCase(e.title), out);
  if (e.kind == ExportKind::kArticle) {
    BibField("journal", KeptCase(e.container), out);
    BibField("shortjournal", KeptCase(e.container_short), out);
  } else {
    BibField("booktitle", KeptCase(e.container), out);
  }
  BibField("volume", TexText(e.volume), out);
  BibField("number", TexText(e.issue), out);
  // The range's "--" is BibTeX's en dash; the numbers themselves are escaped.
  ExportEntry escaped_pages;
  escaped_pages.article_number = TexText(e.article_number);
  escaped_pages.start_page = TexText(e.start_page);
  escaped_pages.final_page = TexText(e.final_page);
  BibField("pages", PageText(escaped_pages, "--"), out);
  BibField("publisher", TexText(e.publisher), out);
  BibField("address", TexText(e.place), out);
  BibField("doi", VerbatimText(e.doi), out);
  BibField("url", VerbatimText(e.url), out);
  out += "\r\n}\r\n";
}

// ---- RIS ----

void RisTag(std::string_view tag, std::string_view value, std::string& out) {
  if (value.empty()) return;
  out += tag;
  out += "  - ";
  const std::size_t start = out.size();
  out += value;
  for (std::size_t i = start; i < out.size(); ++i) {
    if (static_cast<unsigned char>(out[i]) < 0x20) out[i] = ' ';
  }
  out += kEnd;
}

void RisNames(std::string_view tag, const std::vector<ExportName>& names, std::string& out) {
  for (const ExportName& name : names) {
    RisTag(tag, name.given.empty() ? name.family : name.family + ", " + name.given, out);
  }
}

void AppendRis(const ExportEntry& e, std::string_view key, std::string& out) {
  static constexpr std::array<std::string_view, 5> kTypes = {"JOUR", "CONF", "CHAP", "BOOK", "GEN"};
  RisTag("TY", kTypes[static_cast<std::size_t>(e.kind)], out);
  out += "ID  - ";  // a key needs no escapes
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
  out += "ER  - ";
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
