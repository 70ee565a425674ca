#pragma once

#include <cstdint>

// Elapsed time since the first reading of the run.
struct FileLogTime
{
    std::int64_t seconds = 0;
    std::int32_t microseconds = 0; // 0 to 999,999
};

// The clock of the file log: monotonic, with its origin at its first call.
FileLogTime fileLogClock();

// Records a failure of the file layer as one line of BaseLib.log:
// "<stamp> <ms>ms <source name>(<line>) <function>() <message> ".
// stamp is the calling source file's __TIMESTAMP__, sourcePath its __FILE__ (cut to the name),
// ms the millisecond part of the log clock. The message is the format expanded with its values
// and cut to 1023 characters; the format must be a literal, and names and paths go in as values.
// The first line of a run, and the first after a failed open, starts the file afresh.
// Answers 1, or 0 when the file cannot be opened and the line is lost.
int writeFileLog(const char *stamp, const char *sourcePath, int line, const char *function,
                 const char *format, ...) __attribute__((format(printf, 5, 6)));
