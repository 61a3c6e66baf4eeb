#include "DeviceChooser.h"

#include <QComboBox>
#include <algorithm>

#include "Translations.h"
#include "bootloader/AttachedDevices.h"

namespace orvanta {

DeviceChooser::DeviceChooser(QComboBox* box, std::chrono::milliseconds pollInterval, QObject* parent)
    : QObject(parent), box_(box) {
    timer_.setInterval(pollInterval);
    connect(&timer_, &QTimer::timeout, this, &DeviceChooser::poll);
    connect(box_, &QComboBox::currentIndexChanged, this, &DeviceChooser::chosen);
}

void DeviceChooser::startPolling() {
    if (timer_.interval() > 0) timer_.start();
}

void DeviceChooser::setPaused(bool paused) {
    paused_ = paused;
    box_->setEnabled(!paused);
}

void DeviceChooser::poll() {
    if (paused_ || listedBootloaderPaths() == listedPaths_) return;
    emit attachedChanged();
}

std::string DeviceChooser::refresh() {
    const QString kept = box_->currentData().toString();
    const QSignalBlocker quiet(box_);  // only the user's choice counts as one
    box_->clear();
    const auto devices = listAttachedDevices();
    listedPaths_.clear();
    for (const auto& device : devices) listedPaths_.push_back(device.path);
    several_ = devices.size() > 1;
    box_->setVisible(several_);
    if (!several_) return {};
    for (const auto& device : devices) {
        const QString path = QString::fromStdString(device.path);
        const QString serial = device.serialNumber.empty() ? tr("no serial number")
                                                           : QString::fromStdString(device.serialNumber);
        const QString text = device.ready()
                                 ? tr("%1 (%2)").arg(path, serial)
                                 : tr("%1 (%2): %3").arg(path, serial, translated(stateText(device.state)));
        box_->addItem(text, path);
    }
    int index = box_->findData(kept);
    if (index < 0) {
        const auto ready =
            std::find_if(devices.begin(), devices.end(), [](const auto& device) { return device.ready(); });
        index = ready != devices.end() ? static_cast<int>(ready - devices.begin()) : 0;
    }
    box_->setCurrentIndex(index);
    return chosenPath();
}

std::string DeviceChooser::chosenPath() const {
    return several_ ? box_->currentData().toString().toStdString() : std::string();
}

QString DeviceChooser::chosenName() const { return several_ ? box_->currentText() : QString(); }

}  // namespace orvanta
