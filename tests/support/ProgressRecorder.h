#pragma once

#include "Progress.h"

#include <string>
#include <vector>

// Records every report of the process-wide progress sink while it lives, and removes
// the sink (with the enable flag set again) when it goes.
class ProgressRecorder
{
public:
    struct Report
    {
        int value;
        unsigned task;
        std::wstring text1;
    };

    ProgressRecorder()
    {
        progressEnabled = true;
        installProgressSink([this](int value, unsigned task, const std::wstring &text1, const std::wstring &,
                                   const std::wstring &) { reports.push_back({value, task, text1}); });
    }
    ~ProgressRecorder()
    {
        installProgressSink(nullptr);
        progressEnabled = true;
    }
    ProgressRecorder(const ProgressRecorder &) = delete;
    ProgressRecorder &operator=(const ProgressRecorder &) = delete;

    std::vector<int> values() const
    {
        std::vector<int> out;
        for (const Report &r : reports)
            out.push_back(r.value);
        return out;
    }

    std::vector<Report> reports;
};
