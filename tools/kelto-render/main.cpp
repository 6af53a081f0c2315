// kelto-render: renders audio files through the Kelto module, loaded and driven by our host.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tools/kelto-render/AudioFile.h"
#include "tools/kelto-render/Options.h"
#include "tools/kelto-render/Progress.h"
#include "tools/kelto-render/Render.h"
#include "tools/kelto-render/FrequencyPicture.h"
#include "tools/Version.h"

namespace {

// Turns the command line into render jobs and runs them through a plug-in module. A probe instance
// serves name lookups, listings and picture labels, while the renders get the module itself and a
// shared RenderSetup. main resolves the settings, pairs inputs with outputs, checks every pair,
// renders in parallel, then reports errors and clipping in job order. The optional spectrogram
// comes last because it needs the audio captured from the first job. Exit status 2 stands for
// wrong usage, 1 for work that failed.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int fail(const std::string& message, int code = kExitFailure) {
    std::fprintf(stderr, "kelto-render: %s\n", message.c_str());
    return code;
}

// stat follows symbolic links, so a link to a folder counts as one. A path that can't be examined,
// a missing one included, gives false.
bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// takes/a.wav gives a.wav, a.wav stays as it is, and a path ending in a slash gives an empty
// string.
std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The paths are fixed before rendering; error and clipping are filled in by this job's render and
// read after all renders have ended. An empty error means success.
struct Job {
    std::string input;
    std::string output;
    std::string error;
    render::Clipping clipping;
};

bool isFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What the output panel's title says was done.
std::string describeSetup(host::HostedEffect& probe, const render::Options& options, const render::RenderSetup& setup) {
    // A comma is put in only when something precedes it, so an empty result means there is nothing
    // to tell, and main then leaves out the brackets. The setting X=0.5 with a tempo of 120, no
    // program and no FREQ parameter gives "X=0.5, 120 BPM".
    std::string what;
    if (setup.program >= 0) what = probe.programNameIndexed(setup.program);
    for (const render::ParamSetting& s : options.settings) {
        char value[32];
        std::snprintf(value, sizeof value, "%g", static_cast<double>(s.value));
        what += (what.empty() ? "" : ", ") + s.name + "=" + value;
    }
    // The shift as the user set it and in hertz, as the host shows FREQ.
    std::string ignored;
    if (const VstInt32 freq = render::findParameter(probe, "FREQ", ignored); freq >= 0) {
        // The probe must hold the chosen setup before its FREQ value and text are read. The
        // program goes first, since loading it later could overwrite the single settings.
        if (setup.program >= 0) probe.setProgram(setup.program);
        for (const auto& [index, value] : setup.values) probe.setParameter(index, value);
        char shift[96];
        std::snprintf(shift, sizeof shift, "FREQ %.3g = %s %s", static_cast<double>(probe.getParameter(freq)),
                      probe.parameterDisplay(freq).c_str(), probe.parameterLabel(freq).c_str());
        what += (what.empty() ? "" : ", ") + std::string(shift);
    }
    if (options.tempo) {
        char tempo[32];
        std::snprintf(tempo, sizeof tempo, "%g BPM", *options.tempo);
        what += (what.empty() ? "" : ", ") + std::string(tempo);
    }
    return what;
}

void listPrograms(host::HostedEffect& probe) {
    int count = probe.effect()->numPrograms;
    for (int i = 0; i < count; ++i) std::printf("%2d  %s\n", i, probe.programNameIndexed(i).c_str());
}

// Shows the values after the chosen program and settings are applied, so a listing combined with
// those options previews their effect.
void listParams(host::HostedEffect& probe, const render::RenderSetup& setup) {
    if (setup.program >= 0) probe.setProgram(setup.program);
    for (const auto& [index, value] : setup.values) probe.setParameter(index, value);
    std::printf("%-5s %-10s %-8s %-10s %s\n", "index", "name", "value", "display", "label");
    int count = probe.effect()->numParams;
    for (VstInt32 i = 0; i < count; ++i)
        std::printf("%-5d %-10s %-8.6g %-10s %s\n", i, probe.parameterName(i).c_str(),
                    static_cast<double>(probe.getParameter(i)), probe.parameterDisplay(i).c_str(),
                    probe.parameterLabel(i).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    render::Options options;
    std::string error;
    if (!render::parseOptions(argc, argv, options, error)) return fail(error, kExitUsage);
    if (options.help) {
        std::fputs(render::kUsage, stdout);
        return 0;
    }
    if (options.version) return tools::printVersion("kelto-render");
    // A listing needs the module but no audio, so it turns the file rule round: none allowed
    // instead of at least two.
    const bool listing = options.listPrograms || options.listParams;
    if (listing && !options.files.empty()) return fail("--list-programs and --list-params take no files", kExitUsage);
    if (!listing && options.files.size() < 2) return fail("need an INPUT and an OUTPUT (see --help)", kExitUsage);

    render::removeTempFilesOnSignal();
    // The module reads its seed when an instance is created, so it must be in place before the first.
    if (options.seed) setenv("KELTO_SEED", std::to_string(*options.seed).c_str(), 1);

    std::string pluginPath = options.plugin.empty() ? render::defaultPluginPath() : options.plugin;
    // The loader takes a name without a slash for a library to search for; a file of that name here
    // is the one the user means.
    if (pluginPath.find('/') == std::string::npos && isFile(pluginPath)) pluginPath = "./" + pluginPath;
    if (pluginPath.empty()) return fail("no Kelto.so in ~/.vst or beside this tool; build it or pass --plugin PATH");
    auto module = host::PluginModule::load(pluginPath, &error);
    if (!module) return fail("cannot load " + pluginPath + ": " + error);
    auto probe = host::HostedEffect::create(module);
    if (!probe) return fail(pluginPath + " returned no effect");
    probe->dispatch(effOpen);

    render::RenderSetup setup;
    setup.block = options.block;
    setup.tail = options.tail;
    setup.bits = options.bits;
    setup.tempo = options.tempo;
    setup.position = options.position.value_or(0.0);
    setup.preroll = options.preroll;
    if (options.program) {
        setup.program = render::findProgram(*probe, *options.program, error);
        if (setup.program < 0) return fail(error, kExitUsage);
    }
    // Names become indices once, in the order given. A repeated name is kept, so where the values
    // are applied in that order the last one wins.
    for (const render::ParamSetting& s : options.settings) {
        VstInt32 index = render::findParameter(*probe, s.name, error);
        if (index < 0) return fail(error, kExitUsage);
        setup.values.emplace_back(index, s.value);
    }

    if (listing) {
        if (options.listPrograms) listPrograms(*probe);
        if (options.listParams) listParams(*probe, setup);
        return 0;
    }

    // INPUT OUTPUT, or INPUT... FOLDER.
    std::vector<Job> jobs;
    const std::string last = options.files.back();
    // Three or more arguments mean several inputs and thus a folder; with two, the last is taken
    // as a folder only if one of that name exists.
    const bool toFolder = options.files.size() > 2 || isDirectory(last);
    // A mistyped output name after several inputs must not quietly become a folder.
    if (options.files.size() > 2 && !isDirectory(last) && last.back() != '/')
        return fail("with several inputs the last argument must be a folder, and " + last +
                        " is none (end it with / to have it made)",
                    kExitUsage);
    // Inputs from different folders can share a base name: a/x.wav and b/x.wav sent to out would
    // both become out/x.wav.
    std::set<std::string> outputs;
    for (size_t i = 0; i + 1 < options.files.size(); ++i) {
        const std::string& input = options.files[i];
        std::string output = toFolder ? last + (last.back() == '/' ? "" : "/") + baseName(input) : last;
        if (!outputs.insert(output).second) return fail("two inputs would both be written to " + output, kExitUsage);
        jobs.push_back({input, output, "", {}});
    }
    if (options.spectrogram && jobs.size() != 1) return fail("--spectrogram takes exactly one input", kExitUsage);

    // Every job is checked before the first starts, so that a mistake costs no render time.
    uint64_t totalFrames = 0;
    double totalSeconds = 0.0;
    for (const Job& job : jobs) {
        size_t frames = 0;
        double seconds = 0.0;
        if (!render::plannedFrames(job.input, options.tail, frames, seconds, error)) return fail(error);
        if (render::sameFile(job.input, job.output))
            return fail("the output " + job.output + " is the input file; choose another name");
        if (isDirectory(job.output)) return fail("the output " + job.output + " is a folder");
        // The format found here is dropped; the call is made to have the output name and bit depth
        // refused early.
        render::OutputFormat format;
        if (!render::outputFormatFor(job.output, options.bits, format, error)) return fail(error, kExitUsage);
        totalFrames += frames;
        totalSeconds += seconds;
    }
    if (options.spectrogram && render::sameFile(jobs[0].input, *options.spectrogram))
        return fail("the spectrogram " + *options.spectrogram + " is the input file; choose another name");
    // Comparing the names catches a clash even when neither file exists yet; sameFile is asked as
    // well for two names that differ in spelling.
    if (options.spectrogram &&
        (*options.spectrogram == jobs[0].output || render::sameFile(jobs[0].output, *options.spectrogram)))
        return fail("the spectrogram " + *options.spectrogram + " would replace the audio output; choose another name");

    // Made after all the checks, so a refused run leaves no new folder behind. mkdir makes one
    // level only: the parent must exist.
    if (toFolder && !isDirectory(last) && mkdir(last.c_str(), 0777) != 0)
        return fail("cannot make the folder " + last + ": " + std::strerror(errno));

    render::Progress progress(render::wantProgress(options.quiet, totalSeconds), totalFrames, totalSeconds);
    render::Capture capture;
    render::Capture* captureFor0 = options.spectrogram ? &capture : nullptr;
    // Each call writes to its own element of jobs, so the results need no lock, but the vector
    // must not change size while renders run. The capture goes to job 0 alone.
    render::runParallel(
        jobs.size(), options.jobs,
        [&](size_t i) {
            render::renderFile(module, setup, jobs[i].input, jobs[i].output, &progress, i == 0 ? captureFor0 : nullptr,
                               jobs[i].error, &jobs[i].clipping);
        },
        [&] { progress.draw(); });
    progress.finish();

    int status = 0;
    // Printed here rather than inside the renders, so that messages follow job order. A failed job
    // sets the exit status without hiding the reports of the others; a clipping warning leaves the
    // status alone.
    for (const Job& job : jobs) {
        if (!job.error.empty())
            status = fail(job.error);
        else if (const std::string warning = render::clippingWarning(job.output, job.clipping); !warning.empty())
            std::fprintf(stderr, "kelto-render: warning: %s\n", warning.c_str());
    }
    // After a failed job no picture is drawn, since the capture may be incomplete.
    if (status != 0) return status;

    if (options.spectrogram) {
        render::SpectrogramLabels labels;
        labels.left = "input: " + baseName(jobs[0].input);
        std::string what = describeSetup(*probe, options, setup);
        labels.right = "output: " + baseName(jobs[0].output) + (what.empty() ? "" : "  [" + what + "]");
        bool written = render::writeSpectrogram(*options.spectrogram, capture.input, capture.output, capture.sampleRate,
                                                labels, error);
        // Called before the result is looked at, so the caches are released after a failed write
        // too.
        render::releaseDrawingCaches();
        if (!written) return fail(error);
    }
    return 0;
}
