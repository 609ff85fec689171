#include "fuzz/checks.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "control/control_file.h"
#include "output/name_format.h"
#include "output/rtf.h"
#include "output/split_forms.h"
#include "output/template_render.h"
#include "parsing/line_parser.h"
#include "parsing/line_reader.h"
#include "parsing/name_normalizer.h"
#include "parsing/reference_record.h"
#include "parsing/text.h"
#include "runflow/run.h"
#include "tests/runflow/fake_platform.h"

namespace quillmark::fuzz {

namespace {

// Shows a text in a failure description with unprintable bytes escaped, cut
// to a readable length.
std::string Show(std::string_view text) {
  std::string shown = "\"";
  for (std::size_t i = 0; i < text.size() && i < 200; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    }
  }
  if (text.size() > 200) shown += "...";
  return shown + "\"";
}

// Splits `text` at every `separator`, keeping empty parts.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsControlOrBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsControlOrBlank(text.back())) text.remove_suffix(1);
  return text;
}

// True for the bytes the reference line filter keeps.
bool FilterKeeps(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  return kAlphaNumerics.Contains(c) || (code >= 32 && code <= 126) || code == 150 || code == 151 ||
         code == 173;
}

// The ends of a finished field: no edge character (the blank included) at
// either end, except one period kept right after the text.
bool EdgesTrimmed(std::string_view text, bool keep_period) {
  if (text.empty()) return true;
  if (kEdgeChars.Contains(text.front())) return false;
  const char last = text.back();
  if (!kEdgeChars.Contains(last)) return true;
  return keep_period && last == '.' && text.size() >= 2 &&
         !kEdgeChars.Contains(text[text.size() - 2]);
}

// Replaces every occurrence exactly as the rules put it: each search starts
// again at the first byte, and the text behind an occurrence keeps at most
// 999 bytes. Deliberately plain; quadratic.
// REQUIRES: `replacement` does not contain `search`.
void PlainReplaceAll(std::string& text, std::string_view search, std::string_view replacement) {
  if (text.empty() || search.empty()) return;
  for (;;) {
    const std::size_t p = text.find(search);
    if (p == std::string::npos) return;
    const std::string rest = text.substr(p + search.size(), 999);
    text = text.substr(0, p) + std::string(replacement) + rest;
  }
}

// ---------------------------------------------------------------- parsing

std::string CheckRecordShape(std::string_view line, const ReferenceRecord& record) {
  if (record.IsUnsplit()) {
    std::string expected;
    for (char c : line) {
      if (FilterKeeps(c)) expected += c;
    }
    expected += '*';
    if (record[kUnsplit] != expected) {
      return "slot 0 " + Show(record[kUnsplit]) + " is not the filtered line plus \"*\"";
    }
    for (int slot = 1; slot < kSlotCount; ++slot) {
      if (!record[slot].empty())
        return "slot 0 and slot " + std::to_string(slot) + " both hold text";
    }
    return {};
  }
  const int containers =
      !record[kJournal].empty() + !record[kInBook].empty() + !record[kBook].empty();
  if (containers > 1) return "more than one container field: " + DebugString(record);
  for (int slot = 1; slot < kSlotCount; ++slot) {
    const std::string& value = record[slot];
    for (char c : value) {
      if (c == '*' || !FilterKeeps(c)) {
        return "slot " + std::to_string(slot) + " holds byte " + Show(std::string(1, c));
      }
    }
    const bool number = slot == kYear || (slot >= kVolume && slot <= 15);
    if (number) {
      if (value.size() >= 2 && !kDigits.Contains(value.back())) {
        return "number field " + std::to_string(slot) + " " + Show(value) + " ends in no digit";
      }
    } else if (!EdgesTrimmed(value, slot == kNames || slot == kJournal || slot == kEditors)) {
      return "field " + std::to_string(slot) + " " + Show(value) + " has untrimmed edges";
    }
  }
  return {};
}

// ------------------------------------------------------------ name lists

struct FormatRules {
  std::array<std::string_view, 6> separators;
};

// The result of FormatNames read straight from the rules, or false when the
// names or the format leave the rules' limits.
bool FormatByRules(std::string_view names, std::string_view format, std::string& result) {
  FormatRules rules;
  Pos start = 5;
  for (std::string_view& separator : rules.separators) {
    const Pos bang = Find(format, "!", start);
    if (bang == 0 || start > Len(format)) return false;
    separator = Mid(format, start, bang - start);
    start = bang + 1;
  }
  if (rules.separators[0].find('*') != std::string_view::npos) return false;

  Pos count = 1;
  for (Pos i = 2; i < Len(names); ++i) count += CharAt(names, i) == ',';
  std::string remainder(names);
  result.clear();
  for (Pos j = 1; j <= count; ++j) {
    const char flag = CharAt(format, j == 1 ? 1 : j == count ? 3 : 2);
    std::string entry;
    if (j == count) {
      entry = remainder;
    } else {
      const std::size_t comma = remainder.find(',');
      if (comma == std::string::npos) return false;  // lost to the 999-byte cut
      entry = remainder.substr(0, comma);
      remainder = remainder.substr(comma + 1, 999);
    }
    if (entry.size() < 2) return false;
    std::size_t blank = 0;  // 1-based
    for (std::size_t k = entry.size() - 1; k >= 2; --k) {
      if (entry[k - 1] == ' ') {
        blank = k;
        break;
      }
    }
    std::string formatted;
    if (blank == 0) {
      formatted = entry;
    } else {
      const std::string surname(Trimmed(std::string_view(entry).substr(0, blank - 1)));
      std::string initials;
      for (char c : entry.substr(blank, 999)) {
        if (c == '.' || c == '*') {
          initials.append(rules.separators[0]);
        } else {
          initials += c;
        }
      }
      const std::string trimmed(Trimmed(initials));
      formatted = flag == '0' ? trimmed + " " + surname
                              : surname + std::string(rules.separators[1]) + trimmed;
    }
    if (j == 2) {
      result.append(rules.separators[count == 2 ? 2 : 3]);
    } else if (j > 2) {
      result.append(rules.separators[j == count ? 5 : 4]);
    }
    result += formatted;
  }
  return true;
}

// ------------------------------------------------------------- templates

// The rendered line read straight from the rules, or false when the selected
// template leaves them (no final "!", shorter than two bytes).
bool RenderByRules(const ReferenceRecord& record, const StyleEntry& entry, std::string& result) {
  const std::string* chosen = nullptr;
  if (!record[kJournal].empty()) {
    chosen = &entry.lines[StyleEntry::kJournalTemplate];
  } else if (!record[kInBook].empty()) {
    chosen = &entry.lines[StyleEntry::kInBookTemplate];
  } else if (!record[kBook].empty()) {
    chosen = &entry.lines[StyleEntry::kBookTemplate];
  } else {
    result = record[kUnsplit] + " *";
    return true;
  }
  const std::string& text = *chosen;
  if (text.size() < 2 || text.back() != '!') return false;
  result.clear();
  std::size_t scan = 0;  // 0-based index of the last "!" taken
  while (scan + 1 < text.size()) {
    const std::size_t bang = text.find('!', scan + 1);
    const std::string segment = text.substr(scan + 1, bang - scan);  // "!" included
    scan = bang;
    const std::size_t star = segment.find('*');
    const std::size_t letter = star == std::string::npos ? 0 : star + 1;  // 0-based
    const std::string& value = record[SlotOf(segment[letter])];
    if (value.empty()) continue;
    const std::string prefix = segment.substr(0, letter == 0 ? 0 : letter - 1);
    // A segment whose field letter is its own "!" has no emphasis and no suffix.
    const char code = letter + 1 < segment.size() ? segment[letter + 1] : '!';
    const std::size_t suffix_from = letter + 1 + (code == 'b' || code == 'i');
    const std::string suffix = suffix_from + 1 <= segment.size()
                                   ? segment.substr(suffix_from, segment.size() - 1 - suffix_from)
                                   : std::string();
    result += prefix;
    if (code == 'b') {
      result += "\\b " + value + "\\b0 ";
    } else if (code == 'i') {
      result += "\\i " + value + "\\i0 ";
    } else {
      result += value;
    }
    result += suffix;
  }
  result += '.';
  return true;
}

// ----------------------------------------------------------- RTF lines

void FinishByRules(std::string& line) {
  static constexpr std::array<std::array<std::string_view, 2>, 6> kCleanUp{
      {{".. ", ". "}, {"..,", ".,"}, {". .", "."}, {",,", ","}, {" .", "."}, {" ,", ","}}};
  static constexpr std::array<std::array<std::string_view, 2>, 12> kEscapes{{
      {"#x", "*"},
      {"#N", "#"},
      {"#-", "\\endash "},
      {"#A", "\\'c4"},
      {"#O", "\\'d6"},
      {"#U", "\\'dc"},
      {"#a", "\\'e4"},
      {"#o", "\\'f6"},
      {"#u", "\\'fc"},
      {"#<", "\\sub "},
      {"#>", "\\super "},
      {"#=", "\\nosupersub "},
  }};
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& pair : kCleanUp) PlainReplaceAll(line, pair[0], pair[1]);
    if (line.size() >= 2 && kEdgeChars.Contains(line[line.size() - 2])) {
      line.erase(line.size() - 2, 1);
    }
  }
  for (const auto& escape : kEscapes) PlainReplaceAll(line, escape[0], escape[1]);
  line = std::string(Trimmed(line)) + "\\par";
}

// -------------------------------------------------------------- the run

constexpr std::string_view kOutputNames[] = {"refs.rtf", "refs_m.txt", "refs_t.txt", "refs.xls"};

// Every line of a written document ends with CR LF.
bool LinesEnded(std::string_view text) {
  if (text.empty()) return true;
  if (!text.ends_with("\r\n")) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

std::string CheckStyleDocument(std::string_view document) {
  const std::string header = std::string(kRtfHeader) + "\r\n";
  const std::string trailer = std::string(kRtfTrailer) + "\r\n";
  if (!document.starts_with(header)) return "style document without the RTF header";
  if (!document.ends_with(trailer) || document.size() < header.size() + trailer.size()) {
    return "style document without the RTF trailer";
  }
  std::string_view body =
      document.substr(header.size(), document.size() - header.size() - trailer.size());
  while (!body.empty()) {
    const std::size_t end = body.find("\r\n");
    if (end == std::string_view::npos) return "unended line in a style document";
    if (!body.substr(0, end).ends_with("\\par")) {
      return "paragraph " + Show(body.substr(0, end)) + " without \\par";
    }
    body.remove_prefix(end + 2);
  }
  return {};
}

}  // namespace

std::string CheckParseReference(std::string_view input) {
  ReferenceRecord record;
  ParseReference(input, record);
  if (std::string failure = CheckRecordShape(input, record); !failure.empty()) return failure;

  // A record refilled from a used one holds nothing of the earlier record.
  ReferenceRecord reused;
  for (int slot = 0; slot < kSlotCount; ++slot) reused[slot] = "stale*";
  ParseReference(input, reused);
  if (!(reused == record)) return "a reused record differs: " + DebugString(reused);

  if (!record.IsUnsplit()) {
    std::string table;
    WriteReferenceTable(record, table);
    StringByteSource bytes(table);
    LineReader reader(bytes);
    std::string first;
    reader.ReadLine(first);
    ReferenceRecord read_back;
    ReadReferenceTable(reader, read_back);
    if (first != "***" || !(read_back == record)) {
      return "reference table " + Show(table) + " reads back as " + DebugString(read_back);
    }
  }
  return {};
}

std::string CheckNormalizeNames(std::string_view input) {
  std::string names(input);
  NormalizeNames(names);
  if (names.find('*') != std::string::npos) return "normalized " + Show(names) + " holds \"*\"";
  if (names.find(';') != std::string::npos) return "normalized " + Show(names) + " holds \";\"";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == ',' && (i + 1 == names.size() || names[i + 1] != ' ')) {
      return "normalized " + Show(names) + " has a comma without a blank after it";
    }
  }
  if (!EdgesTrimmed(names, true)) {
    return "normalized " + Show(names) + " has untrimmed edges";
  }
  // An entry of a one-byte word and a comma («C,») grows at most to «C.,  ».
  if (names.size() > 3 * input.size() + 3) return "normalized " + Show(names) + " grew too much";
  return {};
}

std::string CheckFormatNames(std::string_view input) {
  if (input.empty()) return {};
  const bool normalize = (static_cast<unsigned char>(input[0]) & 1) != 0;
  input.remove_prefix(1);
  const std::size_t line_end = input.find('\n');
  const std::string_view format = input.substr(0, line_end);
  std::string names(line_end == std::string_view::npos ? std::string_view()
                                                       : input.substr(line_end + 1));
  if (normalize) NormalizeNames(names);

  const std::string before = names;
  FormatNames(names, format);
  if (before.empty()) {
    return names.empty() ? std::string() : "an empty list became " + Show(names);
  }
  if (names.size() > 2 * (before.size() + 1) * (format.size() + 1)) {
    return "formatted list of " + std::to_string(names.size()) + " bytes is too long";
  }
  Pos commas = 0;
  for (Pos i = 2; i < Len(before); ++i) commas += CharAt(before, i) == ',';
  const bool inner_blank =
      before.size() > 2 && before.substr(1, before.size() - 2).find(' ') != std::string::npos;
  if (commas == 0 && !inner_blank && names != before) {
    return "single entry " + Show(before) + " without blank became " + Show(names);
  }
  std::string expected;
  if (FormatByRules(before, format, expected) && names != expected) {
    return "list " + Show(before) + " by " + Show(format) + " gave " + Show(names) +
           ", the rules give " + Show(expected);
  }
  return {};
}

std::string CheckRenderTemplate(std::string_view input) {
  const std::vector<std::string_view> lines = Split(input, '\n');
  StyleEntry entry;
  for (int i = 0; i < 3 && i < static_cast<int>(lines.size()); ++i) {
    entry.lines[static_cast<std::size_t>(StyleEntry::kJournalTemplate + i)] = lines[i];
  }
  ReferenceRecord record;
  std::size_t longest = 0;
  for (std::size_t i = 3; i < lines.size() && i - 3 < kSlotCount; ++i) {
    record[static_cast<int>(i - 3)] = lines[i];
    longest = std::max(longest, lines[i].size());
  }
  std::string line = "stale";
  RenderTemplate(record, entry, line);

  const bool has_container =
      !record[kJournal].empty() || !record[kInBook].empty() || !record[kBook].empty();
  if (!has_container) {
    return line == record[kUnsplit] + " *" ? std::string()
                                           : "unsplit record rendered as " + Show(line);
  }
  if (line.empty() || line.back() != '.')
    return "rendered line " + Show(line) + " lacks its period";
  std::size_t template_size = 0;
  for (int i = 0; i < 3 && i < static_cast<int>(lines.size()); ++i) {
    template_size = std::max(template_size, lines[static_cast<std::size_t>(i)].size());
  }
  if (line.size() > template_size * (longest + 9) + 1) {
    return "rendered line of " + std::to_string(line.size()) + " bytes is too long";
  }
  std::string expected;
  if (RenderByRules(record, entry, expected) && line != expected) {
    return "rendered " + Show(line) + ", the rules give " + Show(expected);
  }
  return {};
}

std::string CheckFinishRtfLine(std::string_view input) {
  std::string line(input);
  FinishRtfLine(line);
  if (!line.ends_with("\\par")) return "finished line " + Show(line) + " does not end with \\par";
  const std::string_view content = std::string_view(line).substr(0, line.size() - 4);
  if (!content.empty() && (IsControlOrBlank(content.front()) || IsControlOrBlank(content.back()))) {
    return "finished line " + Show(line) + " is not trimmed";
  }
  if (line.size() > 6 * input.size() + 4) return "finished line grew too much";
  bool plain = true;
  for (char c : input) plain = plain && !kEdgeChars.Contains(c) && c != '#' && !IsControlOrBlank(c);
  if (plain && line != std::string(input) + "\\par") {
    return "plain line " + Show(input) + " became " + Show(line);
  }
  if (input.size() <= 1024) {
    std::string expected(input);
    FinishByRules(expected);
    if (line != expected) return "finished " + Show(line) + ", the rules give " + Show(expected);
  }
  return {};
}

std::string CheckWholeRun(std::string_view input) {
  if (input.empty()) return {};
  const unsigned flags = static_cast<unsigned char>(input[0]);
  input.remove_prefix(1);
  const std::vector<std::string_view> parts = Split(input, '\xFE');
  const std::string control(parts[0]);
  const std::string source(parts.size() > 1 ? parts[1] : std::string_view());
  const std::string answers(parts.size() > 2 ? parts[2] : std::string_view());

  FakePlatform platform;
  platform.folders.insert("/work/sub");
  std::vector<std::string> args;
  std::string source_path = "/work/refs.txt";
  std::string control_path = "/work/Quillmark.txt";
  switch (flags & 3) {
    case 0:
      args = {"refs.txt"};
      break;
    case 1:
      args = {"/work/sub/refs.txt", "ignored"};
      source_path = "/work/sub/refs.txt";
      control_path = "/work/sub/Quillmark.txt";
      break;
    case 2:
      source_path = "/work/ZRW1994-2013test.txt";
      break;
    default:
      args = {"/missing/refs.txt"};
      break;
  }
  if ((flags & 64) == 0) platform.files[control_path] = control;
  if ((flags & 128) == 0) platform.files[source_path] = source;
  const std::string folder = control_path.substr(0, control_path.rfind('/') + 1);
  for (std::string_view name : kOutputNames) {
    const std::string path = folder + std::string(name);
    if ((flags & 4) != 0) platform.files[path] = "old " + std::string(name);
    if ((flags & 8) != 0) platform.full.insert(path);
  }
  if ((flags & 16) != 0) platform.locked.insert(source_path);
  if ((flags & 32) != 0) platform.locked.insert(control_path);
  const std::map<std::string, std::string> files_before = platform.files;

  std::istringstream in(answers);
  std::ostringstream out;
  std::ostringstream err;
  const int status = Run(args, platform, in, out, err);
  const std::string console = out.str();
  const std::string errors = err.str();

  if (status != 0 && status != 1) return "exit status " + std::to_string(status);
  if (!errors.empty()) {
    if (status != 1) return "error text " + Show(errors) + " with exit status 0";
    if (!errors.starts_with("quillmark: ") || errors.find('\n') != errors.size() - 1) {
      return "error text " + Show(errors) + " is not one line \"quillmark: ...\"";
    }
  } else if (status == 1 && console.find("ENTER for escape") == std::string::npos) {
    return "exit status 1 without message or error text";
  }

  std::vector<std::string> changed;
  for (const auto& [path, bytes] : platform.files) {
    const auto before = files_before.find(path);
    if (before == files_before.end() || before->second != bytes) changed.push_back(path);
  }
  if (files_before.size() > platform.files.size()) return "a file disappeared";
  for (const std::string& path : changed) {
    if (path == source_path || path == control_path) return "the input " + path + " was changed";
  }
  const bool finished = console.ends_with(" Everything done, Press ENTER:");
  if (finished && status != 0) return "finished run with exit status " + std::to_string(status);
  if (changed.size() > 1) return std::to_string(changed.size()) + " files changed";
  if (!finished && errors.empty() && !changed.empty()) {
    return "run that ended early changed " + changed.front();
  }
  if (finished) {
    // An output that existed and was emptied without writes shows as "changed"
    // only when it held bytes; the written document always holds some or is
    // the empty split form.
    const std::string written = changed.empty() ? std::string() : platform.files[changed.front()];
    if (!LinesEnded(written)) return "document " + Show(written) + " has an unended line";
    const bool split = console.find(" Available substyles") != std::string::npos;
    if (!split) {
      if (changed.empty()) return "style run wrote no document";
      if (std::string failure = CheckStyleDocument(written); !failure.empty()) return failure;
    }
  }
  return {};
}

}  // namespace quillmark::fuzz
