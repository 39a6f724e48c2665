// Runs two commands alternately, each RUNS times, with standard output to a
// file, and prints for each the median wall time in microseconds and the
// median peak resident memory in KiB (what GNU time's %M reports), one line a
// command: "MICROSECONDS KIB". Started with posix_spawn, so that the launcher
// adds little of its own to processes of a few milliseconds.
//
//   quorvel_run_alternately RUNS OUTPUT COMMAND... -- COMMAND...

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double micros = 0;
    long peakKib = 0;
};

bool runOnce(std::vector<char*>& command, const char* output, Run& run)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int failed = posix_spawnp(&child, command[0], &actions, nullptr, command.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::cerr << "cannot start " << command[0] << ": " << std::strerror(failed) << '\n';
        return false;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return false;
    run.micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    run.peakKib = usage.ru_maxrss;
    return true;
}

template <class T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::cerr << "Usage: quorvel_run_alternately RUNS OUTPUT COMMAND... -- COMMAND...\n";
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const char* output = argv[2];
    std::vector<char*> commands[2];
    int which = 0;
    for (int i = 3; i < argc; ++i) {
        if (which == 0 && std::strcmp(argv[i], "--") == 0)
            which = 1;
        else
            commands[which].push_back(argv[i]);
    }
    if (commands[0].empty() || commands[1].empty()) {
        std::cerr << "quorvel_run_alternately: two commands, split by --, are needed\n";
        return 2;
    }
    for (auto& command : commands)
        command.push_back(nullptr);

    std::vector<Run> results[2];
    Run run;
    for (auto& command : commands) // once each first, to warm the page cache
        if (!runOnce(command, output, run))
            return 1;
    for (int i = 0; i < runs; ++i)
        for (int c = 0; c < 2; ++c) {
            if (!runOnce(commands[c], output, run))
                return 1;
            results[c].push_back(run);
        }
    for (const auto& result : results) {
        std::vector<double> micros;
        std::vector<long> peaks;
        for (const Run& r : result) {
            micros.push_back(r.micros);
            peaks.push_back(r.peakKib);
        }
        std::cout << median(micros) << ' ' << median(peaks) << '\n';
    }
    return 0;
}
