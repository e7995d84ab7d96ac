#!/usr/bin/env python3
"""Writes the benchmark COM programs into a directory, byte for byte the
same on every run: hello.com, strloop.com, charloop.com, work.com and
keyloop.com.

    bench/gen.py OUTDIR      (prints work.com's instructions per iteration)
"""
import os
import sys


def rng(seed):
    """A 64-bit xorshift, so the bytes never depend on Python's own random."""
    x = seed

    def nxt(n):
        nonlocal x
        x ^= (x << 13) & 0xFFFFFFFFFFFFFFFF
        x ^= x >> 7
        x ^= (x << 17) & 0xFFFFFFFFFFFFFFFF
        return x % n

    return nxt


def hello():
    # MOV AH,09; MOV DX,0109; INT 21h; INT 20h; "Hello$"
    return bytes([0xB4, 0x09, 0xBA, 0x09, 0x01, 0xCD, 0x21, 0xCD, 0x20]) + b"Hello$"


def strloop(size=60000):
    # MOV AH,09; MOV DX,0109; again: INT 21h; JMP again; the string at 9.
    code = bytes([0xB4, 0x09, 0xBA, 0x09, 0x01, 0xCD, 0x21, 0xEB, 0xFC])
    r = rng(0x5EED0001)
    chars = [c for c in range(0x20, 0x7F) if c != ord("$")]
    text = bytes(chars[r(len(chars))] for _ in range(size))
    return code + text + b"$"


def charloop():
    # MOV DL,'A'; MOV AH,02; again: INT 21h; JMP again
    return bytes([0xB2, 0x41, 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xFC])


def keyloop():
    # again: MOV AH,08; INT 21h (AX := key); MOV DL,AL; MOV AH,AL; INT 21h
    # (the key as a function: 00h ends); MOV AH,02; INT 21h; JMP again
    return bytes([0xB4, 0x08, 0xCD, 0x21, 0x88, 0xC2, 0x88, 0xC4, 0xCD, 0x21,
                  0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xF0])


def letters(n=10**7):
    """n random letters and a final 00h: keyloop.com's input."""
    r = rng(0x5EED0003)
    abc = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    return bytes(abc[r(52)] for _ in range(n)) + b"\0"


def body(r, room, nodx=False):
    """Random register instructions filling exactly room bytes; gives the
    bytes and how many instructions they are. With nodx, DX (and so DL and
    DH) is never touched."""
    words = [0, 1, 3] if nodx else [0, 1, 2, 3]
    halves = [0, 1, 3, 4, 5, 7] if nodx else list(range(8))
    out = bytearray()
    count = 0
    while len(out) < room:
        left = room - len(out)
        kind = r(6) if left >= 3 else (r(5) if left == 2 else 4)
        if kind == 5:                       # MOV r16, imm16
            out += bytes([0xB8 + words[r(len(words))], r(256), r(256)])
        elif kind == 0:                     # MOV r8, imm8
            out += bytes([0xB0 + halves[r(len(halves))], r(256)])
        elif kind in (1, 2, 3):             # 89 / 87 / 88 register forms
            op = (0x89, 0x87, 0x88)[kind - 1]
            pick = halves if op == 0x88 else words  # byte forms: AL..BH; words: AX..BX
            out += bytes([op, 0xC0 | pick[r(len(pick))] << 3 | pick[r(len(pick))]])
        else:                               # XCHG AX,CX/DX/BX or NOP
            out += bytes([0x90 + (words[r(len(words))] if nodx else r(4))])
        count += 1
    return bytes(out), count


def work(target=10000):
    """An endless loop: about target register instructions, then function
    02h. Blocks of 126 bytes (122 body bytes, JMP +2 over the rung, the
    rung) give the way back: each rung jumps to the rung before it, the
    first one to the loop start."""
    r = rng(0x5EED0002)
    image = bytearray()
    instrs = 0
    blocks = 0
    while instrs < target:
        b, n = body(r, 122)
        rung = [0xEB, 0x82] if blocks == 0 else [0xEB, 0x80]
        image += b + bytes([0xEB, 0x02] + rung)
        instrs += n
        blocks += 1
    tail = bytes([0xB4, 0x02, 0xB2, 0x77, 0xCD, 0x21])   # MOV AH,02; MOV DL,'w'; INT 21h
    jmp = len(image) - 2 - (len(image) + len(tail) + 2)   # JMP to the last rung
    image += tail + bytes([0xEB, jmp & 0xFF])
    # body, one JMP +2 per block, the tail's four, one rung per block
    per_iter = instrs + blocks + 4 + blocks
    return bytes(image), per_iter


def keywork(target=10000):
    """Reads a key with 08h, runs about target register instructions that
    keep off DX, writes the key (DL) with 02h, for ever; the key also runs
    as a function number, so a 00h key ends it. Laid out like work()."""
    r = rng(0x5EED0004)
    head = bytes([0xB4, 0x08, 0xCD, 0x21,   # MOV AH,08; INT 21h
                  0x88, 0xC2, 0x88, 0xC4,   # MOV DL,AL; MOV AH,AL
                  0xCD, 0x21])              # INT 21h: the key as a function
    image = bytearray(head)
    instrs = 0
    blocks = 0
    while instrs < target:
        # the first block is shorter by the head, so that its rung reaches 0
        b, n = body(r, 122 - len(head) if blocks == 0 else 122, nodx=True)
        rung = [0xEB, 0x82] if blocks == 0 else [0xEB, 0x80]
        image += b + bytes([0xEB, 0x02] + rung)
        instrs += n
        blocks += 1
    tail = bytes([0xB4, 0x02, 0xCD, 0x21])              # MOV AH,02; INT 21h
    jmp = len(image) - 2 - (len(image) + len(tail) + 2)  # JMP to the last rung
    image += tail + bytes([0xEB, jmp & 0xFF])
    # the head's five, body, one JMP +2 per block, the tail's three, one rung per block
    per_key = 5 + instrs + blocks + 3 + blocks
    return bytes(image), per_key


def events():
    """MOV AH, 4Ch, then INT 21h up to the end of a 65,535-byte image: every
    other byte starts an event, so the translating engine makes a block
    for each one (function 4Ch does nothing)."""
    return bytes([0xB4, 0x4C]) + bytes([0xCD, 0x21]) * 32766 + bytes([0x90])


def big(make, n, piece=1 << 20):
    """n bytes from one piece of make(piece), rotated by a different amount
    each time it comes again (Python would take a minute to make 100 MB)."""
    p = make(piece)
    out = bytearray()
    i = 0
    while len(out) < n:
        k = i * 7919 % piece
        out += p[k:] + p[:k]
        i += 1
    return bytes(out[:n])


def text(n, seed=0x5EED0006):
    """n bytes of text: words of letters, spaces and newlines (no byte that
    filter.com takes for a function), the same on every run."""
    if n > 1 << 20:
        return big(lambda m: text(m, seed), n)
    r = rng(seed)
    abc = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    out = bytearray()
    col = 0
    while len(out) < n:
        w = bytes(abc[r(52)] for _ in range(1 + r(9)))
        col += len(w) + 1
        out += w + (b"\n" if col > 70 else b" ")
        if col > 70:
            col = 0
    return bytes(out[:n])


def printable(n, seed=0x5EED0007):
    """n random printable bytes, 20h..7Eh."""
    if n > 1 << 20:
        return big(lambda m: printable(m, seed), n)
    r = rng(seed)
    return bytes(0x20 + r(0x5F) for _ in range(n))


def binary(n, seed=0x5EED0008):
    """n random bytes."""
    if n > 1 << 20:
        return big(lambda m: binary(m, seed), n)
    r = rng(seed)
    return bytes(r(256) for _ in range(n))


def ring(head, units, tail=b"", pre=b""):
    """A loop longer than a short jump reaches back: head, then the units
    in chunks of at most 100 bytes that run forward, then tail, and the way
    back to the head through a chain of short jumps, one in each chunk.
    pre runs once, before the loop."""
    b = bytearray(pre + head)
    slots = []
    i = 0
    while i < len(units) or not slots:
        start = len(b)
        while i < len(units) and len(b) + len(units[i]) - start <= 100:
            b += units[i]
            i += 1
        if i == len(units):
            b += tail
        else:
            b += bytes([0xEB, 0x02])  # over this chunk's back jump
        slots.append(len(b))
        b += bytes([0xEB, 0x00])  # filled in below
    for k, at in enumerate(slots):
        d = (len(pre) if k == 0 else slots[k - 1]) - (at + 2)
        assert d >= -128
        b[at + 1] = d & 0xFF
    return bytes(b)


# MOV AX,0800h; INT 21h (AL := key, or 00h at the end of input); MOV
# DL,AL; MOV AH,AL; INT 21h (the key as a function: 00h ends); MOV AH,02h;
# INT 21h (writes the key): filter.com's loop body.
FILTER_SITE = bytes([0xB8, 0x00, 0x08, 0xCD, 0x21, 0x88, 0xC2, 0x88, 0xC4, 0xCD, 0x21, 0xB4, 0x02, 0xCD, 0x21])


def filter_com():
    """examples/filter.com: copies its keys until a 00h key or the end."""
    return FILTER_SITE + bytes([0xEB, 0xEF])


def unrolled(n):
    """filter.com's body n times over, then the way back: n read sites."""
    return ring(b"", [FILTER_SITE] * n)


def fold(width=80):
    """width read sites of filter.com, then a newline: text folded at width."""
    return ring(b"", [FILTER_SITE] * width, bytes([0xB4, 0x02, 0xB2, 0x0A, 0xCD, 0x21]))


def hexdump():
    """16 keys a line, each written as two hex digits and a space: the key
    picks a page (DH := key, DL := F0h) where function 09h finds its
    digits; the key 00h's page lies in front of the image and writes
    nothing. Input ends are not seen: it writes on for ever after."""
    site = bytes([0xB4, 0x08, 0xCD, 0x21, 0x88, 0xC6, 0xB2, 0xF0, 0xB4, 0x09, 0xCD, 0x21])
    code = ring(b"", [site] * 16, bytes([0xB4, 0x02, 0xB2, 0x0A, 0xCD, 0x21]))
    assert len(code) <= 0xF0
    img = bytearray(0xFF00)
    img[:len(code)] = code
    for k in range(1, 256):
        at = (k - 1) * 256 + 0xF0
        img[at:at + 4] = b"%02x $" % k
    return bytes(img[:0xFEF4])


def previous():
    """filter.com that also writes the key before this one (kept in BL)."""
    body = FILTER_SITE + bytes([0x88, 0xDA, 0xCD, 0x21, 0x88, 0xC3])  # MOV DL,BL; INT 21h; MOV BL,AL
    return ring(b"", [body])


def silent(blocks=66):
    """From read to read blocks blocks and no output: the read, the key as a
    function, then calls of function 4Ch (nothing)."""
    read = bytes([0xB8, 0x00, 0x08, 0xCD, 0x21, 0x88, 0xC4, 0xCD, 0x21])
    return ring(read, [bytes([0xB4, 0x4C, 0xCD, 0x21])] * (blocks - 2))


def wordy(n=83):
    """Each key writes an n-byte string (function 09h) and nothing else."""
    code = bytes([0xB8, 0x00, 0x08, 0xCD, 0x21, 0x88, 0xC4, 0xCD, 0x21,
                  0xB4, 0x09, 0xBA, 0x40, 0x01, 0xCD, 0x21])
    code += bytes([0xEB, (-(len(code) + 2)) & 0xFF])
    return code + bytes(0x40 - len(code)) + b"w" * n + b"$"


def traced():
    """filter.com with a trace line (MOV r16, [addr16] that sets nothing)
    between the key's function and its write."""
    return FILTER_SITE[:11] + bytes([0x8B, 0x07, 0x34, 0x12]) + FILTER_SITE[11:] + bytes([0xEB, 0xEB])


def long_period(strings=21):
    """Output whose state comes back after 20 laps of strings calls of 09h
    (54 KiB each) and one 02h: a 5-cycle of AL CL CH BL BH and a 4-cycle of
    SP BP SI DI; the period is 20 laps (about 23 MB for 21 strings)."""
    head = bytes([0xB8, 0x01, 0x00, 0x89, 0xC4, 0xB8, 0x02, 0x00, 0x89, 0xC5,
                  0xB8, 0x03, 0x00, 0x89, 0xC6, 0xB8, 0x04, 0x00, 0x89, 0xC7,
                  0xB0, 0x61, 0xB1, 0x62, 0xB5, 0x63, 0xB3, 0x64, 0xB7, 0x65])
    write = bytes([0xB4, 0x09, 0xBA, 0x00, 0x03, 0xCD, 0x21])  # MOV AH,09h; MOV DX,0300h; INT 21h
    perm = bytes([0x88, 0xC4, 0x88, 0xC8, 0x88, 0xE9, 0x88, 0xDD, 0x88, 0xFB, 0x88, 0xE7,  # AL<-CL<-CH<-BL<-BH<-AL
                  0x87, 0xEC, 0x87, 0xF4, 0x87, 0xFC,  # SP BP SI DI
                  0x88, 0xC2, 0xB4, 0x02, 0xCD, 0x21])  # MOV DL,AL; 02h
    code = ring(b"", [write] * strings + [perm], pre=head)
    assert len(code) < 0x200
    r = rng(0x5EED0005)
    text = bytes(0x20 + r(0x5E) for _ in range(54 * 1024))
    text = text.replace(b"$", b"%")
    return bytes(code) + bytes(0x200 - len(code)) + text + b"$"


def medium_period(strings=88, size=1290):
    """long_period's cycles with strings calls of 09h a lap, each of one of
    four strings of size bytes: a period of 20 laps of medium strings
    (2.27 MB for 88 strings of 1,290 bytes, 13.6 MB for 528)."""
    head = long_period()[:30]
    perm = bytes([0x88, 0xC4, 0x88, 0xC8, 0x88, 0xE9, 0x88, 0xDD, 0x88, 0xFB, 0x88, 0xE7,
                  0x87, 0xEC, 0x87, 0xF4, 0x87, 0xFC, 0x88, 0xC2, 0xB4, 0x02, 0xCD, 0x21])
    texts = (strings * 8 + 0x400 + 0xFF) & ~0xFF  # image offset of the first string, past the code
    def write(k):
        at = 0x100 + texts + (k % 4) * (size + 1)
        return bytes([0xB4, 0x09, 0xBA, at & 0xFF, at >> 8, 0xCD, 0x21])
    code = ring(b"", [write(k) for k in range(strings)] + [perm], pre=head)
    assert len(code) <= texts
    r = rng(0x5EED000A)
    body = b"".join(bytes(0x20 + r(0x5E) for _ in range(size)).replace(b"$", b"%") + b"$" for _ in range(4))
    return bytes(code) + bytes(texts - len(code)) + body


# MOV AX,0800h; INT 21h; then MOV AH,AL; INT 21h: the key as a function, so
# that the end of input (AL 00h) ends the run. Keys from 0Ah on are
# functions that do nothing.
def read_into(dst_modrm):
    """A key read, the key moved by 88 dst_modrm, then run as a function."""
    return bytes([0xB8, 0x00, 0x08, 0xCD, 0x21, 0x88, dst_modrm, 0x88, 0xC4, 0xCD, 0x21])


def dollars(code):
    """code, then "ab$" over and over to the largest image: a string at
    any DX from 0100h on writes at most two bytes."""
    b = bytearray(code)
    while len(b) < 0xFFFF:
        b.append(b"ab$"[len(b) % 3])
    return bytes(b)


def quiet_keys(n, seed=0x5EED0009):
    """n random keys from 0Ah to FFh: none of them a function that acts."""
    if n > 1 << 20:
        return big(lambda m: quiet_keys(m, seed), n)
    r = rng(seed)
    return bytes(0x0A + r(0xF6) for _ in range(n))


def two_keys():
    """Two keys (DL, then DH), then 09h at DX: a way for each pair."""
    code = read_into(0xC2) + read_into(0xC6) + bytes([0xB4, 0x09, 0xCD, 0x21])
    return dollars(code + bytes([0xEB, (-(len(code) + 2)) & 0xFF]))


def key_function():
    """The key kept in BL and run as a function (AH), then the key before
    it (BH) written with 02h."""
    code = read_into(0xC3) + bytes([0x88, 0xFA, 0xB4, 0x02, 0xCD, 0x21, 0x88, 0xDF])
    return code + bytes([0xEB, (-(len(code) + 2)) & 0xFF])


def shift_register():
    """09h at DX made of the two keys before this one: DL := DH, DH := CL,
    CL := the key."""
    code = read_into(0xC1) + bytes([0x88, 0xF2, 0x88, 0xCE, 0x88, 0xC1, 0xB4, 0x09, 0xCD, 0x21])
    return dollars(code + bytes([0xEB, (-(len(code) + 2)) & 0xFF]))


def writes(n=4200):
    """n writes of the key (02h) between two key reads."""
    return ring(read_into(0xC2) + bytes([0xB4, 0x02]), [bytes([0xCD, 0x21])] * n)


def once(n=32760):
    """n calls of 02h in a row, each run once, then INT 20h."""
    return bytes([0xB4, 0x02, 0xB2, 0x41]) + bytes([0xCD, 0x21]) * n + bytes([0xCD, 0x20])


def short_events(n=8000, keyed=False):
    """A lap of n calls of 02h, each after one or two instructions (MOV
    DL,imm8, and every second one MOV AH,02h too), so that each entry's
    stretch to its event is short; keyed: a key read (08h) first each lap,
    as a screen that redraws at each key."""
    units = []
    for i in range(n):
        c = 0x61 + i % 26
        units.append(bytes([0xB2, c, 0xCD, 0x21]) if i % 2 else bytes([0xB2, c, 0xB4, 0x02, 0xCD, 0x21]))
    head = bytes([0xB4, 0x08, 0xCD, 0x21, 0xB4, 0x02]) if keyed else bytes([0xB4, 0x02])
    code = ring(head, units)
    assert len(code) <= 0xFFFF
    return code


def every_second(reads=16):
    """reads key reads (MOV AX,0800h; INT 21h) in a row, then the last key
    run as a function (AL stays 00h at the end of input, which ends): a
    read at every second instruction."""
    return ring(b"", [bytes([0xB8, 0x00, 0x08, 0xCD, 0x21])] * reads, bytes([0x88, 0xC4, 0xCD, 0x21]))


def echo_filter():
    """A filter with 01h: the read shows the key, which then runs as a
    function (00h, the end of input, ends)."""
    return bytes([0xB8, 0x00, 0x01, 0xCD, 0x21, 0x88, 0xC4, 0xCD, 0x21, 0xEB, 0xF5])


def asm_source(lines=3000, seed=0x5EED0009):
    """A NASM source of lines lines for tamrel-asm: blocks under a label each,
    with local labels and short jumps among them, moves and exchanges,
    DOS calls, equ values, db strings and dw tables, times."""
    r = rng(seed)
    r8 = ["al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"]
    r16 = ["ax", "cx", "dx", "bx"]
    out = ["        cpu     8086", "        org     100h", "count   equ     16"]
    block = 0
    while len(out) < lines - 2:
        out.append(f"blk{block}:")
        out.append(f".top:   mov     ah, 09h             ; block {block}")
        out.append("        mov     dx, .msg")
        out.append("        int     21h")
        for i in range(8):
            k = r(6)
            if k == 0:
                out.append(f"        mov     {r8[r(8)]}, {r(256)}")
            elif k == 1:
                out.append(f"        mov     {r16[r(4)]}, 0{r(65536):x}h")
            elif k == 2:
                out.append(f"        xchg    {r16[1 + r(3)]}, ax")
            elif k == 3:
                out.append(f"        mov     {r16[r(4)]}, {r16[r(4)]}")
            elif k == 4:
                out.append(f"        mov     cx, [count * {r(8)} + 3]")
            else:
                out.append(f"        mov     {r8[r(8)]}, ({r(50)} + {r(50)}) & 0ffh")
        out.append(f"        jmp     short .next")
        out.append(f".msg:   db      \"block {block}\", 13, 10, '$'")
        out.append(f"        dw      .top, .next, .msg - blk{block}")
        out.append("        times   2 nop")
        out.append(f".next:  jmp     short blk{block + 1}")
        block += 1
    out.append(f"blk{block}:")
    out.append("        int     20h")
    return ("\n".join(out) + "\n").encode()


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    w, per_iter = work()
    for name, data in (("hello.com", hello()), ("strloop.com", strloop()),
                       ("charloop.com", charloop()), ("work.com", w), ("keyloop.com", keyloop())):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    print(per_iter)


if __name__ == "__main__":
    main()
