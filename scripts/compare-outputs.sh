#!/usr/bin/env bash
# Proves that the pictures and converted files did not change: renders and
# converts every example, kept regression input and metafile of ../shared (the
# conformance suite, the corpus with its peers/) with the cgmtool of BUILD_DIR
# and with the cgmtool of the baseline tree below, then compares each output,
# exit status and message byte for byte. Outputs a deliberate change is allowed
# to alter are listed in tests/outputs/expected-changes.txt.
#
# Usage: scripts/compare-outputs.sh BUILD_DIR   (e.g. build/native)
set -euo pipefail
cd "$(dirname "$0")/.."

# The tree whose outputs are the reference: main before the reader was
# restructured. Its cgmtool is built once into build/baseline.
baseline=b81b9b7

# Each input is run in these modes: a picture at two sizes (default: cgmtool's
# default 800 x 800 box, the aspect ratio kept; stretched: a 1000 x 600 box the
# picture is stretched to fill, so that x and y scale differently), each drawn
# on 1 and on 7 threads; and a conversion to a metafile.
modes="default-t1 default-t7 stretched-t1 stretched-t7 convert"
expected=tests/outputs/expected-changes.txt

[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
current=$(realpath "$1/tools/cgmtool")
[ -x "$current" ] || { echo "compare-outputs: no cgmtool in $1/tools" >&2; exit 2; }

# The baseline tree, extracted and built again only when its commit changes.
commit=$(git rev-parse --verify "$baseline^{commit}")
if [ "$(cat build/baseline/commit 2>/dev/null)" != "$commit" ]; then
  echo "compare-outputs: building the baseline $baseline in build/baseline"
  rm -rf build/baseline
  mkdir -p build/baseline/src
  git archive "$commit" | tar -x -C build/baseline/src
  cmake -S build/baseline/src -B build/baseline/build -DCMAKE_BUILD_TYPE=Release \
    -DCGM_BUILD_TESTS=OFF -DCGM_BUILD_BENCHMARKS=OFF >/dev/null
  echo "$commit" >build/baseline/commit
fi
cmake --build build/baseline/build --target cgmtool -j "$(nproc)" >/dev/null
reference=$(realpath build/baseline/build/tools/cgmtool)

# Inputs named as in expected-changes.txt: relative to ../shared for its
# files, to the repository for the others.
inputs() {
  printf '%s\n' examples/*.cgm tests/regressions/*.cgm | sed "s|.*|&\t$PWD/&|"
  if [ -d ../shared ]; then
    (cd ../shared && find conformance/webcgm-static corpus -type f -iname '*.cgm' | sort |
      sed "s|.*|&\t$PWD/&|")
  else
    echo "compare-outputs: ../shared is absent: only examples/ and tests/regressions/ compared" >&2
  fi
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/reference" "$tmp/current"

# One job: MODE NAME PATH, numbered. Runs both cgmtools, each in its own
# directory so that the messages name the same output file, and prints
# MODE NAME VERDICT: same, or what differs (the output file, the message or
# exit status, or both).
compare_one() {
  local n mode name path side tool out status verdict=
  IFS=$'\t' read -r n mode name path <<<"$1"
  local command=(render "$path" -o "$n.png" --threads "${mode#*-t}") out=$n.png
  case $mode in
    stretched-*) command+=(--width 1000 --height 600 --mode 1) ;;
    convert) command=(convert "$path" "$n.cgm") out=$n.cgm ;;
  esac
  for side in reference current; do
    tool=$CMP_CURRENT
    [ "$side" = current ] || tool=$CMP_REFERENCE
    cd "$CMP_TMP/$side"
    status=0
    timeout 60 "$tool" "${command[@]}" 2>"$n.status" || status=$?
    echo "exit $status" >>"$n.status"
  done
  cd "$CMP_TMP"
  if [ -e "reference/$out" ] || [ -e "current/$out" ]; then
    cmp -s "reference/$out" "current/$out" || verdict=output
  fi
  cmp -s "reference/$n.status" "current/$n.status" || verdict="${verdict:+$verdict, }message or exit status"
  rm -f reference/"$n".* current/"$n".*
  printf '%s\t%s\t%s\n' "$mode" "$name" "${verdict:-same}"
}
export -f compare_one
export CMP_TMP=$tmp CMP_REFERENCE=$reference CMP_CURRENT=$current

inputs >"$tmp/inputs"
for mode in $modes; do sed "s|^|$mode\t|" "$tmp/inputs"; done | nl -w1 -s$'\t' >"$tmp/jobs"
xargs -d '\n' -P "$(nproc)" -n 1 bash -c 'compare_one "$1"' _ <"$tmp/jobs" >"$tmp/results"
[ "$(wc -l <"$tmp/results")" -eq "$(wc -l <"$tmp/jobs")" ] ||
  { echo "compare-outputs: some jobs gave no result" >&2; exit 1; }

# Judge the differences against the list of expected changes.
sed 's/#.*//' "$expected" >"$tmp/expected"
awk -v inputs="$(wc -l <"$tmp/inputs")" -v seconds="$SECONDS" -v list="$expected" '
  FNR == NR { if (NF >= 2) { listed[$1 " " $2] = 1; order[++entries] = $1 " " $2 }; next }
  {
    total++; compared[$2] = 1
    if ($3 == "same") { identical++; next }
    key = $2 " " $1
    if (!(key in listed)) key = $2 " *"
    if (key in listed) { allowed++; hit[key] = 1; next }
    unexpected++
    printf "unexpected change: %s %s (%s)\n", $2, $1, $3
  }
  END {
    for (i = 1; i <= entries; i++) {
      split(order[i], entry, " ")
      if (!(entry[1] in compared)) printf "note: %s lists %s, which is not among the inputs\n", list, order[i]
      else if (!(order[i] in hit)) printf "note: %s lists %s, which no longer differs\n", list, order[i]
    }
    printf "compare-outputs: %d inputs, %d outputs compared, %d identical, %d expected changes, %d unexpected (%d s)\n",
      inputs, total, identical, allowed, unexpected, seconds
    exit (unexpected > 0)
  }' "$tmp/expected" FS='\t' <(sort -t$'\t' -k2,2 -k1,1 "$tmp/results")
