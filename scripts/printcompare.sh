#!/usr/bin/env bash
# printcompare.sh <folderA> <folderB>
#
# Compares two folders of printed PDFs (as the print tests keep them with
# CVD_KEEP_PDF=<folder>): for every PDF of either folder, the text boxes
# (pdftotext -bbox) and the 150 dpi renderings (pdftoppm), page by page.
# Prints one line per file: "identical", or the pages whose text or pixels
# differ (with the number of differing pixels; a diff image of each differing
# page is kept under $PRINTCOMPARE_OUT, /tmp/printcompare by default).
# Exit code: 0 when every file is identical, 1 when any differs or is missing
# in one folder, 2 on bad use.
set -uo pipefail

if [ $# -ne 2 ] || [ ! -d "$1" ] || [ ! -d "$2" ]; then
  echo "usage: $0 <folderA> <folderB>" >&2
  exit 2
fi
for tool in pdftotext pdftoppm compare; do
  command -v "$tool" >/dev/null || { echo "printcompare: $tool missing (poppler-utils, imagemagick)" >&2; exit 2; }
done
A=$(cd "$1" && pwd)
B=$(cd "$2" && pwd)
OUT=${PRINTCOMPARE_OUT:-/tmp/printcompare}
mkdir -p "$OUT"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The text boxes of one PDF split into one file per page: <dir>/p<N>.txt.
split_text() {
  local pdf=$1 dir=$2
  mkdir -p "$dir"
  pdftotext -bbox "$pdf" "$dir/all.html" 2>/dev/null || return 1
  awk -v dir="$dir" '
    /<page / { n++; f = sprintf("%s/p%d.txt", dir, n) }
    /<word / { if (f) print > f }
    END { if (n == 0) exit 0 }' "$dir/all.html"
  # A page without words still gets its (empty) file.
  local pages
  pages=$(grep -c '<page ' "$dir/all.html")
  for ((p = 1; p <= pages; p++)); do [ -e "$dir/p$p.txt" ] || : >"$dir/p$p.txt"; done
  echo "$pages"
}

status=0
declare -A seen=()
names=()
for f in "$A"/*.pdf "$B"/*.pdf; do
  [ -e "$f" ] || continue
  n=$(basename "$f")
  [ -n "${seen[$n]:-}" ] && continue
  seen[$n]=1
  names+=("$n")
done
if [ ${#names[@]} -eq 0 ]; then
  echo "no PDF files in $A or $B"
  exit 1
fi
IFS=$'\n' names=($(printf '%s\n' "${names[@]}" | sort)); unset IFS

same=0; differ=0
for n in "${names[@]}"; do
  base=${n%.pdf}
  if [ ! -e "$A/$n" ]; then echo "$n: only in $B"; status=1; differ=$((differ + 1)); continue; fi
  if [ ! -e "$B/$n" ]; then echo "$n: only in $A"; status=1; differ=$((differ + 1)); continue; fi
  ta="$work/$base/a/text"; tb="$work/$base/b/text"
  pa=$(split_text "$A/$n" "$ta") || { echo "$n: cannot read $A/$n"; status=1; differ=$((differ + 1)); continue; }
  pb=$(split_text "$B/$n" "$tb") || { echo "$n: cannot read $B/$n"; status=1; differ=$((differ + 1)); continue; }
  notes=()
  [ "$pa" = "$pb" ] || notes+=("page count $pa vs $pb")
  pages=$((pa > pb ? pa : pb))
  textpages=()
  for ((p = 1; p <= pages; p++)); do
    cmp -s "$ta/p$p.txt" "$tb/p$p.txt" 2>/dev/null || textpages+=("$p")
  done
  [ ${#textpages[@]} -eq 0 ] || notes+=("text differs on page(s) ${textpages[*]}")

  ra="$work/$base/a/png"; rb="$work/$base/b/png"
  mkdir -p "$ra" "$rb"
  pdftoppm -r 150 -png "$A/$n" "$ra/p" 2>/dev/null
  pdftoppm -r 150 -png "$B/$n" "$rb/p" 2>/dev/null
  pixnotes=()
  for ((p = 1; p <= pages; p++)); do
    # pdftoppm pads the page number to the width of the page count.
    ia=$(ls "$ra"/p-*.png 2>/dev/null | awk -v p="$p" -F'p-' '{ s = $NF; sub(/\.png$/, "", s); if (s + 0 == p) print }')
    ib=$(ls "$rb"/p-*.png 2>/dev/null | awk -v p="$p" -F'p-' '{ s = $NF; sub(/\.png$/, "", s); if (s + 0 == p) print }')
    if [ -z "$ia" ] || [ -z "$ib" ]; then
      pixnotes+=("page $p: rendered in one file only")
      continue
    fi
    diffimg="$OUT/$base-p$p-diff.png"
    px=$(compare -metric AE "$ia" "$ib" "$diffimg" 2>&1 >/dev/null)
    px=${px%% *}
    px=$(printf '%.0f' "$px" 2>/dev/null || echo "$px")
    if [ "$px" != "0" ]; then
      pixnotes+=("page $p: $px pixels (diff $diffimg)")
    else
      rm -f "$diffimg"
    fi
  done
  [ ${#pixnotes[@]} -eq 0 ] || notes+=("rendering differs: $(IFS='|'; echo "${pixnotes[*]}" | sed 's/|/, /g')")
  if [ ${#notes[@]} -eq 0 ]; then
    echo "$n: identical ($pa page(s))"
    same=$((same + 1))
  else
    echo "$n: DIFFERS - $(IFS='|'; echo "${notes[*]}" | sed 's/|/; /g')"
    differ=$((differ + 1))
    status=1
  fi
done
echo "summary: $same identical, $differ differing"
exit $status
