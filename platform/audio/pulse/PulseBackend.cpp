#include "platform/audio/pulse/PulseBackend.h"

#include "platform/audio/pulse/PulseLibrary.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <utility>

namespace audio::pulse {

namespace {

// How long a server may take to answer one step (connect, a query, the
// stream becoming ready).
constexpr std::chrono::milliseconds kAnswerLimit{2000};
// Peak values per second that the server sends for the record stream, each
// the peak of its 40 ms of sound: two or three per reading at the engine's
// pace of ten readings a second, so that none comes without one; each
// costs the reading thread a message of the server.
constexpr std::uint32_t kPeakRate = 25;
// A reading takes what the server sent since the one before, a message per
// turn of the loop; past this many turns the rest waits for the next one.
constexpr int kTurnsPerReading = 256;

// The library's entry points: the backend loads it before it makes
// anything that calls them.
const PulseApi& Pa() {
    return *LoadPulse(nullptr);
}

std::string PulseError(pa_context* context, const char* what) {
    return std::string(what) + ": " + Pa().strerror(Pa().context_errno(context));
}

// A main loop with a context on it, turned only by the thread that uses the
// connection (one thread at a time): no thread of its own wakes for each
// message of the server; what the server sends waits in the socket until
// the user's next call takes it. Connected by Connect.
class Connection {
public:
    Connection() = default;
    ~Connection() {
        if (m_context) {
            Pa().context_disconnect(m_context);
            Pa().context_unref(m_context);
        }
        if (m_loop)
            Pa().mainloop_free(m_loop);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects to the default server without starting one; false with
    // *error set when none answers in time.
    bool Connect(std::string* error) {
        m_loop = Pa().mainloop_new();
        if (!m_loop)
            return Fail(error, "the PulseAudio main loop could not be made");
        m_context = Pa().context_new(Pa().mainloop_get_api(m_loop), "Brisling");
        if (!m_context)
            return Fail(error, "the PulseAudio context could not be made");
        if (Pa().context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return Fail(error, PulseError(m_context, "no sound server"));
        const bool answered = WaitUntil([this] {
            const pa_context_state_t s = Pa().context_get_state(m_context);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        });
        if (Pa().context_get_state(m_context) != PA_CONTEXT_READY)
            return Fail(error, answered ? PulseError(m_context, "no sound server")
                                        : std::string("no sound server: it did not answer in time"));
        return true;
    }

    // The monitor source of the default sink; empty with *error set when
    // the server has no default sink.
    std::string DefaultSinkMonitor(std::string* error) {
        std::string sink;
        bool done = false;
        struct ServerQuery {
            std::string* sink;
            bool* done;
        } server{&sink, &done};
        Run(Pa().context_get_server_info(
                m_context,
                [](pa_context*, const pa_server_info* info, void* user) {
                    auto* q = static_cast<ServerQuery*>(user);
                    if (info && info->default_sink_name)
                        *q->sink = info->default_sink_name;
                    *q->done = true;
                },
                &server),
            done);
        if (sink.empty()) {
            Fail(error, "the sound server has no default output");
            return {};
        }
        std::string monitor;
        done = false;
        struct SinkQuery {
            std::string* monitor;
            bool* done;
        } sinkQuery{&monitor, &done};
        Run(Pa().context_get_sink_info_by_name(
                m_context, sink.c_str(),
                [](pa_context*, const pa_sink_info* info, int eol, void* user) {
                    auto* q = static_cast<SinkQuery*>(user);
                    if (eol == 0 && info && info->monitor_source_name)
                        *q->monitor = info->monitor_source_name;
                    if (eol != 0)
                        *q->done = true;
                },
                &sinkQuery),
            done);
        if (monitor.empty())
            Fail(error, "the default output \"" + sink + "\" has no monitor source");
        return monitor;
    }

    // Turns the loop until pred holds, the connection failed or the answer
    // limit passed; pred's value at the end.
    bool WaitUntil(const std::function<bool()>& pred) {
        using namespace std::chrono;
        const auto limit = steady_clock::now() + kAnswerLimit;
        while (!pred() && Alive()) {
            const auto left = duration_cast<microseconds>(limit - steady_clock::now()).count();
            if (left <= 0 || Pa().mainloop_prepare(m_loop, static_cast<int>(left)) < 0 ||
                Pa().mainloop_poll(m_loop) < 0 || Pa().mainloop_dispatch(m_loop) < 0)
                break;
        }
        return pred();
    }

    // Handles, without waiting, what the server sent since the last call.
    void TakeWhatCame() {
        for (int turn = 0; turn < kTurnsPerReading; ++turn)
            if (Pa().mainloop_iterate(m_loop, 0, nullptr) <= 0)
                break;
    }

    pa_context* Context() const { return m_context; }
    bool Alive() const { return PA_CONTEXT_IS_GOOD(Pa().context_get_state(m_context)); }

private:
    static bool Fail(std::string* error, std::string text) {
        if (error)
            *error = std::move(text);
        return false;
    }

    // Waits for an operation to report through done, then releases it.
    void Run(pa_operation* op, const bool& done) {
        if (!op)
            return;
        WaitUntil([&] { return done || Pa().operation_get_state(op) != PA_OPERATION_RUNNING; });
        if (Pa().operation_get_state(op) == PA_OPERATION_RUNNING)
            Pa().operation_cancel(op);
        Pa().operation_unref(op);
    }

    pa_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
};

// The peak of the monitor stream: the server sends one peak value per
// 1/kPeakRate s; a reading takes the largest the server sent since the
// previous reading (every sample played counts in one reading).
class PulseMeter : public OutputMeter {
public:
    explicit PulseMeter(std::unique_ptr<Connection> connection) : m_connection(std::move(connection)) {}
    ~PulseMeter() override {
        if (!m_stream)
            return;
        Pa().stream_set_read_callback(m_stream, nullptr, nullptr);
        Pa().stream_disconnect(m_stream);
        Pa().stream_unref(m_stream);
    }

    // Opens the record stream on the source; false with *error set when
    // the server refuses it.
    bool Open(const std::string& source, std::string* error) {
        pa_context* context = m_connection->Context();
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, kPeakRate, 1};
        m_stream = Pa().stream_new(context, "Brisling sound level", &spec, nullptr);
        if (!m_stream) {
            *error = PulseError(context, "the level stream could not be made");
            return false;
        }
        Pa().stream_set_read_callback(m_stream, &PulseMeter::OnRead, this);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = static_cast<std::uint32_t>(-1);
        attr.prebuf = static_cast<std::uint32_t>(-1);
        attr.minreq = static_cast<std::uint32_t>(-1);
        attr.fragsize = sizeof(float);
        // Never moved to another source: a stream on a microphone would
        // light the mouse with the wrong sound.
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_PEAK_DETECT |
                                                          PA_STREAM_ADJUST_LATENCY);
        if (Pa().stream_connect_record(m_stream, source.c_str(), &attr, flags) < 0) {
            *error = PulseError(context, "the level stream could not connect");
            return false;
        }
        m_connection->WaitUntil([this] {
            const pa_stream_state_t s = Pa().stream_get_state(m_stream);
            return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
        });
        if (Pa().stream_get_state(m_stream) != PA_STREAM_READY) {
            *error = PulseError(context, "the level stream did not start");
            return false;
        }
        return true;
    }

    std::optional<float> ReadPeak() override {
        m_connection->TakeWhatCame();
        // The server or the source went away.
        if (!m_connection->Alive() || !PA_STREAM_IS_GOOD(Pa().stream_get_state(m_stream)))
            return std::nullopt;
        return std::clamp(std::exchange(m_peak, 0.0f), 0.0f, 1.0f);
    }

private:
    static void OnRead(pa_stream* stream, std::size_t, void* user) {
        auto* self = static_cast<PulseMeter*>(user);
        const void* data = nullptr;
        std::size_t length = 0;
        while (Pa().stream_readable_size(stream) > 0) {
            if (Pa().stream_peek(stream, &data, &length) < 0)
                return;
            if (length == 0)
                return; // nothing yet
            if (data) {
                const auto* samples = static_cast<const float*>(data);
                for (std::size_t i = 0; i < length / sizeof(float); ++i)
                    if (std::isfinite(samples[i]))
                        self->m_peak = std::max(self->m_peak, std::fabs(samples[i]));
            }
            Pa().stream_drop(stream); // also drops a hole (data null)
        }
    }

    std::unique_ptr<Connection> m_connection;
    pa_stream* m_stream = nullptr;
    float m_peak = 0; // the largest since the last reading
};

class PulseBackend : public Backend {
public:
    const char* Name() const override { return "pulse"; }

    bool HasDefaultOutput() override {
        if (!LoadPulse(nullptr))
            return false;
        auto connection = std::make_unique<Connection>();
        std::string error;
        if (!connection->Connect(&error))
            return false;
        return !connection->DefaultSinkMonitor(&error).empty();
    }

    std::unique_ptr<OutputMeter> OpenDefaultOutput(std::string* error) override {
        std::string ignored;
        std::string& why = error ? *error : ignored;
        if (!LoadPulse(&why))
            return nullptr;
        auto connection = std::make_unique<Connection>();
        if (!connection->Connect(&why))
            return nullptr;
        const std::string monitor = connection->DefaultSinkMonitor(&why);
        if (monitor.empty())
            return nullptr;
        auto meter = std::make_unique<PulseMeter>(std::move(connection));
        if (!meter->Open(monitor, &why))
            return nullptr;
        return meter;
    }
};

} // namespace

std::shared_ptr<Backend> MakeBackend() {
    return std::make_shared<PulseBackend>();
}

} // namespace audio::pulse
