#include "BenchSupport.h"
#include "FixtureFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

// The thumbnailer on the 1,000,000-triangle bench sphere as binary STL at 256 px, against
// f3d's picture of the same file at the same size (run the benchmark under xvfb-run, as f3d
// needs a display): the two programs are run by turns, and the medians of their wall times
// are reported with the thumbnailer's peak resident memory, which should stay within the
// file's size and 64 MiB (its binary form is read once and not copied).
namespace {

struct ChildRun
{
    bool succeeded = false;
    double seconds = 0;
    double peakMiB = 0;
};

// The program run to its end with its output discarded, timed from start to exit.
ChildRun runChild(const std::vector<std::string> &command)
{
    std::vector<char *> arguments;
    for (const std::string &argument : command)
        arguments.push_back(const_cast<char *>(argument.c_str()));
    arguments.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(arguments[0], arguments.data());
        _exit(127);
    }
    ChildRun run;
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_ThumbnailerAgainstF3d(benchmark::State &state)
{
    static QTemporaryDir folder;
    const QString sphere = folder.filePath(QStringLiteral("sphere.stl"));
    if (!QFileInfo::exists(sphere) && !writeFile(sphere, sphereStlFor(1000000))) {
        state.SkipWithError("cannot write the sphere");
        return;
    }
    const std::string f3d = QStandardPaths::findExecutable(QStringLiteral("f3d")).toStdString();
    if (f3d.empty()) {
        state.SkipWithError("f3d is not installed (apt-get install f3d: the peer is for this benchmark only)");
        return;
    }
    const std::string input = sphere.toStdString();
    const std::string ours = folder.filePath(QStringLiteral("ours.png")).toStdString();
    const std::string theirs = folder.filePath(QStringLiteral("f3d.png")).toStdString();
    std::vector<double> oursSeconds, theirsSeconds;
    double peakMiB = 0;
    for (auto _ : state) {
        const ChildRun thumbnail = runChild({VELMORA_THUMBNAILER, "-s", "256", input, ours});
        const ChildRun peer = runChild({f3d, "--output", theirs, "--resolution", "256,256", input});
        if (!thumbnail.succeeded || !peer.succeeded) {
            state.SkipWithError(thumbnail.succeeded ? "f3d failed (run under xvfb-run)" : "the thumbnailer failed");
            return;
        }
        oursSeconds.push_back(thumbnail.seconds);
        theirsSeconds.push_back(peer.seconds);
        peakMiB = std::max(peakMiB, thumbnail.peakMiB);
    }
    state.counters["thumbnailer_median_s"] = median(oursSeconds);
    state.counters["f3d_median_s"] = median(theirsSeconds);
    state.counters["thumbnailer_peak_MiB"] = peakMiB;
    state.counters["file_MiB"] = double(QFileInfo(sphere).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ThumbnailerAgainstF3d)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
