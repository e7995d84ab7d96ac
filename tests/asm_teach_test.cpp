// The assembler's teaching diagnostics: a table of a beginner's mistakes,
// each told at its line and column with what to write, and each quick fix
// applied to its source, which must then assemble (or at least lose that
// diagnostic); and the order that puts the root cause first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "asm/asm.h"
#include "asm/words.h"
#include "files.h"

namespace {

std::string all(const asm_out& o) {
    std::string t;
    for (const asm_diag& d : o.diags) {
        t += std::to_string(d.line) + ":" + std::to_string(d.col) + (d.error ? " error: " : " warning: ") + d.message +
             "\n";
        for (const asm_fix& f : d.fixes)
            t += "  fix " + f.name + " at " + std::to_string(f.line) + ":" + std::to_string(f.col) + "-" +
                 std::to_string(f.end_line) + ":" + std::to_string(f.end_col) + " [" + f.text + "]\n";
    }
    return t;
}

// The byte offset of line:col in src, or npos when it is not in it.
std::size_t offset(const std::string& src, int line, int col) {
    std::size_t at = 0;
    for (int l = 1; l < line; ++l) {
        at = src.find('\n', at);
        if (at == std::string::npos) return at;
        ++at;
    }
    const std::size_t end = std::min(src.find('\n', at), src.size());
    const std::size_t p = at + static_cast<std::size_t>(col - 1);
    return col >= 1 && p <= end ? p : std::string::npos;
}

// src with the fix applied; "" when its range is not in src.
std::string applied(const std::string& src, const asm_fix& f) {
    const std::size_t b = offset(src, f.line, f.col), e = offset(src, f.end_line, f.end_col);
    if (b == std::string::npos || e == std::string::npos || e < b) return "";
    return src.substr(0, b) + f.text + src.substr(e);
}

struct row {
    const char* src;
    int line, col;
    bool error;
    const char* says;  // a part of the message: what to write
    const char* fix;   // the fix's name, or nullptr for none
};

// Each mistake of the tutorials (sources start with org 100h unless they
// are about it).
const row rows[] = {
    // warnings: the source assembles, and does something else than meant
    {"org 100h\nmov ah, 2\nmov dl, 'x'\nint 21\nint 20h", 4, 5, false, "int 21 is int 15h (CD 15): did you mean 21h?",
     "write 21h"},
    {"org 100h\nint 20", 2, 5, false, "did you mean 20h?", "write 20h"},
    {"org 100h\nmov ah, 4Ch\nint 21h", 2, 1, false, "4Ch does nothing in tamrel: end with int 20h", "write int 20h"},
    {"org 100h\n  mov ax, 4C00h ; exit\n  int 21h", 2, 3, false, "end with int 20h", "write int 20h"},
    {"org 100h\nmov ah, 09h\nmov dx, msg\nint 21h\nint 20h\nmsg db 'Hello'", 4, 1, false,
     "none follows it: end the string with $", "add $"},
    {"org 100h\nmov ah, 9\nmov dx, msg\nint 21h\nint 20h\nmsg:\n  db \"Hi\", 13, 10 ; text", 4, 1, false, "up to a $",
     "add $"},
    {"org 100h\nmov ah, 9\nmov dx, [msg]\nint 21h\nint 20h\nmsg db 'Hi$'", 3, 9, false,
     "prints a trace line (MOV_X_P): write mov dx, msg", "write msg"},
    {"org 100h\nmov ax, [ t ]\nint 20h\nt: db 0", 2, 9, false, "(MOV_AX_P): write mov ax, t", "write t"},
    {"mov ah, 2\nint 20h", 1, 1, false, "no org 100h", "write org 100h"},
    {"org 100h\nmov dx, msg\nint 20h\nmsg db 'Hello$  ", 4, 8, true, "end it with ' on its line", "close with '"},
    {"org 100h\nmov dx, msg\nint 20h\nmsg db \"Hi$\r\n", 4, 8, true, "end it with \" on its line", "close with \""},
    // MASM's and TASM's words, with NASM's way
    {"org 100h\nmov dx, offset msg\nint 20h\nmsg db 'x$'", 2, 9, true, "`offset' is MASM's", "drop offset"},
    {"org 100h\nmov ax, word ptr [x]\nint 20h\nx: dw 0", 2, 14, true, "NASM writes the size alone", "drop ptr"},
    {".model small\nmov ah, 2\nint 20h", 1, 1, true, "write org 100h here", "write org 100h"},
    {"org 100h\n.model small\nint 20h", 2, 1, true, "`.model' is MASM's and TASM's", "delete .model"},
    {"org 100h\n.code\nint 20h", 2, 1, true, "`.code' is MASM's and TASM's, not NASM's", "delete .code"},
    {"org 100h\n.data\nx db 1\n.stack 100h\nint 20h", 2, 1, true, "`.data' is MASM's", "delete .data"},
    {"org 100h\nint 20h\n.STACK 100h", 3, 1, true, "`.STACK' is MASM's", "delete .stack"},
    {"org 100h\nint 20h\nend", 3, 1, true, "NASM needs no end", "delete end"},
    {"org 100h\nstart: int 20h\nend start", 3, 1, true, "NASM needs no end", "delete end"},
    {"org 100h\nassume cs:code, ds:code\nint 20h", 2, 1, true, "`assume' is MASM's", "delete assume"},
    {"org 100h\nmain proc\nint 20h\nmain endp", 2, 6, true, "a procedure is a label: write main:", "write main:"},
    {"org 100h\nmain:\nint 20h\nmain endp", 4, 6, true, "`endp' is MASM's", "delete endp"},
    {"org 100h\nmov ax, @data\nint 20h", 2, 9, true, "`@data' is MASM's and TASM's", "delete this line"},
    {"org 100h\nmov ds, ax\nint 20h", 2, 5, true, "mov ax, @data then mov ds, ax): delete this line",
     "delete this line"},
    {"org 100h\nx db 10 dup (0)", 2, 9, true, "write times 10 db 0", nullptr},
    {"org 100h\nlea dx, msg\nint 20h\nmsg db 'x$'", 2, 1, true, "write mov dx, msg", "write mov dx, msg"},
    {"org 100h\n lea si, [msg] ; the text\nint 20h\nmsg db 'x$'", 2, 2, true, "write mov si, [msg], which loads",
     "write mov si, [msg]"},
    {"org 100h\nlea bx, [msg]\nint 20h\nmsg db 'x$'", 2, 1, true, "write mov bx, msg", "write mov bx, msg"},
    // a letter meant as a character; a misspelt label
    {"org 100h\nmov ah, 2\nmov dl, A\nint 21h\nint 20h", 3, 9, true, "write 'A' for the character A", "write 'A'"},
    {"org 100h\nmov ah, 9\nmov dx, mesage\nint 21h\nint 20h\nmessage db 'x$'", 3, 9, true, "did you mean `message'?",
     "write message"},
    {"org 100h\nagain: nop\njmp short agian", 3, 11, true, "did you mean `again'?", "write again"},
    {"org 100h\nmain:\n.top: nop\njmp short .tpo", 4, 11, true, "did you mean `.top'?", "write .top"},
    {"org 100h\nmvo ax, bx\nint 20h", 2, 1, true, "Did you mean mov?", "write mov"},
    {"org 100h\nx: jpm x\nint 20h", 2, 4, true, "Did you mean jmp?", "write jmp"},
    // later processors' instructions and modes
    {"org 100h\npusha", 2, 1, true, "`pusha' is an instruction of processors after the 8086", nullptr},
    {"org 100h\npopa\nint 20h", 2, 1, true, "processors after the 8086", nullptr},
    {"org 100h\nleave", 2, 1, true, "processors after the 8086", nullptr},
    {"org 100h\nenter 4, 0", 2, 1, true, "processors after the 8086", nullptr},
    {"org 100h\ncpuid", 2, 1, true, "processors after the 8086", nullptr},
    {"org 100h\npusha:", 2, 1, true, "not a label", "write $pusha"},
    {"org 100h\nuse32\nint 20h", 2, 1, true, "a COM program is 16-bit code: write use16", "write use16"},
    {"org 100h\nbits 32\nint 20h", 2, 6, true, "write bits 16", "write 16"},
    {"org 100h\ncpu 386\nint 20h", 2, 5, true, "write cpu 8086", "write 8086"},
    // instructions tamrel does not run: the way without, and its lesson
    {"org 100h\nadd al, 1", 2, 1, true, "such as mov dl, 'B', or let the assembler work it out", nullptr},
    {"org 100h\ninc dl", 2, 1, true, "(lesson 2)", nullptr},
    {"org 100h\ncmp al, 'q'", 2, 1, true, "A choice is the key run as the function number", nullptr},
    {"org 100h\nx: je x", 2, 4, true, "(lesson 5)", nullptr},
    {"org 100h\nx: loop x", 2, 4, true, "A loop is jmp short back to its start (lesson 4)", nullptr},
    {"org 100h\ncall f\nf: nop", 2, 1, true, "Write the code in place of the call", nullptr},
    {"org 100h\nret", 2, 1, true, "An end is int 20h (lesson 1)", nullptr},
    {"org 100h\npush ax", 2, 1, true, "Keep a value in another register", nullptr},
    {"org 100h\nrep movsb", 2, 1, true, "function 09h (lesson 1)", nullptr},
    // forms NASM writes with an opcode tamrel lacks, and jumps
    {"org 100h\nxchg ax, sp\nint 20h", 2, 1, true, "write db 87h, 0C4h", "write db 87h, 0C4h"},
    {"org 100h\n  xchg di, ax ; swap\nint 20h", 2, 3, true, "write db 87h, 0F8h", "write db 87h, 0F8h"},
    {"org 100h\njmp near x\nx: int 20h", 2, 5, true, "write jmp short", "write short"},
    {"org 100h\n mov sp, 1234h ; top\nint 20h", 2, 2, true, "write mov sp, [value]", "write mov sp, [1234h]"},
    {"org 100h\nmov di, x + 2\nx: int 20h", 2, 1, true, "write mov di, [value]", "write mov di, [x + 2]"},
    // NASM's own forms that tamrel-asm refuses, with the one to write
    {"org 100h\ndb -'4', 1", 2, 4, true, "write -('4')", "write -('4')"},
    {"org 100h\nalign 8\nint 20h", 2, 1, true, "write times (8 - ($-$$) % 8) % 8 nop", "write times"},
    {"org 100h\nsection .data\nint 20h", 2, 9, true, "write section .text", "write .text"},
    {"org 100h\nstart\nint 20h", 2, 1, true, "needs a colon: `start:'", "write start:"},
    {"org 100h\neax: int 20h", 2, 1, true, "write $eax for a label", "write $eax"},
    {"org 100h\ndb ?", 2, 4, true, "write 0, the byte NASM gives it", "write 0"},
    {"org 100h\njmp 0x105\nnop\nnop\nint 20h", 2, 5, true, "write jmp short here", "write short"},
    {"org 100h\njmp x\nmov [bx+si+f],ax\ntimes 124 nop\nx:\nf equ 4", 2, 5, true, "write jmp short here",
     "write short"},
};

TEST(asm_teach, each_mistake_at_its_place_with_its_fix) {
    for (const row& r : rows) {
        const std::string src = r.src;
        const asm_out o = assemble(src);
        const asm_diag* d = nullptr;
        for (const asm_diag& x : o.diags)
            if (!d && x.message.find(r.says) != std::string::npos) d = &x;
        if (!d) {
            ADD_FAILURE() << src << "\nwants: " << r.says << "\n" << all(o);
            continue;
        }
        EXPECT_EQ(d->line, r.line) << src << "\n" << all(o);
        EXPECT_EQ(d->col, r.col) << src << "\n" << all(o);
        EXPECT_EQ(d->error, r.error) << src << "\n" << all(o);
        EXPECT_EQ(d->message.find_first_of("\t\n"), std::string::npos) << d->message;
        if (!r.error) {
            EXPECT_TRUE(o.ok() && !o.bytes.empty()) << src << "\n" << all(o);  // warnings keep the bytes
        }
        if (!r.fix) {
            EXPECT_TRUE(d->fixes.empty()) << src << "\n" << all(o);
            continue;
        }
        ASSERT_EQ(d->fixes.size(), 1u) << src << "\n" << all(o);
        const asm_fix& f = d->fixes[0];
        EXPECT_EQ(f.name, r.fix) << src << "\n" << all(o);
        EXPECT_EQ(f.name.find_first_of("\t\n"), std::string::npos);
        const std::string mended = applied(src, f);
        ASSERT_FALSE(mended.empty()) << src << "\n" << all(o);
        const asm_out m = assemble(mended);
        bool gone = true;
        for (const asm_diag& x : m.diags) gone = gone && x.message.find(r.says) == std::string::npos;
        EXPECT_TRUE(gone) << "the fix leaves its diagnostic:\n" << mended << "\n" << all(m);
        // the fix mends the whole source where the mistake was its only one
        int others = 0;
        for (const asm_diag& x : o.diags) others += &x != d && x.error;
        if (others == 0) {
            EXPECT_TRUE(m.ok()) << "after the fix:\n" << mended << "\n" << all(m);
        }
    }
}

// Every source of the table that assembles, as written (the warnings) or
// mended by its fix, gives NASM's bytes. Skipped where nasm is not
// installed.
TEST(asm_teach, what_assembles_gives_nasm_bytes) {
    if (std::system("nasm -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "nasm not found";
    int n = 0;
    for (const row& r : rows) {
        std::vector<std::string> srcs = {r.src};
        const asm_out o = assemble(r.src);
        for (const asm_diag& d : o.diags)
            for (const asm_fix& f : d.fixes) srcs.push_back(applied(r.src, f));
        for (const std::string& src : srcs) {
            const asm_out a = assemble(src);
            if (!a.ok()) continue;
            const std::string in = in_scratch("t.asm"), out = in_scratch("t.bin");
            write_file(in, src);
            std::filesystem::remove(out);
            ASSERT_EQ(std::system(("nasm -f bin -o '" + out + "' '" + in + "' 2>/dev/null").c_str()), 0) << src;
            EXPECT_EQ(slurp(out), std::string(a.bytes.begin(), a.bytes.end())) << src;
            ++n;
        }
    }
    EXPECT_GT(n, 40);
}

// Each way without an instruction ends with the lesson that shows it, and
// the course has that lesson.
TEST(asm_teach, ways_name_lessons_of_the_course) {
    const char* const words[] = {"loop", "jne", "cmp", "call", "ret", "push", "add", "xor", "movsb", "in"};
    for (const char* w : words) {
        const asm_out o = assemble(std::string("org 100h\n") + w + " ax");
        ASSERT_FALSE(o.diags.empty()) << w;
        const std::string& m = o.diags[0].message;
        const std::size_t at = m.rfind(" (lesson ");
        ASSERT_TRUE(at != std::string::npos && m.back() == ')') << m;
        const std::string n = m.substr(at + 9, m.size() - at - 10);
        bool found = false;
        for (const auto& e : std::filesystem::directory_iterator(COURSE_DIR)) {
            const std::string f = e.path().filename().string();
            found = found || (f.size() > 3 && f[2] == '-' && std::to_string(std::stoi(f.substr(0, 2))) == n &&
                              f.ends_with(".exercise.json"));
        }
        EXPECT_TRUE(found) << "no lesson " << n << " in the course, for " << w;
    }
}

// Sources mixed from the lines of the table, some cut short at a random
// byte: every fix's range lies in its source, ends after it starts, has a
// name, and gives a source that assembles again without failing.
TEST(asm_teach, fixes_stay_in_their_source) {
    std::vector<std::string> lines;
    for (const row& r : rows) {
        const std::string t = r.src;
        for (std::size_t at = 0; at <= t.size();) {
            const std::size_t nl = std::min(t.find('\n', at), t.size());
            lines.push_back(t.substr(at, nl - at));
            at = nl + 1;
        }
    }
    std::mt19937 rng(7);
    int fixes = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string src;
        const int n = 1 + static_cast<int>(rng() % 10);
        for (int k = 0; k < n; ++k) {
            std::string l = lines[rng() % lines.size()];
            if (rng() % 5 == 0 && !l.empty()) l.resize(rng() % l.size());
            src += l + (rng() % 8 ? "\n" : "\r\n");
        }
        const asm_out o = assemble(src);
        for (const asm_diag& d : o.diags) {
            EXPECT_EQ(d.message.find_first_of("\t\n"), std::string::npos) << d.message;
            for (const asm_fix& f : d.fixes) {
                ++fixes;
                EXPECT_FALSE(f.name.empty() || f.name.find_first_of("\t\n") != std::string::npos) << src;
                const std::size_t b = offset(src, f.line, f.col), e = offset(src, f.end_line, f.end_col);
                ASSERT_TRUE(b != std::string::npos && e != std::string::npos && b <= e) << src << "\n" << all(o);
                assemble(applied(src, f));
            }
        }
    }
    EXPECT_GT(fixes, 1000);
}

// A warning never changes the bytes: the source with a trap gives the
// same image as that source without the warning's cause would at the
// same addresses (int 21 is CD 15, mov dx, [msg] is 8B 16).
TEST(asm_teach, warnings_keep_the_bytes) {
    const asm_out a = assemble("org 100h\nint 21\nmov dx, [m]\nm: db 0");
    ASSERT_TRUE(a.ok()) << all(a);
    const std::vector<std::uint8_t> want = {0xCD, 0x15, 0x8B, 0x16, 0x06, 0x01, 0x00};
    EXPECT_EQ(a.bytes, want);
    EXPECT_EQ(a.diags.size(), 2u) << all(a);
}

// A line under times tells each of its warnings once, not at each repeat.
TEST(asm_teach, warnings_once_under_times) {
    const char* const srcs[] = {"org 100h\ntimes 3 mov [bx], ax", "org 100h\ntimes 4 mov dx, [m]\nm: db 0",
                                "org 100h\ntimes 2 int 21"};
    for (const char* src : srcs) {
        const asm_out o = assemble(src);
        EXPECT_TRUE(o.ok() && o.diags.size() == 1) << src << "\n" << all(o);
    }
}

// What is not a trap: a 09h string with its $ further on, int 21h, 4Ch
// put in AH and then replaced, a load of a number's address, the course's
// own sources.
TEST(asm_teach, no_warning_where_nothing_is_wrong) {
    const char* const fine[] = {
        "org 100h\nmov ah, 9\nmov dx, m\nint 21h\nint 20h\nm: db 'ab'\ndb 'c$'",
        "org 100h\nmov ah, 4Ch\nmov ah, 2\nint 21h\nint 20h",
        "org 100h\nmov ah, 4Ch\nmov al, 0\nx: int 21h\njmp short x",
        "org 100h\nmov ax, [2A2Ah]\nmov dx, [0021h]\nint 20h",
        "org 100h\nmov ah, 9\nmov dx, m\nxchg dx, bx\nint 21h\nint 20h\nm: db 'x'",
        "org 100h\nint 33\nint 0x21\nint 21h",
    };
    for (const char* src : fine) {
        const asm_out o = assemble(src);
        EXPECT_TRUE(o.ok() && o.diags.empty()) << src << "\n" << all(o);
    }
}

// The root cause first: an unclosed string, then the line that fails to
// define a label other lines use, then the rest in source order.
TEST(asm_teach, root_cause_first) {
    struct order {
        const char* src;
        int first_line;
        const char* first_says;
    };
    const order orders[] = {
        {"org 100h\nmov al, 300\nmov dx, msg\nint 20h\nmsg db 'Hello$", 5, "a string that is not closed"},
        {"org 100h\nmov al, 300\nmov ax, x\nx equ 1 +", 4, "a value is missing"},
        {"org 100h\nmov al, 300\nfrob\nmov bl, 999", 2, "does not fit in a byte"},
        {"org 100h\nmov al, 'x\nmov bl, 999\nq db \"a", 2, "a string that is not closed"},
    };
    for (const order& r : orders) {
        const asm_out o = assemble(r.src);
        ASSERT_FALSE(o.diags.empty()) << r.src;
        EXPECT_EQ(o.diags[0].line, r.first_line) << r.src << "\n" << all(o);
        EXPECT_NE(o.diags[0].message.find(r.first_says), std::string::npos) << r.src << "\n" << all(o);
    }
}

}  // namespace

// The words the editor marks as errors (the lists in asm/words.h, written
// into its highlighting) are errors to the assembler at their line, named
// (a later processor's instruction, MASM's word), never unknown symbols.
TEST(asm_teach, words_marked_in_the_editor_are_refused) {
    const auto refused = [](std::string_view before, std::string_view w, std::string_view after,
                            std::string_view says) {
        std::string src = "org 100h\n", quoted = "`";
        src.append(before).append(w).append(after).append("\nint 20h\nx: dw 1");
        quoted.append(w).append("' ");
        const asm_out o = assemble(src);
        bool found = false;
        for (const asm_diag& d : o.diags)
            found = found || (d.error && d.line == 2 && d.message.find(says) != d.message.npos &&
                              (w == "dup" || w.substr(0, 3) == "use" || d.message.find(quoted) != d.message.npos) &&
                              d.message.find("unknown symbol") == d.message.npos);
        EXPECT_TRUE(found) << src << "\n" << all(o);
    };
    for (std::string_view w : assembler::later_mnemonics) {
        const std::string_view says = w.substr(0, 3) == "use" ? "16-bit code" : "of processors after the 8086";
        refused("        ", w, " ax", says);
        refused("here    ", w, " ax", says);
    }
    // An operator in a line that uses it as MASM does.
    const struct {
        std::string_view before, word, after, says;
    } operators[] = {
        {"mov dx, ", "offset", " x", "is MASM's"},      {"mov ax, word ", "ptr", " [x]", "is MASM's"},
        {"db 10 ", "dup", " (0)", "does not take dup"}, {"mov al, ", "high", " x", "is MASM's"},
        {"mov al, ", "low", " x", "is MASM's"},         {"mov ax, ", "seg", " x", "cannot be an operand"},
    };
    ASSERT_EQ(std::size(operators), std::size(assembler::masm_operators));
    for (std::size_t i = 0; i < std::size(operators); ++i) {
        const auto& op = operators[i];
        ASSERT_EQ(op.word, assembler::masm_operators[i]);
        refused(op.before, op.word, op.after, op.says);
    }
    // A frame word first on its line, or after a name.
    for (std::string_view w : assembler::masm_frame) {
        const bool second = w == "proc" || w == "endp" || w == "ends";
        refused(second ? "main " : "", w, w == "end" ? " main" : w == "assume" ? " cs:code" : "", "is MASM's");
    }
}
