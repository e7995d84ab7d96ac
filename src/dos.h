// DOS services: the INT 21h console functions.
#pragma once

#include <cstddef>
#include <cstdint>

void msdos_api();

// The bytes function 09h writes for DX: from program offset DX up to the
// first "$" (or to the end of filebuf); none for DX below 0100h. Gives
// their number and sets p to the first.
std::size_t dos_string(unsigned dx, const std::uint8_t*& p);
