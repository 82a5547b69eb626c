/*
 * The printer interface reports no printers and accepts the calls of a job that never started.
 */
#include "platform/printing.h"

#include <gtest/gtest.h>

TEST(Printing, ThereAreNoPrintersAndNoJobs)
{
    int count = 5;
    printer_enum *e = printer_start_enum(&count);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(printer_get_name(e, 0), nullptr);
    printer_finish_enum(e);

    printer_job *job = printer_start_job("Default");
    EXPECT_EQ(job, nullptr);
    printer_job_data(job, "x", 1);
    printer_finish_job(job);
}
