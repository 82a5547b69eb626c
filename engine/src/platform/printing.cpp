/*
 * The printer interface without printers: every call reports that there is nothing to print to,
 * so the terminal's print-controller mode discards what it would have printed.
 */
#include "platform/printing.h"

printer_job *printer_start_job(const char *)
{
    return nullptr;
}

void printer_job_data(printer_job *, const void *, size_t) {}

void printer_finish_job(printer_job *) {}

printer_enum *printer_start_enum(int *count)
{
    *count = 0;
    return nullptr;
}

const char *printer_get_name(printer_enum *, int)
{
    return nullptr;
}

void printer_finish_enum(printer_enum *) {}
