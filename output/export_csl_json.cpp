#include "output/export_csl_json.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "output/export_entry.h"
#include "parsing/text.h"

namespace quillmark {

namespace {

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

// CSL JSON's rich text: the HTML-like tags that CSL processors read.
std::string_view CslTag(ExportStyle style, bool open) {
  switch (style) {
    case kItalic:
      return open ? "<i>" : "</i>";
    case kBold:
      return open ? "<b>" : "</b>";
    case kSuperscript:
      return open ? "<sup>" : "</sup>";
    case kSubscript:
      return open ? "<sub>" : "</sub>";
    default:
      return open ? "<span style=\"font-variant:small-caps;\">" : "</span>";
  }
}

// `text` as a JSON string, its formatting as CSL rich text.
void AppendJsonString(std::string_view text, std::string& out) {
  out += '"';
  AppendRich(
      text, [&](std::string_view run) { AppendJsonChars(run, out); },
      [&](ExportStyle style) { AppendJsonChars(CslTag(style, true), out); },
      [&](ExportStyle style) { AppendJsonChars(CslTag(style, false), out); });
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
  static constexpr std::array<std::string_view, kExportKindCount> kTypes = {"article-journal",
                                                                            "paper-conference",
                                                                            "chapter",
                                                                            "book",
                                                                            "document",
                                                                            "thesis",
                                                                            "report",
                                                                            "webpage",
                                                                            "dataset",
                                                                            "software",
                                                                            "article-newspaper",
                                                                            "article-magazine"};
  return kTypes[static_cast<std::size_t>(kind)];
}

}  // namespace

void AppendCslJsonEntry(const ExportEntry& e, std::string_view key, std::string& out) {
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
    for (const std::string* part : {&e.month, &e.day}) {
      if (part->empty()) break;
      issued += std::string_view(", ");
      issued += *part;  // digits without a leading zero
    }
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
  item.Text("number", e.number);
  if (HasPages(e)) {
    std::string& page = item.Raw("page");
    page += '"';
    AppendPages(e, "\xE2\x80\x93", page,  // an en dash
                [&](std::string_view part) { AppendJsonChars(part, page); });
    page += '"';
  }
  item.Text("publisher", e.publisher);
  item.Text("publisher-place", e.place);
  item.Text("ISBN", e.isbn);
  item.Text("DOI", e.doi);
  item.Text("URL", e.url);
  if (!e.accessed.empty()) {
    // "YYYY-MM-DD" as date parts: no leading zeros.
    std::string& accessed = item.Raw("accessed");
    accessed += std::string_view("{\"date-parts\": [[");
    for (std::size_t begin = 0; begin < e.accessed.size();) {
      std::size_t end = e.accessed.find('-', begin);
      if (end == std::string::npos) end = e.accessed.size();
      if (begin > 0) accessed += std::string_view(", ");
      if (e.accessed[begin] == '0') ++begin;
      accessed.append(e.accessed, begin, end - begin);
      begin = end + 1;
    }
    accessed += std::string_view("]]}");
  }
  item.Text("edition", e.edition);
  item.Text("genre", e.genre);
  item.Text("citation-label", e.label);
  item.Text("note", e.note);
}

}  // namespace quillmark
