#include "OutOfMemory.h"

#include "ProgramName.h"
#include "System.h"

#include <QSemaphore>
#include <QThreadPool>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t mebibyte = 1024 * 1024;

std::terminate_handler previousTerminate = nullptr;

// An exception that escapes everything ends the program here; a std::bad_alloc is memory
// running out where the new handler is not asked, as in Qt's own containers.
[[noreturn]] void onTerminate()
{
    if (const std::exception_ptr escaped = std::current_exception()) {
        try {
            std::rethrow_exception(escaped);
        } catch (const std::bad_alloc &) {
            exitOutOfMemory();
        } catch (...) {
        }
    }
    previousTerminate();
    std::abort();
}

} // namespace

// Written without formatting, which could itself need memory.
void exitSaying(const char *text)
{
    std::fputs(programName, stderr);
    std::fputs(": ", stderr);
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
    showLastWords(text);
    std::_Exit(EXIT_FAILURE);
}

void exitOutOfMemory()
{
    exitSaying("out of memory");
}

void exitOnFailedAllocation()
{
    std::set_new_handler(exitOutOfMemory);
    if (std::get_terminate() != onTerminate)
        previousTerminate = std::set_terminate(onTerminate);
    allocateForOneThread();
}

// Each budget is about twice what was measured: 7 MB besides the stack to start Qt, and for
// the windows 5 MB, and 6 MB for every unit of the ratio's square; of that, 3 MB and 1 MB for
// every unit of the ratio's square are data besides the threads' stacks.
std::size_t addressSpaceToStartQt()
{
    return 16 * mebibyte + threadStackSize();
}

std::size_t addressSpaceForTheWindows(qreal devicePixelRatio)
{
    const std::size_t shown = std::size_t(16 * mebibyte * devicePixelRatio * devicePixelRatio);
    // All of Qt's threads but the X connection's, which started with Qt.
    const std::size_t threads = std::size_t(threadsForQt() - 1);
    return 16 * mebibyte + shown + threads * threadStackSize();
}

std::size_t dataForTheWindows(qreal devicePixelRatio)
{
    return std::size_t(6 * mebibyte + 2 * mebibyte * devicePixelRatio * devicePixelRatio);
}

int threadsForQt()
{
    return 2 + paintingThreads;
}

bool threadsCanStart(int count)
{
    // Each thread waits for the others to have started, so that all of them run at once, as
    // they count against the user's limit on processes together.
    std::promise<void> allStarted;
    const std::shared_future<void> started = allStarted.get_future().share();
    std::vector<std::thread> threads;
    bool canStart = true;
    try {
        for (int i = 0; i < count; ++i)
            threads.emplace_back([started] { started.wait(); });
    } catch (const std::system_error &) {
        canStart = false;
    }
    allStarted.set_value();
    for (std::thread &thread : threads)
        thread.join();
    return canStart;
}

namespace {

// Whether Qt said, since it was last asked, that it could not start a thread.
bool threadRefused = false;

void noteThreadRefusal(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (text.startsWith(QLatin1String("QThread::start")))
        threadRefused = true;
}

} // namespace

bool keepPaintingThreads()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(paintingThreads);
    pool->setExpiryTimeout(-1);
    // Each waits until all have started, so that the pool starts a thread for every one. A
    // thread the system refuses, Qt says so as the pool is given the task, which then never
    // runs: the program says why in words of its own instead.
    const auto started = std::make_shared<QSemaphore>();
    const auto allStarted = std::make_shared<QSemaphore>();
    threadRefused = false;
    const QtMessageHandler previousHandler = qInstallMessageHandler(noteThreadRefusal);
    for (int i = 0; i < paintingThreads; ++i) {
        pool->start([started, allStarted] {
            started->release();
            allStarted->acquire();
        });
    }
    qInstallMessageHandler(previousHandler);
    const bool all = !threadRefused && started->tryAcquire(paintingThreads, 5000);
    allStarted->release(paintingThreads);
    return all;
}

void exitWithoutThreads(int count)
{
    // The system refuses a thread with the same error whether its stack cannot be had or the
    // user's processes are at their limit: the stacks of all of them, which cannot be mapped
    // together where memory is short, tell them apart.
    if (!dataAvailable(std::size_t(count) * threadStackSize()))
        exitSaying("cannot start the threads it needs: the memory for their stacks is not "
                   "available");
    exitSaying("cannot start the threads it needs: the limit on the user's processes is reached");
}
