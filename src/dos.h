// DOS services: the INT 21h console functions.
#pragma once

void msdos_api();
