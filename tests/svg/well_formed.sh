#!/usr/bin/env bash
# well_formed.sh CGMTOOL OUTDIR FOLDER...: renders every metafile of the
# folders that exist as SVG and has xmllint check each document. Exits 77
# (skipped) where xmllint is not installed.
set -uo pipefail
tool=$1 out=$2
shift 2
command -v xmllint >/dev/null || { echo "xmllint is not installed: skipped"; exit 77; }
rm -rf "$out" && mkdir -p "$out"
failed=0 checked=0
for folder in "$@"; do
    [ -d "$folder" ] || { echo "$folder is absent: passed over"; continue; }
    for file in "$folder"/*.cgm "$folder"/*.CGM; do
        [ -f "$file" ] || continue
        name=$(basename "$file")
        svg="$out/${name%.*}.svg"
        # A file the reader refuses writes no document; that is the render's concern.
        "$tool" render "$file" -o "$svg" --width 400 >/dev/null 2>&1 || continue
        checked=$((checked + 1))
        if ! xmllint --noout "$svg"; then
            echo "not well-formed: $svg (from $file)"
            failed=$((failed + 1))
        fi
    done
done
echo "$checked documents checked, $failed not well-formed"
[ "$failed" -eq 0 ]
