#!/usr/bin/env python3
"""Writes a large LPC data file and the image it must pack to.

usage: gen_lpc.py SIZE_MB OUT.ini OUT.bin [shape]
       gen_lpc.py pack IN.ini OUT.bin


shape "typical" (default): two banks, eight long digits each, spread over
many continuation lines, with remark lines and %(name)s references between
them. Pathological shapes: "lines" (one value of 1,000,000 continuation
lines), "remarks" (10,000 remark lines inside one value), "chain" (a
substitution chain 1,000 references deep), and "doubling_percent",
"doubling_zero", "doubling_hex" (keys c1 to c39 each naming the one before
twice, over a leaf of %%, 0, or F after 0x: refused, so no image is
written). "long_doubling:K:D" (keys c1 to cK doubling "1," over one or two
banks, taken by D digits) and "fan_out:N" (a key of N references named N
times): small files whose items run into millions; "chain_16" (a chain of
short names filling 990 KB, taken by all 16 digits: each key is read once
a digit). Memory shapes, written
"name:count": "sections" (count sections the run never reads), "bank_keys"
(count keys in [Bank0]), "other_keys" (count keys in a section the run
never reads), "deep_chain" (a chain count references deep) and "flood"
(count headers with text after them, and 25 keys one typo from Digit1:
warnings of two kinds). The expected image is packed
here, independently of bitloom, from the items the generator wrote.

"pack" packs a plain LPC data file on its own (sections, remark lines,
indented continuation lines, %(name)s from the section or DEFAULT, items in
parentheses), so that bitloom's image of a hand-written file can be checked
against an image made without bitloom's code.
"""
import random
import sys

STOP = [0x0F, 0x00]


def pack_bank(digits, bank_len):
    mask = 0
    for d, items in enumerate(digits):
        if not items:
            mask |= 1 << d
    out = [0xFF]
    for i in range(bank_len):
        for k in range(8):
            b = mask
            for d, items in enumerate(digits):
                if len(items) > i:
                    b |= ((items[i] >> k) & 1) << d
            out.append(b)
    return bytes(out[:-1])


def typical(size, out):
    rng = random.Random(1)
    per_digit = size // 16
    digits = {}
    out.write("# generated\n[DEFAULT]\nstop = 0x0F, 0x00\n\n[Main]\npack = bank0 bank1\n")
    for bank in ("Bank0", "Bank1"):
        out.write(f"\n[{bank}]\n")
        digits[bank] = []
        for d in range(8):
            items = []
            out.write(f"Digit{d + 1} = (\n")
            written = 0
            line_no = 0
            while written < per_digit:
                line_no += 1
                if line_no % 100 == 0:
                    text = "# a remark between the lines of a value\n"
                elif line_no % 50 == 0:
                    items.extend(STOP)
                    text = "    %(stop)s,\n"
                else:
                    row = [rng.randrange(256) for _ in range(16)]
                    items.extend(row)
                    text = "    " + ", ".join(f"0x{b:02X}" for b in row) + ",\n"
                out.write(text)
                written += len(text)
            out.write("    )\n")
            digits[bank].append(items)
    return pack_bank(digits["Bank0"], 128) + pack_bank(digits["Bank1"], 128)


def one_digit(out, body_lines):
    """A one-bank file whose Digit1 is made of `body_lines`."""
    out.write("[Main]\npack = bank0\n[Bank0]\nDigit1 =\n")
    items = []
    for text, values in body_lines:
        out.write(text)
        items.extend(values)
    return pack_bank([items] + [[]] * 7, 256)


def pathological(shape, out):
    if shape == "lines":
        return one_digit(out, (("  1,\n", [1]) for _ in range(1_000_000)))
    if shape == "remarks":
        def body():
            yield ("  2,\n", [2])
            for _ in range(10_000):
                yield ("# remark\n", [])
            yield ("  3,\n", [3])
        return one_digit(out, body())
    if shape.startswith("doubling_"):  # 2^39 leaves, refused: no image
        leaf, before = {"doubling_percent": ("%%", ""), "doubling_zero": ("0", ""),
                        "doubling_hex": ("F", "0x")}[shape]
        out.write(f"[Main]\npack = bank0\n[Bank0]\nc0 = {leaf}\n")
        for i in range(1, 40):
            out.write(f"c{i} = %(c{i - 1})s%(c{i - 1})s\n")
        out.write(f"Digit1 = {before}%(c39)s\n")
        return None
    if shape.startswith("long_doubling"):  # "long_doubling:K:D": K keys doubling "1,", taken by D digits
        _, k, digits = shape.split(":")
        k, digits = int(k), int(digits)
        banks = "bank0 bank1" if digits > 8 else "bank0"
        out.write(f"[Main]\npack = {banks}\n")
        for bank in ("Bank0", "Bank1")[:(digits + 7) // 8]:
            out.write(f"[{bank}]\nc0 = 1,\n")
            for i in range(1, k + 1):
                out.write(f"c{i} = %(c{i - 1})s%(c{i - 1})s\n")
            for d in range(1, min(digits, 8) + 1):
                out.write(f"Digit{d} = %(c{k})s\n")
            digits -= 8
        return None
    if shape.startswith("fan_out"):  # "fan_out:N": N references to a key of N references to "1,"
        n = int(shape.split(":")[1])
        out.write("[Main]\npack = bank0\n[Bank0]\na = 1,\n")
        out.write("b = " + "%(a)s" * n + "\n")
        out.write("c = " + "%(b)s" * n + "\n")
        out.write("Digit1 = %(c)s\n")
        return None
    if shape == "chain_16":  # a chain of short names filling 990 KB, taken by all 16 digits: packed
        letters = "abcdefghijklmnopqrstuvwxyz0123456789"
        def name(i):
            text = ""
            while True:
                text, i = letters[i % 36] + text, i // 36
                if i == 0:
                    return text
        out.write("[Main]\npack = bank0 bank1\n[DEFAULT]\na = 0x05,\n")
        size, i = 0, 1
        while size < 990_000:
            line = f"{name(i)}=%({name(i - 1)})s\n"
            out.write(line)
            size, i = size + len(line), i + 1
        for d in range(1, 9):
            out.write(f"Digit{d} = %({name(i - 1)})s\n")
        out.write("[Bank0]\n[Bank1]\n")
        return pack_bank([[5]] * 8, 128) + pack_bank([[5]] * 8, 128)
    if shape == "chain":
        out.write("[Main]\npack = bank0\n[Bank0]\nk0 = 0x05,\n")
        for i in range(1, 1001):
            out.write(f"k{i} = %(k{i - 1})s\n")
        out.write("Digit1 = %(k1000)s\n")
        return pack_bank([[5]] + [[]] * 7, 256)
    # Shapes for memory, "name:count": the peak must follow the file's size
    # whatever its shape.
    name, _, count = shape.partition(":")
    count = int(count or 1_000_000)
    if name == "sections":  # many sections the run never reads
        out.write("[Main]\npack = bank0\n[Bank0]\nDigit1 = 0x05,\n")
        for i in range(count):
            out.write(f"[s{i}]\n")
        return pack_bank([[5]] + [[]] * 7, 256)
    if name in ("bank_keys", "other_keys"):  # many keys in [Bank0], or in a section not read
        out.write("[Main]\npack = bank0\n[Bank0]\nDigit1 = 0x05,\n")
        if name == "other_keys":
            out.write("[Other]\n")
        for i in range(count):
            out.write(f"k{i}=1\n")
        return pack_bank([[5]] + [[]] * 7, 256)
    if name == "flood":  # warnings of two kinds: `count` headers with text after them, 25 keys one typo off
        out.write("[Main]\npack = bank0\n[Bank0]\nDigit1 = 0x05,\n")
        every = max(1, count // 25)
        for i in range(count):
            out.write("[DEFAULT]x\n")
            if i % every == 0 and i // every < 25:
                out.write(f"Digit{chr(ord('a') + i // every)} = 1\n")
        return pack_bank([[5]] + [[]] * 7, 256)
    if name == "deep_chain":  # a substitution chain `count` references deep
        out.write("[Main]\npack = bank0\n[Bank0]\nk0 = 0x05,\n")
        for i in range(1, count + 1):
            out.write(f"k{i}=%(k{i - 1})s\n")
        out.write(f"Digit1 = %(k{count})s\n")
        return pack_bank([[5]] + [[]] * 7, 256)
    raise SystemExit(f"unknown shape {shape}")


def read_sections(path):
    sections, key, indent, current = {}, None, 0, None
    for line in open(path):
        line = line.rstrip("\r\n")
        stripped = line.strip(" \t")
        if not stripped or stripped[0] in "#;":
            continue
        depth = len(line) - len(line.lstrip(" \t"))
        if key is not None and depth > indent:
            current[key] += "\n" + stripped
            continue
        key = None
        if stripped.startswith("["):
            current = sections.setdefault(stripped[1:stripped.index("]")], {})
            continue
        sign = min(i for i in (stripped.find("="), stripped.find(":")) if i >= 0)
        key, indent = stripped[:sign].strip(" \t").lower(), depth
        current[key] = stripped[sign + 1:].strip(" \t")
    return sections


def value(sections, section, key):
    text = sections[section].get(key, sections.get("DEFAULT", {}).get(key))
    if text is None:
        return None
    out, i = "", 0
    while i < len(text):
        if text.startswith("%%", i):
            out, i = out + "%", i + 2
        elif text.startswith("%(", i):
            close = text.index(")s", i)
            out += value(sections, section, text[i + 2:close].lower())
            i = close + 2
        else:
            out, i = out + text[i], i + 1
    return out


def pack_file(path):
    sections = read_sections(path)
    pack = value(sections, "Main", "pack")
    banks = [b for b in ("Bank0", "Bank1") if b.lower() in pack]
    bank_len = 128 if len(banks) == 2 else 256
    image = b""
    for bank in banks:
        digits = []
        for d in range(1, 9):
            text = value(sections, bank, f"digit{d}") if bank in sections else None
            text = (text or "").strip("()")
            digits.append([int(item, 0) & 0xFF for item in text.split(",") if item.strip()])
        image += pack_bank(digits, bank_len)
    return image


def main():
    if sys.argv[1] == "pack":
        image = pack_file(sys.argv[2])
        assert len(image) == 2048
        with open(sys.argv[3], "wb") as f:
            f.write(image)
        return
    size = int(float(sys.argv[1]) * 1_000_000)
    shape = sys.argv[4] if len(sys.argv) > 4 else "typical"
    with open(sys.argv[2], "w", buffering=1 << 20) as out:
        image = typical(size, out) if shape == "typical" else pathological(shape, out)
    if image is None:  # a file bitloom must refuse
        return
    assert len(image) == 2048
    with open(sys.argv[3], "wb") as f:
        f.write(image)


main()
