/*
 * Checks a text byte by byte for valid UTF-8 and then parses it in one forward pass into a tree of
 * elements. The parser is a recursive descent over a single position: the document step reads an
 * optional doctype and the root, and an element reads its attributes, text and child elements,
 * calling itself for each child. Each parsing step returns an empty text on success or a message
 * with the byte position, and callers hand the first failure straight up. The character check has
 * to run first, because the parser copies bytes without decoding them.
 */
#include "fuzz/xml_reader.h"

#include <cstdint>

#include "parsing/windows1252.h"

namespace quillmark::fuzz {

namespace {

// Only ASCII bytes count, so a name stops at the first byte of a longer UTF-8 character.
bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == ':' || c == '.';
}

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// An empty text when `text` is UTF-8 without control characters (tab, line
// feed and carriage return aside), else what is wrong.
std::string CheckCharacters(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F) {
        return "control byte at " + std::to_string(i);
      }
      ++i;
      continue;
    }
    // Bytes 0x80 to 0xC1 cannot begin a character: they are continuation bytes, or leads (0xC0,
    // 0xC1) that could only start overlong forms.
    std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (length == 0 || b > 0xF4 || i + length > text.size()) {
      return "no UTF-8 at " + std::to_string(i);
    }
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    // For C3 A9 the value starts as 3 and becomes 3 << 6 | 0x29 = 0xE9.
    std::uint32_t value = b & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return "no UTF-8 at " + std::to_string(i);
      value = (value << 6) | (c & 0x3F);
    }
    // The smallest value that needs this length; anything below is an overlong form. E0 80 AF
    // decodes to 0x2F, under 0x800, and is refused.
    const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) ||
        (value >= 0x80 && value <= 0x9F)) {
      return "no character at " + std::to_string(i);
    }
    i += length;
  }
  return {};
}

// Holds a view, so the text must outlive the reader. `at_` only moves forward and does not pass
// the end of the text, which Peek and Fail rely on.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::string Document(XmlDocument& document) {
    if (text_.substr(at_).starts_with("<!DOCTYPE")) {
      // The first ">" ends the doctype, so one with declarations in brackets is not supported.
      const std::size_t end = text_.find('>', at_);
      if (end == std::string_view::npos) return Fail("unended doctype");
      at_ = end + 1;
    }
    SkipSpace();
    if (!Peek("<")) return Fail("no root element");
    document.root = std::make_unique<XmlElement>();
    std::string failure = Element(*document.root, 0);
    if (!failure.empty()) return failure;
    SkipSpace();
    if (at_ != text_.size()) return Fail("text after the root element");
    return {};
  }

 private:
  std::string Fail(std::string_view what) const {
    return std::string(what) + " at byte " + std::to_string(at_);
  }

  bool Peek(std::string_view s) const { return text_.substr(at_).starts_with(s); }
  void SkipSpace() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
  }

  std::string Name(std::string& name) {
    const std::size_t start = at_;
    while (at_ < text_.size() && IsNameByte(text_[at_])) ++at_;
    if (at_ == start) return Fail("no name");
    name.assign(text_.substr(start, at_ - start));
    return {};
  }

  // A character reference at at_ (which holds "&"), decoded into `out`.
  std::string Reference(std::string& out) {
    // Allows at most 9 bytes between "&" and ";", enough for "#x10FFFF".
    const std::size_t end = text_.find(';', at_);
    if (end == std::string_view::npos || end - at_ > 10) return Fail("unended reference");
    const std::string_view ref = text_.substr(at_ + 1, end - at_ - 1);
    if (ref == "amp") {
      out += '&';
    } else if (ref == "lt") {
      out += '<';
    } else if (ref == "gt") {
      out += '>';
    } else if (ref == "quot") {
      out += '"';
    } else if (ref == "apos") {
      out += '\'';
    } else if (ref.size() >= 2 && ref[0] == '#') {
      const bool hex = ref[1] == 'x';
      std::uint32_t value = 0;
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      if (digits.empty()) return Fail("empty numeric reference");
      for (const char c : digits) {
        int digit;
        if (c >= '0' && c <= '9') {
          digit = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
          digit = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
          digit = c - 'A' + 10;
        } else {
          return Fail("bad numeric reference");
        }
        // Cannot overflow 32 bits: the length limit leaves at most 8 decimal or 7 hexadecimal
        // digits.
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
      }
      if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) ||
          (value < 0x20 && value != '\t' && value != '\n' && value != '\r')) {
        return Fail("reference to no character");
      }
      AppendUtf8CodePoint(value, out);
    } else {
      return Fail("unknown reference");
    }
    // Moves only on success, so a failure above reports the position of the "&".
    at_ = end + 1;
    return {};
  }

  // Expects `at_` on the "<" and leaves it just after the element. The root has depth 0; the limit
  // bounds the recursion, and with it the stack, on deeply nested input.
  std::string Element(XmlElement& element, int depth) {
    if (depth > 200) return Fail("nested too deep");
    ++at_;  // "<"
    std::string failure = Name(element.name);
    if (!failure.empty()) return failure;
    for (;;) {
      const std::size_t before = at_;
      SkipSpace();
      if (Peek("/>")) {
        at_ += 2;
        return {};
      }
      if (Peek(">")) {
        ++at_;
        break;
      }
      // Attributes must be separated: in a="1"b="2" no blank is skipped before b, so it fails.
      // "/>" and ">" are tested earlier because they need no blank.
      if (at_ == before) return Fail("no blank before an attribute");
      std::string name;
      failure = Name(name);
      if (!failure.empty()) return failure;
      if (!Peek("=\"")) return Fail("attribute without a quoted value");
      at_ += 2;
      std::string value;
      while (at_ < text_.size() && text_[at_] != '"') {
        if (text_[at_] == '<') return Fail("< in an attribute value");
        if (text_[at_] == '&') {
          failure = Reference(value);
          if (!failure.empty()) return failure;
        } else {
          value += text_[at_++];
        }
      }
      if (at_ == text_.size()) return Fail("unended attribute value");
      ++at_;
      // `emplace` leaves an existing key alone and reports false, which exposes a repeated
      // attribute.
      if (!element.attributes.emplace(name, value).second) return Fail("attribute twice");
    }
    for (;;) {
      if (at_ >= text_.size()) return Fail("unclosed <" + element.name + ">");
      // Has to be tested before the plain "<" below, which would take a closing tag for a child.
      if (Peek("</")) {
        at_ += 2;
        std::string name;
        failure = Name(name);
        if (!failure.empty()) return failure;
        if (name != element.name) return Fail("</" + name + "> closes <" + element.name + ">");
        SkipSpace();
        if (!Peek(">")) return Fail("unended closing tag");
        ++at_;
        return {};
      }
      // Comments and CDATA sections end up here as well and fail, since "!" cannot begin a name.
      if (Peek("<")) {
        XmlNode node;
        node.element = std::make_unique<XmlElement>();
        failure = Element(*node.element, depth + 1);
        if (!failure.empty()) return failure;
        element.children.push_back(std::move(node));
        continue;
      }
      // At least one byte is consumed here, so the loop advances and the node is not empty. White
      // space between elements is kept as text nodes.
      XmlNode node;
      while (at_ < text_.size() && text_[at_] != '<') {
        if (text_[at_] == '&') {
          failure = Reference(node.text);
          if (!failure.empty()) return failure;
        } else {
          node.text += text_[at_++];
        }
      }
      element.children.push_back(std::move(node));
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

// On a parse failure `document` may hold a partly built tree, so use it only when the result is
// empty.
std::string ReadXml(std::string_view text, XmlDocument& document) {
  std::string failure = CheckCharacters(text);
  if (!failure.empty()) return failure;
  return Reader(text).Document(document);
}

}  // namespace quillmark::fuzz
