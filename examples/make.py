#!/usr/bin/env python3
"""Writes each example's .com bytes and its .txt listing from the tables
below.  The expected outputs (.out) are written by hand, not by this
script.  Run from anywhere: python3 examples/make.py"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# name: (what it does, how to run it, [(bytes, instruction, effect)], notes)
# A row whose instruction is None is data: its bytes are shown as text.
PROGRAMS = {
    "hello": (
        "writes \"Hello\" with the DOS string function, then terminates.",
        "./build/tamrel examples/hello.com",
        [
            ([0xB4, 0x09], "MOV AH, 09h", "function 09h: write $-string"),
            ([0xBA, 0x09, 0x01], "MOV DX, 0109h", "program offset of the text (image offset 9)"),
            ([0xCD, 0x21], "INT 21h", "writes \"Hello\""),
            ([0xCD, 0x20], "INT 20h", "\"Program terminated normally\""),
            (b"Hello$", None, None),
        ],
        [],
    ),
    "keyecho": (
        "shows every key until one whose code is 00h.",
        "printf 'echo me\\n\\0' | ./build/tamrel examples/keyecho.com",
        [
            ([0xB4, 0x08], "MOV AH, 08h", "function 08h: read a key without echo"),
            ([0xCD, 0x21], "INT 21h", "AX := key code (AH = 0)"),
            ([0x88, 0xC2], "MOV DL, AL", "DL := the key"),
            ([0x88, 0xC4], "MOV AH, AL", "AH := the key: its code is the next function"),
            ([0xCD, 0x21], "INT 21h", "a key of 00h terminates; most codes do nothing"),
            ([0xB4, 0x02], "MOV AH, 02h", "function 02h: write character"),
            ([0xCD, 0x21], "INT 21h", "writes DL, the key"),
            ([0xEB, 0xF0], "JMP 0000", "the next key (0010 - 10h)"),
        ],
        [
            "There is no compare in the subset, so the key itself is run as a",
            "function number. On a terminal an arrow or F key ends it (its first",
            "code is 00h), and so does Ctrl+Space; from a pipe a NUL byte does.",
            "Keys whose code is a function number also run that function: Ctrl+A",
            "(01h) reads another key and shows it, Ctrl+B (02h) shows the key twice,",
            "Ctrl+E (05h) prints the write-fault line, Backspace (08h) swallows the",
            "next key, and Tab (09h) writes the string at DX = 0009h: nothing.",
        ],
    ),
    "printer": (
        "sends a character to the printer; tamrel answers with the write fault.",
        "./build/tamrel examples/printer.com",
        [
            ([0xB4, 0x09], "MOV AH, 09h", "function 09h: write $-string"),
            ([0xBA, 0x0F, 0x01], "MOV DX, 010Fh", "program offset of the text (image offset 0Fh)"),
            ([0xCD, 0x21], "INT 21h", "writes \"To the printer: \""),
            ([0xB2, 0x41], "MOV DL, 41h", "the character \"A\""),
            ([0xB4, 0x05], "MOV AH, 05h", "function 05h: printer output"),
            ([0xCD, 0x21], "INT 21h", "\"Write fault error writing device PRN\""),
            ([0xCD, 0x20], "INT 20h", "\"Program terminated normally\""),
            (b"To the printer: $", None, None),
        ],
        [],
    ),
    "breakpoint": (
        "writes a line, then stops at a breakpoint.",
        "./build/tamrel examples/breakpoint.com",
        [
            ([0xB4, 0x09], "MOV AH, 09h", "function 09h: write $-string"),
            ([0xBA, 0x0A, 0x01], "MOV DX, 010Ah", "program offset of the text (image offset 0Ah)"),
            ([0xCD, 0x21], "INT 21h", "writes the line"),
            ([0xCC], "INT 3", "breakpoint: \"tamrel: [breakpoint]@int3\", the end"),
            ([0xCD, 0x20], "INT 20h", "never reached"),
            (b"Stopping at the breakpoint.\r\n$", None, None),
        ],
        ["CD 03, the two-byte INT 3, stops the same way."],
    ),
    "trace": (
        "the two loads that print a trace line, then one of the values.",
        "./build/tamrel examples/trace.com",
        [
            ([0xA1, 0x34, 0x12], "MOV AX, [1234h]", "AX := 1234h; prints \"MOV_AX_P: 1234\""),
            ([0x8B, 0x0E, 0x78, 0x56], "MOV CX, [5678h]", "CX := 5678h; prints \"MOV_X_P: 5678\""),
            ([0x8B, 0x16, 0x41, 0x00], "MOV DX, [0041h]", "DX := 0041h; prints \"MOV_X_P: 0041\""),
            ([0xB4, 0x02], "MOV AH, 02h", "function 02h: write character"),
            ([0xCD, 0x21], "INT 21h", "writes DL: \"A\""),
            ([0xCD, 0x20], "INT 20h", "\"Program terminated normally\""),
        ],
        ["The operand is the value itself: tamrel has no data memory to read."],
    ),
    "illegal": (
        "ends with the unsupported terminate function and runs into its text.",
        "./build/tamrel examples/illegal.com",
        [
            ([0xB4, 0x09], "MOV AH, 09h", "function 09h: write $-string"),
            ([0xBA, 0x0B, 0x01], "MOV DX, 010Bh", "program offset of the text (image offset 0Bh)"),
            ([0xCD, 0x21], "INT 21h", "writes \"Bye\""),
            ([0xB4, 0x4C], "MOV AH, 4Ch", "function 4Ch: terminate with return code"),
            ([0xCD, 0x21], "INT 21h", "not offered: does nothing"),
            (b"Bye$", None, None),
        ],
        [
            "The scan goes on into the text: \"B\" (42h) is no supported opcode, so",
            "tamrel reports it (a line in CP932 Japanese, then OF and OP).",
        ],
    ),
}


def shown(b):
    """Text bytes as the listing shows them."""
    return '"' + b.decode("latin-1").replace("\r", "\\r").replace("\n", "\\n") + '"'


def listing(name, what, run, rows, notes):
    out = [f"{name}.com — {what}", f"Run: {run}", "",
           "offset  bytes        instruction      effect"]
    at = 0
    for b, ins, eff in rows:
        if ins is None:  # eight bytes a line, the text in the effect column
            for i in range(0, len(b), 8):
                part = bytes(b[i:i + 8])
                hexes = " ".join(f"{x:02X}" for x in part)
                out.append(f"{at + i:04X}    {hexes:<29} {shown(part)}")
        else:
            hexes = " ".join(f"{x:02X}" for x in b)
            out.append(f"{at:04X}    {hexes:<12} {ins:<16} {eff}".rstrip())
        at += len(b)
    if notes:
        out += [""] + notes
    with open(os.path.join(HERE, name + ".out"), "rb") as f:
        expected = f.read().decode("cp932", errors="replace")  # the report's text as it reads
    out += ["", "Output" + (f" (keys from {name}.in):" if os.path.exists(os.path.join(HERE, name + ".in")) else ":"), ""]
    out += [line.replace("\r", "") for line in expected.rstrip("\n").split("\n")]
    return "\n".join(out) + "\n"


for name, (what, run, rows, notes) in PROGRAMS.items():
    image = b"".join(bytes(b) for b, _, _ in rows)
    with open(os.path.join(HERE, name + ".com"), "wb") as f:
        f.write(image)
    with open(os.path.join(HERE, name + ".txt"), "w", encoding="utf-8") as f:
        f.write(listing(name, what, run, rows, notes))
