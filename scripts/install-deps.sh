#!/usr/bin/env bash
# Installs what building and testing cgmfilter needs on Debian 12.
# Run as root (apt-get); as another user it names what is missing and stops.
#
#   scripts/install-deps.sh          everything the test command and scripts/package.sh need
#   scripts/install-deps.sh --native only what the native build needs (the demo)
set -euo pipefail

native=(cmake make g++ pkg-config libgtest-dev googletest libbenchmark-dev
        zlib1g-dev libjpeg62-turbo-dev libcairo2-dev libpng-dev libfontconfig-dev libxml2-dev fontconfig fonts-liberation2
        fonts-wqy-microhei  # a face with the Chinese, Japanese and Korean characters, 5 MB
        help2man
        libxml2-utils)  # xmllint: the tests check the SVGs and XML companion files cgmtool writes
# scripts/package.sh: Debian packages (dependencies found by dpkg-shlibdeps,
# ELF files told by file) checked with lintian.
packaging=(dpkg-dev file lintian)
extra=(g++-multilib zlib1g-dev:i386 libjpeg62-turbo-dev:i386 libcairo2-dev:i386 libpng-dev:i386
       libfontconfig-dev:i386 libxml2-dev:i386
       clang libclang-rt-14-dev clang-format
       g++-mingw-w64-i686 mingw-w64-i686-dev binutils-mingw-w64-i686 libz-mingw-w64-dev
       dpkg-dev  # scripts/mingw-image-libs.sh unpacks libjpeg-turbo's and libpng's sources
       wine wine32:i386
       libreoffice-impress  # an independent reader of every saved metafile
       poppler-utils        # pdftotext: the texts of a rendered PDF
       chromium python3-numpy python3-pil)  # the browser test and its picture scores

wanted=("${native[@]}")
case "${1:-}" in
  --native) ;;
  "") wanted+=("${extra[@]}" "${packaging[@]}") ;;
  *) echo "install-deps: unknown option $1" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" != 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}" >&2
  echo "install-deps: run this script as root, or: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
   ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
