/*
 * Fills a combo box with the attached bootloaders and decides which entry is chosen after each new
 * listing. A timer compares the paths now present with those of the last listing and emits
 * attachedChanged() on a difference; the list itself is rebuilt when refresh() is called. Holding
 * a board ties the choice to that one until the user picks an entry or release() is called. The
 * combo box stores the path and the serial number of its entries, so the choice is read back from
 * there.
 */
#include "DeviceChooser.h"

#include <QComboBox>
#include <QLabel>
#include <algorithm>

#include "Translations.h"
#include "bootloader/AttachedDevices.h"

namespace orvanta {

namespace {

constexpr int kSerialNumberRole = Qt::UserRole + 1;

// "Serial number SN0042, at /dev/hidraw3", with its state when it is not ready.
QString boardText(const AttachedDevice& device) {
    const QString path = QString::fromStdString(device.path);
    const QString board = device.serialNumber.empty()
                              ? DeviceChooser::tr("No serial number, at %1").arg(path)
                              : DeviceChooser::tr("Serial number %1, at %2")
                                    .arg(QString::fromStdString(device.serialNumber), path);
    return device.ready() ? board
                          : DeviceChooser::tr("%1: %2").arg(board, translated(stateText(device.state)));
}

}  // namespace

DeviceChooser::DeviceChooser(QLabel* label, QComboBox* box, std::chrono::milliseconds pollInterval,
                             QObject* parent)
    : QObject(parent), label_(label), box_(box) {
    box_->setPlaceholderText(tr("Choose a bootloader"));
    timer_.setInterval(pollInterval);
    connect(&timer_, &QTimer::timeout, this, &DeviceChooser::poll);
    // Qt emits this for changes made by code as well, so refresh() blocks the box's signals;
    // otherwise a rebuild would drop the hold.
    connect(box_, &QComboBox::currentIndexChanged, this, [this] {
        held_.reset();  // the user's choice
        emit chosen();
    });
}

void DeviceChooser::startPolling() {
    // An interval of zero means no polling: a zero QTimer would fire on each pass of the event
    // loop.
    if (timer_.interval() > 0) timer_.start();
}

void DeviceChooser::setPaused(bool paused) {
    paused_ = paused;
    box_->setEnabled(!paused);
}

void DeviceChooser::poll() {
    // Paths are compared in order. listedPaths_ is not updated here, so the signal comes again at
    // the next tick until refresh() has run.
    if (paused_ || listedBootloaderPaths() == listedPaths_) return;
    emit attachedChanged();
}

void DeviceChooser::holdChosen() {
    if (box_->currentIndex() < 0) return;
    held_ = Board{chosenPath(), box_->currentData(kSerialNumberRole).toString().toStdString()};
    heldAttached_ = true;
}

void DeviceChooser::release() { held_.reset(); }

std::string DeviceChooser::refresh() {
    // Read before clear(), which discards the item data.
    const QString kept = box_->currentData().toString();
    const QSignalBlocker quiet(box_);  // only the user's choice counts as one
    box_->clear();
    const auto devices = listAttachedDevices();
    listedPaths_.clear();
    for (const auto& device : devices) listedPaths_.push_back(device.path);
    label_->setVisible(!devices.empty());
    box_->setVisible(!devices.empty());
    for (const auto& device : devices) {
        box_->addItem(boardText(device), QString::fromStdString(device.path));
        box_->setItemData(box_->count() - 1, QString::fromStdString(device.serialNumber), kSerialNumberRole);
    }

    // Gives the position in devices, which is also the row in the box, since rows were added in
    // the same order; -1 for no match.
    auto find = [&devices](auto match) {
        const auto found = std::find_if(devices.begin(), devices.end(), match);
        return found != devices.end() ? static_cast<int>(found - devices.begin()) : -1;
    };
    int index = -1;
    if (held_) {
        // With SN0042 held at /dev/hidraw3, a return as /dev/hidraw5 still matches by serial
        // number, while another board now at hidraw3 does not.
        index = find([this](const AttachedDevice& device) {
            // A node number may go to another board: a serial number says more.
            return held_->serialNumber.empty() ? device.path == held_->path
                                               : device.serialNumber == held_->serialNumber;
        });
        heldAttached_ = index >= 0;
    } else {
        index = box_->findData(kept);
        if (index < 0) index = find([](const AttachedDevice& device) { return device.ready(); });
        if (index < 0 && !devices.empty()) index = 0;
    }
    // An index of -1 shows the placeholder, and chosenPath() then returns an empty string.
    box_->setCurrentIndex(index);
    return chosenPath();
}

std::string DeviceChooser::chosenPath() const {
    return box_->currentIndex() >= 0 ? box_->currentData().toString().toStdString() : std::string();
}

QString DeviceChooser::chosenName() const {
    return box_->currentIndex() >= 0 ? box_->currentText() : QString();
}

}  // namespace orvanta
