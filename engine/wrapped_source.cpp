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
  std::size_t at = 0;
  while (at < typed.size()) {
    const TypedCharacter c = ReadTypedCharacter(typed.substr(at), encoding);
    at += c.length;
    if (c.count == 1 && c.bytes[0] == '\r') continue;
    read.append(c.bytes.data(), c.count);
  }
}

}  // namespace

WrappedListSource::WrappedListSource(ByteSource& typed, TextEncoding encoding)
    : reader_(typed), encoding_(encoding) {}

std::size_t WrappedListSource::Read(char* buffer, std::size_t capacity) {
  if (out_begin_ == out_.size()) {
    out_.clear();
    out_begin_ = 0;
    Pull();
  }
  const std::size_t count = std::min(capacity, out_.size() - out_begin_);
  if (count > 0) std::memcpy(buffer, out_.data() + out_begin_, count);
  out_begin_ += count;
  return count;
}

void WrappedListSource::Pull() {
  std::string read;
  while (out_.empty()) {
    if (joiner_.Take(taken_)) {
      Frame(taken_);
      continue;
    }
    if (finished_) return;
    if (reader_.AtEnd()) {
      joiner_.Finish();
      finished_ = true;
      continue;
    }
    Typed line;
    line.line_feed = reader_.ReadTypedLine(line.text);
    ReadForm(line.text, encoding_, read);
    WrappedListJoiner::Role role = WrappedListJoiner::Role::kText;
    if (in_table_) {
      role = WrappedListJoiner::Role::kTableLine;
      if (ClosesTableBlock(read)) in_table_ = false;
    } else if (OpensTableBlockRaw(line.text)) {
      role = WrappedListJoiner::Role::kTableOpening;
      in_table_ = true;
    }
    typed_.push_back(std::move(line));
    joiner_.Add(read, role);
  }
}

void WrappedListSource::Frame(const ListLine& line) {
  // The lines before this one that the joiner dropped (blank lines).
  while (first_held_ < line.first) {
    typed_.pop_front();
    ++first_held_;
  }
  WrappedLineKind kind = WrappedLineKind::kLine;
  switch (line.kind) {
    case ListLine::Kind::kKept:
      kind = WrappedLineKind::kKept;
      break;
    case ListLine::Kind::kTableOpening:
      kind = WrappedLineKind::kTableOpening;
      break;
    case ListLine::Kind::kTableLine:
      kind = WrappedLineKind::kTableLine;
      break;
    case ListLine::Kind::kAsIs:
    case ListLine::Kind::kReference:
      break;
  }
  out_ += static_cast<char>(kind);
  if (kind != WrappedLineKind::kKept && kind != WrappedLineKind::kTableLine) ++references_;
  const Typed& last = typed_[line.last - first_held_];
  if (line.joins.empty()) {
    out_ += last.text;
  } else {
    ++joined_;
    out_ += TrimTyped(typed_.front().text, encoding_);
    for (const LineJoin& join : line.joins) {
      const std::string_view piece = TrimTyped(typed_[join.line - first_held_].text, encoding_);
      if (join.hyphen == LineJoin::Hyphen::kRemoved && out_.back() == '-') {
        out_.pop_back();
      } else if (join.hyphen == LineJoin::Hyphen::kNone && !join.glued) {
        out_ += ' ';
      }
      out_ += piece;
    }
    if (last.text.ends_with('\r')) out_ += '\r';
  }
  if (last.line_feed) out_ += '\n';
  while (first_held_ <= line.last) {
    typed_.pop_front();
    ++first_held_;
  }
}

}  // namespace quillmark
