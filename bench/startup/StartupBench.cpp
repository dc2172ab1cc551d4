// Start-up as a person sees it, measured from outside the programs: the real
// Brisling and Wrenfold binaries are started as processes on sim devices of
// the demo line (res/sim-devices.json), each in its own folders, and timed
// from the exec to
//   - the first frame of the main window on the display, and
//   - the first frame that shows the whole page (its tiles and page),
// against the UI library's bare demo window (apps/dui-demo) started the same
// way, in interleaved rounds of the same run; the figures are medians.
//
// How the frames are seen: every program here runs on the GTK host, which
// writes a line to the file DUI_FRAME_LOG names when one of its windows maps
// and after each frame GDK paints for it (the frame clock's "after-paint"),
// stamped on CLOCK_MONOTONIC, with the number of controls the frame drew
// (shown, with a non-empty place in the client area). The demo window and
// the programs go through the same host code, so the reference pays what
// they pay. The log is read by polling; the stamps come from the programs,
// so the polling adds nothing to the figures.
//
// "The whole page" is what the main window shows once the start-up has
// settled: no new frame with another number of controls for kSettleNs. A
// first frame with fewer controls than that is a window that was shown
// blank or half built and filled in afterwards; a long time from the map
// to the first frame is a window that stays blank after it appears.
//
// The benchmark holds a connection to the display for its whole run. An X
// server that loses its last client resets itself (Xvfb compiles its keymap
// again and reloads its modules), and a program that connects during the
// reset waits for it: whichever start followed a quick exit paid tens of
// milliseconds for it, and the figures depended on the order of the starts.
// A desktop's server has its session's clients and never resets between
// two starts.
//
// Two starts of each program: a seeded program folder (it was made by an
// earlier start) and a very first start (no program folder: it is seeded).
// Both again while another process writes to the same disk (what a first
// start costs must not depend on what other programs left unwritten), and
// Wrenfold with a seeded folder on one device and on a hundred (its start
// must not grow with the devices it finds).
//
// Usage: bench_startup [rounds] (15 by default); it needs an X display
// (scripts/bench.sh runs it under Xvfb).
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kDefaultRounds = 15;
constexpr long long kSettleNs = 1'200'000'000; // no change for this long: settled
constexpr long long kLimitNs = 60'000'000'000; // a start that takes longer failed

long long NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct Program {
    const char* name;        // as printed
    const char* path;        // the binary
    const char* mainClass;   // its main window's class
    bool seeded;             // a program folder from an earlier start
    int devices = 0;         // 0: the demo line; else that many virtual devices
    bool diskWriter = false; // another process writes to the same disk meanwhile
};

// One start, in milliseconds from the exec.
struct Start {
    bool ok = false;
    double map = 0;        // the main window mapped
    double firstFrame = 0; // its first frame drawn
    double whole = 0;      // its first frame with the whole page
    bool firstWhole = false;
    int firstControls = 0, wholeControls = 0;
};

// `count` devices of the demo line, its six models in turn, each with a
// serial of its own.
std::string ManyDevices(int count) {
    static const char* const kModels[] = {
        R"("vid": "30FA", "pid": "1441", "product": "Zel_Qor-VX4", "kind": "mouse", "generation": 4)",
        R"("vid": "30FA", "pid": "2351", "product": "Zel_Qor-LT1", "kind": "keyboard", "reportWord": 256, "generation": 4)",
        R"("vid": "30FA", "pid": "3031", "product": "Zel_Qor-MAT1", "kind": "pad", "reportWord": 1, "generation": 4)",
        R"("vid": "30FA", "pid": "1442", "product": "Zel_Qor-VX2", "kind": "mouse", "generation": 0)",
        R"("vid": "30FA", "pid": "1442", "product": "Zel_Qor-VX2", "kind": "mouse", "generation": 3)",
        R"("vid": "30FA", "pid": "1440", "product": "Zel_Qor-VX0", "kind": "mouse", "generation": 0)",
    };
    std::string json = "{\"devices\": [\n";
    for (int i = 0; i < count; ++i)
        json += std::string(i ? ",\n" : "") + "{" + kModels[i % 6] + ", \"serial\": \"BENCH-" +
                std::to_string(i) + "\"}";
    return json + "\n]}\n";
}

// The folders of one start (a fresh set, or the same set again for a
// seeded program folder).
class Folders : public benchprocess::Folders {
public:
    explicit Folders(int devices = 0)
        : benchprocess::Folders("bench-startup", devices == 0 ? std::string() : ManyDevices(devices)) {}
    fs::path log() const { return root() / "frames.log"; }
};

// Another process that writes to the disk of the temporary folder for as
// long as it lives: a file rewritten in 1 MiB pieces, never flushed, so
// that the disk always holds data that other programs left unwritten.
class DiskWriter {
public:
    DiskWriter() {
        m_file = fs::temp_directory_path() / ("bench-startup-writer-" + std::to_string(::getpid()));
        m_pid = ::fork();
        if (m_pid == 0) {
            std::vector<char> piece(1 << 20, 'x');
            for (;;) {
                const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                if (fd < 0)
                    ::_exit(1);
                for (int i = 0; i < 256; ++i)
                    if (::write(fd, piece.data(), piece.size()) < 0)
                        ::_exit(1);
                ::close(fd);
            }
        }
    }
    ~DiskWriter() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::error_code ec;
        fs::remove(m_file, ec);
    }
    DiskWriter(const DiskWriter&) = delete;
    DiskWriter& operator=(const DiskWriter&) = delete;

private:
    fs::path m_file;
    pid_t m_pid = -1;
};

struct Frame {
    long long ns = 0;
    int controls = 0;
};

// Reads the lines the program added to its frame log since the last call.
class LogReader {
public:
    explicit LogReader(fs::path path) : m_path(std::move(path)) {}
    void Poll(const std::string& mainClass, std::optional<long long>& map, std::vector<Frame>& frames) {
        std::ifstream in(m_path, std::ios::binary);
        if (!in)
            return;
        in.seekg(static_cast<std::streamoff>(m_offset));
        std::string line;
        while (std::getline(in, line)) {
            if (in.eof())
                break; // a line still being written: read it next time
            m_offset += line.size() + 1;
            std::istringstream fields(line);
            long long ns = 0;
            std::string what, cls;
            int controls = 0;
            fields >> ns >> what >> cls >> controls;
            if (cls != mainClass)
                continue;
            if (what == "map" && !map)
                map = ns;
            else if (what == "frame")
                frames.push_back({ns, controls});
        }
    }

private:
    fs::path m_path;
    std::size_t m_offset = 0;
};

Start Run(const Program& program, const Folders& folders) {
    std::optional<DiskWriter> writer;
    if (program.diskWriter)
        writer.emplace();
    Start start;
    std::error_code ec;
    fs::remove(folders.log(), ec);
    const long long t0 = NowNs();
    const pid_t pid = benchprocess::Spawn(program.path, folders.Environment({{"DUI_FRAME_LOG", folders.log().string()}}),
                                          folders.root());
    if (pid < 0)
        return start;
    LogReader reader(folders.log());
    std::optional<long long> map;
    std::vector<Frame> frames;
    long long lastChange = 0;
    std::size_t seen = 0;
    int status = 0;
    while (NowNs() - t0 < kLimitNs) {
        std::this_thread::sleep_for(3ms);
        reader.Poll(program.mainClass, map, frames);
        for (; seen < frames.size(); ++seen)
            if (seen == 0 || frames[seen].controls != frames[seen - 1].controls)
                lastChange = frames[seen].ns;
        if (!frames.empty() && NowNs() - lastChange > kSettleNs)
            break;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "bench_startup: %s ended during its start\n", program.name);
            return start;
        }
    }
    benchprocess::End(pid);
    if (frames.empty()) {
        std::fprintf(stderr, "bench_startup: %s drew no frame (folder %s)\n", program.name,
                     folders.root().c_str());
        return start;
    }
    const auto ms = [t0](long long ns) { return static_cast<double>(ns - t0) / 1e6; };
    const int whole = frames.back().controls;
    start.ok = true;
    start.firstFrame = ms(frames.front().ns);
    start.map = map ? ms(*map) : start.firstFrame;
    start.firstControls = frames.front().controls;
    start.wholeControls = whole;
    start.firstWhole = frames.front().controls == whole;
    for (const Frame& f : frames)
        if (f.controls == whole) {
            start.whole = ms(f.ns);
            break;
        }
    return start;
}

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Series {
    std::vector<double> map, firstFrame, whole, mapToWhole;
    int rounds = 0, firstWhole = 0, failed = 0;
    int firstControls = 0, wholeControls = 0;
    void Add(const Start& s) {
        ++rounds;
        if (!s.ok) {
            ++failed;
            return;
        }
        map.push_back(s.map);
        firstFrame.push_back(s.firstFrame);
        whole.push_back(s.whole);
        mapToWhole.push_back(std::max(0.0, s.whole - s.map));
        firstWhole += s.firstWhole ? 1 : 0;
        firstControls = s.firstControls;
        wholeControls = s.wholeControls;
    }
};

constexpr double kBlankAim = 1.5;
// A first start against a seeded one, in demo windows.
constexpr double kFirstStartAim = 0.15;
// Wrenfold's start on a hundred devices against its start on one.
constexpr double kDevicesAim = 1.1;

const char* Met(bool met) {
    return met ? "met" : "missed";
}

void PrintProgram(const char* name, const char* start, const Series& s, const Series& demo, double aim) {
    const double demoMs = Median(demo.firstFrame);
    const double first = Median(s.firstFrame), whole = Median(s.whole), gap = Median(s.mapToWhole);
    std::printf("%s first paint, %s: %.2f x demo window (%.1f ms) | aim <= %.1f x | reference demo window "
                "%.1f ms | %s\n",
                name, start, first / demoMs, first, aim, demoMs, Met(first / demoMs <= aim && s.failed == 0));
    std::printf("%s every tile and page drawn, %s: %.2f x demo window (%.1f ms) | aim <= %.1f x | reference "
                "demo window %.1f ms | %s\n",
                name, start, whole / demoMs, whole, aim, demoMs, Met(whole / demoMs <= aim && s.failed == 0));
    // Between the map and the first frame a window shows nothing: the demo
    // window's gap (the server's round trip and one frame) is what cannot
    // be avoided.
    const double demoGap = Median(demo.mapToWhole);
    std::printf(
        "%s map to whole page drawn, %s: %.1f ms, first frame whole in %d of %d starts (%d of %d "
        "controls) | aim every first frame whole, map to whole <= %.1f x the demo's map to first frame "
        "| reference demo window %.1f ms, %d of %d | %s\n",
        name, start, gap, s.firstWhole, s.rounds, s.firstControls, s.wholeControls, kBlankAim, demoGap,
        demo.firstWhole, demo.rounds,
        Met(s.firstWhole == s.rounds && s.failed == 0 && gap <= kBlankAim * demoGap));
    if (s.failed)
        std::printf("%s, %s: %d of %d starts failed\n", name, start, s.failed, s.rounds);
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::printf("bench_startup: no X display; run it under xvfb-run\n");
        return 0;
    }
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr), &XCloseDisplay);
    if (!display) {
        std::printf("bench_startup: cannot open the display %s\n", std::getenv("DISPLAY"));
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    const Program demo{"demo window", DEMO_PATH, "DuiDemoWnd", true};
    const Program programs[] = {
        {"Brisling", BRISLING_PATH, "K317MainWnd", true},
        {"Brisling", BRISLING_PATH, "K317MainWnd", false},
        {"Wrenfold", WRENFOLD_PATH, "MainWnd", true},
        {"Wrenfold", WRENFOLD_PATH, "MainWnd", false},
        {"Brisling", BRISLING_PATH, "K317MainWnd", true, 0, true},
        {"Brisling", BRISLING_PATH, "K317MainWnd", false, 0, true},
        {"Wrenfold", WRENFOLD_PATH, "MainWnd", true, 0, true},
        {"Wrenfold", WRENFOLD_PATH, "MainWnd", false, 0, true},
        {"Wrenfold", WRENFOLD_PATH, "MainWnd", true, 1},
        {"Wrenfold", WRENFOLD_PATH, "MainWnd", true, 100},
    };
    constexpr int kCases = 10;
    constexpr int kAtRest = 4; // the first four: nothing else writes to the disk
    // The seeded folders are made by a first start that is not counted; it
    // also warms the caches of every binary.
    Folders demoFolders;
    Folders seededBrisling, seededWrenfold, oneDevice(1), hundredDevices(100);
    Run(demo, demoFolders);
    Run(programs[0], seededBrisling);
    Run(programs[2], seededWrenfold);
    Run(programs[8], oneDevice);
    Run(programs[9], hundredDevices);
    const auto seededFolders = [&](const Program& p) -> const Folders& {
        if (p.devices == 1)
            return oneDevice;
        if (p.devices == 100)
            return hundredDevices;
        return std::strcmp(p.name, "Brisling") == 0 ? seededBrisling : seededWrenfold;
    };

    Series demoSeries;
    Series series[kCases];
    // Each round runs its starts in an order of its own: a start that always
    // followed the same other one would pay (or be spared) what that one
    // left behind, such as a first start right after the seeded start of
    // the same binary. The order is drawn from a fixed seed, so two runs
    // of the bench start the same sequence.
    std::mt19937 shuffler(20261215);
    std::vector<int> order{-1}; // -1: the demo window
    for (int c = 0; c < kCases; ++c)
        order.push_back(c);
    for (int round = 0; round < rounds; ++round) {
        std::shuffle(order.begin(), order.end(), shuffler);
        for (const int c : order) {
            if (c < 0) {
                demoSeries.Add(Run(demo, demoFolders));
                continue;
            }
            const Program& p = programs[c];
            if (p.seeded) {
                series[c].Add(Run(p, seededFolders(p)));
            } else {
                Folders fresh;
                series[c].Add(Run(p, fresh));
            }
        }
    }
    std::printf("start-up from outside: %d interleaved rounds, medians; load average %s\n", rounds,
                benchprocess::LoadAverage().c_str());
    std::printf("demo window: map %.1f ms, first frame %.1f ms (%d controls)\n", Median(demoSeries.map),
                Median(demoSeries.firstFrame), demoSeries.wholeControls);
    for (int c = 0; c < kAtRest; ++c)
        PrintProgram(programs[c].name, programs[c].seeded ? "seeded folder" : "first start", series[c],
                     demoSeries, programs[c].seeded ? 1.2 : 1.3);
    // A first start against a seeded one of the same program and condition,
    // both as ratios to the demo window at rest.
    const double demoMs = Median(demoSeries.firstFrame);
    for (int c = 0; c + 1 < 8; c += 2) {
        const Series& seeded = series[c];
        const Series& first = series[c + 1];
        const double seededRatio = Median(seeded.firstFrame) / demoMs;
        const double firstRatio = Median(first.firstFrame) / demoMs;
        const char* condition = programs[c].diskWriter ? "another process writing to the disk" : "at rest";
        std::printf(
            "%s first start, %s: first paint %.2f x demo window, %.2f above the seeded start | aim "
            "<= %.2f above | reference seeded start %.2f x demo window (%.1f ms), demo window %.1f ms "
            "| %s\n",
            programs[c].name, condition, firstRatio, firstRatio - seededRatio, kFirstStartAim, seededRatio,
            Median(seeded.firstFrame), demoMs,
            Met(firstRatio - seededRatio <= kFirstStartAim && seeded.failed == 0 && first.failed == 0));
        const double gap = Median(first.mapToWhole);
        std::printf("%s first start, %s: map to whole page drawn %.1f ms | reference seeded start %.1f ms\n",
                    programs[c].name, condition, gap, Median(seeded.mapToWhole));
    }
    const Series& one = series[8];
    const Series& hundred = series[9];
    const double growth = Median(hundred.firstFrame) / Median(one.firstFrame);
    std::printf("Wrenfold start with 100 devices, seeded folder: first paint %.2f x its start with 1 device "
                "(%.1f ms) | aim <= %.1f x | reference 1 device %.1f ms | %s\n",
                growth, Median(hundred.firstFrame), kDevicesAim, Median(one.firstFrame),
                Met(growth <= kDevicesAim && one.failed == 0 && hundred.failed == 0));
    const double growthWhole = Median(hundred.whole) / Median(one.whole);
    std::printf("Wrenfold start with 100 devices, seeded folder: every tile and page drawn %.2f x its start "
                "with 1 device (%.1f ms) | aim <= %.1f x | reference 1 device %.1f ms | %s\n",
                growthWhole, Median(hundred.whole), kDevicesAim, Median(one.whole),
                Met(growthWhole <= kDevicesAim && one.failed == 0 && hundred.failed == 0));
    for (int c = 4; c < kCases; ++c)
        if (series[c].failed)
            std::printf("%s, case %d: %d of %d starts failed\n", programs[c].name, c, series[c].failed,
                        series[c].rounds);
    return 0;
}
