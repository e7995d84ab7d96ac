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
