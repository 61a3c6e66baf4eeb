// What the window costs, measured in its own process over the simulated bootloader:
//   window_cost idle         idle CPU of a minimal Qt window, then of the updater's window before
//                            a file is read, after reading one, and after an update;
//   window_cost update       CPU of one update of the full 1 MiB image at 1 ms a report in the
//                            window, with the details pane hidden and shown, beside orvanta-flash's
//                            for the same update;
//   window_cost memory FILE  peak memory of the window, details shown, while it reads FILE,
//                            updates the board with it and lays out all the lines kept (a process
//                            a measurement).
// Run it under a display (scripts/measure-window starts a virtual one).
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AppDelegate.h"
#include "UpdaterWindow.h"
#include "cli/FlashTool.h"
#include "tests/sim/SimulatedBootloader.h"
#include "tests/support/HexText.h"

namespace {

using namespace std::chrono_literals;

// CPU time of the process, all threads, user and system.
std::chrono::microseconds cpuTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Runs the event loop as the program does, sleeping while nothing happens.
void runEventsFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Percent of one core used while the event loop runs, after a second to settle.
double idleCpu(std::chrono::milliseconds duration = 5s) {
    runEventsFor(1s);
    const auto before = cpuTime();
    runEventsFor(duration);
    return 100.0 * static_cast<double>((cpuTime() - before).count()) /
           static_cast<double>(std::chrono::microseconds(duration).count());
}

// A look four times a second: the measurement's own wake-ups stay few.
template <typename Condition>
void runEventsUntil(Condition done) {
    while (!done()) runEventsFor(250ms);
}

// `kib` KiB of firmware from 0x2800, with a linear address record where one is needed.
std::string firmwareFile(std::uint32_t kib) {
    std::string text;
    for (std::uint32_t offset = 0; offset < kib * 1024 && 0x2800 + offset < 0x100000; offset += 16) {
        const std::uint32_t at = 0x2800 + offset;
        if (at % 0x10000 == 0 || offset == 0) {
            text += orvanta::test::linearAddressRecord(static_cast<std::uint16_t>(at >> 16)) + "\n";
        }
        text += orvanta::test::dataRecord(static_cast<std::uint16_t>(at),
                                          orvanta::test::bytesFrom(static_cast<std::uint8_t>(offset), 16)) +
                "\n";
    }
    const auto path =
        std::filesystem::temp_directory_path() / ("orvanta-window-cost-" + std::to_string(kib) + ".hex");
    std::ofstream(path, std::ios::binary) << text << orvanta::test::kEndOfFile << "\n";
    return path.string();
}

std::unique_ptr<orvanta::AppDelegate> makeWindow() {
    orvanta::AppServices services;
    services.diagnostics = [](std::string_view) {};  // the window's own cost, not that of a terminal
    services.devicePollInterval = 1000ms;
    auto delegate = std::make_unique<orvanta::AppDelegate>(services);
    delegate->window()->show();
    delegate->applicationDidFinishLaunching();
    return delegate;
}

void openFile(orvanta::AppDelegate& delegate, const std::string& path) {
    delegate.openFirmwareFile(QString::fromStdString(path));
    runEventsUntil([&] { return !delegate.isBusy(); });
}

int idle() {
    {
        QMainWindow minimal;
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        layout->addWidget(new QLabel(QStringLiteral("A label")));
        layout->addWidget(new QPushButton(QStringLiteral("A button")));
        layout->addWidget(new QProgressBar);
        minimal.setCentralWidget(central);
        minimal.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Quit"));
        minimal.show();
        std::printf("idle CPU, minimal window:            %5.2f %% of a core\n", idleCpu());
    }
    orvanta::sim::attach({.reportTime = 1ms});
    auto delegate = makeWindow();
    std::printf("idle CPU, before a file is read:     %5.2f %% of a core\n", idleCpu());
    openFile(*delegate, firmwareFile(100));
    std::printf("idle CPU, after reading a file:      %5.2f %% of a core\n", idleCpu());
    delegate->UpdateOrvanta();
    runEventsUntil([&] { return !delegate->isBusy(); });
    std::printf("idle CPU, after an update:           %5.2f %% of a core\n", idleCpu());
    return 0;
}

// CPU of an update of `file` on a device whose reports take 1 ms each, as a real one's do.
std::chrono::microseconds windowUpdate(orvanta::AppDelegate& delegate) {
    const auto before = cpuTime();
    delegate.UpdateOrvanta();
    runEventsUntil([&] { return !delegate.isBusy(); });
    return cpuTime() - before;
}

// The same update by orvanta-flash, with the bootloader's pauses as the window has them.
std::chrono::microseconds toolUpdate(const std::string& file) {
    std::ostringstream out, err;
    orvanta::cli::ToolContext context{out, err};
    const auto before = cpuTime();
    orvanta::cli::runFlashTool({file}, context);
    return cpuTime() - before;
}

int update() {
    orvanta::sim::attach({.reportTime = 1ms});
    orvanta::sim::clearReports(0, false);
    const std::string file = firmwareFile(1024);  // the full image: 18542 blocks
    auto delegate = makeWindow();
    openFile(*delegate, file);
    const auto tool = toolUpdate(file);
    delegate->searchOrvantaUSB();
    const auto hidden = windowUpdate(*delegate);
    delegate->showDetails(true);
    delegate->searchOrvantaUSB();
    const auto shown = windowUpdate(*delegate);
    auto ms = [](std::chrono::microseconds t) { return static_cast<double>(t.count()) / 1000.0; };
    std::printf("CPU of one update (18542 blocks), orvanta-flash: %7.1f ms\n", ms(tool));
    std::printf("                                 window, pane hidden: %7.1f ms (%.1f times)\n", ms(hidden),
                ms(hidden) / ms(tool));
    std::printf("                                 window, pane shown:  %7.1f ms (%.1f times)\n", ms(shown),
                ms(shown) / ms(tool));
    return 0;
}

// Peak resident memory with the details shown, whatever the file holds.
int memory(const std::string& file) {
    orvanta::sim::attach();
    orvanta::sim::clearReports(0, false);
    auto delegate = makeWindow();
    delegate->showDetails(true);
    openFile(*delegate, file);
    delegate->UpdateOrvanta();
    runEventsUntil([&] { return !delegate->isBusy(); });
    // The user turns to the pane: every line kept is laid out.
    delegate->window()
        ->findChild<QPlainTextEdit*>(QStringLiteral("detailsView"))
        ->verticalScrollBar()
        ->setValue(0);
    runEventsFor(500ms);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss / 1024);  // MiB
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "idle") return idle();
    if (mode == "update") return update();
    if (mode == "memory" && argc > 2) return memory(argv[2]);
    std::fprintf(stderr, "usage: window_cost idle|update|memory FILE\n");
    return 64;
}
