#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

namespace Ui {
class UpdaterWindow;
}

namespace orvanta {

// The main window, built from its form, and its own events: closing, and files dropped on it.
class UpdaterWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit UpdaterWindow(QWidget* parent = nullptr);
    ~UpdaterWindow() override;

    Ui::UpdaterWindow& form() { return *form_; }

    // While it says so, the window neither closes nor takes a drop.
    std::function<bool()> isBusy = [] { return false; };

signals:
    // Closing was asked for while the window is busy, and refused.
    void closeRefused();
    // A single local file was dropped: `path` when its name ends in .hex or .HEX, as the open
    // dialog offers; notHexFileDropped otherwise.
    void hexFileDropped(const QString& path);
    void notHexFileDropped(const QString& path);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Grows the window when its texts wrap to more lines than it has room for: a layout gives
    // a window the minimum size of its parts, but not the height their wrapped lines need.
    void fitToContents();

    std::unique_ptr<Ui::UpdaterWindow> form_;
    bool fitting_ = false;
};

}  // namespace orvanta
