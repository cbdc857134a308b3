#!/usr/bin/env python3
"""Works out, apart from bitloom's own code, what bitloom-cmp should say of
each row of the corruption table in verdict_test.cpp: on the dense
hand-made image and on the sparse one, the first difference and the count
of bytes, the bits each way, and the verdict. Each fault is tried by brute
force from its definition. It prints the table's rows as C++:

    python3 tests/corruption_table.py > rows.txt
"""

PATTERN = [0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81, 0x15, 0x2A, 0x54]
SIZE = 2048
EVIDENCE = 8
DATA_PINS = [9, 10, 11, 13, 14, 15, 16, 17]
ADDRESS_PINS = [8, 7, 6, 5, 4, 3, 2, 1, 23, 22, 19]


def dense():
    image = []
    for a in range(SIZE):
        byte = 0xFF
        for k in range(11):
            if a >> k & 1:
                byte ^= PATTERN[k]
        image.append(byte)
    return image


def sparse():
    # Two banks, Bank0 Digit1 = (0x01, 0x80): 0xFF at 0, 1 and 16, 0xFE
    # elsewhere in Bank0, 0xFF throughout Bank1.
    return [0xFF if a in (0, 1, 16) or a >= 1024 else 0xFE for a in range(SIZE)]


# --- the corruptions ---

def data_line(line, value):
    return lambda e: [(b & ~(1 << line) & 0xFF) | (value << line) for b in e]


def address_line(line, value):
    return lambda e: [e[(a | 1 << line) if value else (a & ~(1 << line))] for a in range(SIZE)]


def swap(v, x, y):
    bx, by = v >> x & 1, v >> y & 1
    return (v & ~(1 << x | 1 << y)) | bx << y | by << x


def data_lines_exchanged(x, y):
    return lambda e: [swap(b, x, y) for b in e]


def address_lines_exchanged(x, y):
    return lambda e: [e[swap(a, x, y)] for a in range(SIZE)]


def programmed_up_to(end):
    return lambda e: e[:end] + [0xFF] * (SIZE - end)


def shifted(shift, fill):
    return lambda e: [e[a - shift] if 0 <= a - shift < SIZE else fill for a in range(SIZE)]


def wrapped(shift):
    return lambda e: [e[(a - shift) % SIZE] for a in range(SIZE)]


def flipped(addresses_bits):
    def corrupt(e):
        f = list(e)
        for a, mask in addresses_bits:
            f[a] ^= mask
        return f
    return corrupt


def cleared(addresses_bits):
    """Bits that read 0 where the image has them 1 (skipped where 0)."""
    return lambda e: [b & ~mask_at(addresses_bits, a) for a, b in enumerate(e)]


def set_bits(addresses_bits):
    return lambda e: [b | mask_at(addresses_bits, a) for a, b in enumerate(e)]


def mask_at(addresses_bits, a):
    return sum(mask for at, mask in addresses_bits if at == a)


# --- what bitloom-cmp should say ---

def hex_address(a):
    return "0x%04X" % a


def hex_byte(b):
    return "0x%02X" % b


def bytes_text(n):
    return "%d byte%s" % (n, "" if n == 1 else "s")


def range_holds(first, last, byte):
    if first == last:
        return hex_address(first) + " holds " + hex_byte(byte)
    return hex_address(first) + "-" + hex_address(last) + " hold " + hex_byte(byte)


def fits(e, f, first):
    """The kinds in order, each a list of (verdict, possibility, listed)."""
    def kind(test, verdict, possibility):
        return [(verdict, possibility, "")] if test else []

    yield kind(all(b == 0xFF for b in f[first:]),
               "partly programmed: from %s on, the chip reads blank (0xFF)" % hex_address(first),
               "programming that stopped at " + hex_address(first)), ""
    yield kind(f == e[1024:] + e[:1024],
               "the two 1 KB halves are exchanged, as A10 (pin 19) inverted would do",
               "the 1 KB halves exchanged"), ""
    yield kind(f == [~b & 0xFF for b in e], "every bit reads inverted", "every bit inverted"), ""
    shift = []
    for s in range(1, 1024):
        if f[s:] == e[:SIZE - s] and len(set(f[:s])) == 1:
            shift = [("shifted: the image reads %s late (the chip's %s holds the image's 0x0000; %s)"
                      % (bytes_text(s), hex_address(s), range_holds(0, s - 1, f[0])),
                      "the image shifted %s late" % bytes_text(s), "")]
            break
        if f[:SIZE - s] == e[s:] and len(set(f[SIZE - s:])) == 1:
            shift = [("shifted: the image reads %s early (the chip's 0x0000 holds the image's %s; %s)"
                      % (bytes_text(s), hex_address(s), range_holds(SIZE - s, SIZE - 1, f[SIZE - s])),
                      "the image shifted %s early" % bytes_text(s), "")]
            break
    yield shift, ""
    wrap = []
    for n in range(1, 1024):
        if f == e[SIZE - n:] + e[:SIZE - n]:
            wrap = [("wrapped: the image reads %s late, its last %s at the start (the chip's %s holds the "
                     "image's 0x0000, its 0x0000 the image's %s)"
                     % (bytes_text(n), bytes_text(n), hex_address(n), hex_address(SIZE - n)),
                     "the image wrapped %s late" % bytes_text(n), "")]
            break
        if f == e[n:] + e[:n]:
            wrap = [("wrapped: the image reads %s early, its first %s at the end (the chip's 0x0000 holds "
                     "the image's %s, its %s the image's 0x0000)"
                     % (bytes_text(n), bytes_text(n), hex_address(n), hex_address(SIZE - n)),
                     "the image wrapped %s early" % bytes_text(n), "")]
            break
    yield wrap, ""
    stuck = []
    for line in range(8):
        for value in (0, 1):
            if f == data_line(line, value)(e):
                name = "D%d (pin %d)" % (line, DATA_PINS[line])
                stuck.append(("data line %s looks stuck at %d" % (name, value), "%s stuck at %d" % (name, value),
                              "D%d at %d (pin %d)" % (line, value, DATA_PINS[line])))
    for line in range(11):
        for value in (0, 1):
            if f == address_line(line, value)(e):
                name = "A%d (pin %d)" % (line, ADDRESS_PINS[line])
                stuck.append(("the image reads as if %s were stuck at %d" % (name, value),
                              "%s stuck at %d" % (name, value),
                              "A%d at %d (pin %d)" % (line, value, ADDRESS_PINS[line])))
    yield stuck, "stuck line"
    pairs = []
    for x in range(8):
        for y in range(x + 1, 8):
            if f == data_lines_exchanged(x, y)(e):
                pair = "D%d and D%d (pins %d and %d)" % (x, y, DATA_PINS[x], DATA_PINS[y])
                pairs.append(("data lines %s look exchanged" % pair, pair + " exchanged", pair))
    for x in range(11):
        for y in range(x + 1, 11):
            if f == address_lines_exchanged(x, y)(e):
                pair = "A%d and A%d (pins %d and %d)" % (x, y, ADDRESS_PINS[x], ADDRESS_PINS[y])
                pairs.append(("the image reads as if %s were exchanged" % pair, pair + " exchanged", pair))
    yield pairs, "pair of exchanged lines"
    yield kind(all(fb & ~eb == 0 for eb, fb in zip(e, f)),
               "not erased before programming: every differing bit reads 0 where the image has 1, as bits "
               "left from older data do; erase the chip (UV) before programming it again", ""), ""
    differing = [a for a in range(SIZE) if e[a] != f[a]]
    bits = 0
    for a in differing:
        bits |= e[a] ^ f[a]
    one_line = bin(bits).count("1") <= 1
    blank_run = all(b == 0xFF for b in f[differing[0]:differing[-1] + 1])
    yield kind(all(eb & ~fb == 0 for eb, fb in zip(e, f)) and not one_line and not blank_run,
               "bits that did not program: every differing bit reads 1 where the image has 0, scattered; "
               "program the chip again, and if the same bits fail again it is worn", ""), ""


def bit_list(bits):
    if len(bits) == 1:
        return "bit %d" % bits[0]
    return "bits " + ", ".join(str(b) for b in bits[:-1]) + " and " + str(bits[-1])


def too_few(e, f, differing, found_fits):
    parts = []
    read = set()
    for a in differing:
        pieces = []
        for value in (0, 1):
            bits = [b for b in range(8) if (e[a] ^ f[a]) >> b & 1 and f[a] >> b & 1 == value]
            if bits:
                read.add(value)
                pieces.append(bit_list(bits) + (" reads " if len(bits) == 1 else " read ") + str(value))
        parts.append(hex_address(a) + " " + ", ".join(pieces))
    where = (" where the image has the other value" if len(read) == 2
             else " where the image has 1" if 0 in read else " where the image has 0")
    n = len(differing)
    text = ("too few differences for a verdict (%s differ%s; a verdict takes %d): " % (
        bytes_text(n), "s" if n == 1 else "", EVIDENCE) + ", ".join(parts) + where +
        "; a few bad bits explain that")
    possible = [p for _, p, _ in found_fits if p]
    if not possible:
        return text
    text += "; " + " or ".join(possible[:2]) + " would fit too"
    if len(possible) > 2:
        text += ", as would %d more of the kind" % (len(possible) - 2)
    return text


def verdict(e, f):
    if e == f:
        return ""
    if all(b == 0xFF for b in f):
        return "the chip reads blank (0xFF throughout): not programmed, or erased"
    if all(b == 0 for b in f):
        return ("the chip reads 0x00 throughout: no chip in the socket, the wrong part chosen in the "
                "programmer, or a bad contact")
    differing = [a for a in range(SIZE) if e[a] != f[a]]
    for found_fits, several in fits(e, f, differing[0]):
        if not found_fits:
            continue
        if len(differing) < EVIDENCE:
            return too_few(e, f, differing, found_fits)
        if len(found_fits) == 1:
            return found_fits[0][0]
        return "no guess: more than one %s fits (%s)" % (several, ", ".join(l for _, _, l in found_fits))
    if len(differing) < EVIDENCE:
        return too_few(e, f, differing, [])
    return "no guess: no fault that bitloom-cmp knows explains every difference"


def column(e, f):
    differing = [a for a in range(SIZE) if e[a] != f[a]]
    if not differing:
        return '{}'
    n = len(differing)
    first = "first difference at %s; %d byte%s" % (
        hex_address(differing[0]), n, " differs" if n == 1 else "s differ")
    read_0 = sum(bin(eb & ~fb & 0xFF).count("1") for eb, fb in zip(e, f))
    read_1 = sum(bin(fb & ~eb & 0xFF).count("1") for eb, fb in zip(e, f))
    bits = "%d bit%s read 0 where the image has 1, %d read 1 where it has 0" % (
        read_0, "" if read_0 == 1 else "s", read_1)
    return '{"%s", "%s", "%s"}' % (first, bits, verdict(e, f))


def blank(e):
    return [0xFF] * SIZE


def unchanged(e):
    return list(e)


def halves(e):
    return e[1024:] + e[:1024]


def inverted(e):
    return [~b & 0xFF for b in e]


def late_over_own(e):
    f = shifted(16, 0xFF)(e)
    return e[:16] + f[16:]


def zeros(e):
    return [0] * SIZE


def partly_with_zero(e):
    # 0x0600 holds 0x00, blank from 0x0601 on
    return e[:0x600] + [0x00] + [0xFF] * (SIZE - 0x601)


# Rows: the name, the C++ corruption, the function here. 2732 reads are
# tried on their first half, as bitloom-cmp compares it.
ROWS = [
    ("blank", "blank", blank),
    ("reads 0x00 throughout", "zeros", zeros),
    ("programmed up to 0x0600", "programmed_up_to(0x600)", programmed_up_to(0x600)),
    ("programmed up to 0x07F9", "programmed_up_to(0x7F9)", programmed_up_to(0x7F9)),
    ("programmed up to 0x07F8", "programmed_up_to(0x7F8)", programmed_up_to(0x7F8)),
    ("0x0600 reads 0x00, blank from 0x0601", "zero_then_blank_from(0x601)", partly_with_zero),
    ("a 2716 read as a 2732, A11 not wired", "read_as_2732(unchanged, unchanged)", unchanged),
    ("a 2716's image in a 2732's first half", "read_as_2732(unchanged, blank)", unchanged),
    ("a blank chip read as a 2732", "read_as_2732(blank, blank)", blank),
    ("a 2732's read of a chip with D3 stuck at 0", "read_as_2732(data_line(3, 0), data_line(3, 0))",
     data_line(3, 0)),
    ("halves exchanged", "halves_exchanged", halves),
    ("every bit inverted", "inverted", inverted),
    ("loaded one byte late", "shifted(1, 0xFF)", shifted(1, 0xFF)),
    ("loaded 16 bytes late", "shifted(16, 0xFF)", shifted(16, 0xFF)),
    ("loaded 16 bytes early, the rest 0x00", "shifted(-16, 0x00)", shifted(-16, 0x00)),
    ("loaded 1023 bytes late", "shifted(1023, 0xFF)", shifted(1023, 0xFF)),
    ("loaded 1024 bytes late: too far to tell from chance", "shifted(1024, 0xFF)", shifted(1024, 0xFF)),
    ("16 bytes late over the image's own first 16", "late_over_own_first(16)", late_over_own),
    ("wrapped 16 bytes late", "wrapped(16)", wrapped(16)),
    ("wrapped 3 bytes early", "wrapped(-3)", wrapped(-3)),
    ("wrapped 1023 bytes late", "wrapped(1023)", wrapped(1023)),
]
for line in range(8):
    for value in (0, 1):
        ROWS.append(("D%d at %d" % (line, value), "data_line(%d, %d)" % (line, value), data_line(line, value)))
for line in range(11):
    for value in (0, 1):
        ROWS.append(("A%d at %d" % (line, value), "address_line(%d, %d)" % (line, value),
                     address_line(line, value)))
ROWS += [
    ("D2 and D5 exchanged", "data_lines_exchanged(2, 5)", data_lines_exchanged(2, 5)),
    ("D0 and D7 exchanged", "data_lines_exchanged(0, 7)", data_lines_exchanged(0, 7)),
    ("A3 and A9 exchanged", "address_lines_exchanged(3, 9)", address_lines_exchanged(3, 9)),
    ("A0 and A1 exchanged", "address_lines_exchanged(0, 1)", address_lines_exchanged(0, 1)),
    ("one flipped bit", "flipped({{100, 0x08}})", flipped([(100, 0x08)])),
    ("bit 0 at 0x0010 cleared", "cleared({{0x10, 0x01}})", cleared([(0x10, 0x01)])),
    ("0x03FF set to 0xFF", "set_bits({{0x3FF, 0xFF}})", set_bits([(0x3FF, 0xFF)])),
    ("two faults at once: D3 stuck at 0 and D5 at 1", "both(data_line(3, 0), data_line(5, 1))",
     lambda e: data_line(3, 0)(data_line(5, 1)(e))),
    # Not erased: older data, 0x5A, under the image in 7 and in 8 bytes,
    # the two sides of the rule, and in many.
    ("0x5A under the image in 7 bytes", "anded_every_0x100(7, 0x5A)",
     lambda e: [b & 0x5A if a % 0x100 == 0x11 and a < 0x700 else b for a, b in enumerate(e)]),
    ("0x5A under the image in 8 bytes", "anded_every_0x100(8, 0x5A)",
     lambda e: [b & 0x5A if a % 0x100 == 0x11 else b for a, b in enumerate(e)]),
    ("older data under every fifth byte", "anded_every_fifth(0xB7)",
     lambda e: [b & 0xB7 if a % 5 == 0 else b for a, b in enumerate(e)]),
    # Did not program: bits of 0x14 read 1 in 7 and in 8 bytes, and in
    # many; in the sparse image only bit 0 can, so they lie in one line.
    ("bits of 0x14 read 1 in 7 bytes", "ored_every_0x100(7, 0x14)",
     lambda e: [b | 0x14 if a % 0x100 == 0x11 and a < 0x700 else b for a, b in enumerate(e)]),
    ("bits of 0x14 read 1 in 8 bytes", "ored_every_0x100(8, 0x14)",
     lambda e: [b | 0x14 if a % 0x100 == 0x11 else b for a, b in enumerate(e)]),
    ("bits of 0x81 read 1 in every fifth byte", "ored_every_fifth(0x81)",
     lambda e: [b | 0x81 if a % 5 == 0 else b for a, b in enumerate(e)]),
    ("bit 6 read 1 in every fifth byte: one line, not scattered", "ored_every_fifth(0x40)",
     lambda e: [b | 0x40 if a % 5 == 0 else b for a, b in enumerate(e)]),
    ("a block read blank: a range, not scattered", "blank_block(0x200, 0x2FF)",
     lambda e: e[:0x200] + [0xFF] * 0x100 + e[0x300:]),
    ("equal images", "unchanged", unchanged),
]


# What a 2732's read is taken for, by the row: its note.
NOTES = {
    "a 2716 read as a 2732, A11 not wired": "halves_same",
    "a 2716's image in a 2732's first half": "first_half_is_image",
    "a blank chip read as a 2732": "halves_same",
    "a 2732's read of a chip with D3 stuck at 0": "halves_same",
}


def main():
    d, s = dense(), sparse()
    for name, cpp, corrupt in ROWS:
        print('{"%s", %s, %s,\n %s,\n %s},' % (name, cpp, NOTES.get(name, '""'), column(d, corrupt(d)),
                                               column(s, corrupt(s))))


if __name__ == "__main__":
    main()
