#ifndef QUILLMARK_FUZZ_XML_READER_H_
#define QUILLMARK_FUZZ_XML_READER_H_

// A strict reader of the XML that the program writes (the review page): it
// takes elements, double-quoted attributes, text, the five named character
// references and numeric ones, and a leading <!DOCTYPE ...>; anything else
// is not well-formed. Used by the fuzz checks to read pages back.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::fuzz {

struct XmlElement;

/// A child of an element: text (character references decoded), or an element.
struct XmlNode {
  std::string text;
  std::unique_ptr<XmlElement> element;
};

struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;  // values decoded
  std::vector<XmlNode> children;

  /// The value of attribute `key`, or the empty text.
  std::string Attribute(const std::string& key) const {
    const auto it = attributes.find(key);
    return it == attributes.end() ? std::string() : it->second;
  }
};

struct XmlDocument {
  std::unique_ptr<XmlElement> root;
};

/// Reads `text` into `document`. Returns the empty text, or what is not
/// well-formed and where. Also refuses text that is not UTF-8 or holds a
/// control character other than tab, line feed and carriage return.
std::string ReadXml(std::string_view text, XmlDocument& document);

}  // namespace quillmark::fuzz

#endif  // QUILLMARK_FUZZ_XML_READER_H_
