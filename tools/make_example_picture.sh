#!/usr/bin/env bash
# Draws docs/example.png: part of the shipped example list converted in two
# styles, as a word processor shows the RTF documents (LibreOffice renders
# them to PDF, pdftoppm rasterizes page 1, ImageMagick puts the two side by
# side under the style names).
#
# Usage: tools/make_example_picture.sh PATH/TO/quillmark [OUTPUT.png]
# Needs: soffice (libreoffice-writer-nogui), pdftoppm (poppler-utils),
# ImageMagick's convert (imagemagick) and, for the look of Times New Roman,
# the Liberation fonts (fonts-liberation2).
set -euo pipefail

if (($# < 1)); then
  echo "usage: $0 PATH/TO/quillmark [OUTPUT.png]" >&2
  exit 2
fi
program=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
output=$(realpath -m "${2:-$root/docs/example.png}")
# Style numbers in the shipped control file: APA-like (italic journal and
# volume) and Nature-like (italic journal, bold volume).
styles=(1 7)
# Source lines shown: journal articles with accents, umlauts, an en dash, a
# subscript and article numbers; a chapter with marked editors; two books.
lines='1,7p;36,38p'

# The real ImageMagick lives in /usr/bin; a different convert may come first
# on PATH.
convert=/usr/bin/convert
[[ -x $convert ]] || convert=$(command -v convert)
for tool in soffice pdftoppm; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is not installed" >&2; exit 1; }
done
if ! fc-match 'Times New Roman' 2>/dev/null | grep -qi liberation; then
  echo "$0: warning: no Liberation Serif; the page shows another serif font" >&2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/pdf"
for style in "${styles[@]}"; do
  folder=$work/style_$style
  cp -r "$root/examples" "$folder"
  sed -n "$lines" "$root/examples/ZRW1994-2013test.txt" >"$folder/example.txt"
  (cd "$folder" && printf '%s\n\n' "$style" | "$program" example.txt >/dev/null)
  cp "$folder/example.rtf" "$work/pdf/style_$style.rtf"
done
soffice "-env:UserInstallation=file://$work/profile" --headless --norestore \
  --convert-to pdf --outdir "$work/pdf" "$work"/pdf/*.rtf >/dev/null 2>&1 </dev/null

panels=()
for style in "${styles[@]}"; do
  # The style's name as the menu shows it.
  name=$(cd "$work/style_$style" && printf 'X\n' | "$program" example.txt |
    sed -n "s/^ *$style = //p" | tr -d '\r')
  pdftoppm -r 110 -f 1 -l 1 -png "$work/pdf/style_$style.pdf" "$work/page_$style"
  "$convert" -background white -fill '#333333' -font DejaVu-Sans-Bold -pointsize 20 \
    "label:Style $style: $name" -bordercolor white -border 28x14 \
    \( "$work/page_$style"-1.png -trim +repage -bordercolor white -border 28x10 \) \
    -gravity northwest -append "$work/panel_$style.png"
  panels+=("$work/panel_$style.png")
done
# Side by side on white, a grey rule between the two and around them.
left=$("$convert" "${panels[0]}" -format '%w' info:)
"$convert" "${panels[@]}" -background white -gravity north +append \
  -fill '#c8c8c8' -draw "rectangle $left,0 $((left + 1)),100000" \
  -bordercolor '#c8c8c8' -border 2 -colorspace Gray -depth 8 -colors 32 \
  "PNG8:$output"
echo "wrote $output ($(du -k "$output" | cut -f1) KB)"
