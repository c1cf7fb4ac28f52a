// Times start-up and the Results window, and reads the peak memory, of the program against a
// peer written in plain Qt Widgets (plain_qt_windows) and the toolkit's own floor (startup_floor:
// one window of the main window's size with one label in it), and of the program at ratio 2
// (QT_SCALE_FACTOR=2) against itself at ratio 1, beside the floor and plain Qt at ratio 2. They
// take turns, many times, on the X display named by DISPLAY, which must have a window manager
// running and room for the windows at ratio 2.
//
// Start-up is the time from starting the process to its first paint reaching the X server; the
// Results window's is the time from Return, pressed through XTEST half a second after the main
// window has become active, to that window's first paint. Every new top-level window is watched with the X Damage
// extension from its creation, before it can be mapped, so that no paint goes unseen. Peak
// memory is the process's VmHWM once it has shown what it is asked to: the floor its window,
// the others their main window and then the Results window. Each process is then ended with
// SIGTERM; none of them knows it is being measured. bench/README.md tells more.
//
// With --wine, it measures the program and plain Qt built for Windows, run by Wine in the Wine
// prefix named by WINEPREFIX, the same way: start-up, the Results window and the peak memory of
// the Linux process Wine runs each in (Wine's own libraries and heap included).
//
// With --compare, it measures two builds of the program against each other the same way, the
// build before a change in plain Qt's column and the changed one in the program's: what a change
// takes out or adds, in alternating rounds.
//
// Usage: startup_driver [ROUNDS]   (41 unless given)
//        startup_driver --wine MORVALEN.EXE PLAIN_QT.EXE [ROUNDS]
//        startup_driver --compare CHANGED BEFORE [ROUNDS]
// Prints notes, each line starting with "#", and one line per measure, fields apart by tabs:
// what; the floor, plain Qt and the program, each a median with its 95 % confidence interval
// or "-"; the ratio of the medians; the aim for that ratio, where there is one.
#include "median_interval.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int defaultRounds = 41;
constexpr auto patience = std::chrono::seconds(20);
// Return is pressed as a person presses it, a moment after the window is up. By then each
// program has done what it does once its window is on the screen (the program makes its other
// windows' native windows), which a key pressed at once would wait behind.
constexpr auto personsPause = std::chrono::milliseconds(500);
// The program against plain Qt. Both programs map the same libraries and fonts, and on Return
// the program decodes the table that plain Qt decoded as it started: the Results window and
// memory aim at no more than plain Qt's, or just below. At ratio 2 the program, against itself
// at ratio 1, aims to grow no more than plain Qt grows in the same run.
constexpr double startupAim = 0.92;
constexpr double resultsAim = 1.00;
constexpr double memoryAim = 0.97;
// Under Wine, no more than plain Qt's start-up and memory.
constexpr double wineStartupAim = 1.00;
constexpr double wineMemoryAim = 1.00;
constexpr xcb_keysym_t returnKeysym = 0xff0d; // XK_Return

struct Program
{
    std::vector<const char *> command; // the program and its arguments
    bool opensResults;
    const char *extraEnvironment = nullptr; // NAME=VALUE
};

[[noreturn]] void fail(const std::string &what)
{
    throw std::runtime_error(what);
}

// A wait that ran out of patience: the round it happened in is left out, and the run goes on.
class TimedOut : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

double milliseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

// Starts a program with its output dropped.
pid_t start(const Program &program)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> environment;
    for (char **variable = environ; *variable; ++variable)
        environment.push_back(*variable);
    if (program.extraEnvironment)
        environment.push_back(const_cast<char *>(program.extraEnvironment));
    environment.push_back(nullptr);
    std::vector<char *> argv;
    for (const char *argument : program.command)
        argv.push_back(const_cast<char *>(argument));
    argv.push_back(nullptr);
    pid_t id = 0;
    const int error =
        posix_spawnp(&id, argv[0], &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        fail(std::string("cannot start ") + argv[0]);
    return id;
}

// A measured process, ended with SIGTERM when let go.
class MeasuredProcess
{
public:
    explicit MeasuredProcess(const Program &program)
        : processId(start(program))
    {
    }
    ~MeasuredProcess()
    {
        kill(processId, SIGTERM);
        waitpid(processId, nullptr, 0);
    }
    MeasuredProcess(const MeasuredProcess &) = delete;
    MeasuredProcess &operator=(const MeasuredProcess &) = delete;

    pid_t id() const { return processId; }

    // The peak resident set so far, in KiB.
    long peakResidentKiB() const
    {
        std::ifstream status("/proc/" + std::to_string(processId) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmHWM:", 0) == 0)
                return std::stol(line.substr(6));
        }
        fail("no VmHWM for process " + std::to_string(processId));
    }

private:
    pid_t processId;
};

xcb_connection_t *connectToDisplay()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        fail("cannot open the display in DISPLAY");
    return connection;
}

// Presses Return through the XTEST extension, as the keyboard would.
class ReturnKey
{
public:
    ReturnKey()
        : connection(connectToDisplay())
    {
        const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(connection, &xcb_test_id);
        if (!xtest || !xtest->present)
            fail("the X server has no XTEST extension");
        const xcb_setup_t *setup = xcb_get_setup(connection);
        xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
            connection,
            xcb_get_keyboard_mapping(connection, setup->min_keycode,
                                     setup->max_keycode - setup->min_keycode + 1),
            nullptr);
        if (!mapping)
            fail("cannot read the keyboard mapping");
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
        const int count = xcb_get_keyboard_mapping_keysyms_length(mapping);
        const xcb_keysym_t *found = std::find(keysyms, keysyms + count, returnKeysym);
        if (found != keysyms + count)
            keycode = xcb_keycode_t(setup->min_keycode
                                    + (found - keysyms) / mapping->keysyms_per_keycode);
        free(mapping);
        if (keycode == 0)
            fail("the keyboard has no Return key");
    }
    ~ReturnKey() { xcb_disconnect(connection); }
    ReturnKey(const ReturnKey &) = delete;
    ReturnKey &operator=(const ReturnKey &) = delete;

    // Presses and releases the key; returns the time just before the press was sent.
    Clock::time_point press()
    {
        for (const uint8_t event : {XCB_KEY_PRESS, XCB_KEY_RELEASE})
            xcb_test_fake_input(connection, event, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        const Clock::time_point pressed = Clock::now();
        xcb_flush(connection);
        return pressed;
    }

private:
    xcb_connection_t *connection;
    xcb_keycode_t keycode = 0;
};

// Sees windows of the display being painted. A window is damaged as it is mapped, before it has
// drawn anything, and then shows what was on the screen there (Qt gives its windows no
// background). So it counts as painted once its middle row differs from a picture of the screen
// taken before it appeared.
class PaintWatch
{
public:
    PaintWatch()
        : connection(connectToDisplay())
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        root = screen->root;
        black = screen->black_pixel;
        const xcb_query_extension_reply_t *damage =
            xcb_get_extension_data(connection, &xcb_damage_id);
        if (!damage || !damage->present)
            fail("the X server has no Damage extension");
        damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1),
                                            nullptr));
        processAtom = atom("_NET_WM_PID");
        activeAtom = atom("_NET_ACTIVE_WINDOW");

        // A window moved before it paints carries what it showed along: on a black screen
        // that is black, as at its new place.
        xcb_change_window_attributes(connection, root, XCB_CW_BACK_PIXEL, &black);
        xcb_clear_area(connection, 0, root, 0, 0, 0, 0);
        // Drawing anywhere on the screen, new top-level windows and changes of the active window.
        watch(root);
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
        xcb_flush(connection);
    }
    ~PaintWatch() { xcb_disconnect(connection); }
    PaintWatch(const PaintWatch &) = delete;
    PaintWatch &operator=(const PaintWatch &) = delete;

    // Waits until the windows of the last process are gone and the screen is black, and takes
    // that as the screen before the next process.
    void waitForBlankScreen()
    {
        waitUntil("a blank screen", [&] {
            takeScreenPicture();
            return std::all_of(screenPicture.begin(), screenPicture.end(),
                               [&](uint32_t pixel) { return colour(pixel) == black; });
        });
        // The next process's windows may get the ids the last one's had: what was seen of those,
        // up to the picture that shows them gone, is forgotten.
        handleEvents(xcb_poll_for_queued_event);
        firstPaints.clear();
        processes.clear();
    }

    // Takes the screen as it is now as the screen before the next window.
    void takeScreenPicture()
    {
        xcb_get_image_reply_t *image =
            xcb_get_image_reply(connection,
                                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0,
                                              screenWidth(), screenHeight(), ~0u),
                                nullptr);
        if (!image)
            fail("cannot read the screen");
        const uint32_t *imagePixels = pixels(image);
        screenPicture.assign(imagePixels, imagePixels + xcb_get_image_data_length(image) / 4);
        free(image);
    }

    // Waits for the first paint of a window of the process, other than the one given; returns
    // that window and the time its paint was seen.
    std::pair<xcb_window_t, Clock::time_point> waitForPaint(pid_t process,
                                                            xcb_window_t other = XCB_NONE)
    {
        std::pair<xcb_window_t, Clock::time_point> found{XCB_NONE, {}};
        waitUntil("a window painted by process " + std::to_string(process), [&] {
            for (const auto &[window, time] : firstPaints) {
                if (window != other && processOf(window) == process) {
                    found = {window, time};
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // Waits until the window is the active one and holds the keyboard's focus, so that a key
    // pressed goes to it: under Wine the window manager makes a window active before Wine has
    // given it the focus, and a key sent between the two is lost.
    void waitUntilFocused(xcb_window_t window)
    {
        // The focus reaching the window or one of its children is reported to it.
        const uint32_t events = XCB_EVENT_MASK_FOCUS_CHANGE;
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &events);
        waitUntil("the window to become active with the focus", [&] {
            return cardinalProperty(root, activeAtom, XCB_ATOM_WINDOW) == window
                && holdsFocus(window);
        });
    }

private:
    template <class Condition>
    void waitUntil(const std::string &what, Condition done)
    {
        const Clock::time_point deadline = Clock::now() + patience;
        while (!done()) {
            // Waiting for a reply, as done() and handle() do, reads the events sent before it
            // into xcb's queue, where poll() cannot see them: the display is polled only once
            // that queue is empty, or a paint queued there would wait out the patience.
            if (handleEvents(xcb_poll_for_queued_event))
                continue;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                throw TimedOut("timed out waiting for " + what);
            pollfd display{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&display, 1, int(left.count()));
            handleEvents(xcb_poll_for_event);
            if (xcb_connection_has_error(connection))
                fail("lost the X display");
        }
    }

    // Handles the events that the function given returns, until it returns none; says whether
    // there were any.
    bool handleEvents(xcb_generic_event_t *(*nextEvent)(xcb_connection_t *))
    {
        bool handled = false;
        while (xcb_generic_event_t *event = nextEvent(connection)) {
            handle(*event);
            free(event);
            handled = true;
        }
        return handled;
    }

    void handle(const xcb_generic_event_t &event)
    {
        const uint8_t type = event.response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            // Watched from its creation, before it can be mapped, so that no paint goes unseen.
            watch(reinterpret_cast<const xcb_create_notify_event_t &>(event).window);
        } else if (type == damageNotify) {
            const auto &damaged = reinterpret_cast<const xcb_damage_notify_event_t &>(event);
            const Clock::time_point seen = Clock::now();
            if (firstPaints.contains(damaged.drawable))
                return;
            // Emptied before looking, so that a paint made meanwhile is reported again.
            xcb_damage_subtract(connection, damaged.damage, XCB_NONE, XCB_NONE);
            if (damaged.drawable != root && showsPaint(damaged.drawable))
                firstPaints.emplace(damaged.drawable, seen);
        }
        // Errors are windows that were gone before they could be watched.
    }

    // Whether the keyboard's focus is on the window or one of its children.
    bool holdsFocus(xcb_window_t window)
    {
        xcb_get_input_focus_reply_t *focus =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        xcb_window_t focused = focus ? focus->focus : XCB_NONE;
        free(focus);
        while (focused != XCB_NONE && focused != XCB_INPUT_FOCUS_POINTER_ROOT && focused != root) {
            if (focused == window)
                return true;
            xcb_query_tree_reply_t *tree =
                xcb_query_tree_reply(connection, xcb_query_tree(connection, focused), nullptr);
            focused = tree ? tree->parent : XCB_NONE;
            free(tree);
        }
        return false;
    }

    void watch(xcb_window_t window)
    {
        xcb_damage_create(connection, xcb_generate_id(connection), window,
                          XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(connection);
    }

    bool showsPaint(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        xcb_translate_coordinates_reply_t *place = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
        bool painted = false;
        if (geometry && place) {
            const int middle = geometry->height / 2;
            xcb_get_image_reply_t *row =
                xcb_get_image_reply(connection,
                                    xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0,
                                                  int16_t(middle), geometry->width, 1, ~0u),
                                    nullptr);
            if (row) { // else not viewable yet
                painted = differsFromScreenPicture(pixels(row), place->dst_x, place->dst_y + middle,
                                                   geometry->width);
                free(row);
            }
        }
        free(geometry);
        free(place);
        return painted;
    }

    bool differsFromScreenPicture(const uint32_t *row, int left, int y, int width) const
    {
        const int pictureWidth = screenWidth();
        if (y < 0 || y >= screenHeight())
            return false;
        for (int x = std::max(left, 0); x < std::min(left + width, pictureWidth); ++x) {
            if (colour(row[x - left]) != colour(screenPicture[std::size_t(y) * pictureWidth + x]))
                return true;
        }
        return false;
    }

    // A 24-bit screen, as Xvfb's default, keeps each pixel in 32 bits.
    static const uint32_t *pixels(xcb_get_image_reply_t *image)
    {
        return reinterpret_cast<const uint32_t *>(xcb_get_image_data(image));
    }
    static uint32_t colour(uint32_t pixel) { return pixel & 0xffffff; }

    int screenWidth() const
    {
        return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->width_in_pixels;
    }
    int screenHeight() const
    {
        return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->height_in_pixels;
    }

    pid_t processOf(xcb_window_t window)
    {
        const auto known = processes.find(window);
        if (known != processes.end())
            return known->second;
        return processes[window] = pid_t(cardinalProperty(window, processAtom, XCB_ATOM_CARDINAL));
    }

    uint32_t cardinalProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, type, 0, 1), nullptr);
        uint32_t value = 0;
        if (reply && xcb_get_property_value_length(reply) == 4)
            value = *static_cast<const uint32_t *>(xcb_get_property_value(reply));
        free(reply);
        return value;
    }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, uint16_t(std::char_traits<char>::length(name)), name),
            nullptr);
        if (!reply)
            fail(std::string("cannot intern ") + name);
        const xcb_atom_t interned = reply->atom;
        free(reply);
        return interned;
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
    double startupMs = 0;
    std::optional<double> resultsMs;
    double peakMiB = 0;
};

Sample measure(PaintWatch &paintWatch, ReturnKey &returnKey, const Program &program)
{
    paintWatch.waitForBlankScreen();
    const Clock::time_point started = Clock::now();
    MeasuredProcess process(program);
    const auto [mainWindow, firstPaint] = paintWatch.waitForPaint(process.id());
    Sample sample;
    sample.startupMs = milliseconds(firstPaint - started);
    if (program.opensResults) {
        paintWatch.waitUntilFocused(mainWindow);
        std::this_thread::sleep_for(personsPause);
        paintWatch.takeScreenPicture();
        const Clock::time_point pressed = returnKey.press();
        const Clock::time_point resultsPaint =
            paintWatch.waitForPaint(process.id(), mainWindow).second;
        sample.resultsMs = milliseconds(resultsPaint - pressed);
    }
    sample.peakMiB = process.peakResidentKiB() / 1024.0;
    return sample;
}

struct Samples
{
    std::vector<double> startupMs;
    std::vector<double> resultsMs;
    std::vector<double> peakMiB;

    void add(const Sample &sample)
    {
        startupMs.push_back(sample.startupMs);
        if (sample.resultsMs)
            resultsMs.push_back(*sample.resultsMs);
        peakMiB.push_back(sample.peakMiB);
    }
};

enum ProgramIndex {
    Floor,
    PlainQt,
    Morvalen,
    FloorAtRatio2,
    PlainQtAtRatio2,
    MorvalenAtRatio2,
};

// Plain Qt and the program built for Windows, under Wine; or two builds of the program.
enum PairIndex { PairReference, PairProgram, PairCount };

// Each program once, the first of them one further along each round, so that none gains from
// a cache or a clock step that another paid for.
std::vector<Sample> measureRound(PaintWatch &paintWatch, ReturnKey &returnKey,
                                 const std::vector<Program> &programs, int round)
{
    const std::size_t count = programs.size();
    std::vector<Sample> samples(count);
    for (std::size_t turn = 0; turn < count; ++turn) {
        const std::size_t index = (round + turn) % count;
        samples[index] = measure(paintWatch, returnKey, programs[index]);
    }
    return samples;
}

double median(const std::vector<double> &samples)
{
    return medianInterval(samples).median;
}

// One row: the samples of the programs measured for it ("-" for the others), and the ratio of
// the program's median over the reference's.
void printRow(const char *what, const std::vector<double> *floor,
              const std::vector<double> *plainQt, const std::vector<double> &morvalen,
              const std::vector<double> &reference, std::optional<double> aim = {})
{
    const auto cell = [](const std::vector<double> *samples) {
        return samples ? medianIntervalText(*samples, 1) : std::string("-");
    };
    std::printf("%s\t%s\t%s\t%s\t%.4f\t", what, cell(floor).c_str(), cell(plainQt).c_str(),
                cell(&morvalen).c_str(), median(morvalen) / median(reference));
    if (aim)
        std::printf("%.2f", *aim);
    std::printf("\n");
}

void printRoundNotes(std::size_t rounds, int failedRounds)
{
    std::printf("# Medians of %zu rounds, each program once a round, [with the 95 %% confidence "
                "interval of the median].\n",
                rounds);
    std::printf("# Rounds that failed, timed out, and are left out: %d.\n", failedRounds);
}

void printTable(const std::vector<Samples> &samples, int failedRounds)
{
    const Samples &floor = samples[Floor];
    const Samples &plainQt = samples[PlainQt];
    const Samples &morvalen = samples[Morvalen];
    const Samples &floorAtRatio2 = samples[FloorAtRatio2];
    const Samples &plainQtAtRatio2 = samples[PlainQtAtRatio2];
    const Samples &ratio2 = samples[MorvalenAtRatio2];
    printRoundNotes(morvalen.startupMs.size(), failedRounds);
    std::printf("# Ratio: Morvalen over plain Qt; at ratio 2 (QT_SCALE_FACTOR=2), over Morvalen at "
                "ratio 1.\n");
    // The toolkit's own growth bounds the program's: at ratio 2 every window has four times the
    // pixels to fill and hand to the X server.
    const double plainQtGrowth = median(plainQtAtRatio2.startupMs) / median(plainQt.startupMs);
    std::printf("# At ratio 2, start-up takes %.2fx its time at ratio 1 for the toolkit floor and "
                "%.2fx for plain Qt, the aim for Morvalen's.\n",
                median(floorAtRatio2.startupMs) / median(floor.startupMs), plainQtGrowth);
    printRow("start-up to first paint, ms", &floor.startupMs, &plainQt.startupMs,
             morvalen.startupMs, plainQt.startupMs, startupAim);
    printRow("Return to Results' first paint, ms", nullptr, &plainQt.resultsMs, morvalen.resultsMs,
             plainQt.resultsMs, resultsAim);
    printRow("peak memory, MiB", &floor.peakMiB, &plainQt.peakMiB, morvalen.peakMiB,
             plainQt.peakMiB, memoryAim);
    printRow("at ratio 2: start-up to first paint, ms", &floorAtRatio2.startupMs,
             &plainQtAtRatio2.startupMs, ratio2.startupMs, morvalen.startupMs, plainQtGrowth);
    printRow("at ratio 2: peak memory, MiB", &floorAtRatio2.peakMiB, &plainQtAtRatio2.peakMiB,
             ratio2.peakMiB, morvalen.peakMiB);
}

// The rows of two programs, the reference first, each ratio against it: start-up, the Results
// window and peak memory, with the aims for them where there are any.
void printPairRows(const std::vector<Samples> &samples, std::optional<double> startup,
                   std::optional<double> results, std::optional<double> memory)
{
    const Samples &reference = samples[PairReference];
    const Samples &program = samples[PairProgram];
    printRow("start-up to first paint, ms", nullptr, &reference.startupMs, program.startupMs,
             reference.startupMs, startup);
    printRow("Return to Results' first paint, ms", nullptr, &reference.resultsMs, program.resultsMs,
             reference.resultsMs, results);
    printRow("peak memory, MiB", nullptr, &reference.peakMiB, program.peakMiB, reference.peakMiB,
             memory);
}

void printWineTable(const std::vector<Samples> &samples, int failedRounds)
{
    printRoundNotes(samples[PairProgram].startupMs.size(), failedRounds);
    std::printf("# Under Wine, not Windows: both built for Windows with the same Qt. Ratio: "
                "Morvalen over plain Qt.\n");
    std::printf("# Peak memory: VmHWM of the Linux process Wine runs each in, Wine's own "
                "libraries and heap included.\n");
    printPairRows(samples, wineStartupAim, resultsAim, wineMemoryAim);
}

void printComparison(const std::vector<Samples> &samples, int failedRounds)
{
    printRoundNotes(samples[PairProgram].startupMs.size(), failedRounds);
    std::printf("# Two builds of the program: the one before a change, then the changed one. "
                "Ratio: changed over before.\n");
    printPairRows(samples, {}, {}, {});
}

// The programs a run measures and the table it prints, from the command line.
struct Run
{
    std::vector<Program> programs;
    std::size_t morvalen;
    void (*printTable)(const std::vector<Samples> &, int);
    int rounds;
};

std::optional<Run> runFromArguments(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool underWine = mode == "--wine";
    const bool comparing = mode == "--compare";
    const int firstRound = underWine || comparing ? 4 : 1;
    if (argc > firstRound + 1 || argc < firstRound)
        return {};
    const int rounds = argc > firstRound ? std::atoi(argv[firstRound]) : defaultRounds;
    if (rounds < 1)
        return {};
    if (underWine || comparing) {
        std::vector<Program> programs(PairCount);
        programs[PairReference] =
            underWine ? Program{{"wine", argv[3]}, true} : Program{{argv[3]}, true};
        programs[PairProgram] =
            underWine ? Program{{"wine", argv[2]}, true} : Program{{argv[2]}, true};
        return Run{programs, PairProgram, underWine ? printWineTable : printComparison, rounds};
    }
    const std::vector<Program> programs{
        Program{{MORVALEN_STARTUP_FLOOR}, false},
        Program{{MORVALEN_PLAIN_QT_PEER}, true},
        Program{{MORVALEN_PROGRAM}, true},
        Program{{MORVALEN_STARTUP_FLOOR}, false, "QT_SCALE_FACTOR=2"},
        Program{{MORVALEN_PLAIN_QT_PEER}, true, "QT_SCALE_FACTOR=2"},
        Program{{MORVALEN_PROGRAM}, true, "QT_SCALE_FACTOR=2"},
    };
    return Run{programs, Morvalen, printTable, rounds};
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<Run> run = runFromArguments(argc, argv);
    if (!run) {
        std::fprintf(stderr,
                     "Usage: %s [ROUNDS]\n       %s --wine MORVALEN.EXE PLAIN_QT.EXE [ROUNDS]\n"
                     "       %s --compare CHANGED BEFORE [ROUNDS]\n",
                     argv[0], argv[0], argv[0]);
        return 2;
    }
    try {
        PaintWatch paintWatch;
        ReturnKey returnKey;
        std::vector<Samples> samples(run->programs.size());
        int failedRounds = 0;
        // Round 0 is not counted: it warms the file cache for all that follow.
        for (int round = 0; round <= run->rounds; ++round) {
            try {
                const std::vector<Sample> measured =
                    measureRound(paintWatch, returnKey, run->programs, round);
                if (round > 0) {
                    for (std::size_t index = 0; index < samples.size(); ++index)
                        samples[index].add(measured[index]);
                }
            } catch (const TimedOut &timeout) {
                ++failedRounds;
                std::fprintf(stderr, "startup_driver: round %d failed: %s\n", round,
                             timeout.what());
            }
        }
        if (samples[run->morvalen].startupMs.empty())
            fail("every round failed");
        run->printTable(samples, failedRounds);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "startup_driver: %s\n", error.what());
        return 1;
    }
    return 0;
}
