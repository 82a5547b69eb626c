/*
 * The peer's figure beside ours (scrollback_memory_bench.cpp), in the same run: tmux, run as a
 * program, fed the same lines in a pane of the same size with the same history limit. Its
 * server's resident growth from an empty history to the end is divided by the history it
 * reports holding. Skipped where tmux is not installed.
 */
#include "scrollback_texts.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace scrollback_texts;
using namespace std::chrono_literals;

/* A command's standard output without its last newline. */
std::string output(const std::string &command)
{
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, pipe))
            out += buf;
        pclose(pipe);
    }
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

void writeFile(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

/* A tmux server of its own in a fresh folder, whose one pane waits for a line, then prints the
 * text `passes` times and leaves a mark. */
class TmuxServer {
public:
    TmuxServer(const std::string &text, int passes, int history)
    {
        char name[] = "/tmp/kestrune-tmux-XXXXXX";
        if (!mkdtemp(name)) {
            perror("mkdtemp");
            abort();
        }
        dir_ = name;
        writeFile(dir_ / "text", text);
        writeFile(dir_ / "conf", "set -g history-limit " + std::to_string(history) + "\nset -g status off\n");
        const std::string at = dir_.string();
        writeFile(dir_ / "pane.sh", "read go\nfor i in $(seq " + std::to_string(passes) + "); do cat " + at +
                                        "/text; done\ntouch " + at + "/done\nexec sleep 1000000\n");
        tmux("-f " + (dir_ / "conf").string() + " new-session -d -x " + std::to_string(kCols) + " -y " +
             std::to_string(kRows) + " 'sh " + (dir_ / "pane.sh").string() + "'");
        statm_ = "/proc/" + tmux("display-message -p '#{pid}'") + "/statm";
    }
    ~TmuxServer()
    {
        tmux("kill-server");
        std::filesystem::remove_all(dir_);
    }

    double resident() const { return residentBytes(statm_); }
    int history() { return atoi(tmux("display-message -p '#{history_size}'").c_str()); }
    void start() { tmux("send-keys Enter"); }

    /* Until the pane has printed everything and the server has taken it all in; false if the
     * pane has not finished within ten minutes. */
    bool waitForTheEnd()
    {
        const auto deadline = std::chrono::steady_clock::now() + 10min;
        while (!std::filesystem::exists(dir_ / "done")) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(50ms);
        }
        for (int last = -1, still = 0; still < 5; std::this_thread::sleep_for(100ms)) {
            const int now = history();
            still = now == last ? still + 1 : 0;
            last = now;
        }
        return true;
    }

private:
    std::filesystem::path dir_;
    std::string statm_;

    std::string tmux(const std::string &args)
    {
        return output("env -u TMUX tmux -S " + (dir_ / "socket").string() + " " + args);
    }
};

void BM_TmuxHistoryBytesPerLine(benchmark::State &state, const Text &kind)
{
    if (output("command -v tmux").empty()) {
        state.SkipWithError("tmux is not installed");
        return;
    }
    const int kept = int(state.range(0));
    const int passes = int(state.range(1) / kept);
    const std::string text = fillingText(kind, kept);
    double before = 0, after = 0;
    int stored = 0;
    for (auto _ : state) {
        TmuxServer server(text, passes, kept);
        std::this_thread::sleep_for(300ms); /* the pane's shell has started */
        before = server.resident();
        server.start();
        if (!server.waitForTheEnd()) {
            state.SkipWithError("tmux did not take in the text");
            return;
        }
        after = server.resident();
        stored = server.history();
    }
    state.counters["stored_lines"] = stored;
    state.counters["resident_per_line"] = (after - before) / stored;
}

BENCHMARK_CAPTURE(BM_TmuxHistoryBytesPerLine, plain, kPlain)->Apply(storeSizes)->UseRealTime();
BENCHMARK_CAPTURE(BM_TmuxHistoryBytesPerLine, coloured, kColoured)->Apply(storeSizes)->UseRealTime();

} // namespace
