/*
 * Puts references wrapped over several source lines back into one line while keeping their typed
 * bytes. Each line read goes two ways: its typed text waits in a queue, and its Windows-1252
 * reading goes to the joiner with a role. The joiner answers in line numbers, which the queue
 * turns back into typed text. The byte source then frames the results with kind bytes, singly or
 * as stretches, and ReadStretch takes a stretch apart again.
 */
#include "engine/wrapped_source.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "parsing/table_block.h"

namespace quillmark {

namespace {

// The typed line trimmed of the characters that read as blanks or as
// nothing.
std::string_view TrimTyped(std::string_view typed, TextEncoding encoding) {
  // The range starts inside out, so the first visible character sets both ends and a line without
  // one gives an empty view.
  std::size_t begin = typed.size();
  std::size_t end = 0;
  std::size_t at = 0;
  while (at < typed.size()) {
    const TypedCharacter c = ReadTypedCharacter(typed.substr(at), encoding);
    bool blank = true;
    for (std::size_t k = 0; k < c.count; ++k) {
      if (static_cast<unsigned char>(c.bytes[k]) > 32) blank = false;
    }
    if (!blank) {
      begin = std::min(begin, at);
      end = at + c.length;
    }
    at += c.length;
  }
  if (begin >= end) return {};
  return typed.substr(begin, end - begin);
}

// The line as the conversion reads it: the Windows-1252 form, carriage
// returns dropped.
void ReadForm(std::string_view typed, TextEncoding encoding, std::string& read) {
  read.clear();
  if (encoding == TextEncoding::kWindows1252) {  // the bytes themselves, carriage returns aside
    for (std::size_t cr = typed.find('\r'); cr != std::string_view::npos; cr = typed.find('\r')) {
      read.append(typed.substr(0, cr));
      typed.remove_prefix(cr + 1);
    }
    read.append(typed);
    return;
  }
  std::size_t at = 0;
  while (at < typed.size()) {
    const TypedCharacter c = ReadTypedCharacter(typed.substr(at), encoding);
    at += c.length;
    if (c.count == 1 && c.bytes[0] == '\r') continue;
    read.append(c.bytes.data(), c.count);
  }
}

}  // namespace

WrappedLines::WrappedLines(ByteSource& typed, TextEncoding encoding)
    : reader_(typed), encoding_(encoding) {}

bool WrappedLines::Next(WrappedTypedLine& line) {
  for (;;) {
    // Lines the joiner has ready go out before another is read. After Finish the loop comes round
    // again to drain what it still held.
    if (joiner_.Take(line.joined)) {
      Build(line);
      return true;
    }
    if (finished_) return false;
    if (reader_.AtEnd()) {
      joiner_.Finish();
      finished_ = true;
      continue;
    }
    Typed typed;
    typed.line_feed = reader_.ReadTypedLine(typed.text);
    ReadForm(typed.text, encoding_, read_);
    WrappedListJoiner::Role role = WrappedListJoiner::Role::kText;
    if (in_table_) {
      // The line that closes the block is still a table line; only the next one is outside.
      role = WrappedListJoiner::Role::kTableLine;
      if (ClosesTableBlock(read_)) in_table_ = false;
    } else if (OpensTableBlockRaw(typed.text)) {
      role = WrappedListJoiner::Role::kTableOpening;
      in_table_ = true;
    }
    // Queue and joiner must take in the same lines, because Build finds typed text by the joiner's
    // numbers, counted from 1.
    typed_.push_back(std::move(typed));
    joiner_.Add(read_, role);
  }
}

void WrappedLines::Build(WrappedTypedLine& line) {
  const ListLine& joined = line.joined;
  // The lines before this one that the joiner dropped (blank lines).
  while (first_held_ < joined.first) {
    typed_.pop_front();
    ++first_held_;
  }
  switch (joined.kind) {
    case ListLine::Kind::kKept:
      line.kind = WrappedLineKind::kKept;
      break;
    case ListLine::Kind::kTableOpening:
      line.kind = WrappedLineKind::kTableOpening;
      break;
    case ListLine::Kind::kTableLine:
      line.kind = WrappedLineKind::kTableLine;
      break;
    case ListLine::Kind::kAsIs:
    case ListLine::Kind::kReference:
      line.kind = WrappedLineKind::kLine;
      break;
  }
  Typed& last = typed_[joined.last - first_held_];
  line.line_feed = last.line_feed;
  if (joined.joins.empty()) {
    line.typed = std::move(last.text);
  } else {
    ++joined_;
    line.typed = TrimTyped(typed_.front().text, encoding_);
    for (const LineJoin& join : joined.joins) {
      const std::string_view piece = TrimTyped(typed_[join.line - first_held_].text, encoding_);
      // A removed hyphen turns "Cam-" and "bridge" into "Cambridge"; a kept one gets no blank
      // after it. Without a hyphen a blank separates the pieces unless they are glued.
      if (join.hyphen == LineJoin::Hyphen::kRemoved && line.typed.ends_with('-')) {
        line.typed.pop_back();
      } else if (join.hyphen == LineJoin::Hyphen::kNone && !join.glued) {
        line.typed += ' ';
      }
      line.typed += piece;
    }
    // Trimming took the carriage return off the last piece, so the line end is restored here.
    if (last.text.ends_with('\r')) line.typed += '\r';
  }
  while (first_held_ <= joined.last) {
    typed_.pop_front();
    ++first_held_;
  }
}

bool ListStretch::EndsWith(const WrappedTypedLine& line) {
  // Only lines to mark count towards kLines, but the text of every line counts towards kBytes.
  if (line.kind == WrappedLineKind::kLine) ++lines_;
  bytes_ += line.typed.size();
  if (lines_ < kLines && bytes_ < kBytes) return false;
  lines_ = 0;
  bytes_ = 0;
  return true;
}

std::size_t WrappedListSource::Read(char* buffer, std::size_t capacity) {
  // New bytes are framed only when the old ones are used up, so a line longer than `capacity` goes
  // out over several calls.
  if (out_begin_ == out_.size()) {
    out_.clear();
    out_begin_ = 0;
    if (!stretches_) {
      if (lines_.Next(line_)) {
        out_ += static_cast<char>(line_.kind);
        out_ += line_.typed;
        if (line_.line_feed) out_ += '\n';
      }
    } else {
      // A stretch: each line as its kind, '1' or '0' for its line feed, its
      // length in digits, a colon and its bytes (which hold no line feed).
      while (lines_.Next(line_)) {
        // The single line "Smith" with its line feed becomes SL15:Smith and a closing line feed.
        if (out_.empty()) out_ += static_cast<char>(WrappedLineKind::kStretch);
        out_ += static_cast<char>(line_.kind);
        out_ += line_.line_feed ? '1' : '0';
        out_ += std::to_string(line_.typed.size());
        out_ += ':';
        out_ += line_.typed;
        if (stretch_.EndsWith(line_)) break;
      }
      if (!out_.empty()) out_ += '\n';
    }
  }
  const std::size_t count = std::min(capacity, out_.size() - out_begin_);
  if (count > 0) std::memcpy(buffer, out_.data() + out_begin_, count);
  out_begin_ += count;
  return count;
}

void ReadStretch(std::string_view framed, std::vector<StretchLine>& lines) {
  lines.clear();
  std::size_t at = 0;
  while (at + 3 <= framed.size()) {
    StretchLine line;
    line.kind = static_cast<WrappedLineKind>(framed[at]);
    line.line_feed = framed[at + 1] == '1';
    at += 2;
    std::size_t length = 0;
    while (at < framed.size() && framed[at] != ':') length = length * 10 + (framed[at++] - '0');
    ++at;  // the colon
    // Stepping over the colon can pass the end of a cut-off frame, and substr throws for a start
    // beyond the size.
    line.typed = framed.substr(std::min(at, framed.size()), length);
    at += length;
    lines.push_back(line);
  }
}

}  // namespace quillmark
