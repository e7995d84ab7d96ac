// The two engines that run a loaded image from offset 0 until the scan
// reaches the image size (they return), meets an unsupported opcode (they
// write the report and return) or the run ends through end. Both give the
// same output, byte for byte, and leave the same registers.
#pragma once

// The reference: one instruction at a time, as the scan loop defines it.
void scan(int size);

// The default: each path from one event to the next translated once into
// a map of the register bytes, and output that repeats written in bulk.
void run(int size);

// The illegal-instruction report for the opcode at scan position pos.
void illegal(int pos);
