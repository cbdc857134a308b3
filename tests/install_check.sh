#!/bin/sh
# Installs the build in $1 into a temporary prefix as doc/install.md does
# (stripped), checks that the programs lost their symbol tables, packs the
# installed example data with the installed bitloom and checks the image
# against the example's known checksum, checks the copyright file and the
# changelog, the example's Makefile, and that every link in the installed
# README and doc/ leads to an installed file, then renders the manual pages
# with warnings on and checks that they carry version $2, the project's.
# Words after $2 start the programs (an emulator such as qemu-user for a
# cross build).
set -eu
build=$1
version=$2
shift 2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp" --strip >/dev/null
cd "$tmp"
if command -v readelf >/dev/null; then
  for program in bitloom bitloom-unpack bitloom-cmp; do
    if readelf -S --wide "$tmp/bin/$program" | grep -q '[.]symtab'; then
      echo "install_check: $program was installed with its symbol table" >&2; exit 1
    fi
  done
else
  echo "install_check: readelf is not installed; stripping not checked" >&2
fi
"$@" "$tmp/bin/bitloom" -c "$tmp/share/doc/bitloom/examples/bitloom.ini" -o x.bin >/dev/null
echo "69f4f91884648e9d2f3d6690811fd70d43149945451411916214591ff53df075  x.bin" | sha256sum -c --quiet
"$@" "$tmp/bin/bitloom-unpack" -i x.bin -o back.ini 2>/dev/null
"$@" "$tmp/bin/bitloom" -c back.ini -o back.bin >/dev/null
cmp x.bin back.bin
"$@" "$tmp/bin/bitloom-cmp" "$tmp/share/doc/bitloom/examples/bitloom.ini" back.bin

doc=$tmp/share/doc/bitloom
# The README and the notes it links to are installed together, so that each
# relative link in them leads to a file there too.
for page in "$doc/README.md" "$doc"/doc/*.md; do
  [ -f "$page" ] || { echo "install_check: $page is not installed" >&2; exit 1; }
  grep -o '](\([^)]*\))' "$page" | sed 's/^](//; s/)$//; s/#.*//' | while read -r link; do
    case $link in '' | *://* | mailto:*) continue ;; esac
    [ -e "$(dirname "$page")/$link" ] ||
      { echo "install_check: ${page#"$doc"/} links to $link, which is not installed" >&2; exit 1; }
  done
done
# The example data and the Makefile the README points to, beside each other.
for example in bitloom.ini Makefile; do
  [ -f "$doc/examples/$example" ] || { echo "install_check: examples/$example is not installed" >&2; exit 1; }
done
grep -qx 'Copyright: 2026 The bitloom developers' "$doc/copyright" &&
  grep -qx 'License: Expat' "$doc/copyright" ||
  { echo "install_check: copyright file lacks the holder or the licence" >&2; exit 1; }
if [ -f "$doc/changelog.gz" ]; then
  top=$(gzip -dc "$doc/changelog.gz" | head -n 1)
else
  top=$(head -n 1 "$doc/changelog")
fi
[ "$top" = "bitloom ($version) unstable; urgency=medium" ] ||
  { echo "install_check: changelog begins '$top', not with version $version" >&2; exit 1; }

if ! command -v groff >/dev/null; then
  echo "install_check: groff is not installed; manual pages not checked" >&2
  exit 77
fi
for name in bitloom bitloom-unpack bitloom-cmp; do
  page=$tmp/share/man/man1/$name.1
  if [ -f "$page.gz" ]; then
    gzip -dc "$page.gz" >"$tmp/$name.1"
    page=$tmp/$name.1
  fi
  # A placeholder left unfilled would show as text in the page.
  if grep -n '@[A-Za-z_]*@' "$page" >&2; then
    echo "$name.1: placeholder not filled in" >&2; exit 1
  fi
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || { echo "$name.1: $warnings" >&2; exit 1; }
  groff -man -Tascii "$page" 2>/dev/null | grep -q "bitloom $version" ||
    { echo "$name.1: the footer does not say bitloom $version" >&2; exit 1; }
done
echo "install_check: installed files work and manual pages render cleanly"
