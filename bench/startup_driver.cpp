// Times the program's start-up and reads its peak memory against the floor: the toolkit alone
// showing one window of the main window's size (startup_floor). The two take turns, many times,
// on the X display named by DISPLAY, which must have a window manager running.
//
// Start-up is the time from starting the process to its first paint reaching the X server. Every
// new top-level window is watched with the X Damage extension from its creation, before it can
// be mapped, so that no paint goes unseen. Peak memory is the process's VmHWM once it has shown
// what it is asked to: the floor its window, the program its main window and then, opened with
// Return, its Results window. Each process is then ended with SIGTERM; neither program knows it
// is being measured. bench/README.md tells more.
//
// Usage: startup_driver [ROUNDS]   (21 unless given)
// Prints one line per measure, fields apart by tabs: what, floor, program, aim for the ratio.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int DefaultRounds = 21;
constexpr auto Patience = std::chrono::seconds(20);
constexpr double StartupAim = 1.15;
constexpr double MemoryAim = 1.10;
// The program's two decoded pictures: the opening diagram in grey, the results table in colour.
constexpr long PictureKiB = (450L * 596 * 1 + 647L * 407 * 3) / 1024;

struct Program
{
    const char *path;
    bool opensResults;
};

[[noreturn]] void Fail(const std::string &what)
{
    throw std::runtime_error(what);
}

// Starts a program with the arguments given, its output dropped.
pid_t Start(const std::vector<const char *> &command)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (const char *argument : command)
        argv.push_back(const_cast<char *>(argument));
    argv.push_back(nullptr);
    pid_t id = 0;
    const int error = posix_spawnp(&id, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        Fail(std::string("cannot start ") + argv[0]);
    return id;
}

// Keys as xdotool names them, typed into the focused window.
void PressKey(const char *key)
{
    int status = 0;
    waitpid(Start({"xdotool", "key", key}), &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail(std::string("xdotool could not press ") + key);
}

// A measured process: started with no arguments, ended with SIGTERM when let go.
class MeasuredProcess
{
public:
    explicit MeasuredProcess(const char *path)
        : id(Start({path}))
    {
    }
    ~MeasuredProcess()
    {
        kill(id, SIGTERM);
        waitpid(id, nullptr, 0);
    }
    MeasuredProcess(const MeasuredProcess &) = delete;
    MeasuredProcess &operator=(const MeasuredProcess &) = delete;

    pid_t Id() const { return id; }

    // The peak resident set so far, in KiB.
    long PeakResidentKiB() const
    {
        std::ifstream status("/proc/" + std::to_string(id) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmHWM:", 0) == 0)
                return std::stol(line.substr(6));
        }
        Fail("no VmHWM for process " + std::to_string(id));
    }

private:
    pid_t id;
};

// Sees windows of the display being painted. A window is damaged as it is mapped, before it has
// drawn anything, and then shows what was on the screen there (Qt gives its windows no
// background). So it counts as painted once its middle row differs from a picture of the screen
// taken before it appeared.
class PaintWatch
{
public:
    PaintWatch()
        : connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection))
            Fail("cannot open the display in DISPLAY");
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        root = screen->root;
        black = screen->black_pixel;
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(connection, &xcb_damage_id);
        if (!damage || !damage->present)
            Fail("the X server has no Damage extension");
        damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(
            connection, xcb_damage_query_version(connection, 1, 1), nullptr));
        processAtom = Atom("_NET_WM_PID");
        activeAtom = Atom("_NET_ACTIVE_WINDOW");

        // A window moved before it paints carries what it showed along: on a black screen
        // that is black, as at its new place.
        xcb_change_window_attributes(connection, root, XCB_CW_BACK_PIXEL, &black);
        xcb_clear_area(connection, 0, root, 0, 0, 0, 0);
        // Drawing anywhere on the screen, new top-level windows and changes of the active window.
        Watch(root);
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
        xcb_flush(connection);
    }
    ~PaintWatch() { xcb_disconnect(connection); }
    PaintWatch(const PaintWatch &) = delete;
    PaintWatch &operator=(const PaintWatch &) = delete;

    // Waits until the windows of the last process are gone and the screen is black, and takes
    // that as the screen before the next process.
    void WaitForBlankScreen()
    {
        WaitUntil("a blank screen", [&] {
            TakeScreenPicture();
            return std::all_of(screenPicture.begin(), screenPicture.end(),
                               [&](uint32_t pixel) { return Colour(pixel) == black; });
        });
        // The next process's windows may get the ids the last one's had: what was seen of those,
        // up to the picture that shows them gone, is forgotten.
        HandleEvents(xcb_poll_for_queued_event);
        firstPaints.clear();
        processes.clear();
    }

    // Takes the screen as it is now as the screen before the next window.
    void TakeScreenPicture()
    {
        xcb_get_image_reply_t *image = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0, ScreenWidth(),
                          ScreenHeight(), ~0u),
            nullptr);
        if (!image)
            Fail("cannot read the screen");
        const uint32_t *pixels = Pixels(image);
        screenPicture.assign(pixels, pixels + xcb_get_image_data_length(image) / 4);
        free(image);
    }

    // Waits for the first paint of a window of the process, other than the one given; returns
    // that window and the time its paint was seen.
    std::pair<xcb_window_t, Clock::time_point> WaitForPaint(pid_t process, xcb_window_t other = XCB_NONE)
    {
        std::pair<xcb_window_t, Clock::time_point> found{XCB_NONE, {}};
        WaitUntil("a window painted by process " + std::to_string(process), [&] {
            for (const auto &[window, time] : firstPaints) {
                if (window != other && ProcessOf(window) == process) {
                    found = {window, time};
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    void WaitUntilActive(xcb_window_t window)
    {
        WaitUntil("the window to become active", [&] {
            return CardinalProperty(root, activeAtom, XCB_ATOM_WINDOW) == window;
        });
    }

private:
    template <class Condition>
    void WaitUntil(const std::string &what, Condition done)
    {
        const Clock::time_point deadline = Clock::now() + Patience;
        while (!done()) {
            // Waiting for a reply, as done() and Handle() do, reads the events sent before it
            // into xcb's queue, where poll() cannot see them: the display is polled only once
            // that queue is empty, or a paint queued there would wait out the patience.
            if (HandleEvents(xcb_poll_for_queued_event))
                continue;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                Fail("timed out waiting for " + what);
            pollfd display{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&display, 1, int(left.count()));
            HandleEvents(xcb_poll_for_event);
            if (xcb_connection_has_error(connection))
                Fail("lost the X display");
        }
    }

    // Handles the events that the function given returns, until it returns none; says whether
    // there were any.
    bool HandleEvents(xcb_generic_event_t *(*nextEvent)(xcb_connection_t *))
    {
        bool handled = false;
        while (xcb_generic_event_t *event = nextEvent(connection)) {
            Handle(*event);
            free(event);
            handled = true;
        }
        return handled;
    }

    void Handle(const xcb_generic_event_t &event)
    {
        const uint8_t type = event.response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            // Watched from its creation, before it can be mapped, so that no paint goes unseen.
            Watch(reinterpret_cast<const xcb_create_notify_event_t &>(event).window);
        } else if (type == damageNotify) {
            const auto &damaged = reinterpret_cast<const xcb_damage_notify_event_t &>(event);
            const Clock::time_point seen = Clock::now();
            if (firstPaints.contains(damaged.drawable))
                return;
            // Emptied before looking, so that a paint made meanwhile is reported again.
            xcb_damage_subtract(connection, damaged.damage, XCB_NONE, XCB_NONE);
            if (damaged.drawable != root && ShowsPaint(damaged.drawable))
                firstPaints.emplace(damaged.drawable, seen);
        }
        // Errors are windows that were gone before they could be watched.
    }

    void Watch(xcb_window_t window)
    {
        xcb_damage_create(connection, xcb_generate_id(connection), window,
                          XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(connection);
    }

    bool ShowsPaint(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        xcb_translate_coordinates_reply_t *place = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
        bool painted = false;
        if (geometry && place) {
            const int middle = geometry->height / 2;
            xcb_get_image_reply_t *row = xcb_get_image_reply(
                connection,
                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, int16_t(middle),
                              geometry->width, 1, ~0u),
                nullptr);
            if (row) { // else not viewable yet
                painted = DiffersFromScreenPicture(Pixels(row), place->dst_x, place->dst_y + middle,
                                                   geometry->width);
                free(row);
            }
        }
        free(geometry);
        free(place);
        return painted;
    }

    bool DiffersFromScreenPicture(const uint32_t *row, int left, int y, int width) const
    {
        const int screenWidth = ScreenWidth();
        if (y < 0 || y >= ScreenHeight())
            return false;
        for (int x = std::max(left, 0); x < std::min(left + width, screenWidth); ++x) {
            if (Colour(row[x - left]) != Colour(screenPicture[std::size_t(y) * screenWidth + x]))
                return true;
        }
        return false;
    }

    // A 24-bit screen, as Xvfb's default, keeps each pixel in 32 bits.
    static const uint32_t *Pixels(xcb_get_image_reply_t *image)
    {
        return reinterpret_cast<const uint32_t *>(xcb_get_image_data(image));
    }
    static uint32_t Colour(uint32_t pixel) { return pixel & 0xffffff; }

    int ScreenWidth() const { return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->width_in_pixels; }
    int ScreenHeight() const { return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->height_in_pixels; }

    pid_t ProcessOf(xcb_window_t window)
    {
        const auto known = processes.find(window);
        if (known != processes.end())
            return known->second;
        return processes[window] = pid_t(CardinalProperty(window, processAtom, XCB_ATOM_CARDINAL));
    }

    uint32_t CardinalProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, type, 0, 1), nullptr);
        uint32_t value = 0;
        if (reply && xcb_get_property_value_length(reply) == 4)
            value = *static_cast<const uint32_t *>(xcb_get_property_value(reply));
        free(reply);
        return value;
    }

    xcb_atom_t Atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::char_traits<char>::length(name)), name),
            nullptr);
        if (!reply)
            Fail(std::string("cannot intern ") + name);
        const xcb_atom_t atom = reply->atom;
        free(reply);
        return atom;
    }

    xcb_connection_t *connection;
    xcb_window_t root = XCB_NONE;
    uint32_t black = 0;
    uint8_t damageNotify = 0;
    xcb_atom_t processAtom = XCB_NONE;
    xcb_atom_t activeAtom = XCB_NONE;
    std::vector<uint32_t> screenPicture;
    std::map<xcb_window_t, Clock::time_point> firstPaints;
    std::map<xcb_window_t, pid_t> processes;
};

struct Sample
{
    double startupMs;
    long peakKiB;
};

Sample Measure(PaintWatch &watch, const Program &program)
{
    watch.WaitForBlankScreen();
    const Clock::time_point start = Clock::now();
    MeasuredProcess process(program.path);
    const auto [mainWindow, firstPaint] = watch.WaitForPaint(process.Id());
    if (program.opensResults) {
        watch.WaitUntilActive(mainWindow);
        watch.TakeScreenPicture();
        PressKey("Return");
        watch.WaitForPaint(process.Id(), mainWindow);
    }
    return {std::chrono::duration<double, std::milli>(firstPaint - start).count(),
            process.PeakResidentKiB()};
}

template <class T>
T Median(std::vector<T> samples)
{
    const auto middle = samples.begin() + samples.size() / 2;
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

struct Results
{
    std::vector<double> startupMs;
    std::vector<long> peakKiB;

    void Add(const Sample &sample)
    {
        startupMs.push_back(sample.startupMs);
        peakKiB.push_back(sample.peakKiB);
    }
};

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : DefaultRounds;
    if (rounds < 1) {
        std::fprintf(stderr, "Usage: %s [ROUNDS]\n", argv[0]);
        return 2;
    }
    const Program floor{MORVALEN_STARTUP_FLOOR, false};
    const Program program{MORVALEN_PROGRAM, true};
    try {
        PaintWatch watch;
        // One unmeasured round each, so that both start from a warm file cache.
        Measure(watch, floor);
        Measure(watch, program);
        Results floorResults;
        Results programResults;
        // Taking turns, and swapping who goes first each round, so that neither gains from a
        // cache or a clock step the other paid for.
        for (int round = 0; round < rounds; ++round) {
            if (round % 2 == 0)
                floorResults.Add(Measure(watch, floor));
            programResults.Add(Measure(watch, program));
            if (round % 2 == 1)
                floorResults.Add(Measure(watch, floor));
        }
        std::printf("start-up to first paint, ms (medians of %d)\t%.1f\t%.1f\t%.2f\n", rounds,
                    Median(floorResults.startupMs), Median(programResults.startupMs), StartupAim);
        std::printf("peak memory, KiB (floor + %ld KiB of pictures)\t%ld\t%ld\t%.2f\n", PictureKiB,
                    Median(floorResults.peakKiB) + PictureKiB, Median(programResults.peakKiB),
                    MemoryAim);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "startup_driver: %s\n", error.what());
        return 1;
    }
    return 0;
}
