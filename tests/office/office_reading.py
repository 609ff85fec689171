"""Reading the documents LibreOffice rendered: paragraphs of HTML with the
look of each character, plain text, and a field's text in either."""

import dataclasses
import html.parser
import re


# ---------------------------------------------------------------------------
# Reading the rendered documents.


@dataclasses.dataclass
class Paragraph:
    """Text of one paragraph with the look of each character."""
    text: str
    italic: list
    bold: list
    sub: list


class HtmlParagraphs(html.parser.HTMLParser):
    """Collects the <p> paragraphs of the HTML export with their emphasis."""

    VOID = {"br", "meta", "img", "link", "hr", "col", "input"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.paragraphs = []
        self._stack = []  # (tag, italic, bold, sub)
        self._current = None

    def _state(self):
        if self._stack:
            return self._stack[-1][1:]
        return (False, False, False)

    def handle_starttag(self, tag, attrs):
        if tag in self.VOID:
            return
        italic, bold, sub = self._state()
        if tag in ("i", "em"):
            italic = True
        elif tag in ("b", "strong"):
            bold = True
        elif tag == "sub":
            sub = True
        style = (dict(attrs).get("style") or "").replace(" ", "").lower()
        if "font-style:italic" in style:
            italic = True
        elif "font-style:normal" in style:
            italic = False
        if re.search(r"font-weight:(bold|[6-9]00)", style):
            bold = True
        elif re.search(r"font-weight:(normal|[1-4]00)", style):
            bold = False
        if tag == "p":
            self._current = Paragraph("", [], [], [])
        self._stack.append((tag, italic, bold, sub))

    def handle_endtag(self, tag):
        for depth in range(len(self._stack) - 1, -1, -1):
            if self._stack[depth][0] == tag:
                del self._stack[depth:]
                break
        if tag == "p" and self._current is not None:
            self._finish()

    def handle_data(self, data):
        if self._current is None:
            return
        italic, bold, sub = self._state()
        p = self._current
        for char in data:
            if char.isspace():
                if not p.text or p.text[-1] == " ":
                    continue
                char = " "
            p.text += char
            p.italic.append(italic)
            p.bold.append(bold)
            p.sub.append(sub)

    def _finish(self):
        p = self._current
        self._current = None
        while p.text.endswith(" "):
            p.text = p.text[:-1]
            del p.italic[-1], p.bold[-1], p.sub[-1]
        if p.text:
            self.paragraphs.append(p)


def ReadHtml(path):
    parser = HtmlParagraphs()
    parser.feed(path.read_text(encoding="utf-8"))
    parser.close()
    return parser.paragraphs


def ReadText(path):
    text = path.read_text(encoding="utf-8-sig")
    return [line.strip() for line in text.splitlines() if line.strip()]


def Find(text, value, start=0):
    """Position of value as a whole word in text at or after start, or -1.

    A value that opens with the cue «In»/«in» is found with its first letter
    in either case: the templates write it as the sentence around it asks."""
    pattern = re.escape(value)
    if value[:3] in ("In ", "In:", "in ", "in:"):
        pattern = "[Ii]" + re.escape(value[1:])
    match = re.compile(r"(?<!\w)" + pattern + r"(?!\w)").search(text, start)
    return match.start() if match else -1
