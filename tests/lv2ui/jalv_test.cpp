// Debian's jalv.gtk3 runs the bundle on a private jackd with the dummy driver, in the X server: the
// embedded editor looks as the VST2 editor, and a real drag on FREQ shifts the audio that the
// plug-in processes (this test is the JACK client that feeds it a tone and records its output).
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/lv2ui/UiFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Poll.h"

namespace lv2ui_test {
namespace {

using namespace std::chrono_literals;

constexpr double kRate = 48000.0;
constexpr double kToneHz = 1000.0;
constexpr const char* kJalvName = "kelto-jalv";

using child_process::ChildProcess;
using testing_support::pollUntil;

// How far from the expected frequency the strongest one heard may be (the search steps by 2 Hz).
constexpr double kHeardTolerance = 4.0;

// The test's own JACK client: a steady tone on its output, the plug-in's left output recorded (the
// last minute of it, round and round).
class ToneClient {
public:
    ~ToneClient() {
        if (client) jack_client_close(client);
    }
    bool open(const std::string& server) {
        // Each try before the server is up would print JACK's complaint.
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        pollUntil(
            [&] {
                jack_status_t status;
                client = jack_client_open("kelto-test", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                          &status, server.c_str());
                return client != nullptr;
            },
            50ms);
        if (!client) return false;
        tone = jack_port_register(client, "tone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        heard = jack_port_register(client, "heard", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        midi = jack_port_register(client, "midi", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        recording.assign(static_cast<size_t>(kRate) * 60, 0.0f);
        jack_set_process_callback(client, &ToneClient::process, this);
        return tone && heard && midi && jack_get_sample_rate(client) == static_cast<jack_nframes_t>(kRate) &&
               jack_activate(client) == 0;
    }
    bool connect(const std::string& from, const std::string& to) { return jack_connect(client, from.c_str(), to.c_str()) == 0; }
    std::string toneName() const { return jack_port_name(tone); }
    std::string heardName() const { return jack_port_name(heard); }
    std::string midiName() const { return jack_port_name(midi); }
    // A control change on MIDI channel 1, sent at the start of the next cycle.
    void sendControlChange(uint8_t controller, uint8_t value) {
        pendingControl.store(0x10000u | (static_cast<uint32_t>(controller) << 8) | value, std::memory_order_release);
    }
    bool hasPort(const std::string& name) const { return jack_port_by_name(client, name.c_str()) != nullptr; }
    size_t framesHeard() const { return written.load(std::memory_order_acquire); }
    // The last `count` frames heard (at most the recording's length).
    std::vector<float> lastFrames(size_t count) const {
        const size_t end = framesHeard();
        if (end < count || count > recording.size()) return {};
        std::vector<float> frames(count);
        for (size_t i = 0; i < count; ++i) frames[i] = recording[(end - count + i) % recording.size()];
        return frames;
    }

private:
    // JACK's process thread: only the preallocated recording and one atomic count.
    static int process(jack_nframes_t frames, void* self) {
        auto* me = static_cast<ToneClient*>(self);
        auto* out = static_cast<float*>(jack_port_get_buffer(me->tone, frames));
        const auto* in = static_cast<const float*>(jack_port_get_buffer(me->heard, frames));
        for (jack_nframes_t i = 0; i < frames; ++i) {
            out[i] = static_cast<float>(0.5 * std::sin(me->phase));
            me->phase += 2.0 * std::numbers::pi * kToneHz / kRate;
            if (me->phase > 2.0 * std::numbers::pi) me->phase -= 2.0 * std::numbers::pi;
        }
        void* events = jack_port_get_buffer(me->midi, frames);
        jack_midi_clear_buffer(events);
        const uint32_t control = me->pendingControl.exchange(0, std::memory_order_acq_rel);
        if (control) {
            const jack_midi_data_t message[3] = {0xB0, static_cast<jack_midi_data_t>((control >> 8) & 0x7F),
                                                 static_cast<jack_midi_data_t>(control & 0x7F)};
            jack_midi_event_write(events, 0, message, sizeof message);
        }
        const size_t at = me->written.load(std::memory_order_relaxed);
        const size_t length = me->recording.size();
        for (jack_nframes_t i = 0; i < frames; ++i) me->recording[(at + i) % length] = in[i];
        me->written.store(at + frames, std::memory_order_release);
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* tone = nullptr;
    jack_port_t* heard = nullptr;
    jack_port_t* midi = nullptr;
    std::atomic<uint32_t> pendingControl{0};  // 0x10000 | controller << 8 | value; 0: none
    double phase = 0.0;
    std::vector<float> recording;
    std::atomic<size_t> written{0};  // frames heard since the start, the recording's write position modulo its length
};

// The strongest frequency of a Hann-windowed stretch between `low` and `high`, in 2 Hz steps.
double strongestFrequency(const std::vector<float>& x, double low, double high) {
    double best = 0.0, bestPower = -1.0;
    const size_t n = x.size();
    for (double f = low; f <= high; f += 2.0) {
        double re = 0.0, im = 0.0;
        const double step = 2.0 * std::numbers::pi * f / kRate;
        for (size_t i = 0; i < n; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
            re += w * x[i] * std::cos(step * static_cast<double>(i));
            im += w * x[i] * std::sin(step * static_cast<double>(i));
        }
        const double power = re * re + im * im;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

double rms(const std::vector<float>& x) {
    double sum = 0.0;
    for (float v : x) sum += static_cast<double>(v) * v;
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

class Jalv : public Lv2UiTest {
protected:
    void SetUp() override {
        Lv2UiTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ownParent = parent;
        char pattern[] = "/tmp/kelto-jalv-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        folder = made;
        server = "kelto-test-" + std::to_string(getpid());
    }
    void TearDown() override {
        jalv.stop();
        tones.reset();
        jackd.stop();
        parent = ownParent;  // the fixture destroys its own window, never jalv's
        Lv2UiTest::TearDown();
    }
    // jalv idles the editor itself: the test only gives it time.
    void idle(int rounds = 1) override {
        if (parent != ownParent) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20 * rounds));
            return;
        }
        Lv2UiTest::idle(rounds);
    }

    // A mapped window of the editor's size (at `scale`) without children under `window`: the
    // editor's own. jalv makes and destroys windows meanwhile, so a walk that met a vanished
    // window is made again.
    Window findEditor(Window window, int scale = 1) {
        return x_errors::untilNoError(display, [&] { return findEditorOnce(window, scale); }, Window{0});
    }
    Window findEditorOnce(Window window, int scale) {
        Window root, up;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &up, &children, &count)) return 0;
        Window found = 0;
        for (unsigned int i = 0; i < count && !found; ++i) found = findEditorOnce(children[i], scale);
        if (children) XFree(children);
        if (found || window == ownParent) return found;
        XWindowAttributes a;
        if (count == 0 && XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable &&
            a.width == kEditorWidth * scale && a.height == kEditorHeight * scale)
            return window;
        return 0;
    }

    // Plays the tone through the plug-in's left channel into the test's recording.
    void connectTone() {
        ASSERT_TRUE(tones->connect(tones->toneName(), std::string(kJalvName) + ":in_l")) << logs();
        ASSERT_TRUE(tones->connect(tones->toneName(), std::string(kJalvName) + ":in_r")) << logs();
        ASSERT_TRUE(tones->connect(std::string(kJalvName) + ":out_l", tones->heardName())) << logs();
    }

    // The strongest frequency of the plug-in's output, from fresh stretches heard one after another
    // until one is within tolerance of `expected` (the plug-in ramps to a new shift, how soon in wall
    // time depends on the machine) or the deadline passes: the last stretch's is what must match.
    void expectHeard(double expected) {
        constexpr size_t kFrames = 8192;
        std::vector<float> heard;
        double frequency = 0.0;
        size_t from = tones->framesHeard();
        pollUntil([&] {
            if (!jalv.running()) return true;
            if (tones->framesHeard() < from + kFrames) return false;
            heard = tones->lastFrames(kFrames);
            from = tones->framesHeard();
            frequency = heard.size() == kFrames ? strongestFrequency(heard, 200.0, 4000.0) : 0.0;
            return std::abs(frequency - expected) <= kHeardTolerance;
        });
        ASSERT_EQ(heard.size(), kFrames) << "the dummy driver does not run\n" << logs();
        EXPECT_GT(rms(heard), 0.05) << logs();
        EXPECT_NEAR(frequency, expected, kHeardTolerance) << logs();
    }

    // Screenshots of jalv's editor until one is `wanted` (or jalv has gone, or the deadline has
    // passed): the last one taken, for the test's own comparisons.
    template <typename Wanted>
    Screenshot screenshotUntil(Wanted wanted) {
        Screenshot shot;
        pollUntil(
            [&] {
                shot = screenshot();
                return !jalv.running() || wanted(shot);
            },
            20ms);
        return shot;
    }
    static bool sameWindow(const Screenshot& expected, const Screenshot& got) {
        return expected.width == got.width && expected.height == got.height &&
               differing(expected, got, CRect{0, 0, expected.width, expected.height}) == 0;
    }
    // Whether jalv's editor comes to look as `expected` before the deadline.
    bool drawsAs(const Screenshot& expected) {
        return sameWindow(expected, screenshotUntil([&](const Screenshot& shot) { return sameWindow(expected, shot); }));
    }
    // Whether the `rect`s of the rows of control `tag` look alike in both.
    static bool sameRows(const Screenshot& expected, const Screenshot& got, int32_t tag) {
        for (int32_t r = 0; r < kNumControlRows; ++r)
            if (kControlRows[r].tag == tag && differing(expected, got, kControlRows[r].rect) != 0) return false;
        return true;
    }
    void expectSameRows(const Screenshot& expected, const Screenshot& got, int32_t tag, const std::string& what) {
        for (int32_t r = 0; r < kNumControlRows; ++r) {
            if (kControlRows[r].tag == tag) {
                EXPECT_EQ(differing(expected, got, kControlRows[r].rect), 0) << what << ", row " << r;
            }
        }
    }

    // jackd, the test's JACK client and jalv.gtk3 (its stdout line by line, with `-d` its messages
    // between plug-in and UI too); our own window leaves the screen to jalv's, and the fixture's
    // `parent` becomes jalv's editor window.
    void startJalv(bool dumpMessages = false) {
        XUnmapWindow(display, ownParent);
        XSync(display, False);
        ASSERT_TRUE(jackd.start({"jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256"},
                                {"JACK_NO_AUDIO_RESERVATION=1"}, folder + "/jackd.log"))
            << "cannot start jackd";
        tones = std::make_unique<ToneClient>();
        ASSERT_TRUE(tones->open(server)) << logs();
        std::vector<std::string> args = {"stdbuf", "-oL", "jalv.gtk3", "-x", "--jack-name", kJalvName};
        if (dumpMessages) args.push_back("-d");
        args.push_back(KELTO_URI);
        ASSERT_TRUE(jalv.start(args,
                               {"LV2_PATH=" KELTO_LV2_PATH, "JACK_DEFAULT_SERVER=" + server, "JACK_NO_START_SERVER=1",
                                "NO_AT_BRIDGE=1", "XDG_CONFIG_HOME=" + folder},
                               folder + "/jalv.log"))
            << "cannot start jalv.gtk3";
        const std::string lastPort = std::string(kJalvName) + ":out_r";
        Window editorWindow = 0;
        pollUntil(
            [&] {
                if (!jalv.running()) return true;
                editorWindow = findEditor(DefaultRootWindow(display));
                return editorWindow && tones->hasPort(lastPort);
            },
            20ms);
        ASSERT_TRUE(jalv.running()) << logs();
        ASSERT_NE(editorWindow, 0u) << "no editor window in jalv\n" << logs();
        ASSERT_TRUE(tones->hasPort(lastPort)) << logs();
        parent = editorWindow;
    }

    // The messages jalv dumped since `from` (a length of its output), as "direction type on" lines:
    // "UI LearnMode true", "Plugin LearnState false", "UI LearnAim".
    std::vector<std::string> dumpedMessages(size_t from) {
        const std::string text = jalv.output();
        std::vector<std::string> found;
        size_t at = from;
        while ((at = text.find("## ", at)) != std::string::npos) {
            const size_t headerEnd = text.find("##", at + 3);
            if (headerEnd == std::string::npos) break;  // a header still being written
            const size_t next = text.find("## ", headerEnd + 2);
            const std::string block = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
            at = next == std::string::npos ? text.size() : next;
            const bool fromUi = block.rfind("## UI => Plugin", 0) == 0;
            const bool fromPlugin = block.rfind("## Plugin => UI", 0) == 0;
            if (!fromUi && !fromPlugin) continue;
            const size_t type = block.find("kelto#");
            if (type == std::string::npos) continue;
            const size_t typeEnd = block.find('>', type);
            std::string line = std::string(fromUi ? "UI " : "Plugin ") + block.substr(type + 6, typeEnd - type - 6);
            const size_t on = block.find("kelto#on> ");
            if (on != std::string::npos) line += block.compare(on + 10, 4, "true") == 0 ? " true" : " false";
            found.push_back(line);
        }
        return found;
    }

    std::string logs() { return "jalv:\n" + jalv.output() + "\njackd:\n" + jackd.output(); }

    Window ownParent = 0;
    std::string folder, server;
    ChildProcess jackd, jalv;
    std::unique_ptr<ToneClient> tones;
};

TEST_F(Jalv, ShowsTheEditorAndTheFreqDragShiftsTheAudio) {
    // The VST2 editor's pictures of a fresh instance, whose values are the ports' defaults, and of
    // one with FREQ at 0.8.
    const Screenshot vst = vstScreenshot({});
    const Screenshot vstDragged = vstScreenshot([](host::HostedEffect& effect) { effect.setParameter(kFreq, 0.8f); });
    startJalv();
    if (HasFatalFailure()) return;
    connectTone();
    if (HasFatalFailure()) return;

    // The embedded editor, once drawn, region by region as the VST2 editor shows the same values.
    const Screenshot shown = screenshotUntil([&](const Screenshot& shot) { return sameWindow(vst, shot); });
    expectSameWindow(vst, shown, "jalv's editor");

    // Before the drag FREQ is 0.5, no shift: the tone comes out as it went in.
    expectHeard(kToneHz);
    // 60 pixels up in linear mode: FREQ 0.8, a shift of (2 x 0.8 - 1)^3 x 5000 = 1080 Hz.
    drag(276, 84, 0, -60);
    movePointer(editor_test::kWidth + 50, editor_test::kHeight + 50);
    // The plug-in ramps to the new shift (within 100 ms of its audio).
    expectHeard(kToneHz + 1080.0);

    // The knob shows the value the plug-in took, as the VST2 editor shows FREQ 0.8.
    const Screenshot dragged = screenshotUntil([&](const Screenshot& shot) { return sameRows(vstDragged, shot, kFreq); });
    expectSameRows(vstDragged, dragged, kFreq, "FREQ");
    EXPECT_TRUE(jalv.running()) << logs();
}

// The editor's own menu picks 200 %: the window is made anew at twice the size, jalv's window follows
// the size the UI asks for, and a drag by the same logical travel still reaches the plug-in.
TEST_F(Jalv, MenuScaleResizesJalvsWindowAndTheEditorGoesOn) {
    const Screenshot vst = vstScreenshot({});
    startJalv();
    if (HasFatalFailure()) return;
    connectTone();
    if (HasFatalFailure()) return;
    // The editor takes the pointer once it has drawn its first picture.
    ASSERT_TRUE(drawsAs(vst)) << "jalv's editor never drew\n" << logs();

    // A right-click on the background opens the menu; its third item is 200 %.
    movePointer(270, 250);
    press(3);
    release(3);
    click(270 + 36, 250 + 1 + 18 * 2 + 9);
    Window doubled = 0;
    pollUntil(
        [&] {
            doubled = findEditor(DefaultRootWindow(display), 2);
            return doubled || !jalv.running();
        },
        20ms);
    ASSERT_NE(doubled, 0u) << "no editor window of 1104 x 744 in jalv\n" << logs();
    // jalv's window around the editor's, which GTK resizes after the editor's has grown.
    XWindowAttributes host{};
    bool measured = false;
    pollUntil(
        [&] {
            measured = x_errors::untilNoError(
                display,
                [&] {
                    Window root, up;
                    Window* children = nullptr;
                    unsigned int count = 0;
                    if (!XQueryTree(display, doubled, &root, &up, &children, &count)) return false;
                    if (children) XFree(children);
                    return XGetWindowAttributes(display, up, &host) != 0;
                },
                false);
            return !jalv.running() || (measured && host.width >= 2 * kEditorWidth && host.height >= 2 * kEditorHeight);
        },
        20ms);
    ASSERT_TRUE(measured) << "jalv's windows kept vanishing\n" << logs();
    EXPECT_GE(host.width, 2 * kEditorWidth) << "jalv's window did not follow";
    EXPECT_GE(host.height, 2 * kEditorHeight) << "jalv's window did not follow";

    parent = doubled;
    expectHeard(kToneHz);
    drag(2 * 276, 2 * 84, 0, -2 * 60);
    movePointer(2 * kEditorWidth + 50, 2 * kEditorHeight + 50);
    expectHeard(kToneHz + 1080.0);
    EXPECT_TRUE(jalv.running()) << logs();
}

// MIDI LEARN reaches the plug-in as a message through jalv, and the plug-in's learn state comes
// back on its notify port; a knob moved meanwhile aims the learning instead of moving the port.
// The controller that comes next is bound, and what it sets the plug-in tells the UI, which shows
// it as the VST2 editor does.
TEST_F(Jalv, LearnTravelsToThePluginAndItsStateBack) {
    const Screenshot vst = vstScreenshot({});
    const Screenshot vstMixOff = vstScreenshot([](host::HostedEffect& effect) { effect.setParameter(kMix, 0.0f); });
    const Screenshot vstMixFull = vstScreenshot([](host::HostedEffect& effect) { effect.setParameter(kMix, 1.0f); });
    startJalv(true);
    if (HasFatalFailure()) return;
    // The UI asked for the plug-in's state at its start, and the plug-in answered.
    std::vector<std::string> start;
    pollUntil(
        [&] {
            start = dumpedMessages(0);
            return !jalv.running() ||
                   (std::find(start.begin(), start.end(), "Plugin LearnState false") != start.end() &&
                    std::count(start.begin(), start.end(), "Plugin ParameterValue") >= kNumParams);
        },
        20ms);
    ASSERT_FALSE(start.empty()) << logs();
    EXPECT_EQ(start.front(), "UI StateRequest");
    EXPECT_NE(std::find(start.begin(), start.end(), "Plugin LearnState false"), start.end()) << logs();
    EXPECT_GE(std::count(start.begin(), start.end(), "Plugin ParameterValue"), kNumParams);
    // The editor takes the pointer once it has drawn its first picture.
    ASSERT_TRUE(drawsAs(vst)) << "jalv's editor never drew\n" << logs();

    auto awaitMessages = [this](size_t from, const std::vector<std::string>& expected) {
        std::vector<std::string> got;
        const bool arrived = pollUntil(
            [&] {
                got = dumpedMessages(from);
                size_t matched = 0;
                for (const std::string& line : got)
                    if (matched < expected.size() && line == expected[matched]) ++matched;
                return matched == expected.size();
            },
            20ms);
        if (!arrived) ADD_FAILURE() << "jalv's messages:\n" << testing::PrintToString(got);
        return arrived;
    };

    size_t mark = jalv.output().size();
    click(492, 324);
    EXPECT_TRUE(awaitMessages(mark, {"UI LearnMode true", "Plugin LearnState true"}));
    mark = jalv.output().size();
    drag(204, 204, 0, 30);
    EXPECT_TRUE(awaitMessages(mark, {"UI LearnAim"}));
    ASSERT_TRUE(tones->connect(tones->midiName(), std::string(kJalvName) + ":control")) << logs();
    // The UI draws what the plug-in told it on its next idle, at jalv's pace.
    auto expectMix = [this](const Screenshot& expected, const char* what) {
        const Screenshot shot = screenshotUntil([&](const Screenshot& got) { return sameRows(expected, got, kMix); });
        expectSameRows(expected, shot, kMix, what);
    };
    for (const auto& [value, expected, what] :
         {std::tuple{uint8_t{0}, &vstMixOff, "controller at 0"}, std::tuple{uint8_t{127}, &vstMixFull, "controller at 127"}}) {
        mark = jalv.output().size();
        tones->sendControlChange(20, value);
        EXPECT_TRUE(awaitMessages(mark, {"Plugin ParameterValue"})) << what;
        expectMix(*expected, what);
    }

    mark = jalv.output().size();
    click(492, 324);
    EXPECT_TRUE(awaitMessages(mark, {"UI LearnMode false", "Plugin LearnState false"}));
    EXPECT_TRUE(jalv.running()) << logs();
}

}  // namespace
}  // namespace lv2ui_test
