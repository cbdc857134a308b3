#!/bin/sh
# Runs the README's "From data file to chip" lines (its first sh block after
# that heading) under `sh -e`, with the programmer's command stood in for by
# a copy to and from chip.bin: a data file with a warning must stop the
# script before the burn, and the example data file must pass every step.
# $1 is a scratch folder, $2 the README, $3 and $4 bitloom and bitloom-cmp,
# $5 the example data file; words after $5 start the programs (an emulator).
set -eu
scratch=$1
readme=$2
bitloom=$3
bitloom_cmp=$4
example=$5
shift 5
rm -rf "$scratch"
mkdir -p "$scratch/bin"

# The lines themselves, as a reader copies them.
awk '/^## From data file to chip/ { part = 1; next }
     part && /^```sh$/ { block = 1; next }
     block && /^```$/ { exit }
     block { print }' "$readme" >"$scratch/chip.sh"
if ! grep -q 'minipro -p PART -w' "$scratch/chip.sh"; then
  echo "readme_chip_script_check: no burn line in the README's script" >&2; exit 1
fi

# The programs on the PATH, as the README expects them, and a programmer
# that keeps the image in chip.bin and says when it burns.
for program in bitloom:"$bitloom" bitloom-cmp:"$bitloom_cmp"; do
  {
    echo '#!/bin/sh'
    for word in "$@"; do printf "'%s' " "$word"; done
    printf "'%s' \"\$@\"\n" "${program#*:}"
  } >"$scratch/bin/${program%%:*}"
  chmod +x "$scratch/bin/${program%%:*}"
done
cat >"$scratch/bin/minipro" <<'STANDIN'
#!/bin/sh
case $3 in
  -w) cp "$4" chip.bin; echo burned >burned ;;
  -r) cp chip.bin "$4" ;;
esac
STANDIN
chmod +x "$scratch/bin/minipro"
PATH=$scratch/bin:$PATH
export PATH

# Digits in a bank that pack leaves out: a warning, and nothing burned.
mkdir "$scratch/warned"
cd "$scratch/warned"
printf '[Main]\npack = bank0\n[Bank0]\nDigit1 = 1,\n[Bank1]\nDigit1 = 2,\n' >clock.ini
if sh -e "$scratch/chip.sh" >log 2>&1; then
  echo "readme_chip_script_check: the script ended with status 0 after a warning" >&2; cat log >&2; exit 1
fi
if [ -e burned ]; then
  echo "readme_chip_script_check: the script went on past the check and burned the image" >&2; exit 1
fi
grep -q 'warning:' log

# The example: every step, and the compare finds the chip as the file says.
mkdir "$scratch/clean"
cd "$scratch/clean"
cp "$example" clock.ini
if ! sh -e "$scratch/chip.sh" >log 2>&1; then
  echo "readme_chip_script_check: the script failed on the example" >&2; cat log >&2; exit 1
fi
[ -e burned ]
cmp quorvel.bin readback.bin
