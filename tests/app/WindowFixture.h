#pragma once

// What the window tests share: the real window over the simulated bootloader, with dialogs,
// pauses and the diagnostic output in the test's hands.
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "UpdaterWindow.h"
#include "tests/app/WindowTests.h"
#include "tests/sim/SimulatedBootloader.h"
#include "tests/support/HexText.h"

namespace orvanta::test {

// A small good firmware: 200 bytes from 0x2800, four blocks.
inline std::string goodFirmware() {
    std::vector<std::string> lines;
    for (std::uint16_t offset = 0; offset < 200; offset += 20) {
        lines.push_back(dataRecord(static_cast<std::uint16_t>(0x2800 + offset),
                                   bytesFrom(static_cast<std::uint8_t>(offset), 20)));
    }
    lines.push_back(kEndOfFile);
    return joinLines(lines);
}

// Lets a test hold an update inside one of its pauses, or inside a block's send.
struct PauseGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;  // guarded by mutex
    int waiting = 0;      // guarded by mutex

    void close() {
        std::lock_guard lock(mutex);
        closed = true;
    }
    void pass() {
        std::unique_lock lock(mutex);
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [this] { return !closed; });
        --waiting;
    }
    void open() {
        std::lock_guard lock(mutex);
        closed = false;
        changed.notify_all();
    }
    bool somebodyWaits() {
        std::lock_guard lock(mutex);
        return waiting > 0;
    }
};

class WindowFixture {
public:
    std::unique_ptr<AppDelegate> delegate;
    QTemporaryDir folder;
    QString chosenFile;        // what the open dialog returns; empty: cancelled
    bool confirmed = true;     // what the confirmation dialog answers
    bool realDialogs = false;  // the real confirmation dialog instead
    QString lastQuestion;      // what it was asked
    PauseGate gate;            // holds an update in its pauses
    PauseGate transferGate;    // holds it inside a block's send

    // Before each test.
    void reset() {
        sim::reset();
        chosenFile.clear();
        confirmed = true;
        realDialogs = false;
        lastQuestion.clear();
        std::lock_guard lock(mutex_);
        diagnostics_.clear();
        pauses_.clear();
    }
    // After each test: every handle closed.
    void tearDown() {
        gate.open();
        transferGate.open();
        delegate.reset();
        QCOMPARE(sim::openHandles(), 0);
    }

    QString writeFile(const QString& name, const std::string& content) {
        const QString path = folder.filePath(name);
        std::ofstream(path.toStdString(), std::ios::binary) << content;
        return path;
    }

    std::string diagnostics() {
        std::lock_guard lock(mutex_);
        return diagnostics_;
    }
    std::vector<std::chrono::milliseconds> pauses() {
        std::lock_guard lock(mutex_);
        return pauses_;
    }

    void launch(std::chrono::milliseconds poll = std::chrono::milliseconds(0)) {
        AppServices services;
        services.chooseFirmwareFile = [this](QWidget*) { return chosenFile; };
        services.chooseDetailsFile = [this](QWidget*) { return folder.filePath("details.txt"); };
        if (!realDialogs) {
            services.confirm = [this](QWidget*, const QString& question, const QString&) {
                lastQuestion = question;
                return confirmed;
            };
        }
        services.pause = [this](std::chrono::milliseconds duration) {
            {
                std::lock_guard lock(mutex_);
                pauses_.push_back(duration);
            }
            gate.pass();
        };
        services.diagnostics = [this](std::string_view text) {
            std::lock_guard lock(mutex_);
            diagnostics_.append(text);
        };
        services.devicePollInterval = poll;
        delegate = std::make_unique<AppDelegate>(services);
        delegate->window()->show();
        delegate->applicationDidFinishLaunching();
    }

    template <typename T>
    T* control(const char* name) {
        return delegate->window()->findChild<T*>(QString::fromLatin1(name));
    }
    // "ok" or "nok".
    QString image(const char* name) { return control<QLabel>(name)->property("imageName").toString(); }
    QString status() { return control<QLabel>("textStatus")->text(); }
    // The note under the status line, "" when there is none.
    QString statusBar() {
        auto* note = control<QLabel>("textNote");
        return note->isVisibleTo(delegate->window()) ? note->text() : QString();
    }
    // As if the note had gone, so that the next one shows anew.
    void clearNote() { control<QLabel>("textNote")->clear(); }
    bool updateEnabled() { return control<QPushButton>("btnUpdateFirmware")->isEnabled(); }

    void openFile(const QString& path) {
        chosenFile = path;
        delegate->OpenHexFile();
        QTRY_VERIFY(!delegate->isBusy());
    }
    // Waits for work that was started to end, and for what it says last.
    void waitForWork() {
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->isBusy(), 10000);
        QCoreApplication::processEvents();
    }
    void update() {
        delegate->UpdateOrvanta();
        waitForWork();
    }

    // Each menu's mnemonics, the menu bar's, and those of the window's labels and buttons, which
    // all answer to Alt: the ones that are missing or taken twice.
    QStringList mnemonicClashes() {
        QStringList clashes;
        auto key = [](const QString& text) {
            const auto at = text.indexOf(QRegularExpression("&[^&]"));
            return at < 0 ? QChar() : text.at(at + 1).toLower();
        };
        std::set<QChar> window;
        for (QAction* title : delegate->window()->menuBar()->actions()) {
            if (!window.insert(key(title->text())).second) clashes << title->text();
            std::set<QChar> items;
            for (QAction* item : title->menu()->actions()) {
                if (item->isSeparator()) continue;
                const QChar itemKey = key(item->text());
                if (itemKey.isNull() || !items.insert(itemKey).second)
                    clashes << title->text() + " " + item->text();
            }
        }
        for (auto* label : delegate->window()->findChildren<QLabel*>()) {
            if (key(label->text()).isNull()) continue;
            if (!window.insert(key(label->text())).second) clashes << label->text();
        }
        for (auto* button : delegate->window()->findChildren<QPushButton*>()) {
            if (!window.insert(key(button->text())).second) clashes << button->text();
        }
        return clashes;
    }

private:
    std::mutex mutex_;
    std::string diagnostics_;                        // guarded by mutex_
    std::vector<std::chrono::milliseconds> pauses_;  // guarded by mutex_
};

}  // namespace orvanta::test
