#!/usr/bin/env python3
"""Write a Quillmark control file from an abbreviation table and a style section.

  make_control_file.py ABBREVIATIONS STYLES [-o Quillmark.txt]

ABBREVIATIONS holds "name=abbreviation" lines (as build_abbreviations.py
writes them); STYLES holds the style section: six lines per style, one
separator line between two styles, and a line beginning with "***" after the
last one. The output is the abbreviation lines, one "***" line, and the style
section, in Windows-1252 with CR LF line ends. Both inputs are read as
Windows-1252 bytes; their line ends may be CR LF or LF.

The style section is checked before anything is written: every name-list
format needs six "!" from its fifth character on and no "*" in its first
separator, every template must end with "!", and the section must end with
a "***" line. Problems are reported and nothing is written.
"""

import argparse
import sys

SEPARATOR = b"*** end of the journal abbreviations; the citation styles follow"


def read_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    data = data.split(b"\x1a", 1)[0]
    lines = data.replace(b"\r", b"").split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return lines


def check_styles(lines):
    problems = []
    i = 0
    count = 0
    while True:
        if i + 6 > len(lines):
            problems.append("style %d: fewer than six lines before the end" % (count + 1))
            return problems, count
        count += 1
        name = lines[i].decode("cp1252", "replace")
        for offset in (1, 2):
            fmt = lines[i + offset]
            if fmt[4:].count(b"!") < 6:
                problems.append("%s, line %d: a name-list format needs six \"!\" from its "
                                "fifth character on" % (name, offset + 1))
            elif b"*" in fmt[4:].split(b"!")[0]:
                problems.append("%s, line %d: the initials text must not hold \"*\""
                                % (name, offset + 1))
        for offset in (3, 4, 5):
            template = lines[i + offset]
            if len(template) < 2 or not template.endswith(b"!"):
                problems.append("%s, line %d: a template must end with \"!\"" % (name, offset + 1))
        i += 6
        if i >= len(lines):
            problems.append("the style section has no closing \"***\" line")
            return problems, count
        if lines[i].startswith(b"***"):
            return problems, count
        i += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("abbreviations")
    parser.add_argument("styles")
    parser.add_argument("-o", "--output", default="Quillmark.txt")
    args = parser.parse_args()

    abbreviations = read_lines(args.abbreviations)
    styles = read_lines(args.styles)
    bad = [n + 1 for n, line in enumerate(abbreviations) if line.startswith(b"***")]
    problems, count = check_styles(styles)
    if bad:
        problems.append("abbreviation lines %s begin with \"***\"" % bad)
    if len(abbreviations) > 999:
        problems.append("%d abbreviation lines; the program takes at most 999" % len(abbreviations))
    if count > 99:
        problems.append("%d styles; the program takes at most 99" % count)
    if problems:
        for problem in problems:
            print(problem, file=sys.stderr)
        sys.exit(1)
    with open(args.output, "wb") as f:
        f.write(b"".join(line + b"\r\n" for line in abbreviations + [SEPARATOR] + styles))
    print("%s: %d abbreviation lines, %d styles" % (args.output, len(abbreviations), count),
          file=sys.stderr)


if __name__ == "__main__":
    main()
