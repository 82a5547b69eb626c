/*
 * The printer interface the terminal's print-controller sequences call. This engine has no
 * printers: no job can be started and the list of printers is empty.
 */
#pragma once

#include <cstddef>

struct printer_job;
struct printer_enum;

printer_job *printer_start_job(const char *name);
void printer_job_data(printer_job *job, const void *data, size_t len);
void printer_finish_job(printer_job *job);

printer_enum *printer_start_enum(int *count);
const char *printer_get_name(printer_enum *e, int index);
void printer_finish_enum(printer_enum *e);
