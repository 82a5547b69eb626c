/*
 * The data of one single-byte code page: its decode table and its encode index.
 * The tables themselves are generated into sbcs_tables.cpp; sbcs.cpp reads and writes with them.
 */
#pragma once

#include "charset/charset.h"

#include <cstdint>

struct sbcs_data {
    uint16_t decode[256];  /* byte -> code point; 0xFFFF where the page leaves the byte undefined */
    uint8_t encode[256];   /* the defined bytes, sorted by the code point they decode to */
    int nvalid;            /* entries used in encode */
};

/* Charset identifiers 1..CS_DEC_MCS are the single-byte pages, in that order. */
constexpr int SBCS_PAGE_COUNT = CS_DEC_MCS;
extern const sbcs_data sbcs_pages[SBCS_PAGE_COUNT];
